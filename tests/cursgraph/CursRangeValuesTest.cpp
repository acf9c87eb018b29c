// The values between the cursors of a real evaluation: two files of a
// steady 8 Hz sine (a different amplitude in each) recorded 100 s apart,
// evaluated as the program does, then the range values over a part of each
// file (the range across the files' boundary on the block's time axis)
// compared with the closed forms of the sine.
#include "PipelineFixture.h"

#include "support/ErrorCode.h"
#include "tddata/RawSamples.h"
#include "tddata/Progress.h"
#include "tdeval/BlockSummary.h"
#include "tdeval/Calc.h"
#include "tdeval/FreqWeighting.h"
#include "tdview/CursGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace kel {
namespace {

constexpr double Rate = 1024.0;
constexpr int PreCount = 10240;     // 10 s for the filters to settle
constexpr double Seconds = 60.0;    // evaluated per file
constexpr double F = 8.0;           // Hz: 8 whole periods in the 1-s window
constexpr double Amplitude[2] = {1.0, 0.5};
constexpr uint8_t Weighting = 3;
constexpr int64_t FileStart[2] = {0, 100}; // s: 40 s unrecorded between the files

class CursRangeValues : public test::PipelineFixture {
protected:
    void SetUp() override
    {
        PipelineFixture::SetUp();
        for (int i = 0; i < 2; ++i) {
            auto d = synth::DefaultDescription();
            d.rate = Rate;
            d.pre = PreCount;
            d.samples = PreCount + static_cast<int64_t>(Seconds * Rate);
            d.startSeconds += FileStart[i];
            d.channels.resize(1);
            d.channels[0].block = 0; // X1
            d.channels[0].scale = 0.0001;
            d.channels[0].signal = {synth::SignalSpec::Sine, F, Amplitude[i], 0.0};
            AddFile("f" + std::to_string(i) + ".vmd", d);
        }
        block_->AxisWeightings = {Weighting, Weighting, Weighting};
        block_->SumChanInfo[0].Used = true;
        calc_ = std::make_unique<TCalc>(*rwBuf_, nullptr);
        TNewBuf newBuf(*rwBuf_, nullptr);
        ASSERT_EQ(calc_->LoadAllData(*block_, newBuf), errOk);
        for (int i = 0; i < 2; ++i) {
            block_->CurrentFile = i;
            ASSERT_EQ(calc_->CalcChannel(*block_, 0, Weighting), errOk);
        }
        // The block's time axis joins the files.
        ASSERT_NEAR(block_->Files[1].StartSec, Seconds, 1e-6);
        ASSERT_EQ(WeightingMagnitude(Weighting, F, gain_), errOk);
    }

    // Closed forms of a weighted sine of amplitude B over d seconds:
    // a_w = B / sqrt(2), VDV^4 = 3/8 B^4 d.
    double Peak(int file) const { return Amplitude[file] * gain_; }

    std::unique_ptr<TCalc> calc_;
    double gain_ = 0.0;
};

TEST_F(CursRangeValues, RangeAcrossTwoFilesMatchesTheClosedForms)
{
    const double t0 = 20.0;
    const double t1 = block_->Files[1].StartSec + 25.0;
    auto w = std::make_unique<TMultiFileDataStru>(*block_);
    TCursRangeValues where;
    // The cursors in either order.
    ASSERT_EQ(CalcCursorRangeValues(*w, *calc_, t1, t0, where), errOk);
    EXPECT_DOUBLE_EQ(where.Range.T0, t0);
    EXPECT_DOUBLE_EQ(where.Range.T1, t1);
    EXPECT_EQ(where.Pos.StartFile, 0);
    EXPECT_EQ(where.Pos.EndFile, 1);

    const double d0 = block_->Files[0].EndSec - t0, d1 = 25.0;
    const double b0 = Peak(0), b1 = Peak(1);
    const double aw = std::sqrt((b0 * b0 / 2 * d0 + b1 * b1 / 2 * d1) / (d0 + d1));
    const double vdv = std::pow(3.0 / 8.0 * (std::pow(b0, 4) * d0 + std::pow(b1, 4) * d1), 0.25);
    const TChanInfoStru& sum = w->SumChanInfo[0];
    EXPECT_NEAR(sum.Values[2] / aw, 1.0, 0.01) << "a_w";
    EXPECT_NEAR(sum.Values[4] / vdv, 1.0, 0.01) << "VDV";
    EXPECT_NEAR(sum.Values[0] / (b0 / std::sqrt(2.0)), 1.0, 0.01) << "MTVV of the louder file";
    EXPECT_EQ(w->FilesSummed, 2);

    // The evaluation's own block is untouched.
    EXPECT_TRUE(block_->Files[0].Valid);
    EXPECT_NEAR(block_->Files[0].ChanInfo[0].Values[2] / (b0 / std::sqrt(2.0)), 1.0, 0.01);
}

TEST_F(CursRangeValues, RangeInsideOneFileLeavesTheOtherOut)
{
    const double s1 = block_->Files[1].StartSec;
    auto w = std::make_unique<TMultiFileDataStru>(*block_);
    TCursRangeValues where;
    ASSERT_EQ(CalcCursorRangeValues(*w, *calc_, s1 + 5.0, s1 + 35.0, where), errOk);
    EXPECT_FALSE(w->Files[0].Valid);
    EXPECT_EQ(w->FilesSummed, 1);
    const double b1 = Peak(1);
    EXPECT_NEAR(w->SumChanInfo[0].Values[2] / (b1 / std::sqrt(2.0)), 1.0, 0.01);
    EXPECT_NEAR(w->SumChanInfo[0].Values[4] / std::pow(3.0 / 8.0 * std::pow(b1, 4) * 30.0, 0.25), 1.0, 0.01);
}

// Cursors beyond both ends take each file's whole evaluated range: the
// values the evaluation stored for it.
TEST_F(CursRangeValues, WholeBlockGivesTheStoredValues)
{
    auto w = std::make_unique<TMultiFileDataStru>(*block_);
    TCursRangeValues where;
    ASSERT_EQ(CalcCursorRangeValues(*w, *calc_, -5.0, 1e6, where), errOk);
    EXPECT_DOUBLE_EQ(where.Range.T0, 0.0);
    EXPECT_DOUBLE_EQ(where.Range.T1, block_->Files[1].EndSec);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(w->Files[i].ChanInfo[0].Values[2], block_->Files[i].ChanInfo[0].Values[2]);
        EXPECT_DOUBLE_EQ(w->Files[i].ChanInfo[0].Values[4], block_->Files[i].ChanInfo[0].Values[4]);
    }
    const double b0 = Peak(0), b1 = Peak(1);
    EXPECT_NEAR(w->SumChanInfo[0].Values[2] / std::sqrt((b0 * b0 + b1 * b1) / 4), 1.0, 0.01);
}

TEST_F(CursRangeValues, NothingOutsideTheBlockAndRefusedRanges)
{
    const double end = block_->Files[1].EndSec;
    for (const auto& [x0, x1] : {std::pair{-3.0, -1.0}, std::pair{end + 1.0, end + 2.0}}) {
        SCOPED_TRACE(x0);
        auto w = std::make_unique<TMultiFileDataStru>(*block_);
        TCursRangeValues where;
        EXPECT_EQ(CalcCursorRangeValues(*w, *calc_, x0, x1, where), 1);
        EXPECT_TRUE(w->Files[0].Valid);
    }

    const int32_t evaluated = static_cast<int32_t>(Seconds * Rate);
    struct Case {
        int channel, first, last;
    };
    for (const Case c : {Case{1, 0, 10}, Case{-1, 0, 10}, Case{0, -1, 10}, Case{0, 10, 9}, Case{0, 0, evaluated}}) {
        SCOPED_TRACE(testing::Message() << c.channel << " " << c.first << " " << c.last);
        block_->CurrentFile = 0;
        // Channel 1 does not exist in these files: its caches are missing.
        EXPECT_LT(calc_->CalcRangeValues(*block_, c.channel, c.first, c.last), 0);
    }
}

TEST_F(CursRangeValues, GridCellsAndLabel)
{
    auto w = std::make_unique<TMultiFileDataStru>(*block_);
    TCursRangeValues where;
    ASSERT_EQ(CalcCursorRangeValues(*w, *calc_, 20.0, 30.0, where), errOk);
    const TCursGridMode mode = CursGridModeOf(2, 1, 1, false);
    const TCursGridCells cells = CursGridValues(*w, mode, ',');
    ASSERT_EQ(cells.size(), 10u);
    const TChanInfoStru& sum = w->SumChanInfo[0];
    // X1 shows in the first value column.
    EXPECT_EQ(cells[1][1], FloatToStrF(sum.Values[2], TFloatFormat::ffGeneral, 4, 0, ','));
    EXPECT_EQ(cells[4][1], FloatToStrF(std::fabs(sum.PeakValue), TFloatFormat::ffGeneral, 4, 0, ','));
    EXPECT_EQ(cells[7][1], FloatToStrF(sum.Values[5], TFloatFormat::ffGeneral, 3, 0, ','));
    for (std::size_t col : {2u, 3u, 4u, 5u, 6u})
        EXPECT_EQ(cells[1][col], "") << col;
    EXPECT_EQ(CursTimeRangeText("Kennwerte im Zeitbereich", *w, where, ','),
              "Kennwerte im Zeitbereich    20s  -  30s");

    // A building measurement has no VDV rows; level data no peak rows.
    TCursGridMode building = mode;
    building.Building = true;
    building.Level = true;
    const TCursGridCells b = CursGridValues(*w, building, ',');
    EXPECT_NE(b[2][1], "");
    for (std::size_t row : {4u, 5u, 6u, 7u, 8u, 9u})
        EXPECT_EQ(b[row][1], "") << row;
}

} // namespace
} // namespace kel
