// Feeds bytes as a mask file (.msk) to its decoder. Random bytes almost never
// carry a matching CRC; when the input's last byte is odd the CRC field is
// set to the CRC of the covered range, so the checks behind it are reached.
#include "instrument/Encoding.h"
#include "tddata/MaskFile.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    if (size >= kel::MaskFileSize && (data[size - 1] & 1)) {
        const uint16_t crc = kel::CalcCRC16(std::span<const uint8_t>(bytes).subspan(
            kel::MaskFileCrcStart, kel::MaskFileSize - kel::MaskFileCrcStart));
        bytes[4] = static_cast<uint8_t>(crc);
        bytes[5] = static_cast<uint8_t>(crc >> 8);
    }
    kel::TMeasFileInfo info;
    info.HeaderCrc = static_cast<uint16_t>(size > 57 ? data[56] | (data[57] << 8) : 0);
    kel::DecodeMaskFile(bytes, info);
    return 0;
}
