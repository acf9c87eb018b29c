#pragma once
// Display traces of the diagram windows: short arrays of at most a block's
// capacity of points per channel and chart kind, computed once from long
// sample, spectrum or interval arrays and handed to the chart as they are.
//
// This library part holds no widget: TDiaTraces is the set of trace blocks a
// diagram window owns; DecimateTrace, FillDisplayTrace, the third-octave band
// table and ThirdOctaveSpectrum fill traces from arrays of doubles.
//
// Conventions: x in s (time kinds) or Hz (spectra); a trace's X and Y are
// allocated once with the block's capacity and never resized; writers fill
// them from index 0 and set Count. The maximum and minimum of a run of
// samples are those of the analysis library's MaxMin1D_ (ties keep the first
// sample; indices relative to the run's start).
//
// Single-threaded: only the user-interface thread uses these.

#include "instrument/Records.h"

#include <array>
#include <cstdint>
#include <span>

namespace kel {

struct TTraceData {
    bool Valid = false;   // the trace holds points that may be shown
    int32_t Count = 0;    // points in use, indices 0..Count-1
    double XMin = 0.0;
    double XMax = 0.0;
    double YMin = 0.0;
    double YMax = 0.0;
    TDoubleArray X;       // ascending
    TDoubleArray Y;

    // The number of points the arrays hold (their fixed size).
    int32_t Capacity() const { return static_cast<int32_t>(X.size()); }
};

// Six traces indexed by channel row 0..5.
using TTraceBlock = std::array<TTraceData, 6>;

inline constexpr int32_t DisplayPoints = 1200;
inline constexpr int32_t StepTraceCapacity = 16081;  // crest and MTVV ratio step curves
inline constexpr int32_t KBfTraceCapacity = 32041;   // KB-F cycle step curve

enum TDecimateMode : int32_t {
    dmBucketMax = 0,  // maximum of each bucket at its own index
    dmLogBuckets = 1, // buckets equally wide on a log axis (spectra)
    dmEnvelope = 2,   // first sample, minimum and maximum of each bucket
    dmSteps = 3,      // maximum of each bucket as a horizontal step
};

// Chart kinds. Kind 6 is the noise trace, 7 the r.m.s. per interval of a
// level file, 4, 5 and 11 have no traces.
enum TDiaKind : uint8_t {
    dkMeas = 0,
    dkRms = 1,
    dkAmplit = 2,
    dkPDS = 3,
    dkLTaw = 8,
    dkLTMtvv = 9,
    dkLTVdv = 10,
};

// Decimates samples[sampleOffset + first .. sampleOffset + last] into trace,
// writing from point outStart on with x = i * dx + x0 for sample index i.
// Result: the trace's new point count, or -1 (trace untouched) for an
// unknown mode, an index range outside samples, a negative outStart, or
// dx <= 0 in dmLogBuckets.
//
// The point budget is maxPoints, cut to what the trace can still hold
// (Capacity - outStart) and, in dmLogBuckets, to 1200 buckets: a trace never
// receives more points than its capacity. A budget below a mode's smallest
// output (3 in dmEnvelope, 1 otherwise) writes nothing. An empty range
// (last < first) writes nothing either; both still set the trace's fields
// as below.
//
// Afterwards: Count := the result, Valid := true, YMin/YMax over all points
// 0..Count-1 (0 when there are none), XMax := last*dx + x0 and XMin :=
// first*dx + x0, in dmLogBuckets the power of ten at or below X[0] (0.1 when
// X[0] <= 0).
int DecimateTrace(std::span<const double> samples, int32_t sampleOffset, int32_t mode, int32_t maxPoints,
                  int32_t outStart, TTraceData& trace, double dx, double x0, int32_t last, int32_t first);

// Samples handed to the decimation in runs, so a long range never has to be
// in memory at once: Range(i, n) gives the samples with indices i .. i+n-1
// (indices as DecimateTrace counts them), valid until the next call, or
// nullptr when they cannot be had. DecimateTrace asks for runs in
// increasing order of i, none overlapping the one before.
class TSampleSource {
public:
    virtual ~TSampleSource() = default;
    virtual const double* Range(int64_t i, int32_t n) = 0;
};

// DecimateTrace over a source: the same points as over an array holding the
// same samples. A source that fails gives errFileRead (-2); what the call
// wrote into the trace is then not to be shown.
int DecimateTrace(TSampleSource& samples, int32_t mode, int32_t maxPoints, int32_t outStart, TTraceData& trace,
                  double dx, double x0, int32_t last, int32_t first);

// DecimateTrace with 1200 points, outStart 0, x0 0, first 0, last count-1.
int FillDisplayTrace(std::span<const double> samples, int32_t sampleOffset, int32_t mode, int32_t count,
                     TTraceData& trace, double dx);

// Third-octave band i (-30..40): the decade table's row i mod 10 (taken
// non-negative) times 10^floor(i/10). Band 0 is centred on 1 Hz.
struct TThirdOctaveBand {
    double Lower = 0.0;
    double Centre = 0.0;
    double Upper = 0.0;
};
inline constexpr int32_t FirstThirdOctaveBand = -30;
inline constexpr int32_t LastThirdOctaveBand = 40;
TThirdOctaveBand ThirdOctaveBand(int32_t i);

// The first band from -30 up with Lower <= max(f1, f2) <= Upper (a frequency
// on a shared edge belongs to the lower band). 0, or -1 when no band holds
// it (band and edges not written).
int FindThirdOctaveBand(double f1, double f2, int32_t& band, TThirdOctaveBand& edges);

// Sums spectrum lines (value of line k at k*df) into third-octave bands
// from the band that holds first*df (line 0 never counts: a first line at
// 0 Hz starts at line 1) up to line last or band 40: each band's value is
// the root of the sum of squares of its lines, written as point (centre,
// value). Result: the number of bands, or -1 (trace untouched) when no band
// holds the first frequency, df <= 0, or last lies outside lines.
int ThirdOctaveSpectrum(std::span<const double> lines, int32_t first, int32_t last, double df,
                        TTraceData& trace);

// Copies Valid, Count, the bounds and the first Count points of each trace
// into the destination's existing arrays (cut to its capacity).
void CopyTraceBlock(const TTraceBlock& source, TTraceBlock& destination);

// The trace blocks of one diagram window, allocated once with their
// capacities.
class TDiaTraces {
public:
    TDiaTraces();

    TTraceBlock MeasTraces, MeasTracesW;      // kind 0
    TTraceBlock RmsTraces, RmsTracesW;        // kind 1
    TTraceBlock AmplitTraces, AmplitTracesW;  // kind 2
    TTraceBlock PDSTraces, PDSTracesW;        // kind 3
    std::array<TTraceBlock, 4> IntervalTracesW; // kinds 7..10, weighted only
    TTraceBlock CrestTraces;                  // capacity 16081
    TTraceBlock MtvvRatioTraces;              // capacity 16081
    TTraceBlock KBfTraces;                    // capacity 32041
    TTraceBlock YModeTraces;                  // dB and Keq work copies
    TTraceData NoiseTrace;                    // kind 6
    std::array<TTraceData, 3> ResponseTraces; // weighting responses X, Y, Z

    // The trace of a channel row and chart kind, or nullptr: weighted kinds
    // 0..3 and 7..10; unweighted kinds 0..3, and 6 (the noise trace, any
    // channel). A channel outside 0..5 gives nullptr too.
    TTraceData* GetTrace(int32_t channel, int32_t kind, bool weighted);

    // Invalidates every trace (Valid false, Count 0), except the MeasTraces
    // and the NoiseTrace (the unweighted, unmasked signals) with
    // keepUnweightedSignal; the ResponseTraces only get Count 0. The
    // diagram window also resets its zoom state when it calls this.
    void ClearTraces(bool keepUnweightedSignal);
};

} // namespace kel
