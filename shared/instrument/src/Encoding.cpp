/*
 * Decodes the meter's binary header fields (3-byte cells, 6-byte integers, 6-byte reals and time
 * stamps) and computes the 16-bit CRC that guards the header. Each *At helper first copies a
 * fixed-size slice at an offset through bytesAt, which zero-fills any bytes past the end of the
 * span, so a short buffer yields zeros rather than an out-of-range read. It then hands the slice
 * to the matching TKel710Decoders method. The CRC table is built at compile time and shared by
 * both CalcCRC16 overloads.
 */
#include "instrument/Encoding.h"

#include <bit>
#include <vector>

namespace kel {
namespace {

// Builds the table for a most-significant-bit-first CRC with polynomial 0x1021: entry i is the CRC
// of byte i shifted into the top of the register.
constexpr std::array<uint16_t, 256> makeCrcTable()
{
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
        table[i] = static_cast<uint16_t>(crc & 0xFFFF);
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = makeCrcTable();

template <std::size_t N>
std::array<uint8_t, N> bytesAt(std::span<const uint8_t> bytes, std::size_t offset)
{
    std::array<uint8_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        // Compares offset with the size before subtracting, so the unsigned difference cannot
        // wrap; for example, size 10, offset 8 and N 3 yield {b[8], b[9], 0}.
        if (offset < bytes.size() && i < bytes.size() - offset)
            out[i] = bytes[offset + i];
    }
    return out;
}

} // namespace

char TKel710Decoders::CellChar(const TCell& cell)
{
    // Only the first of a cell's three bytes carries the character; the other two are ignored.
    return static_cast<char>(cell[0]);
}

// Builds one character per 3-byte cell and stops at the first cell whose character byte is 0; a
// field with no such cell gives every cell's character.
std::string TKel710Decoders::CellsToString(std::span<const TCell> cells)
{
    std::string text;
    for (const TCell& cell : cells) {
        if (cell[0] == 0)
            break;
        text.push_back(CellChar(cell));
    }
    return text;
}

uint32_t TKel710Decoders::GetUInt24(const TCell& cell)
{
    // Little-endian: bytes 01 02 03 give 0x030201.
    return uint32_t(cell[0]) | (uint32_t(cell[1]) << 8) | (uint32_t(cell[2]) << 16);
}

int32_t TKel710Decoders::GetInt24(const TCell& cell)
{
    const uint32_t u = GetUInt24(cell);
    // Sign-extends bit 23: 0xFFFFFF gives -1 and 0x800000 gives -8388608.
    return (u & 0x800000u) ? static_cast<int32_t>(u) - 0x1000000 : static_cast<int32_t>(u);
}

bool TKel710Decoders::GetBool24(const TCell& cell)
{
    return GetUInt24(cell) != 0;
}

int64_t TKel710Decoders::GetInt48(std::span<const uint8_t, Int48Size> b)
{
    // The two low 16-bit words are unsigned and only the top word carries the sign. Six bytes 00
    // 00 01 00 00 00 give 65536, and six FF bytes give -4294967296 + 65535*65536 + 65535 = -1.
    const int64_t low = int64_t(b[0]) | (int64_t(b[1]) << 8);
    const int64_t mid = int64_t(b[2]) | (int64_t(b[3]) << 8);
    const int64_t high = static_cast<int16_t>(uint16_t(b[4]) | (uint16_t(b[5]) << 8));
    return high * (int64_t(1) << 32) + mid * (int64_t(1) << 16) + low;
}

double TKel710Decoders::Real6ToDouble(std::span<const uint8_t, Real6Size> b)
{
    // The exponent is an int: e = 255 with the mantissa 0x800000 becomes 256
    // and must not wrap back to 0.
    int e = b[0];
    // Byte 0 is a biased exponent, and bytes 3..5 form a mantissa stored as two's complement when
    // negative; bytes 1 and 2 are not read. After negation, the top two bits of m drop out in the
    // shift, and the next 30 bits become the fraction. With bias 128 (895 = 1023 - 128), b[0] =
    // 128 and b[5] = 0x40 give 1.0, and b[5] = 0xC0 gives -1.0.
    const bool negative = (b[5] & 0x80) != 0;
    uint32_t m = (uint32_t(b[5]) << 24) | (uint32_t(b[4]) << 16) | (uint32_t(b[3]) << 8);
    if (negative) {
        // 0x80000000 negates to itself, so it is read as a mantissa of 0 one exponent step higher:
        // b[0] = 128 with b[5] = 0x80 gives -2.0.
        if (m == 0x80000000u) {
            m = 0;
            e += 1;
        } else {
            m = 0u - m;
        }
    }
    // Only exponent 0 with mantissa 0 is zero; exponent 0 with a non-zero mantissa still yields a
    // tiny non-zero value.
    if (e == 0 && m == 0)
        return 0.0;
    const uint64_t fraction = uint64_t(static_cast<uint32_t>(m << 2)) << 20;
    const uint64_t bits = (uint64_t(negative) << 63) | (uint64_t(e + 895) << 52) | fraction;
    return std::bit_cast<double>(bits);
}

TDateTime TKel710Decoders::TimeToDateTime(std::span<const uint8_t, TimeFieldSize> b)
{
    // The first Int48Size bytes count seconds from MeterEpoch; dividing by 86400 turns them into
    // days, so 86400 s gives MeterEpoch + 1.0.
    const int64_t seconds = GetInt48(b.first<Int48Size>());
    return MeterEpoch + static_cast<double>(seconds) / 86400.0;
}

namespace {

uint16_t updateCrc(uint16_t crc, const uint8_t* p, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Table-driven step: the top byte of the register, XORed with the next input byte, picks
        // the entry. Callers start from 0, and no final XOR is applied.
        const uint8_t index = static_cast<uint8_t>((crc >> 8) ^ p[i]);
        crc = static_cast<uint16_t>((crc << 8) ^ kCrcTable[index]);
    }
    return crc;
}

} // namespace

uint16_t CalcCRC16(const uint8_t*& p, int32_t count)
{
    // For a non-positive count it returns 0 and leaves p where it was; otherwise it advances p
    // past the bytes it summed, so consecutive calls walk a buffer.
    if (count <= 0)
        return 0;
    const uint16_t crc = updateCrc(0, p, static_cast<std::size_t>(count));
    p += count;
    return crc;
}

uint16_t CalcCRC16(std::span<const uint8_t> bytes)
{
    return updateCrc(0, bytes.data(), bytes.size());
}

TCell CellAt(std::span<const uint8_t> bytes, std::size_t offset)
{
    return bytesAt<CellSize>(bytes, offset);
}

uint32_t UInt24At(std::span<const uint8_t> bytes, std::size_t offset)
{
    return TKel710Decoders::GetUInt24(CellAt(bytes, offset));
}

int32_t Int24At(std::span<const uint8_t> bytes, std::size_t offset)
{
    return TKel710Decoders::GetInt24(CellAt(bytes, offset));
}

int64_t Int48At(std::span<const uint8_t> bytes, std::size_t offset)
{
    const auto b = bytesAt<Int48Size>(bytes, offset);
    return TKel710Decoders::GetInt48(b);
}

double Real6At(std::span<const uint8_t> bytes, std::size_t offset)
{
    const auto b = bytesAt<Real6Size>(bytes, offset);
    return TKel710Decoders::Real6ToDouble(b);
}

TDateTime TimeAt(std::span<const uint8_t> bytes, std::size_t offset)
{
    const auto b = bytesAt<TimeFieldSize>(bytes, offset);
    return TKel710Decoders::TimeToDateTime(b);
}

std::string CellTextAt(std::span<const uint8_t> bytes, std::size_t offset, std::size_t cellCount)
{
    // Cells lie CellSize bytes apart; a cell past the end of bytes reads as zero and so ends the
    // text.
    std::vector<TCell> cells(cellCount);
    for (std::size_t i = 0; i < cellCount; ++i)
        cells[i] = CellAt(bytes, offset + i * CellSize);
    return TKel710Decoders::CellsToString(cells);
}

} // namespace kel
