#include "tdeval/Calc.h"

#include "support/ErrorCode.h"
#include "tddata/Progress.h"
#include "tdeval/Characteristics.h"
#include "tdeval/WeightingFilter.h"

#include <sigcore/sigcore.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace kel {
namespace {

constexpr int32_t StreamBlock = 131072;
constexpr uint8_t VelocityRow = 10;

bool IsPowerOfTwo(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

} // namespace

int MapAnalysisCode(int code) { return code == -20001 ? errNoMemory : code; }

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
    count = std::min(count, sampleCount_ - taken_);
    const int b = 2 * lines_;
    while (count > 0) {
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
    if (meterWeighted)
        return 0;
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

bool TCalc::Step() { return progress_ != nullptr && progress_->StepCalc(); }

template <typename Fn>
int TCalc::StreamSignal(uint8_t direction, uint8_t weighted, int32_t bufferLength, int64_t n, Fn fn)
{
    TBufFile f;
    int r = rwBuf_.OpenBufFile(bkSignal, direction, f, 0, nullptr, nullptr, bufferLength, weighted);
    if (r != errOk)
        return r == errFileRead ? errFileMissing : r;
    TDoubleArray values(StreamBlock);
    int64_t done = 0, blocks = 0;
    while (done < n) {
        int32_t count = static_cast<int32_t>(std::min<int64_t>(StreamBlock, n - done));
        const int got = rwBuf_.ReadBlock(values, static_cast<int32_t>(done), f, count);
        if (got <= 0)
            return got < 0 ? got : errFileRead;
        if ((r = fn(values.data(), got)) != errOk)
            return r;
        done += got;
        if (++blocks % 10 == 0 && Step())
            return errUserAbort;
    }
    return errOk;
}

int TCalc::LoadChannel(TMultiFileDataStru& s, int channel, bool weighted, uint8_t weightingCode)
{
    if (channel < 0 || channel > 5 || s.CurrentFile < 0 || s.CurrentFile >= s.FileCount)
        return errGeneral;
    if (const int r = rwBuf_.SetSource(s); r != errOk)
        return r;
    const TMeasFileInfo& file = s.Files[s.CurrentFile];
    const TChanInfoStru& info = file.ChanInfo[channel];
    const int32_t bufferLength = file.BufferLength;
    const int64_t n = file.SampleCount;
    {
        TBufFile probe;
        if (rwBuf_.OpenBufFile(bkSignal, info.Direction, probe, 0, nullptr, nullptr, bufferLength,
                               weighted ? 1 : 0) == errOk)
            return errOk;
        if (!weighted)
            return errFileMissing;
    }
    if (n < 1 || !(file.SampleInterval > 0.0))
        return errGeneral;
    const double rate = 1.0 / file.SampleInterval;
    const uint8_t row = FilterRowOf(weightingCode, s.MeterWeighted);
    const bool filtered = row != 255;
    const bool velocity = filtered && info.UnitKind == 3 && (info.SensorCode & 0xff) == 1;

    // The head of the signal, for the filters' pre-run.
    TDoubleArray head;
    TWeightingRun first, second;
    int r = errOk;
    if (filtered) {
        const int headCount = static_cast<int>(std::min<int64_t>(n, PreRunLength(std::max(row, VelocityRow)) + 1));
        head.reserve(headCount);
        r = StreamSignal(info.Direction, 0, bufferLength, headCount, [&](const double* x, int count) {
            head.insert(head.end(), x, x + count);
            return errOk;
        });
        if (r != errOk)
            return r;
        if ((r = first.Begin(row, rate, head.data(), headCount, n)) != errOk)
            return r;
        if (velocity) {
            // The second pass starts from the first pass's output over the
            // head, which a separate run of the same filter gives exactly.
            TWeightingRun headRun;
            TDoubleArray head2(head.size());
            if ((r = headRun.Begin(row, rate, head.data(), headCount, n)) != errOk ||
                (r = headRun.Process(head.data(), headCount, head2.data())) != errOk ||
                (r = second.Begin(VelocityRow, rate, head2.data(), headCount, n)) != errOk)
                return r;
        }
    }

    TBufFile out;
    if ((r = rwBuf_.CreateBufFile(bkSignal, info.Direction, out, 0, nullptr, nullptr, bufferLength, 1)) != errOk)
        return r;
    TDoubleArray y(StreamBlock);
    r = StreamSignal(info.Direction, 0, bufferLength, n, [&](const double* x, int count) {
        int q = errOk;
        if (!filtered)
            std::copy_n(x, count, y.begin());
        else if ((q = first.Process(x, count, y.data())) == errOk && velocity)
            q = second.Process(y.data(), count, y.data());
        if (q != errOk)
            return q;
        return rwBuf_.AppendValues(y, count, out);
    });
    if (r != errOk)
        return r;
    std::fill(y.begin(), y.end(), 0.0);
    for (int64_t left = int64_t(bufferLength) - n; left > 0;) {
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(left, StreamBlock));
        if ((r = rwBuf_.AppendValues(y, count, out)) != errOk)
            return r;
        left -= count;
    }
    if (Step())
        return errUserAbort;
    return out.Commit();
}

int TCalc::CalcChannel(TMultiFileDataStru& s, int channel, uint8_t weightingCode, TMtvvArray* mtvv, TKBData* kb,
                       TChannelSpectra* spectra)
{
    if (channel < 0 || channel > 5 || s.CurrentFile < 0 || s.CurrentFile >= s.FileCount)
        return errGeneral;
    int r = rwBuf_.SetSource(s);
    if (r != errOk)
        return r;
    TMeasFileInfo& file = s.Files[s.CurrentFile];
    TChanInfoStru& info = file.ChanInfo[channel];
    const int64_t n = file.SampleCount;
    const int lines = file.FFTLength;

    TKennwertParams params;
    params.Dt = file.SampleInterval;
    params.Ti = TiOfBlock(s);
    params.SampleCount = n;
    params.PreCount = file.PreSamples;
    params.PostCount = file.PostSamples;
    params.WeightingCode = weightingCode;
    params.NormCode = s.NormCode;
    params.MeasKind = file.MeasKind;
    params.Direction = info.Direction;

    for (const bool weighted : {false, true}) {
        if ((r = LoadChannel(s, channel, weighted, weightingCode)) != errOk)
            return r;
        if (Step())
            return errUserAbort;
        params.Weighted = weighted;
        TKennwertRun run;
        if ((r = run.Begin(params)) != errOk)
            return r;
        TSpectrumAverager averager;
        if ((r = averager.Begin(lines, n, file.SampleInterval)) != errOk)
            return r;
        r = StreamSignal(info.Direction, weighted ? 1 : 0, file.BufferLength, n, [&](const double* x, int count) {
            const int q = run.Process(x, count, nullptr);
            return q != errOk ? q : averager.Add(x, count);
        });
        if (r != errOk)
            return r;
        TKennwerte values;
        if ((r = run.Finish(values)) != errOk)
            return r;
        if (Step())
            return errUserAbort;
        TChannelSpectra sp;
        if ((r = averager.Finish(sp.Amplitude, sp.Density, sp.Df)) != errOk)
            return r;
        TDoubleArray results(ResultVectorLength, 0.0);
        results[0] = sp.Df;
        const uint8_t w = weighted ? 1 : 0;
        if ((r = rwBuf_.WriteBufFile(bkAmplit, info.Direction, 0, nullptr, nullptr, &results, sp.Amplitude, lines,
                                     w)) != errOk ||
            (r = rwBuf_.WriteBufFile(bkPDS, info.Direction, 0, nullptr, nullptr, &results, sp.Density, lines, w)) !=
                errOk)
            return r;
        if (Step())
            return errUserAbort;
        if (weighted) {
            ApplyToChanInfo(values, info);
            if (mtvv != nullptr)
                *mtvv = values.Intervals;
            if (kb != nullptr)
                *kb = values.KB;
            if (spectra != nullptr)
                *spectra = std::move(sp);
        }
    }
    return errOk;
}

} // namespace kel
