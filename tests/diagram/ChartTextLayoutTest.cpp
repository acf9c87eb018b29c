// Chart texts laid out for their surface: tick labels thinned where they
// would collide, headlines fitted to the picture's width.
#include "tdview/ChartTextLayout.h"
#include "tdview/DiaCaptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace kel {
namespace {

// Digits of a chart font about 7 px wide, a blank 3.5 px.
double textWidth(const std::string& s) { return 7.0 * static_cast<double>(s.size()); }
constexpr double kGap = 3.5;

std::string general(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// The labels of a logarithmic bottom axis of the spectra over [lo, hi],
// `length` pixels long: the program's label sequence and its dropped 0.08s.
std::vector<TAxisLabelBox> logAxis(double lo, double hi, double length, std::vector<std::string>* texts = nullptr)
{
    std::vector<TAxisLabelBox> boxes;
    for (double v = std::pow(10.0, std::floor(std::log10(lo))); v <= hi * 1.000001; v = NextDecadeLabel(v, true)) {
        if (v < lo * 0.999999)
            continue;
        const std::string text = DropsLogBottomLabel(v, lo, hi) ? std::string() : general(v);
        const double at = length * std::log10(v / lo) / std::log10(hi / lo);
        const double half = textWidth(text) / 2.0;
        boxes.push_back({v, at - half, at + half, !text.empty()});
        if (texts != nullptr)
            texts->push_back(text);
    }
    return boxes;
}

// A linear axis over [lo, hi] at the program's increment, labels `chars`
// characters wide (8 for a time of day).
std::vector<TAxisLabelBox> linearAxis(double lo, double hi, double length, int chars)
{
    const double step = AxisIncrement(lo, hi, false, true).Increment;
    std::vector<TAxisLabelBox> boxes;
    for (double v = std::ceil(lo / step) * step; v <= hi + step * 1e-9; v += step) {
        const double at = length * (v - lo) / (hi - lo);
        boxes.push_back({v, at - 3.5 * chars, at + 3.5 * chars, true});
    }
    return boxes;
}

void expectApart(const std::vector<TAxisLabelBox>& boxes, const std::vector<bool>& keep, double gap)
{
    ASSERT_EQ(keep.size(), boxes.size());
    int kept = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!keep[i])
            continue;
        ++kept;
        EXPECT_TRUE(boxes[i].Shown) << "label " << boxes[i].Value << " had no text";
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (keep[j])
                EXPECT_TRUE(boxes[i].High + gap <= boxes[j].Low || boxes[j].High + gap <= boxes[i].Low)
                    << boxes[i].Value << " and " << boxes[j].Value << " run together";
    }
    EXPECT_GE(kept, 1);
}

// The frequency axes of the spectra at the widths of a narrow window, the
// report's 16 cm picture, an A4 page and the 290 mm export: no two labels
// meet, every decade that has room stays, and a wide axis keeps them all.
TEST(ChartTextLayout, LogarithmicLabelsNeverRunTogether)
{
    struct Case {
        double lo, hi, length;
        bool all; // every label has room
    };
    const Case cases[] = {
        {0.1, 100.0, 250.0, false}, {0.1, 100.0, 540.0, false}, {0.5, 250.0, 540.0, false},
        {0.01, 500.0, 300.0, false}, {1.0, 100.0, 1000.0, true},  {0.5, 100.0, 1040.0, true},
        {1.0, 10.0, 900.0, true},   {0.01, 1000.0, 120.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " over " << c.length << " px");
        const std::vector<TAxisLabelBox> boxes = logAxis(c.lo, c.hi, c.length);
        const std::vector<bool> keep = ThinAxisLabels(boxes, true, kGap);
        expectApart(boxes, keep, kGap);
        bool all = true;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            all = all && keep[i] == boxes[i].Shown;
            // A decade is only dropped for another decade next to it.
            const double m = boxes[i].Value / std::pow(10.0, std::floor(std::log10(boxes[i].Value) + 1e-9));
            if (boxes[i].Shown && !keep[i] && std::fabs(m - 1.0) < 1e-6) {
                bool crowdedByDecade = false;
                for (std::size_t j = 0; j < boxes.size(); ++j) {
                    const double mj = boxes[j].Value / std::pow(10.0, std::floor(std::log10(boxes[j].Value) + 1e-9));
                    crowdedByDecade = crowdedByDecade || (j != i && keep[j] && std::fabs(mj - 1.0) < 1e-6
                                                          && boxes[i].Low < boxes[j].High + kGap
                                                          && boxes[j].Low < boxes[i].High + kGap);
                }
                EXPECT_TRUE(crowdedByDecade) << "decade " << boxes[i].Value << " dropped";
            }
        }
        EXPECT_EQ(all, c.all);
    }
}

// "0.60.81", "6 810", "60 80100": where 6, 8 and 10 crowd each other the
// decade stays and the neighbours make room.
TEST(ChartTextLayout, DecadeWinsOverItsCrowdedNeighbours)
{
    std::vector<std::string> texts;
    const std::vector<TAxisLabelBox> boxes = logAxis(0.5, 100.0, 200.0, &texts);
    const std::vector<bool> keep = ThinAxisLabels(boxes, true, kGap);
    std::string drawn = " ";
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (keep[i])
            drawn += texts[i] + " ";
    for (const char* decade : {" 1 ", " 10 ", " 100 "})
        EXPECT_NE(drawn.find(decade), std::string::npos) << decade << " missing in" << drawn;
    for (const char* crowded : {" 8 ", " 80 "})
        EXPECT_EQ(drawn.find(crowded), std::string::npos) << crowded << " left in" << drawn;
}

// Linear axes (seconds, clock times, values) at narrow lengths keep labels
// at a regular stride of the tick step; a label without text stays hidden.
TEST(ChartTextLayout, LinearLabelsKeepARegularStride)
{
    struct Case {
        double lo, hi, length;
        int chars;
        bool thinned;
    };
    const Case cases[] = {
        {0.0, 60.0, 600.0, 2, false}, {0.0, 60.0, 40.0, 2, true},    {0.0, 3600.0, 120.0, 4, true},
        {0.0, 120.0, 180.0, 8, true}, {0.0, 0.042, 120.0, 5, true},  {-1.5, 1.5, 40.0, 4, true},
    };
    const int strides[] = {1, 2, 5, 10, 20, 50, 100};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " over " << c.length << " px, " << c.chars
                                        << " characters");
        const std::vector<TAxisLabelBox> boxes = linearAxis(c.lo, c.hi, c.length, c.chars);
        const std::vector<bool> keep = ThinAxisLabels(boxes, false, kGap);
        expectApart(boxes, keep, kGap);
        // The kept labels are the multiples of one stride of the step, and
        // the next finer stride would have let labels meet.
        const double step = boxes[1].Value - boxes[0].Value;
        auto pattern = [&](int stride) {
            std::vector<bool> p(boxes.size());
            for (std::size_t i = 0; i < boxes.size(); ++i)
                p[i] = std::llround(boxes[i].Value / step) % stride == 0;
            return p;
        };
        int found = -1;
        for (std::size_t k = 0; k < std::size(strides) && found < 0; ++k)
            if (pattern(strides[k]) == keep)
                found = static_cast<int>(k);
        ASSERT_GE(found, 0) << "no regular stride";
        EXPECT_EQ(found > 0, c.thinned);
        if (found > 0) {
            const std::vector<bool> finer = pattern(strides[found - 1]);
            bool meet = false;
            for (std::size_t i = 0; i < boxes.size(); ++i)
                for (std::size_t j = i + 1; j < boxes.size(); ++j)
                    meet = meet || (finer[i] && finer[j] && boxes[i].Low < boxes[j].High + kGap
                                    && boxes[j].Low < boxes[i].High + kGap);
            EXPECT_TRUE(meet) << "thinned more than needed";
        }
    }
    std::vector<TAxisLabelBox> blank = linearAxis(0.0, 10.0, 500.0, 2);
    blank[3].Shown = false;
    const std::vector<bool> keep = ThinAxisLabels(blank, false, kGap);
    EXPECT_FALSE(keep[3]);
    EXPECT_TRUE(keep[4]);
}

// The value axes of the report's a(t) picture: four panes in a 16 x 9 cm
// picture leave each pane about 50 px, its labels 16 px high. The outer
// labels (the scale) and zero stay wherever they fit, and a window's taller
// pane keeps every label.
TEST(ChartTextLayout, AShortValueAxisKeepsItsScale)
{
    // Symmetric about zero, or (range -1) 0.15 .. 0.55 in steps of 0.05.
    const auto valueAxis = [](double range, double length) {
        std::vector<TAxisLabelBox> boxes;
        if (range < 0) {
            for (int k = 3; k <= 11; ++k) {
                const double v = 0.05 * k, at = length * (v - 0.15) / 0.4;
                boxes.push_back({v, at - 8.0, at + 8.0, true});
            }
            return boxes;
        }
        const double step = AxisIncrement(-range, range, false, true).Increment;
        const auto last = static_cast<int64_t>(std::floor(range / step + 1e-9));
        for (int64_t k = -last; k <= last; ++k) {
            const double v = static_cast<double>(k) * step;
            const double at = length * (v + range) / (2 * range);
            boxes.push_back({v, at - 8.0, at + 8.0, true});
        }
        return boxes;
    };
    struct Case {
        double range, length;
        std::vector<double> drawn;
    };
    const Case cases[] = {
        {0.066, 50.0, {-0.06, 0.0, 0.06}},
        {0.6, 50.0, {-0.6, 0.0, 0.6}},
        {1.02, 50.0, {-1.0, 0.0, 1.0}},
        {0.13, 50.0, {-0.1, 0.0, 0.1}},
        {0.066, 30.0, {-0.06, 0.06}}, // zero has no room between them
        {-1.0, 50.0, {0.15, 0.35, 0.55}}, // a running r.m.s. over 0.15 .. 0.55
        {0.066, 300.0, {-0.06, -0.04, -0.02, 0.0, 0.02, 0.04, 0.06}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "+-" << c.range << " over " << c.length << " px");
        const std::vector<TAxisLabelBox> boxes = valueAxis(c.range, c.length);
        const std::vector<bool> keep = ThinAxisLabels(boxes, false, 1.0, true);
        expectApart(boxes, keep, 1.0);
        std::vector<double> drawn;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (keep[i])
                drawn.push_back(boxes[i].Value);
        ASSERT_EQ(drawn.size(), c.drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i)
            EXPECT_NEAR(drawn[i], c.drawn[i], 1e-9);
    }
}

// A line's width at a point size: 0.6 of the size per character, so that
// 10 pt gives 6 px per character.
double lineWidth(const std::string& line, int size) { return 0.6 * size * static_cast<double>(line.size()); }

// The headlines of the diagram at the widths of the window, the report's
// picture and the page: the largest size that fits on one line or two, at
// least the smallest size, every line within the width, nothing lost.
TEST(ChartTextLayout, HeadlineFitsItsPicture)
{
    const std::string weighted =
        "Zeitverlauf Effektivwert der Beschleunigung,  frequenzbewertet nach ISO 2631-1 Gesundheit,  Wd Wd Wk,  Ti=1 s";
    const std::string plain = "Frequenzspektrum,  unbewertet";
    struct Case {
        const std::string* text;
        double width;
        int size;
        std::size_t lines;
    };
    const Case cases[] = {
        {&plain, 1000.0, 10, 1},    // room enough
        {&weighted, 1000.0, 10, 1}, // 108 characters at 6 px
        {&weighted, 600.0, 10, 2},  // the report's 16 cm: two lines at full size
        {&weighted, 340.0, 8, 2},   // a narrow window: smaller and on two lines
        {&weighted, 220.0, 8, 3},   // narrower still: the smallest size, more lines
        {&plain, 140.0, 10, 2},
        {&plain, 90.0, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px: " << *c.text);
        const TFittedHeadline f = FitHeadline(*c.text, 10, 8, c.width, lineWidth);
        EXPECT_TRUE(f.Fits);
        EXPECT_EQ(f.PointSize, c.size);
        EXPECT_EQ(f.Lines.size(), c.lines) << f.Text();
        std::string joined;
        for (const std::string& line : f.Lines) {
            EXPECT_LE(lineWidth(line, f.PointSize), c.width) << line;
            EXPECT_FALSE(line.empty());
            EXPECT_NE(line.front(), ' ') << line;
            joined += line;
        }
        // Only the blanks at the breaks are gone.
        auto noBlanks = [](std::string t) {
            std::erase(t, ' ');
            return t;
        };
        EXPECT_EQ(noBlanks(joined), noBlanks(*c.text));
    }
    // Breaks come after the separators first.
    const TFittedHeadline two = FitHeadline(weighted, 10, 8, 600.0, lineWidth);
    ASSERT_EQ(two.Lines.size(), 2u);
    EXPECT_EQ(two.Lines[0].back(), ',');
    EXPECT_EQ(two.Text(), two.Lines[0] + "\n" + two.Lines[1]);

    // A word wider than the width stays whole and is reported.
    const TFittedHeadline word = FitHeadline("Leistungsdichtespektrum", 10, 8, 60.0, lineWidth);
    EXPECT_FALSE(word.Fits);
    EXPECT_EQ(word.Lines, std::vector<std::string>{"Leistungsdichtespektrum"});
    EXPECT_TRUE(FitHeadline("", 10, 8, 100.0, lineWidth).Lines.empty());
}

// A value axis on paper holds its curves' extremes `inset` pixels inside
// the plot area: the range stays where it does so already, else the ends
// that are too close move out, just so far (the curves then touch the
// insets).
TEST(ChartTextLayout, OutputValueRangeHoldsTheCurvesInsideTheirPane)
{
    struct Case {
        const char* name;
        double lower, upper, dataMin, dataMax, height;
        bool same;
    };
    const Case cases[] = {
        {"room enough", -2.0, 2.0, -1.0, 1.0, 30.0, true},
        {"the window's 1 % pad on a small pane", -1.6665, 1.6665, -1.65, 1.65, 32.0, false},
        {"a fixed scale below the peaks", -1.5, 1.5, -1.65, 1.65, 32.0, false},
        {"the top alone", 0.0, 4.0, 0.5, 4.0, 40.0, false},
        {"the bottom alone", -4.0, 10.0, -4.0, 3.0, 40.0, false},
        {"a flat curve on the edge", 1.0, 2.0, 2.0, 2.0, 50.0, false},
        {"no data", -1.0, 1.0, 1.0, -1.0, 30.0, true},
        {"a pane no taller than its insets", -1.0, 1.0, -1.0, 1.0, 4.0, true},
    };
    const double inset = 2.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TValueSpan r = ChartOutputValueRange(c.lower, c.upper, c.dataMin, c.dataMax, c.height, inset);
        if (c.same) {
            EXPECT_EQ(r.Lower, c.lower);
            EXPECT_EQ(r.Upper, c.upper);
            continue;
        }
        EXPECT_LE(r.Lower, c.lower);
        EXPECT_GE(r.Upper, c.upper);
        const double perPixel = (r.Upper - r.Lower) / c.height;
        EXPECT_GE(r.Upper - c.dataMax, inset * perPixel * (1 - 1e-9));
        EXPECT_GE(c.dataMin - r.Lower, inset * perPixel * (1 - 1e-9));
        // Just so far: an end that moved stands at its inset.
        if (r.Upper > c.upper)
            EXPECT_NEAR(r.Upper - c.dataMax, inset * perPixel, 1e-9);
        if (r.Lower < c.lower)
            EXPECT_NEAR(c.dataMin - r.Lower, inset * perPixel, 1e-9);
    }
}

} // namespace
} // namespace kel
