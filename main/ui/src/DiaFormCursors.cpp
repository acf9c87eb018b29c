// Masks and cursors on the diagram's chart: the decisions are in
// tdview/DiaMasks.h, this file only draws them.
#include "tddiagram/DiaForm.h"

#include <qcustomplot.h>

namespace kel {

namespace {

// An item spanning [x0, x1] in axis units over the whole height of a pane.
void placeOnPane(QCPItemPosition* p, QCPAxisRect* rect, double x, double yRatio)
{
    // The pane's own bottom and left axes are used, so x maps through that pane's bottom axis,
    // while y, a ratio, runs from 0.0 at the pane's top to 1.0 at its bottom.
    p->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    p->setAxisRect(rect);
    p->setTypeX(QCPItemPosition::ptPlotCoords);
    p->setTypeY(QCPItemPosition::ptAxisRectRatio);
    p->setCoords(x, yRatio);
}

// removeItem deletes each item, so the vector is cleared to leave no dangling pointers behind.
void removeItems(QCustomPlot* chart, std::vector<QCPAbstractItem*>& items)
{
    for (QCPAbstractItem* it : items)
        chart->removeItem(it);
    items.clear();
}

} // namespace

void TDiaForm::TakeOverMasks(const TMultiFileDataStru& block) { kel::TakeOverMasks(Masks, block); }

void TDiaForm::RemoveMaskTools() { removeItems(Chart1, MaskItems); }

// Old bands go first so that repeated calls do not stack them. Then, for each pane and each
// switched-on file, one hatched band is drawn per mask interval, capped at MaxMaskIntervals, and
// the chart is replotted once at the end.
void TDiaForm::ShowMaskTools()
{
    RemoveMaskTools();
    const QColor darkRed(0x80, 0, 0);
    for (QCPAxisRect* rect : PaneRects) {
        if (rect == nullptr)
            continue;
        // FileCount is capped at the size of Files, so a count larger than the vector never
        // indexes past its end.
        const int32_t files = std::min<int32_t>(Masks.FileCount, static_cast<int32_t>(Masks.Files.size()));
        for (int32_t f = 0; f < files; ++f) {
            const TFileMasks& fm = Masks.Files[f];
            if (!fm.On)
                continue;
            for (int32_t i = 0; i < std::min(fm.Count, MaxMaskIntervals); ++i) {
                auto* band = new QCPItemRect(Chart1);
                band->setLayer(QStringLiteral("grid")); // behind the curves
                band->setClipAxisRect(rect);
                band->setClipToAxisRect(true);
                placeOnPane(band->topLeft, rect, fm.Range[i].Start, 0.0);
                placeOnPane(band->bottomRight, rect, fm.Range[i].End, 1.0);
                band->setPen(QPen(darkRed));
                band->setBrush(QBrush(darkRed, Qt::DiagCrossPattern));
                MaskItems.push_back(band);
            }
        }
    }
    Chart1->replot();
}

// Only cursors 0 and 1 exist; any other number is ignored. The cursor's old lines are removed and
// one vertical line is drawn per pane at x; y is stored but not drawn.
void TDiaForm::SetCursor(int cursor, double x, double y)
{
    if (cursor < 0 || cursor > 1)
        return;
    CursorPos[cursor] = {x, y};
    CursorActive[cursor] = true;
    auto& lines = CursorLines[cursor];
    removeItems(Chart1, lines);
    // Cursor 0 is red, cursor 1 blue.
    const QColor colour = cursor == 0 ? QColor(0xFF, 0, 0) : QColor(0, 0, 0xFF);
    for (QCPAxisRect* rect : PaneRects) {
        if (rect == nullptr)
            continue;
        auto* line = new QCPItemStraightLine(Chart1);
        line->setClipAxisRect(rect);
        line->setClipToAxisRect(true);
        placeOnPane(line->point1, rect, x, 0.0);
        placeOnPane(line->point2, rect, x, 1.0);
        line->setPen(QPen(colour, 3));
        lines.push_back(line);
    }
    Chart1->replot();
}

// Copies the pane graph's points into a TTraceData and interpolates at the cursor's x. It returns
// false for an inactive cursor, a pane outside 0..DiaPaneCount-1, or a pane without a graph.
bool TDiaForm::CursorValue(int cursor, int pane, double& y) const
{
    if (cursor < 0 || cursor > 1 || !CursorActive[cursor] || pane < 0 || pane >= DiaPaneCount)
        return false;
    const QCPGraph* g = Series[static_cast<std::size_t>(pane)];
    if (g == nullptr)
        return false;
    TTraceData t;
    for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) {
        t.X.push_back(it->key);
        t.Y.push_back(it->value);
    }
    t.Count = static_cast<int32_t>(t.X.size());
    // A graph without points gives a trace marked invalid, left to InterpolateTrace to reject.
    t.Valid = t.Count > 0;
    return InterpolateTrace(t, y, CursorPos[cursor].X);
}

} // namespace kel
