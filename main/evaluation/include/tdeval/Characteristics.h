#pragma once
// Characteristic values of one channel from its signal (acceleration in
// m/s^2 or velocity in mm/s, whatever the channel carries; every value below
// is in that unit unless named otherwise):
//
//   running r.m.s.  r[i] = sqrt(|C[i] - C[i-T]| / T) for i >= T, and
//                   sqrt(C[i] / (i+1)) for i < T (1e-5 when C[i] <= 0),
//                   with C[i] = q[0] + ... + q[i], q[i] = x[i]^2 and the
//                   first 100 squares faded in by (i/100)^2, T = Trunc(Ti/dt
//                   + 0.5) samples (at most n, at least 1);
//   a_w             RangeRms(C, c, N), the r.m.s. of the evaluated range
//                   (the N = n - c - d samples from index c);
//   MTVV            the largest r[i] of the range (first occurrence) and its
//                   time in s from the start of the range;
//   VDV             (dt * sum of q[i]^2 over the range)^(1/4), in unit*s^(1/4);
//   peak            signed value of largest magnitude in the range (equal
//                   magnitudes give the negative one) and its time;
//   crest factor    |peak / a_w|; the ratios VDV / (a_w (N dt)^(1/4)) and
//                   MTVV / a_w;
//   K value         a_w * 20 (whole-body kinds 1 and 4, Z axis), a_w * 28
//                   (other axes of those kinds), a_w * 6.3 (other kinds);
//   E_v, t_e        standard code 9 only: the r.m.s. of the r[i] above 3.57
//                   over all n samples and their duration k*dt in s;
//   interval rows   60-s rows over the range (at most 134; a remainder of at
//                   least 2 samples forms a last row; the row after the last
//                   has duration 0), for every weighting except the KB ones;
//   KB-F cycles     weighting codes 100 and 101: the largest r[i] of each
//                   full 30-s cycle of the range (at most 267), their maximum
//                   KB-F_max and their r.m.s. KB-F_Tm.
//
// The interval rows (TIntervalData) and KB-F values (TKBData) are the
// records the cache layer stores next to the running r.m.s. (tddata/RWBuf.h).
//
// TKennwertRun computes all of them block by block with its state carried
// across blocks: the numbers equal those of one pass over the whole array
// (the cumulative sum runs in the same order), and the memory is one ring
// of T values whatever the channel's length.

#include "instrument/Records.h"
#include "tddata/RWBuf.h"

#include <array>
#include <cmath>
#include <limits>
#include <cstdint>
#include <vector>

namespace kel {

// Slots of the result vector that travels with the running r.m.s.
inline constexpr int ResultVectorLength = 100;
enum TResultSlot : int {
    rsAw = 0,
    rsKValue = 1,
    rsMtvv = 2,
    rsMtvvTime = 3,
    rsVdv = 4,
    rsVdvRatio = 5,
    rsMtvvRatio = 6,
    rsPeak = 7,
    rsPeakTime = 8,
    rsCrest = 9,
    rsEv = 10,
    rsEvDuration = 11,
};

// Running r.m.s. threshold of E_v (standard code 9).
inline constexpr double EvThreshold = 3.57;
inline constexpr uint8_t NormCodeEv = 9;

struct TKennwertParams {
    double Dt = 0.0;          // sampling interval in s (> 0)
    double Ti = 1.0;          // running r.m.s. time constant in s
    int64_t SampleCount = 0;  // n
    int64_t PreCount = 0;     // c: samples skipped at the start
    int64_t PostCount = 0;    // d: samples skipped at the end
    bool Weighted = true;     // false: only the running r.m.s.
    uint8_t WeightingCode = 0;   // of the channel's axis; 100, 101: KB-F cycles
    uint8_t NormCode = 0;        // 9: E_v and t_e
    uint8_t MeasKind = 0;        // TMeasKind
    uint8_t Direction = 0;       // TDirectionCode
};

struct TKennwerte {
    std::vector<double> Results = std::vector<double>(ResultVectorLength, 0.0);
    TMtvvArray Intervals = TMtvvArray(MtvvRowCount);
    TKBData KB;
    bool KBWeighting = false;  // KB holds the values, Intervals[0] has duration 0
};

// sqrt((C[start+count-1] - C[start-1]) / count), the subtraction only when
// start > 0; 1.0e-5 when count <= 0 or the difference is not positive.
double RangeRms(const double* cumulative, int64_t start, int64_t count);

// values[i] *= (i/100)^2 for i < min(count, 100).
void FadeInSquares(double* values, int64_t count);

// Factor of the K value for a measurement kind and channel direction.
double KValueFactor(uint8_t measKind, uint8_t direction);

// True for the KB weightings of building vibration (codes 100 and 101).
bool IsKBWeighting(uint8_t weightingCode);

// Running r.m.s. window in samples: Trunc(Ti/dt + 0.5), at most n, at least 1.
int64_t RunningRmsWindow(double ti, double dt, int64_t n);

// The largest and the smallest value seen, each with the index of its first
// occurrence. The peak is the one of larger magnitude; equal magnitudes give
// the smallest (the negative one).
struct TSignedPeak {
    double Max = -std::numeric_limits<double>::infinity();
    double Min = std::numeric_limits<double>::infinity();
    int64_t MaxIndex = 0;
    int64_t MinIndex = 0;

    void add(double v, int64_t index)
    {
        if (v > Max) {
            Max = v;
            MaxIndex = index;
        }
        if (v < Min) {
            Min = v;
            MinIndex = index;
        }
    }
    bool maxWins() const { return std::fabs(Max) > std::fabs(Min); }
    double peak() const { return maxWins() ? Max : Min; }
    int64_t peakIndex() const { return maxWins() ? MaxIndex : MinIndex; }
};

class TKennwertRun {
public:
    // Starts a channel. Result 0; -1 when dt is not positive and finite,
    // Ti is negative or not finite, or a count is negative.
    int Begin(const TKennwertParams& params);

    // The next `count` samples of the signal, continuing where the last
    // block ended; writes their running r.m.s. into runningRms[0..count-1]
    // (may be null when the caller does not need it). Samples past n are
    // ignored. Result 0, or -1 outside Begin.
    int Process(const double* signal, int64_t count, double* runningRms);

    // The values after all n samples have passed. Result 0, -1 when samples
    // are missing. For an unweighted run only the running r.m.s. exists and
    // `out` is left as it was.
    int Finish(TKennwerte& out) const;

    int64_t Window() const { return window_; }
    int64_t SamplesDone() const { return done_; }

private:
    struct TSegment {           // the 60-s row or 30-s cycle in work
        int64_t begin = 0, end = 0;   // absolute sample indexes [begin, end)
        double cBefore = 0.0;         // C[begin - 1], 0 at begin = 0
        double maxRms = 0.0;
        TSignedPeak peak;
        bool started = false;
    };
    void openSegment(int index);
    void closeSegment();
    template <bool Fade, bool Grow, bool InRange, bool InSegment>
    void run(const double* x, int64_t count, double* rr);

    TKennwertParams p_;
    int64_t n_ = 0, c_ = 0, nEval_ = 0;
    int64_t window_ = 1;
    int64_t done_ = 0;
    bool begun_ = false;
    bool kb_ = false;
    std::vector<double> ring_;   // C of the last T samples, slot i % T
    double cum_ = 0.0;           // C[done_ - 1]
    double cAtRangeStart_ = 0.0; // C[c - 1]
    double cAtRangeEnd_ = 0.0;   // C[c + N - 1]
    double vdvSum_ = 0.0;
    double mtvv_ = 0.0;
    int64_t mtvvIndex_ = 0;
    TSignedPeak peak_;
    int64_t evCount_ = 0;
    double evSum_ = 0.0;
    // Segments: rows (width w, `rows_` of them, the last possibly shorter)
    // or KB cycles (ends from cycleEnd()).
    int64_t rowWidth_ = 0;
    int segmentCount_ = 0;
    int segmentIndex_ = 0;
    TSegment seg_;
    TMtvvArray rowsOut_;
    TKBData kbOut_;
    int64_t segmentEnd(int index) const;   // relative to c
};

// The values over a part of the evaluated range chosen with the cursors of
// the cursor graph: absolute samples a = c + first .. b = c + last (I = b -
// a + 1 of them), from the stored weighted running r.m.s. and weighted
// signal of the channel, fed block by block:
//   MTVV        largest running r.m.s. in [a, b], time (first + its index
//               from a) * dt;
//   a_w         r.m.s. of the running r.m.s. values (not of the signal);
//   E_v, t_e    standard code 9: over the running r.m.s. values above 3.57;
//   peak        signed value of largest magnitude of the signal, its time
//               (index from a) * dt;
//   VDV         from the signal's squares (faded in below absolute index
//               100) squared again; 0 for standard code 9;
//   ratios      VDV / (a_w (I dt)^(1/4)), MTVV / a_w, |peak / a_w|, all 0
//               when a_w is 0.
// When the part is the whole evaluated range the caller shows the stored
// result vector instead (ApplyToChanInfo).
struct TRangeParams {
    double Dt = 0.0;          // s
    int64_t PreCount = 0;     // c
    int64_t First = 0;        // within the evaluated range
    int64_t Last = 0;         // within the evaluated range, inclusive
    uint8_t NormCode = 0;
    uint8_t MeasKind = 0;
    uint8_t Direction = 0;
};

class TRangeValuesRun {
public:
    // Result 0; -1 when dt is not positive and finite or the part is empty
    // or starts before the range.
    int Begin(const TRangeParams& params);
    // The next `count` values of the part (running r.m.s. and signal at the
    // same absolute indexes, continuing from a). Values past b are ignored.
    int Process(const double* runningRms, const double* signal, int64_t count);
    // Writes MTVV, its time, a_w, K value, VDV and the ratios into Values,
    // the peak, its time, the crest factor, E_v and t_e. -1 when values of
    // the part are missing (info untouched).
    int Finish(TChanInfoStru& info) const;

private:
    TRangeParams p_;
    int64_t a_ = 0, count_ = 0, done_ = 0;
    bool begun_ = false;
    double mtvv_ = 0.0;
    int64_t mtvvIndex_ = 0;
    TSignedPeak peak_;
    double squares_ = 0.0;     // sum of running r.m.s. squared
    double fourth_ = 0.0;      // sum of the signal's faded squares squared
    int64_t evCount_ = 0;
    double evSum_ = 0.0;
};

// Writes result slots 0..11 and the KB count, KB-F max and KB-F_Tm into a
// channel's record (Values[0..6], peak, crest factor, E_v, t_e, KB fields).
void ApplyToChanInfo(const TKennwerte& values, TChanInfoStru& info);

} // namespace kel
