// Zooming and panning the diagram window over a kelsynth file converted into
// cache files: every new x range refills the curves from the caches.
#include "DiaFormFixture.h"

#include "support/ErrorCode.h"
#include "tddata/RawSamples.h"
#include "tddata/TdIniFile.h"
#include "tddiagram/DiaForm.h"
#include "tdeval/Calc.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

namespace kel {
namespace {

class DiaZoomFormTest : public test::DiaFormFixture {
protected:
    void SetUp() override
    {
        DiaFormFixture::SetUp();
        // 5 s at 1000 Hz: a view of 2.5 s holds 2500 samples, more than a
        // curve's 1200 display points.
        LoadFiles(1, 5000);
    }

    // The curve of the first entry: points, how many lie in [a, b], and
    // whether all do.
    struct TCurve {
        int Count = 0;
        int Inside = 0;
    };
    static TCurve CurveIn(const TDiaForm& form, double a, double b)
    {
        TCurve c;
        for (auto it = form.Series[0]->data()->constBegin(); it != form.Series[0]->data()->constEnd(); ++it) {
            ++c.Count;
            if (it->key >= a && it->key <= b)
                ++c.Inside;
        }
        return c;
    }
    static QString BottomTitle(const TDiaForm& form)
    {
        return form.PaneRects[static_cast<std::size_t>(form.Setup.PaneCount - 1)]->axis(QCPAxis::atBottom)->label();
    }

    // The unweighted signal chart over the whole block [t0, t1].
    void ShowSignalChart(TDiaForm& form, double& t0, double& t1)
    {
        form.CacheBuffer = rwBuf_.get();
        dm_->GetTimeRange(t0, t1);
        dm_->CurData.CurrentFile = 0;
        for (int row = 0; row < 3; ++row)
            ASSERT_EQ(dm_->FillChannelTrace(form, *rwBuf_, row, t0, t1, bkSignal, false, false,
                                            dm_->CurData.NormCode),
                      errOk);
        ASSERT_EQ(form.ShowChart(0, false, defaultConfigData(), false), 0);
    }

    // The first row's signal trace the data module gives for [a, b] on its
    // own, filled into a target of its own.
    int DirectCount(double a, double b)
    {
        TDiaForm other(*dm_, nullptr);
        dm_->CurData.CurrentFile = 0;
        EXPECT_EQ(dm_->FillChannelTrace(other, *rwBuf_, 0, a, b, bkSignal, false, false, dm_->CurData.NormCode), errOk);
        const int n = other.Traces().GetTrace(0, 0, false)->Count;
        EXPECT_GT(n, 0);
        EXPECT_LE(n, dm_->GetDisplayPointCount(a, b));
        return n;
    }

};

TEST_F(DiaZoomFormTest, ZoomScrollAndUndoRefillTheCurves)
{
    TDiaForm form(*dm_, nullptr);
    double t0 = 0.0, t1 = 0.0;
    ASSERT_NO_FATAL_FAILURE(ShowSignalChart(form, t0, t1));
    ASSERT_NE(form.Series[0], nullptr);
    const TCurve full = CurveIn(form, 1.0, 3.5);
    const QString fullTitle = BottomTitle(form);

    // Zoom in: the curve is drawn again from the caches with the points the
    // data module gives the smaller view, all inside it.
    form.SetBottomRange({1.0, 3.5});
    form.Chart1Zoom();
    const TCurve zoomed = CurveIn(form, 1.0, 3.5);
    EXPECT_EQ(zoomed.Count, DirectCount(1.0, 3.5));
    EXPECT_EQ(zoomed.Inside, zoomed.Count);
    // Half the block's points fell into the view before.
    EXPECT_GT(zoomed.Inside, 3 * full.Inside / 2);
    EXPECT_EQ(form.BottomRange(), (TXRange{1.0, 3.5}));
    EXPECT_TRUE(form.Zoom.TimeZoom.On);
    EXPECT_EQ(form.Zoom.TimeZoom.Min, 1.0);
    EXPECT_EQ(form.Zoom.TimeZoom.Max, 3.5);
    EXPECT_EQ(BottomTitle(form), fullTitle + "     (Teilbereich)");

    // A pan step only moves the axis; the refill waits for the timer.
    const int before = form.Series[0]->data()->size();
    form.PaneRects[0]->axis(QCPAxis::atBottom)->setRange(2.0, 4.5);
    EXPECT_TRUE(form.UpdateDelayTimer->isActive());
    EXPECT_EQ(CurveIn(form, 2.0, 4.5).Count, before);
    EXPECT_LT(CurveIn(form, 2.0, 4.5).Inside, before);
    form.UpdateDelayTimerTimer();
    EXPECT_FALSE(form.UpdateDelayTimer->isActive());
    const TCurve moved = CurveIn(form, 2.0, 4.5);
    EXPECT_EQ(moved.Count, DirectCount(2.0, 4.5));
    EXPECT_EQ(moved.Inside, moved.Count);
    EXPECT_EQ(form.Zoom.TimeZoom.Min, 2.0);

    // Undo: the whole block again, without the suffix, and remembered.
    form.Chart1UndoZoom();
    const TCurve all = CurveIn(form, t0, t1);
    EXPECT_EQ(all.Count, DirectCount(t0, t1));
    EXPECT_EQ(all.Inside, all.Count);
    EXPECT_EQ(CurveIn(form, 1.0, 3.5).Inside, full.Inside);
    EXPECT_EQ(BottomTitle(form), fullTitle);
    EXPECT_EQ(form.Zoom.TimeZoom.Max, t1);

    // Restoring a remembered zoom brings the view and its detail back.
    form.Zoom.Remember(0, {1.0, 3.5});
    form.RestoreTimeZoom();
    EXPECT_EQ(form.BottomRange(), (TXRange{1.0, 3.5}));
    EXPECT_EQ(CurveIn(form, 1.0, 3.5).Inside, zoomed.Inside);
}

// The position field of the track bands: a typed value moves the view with
// its width, a negative one counts as 0.
TEST_F(DiaZoomFormTest, TrackFieldsMoveTheView)
{
    TDiaForm form(*dm_, nullptr);
    form.SetRole(drCursorGraph);
    double t0 = 0.0, t1 = 0.0;
    ASSERT_NO_FATAL_FAILURE(ShowSignalChart(form, t0, t1));
    form.SetBottomRange({1.0, 2.0});
    form.Chart1Zoom();
    EXPECT_EQ(form.EditTrackPos->text(), QStringLiteral("1"));
    EXPECT_EQ(form.EditTrackWidth->text(), QStringLiteral("1"));

    struct Case {
        const char* typed;
        double min;
    } cases[] = {{"3", 3.0}, {"-2", 0.0}, {"abc", 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        form.EditTrackPos->setText(QString::fromLatin1(c.typed));
        form.EditTrackValExit(form.EditTrackPos);
        const TXRange r = form.BottomRange();
        EXPECT_DOUBLE_EQ(r.Min, c.min);
        EXPECT_DOUBLE_EQ(r.Max, c.min + 1.0);
        const TCurve curve = CurveIn(form, r.Min, r.Max);
        EXPECT_EQ(curve.Inside, curve.Count);
        EXPECT_GT(curve.Count, 0);
    }

    // Typing one, comma, five into the width field and Enter: the comma
    // becomes the decimal separator, letters are dropped, the view is 1.5 s
    // wide from its left end.
    form.EditTrackWidth->clear();
    for (const QString& key : {QStringLiteral("1"), QStringLiteral(","), QStringLiteral("x"), QStringLiteral("5")}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(form.EditTrackWidth, &press);
    }
    EXPECT_EQ(form.EditTrackWidth->text(), QStringLiteral("1") + QChar(dm_->DecimalSeparator) + QStringLiteral("5"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.EditTrackWidth, &enter);
    EXPECT_DOUBLE_EQ(form.BottomRange().Min, 0.0);
    EXPECT_DOUBLE_EQ(form.BottomRange().Max, 1.5);

    // The position bar: its field follows at once, the view once the delay
    // timer has run. Scale: 5 s / 32767 per step.
    const double scale = t1 / 32767.0;
    form.TrackBarPos->setValue(20000);
    EXPECT_TRUE(form.DelayTrackPosTimer->isActive());
    EXPECT_DOUBLE_EQ(form.BottomRange().Min, 0.0);
    form.DelayTrackPosTimer->stop();
    form.DelayTrackPosTimerTimer();
    EXPECT_DOUBLE_EQ(form.BottomRange().Min, 20000 * scale);
    EXPECT_DOUBLE_EQ(form.BottomRange().Max, 20000 * scale + 1.5);
    // A view off the sample grid may reach one sample beyond its ends.
    const double dt = 0.001;
    const TCurve curve = CurveIn(form, form.BottomRange().Min - dt, form.BottomRange().Max + dt);
    EXPECT_EQ(curve.Inside, curve.Count);
    EXPECT_EQ(form.TrackBarPos->value(), 20000);
}

} // namespace
} // namespace kel
