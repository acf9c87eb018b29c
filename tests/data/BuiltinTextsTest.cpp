/*
 * Checks the compiled-in text tables and the language table built from them. builtinTexts holds
 * numbered entries in strictly ascending order, and addedTexts continues past its last number. A
 * TLangTable, whether freshly constructed or reset with LoadBuiltin, reads those texts back by
 * number. The default language list (twelve codes, German chosen) and the program-wide table
 * reached through langTable and LangText are checked as well.
 */
#include "tddata/BuiltinTexts.h"
#include "tddata/LanguModul.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BuiltinTexts, HoldsEveryNumberOnceInAscendingOrder)
{
    const auto texts = kel::builtinTexts();
    EXPECT_EQ(texts.size(), 375u);
    // Strict less-than between neighbours proves both the order and that no number repeats; with
    // 375 entries spread from 1 to 2012, most numbers in between have no text.
    for (std::size_t i = 1; i < texts.size(); ++i)
        EXPECT_LT(texts[i - 1].Number, texts[i].Number) << texts[i].Number;
    EXPECT_EQ(texts.front().Number, 1);
    EXPECT_EQ(texts.back().Number, 2012);
}

// The texts the program added sit beyond the built-in numbers, each once,
// and enter the table at start-up in German.
TEST(BuiltinTexts, AddedTextsFollowTheBuiltInTable)
{
    const auto added = kel::addedTexts();
    ASSERT_FALSE(added.empty());
    // Added numbers must start above the last built-in number and stay below 10000, the first
    // number the table refuses to store (see the setText(10000) check below).
    EXPECT_GT(added.front().Number, kel::builtinTexts().back().Number);
    EXPECT_LT(added.back().Number, 10000);
    for (std::size_t i = 1; i < added.size(); ++i)
        EXPECT_LT(added[i - 1].Number, added[i].Number) << added[i].Number;
    // A freshly constructed table already holds the added texts, so no load call is needed before
    // reading them.
    const kel::TLangTable table;
    for (const auto& t : added)
        EXPECT_EQ(table.text(t.Number), t.Text) << t.Number;
}

struct TextCase {
    int number;
    const char* bytes; // UTF-8, non-ASCII letters written as bytes
};

// Expected texts typed from the product's German text list; umlauts as UTF-8
// bytes (ü C3 BC, ä C3 A4, ö C3 B6, ß C3 9F, ç C3 A7).
const TextCase kSample[] = {
    {1, "Datei"},
    {18, "Export "},
    {19, "&Daten"},
    {101, "Fehler bei Zugriff auf Hilfedatei: "},
    {109, "Fehler beim Aufruf der Hilfedatei: "},
    {110, "Programm bitte beenden, die gew\xC3\xBCnschte Sprache wird bei Neustart eingestellt."},
    {112, "Fehler"},
    {114, "Best\xC3\xA4tigung"},
    {199, "Abbrechen"},
    {271, "Messdaten-Block erstellen   <neu>"},
    {320, "Art der Messung: "},
    {321, "Word-Vorlage: "},
    {322, "Projekt-Pfad: "},
    {344, "(Hinweis: Neuerstellung \xC3\xBC" "ber \"Projektvorgaben/Vorlagedaten bearbeiten\")"},
    {440, "ASCII-Export 'unbewertete Messdaten'"},
    {560, "Auswertung Messdaten"},
    {700, "(erfolgreich)"},
    {707, "zu wenig Speicher verf\xC3\xBCgbar"},
    {712, "Bewertungsnorm unpassend zur Messart"},
    {716, "(Fehler -16)"},
    {720, "(Fehler -20)"},
    {750, "Messdateien"},
    {751, "Datei-Listen"},
    {855, "Beanspruchungskriterium:  Gesundheit"},
    {857, "Beanspruchungskriterium:  Kinetose"},
    {862, "Sitzen / Fu\xC3\x9F" "plattform"},
    {2004, "Fran\xC3\xA7" "ais"},
    {2012, "\x3F\x3F\x3F\x3F\x3F\x3F\x3F\x3F (Greek)"},
    // numbers without a built-in text
    {0, ""},
    {23, ""},
    {29, ""},
    {876, ""},
    {878, ""},
    {1000, ""},
    {9999, ""},
};

// Each sample is compared as raw bytes through std::string, so an umlaut stored in any other
// encoding fails. The entries with empty expectations check that gaps, including 0 and 9999, read
// as empty strings and not as a neighbour's text.
TEST(BuiltinTexts, FillTheTableByteForByte)
{
    const kel::TLangTable table;
    for (const auto& c : kSample) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(table.text(c.number), std::string(c.bytes));
    }
}

TEST(BuiltinTexts, BuiltinLanguageListHasGermanAtTwo)
{
    const kel::TLangTable table;
    EXPECT_EQ(table.LangCount, 12);
    // LangIndex counts from 1 in these expectations: German sits at LangCodes[1] and its name at
    // text 2002, that is 2000 + LangIndex.
    EXPECT_EQ(table.LangIndex, 2);
    const char* codes[] = {"da", "de", "en", "fr", "nl", "it", "pt", "sv", "cs", "es", "fi", "gr"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(table.LangCodes[i], codes[i]) << i;
    // The code array has room beyond the twelfth code, and that slot stays empty.
    EXPECT_EQ(table.LangCodes[12], "");
    EXPECT_EQ(table.text(2002), "Deutsch");
}

TEST(BuiltinTexts, ReloadUndoesChangesAndNumbersOutsideTheTableReadEmpty)
{
    kel::TLangTable table;
    table.setText(112, "Error");
    table.setText(5000, "x");
    table.LangCount = 3;
    // LoadBuiltin restores the built-in text for 112, clears 5000, which has no built-in text, and
    // resets LangCount to 12.
    table.LoadBuiltin();
    EXPECT_EQ(table.text(112), "Fehler");
    EXPECT_EQ(table.text(5000), "");
    EXPECT_EQ(table.LangCount, 12);
    // setText ignores numbers from 10000 up, and text returns an empty string for them and for
    // negative numbers.
    table.setText(10000, "ignored");
    EXPECT_EQ(table.text(10000), "");
    EXPECT_EQ(table.text(-1), "");
}

TEST(BuiltinTexts, ProgramTableStartsBuiltIn)
{
    // LangText reads the program-wide table, and langTable returns the same object on every call.
    EXPECT_EQ(kel::LangText(111), "Warnung");
    EXPECT_EQ(&kel::langTable(), &kel::langTable());
}

} // namespace
