// The list drivers of the exports: what each file leaves in the run log and
// the run's result.
#include "kelconv/ExportRuns.h"
#include "kelconv/KennValBatch.h"
#include "kelconv/KennValCore.h"

#include "ExportFixtures.h"
#include "support/ErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using exports::writeMeterFile;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Keeps every log line in order for comparison. ErrorText shows the raw code, so a log reads E-9
// rather than a message. The destination counts as present only when it is a directory.
class LogHost : public kel::TExportHost {
public:
    // dest_ is declared before namer_, so it is already set when namerFor copies it.
    explicit LogHost(fs::path dest) : dest_(std::move(dest)), namer_(exports::namerFor(dest_)) {}
    void AddLog(const std::string& line) override { log.push_back(line); }
    bool DestinationExists() const override { return fs::is_directory(dest_); }
    std::string DestinationMessage() const override { return "DEST " + dest_.string(); }
    std::string ErrorText(int code) const override { return "E" + std::to_string(code); }
    std::string OutputName(int kind, kel::TDateTime start) const override { return namer_(kind, start); }
    char DecimalSeparator() const override { return '.'; }
    Lines log;

private:
    fs::path dest_;
    kel::TOutputNamer namer_;
};

// Only the sample count and start differ from the defaults. The start gives the output base
// 110305_140709.
const std::vector<std::string> kRaw = {"samples=10", "start=2011-03-05T14:07:09"};
// Starts at 240307_060000, the base of the level-file outputs below.
const std::vector<std::string> kLevel = {"samples=2", "start=2024-03-07T06:00:00"};

// The run goes on past each failure. Every file gets one line and then a " " line. Success reads
// path, six spaces, "->  " and the output name. A failure reads path, five spaces, "***** E" and
// the code.
TEST(ExportRuns, DiademLogLines)
{
    kel::test::TempFolder dir;
    fs::create_directory(dir / "out");
    const std::string good = writeMeterFile(dir / "good.vmd", kRaw);
    std::vector<std::string> damagedItems = kRaw;
    damagedItems.push_back("crc=7");
    const std::string damaged = writeMeterFile(dir / "bad.vmd", damagedItems);
    const std::string missing = (dir / "none.vmd").string();
    const std::string dat = (dir / "out" / "110305_140709.dat").string();

    LogHost host(dir / "out");
    // Two files fail with different codes, and the run returns errFileDamaged.
    EXPECT_EQ(kel::ExportDiademFiles({good, missing, damaged}, host), kel::errFileDamaged);
    EXPECT_EQ(host.log, (Lines{good + "      ->  " + dat + "/.i16", " ", missing + "     ***** E-9", " ",
                               damaged + "     ***** E-5", " "}));

    // Without the destination folder nothing is read.
    LogHost gone(dir / "nowhere");
    // When the folder is missing, only its message, framed by blank lines, is logged and the
    // result is errGeneral.
    EXPECT_EQ(kel::ExportDiademFiles({good}, gone), kel::errGeneral);
    EXPECT_EQ(gone.log, (Lines{" ", "DEST " + (dir / "nowhere").string(), " "}));
}

// Level-file failures are logged as "***** Error: " plus the code, unlike the DIAdem lines.
TEST(ExportRuns, IntervalTableLogLines)
{
    kel::test::TempFolder dir;
    const std::string v1020 = writeMeterFile(dir / "a.vlt", kLevel);
    std::vector<std::string> newer = kLevel;
    newer.push_back("version=1021");
    newer.push_back("start=2024-03-08T06:00:00");
    // Its start is appended after kLevel's, so it is applied later and this file's output name
    // differs from a.vlt's.
    const std::string v1021 = writeMeterFile(dir / "b.vlt", newer);
    std::vector<std::string> future = kLevel;
    future.push_back("version=1100");
    const std::string v1100 = writeMeterFile(dir / "c.vlt", future);

    LogHost host(dir.path());
    EXPECT_EQ(kel::ConvertVltFiles({v1020, v1021, v1100}, host), kel::errFileVersion);
    // Version 1021 still converts and adds NewVltVersionText after its output line. Version 1100
    // is refused with errFileVersion.
    EXPECT_EQ(host.log, (Lines{v1020 + "      ->  " + (dir / "240307_060000_.txt").string(), " ",
                               v1021 + "      ->  " + (dir / "240308_060000_.txt").string(), kel::NewVltVersionText, " ",
                               v1100 + "     ***** Error: E-6", " "}));
}

TEST(ExportRuns, KelScopeLogLines)
{
    kel::test::TempFolder dir;
    const std::string vlt = writeMeterFile(dir / "a.vlt", kLevel);
    const std::string folder = (dir / "240307_060000").string();
    // This reader never looks at the file, so a one-byte .vcd is enough.
    auto reader = [](const std::string&, kel::TKelScopeTotals&) { return kel::errOk; };

    LogHost host(dir.path());
    kel::TKelScopeModul modul;
    // The .vcd beside a.vlt does not exist yet, so the log names that .vcd with E-9 and the run
    // returns errFileMissing.
    EXPECT_EQ(kel::ExportKelScopeFiles({vlt}, host, modul, reader), kel::errFileMissing);
    kel::test::writeWholeFile(dir / "a.vcd", "x");
    EXPECT_EQ(kel::ExportKelScopeFiles({vlt}, host, modul, reader), kel::errOk);
    // On success the output is the kind 4 name, a folder named after the start with no ending.
    EXPECT_EQ(host.log, (Lines{vlt + "      ->  " + (dir / "a.vcd").string() + "     ***** E-9", " ",
                               vlt + "      ->  " + folder, " "}));

    // A .vcd beside it that its reader refuses is named, not the .vlt.
    host.log.clear();
    auto refusing = [](const std::string&, kel::TKelScopeTotals&) { return kel::errFileStructure; };
    EXPECT_EQ(kel::ExportKelScopeFiles({vlt}, host, modul, refusing), kel::errFileStructure);
    EXPECT_EQ(host.log, (Lines{vlt + "      ->  " + (dir / "a.vcd").string() + "     ***** E-4", " "}));

    // A recording that ends beyond the calendar: refused, with the reason.
    std::vector<std::string> late = kLevel;
    // Starting at the last second of 9999 makes the recording end past the calendar.
    late.push_back("start=9999-12-31T23:59:59");
    const std::string lateVlt = writeMeterFile(dir / "late.vlt", late);
    kel::test::writeWholeFile(dir / "late.vcd", "x");
    host.log.clear();
    EXPECT_EQ(kel::ExportKelScopeFiles({lateVlt}, host, modul, reader), kel::errFileStructure);
    // Refused before any .vcd is read. The line has no "->" part, only E-4 and NoCalendarEndText.
    EXPECT_EQ(host.log, (Lines{lateVlt + "     ***** E-4: " + kel::NoCalendarEndText, " "}));
}

} // namespace

namespace {

// Outputs are named by the start second: two measurements of one run that
// started in the same second must both survive, in every export kind.
TEST(ExportRuns, SameStartSecondInOneRunKeepsBothOutputs)
{
    kel::test::TempFolder dir;
    fs::create_directory(dir / "out");
    const std::string a = writeMeterFile(dir / "a.vmd", kRaw);
    std::vector<std::string> otherSamples = kRaw;
    otherSamples.push_back("samples=12");
    const std::string b = writeMeterFile(dir / "b.vmd", otherSamples);
    const std::string la = writeMeterFile(dir / "a.vlt", kLevel);
    const std::string lb = writeMeterFile(dir / "b.vlt", kLevel);

    // Uses the real batch host over a core whose destination is out, so the naming and log rules
    // under test are the product's own.
    kel::TKennValCore core;
    core.Settings.DestFolder = (dir / "out").string();
    kel::TKennValBatchHost host(core);

    // Both measurements start in the same second. The second gets _2 before its ending.
    ASSERT_EQ(host.ExportDiademFiles({a, b}), kel::errOk);
    for (const char* name : {"110305_140709.dat", "110305_140709.i16", "110305_140709_2.dat", "110305_140709_2.i16"})
        EXPECT_TRUE(fs::exists(dir / "out" / name)) << name;
    // a has 10 samples and b has 12, so different sizes show that each file holds its own
    // measurement.
    EXPECT_NE(fs::file_size(dir / "out" / "110305_140709.i16"), fs::file_size(dir / "out" / "110305_140709_2.i16"));

    ASSERT_EQ(host.ConvertVltFiles({la, lb}), kel::errOk);
    EXPECT_TRUE(fs::exists(dir / "out" / "240307_060000_.txt"));
    // The level table's kind ending starts with "_", so _2 added to 240307_060000_ gives a double
    // underscore.
    EXPECT_TRUE(fs::exists(dir / "out" / "240307_060000__2.txt"));
    const std::string renamed = "!!!!  Same start time as an earlier file of this run, written as: " +
                                (dir / "out" / "240307_060000__2.txt").string();
    EXPECT_NE(std::find(core.Log.begin(), core.Log.end(), renamed), core.Log.end());

    // A new run replaces its own earlier outputs instead of numbering them again.
    ASSERT_EQ(host.ExportDiademFiles({a}), kel::errOk);
    EXPECT_FALSE(fs::exists(dir / "out" / "110305_140709_3.dat"));
}

} // namespace
