#pragma once
// A chart laid out for a page or a picture instead of for its window, while
// it is drawn there: every text at least ChartOutputMinPointSize, the
// headline fitted to the width (smaller, or on a second line), the axes'
// labels thinned for the output's own geometry. The decisions are
// tdview/ChartTextLayout.h's.

#include <QFont>
#include <QString>
#include <QVector>

#include <functional>

class QCustomPlot;
class QCPTextElement;

namespace kel {

// The property of a chart's headline element that holds its whole text,
// before it was broken into lines for a width.
inline constexpr const char* kChartHeadlineProperty = "kelHeadline";

// The chart's headline: the text element that carries
// kChartHeadlineProperty, or null.
QCPTextElement* ChartHeadlineElement(QCustomPlot& chart);

// Fits a headline element (bold, its base point size) into `width` logical
// pixels, with at least minPointSize: text and font are set.
void FitHeadlineElement(QCPTextElement& headline, double width, int basePointSize, int minPointSize);

class TChartOutputLayout {
public:
    // Lays the chart out at width x height logical pixels (96 per inch) for
    // the drawing that follows (toPainter with the same size).
    TChartOutputLayout(QCustomPlot& chart, int width, int height);
    ~TChartOutputLayout();
    TChartOutputLayout(const TChartOutputLayout&) = delete;
    TChartOutputLayout& operator=(const TChartOutputLayout&) = delete;

    // The window's fonts and headline back; the chart is replotted.
    void Restore();

private:
    QCustomPlot& chart_;
    QVector<std::function<void()>> undo_;
    bool restored_ = false;
};

} // namespace kel
