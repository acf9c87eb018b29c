/*
 * Checks the kel number, text and date helpers against tables of inputs with expected texts or
 * values, each walked in a loop under SCOPED_TRACE so a failing row names itself. FloatToStrF and
 * FormatFloat are driven by hand-worked cases, and Round, Trunc and the TryStr parsers by value
 * tables. The date tests encode fields to a serial day number, decode it back and format it by
 * pattern. The last test runs a large generated set of doubles through both FloatToStrF and
 * FloatToStrFReference and demands identical text for every listed format.
 */
#include "support/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>
#include <limits>

namespace {

using kel::TFloatFormat;

// One FloatToStrF input with its expected text; rows are independent, so they can be added or
// reordered freely.
struct FloatCase {
    double value;
    TFloatFormat format;
    // Number of significant digits kept; in fixed format it also bounds the integer part, so
    // 12345.6 at precision 4 falls back to scientific as "1.235E4".
    int precision;
    // Its meaning depends on the format: decimals after the separator in fixed, minimum exponent
    // width in general and exponent, as -12345 at digits 2 gives "E04" rather than "E4".
    int digits;
    char separator;
    const char* expected;
};

// Expected texts worked out by hand from the format rules in Format.h: the
// value's exact decimal expansion (Python's decimal.Decimal(float)), rounded
// half away from zero; general format switches to scientific above Precision
// integer digits or below a magnitude of 0.00001.
const FloatCase kFloatCases[] = {
    {0.0, TFloatFormat::ffGeneral, 4, 0, '.', "0"},
    {1234.5, TFloatFormat::ffGeneral, 4, 0, '.', "1235"},      // 1234.5 is exact: half away
    {9999.4, TFloatFormat::ffGeneral, 4, 0, '.', "9999"},
    {9999.5, TFloatFormat::ffGeneral, 4, 0, '.', "1E4"},       // rounds to five integer digits
    {12345.0, TFloatFormat::ffGeneral, 4, 0, '.', "1.235E4"},
    {12345.0, TFloatFormat::ffGeneral, 5, 0, '.', "12345"},
    {-12345.0, TFloatFormat::ffGeneral, 4, 2, '.', "-1.235E04"},
    {0.00001, TFloatFormat::ffGeneral, 4, 0, '.', "0.00001"},  // smallest fixed magnitude
    {0.0000099999, TFloatFormat::ffGeneral, 4, 0, '.', "0.00001"}, // rounds up into fixed
    {0.00000999, TFloatFormat::ffGeneral, 4, 0, '.', "9.99E-6"},
    {1.5e-7, TFloatFormat::ffGeneral, 4, 2, '.', "1.5E-07"},
    {0.0001234, TFloatFormat::ffGeneral, 4, 0, ',', "0,0001234"},
    {1e20, TFloatFormat::ffGeneral, 15, 0, '.', "1E20"},
    {0.1, TFloatFormat::ffGeneral, 15, 0, '.', "0.1"},
    {1.0 / 3.0, TFloatFormat::ffGeneral, 4, 0, ',', "0,3333"},
    {0.15, TFloatFormat::ffGeneral, 1, 0, '.', "0.1"},         // 0.1499999999999999944...
    {2.5, TFloatFormat::ffGeneral, 1, 0, '.', "3"},
    {-2.5, TFloatFormat::ffGeneral, 1, 0, '.', "-3"},
    {123456789.0, TFloatFormat::ffGeneral, 15, 0, '.', "123456789"},
    {123456789012345678.0, TFloatFormat::ffGeneral, 15, 0, '.', "1.23456789012346E17"},
    {12.5, TFloatFormat::ffGeneral, 7, 0, ',', "12,5"},
    {100.0, TFloatFormat::ffGeneral, 3, 0, '.', "100"},
    {1000.0, TFloatFormat::ffGeneral, 3, 0, '.', "1E3"},
    {12345.678901234, TFloatFormat::ffFixed, 12, 5, '.', "12345.67890"},
    {123.456789, TFloatFormat::ffFixed, 4, 3, '.', "123.500"},  // precision limits the digits
    {12.34, TFloatFormat::ffFixed, 4, 1, ',', "12,3"},
    {99.95, TFloatFormat::ffFixed, 4, 1, '.', "100.0"},         // 99.9500000000000028...
    {-0.001, TFloatFormat::ffFixed, 7, 1, '.', "0.0"},          // no "-0.0"
    {0.5, TFloatFormat::ffFixed, 15, 0, '.', "1"},
    {2.5, TFloatFormat::ffFixed, 15, 0, '.', "3"},
    {12345.6, TFloatFormat::ffFixed, 4, 1, '.', "1.235E4"},     // integer part wider than precision
    {1234.5, TFloatFormat::ffExponent, 4, 2, '.', "1.235E+03"},
    {0.00012, TFloatFormat::ffExponent, 3, 0, ',', "1,20E-4"},
    {0.0, TFloatFormat::ffExponent, 4, 2, '.', "0.000E+00"},
    {std::numeric_limits<double>::quiet_NaN(), TFloatFormat::ffGeneral, 4, 0, '.', "NAN"},
    {-std::numeric_limits<double>::infinity(), TFloatFormat::ffFixed, 4, 1, '.', "-INF"},
};

TEST(Format, FloatToStrF)
{
    for (const auto& c : kFloatCases) {
        // The format is traced as its integer value, next to precision and digits.
        SCOPED_TRACE(testing::Message() << c.value << " format " << static_cast<int>(c.format) << " P"
                                        << c.precision << " D" << c.digits);
        EXPECT_EQ(kel::FloatToStrF(c.value, c.format, c.precision, c.digits, c.separator), c.expected);
    }
}

// FloatToStr takes no precision; the cases show it rounds to 15 significant digits, which hides
// the binary error of 0.1 + 0.2 and gives fifteen threes for one third.
TEST(Format, FloatToStrUsesFifteenDigits)
{
    EXPECT_EQ(kel::FloatToStr(0.1 + 0.2, '.'), "0.3"); // 0.30000000000000004 at 17 digits
    EXPECT_EQ(kel::FloatToStr(1.0 / 3.0, ','), "0,333333333333333");
}

// One FormatFloat row: the characters decimal and thousand are written where the pattern's '.' and
// ',' stand, so "#,##0.00" with ',' and '.' gives "1.234.567,89".
struct PatternCase {
    const char* pattern;
    double value;
    char decimal;
    char thousand;
    const char* expected;
};

// Expected texts worked out by hand from the pattern rules in Format.h.
const PatternCase kPatternCases[] = {
    {"####", 12.4, '.', ',', "12"},
    {"####", 12.5, '.', ',', "13"},
    {"####0.0", 0.25, '.', ',', "0.3"},     // 0.25 is exact: half away
    {"####0.0", 1234567.0, ',', '.', "1234567,0"},
    {"#.####", 0.5, '.', ',', ".5"},
    {"#.####", 2.0, '.', ',', "2"},         // no bare separator
    {"#.####", 1.23456, '.', ',', "1.2346"},
    {"0.#####", 0.1, ',', '.', "0,1"},
    {"#0", 0.4, '.', ',', "0"},
    {"#0", 1234.6, '.', ',', "1235"},
    {"0.000", 0.042, '.', ',', "0.042"},
    {"0.000", -0.0004, '.', ',', "0.000"},  // rounds to zero: no minus
    {"0.0", -1.25, '.', ',', "-1.3"},
    {"0.", 5.0, '.', ',', "5"},
    {"00000", 42.0, '.', ',', "00042"},
    {"#,##0.00", 1234567.891, ',', '.', "1.234.567,89"},
    {"#,##0", 999.0, '.', ',', "999"},
    {"#,##0", -1234.0, '.', ' ', "-1 234"},
    {".00", 1.5, '.', ',', "1.50"},          // integer digits without a placeholder
    {".00", 0.5, ',', '.', ",50"},
    {"0.00E+00", 12345.0, '.', ',', "1.23E+04"},
    {"0.0E-0", 0.00012, '.', ',', "1.2E-4"},
    {"0.0E-0", 1200.0, '.', ',', "1.2E3"},
    {"0.0;(0.0);'zero'", -1.25, '.', ',', "(1.3)"},
    {"0.0;(0.0);'zero'", 0.01, '.', ',', "zero"},
    {"0.0;(0.0);'zero'", 2.0, '.', ',', "2.0"},
    {"0.0' s'", 1.25, ',', '.', "1,3 s"},
    {"\"t = \"0.00", -0.5, '.', ',', "t = -0.50"},
    {"", 0.1, '.', ',', "0.1"},
};

// Patterns may hold up to three sections split by ';' for positive, negative and zero, with the
// zero section chosen after rounding, so 0.01 under "0.0;(0.0);'zero'" prints "zero".
TEST(Format, FormatFloatPatterns)
{
    for (const auto& c : kPatternCases) {
        SCOPED_TRACE(testing::Message() << '"' << c.pattern << "\" " << c.value);
        EXPECT_EQ(kel::FormatFloat(c.pattern, c.value, c.decimal, c.thousand), c.expected);
    }
}

// Every mark takes its argument; what an argument puts in is not searched
// again; a lone or unknown mark stays as it is typed, a mark without its
// argument becomes empty.
TEST(Format, TextWithArgsPutsEachArgumentInForItsMarks)
{
    EXPECT_EQ(kel::TextWithArgs("Nur Zahlen ab %1: es gilt %1.", {"1"}), "Nur Zahlen ab 1: es gilt 1.");
    EXPECT_EQ(kel::TextWithArgs("von %1 bis %2: %3", {"0.05", "50", "2,5"}), "von 0.05 bis 50: 2,5");
    // Marks are numbered from 1 and index the argument list, so %2 takes the second element
    // wherever it stands in the text.
    EXPECT_EQ(kel::TextWithArgs("%2 vor %1", {"a", "b"}), "b vor a");
    EXPECT_EQ(kel::TextWithArgs("Teil %1 (%2)", {"word/%2.xml", "leer"}), "Teil word/%2.xml (leer)");
    EXPECT_EQ(kel::TextWithArgs("100 % sicher, %", {"x"}), "100 % sicher, %");
    EXPECT_EQ(kel::TextWithArgs("%1 Bytes %2", {"7"}), "7 Bytes ");
}

// Round breaks ties toward the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2), unlike
// FloatToStrF, which rounds half away from zero; Trunc drops the fraction toward zero.
TEST(Format, RoundTakesHalvesToEvenAndTruncTowardZero)
{
    struct {
        double value;
        int64_t round;
        int64_t trunc;
    } const cases[] = {
        {0.5, 0, 0},   {1.5, 2, 1},     {2.5, 2, 2},   {3.5, 4, 3},        {-0.5, 0, 0},
        {-1.5, -2, -1}, {-2.5, -2, -2}, {2.4999999, 2, 2}, {2.5000001, 3, 2}, {-1.7, -2, -1},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {1e300, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The last two rows fix out-of-range behaviour: NaN yields 0, and 1e300 saturates to the
        // largest int64 in both functions.
        EXPECT_EQ(kel::Round(c.value), c.round);
        EXPECT_EQ(kel::Trunc(c.value), c.trunc);
    }
}

// The given separator is the only decimal mark accepted, so "12.5" fails with ','; grouping,
// "inf", a bare "1e" and an overflowing "1e400" fail, while surrounding blanks, a leading sign,
// "5." and "+.5" pass.
TEST(Format, ParsesNumbersWithTheGivenSeparator)
{
    struct {
        const char* text;
        char separator;
        bool ok;
        double value;
    } const cases[] = {
        {"12,5", ',', true, 12.5},  {"12.5", ',', false, 0},   {" -1e3 ", '.', true, -1000},
        {"+.5", '.', true, 0.5},    {"5.", '.', true, 5},      {"1e", '.', false, 0},
        {"abc", '.', false, 0},     {"", '.', false, 0},       {"1e400", '.', false, 0},
        {"1,000.5", '.', false, 0}, {"2.5E-2", '.', true, 0.025}, {"inf", '.', false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // -99 is a sentinel no case expects, so the else branch shows that a failed parse leaves
        // the output untouched.
        double v = -99;
        EXPECT_EQ(kel::TryStrToFloat(c.text, v, c.separator), c.ok);
        if (c.ok)
            EXPECT_DOUBLE_EQ(v, c.value);
        else
            EXPECT_EQ(v, -99); // untouched on failure
    }
}

// Hexadecimal is taken with "$" or "0x", so "$1F" is 31; both ends of the int32 range are checked,
// 2147483648 fails, and blanks inside the digits fail.
TEST(Format, ParsesIntegers)
{
    struct {
        const char* text;
        bool ok;
        int32_t value;
    } const cases[] = {
        {"42", true, 42},           {" -7 ", true, -7},       {"+3", true, 3},
        {"$1F", true, 31},          {"0x10", true, 16},       {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0}, {"1.5", false, 0},
        {"12 34", false, 0},        {"", false, 0},           {"-", false, 0},
        {"abc", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t v = -99;
        EXPECT_EQ(kel::TryStrToInt(c.text, v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : -99);
    }
    int64_t big = 0;
    EXPECT_TRUE(kel::TryStrToInt64("9223372036854775807", big));
    EXPECT_EQ(big, INT64_MAX);
    EXPECT_TRUE(kel::TryStrToInt64("-9223372036854775808", big));
    EXPECT_EQ(big, INT64_MIN);
    EXPECT_FALSE(kel::TryStrToInt64("9223372036854775808", big));
}

// Serial day numbers of the 1899-12-30 epoch as spreadsheets count them
// (1990-01-01 is 32874, 2000-01-01 is 36526).
TEST(Format, EncodesAndDecodesDates)
{
    struct {
        int y, mo, d, h, mi, s, ms;
        // The fraction is the time of day: 36585.75 is 0.75 × 24 = 18 hours into its day.
        double serial;
        // Counted 1 to 7 and advancing by one per day, with serial 0.0 as 7 and serial 2.0 as 2.
        int dayOfWeek;
    } const cases[] = {
        {1899, 12, 30, 0, 0, 0, 0, 0.0, 7},
        {1900, 1, 1, 0, 0, 0, 0, 2.0, 2},
        {1990, 1, 1, 0, 0, 0, 0, 32874.0, 2},
        {2000, 1, 1, 0, 0, 0, 0, 36526.0, 7},
        {2000, 2, 29, 18, 0, 0, 0, 36585.75, 3},
        {1899, 12, 29, 6, 0, 0, 0, -1.25, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        kel::TDateTime t = 0;
        ASSERT_TRUE(kel::TryEncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms, t));
        EXPECT_DOUBLE_EQ(t, c.serial);
        kel::TDateTimeFields f;
        // Decoding -1.25 must give the 29th at 06:00, so before the epoch the fraction's magnitude
        // is the time counted forward from whole day -1, not floored to day -2 at 18:00.
        ASSERT_TRUE(kel::DecodeDateTime(c.serial, f));
        EXPECT_EQ(f, (kel::TDateTimeFields{c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms, c.dayOfWeek}));
    }
    kel::TDateTime t = 0;
    // Invalid fields are refused rather than rolled over: the 29th of February in a non-leap year
    // and hour 24 both fail.
    EXPECT_FALSE(kel::TryEncodeDateTime(1999, 2, 29, 0, 0, 0, 0, t));
    EXPECT_FALSE(kel::TryEncodeDateTime(2000, 1, 1, 24, 0, 0, 0, t));
    kel::TDateTimeFields f;
    EXPECT_FALSE(kel::DecodeDateTime(std::numeric_limits<double>::quiet_NaN(), f));
    EXPECT_FALSE(kel::DecodeDateTime(1e12, f));
}

// Milliseconds of the day are rounded to a whole count before being split: 43200999.6 becomes
// 43201000, i.e. 12:00:01.000, whereas splitting first would leave 999.6 ms to round to an
// impossible 1000.
TEST(Format, MillisecondsAreRoundedBeforeSplitting)
{
    // Adding msOfDay / 86400000 puts each case at the given millisecond of this day; 86399999.7
    // rounds to 86400000 and must carry into the next day.
    const double day = 36525.0; // 1999-12-31
    struct {
        double msOfDay;
        const char* expected;
    } const cases[] = {
        {43200999.6, "31.12.1999 12:00:01.000"}, // rounds up into the next second
        {43200999.4, "31.12.1999 12:00:00.999"},
        {86399999.7, "01.01.2000 00:00:00.000"}, // and into the next day
        {45296789.0, "31.12.1999 12:34:56.789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The '/' in the pattern stands for the date separator, written as the default '.' here.
        EXPECT_EQ(kel::FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", day + c.msOfDay / 86400000.0), c.expected);
    }
}

// "m" means the minute right after an hour field, as "hh:mm" shows; single letters give unpadded
// numbers (z prints 45 ms as "45"); letters ignore case and quoted text is copied.
TEST(Format, FormatDateTimePatterns)
{
    kel::TDateTime t = 0;
    ASSERT_TRUE(kel::TryEncodeDateTime(2000, 3, 5, 7, 8, 9, 45, t));
    struct {
        const char* pattern;
        // The first character replaces '/' and the second replaces ':', while '.' is copied as
        // written, so "h:n:s.z" with {'.', '/'} gives "7/8/9.45"; empty braces give '.' and ':'.
        kel::TDateTimeSeparators separators;
        const char* expected;
    } const cases[] = {
        {"dd.mm.yyyy  hh:nn:ss", {}, "05.03.2000  07:08:09"},
        {"dd.mm.yy hh:nn.ss", {}, "05.03.00 07:08.09"},
        {"hh:mm", {}, "07:08"},          // m after an hour is the minute
        {"d/m/yyyy", {'-', ':'}, "5-3-2000"},
        {"h:n:s.z", {'.', '/'}, "7/8/9.45"},
        {"DD.MM.YYYY", {}, "05.03.2000"},
        {"'day' d", {}, "day 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(kel::FormatDateTime(c.pattern, t, c.separators), c.expected);
    }
}


// The shortcut for common values must give the very text of the plain route
// through 18 digits: random values over all magnitudes, values right at and
// beside the rounding halves, powers of ten and their neighbours, and the
// time stamps of a long recording.
TEST(Format, ShortcutMatchesThePlainRoute)
{
    std::vector<double> values;
    std::mt19937_64 rng(20240516);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-17, 17);
    // 60000 values with a mantissa in [1, 10) and a power of ten from 1e-17 to 1e17, every second
    // one negated.
    for (int i = 0; i < 60000; ++i) {
        const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
        values.push_back(i % 2 ? v : -v);
    }
    // For each power of ten from 1e-16 to 1e16, twelve candidates near it are added with both
    // adjacent doubles and the negation: 33 × 12 × 4 = 1584 values.
    for (int e = -16; e <= 16; ++e) {
        const double p = std::pow(10.0, e);
        for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), 0.5 * p, 1.5 * p, 2.5 * p, 9.5 * p,
                         0.999995 * p, 0.9999995 * p, 1.000005 * p, 0.123455 * p, 0.1234565 * p})
            values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300), -v});
    }
    // Halves of the 6th digit and of the 5th decimal, and their neighbours.
    std::uniform_int_distribution<long long> digits(100000, 999999);
    for (int i = 0; i < 20000; ++i) {
        // A six-digit integer plus one half sits on a six-digit tie; exponent(rng) % 6 lies in
        // -5..5 because the C++ remainder keeps the sign, so the scale runs from 1e-8 to 1e2.
        const double v = (static_cast<double>(digits(rng)) + 0.5) * std::pow(10.0, exponent(rng) % 6 - 3);
        values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)});
    }
    // The first series steps by 997/2048 from 3600.25, fractions exact in binary; in the second, k
    // × 0.0005 + 0.000025 ends in 25 or 75 at the sixth decimal, a tie for five fixed decimals.
    for (long long k = 0; k < 40000; ++k) {
        values.push_back(static_cast<double>(k * 997) * (1.0 / 2048.0) + 3600.25);
        values.push_back(static_cast<double>(k) * 0.0005 + 0.000025);
    }
    // Signed zero, the smallest subnormal 5e-324 and values beside the general format's switch at
    // 0.00001 complete the set.
    values.insert(values.end(), {0.0, -0.0, 1e-300, 5e-324, 1e300, 123456.5, 999999.5, 0.000015, 0.000005});

    // Each row is format, precision and digits, covering the general switch at 4, 6 and 15 digits,
    // fixed output up to 18 digits, and an exponent form.
    const struct { TFloatFormat format; int precision, digits; } formats[] = {
        {TFloatFormat::ffGeneral, 6, 0}, {TFloatFormat::ffFixed, 12, 5}, {TFloatFormat::ffGeneral, 4, 0},
        {TFloatFormat::ffGeneral, 15, 0}, {TFloatFormat::ffFixed, 7, 1}, {TFloatFormat::ffExponent, 8, 2},
        {TFloatFormat::ffFixed, 18, 3},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(::testing::Message() << "precision " << f.precision << " digits " << f.digits);
        int mismatches = 0;
        for (double v : values) {
            const std::string fast = kel::FloatToStrF(v, f.format, f.precision, f.digits, ',');
            const std::string plain = kel::FloatToStrFReference(v, f.format, f.precision, f.digits, ',');
            // All mismatches are counted but only the first five per format are reported;
            // std::hexfloat prints the value's exact bits so a failure can be reproduced.
            if (fast != plain && ++mismatches <= 5)
                ADD_FAILURE() << std::hexfloat << v << ": " << fast << " instead of " << plain;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

} // namespace
