/*
 * Checks the JSON helpers and the date formatting behind tremoda-cli output: string escaping,
 * number formatting, the JsonWriter layout and isoLocalTime for day-number timestamps. Each
 * table-driven case runs under SCOPED_TRACE, so a failure names its expected text or input.
 */
#include "IsoTime.h"
#include "Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace kel::cli;

TEST(Json, EscapesAndKeepsUtf8)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nfeed\ttab\r", "\"line\\nfeed\\ttab\\r\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x1f", "\"\\u001f\""},
        {"Größe €", "\"Größe €\""},
        {"bad \xC4 byte", "\"bad \xEF\xBF\xBD byte\""},       // a lone Windows-1252 byte
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}, // encoded surrogate
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},         // overlong form
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(jsonEscape(c.in), c.out);
    }
}

TEST(Json, NumbersRoundTrip)
{
    // Exact equality after strtod needs enough digits for every value, including 0.1 and the
    // smallest subnormal 4.9e-324.
    for (double v : {0.0, 1.0 / 1200.0, -1e-300, 6.02214076e23, 0.1, 4.9e-324}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(std::strtod(jsonNumber(v).c_str(), nullptr), v);
    }
    // Non-finite values have no JSON form and are written as null.
    EXPECT_EQ(jsonNumber(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(jsonNumber(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(jsonNumber(-std::numeric_limits<double>::infinity()), "null");
}

TEST(Json, NestingAndSeparators)
{
    JsonWriter w;
    w.beginObject();
    w.key("a").integer(-3);
    w.key("b").beginInlineArray().boolean(true).null().number(0.5).endArray();
    w.key("c").beginArray().beginObject().endObject().endArray();
    w.key("d").beginArray().endArray();
    w.endObject();
    // Block arrays and objects put each element on its own line, indented two spaces per level;
    // inline arrays stay on one line joined by ", "; empty containers collapse to {} or []; the
    // text ends with a newline.
    EXPECT_EQ(w.text(), "{\n  \"a\": -3,\n  \"b\": [true, null, 0.5],\n  \"c\": [\n    {}\n  ],\n  \"d\": []\n}\n");
}

TEST(IsoTime, SplitsAfterRoundingToMilliseconds)
{
    struct Case {
        double value;
        const char* text;
    };
    // Day numbers from the calendar: 1899-12-30 is day 0, 1990-01-01 day 32874.
    const Case cases[] = {
        {0.0, "1899-12-30T00:00:00.000"},
        {32874.0, "1990-01-01T00:00:00.000"},
        {32874.5, "1990-01-01T12:00:00.000"},
        {32874.0 + 1.0 / 86400000.0, "1990-01-01T00:00:00.001"},
        {32874.0 + 0.4 / 86400000.0, "1990-01-01T00:00:00.000"},
        {32874.0 - 0.4 / 86400000.0, "1990-01-01T00:00:00.000"},     // 23:59:59.9996 rounds into the next day
        {32875.0 - 0.6 / 86400000.0, "1990-01-01T23:59:59.999"},     // 23:59:59.9994 stays in its day
        {45356.0 + (8 * 3600 + 30 * 60 + 15.25) / 86400.0, "2024-03-05T08:30:15.250"},
        {-1.0, "1899-12-29T00:00:00.000"},
        {2958465.0, "9999-12-31T00:00:00.000"},
    };
    // Values are rounded to whole milliseconds before the day and time are split, which is why 0.4
    // ms before midnight lands on the next date.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto text = isoLocalTime(c.value);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, c.text);
    }
    // Day 2958466 and above, day -700000 and NaN give no text.
    EXPECT_FALSE(isoLocalTime(2958466.0).has_value());
    EXPECT_FALSE(isoLocalTime(-700000.0).has_value());
    EXPECT_FALSE(isoLocalTime(std::numeric_limits<double>::quiet_NaN()).has_value());
}

} // namespace
