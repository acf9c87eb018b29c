// Feeds bytes as an older measurement file (400-byte header) to the header
// decoder and on into a file record. When the input's last byte is odd the
// CRC cell gets the header's CRC, so the fuzzer also reaches the checks
// behind the CRC.
#include "instrument/Encoding.h"
#include "tddata/OldFileHeader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    constexpr std::size_t crcAt = kel::oldfile::ofsCrc;
    if (size >= kel::oldfile::HeaderSize && (data[size - 1] & 1)) {
        const uint16_t crc = kel::CalcCRC16(std::span<const uint8_t>(bytes).first(crcAt));
        bytes[crcAt] = static_cast<uint8_t>(crc);
        bytes[crcAt + 1] = static_cast<uint8_t>(crc >> 8);
    }
    kel::TOldFileHeader header;
    std::string detail;
    if (kel::DecodeOldFileHeader(bytes, header, &detail) == 0) {
        kel::TMeasFileInfo info;
        kel::OldHeaderToMeasFileInfo(header, "fuzz.hhd", info);
    }
    return 0;
}
