// Axis captions, headline, axis increments and label rules of the diagram.
#include "tdview/DiaCaptions.h"

#include "instrument/CodeTables.h"

#include <gtest/gtest.h>

#include <vector>

namespace kel {
namespace {

struct Channel {
    uint8_t direction;
    bool velocity;
};

// A set-up of the given kind showing the channels in rows 0.., with the
// first file's channel list to match.
void Arrange(uint8_t kind, bool extra, const std::vector<Channel>& chans, TDiaSetup& setup, TChanInfoList& list)
{
    setup = TDiaSetup{};
    setup.Kind = kind;
    setup.Extra = extra;
    setup.Weighted = true;
    list = TChanInfoList{};
    for (std::size_t i = 0; i < chans.size(); ++i) {
        list[i].Active = true;
        list[i].Direction = chans[i].direction;
        list[i].UnitCode = chans[i].velocity ? 16 : 2;
        setup.Trace[i].Code = chans[i].direction;
        setup.Trace[i].Channel = static_cast<int32_t>(i);
    }
    setup.TraceCount = static_cast<int32_t>(chans.size());
}

TEST(DiaCaptions, AxisCaptionsByNormAndChannelKinds)
{
    const TLangTable& L = langTable();
    struct Case {
        const char* name;
        uint8_t kind;
        TNormCode norm;
        bool extra;
        std::vector<Channel> chans;
        std::string left, right, start;
        TMeasKind measKind = mkWholeBody;
    };
    const Channel X2a{0, false}, Y2a{1, false}, Z1v{5, true}, X1v{3, true};
    const std::vector<Case> cases = {
        {"velocity only, norm 100, kind 1", 1, 100, false, {X1v, Z1v}, "KBf    [mm/s]", "", L.text(767) + ",  "},
        {"X2, Y2 acceleration and Z1 velocity, kind 0", 0, 2, false, {X2a, Y2a, Z1v},
         "a_mom(X2,Y2)  [m/s^2]     v_mom(Z1)  [mm/s]", "", L.text(766) + ",  "},
        {"norm 9, kind 9", 9, 9, false, {X2a}, "a_ws_i    [mm/s^2]", "", L.text(770) + "  a_ws_i,  "},
        {"acceleration only, spectrum", 2, 2, false, {X2a, Y2a}, "a_eff    [m/s^2]", "", L.text(762) + ",  "},
        {"acceleration only, interval a_w", 8, 2, false, {X2a}, "a_w_i    [m/s^2]", "", L.text(770) + "  a_w_i,  "},
        {"acceleration with crest curves", 0, 2, true, {X2a}, "a_mom    [m/s^2]", "a_max / a_eff_intervall",
         L.text(760) + ",  "},
        {"velocity with MTVV ratios", 1, 2, true, {Z1v}, "v_eff    [mm/s]", "MTVV / v_eff_intervall",
         L.text(765) + ",  "},
        {"both with MTVV ratios", 1, 2, true, {X2a, Z1v}, "a_eff(X2)  [m/s^2]     v_eff(Z1)  [mm/s]",
         "MTVV / eff_intervall", L.text(767) + ",  "},
        {"both, interval VDV", 10, 2, false, {X2a, Z1v}, "VDV_i(X2)  [m/s^1.75]     VDV_i(Z1)  [mm/s^0.75]", "",
         L.text(770) + "  VDV_i  +  VDV_i,  "},
        {"norm 100 has no ratio caption", 1, 100, true, {Z1v}, "KBf    [mm/s]", "", L.text(767) + ",  "},
        // A dose of mm/s samples is in mm/s * s^(1/4), as the result table
        // states it; DIN 4150-2's fourth level value is KB-F_Tm, in mm/s as
        // in the KB-F table.
        {"norm 100, level KB-F_Tm", 10, 100, false, {Z1v}, "KBfm_i    [mm/s]", "", L.text(770) + "  KBfm_i,  "},
        {"norm 100, level KB-F_max", 9, 100, false, {Z1v}, "KBfmax_i    [mm/s]", "",
         L.text(770) + "  KBfmax_i,  "},
        // The traces are what their channels measure: acceleration channels
        // under a velocity standard (which takes no part in it) are drawn
        // and captioned as accelerations; velocity channels as velocities.
        {"DIN 4150-2 with acceleration channels", 1, 100, false, {X2a}, "a_eff    [m/s^2]", "",
         L.text(761) + ",  "},
        {"DIN 4150-3, velocity channels in a whole-body file", 1, 101, false, {X1v, Z1v}, "v_eff    [mm/s]", "",
         L.text(765) + ",  "},
        {"kind 5 has no captions", 5, 2, false, {X2a}, "", "", ""},
        // ISO 6954 (v): the program's own figures are Wm-weighted
        // accelerations; the meter's level data under it are velocities.
        {"ISO 6954 (v), running r.m.s.", 1, 7, true, {X2a}, "a_eff    [m/s^2]", "MTVV / a_eff_intervall",
         L.text(761) + ",  "},
        {"ISO 6954 (v), spectrum", 2, 7, false, {X2a}, "a_eff    [m/s^2]", "", L.text(762) + ",  "},
        {"ISO 6954 (v), level data VDV", 10, 7, false, {X2a}, "VDV_i    [mm/s^0.75]", "",
         L.text(770) + "  VDV_i,  "},
        // Level value 2 is the peak only in building level data; the meter
        // stores the MTVV there in every other kind.
        {"ISO 6954 (v), level value 2", 9, 7, false, {X2a}, "MTVV_i    [mm/s]", "", L.text(770) + "  MTVV_i,  "},
        {"DIN 4150-3, whole-body level value 2", 9, 101, false, {Z1v}, "MTVV_i    [mm/s]", "",
         L.text(770) + "  MTVV_i,  "},
        {"building level value 2", 9, 101, false, {Z1v}, "PPV_i    [mm/s]", "", L.text(770) + "  PPV_i,  ",
         mkBuilding},
        {"building level value 2, ISO 6954 (v)", 9, 7, false, {X2a}, "PPV_i    [mm/s]", "",
         L.text(770) + "  PPV_i,  ", mkBuilding},
        {"both, level value 2", 9, 2, false, {X2a, Z1v}, "MTVV_i(X2)  [m/s^2]     MTVV_i(Z1)  [mm/s]", "",
         L.text(770) + "  MTVV_i  +  MTVV_i,  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDiaSetup setup;
        TChanInfoList list;
        Arrange(c.kind, c.extra, c.chans, setup, list);
        const TDiaAxisCaptions got = BuildAxisCaptions(setup, list, c.norm, c.measKind, L);
        EXPECT_EQ(got.Left, c.left);
        EXPECT_EQ(got.Right, c.right);
        EXPECT_EQ(got.HeadlineStart, c.start);
    }
}

TEST(DiaCaptions, HeadlineAndSubtitle)
{
    const TLangTable& L = langTable();
    TDiaSetup setup;
    setup.Kind = dkRms;
    setup.Weighted = true;
    const TDiaHeadlineFacts facts{false, "ISO 2631", "Wd, Wd, Wk", "1 s"};
    EXPECT_EQ(BuildHeadline(setup, "H,  ", facts, L), "H,  " + L.text(156) + " ISO 2631,  Wd, Wd, Wk,  Ti=1 s");
    setup.Kind = dkMeas;
    EXPECT_EQ(BuildHeadline(setup, "H,  ", facts, L), "H,  " + L.text(156) + " ISO 2631,  Wd, Wd, Wk");
    // A definition name padded to its field ends at its last character.
    EXPECT_EQ(BuildHeadline(setup, "H,  ", TDiaHeadlineFacts{false, "Health   ", "Wd, Wd, Wk", "1 s"}, L),
              "H,  " + L.text(156) + " Health,  Wd, Wd, Wk");
    setup.Weighted = false;
    EXPECT_EQ(BuildHeadline(setup, "H,  ", facts, L), "H,  unbewertet");
    setup.Weighted = true;
    EXPECT_EQ(BuildHeadline(setup, "H,  ", TDiaHeadlineFacts{true, "x", "y", "z"}, L), "H,  unbewertet");
    EXPECT_EQ(BuildSubtitle("/data/", "block.mfl", true), "/data/block.mfl");
    EXPECT_EQ(BuildSubtitle("/data/", "block.mfl", false), "block.mfl");
}

// Increments worked by hand: the span's two-digit mantissa picks the factor.
TEST(DiaCaptions, AxisIncrements)
{
    struct Case {
        double min, max;
        bool log, bottom;
        double increment;
        const char* format;
    };
    const Case cases[] = {
        {0.0, 0.042, false, false, 0.005, "0.000"},  // m 4.2, e -2, factor 0.5
        {-20.0, 400.0, false, false, 50.0, "#0"},    // m 4.2, e 2
        {0.0, 1.0, false, false, 0.2, "0.0"},        // m 1.0, e 0
        {0.0, 5.0, false, false, 1.0, "0."},         // factor 1 has no fraction
        {0.0, 0.65, false, false, 0.15, "0.00"},     // m 6.5 rounds to 6 (halves to even)
        {0.0, 0.0095, false, false, 0.002, "0.000"}, // m 9.5 rounds to 10, e -3: factor 2
        {0.0, 15.0, false, false, 5.0, "#0"},        // m 1.5 rounds to 2: factor 0.5
        {1.0, 100.0, true, false, 0.0, ""},          // log axis over more than 50 times its minimum
        {10.0, 300.0, true, false, 50.0, "#0"},      // 290 / 10 = 29: by the mantissa rule
        {0.0, 5e-8, false, true, 0.0, ""},           // bottom span below 1e-7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max);
        const TAxisIncrement inc = AxisIncrement(c.min, c.max, c.log, c.bottom);
        EXPECT_NEAR(inc.Increment, c.increment, 1e-12);
        EXPECT_EQ(inc.Format, c.format);
    }
}

TEST(DiaCaptions, LogAndLinearLabels)
{
    EXPECT_TRUE(UsesDecadeLabels(2, true, 0.1, 1.0));
    EXPECT_FALSE(UsesDecadeLabels(2, true, 0.1, 0.9));
    EXPECT_FALSE(UsesDecadeLabels(1, true, 0.1, 100.0));
    EXPECT_FALSE(UsesDecadeLabels(3, false, 0.1, 100.0));
    EXPECT_FALSE(UsesDecadeLabels(3, true, 0.0, 100.0));

    struct Next {
        double v;
        bool bottom;
        double next;
    };
    const Next next[] = {
        {1.0, true, 2.0},   {2.0, true, 4.0},    {4.0, true, 6.0},      {8.0, true, 10.0},
        {0.3, true, 0.4},   {0.5, false, 0.6},   {2.0, false, 6.0},     {60.0, false, 100.0},
        {-3.0, true, 4.0},  {0.0, true, 1.0},    {250.0, true, 400.0},
    };
    for (const Next& n : next)
        EXPECT_NEAR(NextDecadeLabel(n.v, n.bottom), n.next, 1e-12) << n.v << (n.bottom ? " bottom" : " value");

    EXPECT_TRUE(DropsLogBottomLabel(0.08, 0.01, 10.0));
    EXPECT_TRUE(DropsLogBottomLabel(0.0008, 0.0001, 10.0));
    EXPECT_FALSE(DropsLogBottomLabel(0.06, 0.01, 10.0));
    EXPECT_FALSE(DropsLogBottomLabel(0.08, 0.1, 10.0));  // spans only a factor 100
    EXPECT_FALSE(DropsLogBottomLabel(0.8, 0.01, 10.0));

    EXPECT_EQ(LinearAxisLabel(1e-17, "0.00", ','), "0");
    EXPECT_EQ(LinearAxisLabel(-1e-16, "", '.'), "0");
    EXPECT_EQ(LinearAxisLabel(0.126, "0.00", ','), "0,13");
    EXPECT_EQ(LinearAxisLabel(1.0 / 3.0, "", '.'), "0.3333333333");
    EXPECT_EQ(LinearAxisLabel(0.0, "", '.'), "0");
}

} // namespace
} // namespace kel
