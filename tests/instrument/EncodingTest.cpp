/*
 * Checks the decoders that turn the meter's raw bytes into values: 24-bit cells, 48-bit integers,
 * six-byte reals, time fields, text cells, the CRC-16 and the bounded readers at an offset.
 * Multi-byte values are little-endian in every case shown. Expected values are worked out by hand
 * or taken from a published check value.
 */
#include "instrument/Encoding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

using kel::TCell;
using D = kel::TKel710Decoders;

// One three-byte cell with its unsigned, signed and boolean readings.
struct CellCase {
    TCell cell;
    uint32_t unsignedValue;
    int32_t signedValue;
    bool boolValue;
};

// Expected values: two's-complement arithmetic done by hand on the 24 bits.
const CellCase kCellCases[] = {
    {{0x00, 0x00, 0x00}, 0, 0, false},
    {{0x01, 0x00, 0x00}, 1, 1, true},
    {{0x34, 0x12, 0x00}, 0x1234, 0x1234, true},
    {{0xFF, 0xFF, 0x7F}, 8388607, 8388607, true},
    {{0x00, 0x00, 0x80}, 8388608, -8388608, true},
    {{0xFF, 0xFF, 0xFF}, 16777215, -1, true},
    {{0x00, 0x01, 0x00}, 256, 256, true},
};

// For {0x00, 0x00, 0x80}, the unsigned value is 0x800000 = 8388608. Bit 23 is set, so the signed
// value is 8388608 - 16777216 = -8388608. The boolean is true for any nonzero cell.
TEST(Encoding, CellsReadUnsignedSignedAndBoolean)
{
    for (const auto& c : kCellCases) {
        SCOPED_TRACE(testing::Message() << "unsigned " << c.unsignedValue);
        EXPECT_EQ(D::GetUInt24(c.cell), c.unsignedValue);
        EXPECT_EQ(D::GetInt24(c.cell), c.signedValue);
        EXPECT_EQ(D::GetBool24(c.cell), c.boolValue);
    }
}

// Bit 47 is the sign. For example, bytes 0x80 0x51 0x01 read as 0x015180 = 86400.
TEST(Encoding, Int48IsTwosComplement)
{
    struct Case {
        std::array<uint8_t, 6> bytes;
        int64_t value;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, 0},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {{0, 0, 0, 0, 0, 0x80}, -(int64_t(1) << 47)},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, (int64_t(1) << 47) - 1},
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, 0x060504030201LL},
        {{0x80, 0x51, 0x01, 0, 0, 0}, 86400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(D::GetInt48(c.bytes), c.value);
    }
}

// Byte 0 is the exponent and bytes 3-5 hold a signed mantissa. With exponent 0x80 and mantissa
// 0x400000 = 2^22, the value is 2^22 * 2^(128-150) = 1.0. Mantissa 0x800000 reads as -2^23, giving
// -2.0.
TEST(Encoding, Real6WorkedExamples)
{
    struct Case {
        const char* name;
        std::array<uint8_t, 6> bytes;
        double value;
    };
    // The format's own worked examples, plus the e = 255 corner: the most
    // negative mantissa raises the exponent to 256 (an int, never wrapping to
    // 0), giving -2^128.
    const Case cases[] = {
        {"1.0", {0x80, 0, 0, 0x00, 0x00, 0x40}, 1.0},
        {"2.0", {0x81, 0, 0, 0x00, 0x00, 0x40}, 2.0},
        {"-1.0", {0x80, 0, 0, 0x00, 0x00, 0xC0}, -1.0},
        {"-2.0", {0x80, 0, 0, 0x00, 0x00, 0x80}, -2.0},
        {"zero", {0, 0, 0, 0, 0, 0}, 0.0},
        {"zero mantissa, exponent 0x80", {0x80, 0, 0, 0, 0, 0}, 1.0},
        {"zero mantissa, exponent 0x85", {0x85, 0, 0, 0, 0, 0}, 32.0},
        {"exponent 255, mantissa 0x800000", {0xFF, 0, 0, 0x00, 0x00, 0x80}, -std::ldexp(1.0, 128)},
        {"exponent 0, mantissa 0x800000", {0x00, 0, 0, 0x00, 0x00, 0x80}, -std::ldexp(1.0, -127)},
    };
    // A zero mantissa gives 2^(e-128) for a nonzero exponent, so 0x85 gives 2^5 = 32. An all-zero
    // field gives 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(D::Real6ToDouble(c.bytes), c.value);
    }
}

TEST(Encoding, Real6NormalisedMantissaIsMTimesTwoToEMinus150)
{
    // Independent form of the definition: m * 2^(e-150) for normalised m.
    struct Case {
        int e;
        int32_t m; // signed 24-bit mantissa
    };
    const Case cases[] = {{0x80, 0x400000}, {0x7F, 0x600000}, {0x90, 0x7FFFFF}, {0x70, -0x400001},
                          {0x88, -0x7FFFFF}, {0x01, 0x412345}, {0xFE, -0x5A5A5A}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "e=" << c.e << " m=" << c.m);
        // The mask keeps the low 24 bits of a negative mantissa. For example, -0x400001 becomes
        // 0xBFFFFF, which the decoder must sign-extend back.
        const uint32_t raw = static_cast<uint32_t>(c.m) & 0xFFFFFF;
        std::array<uint8_t, 6> bytes = {static_cast<uint8_t>(c.e), 0, 0, static_cast<uint8_t>(raw),
                                        static_cast<uint8_t>(raw >> 8), static_cast<uint8_t>(raw >> 16)};
        EXPECT_EQ(D::Real6ToDouble(bytes), std::ldexp(double(c.m), c.e - 150));
    }
}

// Bytes 1 and 2 are varied over several values, and the result must never move.
TEST(Encoding, Real6IgnoresBytesOneAndTwo)
{
    const std::array<uint8_t, 6> plain = {0x83, 0x00, 0x00, 0x12, 0x34, 0x56};
    for (int b1 : {0x00, 0x01, 0x7F, 0xFF}) {
        for (int b2 : {0x00, 0x80, 0xFF}) {
            auto bytes = plain;
            bytes[1] = static_cast<uint8_t>(b1);
            bytes[2] = static_cast<uint8_t>(b2);
            EXPECT_EQ(D::Real6ToDouble(bytes), D::Real6ToDouble(plain)) << b1 << " " << b2;
        }
    }
}

// Bytes 0-5 hold seconds as a 48-bit integer. The decoder divides them by 86400 and adds them to
// the epoch in days; bytes 6-8 play no part.
TEST(Encoding, TimeFieldCountsSecondsFrom1990)
{
    using namespace std::chrono;
    // Days from 1899-12-30 to 1990-01-01 by the civil calendar.
    const double epoch = (sys_days{year{1990} / 1 / 1} - sys_days{year{1899} / 12 / 30}).count();
    EXPECT_EQ(kel::MeterEpoch, epoch);

    struct Case {
        std::array<uint8_t, 9> bytes;
        double value;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, epoch},
        {{0x80, 0x51, 0x01, 0, 0, 0, 0, 0, 0}, epoch + 1.0},            // 86,400 s
        {{0x80, 0x51, 0x01, 0, 0, 0, 0xAA, 0xBB, 0xCC}, epoch + 1.0},   // bytes 6-8 ignored
        {{0x60, 0x54, 0, 0, 0, 0, 0, 0, 0}, epoch + 0.25},              // 21,600 s
        {{0x80, 0xAE, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0}, epoch - 1.0},   // -86,400 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_DOUBLE_EQ(D::TimeToDateTime(c.bytes), c.value);
    }
}

// Each cell gives its low byte. Reading stops at the first zero low byte, or else runs through the
// last cell.
TEST(Encoding, TextFields)
{
    struct Case {
        const char* name;
        std::vector<TCell> cells;
        std::string text;
    };
    std::vector<TCell> full(21, TCell{'a', 0, 0});
    const Case cases[] = {
        {"empty at first cell", {{0, 'x', 'y'}, {'A', 0, 0}}, ""},
        {"stops at first zero low byte", {{'A', 0, 0}, {'B', 0, 0}, {0, 1, 1}, {'C', 0, 0}}, "AB"},
        {"high bytes ignored", {{0x41, 0x7F, 0x13}}, "A"},
        {"21 cells without terminator", full, std::string(21, 'a')},
        {"8-bit bytes kept as they stand", {{0xC4, 0, 0}}, "\xC4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(D::CellsToString(c.cells), c.text);
    }
}

// The pointer overload advances its pointer by the count it reads. A count of zero or less returns
// 0 and leaves the pointer where it was.
TEST(Encoding, Crc16Xmodem)
{
    // Published CRC-16/XMODEM check value of "123456789".
    const std::string digits = "123456789";
    const auto* p = reinterpret_cast<const uint8_t*>(digits.data());
    const uint8_t* start = p;
    EXPECT_EQ(kel::CalcCRC16(p, 9), 0x31C3);
    EXPECT_EQ(p - start, 9);

    const uint8_t* q = start;
    EXPECT_EQ(kel::CalcCRC16(q, 0), 0);
    EXPECT_EQ(q, start);
    EXPECT_EQ(kel::CalcCRC16(q, -5), 0);
    EXPECT_EQ(q, start);

    // Single bytes give the table's first entries.
    const uint8_t one[] = {1}, two[] = {2}, three[] = {3};
    // The CRC is linear in a single byte, so bytes 1, 2 and 3 give the polynomial 0x1021 and its
    // multiples 0x2042 and 0x3063.
    EXPECT_EQ(kel::CalcCRC16(std::span<const uint8_t>(one)), 0x1021);
    EXPECT_EQ(kel::CalcCRC16(std::span<const uint8_t>(two)), 0x2042);
    EXPECT_EQ(kel::CalcCRC16(std::span<const uint8_t>(three)), 0x3063);
}

// Bytes past the end read as 0. So UInt24At at offset 2 sees 0x03, 0x04, 0 and gives 0x0403. An
// offset far beyond the data, including size_t(-1), gives 0 rather than wrapping.
TEST(Encoding, ReadsAtOffsetsStayInsideTheSpan)
{
    const std::vector<uint8_t> bytes = {0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(kel::UInt24At(bytes, 1), 0x040302u);
    EXPECT_EQ(kel::UInt24At(bytes, 2), 0x0403u);   // third byte beyond the end reads 0
    EXPECT_EQ(kel::UInt24At(bytes, 100), 0u);
    EXPECT_EQ(kel::Int48At(bytes, static_cast<std::size_t>(-1)), 0);
    EXPECT_EQ(kel::Real6At({}, 0), 0.0);
    EXPECT_EQ(kel::CellTextAt(bytes, 3, 9), "\x04");
}

} // namespace
