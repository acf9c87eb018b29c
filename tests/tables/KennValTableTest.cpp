#include "tdview/KennValTable.h"

#include "TempFolder.h"
#include "support/ErrorCode.h"
#include "tddata/DataModul.h"
#include "tddata/RWBuf.h"
#include "tddata/TdIniFile.h"
#include "tdeval/BlockSummary.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {
namespace {

// One file of six channels in file order X1 Y1 Z1 X2 Y2 Z2 (direction codes
// 3, 4, 5, 0, 1, 2), all used acceleration channels with distinct values.
void SixChannelFile(TMultiFileDataStru& b)
{
    b.FileCount = 1;
    b.FilesSummed = 1;
    b.NormCode = 2;
    TMeasFileInfo& f = b.Files[0];
    f.FileName = "one.vmd";
    f.Valid = true;
    f.MeasKind = 1;
    f.ChannelCount = 6;
    const uint8_t directions[6] = {3, 4, 5, 0, 1, 2};
    for (int i = 0; i < 6; ++i) {
        TChanInfoStru& c = f.ChanInfo[i];
        c.Active = true;
        c.Used = true;
        c.Direction = directions[i];
        c.UnitKind = 0;
        c.Values = {0.2, 12.5, 0.123456, 2.5, 1.54321, 1.23456, 1.6789};
        c.PeakValue = -0.75;
        c.PeakTime = 3.25;
        c.CrestFactor = 3.14159;
        c.EvValue = 4.5;
        c.EvDuration = 12.34;
    }
    b.SumChanInfo = f.ChanInfo;
    b.A8.NormName = "DE-VibArbSchV";
}

struct Cell {
    int row, col;
    const char* text;
};

struct Case {
    const char* name;
    std::function<void(TMultiFileDataStru&)> setup;
    int fileIndex;
    bool evMode, buildingMode;
    std::vector<Cell> cells;
};

// Expected texts worked out by hand from the table's rules: general format
// with 4 (or 3) significant digits, trailing zeros dropped, ',' as the
// decimal separator; fixed formats with one decimal; minutes rounded to even
// (summary) or truncated (times to limit and action).
const Case kCases[] = {
    {"acceleration standard",
     [](TMultiFileDataStru&) {},
     -1, false, false,
     {{0, 0, ""}, {0, 2, "X1   "}, {0, 4, "Z1   "}, {0, 5, "X2   "}, {0, 7, "Z2   "},
      {1, 0, "a_w"}, {1, 1, "[m/s^2]"}, {3, 0, "Zeitpunkt MTVV"}, {4, 1, "[m/s^1.75]"}, {7, 0, "Crest-Faktor"},
      {8, 0, ""}, {9, 0, "Minderung (Z)"}, {11, 0, "A(8)-Norm"}, {12, 0, "tägl. Einwirkdauer"},
      {13, 0, "a_we"}, {14, 0, "A(8)"}, {17, 1, "[min]"},
      {1, 2, "0,1235"}, {2, 2, "0,2"}, {3, 2, "12,5"}, {4, 2, "1,543"}, {5, 2, "1,23"}, {6, 2, "1,68"},
      {7, 2, "3,142"}, {8, 3, ""}, {9, 2, " - "}, {11, 2, ""}, {12, 2, ""}, {14, 3, ""}}},
    {"unused and velocity channels",
     [](TMultiFileDataStru& b) {
         b.SumChanInfo[5].Used = false;            // Z2, acceleration
         b.SumChanInfo[4].UnitKind = 3;            // Y2, velocity
         b.SumChanInfo[3].Used = false;            // X2, "En"
         b.SumChanInfo[3].UnitKind = 4;
         b.SumChanInfo[0].Values[2] = 12345.6;     // beyond 4 integer digits
         b.SumChanInfo[1].Values[2] = 0.0000012346;
     },
     -1, false, false,
     {{1, 7, "0,1235  (a!)"}, {2, 7, "0,2  (a!)"}, {3, 7, "12,5"}, {4, 7, ""}, {5, 7, ""}, {6, 7, "1,68"},
      {4, 6, ""}, {5, 6, ""}, {6, 6, "1,68"}, {7, 6, "3,142"},
      {1, 5, "0,1235  (E!)"}, {4, 5, ""}, {6, 5, ""}, {7, 5, ""},
      {1, 2, "1,235E4"}, {1, 3, "1,235E-6"}}},
    {"summary exposure, A(8) mode",
     [](TMultiFileDataStru& b) {
         b.ExposureTime = 170.0;
         b.A8.ExposureEntered = true;
         b.A8.SensorPresent = {true, false};
         b.A8.A8Values = {0.456789, 9.0};
         b.A8.EvalValues = {0.91, 9.0};
         b.A8.DominantAxis = {2, 0};
         b.A8.TimeToLimit = {3599, 60};
         b.A8.TimeToAction = {119, 60};
         b.A8.PairValid = {false, false, true};
         b.A8.Reduction = {1.0, 1.0, 33.333};
     },
     -1, false, false,
     {{12, 2, "3"}, {11, 2, "DE-VibArbSchV"}, {14, 3, "0,4568"}, {13, 3, "0,91"}, {15, 3, "Z"}, {16, 3, "59"},
      {17, 3, "1"}, {13, 6, ""}, {14, 6, ""}, {15, 6, ""}, {9, 2, "33,3"}}},
    {"summary exposure of 150 s rounds to even",
     [](TMultiFileDataStru& b) {
         b.ExposureTime = 150.0;
         b.A8.ExposureEntered = true;
         b.A8.SensorPresent = {false, true};
         b.A8.DominantAxis = {0, 0};
     },
     -1, false, false,
     {{12, 2, "2"}, {15, 6, "X"}, {15, 3, ""}}},
    {"exposure not entered",
     [](TMultiFileDataStru& b) {
         b.ExposureTime = 170.0;
         b.A8.SensorPresent = {true, true};
         b.A8.A8Values = {0.5, 0.5};
     },
     -1, false, false,
     {{11, 2, ""}, {12, 2, ""}, {13, 3, ""}, {14, 3, ""}, {15, 6, ""}, {16, 6, ""}, {17, 6, ""}}},
    {"VDV evaluation",
     [](TMultiFileDataStru& b) {
         b.ExposureTime = 3600.0;
         b.A8.VdvMode = true;
         b.A8.ExposureEntered = true;
         b.A8.SensorPresent = {true, false};
         b.A8.VdvExpValues = {7.25, 0.0};
         b.A8.A8Values = {0.5, 0.0};
     },
     -1, false, false,
     {{13, 0, "VDV(te)"}, {13, 1, "[m/s^1.75]"}, {14, 0, ""}, {14, 1, ""}, {13, 3, "7,25"}, {14, 3, ""}}},
    {"file tab: the file's channels, A(8) and minutes",
     [](TMultiFileDataStru& b) {
         b.MinutesEntered = true;
         b.ExposureTime = 7200.0;
         b.SumChanInfo[0].Values[2] = 9.0;
         b.A8.ExposureEntered = true;
         b.A8.SensorPresent = {true, false};
         b.A8.A8Values = {9.0, 0.0};
         TMeasFileInfo& f = b.Files[0];
         f.ExposureMinutes = 45;
         f.A8.ExposureEntered = true;
         f.A8.SensorPresent = {true, false};
         f.A8.A8Values = {0.25, 0.0};
         f.A8.NormName = "not shown";
     },
     0, false, false,
     {{1, 2, "0,1235"}, {12, 2, "45"}, {11, 2, "DE-VibArbSchV"}, {14, 3, "0,25"}}},
    {"file tab under a VDV regulation: the file's daily VDV",
     [](TMultiFileDataStru& b) {
         b.MinutesEntered = true;
         b.A8.VdvMode = true;
         b.A8.ExposureEntered = true;
         b.A8.SensorPresent = {true, false};
         b.A8.VdvExpValues = {12.82, 0.0};
         TMeasFileInfo& f = b.Files[0];
         f.ExposureMinutes = 120;
         // The file evaluation leaves the file's own mode off.
         f.A8.VdvMode = false;
         f.A8.ExposureEntered = true;
         f.A8.SensorPresent = {true, false};
         f.A8.EvalValues = {0.0, 0.0};
         f.A8.A8Values = {0.0, 0.0};
         f.A8.VdvExpValues = {7.47, 0.0};
     },
     0, false, false,
     {{13, 0, "VDV(te)"}, {14, 0, ""}, {12, 2, "120"}, {13, 3, "7,47"}, {14, 3, ""}}},
    {"hand-arm",
     [](TMultiFileDataStru& b) {
         b.Files[0].MeasKind = 0;
         b.SumChanInfo[0].Used = false;
         b.A8.VectorSums = {4.567, 1.0};
     },
     -1, false, false,
     {{8, 0, "a_vect"}, {8, 1, "[m/s^2]"}, {8, 3, "4,567"}, {1, 2, "0,1235  (a!)"}}},
    {"standard 9",
     [](TMultiFileDataStru& b) {
         b.NormCode = 9;
         b.SumChanInfo[1].Used = false;
         b.SumChanInfo[2].UnitKind = 4;
     },
     -1, true, false,
     {{1, 0, "a_w"}, {1, 1, "[mm/s^2]"}, {2, 0, "a_ws"}, {3, 0, "Zeitpunkt a_ws"}, {4, 0, "E_v"}, {5, 0, "t_e"},
      {5, 1, "[s]"}, {6, 0, ""}, {11, 0, ""},
      {1, 2, "0,1235"}, {2, 2, "0,2"}, {3, 2, "12,5"}, {4, 2, "4,5"}, {5, 2, "12,3"}, {6, 2, ""},
      {2, 3, "0,2  (a!)"}, {4, 3, ""}, {5, 3, ""}, {4, 4, ""}, {5, 4, ""}}},
    {"building",
     [](TMultiFileDataStru& b) { b.Files[0].MeasKind = 5; },
     -1, false, true,
     {{1, 0, "v_w"}, {1, 1, "[mm/s]"}, {2, 0, "PPV"}, {3, 0, "Zeitpunkt PPV"}, {4, 0, ""}, {9, 0, ""},
      {1, 2, "0,1235"}, {2, 2, "0,75"}, {3, 2, "3,25"}, {4, 2, ""}, {7, 2, ""}}},
    // ISO 6954 (v) computed from raw signals: the Wm-weighted accelerations
    // stand under acceleration captions; a meter's level data under it hold
    // velocities. Neither has exposure rows.
    {"standard 7 from raw signals",
     [](TMultiFileDataStru& b) { b.NormCode = 7; },
     -1, false, false,
     {{1, 0, "a_w"}, {1, 1, "[m/s^2]"}, {2, 0, "MTVV"}, {2, 1, "[m/s^2]"}, {3, 0, "Zeitpunkt MTVV"},
      {4, 0, "VDV"}, {4, 1, "[m/s^1.75]"}, {5, 0, "VDV/(a_w*T^1/4)"}, {6, 0, "MTVV/a_w"}, {9, 1, "[%]"},
      {11, 0, ""}, {13, 0, ""}, {1, 2, "0,1235"}, {2, 2, "0,2"}, {4, 2, "1,543"}}},
    {"standard 7 level data",
     [](TMultiFileDataStru& b) {
         b.NormCode = 7;
         b.Files[0].IsLongTimeFile = true;
     },
     -1, false, false,
     {{1, 0, "v_w"}, {1, 1, "[mm/s]"}, {2, 0, "MTVV"}, {2, 1, "[mm/s]"}, {3, 0, "Zeitpunkt MTVV"},
      {4, 1, "[mm/s^0.75]"}, {5, 0, "VDV/(v_w*T^1/4)"}, {6, 0, "MTVV/v_w"}, {9, 1, "[%]"}, {11, 0, ""},
      {1, 2, "0,1235"}, {2, 2, "0,2"}, {4, 2, "1,543"}}},
    // DIN 4150-2 in a whole-body file: its velocity channels' figures are
    // mm/s and stand under velocity captions; no VDV for them, no exposure
    // rows even with a regulation entered; an acceleration channel there
    // takes no part and is marked.
    {"DIN 4150-2 with velocity channels",
     [](TMultiFileDataStru& b) {
         b.NormCode = 100;
         for (TChanInfoStru& c : b.SumChanInfo)
             c.UnitKind = 3;
         b.SumChanInfo[5].UnitKind = 0;  // Z2, acceleration
         b.SumChanInfo[5].Used = false;
         b.ExposureTime = 3600.0;
         b.A8.ExposureEntered = true;
         b.A8.SensorPresent = {true, false};
         b.A8.A8Values = {0.5, 0.0};
     },
     -1, false, false,
     {{1, 0, "v_w"}, {1, 1, "[mm/s]"}, {2, 0, "MTVV"}, {2, 1, "[mm/s]"}, {3, 0, "Zeitpunkt MTVV"}, {3, 1, "[s]"},
      {4, 0, "VDV"}, {4, 1, "[mm/s^0.75]"}, {5, 0, "VDV/(v_w*T^1/4)"}, {6, 0, "MTVV/v_w"}, {7, 0, "Crest-Faktor"},
      {8, 0, ""}, {11, 0, ""}, {12, 0, ""}, {13, 0, ""}, {14, 0, ""}, {14, 1, ""}, {12, 2, ""}, {14, 3, ""},
      {1, 2, "0,1235"}, {2, 2, "0,2"}, {3, 2, "12,5"}, {4, 2, ""}, {5, 2, ""}, {6, 2, "1,68"}, {7, 2, "3,142"},
      {1, 7, "0,1235  (a!)"}, {2, 7, "0,2  (a!)"}}},
};

class KennValTableTest : public ::testing::Test {
protected:
    test::TempFolder dir_;
    TTdIniFile ini_{dir_ / "KelTremoda.ini", dir_.path().string()};
    std::unique_ptr<TDataModul> data_ = std::make_unique<TDataModul>(ini_);
};

TEST_F(KennValTableTest, CellsFollowTheRules)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto block = std::make_unique<TMultiFileDataStru>();
        SixChannelFile(*block);
        c.setup(*block);
        data_->CurData = *block;
        TKennValTable table(*data_);
        table.BuildRows(data_->CurData);
        table.FillValues(data_->CurData, c.fileIndex);
        ASSERT_EQ(table.Cells.size(), 18u);
        EXPECT_EQ(table.EvMode, c.evMode);
        EXPECT_EQ(table.BuildingMode, c.buildingMode);
        for (const Cell& cell : c.cells)
            EXPECT_EQ(table.Cells[cell.row][cell.col], cell.text) << "row " << cell.row << " column " << cell.col;
        EXPECT_EQ(data_->CurData.CurrentFile, 0);
    }
}

// Two jobs evaluated one after the other in the same data block, as when a
// project's job under another standard runs on the measurement already
// loaded: the second job's row 9 shows no reduction of the first job's.
TEST_F(KennValTableTest, SecondJobShowsNoReductionOfTheFirst)
{
    struct Job {
        const char* name;
        uint8_t standard;
        TMeasKind kind;
    } const secondJobs[] = {
        {"ISO 6954 (v)", 7, 1},     {"DIN 4150-2", 100, 1}, {"DIN 4150-3", 101, 1},
        {"ISO 4866", 102, 1},       {"BS 7385-1", 103, 1},  {"special measurement", 2, 2},
    };
    for (const Job& job : secondJobs) {
        SCOPED_TRACE(job.name);
        auto block = std::make_unique<TMultiFileDataStru>();
        SixChannelFile(*block);
        block->SumValid = true;
        block->ExposureTime = 28800.0;
        block->TotalDuration = 28800.0;
        block->A8.ExposureEntered = true;
        // Seat z 0.3 over floor z 0.5: (0.5 - 0.3) / 0.5 = 40 %.
        for (TChanInfoList* list : {&block->SumChanInfo, &block->Files[0].ChanInfo}) {
            (*list)[2].Values[2] = 0.3;
            (*list)[5].Values[2] = 0.5;
        }
        data_->CurData = *block;
        TKennValTable table(*data_);

        ASSERT_EQ(CalcExposure(data_->CurData), errOk);
        table.BuildRows(data_->CurData);
        table.FillValues(data_->CurData, -1);
        ASSERT_EQ(table.Cells[9][2], "40,0");

        data_->CurData.NormCode = job.standard;
        data_->CurData.Files[0].MeasKind = job.kind;
        EXPECT_EQ(CalcExposure(data_->CurData), errGeneral);
        table.BuildRows(data_->CurData);
        ASSERT_EQ(table.Cells[9][0], "Minderung (Z)");
        for (int32_t file : {-1, 0}) {
            table.FillValues(data_->CurData, file);
            EXPECT_EQ(table.Cells[9][2], " - ") << "file " << file;
        }
    }
}

// Tabs name the valid files; a tab stands for the file it names, also when
// an invalid file before it has no tab. Without a data block file no tabs.
TEST_F(KennValTableTest, TabsNameTheValidFiles)
{
    auto block = std::make_unique<TMultiFileDataStru>();
    SixChannelFile(*block);
    block->FileCount = 3;
    block->FilesSummed = 3;
    block->Files[1] = block->Files[0];
    block->Files[2] = block->Files[0];
    block->Files[0].Valid = false;
    block->Files[1].FileName = "two.vmd";
    block->Files[2].FileName = "three.vmd";
    block->Files[2].ChanInfo[0].Values[2] = 0.5;
    block->SetName = "(a, b)";
    data_->CurData = *block;

    TKennValTable table(*data_);
    EXPECT_EQ(table.Caption(*block), "Kennwerte       (a, b)");
    table.BuildRows(*block);
    EXPECT_TRUE(table.Tabs.Names.empty());
    EXPECT_EQ(table.Tabs.Selected, -1);

    block->MinutesEntered = true;
    table.BuildRows(*block);
    EXPECT_EQ(table.Tabs.Names, (std::vector<std::string>{"   >> Summary  <<   ", "two.vmd", "three.vmd"}));
    EXPECT_EQ(table.Tabs.Selected, 0);
    int32_t file = 99;
    ASSERT_TRUE(table.Tabs.FileOfTab(2, file));
    EXPECT_EQ(file, 2);
    table.FillValues(*block, file);
    EXPECT_EQ(table.Cells[1][2], "0,5");
    EXPECT_FALSE(table.Tabs.FileOfTab(3, file));
    EXPECT_FALSE(table.Tabs.FileOfTab(-1, file));

    // A channel without a display place is left out rather than written
    // over another channel or beyond the grid.
    block->SumChanInfo[5].Direction = 255;
    table.FillValues(*block, -1);
    EXPECT_EQ(table.Cells[1][7], "");
}

// A block claiming more files than it can hold: the KB-F table captions the
// cycles of its 60 files and no more, and reads no file beyond them.
TEST_F(KennValTableTest, KBfTableStopsAtSixtyFiles)
{
    auto block = std::make_unique<TMultiFileDataStru>();
    SixChannelFile(*block);
    block->Files[0].ChanInfo[0].KBCount = 1;
    for (int i = 1; i < 60; ++i)
        block->Files[i] = block->Files[0];
    block->FileCount = 70;
    block->FilesSummed = 70;
    block->MinutesEntered = true;
    block->SumChanInfo[0].KBCount = 60;
    data_->CurData = *block;
    TRWBuf rwBuf(dir_.path());
    TKBfKennValTable table(*data_, rwBuf);
    table.BuildRows(data_->CurData, -1);
    table.FillValues(data_->CurData, -1);
    EXPECT_EQ(table.Tabs.Names.size(), 61u);
    ASSERT_EQ(table.Cells.size(), 64u);
    EXPECT_EQ(table.Cells[4][0], "KBft_1_1");
    EXPECT_EQ(table.Cells[63][0], "KBft_60_1");
    // Nothing is in the cache: every channel keeps empty cells.
    EXPECT_EQ(table.Cells[0][2], "");
    EXPECT_EQ(table.Cells[4][2], "");
}

} // namespace
} // namespace kel
