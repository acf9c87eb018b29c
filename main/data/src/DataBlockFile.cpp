/*
 * Reads and writes block files: a fixed header (version, kind, total seconds, file count, comment
 * and two CRC16s) followed by one fixed-size entry per measurement file. Decoding accepts the
 * current version and the Rev100 version, whose entries are shorter. It checks the header CRC, the
 * version, the count, the length, the entry CRC and the bare names before it touches the outputs.
 * Encoding always writes the current version. ReadBlockFile and WriteBlockFile add disk access and
 * an error dialog around the codec. BlockToFileList builds a header and list from loaded
 * multi-file data, and GetBlockExposure sums the stored exposure minutes of a block file.
 */
#include "tddata/DataBlockFile.h"

#include "instrument/Encoding.h"
#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "support/FileBytes.h"
#include "support/IniFile.h"
#include "tddata/ByteFields.h"
#include "tddata/DataModul.h"
#include "tddata/LoadData.h"
#include "tddata/MainServices.h"

#include <algorithm>
#include <filesystem>

namespace kel {
namespace {

namespace bf = bytefield;

// Header offsets.
constexpr std::size_t hVersion = 0;
constexpr std::size_t hKind = 4;
constexpr std::size_t hTotalSeconds = 5;
constexpr std::size_t hFileCount = 13;
constexpr std::size_t hComment = 17;
// The header CRC at 323 covers bytes 0..322, and the entry CRC at 325 covers only the entry area.
// The entry CRC therefore does not fall inside the header CRC's range.
constexpr std::size_t hHeaderCrc = 323;
constexpr std::size_t hEntryCrc = 325;

// Entry offsets (both versions).
constexpr std::size_t eFileName = 0;
constexpr std::size_t eFileId = 256;
constexpr std::size_t eActive = 258;
constexpr std::size_t eMasked = 259;
// Only current-version entries carry this field. Rev100 entries decode with 0 minutes.
constexpr std::size_t eExposureMinutes = 260;

constexpr const char* LineBreak = "\r\n";

// A block must hold at least one file, so an empty list is refused both when reading and when
// writing.
bool countStorable(int32_t n) { return n >= 1 && n <= MaxBlockEntries; }

void showError(TMainServices* services, const TLangTable& texts, int textNumber, const std::string& fileName)
{
    // Without services the error is only reported through the return code.
    if (services)
        services->MessageDialog(texts.text(textNumber) + LineBreak + fileName, mkError, mbOK);
}

} // namespace

// True only when cutToChars keeps the whole comment and its stored form fits the field. It matches
// the comment test in EncodeBlockFile, plus the character-cut check.
bool BlockCommentFits(const std::string& comment)
{
    return cutToChars(comment, bf::ShortStringField - 1).size() == comment.size() &&
           storedNameFits(comment, bf::ShortStringField - 1);
}

// header and list are assigned only at the end, so any error code leaves both outputs as the
// caller passed them.
int DecodeBlockFile(std::span<const uint8_t> bytes, TDataBlockHeader& header, TMeasFileNameList& list)
{
    if (bytes.size() < BlockFileHeaderSize)
        return errFileRead;
    // The header CRC is checked before the version, so a corrupted version field reports damage
    // rather than an unknown version.
    if (CalcCRC16(bytes.first(hHeaderCrc)) != bf::getU16(bytes, hHeaderCrc))
        return errFileDamaged;
    const int32_t version = bf::getI32(bytes, hVersion);
    if (version != BlockFileVersion && version != BlockFileVersionRev100)
        return errFileVersion;
    const int32_t n = bf::getI32(bytes, hFileCount);
    if (!countStorable(n))
        return errFileStructure;

    const std::size_t entrySize = version == BlockFileVersion ? BlockEntrySize : BlockEntrySizeRev100;
    const std::size_t entriesSize = static_cast<std::size_t>(n) * entrySize;
    // The subtraction cannot wrap because the size was checked against the header size above. For
    // example, n = 3 current-version entries need 3 * BlockEntrySize bytes after the header. Bytes
    // beyond that are ignored.
    if (bytes.size() - BlockFileHeaderSize < entriesSize)
        return errFileRead;
    const auto entries = bytes.subspan(BlockFileHeaderSize, entriesSize);
    if (CalcCRC16(entries) != bf::getU16(bytes, hEntryCrc))
        return errFileDamaged;

    TMeasFileNameList read(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < read.size(); ++i) {
        const auto e = entries.subspan(i * entrySize, entrySize);
        TMeasFileNameEntry& entry = read[i];
        entry.FileName = bf::getShortString(e, eFileName);
        // A single name that IsBareFileName rejects makes the whole file count as damaged.
        if (!IsBareFileName(entry.FileName))
            return errFileDamaged;
        entry.FileId = bf::getU16(e, eFileId);
        entry.Active = e[eActive];
        entry.Masked = e[eMasked];
        entry.ExposureMinutes = version == BlockFileVersion ? bf::getU16(e, eExposureMinutes) : 0;
    }

    header.Kind = bytes[hKind];
    header.TotalSeconds = bf::getF64(bytes, hTotalSeconds);
    header.FileCount = n;
    header.Comment = bf::getShortString(bytes, hComment);
    list = std::move(read);
    return errOk;
}

int EncodeBlockFile(const TDataBlockHeader& header, const TMeasFileNameList& list, std::vector<uint8_t>& out)
{
    const int32_t n = header.FileCount;
    // The list may be longer than FileCount, and only its first FileCount entries are written.
    if (!countStorable(n) || static_cast<std::size_t>(n) > list.size())
        return errFileStructure;
    // A name or comment the 255 bytes of its field would cut is refused:
    // the block would name another file (a name outside Windows-1252 takes
    // three bytes more than on the disk).
    for (int32_t i = 0; i < n; ++i)
        if (!IsBareFileName(list[static_cast<std::size_t>(i)].FileName) ||
            !storedNameFits(list[static_cast<std::size_t>(i)].FileName, bf::ShortStringField - 1))
            return errFileStructure;
    if (!storedNameFits(header.Comment, bf::ShortStringField - 1))
        return errFileStructure;

    // The image is zero-filled, so unused bytes in name fields and header gaps are fixed and the
    // CRCs are reproducible.
    std::vector<uint8_t> image(BlockFileHeaderSize + static_cast<std::size_t>(n) * BlockEntrySize, 0);
    const std::span<uint8_t> b(image);
    bf::putI32(b, hVersion, BlockFileVersion);
    b[hKind] = header.Kind;
    bf::putF64(b, hTotalSeconds, header.TotalSeconds);
    bf::putI32(b, hFileCount, n);
    bf::putShortName(b, hComment, header.Comment);

    const auto entries = b.subspan(BlockFileHeaderSize);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        const auto e = entries.subspan(i * BlockEntrySize, BlockEntrySize);
        const TMeasFileNameEntry& entry = list[i];
        bf::putShortName(e, eFileName, entry.FileName);
        bf::putU16(e, eFileId, entry.FileId);
        e[eActive] = entry.Active;
        e[eMasked] = entry.Masked;
        bf::putU16(e, eExposureMinutes, entry.ExposureMinutes);
    }
    // The CRCs go in last, after every field they cover has been written.
    bf::putU16(b, hHeaderCrc, CalcCRC16(std::span<const uint8_t>(b.first(hHeaderCrc))));
    bf::putU16(b, hEntryCrc, CalcCRC16(std::span<const uint8_t>(entries)));
    out = std::move(image);
    return errOk;
}

int ReadBlockFile(const std::string& fileName, TDataBlockHeader& header, TMeasFileNameList& list,
                  const TLangTable& texts, TMainServices* services)
{
    std::error_code ec;
    // A missing file returns without a dialog. Every other failure shows text 298.
    if (!std::filesystem::exists(std::filesystem::path(fileName), ec))
        return errFileMissing;
    int64_t fileSize = 0;
    // A file longer than BlockFileMaxBytes is read only up to that limit, and it still decodes if
    // its entries fit within it.
    const auto bytes = readFileStart(fileName, BlockFileMaxBytes, fileSize);
    const int r = bytes ? DecodeBlockFile(*bytes, header, list) : errFileRead;
    if (r != errOk)
        showError(services, texts, 298, fileName);
    return r;
}

int WriteBlockFile(const std::string& fileName, const TDataBlockHeader& header, const TMeasFileNameList& list,
                   const TLangTable& texts, TMainServices* services)
{
    std::vector<uint8_t> image;
    // Encoding failures are reported as errFileWrite too, with the same dialog as a failed disk
    // write.
    if (EncodeBlockFile(header, list, image) != errOk
        || writeFileAtomically(std::filesystem::path(fileName), image) != errOk) {
        showError(services, texts, 299, fileName);
        return errFileWrite;
    }
    return errOk;
}

int BlockToFileList(const TMultiFileDataStru& block, TDataBlockHeader& header, TMeasFileNameList& list)
{
    // The count is clamped to 0..FileCapacity, so n can be 0 here, a count that EncodeBlockFile
    // later refuses.
    const int32_t n = std::clamp<int32_t>(block.FileCount, 0, TMultiFileDataStru::FileCapacity);
    list.assign(static_cast<std::size_t>(n), TMeasFileNameEntry{});
    double total = 0.0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TMeasFileInfo& f = block.Files[i];
        TMeasFileNameEntry& e = list[i];
        e.FileName = f.FileName;
        // The entry ID is the file's header CRC.
        e.FileId = f.HeaderCrc;
        e.Active = f.Valid ? 1 : 0;
        e.Masked = f.MaskOn ? 1 : 0;
        // Minutes are clamped into the 16-bit field: 70000 becomes 65535, and -5 becomes 0.
        e.ExposureMinutes = static_cast<uint16_t>(std::clamp<int32_t>(f.ExposureMinutes, 0, 65535));
        total += f.Duration;
    }
    const TMeasKind firstKind = block.Files[0].MeasKind;
    // Kind 0 when the first file's MeasKind is 0 or 3, and kind 1 for every other kind.
    header.Kind = firstKind == 0 || firstKind == 3 ? 0 : 1;
    header.TotalSeconds = total;
    header.FileCount = n;
    header.Comment = block.Comment;
    return errOk;
}

// Only names that IsFileList accepts are read. seconds is written only on success.
bool GetBlockExposure(const std::string& fileName, double& seconds, const TLangTable& texts, TMainServices* services)
{
    if (!TDataModul::IsFileList(fileName))
        return false;
    TDataBlockHeader header;
    TMeasFileNameList list;
    if (ReadBlockFile(fileName, header, list, texts, services) != errOk)
        return false;
    // Summing into a double avoids 16-bit overflow. For example, entries of 30 and 45 minutes give
    // 75 minutes, which is 4500 seconds.
    double minutes = 0.0;
    for (const auto& e : list)
        minutes += e.ExposureMinutes;
    seconds = minutes * 60.0;
    return true;
}

} // namespace kel
