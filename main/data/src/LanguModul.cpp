#include "tddata/LanguModul.h"

#include "tddata/BuiltinTexts.h"
#include "support/FileBytes.h"
#include "TextScan.h"

#include "support/Cp1252.h"

#include <string_view>

namespace kel {

namespace {

// Built-in language list: codes of languages 1..12; their names are the
// built-in texts 2001..2012.
constexpr const char* kBuiltinCodes[] = {"da", "de", "en", "fr", "nl", "it",
                                         "pt", "sv", "cs", "es", "fi", "gr"};
constexpr int kBuiltinLangIndex = 2;
constexpr int kMaxBlockLines = 20;
constexpr std::size_t kMaxListLineLength = 200;

constexpr char16_t kCR = 0x0D;
constexpr char16_t kLF = 0x0A;

const std::string kEmpty;

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A surrogate without its partner cannot be stored in UTF-8; it becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

// Splits the 16-bit units of a language file into lines: CR LF ends a line
// and is dropped; a CR followed by any other unit stays in the line together
// with that unit; a CR as the very last unit is dropped; LF alone is text.
std::vector<std::u16string> splitUtf16Lines(std::span<const uint8_t> bytes)
{
    std::vector<std::u16string> lines;
    if (bytes.size() < 2)
        return lines;
    const bool bigEndian = bytes[0] == 0xFE && bytes[1] == 0xFF;
    const std::size_t units = bytes.size() / 2; // a trailing odd byte is ignored
    auto unitAt = [&](std::size_t i) -> char16_t {
        const uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
        return bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a);
    };
    std::u16string line;
    bool pending = false;
    for (std::size_t i = 1; i < units; ++i) { // unit 0 is the byte-order mark
        const char16_t c = unitAt(i);
        pending = true;
        if (c != kCR) {
            line += c;
            continue;
        }
        if (i + 1 >= units)
            break; // a final CR is dropped
        const char16_t next = unitAt(++i);
        if (next == kLF) {
            lines.push_back(std::move(line));
            line.clear();
            pending = false;
        } else {
            line += c;
            line += next;
        }
    }
    if (pending)
        lines.push_back(std::move(line));
    return lines;
}

// Text between the first open tag and the first close tag after it; false
// when either is missing or the close tag does not follow the open tag.
template <typename View>
bool tagContent(View line, View open, View close, View& content)
{
    const std::size_t a = line.find(open);
    const std::size_t b = line.find(close);
    if (a == View::npos || b == View::npos || b < a + open.size())
        return false;
    content = line.substr(a + open.size(), b - a - open.size());
    return true;
}

bool hasTaggedNumber(std::u16string_view line)
{
    std::u16string_view content;
    return tagContent<std::u16string_view>(line, u"<n>", u"</n>", content);
}

// Stores the entry of one (joined) line; false when the line is no entry.
bool storeEntry(std::u16string_view line, TLangTable& table, int& number)
{
    std::u16string_view numberText, text;
    int n = 0;
    if (!tagContent<std::u16string_view>(line, u"<n>", u"</n>", numberText) ||
        !parseDecimal(numberText, n) || n < 0 || n >= kLangTextCount)
        return false;
    if (!tagContent<std::u16string_view>(line, u"<t>", u"</t>", text))
        return false;
    table.setText(n, utf16ToUtf8(text));
    number = n;
    return true;
}

std::string trimmed(std::string_view s)
{
    return std::string(trimmedView(s));
}

// Splits a list line at commas; commas inside double or single quotes do
// not split, empty pieces are dropped.
std::vector<std::string> splitListLine(std::string_view line)
{
    std::vector<std::string> pieces;
    std::string piece;
    char quote = 0;
    for (const char c : line) {
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            piece += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            piece += c;
        } else if (c == ',') {
            if (!piece.empty())
                pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty())
        pieces.push_back(std::move(piece));
    return pieces;
}

// A piece that begins with a double quote loses its quotes; a doubled quote
// inside stands for one, and whatever follows the closing quote is dropped.
std::string unquoted(const std::string& piece)
{
    if (piece.empty() || piece[0] != '"')
        return piece;
    std::string out;
    for (std::size_t i = 1; i < piece.size(); ++i) {
        if (piece[i] == '"') {
            if (i + 1 < piece.size() && piece[i + 1] == '"') {
                out += '"';
                ++i;
                continue;
            }
            break;
        }
        out += piece[i];
    }
    return out;
}

std::string asciiLower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The code becomes part of a file name, so it must be a bare name part.
bool isSafeCode(const std::string& code)
{
    if (code.find("..") != std::string::npos)
        return false;
    for (const char c : code) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return true;
}

// Lines of an 8-bit text file: LF or CR LF end a line.
std::vector<std::string> splitTextLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = next;
    }
    return lines;
}

} // namespace

TLangTable::TLangTable()
    : LangText_(kLangTextCount)
{
    LoadBuiltin();
}

void TLangTable::LoadBuiltin()
{
    for (auto& t : LangText_)
        t.clear();
    for (auto& c : LangCodes)
        c.clear();
    for (const auto& t : builtinTexts())
        LangText_[t.Number] = t.Text;
    for (const auto& t : addedTexts())
        LangText_[t.Number] = t.Text;
    int i = 0;
    for (const char* code : kBuiltinCodes)
        LangCodes[i++] = code;
    LangCount = i;
    LangIndex = kBuiltinLangIndex;
}

void TLangTable::RestoreBuiltinTexts()
{
    const auto isLanguageName = [](int number) {
        return number > kLangNameBase && number <= kLangNameBase + kLangCodeSlots;
    };
    for (const auto& texts : {builtinTexts(), addedTexts()})
        for (const auto& t : texts)
            if (!isLanguageName(t.Number))
                LangText_[t.Number] = t.Text;
}

const std::string& TLangTable::text(int number) const
{
    if (number < 0 || number >= kLangTextCount)
        return kEmpty;
    return LangText_[number];
}

void TLangTable::setText(int number, std::string text)
{
    if (number >= 0 && number < kLangTextCount)
        LangText_[number] = std::move(text);
}

TLangTable& langTable()
{
    static TLangTable table;
    return table;
}

const std::string& LangText(int number)
{
    return langTable().text(number);
}

int readLanguageFile(std::span<const uint8_t> bytes, TLangTable& table)
{
    const std::vector<std::u16string> lines = splitUtf16Lines(bytes);

    std::size_t i = 0;
    bool application = false;
    while (i < lines.size() && !hasTaggedNumber(lines[i])) {
        if (lines[i].find(u"<application>Tremoda</application>") != std::u16string::npos)
            application = true;
        ++i;
    }
    if (!application)
        return -1;

    int result = -1;
    for (; i < lines.size(); ++i) {
        std::u16string joined = lines[i];
        if (joined.find(u"<block>") != std::u16string::npos) {
            for (int appended = 1; appended <= kMaxBlockLines && i + 1 < lines.size(); ++appended) {
                const std::u16string& next = lines[++i];
                joined += next;
                if (next.find(u"</block>") != std::u16string::npos)
                    break;
                if (appended >= 2)
                    joined += u"\r\n";
            }
        }
        storeEntry(joined, table, result);
    }
    return result;
}

int readLanguageList(std::span<const uint8_t> bytes, TLangTable& table)
{
    const std::vector<std::string> lines = splitTextLines(cp1252ToUtf8(bytes));
    if (!lines.empty() && lines[0].find("Tremoda_LanguageList") == std::string::npos)
        return -1;

    int accepted = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (trimmed(line).empty())
            continue;
        // The limit counts characters of the 8-bit line, not UTF-8 bytes.
        if (utf8ToCp1252(line).size() > kMaxListLineLength)
            return -1;
        const std::vector<std::string> pieces = splitListLine(line);
        if (pieces.size() != 3)
            return -1;
        const std::string numberText = unquoted(pieces[0]);
        const std::string name = unquoted(pieces[1]);
        const std::string code = unquoted(pieces[2]);
        int number = 0;
        if (!parseDecimal(std::string_view(numberText), number) || number < kLangListFirst ||
            number > kLangListLast || number != kLangListFirst + accepted)
            return -1;
        if (trimmed(name).empty() || trimmed(code).empty() || !isSafeCode(code))
            return -1;
        table.setText(number, name);
        table.LangCodes[number - kLangListFirst] = asciiLower(code);
        ++accepted;
    }

    table.LangCount = accepted;
    table.LangIndex = 0;
    for (int k = 0; k < accepted; ++k) {
        if (table.LangCodes[k] == "de") {
            table.LangIndex = k + 1;
            break;
        }
    }
    if (table.LangIndex == 0) {
        table.LangCodes[accepted] = "de";
        table.setText(kLangNameBase + accepted + 1, "Deutsch");
        table.LangCount = accepted + 1;
        table.LangIndex = accepted + 1;
    }
    return 0;
}

TLanguModul::TLanguModul(TLangTable& table)
    : table_(table)
{
}

void TLanguModul::DataModuleCreate(const std::string& programFolder,
                                   const std::function<int()>& chosenLanguage)
{
    const std::string languageFolder = programFolder + "Language/";
    LanguageFolder = isFolder(languageFolder) ? languageFolder : programFolder;
    ReadLanguageList();
    LoadLanguage(chosenLanguage ? chosenLanguage() : table_.LangIndex);
}

std::string TLanguModul::GetLanguageFileName(int index) const
{
    if (index < 1 || index > table_.LangCount)
        index = table_.LangIndex;
    if (index < 1 || index > kLangCodeSlots)
        return std::string();
    const std::string name = "Tremoda_" + table_.LangCodes[index - 1] + ".lng";
    return findCaseInsensitive(LanguageFolder, name);
}

int TLanguModul::LoadLanguage(int index)
{
    // A file far beyond any language's size is no language file: it is not
    // read, and the table keeps what it has, as for a damaged one.
    bool tooLarge = false;
    const std::optional<std::vector<uint8_t>> bytes =
        readFileBytes(GetLanguageFileName(index), LanguageFileMaxBytes, tooLarge);
    if (tooLarge)
        return -1;
    if (!bytes) {
        // The built-in language needs no file: choosing it during the run
        // brings its own texts back rather than keeping another's.
        const bool builtIn = index < 1 || index > table_.LangCount || index == table_.LangIndex;
        if (builtIn) {
            table_.RestoreBuiltinTexts();
            return 0;
        }
        return -1;
    }
    return readLanguageFile(*bytes, table_);
}

int TLanguModul::ReadLanguageList()
{
    bool tooLarge = false;
    const std::optional<std::vector<uint8_t>> bytes =
        readFileBytes(findCaseInsensitive(LanguageFolder, "Tremoda_Lng.lst"), LanguageListMaxBytes, tooLarge);
    if (!bytes)
        return -1;
    return readLanguageList(*bytes, table_);
}

} // namespace kel
