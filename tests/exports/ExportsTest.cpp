// Text exports of the data module: byte-exact files built from a small
// evaluated block whose cache files the test writes itself. Expected lines
// are assembled here from the file layout and the block's own values; the
// numbers are formatted with the C library (%.6g, %.5f), an independent
// formatter that agrees with ours away from rounding ties, which the
// values avoid.
#include "tddata/DataModul.h"

#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "tddata/MainServices.h"
#include "tddata/Progress.h"
#include "tddata/RWBuf.h"
#include "tddata/TdIniFile.h"

#include <cerrno>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;

std::string cFormat(const char* pattern, double x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, x);
    std::string s = buf;
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}
std::string g6(double x) { return cFormat("%.6g", x); }

std::string readText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// Two valid measurement files at 4 samples/s with an invalid one between
// them: file 0 holds 12 samples of which the first 2 are pre-trigger, file
// 2 holds 10; channels X1 (label "Sitz"), Y1 and Z1 (label "Fußboden").
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("kel_exports_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "out");
        ini_ = std::make_unique<TTdIniFile>(dir_ / "KelTremoda.ini", dir_.string());
        dm_ = std::make_unique<TDataModul>(*ini_);
        dm_->SetMainServices(&services_);
        dm_->DecimalSeparator = ',';
        rwBuf_ = std::make_unique<TRWBuf>(dir_);

        TMultiFileDataStru& s = dm_->CurData;
        s.FileCount = 3;
        s.Folder = dir_.string() + "/";
        s.NormCode = 2;
        s.TiOption = 1;
        s.AxisWeightings = {3, 3, 7};
        const int32_t counts[3] = {12, 10, 10};
        for (int f = 0; f < 3; ++f) {
            TMeasFileInfo& fi = s.Files[f];
            TDataModul::InitChanInfoList(fi.ChanInfo);
            fi.FileName = "M00" + std::to_string(f + 1) + ".vmd";
            fi.Valid = f != 1;
            fi.HeaderCrc = static_cast<uint16_t>(0x1000 + f);
            fi.MeasKind = 1;
            fi.ChannelCount = 3;
            fi.SampleInterval = 0.25;
            fi.SampleCount = counts[f];
            fi.PreSamples = f == 0 ? 2 : 0;
            fi.BufferLength = counts[f];
            for (int c = 0; c < 3; ++c) {
                fi.ChanInfo[c].Active = true;
                fi.ChanInfo[c].Used = true;
                fi.ChanInfo[c].Direction = static_cast<uint8_t>(3 + c);
                fi.ChanInfo[c].UnitKind = 0;
            }
            fi.ChanInfo[0].Label = "Sitz";
            fi.ChanInfo[2].Label = "Fußboden";
        }
        TDataModul::CalcFileTimes(s);
        ASSERT_TRUE(TryEncodeDateTime(2026, 3, 5, 14, 7, 9, 0, s.Files[0].StartTime));
    }
    void TearDown() override
    {
        setAtomicWriteFailurePoint(std::nullopt);
        fs::remove_all(dir_);
    }

    // Signal value of channel c at cache position pos of file f.
    static double Sample(int f, int c, int pos)
    {
        return c == 0 ? 1000.0 * f + pos + 0.1234567 : -0.00123456789 * (pos + 1) - f;
    }

    void WriteSignalCaches()
    {
        TMultiFileDataStru& s = dm_->CurData;
        for (int f : {0, 2}) {
            s.CurrentFile = f;
            ASSERT_EQ(rwBuf_->SetSource(s), errOk);
            for (int c = 0; c < 3; ++c) {
                std::vector<double> v(static_cast<std::size_t>(s.Files[f].BufferLength));
                for (std::size_t i = 0; i < v.size(); ++i) v[i] = Sample(f, c, int(i));
                ASSERT_EQ(rwBuf_->WriteBufFile(bkSignal, 3 + c, 0, nullptr, nullptr, nullptr, v, int32_t(v.size()), 0),
                          errOk);
            }
        }
    }

    std::vector<std::string> OutFolder() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_ / "out")) names.push_back(e.path().filename().string());
        return names;
    }

    fs::path dir_;
    std::unique_ptr<TTdIniFile> ini_;
    std::unique_ptr<TDataModul> dm_;
    std::unique_ptr<TRWBuf> rwBuf_;
    TFakeMainServices services_;
};

// Range 1.5 s .. 3.0 s: samples 6..9 of file 0 (cache positions 8..11 behind
// its 2 pre-trigger samples) and 0..2 of file 2, which starts at 2.5 s; the
// invalid file between them is skipped.
TEST_F(ExportTest, TimeSeriesAcrossTwoFiles)
{
    WriteSignalCaches();
    int loads = 0;
    auto loader = [&](TMultiFileDataStru&) { ++loads; return int(errOk); };
    const uint8_t channels[] = {3, 5};
    const fs::path target = dir_ / "out" / "series.txt";
    ASSERT_EQ(dm_->ExportTimeSeries(*rwBuf_, loader, target.string(), 2, channels, 1.5, 3.0, bkSignal, false, false),
              errOk);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(services_.messages.empty());

    std::vector<std::string> lines = {"Zeit [s];\tX1: Sitz [m/s^2];\tZ1: Fu\xDF" "boden [m/s^2];"};
    struct Part { int file; int first, last, pre; double start; };
    for (const Part& p : {Part{0, 6, 9, 2, 0.0}, Part{2, 0, 2, 0, 2.5}}) {
        for (int k = p.first; k <= p.last; ++k) {
            lines.push_back(cFormat("%.5f", k * 0.25 + p.start) + "\t" + g6(Sample(p.file, 0, p.pre + k)) + "\t" +
                            g6(Sample(p.file, 2, p.pre + k)) + "\t");
        }
    }
    EXPECT_EQ(readText(target), joinLines(lines));
    EXPECT_EQ(OutFolder(), std::vector<std::string>{"series.txt"});
}

// Failures of the time series: the result code, the one message shown, and
// no file (a file of that name written before stays as it was).
TEST_F(ExportTest, TimeSeriesFailuresLeaveNoFile)
{
    struct Case {
        const char* name;
        uint8_t kind;
        double t0, t1;
        int loaderResult;
        std::optional<std::size_t> failAfter;
        bool missingFolder;
        int expected;
        int messageText; // 0: none
    };
    const Case cases[] = {
        {"spectrum kind", bkAmplit, 0.0, 3.0, errOk, std::nullopt, false, errGeneral, 525},
        {"load fails", bkSignal, 0.0, 3.0, errFileMissing, std::nullopt, false, errFileMissing, 526},
        {"range beyond the block", bkSignal, 10.0, 20.0, errOk, std::nullopt, false, errNoValidData, 459},
        {"folder does not exist", bkSignal, 0.0, 3.0, errOk, std::nullopt, true, errFileWrite, 0},
        // Told by the caller with the file and the reason, after the
        // progress window has gone.
        {"disk full while writing", bkSignal, 0.0, 3.0, errOk, 100, false, errDiskFull, 0},
        {"cache of another kind missing", bkKennVal, 0.0, 3.0, errOk, std::nullopt, false, errFileRead, 0},
    };
    WriteSignalCaches();
    const uint8_t channels[] = {3, 4, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services_.messages.clear();
        const fs::path target = c.missingFolder ? dir_ / "none" / "series.txt" : dir_ / "out" / "series.txt";
        if (!c.missingFolder) {
            std::ofstream(target, std::ios::binary) << "older";
        }
        setAtomicWriteFailurePoint(c.failAfter);
        auto loader = [&](TMultiFileDataStru&) { return c.loaderResult; };
        EXPECT_EQ(dm_->ExportTimeSeries(*rwBuf_, loader, target.string(), 3, channels, c.t0, c.t1, c.kind, false,
                                        false),
                  c.expected);
        setAtomicWriteFailurePoint(std::nullopt);
        if (c.expected == errDiskFull || c.expected == errFileWrite)
            EXPECT_EQ(dm_->LastWriteError, c.expected == errDiskFull ? ENOSPC : ENOENT);
        if (c.messageText == 0) {
            EXPECT_TRUE(services_.messages.empty());
        } else {
            ASSERT_EQ(services_.messages.size(), 1u);
            EXPECT_NE(services_.messages[0].text.find(LangText(c.messageText)), std::string::npos);
        }
        EXPECT_FALSE(fs::exists(dir_ / "none"));
        EXPECT_EQ(OutFolder(), std::vector<std::string>{"series.txt"});
        EXPECT_EQ(readText(dir_ / "out" / "series.txt"), "older");
    }
}

// A long export steps the progress window and stops on cancel, leaving no
// file (an older file of that name stays as it was); left alone it writes
// every line.
TEST_F(ExportTest, LongTimeSeriesShowsProgressAndCancels)
{
    TMultiFileDataStru& s = dm_->CurData;
    s.Files[2].SampleCount = s.Files[2].BufferLength = 40000;
    TDataModul::CalcFileTimes(s);
    WriteSignalCaches();
    auto loader = [](TMultiFileDataStru&) { return int(errOk); };
    const uint8_t channels[] = {3};
    const fs::path target = dir_ / "out" / "series.txt";
    double t0 = 0.0, t1 = 0.0;
    dm_->GetTimeRange(t0, t1);

    std::ofstream(target, std::ios::binary) << "older";
    TFakeProgress cancelling(2);
    EXPECT_EQ(dm_->ExportTimeSeries(*rwBuf_, loader, target.string(), 1, channels, t0, t1, bkSignal, false, false,
                                    &cancelling),
              errUserAbort);
    EXPECT_EQ(cancelling.Steps, 2);
    EXPECT_EQ(readText(target), "older");
    EXPECT_EQ(OutFolder(), std::vector<std::string>{"series.txt"});

    TFakeProgress watching;
    ASSERT_EQ(dm_->ExportTimeSeries(*rwBuf_, loader, target.string(), 1, channels, t0, t1, bkSignal, false, false,
                                    &watching),
              errOk);
    EXPECT_EQ(watching.Starts, 1);
    EXPECT_GE(watching.Steps, 2);
    EXPECT_FALSE(watching.Visible);
    const std::string text = readText(target);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 10 + 40000);
}

// KB-F values of a block with cycle values per valid file. Y1 is an "En"
// channel: its cells hold two blanks. Rows are named by the running number
// of the valid file (the invalid file between does not count) only when the
// block came with exposure minutes per file.
TEST_F(ExportTest, KBValuesWithAndWithoutMinutes)
{
    TMultiFileDataStru& s = dm_->CurData;
    s.SetName = "Brücke Süd";
    s.SumValid = true;
    s.SumChanInfo[0].KBCount = 5;
    for (int c = 0; c < 3; ++c) {
        s.SumChanInfo[c].KBFmax = 0.25 + c;
        s.SumChanInfo[c].KBFTm = 0.0123456789 * (c + 1);
    }
    for (int f : {0, 2}) {
        s.Files[f].ChanInfo[1].UnitKind = 4;
        s.CurrentFile = f;
        ASSERT_EQ(rwBuf_->SetSource(s), errOk);
        for (int c = 0; c < 3; ++c) {
            TKBData kb;
            kb.Count = f == 0 ? 2 : 3;
            for (int j = 0; j < kb.Count; ++j) kb.KBft[j] = 0.1 * (f + 1) + 0.0111111 * (j + 1) + c;
            const std::vector<double> none;
            ASSERT_EQ(rwBuf_->WriteBufFile(bkKennVal, 3 + c, 0, &kb, nullptr, nullptr, none, 0, 1), errOk);
        }
    }
    auto kbft = [](int f, int c, int j) { return g6(0.1 * (f + 1) + 0.0111111 * j + c); };

    for (bool minutes : {false, true}) {
        SCOPED_TRACE(minutes ? "minutes entered" : "no minutes");
        s.MinutesEntered = minutes;
        const fs::path target = dir_ / "out" / "kbf.txt";
        ASSERT_EQ(dm_->ExportKBValues(*rwBuf_, target.string()), errOk);
        std::vector<std::string> lines = {
            "Br\xFC" "cke S\xFC" "d",
            "05.03.2026  14:07:09",
            "N = 5",
            "",
            "Chan\tX1: Sitz   \tY1   \tZ1: Fu\xDF" "boden   ",
            "Unit\tmm/s\tmm/s\tmm/s",
            "KBfmax\t" + g6(0.25) + "\t" + g6(1.25) + "\t" + g6(2.25),
            "KBftm\t" + g6(0.0123456789) + "\t" + g6(0.0246913578) + "\t" + g6(0.0370370367),
            "",
        };
        const int validNo[3] = {1, 0, 2};
        for (int f : {0, 2}) {
            for (int j = 1; j <= (f == 0 ? 2 : 3); ++j) {
                const std::string name = minutes ? "KBft_" + std::to_string(validNo[f]) + "_" + std::to_string(j)
                                                 : "KBft_" + std::to_string(j);
                lines.push_back(name + "\t" + kbft(f, 0, j) + "\t  \t" + kbft(f, 2, j));
            }
        }
        EXPECT_EQ(readText(target), joinLines(lines));
    }
}

// Each channel prints its own cycles: a channel with fewer cycles than the
// others leaves its later cells empty instead of repeating older values,
// and a file whose first channel has none still shows the others' rows.
TEST_F(ExportTest, KBValuesRowsFollowEachChannelsCycles)
{
    TMultiFileDataStru& s = dm_->CurData;
    s.SetName = "B";
    s.SumValid = true;
    const int counts[2][3] = {{0, 1, 3}, {2, 2, 1}}; // file 0, file 2
    for (int f : {0, 2}) {
        s.CurrentFile = f;
        ASSERT_EQ(rwBuf_->SetSource(s), errOk);
        for (int c = 0; c < 3; ++c) {
            TKBData kb;
            kb.Count = counts[f / 2][c];
            for (int j = 0; j < kb.Count; ++j) kb.KBft[j] = 10 * f + c + 0.25 * (j + 1);
            ASSERT_EQ(rwBuf_->WriteBufFile(bkKennVal, 3 + c, 0, &kb, nullptr, nullptr, {}, 0, 1), errOk);
        }
    }
    const fs::path target = dir_ / "out" / "kbf.txt";
    ASSERT_EQ(dm_->ExportKBValues(*rwBuf_, target.string()), errOk);
    const std::string text = readText(target);
    const std::string rows = text.substr(text.find("KBft_"));
    EXPECT_EQ(rows, joinLines({
                        "KBft_1\t\t1,25\t2,25",
                        "KBft_2\t\t\t2,5",
                        "KBft_3\t\t\t2,75",
                        "KBft_1\t20,25\t21,25\t22,25",
                        "KBft_2\t20,5\t21,5\t",
                    }));
}

// The characteristic-value file: a whole hand-arm file with its A(8) block,
// then the header and first row of each standard and kind.
TEST_F(ExportTest, KennValuesFile)
{
    TMultiFileDataStru& s = dm_->CurData;
    s.SetName = "Schleifer";
    s.SumValid = true;
    s.TotalDuration = 1234.6;
    s.WeightConfName = "ISO 5349";
    s.ExposureTime = 9030.0; // 150.5 min: halves go to the even minute
    for (int c = 0; c < 3; ++c) {
        TChanInfoStru& ch = s.SumChanInfo[c];
        for (int v = 0; v < 7; ++v) ch.Values[v] = 1.1 * (c + 1) + 0.01 * v + 0.000123;
        ch.PeakValue = -(3.5 + c);
        ch.PeakTime = 12.25 + c;
        ch.CrestFactor = 2.5 + c;
        ch.EvValue = 0.0625 * (c + 1);
        ch.EvDuration = 3600.26 + c;
        ch.Used = true;   // took part: its VDV is written
    }
    TA8Data& a8 = s.A8;
    a8.ExposureEntered = true;
    a8.SensorPresent = {true, true};
    a8.NormName = "DE-VibArbSchV";
    a8.VectorSums = {4.56789, 9.0};
    a8.EvalValues = {3.21, 1.5};
    a8.A8Values = {2.345678, 1.1};
    a8.VdvExpValues = {7.77, 8.88};
    a8.DominantAxis = {2, 0};
    a8.TimeToLimit = {7199, 600};
    a8.TimeToAction = {86400, 59};
    for (int f = 0; f < 3; ++f) s.Files[f].MeasKind = 0;
    s.CurrentFile = 2;

    auto row = [&](int c, bool norm9, bool building) {
        const TChanInfoStru& ch = s.SumChanInfo[c];
        const char* caption[3] = {"X1: Sitz   ", "Y1   ", "Z1: Fu\xDF" "boden   "};
        std::string r = std::string(caption[c]) + "\t" + g6(ch.Values[2]);
        if (norm9)
            return r + "\t" + g6(ch.Values[0]) + "\t" + g6(ch.Values[1]) + "\t" + g6(ch.EvValue) + "\t" +
                   cFormat("%.1f", ch.EvDuration);
        r += building ? "\t" + g6(-ch.PeakValue) + "\t" + g6(ch.PeakTime)
                      : "\t" + g6(ch.Values[0]) + "\t" + g6(ch.Values[1]);
        // A building file has no VDV (as in the window's table): its two
        // columns stay empty.
        r += building ? std::string("\t\t") : "\t" + g6(ch.Values[4]) + "\t" + g6(ch.Values[5]);
        if (!building) r += "\t" + g6(ch.Values[6]) + "\t" + g6(ch.CrestFactor);
        return r;
    };
    const std::string general = "Chan\ta_w\tMTVV\tMTVV_Time\tVdv\tVdvRatio\tMtvvRatio\tCrest";
    const fs::path target = dir_ / "out" / "kenn.txt";
    ASSERT_EQ(dm_->ExportKennValues(target.string()), errOk);
    EXPECT_EQ(s.CurrentFile, 0);
    EXPECT_EQ(readText(target), joinLines({
                                    "Schleifer",
                                    "05.03.26 14:07.09",
                                    "1235 s",
                                    "ISO 5349",
                                    "Wd Wd Wk",
                                    " ",
                                    general,
                                    row(0, false, false),
                                    row(1, false, false),
                                    row(2, false, false),
                                    " ",
                                    "a_vect\t" + g6(4.56789),
                                    " ",
                                    "A8_Norm\tDE-VibArbSchV",
                                    "t_e\t150",
                                    "Set\ta_we\tA8\tOrient_max\tt_expos\tt_action",
                                    "XYZ-1\t" + g6(3.21) + "\t" + g6(2.345678) + "\tZ\t119\t1440",
                                    "XYZ-2\t" + g6(1.5) + "\t" + g6(1.1) + "\tX\t10\t0",
                                }));

    // Every value has its column's name above it, in the file's own order:
    // a building's VDV and its ratio follow the peak's time (once they
    // stood under no name), empty as the table leaves them. ISO 6954 (v) names what it carries: the
    // accelerations the program computes (Wm, no integration), the
    // velocities a meter stored in level data.
    struct Case {
        const char* name;
        uint8_t norm, kind;
        bool level;
        std::string header;
        bool norm9, building;
    };
    const Case cases[] = {
        {"norm 9", 9, 1, false, "Chan\ta_w\ta_ws\ta_ws_Time\tE_v\tt_e", true, false},
        {"norm 9 building", 9, 5, false, "Chan\ta_w\ta_ws\ta_ws_Time\tE_v\tt_e", true, false},
        {"norm 7", 7, 1, false, general, false, false},
        {"norm 7 level data", 7, 1, true, "Chan\tv_w\tMTVV\tMTVV_Time\tVdv\tVdvRatio\tMtvvRatio\tCrest", false,
         false},
        {"building", 2, 5, false, "Chan\tv_w\tPPV\tPPV_Time\tVdv\tVdvRatio", false, true},
        {"building level data", 101, 5, true, "Chan\tv_w\tPPV\tPPV_Time\tVdv\tVdvRatio", false, true},
        // The velocity standards' own figures are velocities, named so.
        {"DIN 4150-2", 100, 1, false, "Chan\tv_w\tMTVV\tMTVV_Time\tVdv\tVdvRatio\tMtvvRatio\tCrest", false,
         false},
        {"DIN 4150-3 whole-body file", 101, 1, false,
         "Chan\tv_w\tMTVV\tMTVV_Time\tVdv\tVdvRatio\tMtvvRatio\tCrest", false, false},
        {"whole body", 2, 1, false, general, false, false},
    };
    a8.VdvMode = true;
    a8.SensorPresent = {false, true};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.NormCode = c.norm;
        s.Files[0].IsLongTimeFile = c.level;
        for (int f = 0; f < 3; ++f) s.Files[f].MeasKind = c.kind;
        ASSERT_EQ(dm_->ExportKennValues(target.string()), errOk);
        const std::string text = readText(target);
        const std::string rows = c.header + "\r\n" + row(0, c.norm9, c.building) + "\r\n";
        EXPECT_NE(text.find(" \r\n" + rows), std::string::npos) << text;
        // Not hand-arm: no vector sum; VDV mode with sensor 2 only.
        EXPECT_NE(text.find(row(2, c.norm9, c.building) + "\r\n \r\n \r\nA8_Norm\t"), std::string::npos) << text;
        EXPECT_NE(text.find("Set\tVDV_te\t \tOrient_max\tt_expos\tt_action\r\nXYZ-2\t" + g6(8.88) +
                            "\t \tX\t10\t0\r\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("XYZ-1"), std::string::npos);
    }
}

// Without valid summary values neither characteristic-value file is written;
// a target in a missing folder cannot be created.
TEST_F(ExportTest, SummaryExportFailures)
{
    dm_->CurData.SumValid = false;
    const std::string target = (dir_ / "out" / "x.txt").string();
    EXPECT_EQ(dm_->ExportKBValues(*rwBuf_, target), errGeneral);
    EXPECT_EQ(dm_->ExportKennValues(target), errGeneral);
    ASSERT_EQ(services_.messages.size(), 2u);
    EXPECT_EQ(services_.messages[1].text, LangText(529));
    EXPECT_EQ(services_.messages[1].kind, mkError);

    dm_->CurData.SumValid = true;
    const std::string missing = (dir_ / "none" / "x.txt").string();
    EXPECT_EQ(dm_->ExportKBValues(*rwBuf_, missing), errFileWrite);
    EXPECT_EQ(dm_->ExportKennValues(missing), errFileWrite);
    // KB data that were never computed: the cache layer's code, no file.
    EXPECT_EQ(dm_->ExportKBValues(*rwBuf_, target), errFileMissing);
    EXPECT_TRUE(OutFolder().empty());
    EXPECT_FALSE(fs::exists(dir_ / "none"));
}

// Lines of a mean spectrum of 9 lines spaced 0.5 Hz: line 0 is never
// exported, a range edge between lines moves inward, and the caller's array
// limits what is written.
TEST_F(ExportTest, SpectrumLines)
{
    TMultiFileDataStru& s = dm_->CurData;
    s.CurveLength = 9;
    s.CurveStep = 0.5;
    double f0 = 0.0, f1 = 0.0;
    dm_->GetSpectrumRange(f0, f1);
    EXPECT_EQ(f0, 0.5);
    EXPECT_EQ(f1, 4.0);

    s.CurrentFile = 0;
    ASSERT_EQ(rwBuf_->SetSource(s), errOk);
    std::vector<double> spectrum(9);
    for (int k = 0; k < 9; ++k) spectrum[k] = 10.0 + k;
    ASSERT_EQ(rwBuf_->WriteBufFile(bkMeanAmplit, 5, 0, nullptr, nullptr, nullptr, spectrum, 9, 1), errOk);

    struct Case {
        const char* name;
        double f0, f1;
        std::size_t room;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {"from 0 Hz", 0.0, 1.0, 8, {1, 2}},
        {"edges between lines", 0.75, 2.3, 8, {2, 3, 4}},
        {"beyond the last line", 3.5, 100.0, 8, {7, 8}},
        {"array of two", 0.5, 4.0, 2, {1, 2}},
        {"empty range", 1.2, 1.4, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> freqs(c.room, -1.0), values(c.room, -1.0);
        int32_t nf = -1, nv = -1;
        ASSERT_EQ(dm_->GetSpectrumFreqs(false, nf, c.f0, c.f1, freqs), errOk);
        ASSERT_EQ(dm_->GetSpectrumValues(*rwBuf_, 5, 2, c.f0, c.f1, true, false, false, nv, values), errOk);
        ASSERT_EQ(nf, int32_t(c.lines.size()));
        ASSERT_EQ(nv, int32_t(c.lines.size()));
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(freqs[i], 0.5 * c.lines[i]);
            EXPECT_EQ(values[i], 10.0 + c.lines[i]);
        }
        for (std::size_t i = c.lines.size(); i < c.room; ++i) EXPECT_EQ(freqs[i], -1.0);
    }

    // Third-octave bands from the one holding 0.5 Hz up to the one holding
    // 4 Hz (nominal centres of IEC 61260); the amplitude lines of a band add
    // as a root sum of squares, each line in one band, so the bands together
    // hold the squares of lines 1..8 (11^2 + ... + 18^2 = 1724).
    {
        const double nominal[] = {0.5, 0.63, 0.8, 1.0, 1.25, 1.6, 2.0, 2.5, 3.15, 4.0};
        std::vector<double> freqs(20), values(20);
        int32_t nf = -1, nv = -1;
        ASSERT_EQ(dm_->GetSpectrumFreqs(true, nf, 0.0, 4.0, freqs), errOk);
        ASSERT_EQ(nf, 10);
        for (int i = 0; i < nf; ++i) EXPECT_NEAR(freqs[i] / nominal[i], 1.0, 0.03) << i;
        ASSERT_EQ(dm_->GetSpectrumValues(*rwBuf_, 5, 2, 0.0, 4.0, true, false, true, nv, values), errOk);
        ASSERT_EQ(nv, nf);
        double squares = 0.0;
        for (int i = 0; i < nv; ++i) squares += values[i] * values[i];
        EXPECT_NEAR(squares, 1724.0, 1e-9);
    }

    std::vector<double> values(8);
    int32_t n = -1;
    EXPECT_EQ(dm_->GetSpectrumValues(*rwBuf_, 5, 4, 0.0, 4.0, true, false, false, n, values), errGeneral);
    EXPECT_EQ(n, 0);
    // The power density spectrum was never computed.
    EXPECT_EQ(dm_->GetSpectrumValues(*rwBuf_, 5, 3, 0.0, 4.0, true, false, false, n, values), errFileMissing);
    EXPECT_EQ(n, 0);
}

} // namespace
} // namespace kel
