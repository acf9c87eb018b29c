#pragma once
// Number and date conventions shared by every writer of both programs.
//
// Numbers are formatted the way the programs always showed them:
//  - FloatToStrF: general, scientific and fixed formats with a count of
//    significant digits; FormatFloat: digit patterns such as "0.000" or "#.##".
//    A value is first taken to 18 significant digits (exact decimal rounding of
//    the double), then rounded to the digits asked for with halves away from
//    zero (2.5 with no decimals shows "3"). A value that rounds to zero never
//    shows a minus sign.
//  - Round: to the nearest integer with halves to the even neighbour
//    (Round(2.5) = 2, Round(3.5) = 4); Trunc: toward zero.
// The decimal separator is a parameter of every formatter and parser; the
// programs take it from the user's locale (localeDecimalSeparator), tests pin it.
//
// TDateTime counts days since 1899-12-30 00:00; the fraction is the time of
// day. A negative value counts its whole days backwards and its fraction,
// taken positive, as the time of day (-1.25 is 1899-12-29 06:00). A value is
// rounded to whole milliseconds before it is split into fields, so 0.9999999999
// is the next day at 00:00:00.000.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kel {

enum class TFloatFormat {
    ffGeneral,  // shortest of fixed and scientific; Digits = minimum exponent digits (0..4)
    ffExponent, // d.ddddE+dd: Precision digits in all; Digits = minimum exponent digits (0..4)
    ffFixed,    // ddd.dd: Digits decimals (0..18); scientific (as ffGeneral) when the
                // integer part has more than Precision digits
};

// Precision is clamped to 1..18. General format: fixed notation when the
// rounded value has at most Precision integer digits and a magnitude of at
// least 0.00001, else scientific ("1.5E-7", "1.235E5": no "+", no leading
// exponent zeros beyond Digits); trailing zeros and a bare separator are
// removed. NaN and infinities give "NAN", "INF" and "-INF".
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, char decimalSeparator);
// The same text appended to out, or written from dest on (the end is
// returned; dest must hold FloatToStrFMaxLength characters), for writers of
// many numbers.
constexpr int FloatToStrFMaxLength = 64;
void AppendFloatToStrF(std::string& out, double value, TFloatFormat format, int precision, int digits,
                       char decimalSeparator);
char* FloatToStrFInto(char* dest, double value, TFloatFormat format, int precision, int digits, char decimalSeparator);

// FloatToStrF without its shortcut for common values: every value goes the
// plain way through all 18 digits. Slower; kept so the shortcut can be
// checked against it.
std::string FloatToStrFReference(double value, TFloatFormat format, int precision, int digits, char decimalSeparator);

// The general format with 15 significant digits.
std::string FloatToStr(double value, char decimalSeparator);

// Pattern formatting. A pattern has up to three sections separated by ";":
// positive (and the default), negative (shown without the minus sign) and
// zero (used when the value rounds to zero). In a section: "0" a digit that is
// always shown, "#" a digit shown only when significant, the first "." the
// place of the decimal separator (written only when a decimal digit follows),
// "," anywhere in the section groups the integer digits by three with
// thousandSeparator, "E+", "E-", "e+", "e-" followed by "0"s a scientific
// exponent ("+" always shows the sign, "-" only a minus), text in '...' or
// "..." is copied, every other character is copied as it is. An empty
// pattern gives the general format with 15 digits.
std::string FormatFloat(std::string_view pattern, double value, char decimalSeparator, char thousandSeparator = ',');

// Halves to even; NaN gives 0 and values beyond the int64 range saturate.
// A text with each of its marks "%1" .. "%9" replaced by that argument
// (every occurrence; a mark without an argument becomes empty). What an
// argument puts in is never searched again, so a name holding "%2" stays.
std::string TextWithArgs(std::string_view text, std::initializer_list<std::string_view> args);

int64_t Round(double value);
// Toward zero; NaN gives 0 and values beyond the int64 range saturate.
int64_t Trunc(double value);

// Text to number, as the edit fields and settings read them. Blanks around the
// number are allowed; anything else that is not part of the number fails.
// Floats: optional sign, digits with at most one decimalSeparator (no other
// separator), optional exponent "E"/"e" with optional sign; at least one
// mantissa digit; an overflow fails. Integers: optional sign, decimal digits,
// or a hexadecimal number after "$" or "0x"; a value outside the type fails.
bool TryStrToFloat(std::string_view text, double& value, char decimalSeparator);
bool TryStrToInt(std::string_view text, int32_t& value);
bool TryStrToInt64(std::string_view text, int64_t& value);

// The decimal separator of the C library's current LC_NUMERIC locale (the
// program calls setlocale(LC_NUMERIC, "") at start-up).
char localeDecimalSeparator();

using TDateTime = double;

struct TDateTimeFields {
    int year = 1899, month = 12, day = 30;  // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int dayOfWeek = 7;                      // 1 Sunday .. 7 Saturday
    bool operator==(const TDateTimeFields&) const = default;
};

// Years 1..9999. False (and out untouched) for an impossible date or time.
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       TDateTime& out);
// False (fields left at their defaults) for NaN, infinities and values
// outside the years 1..9999.
bool DecodeDateTime(TDateTime value, TDateTimeFields& fields);

struct TDateTimeSeparators {
    char dateSeparator = '.'; // replaces "/" in a pattern
    char timeSeparator = ':'; // replaces ":" in a pattern
};

// Date and time patterns: "d" "dd" day, "m" "mm" month (minutes when it
// follows an hour token), "yy" "yyyy" year, "h" "hh" hour (0..23), "n" "nn"
// minute, "s" "ss" second, "z" "zzz" millisecond; "/" and ":" become the
// separators; text in '...' or "..." and every other character are copied.
// Letters are case-insensitive. A value that DecodeDateTime refuses gives "".
std::string FormatDateTime(std::string_view pattern, TDateTime value, const TDateTimeSeparators& separators = {});

} // namespace kel
