#include "tddiagram/ChartOutputLayout.h"

#include "tdview/ChartTextLayout.h"

#include <qcustomplot.h>

#include <QFontMetricsF>

namespace kel {
namespace {

void layOut(QCustomPlot& chart)
{
    for (auto phase : {QCPLayoutElement::upPreparation, QCPLayoutElement::upMargins, QCPLayoutElement::upLayout})
        chart.plotLayout()->update(phase);
}

QFont raised(QFont font)
{
    if (font.pointSizeF() > 0 && font.pointSizeF() < ChartOutputMinPointSize)
        font.setPointSizeF(ChartOutputMinPointSize);
    return font;
}

} // namespace

QCPTextElement* ChartHeadlineElement(QCustomPlot& chart)
{
    for (QCPLayoutElement* e : chart.plotLayout()->elements(true))
        if (auto* text = qobject_cast<QCPTextElement*>(e); text != nullptr && text->property(kChartHeadlineProperty).isValid())
            return text;
    return nullptr;
}

void FitHeadlineElement(QCPTextElement& headline, double width, int basePointSize, int minPointSize)
{
    const QString full = headline.property(kChartHeadlineProperty).toString();
    if (full.isEmpty())
        return;
    QFont font = headline.font();
    const TFittedHeadline fitted =
        FitHeadline(full.toStdString(), basePointSize, minPointSize, width - 5, [&font](const std::string& line, int size) {
            QFont f = font;
            f.setPointSize(size);
            return QFontMetricsF(f).horizontalAdvance(QString::fromStdString(line));
        });
    font.setPointSize(fitted.PointSize);
    headline.setFont(font);
    headline.setText(QString::fromStdString(fitted.Text()));
}

TChartOutputLayout::TChartOutputLayout(QCustomPlot& chart, int width, int height) : chart_(chart)
{
    // Every font the chart draws with, raised where it is too small to be
    // read on paper.
    auto keep = [this](auto* object, auto get, auto set) {
        const QFont old = (object->*get)();
        const QFont now = raised(old);
        if (now == old)
            return;
        (object->*set)(now);
        undo_.append([object, set, old] { (object->*set)(old); });
    };
    for (QCPLayoutElement* e : chart.plotLayout()->elements(true)) {
        auto* text = qobject_cast<QCPTextElement*>(e);
        if (text == nullptr)
            continue;
        if (text->property(kChartHeadlineProperty).isValid()) {
            const QFont font = text->font();
            const QString shown = text->text();
            undo_.append([text, font, shown] {
                text->setFont(font);
                text->setText(shown);
            });
            FitHeadlineElement(*text, width, ChartOutputPointSize(ChartHeadlinePointSize), ChartOutputMinPointSize);
        } else {
            keep(text, &QCPTextElement::font, &QCPTextElement::setFont);
        }
    }
    for (QCPAxisRect* rect : chart.axisRects())
        for (QCPAxis* axis : rect->axes()) {
            keep(axis, &QCPAxis::labelFont, &QCPAxis::setLabelFont);
            keep(axis, &QCPAxis::tickLabelFont, &QCPAxis::setTickLabelFont);
        }
    if (chart.legend != nullptr) {
        keep(chart.legend, &QCPLegend::font, &QCPLegend::setFont);
        for (int i = 0; i < chart.legend->itemCount(); ++i)
            if (QCPAbstractLegendItem* item = chart.legend->item(i))
                keep(item, &QCPAbstractLegendItem::font, &QCPAbstractLegendItem::setFont);
    }
    for (int i = 0; i < chart.itemCount(); ++i)
        if (auto* text = qobject_cast<QCPItemText*>(chart.item(i)))
            keep(text, &QCPItemText::font, &QCPItemText::setFont);

    // Laid out once at the output's size, so that the drawing's own layout
    // starts from the output's geometry: the tick labels are thinned for
    // the lengths the axes have there, not in the window.
    const QRect window = chart.viewport();
    chart.setViewport(QRect(0, 0, width, height));
    layOut(chart);
    // Curves drawn up to the edge of a pane lose their peaks to the clip,
    // which the output's small panes make plain: each linear value axis
    // holds its curves with room for their pens.
    bool widened = false;
    for (QCPAxisRect* rect : chart.axisRects())
        for (QCPAxis* axis : rect->axes(QCPAxis::atLeft | QCPAxis::atRight)) {
            if (axis->scaleType() != QCPAxis::stLinear)
                continue;
            double low = 1.0, high = 0.0, pen = 1.0;  // low > high: no curve yet
            for (QCPGraph* graph : axis->graphs()) {
                bool found = false;
                const QCPRange values = graph->visible() ? graph->data()->valueRange(found) : QCPRange();
                if (!found)
                    continue;
                // A spectrum's lines stand on the axis' foot: only their tops
                // are peaks.
                const double bottom = graph->lineStyle() == QCPGraph::lsImpulse ? values.upper : values.lower;
                const bool first = low > high;
                low = first ? bottom : std::min(low, bottom);
                high = first ? values.upper : std::max(high, values.upper);
                pen = std::max(pen, graph->pen().widthF());
            }
            const QCPRange old = axis->range();
            const TValueSpan span =
                ChartOutputValueRange(old.lower, old.upper, low, high, rect->rect().height(), pen / 2 + 1);
            if (span.Lower == old.lower && span.Upper == old.upper)
                continue;
            axis->setRange(span.Lower, span.Upper);
            undo_.append([axis, old] { axis->setRange(old); });
            widened = true;
        }
    if (widened)
        layOut(chart);
    chart.setViewport(window);
}

TChartOutputLayout::~TChartOutputLayout() { Restore(); }

void TChartOutputLayout::Restore()
{
    if (restored_)
        return;
    restored_ = true;
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
        (*it)();
    undo_.clear();
    layOut(chart_);
    chart_.replot();
}

} // namespace kel
