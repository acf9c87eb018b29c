/*
 * Turns sample series into display traces with a bounded number of points, builds third-octave
 * spectra from spectral lines, and sets up and clears the trace buffers of TDiaTraces. The array
 * form of DecimateTrace checks the sample range, wraps the array in a TArraySource and passes it
 * to the source form. The source form validates its arguments, sets a point budget and runs one of
 * four reducers. Each reducer pulls runs of samples through a TPointWriter and writes (X, Y)
 * points through it. Afterwards the trace gets its count, its validity and its X and Y ranges, but
 * a source that fails to give a run turns the whole call into errFileRead.
 */
#include "tddata/TraceData.h"

#include "sigcore/sigcore.h"
#include "support/ErrorCode.h"
#include "support/Format.h"
#include "tddata/Utility.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kel {

namespace {

// Both values and both indices start at zero. The indices are relative to the start of the run
// passed to extremes.
struct TExtremes {
    double max = 0.0, min = 0.0;
    int iMax = 0, iMin = 0;
};

// Maximum and minimum of n >= 1 samples from p, as the analysis library
// finds them (ties keep the first).
TExtremes extremes(const double* p, int32_t n) {
    TExtremes e;
    MaxMin1D_(p, n, &e.max, &e.iMax, &e.min, &e.iMin);
    return e;
}

// The samples of an array, shifted by sampleOffset: index i is element
// sampleOffset + i.
class TArraySource final : public TSampleSource {
public:
    // Range ignores the count and never returns null, so a TArraySource never makes the writer
    // fail. The caller must already have checked that every index asked for lies inside the span,
    // and the span must outlive the source.
    TArraySource(std::span<const double> samples, int32_t sampleOffset) : s_(samples.data() + sampleOffset) {}
    const double* Range(int64_t i, int32_t) override { return s_ + i; }

private:
    const double* s_;
};

// Writes points into a trace, never beyond its capacity. A source that
// cannot give a run leaves `failed` set; runs asked for afterwards read as
// zeros and the caller discards what was written.
struct TPointWriter {
    TTraceData& trace;
    // The next trace slot to fill. It starts at outStart and ends as the trace's point count.
    int32_t k;
    // A sample index i is drawn at X = i * dx + x0.
    double dx, x0;
    TSampleSource& source;
    bool failed = false;
    // Grows to the longest run asked for after a failure and is reused from then on.
    std::vector<double> zeros;

    void put(int64_t i, double v) {
        // Points past the capacity are dropped silently, so a reducer that gives more points than
        // expected cannot overrun X or Y.
        if (k >= trace.Capacity()) return;
        trace.Y[static_cast<std::size_t>(k)] = v;
        trace.X[static_cast<std::size_t>(k)] = static_cast<double>(i) * dx + x0;
        ++k;
    }
    const double* at(int64_t i, int32_t n) {
        // Once failed, the source is not asked again.
        const double* p = failed ? nullptr : source.Range(i, n);
        if (p != nullptr) return p;
        failed = true;
        if (zeros.size() < static_cast<std::size_t>(n)) zeros.assign(static_cast<std::size_t>(n), 0.0);
        return zeros.data();
    }
    void sample(int64_t i) { put(i, *at(i, 1)); }
};

// Splits n samples starting at first into buckets of b samples, where b is n / budget rounded up,
// and writes each bucket's maximum at its own index. A last, shorter bucket of r samples takes the
// rest. Example: n = 10 and budget = 4 give b = 3 and r = 1, so three full buckets and one of one
// sample make four points. With n below budget, b is 1 and every sample is written.
void bucketMax(TPointWriter& w, int32_t first, int32_t n, int32_t budget) {
    int32_t b = n / budget;
    int32_t r = 0;
    if (n % budget > 0) {
        ++b;
        r = n % b;
    }
    const int32_t m = n / b;
    for (int32_t j = 0; j < m; ++j) {
        const int64_t s = first + static_cast<int64_t>(j) * b;
        const TExtremes e = extremes(w.at(s, b), b);
        w.put(s + e.iMax, e.max);
    }
    if (r > 0) {
        const int64_t s = first + static_cast<int64_t>(m) * b;
        const TExtremes e = extremes(w.at(s, r), r);
        w.put(s + e.iMax, e.max);
    }
}

// Spreads the budget over buckets of equal width on a logarithmic X axis. The X range from first
// to last is widened to nice limits; RoundDownNice gives 0 for an X of 0 or 1, among others, hence
// the 0.001 fallback. The ratio is split into budget equal log steps, and each step's X is turned
// back into a sample index. Example: fLow = 10, fHigh = 1000 and budget = 4 give step 0.5 and
// bounds at X 31.6, 100, 316 and 1000. Bucket u covers indices from bound[u-1] up to, but not
// including, bound[u].
void logBuckets(TPointWriter& w, int32_t first, int32_t last, int32_t n, int32_t budget, double dx, double x0) {
    if (budget >= n) {
        for (int64_t i = first; i <= last; ++i) w.sample(i);
        return;
    }
    double fLow = TUtility::RoundDownNice(first * dx + x0);
    if (!(fLow > 0.0)) fLow = 0.001;
    const double fHigh = TUtility::RoundUpNice(last * dx + x0);
    const double step = std::log10(fHigh / fLow) / budget;
    std::array<int64_t, DisplayPoints + 1> bound;
    // Index 0 is never a bucket start, which keeps it off the log axis, where its X would be x0.
    bound[0] = std::max(first, 1);
    int32_t count = budget;
    for (int32_t k = 1; k <= budget; ++k) {
        bound[k] = Trunc(fLow * std::pow(10.0, k * step) / dx);
        // Bounds are forced to rise by at least one sample. At low X, where a log step is narrower
        // than dx, each bucket is then a single sample.
        if (bound[k] < bound[k - 1] + 1) bound[k] = bound[k - 1] + 1;
        // The first bound that reaches last ends the buckets, and count is then fewer than budget.
        if (bound[k] >= last) {
            bound[k] = last;
            count = k;
            break;
        }
    }
    for (int32_t u = 1; u <= count; ++u) {
        const int64_t width = bound[u] - bound[u - 1];
        if (width <= 1) {
            w.sample(bound[u - 1]);
        } else {
            const TExtremes e = extremes(w.at(bound[u - 1], static_cast<int32_t>(width)), static_cast<int32_t>(width));
            w.put(bound[u - 1] + e.iMax, e.max);
        }
    }
}

// Keeps the shape of the signal with three points per group: the group's first sample, then the
// minimum and maximum of its other b - 1 samples in the order they occur. A rise or fall within
// the group is thus drawn the right way round. The budget gives g = budget / 3 groups and b = n /
// g rounded up, never under 3. Example: n = 10 and budget = 9 give g = 3 and b = 4, so two groups
// and a remainder of r = 2.
void envelope(TPointWriter& w, int32_t first, int32_t n, int32_t budget) {
    const int32_t g = budget / 3;
    int32_t b = n / g;
    if (n % g > 0) ++b;
    b = std::max(b, 3);
    const int32_t m = n / b;
    const int32_t r = n - m * b;
    for (int32_t j = 0; j < m; ++j) {
        const int64_t s = first + static_cast<int64_t>(j) * b;
        w.sample(s);
        const TExtremes e = extremes(w.at(s + 1, b - 1), b - 1);
        // Equal indices mean one sample is both the smallest and the largest, so every sample of
        // the run has the same value. The maximum is then drawn further along, (b - 1 - iMin) / 2
        // past the group's second sample, so the pane shows a flat stretch.
        if (e.iMin == e.iMax) {
            w.put(s + 1 + e.iMin, e.min);
            w.put(s + 1 + (b - 1 - e.iMin) / 2, e.max);
        } else if (e.iMin < e.iMax) {
            w.put(s + 1 + e.iMin, e.min);
            w.put(s + 1 + e.iMax, e.max);
        } else {
            w.put(s + 1 + e.iMax, e.max);
            w.put(s + 1 + e.iMin, e.min);
        }
    }
    // For the remainder r, a value of 1 gives its one sample and 2 gives both samples. A value of
    // 3 or more gives the extremes of all but its last sample, then the last sample.
    if (r > 0) {
        const int64_t s = first + static_cast<int64_t>(m) * b;
        if (r >= 3) {
            // The second extreme sits one sample beyond its own index, as
            // the charts have always drawn it.
            const TExtremes e = extremes(w.at(s, r - 1), r - 1);
            if (e.iMin <= e.iMax) {
                w.put(s + e.iMin, e.min);
                w.put(s + 1 + e.iMax, e.max);
            } else {
                w.put(s + e.iMax, e.max);
                w.put(s + 1 + e.iMin, e.min);
            }
        } else if (r == 2) {
            w.sample(s);
        }
        w.sample(s + r - 1);
    }
}

// Draws each bucket's maximum as a horizontal step, with one point at the bucket's start and one
// at its end index. For that reason b is 2n / budget rounded up, leaving two points per bucket.
// Example: n = 10 and budget = 6 give twice = 20 and b = 4, so two buckets and a remainder of r =
// 2 make six points. A bucket's end point shares its X with the start of the next bucket.
void steps(TPointWriter& w, int32_t first, int32_t n, int32_t budget) {
    const int64_t twice = 2 * static_cast<int64_t>(n);
    int32_t b = static_cast<int32_t>(twice / budget);
    int32_t r = 0;
    if (twice % budget > 0) {
        ++b;
        r = n % b;
    }
    const int32_t m = n / b;
    for (int32_t j = 0; j < m; ++j) {
        const int64_t s = first + static_cast<int64_t>(j) * b;
        const double v = extremes(w.at(s, b), b).max;
        w.put(s, v);
        w.put(s + b, v);
    }
    if (r > 0) {
        const int64_t s = first + static_cast<int64_t>(m) * b;
        const double v = extremes(w.at(s, r), r).max;
        w.put(s, v);
        w.put(s + r, v);
    }
}

// Exact decade factors: multiplying by 10^e for e >= 0, dividing by 10^-e
// below, so band -1 gives 0.8 and not 0.8000000000000002.
double scaleByDecade(double v, int32_t e) {
    return e >= 0 ? v * std::pow(10.0, e) : v / std::pow(10.0, -e);
}

// Nominal centre and edge frequencies of one third-octave band within a decade.
struct TBandRow {
    double centre, lower, upper;
};
// The ten bands of the decade from 1 to 10. Band i is row i mod 10, scaled by 10^floor(i / 10).
// Each row's upper edge is the next row's lower edge, and the last row's upper edge, 8.913, lies
// just past the next decade's first lower edge, 8.91.
constexpr std::array<TBandRow, 10> ThirdOctaveTable = {{
    {1.0, 0.891, 1.122},
    {1.25, 1.122, 1.413},
    {1.6, 1.413, 1.778},
    {2.0, 1.778, 2.239},
    {2.5, 2.239, 2.818},
    {3.15, 2.818, 3.548},
    {4.0, 3.548, 4.467},
    {5.0, 4.467, 5.623},
    {6.3, 5.623, 7.079},
    {8.0, 7.079, 8.913},
}};

// Sizes both arrays to capacity, filled with zeros. The count and the flags are left as they were.
void allocate(TTraceData& t, int32_t capacity) {
    t.X.assign(static_cast<std::size_t>(capacity), 0.0);
    t.Y.assign(static_cast<std::size_t>(capacity), 0.0);
}
void allocate(TTraceBlock& block, int32_t capacity) {
    for (TTraceData& t : block) allocate(t, capacity);
}
// Keeps the buffers and their size. Only the count and the validity flag are reset.
void invalidate(TTraceData& t) {
    t.Valid = false;
    t.Count = 0;
}
void invalidate(TTraceBlock& block) {
    for (TTraceData& t : block) invalidate(t);
}

} // namespace

int DecimateTrace(std::span<const double> samples, int32_t sampleOffset, int32_t mode, int32_t maxPoints,
                  int32_t outStart, TTraceData& trace, double dx, double x0, int32_t last, int32_t first) {
    // Computed in 64 bits so that last - first + 1 cannot overflow. An n of 0 or less means an
    // empty range, which is not checked against the array.
    const int64_t n = static_cast<int64_t>(last) - first + 1;
    if (n > 0) {
        const int64_t lo = static_cast<int64_t>(sampleOffset) + first;
        const int64_t hi = static_cast<int64_t>(sampleOffset) + last;
        if (lo < 0 || hi >= static_cast<int64_t>(samples.size())) return -1;
    }
    // An empty range uses offset 0, so the shifted pointer stays inside the array even for an
    // offset the check did not test.
    TArraySource source(samples, n > 0 ? sampleOffset : 0);
    return DecimateTrace(source, mode, maxPoints, outStart, trace, dx, x0, last, first);
}

int DecimateTrace(TSampleSource& source, int32_t mode, int32_t maxPoints, int32_t outStart, TTraceData& trace,
                  double dx, double x0, int32_t last, int32_t first) {
    // Returns -1 without touching the trace in three cases: a mode outside the four, an outStart
    // past the capacity, or the log mode with a dx that is not positive over a non-empty range.
    if (mode < dmBucketMax || mode > dmSteps) return -1;
    if (outStart < 0 || outStart > trace.Capacity()) return -1;
    const int64_t n = static_cast<int64_t>(last) - first + 1;
    if (n > 0 && mode == dmLogBuckets && !(dx > 0.0)) return -1;
    // The budget is the smaller of maxPoints and the room after outStart. The log mode is also
    // capped at DisplayPoints, the size of its bound table.
    int32_t budget = std::min(maxPoints, trace.Capacity() - outStart);
    if (mode == dmLogBuckets) budget = std::min(budget, DisplayPoints);
    // The envelope needs a budget of 3 or more, since g = budget / 3 is used as a divisor. The
    // other modes need at least 1.
    const int32_t smallest = mode == dmEnvelope ? 3 : 1;

    TPointWriter w{trace, outStart, dx, x0, source, false, {}};
    // An empty range or too small a budget writes nothing, but the trace still becomes valid with
    // Count = outStart.
    if (n > 0 && budget >= smallest) {
        const auto count = static_cast<int32_t>(n);
        switch (mode) {
        case dmBucketMax: bucketMax(w, first, count, budget); break;
        case dmLogBuckets: logBuckets(w, first, last, count, budget, dx, x0); break;
        case dmEnvelope: envelope(w, first, count, budget); break;
        case dmSteps: steps(w, first, count, budget); break;
        }
        // On a failed read the trace keeps its old count, flags and ranges, though X and Y may
        // already hold new points.
        if (w.failed) return errFileRead;
    }

    const int32_t k = w.k;
    // Count and the Y range include the points already in slots 0 to outStart - 1, so a call can
    // append to a trace filled earlier.
    trace.Count = k;
    trace.Valid = true;
    if (k > 0) {
        const TExtremes e = extremes(trace.Y.data(), k);
        trace.YMax = e.max;
        trace.YMin = e.min;
    } else {
        trace.YMax = trace.YMin = 0.0;
    }
    trace.XMax = last * dx + x0;
    trace.XMin = first * dx + x0;
    if (mode == dmLogBuckets) {
        const double x = k > 0 ? trace.X[0] : 0.0;
        // The log mode starts the X axis at the decade at or below the first point; for example,
        // 35 gives 10. With no positive first point the start is 0.1.
        trace.XMin = x > 0.0 ? std::pow(10.0, std::floor(std::log10(x))) : 0.1;
    }
    return k;
}

int FillDisplayTrace(std::span<const double> samples, int32_t sampleOffset, int32_t mode, int32_t count,
                     TTraceData& trace, double dx) {
    // Fills a trace from slot 0 with the whole array of count samples, at x0 = 0 and with up to
    // DisplayPoints points.
    return DecimateTrace(samples, sampleOffset, mode, DisplayPoints, 0, trace, dx, 0.0, count - 1, 0);
}

TThirdOctaveBand ThirdOctaveBand(int32_t i) {
    // Modulo and floor division that also work for negative band numbers. i = -1 gives row 9 and
    // decade -1: centre 0.8, edges 0.7079 and 0.8913. i = 23 gives row 3 and decade 2: centre 200,
    // edges 177.8 and 223.9.
    const int32_t row = ((i % 10) + 10) % 10;
    const auto e = static_cast<int32_t>(std::floor(i / 10.0));
    const TBandRow& r = ThirdOctaveTable[static_cast<std::size_t>(row)];
    return {scaleByDecade(r.lower, e), scaleByDecade(r.centre, e), scaleByDecade(r.upper, e)};
}

int FindThirdOctaveBand(double f1, double f2, int32_t& band, TThirdOctaveBand& edges) {
    // The higher of the two frequencies decides. Bands are tried in rising order, so a frequency
    // on a shared edge goes to the lower band. When no band matches, band and edges keep their
    // values and -1 is returned.
    const double f = std::max(f1, f2);
    for (int32_t i = FirstThirdOctaveBand; i <= LastThirdOctaveBand; ++i) {
        const TThirdOctaveBand b = ThirdOctaveBand(i);
        if (b.Lower <= f && f <= b.Upper) {
            band = i;
            edges = b;
            return 0;
        }
    }
    return -1;
}

// Line j of lines stands for frequency j * df. Each third-octave band, from the one holding the
// lowest frequency upward, gets the square root of the sum of squares of its lines. On -1 the
// trace is left untouched.
int ThirdOctaveSpectrum(std::span<const double> lines, int32_t first, int32_t last, double df,
                        TTraceData& trace) {
    if (!(df > 0.0) || last < 0 || static_cast<std::size_t>(last) >= lines.size() || first < 0) return -1;
    double fLow = first * df;
    if (fLow <= 0.0) {
        fLow = df;
        first = 1;
    }
    const double fHigh = last * df;
    int32_t start = first;
    int32_t k = 0;
    bool found = false;
    double yMax = 0.0;
    for (int32_t i = FirstThirdOctaveBand; i <= LastThirdOctaveBand; ++i) {
        const TThirdOctaveBand b = ThirdOctaveBand(i);
        if (!found) {
            if (!(b.Lower <= fLow && fLow <= b.Upper)) continue;
            found = true;
        }
        // A band ends at the line nearest its upper edge. The band that reaches last is cut there
        // and is the final one.
        int64_t e = Round(b.Upper / df);
        const bool lastBand = e >= last;
        if (lastBand) e = last;
        double sum = 0.0;
        for (int64_t j = start; j <= e; ++j) sum += lines[static_cast<std::size_t>(j)] * lines[static_cast<std::size_t>(j)];
        const double value = std::sqrt(sum);
        // Bands past the capacity are dropped, yet their values still count towards yMax.
        if (k < trace.Capacity()) {
            trace.X[static_cast<std::size_t>(k)] = b.Centre;
            trace.Y[static_cast<std::size_t>(k)] = value;
            ++k;
        }
        yMax = std::max(yMax, value);
        start = static_cast<int32_t>(std::max<int64_t>(start, e + 1));
        if (lastBand) break;
    }
    if (!found) return -1;
    trace.Count = k;
    trace.Valid = true;
    trace.YMax = yMax;
    trace.YMin = 0.0;
    // The X range is that of the lines, not that of the band centres.
    trace.XMin = fLow;
    trace.XMax = fHigh;
    return k;
}

void CopyTraceBlock(const TTraceBlock& source, TTraceBlock& destination) {
    for (std::size_t c = 0; c < source.size(); ++c) {
        const TTraceData& s = source[c];
        TTraceData& d = destination[c];
        // Copies only as many points as both buffers hold. The destination is indexed by the
        // source's positions.
        const int32_t n = std::clamp(s.Count, 0, std::min(d.Capacity(), s.Capacity()));
        d.Valid = s.Valid;
        d.Count = n;
        d.XMin = s.XMin;
        d.XMax = s.XMax;
        d.YMin = s.YMin;
        d.YMax = s.YMax;
        std::copy_n(s.X.begin(), n, d.X.begin());
        std::copy_n(s.Y.begin(), n, d.Y.begin());
    }
}

// Display traces get DisplayPoints slots, crest and ratio traces get StepTraceCapacity, and KBf
// traces get KBfTraceCapacity.
TDiaTraces::TDiaTraces() {
    for (TTraceBlock* b : {&MeasTraces, &MeasTracesW, &RmsTraces, &RmsTracesW, &AmplitTraces, &AmplitTracesW,
                           &PDSTraces, &PDSTracesW, &YModeTraces})
        allocate(*b, DisplayPoints);
    for (TTraceBlock& b : IntervalTracesW) allocate(b, DisplayPoints);
    allocate(CrestTraces, StepTraceCapacity);
    allocate(MtvvRatioTraces, StepTraceCapacity);
    allocate(KBfTraces, KBfTraceCapacity);
    allocate(NoiseTrace, DisplayPoints);
    for (TTraceData& t : ResponseTraces) allocate(t, DisplayPoints);
}

TTraceData* TDiaTraces::GetTrace(int32_t channel, int32_t kind, bool weighted) {
    // Kind 6 unweighted is the noise trace for any channel; this is checked before the channel
    // range.
    if (kind == 6 && !weighted) return &NoiseTrace;
    if (channel < 0 || channel > 5) return nullptr;
    const auto c = static_cast<std::size_t>(channel);
    switch (kind) {
    case dkMeas: return weighted ? &MeasTracesW[c] : &MeasTraces[c];
    case dkRms: return weighted ? &RmsTracesW[c] : &RmsTraces[c];
    case dkAmplit: return weighted ? &AmplitTracesW[c] : &AmplitTraces[c];
    case dkPDS: return weighted ? &PDSTracesW[c] : &PDSTraces[c];
    // These kinds exist only weighted, and the interval block is picked by kind - 7.
    case 7:
    case dkLTaw:
    case dkLTMtvv:
    case dkLTVdv: return weighted ? &IntervalTracesW[static_cast<std::size_t>(kind - 7)][c] : nullptr;
    default: return nullptr;
    }
}

void TDiaTraces::ClearTraces(bool keepUnweightedSignal) {
    // The noise is an unweighted signal too, and never masked: what keeps
    // the signals (new masks, another weighting) leaves it as it stands, or
    // the noise pane would go until the next load.
    if (!keepUnweightedSignal) {
        invalidate(MeasTraces);
        invalidate(NoiseTrace);
    }
    for (TTraceBlock* b : {&MeasTracesW, &RmsTraces, &RmsTracesW, &AmplitTraces, &AmplitTracesW, &PDSTraces,
                           &PDSTracesW, &YModeTraces, &CrestTraces, &MtvvRatioTraces, &KBfTraces})
        invalidate(*b);
    for (TTraceBlock& b : IntervalTracesW) invalidate(b);
    // Response traces only lose their count; their validity flag stays as it is.
    for (TTraceData& t : ResponseTraces) t.Count = 0;
}

} // namespace kel
