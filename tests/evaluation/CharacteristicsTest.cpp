// Characteristic values of a channel: closed forms for a constant, a sine
// and a burst, the rules for ranges, rows and KB-F cycles, and the block
// form against a whole-array computation written out in this file.
#include "tdeval/Characteristics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace kel {
namespace {

constexpr double pi = std::numbers::pi;

// ---- Whole-array computation, step by step over full arrays -----------
// (cumulative sums in one array, each value from its own loop), the form
// the block-by-block run must reproduce.
struct Reference {
    std::vector<double> rr;
    TKennwerte values;
};

double refRangeRms(const std::vector<double>& C, long start, long count)
{
    if (count <= 0)
        return 1e-5;
    double d = C[start + count - 1];
    if (start > 0)
        d -= C[start - 1];
    return d > 0 ? std::sqrt(d / count) : 1e-5;
}

void refMaxMin(const std::vector<double>& x, long from, long to, double& mx, long& imx, double& mn, long& imn)
{
    mx = mn = x[from];
    imx = imn = from;
    for (long i = from + 1; i < to; ++i) {
        if (x[i] > mx) {
            mx = x[i];
            imx = i;
        } else if (x[i] < mn) {
            mn = x[i];
            imn = i;
        }
    }
}

Reference reference(const TKennwertParams& p, const std::vector<double>& x)
{
    const long n = static_cast<long>(p.SampleCount), c = static_cast<long>(p.PreCount);
    const long N = std::max<long>(0, n - c - static_cast<long>(p.PostCount));
    const double dt = p.Dt;
    long T = std::min<long>(static_cast<long>(p.Ti / dt + 0.5), n);
    T = std::max<long>(T, 1);
    std::vector<double> q(n), C(n);
    for (long i = 0; i < n; ++i)
        q[i] = x[i] * x[i];
    for (long i = 0; i < std::min<long>(n, 100); ++i)
        q[i] *= (i / 100.0) * (i / 100.0);
    double s = 0;
    for (long i = 0; i < n; ++i)
        C[i] = s += q[i];
    Reference ref;
    ref.rr.resize(n);
    for (long i = 0; i < n; ++i)
        ref.rr[i] = i < T ? refRangeRms(C, 0, i + 1) : std::sqrt(std::fabs(C[i] - C[i - T]) / T);
    std::vector<double>& r = ref.values.Results;
    double vsum = 0;
    for (long i = c; i < c + N; ++i)
        vsum += q[i] * q[i];
    const double vdv = std::pow(dt * std::fabs(vsum), 0.25);
    r[4] = vdv;
    const double aw = refRangeRms(C, c, N);
    r[0] = aw;
    r[1] = aw * ((p.MeasKind == 1 || p.MeasKind == 4) ? (p.Direction % 3 == 2 ? 20 : 28) : 6.3);
    if (N > 0) {
        double mx, mn;
        long imx, imn;
        refMaxMin(x, c, c + N, mx, imx, mn, imn);
        const bool useMax = std::fabs(mx) > std::fabs(mn);
        const double peak = useMax ? mx : mn;
        long im = c;
        for (long i = c; i < c + N; ++i)
            if (ref.rr[i] > ref.rr[im])
                im = i;
        double ev = 0, te = 0;
        if (p.NormCode == 9) {
            long k = 0;
            double S = 0;
            for (long i = 0; i < n; ++i)
                if (ref.rr[i] > 3.57) {
                    ++k;
                    S += ref.rr[i] * ref.rr[i];
                }
            if (k > 0) {
                ev = std::sqrt(S / k);
                te = k * dt;
            }
        }
        r[2] = ref.rr[im];
        r[3] = (im - c) * dt;
        r[5] = vdv / (aw * std::pow(N * dt, 0.25));
        r[6] = r[2] / aw;
        r[9] = std::fabs(peak / aw);
        r[7] = peak;
        r[8] = ((useMax ? imx : imn) - c) * dt;
        r[10] = ev;
        r[11] = te;
    }
    auto rmsMaxOf = [&](long a, long b) {
        double m = ref.rr[a];
        for (long i = a; i < b; ++i)
            m = std::max(m, ref.rr[i]);
        return m;
    };
    if (p.WeightingCode == 100 || p.WeightingCode == 101) {
        ref.values.KBWeighting = true;
        TKBData& kb = ref.values.KB;
        long st = 0;
        double sq = 0;
        for (int k = 0; k < 267; ++k) {
            const long e = static_cast<long>((k + 1) * 30 / dt + 0.5);
            if (e > N)
                break;
            kb.KBft[k] = rmsMaxOf(c + st, c + e);
            kb.KBfmax = std::max(kb.KBfmax, kb.KBft[k]);
            sq += kb.KBft[k] * kb.KBft[k];
            kb.Count = k + 1;
            st = e;
        }
        kb.KBftm = kb.Count > 0 ? std::sqrt(sq / kb.Count) : 0.0;
    } else {
        const long w = static_cast<long>(60 / dt + 0.5);
        long F = N / w, rem = N - F * w;
        if (F >= 134) {
            F = 134;
            rem = 0;
        }
        const long rows = F + (rem >= 2 ? 1 : 0);
        for (long j = 0; j < rows; ++j) {
            const long a = c + j * w, b = std::min(a + w, c + N);
            TIntervalData& row = ref.values.Intervals[j];
            row.Duration = (b - a) * dt;
            row.Rms = refRangeRms(C, a, b - a);
            row.RmsMax = rmsMaxOf(a, b);
            double mx, mn;
            long imx, imn;
            refMaxMin(x, a, b, mx, imx, mn, imn);
            row.Peak = std::fabs(mx) > std::fabs(mn) ? mx : mn;
            row.Ratio = row.RmsMax / row.Rms;
            row.PeakRatio = std::fabs(row.Peak) / row.Rms;
        }
    }
    return ref;
}

// The block-by-block run over x in blocks of `block` samples.
TKennwerte runInBlocks(const TKennwertParams& p, const std::vector<double>& x, long block,
                       std::vector<double>* rr = nullptr)
{
    TKennwertRun run;
    EXPECT_EQ(run.Begin(p), 0);
    std::vector<double> out(x.size());
    for (size_t i = 0; i < x.size(); i += block) {
        const long m = std::min<long>(block, static_cast<long>(x.size() - i));
        EXPECT_EQ(run.Process(x.data() + i, m, out.data() + i), 0);
    }
    TKennwerte values;
    EXPECT_EQ(run.Finish(values), 0);
    if (rr)
        *rr = out;
    return values;
}

void expectClose(double got, double want, const char* what)
{
    EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, std::fabs(want))) << what;
}

TKennwertParams params(double dt, double ti, long n, long pre = 0, long post = 0, uint8_t weighting = 3,
                       uint8_t norm = 2)
{
    TKennwertParams p;
    p.Dt = dt;
    p.Ti = ti;
    p.SampleCount = n;
    p.PreCount = pre;
    p.PostCount = post;
    p.WeightingCode = weighting;
    p.NormCode = norm;
    p.MeasKind = 1;
    p.Direction = 2;
    return p;
}

std::vector<double> noisySignal(long n, unsigned seed, double scale)
{
    std::vector<double> x(n);
    unsigned s = seed;
    for (long i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        const double u = static_cast<double>(s >> 8) / 16777216.0 - 0.5;
        // A slow swell so the running r.m.s. crosses thresholds.
        x[i] = scale * u * (1.0 + std::sin(2 * pi * i / 9000.0));
    }
    return x;
}

// ---- Block form against the whole-array form --------------------------

TEST(KennwertRun, BlocksEqualWholeArray)
{
    struct Case {
        const char* name;
        TKennwertParams p;
        double scale;
    } cases[] = {
        {"rows", params(0.01, 1.0, 20000, 10, 20), 2.0},
        {"rows with remainder", params(0.01, 0.125, 6050 + 37, 37, 0), 2.0},
        {"KB cycles", params(0.01, 0.125, 9500 + 15, 15, 0, 100), 2.0},
        {"KB 101", params(0.01, 1.0, 9500, 0, 0, 101), 2.0},
        {"E_v", params(0.005, 0.125, 30000, 0, 0, 3, 9), 9.0},
        {"short record", params(0.001, 1.0, 50), 1.0},
        {"window longer than record", params(0.001, 8.0, 3000, 5, 5), 1.0},
        {"range empty", params(0.001, 1.0, 300, 200, 100), 1.0},
    };
    for (const Case& c : cases) {
        const std::vector<double> x = noisySignal(c.p.SampleCount, 23, c.scale);
        const Reference ref = reference(c.p, x);
        for (long block : {1L, 99L, 1000L, 1L << 20}) {
            SCOPED_TRACE(std::string(c.name) + " block " + std::to_string(block));
            std::vector<double> rr;
            const TKennwerte got = runInBlocks(c.p, x, block, &rr);
            for (size_t i = 0; i < rr.size(); ++i)
                if (std::fabs(rr[i] - ref.rr[i]) > 1e-9 * std::fabs(ref.rr[i])) {
                    ADD_FAILURE() << "running r.m.s. differs at " << i;
                    break;
                }
            for (int s = 0; s < ResultVectorLength; ++s)
                expectClose(got.Results[s], ref.values.Results[s], ("slot " + std::to_string(s)).c_str());
            EXPECT_EQ(got.KB.Count, ref.values.KB.Count);
            expectClose(got.KB.KBfmax, ref.values.KB.KBfmax, "KBfmax");
            expectClose(got.KB.KBftm, ref.values.KB.KBftm, "KBftm");
            for (int k = 0; k < KBCycleCount; ++k)
                expectClose(got.KB.KBft[k], ref.values.KB.KBft[k], "KBft");
            for (int j = 0; j < MtvvRowCount; ++j) {
                const TIntervalData& a = got.Intervals[j];
                const TIntervalData& b = ref.values.Intervals[j];
                expectClose(a.Duration, b.Duration, "duration");
                expectClose(a.Rms, b.Rms, "rms");
                expectClose(a.RmsMax, b.RmsMax, "max rms");
                expectClose(a.Peak, b.Peak, "peak");
                expectClose(a.Ratio, b.Ratio, "ratio");
                expectClose(a.PeakRatio, b.PeakRatio, "peak ratio");
            }
        }
    }
}

// ---- Closed forms -----------------------------------------------------

// Constant 1.0, Ti = 1 s, dt = 1 ms: the window holds 1000 samples; the
// first 100 squares are faded in by (i/100)^2, so the running r.m.s. is 1
// once the window has left them (from sample 1099 on).
TEST(KennwertRun, ConstantSignal)
{
    const long n = 5000;
    const TKennwertParams p = params(0.001, 1.0, n);
    std::vector<double> rr;
    const TKennwerte v = runInBlocks(p, std::vector<double>(n, 1.0), 512, &rr);
    double fade2 = 0, fade4 = 0;   // sums of (i/100)^2 and (i/100)^4 for i < 100
    for (int i = 0; i < 100; ++i) {
        fade2 += std::pow(i / 100.0, 2);
        fade4 += std::pow(i / 100.0, 4);
    }
    EXPECT_EQ(rr[0], 1e-5);
    EXPECT_LT(rr[1098], 1.0 - 1e-6);
    for (long i = 1099; i < n; ++i)
        ASSERT_NEAR(rr[i], 1.0, 1e-12) << i;
    EXPECT_NEAR(v.Results[rsMtvv], 1.0, 1e-12);
    EXPECT_NEAR(v.Results[rsAw], std::sqrt((n - 100 + fade2) / n), 1e-12);
    EXPECT_NEAR(v.Results[rsVdv], std::pow(0.001 * (n - 100 + fade4), 0.25), 1e-12);
    EXPECT_EQ(v.Results[rsPeak], 1.0);
    EXPECT_EQ(v.Results[rsPeakTime], 0.0);
    EXPECT_NEAR(v.Results[rsKValue], 20.0 * v.Results[rsAw], 1e-12);
}

// A steady sine with a whole number of periods in the window: its running
// r.m.s. is A/sqrt(2) everywhere past the start, so MTVV = a_w, and
// VDV = (3/8 A^4 T)^(1/4), i.e. VDV / (a_w T^(1/4)) = (3/8)^(1/4) sqrt(2) = 1.1067.
TEST(KennwertRun, SteadySine)
{
    const double dt = 0.001, a = 3.0, f = 10.0;
    const long n = 60000, pre = 2000;
    std::vector<double> x(n);
    for (long i = 0; i < n; ++i)
        x[i] = a * std::sin(2 * pi * f * i * dt + 0.3);
    const TKennwerte v = runInBlocks(params(dt, 1.0, n, pre, 0), x, 4096);
    const double rms = a / std::sqrt(2.0);
    EXPECT_NEAR(v.Results[rsAw], rms, 1e-6 * rms);
    EXPECT_NEAR(v.Results[rsMtvv], rms, 1e-6 * rms);
    EXPECT_NEAR(v.Results[rsMtvvRatio], 1.0, 1e-6);
    EXPECT_NEAR(v.Results[rsVdvRatio], std::pow(3.0 / 8.0, 0.25) * std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(v.Results[rsVdvRatio], 1.107, 5e-4);
    EXPECT_NEAR(std::fabs(v.Results[rsPeak]), a, 1e-3);
    EXPECT_NEAR(v.Results[rsCrest], std::sqrt(2.0), 1e-3);
}

// A 4-s sine burst of amplitude A in 40 s of silence: a_w from the burst's
// energy over the whole range, MTVV the burst's r.m.s. (window 1 s lies
// inside the burst), VDV from the burst alone, the peak inside the burst.
TEST(KennwertRun, Burst)
{
    const double dt = 0.001, a = 2.0, f = 5.0, total = 40.0, start = 12.0, length = 4.0;
    const long n = static_cast<long>(total / dt);
    std::vector<double> x(n, 0.0);
    const long b0 = static_cast<long>(start / dt), b1 = static_cast<long>((start + length) / dt);
    for (long i = b0; i < b1; ++i)
        x[i] = a * std::sin(2 * pi * f * (i - b0) * dt);
    const TKennwerte v = runInBlocks(params(dt, 1.0, n), x, 3000);
    const double rms = a / std::sqrt(2.0);
    EXPECT_NEAR(v.Results[rsAw], rms * std::sqrt(length / total), 1e-6);
    EXPECT_NEAR(v.Results[rsMtvv], rms, 1e-6);
    EXPECT_GE(v.Results[rsMtvvTime], start + 1.0 - 1e-9);
    EXPECT_LE(v.Results[rsMtvvTime], start + length);
    EXPECT_NEAR(v.Results[rsVdv], std::pow(3.0 / 8.0 * std::pow(a, 4) * length, 0.25), 1e-4);
    EXPECT_NEAR(std::fabs(v.Results[rsPeak]), a, 1e-6);
    EXPECT_GT(v.Results[rsPeakTime], start);
    EXPECT_LT(v.Results[rsPeakTime], start + length);
}

// ---- Rules of the range, the peak, rows and cycles --------------------

TEST(KennwertRun, PreAndPostSamplesAreLeftOut)
{
    const long n = 10000;
    std::vector<double> x(n, 0.5);
    x[3] = 100.0;          // before the range
    x[n - 5] = -100.0;     // after it
    x[500] = 0.75;
    const TKennwerte v = runInBlocks(params(0.001, 0.125, n, 10, 20), x, 1000);
    EXPECT_EQ(v.Results[rsPeak], 0.75);
    EXPECT_NEAR(v.Results[rsPeakTime], 490 * 0.001, 1e-12);
    // The squares of samples 10..99 are still faded in by (i/100)^2.
    double sum2 = 0, sum4 = 0;
    for (long i = 10; i < n - 20; ++i) {
        const double fade = i < 100 ? (i / 100.0) * (i / 100.0) : 1.0;
        const double q = x[i] * x[i] * fade;
        sum2 += q;
        sum4 += q * q;
    }
    EXPECT_NEAR(v.Results[rsVdv], std::pow(0.001 * sum4, 0.25), 1e-12);
    EXPECT_NEAR(v.Results[rsAw], std::sqrt(sum2 / 9970), 1e-12);
}

TEST(KennwertRun, EqualExtremesGiveTheNegativePeak)
{
    std::vector<double> x(2000, 0.0);
    x[700] = 2.0;
    x[1200] = -2.0;
    const TKennwerte v = runInBlocks(params(0.001, 0.125, 2000), x, 2000);
    EXPECT_EQ(v.Results[rsPeak], -2.0);
    EXPECT_NEAR(v.Results[rsPeakTime], 1.2, 1e-12);
    EXPECT_NEAR(v.Results[rsCrest], 2.0 / v.Results[rsAw], 1e-12);
}

TEST(KennwertRun, IntervalRows)
{
    struct Case {
        const char* name;
        double dt;
        long n;
        std::vector<double> durations;   // then a row of duration 0
    } cases[] = {
        {"60.5 s", 0.01, 6050, {60.0, 0.5}},
        {"remainder of one sample", 0.01, 6001, {60.0}},
        {"remainder of two samples", 0.01, 6002, {60.0, 0.02}},
        {"under a minute", 0.01, 1234, {12.34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TKennwerte v = runInBlocks(params(c.dt, 0.125, c.n), std::vector<double>(c.n, 2.0), 700);
        for (size_t j = 0; j < c.durations.size(); ++j) {
            EXPECT_NEAR(v.Intervals[j].Duration, c.durations[j], 1e-9);
            EXPECT_NEAR(v.Intervals[j].Peak, 2.0, 1e-12);
        }
        EXPECT_EQ(v.Intervals[c.durations.size()].Duration, 0.0);
        EXPECT_FALSE(v.KBWeighting);
    }
    // 134 rows at most, without a remainder row.
    const TKennwerte v = runInBlocks(params(1.0, 1.0, 134 * 60 + 30), std::vector<double>(134 * 60 + 30, 1.0), 999);
    EXPECT_EQ(v.Intervals.size(), 134u);
    EXPECT_NEAR(v.Intervals[133].Duration, 60.0, 1e-12);
    // A constant row: r.m.s. and largest running r.m.s. 1 (the third row is
    // past the 100 faded samples), both ratios 1.
    EXPECT_NEAR(v.Intervals[2].Rms, 1.0, 1e-12);
    EXPECT_NEAR(v.Intervals[2].Ratio, 1.0, 1e-12);
    EXPECT_NEAR(v.Intervals[2].PeakRatio, 1.0, 1e-12);
}

// A 30-s-periodic signal: each cycle holds one 2-s burst of the same
// amplitude, so every cycle value is the burst's r.m.s. and KB-F_max equals
// KB-F_Tm; a record of 95 s gives three cycles.
TEST(KennwertRun, KBCyclesOfPeriodicSignal)
{
    const double dt = 0.005, a = 1.5;
    const long n = static_cast<long>(95.0 / dt);
    std::vector<double> x(n, 0.0);
    for (long i = 0; i < n; ++i) {
        const double t = std::fmod(i * dt, 30.0);
        if (t >= 10.0 && t < 12.0)
            x[i] = a * std::sin(2 * pi * 8.0 * t);
    }
    const TKennwerte v = runInBlocks(params(dt, 0.125, n, 0, 0, 100), x, 5000);
    ASSERT_TRUE(v.KBWeighting);
    ASSERT_EQ(v.KB.Count, 3);
    const double rms = a / std::sqrt(2.0);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(v.KB.KBft[k], rms, 1e-6) << k;
    EXPECT_NEAR(v.KB.KBfmax, rms, 1e-6);
    EXPECT_NEAR(v.KB.KBftm, rms, 1e-6);
    EXPECT_EQ(v.Intervals[0].Duration, 0.0);

    // Rising cycle levels (a falling one would carry the higher level a few
    // samples into the next cycle through the window): KB-F_Tm is the r.m.s.
    // of the three cycle maxima.
    std::vector<double> y(n, 0.0);
    const double amps[3] = {1.0, 3.0, 2.0 + 1.5};
    for (long i = 0; i < n; ++i)
        y[i] = amps[std::min<long>(2, static_cast<long>(i * dt / 30.0))];
    const TKennwerte w = runInBlocks(params(dt, 0.125, n, 0, 0, 100), y, 5000);
    ASSERT_EQ(w.KB.Count, 3);
    EXPECT_NEAR(w.KB.KBfmax, 3.5, 1e-9);
    EXPECT_NEAR(w.KB.KBftm, std::sqrt((1.0 + 9.0 + 12.25) / 3.0), 1e-9);
}

TEST(KennwertRun, EvOnlyAboveThreshold)
{
    const long n = 4000;
    const TKennwerte low = runInBlocks(params(0.001, 0.125, n, 0, 0, 3, 9), std::vector<double>(n, 3.5), 1000);
    EXPECT_EQ(low.Results[rsEv], 0.0);
    EXPECT_EQ(low.Results[rsEvDuration], 0.0);
    // Constant 4: every running r.m.s. from the end of the fade-in on is 4.
    const TKennwerte high = runInBlocks(params(0.001, 0.125, n, 0, 0, 3, 9), std::vector<double>(n, 4.0), 1000);
    EXPECT_NEAR(high.Results[rsEv], 4.0, 0.01);
    EXPECT_GT(high.Results[rsEvDuration], 3.8);
    // Only for standard code 9.
    const TKennwerte other = runInBlocks(params(0.001, 0.125, n, 0, 0, 3, 2), std::vector<double>(n, 4.0), 1000);
    EXPECT_EQ(other.Results[rsEv], 0.0);
}

TEST(KennwertRun, KValueFactor)
{
    struct Case {
        uint8_t kind, direction;
        double factor;
    } cases[] = {{1, 2, 20}, {1, 5, 20}, {1, 0, 28}, {1, 4, 28}, {4, 2, 20},
                 {4, 3, 28}, {0, 2, 6.3}, {5, 2, 6.3}, {2, 0, 6.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.direction));
        EXPECT_EQ(KValueFactor(c.kind, c.direction), c.factor);
    }
}

TEST(KennwertRun, UnweightedGivesOnlyRunningRms)
{
    TKennwertParams p = params(0.001, 0.125, 1000);
    p.Weighted = false;
    TKennwertRun run;
    ASSERT_EQ(run.Begin(p), 0);
    std::vector<double> x(1000, 1.0), rr(1000);
    ASSERT_EQ(run.Process(x.data(), 1000, rr.data()), 0);
    TKennwerte v;
    v.Results[rsAw] = 42.0;
    ASSERT_EQ(run.Finish(v), 0);
    EXPECT_EQ(v.Results[rsAw], 42.0);
    EXPECT_NEAR(rr[999], 1.0, 1e-12);
}

TEST(KennwertRun, Refusals)
{
    TKennwertRun run;
    TKennwerte v;
    double x = 0;
    EXPECT_EQ(run.Process(&x, 1, nullptr), -1);
    EXPECT_EQ(run.Begin(params(0.0, 1.0, 10)), -1);
    EXPECT_EQ(run.Begin(params(-0.001, 1.0, 10)), -1);
    EXPECT_EQ(run.Begin(params(0.001, -1.0, 10)), -1);
    EXPECT_EQ(run.Begin(params(0.001, 1.0, -1)), -1);
    ASSERT_EQ(run.Begin(params(0.001, 1.0, 10)), 0);
    EXPECT_EQ(run.Finish(v), -1);   // samples missing
    // Ti = 0: a window of one sample instead of a division by zero.
    EXPECT_EQ(RunningRmsWindow(0.0, 0.001, 100), 1);
    EXPECT_EQ(RunningRmsWindow(1.0, 0.001, 100), 100);
    // A window beyond the 64-bit range (a damaged rate) is still the whole record.
    EXPECT_EQ(RunningRmsWindow(1.0, 1e-30, 100), 100);
}

// A damaged header can give a sampling rate near the top of the Real6 range:
// the record then lasts far less than one 30-s cycle or 60-s row, so there
// are no KB-F cycles and one remainder row, and nothing runs outside the
// signal.
TEST(KennwertRun, ExtremeSamplingIntervalFormsNoCycle)
{
    const long n = 1000;
    const std::vector<double> x = noisySignal(n, 3, 1.0);
    for (uint8_t weighting : {uint8_t(100), uint8_t(3)}) {
        SCOPED_TRACE(int(weighting));
        const TKennwerte v = runInBlocks(params(1e-38, 0.125, n, 0, 0, weighting), x, 100);
        EXPECT_EQ(v.KB.Count, 0);
        const double rows = v.Intervals[0].Duration > 0.0 ? 1 : 0;
        EXPECT_EQ(rows, weighting == 100 ? 0 : 1);
        EXPECT_EQ(v.Intervals[1].Duration, 0.0);
    }
}

TEST(KennwertRun, ApplyToChanInfo)
{
    TKennwerte v;
    for (int s = 0; s < 12; ++s)
        v.Results[s] = 10.0 + s;
    v.KB.Count = 3;
    v.KB.KBfmax = 7.0;
    v.KB.KBftm = 5.0;
    TChanInfoStru info;
    ApplyToChanInfo(v, info);
    const double values[7] = {12, 13, 10, 11, 14, 15, 16};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(info.Values[i], values[i]) << i;
    EXPECT_EQ(info.PeakValue, 17.0);
    EXPECT_EQ(info.PeakTime, 18.0);
    EXPECT_EQ(info.CrestFactor, 19.0);
    EXPECT_EQ(info.EvValue, 20.0);
    EXPECT_EQ(info.EvDuration, 21.0);
    EXPECT_EQ(info.KBCount, 3);
    EXPECT_EQ(info.KBFmax, 7.0);
    EXPECT_EQ(info.KBFTm, 5.0);
}

// ---- Values over a cursor range -----------------------------------------

TChanInfoStru rangeValues(const TRangeParams& p, const std::vector<double>& rr,
                          const std::vector<double>& x, long block)
{
    TRangeValuesRun run;
    EXPECT_EQ(run.Begin(p), 0);
    const long a = static_cast<long>(p.PreCount + p.First), b = static_cast<long>(p.PreCount + p.Last);
    for (long i = a; i <= b; i += block) {
        const long m = std::min(block, b + 1 - i);
        EXPECT_EQ(run.Process(rr.data() + i, x.data() + i, m), 0);
    }
    TChanInfoStru info;
    EXPECT_EQ(run.Finish(info), 0);
    return info;
}

// A sine from absolute sample 1000 on and silence before: over a part that
// lies inside the sine, the running r.m.s. (window of whole periods) is
// A/sqrt(2) throughout, so a_w (r.m.s. of the running r.m.s.) and MTVV are
// both A/sqrt(2), and VDV = (3/8 A^4 I dt)^(1/4).
TEST(RangeValues, SineInsideRange)
{
    const double dt = 0.001, a = 2.0;
    const long n = 20000;
    std::vector<double> x(n, 0.0);
    for (long i = 1000; i < n; ++i)
        x[i] = a * std::sin(2 * pi * 10.0 * (i - 1000) * dt);
    std::vector<double> rr;
    runInBlocks(params(dt, 1.0, n, 200, 0), x, 4096, &rr);
    TRangeParams p;
    p.Dt = dt;
    p.PreCount = 200;
    p.First = 3000;   // absolute 3200, past the window's rise
    p.Last = 12999;   // 10 s
    p.MeasKind = 0;
    const double rms = a / std::sqrt(2.0);
    for (long block : {1L, 777L, 100000L}) {
        SCOPED_TRACE(block);
        const TChanInfoStru info = rangeValues(p, rr, x, block);
        EXPECT_NEAR(info.Values[2], rms, 1e-6);
        EXPECT_NEAR(info.Values[0], rms, 1e-6);
        EXPECT_GE(info.Values[1], 3.0);
        EXPECT_NEAR(info.Values[3], 6.3 * info.Values[2], 1e-12);
        EXPECT_NEAR(info.Values[4], std::pow(3.0 / 8.0 * std::pow(a, 4) * 10.0, 0.25), 1e-4);
        EXPECT_NEAR(info.Values[6], 1.0, 1e-6);
        EXPECT_NEAR(std::fabs(info.PeakValue), a, 1e-6);
        EXPECT_NEAR(info.CrestFactor, std::sqrt(2.0), 1e-5);
    }
    // Standard code 9: no VDV, E_v from the running r.m.s. above 3.57.
    p.NormCode = 9;
    const TChanInfoStru nine = rangeValues(p, rr, x, 5000);
    EXPECT_EQ(nine.Values[4], 0.0);
    EXPECT_EQ(nine.Values[5], 0.0);
    EXPECT_EQ(nine.EvValue, 0.0);
    std::vector<double> big = rr;
    for (double& v : big)
        v *= 4.0;
    const TChanInfoStru high = rangeValues(p, big, x, 5000);
    EXPECT_NEAR(high.EvValue, 4.0 * rms, 1e-6);
    EXPECT_NEAR(high.EvDuration, 10.0, 1e-9);
}

// The times of MTVV and of the peak both count from the start of the
// evaluated range, so they can be read against the chart's time axis.
TEST(RangeValues, PeakAndMtvvTimesShareTheTimeLine)
{
    const double dt = 0.01;
    std::vector<double> x(2000, 0.0), rr(2000, 0.1);
    TRangeParams p;
    p.Dt = dt;
    p.PreCount = 50;
    p.First = 100;
    p.Last = 999;
    x[50 + 500] = -3.0;   // 5 s into the evaluated range
    rr[50 + 600] = 2.0;   // 6 s
    const TChanInfoStru info = rangeValues(p, rr, x, 256);
    EXPECT_EQ(info.PeakValue, -3.0);
    EXPECT_NEAR(info.PeakTime, 5.0, 1e-12);
    EXPECT_NEAR(info.Values[1], 6.0, 1e-12);
}

TEST(RangeValues, Refusals)
{
    TRangeValuesRun run;
    TRangeParams p;
    p.Dt = 0.001;
    p.First = 10;
    p.Last = 9;
    EXPECT_EQ(run.Begin(p), -1);
    p.Last = 20;
    p.Dt = 0.0;
    EXPECT_EQ(run.Begin(p), -1);
    p.Dt = 0.001;
    ASSERT_EQ(run.Begin(p), 0);
    TChanInfoStru info;
    info.PeakValue = 5.0;
    EXPECT_EQ(run.Finish(info), -1);
    EXPECT_EQ(info.PeakValue, 5.0);
}

} // namespace
} // namespace kel
