/*
 * Builds the text around a diagram and the spacing and text of its axis labels. BuildAxisCaptions
 * picks the left axis caption and a headline start from the diagram kind, the standard, and
 * whether the shown channels measure acceleration, velocity or both. BuildHeadline takes that
 * start and adds the weighting details. Quantity names and units come from ChartQuantityTexts,
 * indexed by row and diagram kind. The remaining functions choose the tick increment and number
 * format, the log-axis decade labels, and how a linear label is printed.
 */
#include "tdview/DiaCaptions.h"

#include "instrument/CodeTables.h"
#include "instrument/KennValRows.h"
#include "support/Format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kel {

// Rows 0 and 2 hold acceleration names and units, rows 4 and 5 velocity names and units, and row 6
// the names for standard 100; rows 1 and 3 are read only for standard 9. Each column is a diagram
// kind. Columns 4 to 6 are empty because BuildAxisCaptions returns before reading them.
const std::array<std::array<std::string_view, 12>, 7> ChartQuantityTexts = {{
    {"a_mom", "a_eff", "a_eff", "a_eff^2/df", "", "", "", "a_eff_i", "a_w_i", "MTVV_i", "VDV_i", "Overflow"},
    {"a_mom", "a_eff", "a_eff", "a_eff^2/df", "", "", "", "", "E_v_i", "a_ws_i", "t_e_i", "Overflow"},
    {"[m/s^2]", "[m/s^2]", "[m/s^2]", "[(m/s^2)^2/Hz]", "", "", "", "[m/s^2]", "[m/s^2]", "[m/s^2]", "[m/s^1.75]",
     "[%]"},
    {"[mm/s^2]", "[mm/s^2]", "[mm/s^2]", "[(mm/s^2)^2/Hz]", "", "", "", "", "[mm/s^2]", "[mm/s^2]", "[s]", "[%]"},
    {"v_mom", "v_eff", "v_eff", "v_eff^2/df", "", "", "", "v_eff_i", "v_w_i", "PPV_i", "VDV_i", "Overflow"},
    {"[mm/s]", "[mm/s]", "[mm/s]", "[(mm/s)^2/Hz]", "", "", "", "[mm/s]", "[mm/s]", "[mm/s]", "[mm/s^0.75]", "[%]"},
    {"KB", "KBf", "KBf", "KBf^2/df", "", "", "", "KBf_i", "KBf_i", "KBfmax_i", "KBfm_i", "Overflow"},
}};

namespace {

constexpr uint8_t VelocityUnitCode = 16;

bool IsIntervalKind(int32_t k)
{
    return k >= 7 && k <= 11;
}

} // namespace

TDiaAxisCaptions BuildAxisCaptions(const TDiaSetup& setup, const TChanInfoList& channels, TNormCode norm,
                                   TMeasKind measKind, const TLangTable& texts)
{
    TDiaAxisCaptions c;
    const int32_t k = setup.Kind;
    // Kinds 4 to 6 and kinds above 11 get empty captions.
    if (!(k <= 3 || IsIntervalKind(k)))
        return c;
    const auto Q = [k](int row) {
        return std::string(ChartQuantityTexts[static_cast<std::size_t>(row)][static_cast<std::size_t>(k)]);
    };
    const auto L = [&texts](int number) { return texts.text(number); };
    // A meter stores the peak as level value 2 only for buildings; in all
    // other level data that value is the MTVV, also where it is a velocity.
    const auto V = [&Q, k, measKind]() {
        return k == dkLTMtvv && measKind != mkBuilding ? Q(0) : Q(4);
    };

    std::string accNames, velNames;
    int a = 0, v = 0;
    for (int32_t i = 0; i < setup.TraceCount; ++i) {
        const TDiaTraceEntry& e = setup.Trace[static_cast<std::size_t>(i)];
        if (e.Code == DiaNoiseCode || e.Channel < 0 || e.Channel >= static_cast<int32_t>(channels.size()))
            continue;
        const TChanInfoStru& ch = channels[static_cast<std::size_t>(e.Channel)];
        if (!ch.Active)
            continue;
        const std::string name = ch.Direction < DirectionNames.size() ? std::string(DirectionNames[ch.Direction])
                                                                        : std::string("??");
        std::string& names = ch.UnitCode == VelocityUnitCode ? velNames : accNames;
        int& count = ch.UnitCode == VelocityUnitCode ? v : a;
        names += (count > 0 ? "," : "") + name;
        ++count;
    }

    int group = 0;  // 1 velocity only, 2 acceleration only, 3 both
    // Standard 9 takes names from row 1 and units from row 3 whatever the channels are, and leaves
    // Right empty.
    if (norm == 9) {
        c.Left = Q(1) + "    " + Q(3);
        c.HeadlineStart = L(770) + "  " + Q(1) + ",  ";
        return c;
    }
    // The traces follow their channels' quantity, whatever the standard
    // measures. Standard 7's figures are velocities also where the meter
    // stored them from other channels: in level data, which only the
    // interval kinds show.
    if (KennValLevelVelocities(norm, IsIntervalKind(k)) || a == 0) {
        group = 1;
        const std::string name = norm == 100 ? Q(6) : V();
        // A DIN 4150-2 meter stores KB-F_Tm where others store a VDV: a
        // velocity like its other KB values, not a dose.
        const std::string unit =
            norm == 100 && k == dkLTVdv ? std::string(ChartQuantityTexts[5][dkLTaw]) : Q(5);
        c.Left = name + "    " + unit;
        // Kinds 0 and 1 read texts 764 and 765, or 766 and 767 for standard 100; kinds 2 and 3
        // read texts 762 and 763 in the last branch.
        if (k <= 1)
            c.HeadlineStart = L((norm == 100 ? 766 : 764) + k) + ",  ";
        else if (IsIntervalKind(k))
            c.HeadlineStart = L(770) + "  " + name + ",  ";
        else
            c.HeadlineStart = L(760 + k) + ",  ";
    } else if (v == 0) {
        group = 2;
        c.Left = Q(0) + "    " + Q(2);
        c.HeadlineStart = IsIntervalKind(k) ? L(770) + "  " + Q(0) + ",  " : L(760 + k) + ",  ";
    } else {
        group = 3;
        // A mixed chart lists each quantity with its directions, in the form name(d1,d2)  unit
        // name(d3)  unit.
        c.Left = Q(0) + "(" + accNames + ")  " + Q(2) + "     " + V() + "(" + velNames + ")  " + Q(5);
        if (k <= 1)
            c.HeadlineStart = L(766 + k) + ",  ";
        else if (IsIntervalKind(k))
            c.HeadlineStart = L(770) + "  " + Q(0) + "  +  " + V() + ",  ";
        else
            c.HeadlineStart = L(760 + k) + ",  ";
    }
    // The table row is the kind and the column is group - 1, so a velocity-only kind-1 chart gets
    // "MTVV / v_eff_intervall". Group is always 1 to 3 here, because standard 9 has already
    // returned.
    if (setup.Extra && norm != 100 && k <= 1) {
        static constexpr std::array<std::array<const char*, 3>, 2> right = {{
            {"v_max / v_eff_intervall", "a_max / a_eff_intervall", "max / eff_intervall"},
            {"MTVV / v_eff_intervall", "MTVV / a_eff_intervall", "MTVV / eff_intervall"},
        }};
        c.Right = right[static_cast<std::size_t>(k)][static_cast<std::size_t>(group - 1)];
    }
    return c;
}

// Definition names are stored padded to their field; in a headline the
// blanks would stand before its comma.
static std::string withoutTrailingBlanks(std::string name)
{
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    return name;
}

std::string BuildHeadline(const TDiaSetup& setup, const std::string& headlineStart, const TDiaHeadlineFacts& facts,
                          const TLangTable& texts)
{
    // Unweighted charts, and level data flagged as unweighted, end with text 157 and no weighting
    // details.
    if (!setup.Weighted || facts.UnweightedLevelData)
        return headlineStart + texts.text(157);
    std::string s = headlineStart + texts.text(156) + " " + withoutTrailingBlanks(facts.WeightConfName) + ",  " + facts.WeightingXYZ;
    if (setup.Kind == dkRms)
        s += ",  Ti=" + facts.TiRms;
    return s;
}

std::string BuildSubtitle(const std::string& folder, const std::string& name, bool showPath)
{
    return showPath ? folder + name : name;
}

TAxisIncrement AxisIncrement(double minimum, double maximum, bool logarithmic, bool bottomAxis)
{
    const double a = std::fabs(maximum - minimum);
    // A log axis spanning more than 50 times its minimum, a bottom axis narrower than 1e-7, and a
    // non-finite span all return the default increment.
    if (logarithmic && a / minimum > 50.0)
        return {};
    if (bottomAxis && a < 0.0000001)
        return {};
    if (!std::isfinite(a))
        return {};
    // Two significant digits in exponent form: "m.mE+ee".
    char text[32];
    // Example: a span of 37.2 prints as 3.7e+01, so e = 1 and m = 3.7, which rounds to r = 4; the
    // factor is 0.5, the increment is 5 and the format is "#0".
    std::snprintf(text, sizeof text, "%.1e", a);
    char* mark = std::strchr(text, 'e');
    if (mark == nullptr)
        return {};
    const int e = static_cast<int>(std::strtol(mark + 1, nullptr, 10));
    *mark = '\0';
    const double m = std::strtod(text, nullptr);
    const int64_t r = Round(m);
    // Example: a span of 0.0123 prints as 1.2e-02, so r = 1 and the factor is 0.2, giving an
    // increment of 0.002. The format is "0.00" plus one digit for the factor's fraction, which
    // makes "0.000".
    const double factor = r <= 0 ? 0.1 : r == 1 ? 0.2 : r <= 4 ? 0.5 : r == 5 ? 1.0 : r <= 7 ? 1.5 : 2.0;
    TAxisIncrement inc;
    inc.Increment = factor * std::pow(10.0, e);
    if (e > 0) {
        inc.Format = "#0";
    } else {
        inc.Format = "0." + std::string(static_cast<std::size_t>(-e), '0');
        if (factor - std::floor(factor) > 0.0001)
            inc.Format += "0";
    }
    return inc;
}

bool UsesDecadeLabels(int32_t kind, bool logarithmic, double minimum, double maximum)
{
    return IsDiaFrequencyKind(kind) && logarithmic && minimum > 0.0 && maximum / minimum >= 10.0;
}

double NextDecadeLabel(double v, bool bottomAxis)
{
    static constexpr std::array<double, 6> bottomSteps = {1, 2, 4, 6, 8, 10};
    static constexpr std::array<double, 4> valueSteps = {1, 2, 6, 10};
    v = std::fabs(v);
    // Example: v = 3 lies in decade 1 with r = 3, so the bottom axis goes on to 4 and a value axis
    // to 6. A value that is exactly a step moves on, so 10 gives 20; zero gives 1.
    const double d = v == 0.0 ? 0.0 : std::floor(std::log10(v));
    const double decade = std::pow(10.0, d);
    const double r = v / decade;
    const auto pick = [&](const auto& steps) {
        for (double s : steps)
            if (s > r)
                return s * decade;
        return 10.0 * decade;
    };
    return bottomAxis ? pick(bottomSteps) : pick(valueSteps);
}

bool DropsLogBottomLabel(double v, double minimum, double maximum)
{
    // Applies only to a positive-minimum axis spanning more than two decades. There, values below
    // 0.1 that scale to 8, such as 0.08, 0.008, 0.0008 or 0.00008, get no label.
    if (!(minimum > 0.0) || !(maximum / minimum > 100.0) || !(v < 0.1))
        return false;
    for (double scale : {100.0, 1000.0, 10000.0, 100000.0})
        if (Round(scale * v) == 8)
            return true;
    return false;
}

std::string LinearAxisLabel(double v, const std::string& format, char decimalSeparator)
{
    // Rounding residue near zero, such as 0.1 + 0.2 - 0.3, prints as 0 instead of an exponent
    // form.
    if (v != 0.0 && std::fabs(v) < 1e-15)
        return "0";
    if (format.empty())
        return FloatToStrF(v, TFloatFormat::ffGeneral, 10, 0, decimalSeparator);
    return FormatFloat(format, v, decimalSeparator);
}

} // namespace kel
