// The chart set-up decisions of the diagram window: which traces, panes,
// axes and ranges a chart kind gets for a configuration, the dB and Keq
// conversions and the tool-bar table.
#include "tdview/DiaSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace kel {
namespace {

// Points 0..n-1 at x = i, y rising linearly from lo to hi.
void FillTrace(TTraceData& t, int n, double lo, double hi, double x0 = 0.0)
{
    // Valid and Count are set so the trace counts as usable data with n points.
    t.Valid = true;
    t.Count = n;
    for (int i = 0; i < n; ++i) {
        t.X[static_cast<std::size_t>(i)] = x0 + i;
        // A single point cannot be spread over n - 1 steps, so it takes lo and avoids a division
        // by zero.
        t.Y[static_cast<std::size_t>(i)] = n > 1 ? lo + (hi - lo) * i / (n - 1) : lo;
    }
    // The extents are set from the arguments instead of being scanned; they match the points
    // because every call here passes lo <= hi.
    t.XMin = x0;
    t.XMax = x0 + n - 1;
    t.YMin = lo;
    t.YMax = hi;
}

// A file with the channels X1, Y1, Z1 (codes 3, 4, 5) in rows 0..2 and a
// noise channel.
TDiaChannelFacts ThreeChannels()
{
    TDiaChannelFacts f;
    f.HasChannelList = true;
    f.ChannelCount = 3;
    // Rows 3..5 carry 255 and empty labels, while row 6 is the noise channel with code 6.
    f.Direction = {3, 4, 5, 255, 255, 255, 6};
    // The spaces around " X1 " are deliberate; the shared-pane caption test checks how they come
    // out in a joined title.
    f.Label = {" X1 ", "Y1", "Z1", "", "", "", "Noise"};
    f.HasNoiseChannel = true;
    // The extra-trace test later switches this to 100 to get the KB-F curves in place of the ratio
    // traces.
    f.Norm = 2;
    return f;
}

struct SetupCase {
    const char* name;
    TDiaSetupRequest request;
    // Runs on fresh defaults before the build, changing only what its row needs.
    std::function<void(TConfigData&, TDiaChannelFacts&, TDiaTraces&)> arrange;
    // 0 for a successful build, -1 for a refused one.
    int result;
    std::vector<uint8_t> codes;       // entry codes in order
    // Configured pane numbers are renumbered densely in order of first use.
    std::vector<int32_t> panes;       // entry panes after numbering
    int32_t noisePane;
    std::vector<double> heights;      // pane heights in per cent
    double leftMin, leftMax;          // value range of pane 0
    double xMin;
    bool logX, logY;
};

// Traces of all rows: time kinds 0..100 s with y in [-1.5, 2], spectra from
// 0 Hz, the noise trace in [-0.3, 0.3].
void FillAll(TDiaTraces& t)
{
    for (int r = 0; r < 3; ++r) {
        // Each row gets its own copy of every trace family; 101 points put time at 0..100 s.
        FillTrace(t.MeasTraces[static_cast<std::size_t>(r)], 101, -1.5, 2.0);
        FillTrace(t.RmsTracesW[static_cast<std::size_t>(r)], 101, 0.0, 2.0);
        FillTrace(t.AmplitTraces[static_cast<std::size_t>(r)], 50, 0.0, 4.0);
        FillTrace(t.MtvvRatioTraces[static_cast<std::size_t>(r)], 10, 1.0, 2.0);
    }
    FillTrace(t.NoiseTrace, 101, -0.3, 0.3);
}

TEST(DiaSetup, KindAndConfigurationGivePanesAxesAndRanges)
{
    const auto nothing = [](TConfigData&, TDiaChannelFacts&, TDiaTraces&) {};
    // Row 6 is the noise channel, so making it visible asks for the noise pane.
    const auto noiseOn = [](TConfigData& c, TDiaChannelFacts&, TDiaTraces&) { c.Channel[6].Visible = 1; };
    // Expected values worked by hand from the layout rules: three channel
    // panes and a noise pane share 90 % (30 each) and 10 %; a time kind pads
    // its value range by 1 % of the span on both sides.
    const std::vector<SetupCase> cases = {
        {"signal, own panes", {drMeasDiagram, 0, false, true, false}, nothing, 0, {3, 4, 5}, {0, 1, 2}, -1,
         {100.0 / 3, 100.0 / 3, 100.0 / 3}, -1.535, 2.035, 0.0, false, false},
        {"signal with noise pane", {drMeasDiagram, 0, false, true, false}, noiseOn, 0, {3, 4, 5, 6}, {0, 1, 2, 3}, 3,
         {30, 30, 30, 10}, -1.535, 2.035, 0.0, false, false},
        {"cursor graph never shows noise", {drCursorGraph, 0, false, true, false}, noiseOn, 0, {3, 4, 5},
         {0, 1, 2}, -1, {100.0 / 3, 100.0 / 3, 100.0 / 3}, -1.535, 2.035, 0.0, false, false},
        {"spectrum: no noise, log x from 0.01, unpadded", {drMeasDiagram, 2, false, true, false}, noiseOn, 0,
         {3, 4, 5}, {0, 1, 2}, -1, {100.0 / 3, 100.0 / 3, 100.0 / 3}, 0.0, 4.0, 0.01, true, false},
        {"fixed maximum 2 of kind 0", {drMeasDiagram, 0, false, false, false},
         [](TConfigData& c, TDiaChannelFacts&, TDiaTraces&) { c.YMode[0].Max = 2.0; }, 0, {3, 4, 5}, {0, 1, 2}, -1,
         {100.0 / 3, 100.0 / 3, 100.0 / 3}, -2.04, 2.04, 0.0, false, false},
        {"fixed maximum of kind 1 starts at 0", {drMeasDiagram, 1, true, false, false},
         [](TConfigData& c, TDiaChannelFacts&, TDiaTraces&) { c.YMode[1].Max = 5.0; }, 0, {3, 4, 5}, {0, 1, 2}, -1,
         {100.0 / 3, 100.0 / 3, 100.0 / 3}, -0.05, 5.05, 0.0, false, false},
        {"two channels share configured pane 4, Z1 alone in pane 6", {drMeasDiagram, 0, false, true, false},
         [](TConfigData& c, TDiaChannelFacts&, TDiaTraces&) {
             // Configured panes 4, 4 and 6 become 0, 0 and 1, giving two panes of 50 % each.
             c.Channel[3].Pane = 4;
             c.Channel[4].Pane = 4;
             c.Channel[5].Pane = 6;
         },
         0, {3, 4, 5}, {0, 0, 1}, -1, {50, 50}, -1.535, 2.035, 0.0, false, false},
        {"no visible channel shows them all", {drMeasDiagram, 0, false, true, false},
         [](TConfigData& c, TDiaChannelFacts&, TDiaTraces&) {
             // Hiding every channel, noise included, gives the same three panes as the default,
             // not an empty chart.
             for (auto& ch : c.Channel)
                 ch.Visible = 0;
         },
         0, {3, 4, 5}, {0, 1, 2}, -1, {100.0 / 3, 100.0 / 3, 100.0 / 3}, -1.535, 2.035, 0.0, false, false},
        {"hidden Y1", {drMeasDiagram, 0, false, true, false},
         [](TConfigData& c, TDiaChannelFacts&, TDiaTraces&) { c.Channel[4].Visible = 0; }, 0, {3, 5}, {0, 1}, -1,
         {50, 50}, -1.535, 2.035, 0.0, false, false},
        // (3 - 2) / 2 is not above 10: the range starts a decade lower.
        {"log Y over 2..3", {drMeasDiagram, 1, true, true, false},
         [](TConfigData& c, TDiaChannelFacts&, TDiaTraces& t) {
             // For the 2..3 case, (3 - 2) / 2 = 0.5 is not above 10, so the start drops a decade
             // to 0.2. The 1 % pad of the 2.8 span is 0.028. In the 0..5 case, the rms data 0..2
             // starts at 0.001 instead of 0, and the span of 1.999 pads by 0.01999.
             c.YMode[1].Mode = ymLogarithmic;
             for (auto& tr : t.RmsTracesW)
                 FillTrace(tr, 10, 2.0, 3.0);
         },
         0, {3, 4, 5}, {0, 1, 2}, -1, {100.0 / 3, 100.0 / 3, 100.0 / 3}, 0.2 - 0.028, 3.0 + 0.028, 0.0, false, true},
        {"log Y over 0..5", {drMeasDiagram, 1, true, true, false},
         [](TConfigData& c, TDiaChannelFacts&, TDiaTraces&) { c.YMode[1].Mode = ymLogarithmic; }, 0, {3, 4, 5},
         {0, 1, 2}, -1, {100.0 / 3, 100.0 / 3, 100.0 / 3}, 0.001 - 0.01999, 2.0 + 0.01999, 0.0, false, true},
        {"kind 11 has no traces", {drMeasDiagram, 11, true, true, false}, nothing, -1, {3}, {}, -1, {}, 0, 0, 0,
         false, false},
        {"an empty selected trace fails", {drMeasDiagram, 0, true, true, false}, nothing, -1, {3}, {}, -1, {}, 0, 0,
         0, false, false},
        {"no channel list", {drMeasDiagram, 0, false, true, false},
         [](TConfigData&, TDiaChannelFacts& f, TDiaTraces&) { f.HasChannelList = false; }, -1, {}, {}, -1, {}, 0, 0,
         0, false, false},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDiaTraces traces;
        FillAll(traces);
        // Config, facts and traces are rebuilt for every row, so one row's arrange cannot leak
        // into the next.
        TConfigData config = defaultConfigData();
        TDiaChannelFacts facts = ThreeChannels();
        c.arrange(config, facts, traces);
        TDiaSetup setup;
        setup.Role = c.request.Role;
        TDiaLayout layout;
        ASSERT_EQ(BuildDiaSetup(c.request, facts, config, traces, langTable(), setup, layout), c.result);
        // Entries are checked even for refused builds: kind 11 and the empty-trace case stop after
        // one entry with code 3, and a missing channel list yields none.
        ASSERT_EQ(setup.TraceCount, static_cast<int32_t>(c.codes.size()));
        for (std::size_t i = 0; i < c.codes.size(); ++i)
            EXPECT_EQ(setup.Trace[i].Code, c.codes[i]) << "entry " << i;
        // Panes, axes and ranges are only compared for builds that succeeded.
        if (c.result != 0)
            continue;
        for (std::size_t i = 0; i < c.panes.size(); ++i)
            EXPECT_EQ(setup.Trace[i].Pane, c.panes[i]) << "entry " << i;
        EXPECT_EQ(setup.NoisePane, c.noisePane);
        ASSERT_EQ(setup.PaneCount, static_cast<int32_t>(c.heights.size()));
        // top sums the heights above each pane, so its separator sits at 100 - top: 100, then 66.7
        // and 33.3 for three equal panes.
        double top = 0.0;
        for (std::size_t p = 0; p < c.heights.size(); ++p) {
            EXPECT_NEAR(layout.PaneHeight[p], c.heights[p], 1e-9) << "pane " << p;
            EXPECT_NEAR(layout.SeparatorPos[p], 100.0 - top, 1e-9) << "pane " << p;
            // Separators can be dragged everywhere except in the cursor graph.
            EXPECT_EQ(layout.SeparatorActive[p], c.request.Role != drCursorGraph);
            EXPECT_TRUE(layout.Left[p].Visible);
            // Without extra traces, no pane shows a right-hand axis.
            EXPECT_FALSE(layout.Right[p].Visible);
            top += c.heights[p];
        }
        EXPECT_NEAR(layout.Left[0].Min, c.leftMin, 1e-9);
        EXPECT_NEAR(layout.Left[0].Max, c.leftMax, 1e-9);
        EXPECT_EQ(layout.Left[0].Log, c.logY);
        EXPECT_EQ(setup.LogX, c.logX);
        EXPECT_EQ(setup.LogY, c.logY);
        EXPECT_NEAR(setup.XMin, c.xMin, 1e-12);
        // Kind 2 takes text 151 of the language table as its x caption, every other kind text 150.
        EXPECT_EQ(setup.XCaption, langTable().text(c.request.Kind == 2 ? 151 : 150));
        if (c.noisePane >= 0) {
            // The noise pane: 90.8 .. 99.8 % with the fixed range -1..1.
            const TDiaPaneAxis& n = layout.Left[static_cast<std::size_t>(c.noisePane)];
            // The noise pane takes the last 10 %, starting at 90; its axis starts 0.8 % in and
            // ends 0.2 % before the bottom, giving 90.8..99.8.
            EXPECT_NEAR(n.Start, 90.8, 1e-9);
            EXPECT_NEAR(n.End, 99.8, 1e-9);
            EXPECT_EQ(n.Min, -1.0);
            EXPECT_EQ(n.Max, 1.0);
        }
    }
}

// Pane geometry and captions of shared panes, and the extra traces of the
// running r.m.s. on right-hand axes.
TEST(DiaSetup, SharedPaneCaptionAndExtraTraces)
{
    TDiaTraces traces;
    FillAll(traces);
    TConfigData config = defaultConfigData();
    // Rows 3 and 4 (X1 and Y1) share configured pane 2, and Z1 keeps a pane of its own, so two
    // panes result.
    config.Channel[3].Pane = 2;
    config.Channel[4].Pane = 2;
    TDiaChannelFacts facts = ThreeChannels();
    TDiaSetup setup;
    TDiaLayout layout;
    // Kind 1 with the last request flag set, the combination that brings extra traces.
    const TDiaSetupRequest request{drMeasDiagram, 1, true, true, true};
    ASSERT_EQ(BuildDiaSetup(request, facts, config, traces, langTable(), setup, layout), 0);
    ASSERT_TRUE(setup.Extra);
    ASSERT_EQ(setup.PaneCount, 2);
    EXPECT_EQ(layout.Left[0].Title, "X1 ,   Y1");
    EXPECT_EQ(layout.Left[1].Title, "Z1");
    // Kind 1 (not 0): the left axes start 0.8 % into the pane and end 0.2 %
    // before its bottom; the right axes keep 0.5 % on both sides.
    EXPECT_NEAR(layout.Left[1].Start, 50.8, 1e-9);
    // Pane 1 of two covers 50..100: the left axis is inset 0.8/0.2 (50.8..99.8), the right 0.5 on
    // each side (50.5..99.5).
    EXPECT_NEAR(layout.Left[1].End, 99.8, 1e-9);
    EXPECT_NEAR(layout.Right[1].Start, 50.5, 1e-9);
    EXPECT_NEAR(layout.Right[1].End, 99.5, 1e-9);
    // The extra traces point at the caller's ratio traces themselves, row for row, not at copies.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(setup.ExtraTrace[static_cast<std::size_t>(i)].Trace,
                  &traces.MtvvRatioTraces[static_cast<std::size_t>(i)]);
    // Ratios of 1..2 are shown on at least 1..3, padded by 1 %.
    EXPECT_EQ(setup.ExtraYMin, 1.0);
    EXPECT_EQ(setup.ExtraYMax, 3.0);
    EXPECT_TRUE(layout.Right[0].Visible);
    // The 1..3 range pads by 1 % of its span of 2, that is 0.02, giving 0.98..3.02.
    EXPECT_NEAR(layout.Right[0].Min, 0.98, 1e-12);
    EXPECT_NEAR(layout.Right[0].Max, 3.02, 1e-12);

    // A DIN 4150-2 block brings the KB-F curves instead, drawn against the
    // pane's own axis: no right-hand scale that nothing is drawn against.
    // An unweighted chart has no extra curves at all.
    facts.Norm = 100;
    // The same setup and layout are reused; the right-hand axes that the previous build made
    // visible must come out hidden, so the build resets them.
    ASSERT_EQ(BuildDiaSetup(request, facts, config, traces, langTable(), setup, layout), 0);
    EXPECT_TRUE(setup.Extra);
    EXPECT_EQ(setup.ExtraTrace[0].Trace, &traces.KBfTraces[0]);
    for (int p = 0; p < DiaPaneCount; ++p)
        EXPECT_FALSE(layout.Right[static_cast<std::size_t>(p)].Visible) << "pane " << p;
    // Kind 0 with the third flag cleared; even after the previous build filled ExtraTrace, this
    // build clears it to nullptr.
    const TDiaSetupRequest unweighted{drMeasDiagram, 0, false, true, true};
    ASSERT_EQ(BuildDiaSetup(unweighted, facts, config, traces, langTable(), setup, layout), 0);
    EXPECT_FALSE(setup.Extra);
    EXPECT_EQ(setup.ExtraTrace[0].Trace, nullptr);
    EXPECT_FALSE(layout.Right[0].Visible);
}

// dB re 1e-6 and the Keq factors, against values computed by hand.
TEST(DiaSetup, DecibelAndKeqConversions)
{
    struct Case {
        uint8_t mode;
        uint8_t code;
        double in;
        double out;
    };
    // dB is 20 log10(y / 1e-6): 1e-6 gives 0, 1 gives 120 and 0.01 gives 80. Zero, negative and
    // NaN input give the floor -9.99e9. Keq multiplies by 20 for codes 2 and 5 and by 28
    // otherwise, so 0.5 gives 10 or 14 and -0.25 gives -7.
    const Case cases[] = {
        {ymDecibel, 3, 1e-6, 0.0},     {ymDecibel, 3, 1.0, 120.0},   {ymDecibel, 0, 0.01, 80.0},
        {ymDecibel, 5, 0.0, -9.99e9},  {ymDecibel, 5, -2.0, -9.99e9}, {ymDecibel, 1, NAN, -9.99e9},
        {ymKeq, 2, 0.5, 10.0},         {ymKeq, 5, 0.5, 10.0},         {ymKeq, 0, 0.5, 14.0},
        {ymKeq, 1, 0.5, 14.0},         {ymKeq, 3, -0.25, -7.0},       {ymKeq, 4, 0.5, 14.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " code " << int(c.code) << " y " << c.in);
        TDiaTraces traces;
        TTraceData& src = traces.MeasTraces[0];
        // Three points at x 5..7 with y = 1; only the middle y is replaced, so the outer two show
        // the converted value of 1.
        FillTrace(src, 3, 1.0, 1.0, 5.0);
        src.Y[1] = c.in;
        TTraceData& dst = traces.YModeTraces[0];
        ASSERT_EQ(ConvertYModeTrace(src, c.code, c.mode, dst), 0);
        ASSERT_EQ(dst.Count, 3);
        EXPECT_NEAR(dst.Y[1], c.out, 1e-9);
        EXPECT_EQ(dst.X[2], 7.0);
        EXPECT_EQ(dst.XMin, 5.0);
        EXPECT_EQ(dst.XMax, 7.0);
        // The value that y = 1 converts to: 120 dB, or 20 or 28 for Keq. Comparing with it shows
        // that YMin and YMax are recomputed from the converted points.
        const double one = c.mode == ymKeq ? (c.code == 2 || c.code == 5 ? 20.0 : 28.0) : 120.0;
        EXPECT_NEAR(dst.YMin, std::min(one, c.out), 1e-9);
        EXPECT_NEAR(dst.YMax, std::max(one, c.out), 1e-9);
    }
    TDiaTraces traces;
    // Logarithmic is a scale, not a conversion, so it is refused with -1.
    EXPECT_EQ(ConvertYModeTrace(traces.MeasTraces[0], 3, ymLogarithmic, traces.YModeTraces[0]), -1);
}

// A dB Y mode shows the converted copies, and their range.
TEST(DiaSetup, DecibelModeShowsConvertedTraces)
{
    TDiaTraces traces;
    FillAll(traces);
    // Amplitudes 1e-6..1e-3 convert to 0..60 dB.
    for (auto& t : traces.AmplitTraces)
        FillTrace(t, 3, 1e-6, 1e-3);
    TConfigData config = defaultConfigData();
    config.YMode[2].Mode = ymDecibel;
    TDiaSetup setup;
    TDiaLayout layout;
    ASSERT_EQ(BuildDiaSetup({drMeasDiagram, 2, false, true, false}, ThreeChannels(), config, traces, langTable(),
                            setup, layout),
              0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(setup.Trace[static_cast<std::size_t>(i)].Trace, &traces.YModeTraces[static_cast<std::size_t>(i)]);
    // 20 log10(1e-3 / 1e-6) = 60.
    EXPECT_NEAR(setup.YMin, 0.0, 1e-9);
    EXPECT_NEAR(setup.YMax, 60.0, 1e-9);
    // dB values are already logarithmic, so the axis stays linear.
    EXPECT_FALSE(setup.LogY);
}

TEST(DiaSetup, ToolbarTable)
{
    struct Case {
        const char* name;
        TDiaToolbarFacts facts;
        bool rmsWeightedValid;
        bool intervalValid;  // kind-8 interval traces
        TDiaToolButton button;
        TDiaToolButtonState state;  // down, enabled, visible
    };
    const Case cases[] = {
        {"signal button down for kind 0", {drMeasDiagram, 0}, false, false, tbMeas, {true, true, true}},
        {"crest button down with extra", {drMeasDiagram, 0, false, true, true}, true, false, tbMeasCept,
         {true, true, true}},
        {"crest button hidden for norm 9", {drMeasDiagram, 0, false, true, true, 9}, true, false, tbMeasCept,
         {true, true, false}},
        {"MTVV button disabled in the cursor graph", {drCursorGraph, 1, false, true, true}, true, false, tbRmsMtvv,
         {true, false, true}},
        {"signal button hidden for interval kinds", {drMeasDiagram, 8}, true, true, tbMeas, {false, true, false}},
        {"a_w button down for kind 8", {drMeasDiagram, 8}, false, true, tbLTaw, {true, true, true}},
        {"VDV hidden for building measurements", {drMeasDiagram, 10, false, false, true, 0, 5}, false, true,
         tbLTVdv, {true, false, false}},
        {"characteristic values by interval traces", {drMeasDiagram, 8}, false, true, tbKennVal,
         {false, true, true}},
        {"characteristic values not in the cursor graph", {drCursorGraph, 1}, true, false, tbKennVal,
         {false, false, true}},
        {"cursor values of a spectrum disabled", {drCursorGraph, 2}, true, false, tbCursKennVal,
         {false, false, true}},
        {"cursor values hidden with exposure minutes", {drCursorGraph, 8, false, false, true, 0, 0, true}, false,
         true, tbCursKennVal, {false, true, false}},
        {"Excel for a spectrum in the cursor graph", {drCursorGraph, 2}, true, false, tbExcel, {false, true, true}},
        {"Excel only in the cursor graph", {drMeasDiagram, 1}, true, false, tbExcel, {false, false, false}},
        {"export hidden for interval kinds", {drCursorGraph, 9}, false, true, tbExport, {false, true, false}},
        {"third-octave keeps its state", {drCursorGraph, 2, false, false, true, 0, 0, false, true}, true, false,
         tbTerz, {true, true, true}},
        {"cursor spectrum never", {drCursorGraph, 2}, true, true, tbCursFFT, {false, false, false}},
        {"autoscale always", {drCursorGraph, 9, true}, false, false, tbAutoScale, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDiaTraces traces;
        // Only row 0 is prepared. Signal traces are always valid, the weighted rms and the kind-8
        // interval traces follow each row, and the other interval family is forced invalid.
        traces.MeasTraces[0].Valid = true;
        traces.MeasTracesW[0].Valid = true;
        traces.RmsTracesW[0].Valid = c.rmsWeightedValid;
        traces.IntervalTracesW[1][0].Valid = c.intervalValid;
        traces.IntervalTracesW[3][0].Valid = false;
        // The returned state is indexed by the button enum.
        const TDiaToolbarState s = DiaToolbarState(c.facts, traces);
        const TDiaToolButtonState& b = s[static_cast<std::size_t>(c.button)];
        EXPECT_EQ(b.Down, c.state.Down);
        EXPECT_EQ(b.Enabled, c.state.Enabled);
        EXPECT_EQ(b.Visible, c.state.Visible);
    }
    // Each call yields a list of hint strings, of which one position is checked.
    EXPECT_EQ(DiaIntervalHints(9)[0], "E_v");
    EXPECT_EQ(DiaIntervalHints(100)[2], "KBfm");
    EXPECT_EQ(DiaIntervalHints(2)[1], "MTVV, PPV");
}

// Stacked panes whose margins differ (the last one carries the time axis
// labels) get plot areas in the proportions of their weights; margins that
// fill the height alone leave every plot area empty.
TEST(DiaSetup, PaneOuterHeightsGiveThePlotAreasTheirShares)
{
    struct Case {
        const char* name;
        std::vector<double> weights, margins;
        double available;
        std::vector<double> inner;  // plot area heights
    };
    // Plot areas share what the margins leave over. Six alike: 276 - (5×10 + 34) = 192, or 32
    // each. With the noise pane: 164 - 64 = 100 split 30/30/30/10. If the margins of 90 exceed 80,
    // every plot area is 0; zero weights split 50 - 30 = 20 evenly.
    const Case cases[] = {
        {"six alike, the last with its labels", {1, 1, 1, 1, 1, 1}, {10, 10, 10, 10, 10, 34}, 276,
         {32, 32, 32, 32, 32, 32}},
        {"three panes and the noise pane's tenth", {30, 30, 30, 10}, {10, 10, 10, 34}, 164, {30, 30, 30, 10}},
        {"one pane", {100}, {40}, 200, {160}},
        {"margins fill the height", {1, 1}, {30, 60}, 80, {0, 0}},
        {"no weights share alike", {0, 0}, {10, 20}, 50, {10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> heights = DiaPaneOuterHeights(c.weights, c.margins, c.available);
        ASSERT_EQ(heights.size(), c.inner.size());
        for (std::size_t i = 0; i < heights.size(); ++i)
            EXPECT_NEAR(heights[i] - c.margins[i], c.inner[i], 1e-9) << "pane " << i;
    }
}

} // namespace
} // namespace kel
