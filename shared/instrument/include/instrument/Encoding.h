#pragma once
// Decoders of the scalar encodings the meters use in their file headers, and
// the CRC-16 that protects the meters' files and the programs' own binary
// files.
//
// Encodings (all little-endian, byte 0 least significant):
//   cell      3 bytes. Read unsigned (0..16,777,215), signed (two's
//             complement, bit 23 = sign) or Boolean (value != 0). A text cell
//             carries one character in its low byte; bytes 1 and 2 are ignored.
//   text field a run of text cells; the text ends before the first cell whose
//             low byte is 0, or holds every cell when there is none. The bytes
//             are returned as they stand (Windows-1252 on the meter); callers
//             turn them into UTF-8 with kel::cp1252ToUtf8.
//   Int48     6 bytes, two's complement, bit 47 = sign, result 64-bit.
//   Real6     6 bytes: byte 0 exponent e (0..255), bytes 1-2 ignored, bytes
//             3-5 a 24-bit two's-complement mantissa m (byte 5 most
//             significant). A normalised mantissa gives m * 2^(e-150); the
//             exact bit-level rule is in Real6ToDouble.
//   time field 9 bytes: bytes 0-5 an Int48 count of seconds since 1990-01-01
//             00:00:00, bytes 6-8 ignored.
//
// All functions are pure. The *At helpers read at a byte offset of a span and
// are bounds-checked: bytes outside the span read as 0, so a caller that has
// not checked the length can never read outside its buffer (the readers
// check the length first and report a short file themselves).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kel {

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

using TCell = std::array<uint8_t, 3>;

inline constexpr std::size_t CellSize = 3;
inline constexpr std::size_t Int48Size = 6;
inline constexpr std::size_t Real6Size = 6;
inline constexpr std::size_t TimeFieldSize = 9;

// TDateTime of 1990-01-01 00:00:00, the meters' time origin.
inline constexpr TDateTime MeterEpoch = 32874.0;

// The decoders of the meters' encodings. TKel710Data inherits them, so they
// are reached as TKel710Data::GetInt24 or through the global Kel710Data.
struct TKel710Decoders {
    static char CellChar(const TCell& cell);
    // Raw 8-bit text of a text field (see above).
    static std::string CellsToString(std::span<const TCell> cells);
    static uint32_t GetUInt24(const TCell& cell);
    static int32_t GetInt24(const TCell& cell);
    static bool GetBool24(const TCell& cell);
    static int64_t GetInt48(std::span<const uint8_t, Int48Size> bytes);
    // Builds the IEEE-754 double directly: exponent field e + 895, the upper
    // 32 fraction bits (4 * |M|) mod 2^32 with M = b5<<24 | b4<<16 | b3<<8.
    // Bit 30 of the magnitude is taken as the hidden one without a test, so a
    // zero mantissa with e != 0 gives 2^(e-128). All six bytes 0 give +0.0.
    static double Real6ToDouble(std::span<const uint8_t, Real6Size> bytes);
    // MeterEpoch + seconds / 86400; negative counts give dates before 1990.
    static TDateTime TimeToDateTime(std::span<const uint8_t, TimeFieldSize> bytes);
};

// CRC-16/XMODEM: polynomial 0x1021, initial value 0, MSB first, no
// reflection, no final XOR. Covers count bytes at p and advances p past
// them. count <= 0 returns 0 and leaves p alone.
uint16_t CalcCRC16(const uint8_t*& p, int32_t count);
// The same over a whole span.
uint16_t CalcCRC16(std::span<const uint8_t> bytes);

// Bounds-checked readers at a byte offset; bytes beyond the span read as 0.
TCell CellAt(std::span<const uint8_t> bytes, std::size_t offset);
uint32_t UInt24At(std::span<const uint8_t> bytes, std::size_t offset);
int32_t Int24At(std::span<const uint8_t> bytes, std::size_t offset);
int64_t Int48At(std::span<const uint8_t> bytes, std::size_t offset);
double Real6At(std::span<const uint8_t> bytes, std::size_t offset);
TDateTime TimeAt(std::span<const uint8_t> bytes, std::size_t offset);
// Raw 8-bit text of cellCount text cells starting at offset.
std::string CellTextAt(std::span<const uint8_t> bytes, std::size_t offset, std::size_t cellCount);

} // namespace kel
