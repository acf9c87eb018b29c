/*
 * Tests the sigcore window functions. ScaledWindow_ is applied to a signal of ones, and its
 * reported noise bandwidth and mean gain are checked against a table and against figures measured
 * from the result. The plain windows run on four samples of 2 and are compared with hand-worked
 * periodic values. The parametrised windows (general cosine, Kaiser, exponential, force and cosine
 * taper) are checked for their values and their error codes.
 */
#include "sigcore/sigcore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Vec = std::vector<double>;

// Expected factors for one window type; types 0, 9 and -1 all expect factors of one.
struct FactorCase {
    int type;
    double noiseBandwidth;
    double meanGain;
};

// The factor table the spectra are corrected with.
const FactorCase kFactors[] = {
    {0, 1.0, 1.0},
    {1, 1.5, 0.5},
    {2, 1.36, 0.54},
    {3, 1.708538, 0.42323},
    {4, 1.693699, 0.42659071367},
    {5, 1.726757, 0.42},
    {6, 2.965606, 0.28106388},
    {7, 2.004353, 0.35875},
    {8, 2.631905, 0.27105140069342415},
    {9, 1.0, 1.0},
    {-1, 1.0, 1.0},
};

TEST(SigcoreScaledWindow, FactorsAndShapeOfEveryType)
{
    const int n = 4096;
    for (const auto& c : kFactors) {
        SCOPED_TRACE(c.type);
        // Windowing ones leaves the scaled coefficients themselves in x, so they can be measured
        // directly.
        Vec x(n, 1.0);
        // Starting at -1 makes a call that leaves either field unset fail the comparison.
        WindowFactors wf{-1, -1};
        ASSERT_EQ(ScaledWindow_(x.data(), n, c.type, &wf), 0);
        EXPECT_EQ(wf.NoiseBandwidth, c.noiseBandwidth);
        EXPECT_EQ(wf.MeanGain, c.meanGain);

        // Independent check of the coefficients: the scaled window has mean
        // 1, and its measured noise bandwidth n*sum(w^2)/sum(w)^2 matches the
        // table to the table's rounding (Hamming's 1.3628 is given as 1.36).
        double sum = 0, sumSq = 0;
        for (double v : x) {
            sum += v;
            sumSq += v * v;
        }
        // (Flat top's mean gain is given to 8 digits, hence the tolerance.)
        EXPECT_NEAR(sum / n, 1.0, 1e-7);
        // For the rectangular window sum = n and sumSq = n, so n*n/n^2 = 1, as the table gives.
        EXPECT_NEAR(n * sumSq / (sum * sum), c.noiseBandwidth, 3e-3);
        // Periodic form: w[i] = w[n-i].
        for (int i = 1; i < n / 2; ++i)
            ASSERT_NEAR(x[i], x[n - i], 1e-12) << "i=" << i;
    }
}

TEST(SigcoreScaledWindow, NoWindowLeavesDataAlone)
{
    // With types 0 and 9, even 1e300 must come back bit for bit, so the samples are not scaled at
    // all.
    Vec x = {1.25, -3.0, 1e300, 0.0};
    const Vec original = x;
    for (int type : {0, 9}) {
        WindowFactors wf{0, 0};
        ASSERT_EQ(ScaledWindow_(x.data(), 4, type, &wf), 0);
        EXPECT_EQ(x, original);
        EXPECT_EQ(wf.NoiseBandwidth, 1.0);
        EXPECT_EQ(wf.MeanGain, 1.0);
    }
}

TEST(SigcoreScaledWindow, CountRules)
{
    double x = 2.0;
    WindowFactors wf{0, 0};
    // A negative count returns -20004 and leaves wf untouched, so NoiseBandwidth stays 0.
    EXPECT_EQ(ScaledWindow_(&x, -1, 1, &wf), -20004);
    EXPECT_EQ(wf.NoiseBandwidth, 0.0);
    // A count of zero succeeds and still fills the factors, but touches no sample.
    EXPECT_EQ(ScaledWindow_(&x, 0, 1, &wf), 0);
    EXPECT_EQ(wf.NoiseBandwidth, 1.5);
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(HanWin_(&x, -1), -20004);
    EXPECT_EQ(HanWin_(&x, 0), 0);
    EXPECT_EQ(x, 2.0);
}

struct PlainCase {
    const char* name;
    int (*window)(double*, int);
    Vec expected; // n = 4 periodic, worked by hand: cos(2 pi k i / 4)
};

const PlainCase kPlain[] = {
    {"Hanning", HanWin_, {0.0, 0.5, 1.0, 0.5}},
    {"Hamming", HamWin_, {0.08, 0.54, 1.0, 0.54}},
    {"Blackman", BkmanWin_, {0.42 - 0.5 + 0.08, 0.42 - 0.08, 0.42 + 0.5 + 0.08, 0.42 - 0.08}},
    {"Blackman-Harris", BlkHarrisWin_,
     {0.42323 - 0.49755 + 0.07922, 0.42323 - 0.07922, 0.42323 + 0.49755 + 0.07922, 0.42323 - 0.07922}},
    {"exact Blackman", ExBkmanWin_,
     {(7938.0 - 9240 + 1430) / 18608, (7938.0 - 1430) / 18608, 1.0, (7938.0 - 1430) / 18608}},
    {"flat top", FlatTopWin_,
     {0.2810638602 - 0.5208971735 + 0.1980389663, 0.2810638602 - 0.1980389663,
      0.2810638602 + 0.5208971735 + 0.1980389663, 0.2810638602 - 0.1980389663}},
    {"triangle", TriWin_, {0.0, 0.5, 1.0, 0.5}},
};

TEST(SigcorePlainWindows, PeriodicFormWithoutGainCorrection)
{
    for (const auto& c : kPlain) {
        SCOPED_TRACE(c.name);
        // Input of 2 shows the windows multiply the data rather than overwrite it, with no gain
        // correction.
        Vec x(4, 2.0);
        ASSERT_EQ(c.window(x.data(), 4), 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(x[i], 2.0 * c.expected[i], 1e-15) << "i=" << i;
    }
}

TEST(SigcorePlainWindows, ParametrisedWindows)
{
    // General cosine window with Hanning's coefficients is Hanning.
    const double hann[] = {0.5, 0.5};
    Vec a(16, 1.0), b(16, 1.0);
    ASSERT_EQ(GenCosWin_(a.data(), 16, hann, 2), 0);
    ASSERT_EQ(HanWin_(b.data(), 16), 0);
    EXPECT_EQ(a, b);
    // A coefficient count of zero is rejected with -20003.
    EXPECT_EQ(GenCosWin_(a.data(), 16, hann, 0), -20003);

    // Kaiser with beta 0 is rectangular; the centre is always 1.
    Vec k(8, 1.0);
    ASSERT_EQ(KsrWin_(k.data(), 8, 0.0), 0);
    EXPECT_EQ(k, Vec(8, 1.0));
    ASSERT_EQ(KsrWin_(k.data(), 8, 6.0), 0);
    // With n = 8 the periodic centre is i = 4.
    EXPECT_NEAR(k[4], 1.0, 1e-15);
    // I0(6) = 67.23440697647798 (tabulated value).
    EXPECT_NEAR(k[0], 1.0 / 67.23440697647798, 1e-14);

    Vec e(5, 1.0);
    // The window decays from 1 to the given end value, here 0.0625, passing through 0.25 at the
    // middle sample.
    ASSERT_EQ(ExpWin_(e.data(), 5, 0.0625), 0);
    EXPECT_NEAR(e[0], 1.0, 1e-15);
    EXPECT_NEAR(e[2], 0.25, 1e-15);
    EXPECT_NEAR(e[4], 0.0625, 1e-15);
    // An end value of 0 is rejected with -20061.
    EXPECT_EQ(ExpWin_(e.data(), 5, 0.0), -20061);

    Vec f(10, 1.0);
    ASSERT_EQ(ForceWin_(f.data(), 10, 30.0), 0);
    // 30 percent of 10 samples keeps the first 3 and zeroes the other 7.
    EXPECT_EQ(f, (Vec{1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    // A percentage above 100 is rejected with the same -20061.
    EXPECT_EQ(ForceWin_(f.data(), 10, 101.0), -20061);

    Vec t(20, 1.0);
    ASSERT_EQ(CosTaperedWin_(t.data(), 20), 0);
    EXPECT_EQ(t[0], 0.0);
    // Taper of m = 2 samples: 0.5 (1 - cos(pi i / 2)) for i = 0, 1.
    EXPECT_NEAR(t[1], 0.5, 1e-15);
    EXPECT_EQ(t[2], 1.0);
    // The taper is mirrored at the end: t[18] equals t[1] and t[19] equals t[0].
    EXPECT_NEAR(t[18], 0.5, 1e-15);
    EXPECT_EQ(t[19], 0.0);
    EXPECT_EQ(t[10], 1.0);
}

} // namespace
