#pragma once
// CRC-16/XMODEM computed bit by bit straight from its definition
// (polynomial 0x1021, initial 0, MSB first, no reflection, no final XOR), as
// an oracle independent of the table-driven CalcCRC16 of the library.
// Check value of the catalogue of CRC parameters: "123456789" -> 0x31C3.

#include <cstdint>
#include <span>

namespace crc_oracle {

inline uint16_t xmodem(std::span<const uint8_t> bytes)
{
    uint16_t crc = 0;
    for (const uint8_t byte : bytes) {
        crc ^= static_cast<uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

} // namespace crc_oracle
