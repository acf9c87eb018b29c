#include "instrument/KennValRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kel {
namespace {

using Q = TKennQuantity;

struct Expected {
    int row;
    Q quantity;
    const char* symbol;
    const char* unit;
};

struct Job {
    const char* name;
    TNormCode standard;
    TMeasKind kind;
    bool vdv;
    std::vector<Expected> rows;
    bool level = false;  // level data: figures the meter stored
    bool velocityChannels = false;  // the first file has a velocity channel
};

// The channel rows 1..7 and the reduction row of an acceleration standard.
const std::vector<Expected> kAccelerationRows = {
    {1, Q::Rms, "a_w", "[m/s^2]"}, {2, Q::Mtvv, "MTVV", "[m/s^2]"}, {3, Q::MtvvTime, "MTVV", "[s]"},
    {4, Q::Vdv, "VDV", "[m/s^1.75]"}, {5, Q::VdvRatio, "VDV/(a_w*T^1/4)", "[]"},
    {6, Q::MtvvRatio, "MTVV/a_w", "[]"}, {7, Q::Crest, "", "[]"}, {9, Q::Reduction, "(Z)", "[%]"}};

// The same rows of a velocity standard: the used channels are velocity
// channels, whose samples are in mm/s (the converter's unit texts "mms-1"
// for the level and the dose's mm/s * s^(1/4) computed from them).
const std::vector<Expected> kVelocityRows = {
    {1, Q::Rms, "v_w", "[mm/s]"}, {2, Q::Mtvv, "MTVV", "[mm/s]"}, {3, Q::MtvvTime, "MTVV", "[s]"},
    {4, Q::Vdv, "VDV", "[mm/s^0.75]"}, {5, Q::VdvRatio, "VDV/(v_w*T^1/4)", "[]"},
    {6, Q::MtvvRatio, "MTVV/v_w", "[]"}, {7, Q::Crest, "", "[]"}, {9, Q::Reduction, "(Z)", "[%]"}};

std::vector<Expected> withRows(std::vector<Expected> rows, const std::vector<Expected>& more)
{
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// Rows as the result table has always shown them and as the outputs must
// state them (buildings: the peak under "PPV"; ÖNORM S 9012: E_v and t_e;
// the VDV regulation: VDV(te) in place of a_we and A(8)).
const Job kJobs[] = {
    {"whole-body ISO 2631", 2, 1, false,
     {{1, Q::Rms, "a_w", "[m/s^2]"}, {2, Q::Mtvv, "MTVV", "[m/s^2]"}, {3, Q::MtvvTime, "MTVV", "[s]"},
      {4, Q::Vdv, "VDV", "[m/s^1.75]"}, {5, Q::VdvRatio, "VDV/(a_w*T^1/4)", "[]"},
      {6, Q::MtvvRatio, "MTVV/a_w", "[]"}, {7, Q::Crest, "", "[]"}, {9, Q::Reduction, "(Z)", "[%]"},
      {11, Q::NormName, "A(8)-Norm", ""}, {12, Q::ExposureMinutes, "", "[min]"},
      {13, Q::EvalValue, "a_we", "[m/s^2]"}, {14, Q::A8, "A(8)", "[m/s^2]"},
      {15, Q::DominantAxis, "Orient_max", ""}, {16, Q::MinutesToLimit, "t_expos", "[min]"},
      {17, Q::MinutesToAction, "t_action", "[min]"}}},
    {"whole-body under the VDV regulation", 2, 1, true,
     {{1, Q::Rms, "a_w", "[m/s^2]"}, {2, Q::Mtvv, "MTVV", "[m/s^2]"}, {3, Q::MtvvTime, "MTVV", "[s]"},
      {4, Q::Vdv, "VDV", "[m/s^1.75]"}, {5, Q::VdvRatio, "VDV/(a_w*T^1/4)", "[]"},
      {6, Q::MtvvRatio, "MTVV/a_w", "[]"}, {7, Q::Crest, "", "[]"}, {9, Q::Reduction, "(Z)", "[%]"},
      {11, Q::NormName, "A(8)-Norm", ""}, {12, Q::ExposureMinutes, "", "[min]"},
      {13, Q::VdvExposure, "VDV(te)", "[m/s^1.75]"}, {15, Q::DominantAxis, "Orient_max", ""},
      {16, Q::MinutesToLimit, "t_expos", "[min]"}, {17, Q::MinutesToAction, "t_action", "[min]"}}},
    {"hand-arm", 1, 0, false,
     {{1, Q::Rms, "a_w", "[m/s^2]"}, {2, Q::Mtvv, "MTVV", "[m/s^2]"}, {3, Q::MtvvTime, "MTVV", "[s]"},
      {4, Q::Vdv, "VDV", "[m/s^1.75]"}, {5, Q::VdvRatio, "VDV/(a_w*T^1/4)", "[]"},
      {6, Q::MtvvRatio, "MTVV/a_w", "[]"}, {7, Q::Crest, "", "[]"}, {8, Q::VectorSum, "a_vect", "[m/s^2]"},
      {9, Q::Reduction, "(Z)", "[%]"}, {11, Q::NormName, "A(8)-Norm", ""},
      {12, Q::ExposureMinutes, "", "[min]"}, {13, Q::EvalValue, "a_we", "[m/s^2]"},
      {14, Q::A8, "A(8)", "[m/s^2]"}, {15, Q::DominantAxis, "Orient_max", ""},
      {16, Q::MinutesToLimit, "t_expos", "[min]"}, {17, Q::MinutesToAction, "t_action", "[min]"}}},
    {"building DIN 4150-3, even under the VDV regulation", 5, 5, true,
     {{1, Q::Rms, "v_w", "[mm/s]"}, {2, Q::Peak, "PPV", "[mm/s]"}, {3, Q::PeakTime, "PPV", "[s]"}}},
    {"building under the velocity standard 7", 7, 5, false,
     {{1, Q::Rms, "v_w", "[mm/s]"}, {2, Q::Peak, "PPV", "[mm/s]"}, {3, Q::PeakTime, "PPV", "[s]"}}},
    {"ÖNORM S 9012 with a building file", 9, 5, false,
     {{1, Q::Rms, "a_w", "[mm/s^2]"}, {2, Q::Mtvv, "a_ws", "[mm/s^2]"}, {3, Q::MtvvTime, "a_ws", "[s]"},
      {4, Q::Ev, "E_v", "[mm/s^2]"}, {5, Q::EvDuration, "t_e", "[s]"}}},
    // ISO 6954 (v) takes its channels' quantity: over acceleration channels
    // the program's figures are Wm-weighted accelerations, over velocity
    // channels (as in the meter's level data) velocities in mm/s. No
    // exposure evaluation either way, nor a hand-arm sum.
    {"ISO 6954 (v) computed from acceleration channels", 7, 1, false, kAccelerationRows},
    {"ISO 6954 (v) with a hand-arm file", 7, 0, false, kAccelerationRows},
    {"ISO 6954 (v) level data", 7, 1, false, kVelocityRows, true},
    {"ISO 6954 (v) computed from velocity channels", 7, 1, false, kVelocityRows, false, true},
    {"ISO 6954 (v) from velocity channels, VDV regulation", 7, 1, true, kVelocityRows, false, true},
    // Another acceleration standard keeps its rows over a velocity channel
    // (which takes no part there).
    {"ISO 2631 with a velocity channel", 6, 1, false,
     withRows(kAccelerationRows,
              {{11, Q::NormName, "A(8)-Norm", ""}, {12, Q::ExposureMinutes, "", "[min]"},
               {13, Q::EvalValue, "a_we", "[m/s^2]"}, {14, Q::A8, "A(8)", "[m/s^2]"},
               {15, Q::DominantAxis, "Orient_max", ""}, {16, Q::MinutesToLimit, "t_expos", "[min]"},
               {17, Q::MinutesToAction, "t_action", "[min]"}}),
     false, true},
    // The velocity standards (quantity 2 of the code tables) outside a
    // building file: velocities in mm/s under their own names, no exposure
    // evaluation (none of them has one), no hand-arm vector sum, whatever
    // the regulation.
    {"DIN 4150-2, whole-body file", 100, 1, false, kVelocityRows},
    {"DIN 4150-2 under the VDV regulation", 100, 1, true, kVelocityRows},
    {"DIN 4150-2, long-term whole-body file", 100, 4, false, kVelocityRows},
    {"DIN 4150-2 level data", 100, 1, false, kVelocityRows, true},
    {"DIN 4150-3, whole-body file", 101, 1, false, kVelocityRows},
    {"ISO 4866, special measurement", 102, 2, false, kVelocityRows},
    {"BS 7385-1, hand-arm file", 103, 0, false, kVelocityRows},
    {"DIN 4150-2, building file: the building rows", 100, 5, false,
     {{1, Q::Rms, "v_w", "[mm/s]"}, {2, Q::Peak, "PPV", "[mm/s]"}, {3, Q::PeakTime, "PPV", "[s]"}}},
    {"whole-body level data keep the acceleration and exposure rows", 2, 1, false,
     withRows(kAccelerationRows,
              {{11, Q::NormName, "A(8)-Norm", ""}, {12, Q::ExposureMinutes, "", "[min]"},
               {13, Q::EvalValue, "a_we", "[m/s^2]"}, {14, Q::A8, "A(8)", "[m/s^2]"},
               {15, Q::DominantAxis, "Orient_max", ""}, {16, Q::MinutesToLimit, "t_expos", "[min]"},
               {17, Q::MinutesToAction, "t_action", "[min]"}}),
     true},
};

TEST(KennValRows, EachJobListsItsQuantitiesUnderTheirCaptions)
{
    for (const Job& job : kJobs) {
        SCOPED_TRACE(job.name);
        const auto rows = KennValRows(job.standard, job.kind, job.vdv, job.level, job.velocityChannels);
        ASSERT_EQ(rows.size(), job.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(job.rows[i].row));
            EXPECT_EQ(rows[i].Row, job.rows[i].row);
            EXPECT_EQ(rows[i].Quantity, job.rows[i].quantity);
            EXPECT_STREQ(rows[i].Symbol, job.rows[i].symbol);
            EXPECT_STREQ(rows[i].Unit, job.rows[i].unit);
        }
    }
}

// The text export's columns: every value has its name, in the order the
// files have always had (a building's VDV and its ratio after the peak's
// time, where they once stood under no name).
TEST(KennValRows, ExportColumnsNameEveryValueInFileOrder)
{
    struct Columns {
        const char* name;
        TNormCode standard;
        TMeasKind kind;
        bool level;
        std::vector<Q> quantities;
        std::vector<std::string> tags;
        bool velocityChannels = false;
    };
    const Columns jobs[] = {
        {"building", 101, 5, false, {Q::Rms, Q::Peak, Q::PeakTime, Q::Vdv, Q::VdvRatio},
         {"v_w", "PPV", "PPV_Time", "Vdv", "VdvRatio"}},
        {"building level data", 101, 5, true, {Q::Rms, Q::Peak, Q::PeakTime, Q::Vdv, Q::VdvRatio},
         {"v_w", "PPV", "PPV_Time", "Vdv", "VdvRatio"}},
        {"ÖNORM S 9012", 9, 1, false, {Q::Rms, Q::Mtvv, Q::MtvvTime, Q::Ev, Q::EvDuration},
         {"a_w", "a_ws", "a_ws_Time", "E_v", "t_e"}},
        {"whole-body", 6, 1, false,
         {Q::Rms, Q::Mtvv, Q::MtvvTime, Q::Vdv, Q::VdvRatio, Q::MtvvRatio, Q::Crest},
         {"a_w", "MTVV", "MTVV_Time", "Vdv", "VdvRatio", "MtvvRatio", "Crest"}},
        {"ISO 6954 (v)", 7, 1, false,
         {Q::Rms, Q::Mtvv, Q::MtvvTime, Q::Vdv, Q::VdvRatio, Q::MtvvRatio, Q::Crest},
         {"a_w", "MTVV", "MTVV_Time", "Vdv", "VdvRatio", "MtvvRatio", "Crest"}},
        {"ISO 6954 (v) level data", 7, 1, true,
         {Q::Rms, Q::Mtvv, Q::MtvvTime, Q::Vdv, Q::VdvRatio, Q::MtvvRatio, Q::Crest},
         {"v_w", "MTVV", "MTVV_Time", "Vdv", "VdvRatio", "MtvvRatio", "Crest"}},
        {"ISO 6954 (v) velocity channels", 7, 1, false,
         {Q::Rms, Q::Mtvv, Q::MtvvTime, Q::Vdv, Q::VdvRatio, Q::MtvvRatio, Q::Crest},
         {"v_w", "MTVV", "MTVV_Time", "Vdv", "VdvRatio", "MtvvRatio", "Crest"}, true},
        {"DIN 4150-2", 100, 1, false,
         {Q::Rms, Q::Mtvv, Q::MtvvTime, Q::Vdv, Q::VdvRatio, Q::MtvvRatio, Q::Crest},
         {"v_w", "MTVV", "MTVV_Time", "Vdv", "VdvRatio", "MtvvRatio", "Crest"}},
        {"DIN 4150-2 building", 100, 5, false, {Q::Rms, Q::Peak, Q::PeakTime, Q::Vdv, Q::VdvRatio},
         {"v_w", "PPV", "PPV_Time", "Vdv", "VdvRatio"}},
    };
    for (const Columns& job : jobs) {
        SCOPED_TRACE(job.name);
        const auto columns = KennValExportColumns(job.standard, job.kind, job.level, job.velocityChannels);
        ASSERT_EQ(columns.size(), job.quantities.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(columns[i].Quantity, job.quantities[i]) << i;
            EXPECT_EQ(columns[i].Tag, job.tags[i]) << i;
        }
    }
}

// The quantity a channel must measure to take part: the standard's, but
// ISO 6954 (v) takes its channels'; a velocity channel makes a file with
// both a velocity evaluation. The noise channel's quantity counts for none.
TEST(KennValRows, Iso6954VelocityTakesTheQuantityOfItsChannels)
{
    struct Channel {
        uint8_t direction;
        TUnitKind unitKind;
    };
    struct Case {
        const char* name;
        TNormCode standard;
        std::vector<Channel> channels;
        uint8_t quantity;
    };
    const Case cases[] = {
        {"ISO 6954 (v), acceleration channels", 7, {{3, 0}, {4, 1}, {5, 2}}, 1},
        {"ISO 6954 (v), velocity channels", 7, {{3, 3}, {4, 3}, {5, 3}}, 2},
        {"ISO 6954 (v), both", 7, {{3, 0}, {4, 0}, {5, 3}}, 2},
        {"ISO 6954 (v), a velocity noise channel", 7, {{3, 0}, {6, 3}}, 1},
        {"ISO 6954 (v), En channels", 7, {{3, 4}}, 1},
        {"ISO 6954 (v), no channel", 7, {}, 1},
        {"ISO 2631, velocity channels", 6, {{3, 3}}, 1},
        {"DIN 4150-3, acceleration channels", 101, {{3, 0}}, 2},
        {"ÖNORM S 9012", 9, {{3, 0}}, 2},
        {"unknown standard", 200, {{3, 3}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMeasFileInfo file;
        file.ChannelCount = static_cast<int32_t>(c.channels.size());
        for (std::size_t i = 0; i < c.channels.size(); ++i) {
            file.ChanInfo[i].Direction = c.channels[i].direction;
            file.ChanInfo[i].UnitKind = c.channels[i].unitKind;
        }
        // A channel beyond the count is no channel of the file.
        file.ChanInfo[c.channels.size()].Direction = 2;
        file.ChanInfo[c.channels.size()].UnitKind = 3;
        EXPECT_EQ(KennValEvaluatedQuantity(c.standard, file), c.quantity);
    }
}

TChanInfoStru Channel(bool used, TUnitKind unitKind)
{
    TChanInfoStru c;
    c.Used = used;
    c.UnitKind = unitKind;
    c.Values = {1.452, 20.5, 0.8, 0.0, 3.25, 1.5, 1.8};
    c.PeakValue = -2.357;
    c.PeakTime = 12.75;
    c.CrestFactor = 2.9;
    c.EvValue = 46.13;
    c.EvDuration = 29.97;
    return c;
}

// The cell a channel gets in a row, read against the field named by hand.
TEST(KennValRows, ChannelCellsCarryTheirOwnFieldOrStayEmpty)
{
    struct Cell {
        const char* name;
        TNormCode standard;
        TMeasKind rowsKind, fileKind;
        int row;
        TChanInfoStru ch;
        const char* text;
    };
    const Cell cells[] = {
        {"building: PPV is the peak's magnitude", 5, 5, 5, 2, Channel(true, 3), "2,357"},
        {"building: its time is the peak's", 5, 5, 5, 3, Channel(true, 3), "12,75"},
        {"building: an unused velocity channel is marked", 5, 5, 5, 2, Channel(false, 3), "2,357  (v!)"},
        {"ÖNORM: E_v", 9, 1, 1, 4, Channel(true, 3), "46,13"},
        {"ÖNORM: t_e fixed with one decimal", 9, 1, 1, 5, Channel(true, 3), "30,0"},
        {"ÖNORM: no E_v for an unused channel", 9, 1, 1, 4, Channel(false, 3), ""},
        {"ÖNORM: no E_v for an En channel", 9, 1, 1, 4, Channel(true, 4), ""},
        {"acceleration: MTVV", 2, 1, 1, 2, Channel(true, 0), "1,452"},
        {"acceleration: VDV", 2, 1, 1, 4, Channel(true, 0), "3,25"},
        {"acceleration: no VDV for a velocity channel", 2, 1, 1, 4, Channel(true, 3), ""},
        {"acceleration: no VDV ratio for an unused channel", 2, 1, 1, 5, Channel(false, 0), ""},
        {"acceleration: MTVV ratio of an unused channel", 2, 1, 1, 6, Channel(false, 0), "1,8"},
        {"acceleration rows over a building file: no crest", 2, 1, 5, 7, Channel(true, 0), ""},
        // Under a velocity standard the used channels are velocity channels:
        // their levels and ratios are shown, a VDV is not (as under every
        // standard for a velocity channel); an acceleration channel takes no
        // part and says so after its level.
        {"DIN 4150-2: no VDV for a velocity channel", 100, 1, 1, 4, Channel(true, 3), ""},
        {"DIN 4150-2: MTVV/v_w of a velocity channel", 100, 1, 1, 6, Channel(true, 3), "1,8"},
        {"DIN 4150-2: an acceleration channel is marked", 100, 1, 1, 2, Channel(false, 0), "1,452  (a!)"},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.name);
        const auto rows = KennValRows(c.standard, c.rowsKind, false);
        const TKennValRow* row = FindKennValRow(rows, c.row);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(ChannelCellText(*row, c.ch, c.fileKind, ','), c.text);
    }
}

TEST(KennValRows, ExposureCellsOfBothSensors)
{
    TA8Data a8;
    a8.NormName = "EN 2002-44EG VDV";
    a8.VdvExpValues = {12.68, 7.5};
    a8.EvalValues = {0.91, 0.5};
    a8.A8Values = {0.456789, 0.25};
    a8.DominantAxis = {2, 3};
    a8.TimeToLimit = {3599, 60};
    a8.TimeToAction = {119, 0};
    EXPECT_EQ(ExposureCellText(Q::VdvExposure, a8, 0, 0, '.'), "12.68");
    EXPECT_EQ(ExposureCellText(Q::A8, a8, 0, 0, ','), "0,4568");
    EXPECT_EQ(ExposureCellText(Q::EvalValue, a8, 1, 0, ','), "0,5");
    EXPECT_EQ(ExposureCellText(Q::DominantAxis, a8, 0, 0, ','), "Z");
    EXPECT_EQ(ExposureCellText(Q::DominantAxis, a8, 1, 0, ','), "");
    EXPECT_EQ(ExposureCellText(Q::MinutesToLimit, a8, 0, 0, ','), "59");
    EXPECT_EQ(ExposureCellText(Q::MinutesToAction, a8, 0, 0, ','), "1");
    EXPECT_EQ(ExposureCellText(Q::ExposureMinutes, a8, 0, 480, ','), "480");
    EXPECT_EQ(ExposureCellText(Q::Reduction, a8, 0, 0, ','), " - ");
    EXPECT_EQ(ExposureCellText(Q::A8, a8, 2, 0, ','), "");
}

} // namespace
} // namespace kel
