// The mouse on the diagram's chart: the left button draws the zoom
// rectangle (or drags a mask's edit line, or with Shift places cursor 1 in
// the cursor graph), the right button pans and, released in place, opens
// the pop-up menu; clicks on the legend and on a value axis open the
// diagram configuration. What each gesture means is decided by
// tdview/DiaMouse.h; the set-up's tools (step 23) are drawn from here too.
#include "tddiagram/DiaForm.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace kel {

namespace {

// A press and release closer than this (pixels) count as a click.
constexpr int ClickSlack = 3;
// How near (pixels) an edit line must be to be grabbed.
constexpr int LineGrab = 4;

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

void TDiaForm::CreateMouseControls()
{
    Chart1->selectionRect()->setPen(QPen(Qt::magenta));
    Chart1->selectionRect()->setBrush(Qt::NoBrush);
    connect(Chart1->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& rect, QMouseEvent*) { RectZoomAccepted(rect); });

    PopupMenuChart = new QMenu(this);
    PopupMenuChart->setObjectName(QStringLiteral("PopupMenuChart"));
    AcNewMask = PopupMenuChart->addAction(Q(texts_.text(164)), this, &TDiaForm::AcNewMaskExecute);
    AcNewMask->setObjectName(QStringLiteral("AcNewMask"));
    AcEditMask = PopupMenuChart->addAction(Q(texts_.text(165)), this, &TDiaForm::AcEditMaskExecute);
    AcEditMask->setObjectName(QStringLiteral("AcEditMask"));
    AcDeleteMask = PopupMenuChart->addAction(Q(texts_.text(166)), this, &TDiaForm::AcDeleteMaskExecute);
    AcDeleteMask->setObjectName(QStringLiteral("AcDeleteMask"));
    PopupMenuChart->addSeparator();
    AcUndoZoom = PopupMenuChart->addAction(Q(texts_.text(442)), this, &TDiaForm::Chart1UndoZoom);
    AcUndoZoom->setObjectName(QStringLiteral("AcUndoZoom"));

    ToolBar->addSeparator();
    ToolButtonUndoZoom = new QToolButton(ToolBar);
    ToolButtonUndoZoom->setObjectName(QStringLiteral("ToolButtonUndoZoom"));
    ToolButtonUndoZoom->setText(Q(texts_.text(442)));
    ToolButtonUndoZoom->setEnabled(false);
    ToolBar->addWidget(ToolButtonUndoZoom);
    connect(ToolButtonUndoZoom, &QToolButton::clicked, this, &TDiaForm::Chart1UndoZoom);

    connect(ApplyButton, &QPushButton::clicked, this, &TDiaForm::ButtonOkClick);
    connect(CancelButton, &QPushButton::clicked, this, &TDiaForm::ButtonQuitClick);
    ApplyButton->setEnabled(false);
}

void TDiaForm::ClearChartTools()
{
    // The set-up rebuilds the panes: every item drawn on the old ones goes
    // (the chart would keep them, bound to axes that no longer exist).
    Chart1->clearItems();
    MaskItems.clear();
    LineItems.clear();
    EditLineItems.clear();
    CursorLines[0].clear();
    CursorLines[1].clear();
    // The curves, these included, go with the chart's plottables.
    ReplaceSeries.fill(nullptr);
}

void TDiaForm::ShowChartTools()
{
    UpdateReplaceSeries();
    if (IsDiaTimeKind(Setup.Kind))
        ShowMaskTools();
    if (Setup.Role != drCursorGraph)
        CursorActive = {false, false};
    // A chart of other values (another kind, another scale) may leave a
    // cursor's line outside its pane: it comes inside, and its readout
    // follows, rather than naming a line that is not drawn.
    std::array<bool, 2> moved{};
    for (int c = 0; c < 2; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (!CursorActive[i])
            continue;
        const TXRange range = LeftRange(CursorPane[i]);
        const double y = CursorValueInside(c, CursorPos[i].Y, range.Min, range.Max);
        moved[i] = y != CursorPos[i].Y;
        CursorPos[i].Y = y;
        DrawCursor(c);
    }
    UpdateToolVisibility();
    UpdateTrackBars();
    const bool zoom = Chart1->selectionRectMode() != QCP::srmNone;
    ToolButtonUndoZoom->setEnabled(zoom && IsDiaReloadKind(Setup.Kind));
    ToolButtonUndoZoom->setToolTip(ToolButtonUndoZoom->isEnabled() ? Q(texts_.text(442)) : QString());
    Chart1->replot();
    for (int c = 0; c < 2; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (!moved[i])
            continue;
        SetCursorReadout(CursorData, c, CursorPos[i].X, CursorPos[i].Y, dataModul_.DecimalSeparator);
        if (CursorMoved)
            CursorMoved(c, CursorPos[i].X, CursorPos[i].Y);
    }
}

int32_t TDiaForm::PaneAt(const QPoint& pos) const
{
    for (int32_t i = 0; i < DiaPaneCount; ++i) {
        const QCPAxisRect* rect = PaneRects[static_cast<std::size_t>(i)];
        if (rect != nullptr && rect->rect().contains(pos))
            return i;
    }
    return -1;
}

int TDiaForm::EditLineAt(const QPoint& pos) const
{
    if (Setup.Role != drMaskEditor || !Masks.Editing || PaneRects[0] == nullptr)
        return -1;
    const QCPAxis* bottom = PaneRects[0]->axis(QCPAxis::atBottom);
    for (int line = 1; line >= 0; --line)
        if (std::abs(bottom->coordToPixel(EditLineX[static_cast<std::size_t>(line)]) - pos.x()) <= LineGrab)
            return line;
    return -1;
}

bool TDiaForm::ChartMouseEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint pos = me->pos();

    if (type == QEvent::MouseButtonDblClick) {
        LastMousePos = pos;
        if (me->button() == Qt::LeftButton)
            Chart1DblClick();
        // The release that follows is no click of its own.
        mouseAction_ = TDiaMouseAction::None;
        mouseMoved_ = true;
        return true;
    }

    if (type == QEvent::MouseButtonPress) {
        LastMousePos = pos;
        pressPos_ = pos;
        mouseMoved_ = false;
        const int32_t pane = PaneAt(pos);
        TDiaMousePress p;
        p.Role = Setup.Role;
        p.Button = me->button() == Qt::LeftButton    ? TDiaMouseButton::Left
                   : me->button() == Qt::RightButton ? TDiaMouseButton::Right
                                                     : TDiaMouseButton::Other;
        p.Shift = me->modifiers().testFlag(Qt::ShiftModifier);
        p.Alt = me->modifiers().testFlag(Qt::AltModifier);
        p.InPlot = pane >= 0;
        p.OnEditLine = EditLineAt(pos) >= 0;
        p.ZoomAllowed = Chart1->selectionRectMode() != QCP::srmNone;
        mouseAction_ = DiaMouseDown(p);
        switch (mouseAction_) {
        case TDiaMouseAction::PlaceCursor1:
        case TDiaMouseAction::PlaceCursor2: {
            QCPAxisRect* rect = PaneRects[static_cast<std::size_t>(pane)];
            SetCursor(mouseAction_ == TDiaMouseAction::PlaceCursor1 ? 0 : 1,
                      rect->axis(QCPAxis::atBottom)->pixelToCoord(pos.x()),
                      rect->axis(QCPAxis::atLeft)->pixelToCoord(pos.y()), pane);
            return true;
        }
        case TDiaMouseAction::DragEditLine:
            dragLine_ = EditLineAt(pos);
            return true;
        case TDiaMouseAction::Pan: {
            const TXRange r = BottomRange();
            panStartMin_ = r.Min;
            panStartMax_ = r.Max;
            return true;
        }
        case TDiaMouseAction::RectZoom:
            return false; // the chart draws its selection rectangle
        default:
            return true;
        }
    }

    if (type == QEvent::MouseMove) {
        LastMousePos = pos;
        if (me->buttons() == Qt::NoButton)
            return false;
        if ((pos - pressPos_).manhattanLength() > ClickSlack)
            mouseMoved_ = true;
        switch (mouseAction_) {
        case TDiaMouseAction::Pan:
            if (mouseMoved_ && Chart1->selectionRectMode() != QCP::srmNone)
                PanTo(pos);
            return true;
        case TDiaMouseAction::DragEditLine:
            if (PaneRects[0] != nullptr)
                MaskLineDragged(dragLine_, PaneRects[0]->axis(QCPAxis::atBottom)->pixelToCoord(pos.x()));
            return true;
        case TDiaMouseAction::RectZoom:
            return false;
        default:
            return true;
        }
    }

    // Release.
    const TDiaMouseAction action = mouseAction_;
    const bool click = !mouseMoved_;
    if (action != TDiaMouseAction::RectZoom)
        mouseAction_ = TDiaMouseAction::None;
    if (action == TDiaMouseAction::Pan) {
        if (click) {
            PopupMenuChartPopup();
            PopupMenuChart->popup(Chart1->mapToGlobal(pos));
        }
        return true;
    }
    if (action == TDiaMouseAction::DragEditLine) {
        dragLine_ = -1;
        return true;
    }
    if (click && me->button() == Qt::LeftButton && action != TDiaMouseAction::PlaceCursor1) {
        // The dialogs open once the chart has finished with the click.
        if (Chart1->legend->visible() && Chart1->legend->outerRect().contains(pos)) {
            QTimer::singleShot(0, this, &TDiaForm::Chart1ClickLegend);
        } else {
            for (int32_t i = 0; i < Setup.PaneCount && i < DiaPaneCount; ++i) {
                const QCPAxisRect* rect = PaneRects[static_cast<std::size_t>(i)];
                if (rect == nullptr)
                    continue;
                // The value axis: the margin left of the pane's plot area.
                const QRect r = rect->rect();
                if (pos.x() < r.left() && pos.x() >= rect->outerRect().left() && pos.y() >= r.top() &&
                    pos.y() <= r.bottom()) {
                    QTimer::singleShot(0, this, [this, i] {
                        if (QCPAxisRect* pane = PaneRects[static_cast<std::size_t>(i)])
                            Chart1ClickAxis(pane->axis(QCPAxis::atLeft));
                    });
                    break;
                }
            }
        }
    }
    return action != TDiaMouseAction::RectZoom;
}

void TDiaForm::PanTo(const QPoint& pos)
{
    QCPAxisRect* rect = PaneRects[0];
    if (rect == nullptr)
        return;
    QCPAxis* bottom = rect->axis(QCPAxis::atBottom);
    // Measured against the range the drag started with.
    SetBottomRange({panStartMin_, panStartMax_});
    const double from = bottom->pixelToCoord(pressPos_.x());
    const double to = bottom->pixelToCoord(pos.x());
    TXRange range{panStartMin_, panStartMax_};
    if (bottom->scaleType() == QCPAxis::stLogarithmic) {
        if (to > 0.0 && from > 0.0)
            range = {panStartMin_ * from / to, panStartMax_ * from / to};
    } else {
        range = {panStartMin_ + (from - to), panStartMax_ + (from - to)};
    }
    widthBeforeScroll_ = panStartMax_ - panStartMin_;
    SetBottomRange(range);
    Chart1Scroll();
    Chart1->replot();
}

void TDiaForm::RectZoomAccepted(const QRect& dragged)
{
    if (mouseAction_ != TDiaMouseAction::RectZoom || PaneRects[0] == nullptr)
        return;
    mouseAction_ = TDiaMouseAction::None;
    // Dragged leftwards or upwards the rectangle comes with a negative size.
    const QRect rect = dragged.normalized();
    if (rect.width() <= ClickSlack)
        return;
    const QCPAxis* bottom = PaneRects[0]->axis(QCPAxis::atBottom);
    TXRange range;
    if (!DiaRectZoomRange(Setup.Kind, bottom->pixelToCoord(rect.left()), bottom->pixelToCoord(rect.right()),
                          FullRange(), range))
        return;
    SetBottomRange(range);
    Chart1Zoom();
}

void TDiaForm::PopupMenuChartPopup()
{
    int32_t file = -1, index = -1;
    bool hit = false;
    if (IsDiaTimeKind(Setup.Kind) && PaneRects[0] != nullptr)
        hit = FindMaskAt(Masks, file, index,
                         PaneRects[0]->axis(QCPAxis::atBottom)->pixelToCoord(LastMousePos.x()));
    Masks.HitFile = file;
    Masks.HitIndex = index;
    const TDiaPopupState s =
        DiaPopupState(Setup.Role, Setup.Kind, Chart1->selectionRectMode() != QCP::srmNone, hit);
    AcNewMask->setVisible(s.MaskActionsVisible);
    AcEditMask->setVisible(s.MaskActionsVisible);
    AcDeleteMask->setVisible(s.MaskActionsVisible);
    AcNewMask->setEnabled(s.NewMaskEnabled);
    AcEditMask->setEnabled(s.EditMaskEnabled);
    AcDeleteMask->setEnabled(s.DeleteMaskEnabled);
    AcUndoZoom->setVisible(s.UndoZoomVisible);
    AcUndoZoom->setEnabled(s.UndoZoomEnabled);
}

void TDiaForm::AcNewMaskExecute()
{
    if (PaneRects[0] == nullptr) {
        QApplication::beep();
        return;
    }
    const TXRange shown = BottomRange();
    const double x = PaneRects[0]->axis(QCPAxis::atBottom)->pixelToCoord(LastMousePos.x());
    const TMaskRange span = NewMaskSpan(x, shown.Min, shown.Max);
    int32_t file = -1, index = -1;
    if (!AddMask(file, span.Start, span.End, index)) {
        QApplication::beep();
        return;
    }
    StartEditMask(file, index);
}

void TDiaForm::AcEditMaskExecute()
{
    StartEditMask(Masks.HitFile, Masks.HitIndex);
    UpdateToolVisibility();
}

void TDiaForm::AcDeleteMaskExecute()
{
    DeleteMask(Masks.HitFile, Masks.HitIndex);
}

void TDiaForm::Chart1DblClick()
{
    // Role 1: a double click on the noise pane plays the visible range
    // (PlayNoise stays null until the noise player exists).
    if (Setup.Role == drMeasDiagram) {
        const int32_t pane = Setup.NoisePane;
        if (!PlayNoise || pane < 0 || pane >= DiaPaneCount || PaneRects[static_cast<std::size_t>(pane)] == nullptr)
            return;
        QCPAxisRect* rect = PaneRects[static_cast<std::size_t>(pane)];
        if (!rect->rect().contains(LastMousePos))
            return;
        const QCPRange visible = rect->axis(QCPAxis::atBottom)->range();
        PlayNoise(visible.lower, visible.upper);
        return;
    }
    // Role 0: a double click on a mask edits it.
    if (Setup.Role != drMaskEditor || !IsDiaTimeKind(Setup.Kind) || PaneRects[0] == nullptr)
        return;
    int32_t file = -1, index = -1;
    if (FindMaskAt(Masks, file, index, PaneRects[0]->axis(QCPAxis::atBottom)->pixelToCoord(LastMousePos.x())))
        StartEditMask(file, index);
}

void TDiaForm::Chart1ClickLegend()
{
    if (!ExecuteConfigDialog)
        return;
    // Only the measurement diagram lets the dialog change its channels.
    if (ExecuteConfigDialog(Setup.Role == drMeasDiagram) == 1 && RefreshDiagrams)
        RefreshDiagrams();
}

void TDiaForm::Chart1ClickAxis(QCPAxis* axis)
{
    if (axis == nullptr || axis->axisType() != QCPAxis::atLeft || !ConfigCommand)
        return;
    ConfigCommand();
}

} // namespace kel
