/*
 * Checks the spectrum entry points: the single-sided auto power spectrum and its frequency step,
 * the two-sided power spectrum and the cross spectrum, and SpectrumUnitConversion_, which converts
 * values and rewrites the unit text. Expected values are worked by hand or come from exact
 * identities, and sentinel values show which output slots are left untouched.
 */
#include "sigcore/sigcore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Vec = std::vector<double>;

TEST(SigcoreAutoPowerSpectrum, ConstantPutsAllPowerAtZero)
{
    const Vec x(8, 1.0);
    Vec s(4, -1.0);
    double df = 0.0;
    ASSERT_EQ(AutoPowerSpectrum_(x.data(), 8, 0.5, s.data(), &df), 0);
    EXPECT_EQ(s, (Vec{1, 0, 0, 0}));
    EXPECT_EQ(df, 0.25);
}

TEST(SigcoreAutoPowerSpectrum, BinCentredSineShowsItsMeanSquare)
{
    // A sine of amplitude A at a bin centre has mean square A^2/2, which the
    // single-sided spectrum puts into that one line. Nyquist is not output.
    const int n = 256;
    const double amplitude = 3.0;
    for (int bin : {1, 17, 127}) {
        SCOPED_TRACE(bin);
        Vec x(n);
        for (int i = 0; i < n; ++i)
            x[i] = amplitude * std::sin(2 * M_PI * bin * i / n + 0.3);
        const Vec original = x;
        Vec s(n / 2 + 1, -7.0);
        double df = 0.0;
        // The input must come back unchanged, and df = 1 / (256 * 1e-3).
        ASSERT_EQ(AutoPowerSpectrum_(x.data(), n, 1e-3, s.data(), &df), 0);
        EXPECT_EQ(x, original);
        EXPECT_DOUBLE_EQ(df, 1.0 / (n * 1e-3));
        for (int k = 0; k < n / 2; ++k)
            EXPECT_NEAR(s[k], k == bin ? amplitude * amplitude / 2 : 0.0, 1e-12) << "k=" << k;
        EXPECT_EQ(s[n / 2], -7.0) << "only n/2 values are written";
    }
}

TEST(SigcoreAutoPowerSpectrum, SumOfLinesIsTheMeanSquareWithoutNyquist)
{
    // Parseval: sum of P[k] over all k is the mean square; with no Nyquist
    // content the single-sided lines add up to it.
    const int n = 64;
    Vec x(n);
    for (int i = 0; i < n; ++i)
        x[i] = std::cos(0.37 * i) + 0.1 * i - 2.0 * std::sin(1.1 * i);
    Vec y = x, dummy(n);
    // Remove the Nyquist component so the identity holds exactly.
    ASSERT_EQ(ReFFT_(y.data(), dummy.data(), n), 0);
    const double nyquist = y[n / 2] / n;
    for (int i = 0; i < n; ++i)
        x[i] -= nyquist * ((i % 2) ? -1.0 : 1.0);
    double meanSquare = 0;
    for (double v : x)
        meanSquare += v * v / n;
    Vec s(n / 2);
    double df = 0;
    ASSERT_EQ(AutoPowerSpectrum_(x.data(), n, 1.0, s.data(), &df), 0);
    double total = 0;
    for (double v : s)
        total += v;
    EXPECT_NEAR(total, meanSquare, 1e-12 * meanSquare);
}

TEST(SigcoreSpectrum, TwoSidedPowerAndCrossSpectrumAgree)
{
    const int n = 32;
    Vec x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = std::cos(2 * M_PI * 3 * i / n);
        y[i] = std::sin(2 * M_PI * 3 * i / n);
    }
    Vec p = x;
    // Spectrum_ works in place and returns all n two-sided values. A cosine at bin 3 has X[3] =
    // X[29] = n/2, so |X|^2 / n^2 = 0.25.
    ASSERT_EQ(Spectrum_(p.data(), n), 0);
    for (int k = 0; k < n; ++k)
        EXPECT_NEAR(p[k], (k == 3 || k == n - 3) ? 0.25 : 0.0, 1e-15);

    // conj(X) Y at bin 3: X = n/2, Y = -j n/2, so conj(X) Y / n^2 = -j/4.
    Vec re(n), im(n);
    ASSERT_EQ(CrossSpectrum_(x.data(), y.data(), n, re.data(), im.data()), 0);
    EXPECT_NEAR(re[3], 0.0, 1e-15);
    EXPECT_NEAR(im[3], -0.25, 1e-15);
    EXPECT_NEAR(im[n - 3], 0.25, 1e-15);
    // The cross spectrum of a signal with itself must equal its power spectrum, with zero
    // imaginary part.
    ASSERT_EQ(CrossSpectrum_(x.data(), x.data(), n, re.data(), im.data()), 0);
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(re[k], p[k], 1e-15);
        EXPECT_NEAR(im[k], 0.0, 1e-15);
    }
}

// One call's arguments with its expected values and unit text. In the table, "peak per hertz
// squared" traces as: squares 1, 1; divided by df 0.25 gives 4, 4; doubled from index 1 gives 4,
// 8.
struct UnitCase {
    const char* name;
    Vec s;
    int type, scaling, display;
    double df;
    WindowFactors factors;
    const char* unitIn;
    Vec expected;
    const char* unitOut;
};

// Expected values worked by hand from the conversion steps: square (type 1),
// per hertz, peak doubling from index 1, then root / dB / dBm.
const UnitCase kUnits[] = {
    {"power to rms", {4, 9}, 0, 0, 0, 1.0, {1, 1}, "g", {2, 3}, "grms"},
    {"amplitude to density", {2, 3}, 1, 0, 6, 0.5, {1, 1}, "", {8, 18}, "rms^2/Hz"},
    {"power squared", {4, 9}, 0, 0, 2, 1.0, {1, 1}, "", {4, 9}, "rms^2"},
    {"decibel only, linear", {-3, 5}, 2, 0, 0, 1.0, {1, 1}, "abc", {-3, 5}, ""},
    {"decibel only, dB", {10, -0.1}, 2, 1, 5, 1.0, {1, 1}, "abc", {20, -20}, "dB"},
    {"power to dB", {100, 0.01}, 0, 1, 0, 1.0, {1, 1}, "x", {20, -20}, "dBxrms"},
    {"dB squared says rms", {100}, 0, 1, 2, 1.0, {1, 1}, "x", {20}, "dBxrms"},
    {"dB peak", {1, 10}, 0, 1, 3, 1.0, {1, 1}, "x", {0, 10 * std::log10(20.0)}, "dBxpk"},
    {"dBm ignores peak", {0.6084, 6.084}, 0, 2, 1, 1.0, {1, 1}, "x", {0, 10}, "dBm"},
    {"linear peak", {4, 8}, 0, 0, 1, 1.0, {1, 1}, "", {2, 4}, "pk"},
    {"peak of one value", {4}, 0, 0, 1, 1.0, {1, 1}, "", {2}, "pk"},
    {"per hertz with window", {3, 12}, 0, 0, 4, 2.0, {1.5, 0.5}, "", {1, 2}, "rms/rtHz"},
    {"peak per hertz squared", {1, 1}, 1, 0, 7, 0.25, {1, 1}, "v", {4, 8}, "vpk^2/Hz"},
    {"peak per hertz root", {1, 1}, 0, 0, 5, 0.25, {1, 1}, "", {2, std::sqrt(8.0)}, "pk/rtHz"},
    {"display above seven", {4}, 0, 0, 8, 1.0, {1, 1}, "u", {2}, "u"},
    {"unknown scaling", {4}, 0, 3, 0, 1.0, {1, 1}, "u", {4}, "urms"},
    {"negative power", {-4}, 0, 0, 0, 1.0, {1, 1}, "", {2}, "rms"},
};

// out has one slot more than n, whose -99 must survive, and unit is large enough for any input
// text with its suffix.
TEST(SigcoreSpectrumUnits, ConvertsValuesAndUnitText)
{
    for (const auto& c : kUnits) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.s.size());
        Vec out(c.s.size() + 1, -99.0);
        char unit[64];
        // unit is reset to the case's input text before each call, because the call rewrites it.
        std::strcpy(unit, c.unitIn);
        ASSERT_EQ(SpectrumUnitConversion_(c.s.data(), n, c.type, c.scaling, c.display, c.df,
                                          c.factors, out.data(), unit),
                  0);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-12) << "i=" << i;
        EXPECT_EQ(out[n], -99.0);
        EXPECT_STREQ(unit, c.unitOut);

        // The same in place.
        Vec inPlace = c.s;
        std::strcpy(unit, c.unitIn);
        // Input and output may be the same buffer.
        ASSERT_EQ(SpectrumUnitConversion_(inPlace.data(), n, c.type, c.scaling, c.display, c.df,
                                          c.factors, inPlace.data(), unit),
                  0);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(inPlace[i], c.expected[i], 1e-12) << "i=" << i;
    }
}

TEST(SigcoreSpectrumUnits, UnitTextForEveryDisplayValue)
{
    // Linear and dB suffixes by display value; dB shows no "^2" because a
    // level in dB is the same for power and amplitude.
    const char* const linear[] = {"rms", "pk", "rms^2", "pk^2", "rms/rtHz", "pk/rtHz",
                                  "rms^2/Hz", "pk^2/Hz", ""};
    const char* const decibel[] = {"rms", "pk", "rms", "pk", "rms/rtHz", "pk/rtHz",
                                   "rms^2/Hz", "pk^2/Hz", ""};
    for (int display = 0; display <= 8; ++display) {
        SCOPED_TRACE(display);
        const double s[] = {1.0, 1.0};
        double out[2];
        char unit[32] = "V";
        // Scaling 0 appends the linear suffix for the display value. Scaling 1 adds the "dB"
        // prefix and uses the decibel suffix, and display 8 adds no suffix at all.
        ASSERT_EQ(SpectrumUnitConversion_(s, 2, 0, 0, display, 1.0, WindowFactors{1, 1}, out, unit), 0);
        EXPECT_EQ(std::string(unit), std::string("V") + linear[display]);
        std::strcpy(unit, "V");
        ASSERT_EQ(SpectrumUnitConversion_(s, 2, 0, 1, display, 1.0, WindowFactors{1, 1}, out, unit), 0);
        EXPECT_EQ(std::string(unit), std::string("dBV") + decibel[display]);
    }
}

TEST(SigcoreSpectrumUnits, EmptyInputChangesNothing)
{
    const double s[] = {4.0};
    double out = 5.0;
    char unit[16] = "keep";
    // An empty input returns -20003 and leaves both out and the unit text as they were.
    EXPECT_EQ(SpectrumUnitConversion_(s, 0, 0, 0, 0, 1.0, WindowFactors{1, 1}, &out, unit), -20003);
    EXPECT_EQ(out, 5.0);
    EXPECT_STREQ(unit, "keep");
}

TEST(SigcoreSpectrumUnits, LongestSuffixFitsTenMoreCharacters)
{
    // The caller's buffer holds its text plus 10 characters and the zero.
    const double s[] = {1.0};
    double out = 0;
    // The buffer holds 16 bytes. "dB" (2) plus "rms^2/Hz" (8) grows "abcd" to 14 characters plus
    // the zero, so only the last byte keeps its '#'.
    char unit[4 + 10 + 1 + 1];
    std::memset(unit, '#', sizeof unit);
    std::strcpy(unit, "abcd");
    ASSERT_EQ(SpectrumUnitConversion_(s, 1, 0, 1, 6, 1.0, WindowFactors{1, 1}, &out, unit), 0);
    EXPECT_STREQ(unit, "dBabcdrms^2/Hz");
    EXPECT_EQ(unit[sizeof unit - 1], '#');
}

} // namespace
