/*
 * Turns doubles into text in general, exponent and fixed styles and through sectioned patterns,
 * parses integers and floats, rounds doubles to int64, and encodes, decodes and formats date-time
 * values counted in days. Every number format first reduces the value to a Decimal of rounded
 * significant digits and a decimal exponent, then lays those digits out into a character buffer or
 * string. toDecimal tries a fast path that scales by an exact power of ten and falls back to an
 * exact path that prints 18 digits with snprintf whenever the fast one cannot be sure of its
 * rounding. FloatToStrFReference sets a thread-local flag so that one call uses the exact path
 * only. Date-time values count days from 1899-12-30 with the time of day as the fraction,
 * converted through day counts since 1970.
 */
#include "support/Format.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace kel {
namespace {

// The most significant digits any format keeps; FloatToStrFInto clamps precision to it.
constexpr int kMaxDigits = 18;
// A decimals limit too large ever to bind, used when only the significant digit count matters.
constexpr int kNoLimit = 1 << 20;

// A finite value as 0.d1d2d3... x 10^exponent; no digits means zero.
struct Decimal {
    bool negative = false;
    char digits[20] = {}; // no leading or trailing zeros; at most 19 (18 and a carry)
    int count = 0;
    int exponent = 0;
    bool isZero() const { return count == 0; }
    // Copies without a terminator: count alone marks the end, so digits is not read as a C string.
    void assign(const char* first, const char* last)
    {
        count = static_cast<int>(last - first);
        std::memcpy(digits, first, static_cast<size_t>(count));
    }
};

// Takes |value| to 18 significant digits, then rounds (halves away from zero)
// to at most `significant` digits and at most `decimals` digits after the
// decimal point.
Decimal toDecimalExact(double value, int significant, int decimals)
{
    Decimal d;
    if (value == 0.0)
        return d;
    char buf[64];
    // "%.17e" prints 18 significant digits of the magnitude; the loop below keeps the digits and
    // skips the point.
    std::snprintf(buf, sizeof buf, "%.*e", kMaxDigits - 1, std::fabs(value));
    std::string all;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            all.push_back(*p);
    const int exp10 = std::atoi(p + 1);
    // Decimal puts the point before the first digit, so 1.5e2 (exp10 2) becomes 0.15 x 10^3.
    d.exponent = exp10 + 1;

    // keep is the smaller of the significant limit and the digits up to the last allowed decimal:
    // 123.456 with decimals 1 has exponent 3, keep 4, and "1234|56" rounds to "1235".
    const long long keepLong = std::min<long long>(significant, static_cast<long long>(d.exponent) + decimals);
    // A negative keep means the value lies more than one place below the last decimal shown, so it
    // rounds to zero; keep 0 still rounds: 0.6 with decimals 0 becomes "1" with exponent 1.
    if (keepLong < 0)
        return Decimal{};
    const auto keep = static_cast<size_t>(keepLong);
    if (keep < all.size()) {
        // Only the first dropped digit of the 18-digit string decides, which rounds halves away
        // from zero.
        const bool up = all[keep] >= '5';
        all.resize(keep);
        if (up) {
            int i = static_cast<int>(all.size()) - 1;
            // A carry runs through trailing nines; if all are nines a leading 1 is inserted one
            // place higher: "999" rounding up gives "1000", exponent plus one, and the zeros are
            // stripped below.
            while (i >= 0 && all[static_cast<size_t>(i)] == '9') {
                all[static_cast<size_t>(i)] = '0';
                --i;
            }
            if (i >= 0) {
                ++all[static_cast<size_t>(i)];
            } else {
                all.insert(all.begin(), '1');
                ++d.exponent;
            }
        }
    }
    while (!all.empty() && all.back() == '0')
        all.pop_back();
    if (all.empty())
        return Decimal{};
    d.assign(all.data(), all.data() + all.size());
    // A result that rounded to zero left earlier, so a zero never carries a minus sign.
    d.negative = value < 0;
    return d;
}

// Exact powers of ten (every one up to 1e22 is a double without rounding).
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Their reciprocals as the nearest doubles (not exact; the margins below
// absorb that).
constexpr double kNegPow10[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,
                                1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16};
constexpr int kFastMaxDigits = 12;

thread_local bool tlExactOnly = false;

// The same result as toDecimalExact for the common case, without printing 18
// digits first: |value| is scaled by an exact power of ten (one correctly
// rounded operation, relative error below 1.2e-16) so that the digits to
// keep stand before the point, and rounded there. With at most 12 digits
// kept the scaled value is off by less than 1.2e-4, so whenever its fraction
// is farther than 1e-3 from one half, and the value farther than 1e-12
// (relative) from a power of ten, the rounding cannot differ from the exact
// decimal one, including the 18-digit step before it (that step moves a
// value by less than 1e-17 relative). Everything else answers false and goes
// the exact way.
bool toDecimalFast(double value, int significant, int decimals, Decimal& d)
{
    // FloatToStrFReference sets this flag to send every value down the exact path.
    if (tlExactOnly) return false;
    const double a = std::fabs(value);
    // NaN fails this comparison too; outside the range the exponent tables below would not reach.
    if (!(a >= 1e-15 && a < 1e15)) return false;
    // exponent: 10^(exponent-1) <= a < 10^exponent
    int exponent;
    if (a >= 1.0) {
        // Counts up through exact powers of ten: 250 gives exponent 3, since 100 <= 250 < 1000.
        exponent = 1;
        while (exponent <= 15 && a >= kPow10[exponent]) ++exponent;
        if (a < kPow10[exponent - 1] * (1 + 1e-12)) return false;
        if (a > kPow10[exponent] * (1 - 1e-12)) return false;
    } else {
        exponent = 0;
        while (a < kNegPow10[1 - exponent]) --exponent;
        const double lowEdge = kNegPow10[1 - exponent];
        const double highEdge = kNegPow10[-exponent];
        if (a < lowEdge * (1 + 1e-12) || a > highEdge * (1 - 1e-12)) return false;
    }
    const long long keepLong = std::min<long long>(significant, static_cast<long long>(exponent) + decimals);
    // keep 0 and anything over 12 digits would exceed the error margin argued above.
    if (keepLong < 1 || keepLong > kFastMaxDigits) return false;
    const int keep = static_cast<int>(keepLong);
    // shift moves the kept digits before the point: 123.456 with keep 4 and exponent 3 shifts by 1
    // to 1234.56, so m is 1234, the fraction .56 rounds it to 1235.
    const int shift = keep - exponent;
    if (shift > 22 || shift < -22) return false;
    // A negative shift divides by an exact power rather than multiplying by an inexact reciprocal.
    const double scaled = shift >= 0 ? a * kPow10[shift] : a / kPow10[-shift];
    auto m = static_cast<unsigned long long>(scaled); // scaled < 1e13: no overflow
    const double fraction = scaled - static_cast<double>(m);
    // Within 1e-3 of a half, the scaled value's error could flip the rounding, so the exact path
    // decides.
    if (std::fabs(fraction - 0.5) < 1e-3) return false;
    if (fraction > 0.5) ++m;

    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    // Digits are written backwards from the end of buf.
    auto small = static_cast<uint32_t>(m); // 32-bit division by ten is cheaper
    if (small == m) {
        for (; small > 0; small /= 10) *--p = static_cast<char>('0' + small % 10);
    } else {
        for (; m > 0; m /= 10) *--p = static_cast<char>('0' + m % 10);
    }
    // 9999.7 with keep 4 rounds to 10000, five digits: stored as "1" with the exponent raised by
    // one.
    if (end - p > keep) { // rounded up to the next power of ten: "1" one place higher
        d.digits[0] = '1';
        d.count = 1;
        d.exponent = exponent + 1;
    } else {
        while (end > p && end[-1] == '0') --end;
        d.assign(p, end);
        d.exponent = exponent;
    }
    d.negative = value < 0;
    return true;
}

// Fills d in place (a returned copy of the record costs more than the
// shortcut itself).
void toDecimal(Decimal& d, double value, int significant, int decimals)
{
    // A zero goes straight to the exact path, which returns the empty Decimal at once.
    if (value == 0.0 || !toDecimalFast(value, significant, decimals, d))
        d = toDecimalExact(value, significant, decimals);
}

char digitAt(const Decimal& d, int index)
{
    // Positions past the stored digits read as '0', so callers can pad integer or decimal places
    // freely.
    return index >= 0 && index < d.count ? d.digits[index] : '0';
}

std::string special(double value)
{
    if (std::isnan(value))
        return "NAN";
    // Called only for non-finite values, so anything not NaN is an infinity.
    return value > 0 ? "INF" : "-INF";
}

// Writes from p on and returns the end. Exponents stay within five digits.
char* writeExponent(char* p, int exponent, bool alwaysSign, int minDigits)
{
    if (exponent < 0)
        *p++ = '-';
    else if (alwaysSign)
        *p++ = '+';
    char digits[12];
    char* e = digits + sizeof digits;
    // The second condition makes the loop write one "0" for exponent zero.
    for (unsigned v = static_cast<unsigned>(std::abs(exponent)); v > 0 || e == digits + sizeof digits; v /= 10)
        *--e = static_cast<char>('0' + v % 10);
    // Zero-pads to minDigits: exponent 5 with minDigits 3 writes "005".
    for (int n = static_cast<int>(digits + sizeof digits - e); n < minDigits; ++n)
        *p++ = '0';
    while (e < digits + sizeof digits)
        *p++ = *e++;
    return p;
}

void appendExponent(std::string& out, int exponent, bool alwaysSign, int minDigits)
{
    char buf[16];
    out.append(buf, writeExponent(buf, exponent, alwaysSign, minDigits));
}

// The formats below write at most 48 characters from p on and return the
// end: they run for every number of a long export, so they fill a buffer
// instead of growing a string.
char* formatGeneral(char* p, double value, int precision, int expDigits, char sep)
{
    Decimal d;
    toDecimal(d, value, precision, kNoLimit);
    if (d.isZero()) {
        *p++ = '0';
        return p;
    }
    if (d.negative)
        *p++ = '-';
    const int n = d.count;
    // With precision 15, 1e15 has exponent 16 and prints "1E15"; 0.00001 has exponent -4 and stays
    // "0.00001", while 0.000001 (exponent -5) prints "1E-6".
    if (d.exponent > precision || d.exponent < -4) {
        *p++ = d.digits[0];
        if (n > 1) {
            *p++ = sep;
            for (int i = 1; i < n; ++i)
                *p++ = d.digits[i];
        }
        *p++ = 'E';
        return writeExponent(p, d.exponent - 1, false, expDigits);
    }
    // 0.0123 is 0.123 x 10^-1: "0." then one zero then the digits.
    if (d.exponent <= 0) {
        *p++ = '0';
        *p++ = sep;
        for (int i = 0; i < -d.exponent; ++i)
            *p++ = '0';
        for (int i = 0; i < n; ++i)
            *p++ = d.digits[i];
    } else {
        // Integer places past the stored digits are zeros: 1200 is "12" with exponent 4.
        for (int i = 0; i < d.exponent; ++i)
            *p++ = digitAt(d, i);
        if (n > d.exponent) {
            *p++ = sep;
            for (int i = d.exponent; i < n; ++i)
                *p++ = d.digits[i];
        }
    }
    return p;
}

// Always writes precision digits, zero-padded, and a signed exponent: 1234.5 with precision 4 and
// digits 2 rounds to "1235" and prints "1.235E+03".
char* formatExponent(char* p, double value, int precision, int expDigits, char sep)
{
    Decimal d;
    toDecimal(d, value, precision, kNoLimit);
    if (d.negative)
        *p++ = '-';
    *p++ = digitAt(d, 0);
    if (precision > 1) {
        *p++ = sep;
        for (int i = 1; i < precision; ++i)
            *p++ = digitAt(d, i);
    }
    *p++ = 'E';
    // A zero prints exponent 0 rather than the empty Decimal's.
    return writeExponent(p, d.isZero() ? 0 : d.exponent - 1, true, expDigits);
}

char* formatFixed(char* p, double value, int precision, int decimals, char sep)
{
    Decimal d;
    toDecimal(d, value, precision, decimals);
    // A value with more integer digits than precision cannot be shown fixed and falls back to the
    // general style.
    if (d.exponent > precision)
        return formatGeneral(p, value, precision, 0, sep);
    if (d.negative)
        *p++ = '-';
    if (d.exponent <= 0)
        *p++ = '0';
    // Decimal places are padded with zeros: 3.5 with decimals 2 prints "3.50"; a negative value
    // that rounds to zero prints without a minus.
    for (int i = 0; i < d.exponent; ++i)
        *p++ = digitAt(d, i);
    if (decimals > 0) {
        *p++ = sep;
        for (int i = 0; i < decimals; ++i)
            *p++ = digitAt(d, d.exponent + i);
    }
    return p;
}

// ---- FormatFloat --------------------------------------------------------

std::vector<std::string_view> splitSections(std::string_view pattern)
{
    // Splits at no more than two unquoted ';', so at most three sections come back and a later ';'
    // stays in the last one: "a;b;c;d" gives "a", "b", "c;d".
    std::vector<std::string_view> sections;
    char quote = 0;
    size_t start = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';' && sections.size() < 2) {
            sections.push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(pattern.substr(start));
    return sections;
}

// Counts of digit placeholders before and after the point, with the positions of the '0's that
// force digits to show.
struct SectionLayout {
    int intPlaceholders = 0;
    int intFirstZero = -1;   // index among the integer placeholders
    int decPlaceholders = 0;
    int decLastZero = -1;    // index among the decimal placeholders
    bool thousands = false;
    bool scientific = false;
};

bool isExponentAt(std::string_view s, size_t i)
{
    // An E counts as an exponent only when a sign follows; otherwise it is copied as a literal.
    return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

SectionLayout scanSection(std::string_view s)
{
    SectionLayout l;
    bool afterPoint = false;
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                if (c == '0')
                    l.decLastZero = l.decPlaceholders;
                ++l.decPlaceholders;
            } else {
                if (c == '0' && l.intFirstZero < 0)
                    l.intFirstZero = l.intPlaceholders;
                ++l.intPlaceholders;
            }
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            l.thousands = true;
        } else if (isExponentAt(s, i)) {
            l.scientific = true;
            break; // the exponent's zeros are not mantissa digits
        }
    }
    return l;
}

std::string applySection(std::string_view s, const SectionLayout& l, const Decimal& d, bool showMinus, char decSep,
                         char thouSep)
{
    // Integer digits and the exponent shown by a scientific section.
    int shownExponent = 0;
    // pointPos is how many digits of d stand before the decimal point.
    int pointPos = d.exponent; // digits of d before the decimal point
    if (l.scientific) {
        // A scientific section shows as many integer digits as it has placeholders, at least one,
        // and the exponent absorbs the rest: 1234.5 with "0.00E+00" keeps "123", exponent 4, and
        // shows "1.23E+03".
        const int intCount = std::max(l.intPlaceholders, 1);
        pointPos = intCount;
        shownExponent = d.isZero() ? 0 : d.exponent - intCount;
    }
    std::string intDigits;
    for (int i = 0; i < pointPos; ++i)
        intDigits.push_back(digitAt(d, i));
    while (!intDigits.empty() && intDigits[0] == '0')
        intDigits.erase(0, 1);
    // minInt counts placeholders from the first integer '0' to the point: "#,##0.00" gives 1, so
    // 0.5 prints "0.50".
    const int minInt = l.intFirstZero < 0 ? 0 : l.intPlaceholders - l.intFirstZero;
    if (static_cast<int>(intDigits.size()) < minInt)
        intDigits.insert(0, static_cast<size_t>(minInt) - intDigits.size(), '0');
    const int significantDecimals = std::max(0, d.count - pointPos);
    // All significant decimals are shown, at least up to the last '0' placeholder and never more
    // than the placeholders: "0.0#" prints 1 as "1.0", 1.5 as "1.5", 1.25 as "1.25".
    const int shownDecimals = std::min(l.decPlaceholders, std::max(significantDecimals, l.decLastZero + 1));

    std::string out;
    const int total = static_cast<int>(intDigits.size());
    // Integer digits beyond the placeholders all come out at the first placeholder; a negative
    // excess skips leading placeholders that have no digit: 12345 with "#0" writes "1234" then
    // "5".
    const int excess = total - l.intPlaceholders;
    auto emitIntDigit = [&](int index) {
        out.push_back(intDigits[static_cast<size_t>(index)]);
        const int fromRight = total - 1 - index;
        // A separator follows each digit whose place from the right is a nonzero multiple of
        // three: 1234567 gives "1,234,567".
        if (l.thousands && fromRight > 0 && fromRight % 3 == 0)
            out.push_back(thouSep);
    };
    // The minus waits for the first digit, point or exponent, so literal text before them precedes
    // it.
    bool minusDone = !showMinus;
    auto emitMinus = [&] {
        if (!minusDone) {
            out.push_back('-');
            minusDone = true;
        }
    };

    int intIndex = 0;
    int decIndex = 0;
    bool afterPoint = false;
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out.push_back(c);
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '0' || c == '#') {
            emitMinus();
            if (!afterPoint) {
                const int j = intIndex++;
                if (j == 0 && excess > 0)
                    for (int k = 0; k < excess; ++k)
                        emitIntDigit(k);
                const int index = j + excess;
                if (index >= 0)
                    emitIntDigit(index);
            } else {
                const int j = decIndex++;
                // The separator goes out with the first shown decimal, so a section showing none
                // prints no point.
                if (j < shownDecimals) {
                    if (j == 0)
                        out.push_back(decSep);
                    out.push_back(digitAt(d, pointPos + j));
                }
            }
        } else if (c == '.') {
            if (afterPoint) {
                out.push_back(c);
            } else if (l.intPlaceholders == 0 && total > 0) {
                // no integer placeholder: the integer digits stand before the point
                emitMinus();
                for (int k = 0; k < total; ++k)
                    emitIntDigit(k);
            }
            afterPoint = true;
        } else if (c == ',') {
            // grouping only; the separator is placed between the digits
        } else if (isExponentAt(s, i)) {
            emitMinus();
            out.push_back(c);
            // "E+" always shows the exponent's sign, "E-" only a minus; the zeros that follow set
            // its minimum digits, and i is stepped back so the loop's increment lands after them.
            const bool alwaysSign = s[i + 1] == '+';
            i += 2;
            int zeros = 0;
            while (i < s.size() && s[i] == '0') {
                ++zeros;
                ++i;
            }
            --i;
            appendExponent(out, shownExponent, alwaysSign, zeros);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

char* FloatToStrFInto(char* dest, double value, TFloatFormat format, int precision, int digits, char decimalSeparator)
{
    if (!std::isfinite(value)) {
        const std::string text = special(value);
        return std::copy(text.begin(), text.end(), dest);
    }
    precision = std::clamp(precision, 1, kMaxDigits);
    switch (format) {
    case TFloatFormat::ffExponent:
        return formatExponent(dest, value, precision, std::clamp(digits, 0, 4), decimalSeparator);
    case TFloatFormat::ffFixed:
        return formatFixed(dest, value, precision, std::clamp(digits, 0, kMaxDigits), decimalSeparator);
    case TFloatFormat::ffGeneral:
        break;
    }
    return formatGeneral(dest, value, precision, std::clamp(digits, 0, 4), decimalSeparator);
}

void AppendFloatToStrF(std::string& out, double value, TFloatFormat format, int precision, int digits,
                       char decimalSeparator)
{
    char buf[FloatToStrFMaxLength];
    out.append(buf, FloatToStrFInto(buf, value, format, precision, digits, decimalSeparator));
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, char decimalSeparator)
{
    std::string out;
    AppendFloatToStrF(out, value, format, precision, digits, decimalSeparator);
    return out;
}

std::string FloatToStrFReference(double value, TFloatFormat format, int precision, int digits, char decimalSeparator)
{
    tlExactOnly = true;
    std::string text = FloatToStrF(value, format, precision, digits, decimalSeparator);
    tlExactOnly = false;
    return text;
}

std::string FloatToStr(double value, char decimalSeparator)
{
    return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, decimalSeparator);
}

std::string FormatFloat(std::string_view pattern, double value, char decimalSeparator, char thousandSeparator)
{
    if (!std::isfinite(value))
        return special(value);
    // From 1e18 up the pattern is ignored and the general style with 15 digits is used.
    if (std::fabs(value) >= 1e18)
        return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, decimalSeparator);
    const std::vector<std::string_view> sections = splitSections(pattern);

    std::string_view section = sections[0];
    bool showMinus = value < 0;
    // A negative value takes the second section when it is not empty, and that section supplies
    // its own sign.
    if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        showMinus = false;
    }
    // An empty chosen section falls back to FloatToStr.
    if (section.empty())
        return FloatToStr(value, decimalSeparator);

    SectionLayout layout = scanSection(section);
    // Scientific sections keep as many significant digits as mantissa placeholders; others keep 18
    // digits rounded to the decimal placeholders. Only the exact path is used here.
    Decimal d = layout.scientific
                    ? toDecimalExact(value, std::max(1, std::max(layout.intPlaceholders, 1) + layout.decPlaceholders), kNoLimit)
                    : toDecimalExact(value, kMaxDigits, layout.decPlaceholders);
    // A value that rounds to zero uses the third section, or for a negative value the first,
    // without a minus: "0.0;(0.0);zero" prints -0.04 as "zero". d is not recomputed for the new
    // section.
    if (d.isZero()) {
        showMinus = false;
        if (sections.size() == 3 && !sections[2].empty()) {
            section = sections[2];
            layout = scanSection(section);
        } else if (value < 0) {
            section = sections[0];
            layout = scanSection(section);
        }
    }
    return applySection(section, layout, d, showMinus, decimalSeparator, thousandSeparator);
}

std::string TextWithArgs(std::string_view text, std::initializer_list<std::string_view> args)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only one digit is read, so "%12" is argument 1 followed by '2'; a number past the
        // arguments is dropped, and other '%' characters stay.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(text[i + 1] - '1');
            if (index < args.size())
                out += *(args.begin() + index);
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

int64_t Round(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::nearbyint(value); // the default rounding mode takes halves to even
    // The literal is 2^63 as a double, so every value too large for the cast saturates; NaN gives
    // 0.
    if (r >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (r <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

int64_t Trunc(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    // The cast truncates toward zero: -2.7 gives -2.
    return static_cast<int64_t>(value);
}

namespace {

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

template <typename T>
bool parseInteger(std::string_view text, T& value)
{
    std::string_view s = trimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    // A '$' or "0x" after the sign selects hexadecimal: "-$FF" gives -255.
    if (!s.empty() && s[0] == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return false;
    // Parse the magnitude as unsigned so that the most negative value fits.
    using U = std::make_unsigned_t<T>;
    U magnitude = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    // from_chars rejects a second sign, and the whole rest must be digits of the base.
    if (ec != std::errc() || end != s.data() + s.size())
        return false;
    // A negative magnitude may be one past the maximum: "-2147483648" fits int32, "2147483648"
    // does not.
    const U limit = negative ? static_cast<U>(std::numeric_limits<T>::max()) + 1 : static_cast<U>(std::numeric_limits<T>::max());
    if (magnitude > limit)
        return false;
    // 0 - magnitude wraps in unsigned arithmetic to the matching negative value's bit pattern.
    value = negative ? static_cast<T>(0 - magnitude) : static_cast<T>(magnitude);
    return true;
}

} // namespace

bool TryStrToFloat(std::string_view text, double& value, char decimalSeparator)
{
    // Rebuilds the text in the form from_chars reads: the given separator becomes '.', so with ','
    // "1,5" gives 1.5; only digits are copied, so hex, "inf" and "nan" fail.
    const std::string_view s = trimBlanks(text);
    std::string normal;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        normal.push_back(s[i++]);
    int mantissaDigits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (isDigit(s[i])) {
            normal.push_back(s[i]);
            ++mantissaDigits;
        } else if (s[i] == decimalSeparator && !point) {
            normal.push_back('.');
            point = true;
        } else {
            break;
        }
    }
    // At least one mantissa digit is required: ".5" passes, "." and "e5" fail.
    if (mantissaDigits == 0)
        return false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        normal.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            normal.push_back(s[i++]);
        int expDigits = 0;
        for (; i < s.size() && isDigit(s[i]); ++i, ++expDigits)
            normal.push_back(s[i]);
        // An 'e' with no digits after it, as in "1e", fails.
        if (expDigits == 0)
            return false;
    }
    if (i != s.size())
        return false;
    const char* begin = normal.data();
    if (*begin == '+')
        ++begin;
    double parsed = 0;
    const auto [end, ec] = std::from_chars(begin, normal.data() + normal.size(), parsed);
    // Overflow such as "1e999" fails rather than giving infinity.
    if (ec != std::errc() || end != normal.data() + normal.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool TryStrToInt(std::string_view text, int32_t& value) { return parseInteger(text, value); }

bool TryStrToInt64(std::string_view text, int64_t& value) { return parseInteger(text, value); }

char localeDecimalSeparator()
{
    const std::lconv* lc = std::localeconv();
    // Falls back to '.' when the locale gives no separator.
    return lc && lc->decimal_point && lc->decimal_point[0] ? lc->decimal_point[0] : '.';
}

// ---- TDateTime ----------------------------------------------------------

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kDaysTo1970 = 25569;          // 1899-12-30 .. 1970-01-01
constexpr double kMinDateTime = -693593.0;      // 0001-01-01
constexpr double kMaxDateTime = 2958466.0;      // 10000-01-01

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, int m, int d)
{
    // Counting years from March puts the leap day last in the year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

} // namespace

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       TDateTime& out)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0
        || millisecond > 999)
        return false;
    // 1970-01-01 maps to day 25569 of the TDateTime count.
    const double date = static_cast<double>(daysFromCivil(year, month, day) + kDaysTo1970);
    const double time = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond)
                        / static_cast<double>(kMsPerDay);
    // For negative dates the time is subtracted, so the integer part stays the date and the
    // fraction's magnitude is the time: -1.25 is the day before the zero date at 06:00.
    out = date < 0 ? date - time : date + time;
    return true;
}

bool DecodeDateTime(TDateTime value, TDateTimeFields& fields)
{
    fields = TDateTimeFields{};
    if (!std::isfinite(value) || value <= kMinDateTime - 1.0 || value >= kMaxDateTime)
        return false;
    // Rounding to whole milliseconds first keeps 0.9999999999 from decoding as 23:59:59.999 plus a
    // fraction.
    const int64_t ms = Round(value * static_cast<double>(kMsPerDay));
    const int64_t days = ms / kMsPerDay; // toward zero: the sign belongs to the date only
    // The time comes from the magnitude, matching the encoding: -1.25 gives -108000000 ms, day -1,
    // time 21600000 ms, which is 06:00.
    int64_t time = (ms < 0 ? -ms : ms) % kMsPerDay;
    const int64_t unixDays = days - kDaysTo1970;
    TDateTimeFields f;
    civilFromDays(unixDays, f.year, f.month, f.day);
    if (f.year < 1 || f.year > 9999)
        return false;
    f.millisecond = static_cast<int>(time % 1000);
    time /= 1000;
    f.second = static_cast<int>(time % 60);
    time /= 60;
    f.minute = static_cast<int>(time % 60);
    f.hour = static_cast<int>(time / 60);
    // 1970-01-01 was a Thursday (5).
    f.dayOfWeek = static_cast<int>(((unixDays % 7) + 7 + 4) % 7) + 1;
    fields = f;
    return true;
}

std::string FormatDateTime(std::string_view pattern, TDateTime value, const TDateTimeSeparators& separators)
{
    TDateTimeFields f;
    // A value outside the supported range formats as an empty string.
    if (!DecodeDateTime(value, f))
        return {};
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    auto number = [](int v, int width) {
        std::string s = std::to_string(v);
        if (static_cast<int>(s.size()) < width)
            s.insert(0, static_cast<size_t>(width) - s.size(), '0');
        return s;
    };
    std::string out;
    bool afterHour = false;
    char quote = 0;
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out.push_back(c);
            ++i;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            ++i;
            continue;
        }
        const char t = lower(c);
        // Letters group into runs case-insensitively: "dd" pads to two, one letter does not pad.
        size_t run = 1;
        while (i + run < pattern.size() && lower(pattern[i + run]) == t)
            ++run;
        const int width = run >= 2 ? 2 : 1;
        switch (t) {
        case 'd': out += number(f.day, width); break;
        // 'm' after an hour field, with only non-letters between, means minutes; elsewhere it
        // means the month, so "hh:mm" and "dd/mm" both work.
        case 'm': out += afterHour ? number(f.minute, width) : number(f.month, width); break;
        // One or two 'y's give the year modulo 100 in two digits; more give four.
        case 'y': out += run <= 2 ? number(f.year % 100, 2) : number(f.year, 4); break;
        case 'h': out += number(f.hour, width); break;
        case 'n': out += number(f.minute, width); break;
        case 's': out += number(f.second, width); break;
        // One or two 'z's give unpadded milliseconds; three or more pad to three.
        case 'z': out += number(f.millisecond, run >= 3 ? 3 : 1); break;
        case '/': out.append(run, separators.dateSeparator); break;
        case ':': out.append(run, separators.timeSeparator); break;
        // Any other run, including unknown letters, is copied as it stands.
        default: out.append(pattern.substr(i, run)); break;
        }
        if (t == 'h')
            afterHour = true;
        else if (t >= 'a' && t <= 'z')
            afterHour = false;
        i += run;
    }
    return out;
}

} // namespace kel
