#pragma once
// What the mouse does on a diagram's chart, decided without widgets: which
// gesture a button press starts in each role, the x range a dragged
// rectangle, a pan step or a wheel step leaves (never outside the data of a
// time chart), the state of the chart's pop-up menu, and the clamp of a
// dragged mask edge. The window (TDiaForm) turns its events into these
// calls and applies the answers.
//
// Conventions: x in s on the block time axis (time kinds) or Hz (kinds 2,
// 3). Single-threaded, no state.

#include "tdview/DiaMasks.h"
#include "tdview/DiaSetup.h"
#include "tdview/DiaZoom.h"

#include <cstdint>
#include <string>

namespace kel {

// What a button press on the chart starts.
enum class TDiaMouseAction {
    None,
    RectZoom,       // left button: a rectangle whose x span becomes the view
    Pan,            // right button dragged: the view moves; released in place: the pop-up menu
    PlaceCursor1,   // role 2, Shift+left
    PlaceCursor2,   // role 2, Shift+right
    DragEditLine,   // role 0, left button on an edit line of the mask in edit
};

enum class TDiaMouseButton { Left, Right, Other };

struct TDiaMousePress {
    uint8_t Role = drMeasDiagram;
    TDiaMouseButton Button = TDiaMouseButton::Left;
    bool Shift = false;
    bool Alt = false;
    bool InPlot = false;        // inside a pane's plot area (inside the axis ranges)
    bool OnEditLine = false;    // near one of the two edit lines while a mask is edited
    bool ZoomAllowed = true;    // zooming and panning allowed (the role set-up's switch)
};

// Role 2: Shift (without Alt) with the left or right button inside a pane
// places cursor 1 or 2. Role 0: the left button on an edit line drags it.
// Otherwise, while zooming is allowed, the left button draws the zoom
// rectangle and the right one pans (or opens the pop-up menu when it is
// released without moving). Presses outside the plot area start nothing.
TDiaMouseAction DiaMouseDown(const TDiaMousePress& press);

// The view a zoom rectangle from x a to x b gives: its ends in order, for
// time kinds cut to the data range full. False when nothing remains to show
// (no width, or entirely outside the data).
bool DiaRectZoomRange(int32_t kind, double a, double b, TXRange full, TXRange& range);

// A pan step moved a time chart's view to shown: it is pushed back inside
// full keeping its width (the whole of full when it is wider), so that the
// view never reaches negative times or beyond the end of the data.
// Frequency kinds keep DiaScrollRange's rule; other kinds stay as shown.
TXRange DiaPanRange(int32_t kind, TXRange shown, double previousWidth, TXRange full);
// shown pushed back inside full keeping its width (full when it is wider);
// as it is when full is empty.
TXRange DiaHoldInside(TXRange shown, TXRange full);
// The same for a view given by its start and width. A start far beyond the
// data holds the width exactly: start + width there has lost the width's
// low bits (1e14 + 0.2 is 1e14 + 0.203125), which a range formed first would
// carry back into the view.
TXRange DiaHoldInside(double start, double width, TXRange full);

// A wheel step zoomed a time chart's view to shown: cut to full (a view
// zoomed out never shows more than the data). Frequency kinds keep their
// left end at 0.001 Hz at least; other kinds stay as shown.
TXRange DiaWheelRange(int32_t kind, TXRange shown, TXRange full);

// The chart's pop-up menu: undoing the zoom ("Gesamtbereich", text 442)
// wherever zooming is allowed for a kind that zooms; the three mask actions
// only in the mask editor (role 0) on a time chart: "Neue Maske" without a
// mask under the mouse, "Maske ändern" and "Maske löschen" with one.
struct TDiaPopupState {
    bool UndoZoomVisible = false, UndoZoomEnabled = false;
    bool MaskActionsVisible = false;
    bool NewMaskEnabled = false, EditMaskEnabled = false, DeleteMaskEnabled = false;
    bool operator==(const TDiaPopupState&) const = default;
};
TDiaPopupState DiaPopupState(uint8_t role, int32_t kind, bool zoomAllowed, bool maskHit);

// An edit line dragged to x: held inside the file of the mask in edit
// ([StartSec, EndSec] of that file on the block axis), so that a mask never
// leaves its file, crosses a gap, or reaches negative or beyond-the-end
// times. x as it is when no existing mask is in edit.
double ClampMaskEdge(const TDiaMaskSet& masks, const TMultiFileDataStru& block, double x);

// The readouts of the two cursors of the cursor graph's diagram, handed by
// value to the exports: X and Y of each cursor and their differences.
struct TCursorDataList {
    std::array<TCursorData, 2> X{};
    TCursorData DeltaX;
    std::array<TCursorData, 2> Y{};
    TCursorData DeltaY;
};

// Cursor c (0 or 1) moved to (x, y): X[c] and Y[c] become valid with the
// values; a difference is valid once both of its readouts are, with the
// absolute difference. Texts: x in the general format with 6 significant
// digits, or xText when given (the caller's time of day); y with 5; the
// differences likewise (deltaXText for the time-of-day duration). An
// invalid difference has an empty text. Other c: nothing changes.
void SetCursorReadout(TCursorDataList& list, int32_t c, double x, double y, char decimalSeparator,
                      const std::string& xText = {}, const std::string& deltaXText = {});

} // namespace kel
