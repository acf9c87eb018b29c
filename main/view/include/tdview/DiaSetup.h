#pragma once
// The chart set-up of a diagram window, decided without widgets: which traces
// a chart kind shows for a diagram configuration, the panes they stack in,
// the x and value ranges, the geometry of every pane's value axes, the dB and
// Keq conversions of a trace and the state of the diagram's tool buttons.
// The window (TDiaForm) gathers the facts of the current file, calls
// BuildDiaSetup and applies the result to its chart; nothing here draws.
//
// Conventions: x in s (time kinds) or Hz (frequency kinds 2 and 3); pane
// positions in per cent of the chart height, 0 at the top; pane numbers are
// first the configured pane 0..6 of a channel, after the set-up the index of
// the pane among the panes in use (0 at the top).
//
// The traces referred to belong to the caller's TDiaTraces and must outlive
// the set-up that refers to them. Single-threaded.

#include "instrument/Records.h"
#include "tddata/ConfigData.h"
#include "tddata/LanguModul.h"
#include "tddata/TraceData.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

class TDataModul;

// The role of a diagram window.
enum TDiaRole : uint8_t {
    drMaskEditor = 0,
    drMeasDiagram = 1,
    drCursorGraph = 2,
};

inline constexpr int32_t DiaPaneCount = 7;  // panes 0..6; 6 is the noise channel's
inline constexpr int32_t DiaNoiseCode = 6;  // direction code and row of the noise channel

// Time kinds (x in s): 0, 1 and 7..11. Frequency kinds (log x in Hz): 2, 3.
bool IsDiaTimeKind(int32_t kind);
bool IsDiaFrequencyKind(int32_t kind);
// The Y-mode row of TConfigData a kind scales by: the kind below 4, else 1.
int32_t DiaYModeRow(int32_t kind);

// One shown trace.
struct TDiaTraceEntry {
    uint8_t Code = 0;        // TDirectionCode of the channel (6 noise)
    int32_t Channel = 0;     // channel row of the current file (6 noise)
    int32_t Pane = 0;        // see the conventions above
    uint32_t Color = 0;      // $00BBGGRR
    uint8_t PenStyle = 0;    // TPenStyle
    int32_t Width = 0;       // pixels
    TTraceData* Trace = nullptr;  // not owned; nullptr: no trace
    // The chart series that draws the entry is kept by the window beside
    // the entry (same index): this record stays free of widgets.
};

// The set-up of the chart shown.
struct TDiaSetup {
    uint8_t Role = drMeasDiagram;  // TDiaRole
    uint8_t Kind = 0;              // TDiaKind
    bool Weighted = false;
    bool AutoScale = false;        // value axes follow the data, else the configured maxima
    bool ZoomAllowed = true;       // false while an evaluation runs
    double YMin = 0.0, YMax = 0.0;
    double ExtraYMin = 0.0, ExtraYMax = 0.0;
    double XMin = 0.0, XMax = 0.0;
    bool LogY = false;
    bool LogX = false;
    std::string XCaption;
    bool Extra = false;            // each trace with its extra trace on a right-hand axis
    int32_t PaneCount = 0;
    int32_t TraceCount = 0;
    std::array<TDiaTraceEntry, DiaPaneCount> Trace{};
    std::array<TDiaTraceEntry, DiaPaneCount> ExtraTrace{};  // Trace nullptr: none
    int32_t NoisePane = -1;
};

// The facts of the current file (file 0 of the data block) a set-up needs.
struct TDiaChannelFacts {
    bool HasChannelList = false;
    int32_t ChannelCount = 0;                 // rows 0..ChannelCount-1, at most 6
    std::array<uint8_t, 7> Direction{};       // per row; row 6 the noise channel
    std::array<std::string, 7> Label{};       // TChanInfoStru label per row
    bool HasNoiseChannel = false;
    TNormCode Norm = 0;                       // evaluation norm of the block

    // 6 for code 6; else the first row below ChannelCount with that
    // direction, or -1.
    int32_t FindChannelOfDirection(uint8_t code) const;
};

// Makes file 0 the data module's current file and takes its facts (no
// channel list when the block has no file).
TDiaChannelFacts DiaChannelFactsOf(TDataModul& dataModul);

// One pane value axis as the chart shows it.
struct TDiaPaneAxis {
    bool Visible = false;
    double Start = 0.0, End = 0.0;  // per cent of the chart height from the top
    double Min = 0.0, Max = 0.0;
    bool Log = false;
    std::string Title;              // left axes: the pane's channel labels
};

// The pane geometry of a set-up.
struct TDiaLayout {
    std::array<TDiaPaneAxis, DiaPaneCount> Left{}, Right{};
    // Height of every pane in per cent, the noise pane's included.
    std::array<double, DiaPaneCount> PaneHeight{};
    // The line above pane i, in per cent of the frame axis (0..100, 100 at
    // the top); active except in the cursor graph.
    std::array<double, DiaPaneCount> SeparatorPos{};
    std::array<bool, DiaPaneCount> SeparatorActive{};
};

// What a set-up is asked for.
struct TDiaSetupRequest {
    uint8_t Role = drMeasDiagram;
    uint8_t Kind = 0;
    bool Weighted = false;
    bool AutoScale = true;
    bool Extra = false;  // asked for; shown only weighted and for kinds 0 and 1
};

// Builds the set-up of a chart: trace selection (a second pass with every
// channel row 0..5 of config made visible when the first found none although
// the file has channels), the dB / Keq conversion into traces.YModeTraces,
// the extra traces, the noise entry (roles 0 and 1, kinds 0 and 1, noise row
// visible, block with noise channel, noise trace with points), pane
// numbering, pane captions, ranges, log flags, the x caption (texts 150,
// 151) and the layout. setup.Role and setup.ZoomAllowed are kept; everything
// else is rewritten. config is the window's copy of the configuration.
// Direction codes above 14 select no configuration row and are not shown; a
// configured pane outside 0..6 counts as the nearest of them. Ranges without
// any contributing trace are 0..1.
// Result 0; -1 without a channel list, or when a selected entry's trace is
// missing or has no point (setup then holds the entries found before it).
int BuildDiaSetup(const TDiaSetupRequest& request, const TDiaChannelFacts& facts, TConfigData& config,
                  TDiaTraces& traces, const TLangTable& texts, TDiaSetup& setup, TDiaLayout& layout);

// The conversions of a Y mode (ymDecibel, ymKeq) of a trace of channel
// direction code into target: Count (cut to the target's capacity), XMin,
// XMax and the X values are copied; y in dB is 20 log10(y / 1e-6) (-9.99e9
// where the logarithm cannot be taken: y <= 0 or not a number); Keq is 20 y
// for codes 2 and 5 (Z2, Z1) and 28 y for every other code. YMin and YMax
// from the converted points (0 without points); Valid as the source.
// Result 0; -1 (target untouched) for another mode.
int ConvertYModeTrace(const TTraceData& source, uint8_t code, uint8_t mode, TTraceData& target);

// Tool buttons of the diagram, in tool-bar order.
enum TDiaToolButton : int32_t {
    tbMeas,
    tbMeasCept,
    tbRms,
    tbRmsMtvv,
    tbAmplit,
    tbPDS,
    tbLTaw,
    tbLTMtvv,
    tbLTVdv,
    tbKennVal,
    tbAutoScale,
    tbWeighting,
    tbTerz,
    tbCursKennVal,
    tbCursFFT,
    tbExcel,
    tbExport,
    DiaToolButtonCount,
};

struct TDiaToolButtonState {
    bool Down = false;
    bool Enabled = false;
    bool Visible = false;
    bool operator==(const TDiaToolButtonState&) const = default;
};

struct TDiaToolbarFacts {
    uint8_t Role = drMeasDiagram;
    uint8_t Kind = 0;
    bool AutoScale = false;
    bool Extra = false;
    bool Weighted = false;
    TNormCode Norm = 0;
    TMeasKind MeasKind = 0;       // 5: building measurement (no VDV button)
    bool MinutesEntered = false;  // the block came with per-file exposure minutes
    bool TerzDown = false;        // the third-octave button keeps its own state
};

using TDiaToolbarState = std::array<TDiaToolButtonState, DiaToolButtonCount>;

// The tool-bar state; "valid" is Valid of the row-0 trace of a block.
TDiaToolbarState DiaToolbarState(const TDiaToolbarFacts& facts, const TDiaTraces& traces);

// Hints of the three interval buttons (a_w, MTVV, VDV) for an evaluation norm.
std::array<std::string, 3> DiaIntervalHints(TNormCode norm);
// The texts of the three interval buttons: the names of the values their
// charts show where these are not a_w, MTVV and VDV (ÖNORM S 9012: E_v,
// a_ws, t_e; DIN 4150-2: KB-F_T, KB-F_max, KB-F_Tm as "KBf", "KBfmax",
// "KBfm", the curves' own names), else "aw", "MTVV", "VDV".
std::array<std::string, 3> DiaIntervalButtonTexts(TNormCode norm);

// The outer heights of panes stacked in `available` pixels (their spacing
// taken off) whose margins (above plus below the plot area, in pixels)
// differ, so that their plot areas share what the margins leave in the
// proportions of `weights` (TDiaLayout::PaneHeight): the last pane's time
// axis labels are its own, they do not make its plot area smaller than the
// others'. Where the margins alone fill the height, every plot area is
// empty and each pane gets its margins. weights and margins are of one
// length; a weight that is not positive counts as none.
std::vector<double> DiaPaneOuterHeights(const std::vector<double>& weights, const std::vector<double>& margins,
                                        double available);

} // namespace kel
