#pragma once
// What the diagram configuration dialog decides, without widgets: how a
// configuration record shows in the dialog's controls and how the controls
// go back into the record, which lists are selected and enabled after a
// click, how the Y value edit filters and reads its text, and whether the
// confirmed copy differs from the configuration given. TConfigDiaForm (the
// window) only shows this state and reports clicks to it.
//
// List positions:
//   channel list p (0..6): the channel of direction TDataModul::
//     DisplayIndexToDirection(p): X1, Y1, Z1, X2, Y2, Z2, Noise;
//   colour list i (0..12): TraceColors[i];
//   style list s (0..8): 0..4 pen style TracePenStyles[s] with width 1,
//     5..8 solid with width s - 3;
//   pane list k (0..5): pane k.
// A list position of -1 means "nothing selected".
//
// Modal results (Execute, Finish): 1 OK with a change, 2 OK without a change
// or cancelled.

#include "tddata/ConfigData.h"
#include "tddata/LanguModul.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kel {

inline constexpr int kConfigDiaChannels = 7;
inline constexpr int kConfigDiaColors = 13;
inline constexpr int kConfigDiaStyles = 9;
inline constexpr int kConfigDiaPanes = 6;
inline constexpr int kModalOk = 1;
inline constexpr int kModalCancel = 2;

// The modes each Y frame offers, by TYModeFamily: Meas and Rms all four,
// Amplit linear/logar./dB, PDS linear/logar.
inline constexpr std::array<int, 4> kYModesOffered = {4, 4, 3, 2};

// Pen of a style list position (0..8); positions outside give solid, 1.
struct TTracePen {
    uint8_t PenStyle = psSolid;
    int32_t Width = 1;
};
TTracePen stylePositionPen(int position);
// Style list position of a pen: Width + 3 for widths above 1, else the pen
// style's value; -1 when that is no list position (width above 5, style
// above 4).
int penStylePosition(uint8_t penStyle, int32_t width);
// Colour list position of a colour value; -1 when it is not in TraceColors.
int colorPosition(uint32_t color);

// Captions: the direction name of a channel list position, the pane list's
// "Diagramm k+1" (text 204).
std::string channelPositionCaption(int position);
std::string paneCaption(int pane, const TLangTable& texts);

// The Y value edit. A typed key passes (true) or is discarded (false); ","
// and "." become decimalSeparator. Control characters, blank, "+", "-" and
// the digits pass as they are.
bool filterYValueKey(char& key, char decimalSeparator);
// The value of the edit's text on leaving it: trimmed, cut at its first
// blank, the other one of "," and "." made the separator; none when that is
// no number (the value before stays, and the field says so).
std::optional<double> parseYValueText(std::string_view text, char decimalSeparator);
// General format with 7 significant digits.
std::string formatYValue(double value, char decimalSeparator);

// One Y frame as its controls show it.
struct TYModeControls {
    bool Auto = false;
    double YValue = 0.0;
    int ModeIndex = -1; // combo box item, -1 when the record's mode is not offered
    bool operator==(const TYModeControls&) const = default;
};

// Everything the dialog's controls hold that OK writes back.
struct TConfigDiaControls {
    std::array<bool, kConfigDiaChannels> Checked{}; // channel list positions
    bool SameOrient = false;
    bool ShowHeadLine = false;
    bool ShowPath = false;
    int TimeModeIndex = 0;
    std::array<TYModeControls, 4> Frames{}; // by TYModeFamily
    bool operator==(const TConfigDiaControls&) const = default;
};

// Selection and enabled state of an owner-drawn list.
struct TListState {
    int Selected = -1;
    bool Enabled = true;
    bool operator==(const TListState&) const = default;
};

// The dialog's state between Start and the end of the modal loop. Every
// handler changes only EditConfig and the list states; a caller that shows
// them reads them afterwards.
class TConfigDiaLogic {
public:
    // Takes the working copy and shows it: controls (see ControlsOf), no
    // channel and no pane selected, check marks and the buttons "alle" /
    // "keinen" enabled only with editable channels.
    void Start(const TConfigData& cfg, bool channelsEditable);

    // The controls of a record: check marks of the visible channels, the
    // three check boxes, the time mode (values above 1 show item 0), each Y
    // frame's Auto, Max and mode.
    static TConfigDiaControls ControlsOf(const TConfigData& cfg);
    // OK: Visible of each position's channel, Auto, Max and mode of the four
    // frames, TimeMode, ShowHeadLine and ShowPath go into EditConfig. A mode
    // combo box without an item (ModeIndex -1) keeps the record's mode.
    // SameOrient is not taken here (see CheckBoxClick).
    void ApplyControls(const TConfigDiaControls& controls);

    // Click on a channel list item (its direction), or -1 for none.
    void ShowChannel(int direction);
    // Shows pane k as the pane list's selection (-1: none).
    void ShowPane(int pane);
    // Clicks in the owner-drawn lists at a position (-1: no item selected,
    // nothing changes).
    void ColorClick(int position);
    void StyleClick(int position);
    void PaneClick(int position);
    // Any of the three check boxes was clicked: SameOrient follows the (not
    // visible) "one diagram per direction" box.
    void CheckBoxClick(bool sameOrientChecked);
    // A check mark at a position changed to checked. Result: the mark the
    // item must show (taken back to the channel's Visible flag when the
    // channels are not editable).
    bool CheckClick(int position, bool checked) const;

    // The end of Execute: a result other than kModalOk returns at once and
    // cfg stays; otherwise without a difference kModalCancel, with one cfg :=
    // edit, cfg.Modified := 1 and kModalOk.
    static int Finish(int modalResult, const TConfigData& edit, TConfigData& cfg);
    // Whether two records differ in what the dialog compares: Channel 0..6
    // (Visible, Color, PenStyle, Width, Pane), SameOrient, ShowHeadLine,
    // ShowPath, TimeMode and the four Y modes (Auto, Max, Min, Mode; numbers
    // bit for bit).
    static bool Differs(const TConfigData& a, const TConfigData& b);

    TConfigData EditConfig;
    bool ChannelsEditable = true;
    int SelectedChannel = -1; // direction code 0..6, -1 none
    int SelectedPane = -1;

    TListState ColorList;
    TListState StyleList;
    TListState PaneList;
};

} // namespace kel
