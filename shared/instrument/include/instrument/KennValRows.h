#pragma once
// Which characteristic value stands under which caption: the one table every
// output reads (the result table, the text export, the cursor graph and its
// workbook, the Word report, the converter's outputs), so that a caption is
// never joined to a value by its position in some output's own list.
//
// KennValRows(standard, kind, vdvMode) lists the rows of the result table
// that carry a caption for a standard code (TNormCode), the measurement kind
// and the A(8) regulation's VDV mode. Each row names the quantity it carries
// (the field of TChanInfoStru or TA8Data, below), its caption, unit, the
// text export's column name and the result table's number format. A row
// that is not listed is empty: no caption and no value.
//
// The rows (result table row: caption [unit] quantity, format), "Zeitpunkt"
// is text 501, "g4" general with 4 significant digits:
//
//   standard 9 (ÖNORM S 9012), any kind:
//     1 a_w [mm/s^2]         Values[2]          g4, marked
//     2 a_ws [mm/s^2]        Values[0]          g4, marked
//     3 Zeitpunkt a_ws [s]   Values[1]          g4
//     4 E_v [mm/s^2]         EvValue            g4, empty: unused, unit kind 4
//     5 t_e [s]              EvDuration         fixed 7 digits, 1 decimal, as row 4
//   kind 5 (buildings) under any other standard:
//     1 v_w [mm/s]           Values[2]          g4, marked
//     2 PPV [mm/s]           |PeakValue|        g4, marked
//     3 Zeitpunkt PPV [s]    PeakTime           g4
//   the velocity standards (quantity 2 in the code tables: DIN 4150-2,
//   DIN 4150-3, ISO 4866, BS 7385-1) for any kind but 5, and standard 7
//   (ISO 6954 (v)) in level data (figures the meter stored) or over
//   velocity channels (KennValEvaluatedQuantity):
//     as the acceleration rows 1..7 and 9 with v_w in place of a_w, units
//     [mm/s], [mm/s^0.75]; no A(8) rows (see KennValVelocityRows)
//   standard 7 over acceleration channels only: the acceleration rows 1..7
//     and 9; no A(8) rows
//   DIN 4150-2 (standard 100) in level data (the KB-F values the meter
//   stored, see KennValKBRows):
//     1 KBfmax [mm/s]        KBFmax             g4
//     2 KBftm [mm/s]         KBFTm              g4
//   every other standard (acceleration):
//     1 a_w [m/s^2]          Values[2]          g4, marked
//     2 MTVV [m/s^2]         Values[0]          g4, marked
//     3 Zeitpunkt MTVV [s]   Values[1]          g4
//     4 VDV [m/s^1.75]       Values[4]          g4, empty: unused, unit kind 3, 4, building file
//     5 VDV/(a_w*T^1/4) []   Values[5]          g3, as row 4
//     6 MTVV/a_w []          Values[6]          g3, empty: unit kind 4, building file
//     7 Crest-Faktor []      CrestFactor        g4, as row 6      (caption text 502)
//     8 a_vect [m/s^2]       A8.VectorSums[0]   g4, hand-arm kinds (0, 3) only
//     9 Minderung (Z) [%]    A8.Reduction[2]    fixed 4.1, " - " without PairValid[2]
//                                                                  (caption text 503)
//    11 A(8)-Norm            A8.NormName
//    12 tägl. Einwirkdauer [min]  exposure minutes                 (caption text 330)
//    13 a_we [m/s^2]         A8.EvalValues[s]   g4; VDV mode: VDV(te) [m/s^1.75] A8.VdvExpValues[s]
//    14 A(8) [m/s^2]         A8.A8Values[s]     g4; not in VDV mode
//    15 Orient_max           A8.DominantAxis[s] "X", "Y", "Z"
//    16 t_expos [min]        A8.TimeToLimit[s] / 60 (whole minutes, truncated)
//    17 t_action [min]       A8.TimeToAction[s] / 60
//
// "Marked" rows get "  (a!)", "  (v!)" or "  (E!)" (unit kind 0..2, 3, 4)
// after the value of a channel that took no part in the evaluation. The
// exposure rows 11..17 are filled only when the exposure was entered and a
// sensor is present; the per-sensor rows 13..17 only for present sensors.
// Standard 9, buildings, standard 7 and the velocity standards have no
// exposure evaluation: no A(8) row, and an output shows their exposure
// values as for A(8) off.
//
// The characteristic-value text export names its columns by Tag and keeps
// the order its readers rely on (KennValExportColumns): the table's channel
// rows, and for buildings VDV and its ratio after the peak's time, which
// the result table leaves out; their fields stay empty, as every value the
// table would leave empty (KennValEmptyFor) does in every output.

#include "instrument/Records.h"
#include "support/Format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

enum class TKennQuantity : uint8_t {
    // One channel's record (TChanInfoStru).
    Rms,          // Values[2]: a_w, v_w
    Mtvv,         // Values[0]: MTVV, or a_ws under standard 9
    MtvvTime,     // Values[1], s from the start of the evaluated range
    Vdv,          // Values[4]
    VdvRatio,     // Values[5]
    MtvvRatio,    // Values[6]
    Crest,        // CrestFactor
    Peak,         // |PeakValue|: PPV
    PeakTime,     // PeakTime, s
    Ev,           // EvValue: E_v
    EvDuration,   // EvDuration: t_e in s
    KBFmax,       // KBFmax: KB-F_max of DIN 4150-2
    KBFTm,        // KBFTm: KB-F_Tm, the r.m.s. of the cycle values
    // The block's A(8) record (TA8Data) and its exposure time.
    VectorSum,        // VectorSums[0]
    Reduction,        // Reduction[2] in %, only with PairValid[2]
    NormName,         // NormName
    ExposureMinutes,  // the block's exposure time in whole minutes
    EvalValue,        // EvalValues[s]: a_we
    VdvExposure,      // VdvExpValues[s]: VDV(te)
    A8,               // A8Values[s]
    DominantAxis,     // DominantAxis[s] as "X", "Y", "Z"
    MinutesToLimit,   // TimeToLimit[s] / 60
    MinutesToAction,  // TimeToAction[s] / 60
};

// When a channel's cell stays empty (TKennValRow::EmptyFor, bits).
enum : uint8_t {
    kvEmptyUnused = 1,       // the channel took no part (Used false)
    kvEmptyVelocity = 2,     // unit kind 3
    kvEmptyEn = 4,           // unit kind 4 ("En")
    kvEmptyBuildingFile = 8, // the file read is a building measurement
};

struct TKennValFormat {
    TFloatFormat Kind = TFloatFormat::ffGeneral;
    int Precision = 4;
    int Decimals = 0;
};

struct TKennValRow {
    int Row = 0;               // row of the result table, 1..17
    TKennQuantity Quantity = TKennQuantity::Rms;
    int CaptionText = 0;       // text number before the symbol, 0 none
    const char* Symbol = "";   // the caption after that text
    const char* Unit = "";     // in brackets, "" none
    const char* Tag = "";      // the text export's column name
    TKennValFormat Format{};
    uint8_t EmptyFor = 0;      // kvEmpty... bits
    bool Marked = false;       // the "not used" marker follows the value
};

inline constexpr int KennValRowMax = 17;

// The captioned rows, ascending by Row. levelData: the block's first file
// holds level data, whose figures the meter computed and stored.
// velocityChannels: KennValHasVelocityChannel of the block's first file
// (read for standard 7 only).
std::vector<TKennValRow> KennValRows(TNormCode standard, TMeasKind kind, bool vdvMode, bool levelData = false,
                                     bool velocityChannels = false);
// The value columns of the characteristic-value text export, in file order
// (TKennValRow::Row is 0 for a column the result table does not show).
std::vector<TKennValRow> KennValExportColumns(TNormCode standard, TMeasKind kind, bool levelData = false,
                                              bool velocityChannels = false);
// The row of the result table row `row`, or null when that row is empty.
const TKennValRow* FindKennValRow(const std::vector<TKennValRow>& rows, int row);
// The row that carries `quantity`, or null.
const TKennValRow* FindKennValQuantity(const std::vector<TKennValRow>& rows, TKennQuantity quantity);

// The E_v rows of standard 9; the building rows (kind 5 under another standard).
bool KennValEvRows(TNormCode standard);
bool KennValBuildingRows(TNormCode standard, TMeasKind kind);
// Standard 7 (ISO 6954 (v)) in level data: the meter stored velocities.
bool KennValLevelVelocities(TNormCode standard, bool levelData);
// A channel of the file with a direction (not the noise channel) measures
// velocity (unit kind 3).
bool KennValHasVelocityChannel(const TMeasFileInfo& file);
// The quantity a block's channels must measure to take part (1
// acceleration, 2 velocity, 0 any): the standard's quantity of the code
// tables, except for standard 7 (ISO 6954 (v)), which takes its channels'
// quantity. The program weights the channels with Wm and integrates
// nothing, so velocity channels (samples in mm/s) give Wm-weighted
// velocities and acceleration channels Wm-weighted accelerations. A file
// with both is a velocity evaluation, as the standard's name says: its
// acceleration channels take no part and carry their marker, as under any
// velocity standard, for one row cannot carry two units.
uint8_t KennValEvaluatedQuantity(TNormCode standard, const TMeasFileInfo& first);
// A standard whose channels measure velocity (quantity 2), ÖNORM S 9012
// aside, which has rows of its own. Its used channels are velocity
// channels, whose samples and figures are in mm/s; a channel of another
// quantity takes no part and carries the marker of its own quantity.
bool KennValVelocityStandard(TNormCode standard);
// The velocity rows (v_w [mm/s] ...): a velocity standard, or standard 7's
// level data or velocity channels. Buildings (kind 5) have rows of their
// own before these.
bool KennValVelocityRows(TNormCode standard, bool levelData, bool velocityChannels = false);
// DIN 4150-2 level data: the meter stored KB-F values (KB-F, KB-F_T,
// KB-F_max, KB-F_Tm per period), and only these; every output shows them
// under their own captions and forms no a_w, VDV or ratio from them.
bool KennValStoredKBF(TNormCode standard, bool levelData);
// The KB-F rows of DIN 4150-2 (the KB-F table's rows 1 and 2, the KB-F
// export's lines, the rows of KennValStoredKBF): KBfmax [mm/s] and KBftm
// [mm/s], general format with 4 digits (the export writes 6).
std::vector<TKennValRow> KennValKBRows();
bool IsChannelQuantity(TKennQuantity quantity);

// When a channel's value of `quantity` is not shown, in every output (the
// kvEmpty... bits; TKennValRow::EmptyFor of the rows that carry it): VDV
// and its ratio only for a channel that took part and measures
// acceleration, in a file that is no building measurement (the VDV is a
// dose of acceleration: no velocity standard knows one of velocity);
// MTVV/a_w and the crest factor not for "En" channels or building files;
// E_v and t_e only for a channel that took part and is no "En" channel.
uint8_t KennValEmptyFor(TKennQuantity quantity);
// Whether emptyFor holds for channel ch of a file of kind fileKind.
bool KennValValueEmpty(uint8_t emptyFor, const TChanInfoStru& ch, TMeasKind fileKind);
// KennValValueEmpty(KennValEmptyFor(quantity), ...): an output with a
// place for the quantity leaves it empty.
bool KennValQuantityEmpty(TKennQuantity quantity, const TChanInfoStru& ch, TMeasKind fileKind);

// The caption: the looked-up text of CaptionText (pass "" when it is 0),
// a blank and the symbol; either alone when the other is empty.
std::string KennValCaption(const TKennValRow& row, const std::string& captionText);

// A channel quantity's value as the field holds it (the peak's magnitude).
double ChannelQuantityValue(TKennQuantity quantity, const TChanInfoStru& ch);
// "  (a!)", "  (v!)" or "  (E!)" for a channel that took no part, else "".
std::string UnusedMarker(const TChanInfoStru& ch);
// A channel's cell: empty when the row's EmptyFor holds for the channel or
// for the kind of the file read; else the value in the row's format, with
// the marker where the row is marked.
std::string ChannelCellText(const TKennValRow& row, const TChanInfoStru& ch, TMeasKind fileKind,
                            char decimalSeparator);
// A number in the row's format.
std::string KennValNumber(const TKennValRow& row, double value, char decimalSeparator);

// An exposure quantity's text for sensor 0 or 1 (sensor-free quantities
// ignore it) in the result table's format. exposureMinutes is the value
// of ExposureMinutes (the block's exposure time rounded to minutes, or a
// file's own minutes). Empty for a channel quantity or a sensor outside 0..1.
std::string ExposureCellText(TKennQuantity quantity, const TA8Data& a8, int sensor, int64_t exposureMinutes,
                             char decimalSeparator);

} // namespace kel
