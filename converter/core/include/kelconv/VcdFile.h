#pragma once
// Characteristic-value files (.vcd): the values a meter computed for each
// channel of one measurement.
//
// Layout (byte offsets; cells, Int48, Real6 and time fields as in
// instrument/Encoding.h):
//   0     cell   version (signed); 810..1299 are read
//   3     Int48  duration in ms
//   9     time   start of the measurement
//   18    cell   measurement kind
//   21    cell   header value (before version 1110 a flag: non-zero reads 2)
//   24    cell   noise flag
//   27    cell   standard (100 reads as 8 and makes the kind whole-body)
//   33    cell   criterion
//   39    6 cells weighting code per channel
//   57    6 Real6 k factor per channel
//   93    12 value blocks of 147 bytes: 0..5 the first set, 6..11 the
//               second set, one per channel X1 Y1 Z1 X2 Y2 Z2
//   2241  cell   CRC-16 of bytes 0..2240 (checked from version 1100)
//   2244         end of the file
// Value block (+offset): 0 present cell; 3 flags cell (bit 0 value A, 1 B,
// 2 C, 5 D); 9 A, 15 B, 21 C, 27 overload share (%), Real6; 33 unit kind
// cell (second set, version >= 1200; else 2); 39 KB-F_max, 45 KB-F_Tm,
// Real6; 51 time of KB-F_max in s, Int48; 57 D (PPV), Real6; 141 flag cell.
//
// Only the second set feeds the outputs; the first set is read the same way.

#include "instrument/Encoding.h"
#include "instrument/Records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace kel {

namespace vcdfile {
inline constexpr std::size_t ofsVersion = 0;
inline constexpr std::size_t ofsDuration = 3;
inline constexpr std::size_t ofsStartTime = 9;
inline constexpr std::size_t ofsMeasKind = 18;
inline constexpr std::size_t ofsHeaderValue = 21;
inline constexpr std::size_t ofsNoiseFlag = 24;
inline constexpr std::size_t ofsStandard = 27;
inline constexpr std::size_t ofsCriteria = 33;
inline constexpr std::size_t ofsWeightings = 39;
inline constexpr std::size_t ofsKFactors = 57;
inline constexpr std::size_t ofsBlocks = 93;
inline constexpr std::size_t BlockSize = 147;
inline constexpr std::size_t SecondSetFirstBlock = 6;
inline constexpr std::size_t ofsCrc = 2241;
inline constexpr std::size_t FileSize = 2244;
// Value block (+offset).
inline constexpr std::size_t bPresent = 0;
inline constexpr std::size_t bFlags = 3;
inline constexpr std::size_t bValueA = 9;
inline constexpr std::size_t bValueB = 15;
inline constexpr std::size_t bValueC = 21;
inline constexpr std::size_t bOverload = 27;
inline constexpr std::size_t bUnitKind = 33;
inline constexpr std::size_t bKBFmax = 39;
inline constexpr std::size_t bKBFTm = 45;
inline constexpr std::size_t bKBFmaxTime = 51;
inline constexpr std::size_t bValueD = 57;
inline constexpr std::size_t bFlag141 = 141;
// Versions.
inline constexpr int32_t MinVersion = 810;
inline constexpr int32_t MaxVersion = 1299;
inline constexpr int32_t CrcFromVersion = 1100;
inline constexpr int32_t HeaderValueFromVersion = 1110;
inline constexpr int32_t UnitKindFromVersion = 1200;
inline constexpr int32_t NewItemsFromVersion = 1231; // items this reader does not know
} // namespace vcdfile

// One channel's values. Fields the file does not supply are 0.
struct TVcdValueBlock {
    bool Present = false;
    bool HasA = false, HasB = false, HasC = false, HasD = false;
    double ValueA = 0.0;        // a_w (v_w for buildings, E_v under standard 9)
    double ValueB = 0.0;        // MTVV (a_ws under standard 9)
    double ValueC = 0.0;        // VDV (MSDV under criterion 2, t_e under standard 9)
    double ValueD = 0.0;        // PPV
    double KBFmax = 0.0;        // second set only
    double KBFTm = 0.0;         // second set only
    int64_t KBFmaxTime = 0;     // s after the start, second set only (48-bit in the file)
    double OverloadShare = 0.0; // %
    bool BlockFlag = false;     // flag cell at +141; nothing reads it
    bool Overloaded = false;    // OverloadShare > 0
};

struct TVcdRecord {
    int32_t Version = 0;
    double Duration = 0.0;      // s
    TDateTime StartTime = 0.0;
    TMeasKind MeasKind = 0;
    uint8_t HeaderValue = 0;    // nothing reads it
    bool NoiseChannel = false;  // nothing reads it
    TEvalSettings Settings{};   // standard, criterion, weightings, k factors
    std::array<TUnitKind, 6> UnitKinds{};
    std::array<TVcdValueBlock, 6> FirstSet{};
    std::array<TVcdValueBlock, 6> SecondSet{};
};

// Reads a whole file from memory. Results (kel::TErrorCode):
//   errOk;
//   errFileRead      fewer than 3 bytes, or fewer than 2,244 for a known version;
//   errFileStructure more than 2,244 bytes (another kind of file: a .vmd or
//                    .vlt of versions 810..1099 passes the version and, below
//                    1100, has no CRC this reader checks);
//   errFileVersion   version outside 810..1299;
//   errFileDamaged   CRC mismatch (versions 1100 and later).
// vcd.Version is set whenever the version cell could be read; the other
// fields only on success.
int ReadVcdBytes(std::span<const uint8_t> bytes, TVcdRecord& vcd);

// Opens and reads a file (at most its first 2,245 bytes): errFileMissing when
// it is missing or cannot be opened (a missing permission included),
// errFileRead on a read error or when it is no regular file (never waited
// on), else as ReadVcdBytes.
int ReadVcdFile(const std::filesystem::path& file, TVcdRecord& vcd);

} // namespace kel
