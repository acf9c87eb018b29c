#pragma once
// The converter's command line and its unattended run.
//
//   KelTransit [/dia SOURCE... [DESTINATION]] [/vcd SOURCE... [DESTINATION]] [/log WORD] [/?]
//
// Switches are also accepted with "-" or "--" in place of "/", in any letter
// case, and joined to their first value ("/diain/x"). The parameter after a
// switch is its value even when it starts with "/" (an absolute path). After
// the first source, further parameters that end in the switch's file
// extension (".vmd" for /dia, ".vcd" for /vcd, compared without case) are
// more sources, as a shell expands a wildcard into them; the first other
// parameter is the destination folder, unless it is exactly a switch word.
// The last value of the switch is the destination whatever its name (a
// folder "out/archive.vcd", a name that does not exist) unless it names
// files of the switch's kind (existing files, or a pattern that matches
// some).
// Values keep their case. A parameter that is no switch and belongs to none
// is ignored; so is an unknown switch with the rest of its parameter. The
// log switch takes one word that nothing uses.
//
// A source is a file name whose extension is replaced by the switch's own
// and whose name part may hold the wildcards "*" and "?": "in/*" converts
// every .vmd file of "in", "in/x" the file "in/x.vmd". A source that names
// an existing file (as given, or with the switch's extension) is that file,
// whatever characters it holds ("x [1].vcd"); only other sources are
// patterns. Extensions of the folder's files compare without case; the
// matches are taken in name order.
//
// The unattended run (TCmdLineModul::Run) needs no display and never waits
// for input: DIAdem export first, then the summaries, each into the given
// destination folder or the settings' one; every outcome goes to the run
// log, which is written to the program's ".log" file in every case (and
// dropped when the program's folder cannot be written).

#include "kelconv/ExportRuns.h"

#include <string>
#include <string_view>
#include <vector>

namespace kel {

struct TCmdLineRequest {
    bool Requested = false;
    std::vector<std::string> Sources;
    std::string Destination;  // empty: the destination folder of the settings
};

struct TCmdLine {
    TCmdLineRequest Diadem;   // "/dia"
    TCmdLineRequest Summary;  // "/vcd"
    std::string LogWord;      // after the log switch; nothing uses it
    bool HelpRequested = false;
    bool SomethingToDo = false; // a conversion or the help was asked for
};

// Parses the parameters (without the program name). Result: SomethingToDo.
bool ParseCommandLine(const std::vector<std::string>& args, TCmdLine& cmdLine);

// The help text: tabs and CR LF line ends as the help box shows it.
std::string CmdLineHelpText();

// The files a source names, with extension (".vmd" or ".vcd"). pattern
// receives the search pattern (folder + name with that extension; the
// folder is the current one when the source has none). Never throws.
std::vector<std::string> FindSourceFiles(const std::string& source, std::string_view extension, std::string& pattern);

// What the unattended run needs of the converter's main window besides
// what the exports need.
class TBatchHost : public TExportHost {
public:
    virtual std::vector<std::string> LogLines() const = 0;
    // For this run only: nothing is written to the settings file.
    virtual void SetSourceFolder(const std::string& folder) = 0;
    virtual void SetDestFolder(const std::string& folder) = 0;
    // The conversions; errOk when every file was converted, else a negative
    // code.
    virtual int ExportDiademFiles(const std::vector<std::string>& files) = 0;
    virtual int ConvertVcdFiles(const std::vector<std::string>& files, bool echo) = 0;
};

class TCmdLineModul {
public:
    explicit TCmdLineModul(TBatchHost& host) : host_(host) {}

    TCmdLine CmdLine;

    // Parses the command line (DataModuleCreate). Result: something to do.
    bool Parse(const std::vector<std::string>& args);

    // The batch: RunDiadem when asked, then RunVcd; then WriteLog to
    // logFile. Result: errOk when every asked conversion found its files,
    // its destination folder and converted every file; else the last
    // failure's negative code (the run goes on after each failure).
    int Run(const std::string& logFile);

    int RunDiadem();
    int RunVcd();
    // Writes the host's log lines, each ended by CR LF, replacing an old
    // file (atomically). The lines are written as they are held: UTF-8, and
    // every path exactly as its bytes stand on this system (a name is never
    // turned into "?"); a log of ASCII lines reads the same in any
    // encoding. errOk or errFileWrite.
    int WriteLog(const std::string& logFile) const;

private:
    int runRequest(const TCmdLineRequest& request, std::string_view extension, bool diadem);

    TBatchHost& host_;
};

} // namespace kel
