/*
 * Fits chart text into the room a chart gives it and keeps the value axis readable; all widths
 * come from the caller's widthAt callback, measured at a given point size. FitHeadline splits the
 * text into paragraphs at newlines and tries every point size from the base down to the minimum.
 * At each size a paragraph stays on one line or takes its narrowest two-line split. When no size
 * works, each paragraph is wrapped greedily at the minimum size. ThinAxisLabels picks a
 * collision-free subset of tick labels, and ChartOutputValueRange widens a value span so the data
 * stay clear of an inset at both ends.
 */
#include "tdview/ChartTextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace kel {
namespace {

// A place where a line may end: the line ends before `end`, the next one
// starts at `next` (the blanks between them are dropped).
struct TBreak {
    std::size_t end;
    std::size_t next;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Breaks after a comma followed by blanks; where there is none, at blanks.
std::vector<TBreak> breaksOf(const std::string& s, bool commas)
{
    std::vector<TBreak> breaks;
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::size_t end = std::string::npos;
        std::size_t blanks = i;
        // In comma mode a break exists only after a comma that is directly followed by a blank;
        // end is i + 1, so the comma stays on the first line, e.g. "a, b" gives {2, 3}.
        if (commas && s[i] == ',') {
            blanks = i + 1;
            if (blanks < s.size() && isBlank(s[blanks]))
                end = i + 1;
        } else if (!commas && isBlank(s[i]) && i > 0 && !isBlank(s[i - 1])) {
            // Only the first blank of a run starts a break, and never a blank at position 0, so "a
            // b" gives a single break {1, 3}.
            end = i;
        }
        if (end == std::string::npos)
            continue;
        std::size_t next = blanks;
        while (next < s.size() && isBlank(s[next]))
            ++next;
        // A break whose blanks run to the end of the string would leave an empty second line, so
        // trailing blanks never make a break.
        if (next < s.size())
            breaks.push_back({end, next});
    }
    return breaks;
}

std::vector<std::string> paragraphsOf(const std::string& text)
{
    // Every '\n' starts a new paragraph, and a '\r' before it is dropped. The result always has at
    // least one element, and a trailing newline adds an empty last paragraph.
    std::vector<std::string> paragraphs;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        paragraphs.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return paragraphs;
}

// The two-line split of a paragraph whose wider line is narrowest, or
// nothing when the paragraph has no place to break.
bool bestTwoLines(const std::string& p, int size, const TTextWidthAt& widthAt, std::string& first,
                  std::string& second, double& widest)
{
    // Comma breaks win outright: blank breaks are tried only when the paragraph has no comma break
    // at all.
    std::vector<TBreak> breaks = breaksOf(p, true);
    if (breaks.empty())
        breaks = breaksOf(p, false);
    bool any = false;
    for (const TBreak& b : breaks) {
        const std::string a = p.substr(0, b.end);
        const std::string c = p.substr(b.next);
        const double w = std::max(widthAt(a, size), widthAt(c, size));
        // The strict < keeps the earliest of several equally wide splits. widest is written only
        // when a split exists, so the caller must check the return value first.
        if (!any || w < widest) {
            any = true;
            widest = w;
            first = a;
            second = c;
        }
    }
    return any;
}

// Greedy: as much of the paragraph on each line as fits, broken at its
// separators first and, inside a piece still too wide, at blanks.
std::vector<std::string> wrapped(const std::string& p, int size, double available, const TTextWidthAt& widthAt,
                                 bool& fits)
{
    // Pieces as [start, end) of p with the start of the piece after.
    struct TPiece {
        std::size_t start, end;
    };
    std::vector<TPiece> pieces;
    // The lambda recurses through self. A comma piece wider than available is split again at
    // blanks, and a paragraph without comma breaks is split only at blanks. Pieces from the blank
    // pass are kept even when they are still too wide.
    auto addSplit = [&](std::size_t start, std::size_t end, bool commas, auto& self) -> void {
        const std::string part = p.substr(start, end - start);
        std::vector<TBreak> breaks = breaksOf(part, commas);
        if (breaks.empty()) {
            if (commas)
                self(start, end, false, self);
            else
                pieces.push_back({start, end});
            return;
        }
        std::size_t from = 0;
        // A sentinel break at the end of the part makes the loop emit the last piece, from the
        // final next to the end.
        breaks.push_back({part.size(), part.size()});
        for (const TBreak& b : breaks) {
            // Positions s and e are absolute in p, so later lines can be cut from p together with
            // the original separators between pieces.
            const std::size_t s = start + from, e = start + b.end;
            if (commas && widthAt(p.substr(s, e - s), size) > available)
                self(s, e, false, self);
            else
                pieces.push_back({s, e});
            from = b.next;
        }
    };
    addSplit(0, p.size(), true, addSplit);

    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < pieces.size()) {
        std::size_t j = i + 1;
        // The width tested is the whole span of p from piece i to piece j, blanks included, so it
        // equals the width of the line that would be emitted.
        while (j < pieces.size()
               && widthAt(p.substr(pieces[i].start, pieces[j].end - pieces[i].start), size) <= available)
            ++j;
        // A line always takes at least piece i, even when that piece alone exceeds available, so
        // the loop always advances.
        lines.push_back(p.substr(pieces[i].start, pieces[j - 1].end - pieces[i].start));
        // fits is only ever cleared here, never set, so the caller must start it at true; one
        // overwide line makes the whole result not fit.
        fits = fits && widthAt(lines.back(), size) <= available;
        i = j;
    }
    return lines;
}

bool overlaps(const TAxisLabelBox& a, const TAxisLabelBox& b, double gap)
{
    // Intervals closer than gap count as overlapping. With gap 0, [0,1] and [1,2] only touch and
    // do not overlap.
    return a.Low < b.High + gap && b.Low < a.High + gap;
}

// Whether any two of the chosen labels come too close.
bool anyCollision(const std::vector<TAxisLabelBox>& labels, const std::vector<bool>& chosen, double gap)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (chosen[i])
            order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return labels[a].Low < labels[b].Low; });
    // The labels are swept in order of Low, and reach holds the largest High seen so far. A label
    // collides when it starts within gap of that reach, which also catches one wide earlier label
    // spanning several later ones.
    double reach = 0.0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const TAxisLabelBox& l = labels[order[k]];
        if (k > 0 && l.Low < reach + gap)
            return true;
        reach = k == 0 ? l.High : std::max(reach, l.High);
    }
    return false;
}

// Decades first, then by the leading digit.
double logRank(double v)
{
    // Zero, negative, NaN and infinite values rank 100, after every real mantissa.
    if (!(v > 0.0) || !std::isfinite(v))
        return 100.0;
    // m is the mantissa in [1, 10). Decades get 0; values just below a power of ten from rounding
    // in log10 count as decades too. Other values rank by mantissa, e.g. 200 gives 2 and 50 gives
    // 5.
    const double m = v / std::pow(10.0, std::floor(std::log10(v)));
    if (std::fabs(m - 1.0) < 1e-6 || m > 9.99999)
        return 0.0;
    return m;
}

} // namespace

// Raises the size to at least ChartOutputMinPointSize and never lowers it.
int ChartOutputPointSize(int pointSize) { return std::max(pointSize, ChartOutputMinPointSize); }

std::string TFittedHeadline::Text() const
{
    std::string text;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += Lines[i];
    }
    return text;
}

TFittedHeadline FitHeadline(const std::string& text, int basePointSize, int minPointSize, double available,
                            const TTextWidthAt& widthAt)
{
    TFittedHeadline fitted;
    // Empty text returns the default-constructed result without calling widthAt.
    if (text.empty())
        return fitted;
    const std::vector<std::string> paragraphs = paragraphsOf(text);
    // Clamping the minimum to the base size makes the loop run at least once.
    minPointSize = std::min(minPointSize, basePointSize);
    for (int size = basePointSize; size >= minPointSize; --size) {
        // One line per paragraph, or two where one does not fit.
        std::vector<std::string> lines;
        bool fits = true;
        for (const std::string& p : paragraphs) {
            if (widthAt(p, size) <= available) {
                lines.push_back(p);
                continue;
            }
            std::string first, second;
            double widest = 0.0;
            // In this pass a paragraph may take at most two lines. If one paragraph fails, the
            // whole size is dropped and the next smaller one is tried.
            if (!bestTwoLines(p, size, widthAt, first, second, widest) || widest > available) {
                fits = false;
                break;
            }
            lines.push_back(first);
            lines.push_back(second);
        }
        if (fits) {
            fitted.PointSize = size;
            fitted.Lines = std::move(lines);
            fitted.Fits = true;
            return fitted;
        }
    }
    // Fallback at the minimum size: here a paragraph may take any number of lines. Fits stays true
    // only when every wrapped line fits, because wrapped clears it on any overwide line.
    fitted.PointSize = minPointSize;
    fitted.Fits = true;
    for (const std::string& p : paragraphs)
        for (std::string& line : wrapped(p, minPointSize, available, widthAt, fitted.Fits))
            fitted.Lines.push_back(std::move(line));
    return fitted;
}

std::vector<bool> ThinAxisLabels(const std::vector<TAxisLabelBox>& labels, bool logarithmic, double gap, bool keepEnds)
{
    std::vector<bool> shown(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i)
        shown[i] = labels[i].Shown;
    // Labels already free of collisions are returned as they are; labels not marked Shown are
    // never brought back.
    if (!anyCollision(labels, shown, gap))
        return shown;

    if (logarithmic) {
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < labels.size(); ++i)
            if (shown[i])
                order.push_back(i);
        // With values 1, 2, 5 and 10, the ranks are 0, 2, 5 and 0, so the order is 1, 10, 2, 5.
        // Labels of equal rank go from low to high position.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const double ra = logRank(labels[a].Value), rb = logRank(labels[b].Value);
            return ra != rb ? ra < rb : labels[a].Low < labels[b].Low;
        });
        std::vector<bool> kept(labels.size(), false);
        std::vector<std::size_t> keptList;
        // Greedy: each label in rank order is kept only if it overlaps none of those already kept,
        // so decades claim their room first.
        for (std::size_t i : order) {
            bool room = true;
            for (std::size_t k : keptList)
                room = room && !overlaps(labels[i], labels[k], gap);
            if (room) {
                kept[i] = true;
                keptList.push_back(i);
            }
        }
        return kept;
    }

    // The tick step: the smallest distance between neighbouring values.
    std::vector<double> values;
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (shown[i])
            values.push_back(labels[i].Value);
    std::sort(values.begin(), values.end());
    // Duplicate values are skipped. With fewer than two distinct shown values, step stays 0 and
    // every step-based rule below is switched off.
    double step = 0.0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        const double d = values[i] - values[i - 1];
        if (d > 0.0 && (step == 0.0 || d < step))
            step = d;
    }
    // A value axis without its outer labels has lost its scale (a stride
    // of five steps keeps only zero of -0.06 ... 0.06): they stay, and zero,
    // wherever they have room; the stride fills in around them.
    std::vector<bool> fixed(labels.size(), false);
    std::vector<std::size_t> fixedList;
    if (keepEnds) {
        constexpr std::size_t None = static_cast<std::size_t>(-1);
        std::size_t low = None, high = None, zero = None;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (!shown[i])
                continue;
            // With ties, the strict comparisons keep the first label for low and high. Zero takes
            // the last label within step * 1e-6 of 0.
            if (low == None || labels[i].Value < labels[low].Value)
                low = i;
            if (high == None || labels[i].Value > labels[high].Value)
                high = i;
            if (step > 0.0 && std::fabs(labels[i].Value) < step * 1e-6)
                zero = i;
        }
        // The lowest is fixed first, then the highest, then zero. Each is fixed only if it clears
        // the ones already fixed, and an index met twice (low equal to high) is fixed once.
        for (const std::size_t i : {low, high, zero}) {
            if (i == None || fixed[i])
                continue;
            bool room = true;
            for (const std::size_t k : fixedList)
                room = room && !overlaps(labels[i], labels[k], gap);
            if (room) {
                fixed[i] = true;
                fixedList.push_back(i);
            }
        }
    }
    // Best, a regular stride counted from the lowest label that reaches the
    // highest and zero: -0.06, 0, 0.06 of seven, 0.15, 0.35, 0.55 of nine.
    if (keepEnds && !fixedList.empty()) {
        std::vector<std::size_t> byValue;
        for (std::size_t i = 0; i < labels.size(); ++i)
            if (shown[i])
                byValue.push_back(i);
        std::sort(byValue.begin(), byValue.end(),
                  [&](std::size_t a, std::size_t b) { return labels[a].Value < labels[b].Value; });
        // A non-empty fixedList means at least one label is shown, so byValue is not empty and
        // last cannot wrap around. zeroAt of last + 1 means no zero label.
        const std::size_t last = byValue.size() - 1;
        std::size_t zeroAt = last + 1;
        for (std::size_t k = 0; k <= last && step > 0.0; ++k)
            if (std::fabs(labels[byValue[k]].Value) < step * 1e-6)
                zeroAt = k;
        for (std::size_t stride = 2; stride <= last; ++stride) {
            // A stride must divide last so that both the lowest and the highest label are kept,
            // and it must divide zeroAt when zero is present. Smaller strides are tried first.
            if (last % stride != 0 || (zeroAt <= last && zeroAt % stride != 0))
                continue;
            std::vector<bool> regular(labels.size(), false);
            for (std::size_t k = 0; k <= last; k += stride)
                regular[byValue[k]] = true;
            if (!anyCollision(labels, regular, gap))
                return regular;
        }
    }
    // A stride label that crowds a fixed label gives way to it.
    const auto crowdsFixed = [&](std::size_t i) {
        for (const std::size_t k : fixedList)
            if (k != i && overlaps(labels[i], labels[k], gap))
                return true;
        return false;
    };
    std::vector<bool> kept(labels.size(), false);
    if (step > 0.0) {
        // Here strides count whole steps from zero, not from the lowest label: with step 0.1, the
        // value 0.5 gives 5, so it is kept under stride 5. Fixed labels are always kept.
        for (int64_t stride : {2, 5, 10, 20, 50, 100, 200, 500, 1000}) {
            bool any = false;
            for (std::size_t i = 0; i < labels.size(); ++i) {
                kept[i] = fixed[i]
                          || (shown[i] && std::llround(labels[i].Value / step) % stride == 0 && !crowdsFixed(i));
                any = any || kept[i];
            }
            // A stride that keeps nothing is passed over, so an empty set is never returned from
            // here.
            if (any && !anyCollision(labels, kept, gap))
                return kept;
        }
    }
    // When no stride leaves room, the fixed labels alone are returned.
    if (!fixedList.empty())
        return fixed;
    // Nothing thinner leaves room: the first label alone.
    std::fill(kept.begin(), kept.end(), false);
    // This is the first shown label in input order, not the lowest by value.
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (shown[i]) {
            kept[i] = true;
            break;
        }
    return kept;
}

TValueSpan ChartOutputValueRange(double lower, double upper, double dataMin, double dataMax, double height,
                                 double inset)
{
    TValueSpan span{lower, upper};
    // On NaN data, reversed data, an inset taking half the height or more, or an empty or reversed
    // span, the requested span comes back unchanged.
    if (!(dataMin <= dataMax) || !(height > 2.0 * inset) || !(upper > lower) || !std::isfinite(dataMin) ||
        !std::isfinite(dataMax))
        return span;
    // share is the inset as a fraction of the height. In value units the margin is share * (hi -
    // lo), so it grows as the span widens.
    const double share = inset / height;
    const auto fits = [&](double lo, double hi) {
        const double margin = share * (hi - lo);
        const double slack = 1e-12 * (hi - lo);
        // The relative slack stops rounding in the formulas below from failing their own check.
        return dataMax <= hi - margin + slack && dataMin >= lo + margin - slack;
    };
    if (fits(lower, upper))
        return span;
    // The inset grows with the span it makes: the top alone, the bottom
    // alone, or both ends move out, whichever holds the data first.
    double lo = lower, hi = std::max(upper, (dataMax - share * lower) / (1.0 - share));
    if (!fits(lo, hi)) {
        hi = upper;
        lo = std::min(lower, (dataMin - share * upper) / (1.0 - share));
    }
    if (!fits(lo, hi)) {
        // s is the span whose two margins of share * s bracket the data exactly, since 1 - 2 *
        // share is positive.
        const double s = (dataMax - dataMin) / (1.0 - 2.0 * share);
        lo = dataMin - share * s;
        hi = dataMax + share * s;
    }
    // Both ends are at most widened, never pulled in past the requested span.
    span.Lower = std::min(lower, lo);
    span.Upper = std::max(upper, hi);
    return span;
}

} // namespace kel

