#pragma once
// The x range of a diagram window as the user zooms, pans and moves the
// track bars, decided without widgets: which range a request gives, where the
// track bars stand for a range and back, which range is remembered per
// domain, and what a refill of the visible traces asks of the data module.
// The window (TDiaForm) applies the results to its chart, scroll bars and
// timers.
//
// Conventions: x in s for the time kinds (0, 1, 7..11), in Hz for the
// frequency kinds (2, 3). Track bar positions are integers: seconds (or Hz)
// divided by the track scale. Single-threaded, no state beyond the records.

#include "tdview/DiaSetup.h"
#include "tddata/RWBuf.h"
#include "support/Format.h"

#include <cstdint>
#include <map>
#include <string>

namespace kel {

// A closed x range.
struct TXRange {
    double Min = 0.0;
    double Max = 0.0;
    bool operator==(const TXRange&) const = default;
};

// A remembered x range of one domain (time or frequency); On false: none.
struct TDiaZoomMemory {
    bool On = false;
    double Min = 0.0;
    double Max = 0.0;
};

// The two remembered ranges of a window; both switch off when its traces
// are cleared.
struct TDiaZoomState {
    TDiaZoomMemory TimeZoom;  // kinds 0, 1, 7..11
    TDiaZoomMemory FreqZoom;  // kinds 2, 3
    // The chart shows less or other than the full range (what undoing the
    // zoom shows); the bottom axis title then carries "(Teilbereich)".
    bool Zoomed = false;

    // Notes range as the remembered one of kind's domain (nothing for
    // other kinds).
    void Remember(int32_t kind, TXRange range);
    // The remembered range of kind's domain that differs from shown, or
    // false when there is none (off, another kind, or equal to shown).
    bool RestoreRange(int32_t kind, TXRange shown, TXRange& range) const;
    void Clear();
};

// Smallest left end of a spectrum view in Hz and smallest width a spectrum
// keeps when its left end is pulled back to it.
inline constexpr double DiaSpectrumMinX = 0.001;
inline constexpr double DiaSpectrumMinWidth = 0.01;

// The chart kinds whose traces are refilled for a new x range: 0..3, 7..11.
bool IsDiaReloadKind(int32_t kind);

// How a refill of the visible traces reads the caches: the cache kind of the
// chart kind, masking (on in roles 1 and 2, the mask editor shows the
// masked parts) and the third-octave switch (counts in role 2 only).
struct TDiaReloadPlan {
    TBufKind BufKind = bkSignal;
    bool Masked = false;
    bool ThirdOctave = false;
};
TDiaReloadPlan DiaReloadPlan(uint8_t role, int32_t kind, bool terzDown);
// The norm a refill passes: no norm code, so a refill that builds extra
// curves builds the peak/r.m.s. and MTVV/r.m.s. curves, never KB-F cycles.
inline constexpr TNormCode DiaRefillNorm = static_cast<TNormCode>(-2);

// The whole-view points of time traces, kept while the view is zoomed:
// going back to the whole view of a long recording shows them again instead
// of reading every sample of the caches once more (the refill of a view
// reads all samples inside it). Kept per trace; the trace's other
// parameters (kind, weighting, masking) are fixed by the trace it is and
// the window's role. Clear it whenever the traces are cleared.
class TDiaWholeViewMemo {
public:
    // Before trace is refilled for another view: a copy is kept when it
    // shows whole (valid, XMin and XMax equal to it).
    void Keep(const TTraceData& trace, TXRange whole);
    // A refill of trace for view: when a copy of that view is kept it is put
    // back into trace; true then.
    bool Restore(TTraceData& trace, TXRange view) const;
    void Clear() { kept_.clear(); }

private:
    std::map<const TTraceData*, TTraceData> kept_;
};

class TDiaTarget;
class TDataModul;

// Refills a time trace for a new view as a change of view does: row's trace
// of bufKind (bkNoise: the noise trace), weighted, masked, with the refill
// norm; a signal (bkSignal) without masked caches is read unmasked. The
// whole view comes from memo when it holds it, and a trace showing the
// whole view is kept there before a smaller view replaces it. Result: the
// data module's (0 or negative; the trace keeps its points on failure).
int DiaRefillTimeTrace(TDataModul& data, TDiaTarget& target, TRWBuf& cache, TDiaWholeViewMemo& memo, int32_t row,
                       TBufKind bufKind, bool weighted, bool masked, TXRange view, TXRange whole);

// The value axis range autoscale gives over [yMin, yMax]: 1 % of the span
// added on both sides.
TXRange DiaAutoScaleRange(double yMin, double yMax);

// The full range undoing a zoom shows: the block's time range [t0, t1] for
// time kinds, the spectrum range [f0, f1] for kinds 2 and 3.
TXRange DiaUndoZoomRange(int32_t kind, TXRange timeRange, TXRange spectrumRange);

// A pan step of the chart moved the bottom axis to shown; previousWidth is
// the width before the step. A spectrum (kinds 2, 3) is not panned below
// 0.001 Hz: [0.001, max(previousWidth, 0.01)]. Time kinds stay as shown.
TXRange DiaScrollRange(int32_t kind, TXRange shown, double previousWidth);

// The range refilled once panning has come to rest: for kinds 2 and 3 a left
// end not above 0 gives [0.001, max - min]; otherwise shown.
TXRange DiaRestingScrollRange(int32_t kind, TXRange shown);

// A view [min, max] zoomed by factor (above 1 zooms in, below 1 out) around
// centre: the distances of both ends to the centre are divided by factor.
// A factor not above 0 or not finite leaves the range.
TXRange DiaZoomByFactor(TXRange shown, double factor, double centre);

// Scale of the track bars: max(full end, axis maximum) / 32767, or 1 when
// that is 0 (a block without time range). Seconds = position * scale.
double DiaTrackScale(double fullEnd, double axisMax);

// The track bars for a full range and an axis range at a scale; positions
// truncate seconds / scale.
struct TDiaTrackBars {
    int32_t PosMin = 0, PosMax = 0, PosSelStart = 0, PosSelEnd = 0, Pos = 0;
    int32_t WidthMin = 0, WidthMax = 0, WidthSelStart = 0, WidthSelEnd = 0, Width = 0;
    bool operator==(const TDiaTrackBars&) const = default;
};
TDiaTrackBars DiaTrackBars(TXRange full, TXRange axis, double scale);

// The range after the position track bar came to rest at position: it starts
// at position * scale and keeps the current width.
TXRange DiaTrackPosRange(int32_t position, double scale, TXRange axis);
// The range after the width track bar came to rest at position: the left
// end stays, the width becomes position * scale.
TXRange DiaTrackWidthRange(int32_t position, double scale, TXRange axis);

// A value typed into a track edit field: a negative value counts as 0, and
// for kinds 2 and 3 a value below 0.001 as 0.001.
double DiaTrackEditValue(int32_t kind, double value);
// The range of a value entered into the position field (positionField) or
// the width field, for the axis range shown.
TXRange DiaTrackEditRange(bool positionField, double value, TXRange axis);
// The same held inside full, the range undoing the zoom shows, as a pan
// step is: a view wider than full shows full, one beyond an end is moved
// back keeping its width. The sliders span full only, so a typed start or
// width past the data would leave them at an end that says something else
// than the field.
TXRange DiaTrackEditRange(int32_t kind, bool positionField, double value, TXRange axis, TXRange full);
// The track bar position of a value: Round(value / scale), halves to even.
int32_t DiaTrackPosition(double value, double scale);

// The bottom axis title: the x caption, and while the chart is zoomed the
// caption + "     " + text 152 ("(Teilbereich)").
std::string DiaBottomAxisTitle(const std::string& xCaption, bool zoomed, const TLangTable& texts);
// The bottom axis title in time-of-day mode: the date of the view's left
// end, and while the chart is zoomed the date + "         " + text 152.
std::string DiaTimeOfDayAxisTitle(const std::string& date, bool zoomed, const TLangTable& texts);
// A bottom axis label in time-of-day mode: the clock time formatted with the
// pattern after rounding it to the pattern's finest field (milliseconds,
// seconds, minutes or hours), so that 09:31:39.6 reads "09:31:40" and not
// the second before.
std::string DiaTimeOfDayLabel(const std::string& pattern, TDateTime clock, const TDateTimeSeparators& separators);

} // namespace kel
