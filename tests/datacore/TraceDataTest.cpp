#include "tddata/TraceData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

using namespace kel;

namespace {

TTraceData makeTrace(int32_t capacity = DisplayPoints) {
    TTraceData t;
    t.X.assign(static_cast<std::size_t>(capacity), 0.0);
    t.Y.assign(static_cast<std::size_t>(capacity), 0.0);
    return t;
}

std::vector<double> pointsX(const TTraceData& t) { return {t.X.begin(), t.X.begin() + t.Count}; }
std::vector<double> pointsY(const TTraceData& t) { return {t.Y.begin(), t.Y.begin() + t.Count}; }

std::vector<double> randomSamples(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist(0.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v) x = dist(gen);
    return v;
}

// Hand-worked decimations of short arrays (dx 1, x0 0, first 0): the
// expected points follow the bucket rules step by step.
struct SmallCase {
    const char* what;
    int32_t mode;
    std::vector<double> samples;
    int32_t budget;
    std::vector<double> x, y;
};

TEST(DecimateTraceTest, HandWorkedBuckets) {
    const std::vector<double> ten = {5, 1, 9, 3, 7, 2, 8, 0, 4, 6};
    const std::vector<double> eleven = {5, 1, 9, 3, 7, 2, 8, 0, 4, 6, 3};
    const SmallCase cases[] = {
        // b = 4: buckets 0..3 and 4..7 (first sample, then the extremes of
        // the rest in index order), remainder of two: both samples.
        {"envelope, remainder 2", dmEnvelope, ten, 9, {0, 1, 2, 4, 6, 7, 8, 9}, {5, 1, 9, 7, 8, 0, 4, 6}},
        // Remainder of three: extremes of samples 8..9, the second one drawn
        // one sample beyond its index, then the last sample.
        {"envelope, remainder 3", dmEnvelope, eleven, 9, {0, 1, 2, 4, 6, 7, 8, 10, 10}, {5, 1, 9, 7, 8, 0, 4, 6, 3}},
        {"envelope, one sample", dmEnvelope, {4}, 1200, {0}, {4}},
        {"envelope, two samples", dmEnvelope, {4, -1}, 1200, {0, 1}, {4, -1}},
        // b = ceil(10 / 4) = 3, remainder 10 mod 3 = 1.
        {"bucket max", dmBucketMax, ten, 4, {2, 4, 6, 9}, {9, 7, 8, 6}},
        {"bucket max, ties keep the first", dmBucketMax, {2, 2, 1, 2}, 2, {0, 3}, {2, 2}},
        // 2n = 10, b = ceil(10 / 4) = 3, remainder 5 mod 3 = 2.
        {"steps", dmSteps, {1, 3, 2, 5, 4}, 4, {0, 3, 3, 5}, {3, 3, 5, 5}},
        {"steps, one sample per step", dmSteps, {1, 3}, 1200, {0, 1, 1, 2}, {1, 1, 3, 3}},
        {"log, fewer samples than points", dmLogBuckets, {7, 1, 2}, 1200, {0, 1, 2}, {7, 1, 2}},
    };
    for (const SmallCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTraceData t = makeTrace();
        const int n = static_cast<int>(c.samples.size());
        ASSERT_EQ(DecimateTrace(c.samples, 0, c.mode, c.budget, 0, t, 1.0, 0.0, n - 1, 0),
                  static_cast<int>(c.x.size()));
        EXPECT_EQ(pointsX(t), c.x);
        EXPECT_EQ(pointsY(t), c.y);
        EXPECT_TRUE(t.Valid);
    }
}

TEST(DecimateTraceTest, LogBucketsNeverStartAtTheZeroLine) {
    // 20 lines at 1 Hz, 4 buckets: fLow 0.001 (nothing nice below 0 Hz),
    // fHigh RoundUpNice(19) = 20, step log10(20000) / 4. Bounds by hand:
    // 1, then trunc(0.0119) -> raised to 2, trunc(0.1414) -> 3,
    // trunc(1.68) -> 4, 20 -> the last line 19.
    std::vector<double> lines(20, 1.0);
    lines[0] = 100.0; // the zero-frequency line must not show
    lines[10] = 5.0;
    lines[19] = 50.0; // the last line closes the last bucket and is not in it
    TTraceData t = makeTrace();
    ASSERT_EQ(DecimateTrace(lines, 0, dmLogBuckets, 4, 0, t, 1.0, 0.0, 19, 0), 4);
    EXPECT_EQ(pointsX(t), (std::vector<double>{1, 2, 3, 10}));
    EXPECT_EQ(pointsY(t), (std::vector<double>{1, 1, 1, 5}));
    EXPECT_EQ(t.XMin, 1.0);
    EXPECT_EQ(t.XMax, 19.0);

    // Copied unchanged when the budget suffices: the first point is 0 Hz and
    // XMin falls back to 0.1.
    ASSERT_EQ(DecimateTrace(lines, 0, dmLogBuckets, 1200, 0, t, 0.5, 0.0, 19, 0), 20);
    EXPECT_EQ(t.X[0], 0.0);
    EXPECT_EQ(t.XMin, 0.1);
    // A first point at 3.5 Hz gives the decade below it.
    ASSERT_EQ(DecimateTrace(lines, 0, dmLogBuckets, 1200, 0, t, 0.5, 0.0, 19, 7), 13);
    EXPECT_EQ(t.XMin, 1.0);
}

TEST(DecimateTraceTest, DocumentedCounts) {
    struct Case {
        const char* what;
        int32_t mode, n, budget, count;
    };
    const Case cases[] = {
        {"bucket max, one per sample", dmBucketMax, 1000, 1200, 1000},
        {"bucket max, buckets of 3", dmBucketMax, 3000, 1200, 1000},
        {"bucket max, 833 full buckets and one sample", dmBucketMax, 2500, 1200, 834},
        {"steps, two per sample", dmSteps, 100, 1200, 200},
        {"envelope, full", dmEnvelope, 3600, 1200, 1200},
        {"envelope, long", dmEnvelope, 1000003, 1200, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> s(static_cast<std::size_t>(c.n));
        std::iota(s.begin(), s.end(), 0.0);
        TTraceData t = makeTrace();
        EXPECT_EQ(DecimateTrace(s, 0, c.mode, c.budget, 0, t, 1.0, 0.0, c.n - 1, 0), c.count);
    }
    // Steps of 100 samples: each pair one dx apart at the same value.
    std::vector<double> s(100);
    std::iota(s.begin(), s.end(), 0.0);
    TTraceData t = makeTrace();
    DecimateTrace(s, 0, dmSteps, 1200, 0, t, 0.25, 0.0, 99, 0);
    for (int p = 0; p < 200; p += 2) {
        EXPECT_EQ(t.X[p + 1] - t.X[p], 0.25);
        EXPECT_EQ(t.Y[p + 1], t.Y[p]);
    }
    // 2500 samples: the last bucket is the last sample alone.
    std::vector<double> ramp(2500);
    std::iota(ramp.begin(), ramp.end(), 0.0);
    DecimateTrace(ramp, 0, dmBucketMax, 1200, 0, t, 1.0, 0.0, 2499, 0);
    EXPECT_EQ(t.X[832], 2498.0);
    EXPECT_EQ(t.X[833], 2499.0);
}

TEST(DecimateTraceTest, EnvelopeOfAConstantSignal) {
    // 3600 samples, 1200 points: buckets of 9; first sample, the minimum
    // right after it, the maximum in the middle of the other 8.
    const std::vector<double> s(3600, 2.0);
    TTraceData t = makeTrace();
    ASSERT_EQ(DecimateTrace(s, 0, dmEnvelope, 1200, 0, t, 1.0, 0.0, 3599, 0), 1200);
    for (int j : {0, 1, 399}) {
        SCOPED_TRACE(j);
        EXPECT_EQ(t.X[3 * j], 9.0 * j);
        EXPECT_EQ(t.X[3 * j + 1], 9.0 * j + 1);
        EXPECT_EQ(t.X[3 * j + 2], 9.0 * j + 5);
    }
    EXPECT_EQ(t.YMin, 2.0);
    EXPECT_EQ(t.YMax, 2.0);
}

TEST(DecimateTraceTest, EnvelopeKeepsEveryExtremeAndStaysInBudget) {
    // Property over many lengths and budgets: no mode writes more than its
    // budget (dmSteps with an even budget), x ascends, and the envelope
    // keeps the overall maximum and minimum.
    for (int32_t budget : {3, 4, 7, 30, 1200}) {
        for (int32_t n : {1, 2, 3, 4, 5, 9, 10, 11, 59, 100, 401, 1199, 1200, 1201, 3601, 10007}) {
            SCOPED_TRACE(testing::Message() << "budget " << budget << " n " << n);
            const auto s = randomSamples(static_cast<std::size_t>(n), static_cast<unsigned>(n * 31 + budget));
            TTraceData t = makeTrace(5000);
            const int env = DecimateTrace(s, 0, dmEnvelope, budget, 0, t, 1.0, 0.0, n - 1, 0);
            EXPECT_LE(env, budget);
            EXPECT_EQ(t.YMax, *std::max_element(s.begin(), s.end()));
            EXPECT_EQ(t.YMin, *std::min_element(s.begin(), s.end()));
            EXPECT_TRUE(std::is_sorted(t.X.begin(), t.X.begin() + env));
            EXPECT_LE(DecimateTrace(s, 0, dmBucketMax, budget, 0, t, 1.0, 0.0, n - 1, 0), budget);
            EXPECT_EQ(t.YMax, *std::max_element(s.begin(), s.end()));
            if (budget % 2 == 0) {
                EXPECT_LE(DecimateTrace(s, 0, dmSteps, budget, 0, t, 1.0, 0.0, n - 1, 0), budget);
            }
        }
    }
}

TEST(DecimateTraceTest, LaterCallsAppendAndRangeCoversOnlyTheirOwnPart) {
    const std::vector<double> a = {1, 2, 3}, b = {-5, 0};
    TTraceData t = makeTrace();
    ASSERT_EQ(DecimateTrace(a, 0, dmEnvelope, 1200, 0, t, 0.5, 10.0, 2, 0), 3);
    ASSERT_EQ(DecimateTrace(b, 0, dmEnvelope, 1200, 3, t, 0.5, 20.0, 1, 0), 5);
    EXPECT_EQ(pointsX(t), (std::vector<double>{10, 10.5, 11, 20, 20.5}));
    EXPECT_EQ(t.YMax, 3.0);
    EXPECT_EQ(t.YMin, -5.0);
    EXPECT_EQ(t.XMin, 20.0);
    EXPECT_EQ(t.XMax, 20.5);
    // The sample offset shifts the read position, not the x values.
    const std::vector<double> padded = {99, 99, 1, 2, 3};
    ASSERT_EQ(DecimateTrace(padded, 2, dmEnvelope, 1200, 0, t, 1.0, 0.0, 2, 0), 3);
    EXPECT_EQ(pointsX(t), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(pointsY(t), (std::vector<double>{1, 2, 3}));
}

TEST(DecimateTraceTest, RefusedArgumentsLeaveTheTrace) {
    const std::vector<double> s(10, 1.0);
    TTraceData t = makeTrace();
    t.Count = 7;
    struct Case {
        const char* what;
        int32_t offset, mode, last, first;
        double dx;
    };
    const Case cases[] = {
        {"unknown mode", 0, 4, 9, 0, 1.0},
        {"negative mode", 0, -1, 9, 0, 1.0},
        {"beyond the samples", 0, dmEnvelope, 10, 0, 1.0},
        {"offset beyond the samples", 1, dmEnvelope, 9, 0, 1.0},
        {"before the samples", 0, dmBucketMax, 5, -1, 1.0},
        {"log axis without spacing", 0, dmLogBuckets, 9, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecimateTrace(s, c.offset, c.mode, 4, 0, t, c.dx, 0.0, c.last, c.first), -1);
        EXPECT_EQ(t.Count, 7);
    }
    // An empty range writes nothing.
    EXPECT_EQ(DecimateTrace(s, 0, dmEnvelope, 1200, 0, t, 1.0, 0.0, 3, 4), 0);
    EXPECT_EQ(t.Count, 0);
}

TEST(DecimateTraceTest, ManyFilesNeverOverfillATrace) {
    // A view over one long file and 80 files of one or two samples: every
    // short file's share is at least 3 points, so the shares add up to more
    // than the 1200 points a trace holds; the trace is cut at its capacity.
    const auto longFile = randomSamples(100000, 7);
    const std::vector<double> shortFile = {0.5, -0.5};
    TTraceData t = makeTrace();
    int m = DecimateTrace(longFile, 0, dmEnvelope, 1197, 0, t, 1.0, 0.0, 99999, 0);
    ASSERT_GT(m, 0);
    double x0 = 100000.0;
    for (int f = 0; f < 80; ++f) {
        const int32_t last = f % 2;
        m = DecimateTrace(shortFile, 0, dmEnvelope, 3, m, t, 1.0, x0, last, 0);
        ASSERT_GE(m, 0);
        ASSERT_LE(m, DisplayPoints);
        x0 += 2.0;
    }
    // 1197 points of the long file, then single points while 3 still fit.
    EXPECT_EQ(m, 1198);
    EXPECT_EQ(t.Count, m);
    EXPECT_TRUE(std::is_sorted(t.X.begin(), t.X.begin() + m));
    // The same holds for a step curve with an odd budget that would
    // overshoot it by one point.
    TTraceData small = makeTrace(3);
    const std::vector<double> four = {1, 2, 3, 4};
    EXPECT_EQ(DecimateTrace(four, 0, dmSteps, 3, 0, small, 1.0, 0.0, 3, 0), 3);
}

TEST(DecimateTraceTest, FillDisplayTraceDecimatesTheWholeArray) {
    std::vector<double> s(6000);
    std::iota(s.begin(), s.end(), 0.0);
    TTraceData t = makeTrace();
    ASSERT_EQ(FillDisplayTrace(s, 0, dmBucketMax, 6000, t, 0.5), 1200);
    EXPECT_EQ(t.X[0], 2.0);         // index 4, the maximum of the first bucket of 5
    EXPECT_EQ(t.XMax, 5999 * 0.5);
    EXPECT_EQ(t.XMin, 0.0);
}

TEST(ThirdOctaveTest, BandsOverSeveralDecades) {
    struct Case {
        int32_t band;
        double lower, centre, upper;
    };
    // The decade table scaled by powers of ten.
    const Case cases[] = {
        {-30, 0.000891, 0.001, 0.001122},
        {-11, 0.07079, 0.08, 0.08913},
        {-1, 0.7079, 0.8, 0.8913},
        {0, 0.891, 1.0, 1.122},
        {5, 2.818, 3.15, 3.548},
        {13, 17.78, 20.0, 22.39},
        {28, 562.3, 630.0, 707.9},
        {40, 8910.0, 10000.0, 11220.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        const TThirdOctaveBand b = ThirdOctaveBand(c.band);
        EXPECT_DOUBLE_EQ(b.Lower, c.lower);
        EXPECT_DOUBLE_EQ(b.Centre, c.centre);
        EXPECT_DOUBLE_EQ(b.Upper, c.upper);
    }
    EXPECT_EQ(ThirdOctaveBand(-1).Centre, 0.8);
    EXPECT_EQ(ThirdOctaveBand(-11).Centre, 0.08);
}

TEST(ThirdOctaveTest, FindTakesTheLowerBandOnASharedEdge) {
    struct Case {
        double f1, f2;
        int result;
        int32_t band;
    };
    const Case cases[] = {
        {1.122, 0.0, 0, 0},      // shared edge of bands 0 and 1
        {0.0, 1.1221, 0, 1},     // the larger of the two frequencies counts
        {8.912, 1.0, 0, 9},
        {8.9125, 0.0, 0, 9},     // between 8.91 (band 10) and 8.913 (band 9): the lower band
        {10.0, 0.0, 0, 10},
        {0.0009, 0.0, 0, -30},
        {10000.0, 0.0, 0, 40},
        {11200.0, 0.0, 0, 40},
        {0.0008, 0.0, -1, 99},
        {11300.0, 0.0, -1, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f1 << " " << c.f2);
        int32_t band = 99;
        TThirdOctaveBand edges;
        EXPECT_EQ(FindThirdOctaveBand(c.f1, c.f2, band, edges), c.result);
        EXPECT_EQ(band, c.band);
        if (c.result == 0) {
            EXPECT_EQ(edges.Centre, ThirdOctaveBand(c.band).Centre);
        }
    }
}

TEST(ThirdOctaveTest, SpectrumSumsEveryLineOnceFromTheFirstBand) {
    // df 0.5 Hz, lines 0..100 of 1.0: the first band holds 0.5 Hz (band -3,
    // centre 0.5); the last band holds 50 Hz (band 17) and ends at line 100.
    std::vector<double> lines(101, 1.0);
    lines[0] = 1000.0; // never summed
    TTraceData t = makeTrace();
    const int n = ThirdOctaveSpectrum(lines, 0, 100, 0.5, t);
    ASSERT_EQ(n, 21);
    EXPECT_EQ(t.X[0], 0.5);
    EXPECT_DOUBLE_EQ(t.X[20], 50.0);
    // Band -3 ends at Round(0.5623 / 0.5) = line 1; band -2 at Round(1.4158)
    // = line 1 as well and gets no line.
    EXPECT_EQ(t.Y[0], 1.0);
    EXPECT_EQ(t.Y[1], 0.0);
    // Energy is kept: the squares of the bands add up to lines 1..100.
    double energy = 0.0;
    for (int i = 0; i < n; ++i) energy += t.Y[i] * t.Y[i];
    EXPECT_NEAR(energy, 100.0, 1e-9);
    EXPECT_EQ(t.XMin, 0.5);
    EXPECT_EQ(t.XMax, 50.0);
    EXPECT_EQ(t.YMin, 0.0);
    EXPECT_EQ(t.YMax, *std::max_element(t.Y.begin(), t.Y.begin() + n));
    EXPECT_TRUE(t.Valid);

    // No band holds the first frequency: nothing is touched.
    TTraceData u = makeTrace();
    u.Count = 5;
    EXPECT_EQ(ThirdOctaveSpectrum(lines, 0, 100, 0.00001, u), -1);
    EXPECT_EQ(u.Count, 5);
    EXPECT_EQ(ThirdOctaveSpectrum(lines, 0, 101, 0.5, u), -1);
}

TEST(DiaTracesTest, TraceLookupByKind) {
    TDiaTraces d;
    struct Case {
        int32_t channel, kind;
        bool weighted;
        TTraceData* expected;
    };
    const Case cases[] = {
        {2, dkMeas, false, &d.MeasTraces[2]},
        {2, dkMeas, true, &d.MeasTracesW[2]},
        {0, dkRms, true, &d.RmsTracesW[0]},
        {5, dkAmplit, false, &d.AmplitTraces[5]},
        {1, dkPDS, true, &d.PDSTracesW[1]},
        {3, 7, true, &d.IntervalTracesW[0][3]},
        {3, dkLTVdv, true, &d.IntervalTracesW[3][3]},
        {3, dkLTaw, false, nullptr},
        {9, 6, false, &d.NoiseTrace},
        {0, 6, true, nullptr},
        {0, 4, false, nullptr},
        {0, 11, true, nullptr},
        {6, dkMeas, false, nullptr},
        {-1, dkRms, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " " << c.kind << " " << c.weighted);
        EXPECT_EQ(d.GetTrace(c.channel, c.kind, c.weighted), c.expected);
    }
    EXPECT_EQ(d.KBfTraces[0].Capacity(), 32041);
    EXPECT_EQ(d.CrestTraces[5].Capacity(), 16081);
    EXPECT_EQ(d.NoiseTrace.Capacity(), 1200);
}

TEST(DiaTracesTest, ClearTracesCanKeepTheUnweightedSignal) {
    TDiaTraces d;
    auto fill = [](TTraceData& t) {
        t.Valid = true;
        t.Count = 4;
    };
    fill(d.MeasTraces[1]);
    fill(d.RmsTracesW[1]);
    fill(d.NoiseTrace);
    fill(d.ResponseTraces[2]);
    d.ClearTraces(true);
    EXPECT_TRUE(d.MeasTraces[1].Valid);
    EXPECT_EQ(d.MeasTraces[1].Count, 4);
    EXPECT_FALSE(d.RmsTracesW[1].Valid);
    // The noise is an unweighted signal as well: kept with them.
    EXPECT_TRUE(d.NoiseTrace.Valid);
    EXPECT_EQ(d.NoiseTrace.Count, 4);
    EXPECT_TRUE(d.ResponseTraces[2].Valid); // responses only lose their points
    EXPECT_EQ(d.ResponseTraces[2].Count, 0);
    d.ClearTraces(false);
    EXPECT_FALSE(d.MeasTraces[1].Valid);
    EXPECT_FALSE(d.NoiseTrace.Valid);
    EXPECT_EQ(d.MeasTraces[1].Capacity(), 1200); // arrays are kept
}

TEST(DiaTracesTest, CopyTraceBlockCopiesThePointsInUse) {
    TDiaTraces a, b;
    const std::vector<double> s = {3, 1, 2};
    ASSERT_EQ(DecimateTrace(s, 0, dmEnvelope, 1200, 0, a.RmsTraces[4], 1.0, 0.0, 2, 0), 3);
    b.RmsTraces[4].Y[3] = 77.0;
    CopyTraceBlock(a.RmsTraces, b.RmsTraces);
    EXPECT_EQ(pointsY(b.RmsTraces[4]), (std::vector<double>{3, 1, 2}));
    EXPECT_EQ(b.RmsTraces[4].Y[3], 77.0); // beyond Count: untouched
    EXPECT_EQ(b.RmsTraces[4].YMax, 3.0);
    EXPECT_TRUE(b.RmsTraces[4].Valid);
    EXPECT_EQ(b.RmsTraces[4].Capacity(), 1200);
}

} // namespace

namespace {

// Hands out each run as a fresh copy of just that run (a pointer used
// beyond its run reads garbage, not the array), checks that runs come in
// increasing order without overlap, and can fail at a chosen run.
class RunSource final : public TSampleSource {
public:
    RunSource(const std::vector<double>& all, int failAt = -1) : all_(all), failAt_(failAt) {}
    const double* Range(int64_t i, int32_t n) override {
        if (runs_++ == failAt_ || i < end_ || i < 0 || i + n > static_cast<int64_t>(all_.size())) {
            ordered_ = ordered_ && runs_ - 1 == failAt_;
            return nullptr;
        }
        end_ = i + n;
        run_.assign(static_cast<std::size_t>(n) + 64, -1e300);
        std::copy_n(all_.begin() + i, n, run_.begin());
        return run_.data();
    }
    bool ordered_ = true;

private:
    const std::vector<double>& all_;
    int failAt_;
    int runs_ = 0;
    int64_t end_ = 0;
    std::vector<double> run_;
};

} // namespace

TEST(DecimateTraceTest, ASourceInRunsGivesThePointsOfTheArray) {
    struct Case {
        int32_t mode, n, budget;
    };
    const Case cases[] = {
        {dmEnvelope, 10, 1200},   {dmEnvelope, 1000003, 1200}, {dmEnvelope, 3602, 600}, {dmEnvelope, 3601, 9},
        {dmSteps, 100, 1200},     {dmSteps, 7001, 1200},       {dmBucketMax, 2500, 1200},
        {dmLogBuckets, 5000, 1200}, {dmLogBuckets, 300, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.n << " samples, budget " << c.budget);
        const std::vector<double> s = randomSamples(static_cast<std::size_t>(c.n), 7);
        TTraceData whole = makeTrace(), runs = makeTrace();
        // Written behind points already there, from a first sample past 0.
        const int32_t first = 1, last = c.n - 1;
        const int kWhole = DecimateTrace(s, 0, c.mode, c.budget, 2, whole, 0.5, 3.0, last, first);
        RunSource source(s);
        const int kRuns = DecimateTrace(source, c.mode, c.budget, 2, runs, 0.5, 3.0, last, first);
        ASSERT_GT(kWhole, 2);
        ASSERT_EQ(kRuns, kWhole);
        EXPECT_TRUE(source.ordered_);
        EXPECT_EQ(pointsX(runs), pointsX(whole));
        EXPECT_EQ(pointsY(runs), pointsY(whole));
        EXPECT_EQ(runs.XMin, whole.XMin);
        EXPECT_EQ(runs.XMax, whole.XMax);
        EXPECT_EQ(runs.YMin, whole.YMin);
        EXPECT_EQ(runs.YMax, whole.YMax);
    }
    // A source that cannot give a run fails the call with a read error.
    const std::vector<double> s = randomSamples(5000, 3);
    RunSource failing(s, 40);
    TTraceData t = makeTrace();
    EXPECT_EQ(DecimateTrace(failing, dmEnvelope, 1200, 0, t, 1.0, 0.0, 4999, 0), -2);
}
