/*
 * Checks and cleans text for XML 1.0. sequenceAt decodes one strictly valid UTF-8 sequence, and
 * isXmlChar tests its code point against the XML Char ranges. IsXmlText fails at the first bad
 * sequence or disallowed character. XmlSafeText copies valid characters and puts the replacement
 * in place of each bad byte and each disallowed character.
 */
#include "support/XmlText.h"

#include <cstdint>

namespace kel {
namespace {

bool isXmlChar(uint32_t c)
{
    // Excludes control characters below 0x20 other than tab, LF and CR, as well as surrogates and
    // U+FFFE and U+FFFF.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// Length of the well-formed UTF-8 sequence at text[i] and its code point;
// 0 when the byte there starts none.
std::size_t sequenceAt(std::string_view text, std::size_t i, uint32_t& code)
{
    const auto b = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = b(i);
    std::size_t n = 0;
    uint32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        n = 2;
        code = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3;
        code = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4;
        code = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid.
    if (i + n > text.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        // Example: E2 82 AC gives 0x2, then 0x82, then 0x20AC, with n = 3.
        code = (code << 6) | (b(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
    if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return n;
}

} // namespace

bool IsXmlText(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        uint32_t code = 0;
        const std::size_t n = sequenceAt(text, i, code);
        if (n == 0 || !isXmlChar(code))
            return false;
        i += n;
    }
    return true;
}

std::string XmlSafeText(std::string_view text, std::string_view replacement)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        uint32_t code = 0;
        const std::size_t n = sequenceAt(text, i, code);
        if (n == 0) {
            out += replacement;
            // Skipping one byte lets a valid sequence right after a bad one survive. For example,
            // C3 41 gives the replacement followed by "A".
            ++i;
            continue;
        }
        if (isXmlChar(code))
            out += text.substr(i, n);
        else
            out += replacement;
        i += n;
    }
    return out;
}

} // namespace kel
