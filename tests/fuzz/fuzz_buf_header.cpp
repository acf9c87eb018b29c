// Cache-file headers from any bytes: decoding must never read outside the
// input, KB data and interval rows must come out bounded, and a decoded
// header must encode and decode again to the same bytes.
#include "tddata/RWBuf.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kel::TBufFileHeader header;
    if (kel::DecodeBufFileHeader(std::span<const uint8_t>(data, size), header) != 0)
        return 0;
    kel::TKBData kb;
    kel::GetKBData(header.Extra, kb);
    if (kb.Count < 0 || kb.Count > kel::KBCycleCount)
        std::abort();
    kel::TMtvvArray rows(kel::MtvvRowCount);
    kel::GetIntervalRows(header.Extra, rows);

    std::array<uint8_t, kel::BufHeaderSize> once, twice;
    kel::EncodeBufFileHeader(header, once);
    kel::TBufFileHeader again;
    if (kel::DecodeBufFileHeader(once, again) != 0)
        std::abort();
    kel::EncodeBufFileHeader(again, twice);
    if (once != twice)
        std::abort();
    return 0;
}
