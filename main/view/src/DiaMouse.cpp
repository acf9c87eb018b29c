/*
 * Turns mouse input on a diagram into actions and x ranges. DiaMouseDown picks what a press
 * starts. The range functions clip a rectangle zoom, a pan or a wheel step to the data's x extent,
 * and keep frequency views above DiaSpectrumMinX. DiaPopupState decides which menu items show.
 * ClampMaskEdge keeps a dragged mask edge inside its file. SetCursorReadout fills the readout for
 * one cursor and recomputes both deltas.
 */
#include "tdview/DiaMouse.h"

#include "tddata/Utility.h"

#include <algorithm>
#include <cmath>

namespace kel {

TDiaMouseAction DiaMouseDown(const TDiaMousePress& p)
{
    // The checks run in priority order: outside the plot nothing happens, and a Shift press
    // (without Alt) in the cursor graph places a cursor before any drag or zoom is considered.
    if (!p.InPlot)
        return TDiaMouseAction::None;
    if (p.Role == drCursorGraph && p.Shift && !p.Alt) {
        if (p.Button == TDiaMouseButton::Left)
            return TDiaMouseAction::PlaceCursor1;
        if (p.Button == TDiaMouseButton::Right)
            return TDiaMouseAction::PlaceCursor2;
    }
    if (p.Role == drMaskEditor && p.OnEditLine && p.Button == TDiaMouseButton::Left)
        return TDiaMouseAction::DragEditLine;
    // The right button still opens the pop-up menu when zooming is off; it
    // only does not move the view then.
    if (p.Button == TDiaMouseButton::Right)
        return TDiaMouseAction::Pan;
    if (p.Button == TDiaMouseButton::Left && p.ZoomAllowed)
        return TDiaMouseAction::RectZoom;
    return TDiaMouseAction::None;
}

bool DiaRectZoomRange(int32_t kind, double a, double b, TXRange full, TXRange& range)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    range = {std::min(a, b), std::max(a, b)};
    // Time kinds are cut to the data's extent when that extent is non-empty; the range is refused
    // when nothing is left, for example when the rectangle lies wholly beside the data or has zero
    // width.
    if (IsDiaTimeKind(kind) && full.Max > full.Min) {
        range.Min = std::max(range.Min, full.Min);
        range.Max = std::min(range.Max, full.Max);
    }
    if (IsDiaFrequencyKind(kind))
        range.Min = std::max(range.Min, DiaSpectrumMinX);
    return range.Max > range.Min;
}

TXRange DiaPanRange(int32_t kind, TXRange shown, double previousWidth, TXRange full)
{
    if (!IsDiaTimeKind(kind))
        return DiaScrollRange(kind, shown, previousWidth);
    return DiaHoldInside(shown, full);
}

TXRange DiaHoldInside(TXRange shown, TXRange full)
{
    // A range already inside the data, or data with no valid extent, is returned unchanged.
    if (!(full.Max > full.Min) || (shown.Min >= full.Min && shown.Max <= full.Max))
        return shown;
    return DiaHoldInside(shown.Min, shown.Max - shown.Min, full);
}

TXRange DiaHoldInside(double start, double width, TXRange full)
{
    if (!(full.Max > full.Min))
        return {start, start + width};
    // The width is kept and the start slides back inside: with data 0..100 and width 30, start -10
    // gives 0..30 and start 90 gives 70..100, while a width of 120 gives 0..100.
    if (width >= full.Max - full.Min)
        return full;
    if (start < full.Min)
        return {full.Min, full.Min + width};
    if (start > full.Max - width)
        return {full.Max - width, full.Max};
    return {start, start + width};
}

TXRange DiaWheelRange(int32_t kind, TXRange shown, TXRange full)
{
    if (IsDiaFrequencyKind(kind))
        return {std::max(shown.Min, DiaSpectrumMinX), shown.Max};
    if (!IsDiaTimeKind(kind) || !(full.Max > full.Min))
        return shown;
    const TXRange cut{std::max(shown.Min, full.Min), std::min(shown.Max, full.Max)};
    // A view scrolled wholly beside the data shows the data instead.
    return cut.Max > cut.Min ? cut : full;
}

TDiaPopupState DiaPopupState(uint8_t role, int32_t kind, bool zoomAllowed, bool maskHit)
{
    TDiaPopupState s;
    // Undo zoom shows only for kinds where IsDiaReloadKind holds. Mask items show only in the mask
    // editor on time kinds, where a hit on a mask enables edit and delete, and a miss enables new.
    s.UndoZoomVisible = IsDiaReloadKind(kind);
    s.UndoZoomEnabled = s.UndoZoomVisible && zoomAllowed;
    s.MaskActionsVisible = role == drMaskEditor && IsDiaTimeKind(kind);
    if (s.MaskActionsVisible) {
        s.NewMaskEnabled = !maskHit;
        s.EditMaskEnabled = maskHit;
        s.DeleteMaskEnabled = maskHit;
    }
    return s;
}

double ClampMaskEdge(const TDiaMaskSet& masks, const TMultiFileDataStru& block, double x)
{
    const int32_t f = masks.EditFile;
    const int32_t files = std::clamp<int32_t>(block.FileCount, 0, TMultiFileDataStru::FileCapacity);
    // Without an edited mask that exists in both the set and the block, x passes unchanged.
    if (f < 0 || f >= files || f >= static_cast<int32_t>(masks.Files.size()))
        return x;
    if (masks.EditIndex < 0 || masks.EditIndex >= masks.Files[f].Count)
        return x;
    const TMeasFileInfo& info = block.Files[f];
    // The lower bound never goes below 0, and the upper bound never below the lower one; a
    // non-finite x snaps to the lower bound.
    const double lo = std::max(info.StartSec, 0.0);
    const double hi = std::max(info.EndSec, lo);
    if (!std::isfinite(x))
        return lo;
    return std::clamp(x, lo, hi);
}

void SetCursorReadout(TCursorDataList& list, int32_t c, double x, double y, char decimalSeparator,
                      const std::string& xText, const std::string& deltaXText)
{
    // Only cursors 0 and 1 exist; any other index changes nothing.
    if (c < 0 || c > 1)
        return;
    const auto k = static_cast<std::size_t>(c);
    list.X[k] = {true, x, xText.empty() ? formatGeneral(x, 6, decimalSeparator) : xText};
    list.Y[k] = {true, y, formatGeneral(y, 5, decimalSeparator)};
    // Each delta is rebuilt on every call and cleared while either of its two values is missing,
    // so a stale delta never outlives a removed cursor.
    if (list.X[0].Valid && list.X[1].Valid) {
        const double d = std::abs(list.X[0].Value - list.X[1].Value);
        list.DeltaX = {true, d, deltaXText.empty() ? formatGeneral(d, 6, decimalSeparator) : deltaXText};
    } else {
        list.DeltaX = {};
    }
    if (list.Y[0].Valid && list.Y[1].Valid) {
        const double d = std::abs(list.Y[0].Value - list.Y[1].Value);
        list.DeltaY = {true, d, formatGeneral(d, 5, decimalSeparator)};
    } else {
        list.DeltaY = {};
    }
}

} // namespace kel
