// Characteristic values through the cache files of the evaluation.
#include "tdeval/KennwertCache.h"

#include "support/ErrorCode.h"

namespace kel {

int WriteKennwerte(TRWBuf& buf, int channel, uint16_t mask, bool weighted,
                   const TKennwerte& values, std::span<const double> runningRms, int32_t count)
{
    // count must not be negative, and runningRms must hold count values. Unweighted blocks store
    // only those values. Weighted ones also store the results plus either the KB data or the
    // interval rows, chosen by values.KBWeighting.
    if (count < 0 || runningRms.size() < static_cast<size_t>(count))
        return errGeneral;
    if (!weighted)
        return buf.WriteBufFile(bkKennVal, channel, mask, nullptr, nullptr, nullptr, runningRms,
                                count, 0);
    const TKBData* kb = values.KBWeighting ? &values.KB : nullptr;
    const TMtvvArray* rows = values.KBWeighting ? nullptr : &values.Intervals;
    return buf.WriteBufFile(bkKennVal, channel, mask, kb, rows, &values.Results, runningRms, count,
                            1);
}

int ReadKennwerte(TRWBuf& buf, int channel, uint16_t mask, bool weighted, uint8_t weightingCode,
                  TKennwerte& values, TDoubleArray& runningRms, int32_t count)
{
    if (count < 0)
        return errGeneral;
    if (!weighted)
        return buf.ReadBufFile(bkKennVal, channel, mask, nullptr, nullptr, nullptr, runningRms,
                               count, 0);
    // Reads into a temporary, so values changes only on success; runningRms, however, is filled
    // directly. Whether KB data or interval rows are read depends on weightingCode, which must
    // match the weighting used when writing.
    TKennwerte read;
    read.KBWeighting = IsKBWeighting(weightingCode);
    const int rc = buf.ReadBufFile(bkKennVal, channel, mask, read.KBWeighting ? &read.KB : nullptr,
                                   read.KBWeighting ? nullptr : &read.Intervals, &read.Results,
                                   runningRms, count, 1);
    if (rc != 0)
        return rc;
    values = std::move(read);
    return errOk;
}

} // namespace kel
