#pragma once
// Start-up of KelTremoda: the objects that live for the whole run, created
// one after another in a fixed order, each into its global instance
// variable. The settings module and the language module come first because
// the main window's creation handler reads settings and texts; later objects
// read fields of the main window (the progress window its diagnostic mode).
//
// TTremodaStartUp owns every object it creates; its destructor frees them in
// the reverse order and resets the global instances to null. Only one may
// exist at a time. Objects whose modules are not built yet are skipped in
// the order; their places are marked in StartUp.cpp.
//
// Needs a QApplication.

#include "support/ProgramFolder.h"
#include "tddata/LanguModul.h"

#include <QDialog>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kel {

class TTdIniFile;
class TLanguModul;
class TMainForm;
class TDataModul;
class TRWBuf;
class TConfWeightForm;
class TConfigForm;
class TConfigDiaForm;
class TProgressForm;
class TUtility;
class TMeasInfoDlg;
class TFileInfoForm;
class TKennValForm;
class TKBfKennValForm;
class TDiaForm;
class TSelDataFileForm;
class TDialogModul;
class TPrintForm;
class TConfWeightWindow;
class TEditWeightForm;
class TEditTiForm;
class TBlockEditDialog;
class TEditMaskForm;
class TCursGraphForm;
class TPlayNoiseForm;
class TExportForm;
class TOleModul;
class TProgLog;

// Two forms that exist in the program but are never shown.
class TStartForm : public QDialog {
public:
    explicit TStartForm(QWidget* parent = nullptr);
};
class TTestForm : public QDialog {
public:
    explicit TTestForm(QWidget* parent = nullptr);
};

// The global instances (null outside a start-up's lifetime).
extern TTdIniFile* TdIniFile;
extern TLanguModul* LanguModul;
extern TMainForm* MainForm;
extern TDataModul* DataModul;
extern TRWBuf* RWBuf;
extern TConfWeightForm* ConfWeightForm; // the list of weighting definitions
extern TConfigForm* ConfigForm;         // the program's diagram configuration
extern TConfigDiaForm* ConfigDiaForm;   // the diagram configuration dialog
extern TProgressForm* ProgressForm;
extern TKennValForm* KennValForm;        // the result table
extern TUtility* Utility;
extern TStartForm* StartForm;
extern TTestForm* TestForm;
extern TMeasInfoDlg* MeasInfoDlg;   // the measurement information dialog
extern TFileInfoForm* FileInfoForm; // the data block information window
extern TKBfKennValForm* KBfKennValForm;  // the KB-F result table
extern TDiaForm* DiaForm;                // the measurement diagram
extern TSelDataFileForm* SelDataFileForm; // the measurement-file dialogs
extern TDialogModul* DialogModul;         // the project file dialogs
extern TPrintForm* PrintForm;             // printing the diagram
extern TConfWeightWindow* ConfWeightWindow; // the list window of the weighting definitions
extern TEditWeightForm* EditWeightForm;     // the editor of one definition
extern TEditTiForm* EditTiForm;             // the exposure-minutes dialog
extern TBlockEditDialog* EditFileListForm;  // the data block editor's window
extern TEditMaskForm* EditMaskForm;         // the mask editor
extern TCursGraphForm* CursGraphForm;       // the cursor graph
extern TPlayNoiseForm* PlayNoiseForm;       // the noise playback window
extern TExportForm* ExportForm;           // the exports and their dialog
extern TOleModul* OleModul;               // the workbooks of the spreadsheet exports
extern TProgLog* ProgLog;                 // the program log, written while LogFile is set
// Kel710Data is the instrument layer's own static instance (Kel710Data.h).

struct TStartUpOptions {
    bool DiagnosticMode = false; // step display in the status bar and progress window
    char DecimalSeparator = '.'; // of the user's locale
    // Where the language list, language files and help pages that ship with
    // the program lie (shippedFolders): read from there when the program
    // folder lacks them.
    std::vector<std::filesystem::path> ShippedFolders;
};

class TTremodaStartUp {
public:
    // Creates the objects in order. texts must outlive the start-up; it is
    // expected to hold the built-in texts.
    TTremodaStartUp(const ProgramFolder& folder, TLangTable& texts, const TStartUpOptions& options = {});
    ~TTremodaStartUp();
    TTremodaStartUp(const TTremodaStartUp&) = delete;
    TTremodaStartUp& operator=(const TTremodaStartUp&) = delete;

    // The class names of the objects created, in the order of creation.
    const std::vector<std::string>& CreationOrder() const { return creationOrder_; }

    // The class names of every object of the program, in start-up order.
    static std::span<const char* const> FullOrder();

private:
    struct TObjects;
    std::unique_ptr<TObjects> objects_;
    std::vector<std::string> creationOrder_;
};

} // namespace kel
