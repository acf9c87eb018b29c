/*
 * Reads and writes the mask file kept beside a measurement file. That file is a fixed-size record
 * holding a version, a CRC, the measurement's header CRC as its id, an interval count and a table
 * of time intervals. DecodeMaskFile and EncodeMaskFile convert between those bytes and
 * TMeasFileInfo. LoadMaskFile and SaveMaskFile add the file access, and each shows one error box
 * itself on failure. A mask is applied only when its stored id equals info.HeaderCrc, so a mask
 * left from another measurement is silently ignored.
 */
#include "tddata/MaskFile.h"

#include "instrument/Encoding.h"
#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "support/FileBytes.h"
#include "tddata/TimeBook.h"
#include "tddata/ByteFields.h"
#include "tddata/Utility.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace kel {

namespace {

constexpr std::size_t kVersionAt = 0;
constexpr std::size_t kCrcAt = 4;
constexpr std::size_t kFileIdAt = 56;
constexpr std::size_t kCountAt = 58;
// Each interval slot is 16 bytes: t0 as a double, then t1 as a double 8 bytes later.
constexpr std::size_t kIntervalsAt = 62;
constexpr std::size_t kIntervalSize = 16;

constexpr int kTextLoadFailed = 295;
constexpr int kTextDeleteFailed = 296;
constexpr int kTextSaveFailed = 297;

void showFailure(int textNumber, const std::string& maskFileName, const TLangTable& texts,
                 TMainServices* services)
{
    TUtility(texts, services).ShowErrorMsg(texts.text(textNumber), errOk, maskFileName);
}

uint16_t crcOf(std::span<const uint8_t> fileBytes)
{
    // The CRC covers the bytes from MaskFileCrcStart to the end of the record. EncodeMaskFile
    // computes it last, after every other field is in place.
    return CalcCRC16(fileBytes.subspan(MaskFileCrcStart, MaskFileSize - MaskFileCrcStart));
}

} // namespace

std::string GetMaskFileName(const std::string& measFileName)
{
    const std::size_t slash = measFileName.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : measFileName.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? measFileName : measFileName.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    // The measurement's extension is kept in the name, so "/data/run1.dat" gives
    // "/data/run1_dat.msk" and "run1.txt" gets a different mask. A name without a dot gives
    // "run1_.msk".
    return folder + stem + "_" + ext + ".msk";
}

int DecodeMaskFile(std::span<const uint8_t> bytes, TMeasFileInfo& info)
{
    // The count and id are cleared before any check, so every error return leaves the info without
    // a mask.
    info.MaskCount = 0;
    info.MaskID = 0;
    if (bytes.size() < MaskFileSize)
        return errFileRead;
    if (bytefield::getI32(bytes, kVersionAt) != MaskFileVersion)
        return errFileVersion;
    if (bytefield::getU16(bytes, kCrcAt) != crcOf(bytes))
        return errFileDamaged;
    // Only a damaged file that still passes the CRC can hold such a count;
    // it must not reach past the 20 slots.
    const int32_t count = bytefield::getI32(bytes, kCountAt);
    if (count < 0 || count > MaxMaskIntervals)
        return errFileStructure;
    // A valid mask made for another measurement header is not an error. It returns errOk with
    // MaskCount 0 and MaskOn left as it was.
    if (bytefield::getU16(bytes, kFileIdAt) != info.HeaderCrc)
        return errOk;
    info.MaskCount = count;
    // All slots are read, not only the first count of them, so stale intervals in unused slots
    // come along too.
    for (std::size_t i = 0; i < info.MaskIntervals.size(); ++i) {
        info.MaskIntervals[i].t0 = bytefield::getF64(bytes, kIntervalsAt + i * kIntervalSize);
        info.MaskIntervals[i].t1 = bytefield::getF64(bytes, kIntervalsAt + i * kIntervalSize + 8);
    }
    info.MaskOn = true;
    // The id is computed only after the count and intervals are filled in, because it is
    // calculated from the info.
    info.MaskID = CalcMaskID(info);
    return errOk;
}

std::array<uint8_t, MaskFileSize> EncodeMaskFile(const TMeasFileInfo& info)
{
    // The array is value-initialised, so bytes no field writes stay zero and the CRC comes out the
    // same for the same info.
    std::array<uint8_t, MaskFileSize> bytes{};
    const std::span<uint8_t> out(bytes);
    bytefield::putI32(out, kVersionAt, MaskFileVersion);
    bytefield::putU16(out, kFileIdAt, info.HeaderCrc);
    bytefield::putI32(out, kCountAt, info.MaskCount);
    for (std::size_t i = 0; i < info.MaskIntervals.size(); ++i) {
        bytefield::putF64(out, kIntervalsAt + i * kIntervalSize, info.MaskIntervals[i].t0);
        bytefield::putF64(out, kIntervalsAt + i * kIntervalSize + 8, info.MaskIntervals[i].t1);
    }
    bytefield::putU16(out, kCrcAt, crcOf(bytes));
    return bytes;
}

int LoadMaskFile(const std::string& maskFileName, TMeasFileInfo& info, const TLangTable& texts,
                 TMainServices* services)
{
    info.MaskCount = 0;
    info.MaskID = 0;
    std::error_code ec;
    // A missing mask file, or one whose status cannot be read, just means no mask. MaskOn is
    // cleared and no box is shown.
    if (!std::filesystem::is_regular_file(maskFileName, ec)) {
        info.MaskOn = false;
        return errOk;
    }
    int64_t size = 0;
    // Only the first MaskFileSize bytes are read. A shorter file is rejected by the size check in
    // DecodeMaskFile with errFileRead.
    const auto bytes = readFileStart(maskFileName, MaskFileSize, size);
    const int result = bytes ? DecodeMaskFile(*bytes, info) : errFileRead;
    // The one box of the failure on every road that loads masks: the file
    // and why (damaged, another version, unreadable); the callers add none.
    if (result != errOk)
        TUtility(texts, services).ShowErrorMsg(texts.text(kTextLoadFailed), result, maskFileName);
    return result;
}

int SaveMaskFile(const std::string& maskFileName, const TMeasFileInfo& info, const TLangTable& texts,
                 TMainServices* services)
{
    // A count of zero means the mask file is deleted rather than written empty.
    if (info.MaskCount == 0) {
        std::error_code ec;
        // symlink_status is used so that a link is judged, and removed, as itself rather than as
        // its target.
        const auto status = std::filesystem::symlink_status(maskFileName, ec);
        // Only files are deleted; a folder of that name is no mask file.
        if (!std::filesystem::exists(status) || std::filesystem::is_directory(status))
            return errOk;
        // remove returns false when nothing was removed, so that case is reported as a failure
        // too.
        if (!std::filesystem::remove(maskFileName, ec) || ec) {
            showFailure(kTextDeleteFailed, maskFileName, texts, services);
            return errFileWrite;
        }
        return errOk;
    }
    const auto bytes = EncodeMaskFile(info);
    if (writeFileAtomically(maskFileName, std::span<const uint8_t>(bytes)) != errOk) {
        showFailure(kTextSaveFailed, maskFileName, texts, services);
        return errFileWrite;
    }
    return errOk;
}

uint8_t ChannelAxisMask(const TMeasFileInfo& info)
{
    uint8_t mask = 0;
    // The channel count is clamped so that a bad count cannot index past ChanInfo.
    const int32_t channels = std::clamp<int32_t>(info.ChannelCount, 0, ChanInfoCount);
    for (int32_t c = 0; c < channels; ++c) {
        const uint8_t code = info.ChanInfo[static_cast<std::size_t>(c)].Direction;
        // Direction codes 0..5 set bits 0..5, and larger codes are ignored. For example, channels
        // with directions 0 and 2 give the mask 0b101, which is 5.
        if (code <= 5)
            mask = static_cast<uint8_t>(mask | (1u << code));
    }
    return mask;
}

} // namespace kel
