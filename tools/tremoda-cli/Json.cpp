/*
 * Builds JSON text into a single string. jsonEscape and jsonNumber format the scalars, and
 * JsonWriter appends to out_. JsonWriter keeps one Level per open object or array; each Level
 * decides whether a comma goes before the next value and whether that value starts on a new,
 * indented line. key() sets afterKey_, so the value after it stays on the key's line with no
 * separator. The caller reads the finished text with text() once the outermost value is closed.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>

namespace kel::cli {
namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not valid.
std::size_t utf8Length(std::string_view s, std::size_t i)
{
    // Bytes below 0x80 are one-byte sequences; a lead byte that fits no pattern, such as a lone
    // continuation byte 0x80..0xBF, gives 0.
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    char32_t min = 0;
    if (b0 < 0x80)
        return 1;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string is invalid.
    if (i + len > s.size())
        return 0;
    // The lead byte keeps 7 - len payload bits: mask 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    char32_t cp = b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), surrogates, and values
    // past U+10FFFF.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

std::string jsonEscape(std::string_view s)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '"': out += "\\\""; ++i; continue;
        case '\\': out += "\\\\"; ++i; continue;
        case '\n': out += "\\n"; ++i; continue;
        case '\r': out += "\\r"; ++i; continue;
        case '\t': out += "\\t"; ++i; continue;
        case '\b': out += "\\b"; ++i; continue;
        case '\f': out += "\\f"; ++i; continue;
        default: break;
        }
        if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
            continue;
        }
        const std::size_t len = utf8Length(s, i);
        // Only one byte is replaced before scanning resumes, so the cut-off sequence E2 82 yields
        // two U+FFFD, one per byte.
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s.substr(i, len));
            i += len;
        }
    }
    out += '"';
    return out;
}

std::string jsonNumber(double value)
{
    if (!std::isfinite(value))
        return "null";
    char buf[40];
    // 17 significant digits round-trip any double: 0.1 is written as 0.10000000000000001, while
    // 3.0 stays "3".
    std::snprintf(buf, sizeof buf, "%.17g", value);
    return buf;
}

void JsonWriter::newline()
{
    out_ += '\n';
    // Indentation is two spaces per open level, so after close() pops a level the bracket aligns
    // with its parent's members.
    out_.append(2 * levels_.size(), ' ');
}

void JsonWriter::beforeValue()
{
    // The key has already placed the separator, so the value follows it directly and the flag is
    // consumed.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!levels_.empty()) {
        Level& level = levels_.back();
        // Inline arrays separate with ", " and never break lines; other levels put "," at the end
        // of the previous line.
        if (!level.first)
            out_ += level.oneLine ? ", " : ",";
        if (!level.oneLine)
            newline();
        level.first = false;
    }
}

void JsonWriter::open(char bracket, bool oneLine)
{
    beforeValue();
    out_ += bracket;
    levels_.push_back({true, oneLine});
}

void JsonWriter::close(char bracket)
{
    // An empty container closes right after its bracket, giving "{}" or "[]" without a line break.
    const Level level = levels_.back();
    levels_.pop_back();
    if (!level.first && !level.oneLine)
        newline();
    out_ += bracket;
    // The final line end is added only when the outermost value closes.
    if (levels_.empty())
        out_ += '\n';
}

JsonWriter& JsonWriter::beginObject() { open('{', false); return *this; }
JsonWriter& JsonWriter::endObject() { close('}'); return *this; }
JsonWriter& JsonWriter::beginArray() { open('[', false); return *this; }
JsonWriter& JsonWriter::beginInlineArray() { open('[', true); return *this; }
JsonWriter& JsonWriter::endArray() { close(']'); return *this; }

JsonWriter& JsonWriter::key(std::string_view name)
{
    beforeValue();
    out_ += jsonEscape(name);
    out_ += ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view utf8)
{
    beforeValue();
    out_ += jsonEscape(utf8);
    return *this;
}

JsonWriter& JsonWriter::number(double value)
{
    beforeValue();
    out_ += jsonNumber(value);
    return *this;
}

JsonWriter& JsonWriter::integer(int64_t value)
{
    beforeValue();
    // to_string writes every int64 exactly, unlike number(), which goes through a double.
    out_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool value)
{
    beforeValue();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null()
{
    beforeValue();
    out_ += "null";
    return *this;
}

} // namespace kel::cli
