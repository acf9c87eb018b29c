// Text for XML 1.0: what a strict reader refuses is replaced, everything
// else passes unchanged.
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// For each text, the expected output of XmlSafeText with "?" as the replacement. A well-formed but
// forbidden character becomes one "?" (U+FFFE, three bytes, gives one), while every byte of broken
// UTF-8 is replaced on its own: "\xF4\x90\x80\x80" gives four.
TEST(XmlText, ForbiddenCharactersAndBrokenUtf8AreReplaced)
{
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string text;
        std::string safe; // with "?" as replacement
    } rows[] = {
        {"plain", "SN 12 r3.12", "SN 12 r3.12"},
        {"tab, line feed, carriage return", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"control characters", "a\x01" "b\x1F" "c", "a?b?c"},
        {"a zero byte", "a\0b"s, "a?b"},
        {"delete and C1 controls are XML characters", "\x7F\xC2\x81", "\x7F\xC2\x81"},
        {"umlauts and signs", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"U+FFFE and U+FFFF", "a\xEF\xBF\xBE\xEF\xBF\xBF", "a??"},
        {"U+FFFD stays", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"a Windows-1252 byte", "Gr\xFC\xDF", "Gr??"},
        {"a sequence cut short", "a\xE2\x82", "a??"},
        {"an overlong slash", "\xC0\xAF", "??"},
        {"a surrogate", "\xED\xA0\x80", "???"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "????"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(kel::XmlSafeText(row.text, "?"), row.safe);
        // IsXmlText must be true exactly when XmlSafeText would change nothing.
        EXPECT_EQ(kel::IsXmlText(row.text), row.text == row.safe);
        // Even with an empty replacement, the result must be valid XML text.
        EXPECT_TRUE(kel::IsXmlText(kel::XmlSafeText(row.text, "")));
    }
    // An empty replacement simply deletes the forbidden character.
    EXPECT_EQ(kel::XmlSafeText("a\x01" "b", ""), "ab");
}

} // namespace
