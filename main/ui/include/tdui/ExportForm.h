#pragma once
// TExportForm (global ExportForm): the exports of what the diagram shows,
// started from the main window's "Export" menu and the cursor graph: the
// chart as a picture, measurement signals and characteristic values as
// text, the amplitude spectrum as a workbook. The same modal form is the
// dialog in which the user picks the range and the channels; its decisions
// are in tdview/ExportRules.h, the writing in the data module, the diagram
// and the workbook module.
//
// Lives from its creation at start-up to the end of the run (closing only
// hides it). The remembered file path of each kind starts from the settings
// PathExportDia, PathExportData and PathExportResVal; each export stores its
// file's folder back.
//
// Two hooks stand where the user answers, so tests drive the exports
// without a modal loop: RunDialog (default: the modal dialog, 1 OK or 2
// cancel) and AskFileName (default: a save dialog; "" when cancelled).

#include "tddata/DataModul.h"
#include "tddata/LanguModul.h"
#include "tdview/ExportRules.h"
#include "tdview/OleModul.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace kel {

class TDiaForm;
class TMainForm;
class TMainServices;
class TOleModul;
class TProgress;
class TRWBuf;
class TTdIniFile;

struct TExportServices {
    TDataModul* Data = nullptr;
    TRWBuf* RWBuf = nullptr;
    TTdIniFile* Settings = nullptr;
    TMainServices* Main = nullptr;
    TOleModul* Ole = nullptr;
    TProgress* Progress = nullptr;
    TDataModul::TLoadAllData LoadAllData;
    std::function<void()> Beep;
};

struct TSaveFileRequest {
    std::string Title;
    std::string Filter;        // "Grafikdateien (*.svg *.png *.pdf)"
    std::string DefaultSuffix; // without dot
    std::string Path;          // remembered file, or its folder
};

class TExportForm : public QDialog {
    Q_OBJECT
public:
    TExportForm(TExportServices services, char decimalSeparator, const TLangTable& texts = langTable(),
                QWidget* parent = nullptr);

    // The chart of the diagram as SVG, PNG or PDF (290 x 200 mm). 0.
    int ExportGraphic(TDiaForm* diagram);
    // The signals of the chosen channels and range as text (kinds 0, 1 and
    // 7 to 11 only). The data module's code, or 0 when nothing was asked.
    int ExportTimeData(TDiaSetup setup, std::array<TCursorData, 2> cursorX);
    // The characteristic values (KB-F values for DIN 4150-2) as text. 0.
    int ExportCharValues();
    // The amplitude spectrum of the chosen channels and range into a new
    // worksheet (kind 2 only). 0 or a code of the data module or the
    // workbook module.
    int ExportSpectrumToExcel(TDiaSetup setup, std::array<TCursorData, 2> cursorX, bool thirdOctave);
    // Asks where a workbook goes (the save dialog titled by text titleText,
    // proposing sheetName in the remembered folder); "" when cancelled.
    // The choice is remembered, its folder stored as PathExportData.
    std::string AskWorkbookFile(int titleText, const std::string& sheetName);

    // What the exports work with (the workbook module is set once it exists).
    TExportServices Services;

    std::function<int(TExportForm&)> RunDialog;
    std::function<std::string(const TSaveFileRequest&)> AskFileName;

    // The dialog's state; the controls show it while the dialog is open.
    TExportDialogState State;
    std::string PathGraphic, PathData, PathValues, PathWorkbook;

    // Controls (for the tests).
    QRadioButton* RangeWhole = nullptr;
    QRadioButton* RangeCursor = nullptr;
    QRadioButton* RangeGiven = nullptr;
    QLineEdit* EditXMin = nullptr;
    QLineEdit* EditXMax = nullptr;
    QListWidget* CheckListChan = nullptr;

private:
    void prepare(const TDiaSetup& setup, const std::array<TCursorData, 2>& cursorX, double wholeMin,
                 double wholeMax);
    void showState();
    // The caption of a text number; the form is made wide enough to show it.
    void setCaption(int textNumber);
    // The controls into State; false when the given range is chosen and one
    // of its fields reads as no number.
    bool takeState();
    // A range field left: read, shown as read and kept in State; text that
    // reads as no number is refused with a word (false), the value before
    // stays.
    bool leaveRangeField(QLineEdit* field);
    int runDialog();
    // The dialog run over the whole range [wholeMin, wholeMax]: 1 with the
    // checked channels and the chosen range, 0 when there is nothing to do,
    // errNoValidData when the cursor range was chosen without two cursors.
    int chooseChannelsAndRange(const TDiaSetup& setup, const std::array<TCursorData, 2>& cursorX, double wholeMin,
                               double wholeMax, std::vector<uint8_t>& channels, double& x0, double& x1);
    std::string askFile(const TSaveFileRequest& request);
    void message(int textNumber, const std::string& file, uint8_t kind);
    void beep();
    // The error box of a file that could not be written: the text, the
    // reason (fileWriteReason) and the file.
    void writeFailed(int textNumber, const std::string& file, int systemError);

    char decimalSeparator_;
    const TLangTable& texts_;
    QGroupBox* givenGroup_ = nullptr;
};

// The cursors' x readouts of a diagram (valid once a cursor is placed).
std::array<TCursorData, 2> DiaCursorX(const TDiaForm& diagram, char decimalSeparator);

// The "Export" menu's items bound to the global ExportForm and DiaForm.
void BindExportMenu(TMainForm& mainForm, char decimalSeparator);

// Opens finished workbooks through the main window's desktop hook.
class TMainFormOpener : public TDocumentOpener {
public:
    bool OpenDocument(const std::string& path) override;
};

} // namespace kel
