// Zooming, panning and the track bars of the diagram window: the widgets
// apply what tdview/DiaZoom.h decides, and the traces are refilled from the
// cache files whenever the x range has come to rest.
#include "tddiagram/DiaForm.h"
#include "tdview/EvalRoad.h"
#include "tddiagram/ChartOutputLayout.h"
#include "tdview/ChartTextLayout.h"

#include "tddata/DataModul.h"
#include "tddata/Utility.h"
#include "tdwidgets/MdiChild.h"
#include "tdwidgets/NumberField.h"
#include "kelwidgets/FieldKind.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace kel {

namespace {

// The text a track field was given by the program (property of the field).
constexpr const char* kShownTrackText = "kelShownText";

// Connects the diagram window's zoom, pan and track-bar controls to the chart, and refills the
// visible traces once the x range stops changing. A user change to a bottom axis reaches
// Chart1Scroll, which sends the range through DiaWheelRange or DiaPanRange and restarts the
// one-second UpdateDelayTimer. When that timer fires, the resting range is applied, ReloadVisible
// refills the traces and Zoom remembers the range. The track sliders, after their own 300 ms
// timers, and the track fields, when left, take the same path through ApplyRangeAndReload.
// SetBottomRange sets settingRange_ so its own axis changes do not re-enter the rangeChanged
// handler.
QTimer* OneShot(QObject* parent, const char* name, int ms)
{
    // The form is the parent, so Qt deletes the timer with it. Being single shot, each start gives
    // at most one timeout.
    auto* t = new QTimer(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setSingleShot(true);
    t->setInterval(ms);
    return t;
}

// Restores the normal mouse cursor on every way out of a refill.
struct TWaitCursor {
    // Qt override cursors stack, so each construction is paired with exactly one restore. Copying
    // is deleted so that no copy restores a second time.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

// Must run after Chart1 sits in a parent widget placed in layout. The toolbar goes in before that
// parent, and the chart gets this form's event filter.
void TDiaForm::CreateZoomControls(QVBoxLayout* layout)
{
    UpdateDelayTimer = OneShot(this, "UpdateDelayTimer", 1000);
    DelayTrackPosTimer = OneShot(this, "DelayTrackPosTimer", 300);
    DelayTrackWidthTimer = OneShot(this, "DelayTrackWidthTimer", 300);
    ZoomEnableTimer = OneShot(this, "ZoomEnableTimer", 200);
    // The tag gates ZoomEnableTimerTimer: only a nonzero tag re-enables zooming when the timer
    // fires. It starts at 0.
    ZoomEnableTimer->setProperty("tag", 0);
    connect(UpdateDelayTimer, &QTimer::timeout, this, &TDiaForm::UpdateDelayTimerTimer);
    connect(DelayTrackPosTimer, &QTimer::timeout, this, &TDiaForm::DelayTrackPosTimerTimer);
    connect(DelayTrackWidthTimer, &QTimer::timeout, this, &TDiaForm::DelayTrackWidthTimerTimer);
    connect(ZoomEnableTimer, &QTimer::timeout, this, &TDiaForm::ZoomEnableTimerTimer);

    TrackBands = new QToolBar(this);
    TrackBands->setObjectName(QStringLiteral("CoolBar1"));
    auto slider = [this](const char* name) {
        auto* s = new QSlider(Qt::Horizontal, TrackBands);
        s->setObjectName(QString::fromLatin1(name));
        // These limits hold only until the first UpdateTrackBars, which sets the range that
        // DiaTrackBars derives from the view.
        s->setRange(0, 10000);
        s->setSingleStep(100);
        s->setPageStep(1000);
        return s;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(TrackBands);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(90);
        // With the form as filter, Return or Enter in the field goes to TrackFieldLeft in
        // eventFilter and stops there.
        e->installEventFilter(this);
        InstallNumberKeyFilter(e, TNumberFieldKind::Decimal, dataModul_.DecimalSeparator);
        return e;
    };
    TrackBarPos = slider("TrackBarPos");
    TrackBarWidth = slider("TrackBarWidth");
    EditTrackPos = edit("EditTrackPos");
    EditTrackWidth = edit("EditTrackWidth");
    // "Bereich:" and "Breite:", the shorter padded with blanks to the
    // other's width so that both bands line up.
    QString posText = QString::fromStdString(texts_.text(162));
    QString widthText = QString::fromStdString(texts_.text(163));
    {
        const QFontMetrics fm(TrackBands->font());
        // shorter is a reference into posText or widthText, so the blanks added below change that
        // label text itself.
        QString& shorter = fm.horizontalAdvance(posText) < fm.horizontalAdvance(widthText) ? posText : widthText;
        const int target = std::max(fm.horizontalAdvance(posText), fm.horizontalAdvance(widthText));
        // The cap of 200 characters ends the loop if a blank adds no width in this font.
        while (fm.horizontalAdvance(shorter) < target && shorter.size() < 200)
            shorter += QLatin1Char(' ');
    }
    TrackBands->addWidget(new QLabel(posText, TrackBands));
    TrackBands->addWidget(TrackBarPos);
    TrackBands->addWidget(EditTrackPos);
    TrackBands->addWidget(new QLabel(widthText, TrackBands));
    TrackBands->addWidget(TrackBarWidth);
    TrackBands->addWidget(EditTrackWidth);
    TrackBands->hide();
    // Above the chart.
    layout->insertWidget(layout->indexOf(Chart1->parentWidget()), TrackBands);
    connect(TrackBarPos, &QSlider::valueChanged, this, &TDiaForm::TrackBarPosChange);
    connect(TrackBarWidth, &QSlider::valueChanged, this, &TDiaForm::TrackBarWidthChange);
    // editingFinished also fires when focus leaves the field. TrackFieldLeft decides whether the
    // text is applied at all.
    connect(EditTrackPos, &QLineEdit::editingFinished, this, [this] { TrackFieldLeft(EditTrackPos); });
    connect(EditTrackWidth, &QLineEdit::editingFinished, this, [this] { TrackFieldLeft(EditTrackWidth); });

    Chart1->installEventFilter(this);
    Chart1->setMouseTracking(true);
    // A wheel step zooms; the range it leaves is refilled once the wheel
    // has come to rest, like a pan.
    connect(Chart1, &QCustomPlot::mouseWheel, this, [this](QWheelEvent*) { wheelZoom_ = true; });
    connect(Chart1, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) { LastMousePos = e->pos(); });
}

// Each existing pane's bottom axis reports range changes. The width before the change is kept in
// widthBeforeScroll_ for DiaPanRange, and the new range is copied to every pane so all bottom axes
// stay equal.
void TDiaForm::ConnectBottomAxes()
{
    for (QCPAxisRect* rect : PaneRects) {
        if (rect == nullptr)
            continue;
        connect(rect->axis(QCPAxis::atBottom), qOverload<const QCPRange&, const QCPRange&>(&QCPAxis::rangeChanged),
                this, [this](const QCPRange& now, const QCPRange& before) {
                    // Changes made by SetBottomRange, including its copies to the other panes,
                    // come back here and stop, so there is no recursion.
                    if (settingRange_)
                        return;
                    widthBeforeScroll_ = before.upper - before.lower;
                    SetBottomRange({now.lower, now.upper});
                    Chart1Scroll();
                });
    }
}

// Pane 0 stands for all panes because SetBottomRange keeps their bottom axes equal. Without pane 0
// the result is a default TXRange.
TXRange TDiaForm::BottomRange() const
{
    if (PaneRects[0] == nullptr)
        return {};
    const QCPRange r = PaneRects[0]->axis(QCPAxis::atBottom)->range();
    return {r.lower, r.upper};
}

TXRange TDiaForm::LeftRange(int pane) const
{
    if (pane < 0 || pane >= DiaPaneCount || PaneRects[static_cast<std::size_t>(pane)] == nullptr)
        return {};
    const QCPRange r = PaneRects[static_cast<std::size_t>(pane)]->axis(QCPAxis::atLeft)->range();
    return {r.lower, r.upper};
}

void TDiaForm::SetBottomRange(TXRange range)
{
    // Restoring the previous flag instead of clearing it keeps the guard up when the call is
    // nested inside another guarded change.
    const bool was = settingRange_;
    settingRange_ = true;
    for (QCPAxisRect* rect : PaneRects)
        if (rect != nullptr)
            rect->axis(QCPAxis::atBottom)->setRange(range.Min, range.Max);
    settingRange_ = was;
}

// Refills every trace of the set-up for [x0, x1], copies the shown points into its series and
// collects the y extremes for autoscale. Returns 0 when the kind needs no reload, when there is no
// cache, or when all refills succeed. Otherwise it returns the first negative refill result, and
// later traces and the autoscale are skipped.
int TDiaForm::ReloadVisible(double x0, double x1)
{
    const int32_t kind = Setup.Kind;
    if (!IsDiaReloadKind(kind) || CacheBuffer == nullptr)
        return 0;
    ++ReloadCount;
    const TXRange whole = FullRange();
    const TDiaReloadPlan plan = DiaReloadPlan(Setup.Role, kind, terzDown_);
    const uint8_t yMode = DiaConfig.YMode[static_cast<std::size_t>(DiaYModeRow(kind))].Mode;
    const TWaitCursor wait;
    // The extremes start inverted so that the first trace's YMin and YMax replace them. any
    // records whether some trace contributed.
    double yMin = std::numeric_limits<double>::max();
    double yMax = std::numeric_limits<double>::lowest();
    bool any = false;
    for (int32_t i = 0; i < Setup.TraceCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const TDiaTraceEntry& e = Setup.Trace[k];
        // The noise trace is refilled from bkNoise, unweighted and unmasked, into
        // traces_.NoiseTrace, whatever the set-up's weighting.
        const bool noise = e.Code == DiaNoiseCode;
        int r = 0;
        TTraceData* filled = nullptr;
        if (noise) {
            r = DiaRefillTimeTrace(dataModul_, *this, *CacheBuffer, wholeView_, DiaNoiseCode, bkNoise, false, false,
                                   {x0, x1}, whole);
            filled = &traces_.NoiseTrace;
        } else if (IsDiaFrequencyKind(kind)) {
            r = dataModul_.FillSpectrumTrace(*this, *CacheBuffer, e.Channel, x0, x1, kind, Setup.Weighted,
                                             plan.ThirdOctave);
            filled = traces_.GetTrace(e.Channel, kind, Setup.Weighted);
        } else {
            r = DiaRefillTimeTrace(dataModul_, *this, *CacheBuffer, wholeView_, e.Channel, plan.BufKind,
                                   Setup.Weighted, plan.Masked, {x0, x1}, whole);
            filled = traces_.GetTrace(e.Channel, kind, Setup.Weighted);
        }
        // On this early return the TWaitCursor destructor still restores the cursor.
        if (r < 0)
            return r;
        // dB and Keq views show a converted copy of the refilled trace.
        if (filled != nullptr && e.Trace != nullptr && e.Trace != filled)
            ConvertYModeTrace(*filled, e.Code, yMode, *e.Trace);
        // The converted copy is shown when the entry has one; otherwise the refilled trace is
        // shown.
        const TTraceData* shown = e.Trace != nullptr ? e.Trace : filled;
        if (shown == nullptr || Series[k] == nullptr)
            continue;
        // The clamp keeps the copy inside X and Y. For example, a Count of 1200 with a capacity of
        // 1000 copies 1000 points, and a negative Count copies none.
        const int n = std::clamp(shown->Count, 0, shown->Capacity());
        QVector<double> x(n), y(n);
        for (int j = 0; j < n; ++j) {
            x[j] = shown->X[static_cast<std::size_t>(j)];
            y[j] = shown->Y[static_cast<std::size_t>(j)];
        }
        Series[k]->setData(x, y, true);
        // Noise stays out of the extremes, just as the autoscale below leaves NoisePane alone.
        if (!noise && n > 0) {
            yMin = std::min(yMin, shown->YMin);
            yMax = std::max(yMax, shown->YMax);
            any = true;
        }
    }
    // All non-noise panes get one common y range from DiaAutoScaleRange, so their scales match.
    if (Setup.AutoScale && any) {
        const TXRange y = DiaAutoScaleRange(yMin, yMax);
        for (int32_t p = 0; p < Setup.PaneCount; ++p)
            if (p != Setup.NoisePane && PaneRects[static_cast<std::size_t>(p)] != nullptr)
                PaneRects[static_cast<std::size_t>(p)]->axis(QCPAxis::atLeft)->setRange(y.Min, y.Max);
    }
    UpdateToolVisibility();
    return 0;
}

// For time kinds only, refills the traces of channel rows 0 to 5 whose stored x range differs from
// [x0, x1], plus the noise trace when the first file has a noise channel. File 0 is made current
// first.
void TDiaForm::ReloadChangedTraces(double x0, double x1)
{
    if (CacheBuffer == nullptr || !IsDiaTimeKind(Setup.Kind))
        return;
    TMultiFileDataStru& s = dataModul_.CurData;
    if (s.Files.empty())
        return;
    dataModul_.SetCurrentFile(0);
    const TDiaReloadPlan plan = DiaReloadPlan(Setup.Role, Setup.Kind, terzDown_);
    auto changed = [x0, x1](const TTraceData* t) {
        // The exact comparison means a trace filled for x0=10, x1=70 is skipped on a second call
        // with 10, 70. Traces not marked Valid are skipped as well.
        return t != nullptr && t->Valid && (t->XMin != x0 || t->XMax != x1);
    };
    const TXRange whole = FullRange();
    const int32_t n = std::clamp(dataModul_.GetChannelCount(), 0, 6);
    for (int32_t row = 0; row < n; ++row) {
        if (!changed(traces_.GetTrace(row, Setup.Kind, Setup.Weighted)))
            continue;
        // The wait cursor is shown only for the duration of a refill that actually happens.
        const TWaitCursor wait;
        DiaRefillTimeTrace(dataModul_, *this, *CacheBuffer, wholeView_, row, plan.BufKind, Setup.Weighted,
                           plan.Masked, {x0, x1}, whole);
    }
    if (s.Files[0].NoiseChannel && changed(&traces_.NoiseTrace)) {
        const TWaitCursor wait;
        DiaRefillTimeTrace(dataModul_, *this, *CacheBuffer, wholeView_, DiaNoiseCode, bkNoise, false, plan.Masked,
                           {x0, x1}, whole);
    }
}

void TDiaForm::Chart1Zoom()
{
    const TXRange range = BottomRange();
    // Zoomed is set as soon as either end differs from FullRange, e.g. 0..3600 against a full
    // 0..3601.
    Zoom.Zoomed = !(range == FullRange());
    const int r = ReloadVisible(range.Min, range.Max);
    // The set-up takes its x range from the refilled traces; without a
    // refill it would fall back to the range of the traces' last fill.
    if (CacheBuffer != nullptr && IsDiaReloadKind(Setup.Kind)) {
        // The range is set again after RedoChart so that the rebuilt chart shows the zoomed part
        // before the replot.
        RedoChart();
        SetBottomRange(range);
        Chart1->replot();
    }
    // After a failed refill the range is not remembered, so a later RestoreZoom cannot come back
    // to it.
    if (r != 0) {
        QApplication::beep();
    } else {
        Zoom.Remember(Setup.Kind, range);
    }
    UpdateTrackBars();
}

// Combines the data's time range with a frequency range and lets DiaUndoZoomRange choose between
// them by Setup.Kind. SpectrumRange, when set, supplies both frequency ends.
TXRange TDiaForm::FullRange() const
{
    double t0 = 0.0, t1 = 0.0;
    dataModul_.GetTimeRange(t0, t1);
    double f0 = 0.1, f1 = 0.0;
    if (SpectrumRange) {
        SpectrumRange(f0, f1);
    } else {
        // The range the evaluation filled the spectra for, as far as the
        // block's spectrum reaches: a chart that shows it all shows no part.
        double first = 0.0, end = 0.0, evaluated = 0.0;
        dataModul_.GetSpectrumRange(first, end);
        SpectrumRangeOf(dataModul_.GetMeasKind(), f0, evaluated);
        // For example, a block spectrum ending at 8000 with 20000 evaluated gives 8000. An end of
        // 0 falls back to the evaluated 20000.
        f1 = end > 0.0 ? std::min(end, evaluated) : evaluated;
    }
    return DiaUndoZoomRange(Setup.Kind, {t0, t1}, {f0, f1});
}

void TDiaForm::Chart1UndoZoom()
{
    SetBottomRange(FullRange());
    Chart1Zoom();
}

void TDiaForm::Chart1Scroll()
{
    TXRange range = BottomRange();
    double t0 = 0.0, t1 = 0.0;
    dataModul_.GetTimeRange(t0, t1);
    if (wheelZoom_)
        range = DiaWheelRange(Setup.Kind, range, {t0, t1});
    else
        range = DiaPanRange(Setup.Kind, range, widthBeforeScroll_, {t0, t1});
    SetBottomRange(range);
    UpdateAxisIncrements();
    UpdateToolVisibility();
    // Stopping before the restart means that during a continuous drag or wheel the timeout comes
    // only 1000 ms after the last change.
    UpdateDelayTimer->stop();
    UpdateDelayTimer->setInterval(1000);
    UpdateDelayTimer->start();
}

void TDiaForm::UpdateDelayTimerTimer()
{
    UpdateDelayTimer->stop();
    // A wheel zoom goes through Chart1Zoom, which also rebuilds the chart. A pan only snaps to
    // DiaRestingScrollRange and reloads.
    if (wheelZoom_) {
        wheelZoom_ = false;
        Chart1Zoom();
        return;
    }
    const TXRange range = DiaRestingScrollRange(Setup.Kind, BottomRange());
    SetBottomRange(range);
    Zoom.Zoomed = !(range == FullRange());
    // The range is remembered whatever ReloadVisible returns, unlike in Chart1Zoom.
    ReloadVisible(range.Min, range.Max);
    Zoom.Remember(Setup.Kind, range);
    Chart1->replot();
    UpdateTrackBars();
}

void TDiaForm::RestoreTimeZoom()
{
    if (IsDiaTimeKind(Setup.Kind))
        RestoreZoom();
}

void TDiaForm::RestoreFreqZoom()
{
    if (IsDiaFrequencyKind(Setup.Kind))
        RestoreZoom();
}

void TDiaForm::RestoreZoom()
{
    // Zoom.RestoreRange yields the range remembered for this kind. Applying it through Chart1Zoom
    // refills the traces for it.
    TXRange range;
    if (Zoom.RestoreRange(Setup.Kind, BottomRange(), range)) {
        SetBottomRange(range);
        Chart1Zoom();
        return;
    }
    // Traces refilled for the zoom keep their range, so the new chart may
    // come up on the remembered part without a restore; its caption must
    // say so all the same.
    const bool zoomed = !(BottomRange() == FullRange());
    if (zoomed == Zoom.Zoomed)
        return;
    Zoom.Zoomed = zoomed;
    // Only one pane carries the caption: the existing one with the highest index, as the loop runs
    // downward and stops at the first non-null pane.
    for (int32_t i = Setup.PaneCount - 1; i >= 0; --i) {
        QCPAxisRect* rect = PaneRects[static_cast<std::size_t>(i)];
        if (rect == nullptr)
            continue;
        rect->axis(QCPAxis::atBottom)->setLabel(
            QString::fromStdString(DiaBottomAxisTitle(Setup.XCaption, Zoom.Zoomed, texts_)));
        break;
    }
    UpdateAxisIncrements();
    Chart1->replot();
}

void TDiaForm::RefillShownTraces()
{
    // Masks changed under traces that were kept: their points, and the
    // whole-view copies of them, still show the old bridges.
    wholeView_.Clear();
    for (int32_t i = 0; i < Setup.TraceCount; ++i) {
        const TDiaTraceEntry& e = Setup.Trace[static_cast<std::size_t>(i)];
        TTraceData* t =
            e.Code == DiaNoiseCode ? &traces_.NoiseTrace : traces_.GetTrace(e.Channel, Setup.Kind, Setup.Weighted);
        if (t != nullptr)
            t->Valid = false;
    }
    const TXRange range = BottomRange();
    ReloadVisible(range.Min, range.Max);
    Chart1->replot();
}

void TDiaForm::GetTrackScale(double& fullStart, double& fullEnd, double& scale, double& axisMax,
                             double& axisMin) const
{
    // scale comes from DiaTrackScale over the data end and the axis end. A slider position times
    // scale gives an x value, as in TrackBarMoved.
    dataModul_.GetTimeRange(fullStart, fullEnd);
    const TXRange axis = BottomRange();
    axisMin = axis.Min;
    axisMax = axis.Max;
    scale = DiaTrackScale(fullEnd, axisMax);
}

void TDiaForm::UpdateTrackBars()
{
    double fullStart = 0.0, fullEnd = 0.0, scale = 1.0, axisMax = 0.0, axisMin = 0.0;
    GetTrackScale(fullStart, fullEnd, scale, axisMax, axisMin);
    const TDiaTrackBars t = DiaTrackBars({fullStart, fullEnd}, {axisMin, axisMax}, scale);
    {
        // The blockers keep setRange and setValue from emitting valueChanged, which would start
        // the delay timers and apply the range again.
        const QSignalBlocker blockPos(TrackBarPos);
        const QSignalBlocker blockWidth(TrackBarWidth);
        // QSlider has no selection: the range is the full one, the handle
        // the selection's start (position) or end (width).
        TrackBarPos->setRange(t.PosMin, std::max(t.PosMax, t.PosMin));
        TrackBarPos->setValue(t.Pos);
        TrackBarWidth->setRange(t.WidthMin, std::max(t.WidthMax, t.WidthMin));
        TrackBarWidth->setValue(t.Width);
    }
    const char sep = dataModul_.DecimalSeparator;
    ShowTrackText(EditTrackPos, QString::fromStdString(formatGeneral(axisMin, 6, sep)));
    // The width field shows the axis span. For example, an axis of 10..70 shows "10" and "60".
    ShowTrackText(EditTrackWidth, QString::fromStdString(formatGeneral(axisMax - axisMin, 6, sep)));
}

// The fields show the view rounded to 6 digits: read back unedited, that
// text would move the view (a start of 28799.99 shown as "28800").
void TDiaForm::ShowTrackText(QLineEdit* field, const QString& text)
{
    // The property keeps the exact text shown, so TrackFieldLeft can compare against it later.
    field->setText(text);
    field->setProperty(kShownTrackText, text);
}

void TDiaForm::TrackFieldLeft(QLineEdit* field)
{
    // Typed (even the digits shown), or changed by a paste or filter that
    // leaves no edit mark.
    if (field->isModified() || field->text() != field->property(kShownTrackText).toString())
        EditTrackValExit(field);
}

void TDiaForm::TrackBarPosChange(int position)
{
    TrackBarMoved(position, DelayTrackPosTimer, EditTrackPos);
}

void TDiaForm::TrackBarWidthChange(int position)
{
    TrackBarMoved(position, DelayTrackWidthTimer, EditTrackWidth);
}

// While the slider moves, only the field follows. The range is applied when the 300 ms timer fires
// after the last move. For example, position 500 with scale 2 shows "1000".
void TDiaForm::TrackBarMoved(int position, QTimer* delay, QLineEdit* field)
{
    delay->stop();
    double fullStart = 0.0, fullEnd = 0.0, scale = 1.0, axisMax = 0.0, axisMin = 0.0;
    GetTrackScale(fullStart, fullEnd, scale, axisMax, axisMin);
    ShowTrackText(field, QString::fromStdString(formatGeneral(position * scale, 6, dataModul_.DecimalSeparator)));
    delay->start();
}

void TDiaForm::ApplyRangeAndReload(TXRange range, bool increments)
{
    SetBottomRange(range);
    // Both slider paths and typed values end here, so the Zoomed flag, the traces and both track
    // bars stay in step with the new axis.
    Zoom.Zoomed = !(range == FullRange());
    ReloadVisible(range.Min, range.Max);
    if (increments)
        UpdateAxisIncrements();
    Chart1->replot();
    UpdateTrackBars();
}

void TDiaForm::DelayTrackPosTimerTimer()
{
    DelayTrackPosTimer->stop();
    double fullStart = 0.0, fullEnd = 0.0, scale = 1.0, axisMax = 0.0, axisMin = 0.0;
    GetTrackScale(fullStart, fullEnd, scale, axisMax, axisMin);
    // A position change keeps the axis labels (false). A width change renews them (true).
    ApplyRangeAndReload(DiaTrackPosRange(TrackBarPos->value(), scale, {axisMin, axisMax}), false);
}

void TDiaForm::DelayTrackWidthTimerTimer()
{
    DelayTrackWidthTimer->stop();
    double fullStart = 0.0, fullEnd = 0.0, scale = 1.0, axisMax = 0.0, axisMin = 0.0;
    GetTrackScale(fullStart, fullEnd, scale, axisMax, axisMin);
    ApplyRangeAndReload(DiaTrackWidthRange(TrackBarWidth->value(), scale, {axisMin, axisMax}), true);
}

void TDiaForm::EditTrackValExit(QLineEdit* field)
{
    // Pending slider timeouts are dropped so that they cannot later override the typed value.
    DelayTrackPosTimer->stop();
    DelayTrackWidthTimer->stop();
    const TUtility utility(texts_, nullptr, dataModul_.DecimalSeparator);
    double value = 0.0;
    if (!utility.TryParseFloatField(field->text().toStdString(), value)) {
        // A blank or a lone sign would move the view to 0 unseen: the view
        // stays, the field shows it again and says so.
        ShowTrackText(field, field->property(kShownTrackText).toString());
        SayFieldRefused(*field, QString::fromStdString(texts_.text(kTextNoNumber)));
        return;
    }
    value = DiaTrackEditValue(Setup.Kind, value);
    // The field shows the adjusted value with 7 digits until UpdateTrackBars in
    // ApplyRangeAndReload rewrites both fields with 6 digits and refreshes their shown-text
    // property.
    field->setText(QString::fromStdString(utility.FormatG(7, value)));
    double fullStart = 0.0, fullEnd = 0.0, scale = 1.0, axisMax = 0.0, axisMin = 0.0;
    GetTrackScale(fullStart, fullEnd, scale, axisMax, axisMin);
    const bool position = field == EditTrackPos;
    const TXRange range = DiaTrackEditRange(Setup.Kind, position, value, {axisMin, axisMax}, FullRange());
    {
        QSlider* bar = position ? TrackBarPos : TrackBarWidth;
        // Blocked so that moving the slider to match the typed range does not start its delay
        // timer.
        const QSignalBlocker block(bar);
        bar->setValue(DiaTrackPosition(position ? range.Min : range.Max - range.Min, scale));
    }
    // A typed range may differ from the last in width and magnitude alike:
    // the time axis gets the labels of the new range, as after a zoom.
    ApplyRangeAndReload(range, true);
}

void TDiaForm::ZoomEnableTimerTimer()
{
    ZoomEnableTimer->stop();
    // A timeout with the tag still at 0 leaves zooming as it is.
    if (ZoomEnableTimer->property("tag").toInt() != 0)
        SetZoomAllowed(true);
}

void TDiaForm::keyPressEvent(QKeyEvent* event)
{
    // Escape with any modifier, and keys other than Escape, go to the base handler, as does Escape
    // for roles not handled here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The cursor graph closes, the measurement diagram as its frame's
        // close button closes it (hidden, shown again by the next chart or
        // evaluation); the mask editor is left as "Abbrechen" leaves it.
        if (Setup.Role == drCursorGraph) {
            close();
            return;
        }
        if (Setup.Role == drMeasDiagram) {
            HideMdiChild(*this);
            return;
        }
        // In the mask editor, Escape acts only while the button panel is visible and Cancel is
        // enabled. Otherwise it passes on.
        if (Setup.Role == drMaskEditor && ButtonPanel->isVisible() && CancelButton->isEnabled()) {
            CancelButton->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

bool TDiaForm::eventFilter(QObject* watched, QEvent* event)
{
    // The headline is fitted to the new width before the chart lays itself
    // out for it.
    if (watched == Chart1 && event->type() == QEvent::Resize)
        if (QCPTextElement* headline = ChartHeadlineElement(*Chart1))
            FitHeadlineElement(*headline, static_cast<QResizeEvent*>(event)->size().width(), ChartHeadlinePointSize,
                               ChartOutputMinPointSize);
    // When ChartMouseEvent reports an event handled, returning true keeps it from QCustomPlot.
    if (watched == Chart1 && ChartMouseEvent(event))
        return true;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Home on the chart returns to the full range and refills the traces through
        // Chart1UndoZoom.
        if (watched == Chart1 && key->key() == Qt::Key_Home) {
            Chart1UndoZoom();
            return true;
        }
        if (watched == EditTrackPos || watched == EditTrackWidth) {
            auto* field = static_cast<QLineEdit*>(watched);
            // Eating Return here means the QLineEdit never sees it, so its own editingFinished
            // does not fire and the text is applied only once.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                TrackFieldLeft(field);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kel
