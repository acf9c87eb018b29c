// What the diagram configuration dialog decides, without widgets: the record
// survives being shown and collected again, clicks select, enable and write
// what they should, the Y value edit reads its text, and only a confirmed
// change replaces the configuration.
#include "tdview/ConfigDia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace kel {
namespace {

// A record with every field away from its default, reserved bytes included,
// so that a field the dialog drops or overwrites shows.
TConfigData busyConfig()
{
    TConfigData c = defaultConfigData();
    c.SameOrient = 1;
    for (int d = 0; d < TConfigData::ChannelEntries; ++d) {
        TConfigChannel& ch = c.Channel[static_cast<std::size_t>(d)];
        ch.Visible = static_cast<uint8_t>(d % 2);
        ch.Color = TraceColors[static_cast<std::size_t>(12 - d % 13)];
        ch.PenStyle = static_cast<uint8_t>(d % 5);
        ch.Width = 1 + d % 5;
        ch.Pane = 5 - d % 6;
        ch.Reserved.fill(static_cast<uint8_t>(0xA0 + d));
    }
    for (std::size_t f = 0; f < 4; ++f) {
        c.YMode[f].Auto = static_cast<uint8_t>(f % 2);
        c.YMode[f].Max = 0.0123456789 * static_cast<double>(f + 1);
        c.YMode[f].Min = -1.5;
        c.YMode[f].Mode = static_cast<uint8_t>(kYModesOffered[f] - 1);
        c.YMode[f].Reserved.fill(0x5A);
    }
    c.Reserved1113.fill(0x11);
    c.WeightConfID = {7, -1, 123456789012};
    c.Reserved1952.fill(0x77);
    c.TimeMode = 1;
    c.ShowHeadLine = 1;
    c.ShowPath = 1;
    c.Reserved3996 = 0x33;
    return c;
}

TEST(ConfigDiaLogic, ShowingAndCollectingKeepsEveryField)
{
    struct Row {
        const char* name;
        std::function<void(TConfigData&)> change;
        std::function<void(TConfigData&)> expectedAfterOk; // what OK legitimately changes
    };
    const auto none = [](TConfigData&) {};
    const Row rows[] = {
        {"defaults", [](TConfigData& c) { c = defaultConfigData(); }, none},
        {"every field set", none, none},
        {"nothing visible, all manual", [](TConfigData& c) {
             for (auto& ch : c.Channel) ch.Visible = 0;
             for (auto& y : c.YMode) { y.Auto = 0; y.Mode = 0; y.Max = 1e-9; }
         }, none},
        {"a NaN maximum", [](TConfigData& c) { c.YMode[2].Max = std::numeric_limits<double>::quiet_NaN(); }, none},
        // The frames offer fewer modes than the record can hold; a mode they
        // do not offer stays as it is.
        {"modes not offered", [](TConfigData& c) { c.YMode[2].Mode = 3; c.YMode[3].Mode = 2; }, none},
        // The time axis shows item 0 for values it does not know, and OK
        // writes that item back.
        {"unknown time mode", [](TConfigData& c) { c.TimeMode = 5; }, [](TConfigData& c) { c.TimeMode = 0; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TConfigData cfg = busyConfig();
        row.change(cfg);
        TConfigData expected = cfg;
        row.expectedAfterOk(expected);
        for (bool editable : {true, false}) {
            TConfigDiaLogic logic;
            logic.Start(cfg, editable);
            logic.ApplyControls(TConfigDiaLogic::ControlsOf(cfg));
            const auto bytes = [](const TConfigData& c) {
                std::array<uint8_t, TConfigData::Size> b{};
                encodeConfigData(c, b);
                return b;
            };
            EXPECT_EQ(bytes(logic.EditConfig), bytes(expected)) << "editable " << editable;
        }
    }
}

TEST(ConfigDiaLogic, ControlsShowTheRecord)
{
    TConfigData cfg = defaultConfigData();
    cfg.Channel[6].Visible = 1; // noise
    cfg.Channel[3].Visible = 0; // X1
    cfg.YMode[1] = {.Auto = 0, .Max = 2.5, .Min = 0.0, .Mode = 2, .Reserved = {}};
    cfg.YMode[3].Mode = 3; // PDS offers linear and logar. only
    const TConfigDiaControls c = TConfigDiaLogic::ControlsOf(cfg);
    // List order X1, Y1, Z1, X2, Y2, Z2, Noise over direction codes 3, 4, 5, 0, 1, 2, 6.
    const std::array<bool, 7> checked = {false, true, true, true, true, true, true};
    EXPECT_EQ(c.Checked, checked);
    EXPECT_EQ(c.Frames[1], (TYModeControls{false, 2.5, 2}));
    EXPECT_EQ(c.Frames[3].ModeIndex, -1);
    EXPECT_EQ(channelPositionCaption(0), "X1");
    EXPECT_EQ(channelPositionCaption(6), "Noise");
    EXPECT_EQ(paneCaption(0, langTable()), "Diagramm 1");
    EXPECT_EQ(paneCaption(5, langTable()), "Diagramm 6");
}

TEST(ConfigDiaLogic, StyleAndColourPositions)
{
    // Positions 0..4 are the pen styles at width 1, 5..8 solid lines 2..5 wide.
    const struct {
        int position;
        uint8_t style;
        int32_t width;
    } positions[] = {{0, psSolid, 1}, {1, psDash, 1}, {2, psDot, 1}, {3, psDashDot, 1}, {4, psDashDotDot, 1},
                     {5, psSolid, 2}, {6, psSolid, 3}, {7, psSolid, 4}, {8, psSolid, 5}};
    for (const auto& p : positions) {
        SCOPED_TRACE(p.position);
        const TTracePen pen = stylePositionPen(p.position);
        EXPECT_EQ(pen.PenStyle, p.style);
        EXPECT_EQ(pen.Width, p.width);
        EXPECT_EQ(penStylePosition(p.style, p.width), p.position);
    }
    // A wide pen maps by its width whatever its style; no item beyond 8.
    EXPECT_EQ(penStylePosition(psDot, 3), 6);
    EXPECT_EQ(penStylePosition(psDash, 0), 1);
    EXPECT_EQ(penStylePosition(psSolid, 6), -1);
    EXPECT_EQ(penStylePosition(9, 1), -1);
    for (std::size_t i = 0; i < TraceColors.size(); ++i)
        EXPECT_EQ(colorPosition(TraceColors[i]), static_cast<int>(i));
    EXPECT_EQ(colorPosition(0x123456), -1);
}

TEST(ConfigDiaLogic, ShowingAChannelSelectsAndEnablesTheLists)
{
    TConfigData cfg = defaultConfigData();
    cfg.Channel[0] = {.Visible = 1, .Color = TraceColors[1], .PenStyle = psDot, .Width = 1, .Pane = 3, .Reserved = {}};
    cfg.Channel[3] = {.Visible = 1, .Color = 0x123456, .PenStyle = psSolid, .Width = 4, .Pane = 7, .Reserved = {}};
    cfg.Channel[6] = {.Visible = 1, .Color = TraceColors[12], .PenStyle = psSolid, .Width = 1, .Pane = 2, .Reserved = {}};
    const struct {
        const char* name;
        int direction;
        int selectedChannel;
        TListState color, style, pane;
    } rows[] = {
        // Dropping the selection keeps the pane last shown.
        {"none", -1, -1, {-1, true}, {-1, false}, {3, true}},
        {"X2", 0, 0, {1, true}, {2, true}, {3, true}},
        {"X1: unknown colour, pane beyond the list", 3, 3, {-1, true}, {7, true}, {-1, true}},
        {"noise", 6, 6, {12, true}, {-1, false}, {-1, false}},
        {"beyond noise", 9, 6, {12, true}, {-1, false}, {-1, false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TConfigDiaLogic logic;
        logic.Start(cfg, true);
        logic.ShowChannel(0); // a previous selection must not linger
        logic.ShowChannel(row.direction);
        EXPECT_EQ(logic.SelectedChannel, row.selectedChannel);
        EXPECT_EQ(logic.ColorList, row.color);
        EXPECT_EQ(logic.StyleList, row.style);
        EXPECT_EQ(logic.PaneList, row.pane);
        EXPECT_EQ(logic.EditConfig, cfg) << "showing changes nothing";
    }
}

TEST(ConfigDiaLogic, ClicksWriteOnlyTheSelectedChannel)
{
    const TConfigData cfg = busyConfig();
    TConfigDiaLogic logic;
    logic.Start(cfg, true);

    // Without a selected channel the lists only show the click.
    logic.ColorClick(5);
    logic.PaneClick(2);
    EXPECT_EQ(logic.SelectedPane, 2);
    EXPECT_EQ(logic.EditConfig, cfg);

    logic.ShowChannel(4);
    logic.ColorClick(5);
    logic.StyleClick(6);
    logic.PaneClick(1);
    logic.ColorClick(-1); // a list without a selected item changes nothing
    logic.StyleClick(-1);
    logic.PaneClick(-1);
    TConfigData expected = cfg;
    expected.Channel[4].Color = 0x008080; // olive
    expected.Channel[4].PenStyle = psSolid;
    expected.Channel[4].Width = 3;
    expected.Channel[4].Pane = 1;
    EXPECT_EQ(logic.EditConfig, expected);
    EXPECT_EQ(logic.PaneList.Selected, 1);

    // The noise channel keeps its pen and pane: those lists are disabled.
    logic.ShowChannel(6);
    logic.StyleClick(0);
    logic.PaneClick(0);
    EXPECT_EQ(logic.EditConfig, expected);
}

TEST(ConfigDiaLogic, CheckMarksFollowTheEditableFlag)
{
    TConfigData cfg = defaultConfigData(); // X2..Z1 visible, noise hidden
    for (bool editable : {true, false}) {
        SCOPED_TRACE(editable);
        TConfigDiaLogic logic;
        logic.Start(cfg, editable);
        EXPECT_EQ(logic.CheckClick(0, false), editable ? false : true);
        EXPECT_EQ(logic.CheckClick(6, true), editable ? true : false);
    }
    // Any of the check boxes copies the hidden "one diagram per direction" box.
    TConfigDiaLogic logic;
    logic.Start(cfg, true);
    logic.CheckBoxClick(true);
    EXPECT_EQ(logic.EditConfig.SameOrient, 1);
}

TEST(ConfigDiaLogic, YValueEdit)
{
    // A text that is no number reads as none (it became 0 before, a
    // different number unseen).
    const std::optional<double> none;
    const struct {
        const char* text;
        char separator;
        std::optional<double> value;
    } texts[] = {
        {"1,5", '.', 1.5},   {"1.5", ',', 1.5},      {"  2.25  9", '.', 2.25}, {"-0,001", '.', -0.001},
        {"+3", '.', 3.0},    {"abc", '.', none},     {"", '.', none},          {"1.2.3", '.', none},
        {"1,5", ',', 1.5},   {"   ", ',', none},     {"-", ',', none},         {"0", ',', 0.0},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(parseYValueText(t.text, t.separator), t.value);
    }
    // General format, 7 significant digits.
    EXPECT_EQ(formatYValue(1.0 / 3.0, '.'), "0.3333333");
    EXPECT_EQ(formatYValue(1234567.8, '.'), "1234568");
    EXPECT_EQ(formatYValue(12345678.0, '.'), "1.234568E7");
    EXPECT_EQ(formatYValue(0.25, ','), "0,25");

    const struct {
        char key;
        char separator;
        bool passes;
        char typed;
    } keys[] = {
        {'5', '.', true, '5'}, {',', '.', true, '.'}, {'.', ',', true, ','}, {' ', '.', true, ' '},
        {'-', '.', true, '-'}, {'+', '.', true, '+'}, {'\b', '.', true, '\b'}, {'e', '.', false, 'e'},
        {'a', '.', false, 'a'}, {'/', '.', false, '/'},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(std::string(1, k.key));
        char key = k.key;
        EXPECT_EQ(filterYValueKey(key, k.separator), k.passes);
        EXPECT_EQ(key, k.typed);
    }
}

TEST(ConfigDiaLogic, OnlyAConfirmedChangeReplacesTheConfiguration)
{
    const TConfigData given = busyConfig();
    TConfigData edited = given;
    edited.Channel[2].Pane = 0;

    // Cancelled (or closed): untouched, whatever the copy holds.
    TConfigData cfg = given;
    EXPECT_EQ(TConfigDiaLogic::Finish(kModalCancel, edited, cfg), kModalCancel);
    EXPECT_EQ(cfg, given);
    // OK without a difference: 2, Modified stays clear.
    EXPECT_EQ(TConfigDiaLogic::Finish(kModalOk, given, cfg), kModalCancel);
    EXPECT_EQ(cfg, given);
    // OK with one: the copy, marked modified.
    EXPECT_EQ(TConfigDiaLogic::Finish(kModalOk, edited, cfg), kModalOk);
    TConfigData expected = edited;
    expected.Modified = 1;
    EXPECT_EQ(cfg, expected);

    // Which fields count as a difference.
    const struct {
        const char* name;
        std::function<void(TConfigData&)> change;
        bool differs;
    } rows[] = {
        {"visible", [](TConfigData& c) { c.Channel[6].Visible ^= 1; }, true},
        {"colour", [](TConfigData& c) { c.Channel[0].Color = 1; }, true},
        {"pen style", [](TConfigData& c) { c.Channel[5].PenStyle ^= 1; }, true},
        {"width", [](TConfigData& c) { c.Channel[1].Width += 1; }, true},
        {"pane", [](TConfigData& c) { c.Channel[3].Pane += 1; }, true},
        {"same orient", [](TConfigData& c) { c.SameOrient ^= 1; }, true},
        {"headline", [](TConfigData& c) { c.ShowHeadLine ^= 1; }, true},
        {"path", [](TConfigData& c) { c.ShowPath ^= 1; }, true},
        {"time mode", [](TConfigData& c) { c.TimeMode ^= 1; }, true},
        {"auto", [](TConfigData& c) { c.YMode[3].Auto ^= 1; }, true},
        {"max", [](TConfigData& c) { c.YMode[0].Max = std::nextafter(c.YMode[0].Max, 1.0); }, true},
        {"min", [](TConfigData& c) { c.YMode[1].Min = 0.0; }, true},
        {"mode", [](TConfigData& c) { c.YMode[2].Mode = 0; }, true},
        {"reserved channel 7", [](TConfigData& c) { c.Channel[7].Visible ^= 1; }, false},
        {"weighting identifier", [](TConfigData& c) { c.WeightConfID[1] = 4; }, false},
        {"reserved bytes", [](TConfigData& c) { c.Channel[0].Reserved[0] ^= 1; c.Reserved1952[9] ^= 1; }, false},
        {"same NaN", [](TConfigData& c) { c.YMode[0].Max = std::numeric_limits<double>::quiet_NaN(); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TConfigData changed = given;
        row.change(changed);
        EXPECT_EQ(TConfigDiaLogic::Differs(given, changed), row.differs);
        EXPECT_EQ(TConfigDiaLogic::Differs(changed, changed), false);
    }
}

} // namespace
} // namespace kel
