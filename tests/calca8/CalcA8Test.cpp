// Daily exposure: expected values are the worked examples of the exposure
// rules (noted per case) or recomputed here from the closed formulas
// A(8) = a * sqrt(T / 8 h), t = limit^2 / a^2 * 8 h, t = d * (limit / VDV)^4.
#include "tdeval/CalcA8.h"

#include "instrument/CodeTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kel::TCalcA8;
using kel::TMultiFileDataStru;

constexpr uint8_t kIso2631 = 6;   // whole-body norm code
constexpr uint8_t kIso5349 = 52;  // hand-arm norm code

// One channel to build: the direction code, a_w stored at Values[2], VDV at Values[4], and used =
// false for a channel that is active but excluded.
struct Chan {
    uint8_t direction;
    double aw;
    double vdv = 0.0;
    bool used = true;
};

// A one-file block whose summary channels carry the values; the first file
// carries the directions, as the main program and the converter both fill it.
TMultiFileDataStru makeBlock(uint8_t normCode, uint8_t normIndex, kel::TMeasKind kind, std::initializer_list<Chan> chans,
                             double exposure = 28800.0, double duration = 28800.0)
{
    // The same channels go into the summary list and into file 0's list. This lets both block and
    // per-file evaluations see them.
    TMultiFileDataStru b;
    b.FileCount = 1;
    b.FilesSummed = 1;
    b.SumValid = true;
    b.NormCode = normCode;
    b.A8.NormIndex = normIndex;
    b.ExposureTime = exposure;
    b.TotalDuration = duration;
    auto& f = b.Files[0];
    f.Valid = true;
    f.MeasKind = kind;
    f.Duration = duration;
    // The exposure is kept in whole minutes, so 14400 s gives 240.
    f.ExposureMinutes = static_cast<int32_t>(exposure / 60.0);
    int i = 0;
    for (const Chan& c : chans) {
        for (auto* list : {&b.SumChanInfo, &f.ChanInfo}) {
            auto& ch = (*list)[static_cast<std::size_t>(i)];
            ch.Active = true;
            ch.Used = c.used;
            ch.Direction = c.direction;
            // Every other value slot reads -1, so only slots 2 and 4 carry data.
            ch.Values.fill(-1.0);
            ch.Values[2] = c.aw;
            ch.Values[4] = c.vdv;
        }
        ++i;
    }
    // Only the file gets a channel count. The summary list has no count of its own here.
    f.ChannelCount = i;
    return b;
}

// Direction codes of sensor 1 (X1 Y1 Z1) and sensor 2 (X2 Y2 Z2).
constexpr uint8_t X1 = 3, Y1 = 4, Z1 = 5, X2 = 0, Y2 = 1, Z2 = 2;

struct A8Case {
    const char* name;
    uint8_t normCode, normIndex;
    kel::TMeasKind kind;
    std::vector<Chan> chans;
    double exposure;
    // expected for sensor 1
    double value, a8;
    int axis;
    int32_t toAction, toLimit;
    bool actionKept, limitKept;
};

// Under regulations 0 and 2, x and y are weighted by 1.4 (0.3 gives 0.42, 0.4 gives 0.56). Action
// times round with +0.5. For the z case, Trunc(0.25 / 0.81 * 28800 + 0.5) = Trunc(8889.4) = 8889.
// For the tie, 0.25 / 0.1225 * 28800 = 58775.5, which rounds to 58776.
const A8Case kA8Cases[] = {
    // Worked example: k-weighted x 0.42, y 0.56, z 0.5, y dominant;
    // Trunc(0.25 / 0.3136 * 28800 + 0.5) = 22959; limit time capped.
    {"regulation 0, y dominant", kIso2631, 0, kel::mkWholeBody, {{X1, 0.3}, {Y1, 0.4}, {Z1, 0.5}}, 28800.0, 0.56, 0.56,
     1, 22959, 86400, false, true},
    // Worked example: sqrt(1.96*0.09 + 1.96*0.16 + 0.25) = sqrt(0.74); limits of z.
    // Trunc(0.25 / 0.74 * 28800 + 0.5) = Trunc(9730.23) = 9730;
    // Trunc(1.3225 / 0.74 * 28800 + 0.5) = Trunc(51470.77) = 51470.
    {"regulation 1, weighted vector sum", kIso2631, 1, kel::mkWholeBody, {{X1, 0.3}, {Y1, 0.4}, {Z1, 0.5}}, 28800.0,
     std::sqrt(0.74), std::sqrt(0.74), 2, 9730, 51470, false, true},
    // z dominant under regulation 0 meets the lower z limit 0.8:
    // Trunc(0.64 / 0.81 * 28800 + 0.5) = Trunc(22756.06) = 22756.
    {"regulation 0, z limit 0.8", kIso2631, 0, kel::mkWholeBody, {{X1, 0.1}, {Y1, 0.1}, {Z1, 0.9}}, 28800.0, 0.9, 0.9,
     2, 8889, 22756, false, false},
    // Regulation 4 limit 1.1, T = 2 h: A(8) = 1.2 * 0.5 = 0.6;
    // Trunc(1.21 / 1.44 * 28800 + 0.5) = 24200, Trunc(0.25 / 1.44 * 28800 + 0.5) = 5000.
    {"regulation 4, T = 2 h", kIso2631, 4, kel::mkWholeBodyLongTerm, {{Z1, 1.2}}, 7200.0, 1.2, 0.6, 2, 5000, 24200,
     false, true},
    // Equal weighted x and y: the earlier axis wins.
    {"tie keeps x", kIso2631, 2, kel::mkWholeBody, {{X1, 0.25}, {Y1, 0.25}, {Z1, 0.2}}, 28800.0, 0.35, 0.35, 0, 58776,
     86400, true, true},
    // Worked example: hand-arm 2, 3, 6 and T = 4 h: vector sum 7, A(8) = 7 * sqrt(0.5);
    // Trunc(6.25 / 49 * 28800 + 0.5) = 3673, Trunc(25 / 49 * 28800 + 0.5) = 14694.
    {"hand-arm vector sum", kIso5349, 2, kel::mkHandArm, {{X1, 2.0}, {Y1, 3.0}, {Z1, 6.0}}, 14400.0, 7.0,
     7.0 * std::sqrt(0.5), 2, 3673, 14694, false, true},
    {"hand-arm HiDyn counts as hand-arm", 51, 0, kel::mkHandArmHiDyn, {{X1, 2.0}, {Y1, 3.0}, {Z1, 6.0}}, 14400.0, 7.0,
     7.0 * std::sqrt(0.5), 2, 3673, 14694, false, true},
    // A zero value counts as 1e-10: every time reaches the one-day cap.
    {"zero a_w caps the times", kIso2631, 0, kel::mkWholeBody, {{Z1, 0.0}}, 28800.0, 0.0, 0.0, 0, 86400, 86400, true,
     true},
};

// The channels are added here rather than through makeBlock, so their slots other than a_w keep
// their defaults. That leaves no VDV, and VDV mode stays off.
TEST(CalcA8, SummaryByRegulationAndKind)
{
    for (const A8Case& c : kA8Cases) {
        SCOPED_TRACE(c.name);
        TMultiFileDataStru b = makeBlock(c.normCode, c.normIndex, c.kind, {}, c.exposure);
        int i = 0;
        for (const Chan& ch : c.chans) {
            for (auto* list : {&b.SumChanInfo, &b.Files[0].ChanInfo}) {
                auto& x = (*list)[static_cast<std::size_t>(i)];
                x.Active = x.Used = true;
                x.Direction = ch.direction;
                x.Values[2] = ch.aw;
            }
            ++i;
        }
        b.Files[0].ChannelCount = i;
        // CalcA8 returns 0 when it evaluates and -1 when it makes no evaluation.
        ASSERT_EQ(TCalcA8::CalcA8(b), 0);
        const kel::TA8Data& r = b.A8;
        // All case channels use sensor-1 directions. So sensor 2 must report absent, with zero
        // times.
        EXPECT_TRUE(r.SensorPresent[0]);
        EXPECT_FALSE(r.SensorPresent[1]);
        EXPECT_FALSE(r.VdvMode);
        EXPECT_NEAR(r.EvalValues[0], c.value, 1e-12);
        EXPECT_NEAR(r.A8Values[0], c.a8, 1e-12);
        EXPECT_EQ(r.Vdv8hValues[0], 0.0);
        EXPECT_EQ(r.DominantAxis[0], c.axis);
        EXPECT_EQ(r.TimeToAction[0], c.toAction);
        EXPECT_EQ(r.TimeToLimit[0], c.toLimit);
        EXPECT_EQ(r.ActionKept[0], c.actionKept);
        EXPECT_EQ(r.LimitKept[0], c.limitKept);
        EXPECT_EQ(r.TimeToAction[1], 0);
        EXPECT_EQ(r.TimeToLimit[1], 0);
        // The norm name comes from A8NormNames by the regulation index.
        EXPECT_EQ(r.NormName, kel::A8NormNames[c.normIndex]);
    }
}

TEST(CalcA8, VdvModeScalesTheDoseToExposureAndEightHours)
{
    // VDV x 5, y 6, z 8 -> weighted 7, 8.4, 8: y dominant, value 8.4.
    // Measured 1 h, exposure entered as 4 h.
    TMultiFileDataStru b =
        makeBlock(kIso2631, 3, kel::mkWholeBody, {{X1, 0.3, 5.0}, {Y1, 0.4, 6.0}, {Z1, 0.5, 8.0}}, 14400.0, 3600.0);
    // The kept flags are preset to true so the test can show that VDV mode does not overwrite
    // them.
    b.A8.ExposureEntered = true;
    b.A8.ActionKept = {true, true};
    ASSERT_EQ(TCalcA8::CalcA8(b), 0);
    const kel::TA8Data& r = b.A8;
    EXPECT_TRUE(r.VdvMode);
    EXPECT_EQ(r.DominantAxis[0], 1);
    EXPECT_EQ(r.A8Values[0], 0.0);
    EXPECT_EQ(r.EvalValues[0], 0.0);
    EXPECT_NEAR(r.VdvExpValues[0], 8.4 * std::sqrt(2.0), 1e-12);      // (4 h / 1 h)^(1/4) = sqrt 2
    EXPECT_NEAR(r.Vdv8hValues[0], 8.4 * std::pow(8.0, 0.25), 1e-12);  // (8 h / 1 h)^(1/4)
    // 3600 * (9.1 / 8.4)^4 = 4958.6...; 3600 * (21 / 8.4)^4 = 140625 -> one day.
    EXPECT_EQ(r.TimeToAction[0], static_cast<int32_t>(3600.0 * std::pow(9.1 / 8.4, 4)));
    EXPECT_EQ(r.TimeToAction[0], 4958);
    EXPECT_EQ(r.TimeToLimit[0], 86400);
    // VDV mode leaves the kept flags alone.
    EXPECT_TRUE(r.ActionKept[0]);
}

// A measured duration of 0 cannot scale a VDV dose. The call returns -1 and leaves the eight-hour
// value at 0.
TEST(CalcA8, VdvModeWithoutMeasuredTimeIsNoEvaluation)
{
    TMultiFileDataStru b = makeBlock(kIso2631, 3, kel::mkWholeBody, {{Z1, 0.5, 8.0}}, 28800.0, 0.0);
    EXPECT_EQ(TCalcA8::CalcA8(b), -1);
    EXPECT_EQ(b.A8.Vdv8hValues[0], 0.0);
}

TEST(CalcA8, OnlySensorTwo)
{
    TMultiFileDataStru b = makeBlock(kIso2631, 2, kel::mkWholeBody, {{X2, 0.1}, {Y2, 0.1}, {Z2, 0.4}});
    // Values left behind for sensor 1 must be cleared to 0 when only sensor 2 is present.
    b.A8.TimeToAction = {123, 456};
    ASSERT_EQ(TCalcA8::CalcA8(b), 0);
    EXPECT_FALSE(b.A8.SensorPresent[0]);
    EXPECT_TRUE(b.A8.SensorPresent[1]);
    EXPECT_EQ(b.A8.TimeToAction[0], 0);
    EXPECT_EQ(b.A8.TimeToLimit[0], 0);
    // z dominant at 0.4: 0.25 / 0.16 * 28800 = 45000 exactly.
    EXPECT_EQ(b.A8.DominantAxis[1], 2);
    // Under regulation 2, x and y weigh 0.14 against z 0.4, so z dominates unweighted.
    EXPECT_NEAR(b.A8.A8Values[1], 0.4, 1e-15);
    EXPECT_EQ(b.A8.TimeToAction[1], 45000);
    EXPECT_EQ(b.A8.TimeToLimit[1], 86400);
}

// Each case returns -1 from both the block and the file evaluation, whether the cause is index,
// norm code, flag or measurement kind. Results from an earlier run must be cleared, not kept.
TEST(CalcA8, NoEvaluation)
{
    struct Case {
        const char* name;
        uint8_t normCode, normIndex, a8Flag;
        kel::TMeasKind kind;
    } cases[] = {
        {"regulation index 5", kIso2631, 5, 0, kel::mkWholeBody},
        {"DIN 4150-2 has no exposure", 100, 2, 0, kel::mkWholeBody},
        {"ISO 2631 with the A(8) flag", kIso2631, 2, 1, kel::mkWholeBody},
        {"ISO 5349 with the A(8) flag", kIso5349, 2, 1, kel::mkHandArm},
        {"building measurement", kIso2631, 2, 0, kel::mkBuilding},
        {"special measurement", kIso2631, 2, 0, kel::mkSpecial},
        {"ISO 6954 (v) has no exposure", 7, 2, 0, kel::mkWholeBody},
        {"DIN 4150-3 has no exposure", 101, 2, 0, kel::mkWholeBody},
        {"ISO 4866 has no exposure", 102, 2, 0, kel::mkWholeBody},
        {"BS 7385-1 has no exposure", 103, 2, 0, kel::mkWholeBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMultiFileDataStru b = makeBlock(c.normCode, c.normIndex, c.kind, {{Z1, 0.3}, {Z2, 0.5}});
        // With A8Flag set, even the whole-body and hand-arm norms give no evaluation here, as the
        // cases named "with the A(8) flag" show.
        b.A8Flag = c.a8Flag;
        // What an earlier evaluation of the same record left behind: no
        // reduction of that one may stand beside this block's values.
        for (kel::TA8Data* a8 : {&b.A8, &b.Files[0].A8}) {
            a8->SensorPresent = {true, true};
            a8->PairValid = {true, true, true};
            a8->Reduction = {12.0, 34.0, 56.0};
        }
        EXPECT_EQ(TCalcA8::CalcA8(b), -1);
        EXPECT_EQ(TCalcA8::CalcFileA8(0, b), -1);
        for (const kel::TA8Data* a8 : {&b.A8, &b.Files[0].A8}) {
            EXPECT_FALSE(a8->SensorPresent[0]);
            EXPECT_EQ(a8->A8Values[0], 0.0);
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_FALSE(a8->PairValid[axis]) << "axis " << axis;
                EXPECT_EQ(a8->Reduction[axis], 0.0) << "axis " << axis;
            }
        }
    }
}

// SetNormLimits fills action, limit and VDV values by regulation index, norm code and flag. x and
// y always share a limit, while z may differ (index 0 with code 2 gives z 0.8). Even a failing
// combination sets the name from the index and zeroes the values.
TEST(CalcA8, SetNormLimitsTable)
{
    struct Case {
        uint8_t index, code, flag;
        bool ok;
        double action, limitX, limitZ, vdvAction, vdvLimit;
        bool vdvMode;
    } cases[] = {
        {0, 2, 0, true, 0.5, 1.15, 0.8, 0.0, 0.0, false},
        {1, 0, 0, true, 0.5, 1.15, 1.15, 0.0, 0.0, false},
        {2, 1, 0, true, 0.5, 1.15, 1.15, 9.1, 21.0, false},
        {3, 6, 0, true, 0.5, 1.15, 1.15, 9.1, 21.0, true},
        {4, 6, 0, true, 0.5, 1.1, 1.1, 0.0, 0.0, false},
        {3, 51, 0, true, 2.5, 5.0, 5.0, 0.0, 0.0, false},
        {0, 50, 1, true, 2.5, 5.0, 5.0, 0.0, 0.0, false},
        {4, 52, 0, true, 2.5, 5.0, 5.0, 0.0, 0.0, false},
        {4, 52, 1, false, 0.0, 0.0, 0.0, 0.0, 0.0, false},
        {2, 6, 1, false, 0.0, 0.0, 0.0, 0.0, 0.0, false},
        {2, 100, 0, false, 0.0, 0.0, 0.0, 0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << int(c.index) << " code " << int(c.code) << " flag "
                                        << int(c.flag));
        kel::TA8Data d;
        EXPECT_EQ(TCalcA8::SetNormLimits(c.index, c.code, c.flag, d), c.ok);
        EXPECT_EQ(d.NormName, kel::A8NormNames[c.index]);
        EXPECT_EQ(d.ActionValues[0], c.action);
        EXPECT_EQ(d.ActionValues[2], c.action);
        EXPECT_EQ(d.LimitValues[0], c.limitX);
        EXPECT_EQ(d.LimitValues[1], c.limitX);
        EXPECT_EQ(d.LimitValues[2], c.limitZ);
        EXPECT_EQ(d.VdvActionValues[1], c.vdvAction);
        EXPECT_EQ(d.VdvLimitValues[1], c.vdvLimit);
        EXPECT_EQ(d.VdvMode, c.vdvMode);
    }
    // An index past the name table (5) returns false and leaves the record unchanged, name
    // included.
    kel::TA8Data untouched;
    untouched.NormName = "keep";
    EXPECT_FALSE(TCalcA8::SetNormLimits(5, 2, 0, untouched));
    EXPECT_EQ(untouched.NormName, "keep");
}

// The reduction is (floor - seat) / floor * 100, so a seat above the floor gives a negative
// percentage. An unused floor channel still yields a reduction but marks the pair invalid. A
// missing one yields 0.
TEST(CalcA8, ReductionFromFloorToSeat)
{
    // Seat (sensor 1) z 0.3 over floor (sensor 2) z 0.5: (0.5 - 0.3) / 0.5 = 40 %.
    // x: seat 0.3 over floor 0.2 amplifies: -50 %, and the floor channel is not used.
    TMultiFileDataStru b = makeBlock(kIso2631, 0, kel::mkWholeBody,
                                     {{X1, 0.3}, {Z1, 0.3}, {X2, 0.2, 0.0, false}, {Z2, 0.5}, {Y1, 0.1}});
    ASSERT_EQ(TCalcA8::CalcA8(b), 0);
    EXPECT_TRUE(b.A8.PairValid[2]);
    EXPECT_NEAR(b.A8.Reduction[2], 40.0, 1e-12);
    EXPECT_FALSE(b.A8.PairValid[0]);
    EXPECT_NEAR(b.A8.Reduction[0], -50.0, 1e-12);
    EXPECT_FALSE(b.A8.PairValid[1]); // no Y2
    EXPECT_EQ(b.A8.Reduction[1], 0.0);
    // The unused X2 takes no part in sensor 2's value: z 0.5 dominates.
    EXPECT_NEAR(b.A8.A8Values[1], 0.5, 1e-15);
}

// CalcFileA8 evaluates file 0 into its own record. It takes the 240 minutes (4 h) and the block's
// ExposureEntered. The file's name, index and limits stay as they are, while the block's record
// receives the norm's limits.
TEST(CalcA8, OneFileKeepsItsRegulationFields)
{
    TMultiFileDataStru b = makeBlock(kIso5349, 1, kel::mkHandArm, {{X1, 2.0}, {Y1, 3.0}, {Z1, 6.0}});
    b.A8.ExposureEntered = true;
    auto& f = b.Files[0];
    f.ExposureMinutes = 240; // 4 h
    f.A8.NormName = "old";
    f.A8.NormIndex = 4;
    f.A8.LimitValues = {9.0, 9.0, 9.0};
    ASSERT_EQ(TCalcA8::CalcFileA8(0, b), 0);
    EXPECT_TRUE(f.A8.ExposureEntered);
    EXPECT_NEAR(f.A8.A8Values[0], 7.0 * std::sqrt(0.5), 1e-12); // as the block example
    EXPECT_EQ(f.A8.TimeToAction[0], 3673);
    EXPECT_EQ(f.A8.VectorSums[0], 7.0);
    EXPECT_EQ(f.A8.NormName, "old");
    EXPECT_EQ(f.A8.NormIndex, 4);
    EXPECT_EQ(f.A8.LimitValues[0], 9.0);
    EXPECT_EQ(b.A8.LimitValues[0], 5.0); // the block's record got the limits

    // A file index of 1 or more (past FileCount) or below 0, or a file marked invalid, returns -1.
    EXPECT_EQ(TCalcA8::CalcFileA8(1, b), -1);
    EXPECT_EQ(TCalcA8::CalcFileA8(-1, b), -1);
    f.Valid = false;
    EXPECT_EQ(TCalcA8::CalcFileA8(0, b), -1);
}

// Index -1 targets the block's summary and 0 targets file 0. Sensor 2 has no Y2, so its sum is
// sqrt(1 + 1).
TEST(CalcA8, VectorSums)
{
    TMultiFileDataStru b = makeBlock(kIso5349, 2, kel::mkHandArm, {{X1, 2.0}, {Y1, 3.0}, {Z1, 6.0}, {X2, 1.0}, {Z2, 1.0}});
    ASSERT_EQ(TCalcA8::CalcVectorSum(-1, b), 0);
    EXPECT_EQ(b.A8.VectorSums[0], 7.0);
    EXPECT_NEAR(b.A8.VectorSums[1], std::sqrt(2.0), 1e-15);
    ASSERT_EQ(TCalcA8::CalcVectorSum(0, b), 0);
    EXPECT_EQ(b.Files[0].A8.VectorSums[0], 7.0);
    EXPECT_EQ(TCalcA8::CalcVectorSum(1, b), -1);

    // The block sum needs SumValid. It also needs a hand-arm kind, and the sums are cleared before
    // the kind is checked.
    b.SumValid = false;
    EXPECT_EQ(TCalcA8::CalcVectorSum(-1, b), -1);

    b.SumValid = true;
    b.Files[0].MeasKind = kel::mkWholeBody;
    EXPECT_EQ(TCalcA8::CalcVectorSum(-1, b), -1);
    EXPECT_EQ(b.A8.VectorSums[0], 0.0); // cleared before the kind test
}

// The converter's block type goes through the same CalcA8. a_w 0.5 at 8 h gives the action time
// 0.25 / 0.25 * 28800 = 28800.
TEST(CalcA8, WorksOnTheConverterBlock)
{
    kel::TConvMultiFileDataStru b;
    b.FileCount = 1;
    b.SumValid = true;
    b.NormCode = kIso2631;
    b.ExposureTime = 28800.0;
    b.Files[0].ChannelCount = 1;
    b.Files[0].MeasKind = kel::mkWholeBody;
    for (auto* list : {&b.SumChanInfo, &b.Files[0].ChanInfo}) {
        (*list)[0].Active = (*list)[0].Used = true;
        (*list)[0].Direction = Z1;
        (*list)[0].Values[2] = 0.5;
    }
    ASSERT_EQ(TCalcA8::CalcA8(b), 0);
    EXPECT_EQ(b.A8.A8Values[0], 0.5);
    EXPECT_EQ(b.A8.TimeToAction[0], 28800);
}

// TruncToInt truncates toward zero and clamps to the int32 range, so 1e30 gives INT32_MAX.
TEST(CalcA8, TruncToInt)
{
    const struct {
        long double x;
        int32_t expected;
    } cases[] = {{0.0L, 0},
                 {2.9L, 2},
                 {-2.9L, -2},
                 {2147483647.0L, 2147483647},
                 {2147483647.9L, 2147483647},
                 {1e30L, 2147483647},
                 {-2147483648.0L, -2147483647 - 1},
                 {-1e30L, -2147483647 - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.x));
        EXPECT_EQ(TCalcA8::TruncToInt(c.x), c.expected);
    }
}

// The text pads hours to two places and drops the seconds without rounding. 36059 s is 10 h 0 min
// 59 s, shown as "10:00".
TEST(CalcA8, TimeTexts)
{
    const struct {
        int32_t seconds;
        const char* text;
        int h, m, s;
    } cases[] = {{18300, " 5:05", 5, 5, 0}, {0, " 0:00", 0, 0, 0},     {86400, "24:00", 24, 0, 0},
                 {36059, "10:00", 10, 0, 59}, {3673, " 1:01", 1, 1, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TCalcA8::HoursMinutesText(c.seconds), c.text);
        int h = -1, m = -1, s = -1;
        TCalcA8::SecsToHMS(c.seconds, h, m, s);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(s, c.s);
    }
}

TEST(CalcA8, FindChannel)
{
    kel::TChanInfoList list{};
    list[1].Active = false;
    list[1].Direction = Z1;
    list[3].Active = true;
    list[3].Direction = Z1;
    list[6].Active = true;
    list[6].Direction = X1;
    EXPECT_EQ(TCalcA8::FindChannel(Z1, list), 3);
    // The active X1 sits at index 6, which lies outside the searched range, so it is not found.
    // For Z1, the inactive entry at index 1 is passed over and index 3 is found.
    EXPECT_EQ(TCalcA8::FindChannel(X1, list), -1); // the noise entry is not searched
}

} // namespace
