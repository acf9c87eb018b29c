// Converter settings from any bytes: never a crash, and what is accepted must
// be written back in a form that reads as the same settings.
//
// The first input byte chooses how the rest becomes the file. Even: the rest
// as it is, so the size, version and CRC checks stay covered. Odd: the rest is
// the start of a whole record (cut or padded with zeros to the file's size),
// bit 1 set makes its version one the reader knows (bit 2: the older one), and
// the CRC is recomputed. Random bytes almost never grow to the file's size nor
// carry a matching CRC, so without that path no run gets past the checks.
#include "instrument/Encoding.h"
#include "kelconv/ConvSettings.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

namespace cfg = kel::cfgfile;

std::vector<uint8_t> wholeRecord(uint8_t flags, std::span<const uint8_t> rest)
{
    std::vector<uint8_t> bytes(cfg::FileSize, 0);
    std::copy_n(rest.begin(), std::min(rest.size(), bytes.size()), bytes.begin());
    if (flags & 2) {
        const int32_t version = (flags & 4) ? cfg::VersionOld : cfg::VersionWritten;
        for (int i = 0; i < 4; ++i)
            bytes[cfg::ofsVersion + static_cast<std::size_t>(i)] = static_cast<uint8_t>(version >> (8 * i));
    }
    const uint16_t crc = kel::CalcCRC16(std::span<const uint8_t>(bytes).first(cfg::ofsCrc));
    bytes[cfg::ofsCrc] = static_cast<uint8_t>(crc);
    bytes[cfg::ofsCrc + 1] = static_cast<uint8_t>(crc >> 8);
    return bytes;
}

bool sameSettings(const kel::TConvSettings& a, const kel::TConvSettings& b)
{
    // Only the bytes behind the norm index belong to no field; the folder
    // slots may be cut differently when written back.
    constexpr std::size_t unowned = cfg::ofsNormIndex + 1 - cfg::ofsBlock;
    return a.SourceFolder == b.SourceFolder && a.DestFolder == b.DestFolder && a.NormIndex == b.NormIndex
        && std::equal(a.Block.begin() + unowned, a.Block.end(), b.Block.begin() + unowned);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    const std::vector<uint8_t> bytes =
        (data[0] & 1) ? wholeRecord(data[0], rest) : std::vector<uint8_t>(rest.begin(), rest.end());

    kel::TConvSettings s;
    if (kel::DecodeConfig(bytes, s) != 0)
        return 0;
    kel::TConvSettings copy = s;
    const std::vector<uint8_t> encoded = kel::EncodeConfig(copy);
    kel::TConvSettings back;
    if (encoded.size() != cfg::FileSize || kel::DecodeConfig(encoded, back) != 0 || !sameSettings(s, back))
        std::abort();
    // Written once, the file no longer changes when written again.
    if (kel::EncodeConfig(back) != encoded)
        std::abort();
    return 0;
}
