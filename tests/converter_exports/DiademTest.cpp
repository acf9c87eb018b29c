// DIAdem export: golden header files, the sample file against the source's
// frame bytes, and what is left behind after a failure.
#include "kelconv/Diadem.h"

#include "ExportFixtures.h"
#include "instrument/Kel710Data.h"
#include "support/AtomicFile.h"
#include "support/ErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using exports::namerFor;
using exports::writeMeterFile;
using kel::TDiadem;
using kel::test::readWholeFile;
namespace fs = std::filesystem;

// Three channels with scales and offsets that Real6 holds exactly, so the
// header shows them as written here. Start 2011-03-05 14:07:09, 2048 Hz.
const std::vector<std::string> kThreeChannels = {
    "kind=1", "standard=2", "criteria=0", "channels=X1,Y1,Z1", "weightings=3,3,7",
    "scales=0.0009765625,0.5,0.25", "offsets=0,0.125,-1.5", "unitkinds=0,0,3",
    "rate=2048", "samples=100", "start=2011-03-05T14:07:09"};

// The format's key lines as the meter's software wrote them for such a file
// (global header, time channel, one block per signal).
std::vector<std::string> expectedHeader(bool noise)
{
    const std::string n = noise ? "4" : "3";
    std::vector<std::string> lines = {
        "DIAEXTENDED {@:English", "#BEGINGLOBALHEADER", "  1,WINDOWS", "  2,{@R:200", "101,Whole_body",
        "103,Kel740", "104,05.03.11", "105,14:07:09", "112,High -> Low", "#ENDGLOBALHEADER", " ",
        "#BEGINCHANNELHEADER", "200,Messzeit", "202,s", "210,IMPLICIT", "220,100", "240,0",
        "241,0.00048828125", "253,increasing", "260,Numeric", "#ENDCHANNELHEADER",
        " ", "#BEGINCHANNELHEADER", "200,X1", "202,ms-2", "210,EXPLICIT", "211,110305_140709.i16",
        "213,BLOCK", "214,INT16", "220,100", "221,1", "222," + n, "240,0", "241,0.0009765625",
        "253,NOT CALCULATED", "260,Numeric", "#ENDCHANNELHEADER",
        " ", "#BEGINCHANNELHEADER", "200,Y1", "202,ms-2", "210,EXPLICIT", "211,110305_140709.i16",
        "213,BLOCK", "214,INT16", "220,100", "221,2", "222," + n, "240,0.125", "241,0.5",
        "253,NOT CALCULATED", "260,Numeric", "#ENDCHANNELHEADER",
        " ", "#BEGINCHANNELHEADER", "200,Z1", "202,mms-1", "210,EXPLICIT", "211,110305_140709.i16",
        "213,BLOCK", "214,INT16", "220,100", "221,3", "222," + n, "240,-1.5", "241,0.25",
        "253,NOT CALCULATED", "260,Numeric", "#ENDCHANNELHEADER"};
    if (noise) {
        const std::vector<std::string> block = {
            " ", "#BEGINCHANNELHEADER", "200,Noise", "202, ", "210,EXPLICIT", "211,110305_140709.i16",
            "213,BLOCK", "214,INT16", "220,100", "221,4", "222,4", "240,0.0",
            "241,0.00305185094759972", // 100 / 32767 to 15 significant digits
            "253,NOT CALCULATED", "260,Numeric", "#ENDCHANNELHEADER"};
        lines.insert(lines.end(), block.begin(), block.end());
    }
    return lines;
}

TEST(DiademExport, GoldenHeaderAndSampleFile)
{
    for (const bool noise : {false, true}) {
        SCOPED_TRACE(noise ? "with noise" : "without noise");
        kel::test::TempFolder dir;
        std::vector<std::string> items = kThreeChannels;
        items.push_back(noise ? "noise=1" : "noise=0");
        const std::string vmd = writeMeterFile(dir / "m.vmd", items);

        std::string outName;
        ASSERT_EQ(TDiadem::ExportDiademFile(vmd, namerFor(dir.path()), outName), kel::errOk);
        const std::string dat = (dir / "110305_140709.dat").string();
        EXPECT_EQ(outName, dat + "/.i16");

        const std::string text = readWholeFile(dat);
        const std::vector<std::string> lines = exports::splitCrLf(text);
        const std::vector<std::string> expected = expectedHeader(noise);
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i + 1));
            EXPECT_EQ(lines[i].size(), 81u);
            EXPECT_EQ(exports::rtrim(lines[i]), exports::rtrim(expected[i]));
        }

        // The channel file holds the frames exactly as the meter stored them.
        const std::string source = readWholeFile(vmd);
        const std::string samples = readWholeFile(dir / "110305_140709.i16");
        EXPECT_EQ(samples.size(), 100u * (noise ? 4 : 3) * 2);
        EXPECT_EQ(samples, source.substr(2460));
    }
}

TEST(DiademExport, HeaderLinesAndSpecialValues)
{
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        const char* line;  // a line the header must hold
    };
    const Case cases[] = {
        {"1/2048 s interval", {}, "241,0.00048828125"},
        {"1/1000 s interval", {"rate=1000"}, "241,0.001"},
        {"hand-arm kind", {"kind=0", "standard=51"}, "101,Hand-Arm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kel::test::TempFolder dir;
        std::vector<std::string> items = kThreeChannels;
        items.insert(items.end(), c.extra.begin(), c.extra.end());
        const std::string vmd = writeMeterFile(dir / "m.vmd", items);
        std::string outName;
        ASSERT_EQ(TDiadem::ExportDiademFile(vmd, namerFor(dir.path()), outName), kel::errOk);
        const auto lines = exports::splitCrLf(readWholeFile(dir / "110305_140709.dat"));
        bool found = false;
        for (const auto& l : lines)
            found = found || exports::rtrim(l) == c.line;
        EXPECT_TRUE(found) << c.line;
    }
}

// A file that ends right after its header has nothing to convert: it is
// reported, and no empty pair is written (nor an older one touched).
TEST(DiademExport, FileWithoutSamplesIsReportedNotConverted)
{
    kel::test::TempFolder dir;
    fs::create_directory(dir / "out");
    kel::test::writeWholeFile(dir / "out" / "110305_140709.dat", "older header");
    kel::test::writeWholeFile(dir / "out" / "110305_140709.i16", "older samples");
    std::vector<std::string> items = kThreeChannels;
    items.push_back("samples=0");
    const std::string vmd = writeMeterFile(dir / "m.vmd", items);
    std::string outName;
    EXPECT_EQ(TDiadem::ExportDiademFile(vmd, namerFor(dir / "out"), outName), kel::errNoValidData);
    EXPECT_EQ(readWholeFile(dir / "out" / "110305_140709.dat"), "older header");
    EXPECT_EQ(readWholeFile(dir / "out" / "110305_140709.i16"), "older samples");
}

// Files before version 810 keep their frames from byte 2391; the channel file
// must start at the first frame or every word would be shifted.
TEST(DiademExport, OldLayoutCopiesFromItsFirstFrame)
{
    kel::test::TempFolder dir;
    std::vector<std::string> items = kThreeChannels;
    items.push_back("layout=pre810");
    const std::string vmd = writeMeterFile(dir / "old.vmd", items);
    std::string outName;
    ASSERT_EQ(TDiadem::ExportDiademFile(vmd, namerFor(dir.path()), outName), kel::errOk);
    const std::string source = readWholeFile(vmd);
    EXPECT_EQ(readWholeFile(dir / "110305_140709.i16"), source.substr(2391));
}

TEST(DiademExport, HeaderErrorsLeaveNoOutput)
{
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        bool missing;
        int expected;
    };
    const Case cases[] = {
        {"missing file", {}, true, kel::errFileMissing},
        {"damaged CRC", {"crc=1"}, false, kel::errFileDamaged},
        {"unknown version", {"version=1200"}, false, kel::errFileVersion},
        {"zero sample rate", {"rate=0"}, false, kel::errFileStructure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kel::test::TempFolder dir;
        fs::create_directory(dir / "out");
        std::string vmd = (dir / "m.vmd").string();
        if (!c.missing) {
            std::vector<std::string> items = kThreeChannels;
            items.insert(items.end(), c.extra.begin(), c.extra.end());
            writeMeterFile(vmd, items);
        }
        std::string outName = "stale";
        EXPECT_EQ(TDiadem::ExportDiademFile(vmd, namerFor(dir / "out"), outName), c.expected);
        EXPECT_TRUE(outName.empty());
        EXPECT_TRUE(fs::is_empty(dir / "out"));
    }
}

TEST(DiademExport, UnwritableDestinationFailsWithItsName)
{
    kel::test::TempFolder dir;
    const std::string vmd = writeMeterFile(dir / "m.vmd", kThreeChannels);
    std::string outName;
    EXPECT_EQ(TDiadem::ExportDiademFile(vmd, namerFor(dir / "missing"), outName), kel::errFileWrite);
    EXPECT_EQ(outName, (dir / "missing" / "110305_140709.dat").string());
}

// An older export of the same measurement start and the state of the
// destination folder after a new export of m.vmd that failed or was killed.
class DiademPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(dir / "out");
        std::vector<std::string> older = kThreeChannels;
        older.push_back("samples=40");
        std::string outName;
        ASSERT_EQ(TDiadem::ExportDiademFile(writeMeterFile(dir / "old.vmd", older), namerFor(dir / "out"), outName),
                  kel::errOk);
        oldDat = readWholeFile(dat());
        oldI16 = readWholeFile(i16());
        std::vector<std::string> newer = kThreeChannels;
        newer.push_back("samples=2000"); // samples longer than the header
        vmd = writeMeterFile(dir / "m.vmd", newer);
    }
    void TearDown() override
    {
        kel::setAtomicWriteFailurePoint(std::nullopt);
        kel::setPairStepHook({});
    }
    fs::path dat() const { return dir / "out" / "110305_140709.dat"; }
    fs::path i16() const { return dir / "out" / "110305_140709.i16"; }
    std::vector<std::string> names() const
    {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir / "out"))
            n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
    bool olderPairStands() const
    {
        return names() == std::vector<std::string>{"110305_140709.dat", "110305_140709.i16"}
               && readWholeFile(dat()) == oldDat && readWholeFile(i16()) == oldI16;
    }

    kel::test::TempFolder dir;
    std::string oldDat, oldI16, vmd;
};

// Disk full while either file is written, a source that breaks off, and a
// failing rename at each step of the replacement: the older pair stays as it
// was, nothing temporary is left, and the failure is the result.
TEST_F(DiademPair, AFailedExportKeepsTheOlderPair)
{
    const std::string source = readWholeFile(vmd).substr(2460);
    struct Case {
        const char* name;
        std::optional<std::size_t> diskFullAfter;
        std::ptrdiff_t sourceFailsAfter;
        std::optional<kel::TPairStep> renameFailsAt;
        int expected;
    };
    const Case cases[] = {
        {"disk full in the header", 100, -1, {}, kel::errFileWrite},
        {"disk full in the samples", 6000, -1, {}, kel::errFileWrite},
        {"source breaks off", {}, 300, {}, kel::errFileRead},
        {"source unreadable", {}, 0, {}, kel::errFileRead},
        {"replacement cannot be recorded", {}, -1, kel::TPairStep::Prepared, kel::errFileWrite},
        {"older header cannot be set aside", {}, -1, kel::TPairStep::Journaled, kel::errFileWrite},
        {"samples cannot be kept", {}, -1, kel::TPairStep::LastRemoved, kel::errFileWrite},
        {"samples cannot be renamed", {}, -1, kel::TPairStep::FirstKept, kel::errFileWrite},
        {"header cannot be renamed", {}, -1, kel::TPairStep::FirstPublished, kel::errFileWrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kel::setAtomicWriteFailurePoint(c.diskFullAfter);
        kel::setPairStepHook([&c](kel::TPairStep s) { return s == c.renameFailsAt ? kel::errFileWrite : kel::errOk; });
        exports::MemorySource samples(source, c.sourceFailsAfter);
        kel::TMeasFileInfo info;
        ASSERT_GE(kel::TKel710Data::ReadHeader(vmd, info), 0);
        std::string outName;
        EXPECT_EQ(TDiadem::WritePair(info, samples, dat().string(), i16().string(), outName), c.expected);
        EXPECT_TRUE(olderPairStands());
    }
    // The same file converts when nothing fails.
    kel::setAtomicWriteFailurePoint(std::nullopt);
    kel::setPairStepHook({});
    std::string outName;
    ASSERT_EQ(TDiadem::ExportDiademFile(vmd, namerFor(dir / "out"), outName), kel::errOk);
    EXPECT_EQ(readWholeFile(i16()), source);
}

// A disk that fills up (the file size limit stands in for it: the files'
// bytes reach the disk only when they are completed) names the file that
// did not fit, so the log says which; the older pair stays.
TEST_F(DiademPair, AFullDiskNamesTheFileThatDidNotFit)
{
    const struct {
        const char* name;
        std::size_t sampleBytes;
        rlim_t limit;
        bool samplesFail; // else the header
    } cases[] = {
        {"the samples do not fit", 12000, 8000, true},
        {"neither fits", 12000, 3000, true},
        {"the header does not fit", 1000, 3000, false},
    };
    kel::TMeasFileInfo info;
    ASSERT_GE(kel::TKel710Data::ReadHeader(vmd, info), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeFds[0]);
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{c.limit, c.limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            exports::MemorySource samples(std::string(c.sampleBytes, '\x11'));
            std::string outName;
            const int r = TDiadem::WritePair(info, samples, dat().string(), i16().string(), outName);
            const std::string report = std::to_string(r) + " " + outName;
            (void)!::write(pipeFds[1], report.data(), report.size());
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        std::string report;
        char buffer[512];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            report.append(buffer, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_EQ(report, std::to_string(kel::errFileWrite) + " " + (c.samplesFail ? i16() : dat()).string());
        EXPECT_TRUE(olderPairStands());
    }
}

// The writer killed at each step of the replacement: a header under its name
// always belongs to the samples beside it; the next run into the folder
// first clears what the killed run left (as every output run does) and finds
// a matching pair, the older one or the newer, before it writes its own.
TEST_F(DiademPair, KilledAtEveryStepTheNextRunFindsAMatchingPair)
{
    const kel::TPairStep steps[] = {kel::TPairStep::Prepared,    kel::TPairStep::Journaled,
                                    kel::TPairStep::LastRemoved, kel::TPairStep::FirstKept,
                                    kel::TPairStep::FirstPublished, kel::TPairStep::LastPublished};
    const std::string newI16 = readWholeFile(vmd).substr(2460);
    const std::vector<std::string> pair = {"110305_140709.dat", "110305_140709.i16"};
    for (const kel::TPairStep step : steps) {
        SCOPED_TRACE("killed at step " + std::to_string(static_cast<int>(step)));
        // Back to the older pair.
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        kel::test::writeWholeFile(dat(), oldDat);
        kel::test::writeWholeFile(i16(), oldI16);

        const pid_t pid = ::fork();
        if (pid == 0) {
            kel::setPairStepHook([step](kel::TPairStep s) {
                if (s == step)
                    ::raise(SIGKILL);
                return kel::errOk;
            });
            std::string outName;
            TDiadem::ExportDiademFile(vmd, namerFor(dir / "out"), outName);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));

        if (fs::exists(dat())) {
            const std::string d = readWholeFile(dat());
            const std::string s = readWholeFile(i16());
            EXPECT_TRUE((d == oldDat && s == oldI16) || (d != oldDat && s == newI16)) << "header and samples differ";
        }

        kel::removeDeadTemporaries(dir / "out");
        ASSERT_EQ(names(), pair);
        const std::string d = readWholeFile(dat());
        const std::string s = readWholeFile(i16());
        if (step < kel::TPairStep::FirstPublished)
            EXPECT_TRUE(d == oldDat && s == oldI16) << "the older pair is back";
        else
            EXPECT_TRUE(d != oldDat && s == newI16) << "the newer pair is completed";

        std::string outName;
        ASSERT_EQ(TDiadem::ExportDiademFile(vmd, namerFor(dir / "out"), outName), kel::errOk);
        EXPECT_EQ(names(), pair);
        EXPECT_EQ(readWholeFile(i16()), newI16);
    }
}

TEST(DiademExport, LongLinesAreWrittenUnchanged)
{
    const std::string longLine(90, 'a');
    const std::string text = TDiadem::HeaderText({"short", longLine, "Ä"});
    EXPECT_EQ(text, "short" + std::string(76, ' ') + "\r\n" + longLine + "\r\n" + "\xC4" + std::string(80, ' ') + "\r\n");
}

} // namespace
