#pragma once
// The part of the main window that the data core and the evaluation call
// back (TMainForm builds the full window on it): the message box, the
// diagnostic step display in status panel 2, the two evaluation menus
// "Auswertung" and "Cursor-Grafik" (both start disabled) and the chosen A(8)
// regulation.

#include "tddata/MainServices.h"
#include "tdwidgets/MessageBox.h"

#include <QMainWindow>

class QLabel;
class QAction;
class QMenu;

namespace kel {

// Widths of the three status panels in pixels: project, data block, status
// text (the last one also takes the room left over). A narrower window
// shrinks them; each then cuts its own text.
inline constexpr int kStatusPanelWidths[3] = {400, 350, 50};

class TMainFrame : public QMainWindow, public TMainServices {
    Q_OBJECT
public:
    // a8NormSetting: the stored setting A8Norm (outside 0..4 read as 2).
    TMainFrame(bool diagnosticMode, int a8NormSetting, const TLangTable& texts = langTable(),
               QWidget* parent = nullptr);

    int MessageDialog(const std::string& text, uint8_t kind, uint16_t buttons) override;
    void ShowDiagnosticStep(int step, int count) override;
    void DisableEvaluationMenus() override;
    void EnableEvaluationMenus() override;
    int A8NormIndex() const override { return a8NormIndex_; }
    bool DiagnosticMode() const override { return diagnosticMode_; }

    // The A(8) menu's choice; values outside 0..4 are refused.
    void SetA8NormIndex(int index);

    // How message boxes are run (tests press their buttons through it).
    TMessageBoxAsk MessageBoxAsk;

    QMenu* Auswerten1;
    // A command on the menu bar itself, with no menu below it.
    QAction* Cursorgrafik1;
    QLabel* StatusPanels[3]; // 0 project, 1 data block, 2 status text

private:
    const TLangTable& texts_;
    bool diagnosticMode_;
    int a8NormIndex_;
};

} // namespace kel
