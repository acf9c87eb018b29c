/*
 * Produces per-channel KB cycle values either from the stored KB record or, for long-time
 * KBF-standard files, by reducing three stored level buffers. StoredKBF supplies the running
 * maximum and the root mean square, and ToKBRecord copies the result back into the fixed-size
 * record.
 */
#include "tddata/KBCycles.h"

#include "support/ErrorCode.h"
#include "tddata/RWBuf.h"

#include <algorithm>
#include <cmath>

namespace kel {

bool HoldsStoredKBF(const TMeasFileInfo& file)
{
    return file.IsLongTimeFile && file.StandardCode == KBFMeterStandard;
}

TStoredKBF StoredKBF(const std::vector<double>& maxValues, const std::vector<double>& tmValues, int32_t first,
                     int32_t last)
{
    TStoredKBF out;
    // The range is cut to the shorter vector, so empty input makes last -1 and returns the default
    // result.
    last = std::min<int64_t>(last, int64_t(std::min(maxValues.size(), tmValues.size())) - 1);
    if (first < 0 || last < first)
        return out;
    double squares = 0.0;
    out.KBfmax = maxValues[first];
    out.At = first;
    for (int32_t k = first; k <= last; ++k) {
        // The strict comparison keeps the first index of a repeated maximum.
        if (maxValues[k] > out.KBfmax) {
            out.KBfmax = maxValues[k];
            out.At = k;
        }
        squares += tmValues[k] * tmValues[k];
    }
    out.Count = last - first + 1;
    // Root mean square of the tm values: for values 3 and 4 it is sqrt((9+16)/2), about 3.54.
    out.KBftm = std::sqrt(squares / out.Count);
    return out;
}

int ReadKBCycles(TRWBuf& rwBuf, const TMeasFileInfo& file, const TChanInfoStru& ch, TKBCycles& out)
{
    if (!HoldsStoredKBF(file)) {
        TKBData kb;
        const int r = rwBuf.ReadKBData(ch.Direction, kb, file.MaskOn ? file.MaskID : 0);
        if (r != errOk)
            return r;
        // A negative count becomes 0 and one above KBCycleCount is capped, so the copy stays
        // inside kb.KBft.
        out.Count = std::clamp(kb.Count, 0, KBCycleCount);
        out.KBfmax = kb.KBfmax;
        out.KBftm = kb.KBftm;
        out.Values.assign(kb.KBft.begin(), kb.KBft.begin() + out.Count);
        return errOk;
    }
    // Caps the evaluated periods to what the buffers hold; for example, SampleCount 500 with
    // BufferLength 360 gives 360.
    const int32_t periods = std::clamp(file.SampleCount, 0, file.BufferLength);
    TDoubleArray cycle, maxima, tm;
    int r = rwBuf.ReadBufFile(bkLevelValue2, ch.Direction, 0, nullptr, nullptr, nullptr, cycle, file.BufferLength, 1);
    if (r == errOk)
        r = rwBuf.ReadBufFile(bkLevelValue3, ch.Direction, 0, nullptr, nullptr, nullptr, maxima, file.BufferLength, 1);
    if (r == errOk)
        r = rwBuf.ReadBufFile(bkLevelValue4, ch.Direction, 0, nullptr, nullptr, nullptr, tm, file.BufferLength, 1);
    if (r != errOk)
        return r;
    const TStoredKBF kbf = StoredKBF(maxima, tm, 0, periods - 1);
    out.Count = kbf.Count;
    out.KBfmax = kbf.KBfmax;
    out.KBftm = kbf.KBftm;
    out.Values.assign(cycle.begin(), cycle.begin() + std::min<std::size_t>(cycle.size(), std::size_t(kbf.Count)));
    // When the cycle buffer is shorter than the count, the missing values are filled with zeros.
    out.Values.resize(static_cast<std::size_t>(kbf.Count), 0.0);
    return errOk;
}

void ToKBRecord(const TKBCycles& cycles, TKBData& record)
{
    record.Count = std::clamp(cycles.Count, 0, KBCycleCount);
    record.KBfmax = cycles.KBfmax;
    record.KBftm = cycles.KBftm;
    // Record entries beyond Count are left as they were.
    std::copy_n(cycles.Values.begin(), std::min<std::size_t>(cycles.Values.size(), std::size_t(record.Count)),
                record.KBft.begin());
}

} // namespace kel
