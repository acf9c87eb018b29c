#pragma once
// TKel710Data: the meters' header readers. ReadHeader turns the header of a
// raw-signal file (.vmd) or long-term level file (.vlt) into a TMeasFileInfo;
// ReadLongTimeHeader reads a .vlt header into the converter's
// TLongTimeDataHeader; DecodePeriodRecord decodes one 27-byte period record
// of a .vlt file. The class also carries the decoders (Encoding.h) and the
// code conversions (CodeTables.h). It holds no state: every operation is
// static, and the global Kel710Data exists so callers can write
// Kel710Data.ReadHeader(...).
//
// File layout (byte offsets from the start of the file, see the constants
// in namespace kel::kelfile): a 3-byte version cell, a 2,454-byte header, a
// 3-byte CRC cell at 2457 (CRC-16 of bytes 0..2456), the samples from 2460:
// frames of one 16-bit little-endian word per active channel plus one noise
// word when the file has a noise channel (.vmd), or one 27-byte record per
// channel and period, the noise record last (.vlt). Raw-signal files before
// version 810 have a 2,385-byte header, their CRC cell at 2388 and samples
// from 2391; the reader moves their fields into the current layout.
//
// Texts of the header are Windows-1252 on the meter and become UTF-8.
//
// A level file's header is a raw-signal file's header, and before version
// 1020 nothing in it tells the two apart: a .vmd renamed .vlt would give its
// samples as levels. Both readers of level files therefore also look at the
// channel records of the first period: an overload share is a share, and
// 16-bit samples read in its place give values far outside 0..1000 tenths
// of a per cent (only a recording of exact zeros would pass, as zeros).
//
// Each reader comes in two forms: one that opens a file (reads at most the
// header, closes the file before it returns) and one that reads the first
// bytes of a file from memory together with the file's total size. The file
// form never throws; the byte form is what tests and fuzz targets call.
// When detail is given, a failing call puts there a one-line English text
// naming the check that failed and the value it met (for a log or the error
// box's detail line); a successful call leaves it alone.

#include "instrument/CodeTables.h"
#include "instrument/Encoding.h"
#include "instrument/Records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kel {

// Offsets of the meters' file header (current layout).
namespace kelfile {
inline constexpr std::size_t ofsVersion = 0;
inline constexpr std::size_t ofsChannelCount = 3;
inline constexpr std::size_t ofsMeasKind = 6;
inline constexpr std::size_t ofsHeaderCell6 = 9;
inline constexpr std::size_t ofsNoiseFlag = 12;
inline constexpr std::size_t ofsStandard = 15;
inline constexpr std::size_t ofsCriteria = 21;
inline constexpr std::size_t ofsWeightings = 27;     // 6 cells by block index
inline constexpr std::size_t ofsKFactors = 45;       // 6 Real6 by block index
inline constexpr std::size_t ofsBlocksA = 81;        // 6 blocks of 42 bytes
inline constexpr std::size_t BlockASize = 42;
inline constexpr std::size_t ofsHeaderCell333 = 336;
inline constexpr std::size_t ofsBlocksB = 1119;      // 6 blocks of 69 bytes
inline constexpr std::size_t BlockBSize = 69;
inline constexpr std::size_t ofsStartTime = 1533;    // time field
inline constexpr std::size_t ofsSampleRate = 1545;   // Real6, Hz
inline constexpr std::size_t ofsSampleCount = 1551;  // Int48 (periods in .vlt)
inline constexpr std::size_t ofsPreSamples = 1557;
inline constexpr std::size_t ofsPostSamples = 1560;
inline constexpr std::size_t ofsIdText = 1563;       // 21 text cells
inline constexpr std::size_t ofsSoftwareVersion = 1626; // 21 text cells
inline constexpr std::size_t HeaderTextCells = 21;
inline constexpr std::size_t ofsPeriodLength = 1689; // s, .vlt from version 1020
inline constexpr std::size_t ofsCrc = 2457;
inline constexpr std::size_t DataStart = 2460;
// Channel block A (+offset).
inline constexpr std::size_t aActive = 0;
inline constexpr std::size_t aChannelIndex = 30;
inline constexpr std::size_t aUnitKind = 33;
inline constexpr std::size_t aBlockValue = 39;
// Channel block B (+offset).
inline constexpr std::size_t bFlags = 9;             // low byte "En" index, bits 8..10 sensor code
inline constexpr std::size_t bScale = 12;
inline constexpr std::size_t bOffset = 18;
inline constexpr std::size_t bChannelFactor = 36;
inline constexpr std::size_t bName = 42;             // 9 text cells
inline constexpr std::size_t ChannelNameCells = 9;
// Raw-signal files before version 810.
inline constexpr int OldLayoutBelowVersion = 810;
inline constexpr std::size_t OldCrc = 2388;
inline constexpr std::size_t OldDataStart = 2391;
// Level files.
inline constexpr std::size_t PeriodRecordSize = 27;
inline constexpr std::size_t rOverloadShare = 24;     // signed cell, 0.1 % units
inline constexpr int32_t MaxOverloadShare = 1000;     // 100 %
} // namespace kelfile

// Scale correction of .vlt files before version 1001, by TInstrumentWeighting
// 0..12 (index 0 is never applied).
extern const std::array<double, 13> LongTimeScaleCorrection;

class TKel710Data : public TKel710Decoders, public TKel710Codes {
public:
    // Reads the header of a .vmd or .vlt file (".vlt", compared without case,
    // selects the level-file rules) into info. Writes only the header fields;
    // every other field of info keeps its value. Result: the sample count
    // (>= 0), or
    //   -9 the file is missing or cannot be opened,
    //   -6 unsupported version (raw files above 1100; .vlt outside 810..1099),
    //   -5 CRC mismatch (from version 1000 on),
    //   -4 sample rate <= 0 (.vmd) or period length < 1 (.vlt), or a value
    //      that cannot be stored: channel count negative, above 6 or above
    //      the active channel blocks; sample count negative or above 2^31-1;
    //      .vlt: an overload share of the first period outside 0..100 %,
    //   -2 the file is shorter than its header and CRC cell, or a read error.
    static int ReadHeader(const std::string& fileName, TMeasFileInfo& info, std::string* detail = nullptr);
    // The same on the first bytes of a file (at least the header and CRC cell
    // for success; of a .vlt the channel records of its first period are
    // checked as far as head holds them); fileSize is the whole file's size
    // in bytes, fileName the file's path or name (its extension selects the
    // rules).
    static int ReadHeaderBytes(std::span<const uint8_t> head, int64_t fileSize, std::string_view fileName,
                               TMeasFileInfo& info, std::string* detail = nullptr);

    // Reads a .vlt header as the converter uses it. The CRC is checked for
    // every version. Result: the number of periods (>= 0), or -9 missing or
    // unreadable file, -6 version outside 810..1099, -5 CRC mismatch, -4 a
    // value that cannot be stored (period length below 1, channel count
    // negative, above 6 or above the active blocks, period count negative or
    // above 2^31-1, an overload share of the first period outside
    // 0..100 %), -2 file shorter than its header and CRC cell.
    static int ReadLongTimeHeader(const std::string& fileName, TLongTimeDataHeader& header,
                                  std::string* detail = nullptr);
    static int ReadLongTimeHeaderBytes(std::span<const uint8_t> head, int64_t fileSize, TLongTimeDataHeader& header,
                                       std::string* detail = nullptr);

    // One 27-byte period record: [0..3] the four Real6 values as stored
    // (before scale and offset), [4] the overload share in % (cell * 0.1).
    static std::array<double, 5> DecodePeriodRecord(std::span<const uint8_t, kelfile::PeriodRecordSize> record);
};

extern TKel710Data Kel710Data;

} // namespace kel
