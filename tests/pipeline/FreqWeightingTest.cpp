#include "tdeval/FreqWeighting.h"

#include "tdeval/Calc.h"

#include "support/ErrorCode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

// Expected magnitudes: the weighting tables of ISO 2631-1 (Wk, Wd) and
// ISO 5349-1 (Wh) at the nominal frequencies, four digits.
TEST(WeightingMagnitude, MatchesTheStandardsTables)
{
    struct Case {
        uint8_t standard, weighting;
        double f, expected, tolerance;
    } cases[] = {
        {2, 7, 1.0, 0.4825, 0.0006},  {2, 7, 4.0, 0.9672, 0.0006}, {2, 7, 8.0, 1.0364, 0.0006},
        {2, 3, 1.0, 1.011, 0.0015},   {2, 3, 8.0, 0.2531, 0.0006}, {51, 20, 16.0, 0.893, 0.0015},
        {51, 20, 63.0, 0.2565, 0.0006}, {3, 7, 8.0, 1.0364, 0.0006},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "standard " << int(c.standard) << " weighting " << int(c.weighting)
                                        << " at " << c.f << " Hz");
        double h = -1.0;
        ASSERT_EQ(WeightingMagnitude(c.standard, c.weighting, c.f, h), errOk);
        EXPECT_NEAR(h, c.expected, c.tolerance);
    }
}

TEST(WeightingMagnitude, KBWeightingIsHalfPowerAtItsCorner)
{
    // At 5.6 Hz the last factor is 1/sqrt(2); the band limits alone are
    // computed here from their own definition.
    const double f = 5.6, f4 = f * f * f * f, b4 = std::pow(80.0, 4.0);
    const double limits = std::sqrt(f4 / (f4 + 1.0)) * std::sqrt(b4 / (f4 + b4));
    double h = 0.0;
    ASSERT_EQ(WeightingMagnitude(100, 100, f, h), errOk);
    EXPECT_NEAR(h / limits, std::sqrt(0.5), 1e-12);
}

TEST(WeightingMagnitude, PairsWithoutFormulaAreRefused)
{
    const std::pair<uint8_t, uint8_t> cases[] = {{2, 1}, {2, 5}, {101, 101}, {2, 0}, {51, 3}, {9, 3}, {0, 3}};
    for (const auto& [standard, weighting] : cases) {
        SCOPED_TRACE(testing::Message() << int(standard) << "/" << int(weighting));
        double h = 0.0;
        EXPECT_EQ(WeightingMagnitude(standard, weighting, 4.0, h), errNormUnavailable);
        TDoubleArray H{42.0};
        EXPECT_EQ(CalcWeightingResponse(standard, weighting, false, 0.001, 1024, H), errNormUnavailable);
        EXPECT_EQ(H, TDoubleArray{42.0});
    }
}

TEST(CalcWeightingResponse, LinesFollowTheFormulaAndTheUpperHalfMirrors)
{
    const int n = 4096;
    const double dt = 1.0 / 1024.0, df = 1.0 / (n * dt);
    TDoubleArray H;
    ASSERT_EQ(CalcWeightingResponse(2, 7, false, dt, n, H), errOk);
    ASSERT_EQ(H.size(), std::size_t(n));
    EXPECT_EQ(H[0], 0.0);
    for (int k : {1, 16, 32, 1000, n / 2}) {
        double h = 0.0;
        WeightingMagnitude(2, 7, k * df, h);
        EXPECT_DOUBLE_EQ(H[k], h) << k;
    }
    for (int k = 1; k < n / 2; ++k)
        ASSERT_EQ(H[n - k], H[k]) << k;
}

TEST(CalcWeightingResponse, MeterWeightedDataOnlyFadesIn)
{
    // n = 8192, dt = 1/2048 s: df = 0.25 Hz, m = max(Trunc(0.4), 1) = 1.
    TDoubleArray H;
    ASSERT_EQ(CalcWeightingResponse(2, 1, true, 1.0 / 2048.0, 8192, H), errOk);
    EXPECT_EQ(H[0], 0.0);
    for (int k = 1; k < 8192; ++k)
        ASSERT_EQ(H[k], 1.0) << k;
    // df = 0.01 Hz: m = 10, H[j] = (j/10)^2 below.
    ASSERT_EQ(CalcWeightingResponse(2, 7, true, 100.0 / 1024.0, 1024, H), errOk);
    EXPECT_DOUBLE_EQ(H[5], 0.25);
    EXPECT_EQ(H[10], 1.0);
    EXPECT_DOUBLE_EQ(H[1024 - 5], 0.25);
}

TEST(CalcWeightingResponse, BadSizesAreRefused)
{
    TDoubleArray H;
    EXPECT_EQ(CalcWeightingResponse(2, 7, false, 0.001, 1000, H), errGeneral);
    EXPECT_EQ(CalcWeightingResponse(2, 7, false, 0.0, 1024, H), errGeneral);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// The frequency-domain path of records held in memory: a sine on a line
// comes out scaled by |H| at its frequency, and its one-FFT spectrum holds
// the same r.m.s. on the line as the block-averaged spectrum of long files.
TEST(FrequencyDomainPath, SineIsScaledByTheMagnitudeAndBothSpectraAgree)
{
    const int n = 8192;
    const double dt = 1.0 / 512.0, f = 8.0, a = 2.0;   // f on line f * n * dt = 128
    TDoubleArray x(n);
    for (int i = 0; i < n; ++i)
        x[i] = a * std::sin(2 * M_PI * f * i * dt);
    TDoubleArray H, work, y = x;
    ASSERT_EQ(CalcWeightingResponse(2, 3, false, dt, n, H), errOk);
    ASSERT_EQ(WeightInFrequencyDomain(y, n, H, work), errOk);
    double w = 0.0;
    WeightingMagnitude(2, 3, f, w);
    for (int i : {0, 100, 5000})
        EXPECT_NEAR(y[i], a * w * std::sin(2 * M_PI * f * i * dt), 1e-9) << i;

    TDoubleArray amp, dens, avgAmp, avgDens;
    double df = 0.0, avgDf = 0.0;
    ASSERT_EQ(CalcSpectrumFFT(x.data(), n, n, dt, amp, dens, df), errOk);
    TSpectrumAverager avg;
    ASSERT_EQ(avg.Begin(n / 2, n, dt), errOk);   // lines n/2: one block of n
    avg.Add(x.data(), n);
    ASSERT_EQ(avg.Finish(avgAmp, avgDens, avgDf), errOk);
    EXPECT_DOUBLE_EQ(df, 1.0 / (n * dt));
    EXPECT_DOUBLE_EQ(avgDf, df);
    EXPECT_NEAR(amp[128], a / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(avgAmp[128], amp[128], 1e-12);

    // 1000 samples padded to 1024: the power is corrected by (1024/1000)^2.
    TDoubleArray padded(1024, 0.0);
    for (int i = 0; i < 1000; ++i)
        padded[i] = 1.0;
    ASSERT_EQ(CalcSpectrumFFT(padded.data(), 1000, 1024, dt, amp, dens, df), errOk);
    EXPECT_NEAR(amp[0], 1.0, 1e-12);   // the mean of the record, not of the padded block
}

} // namespace
} // namespace kel
