#include "tdeval/Calc.h"

#include "support/ErrorCode.h"
#include "tddata/Progress.h"
#include "tddata/RawSamples.h"
#include "tdeval/Characteristics.h"
#include "tdeval/WeightingFilter.h"

#include <sigcore/sigcore.h>

#include <algorithm>
#include <cmath>
#include <functional>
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

int CalcSpectrumFFT(const double* signal, int64_t sampleCount, int fftLength, double dt, TDoubleArray& amplitude,
                    TDoubleArray& density, double& df)
{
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
    const double g = (double(fftLength) / sampleCount) * (double(fftLength) / sampleCount);
    density.assign(static_cast<std::size_t>(lines), 0.0);
    amplitude.assign(static_cast<std::size_t>(lines), 0.0);
    for (int k = 0; k < lines; ++k) {
        density[k] = power[k] * g;
        amplitude[k] = std::sqrt(density[k]);
    }
    return errOk;
}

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

// The weighting of one channel, block by block: the IIR row of the axis'
// weighting, and for velocity channels (UnitKind 3, sensor code 1) row 10
// after it; no filter for row 255.
class TCalc::TChannelWeighting {
public:
    int Begin(TCalc& calc, const TMultiFileDataStru& s, const TChanInfoStru& info, uint8_t weightingCode)
    {
        const TMeasFileInfo& file = s.Files[s.CurrentFile];
        const int64_t n = file.SampleCount;
        if (n < 1 || !(file.SampleInterval > 0.0))
            return errGeneral;
        const double rate = 1.0 / file.SampleInterval;
        const uint8_t row = FilterRowOf(weightingCode, s.MeterWeighted);
        filtered_ = row != 255;
        velocity_ = filtered_ && info.UnitKind == 3 && (info.SensorCode & 0xff) == 1;
        if (!filtered_)
            return errOk;
        // The head of the signal, for the filters' pre-run.
        const int headCount =
            static_cast<int>(std::min<int64_t>(n, PreRunLength(std::max(row, VelocityRow)) + 1));
        TDoubleArray head;
        head.reserve(headCount);
        int r = calc.StreamSignal(info.Direction, 0, file.BufferLength, headCount, [&](const double* x, int count) {
            head.insert(head.end(), x, x + count);
            return errOk;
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
        return r != errOk || !velocity_ ? r : second_.Process(y, count, y);
    }

private:
    TWeightingRun first_, second_;
    bool filtered_ = false, velocity_ = false;
};

bool TCalc::HasSignal(const TChanInfoStru& info, int32_t bufferLength, bool weighted)
{
    TBufFile probe;
    return rwBuf_.OpenBufFile(bkSignal, info.Direction, probe, 0, nullptr, nullptr, bufferLength,
                              weighted ? 1 : 0) == errOk;
}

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

int TCalc::WeightChannel(TMultiFileDataStru& s, int channel, uint8_t weightingCode,
                         const std::function<int(const double*, const double*, int)>& each)
{
    const TMeasFileInfo& file = s.Files[s.CurrentFile];
    const TChanInfoStru& info = file.ChanInfo[channel];
    TChannelWeighting weighting;
    int r = weighting.Begin(*this, s, info, weightingCode);
    if (r != errOk)
        return r;
    TBufFile out;
    if ((r = rwBuf_.CreateBufFile(bkSignal, info.Direction, out, 0, nullptr, nullptr, file.BufferLength, 1)) !=
        errOk)
        return r;
    TDoubleArray y(StreamBlock);
    r = StreamSignal(info.Direction, 0, file.BufferLength, file.SampleCount, [&](const double* x, int count) {
        int q = weighting.Process(x, count, y.data());
        if (q == errOk && each)
            q = each(x, y.data(), count);
        return q != errOk ? q : rwBuf_.AppendValues(y, count, out);
    });
    if (r != errOk || (r = AppendZeros(out, int64_t(file.BufferLength) - file.SampleCount)) != errOk)
        return r;
    if (Step())
        return errUserAbort;
    return out.Commit();
}

int TCalc::LoadChannel(TMultiFileDataStru& s, int channel, bool weighted, uint8_t weightingCode)
{
    if (channel < 0 || channel > 5 || s.CurrentFile < 0 || s.CurrentFile >= s.FileCount)
        return errGeneral;
    if (const int r = rwBuf_.SetSource(s); r != errOk)
        return r;
    const TMeasFileInfo& file = s.Files[s.CurrentFile];
    const TChanInfoStru& info = file.ChanInfo[channel];
    if (HasSignal(info, file.BufferLength, weighted))
        return errOk;
    if (!weighted || !HasSignal(info, file.BufferLength, false))
        return errFileMissing;
    return WeightChannel(s, channel, weightingCode, nullptr);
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
    if (!HasSignal(info, file.BufferLength, false))
        return errFileMissing;
    if (Step())
        return errUserAbort;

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
    params.Weighted = true;
    TKennwertRun run;
    TSpectrumAverager plain, weighted;
    if ((r = run.Begin(params)) != errOk || (r = plain.Begin(lines, n, file.SampleInterval)) != errOk ||
        (r = weighted.Begin(lines, n, file.SampleInterval)) != errOk)
        return r;
    auto weightedStage = [&](const double* y, int count) {
        const int q = run.Process(y, count, nullptr);
        return q != errOk ? q : weighted.Add(y, count);
    };
    if (HasSignal(info, file.BufferLength, true)) {
        // Weighted before in this run: read both signals back.
        r = StreamSignal(info.Direction, 0, file.BufferLength, n,
                         [&](const double* x, int count) { return plain.Add(x, count); });
        if (r == errOk)
            r = StreamSignal(info.Direction, 1, file.BufferLength, n, weightedStage);
    } else {
        // One pass: unweighted spectrum, weighting, weighted values and spectrum.
        r = WeightChannel(s, channel, weightingCode, [&](const double* x, const double* y, int count) {
            const int q = plain.Add(x, count);
            return q != errOk ? q : weightedStage(y, count);
        });
    }
    if (r != errOk)
        return r;
    TKennwerte values;
    if ((r = run.Finish(values)) != errOk)
        return r;
    if (Step())
        return errUserAbort;
    for (const bool isWeighted : {false, true}) {
        TChannelSpectra sp;
        if ((r = (isWeighted ? weighted : plain).Finish(sp.Amplitude, sp.Density, sp.Df)) != errOk)
            return r;
        TDoubleArray results(ResultVectorLength, 0.0);
        results[0] = sp.Df;
        const uint8_t w = isWeighted ? 1 : 0;
        if ((r = rwBuf_.WriteBufFile(bkAmplit, info.Direction, 0, nullptr, nullptr, &results, sp.Amplitude, lines,
                                     w)) != errOk ||
            (r = rwBuf_.WriteBufFile(bkPDS, info.Direction, 0, nullptr, nullptr, &results, sp.Density, lines, w)) !=
                errOk)
            return r;
        if (Step())
            return errUserAbort;
        if (isWeighted && spectra != nullptr)
            *spectra = std::move(sp);
    }
    ApplyToChanInfo(values, info);
    if (mtvv != nullptr)
        *mtvv = values.Intervals;
    if (kb != nullptr)
        *kb = values.KB;
    return errOk;
}

int TCalc::LoadAllData(TMultiFileDataStru& s, TNewBuf& newBuf)
{
    for (int i = 0; i < s.FileCount && i < TMultiFileDataStru::FileCapacity; ++i) {
        s.CurrentFile = i;
        const TMeasFileInfo& file = s.Files[i];
        if (file.RawInFile)
            continue;
        int r = rwBuf_.SetSource(s);
        if (r != errOk)
            return r;
        const uint8_t direction = file.ChanInfo[0].Direction;
        TBufFile probe;
        const bool there = file.IsLongTimeFile
                               ? rwBuf_.OpenBufFile(bkLevelValue1, direction, probe, 0, nullptr, nullptr,
                                                    file.BufferLength, 1) == errOk
                               : HasSignal(file.ChanInfo[0], file.BufferLength, false);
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
    return CalcStoredRange(s, channel, 0, s.Files[s.CurrentFile].SampleCount - 1);
}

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
    double squares = 0.0;
    for (int k = first; k <= last; ++k)
        squares += v1[k] * v1[k];
    info.Values[2] = std::sqrt(squares / h);
    if (Step())
        return errUserAbort;
    if ((r = rwBuf_.ReadBufFile(bkLevelValue4, info.Direction, 0, nullptr, nullptr, nullptr, v3, count, 1)) !=
        errOk)
        return r;
    if (s.NormCode == 9) {
        double T = 0.0, E = 0.0;
        for (int k = first; k <= last; ++k) {
            T += v3[k];
            if (v3[k] > 0.0)
                E += v3[k] * v1[k] * v1[k];
        }
        info.EvValue = T > 0.0 ? std::sqrt(E / T) : 0.0;
        info.EvDuration = T;
    } else {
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
    int at = first;
    for (int k = first + 1; k <= last; ++k)
        if (v2[k] > v2[at])
            at = k;
    info.Values[0] = info.PeakValue = v2[at];
    info.Values[1] = info.PeakTime = at * file.SampleInterval;
    return errOk;
}

} // namespace kel
