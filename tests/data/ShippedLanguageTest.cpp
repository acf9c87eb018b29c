// The English language file and the language list that ship beside the
// program, read the way the program reads them at start-up.
#include "TempFolder.h"
#include "tddata/BuiltinTexts.h"
#include "tddata/DataModul.h"
#include "tddata/LanguModul.h"
#include "tddata/TdIniFile.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kProgramFolder = KEL_SHIPPED_FOLDER;

// Every built-in text is first marked, so an entry the file lacks shows as
// the mark rather than as the German text it would silently keep.
const std::string kMissing = "\x01missing";

// The built-in texts and those the program added beyond them.
std::vector<kel::TBuiltinText> everyText()
{
    std::vector<kel::TBuiltinText> all(kel::builtinTexts().begin(), kel::builtinTexts().end());
    all.insert(all.end(), kel::addedTexts().begin(), kel::addedTexts().end());
    return all;
}

// The table with the shipped English file read over the built-in texts.
void loadShippedEnglish(kel::TLangTable& table)
{
    kel::TLanguModul modul(table);
    modul.LanguageFolder = kProgramFolder + "Language/";
    ASSERT_EQ(modul.ReadLanguageList(), 0);
    ASSERT_GT(modul.LoadLanguage(3), 0);
}

TEST(ShippedLanguages, EnglishFileHasATextForEveryBuiltInNumber)
{
    kel::TLangTable table;
    kel::TLanguModul modul(table);
    modul.LanguageFolder = kProgramFolder + "Language/";
    ASSERT_EQ(modul.ReadLanguageList(), 0);
    for (const auto& t : everyText())
        table.setText(t.Number, kMissing);

    const int english = 3;
    ASSERT_EQ(table.LangCodes[english - 1], "en");
    EXPECT_GT(modul.LoadLanguage(english), 0);

    std::vector<int> missing, empty;
    for (const auto& t : everyText()) {
        if (table.text(t.Number) == kMissing)
            missing.push_back(t.Number);
        else if (table.text(t.Number).empty())
            empty.push_back(t.Number);
    }
    EXPECT_TRUE(missing.empty()) << "text " << missing.front() << " (and " << missing.size() - 1
                                 << " more) has no entry in Language/Tremoda_en.lng.utf8";
    EXPECT_TRUE(empty.empty()) << "text " << empty.front() << " is empty in Tremoda_en.lng.utf8";

    // A sample of texts a user meets first, to catch a file that was read but
    // not translated.
    EXPECT_EQ(table.text(1), "File");
    EXPECT_EQ(table.text(112), "Error");
    EXPECT_EQ(table.text(702), "Error reading the file");
    EXPECT_EQ(table.text(2004), "Français");
    // Texts whose German says what they mean, not a word that looks alike.
    EXPECT_EQ(table.text(208), "Show the measurement file folder");
    EXPECT_EQ(table.text(444), "Given range");
    EXPECT_EQ(table.text(3017), "PDF file");
}

TEST(ShippedLanguages, ListKeepsTheBuiltInOrderSoNamesAndTheDefaultAgree)
{
    kel::TLangTable builtIn;
    kel::TLangTable table;
    kel::TLanguModul modul(table);
    modul.LanguageFolder = kProgramFolder + "Language/";
    ASSERT_EQ(modul.ReadLanguageList(), 0);
    EXPECT_EQ(table.LangCount, builtIn.LangCount);
    EXPECT_EQ(table.LangIndex, builtIn.LangIndex);
    for (int i = 0; i < builtIn.LangCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.LangCodes[i], builtIn.LangCodes[i]);
        EXPECT_EQ(table.text(2001 + i), builtIn.text(2001 + i));
    }
    // Loading the English file afterwards must not rename any language.
    modul.LoadLanguage(3);
    for (int i = 0; i < builtIn.LangCount; ++i)
        EXPECT_EQ(table.text(2001 + i), builtIn.text(2001 + i)) << 2001 + i;
}

// English that says what the German means where a word-for-word rendering
// did not: the weighting a definition follows, a time of a value, a button
// that clears, the folder a dialog keeps to, and the data export's title
// (German built in, never shown in an English program).
TEST(ShippedLanguages, TextsReadAsEnglishNotAsWordForWord)
{
    kel::TLangTable table;
    ASSERT_NO_FATAL_FAILURE(loadShippedEnglish(table));
    const std::pair<int, const char*> rows[] = {
        {156, "frequency-weighted according to"},
        {251, "Prescribed folder"},
        {332, "Clear"},
        {476, "Weighting according to:"},
        {501, "Time of"},
        {545, "Weighting according to:"},
        {3104, "Data export 'unweighted measurement data'"},
    };
    for (const auto& [number, english] : rows)
        EXPECT_EQ(table.text(number), english) << number;
}

// The data module names the measurement kinds in the language loaded.
TEST(ShippedLanguages, MeasurementKindsReadEnglish)
{
    kel::TLangTable table;
    ASSERT_NO_FATAL_FAILURE(loadShippedEnglish(table));
    kel::test::TempFolder dir;
    const kel::TTdIniFile ini(dir / "KelTremoda.ini", dir.path().string());
    const kel::TDataModul data(ini, table);
    kel::TMultiFileDataStru block;
    kel::TDataModul::InitMultiFileData(block);
    block.FileCount = 1;

    const std::pair<kel::TMeasKind, const char*> kinds[] = {
        {0, "Hand-arm"},       {1, "Whole-body"},           {2, "Special measurement"},
        {3, "Hand-arm HiDyn"}, {4, "Whole-body long-term"}, {5, "Building"},
    };
    for (const auto& [kind, english] : kinds) {
        block.Files[0].MeasKind = kind;
        std::string text;
        data.GetMeasKindText(block, text);
        EXPECT_EQ(text, english) << int(kind);
    }
}

} // namespace
