#pragma once
// The KB-F values of DIN 4150-2 of one channel of a file, wherever they come
// from: the KB record of the evaluation (files weighted with a KB weighting:
// one value per 30-s cycle) or the values a meter stored in a level file of
// its DIN 4150-2 standard (per period KB-F, KB-F_T, KB-F_max and KB-F_Tm:
// the period's KB-F_T is its cycle value). The KB-F table and the KB-F
// export read both through here, so they show the same rows.
#include "instrument/Records.h"

#include <cstdint>
#include <vector>

namespace kel {

class TRWBuf;

// The meter's standard code whose level files hold KB-F values.
inline constexpr int32_t KBFMeterStandard = 8;

// A level file whose periods hold KB-F values.
bool HoldsStoredKBF(const TMeasFileInfo& file);

// KB-F_max and KB-F_Tm over the periods [first, last] of such a file, from
// the stored KB-F_max values (maxValues) and KB-F_Tm values (tmValues):
// KB-F_max the largest stored one (at: its period, the first of equals),
// KB-F_Tm the r.m.s. of the stored ones, each period one cycle, as the block
// summary joins files weighted by their cycles. Nothing for last < first.
struct TStoredKBF {
    int32_t Count = 0;
    double KBfmax = 0.0;
    int32_t At = 0;
    double KBftm = 0.0;
};
TStoredKBF StoredKBF(const std::vector<double>& maxValues, const std::vector<double>& tmValues, int32_t first,
                     int32_t last);

struct TKBCycles {
    int32_t Count = 0;            // cycles (periods of a level file)
    double KBfmax = 0.0;
    double KBftm = 0.0;
    std::vector<double> Values;   // the value of each cycle, Count of them
};

// The KB-F values of channel ch of file (the cache source set to it): for a
// level file that holds them the stored periods (values 1, 2, 3: cache kinds
// 7, 8, 9, weighted, mask 0), otherwise the evaluation's KB record (kind 1,
// weighted, the file's mask key when its mask is on). errOk or the cache
// layer's code; out is written only on errOk.
int ReadKBCycles(TRWBuf& rwBuf, const TMeasFileInfo& file, const TChanInfoStru& ch, TKBCycles& out);

// The values into the data module's KB record, as far as it holds them
// (the first KBCycleCount cycles).
struct TKBData;
void ToKBRecord(const TKBCycles& cycles, TKBData& record);

} // namespace kel
