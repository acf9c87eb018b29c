#pragma once
// The progress window: two bars (steps of the current file, files of the data
// block), two text lines and a cancel button. While a run is shown it is
// application-modal and on top, so no second evaluation, close or menu
// command can start in the middle of one; StepCalc processes the pending
// events, which is where a click on cancel (or Escape) arrives. The next
// StepCalc after such a request answers true once and hides the window.

#include "tddata/Progress.h"

#include <QDialog>
#include <QPoint>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kel {

class TMainServices;

class TProgressForm : public QDialog, public TProgress {
    Q_OBJECT
public:
    // mainWindow: the window to centre on (may be null); mainServices tells
    // the diagnostic mode (may be null: off). Neither is owned.
    TProgressForm(QWidget* mainWindow, const TMainServices* mainServices,
                  const TLangTable& texts = langTable());
    ~TProgressForm() override;

    int StartProgress(int files, int channels) override;
    void SetCalcMax(int extra, int channels) override;
    void NextFile(const std::string& fileName) override;
    bool StepCalc() override;
    void HideProgress() override;
    bool Poll() override;
    void BeginStage(int textNumber, int steps) override;
    bool StageAt(int position) override;
    void EndStage() override;

    const TProgressState& state() const { return state_; }

    QLabel* CaptionLabel;   // the window's own title bar: text 560, no buttons
    QLabel* InfoLabel1;
    QProgressBar* ProgressBarCalc;
    QProgressBar* ProgressBarMultiFile;
    QLabel* InfoLabel2;
    QPushButton* CancelBtn;

public slots:
    void CancelBtnClick();

protected:
    // Escape and closing the window count as cancel.
    void reject() override;
    // While a run is shown, Escape counts as cancel whichever of the
    // program's windows has the keyboard.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeKeyboard();
    void dropKeyboard();
    void showState();
    bool diagnosticMode() const;

    TProgressState state_;
    QWidget* mainWindow_;
    const TMainServices* mainServices_;
    const TLangTable& texts_;
    QPoint dragFrom_;           // where the title bar was taken, from the window's corner
    bool dragging_ = false;     // the title bar is held: the window follows the mouse
    bool running_ = false;      // from StartProgress until the window is hidden
    bool keyboardHeld_ = false; // the window holds the keyboard
};

} // namespace kel
