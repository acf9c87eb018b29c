#pragma once
// The measurement information dialog of the evaluation road: shows the
// loaded file's start, kind, duration and channels, offers the weighting
// definitions of its class and the daily-exposure settings, and answers
// 1 (evaluate), 4 (back to the file dialog) or 2 (cancel). What is shown and
// what an answer writes into the data block is decided by tdview/MeasInfo.h;
// this window only shows and collects.

#include "tdview/MeasInfo.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kel {

class TDataModul;

// What the dialog reads and writes besides the block, asked for at each
// Execute (the objects may be created after the dialog). None is owned.
struct TMeasInfoServices {
    const TConfWeightForm* Weights = nullptr; // null: the built-in definitions
    TConfigData* Config = nullptr;
    const TTdIniFile* Settings = nullptr;
    TMainServices* MainServices = nullptr;
    // The summed per-file exposure in s of a data block file; null: none.
    std::function<bool(const std::string& fileName, double& seconds)> BlockExposure;
};

class TMeasInfoDlg : public QDialog {
    Q_OBJECT
public:
    // mainWindow: the window to centre on (may be null). dataModul gives the
    // texts of the block and must outlive the dialog.
    TMeasInfoDlg(const TDataModul& dataModul, QWidget* mainWindow = nullptr, const TLangTable& texts = langTable());
    ~TMeasInfoDlg() override;

    std::function<TMeasInfoServices()> Services;

    // Shows the dialog modally for block, then applies the answer (see
    // ApplyMeasInfoChoice). Result 1, 4 or 2.
    int Execute(const std::string& fileName, TMultiFileDataStru& block);

    // The two halves of Execute around the modal loop.
    void Prepare(const std::string& fileName, const TMultiFileDataStru& block);
    int Finish(int result, TMultiFileDataStru& block);

    const TMeasInfoView& view() const { return view_; }

    int ExposureMinutes = 480;

    QLabel* FileNameLabel;
    QTableWidget* InfoListEditor;
    QGroupBox* BoxBewertung;
    QComboBox* ComboBoxNorm;
    QCheckBox* CheckBoxA8;
    QLabel* LabelTiA8;
    QLineEdit* EditDauer;
    QPushButton* OKBtn;
    QPushButton* ReturnBtn;
    QPushButton* CancelBtn;

public slots:
    void OKBtnClick();
    void ReturnBtnClick();
    void CancelBtnClick();
    void CheckBoxA8Click();
    void EditDauerExit();

protected:
    // Escape and closing the window cancel.
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    // The list shows its seven rows and their values whole.
    void fitList();
    TMeasInfoServices services() const;
    const TConfWeightForm& weights(const TMeasInfoServices& s);

    const TDataModul& dataModul_;
    const TLangTable& texts_;
    TMeasInfoView view_;
    std::string fileName_;
    std::unique_ptr<TConfWeightForm> builtinWeights_;
};

} // namespace kel
