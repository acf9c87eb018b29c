/*
 * Holds the rules of a display configuration dialog, apart from its widgets. It converts between
 * stored channel settings and positions in the colour, pen-style and pane lists, and it edits a
 * private copy, EditConfig. Start copies the config and clears every selection; ShowChannel loads
 * a channel's colour, style and pane into the list states; the click handlers write to EditConfig
 * only while a channel is selected. ApplyControls copies the checkbox and frame controls back, and
 * Finish replaces the caller's config only on OK when something compared actually changed.
 */
#include "tdview/ConfigDia.h"

#include "instrument/CodeTables.h"
#include "support/Format.h"
#include "tddata/DataModul.h"

#include <algorithm>
#include <bit>

namespace kel {

TTracePen stylePositionPen(int position)
{
    // Positions 0 to 4 are the five styles of TracePenStyles at width 1; positions 5 to 8 are
    // solid pens of width 2 to 5. Any other position gives a default pen.
    if (position >= 0 && position <= 4)
        return {TracePenStyles[static_cast<std::size_t>(position)], 1};
    if (position >= 5 && position <= 8)
        return {psSolid, position - 3};
    return {};
}

int penStylePosition(uint8_t penStyle, int32_t width)
{
    // The inverse of stylePositionPen: a width above 1 maps to width + 3 whatever the style, e.g.
    // width 3 gives 6. Otherwise the style value is the position, and -1 means the list has no
    // matching item.
    const int position = width > 1 ? width + 3 : penStyle;
    return position < kConfigDiaStyles ? position : -1;
}

int colorPosition(uint32_t color)
{
    // Only an exact match with a palette entry finds a position; the first match wins, and -1
    // means the colour is not in the palette.
    const auto it = std::find(TraceColors.begin(), TraceColors.end(), color);
    return it == TraceColors.end() ? -1 : static_cast<int>(it - TraceColors.begin());
}

std::string channelPositionCaption(int position)
{
    return std::string(DirectionNames[TDataModul::DisplayIndexToDirection(position)]);
}

std::string paneCaption(int pane, const TLangTable& texts)
{
    // The number shown is one-based, so pane 0 reads as 1.
    return texts.text(204) + " " + std::to_string(pane + 1);
}

bool filterYValueKey(char& key, char decimalSeparator)
{
    const auto code = static_cast<unsigned char>(key);
    // Either key types the locale's decimal separator. Control characters below 32, such as
    // backspace, pass through; letters, and so exponents, are rejected.
    if (key == ',' || key == '.') {
        key = decimalSeparator;
        return true;
    }
    return code < 32 || key == ' ' || key == '+' || key == '-' || (key >= '0' && key <= '9');
}

std::optional<double> parseYValueText(std::string_view text, char decimalSeparator)
{
    // Leading spaces are skipped and the text stops at the next space, so "  1,5 mV" parses as
    // 1.5. Blank text, or a failed parse, gives no value.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(first);
    text = text.substr(0, text.find(' '));
    std::string number(text);
    const char other = decimalSeparator == '.' ? ',' : '.';
    std::replace(number.begin(), number.end(), other, decimalSeparator);
    double value = 0.0;
    if (!TryStrToFloat(number, value, decimalSeparator))
        return std::nullopt;
    return value;
}

std::string formatYValue(double value, char decimalSeparator)
{
    return FloatToStrF(value, TFloatFormat::ffGeneral, 7, 0, decimalSeparator);
}

void TConfigDiaLogic::Start(const TConfigData& cfg, bool channelsEditable)
{
    // The list states are reset before ShowChannel(-1) and ShowPane(-1), which leave no channel or
    // pane selected and the style list disabled.
    EditConfig = cfg;
    ChannelsEditable = channelsEditable;
    ColorList = {};
    StyleList = {};
    PaneList = {};
    ShowChannel(-1);
    ShowPane(-1);
}

TConfigDiaControls TConfigDiaLogic::ControlsOf(const TConfigData& cfg)
{
    TConfigDiaControls c;
    for (int p = 0; p < kConfigDiaChannels; ++p)
        c.Checked[static_cast<std::size_t>(p)] = cfg.Channel[TDataModul::DisplayIndexToDirection(p)].Visible != 0;
    c.SameOrient = cfg.SameOrient != 0;
    c.ShowHeadLine = cfg.ShowHeadLine != 0;
    c.ShowPath = cfg.ShowPath != 0;
    // A time mode above 1 is shown as item 0, and a Y mode the frame does not offer is shown as no
    // item (-1).
    c.TimeModeIndex = cfg.TimeMode > 1 ? 0 : cfg.TimeMode;
    for (std::size_t f = 0; f < c.Frames.size(); ++f) {
        const TConfigYMode& y = cfg.YMode[f];
        c.Frames[f].Auto = y.Auto != 0;
        c.Frames[f].YValue = y.Max;
        c.Frames[f].ModeIndex = y.Mode < kYModesOffered[f] ? y.Mode : -1;
    }
    return c;
}

void TConfigDiaLogic::ApplyControls(const TConfigDiaControls& controls)
{
    for (int p = 0; p < kConfigDiaChannels; ++p)
        EditConfig.Channel[TDataModul::DisplayIndexToDirection(p)].Visible =
            controls.Checked[static_cast<std::size_t>(p)] ? 1 : 0;
    for (std::size_t f = 0; f < controls.Frames.size(); ++f) {
        TConfigYMode& y = EditConfig.YMode[f];
        const TYModeControls& frame = controls.Frames[f];
        y.Auto = frame.Auto ? 1 : 0;
        y.Max = frame.YValue;
        // A mode the frame does not offer shows no item; writing that "no
        // item" back would store 255 as the mode.
        if (frame.ModeIndex >= 0)
            y.Mode = static_cast<uint8_t>(frame.ModeIndex);
    }
    // Any index other than 1 stores time mode 0. SameOrient is not written here; CheckBoxClick
    // writes it.
    EditConfig.TimeMode = static_cast<uint8_t>(controls.TimeModeIndex == 1 ? 1 : 0);
    EditConfig.ShowHeadLine = controls.ShowHeadLine ? 1 : 0;
    EditConfig.ShowPath = controls.ShowPath ? 1 : 0;
}

void TConfigDiaLogic::ShowChannel(int direction)
{
    // Directions past DirectionNoise are clamped to it, and any negative value clears the
    // selection.
    SelectedChannel = std::min(direction, static_cast<int>(DirectionNoise));
    if (SelectedChannel < 0) {
        SelectedChannel = -1;
        ColorList.Selected = -1;
        StyleList.Selected = -1;
        StyleList.Enabled = false;
    } else {
        const TConfigChannel& ch = EditConfig.Channel[static_cast<std::size_t>(SelectedChannel)];
        ColorList.Selected = colorPosition(ch.Color);
        StyleList.Selected = penStylePosition(ch.PenStyle, ch.Width);
        ShowPane(ch.Pane);
    }
    // The noise channel offers neither a pen style nor a pane, so both lists are disabled and
    // emptied. This also overrides the pane that ShowPane has just selected.
    if (SelectedChannel == DirectionNoise) {
        StyleList = {-1, false};
        PaneList = {-1, false};
    } else {
        StyleList.Enabled = SelectedChannel >= 0;
        PaneList.Enabled = true;
    }
}

void TConfigDiaLogic::ShowPane(int pane)
{
    SelectedPane = pane;
    // The list has no item for a pane beyond its last one.
    PaneList.Selected = pane < 0 || pane >= kConfigDiaPanes ? -1 : pane;
}

void TConfigDiaLogic::ColorClick(int position)
{
    // An out-of-range position is ignored. With no channel selected, only the list selection
    // moves.
    if (position < 0 || position >= kConfigDiaColors)
        return;
    ColorList.Selected = position;
    if (SelectedChannel >= 0)
        EditConfig.Channel[static_cast<std::size_t>(SelectedChannel)].Color =
            TraceColors[static_cast<std::size_t>(position)];
}

void TConfigDiaLogic::StyleClick(int position)
{
    // A click on a disabled style list changes nothing.
    if (position < 0 || position >= kConfigDiaStyles || !StyleList.Enabled)
        return;
    StyleList.Selected = position;
    if (SelectedChannel >= 0) {
        const TTracePen pen = stylePositionPen(position);
        TConfigChannel& ch = EditConfig.Channel[static_cast<std::size_t>(SelectedChannel)];
        ch.PenStyle = pen.PenStyle;
        ch.Width = pen.Width;
    }
}

void TConfigDiaLogic::PaneClick(int position)
{
    if (position < 0 || position >= kConfigDiaPanes || !PaneList.Enabled)
        return;
    ShowPane(position);
    // The pane is stored for the channel only after ShowPane has updated the list.
    if (SelectedChannel >= 0)
        EditConfig.Channel[static_cast<std::size_t>(SelectedChannel)].Pane = position;
}

void TConfigDiaLogic::CheckBoxClick(bool sameOrientChecked)
{
    EditConfig.SameOrient = sameOrientChecked ? 1 : 0;
}

bool TConfigDiaLogic::CheckClick(int position, bool checked) const
{
    // When channels are not editable, the stored visibility is returned, so the box reverts. An
    // editable dialog, or a position outside the list, keeps the clicked state.
    if (ChannelsEditable || position < 0 || position >= kConfigDiaChannels)
        return checked;
    return EditConfig.Channel[TDataModul::DisplayIndexToDirection(position)].Visible != 0;
}

bool TConfigDiaLogic::Differs(const TConfigData& a, const TConfigData& b)
{
    // Only the fields checked below count as a change; Modified and any other member are ignored.
    for (int d = 0; d < kConfigDiaChannels; ++d) {
        const TConfigChannel& x = a.Channel[static_cast<std::size_t>(d)];
        const TConfigChannel& y = b.Channel[static_cast<std::size_t>(d)];
        if (x.Visible != y.Visible || x.Color != y.Color || x.PenStyle != y.PenStyle || x.Width != y.Width
            || x.Pane != y.Pane)
            return true;
    }
    if (a.SameOrient != b.SameOrient || a.ShowHeadLine != b.ShowHeadLine || a.ShowPath != b.ShowPath
        || a.TimeMode != b.TimeMode)
        return true;
    // Bit for bit, so that a stored NaN does not count as a change.
    const auto same = [](double x, double y) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y); };
    for (std::size_t f = 0; f < a.YMode.size(); ++f) {
        const TConfigYMode& x = a.YMode[f];
        const TConfigYMode& y = b.YMode[f];
        if (x.Auto != y.Auto || !same(x.Max, y.Max) || !same(x.Min, y.Min) || x.Mode != y.Mode)
            return true;
    }
    return false;
}

int TConfigDiaLogic::Finish(int modalResult, const TConfigData& edit, TConfigData& cfg)
{
    if (modalResult != kModalOk)
        return modalResult;
    // An OK with nothing changed reports cancel, so the stored config and its Modified flag stay
    // untouched.
    if (!Differs(edit, cfg))
        return kModalCancel;
    cfg = edit;
    cfg.Modified = 1;
    return kModalOk;
}

} // namespace kel
