#pragma once
// The numbered text table of the main program and the language files that
// replace its built-in German texts.
//
// Text table (`LangText`): 10000 entries, the index is the text number, the
// text is UTF-8. It starts with the built-in texts; numbers without one are
// empty. The language list beside it: `LangCodes`[i - 1] is the lower-case
// code of language i (counted from 1), text 2000 + i its name, `LangCount`
// the number of languages, `LangIndex` the number of the language "de" (the
// language of the built-in texts and the fallback for any invalid number).
//
// Language file "<folder>Tremoda_<code>.lng": UTF-16. The first 16-bit unit is
// the byte-order mark and is always consumed: FE FF means big-endian, anything
// else little-endian (a file without a mark loses its first character). Lines
// end with CR LF. A header that holds "<application>Tremoda</application>"
// ends at the first line with "<n>" ... "</n>"; from that line on every line
// "<n>number</n> ... <t>text</t>" sets one entry (0..9999). A line holding
// "<block>" is joined with up to 20 following lines, up to the line holding
// "</block>"; from the second joined line on a CR LF follows each one, so a
// text may span lines. Bad lines are skipped one by one.
//
// Language list "<folder>Tremoda_Lng.lst": Windows-1252 text; the first line
// holds "Tremoda_LanguageList", each further line "number,name,code" with
// numbers counting up from 2001. A bad line ends the list: the entries
// accepted so far stay, but count and index keep their previous values.
//
// Nothing here reports to the user: a missing or unreadable file simply
// leaves the table as it was. No exception leaves these functions.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kel {

constexpr int kLangTextCount = 10000;   // text numbers 0..9999
constexpr int kLangCodeSlots = 51;      // 50 from a list file, plus an appended "de"
constexpr int kLangNameBase = 2000;     // the name of language i is text 2000 + i
constexpr int kLangListFirst = 2001;    // numbers of the list file: 2001..2050
constexpr int kLangListLast = 2050;

class TLangTable {
public:
    // A table holding the built-in texts and the built-in language list.
    TLangTable();

    // Empties every entry and the codes, then sets the built-in texts, the
    // built-in list of 12 languages, `LangCount` 12 and `LangIndex` 2.
    void LoadBuiltin();
    // Sets the built-in texts again (and those the program added), leaving
    // the language list, its codes and its names (2001..2050) as they are:
    // the texts of the built-in language, which has no file.
    void RestoreBuiltinTexts();

    // The text of a number; an empty text for numbers outside 0..9999.
    const std::string& text(int number) const;
    // Sets one entry (UTF-8); numbers outside 0..9999 are ignored.
    void setText(int number, std::string text);

    std::array<std::string, kLangCodeSlots> LangCodes;
    int LangCount = 0;
    int LangIndex = 0;

private:
    std::vector<std::string> LangText_;
};

// The program's one table, holding the built-in texts from its first use on.
TLangTable& langTable();

// The text of a number in the program's table (empty when it has none).
const std::string& LangText(int number);

// Reads the content of a language file into the table. Entries the file does
// not hold keep their value. Result: the number of the last entry stored, or
// -1 when none was (also when the header lacks the application line, in which
// case nothing changes).
int readLanguageFile(std::span<const uint8_t> bytes, TLangTable& table);
// Files beyond these are refused unread: a language file holds some
// thousand texts in UTF-16, the list fifty lines.
inline constexpr uint64_t LanguageFileMaxBytes = 16u << 20;
inline constexpr uint64_t LanguageListMaxBytes = 1u << 20;

// Reads the content of a language list file into the table. Result 0 when
// the list was read to its end, -1 when its first line is wrong (nothing
// changes) or a line was bad (see above). A code holding a path separator,
// ".." or a control character counts as a bad line, since it becomes part of
// a file name.
int readLanguageList(std::span<const uint8_t> bytes, TLangTable& table);

// The language module: finds the language folder, reads the list and loads
// the chosen language. Works on the table it is given (the program's table
// by default), so tests can use a table of their own.
class TLanguModul {
public:
    explicit TLanguModul(TLangTable& table = langTable());

    // LanguageFolder := programFolder + "Language/" when that folder exists,
    // else programFolder; then ReadLanguageList, then LoadLanguage with the
    // number chosenLanguage() gives (the settings' language, asked only after
    // the list has been read). programFolder ends with a separator.
    void DataModuleCreate(const std::string& programFolder,
                          const std::function<int()>& chosenLanguage);

    // The full name of the file of language index (1..LangCount; any other
    // index means LangIndex). When the exact name is missing but the folder
    // holds the name in another letter case, that name is given.
    std::string GetLanguageFileName(int index) const;

    // Loads the language file of index over the present texts; the result of
    // readLanguageFile, -1 when the file cannot be read. The built-in
    // language (LangIndex) without a file gets its built-in texts back
    // (RestoreBuiltinTexts, result 0).
    int LoadLanguage(int index);

    // Reads LanguageFolder + "Tremoda_Lng.lst"; -1 and no change when it is
    // missing, else the result of readLanguageList.
    int ReadLanguageList();

    std::string LanguageFolder; // with a trailing separator

private:
    TLangTable& table_;
};

} // namespace kel
