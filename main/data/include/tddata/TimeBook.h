#pragma once
// Time bookkeeping of a data block: the block time axis, the spreading of the
// daily exposure time over the files, the mask identifier and the bridging of
// masked intervals. TDataModul's methods of the same names call these on its
// current data block; here they take the block as a parameter, so each can
// be used and tested alone.
//
// Block time axis. The evaluated samples of all valid files (`Valid` true)
// follow each other without gaps. Times are in s from the first evaluated
// sample of the first valid file; samples are numbered by one global index
// from 0. A file's evaluated part starts at its sample `PreSamples`; an
// in-file index counts from there (in-file index 0 = global `FirstSample`),
// and so do a file's mask times.
//
// A raw-signal or 400-byte file of U evaluated samples at interval dt spans
// [StartSec, StartSec + (U - 1) dt]; the next file starts one dt later. A
// level file (`IsLongTimeFile`) spans [StartSec, StartSec + U dt] (U periods
// of length dt) and the next file starts at its end.
//
// Files with `Valid` false are skipped everywhere and keep their fields.
// Only files 0 .. FileCount - 1 are looked at (FileCount is limited to the
// block's capacity). Nothing here fails or throws; numbers that do not fit
// (a zero or negative sample interval, a global index beyond the 32-bit
// range) never lead to undefined behaviour: truncations saturate at the
// 32-bit limits and global indexes wrap as 32-bit integers, as the stored
// fields do.

#include "instrument/Records.h"

#include <cstdint>

namespace kel {

// Sets FirstSample, LastSample, UsedSamples (= SampleCount - PreSamples -
// PostSamples), StartSec and EndSec of every valid file, and the Ti of each
// of its channels 0 .. ChannelCount - 1 to the block's UserTi. Run it again
// whenever files are added, removed or change their validity.
void CalcFileTimes(TMultiFileDataStru& s);

// Spreads the block's daily exposure over its valid files (ExposureTime of
// each file and of the block, in s).
// With MinutesEntered: each file gets its ExposureMinutes * 60 when those are
// positive, else its Duration; then every long-term chain (a ChainStart file
// followed by ChainNext files; any other valid file ends it) shares the
// minutes of its first file by SpreadChainExposure; the block's ExposureTime
// becomes the sum over the valid files.
// Without: a block ExposureTime of 0 becomes the summed Duration D of the
// valid files (D = 0 counts as 0.0001 s), and each valid file gets
// Duration * block ExposureTime / D.
void DistributeExposure(TMultiFileDataStru& s);

// Files first .. last (every index in between, valid or not): when the first
// file's ExposureMinutes are positive they share minutes * 60 s in
// proportion to Duration (nothing when the summed Duration is not positive);
// otherwise each gets its own Duration. Indexes outside the block are
// ignored.
void SpreadChainExposure(int32_t first, int32_t last, TMultiFileDataStru& s);

// t0 = 0 and t1 = EndSec of the last valid file (0 without one), in s.
void GetTimeRange(const TMultiFileDataStru& s, double& t0, double& t1);

// Finds the file and sample of time t (s on the block axis). Result true when
// t lies inside a valid file; then inFileIndex = Trunc((t - StartSec) / dt),
// moved up by one with `upward` unless t lies within 0.1 dt after that
// sample, or (level file located downward) moved down by one (and the result
// false when that would fall below 0). When t lies before a file (before the
// block or in the gap between two files): that file's first sample, result
// false. Beyond the block: the last valid file's last sample, result false.
// Without valid files every output is 0 and the result false.
bool LocateTime(const TMultiFileDataStru& s, bool upward, int32_t& globalIndex, double t,
                int32_t& inFileIndex, int32_t& fileIndex);

// The evaluated samples of file fileIndex inside [t0, t1] (t0 located
// downward, t1 upward): the count as the result, the first and last in-file
// index through first and last. 0 (first = last = 0) when fileIndex is not a
// file of the block or the range does not reach it.
int32_t FileSampleRange(const TMultiFileDataStru& s, int32_t fileIndex, int32_t& first, double t0, double t1,
                        int32_t& last);

// The number of evaluated samples of the whole block inside [t0, t1], with
// the in-file indexes and file indexes of t0 (located downward) and t1
// (located upward). Within one file the count is capped at its SampleCount.
int32_t CountSamplesInRange(const TMultiFileDataStru& s, int32_t& inFile0, int32_t& inFile1, double t0, double t1,
                            int32_t& file0, int32_t& file1);

// Time of day of block time t: StartTime + (t - StartSec) / 86400 of the
// first valid file whose [StartSec, EndSec] holds t, else of the last valid
// file; 0 without a valid file.
TDateTime RelTimeToDateTime(const TMultiFileDataStru& s, double t);

// The 16-bit mask identifier of a file's mask table: 0 when MaskOn is false
// or MaskCount is 0 (or below); otherwise CalcCRC16 over the little-endian
// bytes of the 2n + 1 doubles n, t0[0], t1[0], ..., t0[n-1], t1[n-1]
// (n = MaskCount, at most MaxMaskIntervals).
uint16_t CalcMaskID(const TMeasFileInfo& info);

// MaskID of the block's current file; 0 without one (CurrentFile outside
// 0 .. capacity - 1).
uint16_t GetMaskID(const TMultiFileDataStru& s);

// Bridges the masked intervals of the current file in a channel's samples
// (`values` from sample 0 of the file, so in-file index k is values[PreSamples
// + k]): for each interval with a = Trunc(t0 / dt) < b = Trunc(t1 / dt), the
// samples strictly between a and b are replaced by the straight line from
// sample a to sample b; the two end samples stay. An index beyond the
// samples passed in is clipped to the last one (and one before the first to
// the first). Result -1 without a current file or when row lies outside
// 0..6, else 0 (also when masking is off or there are no intervals).
int InterpolateMaskedIntervals(const TMultiFileDataStru& s, int row, TDoubleArray& values);

} // namespace kel
