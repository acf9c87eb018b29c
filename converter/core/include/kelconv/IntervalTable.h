#pragma once
// Interval table of a long-term level file (.vlt): a tab-separated text with
// a short header, a column line and one line per period holding the elapsed
// time and the period values of every channel.
//
// Text: Windows-1252, lines ended by CR LF, every number with the decimal
// separator the caller passes (the program takes the locale's).
//   1  start "dd.mm.yy hh:nn.ss" (the dot before the seconds is literal)
//   2  total duration, no decimals, followed by " s"
//   3  measurement kind   4 standard   5 criterion
//   6  names of the first three weighting codes, one blank between them
//   7  "Zeit" TAB, then per written group and per channel: prefix + channel
//      name + TAB
//   8… per period p = 1..n: the elapsed time p * period length as
//      "hh:nn:ss" (two hour digits at least, more past 99 h), TAB, then per
//      written group and channel the value with 3 decimals (the overload
//      share with 1), each followed by TAB.
// The elapsed time is counted in whole seconds, so it never drifts however
// many periods a file holds.
//
// Period values (five groups per channel and period, from its 27-byte
// record): groups 0..2 |raw * Scale + Offset|; group 3 likewise, but the raw
// value unchanged (absolute) under standard 9; group 4 the overload share in
// % (cell * 0.1). Group 0 is not written under standard 9, group 3 not for
// measurement kind 5 (buildings) under the other standards; under standards
// 8 and 9 buildings keep it (KB-F_Tm, t_e).
//
// Results are kel::TErrorCode values; nothing throws.

#include "instrument/Records.h"
#include "kelconv/ExportIo.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

inline constexpr int PeriodGroups = 5;
using TPeriodValues = std::array<double, PeriodGroups>;

struct TIntervalColumns {
    std::array<std::string_view, PeriodGroups> Prefix{};
    std::array<bool, PeriodGroups> Written{};
};

// The column prefixes for the header's standard, kind and criterion (first
// matching: standard 9, standard 8, kind 5, criterion 2, any other).
TIntervalColumns IntervalColumns(const TLongTimeDataHeader& header);

// The five group values of channel j (0..ChannelCount-1) from its record.
TPeriodValues PeriodGroupValues(const TLongTimeDataHeader& header, int channel,
                                std::span<const uint8_t, 27> record);

// Reads the period records that follow a .vlt header: per period one
// record per channel, then the noise channel's record when the header's
// noise flag is set (skipped).
class TPeriodReader {
public:
    TPeriodReader(const TLongTimeDataHeader& header, TByteSource& source);
    // The group values of the next period, channel by channel. errOk, or
    // errFileRead when the source fails or ends inside the period.
    int Next(std::array<TPeriodValues, 6>& values);

private:
    const TLongTimeDataHeader& header_;
    TByteSource& source_;
    std::vector<uint8_t> frame_;
};

// The header lines 1 to 7 (UTF-8, without line ends).
std::vector<std::string> IntervalHeaderLines(const TLongTimeDataHeader& header, char decimalSeparator);

// The elapsed time after period p (p = 1 is the end of the first period).
std::string ElapsedTimeText(int64_t period, int32_t periodLength);

// The whole table as file bytes, reading header.PeriodCount periods from
// source. errOk (text set) or errFileRead.
int IntervalTableText(const TLongTimeDataHeader& header, TByteSource& source, char decimalSeparator,
                      std::string& text);

// Converts one .vlt file into the table named by outputName(1, start).
// version receives the file's version also on failure. Result: errOk with
// outName set; the header reader's code (-9, -6, -5, -4, -2; outName empty,
// nothing written); errFileStructure when outputName gives no name (a
// start without calendar date; nothing written); errFileRead when the period records cannot be read;
// errFileWrite when the table cannot be written (no partial table is left).
int ConvertVltFile(const std::string& vltName, const TOutputNamer& outputName, char decimalSeparator,
                   std::string& outName, int& version);

} // namespace kel
