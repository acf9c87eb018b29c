#pragma once
// TKennValCore: everything the converter's main window does that needs no
// window: its settings (.cfg beside the program), its run log, the one-file
// data block for the exposure evaluation, and the batch conversion of
// characteristic-value files into summary texts. The window (or a later
// command-line run) owns one, shows its log and asks the user for files.
//
// Outputs are named by the measurement's start second. Within one run a name
// is never used twice: a later file whose name is taken gets "_2", "_3", ...
// before the extension, with a log line. An output from an earlier run is
// replaced.
//
// Not thread-safe; one instance per program.

#include "kelconv/ConvSettings.h"
#include "kelconv/VcdFile.h"

#include "instrument/Records.h"
#include "support/ProgramFolder.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kel {

class TKennValCore {
public:
    TKennValCore();

    // What the main window does when it is created: settings file =
    // programFolder's "KelTransit.cfg"; defaults (no source folder,
    // destination = the program folder, norm index 2), replaced by the file's
    // values when it reads without error (a failure is not reported); the
    // temporaries a killed run left beside the settings file are removed; the log
    // is cleared; a missing destination folder gets a blank line and the
    // destination message in the log.
    void Start(const ProgramFolder& programFolder);

    int LoadConfig();  // ConvSettings.h results; Settings unchanged on failure
    int SaveConfig();  // errOk or errFileWrite (also logged)

    // Applies a setup result (destination and regulation); writes the
    // settings file when either changed. Result 1 when something changed,
    // else 0.
    int ApplySetup(const std::string& destFolder, uint8_t normIndex);

    // Files chosen in the open dialog: a new source folder is remembered (and
    // saved); ".vlt" files (by the first name) go to the interval table,
    // anything else to ConvertVcdFiles with echo.
    int ConvertChosenFiles(const std::vector<std::string>& files);

    // The folder of the first chosen file becomes the source folder; a
    // change is saved at once. A folder the settings file cannot keep whole
    // (ConvFolderFits) is not taken: the log says so and the folder before
    // stays.
    void TakeSourceFolder(const std::vector<std::string>& files);

    // Converts each file into a summary text in the destination folder and
    // reports it in the log (echo: the summary lines too). A file that cannot
    // be read, or whose start has no calendar date to name and date its
    // summary by (errFileStructure), is logged with its error text and
    // skipped. Without a
    // destination folder the files are read and reported, nothing is written.
    // A summary that cannot be written is logged and ends the run.
    // Result: errOk when every file was converted, else the code of the last
    // failure (the run itself goes on after a read failure).
    int ConvertVcdFiles(const std::vector<std::string>& files, bool echo);

    bool DestinationExists() const;

    // The log: every line added is kept in Log and passed to OnLog.
    void AddLog(const std::string& line);
    void ClearLog();

    std::filesystem::path ConfigFile;
    TConvSettings Settings;
    char DecimalSeparator = '.';
    std::vector<std::string> Log;
    std::function<void(const std::string&)> OnLog;

    // Starts a run of conversions: no output name of it is taken yet; the
    // temporary files that killed runs left in the destination folder are
    // removed.
    void BeginOutputRun();
    // Outputs are named by their measurement's start second; two files of one
    // run with the same second must not overwrite each other. Returns name,
    // or, when this run already wrote it, name with "_2", "_3", ... before
    // its extension, and logs the new name.
    std::string UniqueOutputName(const std::string& name);

private:

    // The data block is large; kept on the heap and reused from file to file.
    std::unique_ptr<TConvMultiFileDataStru> block_;
    std::set<std::string> namesThisRun_;
};

} // namespace kel
