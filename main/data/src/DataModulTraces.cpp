// TDataModul's feeding of diagram traces from the cache files of the current
// data block.
#include "tddata/DataModul.h"

#include "sigcore/sigcore.h"
#include "support/ErrorCode.h"
#include "support/Format.h"
#include "tddata/DiaTarget.h"
#include "tddata/TraceData.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <new>

namespace kel {
namespace {

constexpr TNormCode NormDin4150 = 100;
constexpr double KBCycleSeconds = 30.0;

int32_t toInt32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Appends points to a step curve; points beyond the trace's capacity are
// dropped (a full block of 60 files never reaches it).
struct TStepWriter {
    TTraceData* trace = nullptr; // null: this curve is not built in this call
    int32_t count = 0;

    void Step(double t, double duration, double value)
    {
        if (!trace)
            return;
        for (double x : {t, t + duration}) {
            if (count >= trace->Capacity())
                return;
            trace->X[static_cast<std::size_t>(count)] = x;
            trace->Y[static_cast<std::size_t>(count)] = value;
            ++count;
        }
    }

    // Count and y range of a curve that was built.
    void Finish()
    {
        if (!trace)
            return;
        trace->Count = count;
        trace->YMin = trace->YMax = 0.0;
        if (count > 0) {
            int iMax = 0, iMin = 0;
            MaxMin1D_(trace->Y.data(), count, &trace->YMax, &iMax, &trace->YMin, &iMin);
        }
    }
};

// The values start .. start+count-1 of the cache file whose header matches
// (kind, channel, mask, weighted, bufferLength), handed to the decimation in
// chunks: the view of a long recording never holds the file's values, nor
// those of the range in view, in memory at once. Open reads the interval
// rows into mtvv and the KB data into kb when given; codes as
// TRWBuf::ReadBufFile. A run the file cannot give (fewer values than its
// header announces) fails the decimation (errFileRead).
class TCacheRangeSource final : public TSampleSource {
public:
    static constexpr int32_t Chunk = 131072;

    int Open(TRWBuf& rwBuf, uint8_t kind, int channel, uint16_t mask, TKBData* kb, TMtvvArray* mtvv, uint8_t weighted,
             int32_t bufferLength, int32_t start, int32_t count)
    {
        rwBuf_ = &rwBuf;
        start_ = start;
        count_ = count;
        int r = rwBuf.OpenBufFile(kind, channel, f_, mask, mtvv, nullptr, bufferLength, weighted);
        if (r == errFileRead && !std::filesystem::exists(rwBuf.GetBufFileName(rwBuf.Header)))
            return errFileMissing;
        if (r == errOk && kb)
            GetKBData(rwBuf.FileHeader.Extra, *kb);
        return r;
    }

    const double* Range(int64_t i, int32_t n) override
    {
        if (i < 0 || n < 0 || i + n > count_)
            return nullptr;
        if (i >= held_ && i + n <= held_ + static_cast<int64_t>(heldCount_))
            return values_.data() + (i - held_);
        if (cancel_ != nullptr && *cancel_ && (*cancel_)()) {
            cancelled_ = true;
            return nullptr;
        }
        int32_t want = static_cast<int32_t>(std::min<int64_t>(std::max(n, Chunk), count_ - i));
        try {
            if (values_.size() < static_cast<std::size_t>(want))
                values_.resize(static_cast<std::size_t>(want));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        const int got = rwBuf_->ReadBlock(values_, static_cast<int32_t>(start_ + i), f_, want);
        if (got < n)
            return nullptr;
        held_ = i;
        heldCount_ = got;
        return values_.data();
    }

    // Asked before every chunk read; once it answers true the source fails.
    void SetCancel(const std::function<bool()>* cancel) { cancel_ = cancel; }
    bool Cancelled() const { return cancelled_; }

private:
    const std::function<bool()>* cancel_ = nullptr;
    bool cancelled_ = false;
    TRWBuf* rwBuf_ = nullptr;
    TBufFile f_;
    int64_t start_ = 0, count_ = 0, held_ = 0;
    int32_t heldCount_ = 0;
    TDoubleArray values_;
};

// A channel without samples of its kind (the noise of a file without noise
// channel): zeros.
class TZeroSource final : public TSampleSource {
public:
    const double* Range(int64_t, int32_t n) override
    {
        if (zeros_.size() < static_cast<std::size_t>(n))
            zeros_.assign(static_cast<std::size_t>(n), 0.0);
        return zeros_.data();
    }

private:
    TDoubleArray zeros_;
};

} // namespace

int32_t TDataModul::GetDisplayPointCount(double t0, double t1) const
{
    double e0 = 0.0, e1 = 0.0;
    GetTimeRange(e0, e1);
    const double lo = std::max(t0, 0.0);
    const double hi = std::min(t1, e1);
    if (t1 - t0 == 0.0)
        return DisplayPoints;
    return toInt32(Trunc(std::fabs((hi - lo) / (t1 - t0)) * DisplayPoints));
}

int32_t TDataModul::BufKindToDiaKind(TBufKind kind)
{
    if (kind <= bkPDS)
        return kind;
    if (kind == bkNoise)
        return 6;
    if (kind >= bkLevelValue1 && kind <= bkLevelValue5)
        return kind + 1;
    return -1;
}

TBufKind TDataModul::DiaKindToBufKind(int32_t diaKind)
{
    if (diaKind >= dkMeas && diaKind <= dkPDS)
        return static_cast<TBufKind>(diaKind);
    if (diaKind == 6)
        return bkNoise;
    if (diaKind >= 7 && diaKind <= 11)
        return static_cast<TBufKind>(diaKind - 1);
    return bkSignal;
}

int TDataModul::FillChannelTrace(TDiaTarget& diagram, TRWBuf& rwBuf, int32_t row, double t0, double t1,
                                 TBufKind kind, bool weighted, bool masked, TNormCode norm)
{
    TTraceData* trace = nullptr;
    if (kind == bkNoise) {
        trace = &diagram.NoiseTrace();
    } else {
        if (kind == bkAmplit || kind == bkPDS)
            return errGeneral;
        const int32_t diaKind = BufKindToDiaKind(kind);
        trace = diaKind < 0 ? nullptr : diagram.GetTrace(row, diaKind, weighted);
        if (!trace)
            return errGeneral;
    }

    int32_t in0 = 0, in1 = 0, file0 = 0, file1 = 0;
    const int32_t n = CountSamplesInRange(in0, in1, t0, t1, file0, file1);
    if (n <= 0)
        return errOk;

    CurData.CurrentFile = 0;
    const uint8_t direction = GetChannelDirection(row);
    const int32_t points = GetDisplayPointCount(t0, t1);
    int32_t m = 0;

    // The running r.m.s. has a trace only for rows 0..5, so the row indexes
    // the per-channel arrays below.
    const bool extras = kind == bkKennVal && weighted;
    const bool kbCurve = norm == NormDin4150;
    TDiaTraces& set = diagram.Traces();
    const auto r6 = static_cast<std::size_t>(extras ? row : 0);
    auto emptyOnEntry = [&](TTraceBlock& block, bool wanted) {
        return extras && wanted && block[r6].Count <= 0 ? &block[r6] : nullptr;
    };
    TStepWriter crest{emptyOnEntry(set.CrestTraces, !kbCurve)};
    TStepWriter mtvvRatio{emptyOnEntry(set.MtvvRatioTraces, !kbCurve)};
    TStepWriter kbf{emptyOnEntry(set.KBfTraces, kbCurve)};

    const int32_t lastFile = std::min(file1, std::min(CurData.FileCount, TMultiFileDataStru::FileCapacity) - 1);
    for (int32_t f = std::max(file0, 0); f <= lastFile; ++f) {
        const TMeasFileInfo& file = CurData.Files[static_cast<std::size_t>(f)];
        if (!file.Valid)
            continue;
        int32_t first = 0, last = 0;
        const int32_t nf = FileSampleRange(f, first, t0, t1, last);
        // A view ending at a level file's end locates one period past its
        // last one; that period holds no value of the file.
        last = std::min(last, file.UsedSamples - 1);
        if (nf <= 0 || last < first)
            continue;
        const int64_t share = std::max<int64_t>(
            std::min<int64_t>(3 * Trunc((static_cast<double>(nf) / n) * (points / 3.0)), points), 3);

        CurData.CurrentFile = f;
        if (const int r = rwBuf.SetSource(CurData); r != errOk)
            return r;
        const uint16_t mask = masked && file.MaskOn ? file.MaskID : 0;
        const int32_t count = last - first + 1;
        TZeroSource zeros;
        TCacheRangeSource cached;
        TSampleSource* source = &zeros;
        if (!(kind == bkNoise && !file.NoiseChannel)) {
            TKBData* kb = extras && kbCurve ? &KBData[r6] : nullptr;
            TMtvvArray* rows = extras && !kbCurve ? &MtvvData[r6] : nullptr;
            if (const int r = cached.Open(rwBuf, kind, direction, mask, kb, rows, weighted ? 1 : 0, file.BufferLength,
                                          file.PreSamples + first, count);
                r != errOk)
                return r;
            cached.SetCancel(&TraceCancel);
            source = &cached;
        }

        // Sample 0 of the source is in-file sample `first`. Points this file
        // wrote before a failed read are dropped.
        const double dx = file.SampleInterval;
        const int k = DecimateTrace(*source, file.IsLongTimeFile ? dmSteps : dmEnvelope, static_cast<int32_t>(share),
                                    m, *trace, dx, file.StartSec + first * dx, count - 1, 0);
        if (k < 0) {
            trace->Count = m;
            return cached.Cancelled() ? errUserAbort : k;
        }
        m = k;

        if (extras) {
            double t = file.StartSec;
            if (kbCurve) {
                const TKBData& kb = KBData[r6];
                for (int32_t c = 0; c < std::clamp(kb.Count, 0, KBCycleCount); ++c) {
                    kbf.Step(t, KBCycleSeconds, kb.KBft[static_cast<std::size_t>(c)]);
                    t += KBCycleSeconds;
                }
            } else {
                const TMtvvArray& rows = MtvvData[r6];
                for (std::size_t i = 0; i < std::min<std::size_t>(rows.size(), MtvvRowCount); ++i) {
                    const TIntervalData& row = rows[i];
                    if (!(row.Duration > 0.0))
                        break;
                    crest.Step(t, row.Duration, row.PeakRatio);
                    mtvvRatio.Step(t, row.Duration, row.Ratio);
                    t += row.Duration;
                }
            }
        }
        trace->Count = m;
        trace->Valid = true;
    }

    crest.Finish();
    mtvvRatio.Finish();
    kbf.Finish();
    if (kbf.trace)
        kbf.trace->Valid = true;
    trace->XMin = t0;
    trace->XMax = t1;
    return errOk;
}

int TDataModul::FillSpectrumTrace(TDiaTarget& diagram, TRWBuf& rwBuf, int32_t row, double f0, double f1,
                                  int32_t kind, bool weighted, bool thirdOctave)
{
    TBufKind bufKind = bkMeanAmplit;
    if (kind == bkPDS)
        bufKind = bkMeanPDS;
    else if (kind != bkAmplit)
        return errGeneral;
    TTraceData* trace = diagram.GetTrace(row, kind, weighted);
    if (!trace)
        return errGeneral;

    CurData.CurrentFile = 0;
    const uint8_t direction = GetChannelDirection(row);
    trace->Count = 0;
    // A spectrum whose cache cannot be reached is no spectrum: marking the
    // empty trace valid would offer a chart of nothing as a result.
    trace->Valid = false;
    if (const int r = rwBuf.SetSource(CurData); r != errOk)
        return r;
    {
        const int32_t lines = CurData.CurveLength;
        try {
            // A cache file shorter than its header gives zeros, not the
            // values of an earlier read.
            if (lines > 0 && WorkBuffer.size() < static_cast<std::size_t>(lines))
                WorkBuffer.resize(static_cast<std::size_t>(lines));
            std::fill_n(WorkBuffer.begin(), std::max(lines, 0), 0.0);
        } catch (const std::bad_alloc&) {
            return errNoMemory;
        }
        if (const int r = rwBuf.ReadBufFile(bufKind, direction, 0, nullptr, nullptr, nullptr, WorkBuffer, lines,
                                            weighted ? 1 : 0);
            r != errOk)
            return r;
        const double df = CurData.CurveStep;
        const int32_t i0 = toInt32(std::max<int64_t>(Trunc(f0 / df), 0));
        const int32_t i1 = toInt32(std::min<int64_t>(Trunc(f1 / df), int64_t{lines} - 1));
        const std::span<const double> values(WorkBuffer.data(), static_cast<std::size_t>(lines));
        const int k = thirdOctave && bufKind == bkMeanAmplit
                          ? ThirdOctaveSpectrum(values, i0, i1, df, *trace)
                          : DecimateTrace(values, 0, dmLogBuckets, DisplayPoints, 0, *trace, df, 0.0, i1, i0);
        if (k < 0)
            return k;
    }
    trace->XMin = f0;
    trace->XMax = f1;
    trace->YMin = 0.0;
    trace->Valid = true;
    return errOk;
}

int TDataModul::LoadAndDraw(TMultiFileDataStru& s, TDiaTarget& diagram, TRWBuf& rwBuf,
                            const TLoadAllData& loadAllData)
{
    if (!loadAllData)
        return errGeneral;
    if (const int r = loadAllData(s); r != errOk)
        return r;
    double t0 = 0.0, t1 = 0.0;
    bool any = false;
    for (int32_t i = 0; i < std::clamp(s.FileCount, 0, TMultiFileDataStru::FileCapacity); ++i) {
        const TMeasFileInfo& f = s.Files[static_cast<std::size_t>(i)];
        if (!f.Valid)
            continue;
        if (!any)
            t0 = f.StartSec;
        t1 = f.EndSec;
        any = true;
    }
    const TMeasFileInfo& first = s.Files[0];
    for (int32_t row = 0; row < std::clamp(first.ChannelCount, 0, NoiseChanIndex); ++row)
        if (const int r = FillChannelTrace(diagram, rwBuf, row, t0, t1, bkSignal, false, false, s.NormCode);
            r != errOk)
            return r;
    if (first.NoiseChannel)
        return FillChannelTrace(diagram, rwBuf, NoiseChanIndex, t0, t1, bkNoise, false, false, s.NormCode);
    return errOk;
}

} // namespace kel
