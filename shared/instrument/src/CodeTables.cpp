#include "instrument/CodeTables.h"

namespace kel {

// Each row holds a norm code, its name and two small numbers; StandardQuantity returns the
// Quantity field of the first row whose Code matches, so row order decides the result for a code
// that appears more than once.
const std::array<TBewertNormStru, 15> BewertNormTable = {{
    {0, "VDI 2057 (alt)", 0, 1},
    {2, "ISO 2631-1", 0, 1},
    {6, "ISO 2631", 0, 1},
    {5, "ISO 6954", 0, 1},
    {7, "ISO 6954 (v)", 0, 1},
    {8, "BS 6472-1", 0, 1},
    {100, "DIN 4150-2", 0, 2},
    {9, "ÖNORM S 9012", 0, 2},
    {50, "DIN 45671 (alt)", 1, 1},
    {51, "ISO 5349-1", 1, 1},
    {52, "ISO 5349", 1, 1},
    {100, "DIN 4150-2", 0, 2},
    {101, "DIN 4150-3", 2, 2},
    {102, "ISO 4866", 2, 2},
    {103, "BS 7385-1", 2, 2},
}};

const std::array<TWeightingClassStru, 18> WeightingClassTable = {{
    {1, "Wb", 0, 6},
    {2, "Wc", 0, 6},
    {3, "Wd", 0, 6},
    {4, "We", 0, 6},
    {5, "Wf", 0, 6},
    {6, "Wj", 0, 6},
    {7, "Wk", 0, 6},
    {8, "Wm", 0, 6},
    {8, "Wm", 0, 5},
    {8, "Wm", 0, 7},
    {8, "Wb", 0, 8},
    {8, "Wd", 0, 8},
    {20, "Wh", 1, 51},
    {30, "Hx", 0, 0},
    {31, "Hz", 0, 0},
    {40, "Hh", 1, 50},
    {100, "I2", 0, 100},
    {101, "I3", 2, 101},
}};

// Index order is X2, Y2, Z2 at 0..2, X1, Y1, Z1 at 3..5 and Noise at 6; ChannelIndexToDirection
// produces indices into this order.
const std::array<std::string_view, 7> DirectionNames = {"X2", "Y2", "Z2", "X1", "Y1", "Z1", "Noise"};
const std::array<std::string_view, 3> AxisNames = {"X", "Y", "Z"};
const std::array<std::string_view, 5> A8NormNames = {
    "DE-VibArbSchV", "AT-VOLV", "EN 2002-44EG a_w", "EN 2002-44EG VDV", "SE-AFS 2005:15"};
const std::array<std::string_view, 4> TimeBaseNames = {"0.125 s", "1 s", "8 s", "2.0 s"};

namespace {

// Indexed by the stored weighting number 0..12; LongTimeScaleCorrection in the data reader uses
// the same slot order.
constexpr std::array<std::string_view, 13> kWeightingNames = {
    "-", "Wb", "Wc", "Wd", "We", "Wf", "Wj", "Wk", "Wm", "Wh", "Geo", "IM2", "IM3"};
// Indexed by the header block index, so block 0 is named X1 and block 3 X2.
constexpr std::array<std::string_view, 6> kChannelNames = {"X1", "Y1", "Z1", "X2", "Y2", "Z2"};

} // namespace

// Stored weightings 1..8 pass through unchanged. 9, 11 and 12 (Wh, IM2 and IM3 in kWeightingNames)
// become 20, 100 and 101, the codes of the Wh, I2 and I3 rows of WeightingClassTable. 10 and any
// other number give 0.
TWeightingCode TKel710Codes::WeightingToCode(int32_t weighting)
{
    if (weighting >= 1 && weighting <= 8)
        return static_cast<TWeightingCode>(weighting);
    switch (weighting) {
    case 9: return 20;
    case 11: return 100;
    case 12: return 101;
    default: return 0;
    }
}

// Swaps the two sensor groups. Channel index 0 (X1 in kChannelNames) becomes direction 3, which is
// X1 in DirectionNames, and index 3 (X2) becomes direction 0 (X2). Any index outside 0..5 gives
// -1.
int32_t TKel710Codes::ChannelIndexToDirection(int32_t index)
{
    switch (index) {
    case 0: return 3;
    case 1: return 4;
    case 2: return 5;
    case 3: return 0;
    case 4: return 1;
    case 5: return 2;
    default: return -1;
    }
}

TMeasKind TKel710Codes::NormaliseMeasKind(int32_t kind)
{
    // Only kinds 0, 1 and 5 are kept; every other value is treated as whole-body.
    return (kind == 0 || kind == 1 || kind == 5) ? static_cast<TMeasKind>(kind) : mkWholeBody;
}

// Translates the standard number stored in the file into a norm code of BewertNormTable. For
// example, stored 2 becomes 6 and stored 6 becomes 5; both 8 and 100 give 100. 255 means no
// standard, and any unlisted number, including 0 and 50, gives NormCodeUnknown.
TNormCode TKel710Codes::StandardToNormCode(int32_t standard)
{
    switch (standard) {
    case 2: return 6;
    case 5: return 7;
    case 6: return 5;
    case 7: return 8;
    case 8: return 100;
    case 9: return 9;
    case 51: return 52;
    case 100: return 100;
    case 101: return 101;
    case 102: return 102;
    case 103: return 103;
    case 255: return NormCodeNone;
    default: return NormCodeUnknown;
    }
}

// Linear search over the norm table; a code not in the table yields 0.
uint8_t TKel710Codes::StandardQuantity(int32_t normCode)
{
    for (const auto& row : BewertNormTable) {
        if (row.Code == normCode)
            return row.Quantity;
    }
    return 0;
}

// Takes the stored standard number, not a norm code: 6 gives "ISO6954" here although
// StandardToNormCode(6) is 5.
std::string TKel710Codes::StandardText(int32_t standard)
{
    switch (standard) {
    case 0: return "User_def";
    case 2: return "ISO2631";
    case 5: return "ISO6954 (v)";
    case 6: return "ISO6954";
    case 7: return "BS6472-1";
    case 8: return "DIN4150-2";
    case 9: return "ÖNorm S9012";
    case 51: return "ISO5349";
    case 101: return "DIN4150-3";
    case 102: return "ISO4866";
    case 103: return "BS7385-1";
    case 255: return " - ";
    default: return "???";
    }
}

std::string TKel710Codes::CriteriaText(int32_t criteria)
{
    switch (criteria) {
    case 0: return "Health";
    case 1: return "Comfort";
    case 2: return "Kinetosis";
    default: return "???";
    }
}

std::string TKel710Codes::MeasKindText(int32_t kind)
{
    switch (kind) {
    case 0: return "Hand-Arm";
    case 1: return "Whole_body";
    case 5: return "Buildings";
    default: return "???";
    }
}

std::string TKel710Codes::WeightingText(int32_t weighting)
{
    if (weighting < 0 || weighting >= static_cast<int32_t>(kWeightingNames.size()))
        return "???";
    return std::string(kWeightingNames[static_cast<std::size_t>(weighting)]);
}

std::string TKel710Codes::ChannelName(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(kChannelNames.size()))
        return "??";
    return std::string(kChannelNames[static_cast<std::size_t>(index)]);
}

// The checks run in a fixed order, and the first match wins. unitKind 4 comes first, then standard
// 9, then the standards 5, 8 and 101..103 or unitKind 3, then the rest. valueKind 3 gets a unit
// with a fractional exponent, the smaller one under criteria 2, and valueKind 5 gets "%". Example:
// standard 101, criteria 0, valueKind 3 gives "ms-0.75".
std::string TKel710Codes::UnitText(const TEvalSettings& settings, TUnitKind unitKind, uint8_t valueKind)
{
    const int s = settings.StandardCode;
    const bool kinetosis = settings.CriteriaCode == 2;
    if (unitKind == 4)
        return valueKind == 5 ? "%" : "En";
    if (s == 9) {
        if (valueKind == 3)
            return "s";
        return valueKind == 5 ? "%" : "mms-2";
    }
    if (s == 5 || s == 8 || s == 101 || s == 102 || s == 103 || unitKind == 3) {
        if (valueKind == 3)
            return kinetosis ? "ms-0.5" : "ms-0.75";
        return valueKind == 5 ? "%" : "mms-1";
    }
    if (valueKind == 3)
        return kinetosis ? "ms-1.5" : "ms-1.75";
    return valueKind == 5 ? "%" : "ms-2";
}

void TKel710Codes::InitChanInfos(TChanInfoList& list)
{
    // Resets only the slots below NoiseChanIndex. The reader then marks the first ChannelCount
    // slots active, so slots beyond the channel count stay inactive with -1 values.
    for (int i = 0; i < NoiseChanIndex; ++i) {
        TChanInfoStru& c = list[static_cast<std::size_t>(i)];
        c.Active = false;
        c.Direction = DirectionUnassigned;
        c.Ti = 0.125;
        c.Values.fill(-1.0);
        c.CrestFactor = -1.0;
        c.Label.clear();
        c.UnitCode = 7;
        c.Used = true;
    }
}

} // namespace kel
