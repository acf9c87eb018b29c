#include "support/Cp1252.h"

#include <array>

namespace kel {
namespace {

// Code points of bytes 0x80..0x9F; the rest of the range equals Latin-1.
constexpr std::array<char32_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t decodeByte(uint8_t b)
{
    if (b >= 0x80 && b <= 0x9F)
        return kHighTable[b - 0x80];
    return b;
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

int encodeCodePoint(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (size_t i = 0; i < kHighTable.size(); ++i)
        if (kHighTable[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

} // namespace

std::string cp1252ToUtf8(std::span<const uint8_t> bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (uint8_t b : bytes)
        appendUtf8(out, decodeByte(b));
    return out;
}

std::string cp1252ToUtf8(std::string_view bytes)
{
    return cp1252ToUtf8(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

namespace {

// The length of the UTF-8 sequence at utf8[i] and its code point; length 0
// for a malformed one (a stray or missing continuation byte, a cut end, an
// overlong form, a surrogate, a value past U+10FFFF).
int nextCodePoint(std::string_view utf8, size_t i, char32_t& cp)
{
    const auto lead = static_cast<uint8_t>(utf8[i]);
    int length = 0;
    cp = 0;
    if (lead < 0x80) { length = 1; cp = lead; }
    else if ((lead & 0xE0) == 0xC0) { length = 2; cp = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; cp = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; cp = lead & 0x07; }
    if (length == 0 || i + static_cast<size_t>(length) > utf8.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const auto cont = static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]);
        if ((cont & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cont & 0x3F);
    }
    // An overlong form, a surrogate or a value past Unicode is malformed too:
    // accepted, it would read back as another text than it was stored as.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

bool validUtf8(std::string_view text)
{
    char32_t cp = 0;
    for (size_t i = 0; i < text.size();) {
        // Markup is mostly ASCII: those bytes need no decoding.
        if (static_cast<uint8_t>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const int length = nextCodePoint(text, i, cp);
        if (length == 0)
            return false;
        i += static_cast<size_t>(length);
    }
    return true;
}

std::string utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        const int length = nextCodePoint(utf8, i, cp);
        if (length == 0) {
            out.push_back('?');
            ++i;
            continue;
        }
        const int byte = encodeCodePoint(cp);
        out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
        i += static_cast<size_t>(length);
    }
    return out;
}

bool fitsCp1252(std::string_view utf8)
{
    char32_t cp = 0;
    for (size_t i = 0; i < utf8.size();) {
        const int length = nextCodePoint(utf8, i, cp);
        if (length == 0 || encodeCodePoint(cp) < 0)
            return false;
        i += static_cast<size_t>(length);
    }
    return true;
}

std::string encodeStoredName(std::string_view utf8, std::size_t maxBytes)
{
    if (fitsCp1252(utf8)) {
        std::string bytes = utf8ToCp1252(utf8);
        if (bytes.size() > maxBytes)
            bytes.resize(maxBytes);
        return bytes;
    }
    if (maxBytes <= StoredNameMark.size())
        return std::string();
    std::string bytes(StoredNameMark);
    char32_t cp = 0;
    for (size_t i = 0; i < utf8.size();) {
        int length = nextCodePoint(utf8, i, cp);
        // A malformed byte cannot come back as it was: it is kept as "?",
        // as the 8-bit form would.
        std::string_view piece = length == 0 ? std::string_view("?") : utf8.substr(i, static_cast<size_t>(length));
        if (length == 0)
            length = 1;
        if (bytes.size() + piece.size() > maxBytes)
            break;
        bytes += piece;
        i += static_cast<size_t>(length);
    }
    return bytes;
}

// A text fits when it comes back from its stored form as it is: this is
// the writer's own rule, so the two cannot drift apart, and it also refuses
// an 8-bit text that would read back as the marked form.
bool storedNameFits(std::string_view utf8, std::size_t maxBytes)
{
    return decodeStoredName(encodeStoredName(utf8, maxBytes)) == utf8;
}

std::string decodeStoredName(std::string_view bytes)
{
    if (bytes.starts_with(StoredNameMark) && validUtf8(bytes.substr(StoredNameMark.size())))
        return std::string(bytes.substr(StoredNameMark.size()));
    return cp1252ToUtf8(bytes);
}

std::string decodeStoredName(std::span<const uint8_t> bytes)
{
    return decodeStoredName(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace kel
