#include "tddiagram/DiaForm.h"
#include "tdwidgets/ButtonCommand.h"
#include "tdwidgets/TracePen.h"

#include "instrument/CodeTables.h"
#include "support/Format.h"
#include "tddata/DataModul.h"
#include "tddiagram/ChartOutputLayout.h"
#include "tdview/ChartTextLayout.h"
#include "tdview/DiaCaptions.h"

#include <qcustomplot.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <iterator>

namespace kel {

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Object names and short captions of the tool buttons, in tool-bar order.
struct TButtonSpec {
    const char* Name;
    const char* Caption;
    bool Chart;  // one of the grouped chart buttons
};
constexpr std::array<TButtonSpec, DiaToolButtonCount> ButtonSpecs = {{
    {"ToolButtonMeas", "a(t)", true},
    {"ToolButtonMeasCept", "max/eff", true},
    {"ToolButtonRms", "eff", true},
    {"ToolButtonRmsMtvv", "MTVV/eff", true},
    {"ToolButtonAmplit", "FFT", true},
    {"ToolButtonPDS", "PDS", true},
    {"ToolButtonLTaw", "aw", true},
    {"ToolButtonLTMtvv", "MTVV", true},
    {"ToolButtonLTVdv", "VDV", true},
    {"ToolButtonKennVal", "KW", false},
    {"ToolButtonAutoScale", "Auto", false},
    {"ToolButtonWeighting", "W", false},
    {"ToolButtonTerz", "1/3", false},
    {"ToolButtonCursKennVal", "KW", false},
    {"ToolButtonCursFFT", "FFT", false},
    {"ToolButtonExcel", "XLS", false},
    {"ToolButtonExport", "Export", false},
}};

// Hint text numbers of the buttons that have one (0: none or set elsewhere).
int HintNumber(TDiaToolButton b)
{
    switch (b) {
    case tbAmplit: return 195;
    case tbPDS: return 196;
    case tbKennVal: return 35;
    case tbAutoScale: return 167;
    case tbWeighting: return 168;
    case tbCursKennVal: return 170;
    case tbExport: return 169;
    case tbCursFFT: return 171;
    case tbExcel: return 172;
    case tbTerz: return 3039; // "Terzbänder"; "Third-octave" in English
    default: return 0;
    }
}

// Tick labels thinned out where they would run into each other at the
// axis's length; the length they were thinned for is kept, so that a
// layout that changed it can ask for another pass.
class TDiaLabelThinning {
public:
    explicit TDiaLabelThinning(const QCPAxis* axis) : axis_(axis) {}
    virtual ~TDiaLabelThinning() = default;
    // The axis's length differs from the one the labels were made for.
    bool Stale() const { return axis_ != nullptr && std::abs(length() - length_) > 0.5; }

protected:
    void thin(const QCPRange& range, const QVector<double>& ticks, QVector<QString>* tickLabels, bool logarithmic)
    {
        if (axis_ == nullptr || axis_->axisRect() == nullptr)
            return;
        length_ = length();
        if (tickLabels == nullptr)
            return;
        QVector<QString>& labels = *tickLabels;
        const QFontMetricsF metrics(axis_->tickLabelFont());
        const bool horizontal = axis_->orientation() == Qt::Horizontal;
        std::vector<TAxisLabelBox> boxes;
        boxes.reserve(static_cast<std::size_t>(ticks.size()));
        for (qsizetype i = 0; i < ticks.size() && i < labels.size(); ++i) {
            const double at = axis_->coordToPixel(ticks[i]);
            const double half = (horizontal ? metrics.horizontalAdvance(labels[i]) : metrics.height()) / 2.0;
            boxes.push_back({ticks[i], at - half, at + half, !labels[i].isEmpty() && range.contains(ticks[i])});
        }
        const std::vector<bool> keep = ThinAxisLabels(
            boxes, logarithmic, horizontal ? metrics.horizontalAdvance(QLatin1Char(' ')) : 1.0, !horizontal);
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].Shown && !keep[i])
                labels[static_cast<qsizetype>(i)].clear();
    }

private:
    double length() const
    {
        const QCPAxisRect* rect = axis_->axisRect();
        return rect == nullptr ? 0.0 : axis_->orientation() == Qt::Horizontal ? rect->width() : rect->height();
    }
    const QCPAxis* axis_;
    double length_ = -1.0;
};

// Linear axes: a fixed increment (0: the chart's own choice) and labels by
// the axis value format, or the time of day of the position.
class TDiaLinearTicker : public QCPAxisTicker, public TDiaLabelThinning {
public:
    TDiaLinearTicker(const QCPAxis* axis, double increment, std::string format, char decimalSeparator,
                     std::function<std::string(double)> timeOfDay)
        : TDiaLabelThinning(axis), increment_(increment), format_(std::move(format)), separator_(decimalSeparator),
          timeOfDay_(std::move(timeOfDay))
    {
    }
    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) override
    {
        QCPAxisTicker::generate(range, locale, formatChar, precision, ticks, subTicks, tickLabels);
        thin(range, ticks, tickLabels, false);
    }

protected:
    double getTickStep(const QCPRange& range) override
    {
        return increment_ > 0.0 && range.size() / increment_ < 1000.0 ? increment_ : QCPAxisTicker::getTickStep(range);
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        if (timeOfDay_ && !format_.empty())
            return QString::fromStdString(timeOfDay_(tick));
        return QString::fromStdString(LinearAxisLabel(tick, format_, separator_));
    }

private:
    double increment_;
    std::string format_;
    char separator_;
    std::function<std::string(double)> timeOfDay_;
};

// Logarithmic axes: decade steps for spectra, and the bottom axis without
// the labels 0.08, 0.008, ... when it spans more than a factor 100. Their
// labels take the decimal separator of the linear axes beside them (the
// user's numeric locale), not the chart's locale, which follows the
// program's language.
class TDiaLogTicker : public QCPAxisTickerLog, public TDiaLabelThinning {
public:
    TDiaLogTicker(const QCPAxis* axis, bool decades, bool bottomAxis, char decimalSeparator)
        : TDiaLabelThinning(axis), decades_(decades), bottom_(bottomAxis), separator_(decimalSeparator)
    {
    }
    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) override
    {
        QCPAxisTickerLog::generate(range, locale, formatChar, precision, ticks, subTicks, tickLabels);
        thin(range, ticks, tickLabels, true);
    }

protected:
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override
    {
        if (!decades_ || !(range.lower > 0.0))
            return QCPAxisTickerLog::createTickVector(tickStep, range);
        QVector<double> ticks;
        double v = std::pow(10.0, std::floor(std::log10(range.lower)));
        while (v <= range.upper && ticks.size() < 200) {
            ticks.append(v);
            v = NextDecadeLabel(v, bottom_);
        }
        return ticks;
    }
    QString getTickLabel(double tick, const QLocale&, QChar formatChar, int precision) override
    {
        if (bottom_ && DropsLogBottomLabel(tick, range_.lower, range_.upper))
            return QString();
        // The C locale writes no group separators and "." as the only
        // decimal point, which then becomes the chart's separator.
        QString label = QCPAxisTickerLog::getTickLabel(tick, QLocale::c(), formatChar, precision);
        label.replace(QLatin1Char('.'), QLatin1Char(separator_));
        return label;
    }

public:
    QCPRange range_;

private:
    bool decades_;
    bool bottom_;
    char separator_;
};

} // namespace

TDiaForm::TDiaForm(TDataModul& dataModul, TConfigForm* configForm, QWidget* parent, const TLangTable& texts)
    : QWidget(parent), DiaConfig(defaultConfigData()), dataModul_(dataModul), configForm_(configForm),
      texts_(texts)
{
    FormCreate();
}

TDiaForm::~TDiaForm() = default;

void TDiaForm::FormCreate()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Tool bar: the grouped chart buttons, characteristic values, switches,
    // the cursor graph's actions.
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar1"));
    for (int i = 0; i < DiaToolButtonCount; ++i) {
        const auto b = static_cast<TDiaToolButton>(i);
        if (b == tbKennVal || b == tbAutoScale || b == tbCursKennVal)
            ToolBar->addSeparator();
        auto* button = new QToolButton(ToolBar);
        button->setObjectName(QString::fromLatin1(ButtonSpecs[static_cast<std::size_t>(i)].Name));
        button->setText(QString::fromLatin1(ButtonSpecs[static_cast<std::size_t>(i)].Caption));
        button->setCheckable(ButtonSpecs[static_cast<std::size_t>(i)].Chart || b == tbAutoScale ||
                             b == tbWeighting || b == tbTerz);
        ToolButtonActions[static_cast<std::size_t>(i)] = ToolBar->addWidget(button);
        ToolButtons[static_cast<std::size_t>(i)] = button;
    }
    ChartButtons = new QButtonGroup(this);
    ChartButtons->setExclusive(true);
    for (int i = 0; i < DiaToolButtonCount; ++i)
        if (ButtonSpecs[static_cast<std::size_t>(i)].Chart)
            ChartButtons->addButton(ToolButtons[static_cast<std::size_t>(i)], i);
    connect(ToolButtons[tbTerz], &QToolButton::toggled, this, [this](bool on) { terzDown_ = on; });
    ConnectActions();
    layout->addWidget(ToolBar);

    // Channel tool bar: X1, Y1, Z1, X2, Y2, Z2, Noise; hidden unless an owner
    // shows it.
    ChannelBar = new QToolBar(this);
    ChannelBar->setObjectName(QStringLiteral("ToolBar2"));
    for (uint8_t code : {3, 4, 5, 0, 1, 2, 6}) {
        auto* box = new QCheckBox(Q(std::string(DirectionNames[code])), ChannelBar);
        box->setProperty("tag", static_cast<int>(code));
        ChanCheckBoxActions[code] = ChannelBar->addWidget(box);
        ChanCheckBox[code] = box;
        BindButtonCommand(box, this, [this, code, box] { ChanCheckBoxClick(code, box->isChecked()); });
    }
    ChannelBar->hide();
    layout->addWidget(ChannelBar);

    // Chart panel: the chart and the cursor graph's panel.
    auto* chartPanel = new QWidget(this);
    auto* chartLayout = new QHBoxLayout(chartPanel);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    Chart1 = new QCustomPlot(chartPanel);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setBackground(Qt::white);
    chartLayout->addWidget(Chart1, 1);
    // Tick labels are thinned while the layout starts, from the axes'
    // lengths of the layout before; when the lengths changed (a resize, a
    // drawing for a page), the chart is laid out once more. A few passes
    // at most: thinning hardly changes the margins.
    connect(Chart1, &QCustomPlot::afterLayout, this, [this, passes = 0]() mutable {
        bool stale = false;
        for (QCPAxisRect* rect : Chart1->axisRects())
            for (QCPAxis* axis : rect->axes())
                if (auto* t = dynamic_cast<TDiaLabelThinning*>(axis->ticker().data()); t != nullptr && t->Stale())
                    stale = true;
        passes = stale ? passes + 1 : 0;
        if (stale && passes <= 3)
            Chart1->replot(QCustomPlot::rpQueuedReplot);
    });
    NoChartLabel = new QLabel(Q(texts_.text(447)), chartPanel);
    NoChartLabel->setObjectName(QStringLiteral("NoChartLabel"));
    NoChartLabel->setAlignment(Qt::AlignCenter);
    NoChartLabel->hide();
    chartLayout->addWidget(NoChartLabel, 1);
    CursorPanel = new QWidget(chartPanel);
    auto* cursorLayout = new QVBoxLayout(CursorPanel);
    auto* splitter = new QSplitter(Qt::Vertical, CursorPanel);
    CursorGrid = new QTableWidget(4, 3, splitter);
    KennValGrid = new QTableWidget(10, 7, splitter);
    for (QTableWidget* grid : {CursorGrid, KennValGrid}) {
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        // Readouts: shown, not typed into.
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The first row is a little higher than the others.
        grid->setRowHeight(0, grid->rowHeight(1) + 3);
    }
    cursorLayout->addWidget(splitter);
    TimeRangeLabel = new QLabel(CursorPanel);
    cursorLayout->addWidget(TimeRangeLabel);
    chartLayout->addWidget(CursorPanel);
    layout->addWidget(chartPanel, 1);
    CreateZoomControls(layout);

    ButtonPanel = new QWidget(this);
    auto* buttons = new QHBoxLayout(ButtonPanel);
    ApplyButton = new QPushButton(Q(texts_.text(160)), ButtonPanel);
    CancelButton = new QPushButton(Q(texts_.text(161)), ButtonPanel);
    buttons->addStretch(1);
    buttons->addWidget(ApplyButton);
    buttons->addWidget(CancelButton);
    layout->addWidget(ButtonPanel);
    CreateMouseControls();

    for (int i = 0; i < DiaToolButtonCount; ++i)
        if (const int n = HintNumber(static_cast<TDiaToolButton>(i)); n != 0)
            hints_[static_cast<std::size_t>(i)] = Q(texts_.text(n));

    // Tab goes down the window as it is laid out: the tool bars, the track
    // bands above the chart, the chart, the two grids beside it, the
    // buttons. A grid is one stop (the arrows move within it), and the chart
    // takes the keyboard for its own keys.
    Chart1->setFocusPolicy(Qt::StrongFocus);
    for (QTableWidget* grid : {CursorGrid, KennValGrid})
        grid->setTabKeyNavigation(false);
    QWidget* tabbed[] = {ChanCheckBox[6], TrackBarPos, EditTrackPos, TrackBarWidth, EditTrackWidth,
                         Chart1,          CursorGrid,  KennValGrid,  ApplyButton,   CancelButton};
    for (std::size_t i = 1; i < std::size(tabbed); ++i)
        setTabOrder(tabbed[i - 1], tabbed[i]);

    Setup = TDiaSetup{};
    ClearTraces(false);
    Setup.Role = drMeasDiagram;
    Setup.ZoomAllowed = true;
    Chart1->hide();
    CursorPanel->hide();
    ButtonPanel->hide();
}

void TDiaForm::ClearTraces(bool keepUnweightedSignal)
{
    traces_.ClearTraces(keepUnweightedSignal);
    Zoom.Clear();
    wholeView_.Clear();
    // A refill still pending would read the caches for traces that are gone.
    for (QTimer* t : {UpdateDelayTimer, DelayTrackPosTimer, DelayTrackWidthTimer})
        t->stop();
    Setup.ZoomAllowed = true;
}

void TDiaForm::SetZoomAllowed(bool allowed)
{
    Setup.ZoomAllowed = allowed;
}

int TDiaForm::ShowChart(uint8_t kind, bool weighted, TConfigData configuration, bool extra)
{
    const bool autoscale = configForm_ == nullptr || configForm_->GetAutoScale(Setup.Role, kind);
    // The cursor graph keeps its cursors per domain: a spectrum's positions
    // mean nothing on a time axis.
    const bool domainChanged =
        Setup.Role == drCursorGraph && SwitchCursorDomain(CursorMemory, CursorPos, Setup.Kind, kind);
    // A new chart starts at its full range; a remembered zoom restored
    // afterwards says so again.
    Zoom.Zoomed = false;
    const int r = SetupChart(kind, weighted, configuration, autoscale, extra);
    if (domainChanged && r == 0)
        for (int c = 0; c < 2; ++c)
            SetCursor(c, CursorPos[static_cast<std::size_t>(c)].X, CursorPos[static_cast<std::size_t>(c)].Y,
                      CursorPane[static_cast<std::size_t>(c)]);
    return r;
}

int TDiaForm::RedoChart()
{
    const TConfigData config = DiaConfig;
    return SetupChart(Setup.Kind, Setup.Weighted, config, Setup.AutoScale, Setup.Extra);
}

int TDiaForm::SetupChart(uint8_t kind, bool weighted, const TConfigData& configuration, bool autoscale, bool extra)
{
    const TNormCode norm = dataModul_.GetBewertNorm();
    const auto hints = DiaIntervalHints(norm);
    const auto names = DiaIntervalButtonTexts(norm);
    for (int i = 0; i < 3; ++i) {
        hints_[static_cast<std::size_t>(tbLTaw + i)] = Q(hints[static_cast<std::size_t>(i)]);
        ToolButtons[static_cast<std::size_t>(tbLTaw + i)]->setText(Q(names[static_cast<std::size_t>(i)]));
    }

    DiaConfig = configuration;
    Chart1->hide();
    const bool shownExtra = extra && weighted && kind < 2;
    UpdateToolbar(Setup.Role, kind, autoscale, shownExtra, weighted);

    ClearChartTools();
    Series.fill(nullptr);
    ExtraSeries.fill(nullptr);
    PaneRects.fill(nullptr);
    Chart1->clearPlottables();
    // The legend lives in the first pane; it outlives the panes.
    if (Chart1->legend->layout() != nullptr)
        Chart1->legend->layout()->take(Chart1->legend);
    Chart1->plotLayout()->clear();

    TDiaSetupRequest request;
    request.Role = Setup.Role;
    request.Kind = kind;
    request.Weighted = weighted;
    request.AutoScale = autoscale;
    request.Extra = extra;
    const TDiaChannelFacts facts = DiaChannelFactsOf(dataModul_);
    if (BuildDiaSetup(request, facts, DiaConfig, traces_, texts_, Setup, Layout) != 0) {
        // A window that showed a chart before says that it has none now.
        NoChartLabel->setVisible(isVisible());
        return -1;
    }

    SetupRole();
    BuildChart();
    ShowChartTools();
    NoChartLabel->hide();
    Chart1->show();
    if (Setup.Role == drMeasDiagram && ShowAsMdiChild)
        ShowAsMdiChild(*this);
    else
        show();
    return 0;
}

std::string TDiaForm::MeasurementName() const
{
    std::string name;
    dataModul_.GetMeasFileName(name);
    return name;
}

void TDiaForm::SetupRole()
{
    std::string name;
    dataModul_.GetMeasFileName(name);
    bool zoom = false;
    CursorPanel->setVisible(Setup.Role == drCursorGraph);
    ButtonPanel->setVisible(Setup.Role == drMaskEditor);
    TrackBands->setVisible(Setup.Role == drCursorGraph || Setup.Role == drMaskEditor);
    switch (Setup.Role) {
    case drMaskEditor:
        setWindowTitle(Q(texts_.text(154) + "     " + name));
        zoom = true;
        break;
    case drMeasDiagram:
        setWindowTitle(Q(texts_.text(153) + "   " + name));
        zoom = (Setup.Kind <= 3 || (Setup.Kind >= 7 && Setup.Kind <= 11)) && Setup.ZoomAllowed;
        TakeOverMasks(dataModul_.CurData);
        break;
    case drCursorGraph:
        setWindowTitle(Q(texts_.text(155)));
        zoom = true;
        TakeOverMasks(dataModul_.CurData);
        break;
    default:
        setWindowTitle(QStringLiteral(" "));
        break;
    }
    // The wheel zooms through the chart; dragging (left: zoom rectangle,
    // right: pan) is the window's own (ChartMouseEvent).
    Chart1->setInteractions(zoom ? QCP::Interactions(QCP::iRangeZoom) : QCP::Interactions());
    Chart1->setSelectionRectMode(zoom ? QCP::srmCustom : QCP::srmNone);
}

namespace {

// The grid of the stacked panes: their plot areas share the height in the
// proportions of their weights (the layout's pane heights) whatever their
// margins, so the last pane's time axis labels come out of its own height
// instead of making it smaller than the others. The margins are known when
// the grid lays its rows out (QCustomPlot sets them in the phase before).
// Pixels above and below a pane's plot area at least: room for half a
// value label that stands at the end of its range.
constexpr int kPaneMargin = 5;

class TDiaPaneGrid : public QCPLayoutGrid {
public:
    std::vector<double> Weights;

protected:
    void updateLayout() override
    {
        const int n = rowCount();
        if (n > 0 && static_cast<int>(Weights.size()) == n) {
            std::vector<double> margins(static_cast<std::size_t>(n), 0.0);
            for (int i = 0; i < n; ++i)
                if (const QCPLayoutElement* e = element(i, 0)) {
                    const QMargins m = e->margins();
                    margins[static_cast<std::size_t>(i)] = m.top() + m.bottom();
                }
            const std::vector<double> heights =
                DiaPaneOuterHeights(Weights, margins, rect().height() - rowSpacing() * (n - 1));
            for (int i = 0; i < n; ++i)
                setRowStretchFactor(i, std::max(heights[static_cast<std::size_t>(i)], 0.001));
        }
        QCPLayoutGrid::updateLayout();
    }
};

} // namespace

void TDiaForm::BuildChart()
{
    const bool timeKind = IsDiaTimeKind(Setup.Kind);
    UpdateHeadline();
    const TConfigData* current = configForm_ != nullptr ? &configForm_->ConfigData : nullptr;
    QCPLayoutGrid* top = Chart1->plotLayout();
    int row = 0;
    if (current != nullptr && current->ShowHeadLine != 0) {
        QFont font = Chart1->font();
        font.setPointSize(ChartHeadlinePointSize);
        font.setBold(true);
        font.setUnderline(true);
        auto* headline = new QCPTextElement(Chart1, Q(Headline), font);
        headline->setProperty(kChartHeadlineProperty, Q(Headline));
        FitHeadlineElement(*headline, Chart1->width(), ChartHeadlinePointSize, ChartOutputMinPointSize);
        top->addElement(row++, 0, headline);
        top->addElement(row++, 0, new QCPTextElement(Chart1, Q(Subtitle), Chart1->font()));
    }
    auto* body = new QCPLayoutGrid;
    top->addElement(row, 0, body);
    // The outer captions: axes of their own beside the panes, without ticks.
    auto outer = [this, body](int column, const std::string& caption, QCPAxis::AxisType side) {
        auto* rect = new QCPAxisRect(Chart1, false);
        QCPAxis* axis = rect->addAxis(side);
        axis->setTicks(false);
        axis->setTickLabels(false);
        axis->setBasePen(Qt::NoPen);
        axis->grid()->setVisible(false);
        axis->setLabel(Q(caption));
        QFont font = Chart1->font();
        font.setBold(true);
        axis->setLabelFont(font);
        rect->setMinimumSize(1, 0);
        rect->setMaximumSize(1, QWIDGETSIZE_MAX);
        body->addElement(0, column, rect);
        body->setColumnStretchFactor(column, 0.001);
    };
    auto* paneGrid = new TDiaPaneGrid;
    body->addElement(0, 1, paneGrid);
    if (!OuterCaption[0].empty())
        outer(0, OuterCaption[0], QCPAxis::atLeft);
    if (!OuterCaption[1].empty() && Setup.Extra)
        outer(2, OuterCaption[1], QCPAxis::atRight);

    // One margin group for the life of the chart: a new one per set-up
    // would pile up in the chart.
    if (marginGroup_ == nullptr)
        marginGroup_ = new QCPMarginGroup(Chart1);
    QCPMarginGroup* margins = marginGroup_;
    std::array<QCPAxisRect*, DiaPaneCount>& panes = PaneRects;
    for (int32_t i = 0; i < Setup.PaneCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        auto* rect = new QCPAxisRect(Chart1);
        // Stacked panes need no margin of their own above and below beyond
        // their axes' (QCustomPlot keeps 15 pixels on every side), nor a
        // plot area of 50 pixels at least: where six of those do not fit,
        // the grid squeezes the panes by their minimum sizes, and the one
        // with the time axis labels loses most of its plot area.
        const QMargins minimum = rect->minimumMargins();
        rect->setMinimumMargins(QMargins(minimum.left(), kPaneMargin, minimum.right(), kPaneMargin));
        rect->setMinimumSize(rect->minimumSize().width(), 1);
        paneGrid->addElement(i, 0, rect);
        paneGrid->setRowStretchFactor(i, Layout.PaneHeight[k]);
        paneGrid->Weights.push_back(Layout.PaneHeight[k]);
        rect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
        rect->setRangeDrag(Qt::Horizontal);
        rect->setRangeZoom(Qt::Horizontal);
        panes[k] = rect;

        QCPAxis* bottom = rect->axis(QCPAxis::atBottom);
        bottom->setScaleType(Setup.LogX ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
        if (Setup.LogX)
            bottom->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
        bottom->setRange(Setup.XMin, Setup.XMax);
        const bool last = i == Setup.PaneCount - 1;
        bottom->setTickLabels(last);
        bottom->setLabel(last ? Q(DiaBottomAxisTitle(Setup.XCaption, Zoom.Zoomed, texts_)) : QString());
        bottom->setSubTicks(timeKind);
        if (i > 0)
            connect(panes[0]->axis(QCPAxis::atBottom), qOverload<const QCPRange&>(&QCPAxis::rangeChanged), bottom,
                    qOverload<const QCPRange&>(&QCPAxis::setRange));

        const TDiaPaneAxis& l = Layout.Left[k];
        QCPAxis* left = rect->axis(QCPAxis::atLeft);
        left->setScaleType(l.Log ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
        if (l.Log)
            left->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
        left->setRange(l.Min, l.Max);
        left->setLabel(Q(l.Title));
        left->setVisible(l.Visible);
        left->grid()->setSubGridVisible(true);

        const TDiaPaneAxis& r = Layout.Right[k];
        QCPAxis* right = rect->axis(QCPAxis::atRight);
        right->setVisible(r.Visible);
        right->setRange(r.Min, r.Max);
        right->setTickLabels(r.Visible);
        right->setSubTicks(false);
    }
    if (Setup.PaneCount > 0) {
        // The legend stands in a line of its own above the panes, at the
        // right: inside a pane it would hide the ends of its curves.
        auto* line = new QCPLayoutGrid;
        top->insertRow(row);
        top->addElement(row, 0, line);
        top->setRowStretchFactor(row, 0.001);
        line->addElement(0, 0, new QCPLayoutElement(Chart1));
        line->addElement(0, 1, Chart1->legend);
        line->setColumnStretchFactor(1, 0.001);
        Chart1->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, false);
        Chart1->legend->setWrap(0);
        Chart1->legend->setVisible(true);
    }

    // Curves pane by pane, in entry order within a pane.
    const bool spectrum = IsDiaFrequencyKind(Setup.Kind);
    const TNormCode norm = dataModul_.GetBewertNorm();
    auto fill = [](QCPGraph* g, const TTraceData& t) {
        const int n = std::clamp(t.Count, 0, t.Capacity());
        QVector<double> x(n), y(n);
        for (int j = 0; j < n; ++j) {
            x[j] = t.X[static_cast<std::size_t>(j)];
            y[j] = t.Y[static_cast<std::size_t>(j)];
        }
        g->setData(x, y, true);
    };
    for (int32_t pane = 0; pane < Setup.PaneCount; ++pane) {
        for (int32_t i = 0; i < Setup.TraceCount; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const TDiaTraceEntry& e = Setup.Trace[k];
            if (e.Pane != pane || Series[k] != nullptr)
                continue;
            QCPAxisRect* rect = panes[static_cast<std::size_t>(pane)];
            QCPGraph* g = Chart1->addGraph(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
            QPen pen(ToQColor(e.Color));
            pen.setCapStyle(Qt::FlatCap);
            if (spectrum) {
                g->setLineStyle(QCPGraph::lsImpulse);
                pen.setWidth(2);
            } else {
                pen.setStyle(ToQtPenStyle(e.PenStyle));
                pen.setWidth(std::max(e.Width, 1));
            }
            g->setPen(pen);
            std::string caption;
            dataModul_.GetChannelCaption(e.Channel, dataModul_.CurData, caption);
            g->setName(Q(caption).trimmed());
            fill(g, *e.Trace);
            Series[k] = g;

            const TDiaTraceEntry& x = Setup.ExtraTrace[k];
            if (Setup.Extra && x.Trace != nullptr) {
                QCPAxis* axis = rect->axis(norm == 100 ? QCPAxis::atLeft : QCPAxis::atRight);
                QCPGraph* eg = Chart1->addGraph(rect->axis(QCPAxis::atBottom), axis);
                QPen epen(norm == 100 ? QColor(0, 0, 255) : ToQColor(e.Color));
                epen.setStyle(ToQtPenStyle(e.PenStyle));
                epen.setWidth(2);
                eg->setPen(epen);
                eg->setName(Q(dataModul_.GetChanInfo(e.Channel) ? dataModul_.GetChanInfo(e.Channel)->Label : ""));
                eg->removeFromLegend();
                fill(eg, *x.Trace);
                ExtraSeries[k] = eg;
            }
        }
    }
    UpdateAxisIncrements();
    ConnectBottomAxes();
    Chart1->replot();
}

void TDiaForm::UpdateHeadline()
{
    const TDiaAxisCaptions captions =
        BuildAxisCaptions(Setup, dataModul_.CurData.Files[0].ChanInfo, dataModul_.GetBewertNorm(),
                          dataModul_.CurData.Files[0].MeasKind, texts_);
    OuterCaption = {captions.Left, captions.Right};
    TDiaHeadlineFacts facts;
    facts.UnweightedLevelData = dataModul_.IsUnweightedLevelData();
    dataModul_.GetWeightConfName(facts.WeightConfName);
    dataModul_.GetWeightingXYZText(facts.WeightingXYZ);
    dataModul_.GetTiRmsText(facts.TiRms);
    Headline = BuildHeadline(Setup, captions.HeadlineStart, facts, texts_);
    const bool showPath = configForm_ != nullptr && configForm_->ConfigData.ShowPath != 0;
    Subtitle = BuildSubtitle(dataModul_.CurData.Folder, dataModul_.CurData.SetName, showPath);
}

void TDiaForm::UpdateAxisIncrements()
{
    const bool timeOfDay = configForm_ != nullptr && configForm_->ConfigData.TimeMode != 0;
    const char separator = dataModul_.DecimalSeparator;
    for (QCPAxisRect* rect : Chart1->axisRects()) {
        for (QCPAxis* axis : rect->axes()) {
            if (!axis->visible() || !axis->ticks())
                continue;
            const bool bottom = axis->axisType() == QCPAxis::atBottom;
            const QCPRange range = axis->range();
            if (axis->scaleType() == QCPAxis::stLogarithmic) {
                auto ticker = QSharedPointer<TDiaLogTicker>::create(
                    axis, UsesDecadeLabels(Setup.Kind, true, range.lower, range.upper), bottom, separator);
                ticker->range_ = range;
                axis->setTicker(ticker);
                continue;
            }
            const TAxisIncrement inc = AxisIncrement(range.lower, range.upper, false, bottom);
            std::function<std::string(double)> clock;
            if (bottom && timeOfDay) {
                clock = [this](double t) {
                    return DiaTimeOfDayLabel(dataModul_.LongTimeFormat, dataModul_.RelTimeToDateTime(t),
                                             dataModul_.DateTimeSeparators);
                };
                const std::string date = FormatDateTime(dataModul_.ShortDateFormat,
                                                        dataModul_.RelTimeToDateTime(range.lower),
                                                        dataModul_.DateTimeSeparators);
                if (!axis->label().isEmpty())
                    axis->setLabel(Q(DiaTimeOfDayAxisTitle(date, Zoom.Zoomed, texts_)));
            }
            axis->setTicker(QSharedPointer<TDiaLinearTicker>::create(axis, inc.Increment, bottom ? inc.Format : std::string(),
                                                                     separator, clock));
        }
    }
}

void TDiaForm::UpdateToolbar(uint8_t role, uint8_t kind, bool autoscale, bool extra, bool weighted)
{
    TDiaToolbarFacts f;
    f.Role = role;
    f.Kind = kind;
    f.AutoScale = autoscale;
    f.Extra = extra;
    f.Weighted = weighted;
    f.Norm = dataModul_.GetBewertNorm();
    f.MeasKind = dataModul_.GetMeasKind();
    f.MinutesEntered = dataModul_.CurData.MinutesEntered;
    f.TerzDown = terzDown_;
    const TDiaToolbarState state = DiaToolbarState(f, traces_);
    // The state may have no chart button down, which an exclusive group
    // would refuse.
    ChartButtons->setExclusive(false);
    for (std::size_t i = 0; i < state.size(); ++i) {
        QToolButton* b = ToolButtons[i];
        const QSignalBlocker block(b);
        if (b->isCheckable())
            b->setChecked(state[i].Down);
        b->setEnabled(state[i].Enabled && ButtonBuilt[i]);
        ToolButtonActions[i]->setVisible(state[i].Visible);
        // A disabled button shows no hint.
        b->setToolTip(b->isEnabled() ? hints_[i] : QString());
    }
    ChartButtons->setExclusive(true);
}

void TDiaForm::BindButton(TDiaToolButton button, std::function<void()> action)
{
    const auto i = static_cast<std::size_t>(button);
    ButtonBuilt[i] = true;
    BindButtonCommand(ToolButtons[i], this, std::move(action));
}

bool TDiaForm::ButtonDown(TDiaToolButton b) const
{
    return ToolButtons[static_cast<std::size_t>(b)]->isChecked();
}

void TDiaForm::ResetDiagram()
{
    ClearTraces(false);
    ChartButtons->setExclusive(false);
    for (std::size_t i = 0; i < ToolButtons.size(); ++i) {
        if (!ButtonSpecs[i].Chart)
            continue;
        const QSignalBlocker block(ToolButtons[i]);
        ToolButtons[i]->setChecked(false);
        ToolButtons[i]->setEnabled(false);
    }
    ChartButtons->setExclusive(true);
    CursorPanel->hide();
    ButtonPanel->hide();
    Chart1->hide();
    NoChartLabel->hide();
    ToolButtonUndoZoom->setEnabled(false);
    // The entries refer to the cleared traces.
    Setup.TraceCount = 0;
    setWindowTitle(QString());
    // The frame shows the form's title but ignores an empty one: the
    // earlier file's name would stay in the frame's caption, and in the main
    // window's, which a maximised frame extends by " - [its caption]".
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        const QString shown = QStringLiteral(" - [%1]").arg(frame->windowTitle());
        frame->setWindowTitle(QString());
        QWidget* top = frame->window();
        if (shown.size() > 5 && top != frame && top->windowTitle().endsWith(shown))
            top->setWindowTitle(top->windowTitle().chopped(static_cast<int>(shown.size())));
    }
}

int TDiaForm::ApplyConfiguration()
{
    if (configForm_ != nullptr) {
        const TConfigData& c = configForm_->ConfigData;
        DiaConfig.SameOrient = c.SameOrient;
        for (std::size_t r = 0; r <= 6; ++r) {
            DiaConfig.Channel[r].Color = c.Channel[r].Color;
            DiaConfig.Channel[r].PenStyle = c.Channel[r].PenStyle;
            DiaConfig.Channel[r].Width = c.Channel[r].Width;
            if (Setup.Role == drMaskEditor || Setup.Role == drMeasDiagram)
                DiaConfig.Channel[r].Pane = c.Channel[r].Pane;
            if (Setup.Role == drMeasDiagram)
                DiaConfig.Channel[r].Visible = c.Channel[r].Visible;
        }
        DiaConfig.YMode = c.YMode;
    }
    // A window that shows nothing (no data yet, or closed by the user) is
    // not opened by a configuration change; its next chart takes it over.
    if (!isVisible())
        return 0;
    // A channel made visible shows the zoomed range like the others.
    if (PaneRects[0] != nullptr) {
        const TXRange range = BottomRange();
        ReloadChangedTraces(range.Min, range.Max);
    }
    const bool autoscale = configForm_ != nullptr ? configForm_->GetAutoScale(Setup.Role, Setup.Kind)
                                                  : ButtonDown(tbAutoScale);
    const TConfigData config = DiaConfig;
    return SetupChart(Setup.Kind, ButtonDown(tbWeighting), config, autoscale, Setup.Extra);
}

void TDiaForm::SetupChannelCheckBoxes()
{
    for (uint8_t code = 0; code < ChanCheckBox.size(); ++code) {
        QCheckBox* box = ChanCheckBox[code];
        const QSignalBlocker block(box);
        box->setChecked(false);
        box->setEnabled(false);
        box->setText(Q(std::string(DirectionNames[code])));
    }
    dataModul_.SetCurrentFile(0);
    const int32_t n = std::clamp(dataModul_.GetChannelCount(), 0, 6);
    for (int32_t row = 0; row < n; ++row) {
        const uint8_t code = dataModul_.GetChannelDirection(row);
        if (code < 6) {
            const QSignalBlocker block(ChanCheckBox[code]);
            ChanCheckBox[code]->setChecked(true);
            ChanCheckBox[code]->setEnabled(true);
        }
    }
    ChanCheckBoxActions[DiaNoiseCode]->setVisible(false);
}

void TDiaForm::ChanCheckBoxClick(int code, bool checked)
{
    DiaConfig.Channel[static_cast<std::size_t>(code)].Visible = checked ? 1 : 0;
    if (checked && PaneRects[0] != nullptr) {
        const TXRange range = BottomRange();
        ReloadChangedTraces(range.Min, range.Max);
    }
    RedoChart();
}

} // namespace kel
