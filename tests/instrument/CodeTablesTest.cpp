/*
 * Checks the static code conversions and text lookups of TKel710Codes against hand-written tables,
 * then the reset done by InitChanInfos, the first-match rule of the lookup tables and the data
 * block capacities. Most tests pair an argument with its expected result in a case array and loop
 * over it. SCOPED_TRACE names the failing case, so one test can cover many codes. Out-of-range
 * arguments sit beside valid ones to pin down each fallback.
 */
#include "instrument/CodeTables.h"

#include <gtest/gtest.h>

namespace {

using C = kel::TKel710Codes;

TEST(CodeTables, CodeConversions)
{
    // One row of the conversion table: the function under test, the argument and the result
    // expected.
    struct Case {
        const char* name;
        int (*fn)(int);
        int argument;
        int expected;
    };
    // The lambdas capture nothing, so each converts to the plain int(*)(int) that Case::fn holds.
    // The int(...) casts turn byte or enum results into int, so one comparison works for all five
    // functions.
    auto weighting = [](int v) { return int(C::WeightingToCode(v)); };
    auto direction = [](int v) { return C::ChannelIndexToDirection(v); };
    auto kind = [](int v) { return int(C::NormaliseMeasKind(v)); };
    auto norm = [](int v) { return int(C::StandardToNormCode(v)); };
    auto quantity = [](int v) { return int(C::StandardQuantity(v)); };
    // Out-of-range inputs show each fallback: weightings 0, 13 and 265 give 0, directions 6 and -1
    // give -1, kinds 3, 4 and 200 give 1, and norms 0 and 3 give 254.
    const Case cases[] = {
        {"weighting 1", weighting, 1, 1},       {"weighting 8", weighting, 8, 8},
        {"weighting Wh", weighting, 9, 20},     {"weighting Geo", weighting, 10, 0},
        {"weighting IM2", weighting, 11, 100},  {"weighting IM3", weighting, 12, 101},
        {"weighting none", weighting, 0, 0},    {"weighting 13", weighting, 13, 0},
        {"weighting 265", weighting, 265, 0},
        {"direction X1", direction, 0, 3},      {"direction Z1", direction, 2, 5},
        {"direction X2", direction, 3, 0},      {"direction Z2", direction, 5, 2},
        {"direction 6", direction, 6, -1},      {"direction -1", direction, -1, -1},
        {"kind 0", kind, 0, 0},                 {"kind 1", kind, 1, 1},
        {"kind 5", kind, 5, 5},                 {"kind 3", kind, 3, 1},
        {"kind 4", kind, 4, 1},                 {"kind 200", kind, 200, 1},
        {"norm 2", norm, 2, 6},                 {"norm 5", norm, 5, 7},
        {"norm 6", norm, 6, 5},                 {"norm 7", norm, 7, 8},
        {"norm 8", norm, 8, 100},               {"norm 51", norm, 51, 52},
        {"norm 0", norm, 0, 254},               {"norm 255", norm, 255, 255},
        {"norm 100", norm, 100, 100},           {"norm 3", norm, 3, 254},
        {"quantity 100 (row 6)", quantity, 100, 2}, {"quantity 50", quantity, 50, 1},
        {"quantity 3", quantity, 3, 0},         {"quantity 9", quantity, 9, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.fn(c.argument), c.expected);
    }
    // -1 from ChannelIndexToDirection stored in a byte is 255, unassigned.
    EXPECT_EQ(static_cast<uint8_t>(C::ChannelIndexToDirection(6)), kel::DirectionUnassigned);
}

// Every actual text is computed when the array is built, before any trace is set. So an exception
// there fails the whole test rather than one case.
TEST(CodeTables, Texts)
{
    struct Case {
        std::string actual;
        const char* expected;
    };
    const Case cases[] = {
        {C::StandardText(0), "User_def"},      {C::StandardText(9), "ÖNorm S9012"},
        {C::StandardText(100), "???"},         {C::StandardText(255), " - "},
        {C::StandardText(51), "ISO5349"},      {C::CriteriaText(2), "Kinetosis"},
        {C::CriteriaText(3), "???"},           {C::MeasKindText(1), "Whole_body"},
        {C::MeasKindText(4), "???"},           {C::WeightingText(0), "-"},
        {C::WeightingText(12), "IM3"},         {C::WeightingText(13), "???"},
        {C::WeightingText(-1), "???"},         {C::ChannelName(0), "X1"},
        {C::ChannelName(5), "Z2"},             {C::ChannelName(6), "??"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.actual, c.expected);
    }
}

// UnitText picks a unit from the standard and criteria in the settings plus a unit kind and a
// value kind. The cases show that value kind 5 gives "%" under every standard tried. Under
// standard 2, the velocity and acceleration dose exponents change with the criteria code.
TEST(CodeTables, UnitText)
{
    struct Case {
        const char* name;
        int standard;
        int criteria;
        int unitKind;
        int valueKind;
        const char* unit;
    };
    const Case cases[] = {
        {"En level", 2, 0, 4, 0, "En"},
        {"En percentage", 9, 0, 4, 5, "%"},
        {"norm 9 dose", 9, 0, 0, 3, "s"},
        {"norm 9 level", 9, 0, 0, 0, "mms-2"},
        {"norm 9 percentage", 9, 0, 0, 5, "%"},
        {"velocity, kinetosis, dose", 2, 2, 3, 3, "ms-0.5"},
        {"velocity, health, dose", 2, 0, 3, 3, "ms-0.75"},
        {"velocity level", 2, 2, 3, 0, "mms-1"},
        {"building standard level", 101, 0, 0, 1, "mms-1"},
        {"standard 8 percentage", 8, 0, 0, 5, "%"},
        {"acceleration, kinetosis, dose", 2, 2, 0, 3, "ms-1.5"},
        {"acceleration, health, dose", 2, 0, 1, 3, "ms-1.75"},
        {"acceleration level", 2, 0, 2, 0, "ms-2"},
        {"acceleration percentage", 2, 0, 0, 5, "%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the standard and criteria codes are set; every other field keeps its default.
        kel::TEvalSettings s;
        s.StandardCode = static_cast<uint8_t>(c.standard);
        s.CriteriaCode = static_cast<uint8_t>(c.criteria);
        EXPECT_EQ(C::UnitText(s, static_cast<uint8_t>(c.unitKind), static_cast<uint8_t>(c.valueKind)), c.unit);
    }
}

// All seven entries start with non-default values, so every field that InitChanInfos resets shows
// the change. Entry 6 must come out untouched.
TEST(CodeTables, InitChanInfosResetsOnlyItsFields)
{
    kel::TChanInfoList list{};
    for (auto& c : list) {
        c.Active = true;
        c.Direction = 2;
        c.Scale = 0.5;
        c.Offset = 0.25;
        c.Name = "Kanal";
        c.Label = "L";
        c.UnitCode = 16;
        c.PeakValue = 3.0;
        c.Ti = 8.0;
        // Used starts false, so the later check that Used is true proves that the reset writes it.
        c.Used = false;
    }
    const kel::TChanInfoStru noiseBefore = list[6];
    C::InitChanInfos(list);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto& c = list[i];
        EXPECT_FALSE(c.Active);
        EXPECT_EQ(c.Direction, 255);
        EXPECT_EQ(c.Ti, 0.125);
        for (double v : c.Values)
            EXPECT_EQ(v, -1.0);
        EXPECT_EQ(c.CrestFactor, -1.0);
        EXPECT_EQ(c.Label, "");
        EXPECT_EQ(c.UnitCode, 7);
        EXPECT_TRUE(c.Used);
        // Scale, Offset, Name and PeakValue keep the values set above, so the reset is limited to
        // the other fields.
        EXPECT_EQ(c.Scale, 0.5);
        EXPECT_EQ(c.Offset, 0.25);
        EXPECT_EQ(c.Name, "Kanal");
        EXPECT_EQ(c.PeakValue, 3.0);
    }
    // Index 6 lies outside the reset range 0..5, so it keeps Active, Label, Ti and Used.
    EXPECT_TRUE(list[6].Active);
    EXPECT_EQ(list[6].Label, noiseBefore.Label);
    EXPECT_EQ(list[6].Ti, noiseBefore.Ti);
    EXPECT_FALSE(list[6].Used);
}

TEST(CodeTables, TablesLookUpByFirstMatchingRow)
{
    // Row 11 repeats row 6; a lookup by code 100 must land on row 6.
    EXPECT_EQ(kel::BewertNormTable[6].Name, kel::BewertNormTable[11].Name);
    EXPECT_EQ(kel::BewertNormTable[7].Name, "ÖNORM S 9012");
    // Code 8 carries three names; (Code, Standard) picks the row.
    int wbUnderBs = -1;
    // The loop stops at the first row whose Code and Standard are both 8, so it finds the row a
    // first-match lookup would return.
    for (std::size_t i = 0; i < kel::WeightingClassTable.size(); ++i) {
        const auto& row = kel::WeightingClassTable[i];
        if (row.Code == 8 && row.Standard == 8) {
            wbUnderBs = static_cast<int>(i);
            break;
        }
    }
    EXPECT_EQ(wbUnderBs, 10);
    EXPECT_EQ(kel::WeightingClassTable[10].Name, "Wb");
    EXPECT_EQ(kel::TimeBaseNames[3], "2.0 s");
    EXPECT_EQ(kel::A8NormNames[4], "SE-AFS 2005:15");
}

// The capacity constants must agree with the array actually held, here 30 files in the converter
// block.
TEST(Records, DataBlockCapacities)
{
    EXPECT_EQ(kel::TMultiFileDataStru::FileCapacity, 60);
    EXPECT_EQ(kel::TConvMultiFileDataStru::FileCapacity, 30);
    kel::TConvMultiFileDataStru block;
    EXPECT_EQ(block.Files.size(), 30u);
}

} // namespace
