// The converter's command line: parsing, finding the source files, and the
// batch run against a fake main window.
#include "kelconv/CommandLine.h"

#include "support/ErrorCode.h"

#include "../support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using kel::TCmdLine;
using Args = std::vector<std::string>;
using Files = std::vector<std::string>;
namespace fs = std::filesystem;

// One parse scenario: the arguments, the expected return value (which also gives SomethingToDo),
// the sources and destination expected for each switch, the help flag and the log word.
struct ParseCase {
    const char* name;
    Args args;
    bool todo;
    Files diaSources;
    std::string diaDest;
    Files vcdSources;
    std::string vcdDest;
    bool help;
    const char* logWord;
};

// By these cases, switches match without regard to case after "/", "-" or "--", and their values
// keep their case. The first value after a switch is always a source. A later value stays a source
// when it is an existing file with that switch's extension or a pattern. A folder, a name that
// does not exist, or a file of the other switch becomes the destination. "/?" turns on help
// wherever it appears.
TEST(CommandLine, Parse)
{
    // Files a shell expands a wildcard into, and folders named like them.
    kel::test::TempFolder dir;
    fs::create_directories(dir / "in");
    for (const char* name : {"a.vmd", "b.VMD", "c.vmd", "a.vcd", "b.vcd"})
        kel::test::writeWholeFile(dir / "in" / name, "");
    // A folder whose name ends in ".vcd", so a destination can look like a source.
    fs::create_directories(dir / "out" / "archive.vcd");
    // Absolute prefix for the cases that need the real files above.
    const std::string f = dir.path().string() + "/";
    const ParseCase cases[] = {
        {"nothing", {}, false, {}, "", {}, "", false, ""},
        {"source without a switch", {"c:/in/x.vcd"}, false, {}, "", {}, "", false, ""},
        {"summary of a pattern", {"/vcd", "c:/in/*"}, true, {}, "", {"c:/in/*"}, "", false, ""},
        {"DIAdem with destination", {"/dia", "in/x", "d:/out"}, true, {"in/x"}, "d:/out", {}, "", false, ""},
        {"absolute paths after the switch", {"/dia", "/data/In/x", "/data/Out"}, true, {"/data/In/x"}, "/data/Out", {}, "", false, ""},
        {"value that looks like a switch", {"/dia", "/vcd"}, true, {"/vcd"}, "", {}, "", false, ""},
        {"dash forms", {"-dia", "a", "--vcd", "b", "c"}, true, {"a"}, "", {"b"}, "c", false, ""},
        {"mixed case switch, values keep case", {"/DiA", "In/X.VMD", "Out/Dir"}, true, {"In/X.VMD"}, "Out/Dir", {}, "", false, ""},
        {"joined switch and source", {"/diain/x", "out"}, true, {"in/x"}, "out", {}, "", false, ""},
        {"shell-expanded list", {"/dia", f + "in/a.vmd", f + "in/b.VMD", f + "in/c.vmd", "out"}, true,
         {f + "in/a.vmd", f + "in/b.VMD", f + "in/c.vmd"}, "out", {}, "", false, ""},
        {"shell-expanded list without destination", {"--vcd", f + "in/a.vcd", f + "in/b.vcd"}, true, {}, "",
         {f + "in/a.vcd", f + "in/b.vcd"}, "", false, ""},
        {"a pattern among the sources", {"/vcd", f + "in/a.vcd", f + "in/*.vcd", "out"}, true, {}, "",
         {f + "in/a.vcd", f + "in/*.vcd"}, "out", false, ""},
        // The destination, whatever its name.
        {"a folder named like a source", {"/vcd", f + "in/*", f + "out/archive.vcd"}, true, {}, "", {f + "in/*"},
         f + "out/archive.vcd", false, ""},
        {"a name that does not exist", {"/dia", f + "in/a.vmd", f + "out/raw.vmd"}, true, {f + "in/a.vmd"},
         f + "out/raw.vmd", {}, "", false, ""},
        {"a source of the other switch", {"/dia", f + "in/a.vmd", f + "in/a.vcd"}, true, {f + "in/a.vmd"},
         f + "in/a.vcd", {}, "", false, ""},
        {"switch after the sources", {"/dia", "in/a.vmd", "/vcd", "in/b"}, true, {"in/a.vmd"}, "", {"in/b"}, "", false, ""},
        {"both with destinations", {"/vcd", "v/*", "o1", "/dia", "d/*", "o2"}, true, {"d/*"}, "o2", {"v/*"}, "o1", false, ""},
        {"help", {"/?"}, true, {}, "", {}, "", true, ""},
        {"help in dash form", {"-?"}, true, {}, "", {}, "", true, ""},
        {"help with a conversion", {"/?", "/dia", "c:/in/*"}, true, {"c:/in/*"}, "", {}, "", true, ""},
        {"help where a source is due", {"/dia", "/?"}, true, {}, "", {}, "", true, ""},
        {"help where the log word is due", {"/log", "--?"}, true, {}, "", {}, "", true, ""},
        {"help after a source", {"/vcd", "a", "-?"}, true, {}, "", {"a"}, "", true, ""},
        {"log alone is nothing to do", {"/log", "anything"}, false, {}, "", {}, "", false, "anything"},
        {"unknown switch is dropped", {"/xyz", "/dia", "a"}, true, {"a"}, "", {}, "", false, ""},
        {"blanks around parameters", {"  /dia ", " a b "}, true, {"a b"}, "", {}, "", false, ""},
        {"switch without source", {"/dia"}, false, {}, "", {}, "", false, ""},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        TCmdLine cmd;
        EXPECT_EQ(kel::ParseCommandLine(c.args, cmd), c.todo);
        EXPECT_EQ(cmd.SomethingToDo, c.todo);
        // Requested follows whether any source was collected, so a switch with nothing after it
        // counts as not requested.
        EXPECT_EQ(cmd.Diadem.Requested, !c.diaSources.empty());
        EXPECT_EQ(cmd.Diadem.Sources, c.diaSources);
        EXPECT_EQ(cmd.Diadem.Destination, c.diaDest);
        EXPECT_EQ(cmd.Summary.Requested, !c.vcdSources.empty());
        EXPECT_EQ(cmd.Summary.Sources, c.vcdSources);
        EXPECT_EQ(cmd.Summary.Destination, c.vcdDest);
        EXPECT_EQ(cmd.HelpRequested, c.help);
        EXPECT_EQ(cmd.LogWord, c.logWord);
    }
}

TEST(CommandLine, HelpText)
{
    // Compared character for character, including the CR LF line ends and the tabs.
    EXPECT_EQ(kel::CmdLineHelpText(),
              "Command line parameter:\r\n\r\n\tKelTransit  [ /dia   [Drive:][SourcePath]SourceFilename  "
              "[Drive:][DestinationPath] ]\r\n\t\t\t  [ /vcd  [Drive:][SourcePath]SourceFilename  "
              "[Drive:][DestinationPath] ]\r\n\t\t\t  [ /? ]\r\n");
}

// The source is given the ".vmd" extension whatever its own extension is, so "a.vcd" finds a.VMD.
// Matching ignores case, skips the folder d.vmd and "x.vmd.bak", and returns names in ascending
// order. A name that exists is taken literally. Otherwise "*", "?" and brackets act as a pattern,
// so "x [12]" matches "x 1.vmd" but not "x [1].vmd".
TEST(CommandLine, FindSourceFiles)
{
    kel::test::TempFolder dir;
    for (const char* name : {"b.vmd", "a.VMD", "c.vcd", "x.vmd.bak", "ab.Vmd", "x [1].vmd", "x 1.vmd", "st*r.vmd",
                             "star.vmd"})
        kel::test::writeWholeFile(dir / name, "");
    fs::create_directory(dir / "d.vmd");
    const std::string f = dir.path().string() + "/";

    struct Case {
        const char* source;
        Files expected;
    };
    const Case cases[] = {
        {"*", {f + "a.VMD", f + "ab.Vmd", f + "b.vmd", f + "st*r.vmd", f + "star.vmd", f + "x 1.vmd", f + "x [1].vmd"}},
        {"a", {f + "a.VMD"}},
        {"a.vcd", {f + "a.VMD"}},
        {"a?", {f + "ab.Vmd"}},
        {"zzz", {}},
        // A name that exists is that file; only the others are patterns.
        {"x [1].vmd", {f + "x [1].vmd"}},
        {"x [1]", {f + "x [1].vmd"}},
        {"x [12]", {f + "x 1.vmd"}},
        {"st*r.vmd", {f + "st*r.vmd"}},
        {"st*", {f + "st*r.vmd", f + "star.vmd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::string pattern;
        EXPECT_EQ(kel::FindSourceFiles(f + c.source, ".vmd", pattern), c.expected);
        // The pattern out-parameter is the source with its extension replaced by ".vmd", and it is
        // set even when nothing matches.
        EXPECT_EQ(pattern, f + fs::path(c.source).replace_extension(".vmd").string());
    }
    std::string pattern;
    // A folder that does not exist gives an empty list, not an error, and the pattern is still
    // built.
    EXPECT_TRUE(kel::FindSourceFiles(f + "missing/*", ".vmd", pattern).empty());
    EXPECT_EQ(pattern, f + "missing/*.vmd");
}

// The main window as the batch sees it.
class FakeHost : public kel::TBatchHost {
public:
    void AddLog(const std::string& line) override { log.push_back(line); }
    std::vector<std::string> LogLines() const override { return log; }
    std::string OutputName(int, kel::TDateTime) const override { return {}; }
    char DecimalSeparator() const override { return '.'; }
    // Checks the real file system at whatever SetDestFolder last stored, so the batch's
    // destination check sees the path from the command line.
    bool DestinationExists() const override { return fs::is_directory(dest); }
    std::string DestinationMessage() const override { return "!!!!  Destination path not exist: \"" + dest + "\""; }
    // Only errFileMissing gets a readable text; any other code comes back as "E" followed by the
    // number, which keeps the expected log lines short.
    std::string ErrorText(int code) const override { return code == kel::errFileMissing ? "File not present" : "E" + std::to_string(code); }
    void SetSourceFolder(const std::string& f) override { source = f; }
    void SetDestFolder(const std::string& f) override { dest = f; }
    // Collects the files and logs "dia" with their count, so the tests can check both the order of
    // the conversions and what each one received.
    int ExportDiademFiles(const Files& files) override
    {
        diadem.insert(diadem.end(), files.begin(), files.end());
        log.push_back("dia " + std::to_string(files.size()));
        return diademResult;
    }
    int ConvertVcdFiles(const Files& files, bool echo) override
    {
        summary.insert(summary.end(), files.begin(), files.end());
        echoed = echo;
        log.push_back("vcd " + std::to_string(files.size()));
        return kel::errOk;
    }

    std::vector<std::string> log;
    std::string dest, source;
    Files diadem, summary;
    // Starts as true, so reading false afterwards proves the batch passed echo off.
    bool echoed = true;
    // What the fake DIAdem conversion returns, set per case to simulate a failed conversion.
    int diademResult = kel::errOk;
};

// host.dest starts at a folder that does not exist, so the run has to replace it with the
// destination from the command line. The source folder becomes the folder of the pattern.
TEST(CommandLine, BatchRunsBothConversionsAndWritesTheLog)
{
    kel::test::TempFolder dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    for (const char* name : {"a.vmd", "b.vmd", "s.vcd"})
        kel::test::writeWholeFile(dir / "in" / name, "");
    FakeHost host;
    host.dest = "/nonexistent-settings-folder";
    kel::TCmdLineModul modul(host);
    ASSERT_TRUE(modul.Parse({"/vcd", (dir / "in" / "*").string(), "/dia", (dir / "in" / "*").string(), (dir / "out").string()}));

    const std::string logFile = (dir / "KelTransit.log").string();
    EXPECT_EQ(modul.Run(logFile), kel::errOk);
    // The same "*" pattern finds only the .vmd files for /dia and only s.vcd for /vcd, because
    // each switch applies its own extension.
    EXPECT_EQ(host.diadem, (Files{(dir / "in" / "a.vmd").string(), (dir / "in" / "b.vmd").string()}));
    EXPECT_EQ(host.summary, (Files{(dir / "in" / "s.vcd").string()}));
    EXPECT_FALSE(host.echoed);
    EXPECT_EQ(host.source, (dir / "in").string());
    EXPECT_EQ(host.dest, (dir / "out").string());
    // DIAdem first, whatever the order of the switches.
    EXPECT_EQ(host.log, (std::vector<std::string>{"dia 2", "vcd 1"}));
    // The log file holds the host's log lines, each ended with CR LF.
    EXPECT_EQ(kel::test::readWholeFile(logFile), "dia 2\r\nvcd 1\r\n");
}

// A missing source is logged as the pattern with ".vmd", followed by the error text and a blank
// line. A missing destination is logged and returns errGeneral without converting. A failed
// conversion's code is passed through. When one of two sources is missing, the other is still
// converted, but the run reports errFileMissing.
TEST(CommandLine, BatchFailuresAreLoggedAndReported)
{
    kel::test::TempFolder dir;
    kel::test::writeWholeFile(dir / "a.vmd", "");
    const std::string logFile = (dir / "run.log").string();
    struct Case {
        const char* name;
        Args args;
        int diademResult;
        int expected;
        std::vector<std::string> log;
    };
    const std::string pattern = (dir / "nothing.vmd").string();
    const std::string missingDest = (dir / "gone").string();
    const Case cases[] = {
        {"no file found", {"/dia", (dir / "nothing").string(), dir.path().string()}, kel::errOk, kel::errFileMissing,
         {pattern + "     ***** Error: File not present", " "}},
        {"destination missing", {"/dia", (dir / "a").string(), missingDest}, kel::errOk, kel::errGeneral,
         {"!!!!  Destination path not exist: \"" + missingDest + "\"", " "}},
        {"conversion failed", {"/dia", (dir / "a").string(), dir.path().string()}, kel::errFileRead, kel::errFileRead,
         {"dia 1"}},
        {"one source of two missing", {"/dia", (dir / "a.vmd").string(), (dir / "b.vmd").string(), dir.path().string()},
         kel::errOk, kel::errFileMissing, {(dir / "b.vmd").string() + "     ***** Error: File not present", " ", "dia 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.diademResult = c.diademResult;
        kel::TCmdLineModul modul(host);
        ASSERT_TRUE(modul.Parse(c.args));
        EXPECT_EQ(modul.Run(logFile), c.expected);
        EXPECT_EQ(host.log, c.log);
        std::string expectedLog;
        for (const auto& l : c.log)
            expectedLog += l + "\r\n";
        // The same log file serves every case and must hold only this case's lines, so each run
        // replaces the file rather than appending to it.
        EXPECT_EQ(kel::test::readWholeFile(logFile), expectedLog);
    }
}

} // namespace
