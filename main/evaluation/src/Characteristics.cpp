// Characteristic values of a channel, one pass over its samples in blocks.
#include "tdeval/Characteristics.h"

#include "support/ErrorCode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kel {
namespace {

// Returned instead of an r.m.s. when there are no samples, or when their squares sum to zero, less
// or NaN, so ratios that divide by an r.m.s. from rmsOf stay finite.
constexpr double RmsFloor = 1.0e-5;
// Number of leading samples whose squares are ramped in by (i/100)^2; the fade loops write the
// divisor 100 out on their own and it matches this value.
constexpr int FadeLength = 100;
// Width of one interval row in seconds; Begin turns it into samples with roundedSamples, so 60 s
// at dt = 0.001 s gives 60000.
constexpr double RowSeconds = 60.0;
// Length of one KB cycle; segmentEnd puts cycle k's end at round((k + 1) * 30 / dt) samples after
// the range start.
constexpr double CycleSeconds = 30.0;

// The r.m.s. of `count` samples whose squares sum to `difference`.
double rmsOf(double difference, int64_t count)
{
    // The negated test also sends a NaN sum to the floor.
    if (count <= 0 || !(difference > 0.0))
        return RmsFloor;
    return std::sqrt(difference / static_cast<double>(count));
}

// Trunc(seconds/dt + 0.5), held at the largest count for a quotient beyond
// the 64-bit range (a damaged rate): converting that would be undefined and
// in practice gives a negative count.
int64_t roundedSamples(double seconds, double dt)
{
    const double samples = seconds / dt + 0.5;
    // Written as a negated comparison so that a NaN quotient also takes the clamp; 2^63 is the
    // first double outside the int64 range.
    if (!(samples < 9223372036854775808.0))
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(samples);
}

constexpr double minusInf = -std::numeric_limits<double>::infinity();

} // namespace

double RangeRms(const double* cumulative, int64_t start, int64_t count)
{
    if (count <= 0)
        return RmsFloor;
    // cumulative holds running sums of squares, so a range sum is the difference of two of them:
    // start 2, count 3 takes cumulative[4] - cumulative[1], which are the squares of samples 2, 3
    // and 4.
    double difference = cumulative[start + count - 1];
    if (start > 0)
        difference -= cumulative[start - 1];
    return rmsOf(difference, count);
}

void FadeInSquares(double* values, int64_t count)
{
    // Only samples 0..99 are scaled, by (i/100)^2, so sample 0 becomes zero and sample 50 is
    // scaled by 0.25; a shorter array is scaled over its whole length.
    const int64_t m = std::min<int64_t>(count, FadeLength);
    for (int64_t i = 0; i < m; ++i) {
        const double f = static_cast<double>(i) / 100.0;
        values[i] = values[i] * (f * f);
    }
}

double KValueFactor(uint8_t measKind, uint8_t direction)
{
    // Kinds 1 and 4 give 20 for directions 2 and 5 and 28 for every other direction; all other
    // kinds give 6.3 whatever the direction.
    if (measKind == 1 || measKind == 4)
        return direction == 2 || direction == 5 ? 20.0 : 28.0;
    return 6.3;
}

bool IsKBWeighting(uint8_t weightingCode)
{
    return weightingCode == 100 || weightingCode == 101;
}

int64_t RunningRmsWindow(double ti, double dt, int64_t n)
{
    // Ti in seconds is rounded to samples, then held within [1, n]: Ti = 1 s at dt = 0.001 s gives
    // 1000, which is cut to 500 for a 500-sample channel, while n = 0 or Ti = 0 yields 1.
    int64_t t = roundedSamples(ti, dt);
    t = std::min(t, n);
    // A window of no samples would divide by zero.
    return std::max<int64_t>(t, 1);
}

int TKennwertRun::Begin(const TKennwertParams& params)
{
    // Cleared first so that a Begin that fails leaves Process and Finish refusing with errGeneral
    // instead of running on the previous state.
    begun_ = false;
    if (!std::isfinite(params.Dt) || params.Dt <= 0.0 || !std::isfinite(params.Ti) ||
        params.Ti < 0.0 || params.SampleCount < 0 || params.PreCount < 0 || params.PostCount < 0)
        return errGeneral;
    p_ = params;
    n_ = params.SampleCount;
    c_ = params.PreCount;
    // PreCount leading and PostCount trailing samples are excluded; the value is zero when these
    // two cover the whole channel.
    nEval_ = std::max<int64_t>(0, n_ - params.PreCount - params.PostCount);
    window_ = RunningRmsWindow(params.Ti, params.Dt, n_);
    try {
        // One slot per window sample, each holding the cumulative sum written window samples
        // earlier; an allocation failure leaves begun_ false.
        ring_.assign(static_cast<size_t>(window_), 0.0);
    } catch (...) {
        return errNoMemory;
    }
    done_ = 0;
    cum_ = 0.0;
    cAtRangeStart_ = 0.0;
    cAtRangeEnd_ = 0.0;
    vdvSum_ = 0.0;
    // Starting value of the running maximum, so any finite running r.m.s. replaces it.
    mtvv_ = minusInf;
    mtvvIndex_ = 0;
    peak_ = TSignedPeak{};
    evCount_ = 0;
    evSum_ = 0.0;
    kb_ = IsKBWeighting(params.WeightingCode);
    rowsOut_.assign(MtvvRowCount, TIntervalData{});
    kbOut_ = TKBData{};
    segmentIndex_ = 0;
    seg_ = TSegment{};
    segmentCount_ = 0;
    if (params.Weighted) {
        if (kb_) {
            // Counts only whole 30 s cycles that end inside the evaluated range, up to
            // KBCycleCount; a trailing partial cycle gets no segment.
            while (segmentCount_ < KBCycleCount && segmentEnd(segmentCount_) <= nEval_)
                ++segmentCount_;
        } else {
            // The last row counts only if at least 2 samples remain after the full rows: dt = 0.01
            // s gives 6000-sample rows, so nEval_ = 13000 makes 3 rows while 12001 makes 2.
            rowWidth_ = std::max<int64_t>(1, roundedSamples(RowSeconds, params.Dt));
            const int64_t full = nEval_ / rowWidth_;
            if (full >= MtvvRowCount)
                segmentCount_ = MtvvRowCount;
            else
                segmentCount_ = static_cast<int>(full) + (nEval_ - full * rowWidth_ >= 2 ? 1 : 0);
        }
    }
    begun_ = true;
    return errOk;
}

int64_t TKennwertRun::segmentEnd(int index) const
{
    // KB cycle ends are not clipped to nEval_; Begin only counts cycles whose end already fits.
    if (kb_)
        return roundedSamples((index + 1) * CycleSeconds, p_.Dt);
    return std::min<int64_t>((index + 1) * rowWidth_, nEval_);
}

void TKennwertRun::openSegment(int index)
{
    seg_ = TSegment{};
    seg_.begin = done_;
    // begin is absolute while segmentEnd is relative to the range start, hence the added c_;
    // segments open only at the range start or where the previous one closed, so they adjoin.
    seg_.end = c_ + segmentEnd(index);
    // closeSegment subtracts this cumulative sum from the one at the segment end to get the
    // segment's sum of squares.
    seg_.cBefore = cum_;
    seg_.maxRms = minusInf;
    seg_.started = true;
}

void TKennwertRun::closeSegment()
{
    const int64_t count = seg_.end - seg_.begin;
    // An empty segment reports 0 rather than the minus-infinity starting value.
    const double maxRms = count > 0 ? seg_.maxRms : 0.0;
    if (kb_) {
        kbOut_.KBft[segmentIndex_] = maxRms;
        kbOut_.Count = segmentIndex_ + 1;
    } else {
        TIntervalData& row = rowsOut_[segmentIndex_];
        row.Duration = static_cast<double>(count) * p_.Dt;
        // The row r.m.s. comes from the (faded) raw squares, while RmsMax is the largest running
        // r.m.s. inside the row, and Ratio compares the two.
        row.Rms = rmsOf(cum_ - seg_.cBefore, count);
        row.RmsMax = maxRms;
        row.Peak = count > 0 ? seg_.peak.peak() : 0.0;
        // When Rms is not positive, Ratio and PeakRatio keep the values left by Begin's reset.
        if (row.Rms > 0.0) {
            row.Ratio = row.RmsMax / row.Rms;
            row.PeakRatio = std::fabs(row.Peak) / row.Rms;
        }
    }
    seg_.started = false;
    ++segmentIndex_;
}

// One stretch of samples over which none of the conditions changes: inside
// the fade-in, inside the growing window, inside the evaluated range, inside
// a row or cycle. The order of every sum is the order of the samples.
template <bool Fade, bool Grow, bool InRange, bool InSegment>
void TKennwertRun::run(const double* x, int64_t count, double* rr)
{
    // Everything the loop updates lives in locals: stores through rr and
    // the ring would otherwise force the members to be reloaded.
    const double t = static_cast<double>(window_);
    const bool ev = p_.Weighted && p_.NormCode == NormCodeEv;
    double* ring = ring_.data();
    const int64_t window = window_;
    // The ring position carries on across Process calls: sample i always uses slot i % window.
    int64_t slot = done_ % window;
    double cum = cum_, vdv = vdvSum_;
    double mtvv = mtvv_;
    int64_t mtvvIndex = mtvvIndex_;
    TSignedPeak peak = peak_, segPeak = seg_.peak;
    double segRmsMax = seg_.maxRms;
    int64_t evCount = evCount_;
    double evSum = evSum_;
    for (int64_t k = 0; k < count; ++k) {
        const int64_t i = done_ + k;
        const double v = x[k];
        double q = v * v;
        if constexpr (Fade) {
            const double f = static_cast<double>(i) / 100.0;
            q = q * (f * f);
        }
        cum += q;
        if constexpr (InRange)
            vdv += q * q;
        double r;
        // Until window samples exist, the r.m.s. covers all samples so far; after that ring[slot]
        // holds the sum through sample i - window, so the difference is the last window squares.
        // With window 3 and squares 1, 4, 9, 16, i = 3 gives sqrt((30 - 1) / 3); fabs absorbs a
        // difference that rounding makes negative.
        if constexpr (Grow)
            r = cum > 0.0 ? std::sqrt(cum / static_cast<double>(i + 1)) : RmsFloor;
        else
            r = std::sqrt(std::fabs(cum - ring[slot]) / t);
        // Stored after it was read, so the slot now holds this sample's sum for use window samples
        // later.
        ring[slot] = cum;
        if (++slot == window)
            slot = 0;
        if (rr)
            rr[k] = r;
        if (ev && r > EvThreshold) {
            ++evCount;
            evSum += r * r;
        }
        if constexpr (InRange) {
            if (r > mtvv) {
                mtvv = r;
                mtvvIndex = i;
            }
            peak.add(v, i);
        }
        if constexpr (InSegment) {
            segRmsMax = r > segRmsMax ? r : segRmsMax;
            segPeak.add(v, i);
        }
    }
    cum_ = cum;
    vdvSum_ = vdv;
    mtvv_ = mtvv;
    mtvvIndex_ = mtvvIndex;
    peak_ = peak;
    seg_.maxRms = segRmsMax;
    seg_.peak = segPeak;
    evCount_ = evCount;
    evSum_ = evSum;
}

int TKennwertRun::Process(const double* signal, int64_t count, double* runningRms)
{
    if (!begun_)
        return errGeneral;
    const int64_t rangeEnd = c_ + nEval_;
    const bool weighted = p_.Weighted;
    int64_t k = 0;
    // Input past SampleCount is ignored, because count is cut to what remains.
    count = std::min(count, n_ - done_);
    while (k < count) {
        // Checked at the top of every stretch so the range start is caught even when a later block
        // begins there; cAtRangeStart_ is the cumulative sum before sample c_.
        if (weighted && done_ == c_) {
            cAtRangeStart_ = cum_;
            if (segmentCount_ > 0 && segmentIndex_ == 0 && !seg_.started)
                openSegment(0);
        }
        const bool fade = done_ < FadeLength;
        const bool grow = done_ < window_;
        const bool inRange = weighted && done_ >= c_ && done_ < rangeEnd;
        const bool inSegment = inRange && seg_.started;
        // Each stretch ends at the next point where one of the four conditions flips, so a
        // specialised loop can run; with done_ = 0, window_ = 1000 and c_ = 500, the cuts fall at
        // 100, 500, then 1000.
        int64_t stop = done_ + (count - k);
        if (fade)
            stop = std::min<int64_t>(stop, FadeLength);
        if (grow)
            stop = std::min(stop, window_);
        if (weighted && done_ < c_)
            stop = std::min(stop, c_);
        if (inRange)
            stop = std::min(stop, rangeEnd);
        if (inSegment)
            stop = std::min(stop, seg_.end);
        const int64_t len = stop - done_;
        const double* x = signal + k;
        double* rr = runningRms ? runningRms + k : nullptr;
        // inSegment implies inRange, so bit 1 never appears without bit 2, and the listed cases
        // plus the default (15) cover every reachable combination.
        const int flags = (fade ? 8 : 0) | (grow ? 4 : 0) | (inRange ? 2 : 0) | (inSegment ? 1 : 0);
        switch (flags) {
        case 0: run<false, false, false, false>(x, len, rr); break;
        case 2: run<false, false, true, false>(x, len, rr); break;
        case 3: run<false, false, true, true>(x, len, rr); break;
        case 4: run<false, true, false, false>(x, len, rr); break;
        case 6: run<false, true, true, false>(x, len, rr); break;
        case 7: run<false, true, true, true>(x, len, rr); break;
        case 8: run<true, false, false, false>(x, len, rr); break;
        case 10: run<true, false, true, false>(x, len, rr); break;
        case 11: run<true, false, true, true>(x, len, rr); break;
        case 12: run<true, true, false, false>(x, len, rr); break;
        case 14: run<true, true, true, false>(x, len, rr); break;
        default: run<true, true, true, true>(x, len, rr); break;
        }
        done_ += len;
        k += len;
        // With an empty range, rangeEnd equals c_ and no end sum is taken; Finish's rmsOf then
        // returns the floor for a count of 0.
        if (weighted && done_ == rangeEnd && nEval_ > 0)
            cAtRangeEnd_ = cum_;
        // Closing and reopening at the same done_ makes the next segment begin exactly where this
        // one ended.
        if (inSegment && done_ == seg_.end) {
            closeSegment();
            if (segmentIndex_ < segmentCount_)
                openSegment(segmentIndex_);
        }
    }
    return errOk;
}

int TKennwertRun::Finish(TKennwerte& out) const
{
    // Every sample up to SampleCount must have been fed in; an unweighted run leaves out
    // untouched.
    if (!begun_ || done_ < n_)
        return errGeneral;
    if (!p_.Weighted)
        return errOk;
    const double dt = p_.Dt;
    std::vector<double>& r = out.Results;
    r.assign(ResultVectorLength, 0.0);
    // aw is the r.m.s. of the faded raw squares over the evaluated range, floored at RmsFloor.
    const double aw = rmsOf(cAtRangeEnd_ - cAtRangeStart_, nEval_);
    // Fourth root of dt times the sum of fourth powers: 1000 samples of value 1 at dt = 0.001 give
    // (0.001 * 1000)^0.25 = 1, and with aw = 1 over 1 s the VDV ratio below is also 1.
    const double vdv = std::pow(dt * std::fabs(vdvSum_), 0.25);
    r[rsAw] = aw;
    r[rsKValue] = aw * KValueFactor(p_.MeasKind, p_.Direction);
    r[rsVdv] = vdv;
    if (nEval_ > 0) {
        const double peak = peak_.peak();
        const int64_t peakIndex = peak_.peakIndex();
        r[rsMtvv] = mtvv_;
        // Times are counted from the range start, not from the channel start.
        r[rsMtvvTime] = static_cast<double>(mtvvIndex_ - c_) * dt;
        r[rsVdvRatio] = vdv / (aw * std::pow(static_cast<double>(nEval_) * dt, 0.25));
        r[rsMtvvRatio] = mtvv_ / aw;
        r[rsCrest] = std::fabs(peak / aw);
        r[rsPeak] = peak;
        r[rsPeakTime] = static_cast<double>(peakIndex - c_) * dt;
        // The EV fields stay 0 unless some running r.m.s. exceeded EvThreshold.
        if (evCount_ > 0) {
            r[rsEv] = std::sqrt(evSum_ / static_cast<double>(evCount_));
            r[rsEvDuration] = static_cast<double>(evCount_) * dt;
        }
    }
    out.Intervals = rowsOut_;
    out.KBWeighting = kb_;
    out.KB = TKBData{};
    if (kb_) {
        // Rows are not formed for the KB weightings: the first row ends them.
        out.Intervals.assign(MtvvRowCount, TIntervalData{});
        TKBData kb = kbOut_;
        double sumSquares = 0.0;
        // KBfmax is the largest cycle value and KBftm is their r.m.s.: cycles of 3 and 4 give
        // KBftm = sqrt((9 + 16) / 2), about 3.54.
        for (int k = 0; k < kb.Count; ++k) {
            kb.KBfmax = std::max(kb.KBfmax, kb.KBft[k]);
            sumSquares += kb.KBft[k] * kb.KBft[k];
        }
        kb.KBftm = kb.Count > 0 ? std::sqrt(sumSquares / kb.Count) : 0.0;
        out.KB = kb;
    }
    return errOk;
}

int TRangeValuesRun::Begin(const TRangeParams& params)
{
    begun_ = false;
    if (!std::isfinite(params.Dt) || params.Dt <= 0.0 || params.First < 0 ||
        params.Last < params.First || params.PreCount < 0)
        return errGeneral;
    p_ = params;
    // a_ is the absolute index of the range's first sample, so Process fades by the same index as
    // TKennwertRun::run; First..Last is inclusive.
    a_ = params.PreCount + params.First;
    count_ = params.Last - params.First + 1;
    done_ = 0;
    mtvv_ = minusInf;
    mtvvIndex_ = 0;
    peak_ = TSignedPeak{};
    squares_ = fourth_ = evSum_ = 0.0;
    evCount_ = 0;
    begun_ = true;
    return errOk;
}

int TRangeValuesRun::Process(const double* runningRms, const double* signal, int64_t count)
{
    if (!begun_)
        return errGeneral;
    // runningRms[k] and signal[k] must both belong to range position done_ + k.
    count = std::min(count, count_ - done_);
    const double evSquare = EvThreshold * EvThreshold;
    for (int64_t k = 0; k < count; ++k) {
        const int64_t j = done_ + k;   // index from a
        const double r = runningRms[k];
        // Indices here are relative to a_; Finish adds First to them.
        if (r > mtvv_) {
            mtvv_ = r;
            mtvvIndex_ = j;
        }
        const double r2 = r * r;
        squares_ += r2;
        // Compared as squares, which for a non-negative r matches r > EvThreshold.
        if (r2 > evSquare) {
            ++evCount_;
            evSum_ += r2;
        }
        const double v = signal[k];
        peak_.add(v, j);
        double q = v * v;
        const int64_t i = a_ + j;
        // Fades by absolute sample index: PreCount 40, First 0 and j = 10 give i = 50 and a factor
        // of 0.25.
        if (i < FadeLength) {
            const double f = static_cast<double>(i) / 100.0;
            q = q * (f * f);
        }
        fourth_ += q * q;
    }
    done_ += count;
    return errOk;
}

int TRangeValuesRun::Finish(TChanInfoStru& info) const
{
    if (!begun_ || done_ < count_)
        return errGeneral;
    const double dt = p_.Dt;
    const double n = static_cast<double>(count_);
    // Unlike TKennwertRun::Finish, aw here is the root mean square of the running r.m.s. values
    // rather than of the raw samples, and it has no floor.
    const double aw = std::sqrt(squares_ / n);
    const double peak = peak_.peak();
    const int64_t peakIndex = peak_.peakIndex();
    const bool ev = p_.NormCode == NormCodeEv;
    // VDV stays 0 under the EV norm.
    const double vdv = ev ? 0.0 : std::pow(dt * fourth_, 0.25);
    info.Values[0] = mtvv_;
    // (First + index) * dt is time from the evaluated range start, as rsMtvvTime is in
    // TKennwertRun::Finish.
    info.Values[1] = static_cast<double>(p_.First + mtvvIndex_) * dt;
    info.Values[2] = aw;
    info.Values[3] = aw * KValueFactor(p_.MeasKind, p_.Direction);
    info.Values[4] = vdv;
    info.EvValue = 0.0;
    info.EvDuration = 0.0;
    if (ev && evCount_ > 0) {
        info.EvValue = std::sqrt(evSum_ / static_cast<double>(evCount_));
        info.EvDuration = static_cast<double>(evCount_) * dt;
    }
    info.PeakValue = peak;
    // On the same time line as MTVV's time: the grid shows both side by side
    // and the user reads them against the chart's axis.
    info.PeakTime = static_cast<double>(p_.First + peakIndex) * dt;
    // A zero aw sets the three ratios to 0 instead of dividing by it.
    if (aw != 0.0) {
        info.Values[5] = vdv / (aw * std::pow(n * dt, 0.25));
        info.Values[6] = mtvv_ / aw;
        info.CrestFactor = std::fabs(peak / aw);
    } else {
        info.Values[5] = 0.0;
        info.Values[6] = 0.0;
        info.CrestFactor = 0.0;
    }
    return errOk;
}

void ApplyToChanInfo(const TKennwerte& values, TChanInfoStru& info)
{
    const std::vector<double>& r = values.Results;
    // A Results vector shorter than rsEvDuration + 1 leaves info unchanged, which is what happens
    // after an unweighted Finish when Results started empty.
    if (r.size() < static_cast<size_t>(rsEvDuration + 1))
        return;
    info.Values[2] = r[rsAw];
    info.Values[3] = r[rsKValue];
    info.Values[0] = r[rsMtvv];
    info.Values[1] = r[rsMtvvTime];
    info.Values[4] = r[rsVdv];
    info.Values[5] = r[rsVdvRatio];
    info.Values[6] = r[rsMtvvRatio];
    info.PeakValue = r[rsPeak];
    info.PeakTime = r[rsPeakTime];
    info.CrestFactor = r[rsCrest];
    info.EvValue = r[rsEv];
    info.EvDuration = r[rsEvDuration];
    // The KB fields are copied in every case; Finish resets them to TKBData{} for weightings that
    // are not KB.
    info.KBCount = values.KB.Count;
    info.KBFmax = values.KB.KBfmax;
    info.KBFTm = values.KB.KBftm;
}

} // namespace kel
