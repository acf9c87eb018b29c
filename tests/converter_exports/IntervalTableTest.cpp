// Interval tables of long-term level files: golden tables, the elapsed time
// column, and failures; the demo folder its script writes.
#include "kelconv/IntervalTable.h"
#include "kelconv/VcdFile.h"

#include "ExportFixtures.h"
#include "instrument/Kel710Data.h"
#include "support/ErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using exports::namerFor;
using exports::writeMeterFile;
using kel::test::readWholeFile;
namespace fs = std::filesystem;

std::string convert(const kel::test::TempFolder& dir, const std::vector<std::string>& items, char separator = '.')
{
    const std::string vlt = writeMeterFile(dir / "m.vlt", items);
    std::string outName;
    int version = 0;
    const int r = kel::ConvertVltFile(vlt, namerFor(dir.path()), separator, outName, version);
    EXPECT_EQ(r, kel::errOk);
    EXPECT_EQ(version, 1020);
    EXPECT_EQ(outName, (dir / "240307_060000_.txt").string());
    return readWholeFile(outName);
}

// kelsynth stores per period the four values (v - offset) / scale times 1,
// 1.25, 1.5 and 1.75, so with constant signals the table shows v, and the
// scaled multiples below, computed by hand:
//   X1 const 2,  scale 0.5, offset 0:   2, 2.5, 3, 3.5
//   Y1 const -3, scale 0.25, offset 0:  |-3| ... 3, 3.75, 4.5, 5.25
//   Z1 const 2,  scale 0.5, offset -8:  raw 20 -> 2, 4.5, 7, 9.5
const std::vector<std::string> kLevel = {
    "kind=1", "standard=2", "criteria=0", "channels=X1,Y1,Z1", "weightings=3,3,7",
    "scales=0.5,0.25,0.5", "offsets=0,0,-8", "signals=const:2,const:-3,const:2",
    "period=60", "samples=3", "overload=125", "start=2024-03-07T06:00:00"};

TEST(IntervalTable, GoldenStandardTable)
{
    kel::test::TempFolder dir;
    const std::string period = "2.000\t3.000\t2.000\t2.500\t3.750\t4.500\t3.000\t4.500\t7.000\t"
                               "3.500\t5.250\t9.500\t12.5\t12.5\t12.5\t\r\n";
    const std::string expected =
        "07.03.24 06:00.00\r\n"
        "180 s\r\n"
        "Whole_body\r\nISO2631\r\nHealth\r\nWd Wd Wk\r\n"
        "Zeit\trRms_X1\trRms_Y1\trRms_Z1\ta_w_X1\ta_w_Y1\ta_w_Z1\tMTVV_X1\tMTVV_Y1\tMTVV_Z1\t"
        "VDV_X1\tVDV_Y1\tVDV_Z1\tOvfl%_X1\tOvfl%_Y1\tOvfl%_Z1\t\r\n"
        "00:01:00\t" + period + "00:02:00\t" + period + "00:03:00\t" + period;
    EXPECT_EQ(convert(dir, kLevel), expected);
}

TEST(IntervalTable, ColumnsByStandardKindAndCriterion)
{
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        const char* columns;   // line 7
        const char* firstRow;  // line 8
    };
    const Case cases[] = {
        // Standard 9: no running r.m.s.; t_e unscaled: |raw * 1.75| = 7, 21, 35.
        {"standard 9", {"standard=9"},
         "Zeit\tE_v_X1\tE_v_Y1\tE_v_Z1\ta_ws_X1\ta_ws_Y1\ta_ws_Z1\tt_e_X1\tt_e_Y1\tt_e_Z1\tOvfl%_X1\tOvfl%_Y1\tOvfl%_Z1\t",
         "00:01:00\t2.500\t3.750\t4.500\t3.000\t4.500\t7.000\t7.000\t21.000\t35.000\t12.5\t12.5\t12.5\t"},
        // Buildings: no fourth group.
        {"kind 5", {"kind=5", "standard=101"},
         "Zeit\trRms_X1\trRms_Y1\trRms_Z1\tv_w_X1\tv_w_Y1\tv_w_Z1\tPPV_X1\tPPV_Y1\tPPV_Z1\tOvfl%_X1\tOvfl%_Y1\tOvfl%_Z1\t",
         "00:01:00\t2.000\t3.000\t2.000\t2.500\t3.750\t4.500\t3.000\t4.500\t7.000\t12.5\t12.5\t12.5\t"},
        // Buildings under the standards that give the fourth value a
        // meaning keep it: KB-F_Tm, and t_e unscaled.
        {"kind 5, standard 8", {"kind=5", "standard=8"},
         "Zeit\tKBf_X1\tKBf_Y1\tKBf_Z1\tKBft_X1\tKBft_Y1\tKBft_Z1\tKBfmax_X1\tKBfmax_Y1\tKBfmax_Z1\tKBftm_X1\tKBftm_Y1\tKBftm_Z1\tOvfl%_X1\tOvfl%_Y1\tOvfl%_Z1\t",
         "00:01:00\t2.000\t3.000\t2.000\t2.500\t3.750\t4.500\t3.000\t4.500\t7.000\t3.500\t5.250\t9.500\t12.5\t12.5\t12.5\t"},
        {"kind 5, standard 9", {"kind=5", "standard=9"},
         "Zeit\tE_v_X1\tE_v_Y1\tE_v_Z1\ta_ws_X1\ta_ws_Y1\ta_ws_Z1\tt_e_X1\tt_e_Y1\tt_e_Z1\tOvfl%_X1\tOvfl%_Y1\tOvfl%_Z1\t",
         "00:01:00\t2.500\t3.750\t4.500\t3.000\t4.500\t7.000\t7.000\t21.000\t35.000\t12.5\t12.5\t12.5\t"},
        {"standard 8", {"standard=8"},
         "Zeit\tKBf_X1\tKBf_Y1\tKBf_Z1\tKBft_X1\tKBft_Y1\tKBft_Z1\tKBfmax_X1\tKBfmax_Y1\tKBfmax_Z1\tKBftm_X1\tKBftm_Y1\tKBftm_Z1\tOvfl%_X1\tOvfl%_Y1\tOvfl%_Z1\t",
         nullptr},
        {"criterion 2", {"criteria=2"},
         "Zeit\trRms_X1\trRms_Y1\trRms_Z1\ta_w_X1\ta_w_Y1\ta_w_Z1\tMTVV_X1\tMTVV_Y1\tMTVV_Z1\tMSDV_X1\tMSDV_Y1\tMSDV_Z1\tOvfl%_X1\tOvfl%_Y1\tOvfl%_Z1\t",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kel::test::TempFolder dir;
        std::vector<std::string> items = kLevel;
        items.insert(items.end(), c.extra.begin(), c.extra.end());
        const auto lines = exports::splitCrLf(convert(dir, items));
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_EQ(lines[6], c.columns);
        if (c.firstRow) {
            EXPECT_EQ(lines[7], c.firstRow);
        }
    }
}

TEST(IntervalTable, ZeroPeriodsGiveTheHeaderOnly)
{
    kel::test::TempFolder dir;
    std::vector<std::string> items = kLevel;
    items.push_back("samples=0");
    const auto lines = exports::splitCrLf(convert(dir, items));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "0 s");
}

TEST(IntervalTable, DecimalSeparatorOfTheLocale)
{
    kel::test::TempFolder dir;
    const auto lines = exports::splitCrLf(convert(dir, kLevel, ','));
    EXPECT_EQ(lines[7].substr(0, 27), "00:01:00\t2,000\t3,000\t2,000\t");
    EXPECT_EQ(lines[7].substr(lines[7].size() - 15), "12,5\t12,5\t12,5\t");
}

// The elapsed time is p * period length in whole seconds.
TEST(IntervalTable, ElapsedTime)
{
    struct Case {
        int64_t period;
        int32_t length;
        const char* text;
    };
    const Case cases[] = {
        {1, 60, "00:01:00"},      {1, 3600, "01:00:00"},    {2, 3600, "02:00:00"},
        {99, 3600, "99:00:00"},   {100, 3600, "100:00:00"}, {1, 1, "00:00:01"},
        {86399, 1, "23:59:59"},   {3601, 1, "01:00:01"},    {360000, 1, "100:00:00"},
        {1000, 86400, "24000:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.period) + " x " + std::to_string(c.length));
        EXPECT_EQ(kel::ElapsedTimeText(c.period, c.length), c.text);
    }
}

TEST(IntervalTable, HourPeriodsPastNinetyNineHours)
{
    kel::test::TempFolder dir;
    std::vector<std::string> items = kLevel;
    items.push_back("period=3600");
    items.push_back("samples=101");
    const auto lines = exports::splitCrLf(convert(dir, items));
    ASSERT_EQ(lines.size(), 7u + 101u);
    EXPECT_EQ(lines[1], "363600 s");
    EXPECT_EQ(lines[7].substr(0, 9), "01:00:00\t");
    EXPECT_EQ(lines[105].substr(0, 9), "99:00:00\t");
    EXPECT_EQ(lines[106].substr(0, 10), "100:00:00\t");
    EXPECT_EQ(lines[107].substr(0, 10), "101:00:00\t");
}

// With a noise channel each period holds one more record; every line must
// show its own period's two channel records. A ramp makes periods differ:
// X1 = t, Y1 = 2t with t = (p - 1) * 60 s, scale 1.
TEST(IntervalTable, NoiseRecordsAreSkipped)
{
    kel::test::TempFolder dir;
    const std::vector<std::string> items = {
        "kind=1", "standard=2", "channels=X1,Y1", "weightings=3,3", "scales=1,1", "offsets=0,0",
        "signals=ramp:1,ramp:2", "noise=1", "period=60", "samples=3", "start=2024-03-07T06:00:00"};
    const auto lines = exports::splitCrLf(convert(dir, items));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[7], "00:01:00\t0.000\t0.000\t0.000\t0.000\t0.000\t0.000\t0.000\t0.000\t0.0\t0.0\t");
    EXPECT_EQ(lines[8], "00:02:00\t60.000\t120.000\t75.000\t150.000\t90.000\t180.000\t105.000\t210.000\t0.0\t0.0\t");
    EXPECT_EQ(lines[9], "00:03:00\t120.000\t240.000\t150.000\t300.000\t180.000\t360.000\t210.000\t420.000\t0.0\t0.0\t");
}

TEST(IntervalTable, Failures)
{
    kel::test::TempFolder dir;
    std::string outName;
    int version = -1;
    EXPECT_EQ(kel::ConvertVltFile((dir / "none.vlt").string(), namerFor(dir.path()), '.', outName, version),
              kel::errFileMissing);
    EXPECT_TRUE(outName.empty());

    std::vector<std::string> items = kLevel;
    items.push_back("version=1100");
    const std::string vlt = writeMeterFile(dir / "new.vlt", items);
    EXPECT_EQ(kel::ConvertVltFile(vlt, namerFor(dir.path()), '.', outName, version), kel::errFileVersion);
    EXPECT_EQ(version, 1100);

    const std::string good = writeMeterFile(dir / "m.vlt", kLevel);
    EXPECT_EQ(kel::ConvertVltFile(good, namerFor(dir / "missing"), '.', outName, version), kel::errFileWrite);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// A source that ends inside the announced periods is a read error, not a
// shorter table.
TEST(IntervalTable, TruncatedRecordsAreAReadError)
{
    kel::TLongTimeDataHeader header;
    header.ChannelCount = 2;
    header.PeriodCount = 2;
    header.PeriodLength = 1;
    exports::MemorySource source(std::string(27 * 3, '\0'));
    std::string text = "untouched";
    EXPECT_EQ(kel::IntervalTableText(header, source, '.', text), kel::errFileRead);
    EXPECT_EQ(text, "untouched");
}

// The demo folder's level files read back the levels their description
// gives, in every period: running r.m.s. the sines' r.m.s., a_w 1.25 times
// that, which is the demo's characteristic-value files' a_w (0.57, 0.42,
// 0.85 m/s^2). The periods' values are those a signal can have and add up
// to the long-term characteristic-value file: MTVV is never below a_w and
// its largest period value is the file's; by Cauchy-Schwarz no signal of
// r.m.s. a over T has a VDV below T^(1/4) a, per period and for the whole
// file; and the periods' fourth powers sum to the file's VDV.
TEST(IntervalTable, TheDemosLevelFilesReadBackTheirLevels)
{
    const char* bin = std::getenv("KEL_TEST_BIN");
    if (!bin || !fs::exists(fs::path(bin) / "kelsynth"))
        GTEST_SKIP() << "kelsynth is not built";
    kel::test::TempFolder dir;
    const std::string command = "bash '" KEL_DEMO_SCRIPT "' '" + std::string(bin) + "/kelsynth' '"
                                + dir.path().string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const double rms[3] = {0.64 / std::sqrt(2.0), 0.48 / std::sqrt(2.0), 0.96 / std::sqrt(2.0)};
    const double aw[3] = {0.566, 0.424, 0.849};
    kel::TVcdRecord summary;
    ASSERT_EQ(kel::ReadVcdFile(dir / "wholebody_longterm.vcd", summary), kel::errOk);
    for (std::size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const kel::TVcdValueBlock& v = summary.FirstSet[j];
        EXPECT_NEAR(v.ValueA, aw[j], 0.005);
        EXPECT_GE(v.ValueB, v.ValueA);
        EXPECT_GE(v.ValueC, std::pow(summary.Duration, 0.25) * v.ValueA);
    }
    for (const char* name : {"wholebody_longterm.vlt", "wholebody_longterm_noise.vlt"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        kel::TLongTimeDataHeader header;
        ASSERT_EQ(kel::TKel710Data::ReadLongTimeHeader(path, header), 120);
        kel::TFileByteSource bytes;
        ASSERT_EQ(bytes.Open(path, 2460), kel::errOk);
        kel::TPeriodReader reader(header, bytes);
        std::array<kel::TPeriodValues, 6> values{};
        std::array<double, 3> mtvv{}, vdv4{};
        for (int p = 0; p < 120; ++p) {
            ASSERT_EQ(reader.Next(values), kel::errOk) << "period " << p;
            for (std::size_t j = 0; j < 3; ++j) {
                EXPECT_NEAR(values[j][0], rms[j], 1e-5) << "period " << p << ", channel " << j;
                EXPECT_NEAR(values[j][1], aw[j], 0.0005) << "period " << p << ", channel " << j;
                EXPECT_GE(values[j][2], values[j][1]) << "period " << p << ", channel " << j;
                EXPECT_GE(values[j][3], std::pow(60.0, 0.25) * values[j][1]) << "period " << p << ", channel " << j;
                mtvv[j] = std::max(mtvv[j], values[j][2]);
                vdv4[j] += std::pow(values[j][3], 4.0);
            }
        }
        for (std::size_t j = 0; j < 3; ++j) {
            SCOPED_TRACE(j);
            // The summary holds two decimals.
            EXPECT_NEAR(mtvv[j], summary.FirstSet[j].ValueB, 0.005);
            EXPECT_NEAR(std::pow(vdv4[j], 0.25), summary.FirstSet[j].ValueC, 0.005);
        }
    }
}

// A demo folder made by an older kelsynth gets the current files on the next
// run; what a user put there stays.
TEST(DemoFolder, ItsOwnFilesAreWrittenAnewAndWhatAUserPutThereStays)
{
    const char* bin = std::getenv("KEL_TEST_BIN");
    if (!bin || !fs::exists(fs::path(bin) / "kelsynth"))
        GTEST_SKIP() << "kelsynth is not built";
    kel::test::TempFolder dir;
    const std::string run = "bash '" KEL_DEMO_SCRIPT "' '" + std::string(bin) + "/kelsynth' '"
                            + dir.path().string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    const std::string levels = readWholeFile(dir / "wholebody_longterm.vlt");
    const std::string handArm = readWholeFile(dir / "handarm.vmd");
    const auto inode = [&](const char* name) {
        struct stat st {};
        return ::stat((dir / name).c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto inodeBefore = inode("wholebody.vcd");

    // Files the script keeps no record of, as an older script left them: one
    // older than kelsynth, one newer (a user's, as far as anyone can tell).
    std::istringstream recorded(readWholeFile(dir / ".kelsynth-made"));
    std::string records;
    for (std::string line; std::getline(recorded, line);)
        if (!line.ends_with(" wholebody_longterm.vlt") && !line.ends_with(" wholebody.vmd"))
            records += line + "\n";
    kel::test::writeWholeFile(dir / ".kelsynth-made", records);
    kel::test::writeWholeFile(dir / "wholebody_longterm.vlt", "levels of an older writer");
    fs::last_write_time(dir / "wholebody_longterm.vlt",
                        fs::last_write_time(fs::path(bin) / "kelsynth") - std::chrono::hours(1));
    kel::test::writeWholeFile(dir / "wholebody.vmd", "a user's recording");
    // One of its files a user changed, and a file of the user's own.
    kel::test::writeWholeFile(dir / "handarm.vmd", handArm + "changed");
    kel::test::writeWholeFile(dir / "mine.vmd", "mine");
    ASSERT_EQ(std::system(run.c_str()), 0);

    EXPECT_EQ(readWholeFile(dir / "wholebody_longterm.vlt"), levels) << "written anew";
    EXPECT_EQ(readWholeFile(dir / "wholebody_longterm.vlt.old"), "levels of an older writer") << "set aside";
    EXPECT_NE(inode("wholebody.vcd"), inodeBefore) << "its own file, unchanged since, written anew";
    EXPECT_EQ(readWholeFile(dir / "wholebody.vmd"), "a user's recording");
    EXPECT_EQ(readWholeFile(dir / "handarm.vmd"), handArm + "changed");
    EXPECT_EQ(readWholeFile(dir / "mine.vmd"), "mine");
    EXPECT_FALSE(fs::exists(dir / "wholebody.vmd.old"));
    EXPECT_FALSE(fs::exists(dir / "handarm.vmd.old"));
}

} // namespace
