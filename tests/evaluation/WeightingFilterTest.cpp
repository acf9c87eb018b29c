// The weighting filter: its coefficient table against the corner frequencies
// and Q values the weightings are defined by, the gain of every row for
// sines at the design rate and at other rates, the mirrored pre-run, and the
// block-by-block form against the single call.
#include "tdeval/WeightingFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace kel {
namespace {

using cd = std::complex<double>;
constexpr double pi = std::numbers::pi;
constexpr double DesignRate = 2734.718;
constexpr double DesignRateWh = 6381.44;

// ---- Analogue weightings, written from the definitions of the standards ----
// (ISO 2631-1 / ISO 8041 for Wb ... Wm, ISO 5349-1 for Wh, DIN 4150-2 for
// the KB high-pass), with the corner frequencies and Q values of the table's
// sections; the band-limiting low-pass at 100 Hz (1250 Hz for Wh) is not
// part of the table and not part of these responses.

cd jw(double f) { return cd(0.0, 2.0 * pi * f); }

cd highPass2(double f, double fc, double q)
{
    const cd s = jw(f);
    const double w = 2.0 * pi * fc;
    return s * s / (s * s + s * w / q + w * w);
}
cd lowPass2(double f, double fc, double q)
{
    const cd s = jw(f);
    const double w = 2.0 * pi * fc;
    return w * w / (s * s + s * w / q + w * w);
}
cd highPass1(double f, double fc)
{
    const cd s = jw(f);
    return s / (s + 2.0 * pi * fc);
}
// Acceleration-velocity transition (f3 = 0 for "no numerator corner").
cd transition(double f, double f3, double f4, double q4)
{
    const cd s = jw(f);
    const double w3 = 2.0 * pi * f3, w4 = 2.0 * pi * f4;
    const cd num = f3 > 0.0 ? 1.0 + s / w3 : cd(1.0);
    return num / (1.0 + s / (w4 * q4) + s * s / (w4 * w4));
}
// Upward step with gain 1 at high frequencies, (f5/f6)^2 at 0 Hz.
cd upwardStep(double f, double f5, double q5, double f6, double q6)
{
    const cd s = jw(f);
    const double w5 = 2.0 * pi * f5, w6 = 2.0 * pi * f6;
    return (s * s + s * w5 / q5 + w5 * w5) / (s * s + s * w6 / q6 + w6 * w6);
}

constexpr double Q0 = 0.70710678118654752;

double analogueGain(int row, double f)
{
    switch (row) {
    // Wb carries the constant factor 1.024 of its definition.
    case 1: return 1.024 * std::abs(highPass2(f, 0.32, Q0) * transition(f, 16, 16, 0.55) *
                            upwardStep(f, 2.5, 0.9, 4.0, 0.95));
    case 2: return std::abs(highPass2(f, 0.32, Q0) * transition(f, 8, 8, 0.63));
    case 3: return std::abs(highPass2(f, 0.32, Q0) * transition(f, 2, 2, 0.63));
    case 4: return std::abs(highPass2(f, 0.32, Q0) * transition(f, 1, 1, 0.63));
    case 5: return std::abs(highPass2(f, 0.08, Q0) * lowPass2(f, 0.63, Q0) *
                            transition(f, 0, 0.25, 0.86) * upwardStep(f, 0.0625, 0.8, 0.1, 0.8));
    case 6: return std::abs(highPass2(f, 0.32, Q0) * upwardStep(f, 3.75, 0.91, 5.32, 0.91));
    case 7: return std::abs(highPass2(f, 0.32, Q0) * transition(f, 12.5, 12.5, 0.63) *
                            upwardStep(f, 2.37, 0.91, 3.35, 0.91));
    case 8: return std::abs(highPass2(f, 0.70, Q0) * transition(f, 5.684, 5.684, 0.5));
    case 9: return std::abs(highPass2(f, 6.31, Q0) * transition(f, 15.915, 15.915, 0.64));
    // Geophone correction: a 4.5-Hz sensor (Q 0.7071) turned into a 1-Hz one (Q 0.8).
    case 10: return std::abs(upwardStep(f, 4.5, Q0, 1.0, 0.8));
    case 11: return std::abs(highPass2(f, 0.70, Q0) * highPass1(f, 5.6));
    case 12: return std::abs(highPass2(f, 0.70, Q0));
    // Wm on the derivative of a velocity: 2 pi f times Wm's gain.
    case 13: return 2.0 * pi * f * analogueGain(8, f);
    }
    return 0.0;
}

// Amplitude of the sine of frequency f in y[from..from+count-1], by least
// squares on sin and cos over whole periods.
double sineAmplitude(const std::vector<double>& y, int from, int count, double f, double fs)
{
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (int i = from; i < from + count; ++i) {
        const double ph = 2.0 * pi * f * i / fs;
        const double s = std::sin(ph), c = std::cos(ph);
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y[i] * s;
        yc += y[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return std::hypot(a, b);
}

double measuredGain(int row, double f, double fs)
{
    // Settle for the slowest section (Wf's 0.0625-Hz step decays within a
    // minute), then measure over at least 20 periods.
    const double settle = row == 5 ? 150.0 : std::max(20.0, 30.0 / f);
    const int periods = 20;
    const int from = static_cast<int>(settle * fs);
    const int count = static_cast<int>(std::round(periods / f * fs));
    const int n = from + count;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(2.0 * pi * f * i / fs);
    TCalcIIRForm form;
    const int rc = form.WeightFilter(x, n, static_cast<uint8_t>(row), y, fs);
    EXPECT_EQ(rc, 0);
    return sineAmplitude(y, from, count, f / 1.0, fs);
}

struct GainCase {
    int row;
    std::vector<double> frequencies;   // Hz, inside the band the row weights
};

const std::vector<GainCase>& gainCases()
{
    static const std::vector<GainCase> cases = {
        {1, {0.5, 1, 2, 4, 8, 16, 31.5, 63, 80}},
        {2, {0.5, 1, 4, 8, 16, 31.5, 80}},
        {3, {0.5, 1, 2, 4, 8, 31.5, 80}},
        {4, {0.5, 1, 2, 8, 31.5, 80}},
        {5, {0.1, 0.125, 0.2, 0.25, 0.315, 0.4, 0.5}},
        {6, {0.5, 1, 2, 4, 8, 16, 31.5, 80}},
        {7, {0.5, 1, 2, 4, 8, 12.5, 31.5, 80}},
        {8, {1, 2, 4, 8, 16, 31.5, 80}},
        {9, {8, 16, 31.5, 63, 125, 250, 400}},
        {10, {0.5, 1, 2, 4, 8, 50, 80}},
        {11, {1, 2, 5.6, 8, 16, 31.5, 80}},
        {12, {1, 2, 4, 16, 80}},
        {13, {1, 2, 4, 5.684, 8, 16, 31.5, 80}},
    };
    return cases;
}

class WeightingGain : public ::testing::TestWithParam<double> {};

// Gain of every row against its analogue definition within 2 %, at the rate
// the table was designed for and at rates where the sections are re-designed
// (a table row used unchanged there would miss by far more than 2 %).
TEST_P(WeightingGain, MatchesAnalogueResponse)
{
    const double rateFactor = GetParam();
    for (const GainCase& c : gainCases()) {
        const double design = c.row == 9 ? DesignRateWh : DesignRate;
        const double fs = rateFactor == 1.0 ? design : design * rateFactor;
        for (double f : c.frequencies) {
            // Far above the corners the bilinear transform compresses the
            // frequency axis; keep the check where that stays below 1 %.
            if (f > fs / 16.0)
                continue;
            SCOPED_TRACE("row " + std::to_string(c.row) + " fs " + std::to_string(fs) + " f " +
                         std::to_string(f));
            const double expected = analogueGain(c.row, f);
            const double gain = measuredGain(c.row, f, fs);
            EXPECT_NEAR(gain / expected, 1.0, 0.02) << "gain " << gain << " expected " << expected;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, WeightingGain, ::testing::Values(1.0, 0.4388, 1.8725),
                         [](const auto& info) {
                             return info.index == 0 ? std::string("DesignRate")
                                                    : "Factor" + std::to_string(info.index);
                         });

// The velocity-sensor correction raises the low frequencies: gains of 20.7
// at 0.5 Hz, 16.2 at 1 Hz, 1.63 at 4 Hz and 1.0 from 50 Hz up at the design
// rate (the values the correction is documented with).
TEST(WeightFilter, GeophoneCorrectionGains)
{
    const double cases[][2] = {{0.5, 20.7}, {1.0, 16.2}, {4.0, 1.63}, {50.0, 1.0}, {100.0, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_NEAR(measuredGain(FilterRowGeo, c[0], DesignRate) / c[1], 1.0, 0.01);
    }
}

// The table's sections carry the corners the weightings are defined with
// (ISO 2631-1, ISO 5349-1, DIN 4150-2 values), read back from the
// coefficients at the design rate.
TEST(FilterCoeffTable, SectionCornersAtDesignRate)
{
    struct Case {
        int row, section;
        double f, q;   // q 0: first-order section
    } cases[] = {
        {2, 0, 0.32, Q0},  {2, 2, 8.0, 0.63},   {3, 2, 2.0, 0.63},  {4, 2, 1.0, 0.63},
        {7, 2, 12.5, 0.63}, {1, 2, 16.0, 0.55}, {1, 3, 4.0, 0.95},  {5, 0, 0.08, Q0},
        {5, 1, 0.63, Q0},  {5, 2, 0.25, 0.86},  {5, 3, 0.1, 0.8},   {6, 3, 5.32, 0.91},
        {7, 3, 3.35, 0.91}, {8, 0, 0.70, Q0},   {8, 2, 5.684, 0.5}, {9, 0, 6.31, Q0},
        {9, 2, 15.915, 0.64}, {10, 0, 1.0, 0.8}, {11, 2, 5.6, 0.0}, {13, 0, 0.70, Q0},
        {13, 2, 5.684, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " section " + std::to_string(c.section + 1));
        const TFilterCoeff& row = FilterCoeffTable[c.row];
        ASSERT_TRUE(row.enabled[c.section]);
        const TSectionCorner corner = SectionCorner(row.sections[c.section], FilterDesignRate(c.row));
        EXPECT_NEAR(corner.frequency / c.f, 1.0, 1e-3);
        EXPECT_NEAR(corner.q, c.q, 2e-3);
    }
}

TEST(FilterCoeffTable, RowsAndDesignRates)
{
    const char* names[] = {"", "Wb", "Wc", "Wd", "We", "Wf", "Wj", "Wk", "Wm", "Wh", "Geo", "I2", "I3", "WmV"};
    for (int r = 0; r < FilterRowCount; ++r)
        EXPECT_EQ(FilterCoeffTable[r].name, names[r]);
    EXPECT_EQ(FilterDesignRate(9), DesignRateWh);
    EXPECT_EQ(FilterDesignRate(3), DesignRate);
    EXPECT_EQ(FilterDesignRate(0), 0.0);
    EXPECT_EQ(FilterDesignRate(FilterRowWmOnVelocity), DesignRate);
    EXPECT_EQ(FilterDesignRate(FilterRowCount), 0.0);
}

TEST(CoefficientsForRate, DesignRateUsesTableBitForBit)
{
    for (int r = 1; r < FilterRowCount; ++r) {
        SCOPED_TRACE(r);
        TFilterCoeff c;
        // A rate read back from a stored sampling interval differs in the last digits.
        const double fs = 1.0 / (1.0 / FilterDesignRate(r));
        ASSERT_EQ(CoefficientsForRate(static_cast<uint8_t>(r), fs, c), 0);
        for (int s = 0; s < 4; ++s) {
            if (!c.enabled[s])
                continue;
            const TSectionCoeff& a = c.sections[s];
            const TSectionCoeff& b = FilterCoeffTable[r].sections[s];
            EXPECT_EQ(a.a1, b.a1);
            EXPECT_EQ(a.a2, b.a2);
            EXPECT_EQ(a.b0, b.b0);
            EXPECT_EQ(a.b1, b.b1);
            EXPECT_EQ(a.b2, b.b2);
        }
    }
}

// The re-design keeps every corner and Q at its frequency in Hz.
TEST(CoefficientsForRate, OtherRateKeepsCornersInHertz)
{
    for (double fs : {500.0, 1200.0, 5000.0, 20000.0}) {
        for (int r = 1; r < FilterRowCount; ++r) {
            SCOPED_TRACE("row " + std::to_string(r) + " fs " + std::to_string(fs));
            TFilterCoeff c;
            ASSERT_EQ(CoefficientsForRate(static_cast<uint8_t>(r), fs, c), 0);
            for (int s = 0; s < 4; ++s) {
                if (!c.enabled[s])
                    continue;
                const TSectionCorner want = SectionCorner(FilterCoeffTable[r].sections[s], FilterDesignRate(r));
                const TSectionCorner got = SectionCorner(c.sections[s], fs);
                EXPECT_NEAR(got.frequency / want.frequency, 1.0, 1e-6);
                EXPECT_NEAR(got.q, want.q, 1e-6);
            }
        }
    }
}

TEST(CoefficientsForRate, Refusals)
{
    TFilterCoeff c;
    c.name = "untouched";
    EXPECT_EQ(CoefficientsForRate(0, DesignRate, c), -1);
    EXPECT_EQ(CoefficientsForRate(FilterRowCount, DesignRate, c), -1);
    EXPECT_EQ(CoefficientsForRate(3, 0.0, c), -1);
    EXPECT_EQ(CoefficientsForRate(3, -5.0, c), -1);
    EXPECT_EQ(CoefficientsForRate(3, std::nan(""), c), -1);
    // Wh's transition at 15.9 Hz cannot be formed below 31.8 samples per second.
    EXPECT_EQ(CoefficientsForRate(9, 30.0, c), -10);
    EXPECT_EQ(c.name, "untouched");
}

// ---- The weighting run ------------------------------------------------

// x through one section of the table from its current state, in place.
void filterSection(IIRCascadeRecord* rec, const TSectionCoeff& c, std::vector<double>& x)
{
    rec->CoefA[0] = c.a1;
    rec->CoefA[1] = c.a2;
    rec->CoefB[0] = c.b0;
    rec->CoefB[1] = c.b1;
    rec->CoefB[2] = c.b2;
    ASSERT_EQ(IIRCascadeFiltering_(x.data(), static_cast<int>(x.size()), rec, x.data()), 0);
}

std::vector<double> weigh(const std::vector<double>& x, uint8_t row, double fs, int* rc = nullptr)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> y(n, 0.0);
    TCalcIIRForm form;
    const int r = form.WeightFilter(x, n, row, y, fs);
    if (rc)
        *rc = r;
    else
        EXPECT_EQ(r, 0);
    return y;
}

std::vector<double> noise(int n, unsigned seed, double offset = 0.0)
{
    std::vector<double> x(n);
    unsigned s = seed;
    for (int i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        x[i] = offset + (static_cast<double>(s >> 8) / 16777216.0 - 0.5);
    }
    return x;
}

// A constant signal through Wd: the mirrored pre-run leaves the high-pass in
// its steady state, so the output stays near 0 from the first sample; the
// same sections from zero state swing far (values of the sections'
// step response).
TEST(WeightFilter, PreRunOnConstantSignal)
{
    const std::vector<double> x(20000, 1.0);
    const std::vector<double> y = weigh(x, 3, DesignRate);
    double largest = 0.0;
    for (double v : y)
        largest = std::max(largest, std::fabs(v));
    EXPECT_LT(largest, 0.01);
    EXPECT_NEAR(std::fabs(y[0]), 0.006, 0.002);

    // The same sections from zero state.
    std::vector<double> z = x;
    for (int s : {0, 2}) {
        IIRCascadeRecord* rec = AllocIIRFilterPtr_(0, 2);
        filterSection(rec, FilterCoeffTable[3].sections[s], z);
        FreeIIRFilterPtr_(rec);
    }
    double swing = 0.0;
    for (double v : z)
        swing = std::max(swing, std::fabs(v));
    EXPECT_NEAR(swing, 0.73, 0.05);
}

// A constant input (a sensor offset) through every weighting with a
// high-pass, at rates below, at and above the designs' rates: the pre-run
// lasts as long at every rate, so the start looks as it does at the design
// rate. The output stays below 1 % of the input from the first sample on;
// only Wf, whose band starts at 0.08 Hz, still carries 13 % of a constant
// at its first sample after its pre-run of 6 s, at every rate alike. With a
// pre-run of a fixed count of samples, Wd swung to 8 % at sample 0 at
// 4096 1/s.
TEST(WeightFilter, ConstantInputStartsAsAtTheDesignRate)
{
    const double rates[] = {1024.0, 2048.0, DesignRate, 4096.0, DesignRateWh, 8192.0, 16384.0};
    // Row 10 ("Geo") raises the low frequencies and has no high-pass; it
    // only ever runs after a row that has one.
    const uint8_t rows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12};
    const double level = 10.0;
    // Long enough that no pre-run is cut to n - 1.
    auto constant = [level](double fs) {
        return std::vector<double>(static_cast<std::size_t>(4.0 * 16410.0 * fs / DesignRate), level);
    };
    for (uint8_t row : rows) {
        const double design = FilterDesignRate(row);
        const double first = weigh(constant(design), row, design)[0];
        for (double fs : rates) {
            SCOPED_TRACE(FilterCoeffTable[row].name + " at " + std::to_string(fs) + " 1/s");
            const std::vector<double> y = weigh(constant(fs), row, fs);
            EXPECT_NEAR(y[0], first, 0.001 * level);
            if (row == FilterRowWf)
                continue;
            double largest = 0.0;
            std::size_t at = 0;
            for (std::size_t i = 0; i < y.size(); ++i)
                if (std::fabs(y[i]) > largest) {
                    largest = std::fabs(y[i]);
                    at = i;
                }
            EXPECT_LT(largest, 0.01 * level) << "at sample " << at;
        }
    }
}

// The pre-run reads samples L..1: a change to sample L changes the first
// output, a change to sample L+1 only the outputs from L+1 on. L is 8205
// samples (16410 for Wf) at the rate the row is designed for, and lasts as
// long at any other rate: 3.0003 s for the rows designed at 2734.718 1/s,
// 1.2858 s for Wh (designed at 6381.44 1/s).
TEST(WeightFilter, PreRunLength)
{
    struct Case {
        uint8_t row;
        double fs;
        int n, length;
    } cases[] = {{3, DesignRate, 30000, 8205},   {5, DesignRate, 30000, 16410},
                 {3, DesignRate, 5000, 4999},    {5, DesignRate, 16410, 16409},
                 {9, DesignRateWh, 30000, 8205}, {9, DesignRate, 30000, 3516},
                 {3, 4096.0, 30000, 12289},      {5, 4096.0, 30000, 24579},
                 {3, 1024.0, 30000, 3072},       {3, 4096.0, 12000, 11999}};
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " fs " + std::to_string(c.fs) + " n " +
                     std::to_string(c.n));
        const std::vector<double> x = noise(c.n, 7);
        const std::vector<double> y = weigh(x, c.row, c.fs);
        std::vector<double> x1 = x;
        x1[c.length] += 1.0;
        EXPECT_NE(weigh(x1, c.row, c.fs)[0], y[0]);
        if (c.length + 1 < c.n) {
            std::vector<double> x2 = x;
            x2[c.length + 1] += 1.0;
            const std::vector<double> y2 = weigh(x2, c.row, c.fs);
            EXPECT_TRUE(std::equal(y.begin(), y.begin() + c.length + 1, y2.begin()));
        }
    }
}

TEST(WeightFilter, PassThroughAndRefusedRows)
{
    const std::vector<double> x = noise(100, 3);
    EXPECT_EQ(weigh(x, 0, DesignRate), x);

    std::vector<double> y(100, 42.0);
    TCalcIIRForm form;
    EXPECT_EQ(form.WeightFilter(x, 100, FilterRowCount, y, DesignRate), -1);
    EXPECT_EQ(y, std::vector<double>(100, 42.0));
    EXPECT_EQ(form.WeightFilter(x, 0, 0, y, DesignRate), 0);
    EXPECT_EQ(form.WeightFilter(x, 0, 3, y, DesignRate), kSigcoreSamplesGtZero);
    EXPECT_EQ(form.WeightFilter(x, 101, 3, y, DesignRate), -1);
    // One sample: no pre-run, the first output is b0 of the cascade times x[0].
    ASSERT_EQ(form.WeightFilter(x, 1, 4, y, DesignRate), 0);
    EXPECT_DOUBLE_EQ(y[0], x[0] * FilterCoeffTable[4].sections[0].b0 * FilterCoeffTable[4].sections[2].b0);
}

TEST(WeightFilter, NonFiniteOutputIsOverflow)
{
    struct Case {
        const char* name;
        double value;
        int at;
    } cases[] = {{"huge input", 1e308, 20000}, {"NaN", std::nan(""), 25000}, {"in pre-run", 1e308, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> x = noise(30000, 5);
        x[c.at] = c.value;
        int rc = 0;
        weigh(x, 2, DesignRate, &rc);
        EXPECT_EQ(rc, -10);
    }
}

TEST(WeightFilter, NoStateCarriesBetweenCalls)
{
    const std::vector<double> x = noise(40000, 11, 0.3);
    for (uint8_t row = 1; row < FilterRowCount; ++row) {
        SCOPED_TRACE(static_cast<int>(row));
        EXPECT_EQ(weigh(x, row, DesignRate), weigh(x, row, DesignRate));
    }
}

// Input and output may be one array.
TEST(WeightFilter, InPlace)
{
    const std::vector<double> x = noise(20000, 13, 0.1);
    const std::vector<double> expected = weigh(x, 7, DesignRate);
    TCalcIIRForm form;
    std::vector<double> b = x;
    ASSERT_EQ(form.WeightFilter(b, 20000, 7, b, DesignRate), 0);
    EXPECT_EQ(b, expected);
}

// One record holding the sections gives the numbers of one pass per
// section, each from the mirrored pre-run of its own input.
TEST(WeightFilter, EqualsSectionBySectionFiltering)
{
    const int n = 30000;
    const std::vector<double> x = noise(n, 29, 0.2);
    for (uint8_t row = 1; row < FilterRowCount; ++row) {
        SCOPED_TRACE(static_cast<int>(row));
        const int length = std::min(PreRunLength(row, FilterDesignRate(row)), n - 1);
        std::vector<double> pre(length);
        for (int j = 0; j < length; ++j)
            pre[j] = x[length - j];
        std::vector<double> y = x;
        for (int s = 0; s < 4; ++s) {
            if (!FilterCoeffTable[row].enabled[s])
                continue;
            IIRCascadeRecord* rec = AllocIIRFilterPtr_(0, 2);
            filterSection(rec, FilterCoeffTable[row].sections[s], pre);
            filterSection(rec, FilterCoeffTable[row].sections[s], y);
            FreeIIRFilterPtr_(rec);
        }
        EXPECT_EQ(weigh(x, row, FilterDesignRate(row)), y);
    }
}

// Block by block gives the numbers of one call, bit for bit.
TEST(WeightingRun, BlocksEqualOneCall)
{
    const int n = 50000;
    const std::vector<double> x = noise(n, 17, 0.5);
    for (uint8_t row : {1, 5, 9, 11}) {
        for (double fs : {DesignRate, 1000.0, 8192.0}) {
            const std::vector<double> whole = weigh(x, row, fs);
            for (int block : {1, 777, 4096, n}) {
                SCOPED_TRACE("row " + std::to_string(row) + " fs " + std::to_string(fs) +
                             " block " + std::to_string(block));
                TWeightingRun run;
                const int head = std::min(n, PreRunLength(row, fs) + 1);
                ASSERT_EQ(run.Begin(row, fs, x.data(), head, n), 0);
                std::vector<double> y(n);
                for (int i = 0; i < n; i += block) {
                    const int m = std::min(block, n - i);
                    ASSERT_EQ(run.Process(x.data() + i, m, y.data() + i), 0);
                }
                EXPECT_EQ(y, whole);
            }
        }
    }
}

TEST(WeightingRun, RefusesShortHeadAndUnbegunRun)
{
    const std::vector<double> x = noise(20000, 19);
    TWeightingRun run;
    std::vector<double> y(10);
    EXPECT_EQ(run.Process(x.data(), 10, y.data()), -1);
    EXPECT_EQ(run.Begin(3, DesignRate, x.data(), 8205, 20000), -1);
    EXPECT_EQ(run.Process(x.data(), 10, y.data()), -1);
    EXPECT_EQ(run.Begin(3, DesignRate, x.data(), 8206, 20000), 0);
    EXPECT_EQ(run.Process(x.data(), 10, y.data()), 0);
}

} // namespace
} // namespace kel
