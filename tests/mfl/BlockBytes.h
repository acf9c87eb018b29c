#pragma once
// Data block file images built byte by byte in the test, from the layout
// table (offsets written out here, not taken from the library), with the
// bit-by-bit CRC-16/XMODEM oracle.
#include "Crc16Oracle.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace mfl_test {

struct Entry {
    std::string name; // plain ASCII
    uint16_t id = 0;
    uint8_t active = 1;
    uint8_t masked = 0;
    uint16_t minutes = 0;
};

inline void put(std::vector<uint8_t>& b, std::size_t at, uint64_t v, int size)
{
    for (int i = 0; i < size; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

inline void putText(std::vector<uint8_t>& b, std::size_t at, const std::string& s)
{
    b[at] = static_cast<uint8_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        b[at + 1 + i] = static_cast<uint8_t>(s[i]);
}

// Sets both CRC fields of an image of the given entry size.
inline void sealImage(std::vector<uint8_t>& b, std::size_t entrySize, std::size_t n)
{
    put(b, 323, crc_oracle::xmodem(std::span<const uint8_t>(b.data(), 323)), 2);
    put(b, 325, crc_oracle::xmodem(std::span<const uint8_t>(b.data() + 327, n * entrySize)), 2);
}

// version 101 entries are 363 bytes, version 100 entries 260 (no minutes).
inline std::vector<uint8_t> blockImage(int32_t version, uint8_t kind, double seconds, const std::string& comment,
                                       const std::vector<Entry>& entries)
{
    const std::size_t entrySize = version == 100 ? 260 : 363;
    std::vector<uint8_t> b(327 + entries.size() * entrySize, 0);
    put(b, 0, static_cast<uint32_t>(version), 4);
    b[4] = kind;
    uint64_t bits;
    std::memcpy(&bits, &seconds, 8);
    put(b, 5, bits, 8);
    put(b, 13, entries.size(), 4);
    putText(b, 17, comment);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t at = 327 + i * entrySize;
        putText(b, at, entries[i].name);
        put(b, at + 256, entries[i].id, 2);
        b[at + 258] = entries[i].active;
        b[at + 259] = entries[i].masked;
        if (version != 100)
            put(b, at + 260, entries[i].minutes, 2);
    }
    sealImage(b, entrySize, entries.size());
    return b;
}

} // namespace mfl_test
