#pragma once
// The older measurement files: a fixed 400-byte header followed by the
// samples (frames of n signed 16-bit little-endian values, channel 0 first,
// from byte 400 to the end of the file; never a noise channel). A long-term
// whole-body recording (kind 4) may be a chain of such files: the first has
// the extension ".hhd" and each file names its successor (a bare name in the
// same folder) at offset 264; the last names none.
//
// Header layout (all little-endian; "single" IEEE-754 32-bit, "double"
// IEEE-754 64-bit; a text field ends at its first zero byte or at the end of
// the field and is Windows-1252 on disk, UTF-8 here):
//
//   0   int16   file version (below 109: see "older versions")
//   2   int16   channel count n (1..6)
//   4   byte    measurement kind (TMeasKind)
//   6   single  duration as stored by the recorder (not read)
//   10  single  sample interval in s
//   14  uint32  start time in seconds (UnixToDateTime)
//   18  6 x 30  channel blocks 0..5:
//                 +0 byte channel code, +3 double scale (physical value per
//                 count), +11 double offset (added after scaling), +19 text
//                 of 7 channel name, +26 single channel factor
//   198 int32   samples per channel (frames)
//   202 int16   samples before the evaluated part
//   204 int16   samples after the evaluated part
//   206 6 x 9   channel labels
//   260 int16   unit code (its low byte is every channel's UnitCode)
//   264 13      name of the continuation file, empty for the last file
//   277 11      text; its first 10 characters become OldText
//   299 uint16  value that becomes OldValue
//   301 6 x int16 direction map: TDirectionCode of channel 0..5
//   398 uint16  CRC-16/XMODEM of bytes 0..397
//
// Older versions (below 109) carry no valid direction map, labels, unit
// code, continuation name or text fields; the decoder puts in their place:
// direction map entry i := the channel code of block i, label i := the
// direction name of that code (channels below n), unit code 7, no
// continuation name, empty text, value 10.
//
// The decoder reads only from the bytes it is given; the one function that
// opens a file is TLoadData::ReadFileHeader (LoadData.h).

#include "instrument/Records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kel {

namespace oldfile {
inline constexpr std::size_t HeaderSize = 400;
inline constexpr std::size_t ofsVersion = 0;
inline constexpr std::size_t ofsChannelCount = 2;
inline constexpr std::size_t ofsMeasKind = 4;
inline constexpr std::size_t ofsStoredDuration = 6;
inline constexpr std::size_t ofsSampleInterval = 10;
inline constexpr std::size_t ofsStartTime = 14;
inline constexpr std::size_t ofsBlocks = 18;
inline constexpr std::size_t BlockSize = 30;
inline constexpr std::size_t bChannelCode = 0;
inline constexpr std::size_t bScale = 3;
inline constexpr std::size_t bOffset = 11;
inline constexpr std::size_t bName = 19;
inline constexpr std::size_t NameSize = 7;
inline constexpr std::size_t bChannelFactor = 26;
inline constexpr std::size_t ofsSampleCount = 198;
inline constexpr std::size_t ofsPreSamples = 202;
inline constexpr std::size_t ofsPostSamples = 204;
inline constexpr std::size_t ofsLabels = 206;
inline constexpr std::size_t LabelSize = 9;
inline constexpr std::size_t ofsUnitCode = 260;
inline constexpr std::size_t ofsNextName = 264;
inline constexpr std::size_t NextNameSize = 13;
inline constexpr std::size_t ofsText = 277;
inline constexpr std::size_t TextSize = 11;
inline constexpr std::size_t ofsValue = 299;
inline constexpr std::size_t ofsDirectionMap = 301;
inline constexpr std::size_t ofsCrc = 398;

inline constexpr int MaxChannels = 6;
// Versions below this one carry no direction map, labels, unit code,
// continuation name or text fields.
inline constexpr int FirstFullVersion = 109;
// Largest sample count whose FFT length still fits a 32-bit integer.
inline constexpr int32_t MaxSampleCount = int32_t{1} << 30;
} // namespace oldfile

// One channel block of the header.
struct TOldChannelBlock {
    uint8_t Code = 0;            // channel code within the recorder
    double Scale = 0.0;          // physical value per count
    double Offset = 0.0;         // added after scaling
    std::string Name;            // UTF-8, at most 7 characters on disk
    float ChannelFactor = 0.0f;
};

// The decoded header, after the replacements for older versions and the
// direction map check.
struct TOldFileHeader {
    int16_t Version = 0;
    int16_t ChannelCount = 0;
    uint8_t MeasKind = 0;
    float SampleInterval = 0.0f;     // s
    uint32_t StartSeconds = 0;       // see UnixToDateTime
    std::array<TOldChannelBlock, 6> Blocks{};
    int32_t SampleCount = 0;
    int16_t PreSamples = 0;
    int16_t PostSamples = 0;
    std::array<std::string, 6> Labels{};   // UTF-8
    int16_t UnitCode = 0;
    std::string NextName;            // UTF-8 as stored; not yet checked as a bare name
    std::string Text;                // UTF-8, the whole field
    uint16_t Value = 0;
    std::array<int16_t, 6> DirectionMap{};
    uint16_t Crc = 0;                // as stored
};

// Decodes the first 400 bytes of head. Result:
//    0  success;
//   -2  fewer than 400 bytes (a short file);
//   -5  the CRC-16 of bytes 0..397 differs from the value at 398;
//   -4  a value the record cannot hold: channel count outside 1..6, sample
//       count negative or above 2^30, and below version 109 a channel code
//       above 6 in one of the first n blocks.
// A direction map entry outside 0..5 replaces the whole map by 0, 1, ..., 5.
// header is written only on success. When detail is given, a failure puts a
// one-line English text there naming the check and the value it met.
int DecodeOldFileHeader(std::span<const uint8_t> head, TOldFileHeader& header, std::string* detail = nullptr);

// The recorder's start time: 1970-01-01 plus (seconds - 18000) / 86400 days,
// in floating point (so values below 18000 give times before that date).
TDateTime UnixToDateTime(uint32_t seconds);

// Smallest power of two that is at least sampleCount, starting from 2
// (sampleCount at most 2^30).
int32_t OldFileFFTLength(int32_t sampleCount);

// Puts a decoded header into info: the file fields (FileName := fileName
// without folder, Valid, HeaderCrc, counts (AnnouncedSamples the header's
// sample count too), FFTLength / SpectrumLines /
// BufferLength, SampleInterval, MeasKind, Duration, StartTime, OldText,
// OldValue, ChainStart / ChainNext by kind 4 and the ".hhd" extension,
// RawInFile true, NoiseChannel and IsLongTimeFile false, DataStart 400,
// StoredLayout cleared) and channels 0..n-1 (Active, Direction,
// SourceIndex, Scale, Offset, Label, UnitCode, Name, ChannelFactor). The
// caller resets the channel list to its defaults first; every other field
// keeps its value.
void OldHeaderToMeasFileInfo(const TOldFileHeader& header, std::string_view fileName, TMeasFileInfo& info);

} // namespace kel
