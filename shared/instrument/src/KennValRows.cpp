/*
 * Decides which rows of characteristic values a result table shows for a norm code and measurement
 * kind, and formats channel and exposure results into cell texts. captionedRows picks one of four
 * table shapes: E_v rows for standard 9, stored KB rows, building rows, or vibration rows with
 * optional exposure rows. KennValRows then stamps each row with the EmptyFor mask of its quantity,
 * and KennValExportColumns keeps only the per-channel quantities of the same list. ChannelCellText
 * and ExposureCellText format single cells, leaving a cell blank where the row's mask applies to
 * the channel.
 */
#include "instrument/KennValRows.h"

#include "instrument/CodeTables.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

using Q = TKennQuantity;

constexpr int kTextZeitpunkt = 501;
constexpr int kTextCrest = 502;
constexpr int kTextMinderung = 503;
constexpr int kTextDailyExposure = 330;

constexpr TKennValFormat kG4{TFloatFormat::ffGeneral, 4, 0};
constexpr TKennValFormat kG3{TFloatFormat::ffGeneral, 3, 0};
constexpr TKennValFormat kFixed71{TFloatFormat::ffFixed, 7, 1};
constexpr TKennValFormat kFixed41{TFloatFormat::ffFixed, 4, 1};

// The one rule of when a channel's value is not shown (KennValEmptyFor).
constexpr uint8_t kNotForVdv = kvEmptyUnused | kvEmptyVelocity | kvEmptyEn | kvEmptyBuildingFile;
constexpr uint8_t kNotForEn = kvEmptyEn | kvEmptyBuildingFile;
constexpr uint8_t kNotForEv = kvEmptyUnused | kvEmptyEn;

bool isHandArm(TMeasKind kind) { return kind == 0 || kind == 3; }

// The channel rows 1..7 and the reduction row of the acceleration and the
// velocity (standard 7) tables; only the symbols and units differ.
void addVibrationRows(std::vector<TKennValRow>& rows, bool velocity)
{
    const char* rms = velocity ? "v_w" : "a_w";
    const char* unit = velocity ? "[mm/s]" : "[m/s^2]";
    rows.push_back({1, Q::Rms, 0, rms, unit, rms, kG4, 0, true});
    rows.push_back({2, Q::Mtvv, 0, "MTVV", unit, "MTVV", kG4, 0, true});
    rows.push_back({3, Q::MtvvTime, kTextZeitpunkt, "MTVV", "[s]", "MTVV_Time", kG4, 0, false});
    rows.push_back({4, Q::Vdv, 0, "VDV", velocity ? "[mm/s^0.75]" : "[m/s^1.75]", "Vdv", kG4, 0, false});
    rows.push_back({5, Q::VdvRatio, 0, velocity ? "VDV/(v_w*T^1/4)" : "VDV/(a_w*T^1/4)", "[]", "VdvRatio", kG3,
                    0, false});
    rows.push_back({6, Q::MtvvRatio, 0, velocity ? "MTVV/v_w" : "MTVV/a_w", "[]", "MtvvRatio", kG3, 0, false});
    rows.push_back({7, Q::Crest, kTextCrest, "", "[]", "Crest", kG4, 0, false});
}

std::string general(double v, int digits, char sep) { return FloatToStrF(v, TFloatFormat::ffGeneral, digits, 0, sep); }

} // namespace

bool KennValEvRows(TNormCode standard) { return standard == 9; }

// Standard 9 takes precedence, so a building file under standard 9 gets the E_v rows.
bool KennValBuildingRows(TNormCode standard, TMeasKind kind) { return !KennValEvRows(standard) && kind == 5; }

bool KennValLevelVelocities(TNormCode standard, bool levelData) { return standard == 7 && levelData; }

bool KennValVelocityStandard(TNormCode standard)
{
    // True for the norm codes whose table row has quantity 2, that is 100..103; 9 also has
    // quantity 2 but is excluded.
    return !KennValEvRows(standard) && TKel710Codes::StandardQuantity(standard) == 2;
}

bool KennValHasVelocityChannel(const TMeasFileInfo& file)
{
    // Clamping keeps a negative or oversized ChannelCount from indexing past ChanInfo; directions
    // below 6 leave out the Noise slot of DirectionNames.
    const int channels = std::clamp<int>(file.ChannelCount, 0, static_cast<int>(file.ChanInfo.size()));
    for (int c = 0; c < channels; ++c) {
        const TChanInfoStru& ch = file.ChanInfo[static_cast<std::size_t>(c)];
        if (ch.Direction < 6 && ch.UnitKind == 3)
            return true;
    }
    return false;
}

uint8_t KennValEvaluatedQuantity(TNormCode standard, const TMeasFileInfo& first)
{
    // Standard 7 has no fixed quantity: the channels of the first file decide, giving 2 if any of
    // them measures velocity and 1 otherwise.
    if (standard == 7)
        return KennValHasVelocityChannel(first) ? 2 : 1;
    return TKel710Codes::StandardQuantity(standard);
}

bool KennValVelocityRows(TNormCode standard, bool levelData, bool velocityChannels)
{
    return KennValVelocityStandard(standard) || KennValLevelVelocities(standard, levelData) ||
           (standard == 7 && velocityChannels);
}

// The stored KB values replace every other row only for norm code 100 read from level data.
bool KennValStoredKBF(TNormCode standard, bool levelData) { return standard == 100 && levelData; }

std::vector<TKennValRow> KennValKBRows()
{
    return {{1, Q::KBFmax, 0, "KBfmax", "[mm/s]", "KBfmax", kG4, 0, false},
            {2, Q::KBFTm, 0, "KBftm", "[mm/s]", "KBftm", kG4, 0, false}};
}

// Relies on the enum order: every quantity declared up to KBFTm counts as a per-channel value.
bool IsChannelQuantity(TKennQuantity quantity) { return quantity <= Q::KBFTm; }

uint8_t KennValEmptyFor(TKennQuantity quantity)
{
    switch (quantity) {
    case Q::Vdv:
    case Q::VdvRatio: return kNotForVdv;
    case Q::MtvvRatio:
    case Q::Crest: return kNotForEn;
    case Q::Ev:
    case Q::EvDuration: return kNotForEv;
    default: return 0;
    }
}

// Each mask bit tests one channel or file property: a Vdv row on a velocity channel (UnitKind 3)
// is blank, while a Crest row on the same channel is shown.
bool KennValValueEmpty(uint8_t emptyFor, const TChanInfoStru& ch, TMeasKind fileKind)
{
    return ((emptyFor & kvEmptyUnused) && !ch.Used) || ((emptyFor & kvEmptyVelocity) && ch.UnitKind == 3) ||
           ((emptyFor & kvEmptyEn) && ch.UnitKind == 4) || ((emptyFor & kvEmptyBuildingFile) && fileKind == 5);
}

bool KennValQuantityEmpty(TKennQuantity quantity, const TChanInfoStru& ch, TMeasKind fileKind)
{
    return KennValValueEmpty(KennValEmptyFor(quantity), ch, fileKind);
}

namespace {

std::vector<TKennValRow> captionedRows(TNormCode standard, TMeasKind kind, bool vdvMode, bool levelData,
                                       bool velocityChannels)
{
    std::vector<TKennValRow> rows;
    // The order of the checks sets precedence: E_v rows, then stored KB rows, then building rows,
    // then vibration rows.
    if (KennValEvRows(standard)) {
        rows.push_back({1, Q::Rms, 0, "a_w", "[mm/s^2]", "a_w", kG4, 0, true});
        rows.push_back({2, Q::Mtvv, 0, "a_ws", "[mm/s^2]", "a_ws", kG4, 0, true});
        rows.push_back({3, Q::MtvvTime, kTextZeitpunkt, "a_ws", "[s]", "a_ws_Time", kG4, 0, false});
        rows.push_back({4, Q::Ev, 0, "E_v", "[mm/s^2]", "E_v", kG4, 0, false});
        rows.push_back({5, Q::EvDuration, 0, "t_e", "[s]", "t_e", kFixed71, 0, false});
        return rows;
    }
    if (KennValStoredKBF(standard, levelData))
        return KennValKBRows();
    if (KennValBuildingRows(standard, kind)) {
        rows.push_back({1, Q::Rms, 0, "v_w", "[mm/s]", "v_w", kG4, 0, true});
        rows.push_back({2, Q::Peak, 0, "PPV", "[mm/s]", "PPV", kG4, 0, true});
        rows.push_back({3, Q::PeakTime, kTextZeitpunkt, "PPV", "[s]", "PPV_Time", kG4, 0, false});
        return rows;
    }
    // Standard 7 and the velocity standards have no exposure evaluation,
    // whatever their figures are.
    const bool exposure = standard != 7 && !KennValVelocityStandard(standard);
    addVibrationRows(rows, KennValVelocityRows(standard, levelData, velocityChannels));
    if (exposure && isHandArm(kind))
        rows.push_back({8, Q::VectorSum, 0, "a_vect", "[m/s^2]", "a_vect", kG4, 0, false});
    // The reduction row appears even when the table has no exposure rows.
    rows.push_back({9, Q::Reduction, kTextMinderung, "(Z)", "[%]", "Minderung_Z", kFixed41, 0, false});
    if (!exposure)
        return rows;
    rows.push_back({11, Q::NormName, 0, "A(8)-Norm", "", "A8_Norm", kG4, 0, false});
    rows.push_back({12, Q::ExposureMinutes, kTextDailyExposure, "", "[min]", "t_e", kG4, 0, false});
    // Row 13 is reused: in VDV mode it holds VDV(te) and row 14 is dropped; otherwise it holds
    // a_we and row 14 holds A(8).
    if (vdvMode) {
        rows.push_back({13, Q::VdvExposure, 0, "VDV(te)", "[m/s^1.75]", "VDV_te", kG4, 0, false});
    } else {
        rows.push_back({13, Q::EvalValue, 0, "a_we", "[m/s^2]", "a_we", kG4, 0, false});
        rows.push_back({14, Q::A8, 0, "A(8)", "[m/s^2]", "A8", kG4, 0, false});
    }
    rows.push_back({15, Q::DominantAxis, 0, "Orient_max", "", "Orient_max", kG4, 0, false});
    rows.push_back({16, Q::MinutesToLimit, 0, "t_expos", "[min]", "t_expos", kG4, 0, false});
    rows.push_back({17, Q::MinutesToAction, 0, "t_action", "[min]", "t_action", kG4, 0, false});
    return rows;
}

} // namespace

std::vector<TKennValRow> KennValRows(TNormCode standard, TMeasKind kind, bool vdvMode, bool levelData,
                                     bool velocityChannels)
{
    std::vector<TKennValRow> rows = captionedRows(standard, kind, vdvMode, levelData, velocityChannels);
    for (TKennValRow& row : rows)
        row.EmptyFor = KennValEmptyFor(row.Quantity);
    return rows;
}

std::vector<TKennValRow> KennValExportColumns(TNormCode standard, TMeasKind kind, bool levelData,
                                              bool velocityChannels)
{
    std::vector<TKennValRow> columns;
    // Export columns always use the non-VDV shape, and only per-channel quantities survive the
    // filter.
    for (const TKennValRow& row : KennValRows(standard, kind, false, levelData, velocityChannels))
        if (IsChannelQuantity(row.Quantity))
            columns.push_back(row);
    if (KennValBuildingRows(standard, kind)) {
        // These extra columns carry row 0 because they appear in no table.
        columns.push_back({0, Q::Vdv, 0, "VDV", "[mm/s^0.75]", "Vdv", kG4, 0, false});
        columns.push_back({0, Q::VdvRatio, 0, "VDV/(v_w*T^1/4)", "[]", "VdvRatio", kG3, 0, false});
    }
    for (TKennValRow& column : columns)
        column.EmptyFor = KennValEmptyFor(column.Quantity);
    return columns;
}

const TKennValRow* FindKennValRow(const std::vector<TKennValRow>& rows, int row)
{
    // Returns the first row with that number, or nullptr when none has it.
    for (const TKennValRow& r : rows)
        if (r.Row == row)
            return &r;
    return nullptr;
}

const TKennValRow* FindKennValQuantity(const std::vector<TKennValRow>& rows, TKennQuantity quantity)
{
    for (const TKennValRow& r : rows)
        if (r.Quantity == quantity)
            return &r;
    return nullptr;
}

std::string KennValCaption(const TKennValRow& row, const std::string& captionText)
{
    const std::string symbol = row.Symbol;
    // With no caption text the symbol alone is used; with no symbol (the Crest row) the caption
    // text alone; otherwise "text symbol".
    if (captionText.empty())
        return symbol;
    return symbol.empty() ? captionText : captionText + " " + symbol;
}

double ChannelQuantityValue(TKennQuantity quantity, const TChanInfoStru& ch)
{
    switch (quantity) {
    // Values slots 2, 0, 1, 4, 5 and 6 hold rms, MTVV, its time, VDV and the two ratios. Peak is
    // shown as an absolute value, and any exposure quantity gives 0.0.
    case Q::Rms: return ch.Values[2];
    case Q::Mtvv: return ch.Values[0];
    case Q::MtvvTime: return ch.Values[1];
    case Q::Vdv: return ch.Values[4];
    case Q::VdvRatio: return ch.Values[5];
    case Q::MtvvRatio: return ch.Values[6];
    case Q::Crest: return ch.CrestFactor;
    case Q::Peak: return std::fabs(ch.PeakValue);
    case Q::PeakTime: return ch.PeakTime;
    case Q::Ev: return ch.EvValue;
    case Q::EvDuration: return ch.EvDuration;
    case Q::KBFmax: return ch.KBFmax;
    case Q::KBFTm: return ch.KBFTm;
    default: return 0.0;
    }
}

std::string UnusedMarker(const TChanInfoStru& ch)
{
    if (ch.Used)
        return {};
    // Appends "  (a!)" for acceleration kinds 0..2, "  (v!)" for kind 3 and "  (E!)" for any other
    // kind; a used channel gets nothing.
    return std::string("  (") + (ch.UnitKind <= 2 ? "a" : ch.UnitKind == 3 ? "v" : "E") + "!)";
}

std::string KennValNumber(const TKennValRow& row, double value, char decimalSeparator)
{
    return FloatToStrF(value, row.Format.Kind, row.Format.Precision, row.Format.Decimals, decimalSeparator);
}

std::string ChannelCellText(const TKennValRow& row, const TChanInfoStru& ch, TMeasKind fileKind,
                            char decimalSeparator)
{
    if (!IsChannelQuantity(row.Quantity) || KennValValueEmpty(row.EmptyFor, ch, fileKind))
        return {};
    std::string text = KennValNumber(row, ChannelQuantityValue(row.Quantity, ch), decimalSeparator);
    if (row.Marked)
        text += UnusedMarker(ch);
    return text;
}

std::string ExposureCellText(TKennQuantity quantity, const TA8Data& a8, int sensor, int64_t exposureMinutes,
                             char decimalSeparator)
{
    // sensor indexes the two-slot per-sensor arrays, so only 0 and 1 produce text; VectorSum and
    // Reduction read fixed slots whatever the sensor.
    if (sensor < 0 || sensor > 1)
        return {};
    const std::size_t s = static_cast<std::size_t>(sensor);
    switch (quantity) {
    case Q::VectorSum: return general(a8.VectorSums[0], 4, decimalSeparator);
    case Q::Reduction:
        // Only the reduction of pair 2 is shown, as " - " while that pair is not valid.
        return a8.PairValid[2] ? FloatToStrF(a8.Reduction[2], TFloatFormat::ffFixed, 4, 1, decimalSeparator) : " - ";
    case Q::NormName: return a8.NormName;
    case Q::ExposureMinutes: return std::to_string(exposureMinutes);
    case Q::EvalValue: return general(a8.EvalValues[s], 4, decimalSeparator);
    case Q::VdvExposure: return general(a8.VdvExpValues[s], 4, decimalSeparator);
    case Q::A8: return general(a8.A8Values[s], 4, decimalSeparator);
    case Q::DominantAxis: {
        const int32_t axis = a8.DominantAxis[s];
        // Axes 0..2 print as X, Y and Z; any other value leaves the cell empty.
        return axis >= 0 && axis <= 2 ? std::string(1, static_cast<char>('X' + axis)) : std::string();
    }
    // The stored times are divided by 60 to give the minutes shown.
    case Q::MinutesToLimit: return std::to_string(a8.TimeToLimit[s] / 60);
    case Q::MinutesToAction: return std::to_string(a8.TimeToAction[s] / 60);
    default: return {};
    }
}

} // namespace kel
