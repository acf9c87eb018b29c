/*
 * Exercises the two readers of language data and the module that finds their files.
 * readLanguageFile takes UTF-16 bytes, picks the byte order from a leading mark and needs a header
 * line naming the application before the first entry. It stores numbered texts as UTF-8 and, in
 * every case here, returns the last number stored, or -1 when the header is not found.
 * readLanguageList takes an 8-bit comma-separated list and fills the language codes and the names
 * numbered from 2001. TLanguModul locates the language folder at start-up, reads the list, then
 * asks for the chosen language and loads its file.
 */
#include "tddata/LanguModul.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Bom { LittleEndian, BigEndian, None };

// Encodes UTF-16 units by hand, so the reader is checked against bytes the
// test lays out itself rather than against a second codec.
std::vector<uint8_t> utf16File(const std::u16string& text, Bom bom)
{
    std::vector<uint8_t> out;
    // Units follow the order of the requested mark; Bom::None writes no mark and lays the units
    // out low byte first.
    const bool big = bom == Bom::BigEndian;
    if (bom == Bom::LittleEndian)
        out = {0xFF, 0xFE};
    else if (bom == Bom::BigEndian)
        out = {0xFE, 0xFF};
    // Each char16_t unit is written as it stands, so a character above 16 bits in the source
    // string arrives as its two surrogate units.
    for (const char16_t u : text) {
        const auto hi = static_cast<uint8_t>(u >> 8), lo = static_cast<uint8_t>(u & 0xFF);
        if (big) {
            out.push_back(hi);
            out.push_back(lo);
        } else {
            out.push_back(lo);
            out.push_back(hi);
        }
    }
    return out;
}

// The reader needs this application line before the first numbered entry; its CR LF line ends also
// exercise the line splitting.
const std::u16string kHeader = u"<?xml version=\"1.0\"?>\r\n<application>Tremoda</application>\r\n";

// result is what readLanguageFile returns; texts lists numbers checked afterwards, where an
// expected built-in German text shows that the entry was not taken.
struct FileCase {
    const char* name;
    std::u16string content;
    Bom bom;
    int result;
    std::map<int, std::string> texts; // expected entries afterwards
};

// Rejected entries keep their built-in text: a number must be digits from 0 to 9999, with leading
// zeros and leading blanks allowed but trailing blanks not, and outside a block the <t> tag must
// close on its line. Text outside the tags is dropped. An unpaired surrogate becomes U+FFFD, and a
// surrogate pair becomes one four-byte UTF-8 character. Between <block> and </block> a text may
// span lines and keeps its inner CR LF.
const FileCase kFileCases[] = {
    {"little endian", kHeader + u"<n>0110</n><t>Bitte neu starten</t>\r\n<n>112</n><t>Error</t>\r\n",
     Bom::LittleEndian, 112, {{110, "Bitte neu starten"}, {112, "Error"}, {111, "Warnung"}}},
    {"big endian", kHeader + u"<n>0110</n><t>Bitte neu starten</t>\r\n<n>112</n><t>Error</t>\r\n",
     Bom::BigEndian, 112, {{110, "Bitte neu starten"}, {112, "Error"}}},
    // Without a mark the first unit is taken for one, so "<" of the
    // application line is lost and the header is not recognised.
    {"no mark loses the first character",
     u"<application>Tremoda</application>\r\n<n>112</n><t>Error</t>\r\n", Bom::None, -1,
     {{112, "Fehler"}}},
    {"no mark, first line expendable", u"#\r\n<application>Tremoda</application>\r\n<n>112</n><t>Error</t>",
     Bom::None, 112, {{112, "Error"}}},
    {"header lacks the application line", u"<application>Other</application>\r\n<n>112</n><t>Error</t>\r\n",
     Bom::LittleEndian, -1, {{112, "Fehler"}}},
    {"application line after the first entry does not count",
     u"<n>112</n><t>Error</t>\r\n<application>Tremoda</application>\r\n", Bom::LittleEndian, -1,
     {{112, "Fehler"}}},
    {"one entry without a final line break", kHeader + u"<n>112</n><t>Error</t>", Bom::LittleEndian, 112,
     {{112, "Error"}}},
    {"bad numbers are skipped",
     kHeader + u"<n>10000</n><t>too big</t>\r\n<n>abc</n><t>letters</t>\r\n<n>-1</n><t>negative</t>\r\n"
               u"<n>  7</n><t>leading blanks</t>\r\n<n>8 </n><t>trailing blank</t>\r\n"
               u"</n>9<n><t>tags reversed</t>\r\n<n>11</n><t>no end tag\r\n<n></n><t>empty</t>\r\n",
     Bom::LittleEndian, 7,
     {{7, "leading blanks"}, {8, "Projekt-Daten auswerten"}, {9, "Datenblock"}, {11, "Datenblock laden"}}},
    {"empty text and text outside tags",
     kHeader + u"[Kat] <new/> <n>112</n> x <t></t> y\r\n", Bom::LittleEndian, 112, {{112, ""}}},
    {"block entry over four lines",
     kHeader + u"<n>1</n><t>Datei</t>\r\n<block>\r\n<n>105</n>\r\n<t>erste Zeile\r\nzweite Zeile</t>\r\n</block>\r\n"
               u"<n>106</n><t>after</t>\r\n",
     Bom::LittleEndian, 106, {{105, "erste Zeile\r\nzweite Zeile"}, {106, "after"}}},
    {"block without end stops after 20 lines",
     kHeader + u"<n>1</n><t>x</t>\r\n<block><n>105</n><t>a\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n"
               u"11\r\n12\r\n13\r\n14\r\n15\r\n16\r\n17\r\n18\r\n19\r\n20</t>\r\n<n>106</n><t>next</t>\r\n",
     Bom::LittleEndian, 106,
     {{105, "a12\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n15\r\n16\r\n17\r\n18\r\n19\r\n20"},
      {106, "next"}}},
    {"lone CR and LF stay in the text", kHeader + u"<n>112</n><t>a\rb\nc</t>\r", Bom::LittleEndian, 112,
     {{112, "a\rb\nc"}}},
    {"umlaut and a character beyond 16 bits",
     kHeader + u"<n>112</n><t>F\u00e4hler \U0001D11E</t>\r\n", Bom::BigEndian, 112,
     {{112, "F\xC3\xA4hler \xF0\x9D\x84\x9E"}}},
    {"lone surrogate", kHeader + u"<n>112</n><t>a\xD800z</t>\r\n", Bom::LittleEndian, 112,
     {{112, "a\xEF\xBF\xBDz"}}},
};

TEST(LanguageFile, ReadsEntriesInBothByteOrders)
{
    // A fresh table for each case, so a text stored by one case can never satisfy another case's
    // expectation of a built-in text.
    for (const auto& c : kFileCases) {
        SCOPED_TRACE(c.name);
        kel::TLangTable table;
        const std::vector<uint8_t> bytes = utf16File(c.content, c.bom);
        EXPECT_EQ(kel::readLanguageFile(bytes, table), c.result);
        for (const auto& [number, text] : c.texts)
            EXPECT_EQ(table.text(number), text) << number;
    }
}

TEST(LanguageFile, TrailingOddByteAndTinyFilesAreHarmless)
{
    kel::TLangTable table;
    std::vector<uint8_t> bytes = utf16File(kHeader + u"<n>112</n><t>Error</t>", Bom::LittleEndian);
    // A trailing odd byte cannot form a whole unit and is dropped without disturbing the entry
    // before it.
    bytes.push_back('<');
    EXPECT_EQ(kel::readLanguageFile(bytes, table), 112);
    EXPECT_EQ(table.text(112), "Error");

    // Files of zero to three bytes (empty, half a mark, a bare mark, a mark plus one byte) hold no
    // complete header, so they return -1 and leave the built-in text in place.
    for (const std::vector<uint8_t>& tiny : {std::vector<uint8_t>{}, {0xFF}, {0xFF, 0xFE}, {0xFE, 0xFF, 0x00}}) {
        kel::TLangTable t;
        EXPECT_EQ(kel::readLanguageFile(tiny, t), -1);
        EXPECT_EQ(t.text(112), "Fehler");
    }
}

// result is what readLanguageList returns, 0 when the list was taken and -1 when it stopped;
// count, index and codes describe the language list afterwards, and names are texts numbered from
// 2001.
struct ListCase {
    const char* name;
    std::string content; // Windows-1252 bytes
    int result;
    int count;
    int index;
    std::vector<std::string> codes;          // expected LangCodes[0..]
    std::map<int, std::string> names;         // expected texts 2001..
};

// Numbers must run on from 2001 without a gap. On -1, LangCount and LangIndex go back to 12 and 2,
// but codes and names written before the bad line stay: in the first case codes[0] became de.
// Codes are lowercased, and double quotes around a piece are removed, with doubled quotes inside
// them reading as one. If no code is exactly de, German is appended and chosen. A line of 5 + 192
// + 3 = 200 characters is read, one of 201 ends the list, and so do a blank code and a code
// containing a path.
const ListCase kListCases[] = {
    {"stops at a number out of turn", "Tremoda_LanguageList\r\n2001,Deutsch,\"DE\"\r\n2003,English,en\r\n", -1, 12, 2,
     {"de", "de", "en"}, {{2001, "Deutsch"}, {2003, "English"}}},
    {"no de appends it", "Tremoda_LanguageList\r\n2001,English,\"en\"\r\n2002,Fran\xE7" "ais,fr\r\n", 0, 3, 3,
     {"en", "fr", "de"}, {{2001, "English"}, {2002, "Fran\xC3\xA7" "ais"}, {2003, "Deutsch"}}},
    {"empty file is an empty list", "", 0, 1, 1, {"de"}, {{2001, "Deutsch"}}},
    {"wrong first line changes nothing", "LanguageList\r\n2001,English,en\r\n", -1, 12, 2, {"da", "de"},
     {{2001, "Dansk"}}},
    {"de found in the list, blank lines skipped",
     "# Tremoda_LanguageList v2\n\n2001,English,EN\n   \n2002,Deutsch,de\n2003,Svenska,sv\n", 0, 3, 2,
     {"en", "de", "sv"}, {{2002, "Deutsch"}}},
    {"quoted pieces keep commas and doubled quotes",
     "Tremoda_LanguageList\r\n2001,\"Deutsch, \"\"neu\"\"\",de\r\n\"2002\",'Eng,lish',en\r\n", 0, 2, 1,
     {"de", "en"}, {{2001, "Deutsch, \"neu\""}, {2002, "'Eng,lish'"}}},
    {"pieces keep their blanks", "Tremoda_LanguageList\r\n 2001, Deutsch , de\r\n", 0, 2, 2, {" de", "de"},
     {{2001, " Deutsch "}, {2002, "Deutsch"}}},
    {"empty pieces are dropped", "Tremoda_LanguageList\r\n2001,,Deutsch,,de,\r\n", 0, 1, 1, {"de"},
     {{2001, "Deutsch"}}},
    {"two pieces end the list", "Tremoda_LanguageList\r\n2001,Deutsch,de\r\n2002,English\r\n", -1, 12, 2,
     {"de", "de"}, {{2001, "Deutsch"}, {2002, "Deutsch"}}},
    {"blank code ends the list", "Tremoda_LanguageList\r\n2001,Deutsch,\" \"\r\n", -1, 12, 2, {"da"}, {}},
    {"line above 200 characters ends the list",
     "Tremoda_LanguageList\r\n2001,English,en\r\n2002," + std::string(193, 'x') + ",fr\r\n", -1, 12, 2,
     {"en", "de"}, {{2001, "English"}, {2002, "Deutsch"}}},
    {"line of exactly 200 characters is read",
     "Tremoda_LanguageList\r\n2001,Deutsch,de\r\n2002," + std::string(192, 'x') + ",fr\r\n", 0, 2, 1,
     {"de", "fr"}, {{2002, std::string(192, 'x')}}},
    {"a code that would leave the folder ends the list",
     "Tremoda_LanguageList\r\n2001,Deutsch,de\r\n2002,Evil,../../x\r\n", -1, 12, 2, {"de", "de"}, {}},
};

TEST(LanguageList, ReadsAndStopsAtBadLines)
{
    for (const auto& c : kListCases) {
        SCOPED_TRACE(c.name);
        kel::TLangTable table;
        // The raw bytes go through unchanged, so the \xE7 in a name checks the conversion from
        // Windows-1252 to UTF-8.
        const std::vector<uint8_t> bytes(c.content.begin(), c.content.end());
        EXPECT_EQ(kel::readLanguageList(bytes, table), c.result);
        EXPECT_EQ(table.LangCount, c.count);
        EXPECT_EQ(table.LangIndex, c.index);
        for (std::size_t i = 0; i < c.codes.size(); ++i)
            EXPECT_EQ(table.LangCodes[i], c.codes[i]) << i;
        for (const auto& [number, text] : c.names)
            EXPECT_EQ(table.text(number), text) << number;
    }
}

TEST(LanguageList, FiftyEntriesAndAnAppendedGerman)
{
    std::string content = "Tremoda_LanguageList\r\n";
    // Fifty lines numbered 2001 to 2050 hold no de code, so German is appended as entry 51 under
    // number 2051.
    for (int i = 0; i < 50; ++i)
        content += std::to_string(2001 + i) + ",L" + std::to_string(i) + ",c" + std::to_string(i) + "\r\n";
    kel::TLangTable table;
    EXPECT_EQ(kel::readLanguageList(std::vector<uint8_t>(content.begin(), content.end()), table), 0);
    EXPECT_EQ(table.LangCount, 51);
    EXPECT_EQ(table.LangIndex, 51);
    EXPECT_EQ(table.LangCodes[50], "de");
    EXPECT_EQ(table.text(2051), "Deutsch");

    // A 51st line would need number 2051, which the list may not hold.
    content += "2051,Zu viel,zz\r\n";
    kel::TLangTable other;
    // The refused list also resets LangCount to the built-in 12.
    EXPECT_EQ(kel::readLanguageList(std::vector<uint8_t>(content.begin(), content.end()), other), -1);
    EXPECT_EQ(other.LangCount, 12);
}

class LanguModulFolder : public ::testing::Test {
protected:
    // Each test gets its own directory: mkdtemp replaces the XXXXXX of the pattern in place.
    // program_ is that directory with a trailing slash, the form that DataModuleCreate takes and
    // LanguageFolder reports.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "langXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        program_ = root_.string() + "/";
    }
    void TearDown() override
    {
        std::error_code ec;
        // Removes the directory with all written files; the error code swallows failures so that
        // teardown never throws.
        fs::remove_all(root_, ec);
    }
    static void write(const fs::path& path, const std::vector<uint8_t>& bytes)
    {
        // Missing parent folders are created first, so tests can write straight into a Language
        // subfolder.
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

    fs::path root_;
    std::string program_;
};

// DataModuleCreate finds the Language subfolder, reads the list file and only then calls back for
// the saved choice. Returning 2 picks the second list entry, en, whose file replaces text 112
// while 111 keeps its built-in text.
TEST_F(LanguModulFolder, StartUpReadsListThenChosenLanguage)
{
    write(root_ / "Language" / "Tremoda_Lng.lst", bytesOf("Tremoda_LanguageList\r\n2001,Deutsch,de\r\n2002,English,en\r\n"));
    write(root_ / "Language" / "Tremoda_en.lng", utf16File(kHeader + u"<n>112</n><t>Error</t>\r\n", Bom::LittleEndian));

    kel::TLangTable table;
    kel::TLanguModul modul(table);
    int codesSeen = 0;
    modul.DataModuleCreate(program_, [&] {
        codesSeen = table.LangCount; // the list must be read before the setting is asked
        return 2;
    });
    EXPECT_EQ(modul.LanguageFolder, program_ + "Language/");
    EXPECT_EQ(codesSeen, 2);
    EXPECT_EQ(table.text(112), "Error");
    EXPECT_EQ(table.text(111), "Warnung");
}

// Without a Language subfolder the folder falls back to the program path itself. No list or
// language file exists there, so both readers return -1 and the table keeps its built-in state.
TEST_F(LanguModulFolder, WithoutLanguageFolderEverythingStaysBuiltIn)
{
    kel::TLangTable table;
    kel::TLanguModul modul(table);
    modul.DataModuleCreate(program_, [] { return 3; });
    EXPECT_EQ(modul.LanguageFolder, program_);
    EXPECT_EQ(table.LangCount, 12);
    EXPECT_EQ(table.text(112), "Fehler");
    EXPECT_EQ(modul.ReadLanguageList(), -1);
    EXPECT_EQ(modul.LoadLanguage(3), -1);
}

TEST_F(LanguModulFolder, FileNamesFallBackToGermanAndIgnoreLetterCase)
{
    kel::TLangTable table;
    kel::TLanguModul modul(table);
    modul.LanguageFolder = program_;
    const std::string german = program_ + "Tremoda_de.lng";
    // Names are built from the built-in codes: 3 is en, and 0, 13 and -5, outside 1 to 12, all
    // give the German file name.
    EXPECT_EQ(modul.GetLanguageFileName(0), german);
    EXPECT_EQ(modul.GetLanguageFileName(13), german);
    EXPECT_EQ(modul.GetLanguageFileName(-5), german);
    EXPECT_EQ(modul.GetLanguageFileName(3), program_ + "Tremoda_en.lng");

    // A file copied from a Windows installation with other letter case.
    write(root_ / "TREMODA_EN.LNG", utf16File(kHeader + u"<n>112</n><t>Error</t>\r\n", Bom::BigEndian));
    // Once a file whose name differs only in letter case exists, its real name is returned, and
    // that file is the one loaded.
    EXPECT_EQ(modul.GetLanguageFileName(3), program_ + "TREMODA_EN.LNG");
    EXPECT_EQ(modul.LoadLanguage(3), 112);
    EXPECT_EQ(table.text(112), "Error");
}

} // namespace
