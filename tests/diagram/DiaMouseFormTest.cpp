// The diagram window driven with synthetic mouse and key events over two
// kelsynth files converted into cache files: the zoom rectangle and the
// ways back, panning held inside the data, the wheel, the mask editor's
// pop-up menu and edit lines, the cursor graph's cursors, and the legend and
// axis clicks of the measurement diagram in the running program.
#include "DiaFormFixture.h"

#include "support/ErrorCode.h"
#include "tddata/RawSamples.h"
#include "tddata/TdIniFile.h"
#include "tddiagram/DiaForm.h"
#include "tddiagram/DiaPrint.h"
#include "tdeval/Calc.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdwidgets/ConfigDiaForm.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

// Sends a mouse event through the chart's event filter, with the buttons
// held as a real mouse would report them.
void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, modifiers);
    QApplication::sendEvent(w, &e);
}

// Press, a few moves, release: a drag from a to b.
void Drag(QWidget* w, QPoint a, QPoint b, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Mouse(w, QEvent::MouseButtonPress, a, button, button, modifiers);
    for (int i = 1; i <= 4; ++i)
        Mouse(w, QEvent::MouseMove, a + (b - a) * i / 4, Qt::NoButton, button, modifiers);
    Mouse(w, QEvent::MouseButtonRelease, b, button, Qt::NoButton, modifiers);
}

void Click(QWidget* w, QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Mouse(w, QEvent::MouseButtonPress, p, button, button, modifiers);
    Mouse(w, QEvent::MouseButtonRelease, p, button, Qt::NoButton, modifiers);
}

class DiaMouseFormTest : public test::DiaFormFixture {
protected:
    void SetUp() override
    {
        DiaFormFixture::SetUp();
        // Two files of 5 s, one sample interval apart.
        ASSERT_NO_FATAL_FAILURE(LoadFiles(2, 5000));
        dm_->GetTimeRange(t0_, t1_);
    }

    // The unweighted signal chart of the whole block in a shown window.
    void ShowSignalChart(TDiaForm& form, uint8_t role, const TConfigData& config = defaultConfigData())
    {
        form.SetRole(role);
        form.CacheBuffer = rwBuf_.get();
        dm_->CurData.CurrentFile = 0;
        for (int row = 0; row < 3; ++row)
            ASSERT_EQ(dm_->FillChannelTrace(form, *rwBuf_, row, t0_, t1_, bkSignal, false, false,
                                            dm_->CurData.NormCode),
                      errOk);
        form.resize(1000, 700);
        ASSERT_EQ(form.ShowChart(0, false, config, false), 0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.Chart1->replot();
    }

    // The chart pixel of time x, at the given height (0 top, 1 bottom) of a
    // pane.
    static QPoint At(const TDiaForm& form, double x, double height = 0.5, int pane = 0)
    {
        const QCPAxisRect* rect = form.PaneRects[static_cast<std::size_t>(pane)];
        const QRect r = rect->rect();
        return {static_cast<int>(std::lround(rect->axis(QCPAxis::atBottom)->coordToPixel(x))),
                r.top() + static_cast<int>(height * r.height())};
    }
    // Seconds per pixel of the bottom axis.
    static double PerPixel(const TDiaForm& form)
    {
        const TXRange r = form.BottomRange();
        return (r.Max - r.Min) / form.PaneRects[0]->rect().width();
    }

    double t0_ = 0.0, t1_ = 0.0;
};

// A dragged rectangle shows its x span (in either direction), refilled once;
// each way back (tool-bar button, pop-up menu, Home) shows the whole block.
TEST_F(DiaMouseFormTest, RectangleZoomAndEveryWayBack)
{
    TDiaForm form(*dm_, nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowSignalChart(form, drMeasDiagram));
    EXPECT_TRUE(form.ToolButtonUndoZoom->isEnabled());

    enum Way { Button, Menu, HomeKey };
    for (const Way way : {Button, Menu, HomeKey}) {
        SCOPED_TRACE(int(way));
        const double tol = 2 * PerPixel(form);
        const int reloads = form.ReloadCount;
        Drag(form.Chart1, At(form, 6.0, 0.2), At(form, 2.0, 0.8), Qt::LeftButton);
        EXPECT_NEAR(form.BottomRange().Min, 2.0, tol);
        EXPECT_NEAR(form.BottomRange().Max, 6.0, tol);
        EXPECT_EQ(form.ReloadCount, reloads + 1);
        EXPECT_TRUE(form.Zoom.Zoomed);
        EXPECT_TRUE(form.Zoom.TimeZoom.On);
        // The curve holds the detail of the view, all its points inside.
        const auto& data = *form.Series[0]->data();
        ASSERT_GT(data.size(), 100);
        EXPECT_GE(data.constBegin()->key, form.BottomRange().Min - 0.002);
        EXPECT_LE((data.constEnd() - 1)->key, form.BottomRange().Max + 0.002);

        switch (way) {
        case Button:
            QTest::mouseClick(form.ToolButtonUndoZoom, Qt::LeftButton);
            break;
        case Menu: {
            // Released in place, the right button opens the menu; in the
            // measurement diagram it holds no mask actions.
            Click(form.Chart1, At(form, 4.0), Qt::RightButton);
            ASSERT_TRUE(form.PopupMenuChart->isVisible());
            EXPECT_FALSE(form.AcNewMask->isVisible());
            EXPECT_TRUE(form.AcUndoZoom->isVisible());
            ASSERT_TRUE(form.AcUndoZoom->isEnabled());
            form.AcUndoZoom->trigger();
            form.PopupMenuChart->close();
            break;
        }
        case HomeKey:
            QTest::keyClick(form.Chart1, Qt::Key_Home);
            break;
        }
        EXPECT_EQ(form.BottomRange(), (TXRange{t0_, t1_}));
        EXPECT_FALSE(form.Zoom.Zoomed);
    }

    // A click is no rectangle, and a chart kept from zooming draws none.
    const TXRange before = form.BottomRange();
    Click(form.Chart1, At(form, 3.0), Qt::LeftButton);
    EXPECT_EQ(form.BottomRange(), before);
    form.SetZoomAllowed(false);
    form.RedoChart();
    EXPECT_FALSE(form.ToolButtonUndoZoom->isEnabled());
    Drag(form.Chart1, At(form, 2.0), At(form, 6.0), Qt::LeftButton);
    EXPECT_EQ(form.BottomRange(), before);
}

// Panning with the right button keeps the view's width and stops at 0 and at
// the end of the data; the refill waits for the delay timer, and a burst of
// wheel steps refills once.
TEST_F(DiaMouseFormTest, PanningStopsAtTheDataAndRefillsOnceAtRest)
{
    TDiaForm form(*dm_, nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowSignalChart(form, drMeasDiagram));
    form.SetBottomRange({2.0, 4.0});
    form.Chart1Zoom();
    const double tol = 2 * PerPixel(form);

    struct Case {
        const char* name;
        double from, to;  // dragged between these times
        TXRange want;
    } cases[] = {
        {"to the right: earlier times, stops at 0", 2.5, 3.9, {0.0, 2.0}},
        {"to the left: later times, stops at the end", 3.9, 2.1, {t1_ - 2.0, t1_}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int reloads = form.ReloadCount;
        // Several drags: each moves the view by at most its width.
        for (int i = 0; i < 8; ++i)
            Drag(form.Chart1, At(form, form.BottomRange().Min + (c.from - 2.0)),
                 At(form, form.BottomRange().Min + (c.to - 2.0)), Qt::RightButton);
        EXPECT_NEAR(form.BottomRange().Min, c.want.Min, tol);
        EXPECT_NEAR(form.BottomRange().Max, c.want.Max, tol);
        EXPECT_FALSE(form.PopupMenuChart->isVisible()); // a drag opens no menu
        EXPECT_EQ(form.ReloadCount, reloads);
        ASSERT_TRUE(form.UpdateDelayTimer->isActive());
        form.UpdateDelayTimer->stop();
        form.UpdateDelayTimerTimer();
        EXPECT_EQ(form.ReloadCount, reloads + 1);
        EXPECT_EQ(form.Zoom.TimeZoom.Min, form.BottomRange().Min);
    }

    // Twenty wheel steps out from a narrow view: one refill once the wheel
    // rests, and the view never passes the data.
    form.SetBottomRange({5.0, 5.5});
    form.Chart1Zoom();
    const int reloads = form.ReloadCount;
    for (int i = 0; i < 20; ++i) {
        const QPoint p = At(form, 5.2);
        QWheelEvent wheel(QPointF(p), QPointF(form.Chart1->mapToGlobal(p)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form.Chart1, &wheel);
        EXPECT_GE(form.BottomRange().Min, t0_);
        EXPECT_LE(form.BottomRange().Max, t1_);
    }
    EXPECT_EQ(form.ReloadCount, reloads);
    EXPECT_GT(form.BottomRange().Max - form.BottomRange().Min, 0.5);
    ASSERT_TRUE(form.UpdateDelayTimer->isActive());
    form.UpdateDelayTimer->stop();
    form.UpdateDelayTimerTimer();
    EXPECT_EQ(form.ReloadCount, reloads + 1);
}

// The mask editor: "Neue Maske" from the pop-up menu, its edit lines dragged
// and held inside the mask's file, "Maske ändern" by double click,
// "Maske löschen", then "Übernehmen".
TEST_F(DiaMouseFormTest, MaskEditorMenuAndEditLines)
{
    TMultiFileDataStru& s = dm_->CurData;
    s.Files[0].MaskOn = true;
    s.Files[0].MaskCount = 1;
    s.Files[0].MaskIntervals[0] = {1.0, 2.0};
    TDiaForm form(*dm_, nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowSignalChart(form, drMaskEditor));
    form.BeginMaskEdit(s);
    EXPECT_TRUE(form.ButtonPanel->isVisible());
    EXPECT_FALSE(form.ApplyButton->isEnabled());
    // The second file's start line and the gap before it in every pane.
    const double start1 = s.Files[1].StartSec, end1 = s.Files[1].EndSec;
    ASSERT_GT(start1, s.Files[0].EndSec);
    EXPECT_EQ(form.LineItems.size(), static_cast<std::size_t>(2 * form.Setup.PaneCount));

    // A right click on free ground in the second file: a new mask of 1/20
    // of the view there, in edit.
    Click(form.Chart1, At(form, 7.0), Qt::RightButton);
    ASSERT_TRUE(form.PopupMenuChart->isVisible());
    EXPECT_TRUE(form.AcNewMask->isEnabled());
    EXPECT_FALSE(form.AcEditMask->isEnabled());
    EXPECT_FALSE(form.AcDeleteMask->isEnabled());
    form.AcNewMask->trigger();
    form.PopupMenuChart->close();
    const TFileMasks& f1 = form.Masks.Files[1];
    ASSERT_EQ(f1.Count, 1);
    const double width = (t1_ - t0_) / 20.0;
    EXPECT_NEAR(f1.Range[0].Start, 7.0, 2 * PerPixel(form));
    EXPECT_NEAR(f1.Range[0].End - f1.Range[0].Start, width, 1e-9);
    EXPECT_TRUE(form.Masks.Editing);
    EXPECT_EQ(form.Masks.EditFile, 1);
    EXPECT_TRUE(form.ApplyButton->isEnabled());
    EXPECT_EQ(form.EditLineItems.size(), static_cast<std::size_t>(2 * form.Setup.PaneCount));
    // Straight lines across the mask on every curve.
    for (int i = 0; i < form.Setup.TraceCount; ++i)
        EXPECT_TRUE(form.ReplaceSeries[static_cast<std::size_t>(i)]->visible()) << i;

    // The end line dragged past the end of the data stops at the file's
    // end; the start line dragged into the first file stops at the second
    // file's start.
    Drag(form.Chart1, At(form, f1.Range[0].End), QPoint(form.PaneRects[0]->rect().right() + 40, At(form, 0).y()),
         Qt::LeftButton);
    EXPECT_DOUBLE_EQ(f1.Range[0].End, end1);
    Drag(form.Chart1, At(form, f1.Range[0].Start), At(form, 3.0), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(f1.Range[0].Start, start1);
    EXPECT_EQ(form.BottomRange(), (TXRange{t0_, t1_})); // dragging a line is no zoom
    // The band shows the moved mask.
    bool banded = false;
    for (QCPAbstractItem* item : form.MaskItems)
        if (auto* band = dynamic_cast<QCPItemRect*>(item))
            banded = banded || (band->topLeft->coords().x() == start1 && band->bottomRight->coords().x() == end1);
    EXPECT_TRUE(banded);

    // A double click on the first file's mask edits that one; the menu on
    // it offers to change and delete it.
    QTest::mouseDClick(form.Chart1, Qt::LeftButton, Qt::NoModifier, At(form, 1.5));
    EXPECT_EQ(form.Masks.EditFile, 0);
    EXPECT_EQ(form.Masks.EditIndex, 0);
    EXPECT_EQ(form.EditLineX, (std::array<double, 2>{1.0 + s.Files[0].StartSec, 2.0 + s.Files[0].StartSec}));
    Click(form.Chart1, At(form, 1.5), Qt::RightButton);
    EXPECT_FALSE(form.AcNewMask->isEnabled());
    EXPECT_TRUE(form.AcEditMask->isEnabled());
    ASSERT_TRUE(form.AcDeleteMask->isEnabled());
    form.AcDeleteMask->trigger();
    form.PopupMenuChart->close();
    EXPECT_EQ(form.Masks.Files[0].Count, 0);
    EXPECT_TRUE(form.Masks.Files[0].Changed);
    EXPECT_FALSE(form.Masks.Editing);
    EXPECT_TRUE(form.EditLineItems.empty());

    // A mask narrower than 0.5 % of the view keeps two edge lines.
    const std::size_t lines = form.LineItems.size();
    int32_t file = -1, index = -1;
    ASSERT_TRUE(form.AddMask(file, 3.0, 3.01, index));
    EXPECT_EQ(form.LineItems.size(), lines + 2 * static_cast<std::size_t>(form.Setup.PaneCount));

    int result = 0;
    form.MaskEditFinished = [&result](int r) { result = r; };
    QTest::mouseClick(form.ApplyButton, Qt::LeftButton);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(form.ModalResult, 1);
    EXPECT_FALSE(form.isVisible());
}

// Shift+left and Shift+right place the two cursors of the cursor graph
// where they are clicked; their readouts follow, and the value of a pane
// holding two channels is read from each channel's own curve.
TEST_F(DiaMouseFormTest, ShiftClicksPlaceCursorsAndReadOut)
{
    // The block's masks are drawn in the cursor graph too.
    dm_->CurData.Files[0].MaskOn = true;
    dm_->CurData.Files[0].MaskCount = 1;
    dm_->CurData.Files[0].MaskIntervals[0] = {3.0, 3.5};
    TConfigData config = defaultConfigData();
    // Rows 0 and 1 share the first pane.
    const uint8_t c0 = dm_->CurData.Files[0].ChanInfo[0].Direction;
    const uint8_t c1 = dm_->CurData.Files[0].ChanInfo[1].Direction;
    config.Channel[c1].Pane = config.Channel[c0].Pane;
    TDiaForm form(*dm_, nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowSignalChart(form, drCursorGraph, config));
    ASSERT_EQ(form.Setup.Trace[0].Pane, form.Setup.Trace[1].Pane);
    EXPECT_EQ(form.MaskItems.size(), static_cast<std::size_t>(form.Setup.PaneCount));
    std::vector<std::tuple<int, double, double>> reported;
    form.CursorMoved = [&reported](int c, double x, double y) { reported.emplace_back(c, x, y); };

    const double tol = 2 * PerPixel(form);
    Click(form.Chart1, At(form, 2.0, 0.25), Qt::LeftButton, Qt::ShiftModifier);
    Click(form.Chart1, At(form, 7.5, 0.75, 1), Qt::RightButton, Qt::ShiftModifier);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(std::get<0>(reported[0]), 0);
    EXPECT_NEAR(std::get<1>(reported[0]), 2.0, tol);
    EXPECT_EQ(std::get<0>(reported[1]), 1);
    EXPECT_NEAR(std::get<1>(reported[1]), 7.5, tol);
    // y in the units of the clicked pane: a quarter from its top.
    const QCPRange y0 = form.PaneRects[0]->axis(QCPAxis::atLeft)->range();
    EXPECT_NEAR(std::get<2>(reported[0]), y0.upper - 0.25 * y0.size(), 0.02 * y0.size());
    EXPECT_EQ(form.CursorPane[1], 1);
    EXPECT_TRUE(form.CursorData.DeltaX.Valid);
    EXPECT_NEAR(form.CursorData.DeltaX.Value, 5.5, 2 * tol);
    EXPECT_FALSE(form.PopupMenuChart->isVisible());
    EXPECT_EQ(form.BottomRange(), (TXRange{t0_, t1_})); // no zoom
    // A vertical line per pane and a horizontal one in the cursor's pane.
    EXPECT_EQ(form.CursorLines[0].size(), static_cast<std::size_t>(form.Setup.PaneCount + 1));

    // Each entry reads its own curve: the straight line between the trace
    // points around the cursor.
    for (int entry : {0, 1}) {
        SCOPED_TRACE(entry);
        const TTraceData& t = *form.Setup.Trace[static_cast<std::size_t>(entry)].Trace;
        const double x = form.CursorPos[0].X;
        int l = 0;
        while (l + 2 < t.Count && t.X[static_cast<std::size_t>(l + 1)] <= x)
            ++l;
        const auto L = static_cast<std::size_t>(l);
        const double want = t.Y[L] + (x - t.X[L]) * (t.Y[L + 1] - t.Y[L]) / (t.X[L + 1] - t.X[L]);
        double y = 0.0;
        ASSERT_TRUE(form.CursorValue(0, entry, y));
        EXPECT_NEAR(y, want, 1e-9 * (1.0 + std::abs(want)));
    }

    // Without Shift the left button zooms: cursor 2 leaves the view, its
    // vertical lines are no longer drawn, cursor 1's are; a set-up keeps
    // both.
    Drag(form.Chart1, At(form, 1.0), At(form, 4.0), Qt::LeftButton);
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_TRUE(form.CursorLines[0].front()->visible());
    EXPECT_FALSE(form.CursorLines[1].front()->visible());
    EXPECT_TRUE(form.CursorActive[1]);
}

// A channel made visible while the chart is zoomed shows the zoomed range
// like the others (its trace is refilled first), and the view stays.
TEST_F(DiaMouseFormTest, ChannelShownAfterAZoomShowsTheZoomedRange)
{
    TConfigData config = defaultConfigData();
    const uint8_t hidden = dm_->CurData.Files[0].ChanInfo[1].Direction;
    config.Channel[hidden].Visible = 0;
    TDiaForm form(*dm_, nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowSignalChart(form, drCursorGraph, config));
    form.SetupChannelCheckBoxes();
    form.ChanCheckBox[hidden]->click(); // off in the window's copy
    ASSERT_EQ(form.Setup.TraceCount, 2);
    form.SetBottomRange({2.0, 4.0});
    form.Chart1Zoom();
    form.ChanCheckBox[hidden]->click();
    ASSERT_EQ(form.Setup.TraceCount, 3);
    EXPECT_EQ(form.BottomRange(), (TXRange{2.0, 4.0}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TTraceData& t = *form.Setup.Trace[static_cast<std::size_t>(i)].Trace;
        EXPECT_EQ(t.XMin, 2.0);
        EXPECT_EQ(t.XMax, 4.0);
        const auto& data = *form.Series[static_cast<std::size_t>(i)]->data();
        EXPECT_GE(data.constBegin()->key, 2.0 - 0.002);
        EXPECT_LE((data.constEnd() - 1)->key, 4.0 + 0.002);
    }
}

// In the running program: a click on the legend opens the configuration
// dialog with editable channels, one on a value axis opens it through the
// main window's command; zooming keeps the window's size and no chart
// objects pile up; a hidden chart is neither blank nor printed.
TEST_F(DiaMouseFormTest, LegendAndAxisClicksOpenTheConfigurationInTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(StartProgramWithSignalChart(t0_, t1_));
    TDiaForm& dia = *DiaForm;
    const TLangTable& texts = programTexts_;

    struct Case {
        const char* name;
        std::function<QPoint()> where;
    } cases[] = {
        {"legend", [&] { return dia.Chart1->legend->outerRect().center(); }},
        {"value axis", [&] {
             const QRect r = dia.PaneRects[0]->rect();
             return QPoint((dia.PaneRects[0]->outerRect().left() + r.left()) / 2, r.center().y());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool shown = false, editable = false;
        QTimer::singleShot(100, [&] {
            shown = ConfigDiaForm->isVisible();
            editable = ConfigDiaForm->ButtonSelectAll->isEnabled();
            ConfigDiaForm->ButtonQuit->click();
        });
        Click(dia.Chart1, c.where(), Qt::LeftButton);
        QTest::qWait(300);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(editable);
        EXPECT_FALSE(ConfigDiaForm->isVisible());
    }

    // The user made the window smaller; zooming and undoing it leave it so,
    // and every set-up takes away what the one before drew.
    auto* sub = qobject_cast<QMdiSubWindow*>(dia.parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    sub->showNormal();
    dia.SetCursor(0, 1.0, 0.0);
    dia.Chart1Zoom();
    const int items = dia.Chart1->itemCount();
    const int plottables = dia.Chart1->plottableCount();
    const auto children = dia.Chart1->children().size();
    for (int i = 0; i < 5; ++i) {
        dia.SetBottomRange({1.0 + i, 3.0 + i});
        dia.Chart1Zoom();
        dia.Chart1UndoZoom();
    }
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_EQ(dia.Chart1->itemCount(), items);
    EXPECT_EQ(dia.Chart1->plottableCount(), plottables);
    EXPECT_EQ(dia.Chart1->children().size(), children);

    // A chart that cannot be set up (no weighted traces) says so; after a
    // reset the old chart is not printed.
    EXPECT_EQ(dia.ShowChart(1, true, ConfigForm->ConfigData, false), -1);
    EXPECT_TRUE(dia.NoChartLabel->isVisible());
    EXPECT_EQ(dia.NoChartLabel->text().toStdString(), texts.text(447));
    ASSERT_EQ(dia.ShowChart(0, false, ConfigForm->ConfigData, false), 0);
    EXPECT_FALSE(dia.NoChartLabel->isVisible());
    dia.ResetDiagram();
    bool previewed = false;
    PrintForm->RunDialog = [&previewed](TChartPreviewMod&) { previewed = true; };
    EXPECT_EQ(PrintForm->PrintChart(dia), -1);
    EXPECT_FALSE(previewed);
}

} // namespace
} // namespace kel
