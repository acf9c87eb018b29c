/*
 * Checks that the data module's time and mask methods act on its current block, tracing sample
 * counts for two files at 0.01 s.
 */
#include "tddata/DataModul.h"
#include "tddata/TdIniFile.h"

#include "BlockFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The data module's methods act on its current block: the same two
// raw-signal files (101 and 51 samples at 0.01 s) as the bookkeeping tests.
TEST(DataModulTime, MethodsWorkOnTheCurrentBlock)
{
    kel::test::TempFolder dir;
    const kel::TTdIniFile ini(dir / "KelTremoda.ini", dir.path().string());
    auto dm = std::make_unique<kel::TDataModul>(ini);
    dm->CurData = *kel::test::makeBlock({{101, 0.01}, {51, 0.01}});
    dm->CurData.Files[1].StartTime = 45000.5;
    dm->CurData.Files[1].Duration = 30.0;
    dm->CurData.ExposureTime = 60.0;
    dm->CurData.CurrentFile = 1;
    // File times are computed first; the range, locate and mask calls below read them.
    kel::TDataModul::CalcFileTimes(dm->CurData);
    kel::TDataModul::DistributeExposure(dm->CurData);
    EXPECT_EQ(dm->CurData.Files[1].ExposureTime, 60.0);

    double t0 = -1.0, t1 = -1.0;
    dm->GetTimeRange(t0, t1);
    EXPECT_EQ(t1, dm->CurData.Files[1].EndSec);
    int32_t g, k, f, k0, k1, f0, f1, first, last;
    EXPECT_TRUE(dm->LocateTime(true, g, 1.2, k, f));
    EXPECT_EQ(g, 120);
    // Both ends count: (1.2 - 0.5) / 0.01 + 1 = 71 samples.
    EXPECT_EQ(dm->CountSamplesInRange(k0, k1, 0.5, 1.2, f0, f1), 71);
    // The second file starts at 1.01 s, so it holds 1.01 to 1.2 s: 20 samples.
    EXPECT_EQ(dm->FileSampleRange(1, first, 0.5, 1.2, last), 20);
    EXPECT_DOUBLE_EQ(dm->RelTimeToDateTime(1.01), 45000.5);

    kel::TMeasFileInfo& cur = dm->CurData.Files[1];
    cur.MaskOn = true;
    cur.MaskCount = 1;
    cur.MaskIntervals[0] = {0.0, 0.03};
    cur.MaskID = kel::TDataModul::CalcMaskID(cur);
    EXPECT_NE(dm->GetMaskID(), 0);
    kel::TDoubleArray values = {0, 9, 9, 3, 4};
    EXPECT_EQ(dm->InterpolateMaskedIntervals(0, values), 0);
    EXPECT_EQ(values, (kel::TDoubleArray{0, 1, 2, 3, 4}));
}

} // namespace
