#pragma once
// The cache and WAV files of one raw-file conversion (TNewBuf): the files
// are created together, filled block by block and made visible together.
//
// A conversion writes one cache file per channel (and per value of a level
// file) and, with a noise channel, the noise WAV file. Until Commit none of
// them can be found under its name, so a conversion that fails or is
// cancelled half-way leaves nothing a later load would take for a finished
// conversion; Close (or destruction) discards every file of it.
//
// The noise channel's WAV file holds the recorder's counts (before the DC
// offset of TRWBuf::WriteWavSamples); its cache file holds the counts times
// NoiseScale.
//
// Result codes are those of TRWBuf::CreateBufFile, AppendValues,
// CreateWavFile and WriteWavSamples, passed on unchanged; errGeneral for an
// index or size that does not fit.

#include "tddata/RWBuf.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kel {

// Cache values of the noise channel per recorder count.
inline constexpr double NoiseScale = -1.0 / 30720.0;

// One cache file of a conversion.
struct TNewBufFileSpec {
    uint8_t Kind = bkSignal;  // bkSignal, bkNoise, bkLevelValue1..5
    uint8_t Channel = 0;      // the channel's direction code, 6 for the noise
    uint8_t Weighted = 0;     // 1 for the values of level files
};

class TNewBufFiles {
public:
    explicit TNewBufFiles(TRWBuf& rwBuf) : rwBuf_(rwBuf) {}
    TNewBufFiles(const TNewBufFiles&) = delete;
    TNewBufFiles& operator=(const TNewBufFiles&) = delete;

    // Creates the cache files in order (mask 0, no results or rows, `count`
    // values each) for the source set in the TRWBuf; after a bkNoise file the
    // WAV file `wavName` for `frames` samples when wavName is not empty. The
    // first failure discards what was created and is the result.
    int Create(std::span<const TNewBufFileSpec> files, int32_t count, int32_t frames, const std::string& wavName);

    // Appends a block of values to cache file `index`.
    int Append(std::size_t index, std::span<const double> values);
    // The noise channel's block of recorder counts: the counts go to the WAV
    // file (when there is one), then counts * NoiseScale to cache file
    // `index`. `counts` is scaled in place.
    int AppendNoise(std::size_t index, std::span<double> counts);
    // Appends `n` zeros to every cache file (a file shorter than its buffer).
    int AppendZeros(int32_t n);

    // Makes every file visible under its name. errOk, or errFileWrite when
    // one could not be renamed (the others are discarded then as well).
    int Commit();
    // Discards every file not yet committed.
    void Close();

    std::size_t FileCount() const { return files_.size(); }

private:
    TRWBuf& rwBuf_;
    std::vector<TBufFile> files_;
    TBufFile wav_;
    TSmallIntArray wavBuffer_;
};

} // namespace kel
