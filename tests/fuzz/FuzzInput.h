#pragma once
// Shared by the header fuzz targets: the input as a file's bytes. Random
// bytes almost never carry a matching CRC, which would stop every run at the
// CRC check; when the input's last byte is odd, the CRC cell is set to the
// header's CRC so the fuzzer also reaches the decoding behind it.
#include "instrument/Encoding.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzing {

inline std::vector<uint8_t> fileBytes(const uint8_t* data, std::size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    constexpr std::size_t crcAt = 2457;
    if (size > crcAt + 3 && (data[size - 1] & 1)) {
        const uint16_t crc = kel::CalcCRC16(std::span<const uint8_t>(bytes).first(crcAt));
        bytes[crcAt] = static_cast<uint8_t>(crc);
        bytes[crcAt + 1] = static_cast<uint8_t>(crc >> 8);
        bytes[crcAt + 2] = 0;
    }
    return bytes;
}

} // namespace fuzzing
