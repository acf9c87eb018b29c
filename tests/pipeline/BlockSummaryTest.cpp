#include "tdeval/BlockSummary.h"

#include "support/ErrorCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace kel {
namespace {

// Two whole-body files of 2 h and 6 h, one Z channel each, the values set by
// hand; the expectations are the summary rules worked through by hand.
std::unique_ptr<TMultiFileDataStru> TwoFiles()
{
    auto b = std::make_unique<TMultiFileDataStru>();
    b->FileCount = 2;
    b->NormCode = 2;
    b->ExposureTime = 8 * 3600.0;
    b->MinutesEntered = true;
    const double hours[2] = {2.0, 6.0};
    const double aw[2] = {1.0, 0.5}, vdv[2] = {1.0, 2.0}, peak[2] = {3.0, -3.5}, mtvv[2] = {1.5, 1.2};
    for (int i = 0; i < 2; ++i) {
        TMeasFileInfo& f = b->Files[i];
        f.Valid = true;
        f.MeasKind = 1;
        f.ChannelCount = 2;
        f.Duration = hours[i] * 3600.0;
        f.ExposureMinutes = static_cast<int32_t>(hours[i] * 60);
        f.SampleInterval = 0.001;
        f.StartSec = i == 0 ? 0.0 : 7200.0;
        // The second file lists its channels in the other order.
        TChanInfoStru& z = f.ChanInfo[i == 0 ? 0 : 1];
        TChanInfoStru& x = f.ChanInfo[i == 0 ? 1 : 0];
        z = {};
        z.Active = z.Used = true;
        z.Direction = 5;
        z.Values[0] = mtvv[i];
        z.Values[1] = 10.0 * (i + 1);
        z.Values[2] = aw[i];
        z.Values[4] = vdv[i];
        z.PeakValue = peak[i];
        z.PeakTime = 100.0;
        x = z;
        x.Direction = 3;
        x.Values[2] = 0.1;
    }
    return b;
}

TEST(CalcMultiFileSummary, CombinesFilesByDirection)
{
    auto b = TwoFiles();
    ASSERT_EQ(CalcMultiFileSummary(*b), errOk);
    EXPECT_TRUE(b->SumValid);
    EXPECT_EQ(b->FilesSummed, 2);
    EXPECT_DOUBLE_EQ(b->TotalDuration, 8 * 3600.0);
    const TChanInfoStru& z = b->SumChanInfo[0];
    EXPECT_EQ(z.Direction, 5);
    // sqrt((1 * 7200 + 0.25 * 21600) / 28800)
    EXPECT_NEAR(z.Values[2], std::sqrt(0.4375), 1e-12);
    EXPECT_NEAR(z.Values[4], std::pow(17.0, 0.25), 1e-12);
    EXPECT_DOUBLE_EQ(z.PeakValue, -3.5);
    EXPECT_DOUBLE_EQ(z.PeakTime, 7200.0 + 100.0);
    EXPECT_DOUBLE_EQ(z.Values[0], 1.5);
    EXPECT_DOUBLE_EQ(z.Values[1], 10.0);
    EXPECT_NEAR(z.CrestFactor, 3.5 / std::sqrt(0.4375), 1e-12);
    EXPECT_NEAR(z.Values[3], 20.0 * std::sqrt(0.4375), 1e-12); // Z axis of a whole-body kind
    EXPECT_NEAR(b->SumChanInfo[1].Values[2], 0.1, 1e-12);
    EXPECT_EQ(b->SumChanInfo[1].Direction, 3);
    // A(8) of regulation 0 (the block's index): filled from the summary.
    EXPECT_FALSE(b->A8.NormName.empty());
}

TEST(CalcMultiFileSummary, UnusedFilesAndEmptyBlocks)
{
    auto b = TwoFiles();
    b->Files[1].ChanInfo[0].Used = false;
    ASSERT_EQ(CalcMultiFileSummary(*b), errOk);
    EXPECT_EQ(b->FilesSummed, 1);
    EXPECT_DOUBLE_EQ(b->SumChanInfo[0].PeakValue, 3.0);

    TMultiFileDataStru empty;
    EXPECT_EQ(CalcMultiFileSummary(empty), errGeneral);
}

} // namespace
} // namespace kel
