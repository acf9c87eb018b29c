#pragma once
// Little-endian fields of the programs' own binary files, read and written at
// a byte offset of a caller's buffer, byte by byte. The caller has checked
// that the field lies inside the buffer (the record images these serve have
// fixed sizes); nothing here allocates or throws.
//
// Short strings: a length byte and up to 255 characters of Windows-1252 in a
// field of 256 bytes (UTF-8 inside the program). Writing stores at most 255
// characters and zeroes the rest of the field; a character outside
// Windows-1252 becomes "?". A path or file name, and text a user typed that
// the programs show again (a definition's name and comment, a data block's
// comment), is written with putShortName instead, in the stored-name form of
// Cp1252.h that keeps every character; getShortString reads both forms.

#include "support/Cp1252.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kel::bytefield {

inline constexpr std::size_t ShortStringField = 256;

inline uint64_t getUnsigned(std::span<const uint8_t> b, std::size_t at, int size)
{
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

inline void putUnsigned(std::span<uint8_t> b, std::size_t at, uint64_t v, int size)
{
    for (int i = 0; i < size; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v & 0xFF);
        v >>= 8;
    }
}

inline uint16_t getU16(std::span<const uint8_t> b, std::size_t at) { return static_cast<uint16_t>(getUnsigned(b, at, 2)); }
inline uint32_t getU32(std::span<const uint8_t> b, std::size_t at) { return static_cast<uint32_t>(getUnsigned(b, at, 4)); }
inline int32_t getI32(std::span<const uint8_t> b, std::size_t at) { return static_cast<int32_t>(getU32(b, at)); }
inline int64_t getI64(std::span<const uint8_t> b, std::size_t at) { return static_cast<int64_t>(getUnsigned(b, at, 8)); }
inline double getF64(std::span<const uint8_t> b, std::size_t at) { return std::bit_cast<double>(getUnsigned(b, at, 8)); }

inline void putU16(std::span<uint8_t> b, std::size_t at, uint16_t v) { putUnsigned(b, at, v, 2); }
inline void putU32(std::span<uint8_t> b, std::size_t at, uint32_t v) { putUnsigned(b, at, v, 4); }
inline void putI32(std::span<uint8_t> b, std::size_t at, int32_t v) { putUnsigned(b, at, static_cast<uint32_t>(v), 4); }
inline void putI64(std::span<uint8_t> b, std::size_t at, int64_t v) { putUnsigned(b, at, static_cast<uint64_t>(v), 8); }
inline void putF64(std::span<uint8_t> b, std::size_t at, double v) { putUnsigned(b, at, std::bit_cast<uint64_t>(v), 8); }

// The text of the short string at `at` (its 256-byte field lies in b).
inline std::string getShortString(std::span<const uint8_t> b, std::size_t at)
{
    const std::size_t length = b[at];
    return decodeStoredName(b.subspan(at + 1, length));
}

inline void putShortBytes(std::span<uint8_t> b, std::size_t at, std::string_view raw)
{
    if (raw.size() > ShortStringField - 1)
        raw = raw.substr(0, ShortStringField - 1);
    b[at] = static_cast<uint8_t>(raw.size());
    for (std::size_t i = 0; i < ShortStringField - 1; ++i)
        b[at + 1 + i] = i < raw.size() ? static_cast<uint8_t>(raw[i]) : 0;
}

inline void putShortString(std::span<uint8_t> b, std::size_t at, std::string_view utf8)
{
    putShortBytes(b, at, utf8ToCp1252(utf8));
}

inline void putShortName(std::span<uint8_t> b, std::size_t at, std::string_view utf8)
{
    putShortBytes(b, at, encodeStoredName(utf8, ShortStringField - 1));
}

} // namespace kel::bytefield
