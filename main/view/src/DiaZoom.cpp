/*
 * Pure helpers for a diagram's zoom, scroll and track-bar state, plus a memory that brings back a
 * zoom range for each axis kind. TDiaZoomState keeps one remembered range for time kinds and one
 * for frequency kinds: Remember stores a range, RestoreRange hands it back only when it differs
 * from what is shown, and Clear drops both ranges and the Zoomed flag. Track bars work in integer
 * positions. DiaTrackScale picks seconds per position, DiaTrackBars turns ranges into positions,
 * and DiaTrackPosRange and DiaTrackWidthRange turn a moved bar back into a range.
 * DiaRefillTimeTrace reuses a whole-view trace through TDiaWholeViewMemo before asking the data
 * module to refill.
 */
#include "tdview/DiaZoom.h"

#include "support/Format.h"
#include "tddata/DataModul.h"
#include "tddata/DiaTarget.h"
#include "tdview/DiaMouse.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kel {

namespace {

// A track position from seconds; out-of-range values are held at the int
// limits so that a huge or broken range cannot overflow the conversion.
int32_t TrackInt(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t TruncPos(double seconds, double scale)
{
    // Division by a zero scale gives an infinity or NaN, which the isfinite test turns into
    // position 0.
    const double v = seconds / scale;
    if (!std::isfinite(v))
        return 0;
    // Truncates toward zero, unlike DiaTrackPosition, which rounds; the ±2e9 clamp keeps the value
    // inside the int32 range before Trunc.
    return TrackInt(Trunc(std::clamp(v, -2.0e9, 2.0e9)));
}

} // namespace

void TDiaZoomState::Remember(int32_t kind, TXRange range)
{
    // Kinds that are neither frequency nor time kinds have no memory, so the call does nothing for
    // them.
    TDiaZoomMemory* m = IsDiaFrequencyKind(kind) ? &FreqZoom : IsDiaTimeKind(kind) ? &TimeZoom : nullptr;
    if (m == nullptr)
        return;
    m->On = true;
    m->Min = range.Min;
    m->Max = range.Max;
}

bool TDiaZoomState::RestoreRange(int32_t kind, TXRange shown, TXRange& range) const
{
    const TDiaZoomMemory* m =
        IsDiaFrequencyKind(kind) ? &FreqZoom : IsDiaTimeKind(kind) ? &TimeZoom : nullptr;
    // Nothing is restored when no range was remembered or the remembered range is the one already
    // shown, so callers skip a re-zoom that would change nothing.
    if (m == nullptr || !m->On || (m->Min == shown.Min && m->Max == shown.Max))
        return false;
    range = {m->Min, m->Max};
    return true;
}

void TDiaZoomState::Clear()
{
    TimeZoom = {};
    FreqZoom = {};
    Zoomed = false;
}

bool IsDiaReloadKind(int32_t kind)
{
    return (kind >= 0 && kind <= 3) || (kind >= 7 && kind <= 11);
}

TDiaReloadPlan DiaReloadPlan(uint8_t role, int32_t kind, bool terzDown)
{
    TDiaReloadPlan p;
    p.BufKind = TDataModul::DiaKindToBufKind(kind);
    // Measurement diagrams and cursor graphs read masked data; the third-octave form applies only
    // to cursor graphs, and only when terzDown is set.
    p.Masked = role == drMeasDiagram || role == drCursorGraph;
    p.ThirdOctave = role == drCursorGraph && terzDown;
    return p;
}

TXRange DiaAutoScaleRange(double yMin, double yMax)
{
    // Pads by 1% of the span on each side: yMin 0 and yMax 100 give {-1, 101}. Equal inputs get no
    // padding.
    const double p = 0.01 * (yMax - yMin);
    return {yMin - p, yMax + p};
}

TXRange DiaUndoZoomRange(int32_t kind, TXRange timeRange, TXRange spectrumRange)
{
    return IsDiaFrequencyKind(kind) ? spectrumRange : timeRange;
}

TXRange DiaScrollRange(int32_t kind, TXRange shown, double previousWidth)
{
    // A frequency view scrolled below DiaSpectrumMinX is pinned there, with Max set to the larger
    // of previousWidth and DiaSpectrumMinWidth.
    if (IsDiaFrequencyKind(kind) && shown.Min < DiaSpectrumMinX)
        return {DiaSpectrumMinX, std::max(previousWidth, DiaSpectrumMinWidth)};
    return shown;
}

TXRange DiaRestingScrollRange(int32_t kind, TXRange shown)
{
    // Once the view is at rest, a frequency view whose start reached 0 or below restarts at
    // DiaSpectrumMinX, with Max set to the width it had.
    if (IsDiaFrequencyKind(kind) && shown.Min <= 0.0)
        return {DiaSpectrumMinX, shown.Max - shown.Min};
    return shown;
}

TXRange DiaZoomByFactor(TXRange shown, double factor, double centre)
{
    // A zero, negative, NaN or infinite factor leaves the view unchanged.
    if (!(factor > 0.0) || !std::isfinite(factor))
        return shown;
    // The centre stays fixed and both sides shrink by the factor: shown {0, 10}, factor 2 and
    // centre 4 give {2, 7}.
    return {centre - (centre - shown.Min) / factor, centre + (shown.Max - centre) / factor};
}

double DiaTrackScale(double fullEnd, double axisMax)
{
    // Spreads the larger end over 32767 positions: fullEnd 65534 and axisMax 100 give 2 seconds
    // per position. A zero or non-finite result falls back to 1.
    const double scale = std::max(fullEnd, axisMax) / 32767.0;
    return scale == 0.0 || !std::isfinite(scale) ? 1.0 : scale;
}

TDiaTrackBars DiaTrackBars(TXRange full, TXRange axis, double scale)
{
    TDiaTrackBars t;
    t.PosMin = TruncPos(full.Min, scale);
    t.PosMax = TruncPos(full.Max, scale);
    t.PosSelStart = TruncPos(axis.Min, scale);
    t.PosSelEnd = TruncPos(axis.Max, scale);
    // The bar's current position is the selection start and its current width is the selection
    // width, so both bars open on what is shown.
    t.Pos = t.PosSelStart;
    t.WidthMin = 0;
    t.WidthMax = TruncPos(full.Max - full.Min, scale);
    t.WidthSelStart = 0;
    t.WidthSelEnd = TruncPos(axis.Max - axis.Min, scale);
    t.Width = t.WidthSelEnd;
    return t;
}

TXRange DiaTrackPosRange(int32_t position, double scale, TXRange axis)
{
    // Moving the position bar shifts the start and keeps the shown width.
    const double min = position * scale;
    return {min, min + (axis.Max - axis.Min)};
}

TXRange DiaTrackWidthRange(int32_t position, double scale, TXRange axis)
{
    // Moving the width bar keeps the start and sets a new width.
    return {axis.Min, axis.Min + position * scale};
}

double DiaTrackEditValue(int32_t kind, double value)
{
    // The negated test also catches NaN, which becomes 0.
    if (!(value >= 0.0))
        value = 0.0;
    if (IsDiaFrequencyKind(kind) && value < DiaSpectrumMinX)
        value = DiaSpectrumMinX;
    return value;
}

TXRange DiaTrackEditRange(bool positionField, double value, TXRange axis)
{
    // A typed position keeps the shown width; a typed width keeps the shown start.
    if (positionField)
        return {value, value + (axis.Max - axis.Min)};
    return {axis.Min, axis.Min + value};
}

TXRange DiaTrackEditRange(int32_t kind, bool positionField, double value, TXRange axis, TXRange full)
{
    const TXRange typed = DiaTrackEditRange(positionField, value, axis);
    // With an empty or inverted full range, or a non-finite typed range, there is nothing to hold
    // inside. A finite typed range is kept as it is; otherwise the full range is returned.
    if (!(full.Max > full.Min) || !std::isfinite(typed.Min) || !std::isfinite(typed.Max))
        return std::isfinite(typed.Min) && std::isfinite(typed.Max) ? typed : full;
    if (!IsDiaTimeKind(kind) && !IsDiaFrequencyKind(kind))
        return typed;
    // The width as shown or typed, not typed.Max - typed.Min: a huge typed
    // start leaves too few bits for it there.
    return DiaHoldInside(typed.Min, positionField ? axis.Max - axis.Min : value, full);
}

int32_t DiaTrackPosition(double value, double scale)
{
    const double v = value / scale;
    if (!std::isfinite(v))
        return 0;
    // Rounds to the nearest position, where TruncPos truncates; a non-finite quotient gives 0.
    return TrackInt(Round(std::clamp(v, -2.0e9, 2.0e9)));
}

std::string DiaBottomAxisTitle(const std::string& xCaption, bool zoomed, const TLangTable& texts)
{
    // When zoomed, text 152 follows the caption after five spaces; the time-of-day title uses
    // nine.
    return zoomed ? xCaption + "     " + texts.text(152) : xCaption;
}

std::string DiaTimeOfDayAxisTitle(const std::string& date, bool zoomed, const TLangTable& texts)
{
    return zoomed ? date + "         " + texts.text(152) : date;
}

namespace {

// Milliseconds of the finest time field of a date/time pattern; 0 when the
// pattern shows no time. Quoted text is skipped, as when formatting.
int64_t PatternResolutionMs(const std::string& pattern)
{
    int64_t finest = 0;
    // Keeps the smallest non-zero unit seen, so "hh:mm:ss" gives 1000.
    const auto take = [&finest](int64_t ms) {
        if (finest == 0 || ms < finest)
            finest = ms;
    };
    bool afterHour = false;
    char quote = 0;
    for (const char raw : pattern) {
        if (quote) {
            if (raw == quote)
                quote = 0;
            continue;
        }
        // Letters are folded to lower case by hand, so the test does not depend on the locale.
        const char c = static_cast<char>(raw >= 'A' && raw <= 'Z' ? raw - 'A' + 'a' : raw);
        if (c == '\'' || c == '"')
            quote = c;
        else if (c == 'z')
            take(1);
        else if (c == 's')
            take(1000);
        else if (c == 'n' || (c == 'm' && afterHour))
            take(60000);
        else if (c == 'h')
            take(3600000);
        // "m" means minutes right after an hour field, as when formatting.
        if (c == 'h')
            afterHour = true;
        else if (c >= 'a' && c <= 'z' && c != 'm')
            afterHour = false;
    }
    return finest;
}

} // namespace

std::string DiaTimeOfDayLabel(const std::string& pattern, TDateTime clock, const TDateTimeSeparators& separators)
{
    const int64_t unit = PatternResolutionMs(pattern);
    constexpr double msPerDay = 86400000.0;
    // Days before 1899-12-30 count their time backwards; such clocks are
    // shown as they come.
    if (unit > 1 && std::isfinite(clock) && clock >= 0.0 && clock < 3.0e6) {
        const int64_t ms = std::llround(clock * msPerDay);
        // Rounds half up to the pattern's finest unit before formatting: a unit of 1000 turns 1500
        // ms into 2000 ms. Patterns with a unit of 0 or 1 skip the rounding.
        clock = static_cast<double>((ms + unit / 2) / unit * unit) / msPerDay;
    }
    return FormatDateTime(pattern, clock, separators);
}

void TDiaWholeViewMemo::Keep(const TTraceData& trace, TXRange whole)
{
    // Only a valid, non-empty trace that spans exactly the whole range is kept, under the trace's
    // address. A later Keep for the same trace replaces the earlier one.
    if (trace.Valid && trace.Count > 0 && trace.XMin == whole.Min && trace.XMax == whole.Max)
        kept_[&trace] = trace;
}

bool TDiaWholeViewMemo::Restore(TTraceData& trace, TXRange view) const
{
    const auto it = kept_.find(&trace);
    // Restores only when a trace was kept for this address and it spans exactly the requested
    // view.
    if (it == kept_.end() || it->second.XMin != view.Min || it->second.XMax != view.Max)
        return false;
    trace = it->second;
    return true;
}

int DiaRefillTimeTrace(TDataModul& data, TDiaTarget& target, TRWBuf& cache, TDiaWholeViewMemo& memo, int32_t row,
                       TBufKind bufKind, bool weighted, bool masked, TXRange view, TXRange whole)
{
    // The noise kind has one trace of its own. Other kinds look up theirs by row, dia kind and
    // weighting, and may find none.
    TTraceData* trace = bufKind == bkNoise
                            ? &target.Traces().NoiseTrace
                            : target.Traces().GetTrace(row, TDataModul::BufKindToDiaKind(bufKind), weighted);
    if (trace != nullptr) {
        // Keep runs first, so a trace now showing the whole range is remembered before the view
        // changes. When the view is the whole range again, Restore puts that trace back and the
        // function returns 0 without a refill.
        memo.Keep(*trace, whole);
        if (memo.Restore(*trace, view))
            return 0;
    }
    int r = data.FillChannelTrace(target, cache, row, view.Min, view.Max, bufKind, weighted, masked, DiaRefillNorm);
    // A masked signal fill that returns -9 is tried once more unmasked; any other result is
    // returned as it comes.
    if (r == -9 && bufKind == bkSignal && masked)
        r = data.FillChannelTrace(target, cache, row, view.Min, view.Max, bufKind, weighted, false, DiaRefillNorm);
    return r;
}

} // namespace kel
