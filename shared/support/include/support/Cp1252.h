#pragma once
// Windows-1252 <-> UTF-8. Every 8-bit text the meters and the programs write
// (header texts, text exports, ini files) is Windows-1252 on disk; inside the
// system all text is UTF-8.
//
// Decoding maps every byte: the five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control characters of the same
// value, so no byte is lost. Encoding writes "?" for any character outside
// Windows-1252 and for malformed UTF-8.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kel {

std::string cp1252ToUtf8(std::span<const uint8_t> bytes);
std::string cp1252ToUtf8(std::string_view bytes);
std::string utf8ToCp1252(std::string_view utf8);

// True when every character of the UTF-8 text has a Windows-1252 byte.
bool fitsCp1252(std::string_view utf8);

// True when the text is well-formed UTF-8: no stray or missing continuation
// byte, no cut end, no overlong form, surrogate or value past U+10FFFF.
bool validUtf8(std::string_view text);

// Paths and file names the programs store for themselves and read back.
// A Linux name is any UTF-8 and must come back exactly, so such a name is
// stored as Windows-1252 when every character fits (as the files have
// always held them), and otherwise as the UTF-8 byte-order mark EF BB BF
// followed by the name's UTF-8 bytes. The mark reads as "ï»¿" in
// Windows-1252, which no real name begins with, so an older reader sees a
// name that does not exist rather than a wrong one, and a reader here can
// tell the two forms apart. Decoding takes the marked form only when the
// rest is valid UTF-8; anything else is Windows-1252.
//
// encodeStoredName cuts the stored form to at most maxBytes bytes at a
// character boundary (the field's room; a marked name never keeps a part
// of a character).
inline constexpr std::string_view StoredNameMark{"\xEF\xBB\xBF", 3};
std::string encodeStoredName(std::string_view utf8, std::size_t maxBytes = std::string_view::npos);
// True when the stored form of the whole text takes at most maxBytes, so
// that it comes back as it was. Text a user types into a field of fixed
// room (a definition's name, a data block's comment) is kept to this.
bool storedNameFits(std::string_view utf8, std::size_t maxBytes);
std::string decodeStoredName(std::string_view bytes);
std::string decodeStoredName(std::span<const uint8_t> bytes);

} // namespace kel
