// Range arithmetic of zooming, panning and the track bars of the diagram.
#include "tdview/DiaZoom.h"

#include "tddata/BuiltinTexts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

// Pan steps: a spectrum is held at 0.001 Hz with the previous width (at
// least 0.01 Hz); time kinds and spectra right of the limit pass unchanged.
TEST(DiaZoom, ScrollHoldsSpectraAtTheirLeftEnd)
{
    struct Case {
        int32_t kind;
        TXRange shown;
        double previousWidth;
        TXRange expected;
    } cases[] = {
        {2, {-0.5, 9.5}, 10.0, {0.001, 10.0}},
        {3, {0.0005, 0.0055}, 0.005, {0.001, 0.01}},  // narrow: the minimum width
        {2, {0.001, 5.0}, 4.999, {0.001, 5.0}},       // at the limit: unchanged
        {2, {1.0, 11.0}, 10.0, {1.0, 11.0}},
        {0, {-3.0, 7.0}, 10.0, {-3.0, 7.0}},          // time kinds are not held
        {9, {-3.0, 7.0}, 10.0, {-3.0, 7.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " min " << c.shown.Min);
        EXPECT_EQ(DiaScrollRange(c.kind, c.shown, c.previousWidth), c.expected);
    }
    // Once at rest, a spectrum left end not above 0 starts at 0.001 Hz and
    // keeps the width.
    EXPECT_EQ(DiaRestingScrollRange(2, {-2.0, 8.0}), (TXRange{0.001, 10.0}));
    EXPECT_EQ(DiaRestingScrollRange(3, {0.0, 8.0}), (TXRange{0.001, 8.0}));
    EXPECT_EQ(DiaRestingScrollRange(1, {-2.0, 8.0}), (TXRange{-2.0, 8.0}));
}

// Zoom steps around a centre; worked by hand: [0, 100] by 2 around 50 is
// [25, 75], by 0.5 around 0 is [0, 200].
TEST(DiaZoom, ZoomByFactorKeepsTheCentre)
{
    struct Case {
        TXRange shown;
        double factor, centre;
        TXRange expected;
    } cases[] = {
        {{0.0, 100.0}, 2.0, 50.0, {25.0, 75.0}},
        {{0.0, 100.0}, 0.5, 0.0, {0.0, 200.0}},
        {{10.0, 20.0}, 4.0, 20.0, {17.5, 20.0}},  // centre at the right end
        {{10.0, 20.0}, 0.0, 15.0, {10.0, 20.0}},  // refused factors
        {{10.0, 20.0}, -2.0, 15.0, {10.0, 20.0}},
        {{10.0, 20.0}, NAN, 15.0, {10.0, 20.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << " centre " << c.centre);
        EXPECT_EQ(DiaZoomByFactor(c.shown, c.factor, c.centre), c.expected);
    }
}

// Track bars: scale = max(full end, axis max) / 32767, positions truncate
// seconds / scale, and the way back multiplies.
TEST(DiaZoom, TrackBarsMapRangesBothWays)
{
    // 327.67 s block: scale 0.01 s per step (values chosen so the division
    // is exact to a step).
    const double scale = DiaTrackScale(327.67, 100.0);
    EXPECT_DOUBLE_EQ(scale, 0.01);
    const TDiaTrackBars bars = DiaTrackBars({0.0, 327.67}, {100.005, 150.0}, scale);
    EXPECT_EQ(bars.PosMin, 0);
    EXPECT_EQ(bars.PosMax, 32767);
    EXPECT_EQ(bars.PosSelStart, 10000);  // 10000.5 truncated
    EXPECT_EQ(bars.PosSelEnd, 15000);
    EXPECT_EQ(bars.Pos, 10000);
    EXPECT_EQ(bars.WidthMin, 0);
    EXPECT_EQ(bars.WidthMax, 32767);
    EXPECT_EQ(bars.WidthSelStart, 0);
    EXPECT_EQ(bars.WidthSelEnd, 4999);  // 49.995 s
    EXPECT_EQ(bars.Width, 4999);

    // A view reaching beyond the data sets the scale; no data gives 1.
    EXPECT_DOUBLE_EQ(DiaTrackScale(10.0, 32767.0 * 2.0), 2.0);
    EXPECT_DOUBLE_EQ(DiaTrackScale(0.0, 0.0), 1.0);

    // Back: the position bar moves the view with its width, the width bar
    // widens it from its left end.
    const TXRange axis{100.0, 150.0};
    const TXRange moved = DiaTrackPosRange(20000, scale, axis);
    EXPECT_DOUBLE_EQ(moved.Min, 200.0);
    EXPECT_DOUBLE_EQ(moved.Max, 250.0);
    const TXRange widened = DiaTrackWidthRange(1000, scale, axis);
    EXPECT_DOUBLE_EQ(widened.Min, 100.0);
    EXPECT_DOUBLE_EQ(widened.Max, 110.0);
    // Typed values round halves to even (exact halves at scale 1).
    EXPECT_EQ(DiaTrackPosition(2.5, 1.0), 2);
    EXPECT_EQ(DiaTrackPosition(3.5, 1.0), 4);
    EXPECT_EQ(DiaTrackPosition(1.0e300, 1.0), 2000000000);  // no overflow
}

// Values typed into the track fields.
TEST(DiaZoom, TrackEditValues)
{
    struct Case {
        int32_t kind;
        double typed, expected;
    } cases[] = {
        {0, -5.0, 0.0}, {0, 0.0, 0.0}, {0, 1.5, 1.5}, {0, NAN, 0.0},
        {2, -5.0, 0.001}, {3, 0.0005, 0.001}, {2, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " typed " << c.typed);
        EXPECT_EQ(DiaTrackEditValue(c.kind, c.typed), c.expected);
    }
    EXPECT_EQ(DiaTrackEditRange(true, 30.0, {10.0, 15.0}), (TXRange{30.0, 35.0}));
    EXPECT_EQ(DiaTrackEditRange(false, 30.0, {10.0, 15.0}), (TXRange{10.0, 40.0}));

    // Held inside the data as a pan is, so that the sliders can show it.
    struct Held {
        int32_t kind;
        bool position;
        double typed;
        TXRange full, expected;
        TXRange axis{10.0, 15.0};
    } held[] = {
        {0, true, 30.0, {0.0, 100.0}, {30.0, 35.0}},
        {0, true, 1.0e14, {0.0, 100.0}, {95.0, 100.0}},
        {1, false, 1.0e14, {0.0, 100.0}, {0.0, 100.0}},
        {0, false, 92.0, {0.0, 100.0}, {8.0, 100.0}},
        {9, true, 0.0, {2.0, 100.0}, {2.0, 7.0}},
        {2, true, 1.0e14, {0.1, 80.0}, {75.0, 80.0}},
        {0, true, 1.0e14, {0.0, 0.0}, {1.0e14, 1.0e14 + 5.0}},  // no data: as typed
        {0, false, HUGE_VAL, {0.0, 100.0}, {0.0, 100.0}},
        // A zoomed view keeps its width exactly; the start moves back to
        // the last one that width allows (1e14 + 0.2 alone would widen it).
        {0, true, 1.0e14, {0.0, 100.0}, {100.0 - (0.7 - 0.5), 100.0}, {0.5, 0.7}},
        {1, true, 99999999999999.0, {0.0, 1300.0}, {1300.0 - (5.3 - 5.1), 1300.0}, {5.1, 5.3}},
        {2, true, 1.0e14, {0.1, 80.0}, {80.0 - (0.45 - 0.25), 80.0}, {0.25, 0.45}},
        {0, false, 0.2, {0.0, 100.0}, {100.0 - 0.2, 100.0}, {99.9, 100.0}},
    };
    for (const Held& c : held) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.position ? " start " : " width ") << c.typed);
        EXPECT_EQ(DiaTrackEditRange(c.kind, c.position, c.typed, c.axis, c.full), c.expected);
    }
}

// Remembered ranges per domain, undo and the caption of a partial view.
TEST(DiaZoom, RemembersRangesPerDomain)
{
    TDiaZoomState z;
    TXRange r;
    EXPECT_FALSE(z.RestoreRange(0, {0.0, 5.0}, r));
    z.Remember(1, {1.0, 2.0});
    z.Remember(3, {0.1, 80.0});
    z.Remember(5, {7.0, 8.0});  // no domain: ignored
    ASSERT_TRUE(z.RestoreRange(9, {0.0, 5.0}, r));  // 9 shares the time domain
    EXPECT_EQ(r, (TXRange{1.0, 2.0}));
    EXPECT_FALSE(z.RestoreRange(0, {1.0, 2.0}, r));  // already shown
    ASSERT_TRUE(z.RestoreRange(2, {0.1, 10.0}, r));
    EXPECT_EQ(r, (TXRange{0.1, 80.0}));
    z.Clear();
    EXPECT_FALSE(z.TimeZoom.On);
    EXPECT_FALSE(z.FreqZoom.On);

    EXPECT_EQ(DiaUndoZoomRange(2, {0.0, 60.0}, {0.1, 250.0}), (TXRange{0.1, 250.0}));
    EXPECT_EQ(DiaUndoZoomRange(8, {0.0, 60.0}, {0.1, 250.0}), (TXRange{0.0, 60.0}));

    const TLangTable& texts = langTable();
    EXPECT_EQ(DiaBottomAxisTitle("Messzeit t [s]", true, texts), "Messzeit t [s]     (Teilbereich)");
    EXPECT_EQ(DiaBottomAxisTitle("Messzeit t [s]", false, texts), "Messzeit t [s]");
}

// Refill plan: masking off only in the mask editor, third octaves only in
// the cursor graph; 1 % margins for autoscale.
TEST(DiaZoom, ReloadPlanAndAutoscale)
{
    struct Case {
        uint8_t role;
        int32_t kind;
        bool terz;
        TBufKind buf;
        bool masked, third;
    } cases[] = {
        {drMaskEditor, 0, true, bkSignal, false, false},
        {drMeasDiagram, 1, true, bkKennVal, true, false},
        {drCursorGraph, 2, true, bkAmplit, true, true},
        {drCursorGraph, 3, false, bkPDS, true, false},
        {drMeasDiagram, 7, false, bkLevelValue1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << int(c.role) << " kind " << c.kind);
        const TDiaReloadPlan p = DiaReloadPlan(c.role, c.kind, c.terz);
        EXPECT_EQ(p.BufKind, c.buf);
        EXPECT_EQ(p.Masked, c.masked);
        EXPECT_EQ(p.ThirdOctave, c.third);
    }
    for (int32_t k : {0, 1, 2, 3, 7, 11})
        EXPECT_TRUE(IsDiaReloadKind(k)) << k;
    for (int32_t k : {-1, 4, 5, 6, 12})
        EXPECT_FALSE(IsDiaReloadKind(k)) << k;
    const TXRange y = DiaAutoScaleRange(-1.0, 3.0);
    EXPECT_DOUBLE_EQ(y.Min, -1.04);
    EXPECT_DOUBLE_EQ(y.Max, 3.04);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// The whole-view points are kept only while a trace shows the whole view,
// and put back only for exactly that view.
TEST(DiaWholeViewMemo, KeepsTheWholeViewAndGivesItBackForItOnly)
{
    const TXRange whole{0.0, 28800.0};
    TTraceData trace;
    trace.X.assign(4, 0.0);
    trace.Y.assign(4, 0.0);
    auto fill = [&trace](TXRange r, double y) {
        trace.Valid = true;
        trace.Count = 2;
        trace.XMin = r.Min;
        trace.XMax = r.Max;
        trace.X[0] = r.Min;
        trace.X[1] = r.Max;
        trace.Y[0] = trace.Y[1] = y;
    };
    TDiaWholeViewMemo memo;
    fill({100.0, 160.0}, 1.0);
    memo.Keep(trace, whole); // a zoomed view is not kept
    EXPECT_FALSE(memo.Restore(trace, whole));

    fill(whole, 2.0);
    memo.Keep(trace, whole);
    fill({100.0, 160.0}, 3.0);
    EXPECT_FALSE(memo.Restore(trace, {0.0, 100.0}));
    EXPECT_EQ(trace.Y[0], 3.0);
    ASSERT_TRUE(memo.Restore(trace, whole));
    EXPECT_EQ(trace.Y[0], 2.0);
    EXPECT_EQ(trace.XMax, whole.Max);

    // Another trace has nothing kept; after Clear neither has.
    TTraceData other = trace;
    EXPECT_FALSE(memo.Restore(other, whole));
    memo.Clear();
    EXPECT_FALSE(memo.Restore(trace, whole));
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Time-of-day labels round to their pattern's finest field: a tick a
// fraction of a millisecond (or more) short of 09:31:40 reads 09:31:40.
TEST(DiaZoom, TimeOfDayLabelsRoundToTheirResolution)
{
    TDateTime day = 0.0;
    ASSERT_TRUE(TryEncodeDateTime(2024, 3, 5, 0, 0, 0, 0, day));
    const auto at = [day](double seconds) { return day + seconds / 86400.0; };
    const double t = 9 * 3600.0 + 31 * 60.0 + 40.0; // 09:31:40
    struct Case {
        const char* pattern;
        double seconds;
        const char* label;
    };
    const Case cases[] = {
        {"hh:nn:ss", t, "09:31:40"},
        {"hh:nn:ss", t - 0.0006, "09:31:40"},  // truncated to the millisecond before
        {"hh:nn:ss", t - 0.4, "09:31:40"},
        {"hh:nn:ss", t - 0.5, "09:31:40"},     // halves go up
        {"hh:nn:ss", t - 0.501, "09:31:39"},
        {"hh:nn:ss", t + 0.499, "09:31:40"},
        {"hh:nn:ss", 9 * 3600.0 + 59 * 60.0 + 59.7, "10:00:00"},  // carries into the hour
        {"hh:nn:ss", 86399.6, "00:00:00"},                         // and into the next day
        {"hh:nn:ss.zzz", t - 0.0006, "09:31:39.999"},
        {"hh:nn:ss.zzz", t - 0.0004, "09:31:40.000"},
        {"hh:nn", t - 10.0, "09:32"},                              // 09:31:30 rounds up
        {"hh:nn", t - 10.001, "09:31"},
        {"h:mm 'Uhr'", t + 20.0, "9:32 Uhr"},                      // "m" after an hour is minutes
        {"hh", 9 * 3600.0 + 1799.0, "09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.seconds));
        EXPECT_EQ(DiaTimeOfDayLabel(c.pattern, at(c.seconds), {}), c.label);
    }
    // A chosen time separator is kept.
    EXPECT_EQ(DiaTimeOfDayLabel("hh:nn:ss", at(t - 0.3), {'/', '.'}), "09.31.40");
}

} // namespace
} // namespace kel
