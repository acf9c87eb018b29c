/*
 * Turns one .vcd record into the lines of a text summary. These are header lines, a tab-separated
 * row per present channel and, when the exposure evaluation succeeds, an A(8) or VDV(8h) block per
 * sensor set. BuildSummaryLines marks each present channel Used according to whether its unit
 * matches the standard's quantity. FillEvalSettings then fills the rest of the shared
 * TConvMultiFileDataStru without touching Used, and TCalcA8 evaluates it. Both loops skip absent
 * blocks the same way, so entry j means the same channel in each. EncodeTextLines turns the lines
 * into CP1252 text with CRLF endings.
 */
#include "kelconv/VcdSummary.h"

#include "instrument/CodeTables.h"
#include "support/Cp1252.h"
#include "support/Format.h"
#include "tdeval/CalcA8.h"

namespace kel {

namespace {

using Codes = TKel710Codes;

const std::string kBlank8(8, ' ');

// Blank or empty input gives an empty string; "  1.5  " gives "1.5".
std::string trimBlanks(const std::string& s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// "%8.<decimals>f" with the blanks trimmed.
std::string fixed(double x, int decimals, char sep)
{
    return trimBlanks(FloatToStrF(x, TFloatFormat::ffFixed, 18, decimals, sep));
}

// Hand-arm records list and evaluate only channels 0 to 2; all other kinds use all six.
int channelsOf(TMeasKind kind) { return kind == mkHandArm ? 3 : 6; }

// Standards 8 and 9 are tested before the measurement kind, and criteria 2 swaps VDV for MSDV.
// Each header has Chan and Unit, the value columns of channelLine's matching branch, then Ovfl and
// Ovfl_%.
std::string columnHeader(const TVcdRecord& vcd)
{
    if (vcd.Settings.StandardCode == 8)
        return "Chan\tUnit\tKBfmax\tKBftm\tt_KBfmax\tOvfl\tOvfl_%";
    if (vcd.Settings.StandardCode == 9)
        return "Chan\tUnit\tE_v\ta_ws\tt_e\tOvfl\tOvfl_%";
    if (vcd.MeasKind == mkBuilding)
        return "Chan\tUnit\tv_w\tPPV\tOvfl\tOvfl_%";
    if (vcd.Settings.CriteriaCode == 2)
        return "Chan\tUnit\ta_w\tMTVV\tMSDV\tOvfl\tOvfl_%";
    return "Chan\tUnit\ta_w\tMTVV\tVDV\tOvfl\tOvfl_%";
}

// The quantity of the channel fits the standard's: accelerations (unit kinds
// 0..2) for quantity 1, velocities (3) for quantity 2; "En" (4) never.
bool quantityMatches(TUnitKind unitKind, uint8_t quantity)
{
    // For example, unit kind 1 with quantity 1 matches, while unit kind 3 with quantity 1 does
    // not.
    return (unitKind < 3 && quantity == 1) || (unitKind == 3 && quantity == 2);
}

std::string channelLine(const TVcdRecord& vcd, int k, bool match, char sep)
{
    const TVcdValueBlock& b = vcd.SecondSet[static_cast<std::size_t>(k)];
    const TUnitKind unitKind = vcd.UnitKinds[static_cast<std::size_t>(k)];
    const std::string u = Codes::UnitText(vcd.Settings, unitKind, 1);
    std::vector<std::string> f;
    // Under standard 9, a matching channel gives A, B and C, and unit kind 4 gives only B. Any
    // other channel prints "ms-2" with three blank columns, whatever its unit text.
    if (vcd.Settings.StandardCode == 9) {
        if (match)
            f = {u, fixed(b.ValueA, 3, sep), fixed(b.ValueB, 3, sep), fixed(b.ValueC, 1, sep)};
        else if (unitKind == 4)
            f = {u, kBlank8, fixed(b.ValueB, 3, sep), kBlank8};
        else
            f = {"ms-2", kBlank8, kBlank8, kBlank8};
    } else if (vcd.Settings.StandardCode == 8) {
        // Tested before the building kind, in the header's order, so that a
        // building measurement under the KB-F standard lists the KB-F values
        // under their own column names.
        const TDateTime at = vcd.StartTime + static_cast<double>(b.KBFmaxTime) * SecToDays;
        f = {u, fixed(b.KBFmax, 3, sep), fixed(b.KBFTm, 3, sep), FormatDateTime("hh:nn:ss", at)};
    } else if (vcd.MeasKind == mkBuilding) {
        // Building rows have two value columns, A and D, to match the v_w and PPV header.
        f = {u, fixed(b.ValueA, 3, sep), fixed(b.ValueD, 3, sep)};
    } else if (match) {
        f = {u, fixed(b.ValueA, 3, sep), fixed(b.ValueB, 3, sep), fixed(b.ValueC, 3, sep)};
    } else {
        // A non-matching channel keeps A and B but leaves the third column blank, because that
        // value is not comparable with the standard's quantity.
        f = {u, fixed(b.ValueA, 3, sep), fixed(b.ValueB, 3, sep), kBlank8};
    }
    std::string line = Codes::ChannelName(k) + '\t';
    for (const std::string& field : f)
        line += field + '\t';
    // Every row ends with the overload flag as 0 or 1 and the overload share with one decimal.
    line += b.Overloaded ? "1" : "0";
    line += '\t';
    line += fixed(b.OverloadShare, 1, sep);
    return line;
}

// VdvMode picks the VDV(8h) value instead of A(8). A dominant axis outside 0..2 prints "?", and
// hand-arm rows add the vector sum as a sixth column.
std::string exposureLine(const char* set, int s, const TA8Data& a8, bool handArm, char sep)
{
    const std::size_t i = static_cast<std::size_t>(s);
    const int axis = a8.DominantAxis[i];
    std::string line = set;
    line += '\t';
    line += fixed(a8.VdvMode ? a8.Vdv8hValues[i] : a8.A8Values[i], 3, sep);
    line += '\t' + TCalcA8::HoursMinutesText(a8.TimeToLimit[i]);
    line += '\t' + TCalcA8::HoursMinutesText(a8.TimeToAction[i]);
    line += '\t';
    line += axis >= 0 && axis <= 2 ? std::string(AxisNames[static_cast<std::size_t>(axis)]) : "?";
    if (handArm)
        line += '\t' + fixed(a8.VectorSums[i], 3, sep);
    return line;
}

} // namespace

// Presents the record as one file of a multi-file evaluation. Present channels are packed to the
// front: if channels 0 and 2 are present and 1 is absent, entries 0 and 1 become active with the
// directions of channels 0 and 2, and ChannelCount is 2. Each active entry's Values[2] takes A and
// Values[4] takes C.
void FillEvalSettings(const TVcdRecord& vcd, uint8_t normIndex, TConvMultiFileDataStru& multi)
{
    const int standard = vcd.Settings.StandardCode;
    multi.FileCount = 1;
    multi.FilesSummed = 1;
    multi.CurrentFile = 0;
    multi.NormCode = Codes::StandardToNormCode(standard);
    multi.WeightConfName = Codes::StandardText(standard);
    multi.SumValid = true;
    TMeasFileInfo& file = multi.Files[0];
    file.MeasKind = Codes::NormaliseMeasKind(vcd.MeasKind);
    file.Valid = true;
    file.StartTime = vcd.StartTime;
    // All six entries are cleared first because the same structure is reused from record to
    // record, and an entry left active by a record with more channels would otherwise be evaluated
    // again.
    for (std::size_t k = 0; k < 6; ++k) {
        file.ChanInfo[k].Active = false;
        multi.SumChanInfo[k].Active = false;
    }
    const int n = channelsOf(vcd.MeasKind);
    std::size_t j = 0;
    for (int k = 0; k < n; ++k) {
        const TVcdValueBlock& b = vcd.SecondSet[static_cast<std::size_t>(k)];
        if (!b.Present)
            continue; // entry j stays inactive and takes the next present block
        const auto direction = static_cast<uint8_t>(Codes::ChannelIndexToDirection(k));
        file.ChanInfo[j].Active = true;
        file.ChanInfo[j].Direction = direction;
        multi.SumChanInfo[j].Active = true;
        multi.SumChanInfo[j].Direction = direction;
        multi.SumChanInfo[j].Values[2] = b.ValueA;
        multi.SumChanInfo[j].Values[4] = b.ValueC;
        ++j;
    }
    file.ChannelCount = static_cast<int32_t>(j);
    multi.TotalDuration = vcd.Duration;
    // The exposure time is fixed at 28800 s, the eight hours of the A(8) and VDV(8h) columns.
    multi.ExposureTime = 28800.0;
    multi.A8.NormIndex = normIndex;
}

std::vector<std::string> BuildSummaryLines(const std::string& fileName, const TVcdRecord& vcd, uint8_t normIndex,
                                           char sep, TConvMultiFileDataStru& multi)
{
    const TEvalSettings& st = vcd.Settings;
    std::vector<std::string> lines;
    lines.push_back(fileName);
    lines.push_back(FormatDateTime("dd.mm.yy hh:nn.ss", vcd.StartTime));
    lines.push_back(fixed(vcd.Duration, 0, sep) + " s");
    lines.push_back(Codes::MeasKindText(vcd.MeasKind));
    lines.push_back(Codes::StandardText(st.StandardCode));
    lines.push_back(Codes::CriteriaText(st.CriteriaCode));
    lines.push_back(Codes::WeightingText(st.WeightingCodes[0]) + ' ' + Codes::WeightingText(st.WeightingCodes[1]) + ' ' +
                    Codes::WeightingText(st.WeightingCodes[2]));
    lines.push_back(columnHeader(vcd));

    // The standard's quantity decides which unit kinds count as matching and so which channels
    // feed the exposure evaluation.
    const uint8_t quantity = Codes::StandardQuantity(Codes::StandardToNormCode(st.StandardCode));
    const int n = channelsOf(vcd.MeasKind);
    std::size_t j = 0;
    for (int k = 0; k < n; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        if (!vcd.SecondSet[kk].Present)
            continue;
        const bool match = quantityMatches(vcd.UnitKinds[kk], quantity);
        multi.Files[0].ChanInfo[j].Used = match;
        multi.SumChanInfo[j].Used = match;
        ++j;
        lines.push_back(channelLine(vcd, k, match, sep));
    }

    FillEvalSettings(vcd, normIndex, multi);
    const int a = TCalcA8::CalcA8(multi);
    // Vector sums are computed after CalcA8 and before a8 is read, since hand-arm rows print them.
    TCalcA8::CalcVectorSum(-1, multi);
    const TA8Data& a8 = multi.A8;
    // The exposure block appears only when CalcA8 returns 0 and at least one sensor set is
    // present; otherwise the summary ends with the channel rows.
    if (a == 0 && (a8.SensorPresent[0] || a8.SensorPresent[1])) {
        const bool handArm = vcd.MeasKind == mkHandArm;
        lines.push_back(a8.NormName);
        std::string header = a8.VdvMode ? "Set\tVDV(8h)\tt_expos\tt_action\tMax" : "Set\tA(8)\tt_expos\tt_action\tMax";
        if (handArm)
            header += "\ta_vekt";
        lines.push_back(header);
        if (a8.SensorPresent[0])
            lines.push_back(exposureLine("XYZ-1", 0, a8, handArm, sep));
        if (a8.SensorPresent[1])
            lines.push_back(exposureLine("XYZ-2", 1, a8, handArm, sep));
    }
    // Versions from NewItemsFromVersion up to MaxVersion are read like older ones, but their extra
    // items are not shown, so a notice line is added.
    if (vcd.Version >= vcdfile::NewItemsFromVersion && vcd.Version <= vcdfile::MaxVersion)
        lines.push_back("***** new vcd file version! - new items not available, please update KelTransit !!!!");
    return lines;
}

std::string EncodeTextLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) {
        // Each line is converted from UTF-8 to CP1252, and every line, the last included, ends
        // with CRLF.
        out += utf8ToCp1252(line);
        out += "\r\n";
    }
    return out;
}

} // namespace kel
