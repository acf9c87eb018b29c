#include "tdeval/FreqWeighting.h"

#include "tdeval/Calc.h"
#include "tdeval/FilterCoeff.h"

#include "support/ErrorCode.h"

#include "AnalogueWeightings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace kel {
namespace {

// Expected magnitudes: the weighting tables of ISO 2631-1 (Wk, Wd) and
// ISO 5349-1 (Wh) at the nominal frequencies, four digits.
TEST(WeightingMagnitude, MatchesTheStandardsTables)
{
    struct Case {
        uint8_t weighting;
        double f, expected, tolerance;
    } cases[] = {
        {7, 1.0, 0.4825, 0.0006},  {7, 4.0, 0.9672, 0.0006}, {7, 8.0, 1.0364, 0.0006}, {3, 1.0, 1.011, 0.0015},
        {3, 8.0, 0.2531, 0.0006},  {20, 16.0, 0.893, 0.0015}, {20, 63.0, 0.2565, 0.0006},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "weighting " << int(c.weighting) << " at " << c.f << " Hz");
        double h = -1.0;
        ASSERT_EQ(WeightingMagnitude(c.weighting, c.f, h), errOk);
        EXPECT_NEAR(h, c.expected, c.tolerance);
    }
}

// Every weighting of the time-domain table has its magnitude response, and
// it is the standard's analogue transfer function (AnalogueWeightings.h:
// ISO 2631-1, -2, -4, ISO 5349-1, DIN 4150-2) from well below to well above
// its band. Wm's corners are given to four digits in ISO 2631-2, hence the
// tolerance.
TEST(WeightingMagnitude, EqualsTheStandardsAnalogueTransferFunctions)
{
    for (const auto& w : test::AnalogueWeightings) {
        SCOPED_TRACE(w.name);
        for (double f = 0.01; f < 2000.0; f *= 1.25) {
            double h = -1.0;
            ASSERT_EQ(WeightingMagnitude(w.code, f, h), errOk) << f;
            EXPECT_NEAR(h / test::AnalogueMagnitude(w, f), 1.0, 2e-4) << f << " Hz";
        }
    }
}

// DIN 4150-3 (code 101): its weighting is the high-pass of the time-domain
// row, a second-order Butterworth high-pass at 0.70 Hz at the rate the row was
// designed for (set N of the table, 2734.718 samples per second). The
// analogue magnitude must be that closed form, and agree with |H(e^jw)| of
// the digital section computed here from its coefficients where the
// bilinear transform hardly warps (f << the rate).
TEST(WeightingMagnitude, DinBuildingWeightingIsTheTimeDomainHighPass)
{
    const double a2 = 0.9977281139776611, a1 = -1.9977255303080417, b2 = 0.9988634110714257,
                 b1 = -1.9977268221428515, b0 = 0.9988634110714257, rate = 2734.718, f0 = 0.70;
    for (const double f : {0.05, 0.2, 0.5, 0.7, 1.0, 2.0, 5.0, 10.0, 50.0}) {
        SCOPED_TRACE(testing::Message() << f << " Hz");
        double h = -1.0;
        ASSERT_EQ(WeightingMagnitude(101, f, h), errOk);
        const double r = f / f0;
        EXPECT_NEAR(h / (r * r / std::sqrt(1.0 + r * r * r * r)), 1.0, 1e-6) << "Butterworth";
        const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / rate);
        const double digital = std::abs((b0 + b1 * z1 + b2 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1));
        EXPECT_NEAR(h / digital, 1.0, 1e-4) << "digital section";
    }
}

// |H(e^jw)| of the time-domain filter row of a weighting code, from the
// coefficients the filter runs with at that sampling rate.
double TimeDomainMagnitude(uint8_t weightingCode, double f, double rate)
{
    TFilterCoeff row;
    EXPECT_EQ(CoefficientsForRate(TCalc::FilterRowOf(weightingCode, false), rate, row), 0);
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / rate);
    std::complex<double> h = 1.0;
    for (int k = 0; k < 4; ++k)
        if (row.enabled[k]) {
            const TSectionCoeff& c = row.sections[k];
            h *= (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1);
        }
    return std::abs(h);
}

// Older files are weighted in the frequency domain, the meters' .vmd files
// by the filter rows: each weighting the frequency-domain path applies
// equals the time-domain filter within 1 % at every third-octave frequency
// of its band, at the older files' 2048 samples per second and at 1024.
// The bands stop where the two paths' band limits part (the rows carry a
// 0.32 Hz high-pass instead of 0.4 Hz and no 100 Hz low-pass; Wm and KB
// their 0.70 Hz high-pass) and below a 32nd of the rate, above which
// the rows' bilinear design compresses the frequency axis.
TEST(WeightingMagnitude, EqualsTheTimeDomainFilterInsideItsBand)
{
    struct Band {
        const char* name;
        uint8_t code;
        double low, high;   // Hz
    } bands[] = {
        {"Wb", 1, 1.0, 31.5},  {"Wc", 2, 1.0, 31.5},  {"Wd", 3, 1.0, 31.5},    {"We", 4, 1.0, 31.5},
        {"Wf", 5, 0.05, 2.0},  {"Wj", 6, 1.0, 31.5},  {"Wk", 7, 1.0, 31.5},    {"Wm", 8, 2.0, 31.5},
        {"Wh", 20, 8.0, 125.0}, {"KB", 100, 3.15, 25.0}, {"DIN 4150-3", 101, 0.1, 100.0},
    };
    for (const double rate : {2048.0, 1024.0})
        for (const Band& b : bands) {
            int checked = 0;
            for (int third = -14; third <= 21; ++third) {
                const double f = std::pow(10.0, third / 10.0);
                if (f < b.low * 0.99 || f > b.high * 1.01 || f > rate / 32.0)
                    continue;
                SCOPED_TRACE(testing::Message() << b.name << " at " << f << " Hz, rate " << rate);
                double h = 0.0;
                ASSERT_EQ(WeightingMagnitude(b.code, f, h), errOk);
                EXPECT_NEAR(h / TimeDomainMagnitude(b.code, f, rate), 1.0, 0.01);
                ++checked;
            }
            EXPECT_GE(checked, 5) << b.name;
        }
}

TEST(WeightingMagnitude, KBWeightingIsHalfPowerAtItsCorner)
{
    // At 5.6 Hz the last factor is 1/sqrt(2); the band limits alone are
    // computed here from their own definition.
    const double f = 5.6, f4 = f * f * f * f, b4 = std::pow(80.0, 4.0);
    const double limits = std::sqrt(f4 / (f4 + 1.0)) * std::sqrt(b4 / (f4 + b4));
    double h = 0.0;
    ASSERT_EQ(WeightingMagnitude(100, f, h), errOk);
    EXPECT_NEAR(h / limits, std::sqrt(0.5), 1e-12);
}

// Codes without a weighting (0 "none", the velocity correction 10, codes the
// tables do not know) have no response.
TEST(WeightingMagnitude, CodesWithoutResponseAreRefused)
{
    for (const uint8_t code : {0, 9, 10, 11, 12, 21, 32, 99, 102, 127}) {
        SCOPED_TRACE(int(code));
        double h = 0.0;
        EXPECT_EQ(WeightingMagnitude(code, 4.0, h), errNormUnavailable);
        EXPECT_FALSE(HasWeightingResponse(code));
        TDoubleArray H{42.0};
        EXPECT_EQ(CalcWeightingResponse(code, false, 0.001, 1024, H), errNormUnavailable);
        EXPECT_EQ(H, TDoubleArray{42.0});
    }
    for (const uint8_t code : {1, 5, 8, 20, 30, 31, 40, 100, 101})
        EXPECT_TRUE(HasWeightingResponse(code)) << int(code);
}

TEST(CalcWeightingResponse, LinesFollowTheFormulaAndTheUpperHalfMirrors)
{
    const int n = 4096;
    const double dt = 1.0 / 1024.0, df = 1.0 / (n * dt);
    TDoubleArray H;
    ASSERT_EQ(CalcWeightingResponse(7, false, dt, n, H), errOk);
    ASSERT_EQ(H.size(), std::size_t(n));
    EXPECT_EQ(H[0], 0.0);
    for (int k : {1, 16, 32, 1000, n / 2}) {
        double h = 0.0;
        WeightingMagnitude(7, k * df, h);
        EXPECT_DOUBLE_EQ(H[k], h) << k;
    }
    for (int k = 1; k < n / 2; ++k)
        ASSERT_EQ(H[n - k], H[k]) << k;
}

TEST(CalcWeightingResponse, MeterWeightedDataOnlyFadesIn)
{
    // n = 8192, dt = 1/2048 s: df = 0.25 Hz, m = max(Trunc(0.4), 1) = 1.
    TDoubleArray H;
    ASSERT_EQ(CalcWeightingResponse(1, true, 1.0 / 2048.0, 8192, H), errOk);
    EXPECT_EQ(H[0], 0.0);
    for (int k = 1; k < 8192; ++k)
        ASSERT_EQ(H[k], 1.0) << k;
    // df = 0.01 Hz: m = 10, H[j] = (j/10)^2 below.
    ASSERT_EQ(CalcWeightingResponse(7, true, 100.0 / 1024.0, 1024, H), errOk);
    EXPECT_DOUBLE_EQ(H[5], 0.25);
    EXPECT_EQ(H[10], 1.0);
    EXPECT_DOUBLE_EQ(H[1024 - 5], 0.25);
}

TEST(CalcWeightingResponse, BadSizesAreRefused)
{
    TDoubleArray H;
    EXPECT_EQ(CalcWeightingResponse(7, false, 0.001, 1000, H), errGeneral);
    EXPECT_EQ(CalcWeightingResponse(7, false, 0.0, 1024, H), errGeneral);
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
    ASSERT_EQ(CalcWeightingResponse(3, false, dt, n, H), errOk);
    ASSERT_EQ(WeightInFrequencyDomain(y, n, H, work), errOk);
    double w = 0.0;
    WeightingMagnitude(3, f, w);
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
