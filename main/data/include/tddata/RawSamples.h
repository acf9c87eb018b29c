#pragma once
// Raw samples of measurement files, in physical units.
//
// - 400-byte header files are short: their 16-bit frames (one signed word
//   per channel, little-endian, from byte 400) are read whole into raw
//   arrays (ReadRawData).
// - The meters' raw-signal files (.vmd, frames from byte 2460: one word per
//   channel and, with a noise channel, one more word last) and level files
//   (.vlt, one 27-byte record per channel and period, the noise record
//   last) are converted block by block into cache files of doubles
//   (TNewBuf), 131072 frames or 1024 periods at a time, so memory does not
//   grow with the recording's length.
//
// Values: channel value = Scale * counts + Offset of the channel's record;
// noise channel = counts * NoiseScale (-1/30720), its WAV file the counts.
// Level files: five values per channel and period into kinds 6..10, each
// scaled (value 4 of standard code 9 not), then made non-negative.
//
// Readers read through TByteSource; OpenByteSource opens a file.
//
// Result codes: errOk; errFileRead (-2) read error or short block;
// errFileStructure (-4) file shorter than its header, or a channel count the
// frames cannot hold; errUserAbort (-8) cancel in the progress window;
// errFileMissing (-9) file cannot be opened; the cache layer's codes
// unchanged; ReadDirectly (-99) from TNewBuf::Convert for files whose
// samples are read with ReadRawData.

#include "instrument/Records.h"
#include "tddata/RWBuf.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kel {

class TProgress;

inline constexpr int64_t RawDataStart = 2460;       // meters' files
inline constexpr int64_t OldRawDataStart = 400;     // 400-byte header files
inline constexpr int32_t RawBlockFrames = 131072;
inline constexpr int32_t LevelBlockPeriods = 1024;
inline constexpr int32_t LevelRecordSize = 27;
inline constexpr int HiDynRangeLimit = 2020;
inline constexpr int ReadDirectly = -99;

// A seekable source of bytes.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual int64_t Size() const = 0;
    // Reads up to out.size() bytes from offset; the number read, or -1 on an
    // input/output error.
    virtual int64_t ReadAt(int64_t offset, std::span<uint8_t> out) = 0;
};

class TMemoryByteSource : public TByteSource {
public:
    explicit TMemoryByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
    int64_t ReadAt(int64_t offset, std::span<uint8_t> out) override;

private:
    std::span<const uint8_t> bytes_;
};

// Opens a file read-only. errOk or errFileMissing.
int OpenByteSource(const std::string& path, std::unique_ptr<TByteSource>& source);

// Channel `channel` of `frames` frames of `words` 16-bit words each, as
// doubles: out[k] = the word at byte 2*channel + 2*words*k. bytes must hold
// the frames.
void DeinterleaveFrames(std::span<const uint8_t> bytes, int words, int64_t frames, int channel, double* out);

// Reads the frames of a 400-byte header file into raw[0 .. n-1] (each
// resized to `arrayLength` >= SampleCount, samples not in the file 0; rows
// from n on keep their length and become 0), n = ChannelCount. A record
// merged by MergeHiDynRecord reads the frames of its StoredLayout (n its
// ChannelCount) and merges them as MergeHiDyn does, so raw[0 .. pairs-1]
// hold the merged channels of its rows and the later rows are released: a
// merged record reads the same samples however often it is read.
// errOk, errFileRead, errFileStructure, errNoMemory.
int ReadRawData(const TMeasFileInfo& file, TByteSource& source, int32_t arrayLength, TRohDataList& raw);

// Merges the two measuring ranges of a Hand-Arm HiDyn recording (kind 3):
// a row of code (SourceIndex) < 3 followed by a row of code 3..5 forms a
// pair; a first-range value beyond +-2020 counts is replaced by the
// partner's value in the first range's counts, (second * its Scale + its
// Offset - first Offset) / first Scale, truncated toward zero and saturated
// to -32768..32767 (a first-range Scale of 0 or not finite, or a
// replacement that is no number, keeps the first-range value). The pairs'
// first-range arrays and records move to rows 0, 1, ...; later rows are
// released; `channels`, `channelCount`, `measKind` are the merged record's
// (kind 0, rows after the pairs not active). The file's own record is not
// changed. A file of another kind leaves everything as it is and gives its
// own record. Result errOk.
int MergeHiDyn(const TMeasFileInfo& file, TRohDataList& raw, TChanInfoList& channels, int32_t& channelCount,
               TMeasKind& measKind);

// Turns the record of a Hand-Arm HiDyn file (kind 3) into the merged one
// (ChanInfo, ChannelCount and MeasKind as MergeHiDyn gives them) after
// saving its stored layout in StoredLayout, from which ReadRawData then
// reads the frames. Needs no samples (pairs go by SourceIndex). Records of
// other kinds, and records merged before, stay as they are. Result errOk.
int MergeHiDynRecord(TMeasFileInfo& file);

// The conversion of meter files into cache files.
class TNewBuf {
public:
    // progress may be null (no steps, no cancel).
    TNewBuf(TRWBuf& rwBuf, TProgress* progress) : rwBuf_(rwBuf), progress_(progress) {}

    // File `index` of s: ReadDirectly for RawInFile files; else the level
    // or raw conversion. Sets s.CurrentFile to index and the cache source.
    // The cache files become visible only when the whole file is converted.
    int Convert(TMultiFileDataStru& s, int index);
    int Convert(TMultiFileDataStru& s, int index, TByteSource& source);

    int ConvertRawFile(TMultiFileDataStru& s, int index, TByteSource& source);
    int ConvertLevelFile(TMultiFileDataStru& s, int index, TByteSource& source);

private:
    struct TConversion {
        int channels = 0, records = 0;       // without / with the noise channel
        int64_t bytes = 0, frameBytes = 0, frames = 0;
        bool isShort = false;                // fewer frames than BufferLength
    };
    // The checks and sizes both conversions share; sets the current file,
    // the noise WAV name (raw files) and the cache source.
    int Prepare(TMultiFileDataStru& s, int index, TByteSource& source, int recordBytes, bool wav,
                TConversion& cv);
    bool Cancelled(int64_t blocks);

    TRWBuf& rwBuf_;
    TProgress* progress_;
};

} // namespace kel
