// Feeds bytes as a data block file (.mfl) to its decoder. Random bytes almost
// never carry matching CRCs; when the input's last byte is odd both CRC
// fields are set from the bytes they cover (entry size from the version
// field), so the count, entry and name checks behind them are reached.
#include "instrument/Encoding.h"
#include "tddata/DataBlockFile.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    if (size >= kel::BlockFileHeaderSize && (data[size - 1] & 1)) {
        const std::span<const uint8_t> all(bytes);
        const uint16_t headerCrc = kel::CalcCRC16(all.first(323));
        bytes[323] = static_cast<uint8_t>(headerCrc);
        bytes[324] = static_cast<uint8_t>(headerCrc >> 8);
        const std::size_t entrySize = bytes[0] == 100 ? kel::BlockEntrySizeRev100 : kel::BlockEntrySize;
        const std::size_t n = bytes[13];
        if (size - kel::BlockFileHeaderSize >= n * entrySize) {
            const uint16_t entryCrc = kel::CalcCRC16(all.subspan(kel::BlockFileHeaderSize, n * entrySize));
            bytes[325] = static_cast<uint8_t>(entryCrc);
            bytes[326] = static_cast<uint8_t>(entryCrc >> 8);
        }
    }
    kel::TDataBlockHeader header;
    kel::TMeasFileNameList list;
    kel::DecodeBlockFile(bytes, header, list);
    return 0;
}
