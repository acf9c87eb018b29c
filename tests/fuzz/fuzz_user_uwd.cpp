// Weighting definition files from any bytes: the reader must never crash or
// allocate on a count the bytes do not hold, and definitions it accepts must
// read back unchanged after they are written again. Each input is also
// tried with both CRC words made right (and a few missing records padded
// with zeros), so the fuzzer reaches the records.
#include "instrument/Encoding.h"
#include "support/ErrorCode.h"
#include "tdeval/WeightDefs.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void check(std::span<const uint8_t> bytes)
{
    kel::TBewertDataList list;
    int n = 0;
    if (kel::readUserFile(bytes, list, n) != kel::errOk)
        return;
    if (n < 0 || static_cast<std::size_t>(n) != list.size())
        std::abort();
    // Only user definitions are written: mark every record as one.
    for (auto& d : list) {
        d.UserDefined = 1;
        d.Id = kel::MakeId(d);
    }
    // Compared as images: a NaN field never equals itself.
    const std::vector<uint8_t> image = kel::userFileImage(list, n);
    kel::TBewertDataList again;
    int m = 0;
    if (kel::readUserFile(image, again, m) != kel::errOk || m != n || kel::userFileImage(again, m) != image)
        std::abort();
}

void putWord(std::vector<uint8_t>& b, std::size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check(std::span<const uint8_t>(data, size));
    if (size < kel::UserFileHeaderSize)
        return 0;
    std::vector<uint8_t> fixed(data, data + size);
    putWord(fixed, 58, kel::CalcCRC16(std::span<const uint8_t>(fixed.data(), 58)));
    const int64_t count = int32_t(uint32_t(fixed[4]) | uint32_t(fixed[5]) << 8 | uint32_t(fixed[6]) << 16
                                  | uint32_t(fixed[7]) << 24);
    // Small counts get their records padded with zeros when the input is short.
    if (count >= 0 && count <= 4)
        fixed.resize(std::max(fixed.size(), kel::UserFileHeaderSize + static_cast<std::size_t>(count) * kel::TBewertDataStru::Size), 0);
    const std::size_t room = (fixed.size() - kel::UserFileHeaderSize) / kel::TBewertDataStru::Size;
    if (count >= 0 && static_cast<std::size_t>(count) <= room) {
        const std::span<const uint8_t> records(fixed.data() + kel::UserFileHeaderSize,
                                               static_cast<std::size_t>(count) * kel::TBewertDataStru::Size);
        putWord(fixed, 60, kel::CalcCRC16(records));
    }
    check(fixed);
    return 0;
}
