/*
 * Tests the utility helpers. They assemble error-box text from a result code and the current text
 * table and show it through the main services. They format numbers in the general format, parse
 * float and integer input fields, filter keys, check file names and rounding limits, add a
 * trailing separator, build dialog filters, give the reason for a failed write and substitute
 * placeholders. Most tests run a table of cases under SCOPED_TRACE so a failure names its input.
 * The file tests create real files in the temp folder and remove them at the end.
 */
#include "tddata/MainServices.h"
#include "tddata/Utility.h"

#include "support/ErrorCode.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <cerrno>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The message is the title, then two spaces and the code's text in parentheses when that text is
// not empty, then CRLF and the detail when the detail is not empty. The sign of the code is
// ignored, so 3 and -3 match. Codes 0, ±21, INT_MIN and INT_MAX add no parentheses.
struct BoxCase {
    int code;
    const char* detail;
    const char* expected;
};

// Expected messages assembled by hand from the result-code texts of the
// product's text list (703 "Fehler bei Datei-Schreiben", 715 "(Fehler -15)").
const BoxCase kBoxCases[] = {
    {-3, "D", "T  (Fehler bei Datei-Schreiben)\r\nD"},
    {-3, "", "T  (Fehler bei Datei-Schreiben)"},
    {3, "", "T  (Fehler bei Datei-Schreiben)"},
    {0, "D", "T\r\nD"},
    {0, "", "T"},
    {-21, "D", "T\r\nD"},
    {21, "", "T"},
    {INT_MIN, "", "T"},
    {INT_MAX, "", "T"},
    {-1, "", "T  ((Fehler -1))"},
    {15, "", "T  ((Fehler -15))"},
    {-15, "", "T  ((Fehler -15))"},
    {-16, "/tmp/WorkTemp", "T  ((Fehler -16))\r\n/tmp/WorkTemp"},
    {-20, "", "T  ((Fehler -20))"},
    {-8, "", "T  (Bediener-Abbruch)"},
    {-14, "", "T  (Keine g\xC3\xBCltigen Daten verf\xC3\xBCgbar)"},
};

TEST(ErrorBox, MessageTable)
{
    // A default-constructed table holds the built-in German texts that the expected strings were
    // typed from.
    const kel::TLangTable texts;
    for (const auto& c : kBoxCases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(kel::errorBoxMessage("T", c.code, c.detail, texts), c.expected);
    }
}

TEST(ErrorBox, ShowsAnErrorBoxWithOkOnlyAndUsesTheCurrentTexts)
{
    kel::TLangTable texts;
    texts.setText(703, "File write error");
    kel::TFakeMainServices main;
    main.answers = {kel::mrCancel}; // the answer is not used
    const kel::TUtility utility(texts, &main);
    // Text 703 was replaced above, so the English reason proves the box reads the table given to
    // this TUtility. The box must be an error kind with OK only.
    utility.ShowErrorMsg("Saving failed", kel::errFileWrite, "a.mfl");
    ASSERT_EQ(main.messages.size(), 1u);
    EXPECT_EQ(main.messages[0].text, "Saving failed  (File write error)\r\na.mfl");
    EXPECT_EQ(main.messages[0].kind, kel::mkError);
    EXPECT_EQ(main.messages[0].buttons, kel::mbOK);

    // With no main services there is nowhere to show the box. The call is only required to return.
    const kel::TUtility silent(texts, nullptr);
    silent.ShowErrorMsg("nobody listens", -3, ""); // must not crash
}

TEST(ErrorBox, EveryCodeHasItsText)
{
    const kel::TLangTable texts;
    // Every code from 0 to -20 has a non-empty text, and its positive twin gets the same text. -21
    // has none, which is why it adds nothing to a box.
    for (int c = 0; c >= -20; --c) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(kel::errorCodeText(c, texts).empty());
        EXPECT_EQ(kel::errorCodeText(c, texts), kel::errorCodeText(-c, texts));
    }
    EXPECT_EQ(kel::errorCodeText(kel::errOk, texts), "(erfolgreich)");
    EXPECT_EQ(kel::errorCodeText(kel::errFileRead, texts), "Fehler bei Datei-Lesen");
    EXPECT_EQ(kel::errorCodeText(kel::errUserAbort, texts), "Bediener-Abbruch");
    EXPECT_EQ(kel::errorCodeText(kel::errFileMissing, texts), "Datei nicht vorhanden");
    EXPECT_EQ(kel::errorCodeText(kel::errNoCacheFolder, texts), "(Fehler -16)");
    EXPECT_EQ(kel::errorCodeText(-21, texts), "");
}

// With 7 digits, 12345678 is 0.12345678 * 10^8. E = 8 exceeds 7, so it is written in scientific
// form rounded to 7 digits, "1.234568E7". With 4 digits, 9999.5 rounds up to 10000, which is 0.1 *
// 10^5, giving "1E4". By contrast, 999.95 rounds to 1000 with E = 4, which stays fixed.
struct FormatCase {
    int digits;
    double x;
    char separator;
    const char* expected;
};

// The general format written out by hand: x = 0.ddd * 10^E is fixed for
// -3 <= E <= digits, else scientific without "+" or exponent padding; the
// decimal digits are rounded half away from zero.
const FormatCase kFormatCases[] = {
    {7, 12.5, ',', "12,5"},
    {7, 0.0, '.', "0"},
    {7, -0.0, '.', "0"},
    {7, 1234567.0, '.', "1234567"},
    {7, 12345678.0, '.', "1.234568E7"},
    {7, 0.0001, '.', "0.0001"},
    {7, 0.00001, '.', "0.00001"}, // fixed down to a magnitude of 0.00001
    {7, 0.0000099, '.', "9.9E-6"},
    {4, 0.000123456, ',', "0,0001235"},
    {2, 0.125, '.', "0.13"},  // an exact binary half rounds up, not to even
    {2, -0.125, '.', "-0.13"},
    {4, 9999.5, '.', "1E4"},
    {4, 999.95, '.', "1000"},
    {4, 12345.0, '.', "1.235E4"},
    {4, 100.0, '.', "100"},
    {4, 1234.4, '.', "1234"},
    {7, 1e15, '.', "1E15"},
    {15, 1e15, '.', "1E15"},
    {15, 123456789012345.0, '.', "123456789012345"},
    {7, -2.5e-7, ',', "-2,5E-7"},
    {7, 0.1, '.', "0.1"},
    {7, 1.0 / 3.0, '.', "0.3333333"},
    {4, 2.0 / 3.0, '.', "0.6667"},
    {18, 0.1, '.', "0.100000000000000006"}, // all 18 digits of the binary value
    {7, NAN, '.', "NAN"},
    {7, -INFINITY, '.', "-INF"},
};

TEST(Utility, FormatGeneral)
{
    for (const auto& c : kFormatCases) {
        SCOPED_TRACE(std::to_string(c.digits) + " " + c.expected);
        EXPECT_EQ(kel::formatGeneral(c.x, c.digits, c.separator), c.expected);
    }
}

// value is what the parser returns, and shown is the text the field is set back to, formatted with
// 7 digits. Text after a space is ignored, as in "12,5 mm/s". Text stuck to the number, the wrong
// separator, a bare separator or an overflow like 1e400 each give 0 and "0".
struct FloatFieldCase {
    const char* text;
    char separator;
    double value;
    const char* shown;
};

const FloatFieldCase kFloatFields[] = {
    {"12,5 mm/s", ',', 12.5, "12,5"},
    {"  -3,25  ", ',', -3.25, "-3,25"},
    {"12.5", ',', 0.0, "0"},
    {"12.5", '.', 12.5, "12.5"},
    {"1e3", '.', 1000.0, "1000"},
    {",5", ',', 0.5, "0,5"},
    {"0,1234567891", ',', 0.1234567891, "0,1234568"},
    {"Hz", ',', 0.0, "0"},
    {"", ',', 0.0, "0"},
    {",", ',', 0.0, "0"},
    {"1e", '.', 0.0, "0"},
    {"1e400", '.', 0.0, "0"},
    {"12,5x", ',', 0.0, "0"},
};

TEST(Utility, ParseFloatField)
{
    for (const auto& c : kFloatFields) {
        SCOPED_TRACE(c.text);
        const kel::TUtility utility(kel::langTable(), nullptr, c.separator);
        // Preset to something no case expects, so every case must prove the parser overwrote it.
        std::string shown = "unchanged";
        EXPECT_DOUBLE_EQ(utility.ParseFloatField(c.text, shown), c.value);
        EXPECT_EQ(shown, c.shown);
    }
}

struct IntFieldCase {
    const char* text;
    int value;
    const char* shown;
};

// Parsing stops at whitespace, so "12 34" gives 12. A fraction or an overflow past INT_MAX gives
// 0. The shown text drops a '+' and leading zeros.
const IntFieldCase kIntFields[] = {
    {"12 34", 12, "12"},   {"1.5", 0, "0"},           {" -7 ", -7, "-7"},
    {"+7", 7, "7"},        {"2147483647", INT_MAX, "2147483647"},
    {"2147483648", 0, "0"}, {"-2147483648", INT_MIN, "-2147483648"},
    {"abc", 0, "0"},       {"-", 0, "0"},             {"007", 7, "7"},
};

TEST(Utility, ParseIntField)
{
    const kel::TUtility utility;
    for (const auto& c : kIntFields) {
        SCOPED_TRACE(c.text);
        std::string shown;
        EXPECT_EQ(utility.ParseIntField(c.text, shown), c.value);
        EXPECT_EQ(shown, c.shown);
    }
}

// A returned 0 means the key is rejected. The float filter turns both '.' and ',' into the
// configured separator, and lets digits, signs, space, backspace 8 and enter 13 through. It
// rejects 'e' even though the parser accepts "1e3". The integer filter keeps only digits, 8 and
// 13.
TEST(Utility, KeyFilters)
{
    const kel::TUtility comma(kel::langTable(), nullptr, ',');
    const kel::TUtility point(kel::langTable(), nullptr, '.');
    struct KeyCase {
        char32_t key, floatComma, floatPoint, integer;
    };
    const KeyCase cases[] = {
        {'5', '5', '5', '5'}, {'0', '0', '0', '0'}, {'.', ',', '.', 0},   {',', ',', '.', 0},
        {'-', '-', '-', 0},   {'+', '+', '+', 0},   {' ', ' ', ' ', 0},   {'e', 0, 0, 0},
        {'a', 0, 0, 0},       {8, 8, 8, 8},         {13, 13, 13, 13},     {U'\u00e4', 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.key));
        EXPECT_EQ(comma.FloatKeyFilter(c.key), c.floatComma);
        EXPECT_EQ(point.FloatKeyFilter(c.key), c.floatPoint);
        EXPECT_EQ(kel::TUtility::IntKeyFilter(c.key), c.integer);
    }
}

TEST(Utility, FileNames)
{
    struct NameCase {
        const char* name;
        bool valid;
    };
    // Names are whole paths. Empty names, names ending in a slash and a bare ".mfl" after the
    // slash fail. Dots in a folder name do not matter. A backslash is not a separator, so
    // "a\\b.mfl" fails like the other listed characters.
    const NameCase cases[] = {
        {"/data/.mfl", false},     {"/data/a?b.vmd", false}, {"/data/my file.vmd", true}, {"name", true},
        {"", false},               {"/data/", false},        {"a.b.c", true},             {"x|y.mfl", false},
        {"dir.d/file", true},      {"a\\b.mfl", false},      {"c:x.vmd", false},         {"\"q\".vmd", false},
        {"/data/x.?", true},       {"*.vmd", false},         {"<a>.vmd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kel::TUtility::IsValidFileName(c.name), c.valid);
    }

    // mkdtemp replaces the XXXXXX in place with a unique folder name, and pattern then names that
    // folder.
    std::string pattern = (fs::temp_directory_path() / "utilXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern + "/";
    std::ofstream(dir + "a.vmd") << "x";
    std::ofstream(dir + "a?.vmd") << "x";
    fs::create_directory(dir + "sub.d");
    EXPECT_TRUE(kel::TUtility::ValidFileExists(dir + "a.vmd"));
    EXPECT_FALSE(kel::TUtility::ValidFileExists(dir + "b.vmd"));
    // The file exists, but its name fails the check, so ValidFileExists still returns false. A
    // directory with a valid name fails too.
    EXPECT_FALSE(kel::TUtility::ValidFileExists(dir + "a?.vmd"));
    EXPECT_FALSE(kel::TUtility::ValidFileExists(dir + "sub.d"));
    fs::remove_all(pattern);
}

TEST(Utility, NiceLimits)
{
    struct NiceCase {
        double x, down, up;
    };
    // Worked examples of the one-significant-digit limits, plus values whose
    // mantissa is only nearly whole in binary (0.07, 0.3, 0.7).
    const NiceCase cases[] = {
        {35, 30, 40},        {10, 9, 11},          {100, 90, 110},    {1, 0, 2},
        {0.5, 0.4, 0.6},     {0.25, 0.2, 0.3},     {-35, -40, -30},   {0, 0, 0},
        {0.07, 0.06, 0.08},  {0.3, 0.2, 0.4},      {0.7, 0.6, 0.8},   {123456, 100000, 200000},
        {9.99, 9, 10},       {-0.25, -0.3, -0.2},  {1e-5, 0, 2e-5},
    };
    // For any nonzero x the limits must lie strictly outside it, for example 35 gives 30 and 40.
    // Negative values mirror this, so -35 gives -40 and -30. Zero gives 0 both ways, and NaN and
    // infinity pass through unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        const double down = kel::TUtility::RoundDownNice(c.x);
        const double up = kel::TUtility::RoundUpNice(c.x);
        EXPECT_DOUBLE_EQ(down, c.down);
        EXPECT_DOUBLE_EQ(up, c.up);
        if (c.x != 0) {
            EXPECT_LT(down, c.x);
            EXPECT_GT(up, c.x);
        }
    }
    EXPECT_TRUE(std::isnan(kel::TUtility::RoundDownNice(NAN)));
    EXPECT_EQ(kel::TUtility::RoundUpNice(INFINITY), INFINITY);
}

TEST(Utility, TrailingSeparator)
{
    // An empty path becomes "/", and a path that already ends in "/" is not doubled.
    EXPECT_EQ(kel::TUtility::AddTrailingBackslash(""), "/");
    EXPECT_EQ(kel::TUtility::AddTrailingBackslash("/data/"), "/data/");
    EXPECT_EQ(kel::TUtility::AddTrailingBackslash("/data"), "/data/");
}

TEST(Utility, FileFilters)
{
    // The filter alternates description and pattern separated by '|', with upper-case patterns.
    // Kind 2 adds *.vlt to kind 1, and any other kind gets "*.*".
    const kel::TUtility utility;
    // Typed from the filter pieces with texts 750 "Messdateien", 751 "Datei-Listen".
    EXPECT_EQ(utility.GetFileFilter(1),
              "Messdateien, Datei-Listen (*.vmd;*.hhd;*.mfl)|*.VMD;*.HHD;*.MFL|Messdateien (*.vmd)|*.VMD|"
              "Messdateien (*.hhd)|*.HHD|Datei-Listen (*.mfl)|*.MFL");
    EXPECT_EQ(utility.GetFileFilter(2),
              "Messdateien, Datei-Listen (*.vmd;*.vlt;*.hhd;*.mfl)|*.VMD;*.VLT;*.HHD;*.MFL|Messdateien (*.vmd)|*.VMD|"
              "Messdateien (*.vlt)|*.VLT|Messdateien (*.hhd)|*.HHD|Datei-Listen (*.mfl)|*.MFL");
    EXPECT_EQ(utility.GetFileFilter(0), "*.*");
    EXPECT_EQ(utility.GetFileFilter(3), "*.*");
}

// Why a write failed, from the failure's error number or, when the writer
// could not say (a library that writes by name), from what the folder
// shows. Texts typed from the program's text list.
TEST(Utility, FileWriteReason)
{
    const kel::TLangTable texts;
    struct Case {
        int systemError;
        const char* expected;
    };
    // ENOSPC and EDQUOT share the disk-space text, and EIO falls back to the general write error
    // text.
    const Case byError[] = {
        {ENOSPC, "zu wenig Festplatten-Speicher"},
        {EDQUOT, "zu wenig Festplatten-Speicher"},
        {EACCES, "keine Schreibberechtigung"},
        {EROFS, "Laufwerk schreibgesch\xC3\xBCtzt"},
        {ENOENT, "Verzeichnis nicht vorhanden"},
        {EISDIR, "an Stelle der Datei steht ein Verzeichnis"},
        {EIO, "Fehler bei Datei-Schreiben"},
    };
    for (const Case& c : byError) {
        SCOPED_TRACE(c.systemError);
        EXPECT_EQ(kel::fileWriteReason(c.systemError, texts), c.expected);
        // A known error number is not second-guessed by the folder.
        EXPECT_EQ(kel::fileWriteReason(c.systemError, texts, "/tmp/x.txt"), c.expected);
    }

    const fs::path dir = fs::temp_directory_path() / ("kel_reason_" + std::to_string(::getpid()));
    // This creates the test folder and, inside it, a directory named taken.txt that stands where a
    // file would be written.
    fs::create_directories(dir / "taken.txt");
    const Case byFolder[] = {
        {0, "Fehler bei Datei-Schreiben"},  // nothing the folder shows
        {1, "Verzeichnis nicht vorhanden"},
        {2, "an Stelle der Datei steht ein Verzeichnis"},
    };
    // The systemError field of each case is reused as the index of the file to test. Error 0 makes
    // the reason come from the folder: an existing folder gives the general text, a missing parent
    // gives "folder missing" and a directory at the path gives its own text.
    const std::string files[] = {(dir / "ok.txt").string(), (dir / "gone" / "x.txt").string(),
                                 (dir / "taken.txt").string()};
    for (const Case& c : byFolder) {
        SCOPED_TRACE(files[c.systemError]);
        EXPECT_EQ(kel::fileWriteReason(0, texts, files[c.systemError]), c.expected);
    }
    fs::remove_all(dir);
}

TEST(Utility, TextWithArgs)
{
    // %N is replaced by argument N, counted from 1, in any order.
    EXPECT_EQ(kel::textWithArgs("%1 von %2", {"3", "4"}), "3 von 4");
    EXPECT_EQ(kel::textWithArgs("%2 before %1", {"a", "b"}), "b before a");
    // Places without an argument, and a lone "%" at the end, stay as they are.
    EXPECT_EQ(kel::textWithArgs("%1 %3 100%", {"x"}), "x %3 100%");
}

TEST(Utility, FileWriteFailureMessage)
{
    // The reason goes in parentheses after two spaces and the path follows after CRLF. An empty
    // reason drops the parentheses.
    EXPECT_EQ(kel::fileWriteFailureMessage("Fehler bei Excel-Datenexport", "/d/a.xlsx", "R"),
              "Fehler bei Excel-Datenexport  (R)\r\n/d/a.xlsx");
    EXPECT_EQ(kel::fileWriteFailureMessage("Nicht erzeugt:", "/d/a.svg", "R"), "Nicht erzeugt:  (R)\r\n/d/a.svg");
    EXPECT_EQ(kel::fileWriteFailureMessage("T", "/d/a", ""), "T\r\n/d/a");
}

} // namespace
