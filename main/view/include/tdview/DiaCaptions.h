#pragma once
// The texts around a diagram's chart, decided without widgets: the captions
// of the two outer axes, the headline and subtitle, the increment and value
// format of an axis, and the label rules of logarithmic and linear axes.
// The diagram window (TDiaForm) applies them to its chart.
//
// Texts are UTF-8; numbered texts come from the text table passed in.
// Numbers in labels use the caller's decimal separator.

#include "instrument/Records.h"
#include "tdview/DiaSetup.h"
#include "tddata/LanguModul.h"

#include <array>
#include <string>
#include <string_view>

namespace kel {

// Quantity names and units by quantity set (row) and chart kind (column):
// 0 acceleration names, 1 names for norm 9, 2 acceleration units, 3 units
// for norm 9, 4 velocity names, 5 velocity units, 6 KB names (norm 100).
extern const std::array<std::array<std::string_view, 12>, 7> ChartQuantityTexts;

struct TDiaAxisCaptions {
    std::string Left;
    std::string Right;
    std::string HeadlineStart;
};

// The captions of a set-up (kinds 0..3 and 7..11; other kinds give three
// empty texts). channels: the first file's channel list; the set-up's
// entries other than the noise entry count when their channel is active
// there, as velocity channels when its unit code is 16. measKind: the first
// file's measurement kind; level value 2 (kind 9) of velocities is the PPV
// for buildings (kind 5) and the MTVV of any other kind.
TDiaAxisCaptions BuildAxisCaptions(const TDiaSetup& setup, const TChanInfoList& channels, TNormCode norm,
                                   TMeasKind measKind, const TLangTable& texts);

// What the headline says of the block's weighting.
struct TDiaHeadlineFacts {
    bool UnweightedLevelData = false;
    std::string WeightConfName;  // name of the weighting definition
    std::string WeightingXYZ;    // axis weightings
    std::string TiRms;           // running r.m.s. time
};

// The headline: the captions' start, then "unbewertet" (text 157) for an
// unweighted set-up or unweighted level data, else text 156, the definition
// name and the axis weightings (kind 1 also ",  Ti=" and the r.m.s. time).
std::string BuildHeadline(const TDiaSetup& setup, const std::string& headlineStart, const TDiaHeadlineFacts& facts,
                          const TLangTable& texts);

// The subtitle: folder and name of the data block with showPath, else the
// name alone.
std::string BuildSubtitle(const std::string& folder, const std::string& name, bool showPath);

// The increment (0: automatic) and value format of an axis over
// [minimum, maximum]: a logarithmic axis spanning more than 50 times its
// minimum is automatic; else the span's two-digit mantissa m and exponent e
// pick a step factor (Round(m): 0 -> 0.1, 1 -> 0.2, 2..4 -> 0.5, 5 -> 1,
// 6..7 -> 1.5, from 8 -> 2) and the increment is factor * 10^e; format "#0"
// for e > 0, else "0." with |e| zeros and one more for a fractional factor.
// bottomAxis: a span below 1e-7 is automatic (empty format) too.
struct TAxisIncrement {
    double Increment = 0.0;
    std::string Format;
};
TAxisIncrement AxisIncrement(double minimum, double maximum, bool logarithmic, bool bottomAxis);

// Whether the labels of an axis step through the decades (spectra on a
// logarithmic axis with a positive minimum, maximum / minimum at least 10).
bool UsesDecadeLabels(int32_t kind, bool logarithmic, double minimum, double maximum);
// The label after v on such an axis: the first of 1, 2, 4, 6, 8, 10 (bottom
// axis) or 1, 2, 6, 10 (value axes) times the decade of |v| that exceeds it.
double NextDecadeLabel(double v, bool bottomAxis);

// Whether a label of a logarithmic bottom axis spanning more than a factor
// 100 is dropped: the labels 0.08, 0.008, 0.0008 and 0.00008.
bool DropsLogBottomLabel(double v, double minimum, double maximum);

// The text of a label on a linear axis: the value in the value format, or
// in the general format with 10 digits without one; a value that is not 0
// but smaller than 1e-15 in magnitude shows as "0".
std::string LinearAxisLabel(double v, const std::string& format, char decimalSeparator);

} // namespace kel
