/*
 * Prepares everything a diagram needs before drawing. DiaChannelFactsOf reads the first file's
 * channels from the data module. BuildDiaSetup uses those facts and the configuration to pick a
 * trace per visible channel, convert it to decibel or Keq where the y mode asks for that, and add
 * the noise trace. It then numbers the panes in use, captions them, and derives axis ranges and
 * pane geometry into a setup and a layout. The setup keeps pointers into the TDiaTraces it was
 * given, so those traces must outlive it. The other functions give toolbar button states, interval
 * captions and pane height shares.
 */
#include "tdview/DiaSetup.h"

#include "tddata/DataModul.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kel {

namespace {

constexpr double NoisePaneHeight = 10.0;
// Stands in for the decibel value of a sample at or below zero, which has no logarithm.
constexpr double UnloggableDecibel = -9.99e9;

// Only blanks are trimmed; an all-blank label becomes empty.
std::string Trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

// Minimum and maximum over a set of values; 0..1 when none came.
struct TRange {
    double Min = std::numeric_limits<double>::infinity();
    double Max = -std::numeric_limits<double>::infinity();
    bool Any = false;
    void Add(double lo, double hi)
    {
        Min = std::min(Min, lo);
        Max = std::max(Max, hi);
        Any = true;
    }
    // Lo and Hi fall back to 0 and 1 when nothing was added, so an empty chart still has a
    // non-empty range.
    double Lo() const { return Any ? Min : 0.0; }
    double Hi() const { return Any ? Max : 1.0; }
};

bool Usable(const TTraceData* t)
{
    return t != nullptr && t->Count >= 1;
}

// One pass of the trace selection. Result: entries found, or -1.
int SelectTraces(const TDiaSetupRequest& request, const TDiaChannelFacts& facts, const TConfigData& config,
                 TDiaTraces& traces, TDiaSetup& setup)
{
    // Trace rows follow the channel rows of the data, while the configuration row is picked by
    // each row's direction code, and that code also decides visibility.
    const TConfigYMode& ymode = config.YMode[static_cast<std::size_t>(DiaYModeRow(request.Kind))];
    const int32_t rows = std::clamp(facts.ChannelCount, 0, 6);
    setup.TraceCount = 0;
    for (int32_t l = 0; l < rows; ++l) {
        const uint8_t c = facts.Direction[static_cast<std::size_t>(l)];
        if (c >= TConfigData::ChannelEntries)
            continue;
        const TConfigChannel& row = config.Channel[c];
        const int32_t found = facts.FindChannelOfDirection(c);
        if (row.Visible == 0 || found < 0)
            continue;
        TDiaTraceEntry& e = setup.Trace[static_cast<std::size_t>(setup.TraceCount)];
        e = TDiaTraceEntry{};
        e.Code = c;
        e.Channel = found;
        e.Color = row.Color;
        e.PenStyle = row.PenStyle;
        e.Width = row.Width;
        e.Pane = std::clamp(row.Pane, 0, DiaPaneCount - 1);
        e.Trace = traces.GetTrace(l, request.Kind, request.Weighted);
        ++setup.TraceCount;
        // A missing or empty trace aborts the whole pass with -1, with TraceCount already counting
        // that entry.
        if (!Usable(e.Trace))
            return -1;
        if (ymode.Mode == ymDecibel || ymode.Mode == ymKeq) {
            // The converted copy lives in the row's YModeTraces slot, so each setup entry points
            // into traces, not at a temporary.
            TTraceData& converted = traces.YModeTraces[static_cast<std::size_t>(l)];
            ConvertYModeTrace(*e.Trace, c, ymode.Mode, converted);
            e.Trace = &converted;
        }
        // ExtraTrace shares the index, style and pane of its main entry; its curve is the crest
        // trace for dkMeas, the KBf trace for standard 100, and the MTVV ratio trace otherwise.
        TDiaTraceEntry& x = setup.ExtraTrace[static_cast<std::size_t>(setup.TraceCount - 1)];
        x = e;
        x.Trace = nullptr;
        if (setup.Extra) {
            const auto i = static_cast<std::size_t>(l);
            x.Trace = request.Kind == dkMeas ? &traces.CrestTraces[i]
                      : facts.Norm == 100   ? &traces.KBfTraces[i]
                                            : &traces.MtvvRatioTraces[i];
        }
    }
    return setup.TraceCount;
}

} // namespace

bool IsDiaTimeKind(int32_t kind)
{
    // Kinds 0, 1 and 7 to 11 run along time, and kinds 2 and 3 along frequency; 4 to 6 are
    // neither.
    return kind == 0 || kind == 1 || (kind >= 7 && kind <= 11);
}

bool IsDiaFrequencyKind(int32_t kind)
{
    return kind == 2 || kind == 3;
}

int32_t DiaYModeRow(int32_t kind)
{
    // Kinds 0 to 3 have their own y-mode row; every other kind, including the interval kinds, uses
    // row 1.
    return kind >= 0 && kind < 4 ? kind : 1;
}

int32_t TDiaChannelFacts::FindChannelOfDirection(uint8_t code) const
{
    if (!HasChannelList)
        return -1;
    // The noise code is returned as it is, not as a row index, and callers use it as the noise
    // entry's channel number.
    if (code == DiaNoiseCode)
        return DiaNoiseCode;
    const int32_t rows = std::clamp(ChannelCount, 0, 6);
    for (int32_t l = 0; l < rows; ++l)
        if (Direction[static_cast<std::size_t>(l)] == code)
            return l;
    return -1;
}

TDiaChannelFacts DiaChannelFactsOf(TDataModul& dataModul)
{
    TDiaChannelFacts facts;
    // Selecting file 0 first makes every fact below describe the first file of the block.
    dataModul.SetCurrentFile(0);
    const TChanInfoList* list = dataModul.GetChanInfoList();
    facts.Norm = dataModul.GetBewertNorm();
    facts.HasNoiseChannel = dataModul.HasNoiseChannel();
    if (list == nullptr)
        return facts;
    facts.HasChannelList = true;
    facts.ChannelCount = std::clamp(dataModul.GetChannelCount(), 0, 6);
    // All Direction slots are copied whatever ChannelCount says, so the channel list is read at
    // that many indices.
    for (std::size_t r = 0; r < facts.Direction.size(); ++r) {
        facts.Direction[r] = (*list)[r].Direction;
        facts.Label[r] = (*list)[r].Label;
    }
    return facts;
}

int ConvertYModeTrace(const TTraceData& source, uint8_t code, uint8_t mode, TTraceData& target)
{
    if (mode != ymDecibel && mode != ymKeq)
        return -1;
    const int32_t n = std::clamp(std::min(source.Count, source.Capacity()), 0, target.Capacity());
    // Keq multiplies by 20 for codes 2 and 5 and by 28 otherwise: for code 2, y = 0.5 gives 10.
    const double keq = (code == 2 || code == 5) ? 20.0 : 28.0;
    target.Valid = source.Valid;
    target.Count = n;
    target.XMin = source.XMin;
    target.XMax = source.XMax;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const double y = source.Y[k];
        double v;
        if (mode == ymKeq)
            v = keq * y;
        else
            v = y > 0.0 ? 20.0 * std::log10(y / 0.000001) : UnloggableDecibel;
        target.X[k] = source.X[k];
        target.Y[k] = v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The y range is that of the converted values; an empty trace gets 0..0, while x values and x
    // range are copied unchanged.
    target.YMin = n > 0 ? lo : 0.0;
    target.YMax = n > 0 ? hi : 0.0;
    return 0;
}

int BuildDiaSetup(const TDiaSetupRequest& request, const TDiaChannelFacts& facts, TConfigData& config,
                  TDiaTraces& traces, const TLangTable& texts, TDiaSetup& setup, TDiaLayout& layout)
{
    const int32_t kind = request.Kind;
    const TConfigYMode& ymode = config.YMode[static_cast<std::size_t>(DiaYModeRow(kind))];
    setup.Kind = request.Kind;
    setup.Weighted = request.Weighted;
    // Extra curves exist only when requested, for weighted data, and on kinds 0 and 1.
    setup.Extra = request.Extra && request.Weighted && kind < 2;
    setup.PaneCount = 0;
    setup.TraceCount = 0;
    setup.NoisePane = -1;
    setup.Trace.fill(TDiaTraceEntry{});
    setup.ExtraTrace.fill(TDiaTraceEntry{});
    layout = TDiaLayout{};

    if (!facts.HasChannelList)
        return -1;

    // Trace selection: with no visible channel, every channel is shown.
    int found = SelectTraces(request, facts, config, traces, setup);
    // This second pass writes to the caller's configuration: the visible flags of channel rows 0
    // to 5 are set to 1 and stay set.
    if (found == 0 && facts.ChannelCount > 0) {
        for (int c = 0; c < 6; ++c)
            config.Channel[static_cast<std::size_t>(c)].Visible = 1;
        found = SelectTraces(request, facts, config, traces, setup);
    }
    if (found < 0)
        return -1;

    // The noise channel in its own pane, never in the cursor graph.
    std::array<int32_t, DiaPaneCount> paneTraces{};
    for (int32_t i = 0; i < setup.TraceCount; ++i)
        ++paneTraces[static_cast<std::size_t>(setup.Trace[static_cast<std::size_t>(i)].Pane)];
    int32_t noiseEntry = -1;
    const TConfigChannel& noiseRow = config.Channel[DiaNoiseCode];
    // The noise trace is added only for kinds 0 and 1 in the mask editor or measurement diagram.
    // It is placed in pane slot DiaNoiseCode and has no extra curve.
    if ((request.Role == drMaskEditor || request.Role == drMeasDiagram) && (kind == 0 || kind == 1) &&
        noiseRow.Visible != 0 && facts.HasNoiseChannel && Usable(&traces.NoiseTrace)) {
        noiseEntry = setup.TraceCount;
        TDiaTraceEntry& e = setup.Trace[static_cast<std::size_t>(noiseEntry)];
        e.Code = DiaNoiseCode;
        e.Channel = DiaNoiseCode;
        e.Color = noiseRow.Color;
        e.PenStyle = noiseRow.PenStyle;
        e.Width = noiseRow.Width;
        e.Pane = DiaNoiseCode;
        e.Trace = &traces.NoiseTrace;
        setup.ExtraTrace[static_cast<std::size_t>(noiseEntry)] = TDiaTraceEntry{};
        paneTraces[DiaNoiseCode] = std::max(paneTraces[DiaNoiseCode], 1);
        ++setup.TraceCount;
    }

    // Panes in use, numbered from the top.
    std::array<int32_t, DiaPaneCount> paneNumber{};
    paneNumber.fill(-1);
    // Pane slots that hold traces are renumbered from 0 downwards: traces in slots 0 and 3 end up
    // in panes 0 and 1.
    for (int32_t p = 0; p < DiaPaneCount; ++p)
        if (paneTraces[static_cast<std::size_t>(p)] > 0)
            paneNumber[static_cast<std::size_t>(p)] = setup.PaneCount++;
    for (int32_t i = 0; i < setup.TraceCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        setup.Trace[k].Pane = paneNumber[static_cast<std::size_t>(setup.Trace[k].Pane)];
        setup.ExtraTrace[k].Pane = setup.Trace[k].Pane;
    }
    if (noiseEntry >= 0)
        setup.NoisePane = setup.Trace[static_cast<std::size_t>(noiseEntry)].Pane;

    // Pane captions: the labels of the pane's channels.
    for (int32_t i = 0; i < setup.TraceCount; ++i) {
        const TDiaTraceEntry& e = setup.Trace[static_cast<std::size_t>(i)];
        std::string& title = layout.Left[static_cast<std::size_t>(e.Pane)].Title;
        if (!title.empty())
            title += " ,   ";
        // Labels are joined with " ,   ". The channel index is clamped to 0..6, so the noise entry
        // reads a label slot in that range too.
        title += Trimmed(facts.Label[static_cast<std::size_t>(std::clamp(e.Channel, 0, 6))]);
    }

    // Ranges over the channel traces (not the noise) and the extra traces.
    TRange x, y, extra;
    // The noise entry is skipped, so its -1..1 pane does not widen the channel axes; extra ranges
    // come only from usable extra traces.
    for (int32_t i = 0; i < setup.TraceCount; ++i) {
        if (i == noiseEntry)
            continue;
        const TTraceData& t = *setup.Trace[static_cast<std::size_t>(i)].Trace;
        x.Add(t.XMin, t.XMax);
        y.Add(t.YMin, t.YMax);
        const TTraceData* xt = setup.ExtraTrace[static_cast<std::size_t>(i)].Trace;
        if (Usable(xt))
            extra.Add(xt->YMin, xt->YMax);
    }
    setup.XMin = x.Lo();
    setup.XMax = x.Hi();
    setup.YMin = y.Lo();
    setup.YMax = y.Hi();
    setup.ExtraYMin = extra.Lo();
    setup.ExtraYMax = extra.Hi();
    if (setup.Extra) {
        // The extra axis always starts at 1 and reaches at least 3, whatever the extra traces
        // hold.
        setup.ExtraYMin = 1.0;
        if (!extra.Any || setup.ExtraYMax < 3.0)
            setup.ExtraYMax = 3.0;
    }

    setup.AutoScale = request.AutoScale;
    if (!setup.AutoScale) {
        // A manual scale takes its maximum from the y-mode row; dkMeas mirrors it below zero, and
        // all other kinds start at 0.
        setup.YMax = ymode.Max;
        setup.YMin = kind == dkMeas ? -setup.YMax : 0.0;
    }
    setup.LogX = IsDiaFrequencyKind(kind);
    if (setup.LogX && setup.XMin <= 0.01)
        setup.XMin = 0.01;
    setup.LogY = ymode.Mode == ymLogarithmic;
    if (setup.LogY) {
        if (setup.YMin <= 0.0)
            setup.YMin = 0.001;
        // A log axis spanning no more than ten times its minimum is widened one decade down: YMin
        // 2 with YMax 15 gives 13/2 = 6.5, so YMin becomes 0.2.
        if (std::fabs(setup.YMax - setup.YMin) / setup.YMin <= 10.0)
            setup.YMin = setup.YMin / 10.0;
    }
    setup.XCaption = IsDiaTimeKind(kind) ? texts.text(150) : IsDiaFrequencyKind(kind) ? texts.text(151) : "";

    // Pane heights: the noise pane a tenth of the chart when others share it.
    if (setup.PaneCount == 0)
        return 0;
    const bool noiseShares = setup.NoisePane >= 0 && setup.PaneCount >= 2;
    // Heights and positions are percentages of the chart. With a shared noise pane and three panes
    // in all, the noise pane gets 10 and the others get 45 each; without one, each pane gets
    // 100/n.
    const double h = noiseShares ? (100.0 - NoisePaneHeight) / (setup.PaneCount - 1) : 100.0 / setup.PaneCount;
    // Value axes get a 1% margin above and below their range; frequency kinds get none.
    const double p = IsDiaFrequencyKind(kind) ? 0.0 : 0.01 * (setup.YMax - setup.YMin);
    const double q = 0.01 * (setup.ExtraYMax - setup.ExtraYMin);
    for (int32_t i = 0; i < setup.PaneCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const bool noise = i == setup.NoisePane;
        const double height = noise && noiseShares ? NoisePaneHeight : h;
        layout.PaneHeight[k] = height;
        TDiaPaneAxis& left = layout.Left[k];
        left.Visible = true;
        if (noise) {
            left.Start = i * h + 0.8;
            left.End = i * h + height - 0.2;
            left.Min = -1.0;
            left.Max = 1.0;
            left.Log = false;
        } else {
            const double inset = kind == dkMeas ? 0.5 : 0.8;
            left.Start = i * h + inset;
            // dkMeas insets both ends by 0.5; other kinds inset the top by 0.8 and the bottom by
            // 0.2.
            left.End = (i + 1) * h - (kind == dkMeas ? 0.5 : 0.2);
            left.Min = setup.YMin - p;
            left.Max = setup.YMax + p;
            left.Log = setup.LogY;
        }
        // DIN 4150-2's KB-F curves are drawn against the pane's own axis:
        // a right-hand scale beside them would carry nothing and be read
        // as theirs.
        if (setup.Extra && facts.Norm != 100) {
            TDiaPaneAxis& right = layout.Right[k];
            right.Visible = true;
            right.Start = i * h + 0.5;
            right.End = i * h + height - 0.5;
            right.Min = setup.ExtraYMin - q;
            right.Max = setup.ExtraYMax + q;
            right.Title.assign(1, ' ');  // a hidden title
        }
        // Separators can be dragged except in the cursor graph, and they sit at 100 - i*h: with h
        // = 45, at 100 and 55.
        layout.SeparatorActive[k] = request.Role != drCursorGraph;
        layout.SeparatorPos[k] = (1.0 - i * h / 100.0) * 100.0;
    }
    return 0;
}

TDiaToolbarState DiaToolbarState(const TDiaToolbarFacts& f, const TDiaTraces& traces)
{
    // A block counts as present when its first trace is valid.
    const auto valid = [](const TTraceBlock& b) { return b[0].Valid; };
    // Interval kinds show only the three long-term buttons. The measurement and spectrum buttons
    // show for all other kinds. The cursor graph disables several buttons and enables the export
    // and table ones.
    const bool interval = f.Kind >= 7 && f.Kind <= 11;
    const bool cursor = f.Role == drCursorGraph;
    const bool rmsW = valid(traces.RmsTracesW);
    const bool awValid = valid(traces.IntervalTracesW[1]);  // kind 8
    TDiaToolbarState s{};
    auto set = [&s](TDiaToolButton b, bool down, bool enabled, bool visible) {
        s[static_cast<std::size_t>(b)] = TDiaToolButtonState{down, enabled, visible};
    };
    set(tbMeas, f.Kind == 0 && !f.Extra, valid(traces.MeasTraces), !interval);
    set(tbMeasCept, f.Kind == 0 && f.Extra, valid(traces.MeasTracesW) && !cursor, !interval && f.Norm != 9);
    set(tbRms, f.Kind == 1 && !f.Extra, valid(traces.RmsTraces), !interval);
    set(tbRmsMtvv, f.Kind == 1 && f.Extra, rmsW && !cursor, !interval && f.Norm != 9);
    set(tbAmplit, f.Kind == 2, valid(traces.AmplitTraces), !interval);
    set(tbPDS, f.Kind == 3, valid(traces.PDSTraces), !interval);
    set(tbLTaw, f.Kind == 8, awValid, interval);
    set(tbLTMtvv, f.Kind == 9, valid(traces.IntervalTracesW[2]), interval);
    set(tbLTVdv, f.Kind == 10, valid(traces.IntervalTracesW[3]), interval && f.MeasKind != 5);
    set(tbAutoScale, f.AutoScale, true, true);
    set(tbWeighting, f.Weighted, valid(traces.MeasTracesW), !interval);
    set(tbKennVal, false, (rmsW || awValid) && !cursor, true);
    set(tbCursKennVal, false, cursor && ((rmsW && f.Kind < 2) || (awValid && interval)),
        cursor && !(interval && f.MinutesEntered));
    set(tbExport, false, cursor, cursor && !interval);
    set(tbExcel, false, cursor && ((rmsW && f.Kind < 3) || (awValid && interval)), cursor);
    set(tbTerz, f.TerzDown, rmsW && cursor && f.Kind == 2, cursor && !interval);
    set(tbCursFFT, false, false, false);
    return s;
}

std::array<std::string, 3> DiaIntervalHints(TNormCode norm)
{
    if (norm == 9)
        return {"E_v", "a_ws", "t_e"};
    if (norm == 100)
        return {"KBf", "KBfmax", "KBfm"};
    return {"a_w, v_w", "MTVV, PPV", "VDV"};
}

std::array<std::string, 3> DiaIntervalButtonTexts(TNormCode norm)
{
    // Standards 9 and 100 use the same words on buttons and hints; other standards get shorter
    // button labels than hints.
    if (norm == 9 || norm == 100)
        return DiaIntervalHints(norm);
    return {"aw", "MTVV", "VDV"};
}

std::vector<double> DiaPaneOuterHeights(const std::vector<double>& weights, const std::vector<double>& margins,
                                        double available)
{
    // Only index pairs present in both vectors count, and negative weights and margins are treated
    // as 0.
    const std::size_t n = std::min(weights.size(), margins.size());
    double weightSum = 0.0, marginSum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        weightSum += std::max(weights[i], 0.0);
        marginSum += std::max(margins[i], 0.0);
    }
    const double inner = std::max(available - marginSum, 0.0);
    std::vector<double> heights(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Each pane gets its margin plus a weighted share of what is left. With weights {1,3},
        // margins {10,10} and 100 available, the inner 80 splits into 20 and 60, giving 30 and 70.
        // All-zero weights give equal shares, and margins above the space available leave 0 to
        // share.
        const double share = weightSum > 0.0 ? std::max(weights[i], 0.0) / weightSum : 1.0 / double(n);
        heights[i] = std::max(margins[i], 0.0) + inner * share;
    }
    return heights;
}

} // namespace kel
