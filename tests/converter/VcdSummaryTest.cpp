// Summary texts. The expected files are written out here from the text
// rules by hand; the exposure figures are recomputed in the comments:
//   whole-body 0.3/0.4/0.5 -> 1.4-weighted y 0.56 dominant, A(8) 0.560 at
//   T = 8 h, t_action = Trunc(0.25 / 0.3136 * 28800 + 0.5) = 22959 s = 6:22,
//   t_limit = 1.3225 / 0.3136 * 28800 > 1 day -> 24:00.
#include "kelconv/KennValCore.h"
#include "kelconv/VcdSummary.h"

#include "ConvTestFiles.h"

#include "kelsynth/VcdSynth.h"
#include "support/ErrorCode.h"

#include <gtest/gtest.h>

namespace {

using namespace kel;

std::vector<uint8_t> vcdFile(const std::vector<std::string>& items)
{
    synth::VcdDescription d = synth::DefaultVcdDescription();
    for (const std::string& item : items) {
        const std::string err = synth::ApplyVcdItem(d, item);
        EXPECT_EQ(err, "") << item;
    }
    return synth::SynthesizeVcd(d);
}

std::string crlf(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

struct GoldenCase {
    const char* name;
    std::vector<std::string> items;
    uint8_t normIndex;
    char sep;
    std::vector<std::string> expected; // from line 1 on (line 0 is the input's path)
};

const std::string B8(8, ' ');

const GoldenCase kGolden[] = {
    {"whole-body, comma separator",
     {},
     2,
     ',',
     {"05.03.11 14:07.09", "3600 s", "Whole_body", "ISO2631", "Health", "Wd Wd Wk",
      "Chan\tUnit\ta_w\tMTVV\tVDV\tOvfl\tOvfl_%", "X1\tms-2\t0,300\t0,600\t5,000\t0\t0,0",
      "Y1\tms-2\t0,400\t0,800\t6,000\t0\t0,0", "Z1\tms-2\t0,500\t1,000\t8,000\t0\t0,0", "EN 2002-44EG a_w",
      "Set\tA(8)\tt_expos\tt_action\tMax", "XYZ-1\t0,560\t24:00\t 6:22\tY"}},
    // Hand-arm: X2 is not listed (three channels at most); vector sum of 2, 3, 6
    // is 7; t_action = Trunc(6.25 / 49 * 28800 + 0.5) = 3673 s = 1:01,
    // t_limit = Trunc(25 / 49 * 28800 + 0.5) = 14694 s = 4:04.
    {"hand-arm",
     {"kind=0", "standard=51", "channels=X1,Y1,Z1,X2", "aw=2,3,6,9", "mtvv=4,5,8,9", "vdv=0,0,0,0",
      "weightings=9,9,9,9", "flags=3,3,3,3", "overloads=0,0,12.25,0", "duration=59.5"},
     0,
     '.',
     {"05.03.11 14:07.09", "60 s", "Hand-Arm", "ISO5349", "Health", "Wh Wh Wh",
      "Chan\tUnit\ta_w\tMTVV\tVDV\tOvfl\tOvfl_%", "X1\tms-2\t2.000\t4.000\t0.000\t0\t0.0",
      "Y1\tms-2\t3.000\t5.000\t0.000\t0\t0.0", "Z1\tms-2\t6.000\t8.000\t0.000\t1\t12.3", "DE-VibArbSchV",
      "Set\tA(8)\tt_expos\tt_action\tMax\ta_vekt", "XYZ-1\t7.000\t 4:04\t 1:01\tZ\t7.000"}},
    // VDV mode: VDV 5, 6, 8 -> 7, 8.4, 8; VDV(8h) = 8.4 * (28800 / 3600)^(1/4)
    // = 14.127; t_action = Trunc(3600 * (9.1 / 8.4)^4) = 4958 s = 1:22.
    // Sensor 2 alone carries Z2 under a kinetosis criterion.
    {"VDV mode, kinetosis header, two sensors",
     {"criteria=2", "channels=X1,Y1,Z1,Z2", "aw=0.3,0.4,0.5,0.25", "mtvv=0.6,0.8,1,0.5", "vdv=5,6,8,4",
      "weightings=3,3,7,7"},
     3,
     '.',
     {"05.03.11 14:07.09", "3600 s", "Whole_body", "ISO2631", "Kinetosis", "Wd Wd Wk",
      "Chan\tUnit\ta_w\tMTVV\tMSDV\tOvfl\tOvfl_%", "X1\tms-2\t0.300\t0.600\t5.000\t0\t0.0",
      "Y1\tms-2\t0.400\t0.800\t6.000\t0\t0.0", "Z1\tms-2\t0.500\t1.000\t8.000\t0\t0.0",
      "Z2\tms-2\t0.250\t0.500\t4.000\t0\t0.0", "EN 2002-44EG VDV", "Set\tVDV(8h)\tt_expos\tt_action\tMax",
      "XYZ-1\t14.127\t24:00\t 1:22\tY",
      // 4 * 8^(1/4) = 6.727; 3600 * (9.1 / 4)^4 = 96437 s -> 24:00 for both.
      "XYZ-2\t6.727\t24:00\t24:00\tZ"}},
    // KB-F of the building standard (meter code 100 reads as 8, whole-body):
    // time of KB-F_max is the start plus 3,661 s; no exposure evaluation.
    {"KB-F header",
     {"standard=100", "kind=5", "unitkinds=3,3,3", "kbfmax=0.25,0.5,1.5", "kbftm=0.125,0.25,0.75",
      "kbftimes=3661,0,86399", "overloads=0,0.5,0", "weightings=11,11,11"},
     2,
     ',',
     {"05.03.11 14:07.09", "3600 s", "Whole_body", "DIN4150-2", "Health", "IM2 IM2 IM2",
      "Chan\tUnit\tKBfmax\tKBftm\tt_KBfmax\tOvfl\tOvfl_%", "X1\tmms-1\t0,250\t0,125\t15:08:10\t0\t0,0",
      "Y1\tmms-1\t0,500\t0,250\t14:07:09\t1\t0,5", "Z1\tmms-1\t1,500\t0,750\t14:07:08\t0\t0,0"}},
    // A building measurement under the building standard itself: the rows
    // carry the KB-F values the header names, not v_w and PPV.
    {"KB-F header, building measurement",
     {"standard=8", "kind=5", "channels=X1,Z1", "unitkinds=3,3", "aw=7,8", "ppv=9,10", "flags=33,33",
      "kbfmax=0.25,1.5", "kbftm=0.125,0.75", "kbftimes=60,0", "weightings=11,11"},
     2,
     '.',
     {"05.03.11 14:07.09", "3600 s", "Buildings", "DIN4150-2", "Health", "IM2 - IM2",
      "Chan\tUnit\tKBfmax\tKBftm\tt_KBfmax\tOvfl\tOvfl_%", "X1\tmms-1\t0.250\t0.125\t14:08:09\t0\t0.0",
      "Z1\tmms-1\t1.500\t0.750\t14:07:09\t0\t0.0"}},
    // Standard 9: a velocity channel matches (E_v, a_ws, t_e), an "En" channel
    // shows a_ws only, an acceleration channel nothing.
    {"standard 9 header",
     {"standard=9", "unitkinds=3,4,0", "aw=0.5,0.5,0.5", "mtvv=1.25,2.5,3", "vdv=12.5,1,1"},
     2,
     '.',
     {"05.03.11 14:07.09", "3600 s", "Whole_body", "\xC3\x96Norm S9012", "Health", "Wd Wd Wk",
      "Chan\tUnit\tE_v\ta_ws\tt_e\tOvfl\tOvfl_%", "X1\tmms-2\t0.500\t1.250\t12.5\t0\t0.0",
      "Y1\tEn\t" + B8 + "\t2.500\t" + B8 + "\t0\t0.0", "Z1\tms-2\t" + B8 + "\t" + B8 + "\t" + B8 + "\t0\t0.0"}},
    // Building measurement: six channels at most, v_w and PPV (flag bit 5).
    {"building header",
     {"kind=5", "standard=101", "channels=X1,Z2", "unitkinds=3,3", "aw=1.5,2", "ppv=3.25,4", "flags=33,33",
      "mtvv=0,0", "vdv=0,0", "weightings=12,12", "kfactors=1,1"},
     2,
     '.',
     {"05.03.11 14:07.09", "3600 s", "Buildings", "DIN4150-3", "Health", "IM3 - -",
      "Chan\tUnit\tv_w\tPPV\tOvfl\tOvfl_%", "X1\tmms-1\t1.500\t3.250\t0\t0.0", "Z2\tmms-1\t2.000\t4.000\t0\t0.0"}},
    // Version 1231 carries items this reader does not know: a warning line.
    // Unit kind 4 does not match: VDV is left blank, and the channel takes no
    // part in the exposure.
    {"newer version warning",
     {"version=1231", "unitkinds=0,4,0"},
     2,
     '.',
     {"05.03.11 14:07.09", "3600 s", "Whole_body", "ISO2631", "Health", "Wd Wd Wk",
      "Chan\tUnit\ta_w\tMTVV\tVDV\tOvfl\tOvfl_%", "X1\tms-2\t0.300\t0.600\t5.000\t0\t0.0",
      "Y1\tEn\t0.400\t0.800\t" + B8 + "\t0\t0.0", "Z1\tms-2\t0.500\t1.000\t8.000\t0\t0.0", "EN 2002-44EG a_w",
      // z 0.5 dominates 1.4 * 0.3 = 0.42: t_action = 0.25 / 0.25 * 28800 = 8:00.
      "Set\tA(8)\tt_expos\tt_action\tMax", "XYZ-1\t0.500\t24:00\t 8:00\tZ",
      "***** new vcd file version! - new items not available, please update KelTransit !!!!"}},
};

class SummaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir.path() / "out");
        core.Settings.DestFolder = (dir.path() / "out").string();
    }
    test::TempFolder dir;
    TKennValCore core;
};

TEST_F(SummaryTest, GoldenFiles)
{
    for (const GoldenCase& c : kGolden) {
        SCOPED_TRACE(c.name);
        const std::string in = (dir / "in.vcd").string();
        test::writeBytes(in, vcdFile(c.items));
        core.Settings.NormIndex = c.normIndex;
        core.DecimalSeparator = c.sep;
        ASSERT_EQ(core.ConvertVcdFiles({in}, false), errOk);
        std::vector<std::string> lines = {in};
        lines.insert(lines.end(), c.expected.begin(), c.expected.end());
        std::string expected = crlf(lines);
        // On disk the text is Windows-1252.
        const auto at = expected.find("\xC3\x96");
        if (at != std::string::npos)
            expected.replace(at, 2, "\xD6");
        EXPECT_EQ(test::readWholeFile((dir.path() / "out" / "110305_140709.txt").string()), expected);
    }
}

TEST_F(SummaryTest, BlockEntriesFollowThePresentChannels)
{
    // Block 0 absent, blocks 1 and 2 present: entries 0 and 1 carry Y1 and Z1.
    TVcdRecord vcd;
    ASSERT_EQ(ReadVcdBytes(vcdFile({"channels=Y1,Z1", "aw=0.4,0.5", "mtvv=1,1", "vdv=6,8", "unitkinds=0,4",
                                    "weightings=3,7", "kfactors=1,1"}),
                           vcd),
              errOk);
    TConvMultiFileDataStru block;
    const auto lines = BuildSummaryLines("f.vcd", vcd, 2, '.', block);
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[8].substr(0, 3), "Y1\t");
    EXPECT_EQ(lines[9].substr(0, 3), "Z1\t");
    const auto& f = block.Files[0];
    EXPECT_EQ(f.ChannelCount, 2);
    EXPECT_EQ(f.ChanInfo[0].Direction, 4);
    EXPECT_EQ(f.ChanInfo[1].Direction, 5);
    EXPECT_TRUE(f.ChanInfo[0].Active && f.ChanInfo[1].Active);
    EXPECT_FALSE(f.ChanInfo[2].Active);
    EXPECT_NEAR(block.SumChanInfo[0].Values[2], 0.4, 1e-7);
    EXPECT_EQ(block.SumChanInfo[1].Values[4], 8.0);
    EXPECT_TRUE(block.SumChanInfo[0].Used);
    EXPECT_FALSE(block.SumChanInfo[1].Used); // "En" channel
    EXPECT_TRUE(f.ChanInfo[0].Used);
    EXPECT_FALSE(f.ChanInfo[1].Used);
    EXPECT_EQ(block.ExposureTime, 28800.0);
    EXPECT_EQ(block.TotalDuration, 3600.0);
    EXPECT_EQ(block.NormCode, 6);
    // Only Y1 takes part: 1.4 * 0.4 = 0.56.
    EXPECT_NEAR(block.A8.A8Values[0], 0.56, 1e-6);
}

TEST_F(SummaryTest, BatchGoesOnAfterUnreadableFilesAndKeepsOutputsApart)
{
    const std::string a = (dir / "a.vcd").string(), b = (dir / "b.vcd").string(), c = (dir / "c.vcd").string();
    const std::string missing = (dir / "missing.vcd").string(), damaged = (dir / "damaged.vcd").string();
    test::writeBytes(a, vcdFile({}));
    test::writeBytes(b, vcdFile({"aw=1,1,1"}));               // same start second as a
    test::writeBytes(c, vcdFile({"start=2011-03-05T14:07:10"}));
    test::writeBytes(damaged, vcdFile({"crc=1"}));
    const std::string out = (dir.path() / "out").string() + "/";

    EXPECT_EQ(core.ConvertVcdFiles({a, missing, damaged, b, c}, false), errFileDamaged);
    const std::vector<std::string> expectedLog = {
        a + "      ->  " + out + "110305_140709.txt",
        " ",
        missing + "  **** File not present",
        " ",
        damaged + "  **** File flawed",
        " ",
        "!!!!  Same start time as an earlier file of this run, written as: " + out + "110305_140709_2.txt",
        b + "      ->  " + out + "110305_140709_2.txt",
        " ",
        c + "      ->  " + out + "110305_140710.txt",
        " ",
    };
    EXPECT_EQ(core.Log, expectedLog);
    EXPECT_NE(test::readWholeFile(out + "110305_140709.txt").find("0.300"), std::string::npos);
    EXPECT_NE(test::readWholeFile(out + "110305_140709_2.txt").find("1.000"), std::string::npos);

    // A new run replaces its own earlier outputs instead of numbering them.
    core.ClearLog();
    EXPECT_EQ(core.ConvertVcdFiles({b}, false), errOk);
    EXPECT_EQ(core.Log[0], b + "      ->  " + out + "110305_140709.txt");
}

TEST_F(SummaryTest, EchoAndMissingDestination)
{
    const std::string a = (dir / "a.vcd").string();
    test::writeBytes(a, vcdFile({}));
    core.Settings.DestFolder = (dir / "nowhere").string();
    EXPECT_EQ(core.ConvertVcdFiles({a}, true), errOk);
    ASSERT_GE(core.Log.size(), 6u);
    EXPECT_EQ(core.Log[0], " ");
    EXPECT_EQ(core.Log[1], "!!!!  Destination path not exist: \"" + (dir / "nowhere").string() + "\"");
    EXPECT_EQ(core.Log[2], " ");
    EXPECT_EQ(core.Log[3], a); // read and reported, nothing written
    EXPECT_EQ(core.Log[4], "05.03.11 14:07.09");
    EXPECT_EQ(core.Log.back(), " ");
    EXPECT_FALSE(std::filesystem::exists((dir / "nowhere").string()));
}

TEST_F(SummaryTest, AnUnwritableSummaryEndsTheRun)
{
    const std::string a = (dir / "a.vcd").string(), c = (dir / "c.vcd").string();
    test::writeBytes(a, vcdFile({}));
    test::writeBytes(c, vcdFile({"start=2011-03-05T14:07:10"}));
    // A folder where the summary should go cannot be replaced by a file.
    std::filesystem::create_directory(dir.path() / "out" / "110305_140709.txt");
    EXPECT_EQ(core.ConvertVcdFiles({a, c}, false), errFileWrite);
    const std::string out = (dir.path() / "out").string() + "/";
    EXPECT_EQ(core.Log, (std::vector<std::string>{"      ->  " + out + "110305_140709.txt  **** Error while writing file"}));
}

} // namespace
