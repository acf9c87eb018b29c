#pragma once
// The summary of a data block: the characteristic values of its used files
// combined per channel position of the block's first file, and the daily
// exposure A(8) of the summary.
//
// Per summary channel j (channel j of a file is the first of its channel
// records with the direction of the first file's channel j; channel j when
// there is none), over the valid files whose first channel is used and
// active, with
// T_f the file's ExposureTime in s and T the block's ExposureTime:
//   a_w   = sqrt(sum a_w^2 * T_f / T)
//   VDV   = (sum VDV^4)^(1/4) over the files that have one (VDV >= 0); -1,
//           and so its ratio, when none has (a meter's KB-F periods)
//   MTVV  = the largest, its time = file start (StartSec) + its time
//   peak  = the signed value of largest magnitude, its time likewise
//   E_v   = sqrt(sum E_v^2 t_e / sum t_e), t_e = sum t_e (0 when none)
//   KB-F  = count summed, KBFmax the largest, KBFTm = sqrt(sum KBFTm^2 n / sum n);
//           a channel of a meter's KB-F periods alone (HoldsStoredKBF) gets
//           no a_w, K value, VDV, ratios, crest factor or E_v (-1, t_e 0)
//   K value a_w * KValueFactor(first file's kind, direction);
//   MTVV/a_w, crest = |peak/a_w|, VDV/(a_w D^(1/4)) with D the summed
//   Duration of the files (1e-10 resp. 1e-8 in place of a zero divisor).
// A file's exposure time comes from DistributeExposure (TimeBook.h) first.

#include "instrument/Records.h"

namespace kel {
class TRWBuf;
}

namespace kel {

// Fills SumChanInfo, FilesSummed, TotalDuration and SumValid, then the
// exposure (CalcExposure). errOk, or errGeneral when the block has no file.
// The exposure's own failure (a standard without A(8)) does not fail the
// summary.
int CalcMultiFileSummary(TMultiFileDataStru& block);

// The exposure of the summary (block.A8) and of every used file (its own
// A8 record) with the regulation block.A8.NormIndex (0..4), and their
// hand-arm vector sums. Needs a valid summary of at least one file. errOk,
// or errGeneral (no valid summary, no exposure evaluation for the standard
// or kind).
int CalcExposure(TMultiFileDataStru& block);

// The block's mean spectra: for the unweighted and then the weighted
// spectra and every channel position c of the first file, the amplitude
// spectra (cache kind 2, F_i lines: F/2 for the files held in memory,
// whose spectra are one FFT over F samples; under the file's mask key) of
// the used files (first channel used), each spread onto the grid of F_max lines (the most lines of a file;
// line j of file i on line j * round(F_max / F_i), the lines between 0 in its
// share) and weighted by its SampleCount / the block's summed SampleCount.
// Written as kind 11 (amplitude) and 12 (amplitude^2 / df), mask 0, with
// result element 0 = df = 1/(2 F_max dt), dt of the block's last file;
// CurveLength := F_max, CurveStep := df. CurrentFile is 0 afterwards.
// errOk; errFileStructure (-4) when the files' channel direction sets
// differ (nothing written); errGeneral without files; cache codes.
int CalcMultiFileSpectrum(TMultiFileDataStru& block, TRWBuf& rwBuf);

} // namespace kel
