#pragma once
// Ini-format text files: the settings file, projects and templates.
//
// Format: lines "[Section]" and "Key=Value"; every other line (comments
// starting with ";", blank lines, text without "=") is kept as it is on
// every rewrite, and so are the order of sections and keys and the keys
// nobody asks for. Lines before the first section belong to no section.
//
// Reading follows the private-profile rules the files were made with:
//  - section and key names compare case-insensitively (Windows-1252 letters,
//    umlauts included) and are trimmed of blanks;
//  - the first section of a name and its first key of a name count;
//  - a value is trimmed of blanks and tabs, then one pair of enclosing double
//    or single quotes ('"x"' -> 'x') is removed; there are no escapes;
//  - a value is at most 255 characters: longer ones read cut to 255 (a name
//    in the marked form below counts the characters of the name, so a
//    name of 255 characters of any script comes back whole).
// Writing replaces the key's line with "Key=Value" (the key spelled as
// given), or adds it after the last non-blank line of its section, or adds
// the section at the end. Values are written as given (no quotes added), cut
// to 255 characters; a CR or LF inside a key or value is written as a blank so
// that a value can never start a line of its own.
//
// On disk the text is Windows-1252 (a character outside it is written "?")
// with CR LF line ends; LF alone is read too. Inside, all text is UTF-8.
// Paths and file names are the exception: written through iniPathValue they
// keep every character (the stored-name form of Cp1252.h, marked UTF-8 when
// Windows-1252 lacks one), and every value read in that form comes back as
// the name it was.
// Files are rewritten whole through writeFileAtomically.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

constexpr std::size_t kIniMaxValueChars = 255;
// Far above any ini file the programs write or read (a few kilobytes).
constexpr std::uintmax_t kIniFileMaxBytes = 1u << 20;

// The first maxChars characters (code points) of UTF-8 text.
std::string_view cutToChars(std::string_view utf8, std::size_t maxChars);

// The value text that stores a path or file name losslessly (see above):
// the name itself when Windows-1252 holds it, else its marked form, of at
// most maxChars characters of the name. Quote it as any value.
std::string iniPathValue(std::string_view path, std::size_t maxChars = kIniMaxValueChars);

// True when two section or key names are equal ignoring case and the
// surrounding blanks.
bool iniNamesEqual(std::string_view a, std::string_view b);

// The text of one ini file in memory. Plain value type; no I/O.
class IniDocument {
public:
    IniDocument() = default;
    static IniDocument fromBytes(std::span<const uint8_t> cp1252);
    static IniDocument fromBytes(std::string_view cp1252);
    // Windows-1252 bytes, every line ended by CR LF.
    std::string toBytes() const;

    // The value as read (trimmed, unquoted, at most 255 characters), or
    // nothing when the section or the key is missing. An empty value is "".
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key's lines from the section; false when there were none.
    bool deleteKey(std::string_view section, std::string_view key);
    // Removes every section of the name with all its lines; false when none.
    bool eraseSection(std::string_view section);

    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;
    // Names as spelled in the file, in file order, each name once.
    std::vector<std::string> sectionNames() const;
    std::vector<std::string> keyNames(std::string_view section) const;

    const std::vector<std::string>& lines() const { return lines_; }

private:
    struct Range {
        std::size_t header; // index of the "[...]" line
        std::size_t end;    // one past the section's last line
    };
    std::optional<Range> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(const Range& range, std::string_view key) const;

    std::vector<std::string> lines_; // UTF-8, without line ends
};

// One ini file on disk, used the private-profile way: every read loads the
// file anew, every write loads it, changes one value and rewrites it at once
// (atomically). A missing file reads as empty; the first write creates it.
//
// Every file is refused unread beyond kIniFileMaxBytes, as a damaged one:
// settings, projects, templates and the program's records are a few
// kilobytes, and a file of hundreds of megabytes in their place must cost
// neither the start-up's time nor its memory.
//
// Results (kel::TErrorCode) of the calls that return int: errOk; errFileRead
// when an existing file cannot be read, errFileDamaged when it is beyond
// the bound (a write then leaves it untouched rather than replacing what it
// could not read); errFileMissing from load when there is no file;
// errFileWrite when the rewrite fails.
class IniFile {
public:
    explicit IniFile(std::filesystem::path path);
    const std::filesystem::path& path() const { return path_; }

    // A file larger than maxBytes is not read and gives errFileDamaged.
    int load(IniDocument& document, std::uintmax_t maxBytes = kIniFileMaxBytes) const;
    // systemError as writeFileAtomically gives it.
    int save(const IniDocument& document, int* systemError = nullptr) const;

    std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    int writeString(std::string_view section, std::string_view key, std::string_view value) const;
    // The settings rule: when the key is missing or its value is empty, the
    // default is written under the key at once (a failed write is ignored)
    // and returned; otherwise the value.
    std::string readStringOrWriteDefault(std::string_view section, std::string_view key,
                                         std::string_view defaultValue) const;
    int deleteKey(std::string_view section, std::string_view key) const;
    int eraseSection(std::string_view section) const;

private:
    std::filesystem::path path_;
};

} // namespace kel
