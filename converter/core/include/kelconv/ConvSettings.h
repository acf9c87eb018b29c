#pragma once
// The converter's settings file ("KelTransit.cfg" beside the program): the
// source folder, the destination folder and the A(8) regulation.
//
// Layout, 2,054 bytes, little-endian:
//   0     4     version, int32: written as 201; 200 and 201 are read
//   4     3x256 source folder in three short-string slots (a length byte and
//               255 characters): characters 1-255, 256-510, 511-765
//   772   3x256 destination folder, cut the same way
//   1540  1     A(8) norm index (the length byte of a seventh slot)
//   1541  511   the rest of the seventh and the eighth slot: written back as
//               they were read (zero in a new file)
//   2052  2     CRC-16 (CalcCRC16) of bytes 0..2051
// A folder is the concatenation of its three slots. Folders are UTF-8
// inside and stored names in the file (Cp1252.h): Windows-1252 when every
// character fits, else the marked UTF-8 form, so any folder comes back as it
// was chosen. A folder whose stored form exceeds 765 bytes is never cut: its
// slots keep what they held (the folder last read or written).
//
// Results are kel::TErrorCode values.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kel {

namespace cfgfile {
inline constexpr std::size_t ofsVersion = 0;
inline constexpr std::size_t ofsBlock = 4;
inline constexpr std::size_t BlockSize = 2048;
inline constexpr std::size_t SlotSize = 256;
inline constexpr std::size_t ofsSourceSlots = 4;
inline constexpr std::size_t ofsDestSlots = 772;
inline constexpr std::size_t SlotsPerFolder = 3;
inline constexpr std::size_t ofsNormIndex = 1540;
inline constexpr std::size_t ofsCrc = 2052;
inline constexpr std::size_t FileSize = 2054;
inline constexpr int32_t VersionWritten = 201;
inline constexpr int32_t VersionOld = 200; // no norm index yet: reads as 2
} // namespace cfgfile

inline constexpr uint8_t DefaultA8NormIndex = 2;

struct TConvSettings {
    std::string SourceFolder;          // UTF-8; empty = none chosen yet
    std::string DestFolder;            // UTF-8
    uint8_t NormIndex = DefaultA8NormIndex;
    // Bytes 4..2051 of the file as last read or written; the bytes no field
    // owns (offsets 1541..2051) travel through unchanged.
    std::array<uint8_t, cfgfile::BlockSize> Block{};
};

// True when the folder comes back whole from its three slots (765 bytes of
// its stored form). The setup dialog refuses a folder that does not.
bool ConvFolderFits(const std::string& utf8);

// The whole file for these settings (updates settings.Block to match).
std::vector<uint8_t> EncodeConfig(TConvSettings& settings);
// Reads a file's bytes. Result errOk (settings replaced), or, with settings
// untouched: errFileRead (fewer than 4 bytes, or fewer than 2,054 for a known
// version), errFileVersion (version other than 200 or 201), errFileDamaged
// (CRC mismatch). A version-200 file gives norm index 2 whatever its byte
// 1540 holds.
int DecodeConfig(std::span<const uint8_t> bytes, TConvSettings& settings);

// The file forms. LoadConfig: errFileMissing when the file is missing or
// cannot be opened, errFileRead on a read error or when it is no regular
// file (never waited on), else as DecodeConfig.
// SaveConfig writes atomically: errOk or errFileWrite.
int LoadConfig(const std::filesystem::path& file, TConvSettings& settings);
int SaveConfig(const std::filesystem::path& file, TConvSettings& settings);

} // namespace kel
