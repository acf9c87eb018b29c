#pragma once
// The characteristic values of a channel in the evaluation's cache: one file
// of kind bkKennVal per channel, weighting flag and mask, holding the
// running r.m.s. as its values, and for the weighted signal the result
// vector (TResultSlot) with either the KB-F values (weighting codes 100 and
// 101) or the interval rows in its header.
//
// Result codes are those of TRWBuf: 0; -1 no cache folder, a file made with
// other parameters (the caller recomputes) or an invalid argument; -2, -3,
// -7, -9, -11 as there. The current source of `buf` (TRWBuf::SetSource)
// names the measurement file.

#include "tdeval/Characteristics.h"

#include <span>

namespace kel {

// Writes count values of runningRms (at least count of them) with, for a
// weighted channel, `values`' result vector and its KB-F values or interval
// rows. channel: the channel's direction code.
int WriteKennwerte(TRWBuf& buf, int channel, uint16_t mask, bool weighted,
                   const TKennwerte& values, std::span<const double> runningRms, int32_t count);

// Reads what WriteKennwerte wrote: runningRms (enlarged to count when
// shorter) and, for a weighted channel, the result vector with the KB-F
// values (KB weighting codes; the interval rows then all zero) or the
// interval rows (other codes; KB then empty). `values` is changed only on 0.
int ReadKennwerte(TRWBuf& buf, int channel, uint16_t mask, bool weighted, uint8_t weightingCode,
                  TKennwerte& values, TDoubleArray& runningRms, int32_t count);

} // namespace kel
