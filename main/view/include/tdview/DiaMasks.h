#pragma once
// The masks and cursors of a diagram window, decided without widgets: which
// masks the window holds (in s on the block time axis of TimeBook.h), where a
// new mask goes, which mask lies under the mouse, what dragging and deleting
// do to the list, where file boundaries and gaps are drawn, and the value of
// a trace at a cursor. The window (TDiaForm) only draws what these return.
//
// Single-threaded; nothing throws. File and mask indexes are -1 for none.

#include "instrument/Records.h"
#include "tddata/TraceData.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

struct TMaskRange {
    double Start = 0.0; // s on the block axis
    double End = 0.0;
};

struct TFileMasks {
    bool On = false;      // masking of the file is on
    bool Changed = false; // its masks were changed in the window
    int32_t Count = 0;    // masks in use, at most MaxMaskIntervals
    std::array<TMaskRange, MaxMaskIntervals> Range{};
};

// The masks a diagram window holds (the drawn bands live in the window).
struct TDiaMaskSet {
    bool Modified = false; // a mask was added, moved or deleted since the take-over
    bool Editing = false;  // a mask is being edited
    int32_t EditFile = -1, EditIndex = -1;
    int32_t HitFile = -1, HitIndex = -1;
    int32_t FileCount = 0;
    std::array<TFileMasks, TMultiFileDataStru::FileCapacity> Files{};
};

// Everything off, counts 0, indexes -1.
void ClearMaskData(TDiaMaskSet& m);

// Clears m, then copies the masks of every valid file with MaskOn of the
// block, shifted by the file's StartSec onto the block axis.
void TakeOverMasks(TDiaMaskSet& m, const TMultiFileDataStru& block);

// Searches every file (On or not) in order, the first mask of a file with
// Start <= x <= End; a later file's match replaces an earlier one. False and
// both -1 when none.
bool FindMaskAt(const TDiaMaskSet& m, int32_t& file, int32_t& index, double x);

// Adds the mask [start, end] (s on the block axis) to the file it belongs
// to: start is located upward, end downward (LocateTime). When start lies in
// a file that is the mask's file and end is cut to the file's EndSec if it
// lies elsewhere; otherwise the file is end's and start becomes its
// StartSec. False (m unchanged) when neither lies inside a file or the file
// holds MaxMaskIntervals masks. On success file, index, start and end give
// the new mask; its file becomes On and Changed, m Modified.
bool AddMask(TDiaMaskSet& m, const TMultiFileDataStru& block, int32_t& file, double& start, double& end,
             int32_t& index);

// Stops editing and marks m Modified; an existing mask is removed, the
// following ones move down by one, and its file becomes Changed. Result
// true when a mask was removed.
bool DeleteMask(TDiaMaskSet& m, int32_t file, int32_t index);

// An edit line was dragged: the mask in edit takes [min(a,b), max(a,b)],
// its file Changed, m Modified. False when no existing mask is in edit.
bool MaskLineDragged(TDiaMaskSet& m, double a, double b);

// The span of a new mask at x: 1/20 of the axis range from x, or the last
// 1/20 when that would pass axisMax.
TMaskRange NewMaskSpan(double x, double axisMin, double axisMax);

// A band narrower than 0.5 % of the axis range gets two thin edge lines.
bool MaskNeedsEdgeLines(const TMaskRange& r, double axisMin, double axisMax);

// File boundary marks of a block, on the block axis in s.
struct TBoundaryMark {
    enum TKind { FileStartLine, GapBand, FileEndLine } Kind = FileStartLine;
    double X0 = 0.0; // line position, or gap start
    double X1 = 0.0; // gap end (= X0 for lines)
};

// From the second valid file on: its start line and the gap band from the
// previous valid file's end; an end line while the valid files seen so far
// (this one included) are fewer than FilesSummed.
std::vector<TBoundaryMark> FileBoundaryMarks(const TMultiFileDataStru& block);

// The value of trace at x by linear interpolation between the neighbouring
// points (found by bisection; equal x gives the left point's y). False for
// an empty trace or x outside X[0]..X[Count-1].
bool InterpolateTrace(const TTraceData& trace, double& y, double x);

struct TCursorData {
    bool Valid = false;
    double Value = 0.0;
    std::string Text;
};

// A cursor line is shown when its value lies inside [axisMin, axisMax].
inline bool CursorLineVisible(double v, double axisMin, double axisMax) { return v >= axisMin && v <= axisMax; }

// Cursor positions remembered per domain (time kinds 0, 1; frequency 2, 3).
struct TCursorPos {
    double X = 0.0;
    double Y = 0.0;
};
struct TCursorMemory {
    std::array<TCursorPos, 2> Time{};
    std::array<TCursorPos, 2> Freq{};
};
// When oldKind and newKind lie in different domains: cur is saved for the
// old domain and replaced by the new domain's saved positions; true. Else
// nothing changes; false.
bool SwitchCursorDomain(TCursorMemory& mem, std::array<TCursorPos, 2>& cur, int32_t oldKind, int32_t newKind);

// Where a new chart places the cursors, as parts of its axes' ranges:
// cursor 0 near the start of the time axis and the top of the value axis,
// cursor 1 near the end and the bottom.
inline constexpr double DiaCursorNear = 0.02;
inline constexpr double DiaCursorFar = 0.98;
// A cursor's value y once its pane shows [axisMin, axisMax]: kept while its
// line is shown there, else where a new chart places that cursor (0: at
// DiaCursorFar, 1: at DiaCursorNear of the range), so that no readout
// names a line that is not drawn.
double CursorValueInside(int cursor, double y, double axisMin, double axisMax);

} // namespace kel
