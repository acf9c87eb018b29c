// Masks, file boundaries and cursors on the diagram's chart: the decisions
// are in tdview/DiaMasks.h and tdview/DiaMouse.h, this file draws them and
// keeps the items in step with the chart's axes.
#include "tddiagram/DiaForm.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace kel {

namespace {

// Every tool line and band keeps its value(s) for the visibility rule.
const char* const ValueProperty = "toolValue";
// Set only on a cursor's horizontal line; UpdateToolVisibility then tests that line's value
// against its pane's left-axis range instead of the bottom range.
const char* const HorizontalProperty = "toolHorizontal";

// A point at x in axis units and yRatio of the pane's height (0 top).
void placeOnPane(QCPItemPosition* p, QCPAxisRect* rect, double x, double yRatio)
{
    p->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    p->setAxisRect(rect);
    p->setTypeX(QCPItemPosition::ptPlotCoords);
    p->setTypeY(QCPItemPosition::ptAxisRectRatio);
    p->setCoords(x, yRatio);
}

// A point at xRatio of the pane's width and y in the pane's value units.
void placeAcrossPane(QCPItemPosition* p, QCPAxisRect* rect, double xRatio, double y)
{
    // Mirrors placeOnPane: xRatio 0.0 is the pane's left edge and 1.0 its right, so a line through
    // two such points crosses the whole pane at height y.
    p->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    p->setAxisRect(rect);
    p->setTypeX(QCPItemPosition::ptAxisRectRatio);
    p->setTypeY(QCPItemPosition::ptPlotCoords);
    p->setCoords(xRatio, y);
}

void removeItems(QCustomPlot* chart, std::vector<QCPAbstractItem*>& items)
{
    for (QCPAbstractItem* it : items)
        chart->removeItem(it);
    items.clear();
}

// The line keeps x under ValueProperty, so UpdateToolVisibility can hide it when x leaves the
// shown bottom range; it is not selectable, so clicks reach the chart's own handling.
QCPItemStraightLine* verticalLine(QCustomPlot* chart, QCPAxisRect* rect, double x, const QPen& pen)
{
    auto* line = new QCPItemStraightLine(chart);
    line->setClipAxisRect(rect);
    line->setClipToAxisRect(true);
    placeOnPane(line->point1, rect, x, 0.0);
    placeOnPane(line->point2, rect, x, 1.0);
    line->setPen(pen);
    line->setSelectable(false);
    line->setProperty(ValueProperty, x);
    return line;
}

// A band gets no ValueProperty, so UpdateToolVisibility never hides it; clipping to its pane keeps
// it out of the neighbouring panes.
QCPItemRect* band(QCustomPlot* chart, QCPAxisRect* rect, double x0, double x1, const QColor& colour)
{
    auto* b = new QCPItemRect(chart);
    b->setClipAxisRect(rect);
    b->setClipToAxisRect(true);
    placeOnPane(b->topLeft, rect, x0, 0.0);
    placeOnPane(b->bottomRight, rect, x1, 1.0);
    b->setPen(QPen(colour));
    b->setBrush(QBrush(colour, Qt::DiagCrossPattern));
    b->setSelectable(false);
    return b;
}

} // namespace

// The edit line positions are reset along with the masks, so no edit line from before is drawn for
// the new ones.
void TDiaForm::TakeOverMasks(const TMultiFileDataStru& block)
{
    kel::TakeOverMasks(Masks, block);
    EditLineX = {};
}

// Only mask, boundary and edit items go; the cursor lines are kept.
void TDiaForm::RemoveMaskTools()
{
    removeItems(Chart1, MaskItems);
    removeItems(Chart1, LineItems);
    removeItems(Chart1, EditLineItems);
}

// Rebuilds all tools from state. For each pane it draws the file boundaries (gap bands or olive
// lines), then bands for the masks of switched-on files, then the two blue edit lines while a mask
// is being edited. Visibility is then set against the bottom range and the chart replotted.
void TDiaForm::ShowMaskTools()
{
    RemoveMaskTools();
    const QColor darkRed(0x80, 0, 0);
    const QColor olive(0x80, 0x80, 0);
    const QColor purple(0x80, 0, 0x80);
    // The shown range is read once, before the loop; MaskNeedsEdgeLines uses it to pick the bands
    // too narrow to see.
    const TXRange shown = BottomRange();
    const std::vector<TBoundaryMark> marks = FileBoundaryMarks(dataModul_.CurData);
    for (QCPAxisRect* rect : PaneRects) {
        if (rect == nullptr)
            continue;
        for (const TBoundaryMark& m : marks) {
            if (m.Kind == TBoundaryMark::GapBand) {
                // In front of the curves: a gap holds no data.
                QCPItemRect* gap = band(Chart1, rect, m.X0, m.X1, purple);
                gap->setLayer(QStringLiteral("main"));
                LineItems.push_back(gap);
            } else {
                LineItems.push_back(verticalLine(Chart1, rect, m.X0, QPen(olive, 2)));
            }
        }
        // The file count is capped at the size of Files, as in the loop bound above.
        const int32_t files = std::min<int32_t>(Masks.FileCount, static_cast<int32_t>(Masks.Files.size()));
        for (int32_t f = 0; f < files; ++f) {
            const TFileMasks& fm = Masks.Files[f];
            if (!fm.On)
                continue;
            for (int32_t i = 0; i < std::min(fm.Count, MaxMaskIntervals); ++i) {
                const TMaskRange& r = fm.Range[i];
                QCPItemRect* b = band(Chart1, rect, r.Start, r.End, darkRed);
                b->setLayer(QStringLiteral("grid")); // behind the curves
                MaskItems.push_back(b);
                // A band too narrow to see keeps two thin lines.
                if (MaskNeedsEdgeLines(r, shown.Min, shown.Max)) {
                    LineItems.push_back(verticalLine(Chart1, rect, r.Start, QPen(darkRed, 1)));
                    LineItems.push_back(verticalLine(Chart1, rect, r.End, QPen(darkRed, 1)));
                }
            }
        }
        // EditLineX holds the two edge positions, and both are drawn in every pane.
        if (Masks.Editing) {
            for (double x : EditLineX)
                EditLineItems.push_back(verticalLine(Chart1, rect, x, QPen(QColor(0, 0, 0xFF), 2)));
        }
    }
    UpdateToolVisibility();
    Chart1->replot();
}

// ModalResult 0 marks the edit as open until Ok or Quit sets 1 or 2; Apply stays disabled until a
// mask changes. Masks are drawn only for time kinds and only when the first pane exists.
void TDiaForm::BeginMaskEdit(const TMultiFileDataStru& block)
{
    TakeOverMasks(block);
    ModalResult = 0;
    ApplyButton->setEnabled(false);
    UpdateReplaceSeries();
    if (IsDiaTimeKind(Setup.Kind) && PaneRects[0] != nullptr)
        ShowMaskTools();
}

// kel::AddMask reports the new mask's file and index through the reference parameters; on failure
// nothing is enabled or redrawn.
bool TDiaForm::AddMask(int32_t& file, double start, double end, int32_t& index)
{
    if (!kel::AddMask(Masks, dataModul_.CurData, file, start, end, index))
        return false;
    ApplyButton->setEnabled(true);
    ShowMaskTools();
    return true;
}

// An out-of-range file or index is ignored; for example, with two entries in Files, file 2 returns
// at once. The edit lines start at the mask's Start and End.
void TDiaForm::StartEditMask(int32_t file, int32_t index)
{
    if (file < 0 || file >= static_cast<int32_t>(Masks.Files.size()) || index < 0 ||
        index >= Masks.Files[file].Count)
        return;
    const TMaskRange& r = Masks.Files[file].Range[index];
    EditLineX = {r.Start, r.End};
    Masks.Editing = true;
    Masks.EditFile = file;
    Masks.EditIndex = index;
    UpdateReplaceSeries();
    ShowMaskTools();
}

// Apply is enabled and the tools are redrawn without checking kel::DeleteMask's outcome.
void TDiaForm::DeleteMask(int32_t file, int32_t index)
{
    kel::DeleteMask(Masks, file, index);
    ApplyButton->setEnabled(true);
    UpdateReplaceSeries();
    ShowMaskTools();
}

void TDiaForm::MaskLineDragged(int line, double x)
{
    if (line < 0 || line > 1)
        return;
    EditLineX[static_cast<std::size_t>(line)] = ClampMaskEdge(Masks, dataModul_.CurData, x);
    if (!kel::MaskLineDragged(Masks, EditLineX[0], EditLineX[1]))
        return;
    ApplyButton->setEnabled(true);
    UpdateReplaceSeries();
    ShowMaskTools();
}

// For each pane slot, draws a thick two-point line in the trace's colour between the trace's
// values at the two edit lines. It is shown only while a valid mask is being edited and both ends
// interpolate.
void TDiaForm::UpdateReplaceSeries()
{
    const bool editing = Masks.Editing && Masks.EditFile >= 0 &&
                         Masks.EditFile < static_cast<int32_t>(Masks.Files.size()) && Masks.EditIndex >= 0 &&
                         Masks.EditIndex < Masks.Files[Masks.EditFile].Count;
    for (int32_t i = 0; i < DiaPaneCount; ++i) {
        QCPGraph*& g = ReplaceSeries[static_cast<std::size_t>(i)];
        const TDiaTraceEntry* e = i < Setup.TraceCount ? &Setup.Trace[static_cast<std::size_t>(i)] : nullptr;
        const TTraceData* t = e != nullptr ? e->Trace : nullptr;
        double y0 = 0.0, y1 = 0.0;
        // The lines may have been dragged past each other; min and max keep x0 at or left of x1.
        const double x0 = std::min(EditLineX[0], EditLineX[1]);
        const double x1 = std::max(EditLineX[0], EditLineX[1]);
        const bool shown = editing && t != nullptr && InterpolateTrace(*t, y0, x0) && InterpolateTrace(*t, y1, x1);
        QCPAxisRect* rect = e != nullptr && e->Pane >= 0 && e->Pane < DiaPaneCount
                                ? PaneRects[static_cast<std::size_t>(e->Pane)]
                                : nullptr;
        // Made when first needed, so that a chart never edited holds only
        // its curves; the set-up's clearing of the curves takes it away.
        if (g == nullptr && shown && rect != nullptr) {
            g = Chart1->addGraph(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
            // The low byte of Color is red, the next green, the third blue; for example, 0x0000FF
            // gives pure red.
            const QColor colour(static_cast<int>(e->Color & 0xFF), static_cast<int>((e->Color >> 8) & 0xFF),
                                static_cast<int>((e->Color >> 16) & 0xFF));
            g->setPen(QPen(colour, 3));
            g->removeFromLegend();
        }
        if (g == nullptr)
            continue;
        // Keys are passed as already sorted, which holds because x0 <= x1.
        if (shown)
            g->setData(QVector<double>{x0, x1}, QVector<double>{y0, y1}, true);
        g->setVisible(shown);
    }
}

// ModalResult 1 means Ok and 2 means Quit; the form is hidden before the callback runs, so the
// callback finds it closed.
void TDiaForm::ButtonOkClick()
{
    ModalResult = 1;
    hide();
    if (MaskEditFinished)
        MaskEditFinished(ModalResult);
}

void TDiaForm::ButtonQuitClick()
{
    ModalResult = 2;
    hide();
    if (MaskEditFinished)
        MaskEditFinished(ModalResult);
}

// The pane is clamped into 0..DiaPaneCount-1 (for example, -1 becomes 0), so a cursor set here
// always gets its horizontal line. The CursorMoved callback runs last, after drawing, readout and
// replot.
void TDiaForm::SetCursor(int cursor, double x, double y, int pane)
{
    if (cursor < 0 || cursor > 1)
        return;
    const auto c = static_cast<std::size_t>(cursor);
    CursorPos[c] = {x, y};
    CursorPane[c] = std::clamp(pane, 0, DiaPaneCount - 1);
    CursorActive[c] = true;
    DrawCursor(cursor);
    SetCursorReadout(CursorData, cursor, x, y, dataModul_.DecimalSeparator);
    UpdateToolVisibility();
    Chart1->replot();
    if (CursorMoved)
        CursorMoved(cursor, x, y);
}

// Removes the cursor's old lines, then draws one vertical line per pane and a horizontal line in
// the cursor's own pane; the caller replots.
void TDiaForm::DrawCursor(int cursor)
{
    const auto c = static_cast<std::size_t>(cursor);
    auto& lines = CursorLines[c];
    removeItems(Chart1, lines);
    // Red and blue, the first two trace colours.
    const QPen pen(cursor == 0 ? QColor(0xFF, 0, 0) : QColor(0, 0, 0xFF), 3);
    for (QCPAxisRect* rect : PaneRects)
        if (rect != nullptr)
            lines.push_back(verticalLine(Chart1, rect, CursorPos[c].X, pen));
    // Pane -1: the vertical lines only (the noise player's cursor).
    const int32_t pane = CursorPane[c];
    if (QCPAxisRect* rect = pane >= 0 && pane < DiaPaneCount ? PaneRects[static_cast<std::size_t>(pane)] : nullptr) {
        auto* h = new QCPItemStraightLine(Chart1);
        h->setClipAxisRect(rect);
        h->setClipToAxisRect(true);
        placeAcrossPane(h->point1, rect, 0.0, CursorPos[c].Y);
        placeAcrossPane(h->point2, rect, 1.0, CursorPos[c].Y);
        h->setPen(pen);
        h->setSelectable(false);
        h->setProperty(ValueProperty, CursorPos[c].Y);
        h->setProperty(HorizontalProperty, true);
        lines.push_back(h);
    }
}

// Cursor 0's position, pane, activity and the CursorMoved callback are saved and the callback
// cleared, so playback neither reports moves nor keeps its cursor afterwards. Zoom is disabled
// during play. Returns -1 without a player, otherwise the player's result.
int TDiaForm::PlayNoiseRange(double t0, double t1, const TNoisePlayer& player)
{
    if (!player)
        return -1;
    const TCursorPos savedPos = CursorPos[0];
    const bool savedActive = CursorActive[0];
    const int32_t savedPane = CursorPane[0];
    auto savedMoved = std::move(CursorMoved);
    CursorMoved = nullptr;
    const bool zoom = Setup.ZoomAllowed;
    SetZoomAllowed(false);
    const auto draw = [this](double x) {
        CursorPos[0].X = x;
        DrawCursor(0);
        UpdateToolVisibility();
        Chart1->replot();
    };
    CursorPos[0] = {t0, 0.0};
    // Pane -1 makes DrawCursor skip the horizontal line, so only vertical lines follow playback.
    CursorPane[0] = -1;
    CursorActive[0] = true;
    double cursor = t0;
    draw(cursor);
    // The player moves cursor through its reference and calls the lambda, which redraws at that
    // position.
    const int result = player(cursor, t0, t1, [&draw, &cursor] { draw(cursor); });
    CursorPos[0] = savedPos;
    CursorActive[0] = savedActive;
    CursorPane[0] = savedPane;
    if (savedActive)
        DrawCursor(0);
    else
        removeItems(Chart1, CursorLines[0]);
    CursorMoved = std::move(savedMoved);
    UpdateToolVisibility();
    Chart1->replot();
    // Zoom is not switched back on here: the timer is started with the earlier setting stored in
    // its "tag" property.
    ZoomEnableTimer->setProperty("tag", zoom ? 1 : 0);
    ZoomEnableTimer->start();
    return result;
}

// Here entry indexes Setup.Trace, not a pane. It returns false for an inactive cursor, an entry
// outside 0..TraceCount-1, or a missing trace.
bool TDiaForm::CursorValue(int cursor, int entry, double& y) const
{
    if (cursor < 0 || cursor > 1 || !CursorActive[static_cast<std::size_t>(cursor)] || entry < 0 ||
        entry >= Setup.TraceCount)
        return false;
    const TTraceData* t = Setup.Trace[static_cast<std::size_t>(entry)].Trace;
    return t != nullptr && InterpolateTrace(*t, y, CursorPos[static_cast<std::size_t>(cursor)].X);
}

// Items without ValueProperty, the bands, are skipped. Vertical lines are tested against the
// bottom range, and horizontal lines against the left-axis range of the pane they are clipped to.
void TDiaForm::UpdateToolVisibility()
{
    const TXRange x = BottomRange();
    auto apply = [x](QCPAbstractItem* item) {
        const QVariant v = item->property(ValueProperty);
        if (!v.isValid())
            return;
        const double value = v.toDouble();
        if (item->property(HorizontalProperty).toBool()) {
            const QCPRange y = item->clipAxisRect() != nullptr
                                   ? item->clipAxisRect()->axis(QCPAxis::atLeft)->range()
                                   : QCPRange();
            item->setVisible(CursorLineVisible(value, y.lower, y.upper));
        } else {
            item->setVisible(CursorLineVisible(value, x.Min, x.Max));
        }
    };
    // MaskItems is not listed, so mask bands stay visible whatever the range.
    for (auto* items : {&LineItems, &EditLineItems, &CursorLines[0], &CursorLines[1]})
        for (QCPAbstractItem* item : *items)
            apply(item);
}

} // namespace kel
