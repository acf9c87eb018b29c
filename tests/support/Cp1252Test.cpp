#include "support/Cp1252.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Cp1252Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string utf8;
};

// Expected code points from the Windows-1252 code page chart.
const Cp1252Case kCases[] = {
    {"ascii", {'A', 'b', '1', ' '}, "Ab1 "},
    {"umlauts", {0xC4, 0xD6, 0xDC, 0xE4, 0xF6, 0xFC, 0xDF}, "ÄÖÜäöüß"},
    {"euro and quotes", {0x80, 0x84, 0x93, 0x94}, "€„“”"},
    {"degree and micro", {0xB0, 0xB5}, "°µ"},
    {"undefined byte kept as C1", {0x81}, "\xC2\x81"},
};

TEST(Cp1252, DecodesAndEncodesBack)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kel::cp1252ToUtf8(c.bytes), c.utf8);
        const std::string back = kel::utf8ToCp1252(c.utf8);
        EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.end()), c.bytes);
    }
}

TEST(Cp1252, EveryByteSurvivesTheRoundTrip)
{
    for (int b = 0; b < 256; ++b) {
        const std::vector<uint8_t> one{static_cast<uint8_t>(b)};
        const std::string back = kel::utf8ToCp1252(kel::cp1252ToUtf8(one));
        ASSERT_EQ(back.size(), 1u) << b;
        EXPECT_EQ(static_cast<uint8_t>(back[0]), b);
    }
}

TEST(Cp1252, UnmappableAndMalformedBecomeQuestionMarks)
{
    EXPECT_EQ(kel::utf8ToCp1252("a\xE2\x82\xAC" "b"), "a\x80" "b"); // euro maps
    EXPECT_EQ(kel::utf8ToCp1252("\xE4\xB8\xAD"), "?");              // CJK
    EXPECT_EQ(kel::utf8ToCp1252("\xF0\x9F\x98\x80"), "?");          // emoji
    EXPECT_EQ(kel::utf8ToCp1252("x\xC3"), "x?");                    // cut sequence
    EXPECT_EQ(kel::utf8ToCp1252("\xFFz"), "?z");                    // invalid lead
}

// Names the programs store for themselves: Windows-1252 where every
// character fits (as older programs read them), the marked UTF-8 form where
// one does not, and both forms read back; the files older programs wrote
// ("?" in place of a lost character) read as they stand.
TEST(StoredName, KeepsEveryNameAndReadsBothForms)
{
    const struct {
        const char* name;
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {"plain", "/data/out/", "/data/out/"},
        {"fits Windows-1252", "/home/j\xC3\xBCrgen/\xE2\x82\xAC", "/home/j\xFCrgen/\x80"},
        {"Polish", "out_\xC5\x82\xC3\xB3" "d\xC5\xBA/", "\xEF\xBB\xBFout_\xC5\x82\xC3\xB3" "d\xC5\xBA/"},
        {"CJK and emoji", "\xE6\xB8\xAC\xF0\x9F\x98\x80.vmd", "\xEF\xBB\xBF\xE6\xB8\xAC\xF0\x9F\x98\x80.vmd"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kel::encodeStoredName(c.utf8), c.bytes);
        EXPECT_EQ(kel::decodeStoredName(c.bytes), c.utf8);
    }
    // What the older layout wrote reads as it stands.
    EXPECT_EQ(kel::decodeStoredName(std::string_view("out_?\xF3" "d?/")), "out_?\xC3\xB3" "d?/");
    // A mark that is not followed by UTF-8 is Windows-1252 after all.
    EXPECT_EQ(kel::decodeStoredName(std::string_view("\xEF\xBB\xBF\xFC")), "\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xBC");
    // Whatever follows the mark reads back as the text it was read as:
    // overlong forms, surrogates and values past Unicode are no UTF-8, so
    // the name is Windows-1252 and stores back to the same bytes.
    for (const std::string_view bytes : {std::string_view("\xEF\xBB\xBF=\xC1\x80"),
                                         std::string_view("\xEF\xBB\xBF\xE0\x80\xAF"),
                                         std::string_view("\xEF\xBB\xBF\xED\xA0\x80"),
                                         std::string_view("\xEF\xBB\xBF\xF4\x90\x80\x80")}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(bytes)));
        const std::string name = kel::decodeStoredName(bytes);
        EXPECT_EQ(kel::encodeStoredName(name), bytes);
        EXPECT_EQ(kel::decodeStoredName(kel::encodeStoredName(name)), name);
    }
    // The field's room is never filled with a part of a character.
    EXPECT_EQ(kel::encodeStoredName("\xC5\x82\xC5\x82\xC5\x82", 6), "\xEF\xBB\xBF\xC5\x82");
    EXPECT_EQ(kel::encodeStoredName("\xC5\x82", 3), "");
    EXPECT_EQ(kel::encodeStoredName("abcdef", 4), "abcd");
}

// A typed text is taken only when its stored form gives it back whole.
TEST(StoredName, FitsOnlyWhatComesBackAsTyped)
{
    const struct {
        const char* name;
        std::string utf8;
        std::size_t room;
        bool fits;
    } cases[] = {
        {"Windows-1252 at the room", "j\xC3\xBCrgen", 6, true},
        {"Windows-1252 one over", "j\xC3\xBCrgen!", 6, false},
        {"marked form at the room", "\xC5\x82\xC5\x82", 7, true},
        {"marked form one over", "\xC5\x82\xC5\x82", 6, false},
        {"malformed UTF-8", "a\xFF", 10, false},
        // Typed characters whose 8-bit bytes are the mark would read back
        // as the marked form, "abc": refused rather than changed.
        {"text that looks marked", "\xC3\xAF\xC2\xBB\xC2\xBF" "abc", 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kel::storedNameFits(c.utf8, c.room), c.fits);
    }
}

} // namespace
