/*
 * Tests the sigcore one-dimensional array routines with GoogleTest, mostly as tables of cases
 * looped under SCOPED_TRACE so a failure names its case. Each call is checked for a 0 status on
 * success or -20003 when the count is zero or negative. The checks cover tie rules for maximum and
 * minimum, in-place element-wise operations, left-to-right reductions, mapping onto -1..1, and
 * sine-wave phase carried between calls.
 */
#include "sigcore/sigcore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Expected maximum and minimum values with their indices for the input x.
struct MaxMinCase {
    const char* name;
    std::vector<double> x;
    double max;
    int imax;
    double min;
    int imin;
};

// Hand-worked: one pass, strictly greater / strictly smaller, ties keep the
// first, and a new maximum is not tested against the minimum.
const MaxMinCase kMaxMin[] = {
    {"ties keep first", {3, 1, 3, 1}, 3, 0, 1, 1},
    {"single", {-2}, -2, 0, -2, 0},
    {"falling", {5, 4, 3, 2}, 5, 0, 2, 3},
    {"rising", {1, 2, 3}, 3, 2, 1, 0},
    {"equal magnitudes", {0, -4, 4, -4}, 4, 2, -4, 1},
    {"all equal", {7, 7, 7}, 7, 0, 7, 0},
};

TEST(SigcoreArrays, MaxMinTieRules)
{
    for (const auto& c : kMaxMin) {
        SCOPED_TRACE(c.name);
        // Sentinel values, so a routine that returns 0 without writing leaves a visible mismatch.
        double max = 0, min = 0;
        int imax = -1, imin = -1;
        // ASSERT leaves the whole test on a bad status, so later cases in the table do not run.
        ASSERT_EQ(MaxMin1D_(c.x.data(), static_cast<int>(c.x.size()), &max, &imax, &min, &imin), 0);
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(imax, c.imax);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(imin, c.imin);
    }
}

TEST(SigcoreArrays, ElementWiseOperationsWorkInPlace)
{
    const std::vector<double> x = {1.5, -2.0, 4.0};
    const std::vector<double> y = {2.0, 0.5, -1.0};
    struct Case {
        const char* name;
        // The lambdas below capture nothing, so they convert to this plain function pointer; a and
        // b are deduced from its parameter types.
        int (*run)(std::vector<double>& a, const std::vector<double>& b);
        std::vector<double> expected;
    };
    // Each case passes a.data() as both input and output, so the routine must handle aliased
    // arrays. Worked values: div gives 1.5/2.0 = 0.75, and linev gives 2*x + 1, e.g. -2.0 gives
    // -3.0.
    const Case cases[] = {
        {"add", [](auto& a, const auto& b) { return Add1D_(a.data(), b.data(), 3, a.data()); }, {3.5, -1.5, 3.0}},
        {"sub", [](auto& a, const auto& b) { return Sub1D_(a.data(), b.data(), 3, a.data()); }, {-0.5, -2.5, 5.0}},
        {"mul", [](auto& a, const auto& b) { return Mul1D_(a.data(), b.data(), 3, a.data()); }, {3.0, -1.0, -4.0}},
        {"div", [](auto& a, const auto& b) { return Div1D_(a.data(), b.data(), 3, a.data()); }, {0.75, -4.0, -4.0}},
        {"linev", [](auto& a, const auto&) { return LinEv1D_(a.data(), 3, 2.0, 1.0, a.data()); }, {4.0, -3.0, 9.0}},
        {"abs", [](auto& a, const auto&) { return Abs1D_(a.data(), 3, a.data()); }, {1.5, 2.0, 4.0}},
        {"copy", [](auto& a, const auto& b) { return Copy1D_(b.data(), 3, a.data()); }, {2.0, 0.5, -1.0}},
        {"set", [](auto& a, const auto&) { return Set1D_(a.data(), 3, 9.0); }, {9.0, 9.0, 9.0}},
        {"clear", [](auto& a, const auto&) { return Clear1D_(a.data(), 3); }, {0.0, 0.0, 0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy of x for each case, so one case's in-place result does not feed the next.
        std::vector<double> a = x;
        ASSERT_EQ(c.run(a, y), 0);
        EXPECT_EQ(a, c.expected);
    }
}

TEST(SigcoreArrays, EmptyOrNegativeCountsWriteNothing)
{
    std::vector<double> a = {1.0, 2.0};
    double out = 42.0;
    int idx = 42;
    for (int n : {0, -1}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Clear1D_(a.data(), n), -20003);
        EXPECT_EQ(Copy1D_(a.data(), n, a.data()), -20003);
        EXPECT_EQ(Add1D_(a.data(), a.data(), n, a.data()), -20003);
        EXPECT_EQ(Mul1D_(a.data(), a.data(), n, a.data()), -20003);
        EXPECT_EQ(LinEv1D_(a.data(), n, 2.0, 1.0, a.data()), -20003);
        EXPECT_EQ(Sum1D_(a.data(), n, &out), -20003);
        // The same out and idx are passed as both the max and the min slots; this only works
        // because nothing may be written.
        EXPECT_EQ(MaxMin1D_(a.data(), n, &out, &idx, &out, &idx), -20003);
        EXPECT_EQ(RMS_(a.data(), n, &out), -20003);
        EXPECT_EQ(Prod1D_(a.data(), n, &out), -20003);
    }
    // Nothing may be written on the error path: the array, out and idx all keep their starting
    // values.
    EXPECT_EQ(a, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(out, 42.0);
    EXPECT_EQ(idx, 42);
}

TEST(SigcoreArrays, ReductionsRunInIndexOrder)
{
    // In index order 1e16 + 1 rounds back to 1e16, so the sum is 0; any
    // other order (pairwise, reversed) gives 1.
    const double x[] = {1e16, 1.0, -1e16};
    // Starts at -1 so that a sum left unwritten cannot pass as 0.
    double sum = -1.0;
    ASSERT_EQ(Sum1D_(x, 3, &sum), 0);
    EXPECT_EQ(sum, 0.0);

    const double y[] = {3.0, 4.0};
    double rms = 0.0, product = 0.0;
    ASSERT_EQ(RMS_(y, 2, &rms), 0);
    // (9 + 16) / 2 = 12.5 before the square root.
    EXPECT_DOUBLE_EQ(rms, std::sqrt(12.5));
    ASSERT_EQ(Prod1D_(y, 2, &product), 0);
    EXPECT_EQ(product, 12.0);
}

// Offset is (max + min) / 2 = 4 and scale is (max - min) / 2 = 2, so y = (x - 4) / 2 gives -1, 1,
// 0.
TEST(SigcoreArrays, ScaleMapsOntoMinusOneToOne)
{
    const double x[] = {2.0, 6.0, 4.0};
    double y[3], offset = 0, scale = 0;
    ASSERT_EQ(Scale1D_(x, 3, y, &offset, &scale), 0);
    EXPECT_EQ(offset, 4.0);
    EXPECT_EQ(scale, 2.0);
    EXPECT_EQ(y[0], -1.0);
    EXPECT_EQ(y[1], 1.0);
    EXPECT_EQ(y[2], 0.0);

    const double flat[] = {5.0, 5.0};
    // Prefilled with 9 to show that a flat input with scale 0 writes zeros rather than dividing.
    double z[2] = {9, 9};
    ASSERT_EQ(Scale1D_(flat, 2, z, &offset, &scale), 0);
    EXPECT_EQ(offset, 5.0);
    EXPECT_EQ(scale, 0.0);
    EXPECT_EQ(z[0], 0.0);
    EXPECT_EQ(z[1], 0.0);
}

TEST(SigcoreArrays, SineWaveContinuesItsPhase)
{
    // Two calls of 5 samples equal one call of 10 (phase carried over).
    double whole[10], first[5], second[5];
    // Phase is in degrees. 10 samples at 0.05 cycles per sample advance half a cycle, which is 180
    // degrees.
    double phaseWhole = 30.0, phaseParts = 30.0;
    ASSERT_EQ(SineWave_(10, 2.0, 0.05, &phaseWhole, whole), 0);
    ASSERT_EQ(SineWave_(5, 2.0, 0.05, &phaseParts, first), 0);
    ASSERT_EQ(SineWave_(5, 2.0, 0.05, &phaseParts, second), 0);
    EXPECT_NEAR(phaseWhole, 30.0 + 360.0 * 0.5, 1e-12);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(first[i], whole[i], 1e-12);
        EXPECT_NEAR(second[i], whole[i + 5], 1e-12);
    }
    EXPECT_NEAR(whole[0], 1.0, 1e-12); // 2 sin 30 degrees
}

} // namespace
