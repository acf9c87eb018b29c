#pragma once
// Small data blocks for the time-bookkeeping and mask tests, and an
// independent bitwise CRC-16/XMODEM (check value 0x31C3 over "123456789").

#include "instrument/Records.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kel::test {

struct FileSpec {
    int32_t used = 0;          // evaluated samples (periods)
    double dt = 0.01;          // s
    bool level = false;        // long-term level file
    bool valid = true;
    int32_t pre = 0;
    int32_t post = 0;
};

// The block is large: keep it on the heap.
inline std::unique_ptr<TMultiFileDataStru> makeBlock(const std::vector<FileSpec>& files)
{
    auto s = std::make_unique<TMultiFileDataStru>();
    for (const FileSpec& f : files) {
        TMeasFileInfo& info = s->Files[static_cast<std::size_t>(s->FileCount++)];
        info.Valid = f.valid;
        info.SampleInterval = f.dt;
        info.IsLongTimeFile = f.level;
        info.PreSamples = f.pre;
        info.PostSamples = f.post;
        info.SampleCount = f.used + f.pre + f.post;
    }
    return s;
}

inline uint16_t referenceCrc16(std::span<const uint8_t> bytes)
{
    uint16_t crc = 0;
    for (uint8_t b : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = ((crc >> 15) & 1) != ((b >> bit) & 1);
            crc = static_cast<uint16_t>(crc << 1);
            if (top)
                crc ^= 0x1021;
        }
    }
    return crc;
}

} // namespace kel::test
