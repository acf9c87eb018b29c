// Converter settings from any bytes: never a crash, and what is accepted must
// be written back in a form that reads as the same settings. Random bytes
// almost never carry a matching CRC; when the input's last byte is odd the
// CRC is set from the record's bytes, so the decoding behind the check is
// reached too (even inputs keep the raw bytes and so the check itself).
#include "instrument/Encoding.h"
#include "kelconv/ConvSettings.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    constexpr std::size_t crcAt = kel::cfgfile::ofsCrc;
    if (size >= crcAt + 2 && (data[size - 1] & 1)) {
        const uint16_t crc = kel::CalcCRC16(std::span<const uint8_t>(bytes).first(crcAt));
        bytes[crcAt] = static_cast<uint8_t>(crc);
        bytes[crcAt + 1] = static_cast<uint8_t>(crc >> 8);
    }
    kel::TConvSettings s;
    if (kel::DecodeConfig(bytes, s) != 0)
        return 0;
    kel::TConvSettings copy = s;
    const auto encoded = kel::EncodeConfig(copy);
    kel::TConvSettings back;
    if (kel::DecodeConfig(encoded, back) != 0 || back.NormIndex != s.NormIndex)
        std::abort();
    return 0;
}
