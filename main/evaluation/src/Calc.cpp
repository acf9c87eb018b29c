/*
 * Forms a channel's characteristic values, running r.m.s. and spectra, either streamed block by
 * block from the sample cache (TRWBuf) or from files held whole in memory. On the streamed path,
 * StreamPlain reads the unweighted signal and bridges its masked intervals, and TChannelWeighting
 * filters it. TBlockWorker threads write the cache files and feed TSpectrumAverager and
 * TKennwertRun, while the calling thread reads and weights. Files held in memory are weighted in
 * the frequency domain and evaluated in one piece. CalcChannels runs several channels on up to
 * three threads, each with its own copy of the cache object. Most stages call Step, and a cancel
 * ends them with errUserAbort.
 */
#include "tdeval/Calc.h"

#include "tddata/KBCycles.h"

#include "tdeval/BlockWorker.h"

#include "instrument/KennValRows.h"
#include "support/ErrorCode.h"
#include "support/Format.h"
#include "tddata/Progress.h"
#include "tddata/RawSamples.h"
#include "tddata/TimeBook.h"
#include "tdeval/Characteristics.h"
#include "tdeval/FreqWeighting.h"
#include "tdeval/WeightingFilter.h"

#include <sigcore/sigcore.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <functional>
#include <new>

namespace kel {
namespace {

// Samples per cache read, per worker slot and per r.m.s. buffer.
constexpr int32_t StreamBlock = 131072;
// At most this many channels are calculated at once in CalcChannels.
constexpr std::size_t MaxParallelChannels = 3;
// IIR row of the second pass that velocity channels get.
constexpr uint8_t VelocityRow = 10;

// n & (n - 1) clears the lowest set bit, so it is 0 only for a single bit. For example, 8 & 7 = 0
// but 12 & 11 = 8.
bool IsPowerOfTwo(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

// The characteristic values' parameters of a channel of the current file
// (Weighted left at its default).
TKennwertParams KennwertParamsOf(const TMultiFileDataStru& s, const TMeasFileInfo& file, const TChanInfoStru& info,
                                 uint8_t weightingCode)
{
    TKennwertParams params;
    params.Dt = file.SampleInterval;
    params.Ti = TiOfBlock(s);
    params.SampleCount = file.SampleCount;
    params.PreCount = file.PreSamples;
    params.PostCount = file.PostSamples;
    params.WeightingCode = weightingCode;
    params.NormCode = s.NormCode;
    params.MeasKind = file.MeasKind;
    params.Direction = info.Direction;
    return params;
}

// Copies the results into the channel record, and the intervals and KB data to whichever targets
// are given.
void HandOver(const TKennwerte& values, TChanInfoStru& info, TMtvvArray* mtvv, TKBData* kb)
{
    ApplyToChanInfo(values, info);
    if (mtvv != nullptr)
        *mtvv = values.Intervals;
    if (kb != nullptr)
        *kb = values.KB;
}

} // namespace

// Code -20001 from the analysis routines is reported as errNoMemory; any other code passes
// unchanged.
int MapAnalysisCode(int code) { return code == -20001 ? errNoMemory : code; }

// Options 0, 1 and 2 give 0.125 s, 1 s and 8 s; any other option gives the block's UserTi.
double TiOfBlock(const TMultiFileDataStru& s)
{
    switch (s.TiOption) {
    case 0: return 0.125;
    case 1: return 1.0;
    case 2: return 8.0;
    default: return s.UserTi;
    }
}

// ---- spectra -------------------------------------------------------------

int CalcSpectrumFFT(const double* signal, int64_t sampleCount, int fftLength, double dt, TDoubleArray& amplitude,
                    TDoubleArray& density, double& df)
{
    // The whole signal must fit in one FFT, so sampleCount ≤ fftLength. AutoPowerSpectrum_ is
    // given fftLength as its length.
    if (!IsPowerOfTwo(fftLength) || fftLength < 2 || sampleCount < 1 || sampleCount > fftLength || !(dt > 0.0))
        return errGeneral;
    const int lines = fftLength / 2;
    TDoubleArray power;
    try {
        power.assign(static_cast<std::size_t>(lines), 0.0);
    } catch (const std::bad_alloc&) {
        return errNoMemory;
    }
    const int r = AutoPowerSpectrum_(signal, fftLength, dt, power.data(), &df);
    if (r != 0)
        return MapAnalysisCode(r);
    // Scales the power of a zero-padded signal by (F/n)². For example, 1024 samples in a
    // 4096-point FFT give g = 16.
    const double g = (double(fftLength) / sampleCount) * (double(fftLength) / sampleCount);
    density.assign(static_cast<std::size_t>(lines), 0.0);
    amplitude.assign(static_cast<std::size_t>(lines), 0.0);
    for (int k = 0; k < lines; ++k) {
        density[k] = power[k] * g;
        amplitude[k] = std::sqrt(density[k]);
    }
    return errOk;
}

// Collects blocks of 2 · lines samples and sums their amplitude spectra. df_ starts at 1/(2 ·
// lines · dt): 1024 lines at dt 1/4096 s give 2 Hz. Each block then replaces df_ with the value
// AutoPowerSpectrum_ reports.
int TSpectrumAverager::Begin(int lines, int64_t sampleCount, double dt)
{
    if (!IsPowerOfTwo(lines) || sampleCount < 1 || !(dt > 0.0))
        return errGeneral;
    try {
        block_.assign(2 * static_cast<std::size_t>(lines), 0.0);
        power_.assign(static_cast<std::size_t>(lines), 0.0);
        sum_.assign(static_cast<std::size_t>(lines), 0.0);
    } catch (const std::bad_alloc&) {
        return errNoMemory;
    }
    lines_ = lines;
    sampleCount_ = sampleCount;
    taken_ = 0;
    dt_ = dt;
    df_ = 1.0 / (2.0 * lines * dt);
    fill_ = 0;
    any_ = false;
    return errOk;
}

// Spectrum of the collected block. A part-filled block is zero-padded and its power scaled by b /
// filled under the root. For example, 512 of 2048 samples give c = sqrt(4) = 2.
int TSpectrumAverager::Block(int filled)
{
    const int b = 2 * lines_;
    double c = 1.0;
    if (filled < b) {
        std::fill(block_.begin() + filled, block_.end(), 0.0);
        c = std::sqrt(double(b) / filled);
    }
    double df = 0.0;
    const int r = AutoPowerSpectrum_(block_.data(), b, dt_, power_.data(), &df);
    if (r != 0)
        return MapAnalysisCode(r);
    df_ = df;
    for (int k = 0; k < lines_; ++k)
        sum_[k] += std::sqrt(power_[k] * c);
    any_ = true;
    fill_ = 0;
    return errOk;
}

int TSpectrumAverager::Add(const double* x, int64_t count)
{
    // Samples beyond the sampleCount given to Begin are ignored.
    count = std::min(count, sampleCount_ - taken_);
    const int b = 2 * lines_;
    while (count > 0) {
        // Takes at most what is left of the current block, so a block may span several calls.
        const int take = static_cast<int>(std::min<int64_t>(count, b - fill_));
        std::copy_n(x, take, block_.begin() + fill_);
        fill_ += take;
        x += take;
        count -= take;
        taken_ += take;
        if (fill_ == b) {
            const int r = Block(b);
            if (r != errOk)
                return r;
        }
    }
    return errOk;
}

int TSpectrumAverager::Finish(TDoubleArray& amplitude, TDoubleArray& density, double& df)
{
    if (fill_ > 0) {
        const int r = Block(fill_);
        if (r != errOk)
            return r;
    }
    // Divides the summed amplitudes by the number of blocks, sampleCount / (2 · lines). For
    // example, 10 full blocks of 2048 give 2048 / 20480 = 1/10. A part-filled last block counts as
    // the matching fraction.
    const double factor = 2.0 * lines_ / double(sampleCount_);
    amplitude.assign(static_cast<std::size_t>(lines_), 0.0);
    density.assign(static_cast<std::size_t>(lines_), 0.0);
    for (int k = 0; k < lines_; ++k) {
        amplitude[k] = sum_[k] * factor;
        density[k] = amplitude[k] * amplitude[k] / df_;
    }
    df = df_;
    return errOk;
}

// ---- channel pipeline ------------------------------------------------------

uint8_t TCalc::FilterRowOf(uint8_t weightingCode, bool meterWeighted)
{
    // A meter-weighted signal is already weighted, so row 0 applies, which only copies.
    if (meterWeighted)
        return 0;
    // Bit 7 is masked off. Codes 0..8 name rows of the same number; codes 20, 100 and 101 map to
    // rows 9, 11 and 12. Any other code gives 255, which TChannelWeighting leaves unfiltered.
    const uint8_t w = weightingCode & 127;
    if (w <= 8)
        return w;
    switch (w) {
    case 20: return 9;
    case 100: return 11;
    case 101: return 12;
    default: return 255;
    }
}

// Only row 8 on a velocity channel (unit kind 3) is changed. It becomes FilterRowWmOnVelocity when
// KennValEvRows holds for the standard, else row 11.
uint8_t TCalc::ChannelFilterRow(uint8_t weightingCode, bool meterWeighted, uint8_t unitKind, TNormCode standard)
{
    constexpr uint8_t wmRow = 8;
    constexpr uint8_t wmVelocityRow = 11;
    constexpr uint8_t velocityUnit = 3;
    const uint8_t row = FilterRowOf(weightingCode, meterWeighted);
    if (row != wmRow || unitKind != velocityUnit)
        return row;
    return KennValEvRows(standard) ? FilterRowWmOnVelocity : wmVelocityRow;
}

// True means cancel. Without a progress window there is never a cancel.
bool TCalc::Step() { return progress_ != nullptr && progress_->StepCalc(); }

// The masked intervals of a file bridged on the stream of its samples. The
// whole-record rule (each interval in table order replaces the samples
// strictly between its end samples a and b by the straight line between
// them, later intervals seeing what earlier ones wrote) is reduced to one
// line per interval whose end values are resolved up front from the
// original samples at the end points; a sample then takes the line of the
// last interval that holds it, which is what the sequential rule leaves.
// So a bridge may span any number of stream blocks.
class TCalc::TMaskBridge {
public:
    // sampleAt(k, v): the original sample k (0 .. n-1, from sample 0 of
    // the file). End points beyond the record are clipped to its last
    // sample, before it to its first.
    template <typename Read>
    int Begin(const TMeasFileInfo& file, int64_t n, Read sampleAt)
    {
        // A new Begin forgets the bridges of an earlier file.
        lines_.clear();
        // An unmasked file, or one without samples or sample interval, bridges nothing.
        if (!file.MaskOn || file.MaskCount <= 0 || n < 1 || !(file.SampleInterval > 0.0))
            return errOk;
        // Converts a time to a sample index: Trunc(t / dt), offset by PreSamples so that t = 0 is
        // the first sample after the pre-samples, then clipped to the record. For example, dt
        // 0.001 s, PreSamples 100 and t 0.25 s give 350.
        const auto index = [&](double t) {
            const int64_t k = std::clamp<int64_t>(Trunc(t / file.SampleInterval), std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max());
            return std::clamp<int64_t>(file.PreSamples + k, 0, n - 1);
        };
        const int32_t count = std::min(file.MaskCount, MaxMaskIntervals);
        for (int32_t i = 0; i < count; ++i) {
            const TMaskInterval& m = file.MaskIntervals[static_cast<std::size_t>(i)];
            TLine line{index(m.t0), index(m.t1), 0.0, 0.0};
            // An interval that clipping leaves empty or reversed has no samples strictly between
            // its ends, so it is skipped.
            if (line.b <= line.a)
                continue;
            double va = 0.0, vb = 0.0;
            // The end values are taken as the lines found so far leave them, which is what the
            // sequential rule would see at those samples.
            int r = ValueBefore(lines_.size(), line.a, sampleAt, va);
            if (r != errOk || (r = ValueBefore(lines_.size(), line.b, sampleAt, vb)) != errOk)
                return r;
            line.v = va;
            // Slope per sample, from value va at a to value vb at b.
            line.slope = (vb - va) / static_cast<double>(line.b - line.a);
            lines_.push_back(line);
        }
        return errOk;
    }

    bool Empty() const { return lines_.empty(); }

    // x holds samples start .. start + count - 1.
    void Apply(double* x, int64_t start, int count) const
    {
        const int64_t end = start + count;
        for (const TLine& l : lines_) {
            // Only samples strictly between a and b change; the end samples keep their values.
            // Lines go in table order, so the last interval that holds a sample writes it last.
            // For example, a = 10, b = 14, v = 1 and slope 0.5 give samples 11, 12 and 13 the
            // values 1.5, 2 and 2.5.
            const int64_t from = std::max(l.a + 1, start), to = std::min(l.b, end);
            for (int64_t k = from; k < to; ++k)
                x[k - start] = l.v + static_cast<double>(k - l.a) * l.slope;
        }
    }

private:
    struct TLine {
        int64_t a, b;
        double v, slope;
    };
    // Sample k as the first `used` lines leave it.
    template <typename Read>
    int ValueBefore(std::size_t used, int64_t k, Read& sampleAt, double& v) const
    {
        // Searches the lines from the latest back, so the last interval holding k strictly inside
        // wins. A sample outside every interval is read from the record.
        for (std::size_t i = used; i-- > 0;) {
            const TLine& l = lines_[i];
            if (l.a < k && k < l.b) {
                v = l.v + static_cast<double>(k - l.a) * l.slope;
                return errOk;
            }
        }
        return sampleAt(k, v);
    }
    std::vector<TLine> lines_;
};

// Reads n samples of one cached signal (kind, direction, weighted flag, mask) in blocks of
// StreamBlock. Each block is bridged when a bridge is given, then passed to fn. A file that will
// not open with errFileRead counts as missing. A read that returns nothing ends the stream with
// errFileRead. Every tenth block asks the progress window whether to cancel.
template <typename Fn>
int TCalc::StreamSignal(uint8_t direction, uint8_t weighted, uint16_t mask, int32_t bufferLength, int64_t n, Fn fn,
                        const TMaskBridge* bridge)
{
    TBufFile f;
    int r = rwBuf_.OpenBufFile(bkSignal, direction, f, mask, nullptr, nullptr, bufferLength, weighted);
    if (r != errOk)
        return r == errFileRead ? errFileMissing : r;
    TDoubleArray values(StreamBlock);
    int64_t done = 0, blocks = 0;
    while (done < n) {
        int32_t count = static_cast<int32_t>(std::min<int64_t>(StreamBlock, n - done));
        const int got = rwBuf_.ReadBlock(values, static_cast<int32_t>(done), f, count);
        if (got <= 0)
            return got < 0 ? got : errFileRead;
        if (bridge != nullptr)
            bridge->Apply(values.data(), done, got);
        if ((r = fn(values.data(), got)) != errOk)
            return r;
        done += got;
        if (++blocks % 10 == 0 && Step())
            return errUserAbort;
    }
    return errOk;
}

// Feeds fn the unweighted, bridged signal. A masked file whose bridged signal is already cached
// under its mask is read as it is. Otherwise the unmasked signal is read and bridged on the fly.
int TCalc::StreamPlain(const TMeasFileInfo& file, const TChanInfoStru& info, int64_t n,
                       const std::function<int(const double*, int)>& fn)
{
    const uint16_t mask = CalcMaskID(file);
    if (mask != 0 && HasSignal(info, file.BufferLength, false, mask))
        return StreamSignal(info.Direction, 0, mask, file.BufferLength, n, fn);
    TMaskBridge bridge;
    if (mask != 0) {
        TBufFile f;
        // A second handle on the unmasked signal, read one sample at a time for the bridges' end
        // values.
        int r = rwBuf_.OpenBufFile(bkSignal, info.Direction, f, 0, nullptr, nullptr, file.BufferLength, 0);
        if (r != errOk)
            return r == errFileRead ? errFileMissing : r;
        TDoubleArray one(1);
        // The end values come from the whole record (SampleCount), not only the n samples to be
        // streamed.
        r = bridge.Begin(file, file.SampleCount, [&](int64_t k, double& v) {
            int32_t c = 1;
            const int got = rwBuf_.ReadBlock(one, static_cast<int32_t>(k), f, c);
            if (got != 1)
                return got < 0 ? got : errFileRead;
            v = one[0];
            return int(errOk);
        });
        if (r != errOk)
            return r;
    }
    return StreamSignal(info.Direction, 0, 0, file.BufferLength, n, fn, bridge.Empty() ? nullptr : &bridge);
}

// The weighting of one channel, block by block: the IIR row of the axis'
// weighting for the channel's quantity (ChannelFilterRow), and for velocity channels (UnitKind 3, sensor code 1) row 10
// after it; no filter for row 255.
class TCalc::TChannelWeighting {
public:
    // Prepares both passes from the head of the signal. Process must then be given the samples
    // from sample 0 on, in order.
    int Begin(TCalc& calc, const TMultiFileDataStru& s, const TChanInfoStru& info, uint8_t weightingCode)
    {
        const TMeasFileInfo& file = s.Files[s.CurrentFile];
        const int64_t n = file.SampleCount;
        if (n < 1 || !(file.SampleInterval > 0.0))
            return errGeneral;
        const double rate = 1.0 / file.SampleInterval;
        const uint8_t row = ChannelFilterRow(weightingCode, s.MeterWeighted, info.UnitKind, s.NormCode);
        // Row 255 means no filtering: Process copies.
        filtered_ = row != 255;
        // A velocity channel (unit kind 3 with sensor code 1 in the low byte) runs through row 10
        // after its own row.
        velocity_ = filtered_ && info.UnitKind == 3 && (info.SensorCode & 0xff) == 1;
        if (!filtered_)
            return errOk;
        // The head of the signal, for the pre-run of each filter that runs:
        // the row's own (Wf's is twice the others') and the velocity pass's.
        const int preRun =
            std::max(PreRunLength(row, rate), velocity_ ? PreRunLength(VelocityRow, rate) : 0);
        const int headCount = static_cast<int>(std::min<int64_t>(n, preRun + 1));
        TDoubleArray head;
        head.reserve(headCount);
        // The head comes through StreamPlain, so it is bridged as the stream itself is.
        int r = calc.StreamPlain(file, info, headCount, [&](const double* x, int count) {
            head.insert(head.end(), x, x + count);
            return int(errOk);
        });
        if (r != errOk || (r = first_.Begin(row, rate, head.data(), headCount, n)) != errOk || !velocity_)
            return r;
        // The second pass starts from the first pass's output over the head,
        // which a separate run of the same filter gives exactly.
        TWeightingRun headRun;
        TDoubleArray head2(head.size());
        if ((r = headRun.Begin(row, rate, head.data(), headCount, n)) != errOk ||
            (r = headRun.Process(head.data(), headCount, head2.data())) != errOk)
            return r;
        return second_.Begin(VelocityRow, rate, head2.data(), headCount, n);
    }

    int Process(const double* x, int count, double* y)
    {
        if (!filtered_) {
            std::copy_n(x, count, y);
            return errOk;
        }
        const int r = first_.Process(x, count, y);
        // The second pass filters the first pass's output in place.
        return r != errOk || !velocity_ ? r : second_.Process(y, count, y);
    }

private:
    TWeightingRun first_, second_;
    bool filtered_ = false, velocity_ = false;
};

// Only tells whether that cached signal opens; nothing is read.
bool TCalc::HasSignal(const TChanInfoStru& info, int32_t bufferLength, bool weighted, uint16_t mask)
{
    TBufFile probe;
    return rwBuf_.OpenBufFile(bkSignal, info.Direction, probe, mask, nullptr, nullptr, bufferLength,
                              weighted ? 1 : 0) == errOk;
}

// A count of zero or less appends nothing. Zeros go in blocks of at most StreamBlock: 300000 zeros
// give 131072, 131072 and 37856.
int TCalc::AppendZeros(TBufFile& out, int64_t count)
{
    const TDoubleArray zeros(static_cast<std::size_t>(std::min<int64_t>(std::max<int64_t>(count, 0), StreamBlock)),
                             0.0);
    for (int64_t left = count; left > 0;) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(left, StreamBlock));
        if (const int r = rwBuf_.AppendValues(zeros, n, out); r != errOk)
            return r;
        left -= n;
    }
    return errOk;
}

// One pass over the unweighted signal. It writes the bridged signal of a masked file when that is
// not yet cached, and the weighted signal when weigh is true. `each` gets every block both
// unweighted and weighted. Both files are padded with zeros to BufferLength and committed only
// when every step has succeeded.
int TCalc::WeightChannel(TMultiFileDataStru& s, int channel, uint8_t weightingCode, bool weigh,
                         const std::function<int(const double*, const double*, int)>& each)
{
    const TMeasFileInfo& file = s.Files[s.CurrentFile];
    const TChanInfoStru& info = file.ChanInfo[channel];
    const uint16_t mask = CalcMaskID(file);
    TChannelWeighting weighting;
    // Without weighing, the pass only writes the bridged signal, if any.
    int r = weigh ? weighting.Begin(*this, s, info, weightingCode) : errOk;
    if (r != errOk)
        return r;
    // A masked file keeps its bridged unweighted signal under its mask's key,
    // written on the same pass.
    const bool keepPlain = mask != 0 && !HasSignal(info, file.BufferLength, false, mask);
    TBufFile plainOut, out;
    if (keepPlain && (r = rwBuf_.CreateBufFile(bkSignal, info.Direction, plainOut, mask, nullptr, nullptr,
                                               file.BufferLength, 0)) != errOk)
        return r;
    if (weigh && (r = rwBuf_.CreateBufFile(bkSignal, info.Direction, out, mask, nullptr, nullptr,
                                           file.BufferLength, 1)) != errOk)
        return r;
    TDoubleArray y(weigh ? StreamBlock : 0);
    // The cache writes go to a worker thread, in stream order per file; an
    // append touches only its own file, never the cache layer's header.
    enum { PlainOut, WeightedOut };
    TBlockWorker writer;
    // Add copies each block into a slot before it returns, so x and y may be overwritten by the
    // next block while the worker appends.
    if ((r = writer.Begin(StreamBlock, [&](int tag, const double* v, int count) {
             return rwBuf_.AppendValues(std::span<const double>(v, count), count, tag == PlainOut ? plainOut : out);
         })) != errOk)
        return r;
    r = StreamPlain(file, info, file.SampleCount, [&](const double* x, int count) {
        // The unweighted copy is queued before weighting, so each file gets its blocks in stream
        // order.
        int q = keepPlain ? writer.Add(PlainOut, x, count) : errOk;
        if (q != errOk || !weigh)
            return q;
        q = weighting.Process(x, count, y.data());
        if (q == errOk && each)
            q = each(x, y.data(), count);
        return q != errOk ? q : writer.Add(WeightedOut, y.data(), count);
    });
    // Drains even after a failure, so the worker no longer touches plainOut or out. The stream's
    // own error comes first.
    if (const int written = writer.Drain(); r == errOk)
        r = written;
    // BufferLength − SampleCount zeros follow the signal; a negative count appends none.
    const int64_t padding = int64_t(file.BufferLength) - file.SampleCount;
    if (r != errOk || (keepPlain && (r = AppendZeros(plainOut, padding)) != errOk) ||
        (weigh && (r = AppendZeros(out, padding)) != errOk))
        return r;
    if (Step())
        return errUserAbort;
    if (keepPlain && (r = plainOut.Commit()) != errOk)
        return r;
    return weigh ? out.Commit() : errOk;
}

// Makes sure the channel's signal, weighted or not, is in the cache. It does nothing when the
// signal is already there.
int TCalc::LoadChannel(TMultiFileDataStru& s, int channel, bool weighted, uint8_t weightingCode)
{
    if (channel < 0 || channel > 5 || s.CurrentFile < 0 || s.CurrentFile >= s.FileCount)
        return errGeneral;
    MergeInMemoryRecord(s.Files[s.CurrentFile]);
    if (const int r = rwBuf_.SetSource(s); r != errOk)
        return r;
    const TMeasFileInfo& file = s.Files[s.CurrentFile];
    const TChanInfoStru& info = file.ChanInfo[channel];
    const uint16_t mask = CalcMaskID(file);
    if (HasSignal(info, file.BufferLength, weighted, mask))
        return errOk;
    // A file held in memory is weighted in the frequency domain. The arrays are only scratch here;
    // the cache keeps the result.
    if (file.RawInFile) {
        TDoubleArray x, y;
        return LoadInMemory(s, channel, weighted, weightingCode, x, y);
    }
    // Neither the unmasked nor the bridged unweighted signal is cached: errFileMissing.
    if (!HasPlainSignal(file, info))
        return errFileMissing;
    return WeightChannel(s, channel, weightingCode, weighted, nullptr);
}

// True when the unweighted signal is cached unmasked, or bridged under the file's mask.
bool TCalc::HasPlainSignal(const TMeasFileInfo& file, const TChanInfoStru& info)
{
    const uint16_t mask = CalcMaskID(file);
    return HasSignal(info, file.BufferLength, false, 0) ||
           (mask != 0 && HasSignal(info, file.BufferLength, false, mask));
}

// Streams one channel of the current file once. It forms the weighted characteristic values and
// the running r.m.s. of both signals, and the unweighted and weighted averaged spectra. It writes
// them to the cache and hands the values to the channel record, and the weighted spectra to
// `spectra`.
int TCalc::CalcChannel(TMultiFileDataStru& s, int channel, uint8_t weightingCode, TMtvvArray* mtvv, TKBData* kb,
                       TChannelSpectra* spectra)
{
    if (channel < 0 || channel > 5 || s.CurrentFile < 0 || s.CurrentFile >= s.FileCount)
        return errGeneral;
    MergeInMemoryRecord(s.Files[s.CurrentFile]);
    int r = rwBuf_.SetSource(s);
    if (r != errOk)
        return r;
    TMeasFileInfo& file = s.Files[s.CurrentFile];
    TChanInfoStru& info = file.ChanInfo[channel];
    const int64_t n = file.SampleCount;
    if (file.RawInFile)
        return CalcChannelInMemory(s, channel, weightingCode, mtvv, kb, spectra);
    // FFTLength lines per spectrum, so TSpectrumAverager takes blocks of 2 · FFTLength samples and
    // needs FFTLength to be a power of two.
    const int lines = file.FFTLength;
    const uint16_t mask = CalcMaskID(file);
    if (!HasPlainSignal(file, info))
        return errFileMissing;
    if (Step())
        return errUserAbort;

    TKennwertParams params = KennwertParamsOf(s, file, info, weightingCode);
    TKennwertParams plainParams = params;
    params.Weighted = true;
    plainParams.Weighted = false;
    TKennwertRun run, plainRun;
    TSpectrumAverager plain, weighted;
    if ((r = run.Begin(params)) != errOk || (r = plainRun.Begin(plainParams)) != errOk ||
        (r = plain.Begin(lines, n, file.SampleInterval)) != errOk ||
        (r = weighted.Begin(lines, n, file.SampleInterval)) != errOk)
        return r;
    // Both running r.m.s. go into the cache as they are formed (kind 1): the
    // unweighted one only for the diagram, the weighted one learns its
    // result vector at the end.
    TBufFile plainRmsOut, rmsOut;
    if ((r = rwBuf_.CreateBufFile(bkKennVal, info.Direction, plainRmsOut, mask, nullptr, nullptr, file.BufferLength,
                                  0)) != errOk ||
        (r = rwBuf_.CreateBufFile(bkKennVal, info.Direction, rmsOut, mask, nullptr, nullptr, file.BufferLength, 1)) !=
            errOk)
        return r;
    // UpdateHeaderResults writes the cache's current Header, which every
    // later call of the pass replaces: keep this file's own.
    const TBufFileHeader rmsHeader = rwBuf_.Header;
    TDoubleArray rms(StreamBlock), plainRms(StreamBlock);
    // Each spectrum and each running r.m.s. run on worker threads of their
    // own, fed the blocks in stream order, while this thread reads, bridges
    // and weights. Appending to an r.m.s. file touches only that file, never
    // the cache layer's shared header.
    TBlockWorker plainWorker, weightedWorker, valuesWorker, plainValuesWorker;
    // Four workers, each with its own slots, so one source block is copied into two of them and
    // each consumer sees the blocks in stream order.
    if ((r = plainWorker.Begin(StreamBlock, [&](int, const double* x, int count) { return plain.Add(x, count); })) !=
            errOk ||
        (r = plainValuesWorker.Begin(StreamBlock, [&](int, const double* x, int count) {
             const int q = plainRun.Process(x, count, plainRms.data());
             return q != errOk ? q : rwBuf_.AppendValues(plainRms, count, plainRmsOut);
         })) != errOk ||
        (r = weightedWorker.Begin(StreamBlock,
                                  [&](int, const double* y, int count) { return weighted.Add(y, count); })) != errOk ||
        (r = valuesWorker.Begin(StreamBlock, [&](int, const double* y, int count) {
             const int q = run.Process(y, count, rms.data());
             return q != errOk ? q : rwBuf_.AppendValues(rms, count, rmsOut);
         })) != errOk)
        return r;
    // Hands the same unweighted block to the spectrum worker and the r.m.s. worker.
    auto plainStage = [&](const double* x, int count) {
        const int q = plainWorker.Add(0, x, count);
        return q != errOk ? q : plainValuesWorker.Add(0, x, count);
    };
    auto weightedStage = [&](const double* y, int count) {
        const int q = weightedWorker.Add(0, y, count);
        return q != errOk ? q : valuesWorker.Add(0, y, count);
    };
    if (HasSignal(info, file.BufferLength, true, mask)) {
        // Weighted before in this run: read both signals back.
        r = StreamPlain(file, info, n, plainStage);
        if (r == errOk)
            r = StreamSignal(info.Direction, 1, mask, file.BufferLength, n, weightedStage);
    } else {
        // One pass: unweighted spectrum, weighting, weighted values and spectrum.
        r = WeightChannel(s, channel, weightingCode, true, [&](const double* x, const double* y, int count) {
            const int q = plainStage(x, count);
            return q != errOk ? q : weightedStage(y, count);
        });
    }
    // Every worker is drained, even after a failure, so none still runs when the locals it uses go
    // away. The first error is kept.
    for (TBlockWorker* w : {&valuesWorker, &plainValuesWorker, &plainWorker, &weightedWorker})
        if (const int drained = w->Drain(); r == errOk)
            r = drained;
    if (r != errOk)
        return r;
    TKennwerte values;
    if ((r = run.Finish(values)) != errOk || (r = plainRun.Finish(values)) != errOk)
        return r;
    // The r.m.s. files are padded to BufferLength only after the runs have finished.
    if ((r = AppendZeros(plainRmsOut, int64_t(file.BufferLength) - n)) != errOk ||
        (r = AppendZeros(rmsOut, int64_t(file.BufferLength) - n)) != errOk)
        return r;
    rwBuf_.Header = rmsHeader;
    // Stores the KB data when the weighting is a KB weighting, else the intervals, together with
    // the result vector.
    if ((r = rwBuf_.UpdateHeaderResults(rmsOut, values.KBWeighting ? &values.KB : nullptr,
                                        values.KBWeighting ? nullptr : &values.Intervals, &values.Results)) != errOk)
        return r;
    if (Step())
        return errUserAbort;
    if ((r = rmsOut.Commit()) != errOk || (r = plainRmsOut.Commit()) != errOk)
        return r;
    // Writes the unweighted spectra, then the weighted ones. Only the weighted spectra go to the
    // caller.
    for (const bool isWeighted : {false, true}) {
        TChannelSpectra sp;
        if ((r = (isWeighted ? weighted : plain).Finish(sp.Amplitude, sp.Density, sp.Df)) != errOk)
            return r;
        TDoubleArray results(ResultVectorLength, 0.0);
        results[0] = sp.Df;
        const uint8_t w = isWeighted ? 1 : 0;
        if ((r = rwBuf_.WriteBufFile(bkAmplit, info.Direction, mask, nullptr, nullptr, &results, sp.Amplitude, lines,
                                     w)) != errOk ||
            (r = rwBuf_.WriteBufFile(bkPDS, info.Direction, mask, nullptr, nullptr, &results, sp.Density, lines, w)) !=
                errOk)
            return r;
        if (Step())
            return errUserAbort;
        if (isWeighted && spectra != nullptr)
            *spectra = std::move(sp);
    }
    HandOver(values, info, mtvv, kb);
    return errOk;
}

namespace {

// The progress window of a channel thread: steps are counted for the
// caller's thread, which alone talks to the real window; a cancel seen there
// is read back through `cancel`.
class TRelayProgress final : public TProgress {
public:
    TRelayProgress(std::atomic<int>& steps, std::atomic<bool>& cancel, std::condition_variable& wake)
        : steps_(steps), cancel_(cancel), wake_(wake)
    {
    }
    // Everything but StepCalc is left to the caller's thread.
    int StartProgress(int, int) override { return 0; }
    void SetCalcMax(int, int) override {}
    void NextFile(const std::string&) override {}
    // Counts a step and wakes the caller's thread. It returns the cancel that thread has seen.
    bool StepCalc() override
    {
        steps_.fetch_add(1);
        wake_.notify_one();
        return cancel_.load();
    }
    void HideProgress() override {}

private:
    std::atomic<int>& steps_;
    std::atomic<bool>& cancel_;
    std::condition_variable& wake_;
};

} // namespace

// Example: 1,000,000 samples are 8 blocks, so 5 + 0 = 5 steps; 10,000,000 samples are 77 blocks,
// so 5 + 7 = 12.
int64_t TCalc::ExpectedChannelSteps(const TMeasFileInfo& file)
{
    // A channel streamed once: a step on entry, one per ten blocks read,
    // one when the weighted signal is written, one for the running r.m.s.
    // and one per spectrum. A file held in memory takes a few steps only.
    if (file.RawInFile)
        return 6;
    const int64_t blocks = (std::max<int64_t>(file.SampleCount, 0) + StreamBlock - 1) / StreamBlock;
    return 5 + blocks / 10;
}

// Calculates several channels of the current file, each with its weighting code, and stores each
// channel's result code in `results` when that is given. A cancel returns errUserAbort; otherwise
// the first failure in channel order is returned.
int TCalc::CalcChannels(TMultiFileDataStru& s, std::span<const int> channels, std::span<const uint8_t> weightingCodes,
                        std::span<int> results)
{
    // weightingCodes must match channels in size, and `results` must be empty or match too.
    if (weightingCodes.size() != channels.size() || (!results.empty() && results.size() != channels.size()) ||
        s.CurrentFile < 0 || s.CurrentFile >= s.FileCount)
        return errGeneral;
    std::vector<int> r(channels.size(), errOk);
    bool cancelled = false;
    // The calculation bar follows the channels' share of work done, not the
    // count of their steps: a long recording takes many more steps than the
    // bar has room for, and the bar would be full long before the end.
    TProgress* const outer = progress_;
    // Maps the expected steps of every channel onto kStepsPerChannel bar steps per channel.
    std::optional<TScaledProgress> scaled;
    if (outer != nullptr) {
        scaled.emplace(*outer, kStepsPerChannel * static_cast<int>(channels.size()),
                       static_cast<int64_t>(channels.size()) * ExpectedChannelSteps(s.Files[s.CurrentFile]));
        progress_ = &*scaled;
    }
    // Gives progress_ back to the caller on every return, early ones included, since it points at
    // the local `scaled` until then.
    struct TRestore {
        TProgress*& slot;
        TProgress* value;
        ~TRestore() { slot = value; }
    } restore{progress_, outer};
    // A file held in memory, or a single channel, runs on this object in turn and stops at the
    // first failure.
    if (s.Files[s.CurrentFile].RawInFile || channels.size() < 2) {
        for (std::size_t i = 0; i < channels.size(); ++i)
            if ((r[i] = CalcChannel(s, channels[i], weightingCodes[i])) != errOk)
                break;
    } else {
        for (std::size_t i = 0; i < channels.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (channels[i] == channels[j])
                    return errGeneral;   // two threads on one record
        // Sets the source once, before the cache object is copied for each channel.
        if (const int q = rwBuf_.SetSource(s); q != errOk)
            return q;
        std::atomic<int> steps{0}, running{0};
        std::atomic<bool> cancel{false};
        std::mutex mutex;
        std::condition_variable wake;
        std::vector<TRWBuf> caches(channels.size(), rwBuf_);
        std::vector<std::unique_ptr<TRelayProgress>> relays;
        for (std::size_t i = 0; i < channels.size(); ++i)
            relays.push_back(std::make_unique<TRelayProgress>(steps, cancel, wake));
        // A few channels at a time: each pass holds its own buffers and
        // worker slots, so memory stays bounded for six-channel files.
        std::atomic<std::size_t> next{0};
        auto job = [&] {
            // Each thread takes the next channel index, so every channel is calculated once, by
            // whichever thread is free.
            for (std::size_t i; (i = next.fetch_add(1)) < channels.size();) {
                TCalc calc(caches[i], relays[i].get());
                r[i] = calc.CalcChannel(s, channels[i], weightingCodes[i]);
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                --running;
            }
            wake.notify_one();
        };
        std::vector<std::thread> threads;
        const std::size_t count = std::min<std::size_t>(channels.size(), MaxParallelChannels);
        for (std::size_t t = 0; t < count; ++t) {
            ++running;
            try {
                threads.emplace_back(job);
            } catch (const std::system_error&) {
                --running;   // the threads already there take the channels
                break;
            }
        }
        if (threads.empty()) {
            ++running;
            // Run here, the job counts `running` down to 0 itself, so the loop below passes on its
            // steps and ends.
            job();   // no thread to be had: every channel here and now
        }
        // Steps reach the window in the order they were counted; the window
        // reports a cancel once, after which no step is passed on. Between
        // steps the window is polled, so that it answers and a cancel reaches
        // the channels within a few hundredths of a second.
        int relayed = 0;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // Waits at most 30 ms for a new step or for every thread to end.
            wake.wait_for(lock, std::chrono::milliseconds(30),
                          [&] { return running.load() == 0 || steps.load() > relayed; });
            const bool done = running.load() == 0;
            lock.unlock();
            const int now = steps.load();
            // The window is only polled when no step is waiting to be passed on.
            if (now == relayed && !cancelled && progress_ != nullptr && progress_->Poll())
                cancelled = true, cancel.store(true);
            // Passes each counted step on. After a cancel no step is passed on, and the channel
            // threads see the flag at their next step.
            for (; relayed < now; ++relayed)
                if (!cancelled && Step())
                    cancelled = true, cancel.store(true);
            lock.lock();
            if (done)
                break;
        }
        lock.unlock();
        for (auto& t : threads)
            t.join();
    }
    if (!results.empty())
        std::copy(r.begin(), r.end(), results.begin());
    // A cancel outranks any other result.
    if (cancelled || std::find(r.begin(), r.end(), errUserAbort) != r.end())
        return errUserAbort;
    for (const int q : r)
        if (q != errOk)
            return q;
    // Finish can report a cancel of its own at the very end.
    if (scaled && scaled->Finish())
        return errUserAbort;
    return errOk;
}

// ---- files held in memory (400-byte header files) --------------------------

void TCalc::MergeInMemoryRecord(TMeasFileInfo& file)
{
    if (file.RawInFile)
        MergeHiDynRecord(file);
}

// Reads a file held in memory into x (unweighted) and, when weighted, into y, both BufferLength
// long. Signals found in the cache are used; missing ones are formed and cached. Needs 1 ≤ n ≤
// FFTLength ≤ BufferLength, with FFTLength a power of two of at least 4.
int TCalc::LoadInMemory(TMultiFileDataStru& s, int channel, bool weighted, uint8_t weightingCode, TDoubleArray& x,
                        TDoubleArray& y)
{
    const TMeasFileInfo& file = s.Files[s.CurrentFile];
    const TChanInfoStru& info = file.ChanInfo[channel];
    const uint16_t mask = CalcMaskID(file);
    const int64_t n = file.SampleCount;
    const int fft = file.FFTLength;
    const int32_t length = file.BufferLength;
    if (n < 1 || !IsPowerOfTwo(fft) || fft < 4 || fft < n || length < fft || !(file.SampleInterval > 0.0) ||
        channel >= file.ChannelCount)
        return errGeneral;
    int r = rwBuf_.ReadBufFile(bkSignal, info.Direction, mask, nullptr, nullptr, nullptr, x, length, 0);
    // No cached unweighted signal: the file's raw counts are read, scaled, bridged and cached.
    if (r != errOk) {
        std::unique_ptr<TByteSource> source;
        TRohDataList raw;
        if ((r = OpenByteSource(s.Folder + file.FileName, source)) != errOk ||
            (r = ReadRawData(file, *source, length, raw)) != errOk)
            return r;
        if (Step())
            return errUserAbort;
        if ((r = CacheInMemorySignal(s, channel, raw, mask, x)) != errOk)
            return r;
        if (Step())
            return errUserAbort;
    }
    x.resize(static_cast<std::size_t>(length), 0.0);
    if (!weighted)
        return errOk;
    if (rwBuf_.ReadBufFile(bkSignal, info.Direction, mask, nullptr, nullptr, nullptr, y, length, 1) == errOk) {
        y.resize(static_cast<std::size_t>(length), 0.0);
        return errOk;
    }
    // The weighting's magnitude response over the FFT lines (kind 4, one per
    // weighting code, whatever the mask).
    TDoubleArray H;
    // The magnitude response is cached once per weighting code at the file's FFT length, and
    // formed on first use.
    if (rwBuf_.ReadBufFile(bkWeightResponse, weightingCode, 0, nullptr, nullptr, nullptr, H, fft, 1) != errOk) {
        if ((r = CalcWeightingResponse(weightingCode & 127, s.MeterWeighted, file.SampleInterval, fft,
                                       H)) != errOk ||
            (r = rwBuf_.WriteBufFile(bkWeightResponse, weightingCode, 0, nullptr, nullptr, nullptr, H, fft, 1)) !=
                errOk)
            return r;
    }
    H.resize(static_cast<std::size_t>(fft), 0.0);
    // Weights the first FFTLength samples, zeros past n. The zeroing is repeated afterwards, since
    // weighting spreads values into the padding.
    y.assign(x.begin(), x.begin() + fft);
    std::fill(y.begin() + n, y.end(), 0.0);
    TDoubleArray work;
    if ((r = WeightInFrequencyDomain(y, fft, H, work)) != errOk)
        return MapAnalysisCode(r);
    std::fill(y.begin() + n, y.end(), 0.0);
    y.resize(static_cast<std::size_t>(length), 0.0);
    if (Step())
        return errUserAbort;
    return rwBuf_.WriteBufFile(bkSignal, info.Direction, mask, nullptr, nullptr, nullptr, y, length, 1);
}

// Scales a channel's raw counts into x and caches the result, bridged when a mask is given. For
// example, a count of 1000 with Scale 0.001 and Offset -0.5 gives 0.5.
int TCalc::CacheInMemorySignal(const TMultiFileDataStru& s, int channel, const TRohDataList& raw, uint16_t mask,
                               TDoubleArray& x)
{
    const TMeasFileInfo& file = s.Files[s.CurrentFile];
    const TChanInfoStru& info = file.ChanInfo[channel];
    const int64_t n = file.SampleCount;
    const int32_t length = file.BufferLength;
    if (channel < 0 || static_cast<std::size_t>(channel) >= raw.size() || n < 1 || length < n)
        return errGeneral;
    const TRohDataArray& counts = raw[static_cast<std::size_t>(channel)];
    if (counts.size() < static_cast<std::size_t>(n))
        return errFileStructure;
    x.assign(static_cast<std::size_t>(n), 0.0);
    for (int64_t i = 0; i < n; ++i)
        x[i] = info.Scale * counts[i] + info.Offset;
    // Bridged over the record itself, as the streamed path does.
    if (mask != 0)
        InterpolateMaskedIntervals(s, channel, x);
    x.resize(static_cast<std::size_t>(length), 0.0);
    return rwBuf_.WriteBufFile(bkSignal, info.Direction, mask, nullptr, nullptr, nullptr, x, length, 0);
}

// Reads the raw file only when some channel lacks its unmasked signal, and caches just those
// channels, unmasked.
int TCalc::CacheInMemoryFile(TMultiFileDataStru& s)
{
    const TMeasFileInfo& file = s.Files[s.CurrentFile];
    std::vector<int> missing;
    for (int c = 0; c < std::clamp(file.ChannelCount, 0, 6); ++c)
        if (!HasSignal(file.ChanInfo[c], file.BufferLength, false, 0))
            missing.push_back(c);
    if (missing.empty())
        return errOk;
    std::unique_ptr<TByteSource> source;
    TRohDataList raw;
    int r = OpenByteSource(s.Folder + file.FileName, source);
    if (r != errOk || (r = ReadRawData(file, *source, file.BufferLength, raw)) != errOk)
        return r;
    TDoubleArray x;
    for (const int c : missing) {
        if ((r = CacheInMemorySignal(s, c, raw, 0, x)) != errOk)
            return r;
        if (Step())
            return errUserAbort;
    }
    return errOk;
}

// Evaluates a channel held in memory in one piece. The unweighted run fills only its running
// r.m.s.; the weighted run's Finish fills the values that are handed over.
int TCalc::CalcChannelInMemory(TMultiFileDataStru& s, int channel, uint8_t weightingCode, TMtvvArray* mtvv,
                               TKBData* kb, TChannelSpectra* spectra)
{
    TMeasFileInfo& file = s.Files[s.CurrentFile];
    TChanInfoStru& info = file.ChanInfo[channel];
    const uint16_t mask = CalcMaskID(file);
    TDoubleArray x, y;
    int r = LoadInMemory(s, channel, true, weightingCode, x, y);
    if (r != errOk)
        return r;
    const int64_t n = file.SampleCount;
    TKennwertParams params = KennwertParamsOf(s, file, info, weightingCode);
    TKennwerte values;
    for (const uint8_t w : {uint8_t(0), uint8_t(1)}) {
        params.Weighted = w == 1;
        TKennwertRun run;
        TDoubleArray rms(static_cast<std::size_t>(file.BufferLength), 0.0);
        if ((r = run.Begin(params)) != errOk || (r = run.Process((w ? y : x).data(), n, rms.data())) != errOk ||
            (w && (r = run.Finish(values)) != errOk))
            return r;
        const bool kbw = w && values.KBWeighting;
        // Only the weighted r.m.s. file carries KB data or intervals and the result vector.
        if ((r = rwBuf_.WriteBufFile(bkKennVal, info.Direction, mask, kbw ? &values.KB : nullptr,
                                     w && !kbw ? &values.Intervals : nullptr, w ? &values.Results : nullptr, rms,
                                     file.BufferLength, w)) != errOk)
            return r;
        if (Step())
            return errUserAbort;
    }
    for (const uint8_t w : {uint8_t(0), uint8_t(1)}) {
        TChannelSpectra sp;
        if ((r = CalcSpectrumFFT((w ? y : x).data(), n, file.FFTLength, file.SampleInterval, sp.Amplitude,
                                 sp.Density, sp.Df)) != errOk)
            return r;
        const int32_t lines = static_cast<int32_t>(sp.Amplitude.size());
        TDoubleArray results(ResultVectorLength, 0.0);
        results[0] = sp.Df;
        if ((r = rwBuf_.WriteBufFile(bkAmplit, info.Direction, mask, nullptr, nullptr, &results, sp.Amplitude, lines,
                                     w)) != errOk ||
            (r = rwBuf_.WriteBufFile(bkPDS, info.Direction, mask, nullptr, nullptr, &results, sp.Density, lines,
                                     w)) != errOk)
            return r;
        if (Step())
            return errUserAbort;
        if (w && spectra != nullptr)
            *spectra = std::move(sp);
    }
    HandOver(values, info, mtvv, kb);
    return errOk;
}

// Makes every file of the block available to the calculation. Files held in memory are cached
// channel by channel. Other files are converted by newBuf unless their data is already cached: a
// weighted level-value file for long-time files, the first channel's unweighted signal for the
// rest. A negative result of Convert ends the loop. CurrentFile is 0 afterwards.
int TCalc::LoadAllData(TMultiFileDataStru& s, TNewBuf& newBuf)
{
    for (int i = 0; i < s.FileCount && i < TMultiFileDataStru::FileCapacity; ++i) {
        s.CurrentFile = i;
        const TMeasFileInfo& file = s.Files[i];
        // The callers' channel loops then see the merged channels.
        MergeInMemoryRecord(s.Files[i]);
        int r = rwBuf_.SetSource(s);
        if (r != errOk)
            return r;
        if (file.RawInFile) {
            if ((r = CacheInMemoryFile(s)) != errOk)
                return r;
            continue;
        }
        const uint8_t direction = file.ChanInfo[0].Direction;
        TBufFile probe;
        const bool there = file.IsLongTimeFile
                               ? rwBuf_.OpenBufFile(bkLevelValue1, direction, probe, 0, nullptr, nullptr,
                                                    file.BufferLength, 1) == errOk
                               : HasSignal(file.ChanInfo[0], file.BufferLength, false, 0);
        probe.Close();
        if (!there && (r = newBuf.Convert(s, i)) < 0)
            return r;
    }
    s.CurrentFile = 0;
    return errOk;
}

int TCalc::CalcStoredChannel(TMultiFileDataStru& s, int channel)
{
    if (s.CurrentFile < 0 || s.CurrentFile >= s.FileCount)
        return errGeneral;
    // The whole record: samples 0 to SampleCount − 1.
    return CalcStoredRange(s, channel, 0, s.Files[s.CurrentFile].SampleCount - 1);
}

// Forms a channel's values over entries first..last of its stored level values: a_w from
// LevelValue2, E_v or VDV from LevelValue4, and the maximum and its time from LevelValue3.
int TCalc::CalcStoredRange(TMultiFileDataStru& s, int channel, int first, int last)
{
    if (channel < 0 || channel > 5 || s.CurrentFile < 0 || s.CurrentFile >= s.FileCount)
        return errGeneral;
    TMeasFileInfo& file = s.Files[s.CurrentFile];
    if (first < 0 || last < first || last >= file.SampleCount)
        return errGeneral;
    int r = rwBuf_.SetSource(s);
    if (r != errOk)
        return r;
    TChanInfoStru& info = file.ChanInfo[channel];
    const int32_t count = file.BufferLength;
    const double h = last - first + 1;
    TDoubleArray v1, v2, v3;
    if ((r = rwBuf_.ReadBufFile(bkLevelValue2, info.Direction, 0, nullptr, nullptr, nullptr, v1, count, 1)) !=
        errOk)
        return r;
    // A meter's DIN 4150-2 periods hold KB-F values: KB-F_max and KB-F_Tm
    // come from what it stored; no a_w, VDV, ratio, crest factor or E_v is
    // formed from its KB-F_T and KB-F_Tm values (-1: none).
    const bool kbf = HoldsStoredKBF(file);
    double squares = 0.0;
    for (int k = first; k <= last; ++k)
        squares += v1[k] * v1[k];
    // For example, entries 0.3 and 0.4 give sqrt((0.09 + 0.16) / 2) ≈ 0.354.
    info.Values[2] = kbf ? -1.0 : std::sqrt(squares / h);
    if (Step())
        return errUserAbort;
    if ((r = rwBuf_.ReadBufFile(bkLevelValue4, info.Direction, 0, nullptr, nullptr, nullptr, v3, count, 1)) !=
        errOk)
        return r;
    if (kbf) {
        for (const int i : {3, 4, 5, 6})
            info.Values[i] = -1.0;
        info.CrestFactor = -1.0;
        info.EvValue = -1.0;
        info.EvDuration = 0.0;
    } else if (s.NormCode == 9) {
        double T = 0.0, E = 0.0;
        for (int k = first; k <= last; ++k) {
            T += v3[k];
            if (v3[k] > 0.0)
                E += v3[k] * v1[k] * v1[k];
        }
        info.EvValue = T > 0.0 ? std::sqrt(E / T) : 0.0;
        info.EvDuration = T;
    } else {
        // Otherwise VDV is the fourth root of the summed fourth powers of the LevelValue4 entries.
        double fourth = 0.0;
        for (int k = first; k <= last; ++k)
            fourth += std::pow(v3[k], 4.0);
        info.Values[4] = std::pow(fourth, 0.25);
    }
    if (Step())
        return errUserAbort;
    if ((r = rwBuf_.ReadBufFile(bkLevelValue3, info.Direction, 0, nullptr, nullptr, nullptr, v2, count, 1)) !=
        errOk)
        return r;
    // The first entry holding the largest value wins, and its time is the entry index times the
    // sample interval.
    int at = first;
    for (int k = first + 1; k <= last; ++k)
        if (v2[k] > v2[at])
            at = k;
    info.Values[0] = info.PeakValue = v2[at];
    info.Values[1] = info.PeakTime = at * file.SampleInterval;
    if (kbf) {
        const TStoredKBF stored = StoredKBF(v2, v3, first, last);
        info.KBCount = stored.Count;
        info.KBFmax = stored.KBfmax;
        info.KBFTm = stored.KBftm;
    }
    return errOk;
}

// Characteristic values over samples first..last of the evaluated part, counted after the
// pre-samples. The whole evaluated range takes the stored results. Any other range streams the
// weighted running r.m.s. and the weighted signal from PreSamples + first.
int TCalc::CalcRangeValues(TMultiFileDataStru& s, int channel, int first, int last)
{
    if (channel < 0 || channel > 5 || s.CurrentFile < 0 || s.CurrentFile >= s.FileCount)
        return errGeneral;
    TMeasFileInfo& file = s.Files[s.CurrentFile];
    const int64_t evaluated = int64_t(file.SampleCount) - file.PreSamples - file.PostSamples;
    if (first < 0 || last < first || last >= evaluated || file.PreSamples < 0)
        return errGeneral;
    int r = rwBuf_.SetSource(s);
    if (r != errOk)
        return r;
    TChanInfoStru& info = file.ChanInfo[channel];
    const uint16_t mask = CalcMaskID(file);
    TDoubleArray results;
    TBufFile rmsFile;
    if ((r = rwBuf_.OpenBufFile(bkKennVal, info.Direction, rmsFile, mask, nullptr, &results, file.BufferLength, 1)) !=
        errOk)
        return r;
    if (first == 0 && last == evaluated - 1) {
        // The whole evaluated range: the values of the evaluation itself.
        TKennwerte stored;
        std::copy_n(results.begin(), std::min(results.size(), stored.Results.size()), stored.Results.begin());
        stored.KB.Count = info.KBCount;
        stored.KB.KBfmax = info.KBFmax;
        stored.KB.KBftm = info.KBFTm;
        ApplyToChanInfo(stored, info);
        return errOk;
    }
    TBufFile signalFile;
    if (rwBuf_.OpenBufFile(bkSignal, info.Direction, signalFile, mask, nullptr, nullptr, file.BufferLength, 1) !=
        errOk)
        return errGeneral;
    TRangeParams params;
    params.Dt = file.SampleInterval;
    params.PreCount = file.PreSamples;
    params.First = first;
    params.Last = last;
    params.NormCode = s.NormCode;
    params.MeasKind = file.MeasKind;
    params.Direction = info.Direction;
    TRangeValuesRun run;
    if ((r = run.Begin(params)) != errOk)
        return r;
    TDoubleArray rms(StreamBlock), signal(StreamBlock);
    const int64_t a = int64_t(file.PreSamples) + first;
    const int64_t count = int64_t(last) - first + 1;
    int64_t blocks = 0;
    for (int64_t done = 0; done < count;) {
        const auto want = static_cast<int32_t>(std::min<int64_t>(StreamBlock, count - done));
        int32_t n1 = want, n2 = want;
        const auto at = static_cast<int32_t>(a + done);
        const int got1 = rwBuf_.ReadBlock(rms, at, rmsFile, n1);
        const int got2 = rwBuf_.ReadBlock(signal, at, signalFile, n2);
        if (got1 < 0 || got2 < 0)
            return got1 < 0 ? got1 : got2;
        // Each step advances by the shorter of the two reads, so both arrays cover the same
        // samples.
        const int got = std::min(got1, got2);
        if (got <= 0)
            return errFileRead;
        if ((r = run.Process(rms.data(), signal.data(), got)) != errOk)
            return r;
        done += got;
        if (++blocks % 10 == 0 && Step())
            return errUserAbort;
    }
    if (Step())
        return errUserAbort;
    return run.Finish(info);
}

} // namespace kel
