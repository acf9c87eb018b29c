#pragma once
// The cursor graph's decisions without widgets: the readout texts of the two
// cursors, the value grid's rows for the kind of data, the time range
// between the cursors cut to the block, and the block prepared for the
// values over that range.
#include "instrument/KennValRows.h"
#include "instrument/Records.h"
#include "tdview/DiaMouse.h"
#include "tdview/OleModul.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kel {

class TCalc;

// A time of day as hours, minutes, seconds and milliseconds, two digits each
// and three for the milliseconds, separated by ":" and "." ("09:05:03.007").
std::string CursorClockText(TDateTime t);

// A duration in s in the same form; the hours count on past 24 (26 h gives
// "26:00:00.000") and past the width of two digits, never wrapping.
std::string CursorDurationText(double seconds);

// SetCursorReadout of the cursor graph: in time-of-day mode the X texts are
// the clock time of cursor c (clock = the block's time of day at x) and the
// duration between the cursors.
void SetCursorGraphReadout(TCursorDataList& list, int32_t c, double x, double y, char decimalSeparator,
                           bool timeOfDay, TDateTime clock);

// The kind of data the value grid is laid out for.
struct TCursGridMode {
    bool EvMode = false;    // standard code 9 (E_v and t_e instead of VDV rows)
    bool Building = false;  // the current file's kind is 5
    bool Velocity = false;  // the block's figures are velocities (KennValVelocityRows), not in EvMode
    bool Level = false;     // level data: no peak rows
    bool StoredKBF = false; // a meter's KB-F values (KennValStoredKBF): their own rows, no VDV rows
    TNormCode Standard = 0;
    TMeasKind Kind = 0;     // the current file's
};

inline constexpr int32_t CursEvStandardCode = 9;
// standardQuantity: the quantity the block's channels are evaluated as
// (KennValEvaluatedQuantity; 2 velocity).
TCursGridMode CursGridModeOf(int32_t standardCode, int32_t measKind, int32_t standardQuantity, bool level);

// Column 0 of the value grid (row 0 left empty for the channel captions):
// 8 rows in EvMode, else 10; rows without a quantity are "".
std::vector<std::string> CursGridRowCaptions(const TCursGridMode& mode);

// The cursors' X positions as the range [T0, T1] (the smaller first), cut
// to [0, total]. Nothing when both lie below 0 or both beyond total.
struct TCursRange {
    double T0 = 0.0, T1 = 0.0;
};
std::optional<TCursRange> ClipCursorRange(double x0, double x1, double total);

// Where the range starts and ends in the block's files. Level data: the
// start rounds up and the end down, both must lie in a file and the start
// may not come after the end within one file. Other data: the start rounds
// down and the end up, and one of them must be found.
struct TCursRangePos {
    int32_t StartFile = 0, StartIndex = 0; // file and in-file sample index
    int32_t EndFile = 0, EndIndex = 0;
};
std::optional<TCursRangePos> LocateCursorRange(const TMultiFileDataStru& block, bool level, const TCursRange& r);

// The working copy w cut to the range: files outside it not valid, the
// first and last file's durations cut at T0 and T1, each file's exposure
// time its duration, the block's exposure 0 and its total duration T1 - T0.
void RestrictBlockToRange(TMultiFileDataStru& w, const TCursRange& r, const TCursRangePos& p);

// The sample range of file k of the cut block: from the start index (first
// file) or 0 up to the end index (last file) or the file's last sample.
void CursorFileSampleRange(const TMultiFileDataStru& w, const TCursRangePos& p, int32_t k, int32_t& first,
                           int32_t& last);

// The characteristic values over the cursors' range [x0, x1] (either
// order) in the working copy w of the block: the range clipped to the
// block's time axis (0 to the last file's end), its ends located, w cut to it (RestrictBlockToRange), then for
// each file of the range and each active channel the values over its part
// (level data: TCalc::CalcStoredRange, other data: TCalc::CalcRangeValues),
// and the summary of w. Exposure minutes entered for the files do not
// weight the range: each file counts with its part's duration.
// Result 1 when nothing is computed (the range outside the block or its
// ends not found), 0 with w's summary, or the first failure's code (w then
// holds the values computed so far). where: the range and its ends.
struct TCursRangeValues {
    TCursRange Range;
    TCursRangePos Pos;
    bool Level = false;
};
int CalcCursorRangeValues(TMultiFileDataStru& w, TCalc& calc, double x0, double x1, TCursRangeValues& where);

// The value grid's cells below the captions: rows 1.. (8 or 10 rows in
// all, as CursGridRowCaptions) by columns 1..6 (the display columns X1, Y1,
// Z1, X2, Y2, Z2), from w's summary channels; "" where the mode shows no
// value. Rows 1..3 carry the quantities of the result table's rows 1..3
// (KennValRows): under a building the range's absolute peak and its time
// stand under "PPV" and "t_PPV" (level data store their PPV as the peak,
// so they read as before), elsewhere the MTVV (a_ws) and its time.
// General format, 4 significant digits; E_v and t_e 7, the two ratios 3.
// Rows 6.. stay empty where the result table leaves the quantity empty
// (KennValQuantityEmpty).
using TCursGridCells = std::vector<std::array<std::string, 7>>;
TCursGridCells CursGridValues(const TMultiFileDataStru& w, const TCursGridMode& mode, char decimalSeparator);
// The quantity of the value grid's row 6.. (VDV, its ratio, MTVV/a_w, the
// crest factor; E_v and t_e in EvMode); false for a row without one
// (buildings and a meter's KB-F values have none there).
bool CursGridRowQuantity(const TCursGridMode& mode, int row, TKennQuantity& quantity);

// The label under the value grid: caption (text 240), four blanks, then
// for other data "t0s  -  t1s" (6 digits), for level data the clock times
// (dd.mm.yyyy hh:nn:ss) of the first interval's start and the last one's
// end, each the file's start plus its in-file index times its interval.
std::string CursTimeRangeText(const std::string& caption, const TMultiFileDataStru& w, const TCursRangeValues& where,
                              char decimalSeparator);

// The value grid as a worksheet for the Excel export of the cursor graph:
// every cell of the grid, then a row holding the range label in its first
// cell. Empty when no value cell (rows 1.., columns 1..) holds a text:
// there is nothing to export.
TTextGrid CursorValueSheet(const TTextGrid& cells, const std::string& rangeLabel);

} // namespace kel
