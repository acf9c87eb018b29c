#pragma once
// TKennValMainForm: the converter's main window. A run log (Memo1) fills
// the window; the menus start conversions. Everything that does not need a
// window (settings, log lines, conversions) is the TKennValCore it owns.

#include "kelconv/KennValBatch.h"
#include "kelconv/KennValCore.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QMenu;
class QPlainTextEdit;

namespace kel {

class TSetupForm;

class TKennValMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TKennValMainForm(QWidget* parent = nullptr);

    // Reads the settings beside the program, fills the log and sets the
    // caption, centred on the screen. A program folder that cannot be
    // written is told in the log and, once the window is up, in a box
    // (Warn): its files are read, nothing is stored.
    void FormCreate(const ProgramFolder& programFolder);
    void SetSetupForm(TSetupForm* setup) { setupForm_ = setup; }

    // Menu handlers.
    void Oeffnen1Click();       // "&Open...": .vcd summaries (.vlt: interval table)
    void ExportDiademClick();   // "Export Diadem...": .vmd files to DIAdem
    void ExportKelScopeClick(); // "Export KelScope...": .vlt files to KelScope folders
    void Einstellungen1Click(); // "&Setup"
    void Beenden1Click();       // "E&xit"

    // The file choice of "&Open..." (title "Select Files", several existing
    // files, initial folder the source folder when it exists). Returns the
    // chosen files, none when cancelled.
    std::vector<std::string> OpenFiles();
    // The same dialog for raw data files (.vmd) and long time data files (.vlt).
    std::vector<std::string> SelectDiademFiles();
    std::vector<std::string> SelectKelScopeFiles();

    // How the open dialog is run: (title, filter, start folder) -> files.
    // Tests replace it.
    std::function<QStringList(const QString&, const QString&, const QString&)> ChooseFiles;

    // Shows a warning box over the window. Tests replace it.
    std::function<void(const QString&)> Warn;

    TKennValCore Core;

    QPlainTextEdit* Memo1;
    QMenu* File1;
    QAction* Oeffnen1;
    QAction* ExportDiadem;
    QAction* ExportKelScope;
    QAction* Print1;
    QAction* PrintSetup1;
    QAction* Beenden1;
    QAction* Einstellungen1;

private:
    std::vector<std::string> chooseFiles(const QString& filter);
    // Takes the files' folder as the source folder and runs the export.
    void runExport(const std::vector<std::string>& files,
                   int (TKennValBatchHost::*exportFiles)(const std::vector<std::string>&));
    void appendLog(const std::string& line);

    TSetupForm* setupForm_ = nullptr;
};

// "Kel710/740: Data Converter", ten blanks and the version.
QString KennValCaption();

// The log line and box text for a program folder that cannot be written:
// "!!!!  Program folder not writable (" the system's reason "): " the
// folder in double quotes, " - settings and log are not stored".
std::string ProgramFolderNotWritableText(const std::string& folder, int systemError);

} // namespace kel
