#pragma once
// Texts of a chart laid out for the surface it is drawn on (window, printed
// page, report picture, exported graphic): the smallest point size on
// paper, a headline that fits the picture's width, and axis labels thinned
// out where they would run into each other.
//
// Widget-free: the caller measures texts (widthAt) and places labels (their
// extents along the axis); the decisions are made here.

#include <functional>
#include <string>
#include <vector>

namespace kel {

// No text of a printed or exported chart is smaller: read on A4 it stays
// legible.
constexpr int ChartOutputMinPointSize = 8;
// The headline's size where it has room; it is drawn bold.
constexpr int ChartHeadlinePointSize = 10;

// The point size a chart text gets on paper or in a picture.
int ChartOutputPointSize(int pointSize);

// A headline laid out for a width: its point size and its lines.
struct TFittedHeadline {
    int PointSize = 0;
    std::vector<std::string> Lines;
    // Every line is within the width (false only when a single word at the
    // smallest size is wider).
    bool Fits = false;
    // The lines joined by '\n'.
    std::string Text() const;
};

// Measures a line at a point size, in the unit of the available width.
using TTextWidthAt = std::function<double(const std::string& line, int pointSize)>;

// The headline within `available`: from basePointSize down to minPointSize,
// the first size at which it fits on one line or, broken after one of its
// ",  " separators (else at a blank), on two; at the smallest size it is
// broken on as many lines as it needs. Line breaks already in the text are
// kept. An empty text gives no lines.
TFittedHeadline FitHeadline(const std::string& text, int basePointSize, int minPointSize, double available,
                            const TTextWidthAt& widthAt);

// One tick label along its axis: its value and the extent it covers along
// the axis (pixels, Low <= High). Labels without text are not Shown.
struct TAxisLabelBox {
    double Value = 0.0;
    double Low = 0.0;
    double High = 0.0;
    bool Shown = true;
};

// Which labels to draw so that no two of them come closer than `gap`.
// Labels that keep their distance all stay. Otherwise, on a logarithmic
// axis the decades go first (1, 10, 100 ...), then the other labels in the
// order of their leading digit (2, 4, 5, 6, 8), each only where it leaves
// room to its neighbours already kept; on a linear axis every second,
// fifth, tenth ... label by its multiple of the tick step stays, the
// smallest such stride that leaves room. A label not Shown stays hidden.
// keepEnds (a linear value axis): the lowest and the highest label, and
// zero, stay wherever they fit. Every k-th label counted from the lowest is
// kept, the smallest k that leaves room and reaches the highest label and
// zero; without such a k they stay in that order wherever they leave room
// to those kept before them, and the stride's labels that would crowd them
// give way.
std::vector<bool> ThinAxisLabels(const std::vector<TAxisLabelBox>& labels, bool logarithmic, double gap,
                                 bool keepEnds = false);

// A linear value axis' range on a page or picture: [lower, upper] widened
// where needed so that the curves' extremes dataMin..dataMax stand at least
// `inset` pixels inside a plot area `height` pixels tall (a curve drawn up
// to the edge of a small pane loses its peaks to the clip, half of its
// pen's width and more). A range that holds them so already stays; without
// data (dataMin > dataMax), or when the plot area is not taller than twice
// the inset, it stays as well.
struct TValueSpan {
    double Lower = 0.0, Upper = 0.0;
};
TValueSpan ChartOutputValueRange(double lower, double upper, double dataMin, double dataMax, double height,
                                 double inset);

} // namespace kel
