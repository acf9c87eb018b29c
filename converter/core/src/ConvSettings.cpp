/*
 * Reads and writes the converter's settings file: a version int, a settings block copied whole,
 * and a CRC-16 of everything before it. EncodeConfig writes the folders and norm index into
 * TConvSettings::Block before it copies the block, so block bytes this code does not use go back
 * as they were read. DecodeConfig checks version, size and CRC in that order and replaces the
 * caller's settings only on success. LoadConfig and SaveConfig add the file reading and the atomic
 * write.
 */
#include "kelconv/ConvSettings.h"

#include "FileHead.h"

#include "instrument/Encoding.h"
#include "support/AtomicFile.h"
#include "support/Cp1252.h"
#include "support/ErrorCode.h"


namespace kel {

namespace {

using namespace cfgfile;

// Little-endian: 0x01020304 is stored as 04 03 02 01.
void putInt32(std::vector<uint8_t>& out, std::size_t ofs, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out[ofs + static_cast<std::size_t>(i)] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t getInt32(std::span<const uint8_t> b, std::size_t ofs)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(b[ofs + static_cast<std::size_t>(i)]) << (8 * i);
    return static_cast<int32_t>(u);
}

// Cuts a folder into three short-string slots of the block (offsets relative
// to the file start; the block begins at ofsBlock). A folder the slots cannot
// hold whole leaves them as they were: a cut folder would name another one.
void putFolder(std::array<uint8_t, BlockSize>& block, std::size_t fileOfs, const std::string& utf8)
{
    if (!ConvFolderFits(utf8))
        return;
    const std::string bytes = encodeStoredName(utf8, SlotsPerFolder * 255);
    std::size_t pos = 0;
    for (std::size_t slot = 0; slot < SlotsPerFolder; ++slot) {
        const std::size_t at = fileOfs - ofsBlock + slot * SlotSize;
        // Each slot is a length byte plus 255 bytes. A 300-byte folder fills the slots with 255,
        // then 45, then 0 bytes.
        const std::size_t n = pos < bytes.size() ? std::min<std::size_t>(255, bytes.size() - pos) : 0;
        block[at] = static_cast<uint8_t>(n);
        for (std::size_t i = 0; i < 255; ++i)
            block[at + 1 + i] = i < n ? static_cast<uint8_t>(bytes[pos + i]) : 0;
        pos += n;
    }
}

std::string getFolder(const std::array<uint8_t, BlockSize>& block, std::size_t fileOfs)
{
    std::string bytes;
    for (std::size_t slot = 0; slot < SlotsPerFolder; ++slot) {
        const std::size_t at = fileOfs - ofsBlock + slot * SlotSize;
        const std::size_t n = block[at]; // at most 255: always inside the slot
        bytes.append(reinterpret_cast<const char*>(&block[at + 1]), n);
    }
    return decodeStoredName(bytes);
}

} // namespace

// The same limit putFolder uses, so a caller can refuse a folder before it is saved.
bool ConvFolderFits(const std::string& utf8)
{
    return storedNameFits(utf8, SlotsPerFolder * 255);
}

// Takes s by non-const reference because it updates s.Block. All other bytes before the block,
// apart from the version, stay zero.
std::vector<uint8_t> EncodeConfig(TConvSettings& s)
{
    putFolder(s.Block, ofsSourceSlots, s.SourceFolder);
    putFolder(s.Block, ofsDestSlots, s.DestFolder);
    s.Block[ofsNormIndex - ofsBlock] = s.NormIndex;
    std::vector<uint8_t> out(FileSize, 0);
    putInt32(out, ofsVersion, VersionWritten);
    std::copy(s.Block.begin(), s.Block.end(), out.begin() + static_cast<std::ptrdiff_t>(ofsBlock));
    // The CRC covers every byte before ofsCrc and is stored low byte first.
    const uint16_t crc = CalcCRC16(std::span<const uint8_t>(out.data(), ofsCrc));
    out[ofsCrc] = static_cast<uint8_t>(crc & 0xFF);
    out[ofsCrc + 1] = static_cast<uint8_t>(crc >> 8);
    return out;
}

int DecodeConfig(std::span<const uint8_t> bytes, TConvSettings& settings)
{
    // Four bytes are enough to judge the version, so a short file of another version reports
    // errFileVersion, not errFileRead.
    if (bytes.size() < 4)
        return errFileRead;
    const int32_t version = getInt32(bytes, ofsVersion);
    if (version != VersionOld && version != VersionWritten)
        return errFileVersion;
    if (bytes.size() < FileSize)
        return errFileRead;
    const uint16_t stored = static_cast<uint16_t>(bytes[ofsCrc] | (bytes[ofsCrc + 1] << 8));
    if (CalcCRC16(bytes.first(ofsCrc)) != stored)
        return errFileDamaged;
    TConvSettings s;
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(ofsBlock),
              bytes.begin() + static_cast<std::ptrdiff_t>(ofsBlock + BlockSize), s.Block.begin());
    // Files of the old version are given the default norm index in the block, so the next save
    // writes it.
    if (version == VersionOld)
        s.Block[ofsNormIndex - ofsBlock] = DefaultA8NormIndex;
    s.SourceFolder = getFolder(s.Block, ofsSourceSlots);
    s.DestFolder = getFolder(s.Block, ofsDestSlots);
    s.NormIndex = s.Block[ofsNormIndex - ofsBlock];
    settings = s;
    return errOk;
}

int LoadConfig(const std::filesystem::path& file, TConvSettings& settings)
{
    std::vector<uint8_t> bytes;
    const int r = ReadFileHead(file, FileSize, bytes);
    return r != errOk ? r : DecodeConfig(bytes, settings);
}

int SaveConfig(const std::filesystem::path& file, TConvSettings& settings)
{
    const std::vector<uint8_t> bytes = EncodeConfig(settings);
    return writeFileAtomically(file, bytes) == errOk ? errOk : errFileWrite;
}

} // namespace kel
