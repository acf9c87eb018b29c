// The result tables of data blocks evaluated end to end: kelsynth files
// converted into the cache, every channel evaluated by TCalc, the block
// summary and A(8) formed, then the tables built from the data module.
#include "tdview/KennValTable.h"

#include "PipelineFixture.h"
#include "TempFolder.h"
#include "support/ErrorCode.h"
#include "tddata/RawSamples.h"
#include "tddata/TdIniFile.h"
#include "tdeval/BlockSummary.h"
#include "tdeval/Calc.h"
#include "tdeval/CalcA8.h"
#include "tdeval/FreqWeighting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kel {
namespace {

constexpr double Rate = 256.0;

// A cell's number as the table shows it (',' decimal separator).
double Parse(std::string text)
{
    std::replace(text.begin(), text.end(), ',', '.');
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    EXPECT_NE(end, text.c_str()) << "not a number: " << text;
    return v;
}

struct Channel {
    int block;        // kelsynth channel block: 0 X1, 1 Y1, 5 Z2
    double amplitude;
    uint8_t weighting;
};

synth::Description Sines(double seconds, const Channel (&channels)[3], double f)
{
    auto d = synth::DefaultDescription();
    d.rate = Rate;
    d.samples = static_cast<int64_t>(seconds * Rate);
    // The first 10 s are left out: the weighting filters ring while the
    // sine starts.
    d.pre = static_cast<int>(10 * Rate);
    for (int c = 0; c < 3; ++c) {
        d.channels[c].block = channels[c].block;
        d.channels[c].scale = 0.0001;
        d.channels[c].signal = {synth::SignalSpec::Sine, f, channels[c].amplitude, 0.0};
    }
    return d;
}

class EvaluatedTables : public test::PipelineFixture {
protected:
    void Evaluate(int file, const Channel (&channels)[3], TKBData* kb = nullptr)
    {
        block_->CurrentFile = file;
        TNewBuf newBuf(*rwBuf_, nullptr);
        ASSERT_EQ(newBuf.Convert(*block_, file), errOk);
        TCalc calc(*rwBuf_, nullptr);
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(calc.CalcChannel(*block_, c, channels[c].weighting, nullptr, kb ? &kb[c] : nullptr), errOk);
    }

    TDataModul& Data()
    {
        if (!data_) {
            ini_ = std::make_unique<TTdIniFile>(dir_ / "KelTremoda.ini", dir_.string());
            data_ = std::make_unique<TDataModul>(*ini_);
        }
        data_->CurData = *block_;
        data_->CurData.CurrentFile = 0;
        return *data_;
    }

    // Two files of 8 Hz sines (X1 and Y1 by W_d, Z2 by W_k) with 120 and 60
    // exposure minutes, evaluated and summed under A(8) regulation
    // normIndex.
    static constexpr Channel TwoFiles[2][3] = {{{0, 2.0, 3}, {1, 1.0, 3}, {5, 1.5, 2}},
                                               {{0, 1.0, 3}, {1, 0.5, 3}, {5, 3.0, 2}}};
    static constexpr int TwoFilesMinutes[2] = {120, 60};
    void EvaluateTwoFiles(uint8_t normIndex)
    {
        for (int i = 0; i < 2; ++i) {
            AddFile(i == 0 ? "a.vmd" : "b.vmd", Sines(70.0, TwoFiles[i], 8.0));
            block_->Files[i].ExposureMinutes = TwoFilesMinutes[i];
        }
        block_->AxisWeightings = {3, 3, 2};
        for (int i = 0; i < 2; ++i)
            Evaluate(i, TwoFiles[i]);
        block_->MinutesEntered = true;
        block_->ExposureTime = 3 * 3600.0;
        block_->A8.NormIndex = normIndex;
        block_->A8.ExposureEntered = true;
        for (int c = 0; c < 3; ++c)
            block_->SumChanInfo[c].Used = true;
        ASSERT_EQ(CalcMultiFileSummary(*block_), errOk);
    }

    std::unique_ptr<TTdIniFile> ini_;
    std::unique_ptr<TDataModul> data_;
};

// Sines of 8 Hz, X1 and Y1 weighted by W_d (code 3), Z2 by W_k (code 2):
// a steady sine of amplitude a gives a_w = a |W(8 Hz)| / sqrt(2). The
// summary a_w is the exposure-weighted r.m.s. of the files' a_w, and A(8)
// of regulation 2 the largest of 1.4 a_x, 1.4 a_y, a_z of a sensor times
// sqrt(T / 8 h).
TEST_F(EvaluatedTables, ResultTableOfADataBlock)
{
    const double f = 8.0;
    ASSERT_NO_FATAL_FAILURE(EvaluateTwoFiles(2));
    const Channel (&files)[2][3] = TwoFiles;
    ASSERT_EQ(TCalcA8::CalcFileA8(1, *block_), errOk);

    double aw[2][3];
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 3; ++c) {
            double w = 0.0;
            ASSERT_EQ(WeightingMagnitude(files[i][c].weighting, f, w), errOk);
            aw[i][c] = files[i][c].amplitude * w / std::sqrt(2.0);
        }

    TDataModul& data = Data();
    TKennValTable table(data);
    table.BuildRows(data.CurData);
    table.FillValues(data.CurData, -1);
    EXPECT_EQ(table.Tabs.Names, (std::vector<std::string>{"   >> Summary  <<   ", "a.vmd", "b.vmd"}));

    // Columns by display index: X1 2, Y1 3, Z2 7; no channel in 4, 5, 6.
    const int columns[3] = {2, 3, 7};
    const char* captions[3] = {"X1   ", "Y1   ", "Z2   "};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(captions[c]);
        EXPECT_EQ(table.Cells[0][columns[c]], captions[c]);
        const double summary = std::sqrt((aw[0][c] * aw[0][c] * 7200 + aw[1][c] * aw[1][c] * 3600) / 10800);
        EXPECT_NEAR(Parse(table.Cells[1][columns[c]]) / summary, 1.0, 0.01);
        // The summary's MTVV and peak are those of the stronger file.
        const double strongest = std::max(aw[0][c], aw[1][c]);
        EXPECT_NEAR(Parse(table.Cells[6][columns[c]]) / (strongest / summary), 1.0, 0.02);
        EXPECT_NEAR(Parse(table.Cells[7][columns[c]]) / (strongest * std::sqrt(2.0) / summary), 1.0, 0.02);
    }
    for (int col = 4; col <= 6; ++col)
        for (int row = 0; row < 8; ++row)
            EXPECT_EQ(table.Cells[row][col], "") << row << " " << col;

    // A(8) of the summary: sensor 1 in column 3, sensor 2 in column 6.
    const double ratio = std::sqrt(3.0 / 8.0);
    const double sensor1 = 1.4 * std::max(Parse(table.Cells[1][2]), Parse(table.Cells[1][3]));
    EXPECT_EQ(table.Cells[11][2], "EN 2002-44EG a_w");
    EXPECT_EQ(table.Cells[12][2], "180");
    EXPECT_NEAR(Parse(table.Cells[14][3]) / (sensor1 * ratio), 1.0, 0.002);
    EXPECT_EQ(table.Cells[15][3], "X");
    EXPECT_NEAR(Parse(table.Cells[14][6]) / (Parse(table.Cells[1][7]) * ratio), 1.0, 0.002);
    EXPECT_EQ(table.Cells[15][6], "Z");

    // The tab of the second file: its own values and minutes.
    int32_t file = -1;
    ASSERT_TRUE(table.Tabs.FileOfTab(2, file));
    table.FillValues(data.CurData, file);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(captions[c]);
        EXPECT_NEAR(Parse(table.Cells[1][columns[c]]) / aw[1][c], 1.0, 0.01);
        EXPECT_NEAR(Parse(table.Cells[6][columns[c]]), 1.0, 0.02);            // MTVV / a_w of a sine
        EXPECT_NEAR(Parse(table.Cells[7][columns[c]]), std::sqrt(2.0), 0.02);  // crest factor
    }
    EXPECT_EQ(table.Cells[12][2], "60");
    EXPECT_NEAR(Parse(table.Cells[14][6]) / (aw[1][2] * std::sqrt(1.0 / 8.0)), 1.0, 0.01);
    EXPECT_EQ(data.CurData.CurrentFile, 0);
}

// Under the VDV regulation (index 3) a file tab shows the file's daily VDV:
// the larger of the sensor's weighted VDVs (x and y times 1.4) scaled by
// (exposure / measured time)^(1/4), with the file's own minutes.
TEST_F(EvaluatedTables, VdvFileTabShowsTheFilesDailyVdv)
{
    ASSERT_NO_FATAL_FAILURE(EvaluateTwoFiles(3));
    const int (&minutes)[2] = TwoFilesMinutes;
    ASSERT_TRUE(block_->A8.VdvMode);

    TDataModul& data = Data();
    TKennValTable table(data);
    table.BuildRows(data.CurData);
    EXPECT_EQ(table.Cells[13][0], "VDV(te)");
    for (int file = 0; file < 2; ++file) {
        SCOPED_TRACE(file);
        table.FillValues(data.CurData, file);
        const double duration = data.CurData.Files[file].Duration;
        ASSERT_GT(duration, 0.0);
        const double scale = std::pow(minutes[file] * 60.0 / duration, 0.25);
        const double sensor1 = 1.4 * std::max(Parse(table.Cells[4][2]), Parse(table.Cells[4][3]));
        EXPECT_EQ(table.Cells[12][2], std::to_string(minutes[file]));
        EXPECT_NEAR(Parse(table.Cells[13][3]) / (sensor1 * scale), 1.0, 0.002);
        EXPECT_NEAR(Parse(table.Cells[13][6]) / (Parse(table.Cells[4][7]) * scale), 1.0, 0.002);
        EXPECT_EQ(table.Cells[14][3], "");
        EXPECT_EQ(table.Cells[14][6], "");
    }
}

// KB weighting (code 100) of 8 Hz sines: 95 s evaluated give 3 cycles of
// 30 s, 65 s give 2. A valid file between them that was never evaluated
// has no KB data in the cache: it keeps its file number but no cycle rows,
// and the next file's rows follow directly.
TEST_F(EvaluatedTables, KBfTableOfADataBlock)
{
    const Channel channels[3] = {{0, 2.0, 100}, {1, 1.0, 100}, {5, 0.5, 100}};
    AddFile("a.vmd", Sines(105.0, channels, 8.0));
    AddFile("c.vmd", Sines(40.0, channels, 8.0));
    AddFile("b.vmd", Sines(75.0, channels, 8.0));
    block_->AxisWeightings = {100, 100, 100};
    block_->NormCode = 100;
    block_->SetName = "(a, c, b)";
    TKBData kbA[3], kbB[3];
    Evaluate(0, channels, kbA);
    Evaluate(2, channels, kbB);
    ASSERT_EQ(kbA[0].Count, 3);
    ASSERT_EQ(kbB[0].Count, 2);
    block_->MinutesEntered = true;
    for (int c = 0; c < 3; ++c)
        block_->SumChanInfo[c].Used = true;
    ASSERT_EQ(CalcMultiFileSummary(*block_), errOk);
    ASSERT_EQ(block_->SumChanInfo[0].KBCount, 5);

    TDataModul& data = Data();
    TKBfKennValTable table(data, *rwBuf_);
    // kelsynth's files start on 2024-03-05 at 08:30:00.
    EXPECT_EQ(table.Caption(data.CurData), "Erschütterungs-Kennwerte       (a, c, b)        05.03.2024  08:30:00");

    const int columns[3] = {2, 3, 7};
    struct Tab {
        int file;
        std::vector<std::string> cycleRows;
        std::vector<std::pair<const TKBData*, int>> values; // record and cycle per cycle row
    };
    const Tab tabs[] = {
        {-1,
         {"KBft_1_1", "KBft_1_2", "KBft_1_3", "KBft_3_1", "KBft_3_2"},
         {{kbA, 0}, {kbA, 1}, {kbA, 2}, {kbB, 0}, {kbB, 1}}},
        {2, {"KBft_3_1", "KBft_3_2"}, {{kbB, 0}, {kbB, 1}}},
        {1, {}, {}},
    };
    for (const Tab& tab : tabs) {
        SCOPED_TRACE(tab.file);
        table.BuildRows(data.CurData, tab.file);
        table.FillValues(data.CurData, tab.file);
        ASSERT_EQ(table.Cells.size(), 4 + tab.cycleRows.size());
        EXPECT_EQ(table.Tabs.Names.size(), 4u);
        EXPECT_EQ(table.Tabs.TabFiles[table.Tabs.Selected], tab.file);
        EXPECT_EQ(table.Cells[1][0], "KBfmax");
        EXPECT_EQ(table.Cells[2][1], "[mm/s]");
        for (std::size_t r = 0; r < tab.cycleRows.size(); ++r) {
            EXPECT_EQ(table.Cells[4 + r][0], tab.cycleRows[r]);
            for (int c = 0; c < 3; ++c) {
                const auto [kb, k] = tab.values[r];
                EXPECT_NEAR(Parse(table.Cells[4 + r][columns[c]]) / kb[c].KBft[k], 1.0, 1e-3) << r << " " << c;
            }
        }
        for (int c = 0; c < 3; ++c) {
            if (tab.file == 1) {
                // No KB data for the file: the channel keeps empty cells.
                EXPECT_EQ(table.Cells[0][columns[c]], "");
                EXPECT_EQ(table.Cells[1][columns[c]], "");
                continue;
            }
            const double kbfmax = tab.file == -1 ? std::max(kbA[c].KBfmax, kbB[c].KBfmax) : kbB[c].KBfmax;
            EXPECT_NEAR(Parse(table.Cells[1][columns[c]]) / kbfmax, 1.0, 1e-3);
        }
        EXPECT_EQ(data.CurData.CurrentFile, 0);
    }
    // Filling a file tab leaves that file's KB data in the data module.
    table.BuildRows(data.CurData, 2);
    table.FillValues(data.CurData, 2);
    EXPECT_EQ(data.KBData[0].Count, 2);
    EXPECT_EQ(data.KBData[0].KBftm, kbB[0].KBftm);
}

} // namespace
} // namespace kel
