#pragma once
// Windows-1252 <-> UTF-8. Every 8-bit text the meters and the programs write
// (header texts, text exports, ini files) is Windows-1252 on disk; inside the
// system all text is UTF-8.
//
// Decoding maps every byte: the five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control characters of the same
// value, so no byte is lost. Encoding writes "?" for any character outside
// Windows-1252 and for malformed UTF-8.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kel {

std::string cp1252ToUtf8(std::span<const uint8_t> bytes);
std::string cp1252ToUtf8(std::string_view bytes);
std::string utf8ToCp1252(std::string_view utf8);

} // namespace kel
