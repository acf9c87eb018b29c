/*
 * Keeps an INI file as a list of UTF-8 text lines converted from Windows-1252 bytes, and finds
 * sections and keys by scanning those lines with parseLine on every call, so no index has to be
 * kept in step with edits. Names compare trimmed and case-folded in Windows-1252, and values are
 * cut to kIniMaxValueChars characters, with names in their marked form counted by their decoded
 * characters. IniDocument edits lines in place, so comments, blank lines and layout survive a load
 * and save. IniFile holds only a path: each of its operations loads the file afresh and, for
 * changes, writes the whole document back through writeFileAtomically.
 */
#include "support/IniFile.h"

#include "support/AtomicFile.h"
#include "support/Cp1252.h"
#include "support/ErrorCode.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace kel {
namespace {

// Strips only spaces and tabs; a stray CR or other whitespace stays part of the text.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Upper case of a Windows-1252 byte.
uint8_t foldCase(uint8_t c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<uint8_t>(c - 0x20);
    // Covers 0xE0..0xFE by subtracting 0x20, e.g. 0xE9 becomes 0xC9; 0xF7 is left as is, so it
    // never matches 0xD7.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<uint8_t>(c - 0x20);
    switch (c) {
    case 0x9A: return 0x8A; // š
    case 0x9C: return 0x8C; // œ
    case 0x9E: return 0x8E; // ž
    case 0xFF: return 0x9F; // ÿ
    default: return c;
    }
}

// Replaces CR and LF with spaces so a written key, section or value cannot split into extra lines
// that would parse as other entries.
std::string withoutLineBreaks(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

enum class LineKind { Other, Section, Key };

struct Parsed {
    LineKind kind = LineKind::Other;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // raw text after "=" (keys only)
};

// Blank lines and lines starting with ';' are Other, as is a line whose text before the first '='
// trims to empty. For "a = b=c" the name is "a" and the value is " b=c", untrimmed.
Parsed parseLine(std::string_view line)
{
    Parsed p;
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';')
        return p;
    if (t.front() == '[') {
        const std::size_t close = t.find(']');
        p.kind = LineKind::Section;
        // The name runs from after '[' to the first ']', or to the end of the line if there is
        // none, so "[ Main ] x" gives "Main". close is never 0 here because position 0 holds '['.
        p.name = trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return p;
    }
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return p;
    p.name = trim(t.substr(0, eq));
    if (p.name.empty())
        return p;
    p.kind = LineKind::Key;
    p.value = t.substr(eq + 1);
    return p;
}

// The mark of a stored name as the file's Windows-1252 reads it ("ï»¿").
constexpr std::string_view kMarkAsRead{"\xC3\xAF\xC2\xBB\xC2\xBF", 6};

// A value of 255 characters at most. A name in its marked form counts the
// characters of the name: its UTF-8 bytes are not characters of the value.
std::string cutValue(std::string_view v)
{
    // Unmarked values are cut by UTF-8 characters. A marked name that already fits is returned
    // byte for byte; only a longer one is cut and encoded again.
    if (!v.starts_with(kMarkAsRead))
        return std::string(cutToChars(v, kIniMaxValueChars));
    const std::string name = decodeStoredName(utf8ToCp1252(v));
    const std::string_view kept = cutToChars(name, kIniMaxValueChars);
    if (kept.size() == name.size())
        return std::string(v);
    return cp1252ToUtf8(encodeStoredName(kept));
}

std::string readValue(std::string_view raw)
{
    std::string_view v = trim(raw);
    // Strips one matching pair of quotes, so "'a\"" keeps both; a lone quote character of size 1
    // is kept.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return cutValue(v);
}

// A value as written: quotes around it count against the 255 characters
// as they always have; a marked name inside them counts by its characters.
std::string cutWrittenValue(std::string_view value)
{
    // Only quotes directly followed by the mark take this path; any other quoted value goes to
    // cutValue with its quotes counted as text.
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front() && value.substr(1).starts_with(kMarkAsRead);
    if (!quoted)
        return cutValue(value);
    const std::string name = decodeStoredName(utf8ToCp1252(value.substr(1, value.size() - 2)));
    // The two quote characters take 2 of the 255, so the decoded name keeps at most 253
    // characters.
    const std::string_view kept = cutToChars(name, kIniMaxValueChars - 2);
    return value.front() + cp1252ToUtf8(encodeStoredName(kept)) + value.back();
}

} // namespace

// Counts each byte that is not a UTF-8 continuation byte (10xxxxxx) as the start of a character.
// For "héllo" with maxChars 2, 'l' at byte 3 is the third start, so "hé" (3 bytes) is returned.
// maxChars 0 gives an empty result for any non-empty input.
std::string_view cutToChars(std::string_view s, std::size_t maxChars)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) {
            if (chars == maxChars)
                return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

std::string iniPathValue(std::string_view path, std::size_t maxChars)
{
    return cp1252ToUtf8(encodeStoredName(cutToChars(path, maxChars)));
}

bool iniNamesEqual(std::string_view a, std::string_view b)
{
    // Comparing in Windows-1252 gives one byte per character, so differing sizes mean differing
    // names and foldCase can work byte by byte.
    const std::string x = utf8ToCp1252(trim(a));
    const std::string y = utf8ToCp1252(trim(b));
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (foldCase(static_cast<uint8_t>(x[i])) != foldCase(static_cast<uint8_t>(y[i])))
            return false;
    return true;
}

IniDocument IniDocument::fromBytes(std::span<const uint8_t> cp1252)
{
    IniDocument doc;
    const std::string text = cp1252ToUtf8(cp1252);
    std::size_t start = 0;
    // Splits on LF and drops one CR before it. "a\n\n" gives "a" and "", not a third empty line,
    // because the loop stops once start reaches the end; empty input gives no lines.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        doc.lines_.push_back(std::move(line));
        start = end + 1;
    }
    return doc;
}

IniDocument IniDocument::fromBytes(std::string_view cp1252)
{
    return fromBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(cp1252.data()), cp1252.size()));
}

std::string IniDocument::toBytes() const
{
    // Every line, the last included, ends in CRLF, so a file without a final newline gains one
    // when saved.
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return utf8ToCp1252(text);
}

// Returns the first header matching the name; the range ends at the next header of any name or at
// the end of the lines. Later sections with the same name are not seen by reads or writes.
std::optional<IniDocument::Range> IniDocument::findSection(std::string_view section) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Parsed p = parseLine(lines_[i]);
        if (p.kind != LineKind::Section || !iniNamesEqual(p.name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines_.size() && parseLine(lines_[end]).kind != LineKind::Section)
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

// Returns the first matching key only; later duplicates in the range are shadowed.
std::optional<std::size_t> IniDocument::findKey(const Range& range, std::string_view key) const
{
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        const Parsed p = parseLine(lines_[i]);
        if (p.kind == LineKind::Key && iniNamesEqual(p.name, key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const
{
    const auto range = findSection(section);
    if (!range)
        return std::nullopt;
    const auto line = findKey(*range, key);
    if (!line)
        return std::nullopt;
    // readValue already cuts the value, so a longer stored value comes back cut to 255 characters.
    std::string text = readValue(parseLine(lines_[*line]).value);
    // A name stored in its marked form: the mark decoded from Windows-1252.
    if (text.starts_with(kMarkAsRead))
        return decodeStoredName(utf8ToCp1252(text));
    return text;
}

std::string IniDocument::readString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const
{
    auto v = value(section, key);
    return v ? std::move(*v) : std::string(defaultValue);
}

void IniDocument::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    // The key is trimmed, but the value is kept as given apart from line breaks, so leading or
    // trailing spaces are stored.
    const std::string line = withoutLineBreaks(trim(key)) + "=" + withoutLineBreaks(cutWrittenValue(value));
    const auto range = findSection(section);
    // A missing section is appended at the end of the document together with the key line.
    if (!range) {
        lines_.push_back("[" + withoutLineBreaks(trim(section)) + "]");
        lines_.push_back(line);
        return;
    }
    if (const auto at = findKey(*range, key)) {
        lines_[*at] = line;
        return;
    }
    // New keys go after the last non-blank line of the section, so for "[S]", "a=1", "", "[T]" the
    // line lands after "a=1" and the blank separator stays before "[T]".
    std::size_t insertAt = range->header + 1;
    for (std::size_t i = range->header + 1; i < range->end; ++i)
        if (!trim(lines_[i]).empty())
            insertAt = i + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), line);
}

bool IniDocument::deleteKey(std::string_view section, std::string_view key)
{
    const auto range = findSection(section);
    if (!range)
        return false;
    bool removed = false;
    // Walks backwards so erasing a line does not shift the indices still to visit; every duplicate
    // of the key in the first matching section is removed.
    for (std::size_t i = range->end; i-- > range->header + 1;) {
        const Parsed p = parseLine(lines_[i]);
        if (p.kind == LineKind::Key && iniNamesEqual(p.name, key)) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    return removed;
}

bool IniDocument::eraseSection(std::string_view section)
{
    bool removed = false;
    // Each pass erases only the first matching section, so looping removes every duplicate; each
    // erase shrinks lines_, so the loop ends.
    while (const auto range = findSection(section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
        removed = true;
    }
    return removed;
}

bool IniDocument::sectionExists(std::string_view section) const { return findSection(section).has_value(); }

bool IniDocument::valueExists(std::string_view section, std::string_view key) const
{
    return value(section, key).has_value();
}

// Duplicates differing only in case are dropped and the first spelling met is kept.
std::vector<std::string> IniDocument::sectionNames() const
{
    std::vector<std::string> names;
    for (const std::string& line : lines_) {
        const Parsed p = parseLine(line);
        if (p.kind != LineKind::Section)
            continue;
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || iniNamesEqual(n, p.name);
        if (!seen)
            names.emplace_back(p.name);
    }
    return names;
}

std::vector<std::string> IniDocument::keyNames(std::string_view section) const
{
    std::vector<std::string> names;
    const auto range = findSection(section);
    if (!range)
        return names;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        const Parsed p = parseLine(lines_[i]);
        if (p.kind != LineKind::Key)
            continue;
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || iniNamesEqual(n, p.name);
        if (!seen)
            names.emplace_back(p.name);
    }
    return names;
}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

int IniFile::load(IniDocument& document, std::uintmax_t maxBytes) const
{
    // Cleared first, so on any error the caller holds an empty document.
    document = IniDocument{};
    std::error_code ec;
    const auto status = std::filesystem::status(path_, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return errFileMissing;
    if (ec || status.type() != std::filesystem::file_type::regular)
        return errFileRead;
    const std::uintmax_t size = std::filesystem::file_size(path_, ec);
    if (ec)
        return errFileRead;
    // An oversized file is reported without being read.
    if (size > maxBytes)
        return errFileDamaged;
    std::ifstream in(path_, std::ios::binary);
    if (!in)
        return errFileRead;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return errFileRead;
    document = IniDocument::fromBytes(std::string_view(bytes));
    return errOk;
}

int IniFile::save(const IniDocument& document, int* systemError) const
{
    return writeFileAtomically(path_, document.toBytes(), systemError);
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    IniDocument doc;
    // The load result is ignored: on any failure doc is empty and the default comes back.
    load(doc);
    return doc.readString(section, key, defaultValue);
}

int IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) const
{
    IniDocument doc;
    // A missing file is not an error here; the write creates it with the section and key.
    if (const int loaded = load(doc); loaded == errFileRead || loaded == errFileDamaged)
        return loaded;
    doc.writeString(section, key, value);
    return save(doc);
}

std::string IniFile::readStringOrWriteDefault(std::string_view section, std::string_view key,
                                              std::string_view defaultValue) const
{
    IniDocument doc;
    const int loaded = load(doc);
    std::optional<std::string> v = doc.value(section, key);
    if (v && !v->empty())
        return std::move(*v);
    // An empty value with an empty default is already what a write-back would leave.
    if (loaded != errFileRead && loaded != errFileDamaged && !(v && defaultValue.empty())) {
        // Reached for a missing key, or for an empty stored value when the default is non-empty.
        doc.writeString(section, key, defaultValue);
        save(doc);
    }
    return std::string(defaultValue);
}

int IniFile::deleteKey(std::string_view section, std::string_view key) const
{
    IniDocument doc;
    const int loaded = load(doc);
    // A missing file counts as success, since there is nothing to delete.
    if (loaded != errOk)
        return loaded == errFileMissing ? errOk : loaded;
    // The file is rewritten only when a line was actually removed.
    return doc.deleteKey(section, key) ? save(doc) : errOk;
}

int IniFile::eraseSection(std::string_view section) const
{
    IniDocument doc;
    const int loaded = load(doc);
    if (loaded != errOk)
        return loaded == errFileMissing ? errOk : loaded;
    return doc.eraseSection(section) ? save(doc) : errOk;
}

} // namespace kel
