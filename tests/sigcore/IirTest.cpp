/*
 * Checks the IIR cascade records end to end: how allocation sizes and lays out one block, how a
 * section-by-section run compares with a plain difference equation, how state carries across calls
 * and is cleared by a reset, how inconsistent records are refused, how sections multiply out to
 * direct-form coefficients, and how the inverse Chebyshev designs compare with their magnitude
 * formula. Every record is held in a Record, so it is freed on every exit path, including a failed
 * ASSERT. The calls run in order: allocate, fill the coefficients with setSection or a design
 * call, then filter. ResetIIRFilter_ only raises ResetPending, and the next filtering call applies
 * it.
 */
#include "sigcore/sigcore.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <memory>
#include <random>
#include <vector>

namespace {

using Vec = std::vector<double>;

// Deleter that hands the pointer back to FreeIIRFilterPtr_; a Record never frees the block any
// other way.
struct FreeRecord {
    void operator()(IIRCascadeRecord* f) const { FreeIIRFilterPtr_(f); }
};
using Record = std::unique_ptr<IIRCascadeRecord, FreeRecord>;

// A refused type or order yields a null Record, which is why callers assert it is non-null before
// use.
Record alloc(int type, int order)
{
    return Record(AllocIIRFilterPtr_(type, order));
}

// a and b are the expected CoefACount and CoefBCount, and StateCount is expected to equal a.
// Example: type 2, order 3 gives 2 sections of k = 4, so a = 2 * 4 = 8 and b = 2 * (4 + 1) = 10.
struct AllocCase {
    int type, order;
    int a, b;
};

// Sections = (order + 1) div 2; k = 2 for types 0, 1, else 4.
const AllocCase kAlloc[] = {
    {0, 1, 2, 3}, {0, 2, 2, 3}, {1, 3, 4, 6}, {1, 8, 8, 12},
    {2, 1, 4, 5}, {2, 3, 8, 10}, {3, 4, 8, 10}, {3, 5, 12, 15},
};

TEST(SigcoreIirRecord, AllocationCountsAndOneContiguousBlock)
{
    for (const auto& c : kAlloc) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " order " << c.order);
        Record f = alloc(c.type, c.order);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->FilterType, c.type);
        EXPECT_EQ(f->FilterOrder, c.order);
        EXPECT_EQ(f->ResetPending, 0);
        EXPECT_EQ(f->CoefACount, c.a);
        EXPECT_EQ(f->CoefBCount, c.b);
        EXPECT_EQ(f->StateCount, c.a);
        // The arrays follow the record and each other without gaps.
        const char* base = reinterpret_cast<const char*>(f.get());
        // CoefA starts right after the record itself, so the record and its three arrays share one
        // allocation in the order CoefA, CoefB, State.
        EXPECT_EQ(reinterpret_cast<const char*>(f->CoefA), base + sizeof(IIRCascadeRecord));
        EXPECT_EQ(f->CoefB, f->CoefA + c.a);
        EXPECT_EQ(f->State, f->CoefB + c.b);
        // A new record starts with all coefficients and all state at zero.
        for (int i = 0; i < c.a; ++i) {
            EXPECT_EQ(f->State[i], 0.0);
            EXPECT_EQ(f->CoefA[i], 0.0);
        }
        for (int i = 0; i < c.b; ++i)
            EXPECT_EQ(f->CoefB[i], 0.0);
    }
}

// The four leading ints sit at fixed 4-byte steps with CoefA right after them. Past CoefA only the
// relative order is checked, not exact offsets.
TEST(SigcoreIirRecord, FieldOrderWithNaturalAlignment)
{
    EXPECT_EQ(offsetof(IIRCascadeRecord, FilterType), 0u);
    EXPECT_EQ(offsetof(IIRCascadeRecord, FilterOrder), 4u);
    EXPECT_EQ(offsetof(IIRCascadeRecord, ResetPending), 8u);
    EXPECT_EQ(offsetof(IIRCascadeRecord, CoefACount), 12u);
    EXPECT_EQ(offsetof(IIRCascadeRecord, CoefA), 16u);
    EXPECT_LT(offsetof(IIRCascadeRecord, CoefA), offsetof(IIRCascadeRecord, CoefBCount));
    EXPECT_LT(offsetof(IIRCascadeRecord, CoefBCount), offsetof(IIRCascadeRecord, CoefB));
    EXPECT_LT(offsetof(IIRCascadeRecord, CoefB), offsetof(IIRCascadeRecord, StateCount));
    EXPECT_LT(offsetof(IIRCascadeRecord, StateCount), offsetof(IIRCascadeRecord, State));
}

TEST(SigcoreIirRecord, RefusesBadTypeOrOrder)
{
    // These cases cover order zero, a negative order, types just outside 0..3, and the largest int
    // order, which must be refused rather than allocated.
    const int bad[][2] = {{0, 0}, {0, -3}, {4, 2}, {-1, 2}, {0, 2147483647}};
    for (const auto& b : bad) {
        SCOPED_TRACE(testing::Message() << "type " << b[0] << " order " << b[1]);
        EXPECT_EQ(AllocIIRFilterPtr_(b[0], b[1]), nullptr);
    }
    // Freeing a null pointer must be accepted.
    FreeIIRFilterPtr_(nullptr);
}

// One section of k = 2: a = {a1, a2}, b = {b0, b1, b2}.
void setSection(IIRCascadeRecord& f, int j, double a1, double a2, double b0, double b1, double b2)
{
    f.CoefA[2 * j] = a1;
    f.CoefA[2 * j + 1] = a2;
    f.CoefB[3 * j] = b0;
    f.CoefB[3 * j + 1] = b1;
    f.CoefB[3 * j + 2] = b2;
}

TEST(SigcoreIirFiltering, PassThroughAndIntegrator)
{
    Record f = alloc(0, 2);
    const Vec x = {1.0, 2.0, -0.5, 4.0, 0.25};
    Vec y(x.size());
    // With b0 = 1 and no feedback the section copies its input exactly.
    setSection(*f, 0, 0, 0, 1, 0, 0);
    ASSERT_EQ(IIRCascadeFiltering_(x.data(), 5, f.get(), y.data()), 0);
    EXPECT_EQ(y, x);

    // The reset keeps the pass-through state from feeding into the next run. a1 = -1 gives y[t] =
    // x[t] + y[t-1], a running sum: 1, 3, 2.5, 6.5, 6.75.
    ResetIIRFilter_(f.get());
    setSection(*f, 0, -1, 0, 1, 0, 0);
    ASSERT_EQ(IIRCascadeFiltering_(x.data(), 5, f.get(), y.data()), 0);
    EXPECT_EQ(y, (Vec{1.0, 3.0, 2.5, 6.5, 6.75}));
}

// Independent oracle: the difference equation of the direct form I,
// y[t] = sum b_m x[t-m] - sum a_m y[t-m], section after section.
Vec differenceEquation(const Vec& x, const std::vector<std::array<double, 5>>& sections)
{
    // Each entry s is {a1, a2, b0, b1, b2}. Each section's output is the next section's input,
    // terms before t = 0 count as zero, and sums use long double.
    Vec v = x;
    for (const auto& s : sections) {
        Vec out(v.size());
        for (std::size_t t = 0; t < v.size(); ++t) {
            long double acc = s[2] * v[t];
            if (t >= 1)
                acc += s[3] * v[t - 1] - s[0] * out[t - 1];
            if (t >= 2)
                acc += s[4] * v[t - 2] - s[1] * out[t - 2];
            out[t] = static_cast<double>(acc);
        }
        v = out;
    }
    return v;
}

// Four second-order sections of a stable filter (poles at radius 0.9 and
// 0.7, zeros on the unit circle).
const std::vector<std::array<double, 5>> kSections = {
    {-1.8 * std::cos(0.3), 0.81, 0.2, -0.3, 0.2},
    {-1.4 * std::cos(1.2), 0.49, 1.0, 2.0, 1.0},
    {-0.5, 0.06, 0.7, 0.1, -0.2},
    {0.3, 0.2, 1.0, -2.0, 1.0},
};

// Type 0 with order 8 gives (8 + 1) / 2 = 4 sections of k = 2, one for each entry of kSections.
Record fourSections()
{
    Record f = alloc(0, 8);
    for (int j = 0; j < 4; ++j) {
        const auto& s = kSections[static_cast<std::size_t>(j)];
        setSection(*f, j, s[0], s[1], s[2], s[3], s[4]);
    }
    return f;
}

// The fixed seed makes every call with the same n return the same samples, so two records can be
// fed identical input.
Vec noise(int n)
{
    std::mt19937 gen(42);
    std::normal_distribution<double> dist;
    Vec x(static_cast<std::size_t>(n));
    for (double& v : x)
        v = dist(gen);
    return x;
}

TEST(SigcoreIirFiltering, CascadeMatchesDifferenceEquation)
{
    const Vec x = noise(1000);
    Record f = fourSections();
    Vec y(x.size());
    // The tolerance is relative to the size of the expected value, plus an absolute floor.
    ASSERT_EQ(IIRCascadeFiltering_(x.data(), 1000, f.get(), y.data()), 0);
    const Vec expected = differenceEquation(x, kSections);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], expected[i], 1e-9 * (1.0 + std::fabs(expected[i]))) << "i=" << i;
}

TEST(SigcoreIirFiltering, BlocksGiveTheSameOutputAsOneCall)
{
    const Vec x = noise(1000);
    Record whole = fourSections();
    Vec y1(1000);
    ASSERT_EQ(IIRCascadeFiltering_(x.data(), 1000, whole.get(), y1.data()), 0);

    Record parts = fourSections();
    // Filtering in place in two blocks of 400 and 600 must match one call bit for bit, which holds
    // only if the state carries over exactly between calls.
    Vec y2 = x; // in place
    ASSERT_EQ(IIRCascadeFiltering_(y2.data(), 400, parts.get(), y2.data()), 0);
    ASSERT_EQ(IIRCascadeFiltering_(y2.data() + 400, 600, parts.get(), y2.data() + 400), 0);
    EXPECT_EQ(y1, y2); // bit for bit

    // After a reset the next call starts from zero state: it gives what a
    // fresh record gives for those samples.
    ResetIIRFilter_(parts.get());
    // The reset only marks the record; State is cleared by the next filtering call, which also
    // clears the flag.
    EXPECT_EQ(parts->ResetPending, 1);
    Vec y3(600);
    ASSERT_EQ(IIRCascadeFiltering_(x.data() + 400, 600, parts.get(), y3.data()), 0);
    EXPECT_EQ(parts->ResetPending, 0);
    Record fresh = fourSections();
    Vec y4(600);
    ASSERT_EQ(IIRCascadeFiltering_(x.data() + 400, 600, fresh.get(), y4.data()), 0);
    EXPECT_EQ(y3, y4);
}

TEST(SigcoreIirFiltering, SectionsRunInTurn)
{
    // A record of six sections gives bit for bit what two records of three
    // give in series, and the same for every section count.
    const Vec x = noise(300);
    // kSections is reused cyclically, so six sections are entries 0..3 followed by 0..1. The
    // expected output comes from running one-section records in place, one after another.
    for (int sections = 1; sections <= 6; ++sections) {
        SCOPED_TRACE(sections);
        Record all = alloc(1, 2 * sections);
        Vec expected = x;
        for (int j = 0; j < sections; ++j) {
            const auto& c = kSections[static_cast<std::size_t>(j % 4)];
            setSection(*all, j, c[0], c[1], c[2], c[3], c[4]);
            Record one = alloc(0, 2);
            setSection(*one, 0, c[0], c[1], c[2], c[3], c[4]);
            ASSERT_EQ(IIRCascadeFiltering_(expected.data(), 300, one.get(), expected.data()), 0);
        }
        Vec y(300);
        ASSERT_EQ(IIRCascadeFiltering_(x.data(), 300, all.get(), y.data()), 0);
        EXPECT_EQ(y, expected);
    }
}

// The empty call returns -20003 and writes no output, yet it still applies the pending reset,
// zeroing State.
TEST(SigcoreIirFiltering, PendingResetIsAppliedByAnEmptyCall)
{
    Record f = fourSections();
    const Vec x = noise(50);
    Vec y(50);
    ASSERT_EQ(IIRCascadeFiltering_(x.data(), 50, f.get(), y.data()), 0);
    ResetIIRFilter_(f.get());
    double untouched = 77.0;
    EXPECT_EQ(IIRCascadeFiltering_(x.data(), 0, f.get(), &untouched), -20003);
    EXPECT_EQ(untouched, 77.0);
    EXPECT_EQ(f->ResetPending, 0);
    for (int i = 0; i < f->StateCount; ++i)
        EXPECT_EQ(f->State[i], 0.0);
}

// Each spoil makes the counts or the order disagree with the record's actual layout. The call must
// return -20066 without writing output, clearing ResetPending or touching State.
TEST(SigcoreIirFiltering, InconsistentRecordIsRefusedUntouched)
{
    struct Case {
        const char* name;
        void (*spoil)(IIRCascadeRecord&);
    };
    const Case cases[] = {
        {"CoefBCount", [](IIRCascadeRecord& f) { f.CoefBCount += 1; }},
        {"CoefACount", [](IIRCascadeRecord& f) { f.CoefACount = 6; }},
        {"StateCount", [](IIRCascadeRecord& f) { f.StateCount -= 1; }},
        {"order without section", [](IIRCascadeRecord& f) { f.FilterOrder = 0; }},
        {"order of other sections", [](IIRCascadeRecord& f) { f.FilterOrder = 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Record f = fourSections();
        const Vec x = noise(20);
        Vec y(20, 5.0);
        ASSERT_EQ(IIRCascadeFiltering_(x.data(), 20, f.get(), y.data()), 0);
        // State is captured after a real run, so it is non-zero; 8 values is the StateCount of
        // four k = 2 sections.
        const Vec state(f->State, f->State + 8);
        ResetIIRFilter_(f.get());
        c.spoil(*f);
        Vec z(20, 5.0);
        EXPECT_EQ(IIRCascadeFiltering_(x.data(), 20, f.get(), z.data()), -20066);
        EXPECT_EQ(z, Vec(20, 5.0));
        EXPECT_EQ(f->ResetPending, 1);
        EXPECT_EQ(Vec(f->State, f->State + 8), state);
    }
}

// With a = {0, 0, 0, -0.5}, y[t] = x[t] + 0.5 y[t-4]. Traced from the impulse: y[0] = 1, y[4] =
// 0.5, y[8] = 0.25, y[12] = 0.125, and zero elsewhere.
TEST(SigcoreIirFiltering, FourDelaySections)
{
    // k = 4 section y[t] = x[t] + 0.5 y[t-4] (a4 = -0.5): the impulse
    // response is 1 at multiples of 4, halving each time.
    Record f = alloc(2, 1);
    // Type 2 with order 1 gives one section of k = 4, so CoefA[3] is a4 and CoefB[0] is b0.
    f->CoefB[0] = 1.0;
    f->CoefA[3] = -0.5;
    Vec x(13, 0.0);
    x[0] = 1.0;
    Vec y(13);
    ASSERT_EQ(IIRCascadeFiltering_(x.data(), 13, f.get(), y.data()), 0);
    for (int t = 0; t < 13; ++t)
        EXPECT_EQ(y[t], t % 4 == 0 ? std::pow(0.5, t / 4) : 0.0) << "t=" << t;
}

TEST(SigcoreIirRecord, CascadeToDirectMultipliesSectionsOut)
{
    Record f = alloc(0, 4);
    setSection(*f, 0, 0.5, 0.0, 1.0, 1.0, 0.0);   // (1 + z^-1)/(1 + 0.5 z^-1)
    setSection(*f, 1, -0.25, 0.0, 2.0, 0.0, 0.0); // 2/(1 - 0.25 z^-1)
    Vec a(6, 9.0), b(6, 9.0);
    // Both outputs hold sections * k + 1 = 5 coefficients, with a including its leading 1; the
    // sixth slot keeps its 9.0.
    ASSERT_EQ(CascadeToDirectCoef_(f.get(), a.data(), 6, b.data(), 6), 0);
    // (1 + 0.5 z)(1 - 0.25 z) = 1 + 0.25 z - 0.125 z^2; (1 + z) 2 = 2 + 2 z.
    EXPECT_EQ(a, (Vec{1.0, 0.25, -0.125, 0.0, 0.0, 9.0}));
    EXPECT_EQ(b, (Vec{2.0, 2.0, 0.0, 0.0, 0.0, 9.0}));
    // An a buffer shorter than the 5 coefficients is refused with -20008.
    EXPECT_EQ(CascadeToDirectCoef_(f.get(), a.data(), 4, b.data(), 6), -20008);
}

// Computes H(e^{jw}) as the product of the section ratios. k is recovered as CoefACount /
// sections. The numerator is the sum of b_m z^-m for m = 0..k, with b_m at CoefB[j(k+1)+m], and
// the denominator is 1 plus the sum of a_m z^-m, with a_m at CoefA[jk+m-1].
std::complex<double> cascadeResponse(const IIRCascadeRecord& f, double omega)
{
    const int sections = (f.FilterOrder + 1) / 2;
    const int k = f.CoefACount / sections;
    const std::complex<double> zInv = std::polar(1.0, -omega);
    std::complex<double> h = 1.0;
    for (int j = 0; j < sections; ++j) {
        std::complex<double> num = 0, den = 1, p = 1;
        for (int m = 0; m <= k; ++m) {
            num += f.CoefB[j * (k + 1) + m] * p;
            if (m > 0)
                den += f.CoefA[j * k + m - 1] * p;
            p *= zInv;
        }
        h *= num / den;
    }
    return h;
}

// Chebyshev polynomial T_N(v) for any real v.
double chebyshev(int order, double v)
{
    if (std::fabs(v) <= 1.0)
        return std::cos(order * std::acos(v));
    const double t = std::cosh(order * std::acosh(std::fabs(v)));
    return (v < 0 && order % 2) ? -t : t;
}

// At freq = edge, w = 1 and T_N(1) = 1, so |H|^2 = e^2 / (1 + e^2) = 10^(-40/10) and |H| = 0.01.
// Type 1 uses the reciprocal of the warped ratio.
TEST(SigcoreIirDesign, InverseChebyshevMatchesItsMagnitudeFormula)
{
    // |H|^2 = e^2 T_N^2(1/W) / (1 + e^2 T_N^2(1/W)), e^2 = 1/(10^(A/10) - 1),
    // W = warped frequency relative to the warped edge: the textbook form
    // of the type II response, evaluated here on the bilinear frequency axis.
    const double fs = 1000.0, edge = 100.0, att = 40.0;
    for (int order : {1, 2, 3, 4, 5}) {
        for (int type : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "order " << order << " type " << type);
            Record f = alloc(type, order);
            ASSERT_EQ(InvCh_CascadeCoef_(fs, edge, 0.0, att, f.get()), 0);
            const double e2 = 1.0 / (std::pow(10.0, att / 10.0) - 1.0);
            for (double freq : {5.0, 40.0, 80.0, 99.0, 100.0, 130.0, 250.0, 450.0}) {
                double w = std::tan(M_PI * freq / fs) / std::tan(M_PI * edge / fs);
                if (type == 1)
                    w = 1.0 / w;
                const double t2 = std::pow(chebyshev(order, 1.0 / w), 2);
                const double expected = std::sqrt(e2 * t2 / (1.0 + e2 * t2));
                EXPECT_NEAR(std::abs(cascadeResponse(*f, 2 * M_PI * freq / fs)), expected, 1e-9)
                    << "f=" << freq;
            }
        }
    }
}

// The band-pass gain must be 1 at the centre, which is the geometric mean of the edges on the
// tan-warped axis. At both edges it must equal stopGain = 10^(-30/20), about 0.0316; the band-stop
// gain must be 1 at DC.
TEST(SigcoreIirDesign, BandFiltersHaveUnitGainAndStopEdges)
{
    const double fs = 1000.0, low = 100.0, high = 200.0, att = 30.0;
    const double stopGain = std::pow(10.0, -att / 20.0);
    for (int order : {2, 3, 4}) {
        SCOPED_TRACE(order);
        Record bp = alloc(2, order);
        ASSERT_EQ(InvCh_CascadeCoef_(fs, low, high, att, bp.get()), 0);
        const double centre = fs / M_PI *
                              std::atan(std::sqrt(std::tan(M_PI * low / fs) * std::tan(M_PI * high / fs)));
        EXPECT_NEAR(std::abs(cascadeResponse(*bp, 2 * M_PI * centre / fs)), 1.0, 1e-9);
        EXPECT_NEAR(std::abs(cascadeResponse(*bp, 2 * M_PI * low / fs)), stopGain, 1e-9);
        EXPECT_NEAR(std::abs(cascadeResponse(*bp, 2 * M_PI * high / fs)), stopGain, 1e-9);

        Record bs = alloc(3, order);
        ASSERT_EQ(InvCh_CascadeCoef_(fs, low, high, att, bs.get()), 0);
        EXPECT_NEAR(std::abs(cascadeResponse(*bs, 0.0)), 1.0, 1e-9);
        EXPECT_NEAR(std::abs(cascadeResponse(*bs, 2 * M_PI * low / fs)), stopGain, 1e-9);
        EXPECT_NEAR(std::abs(cascadeResponse(*bs, 2 * M_PI * high / fs)), stopGain, 1e-9);
    }
}

TEST(SigcoreIirDesign, RefusesBadBandEdges)
{
    struct Case {
        const char* name;
        int type;
        double fs, low, high, att;
        int code;
    };
    const Case cases[] = {
        {"fs zero", 0, 0.0, 10.0, 0.0, 40.0, -20031},
        {"attenuation zero", 0, 1000.0, 10.0, 0.0, 0.0, -20025},
        {"edge at Nyquist", 0, 1000.0, 500.0, 0.0, 40.0, -20020},
        {"edge negative", 1, 1000.0, -1.0, 0.0, 40.0, -20020},
        {"upper edge beyond Nyquist", 2, 1000.0, 100.0, 600.0, 40.0, -20020},
        {"band reversed", 3, 1000.0, 200.0, 100.0, 40.0, -20023},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Record f = alloc(c.type, 2);
        EXPECT_EQ(InvCh_CascadeCoef_(c.fs, c.low, c.high, c.att, f.get()), c.code);
    }
    Record f = alloc(0, 2);
    // The record was allocated with k = 2 counts, so changing its type to 2 makes the design
    // refuse it with -20066, the same code filtering gives for an inconsistent record.
    f->FilterType = 2; // k = 2 record cannot hold a band design
    EXPECT_EQ(InvCh_CascadeCoef_(1000.0, 100.0, 200.0, 40.0, f.get()), -20066);
}

} // namespace
