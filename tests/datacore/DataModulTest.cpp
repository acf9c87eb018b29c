/*
 * Tests the data module's view of a measurement block. It covers clearing a block or channel list
 * to defaults while some fields survive, getters that fall back to fixed values when the current
 * file index is invalid, the direction, axis and display mappings, and filter indices derived from
 * axis weightings. It also covers channel captions and units, the block's texts, and taking over a
 * block, which notifies the observers and writes settings. Most tests copy the block built by
 * twoFiles into CurData and read it back through the getters. A second module built on the same
 * settings object shows what a takeover stored.
 */
#include "tddata/DataModul.h"

#include "TempFolder.h"
#include "instrument/CodeTables.h"
#include "support/Format.h"
#include "tddata/MainServices.h"
#include "tddata/TdIniFile.h"
#include "tddata/TraceData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace kel;
using kel::testing_support::makeTempFolder;

namespace {

// Each test gets its own temp folder and settings file, and builds its modules from ini_, so
// settings one test stores never reach another test.
class DataModulTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = makeTempFolder("kel_datamodul_");
        ini_ = std::make_unique<TTdIniFile>(dir_ / "KelTremoda.ini", dir_.string());
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A block of two files; file 0 has three channels X1, Y1, Z1 (direction
    // codes 3, 4, 5) and a noise channel.
    static TMultiFileDataStru twoFiles() {
        // Starts from a cleared block, so every field not set below keeps its cleared default.
        TMultiFileDataStru s;
        TDataModul::InitMultiFileData(s);
        s.FileCount = 2;
        s.CurrentFile = 0;
        s.Folder = "/data/";
        s.SetName = "Bagger.mfl";
        s.NormCode = 2;
        s.AxisWeightings = {3, 3, 20};
        TMeasFileInfo& f = s.Files[0];
        f.FileName = "M001.vmd";
        f.ChannelCount = 3;
        f.MeasKind = mkBuilding;
        f.SampleCount = 5000;
        f.FFTLength = 4096;
        f.SpectrumLines = 2048;
        f.BufferLength = 5000;
        f.PreSamples = 10;
        f.PostSamples = 20;
        f.SampleInterval = 1.0 / 2734.7;
        f.RawInFile = true;
        // Row r gets direction 3+r (X1, Y1, Z1), scale 0.001*(r+1) and offset -0.5*r, so row 1
        // scales by 0.002 and row 2 is offset by -1.0; SensorCode 0x1301 has the low byte 0x01.
        for (int r = 0; r < 3; ++r) {
            TChanInfoStru& c = f.ChanInfo[r];
            c.Direction = static_cast<uint8_t>(3 + r);
            c.Scale = 0.001 * (r + 1);
            c.Offset = -0.5 * r;
            c.UnitKind = 0;
            c.SensorCode = 0x1301;
        }
        // File 1 has only a name; its interval and counts keep the cleared defaults, which the
        // getter test uses to reach the 1.0 fallback interval.
        s.Files[1].FileName = "M002.vmd";
        return s;
    }

    fs::path dir_;
    std::unique_ptr<TTdIniFile> ini_;
};

// The cleared block has FileCount 0 but CurrentFile 0, so the getters read the cleared file 0
// rather than their no-file fallbacks.
TEST_F(DataModulTest, FreshModuleHasAClearedBlock) {
    TDataModul d(*ini_);
    EXPECT_TRUE(d.HasCurrentFile()); // a cleared block has current index 0
    EXPECT_EQ(d.GetSampleCount(), 0);
    EXPECT_EQ(d.GetChannelCount(), 0);
    EXPECT_EQ(d.GetMeasKind(), mkWholeBody);
    EXPECT_EQ(d.GetSampleInterval(), 1.0);
    EXPECT_EQ(d.MeasMode, 255);
    EXPECT_EQ(d.MeasDataPath, "$$$%%%$$$");
    for (const TMtvvArray& rows : d.MtvvData) EXPECT_EQ(rows.size(), 134u);
    EXPECT_TRUE(d.CurData.A8.ExposureEntered);
    // Row 6 is the noise row in every channel list, here in slot 59, the last one below the
    // capacity of 60 that the getter test relies on.
    const TChanInfoStru& noise = d.CurData.Files[59].ChanInfo[6];
    EXPECT_EQ(noise.Direction, 6);
    EXPECT_EQ(noise.Label, "Noise");
    EXPECT_EQ(d.CurData.SumChanInfo[0].Direction, 255);
}

// InitChanInfoList resets the measured values and display fields of every row, but keeps the
// fields that tell how a row is read from its file: source, scale, offset, factor, En index, name,
// block value, sensor code and the Used flag.
TEST_F(DataModulTest, ChannelDefaultsKeepTheFileFields) {
    TChanInfoList list{};
    TChanInfoStru& c = list[2];
    c.Active = true;
    c.Direction = 2;
    c.SourceIndex = 4;
    c.Scale = 0.5;
    c.Offset = 0.25;
    c.ChannelFactor = 1.0;
    c.EnIndex = 3;
    c.Name = "acc";
    c.BlockValue = 9;
    c.SensorCode = 0x101;
    c.Used = true;
    c.Values.fill(7.0);
    c.Label = "Sitz";
    c.EvDuration = 3.0;
    TDataModul::InitChanInfoList(list);
    // Reset to the defaults:
    EXPECT_FALSE(c.Active);
    EXPECT_EQ(c.Direction, 255);
    EXPECT_EQ(c.Ti, 0.125);
    // All of Values was 7.0 before the reset, so -1.0 here shows that the values array was reset
    // as well.
    EXPECT_EQ(c.Values[6], -1.0);
    EXPECT_EQ(c.PeakValue, -1.0);
    EXPECT_EQ(c.CrestFactor, -1.0);
    EXPECT_EQ(c.Label, "");
    EXPECT_EQ(c.UnitCode, 7);
    EXPECT_EQ(c.UnitKind, 2);
    EXPECT_EQ(c.KBFmax, -1.0);
    EXPECT_EQ(c.KBFTm, -1.0);
    EXPECT_EQ(c.EvValue, -1.0);
    EXPECT_EQ(c.EvDuration, 0.0);
    // Kept:
    EXPECT_EQ(c.SourceIndex, 4);
    EXPECT_EQ(c.Scale, 0.5);
    EXPECT_EQ(c.Offset, 0.25);
    EXPECT_EQ(c.ChannelFactor, 1.0);
    EXPECT_EQ(c.EnIndex, 3);
    EXPECT_EQ(c.Name, "acc");
    EXPECT_EQ(c.BlockValue, 9);
    EXPECT_EQ(c.SensorCode, 0x101);
    EXPECT_TRUE(c.Used);
}

TEST_F(DataModulTest, ClearingABlockKeepsItsWeightingDefinition) {
    TMultiFileDataStru s = twoFiles();
    s.WeightConfId = 42;
    s.WeightConfName = "ISO 2631";
    s.TiOption = 3;
    s.UserTi = 0.5;
    s.Comment = "x";
    s.AnyNoise = true;
    s.CurrentFile = 1;
    // Clearing resets the file list and its channel rows but not the weighting configuration, axis
    // weightings, Ti option or user Ti. The channel scale of 0.001 survives because the channel
    // reset keeps it.
    TDataModul::InitMultiFileData(s);
    EXPECT_EQ(s.FileCount, 0);
    // The index goes back to 0, not -1, which is why a fresh module reports a current file.
    EXPECT_EQ(s.CurrentFile, 0);
    EXPECT_EQ(s.Folder, "");
    EXPECT_EQ(s.NormCode, 0);
    EXPECT_EQ(s.Comment, "");
    EXPECT_FALSE(s.AnyNoise);
    EXPECT_EQ(s.Files[0].FileName, "");
    EXPECT_EQ(s.Files[0].MeasKind, mkWholeBody);
    EXPECT_EQ(s.Files[0].ChannelCount, 0);
    EXPECT_FALSE(s.Files[0].RawInFile);
    EXPECT_EQ(s.Files[0].ChanInfo[0].Direction, 255);
    EXPECT_EQ(s.Files[0].ChanInfo[0].Scale, 0.001); // a kept channel field
    // Kept:
    EXPECT_EQ(s.WeightConfId, 42);
    EXPECT_EQ(s.WeightConfName, "ISO 2631");
    EXPECT_EQ(s.AxisWeightings, (std::array<TWeightingCode, 3>{3, 3, 20}));
    EXPECT_EQ(s.TiOption, 3);
    EXPECT_EQ(s.UserTi, 0.5);
}

TEST_F(DataModulTest, GettersWithAndWithoutACurrentFile) {
    TDataModul d(*ini_);
    d.CurData = twoFiles();
    EXPECT_EQ(d.GetSampleCount(), 5000);
    EXPECT_EQ(d.GetFFTLength(), 4096);
    EXPECT_EQ(d.GetSpectrumLines(), 2048);
    EXPECT_EQ(d.GetBufferLength(), 5000);
    EXPECT_EQ(d.GetPreCount(), 10);
    EXPECT_EQ(d.GetPostCount(), 20);
    EXPECT_EQ(d.GetChannelCount(), 3);
    EXPECT_EQ(d.GetMeasKind(), mkBuilding);
    EXPECT_TRUE(d.HasRawSamples());
    EXPECT_EQ(d.GetSampleInterval(), 1.0 / 2734.7);
    EXPECT_EQ(d.GetChannelScale(1), 0.002);
    EXPECT_EQ(d.GetChannelOffset(2), -1.0);
    EXPECT_EQ(d.GetChannelDirection(0), 3);
    EXPECT_EQ(d.GetChannelDirection(6), 6);
    // Rows 0 to 6 can be addressed, so row 6 gives direction 6 although the channel count is 3;
    // row 7 and negative rows give null.
    EXPECT_EQ(d.GetChanInfo(7), nullptr);
    EXPECT_EQ(d.GetChanInfo(-1), nullptr);
    EXPECT_EQ(d.GetCurrentFileInfo(), &d.CurData.Files[0]);
    EXPECT_EQ(d.GetChanInfoList(), &d.CurData.Files[0].ChanInfo);
    uint8_t unitKind = 9, sensor = 9;
    EXPECT_TRUE(d.GetChannelSensorInfo(0, unitKind, sensor));
    EXPECT_EQ(unitKind, 0);
    EXPECT_EQ(sensor, 0x01); // the low byte

    // With CurrentFile -1 the getters return their fallbacks: 0 for lengths, -1 for counts, scales
    // and offsets, 255 for directions and the filter index, and mkWholeBody for the kind.
    // GetChannelSensorInfo returns false and zeroes both outputs.
    d.CurData.CurrentFile = -1;
    EXPECT_FALSE(d.HasCurrentFile());
    EXPECT_EQ(d.GetCurrentFileInfo(), nullptr);
    EXPECT_EQ(d.GetSampleCount(), 0);
    EXPECT_EQ(d.GetFFTLength(), 0);
    EXPECT_EQ(d.GetBufferLength(), 0);
    EXPECT_EQ(d.GetPreCount(), -1);
    EXPECT_EQ(d.GetPostCount(), -1);
    EXPECT_EQ(d.GetChannelCount(), -1);
    EXPECT_EQ(d.GetMeasKind(), mkWholeBody);
    EXPECT_FALSE(d.HasRawSamples());
    EXPECT_EQ(d.GetChanInfoList(), nullptr);
    EXPECT_EQ(d.GetChannelScale(0), -1.0);
    EXPECT_EQ(d.GetChannelOffset(0), -1.0);
    EXPECT_EQ(d.GetChannelDirection(0), 255);
    EXPECT_EQ(d.FindChannelOfDirection(3), -1);
    EXPECT_EQ(d.GetFilterIndex(0), 255);
    EXPECT_FALSE(d.GetChannelSensorInfo(0, unitKind, sensor));
    EXPECT_EQ(unitKind, 0);
    EXPECT_EQ(sensor, 0);
    // The sample interval falls back to file 0.
    EXPECT_EQ(d.GetSampleInterval(), 1.0 / 2734.7);
    d.CurData.CurrentFile = 1; // file 1 has no interval
    EXPECT_EQ(d.GetSampleInterval(), 1.0);
    // An index beyond the block's capacity reads as no current file rather
    // than outside the array.
    d.CurData.CurrentFile = 60;
    EXPECT_EQ(d.GetCurrentFileInfo(), nullptr);
    EXPECT_EQ(d.GetChannelCount(), -1);
    EXPECT_EQ(d.GetSampleInterval(), 1.0 / 2734.7);
}

TEST_F(DataModulTest, ChannelsAreFoundByDirection) {
    TDataModul d(*ini_);
    d.CurData = twoFiles();
    EXPECT_EQ(d.FindChannelOfDirection(3), 0);
    EXPECT_EQ(d.FindChannelOfDirection(5), 2);
    EXPECT_EQ(d.FindChannelOfDirection(0), -1);
    // Direction 6 finds row 6 although ChannelCount is 3, so the noise row is not subject to the
    // count that hides row 2 below.
    EXPECT_EQ(d.FindChannelOfDirection(6), 6);
    d.CurData.Files[0].ChannelCount = 2; // rows beyond the channel count do not count
    EXPECT_EQ(d.FindChannelOfDirection(5), -1);
}

TEST_F(DataModulTest, FilterIndexFollowsTheAxisWeighting) {
    struct Case {
        const char* what;
        TWeightingCode zWeighting;
        bool meterWeighted;
        int32_t row;
        uint8_t expected;
    };
    // Row 2 is Z1 (axis Z), row 0 X1 (axis X, Wd = 3), row 6 the noise.
    const Case cases[] = {
        {"Wh on Z", 20, false, 2, 9},
        {"Wh on Z, meter-weighted", 20, true, 2, 0},
        {"KB", 100, false, 2, 11},
        {"KB 101", 101, false, 2, 12},
        {"Wm", 8, false, 2, 8},
        {"no filter row", 9, false, 2, 255},
        {"high bit ignored", 128 + 4, false, 2, 4},
        {"X axis", 20, false, 0, 3},
        {"noise", 20, false, 6, 0},
    };
    TDataModul d(*ini_);
    // The block is rebuilt for each case, so no MeterWeighted flag carries over from an earlier
    // case. Most codes map to the same index (Wd 3 to 3, Wm 8 to 8, 132 to 4 once the high bit is
    // dropped). Wh 20 maps to 9, KB 100 and 101 map to 11 and 12, and 9 has no filter row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d.CurData = twoFiles();
        d.CurData.AxisWeightings[2] = c.zWeighting;
        d.CurData.MeterWeighted = c.meterWeighted;
        EXPECT_EQ(d.GetFilterIndex(c.row), c.expected);
    }
    d.CurData.AxisWeightings = {1, 2, 7};
    // Direction 255 falls on axis Z, since AxisOfDirection(255) is 2, and gets weighting 7.
    // Direction 4 is axis Y and gets 2. The noise direction 6 gets 0 rather than the Z weighting,
    // although its axis is also 2.
    EXPECT_EQ(d.GetAxisWeighting(6), 0);
    EXPECT_EQ(d.GetAxisWeighting(255), 7);
    EXPECT_EQ(d.GetAxisWeighting(4), 2);
}

TEST_F(DataModulTest, PureMappings) {
    // Directions 3 to 5 (X1, Y1, Z1) come first in display order and 0 to 2 (X2, Y2, Z2) follow;
    // mapping the display index back gives the code again, and the axis is the code mod 3.
    const int32_t display[] = {3, 4, 5, 0, 1, 2};
    for (uint8_t code = 0; code <= 5; ++code) {
        SCOPED_TRACE(static_cast<int>(code));
        EXPECT_EQ(TDataModul::DirectionToDisplayIndex(code), display[code]);
        EXPECT_EQ(TDataModul::DisplayIndexToDirection(TDataModul::DirectionToDisplayIndex(code)), code);
        EXPECT_EQ(TDataModul::AxisOfDirection(code), code % 3);
    }
    EXPECT_EQ(TDataModul::DirectionToDisplayIndex(6), 6);
    EXPECT_EQ(TDataModul::DirectionToDisplayIndex(255), 6);
    EXPECT_EQ(TDataModul::AxisOfDirection(6), 2);
    EXPECT_EQ(TDataModul::AxisOfDirection(255), 2);
    const TVibClass classes[] = {1, 0, 0, 1, 0, 2, 0};
    for (TMeasKind k = 0; k <= 6; ++k) EXPECT_EQ(TDataModul::MeasKindToVibClass(k), classes[k]) << int(k);
    // Only a final name ending in .mfl counts, in any letter case; a bare "mfl", a later extension
    // or a .mfl folder does not.
    EXPECT_TRUE(TDataModul::IsFileList("a/Block.MFL"));
    EXPECT_TRUE(TDataModul::IsFileList("x.mfl"));
    EXPECT_FALSE(TDataModul::IsFileList("x.mfl.vmd"));
    EXPECT_FALSE(TDataModul::IsFileList("mfl"));
    EXPECT_FALSE(TDataModul::IsFileList("dir.mfl/x"));
}

TEST_F(DataModulTest, ChannelCaptionsAndUnits) {
    struct Case {
        const char* what;
        int32_t row;
        uint8_t direction;
        std::string label;
        TMeasKind kind;
        int32_t sourceIndex;
        uint8_t unitKind;
        int32_t enIndex;
        std::string caption, unit;
    };
    // A caption is the direction's name, then ": " and the trimmed label when the label differs
    // from the name, then three spaces. For example, direction 3 with "  Sitz " gives "X1: Sitz
    // ". For the unit, kind 0 gives m/s^2, kind 3 gives mm/s and kind 4 gives "En". The "En" is
    // followed by the index plus one (2 gives En3) or stands alone for 10 and -1. Kind 5 gives no
    // unit.
    const Case cases[] = {
        {"label", 0, 3, "  Sitz ", mkWholeBody, 0, 0, 0, "X1: Sitz   ", "m/s^2"},
        {"label equal to the name", 1, 4, "Y1", mkWholeBody, 1, 3, 0, "Y1   ", "mm/s"},
        {"no label", 2, 0, "", mkBuilding, 2, 4, 2, "X2   ", "En3"},
        {"En without index", 2, 0, "", mkBuilding, 2, 4, 10, "X2   ", "En"},
        {"negative En index", 2, 0, "", mkBuilding, 2, 4, -1, "X2   ", "En"},
        {"other unit kind", 2, 0, "", mkBuilding, 2, 5, 0, "X2   ", ""},
        {"second range of HiDyn", 1, 4, "a", mkHandArmHiDyn, 4, 0, 0, "", ""},
        {"first range of HiDyn", 1, 4, "a", mkHandArmHiDyn, 1, 0, 0, "Y1: a   ", "m/s^2"},
        {"unassigned direction", 0, 255, "", mkWholeBody, 0, 0, 0, "??   ", "m/s^2"},
        {"beyond the channels", 3, 5, "", mkWholeBody, 3, 0, 0, "", ""},
        {"noise", 6, 6, "", mkWholeBody, 0, 0, 0, "Noise", ""},
    };
    TDataModul d(*ini_);
    // The second-range HiDyn row (SourceIndex 4) and row 3, past the channel count, both get an
    // empty caption and unit, while the noise row is captioned "Noise" without trailing spaces.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMultiFileDataStru s = twoFiles();
        s.Files[0].MeasKind = c.kind;
        TChanInfoStru& ch = s.Files[0].ChanInfo[static_cast<std::size_t>(c.row)];
        ch.Direction = c.direction;
        ch.Label = c.label;
        ch.SourceIndex = c.sourceIndex;
        ch.UnitKind = c.unitKind;
        ch.EnIndex = c.enIndex;
        // Both outputs start as "old", so an empty expectation shows the output was cleared rather
        // than left untouched.
        std::string caption = "old", unit = "old";
        d.GetChannelCaption(c.row, s, caption);
        d.GetChannelUnit(c.row, s, unit);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(unit, c.unit);
    }
    // In a cleared block without files even the noise row gets an empty caption.
    TMultiFileDataStru empty;
    TDataModul::InitMultiFileData(empty);
    std::string text = "old";
    d.GetChannelCaption(6, empty, text);
    EXPECT_EQ(text, "");
}

TEST_F(DataModulTest, BlockTexts) {
    TDataModul d(*ini_);
    d.DecimalSeparator = ',';
    TMultiFileDataStru s = twoFiles();
    std::string text;

    struct Duration {
        double seconds;
        const char* text;
    };
    // Below one second a duration keeps one decimal with the module's separator (0.5 gives "0,5
    // s"). From one second on it is rounded to whole seconds, so 12.5 gives "13 s" and 28800.4
    // gives "28800 s".
    for (const Duration& c : {Duration{0.5, "0,5 s"}, Duration{0.0, "0,0 s"}, Duration{1.0, "1 s"},
                              Duration{12.5, "13 s"}, Duration{28800.4, "28800 s"}}) {
        d.FormatDuration(text, c.seconds);
        EXPECT_EQ(text, c.text) << c.seconds;
    }
    s.TotalDuration = 61.0;
    d.GetDurationText(s, text);
    EXPECT_EQ(text, "61 s");

    struct Kind {
        TMeasKind kind;
        const char* text;
    };
    // Kinds 0 to 5 have their own names, and kind 6 falls to the " ? ? ? " placeholder.
    for (const Kind& c : {Kind{0, "Hand-Arm"}, Kind{1, "Ganzkörper"}, Kind{2, "Sondermessung"},
                          Kind{3, "Hand-Arm HiDyn"}, Kind{4, "Ganzkörper LZ"}, Kind{5, "Gebäude"},
                          Kind{6, " ? ? ? "}}) {
        s.Files[0].MeasKind = c.kind;
        d.GetMeasKindText(s, text);
        EXPECT_EQ(text, c.text) << int(c.kind);
    }

    TDateTime start = 0.0;
    ASSERT_TRUE(TryEncodeDateTime(2024, 3, 5, 14, 7, 9, 0, start));
    s.Files[0].StartTime = start;
    d.ShortDateFormat = "dd/mm/yyyy";
    d.LongTimeFormat = "hh:nn:ss";
    // The expected text does not follow the ShortDateFormat set above: the date comes out as
    // dd.mm.yyyy, two spaces, then the time.
    d.GetStartText(s, text);
    EXPECT_EQ(text, "05.03.2024  14:07:09");

    TMultiFileDataStru none;
    TDataModul::InitMultiFileData(none);
    // A block without files makes each of the three text getters clear its output.
    for (auto getter : {&TDataModul::GetDurationText, &TDataModul::GetStartText, &TDataModul::GetMeasKindText}) {
        text = "old";
        (d.*getter)(none, text);
        EXPECT_EQ(text, "");
    }
}

TEST_F(DataModulTest, CurrentBlockDescriptions) {
    TDataModul d(*ini_);
    d.CurData = twoFiles();
    d.CurData.WeightConfName = "VDI 2057";
    std::string text;
    d.GetMeasFileName(text);
    // The file name is the block's Folder followed by its SetName, not a file's name.
    EXPECT_EQ(text, "/data/Bagger.mfl");
    d.GetWeightConfName(text);
    EXPECT_EQ(text, "VDI 2057");
    d.GetWeightingXYZText(text);
    // Axis weightings 3, 3 and 20 from twoFiles give Wd, Wd and Wh.
    EXPECT_EQ(text, "(X: Wd, Y: Wd, Z: Wh)");
    TDataModul::GetWeightingName(77, text);
    EXPECT_EQ(text, "?");
    TDataModul::GetWeightingName(101, text);
    EXPECT_EQ(text, "I3");

    struct Ti {
        TTiOption option;
        double userTi;
        char separator;
        const char* text;
    };
    for (const Ti& c : {Ti{0, 0.0, ',', "0.125 s"}, Ti{1, 0.0, ',', "1 s"}, Ti{2, 0.0, ',', "8 s"},
                        Ti{3, 0.5, '.', "0.5 s"}, Ti{3, 0.5, ',', "0,5 s"}, Ti{3, 2.0, '.', "2 s"},
                        Ti{4, 0.5, '.', "???"}}) {
        d.CurData.TiOption = c.option;
        d.CurData.UserTi = c.userTi;
        d.DecimalSeparator = c.separator;
        d.GetTiRmsText(text);
        EXPECT_EQ(text, c.text) << int(c.option);
    }

    // The mask text has one entry per file, joined by " / ": the MaskID where MaskOn is set, even
    // when it is 0, and " - " where it is not (file 1). Three files give "513 /  -  / 0".
    d.CurData.FileCount = 3;
    d.CurData.Files[0].MaskOn = true;
    d.CurData.Files[0].MaskID = 513;
    d.CurData.Files[2].MaskOn = true;
    d.CurData.Files[2].MaskID = 0;
    d.GetMaskIDText(text);
    EXPECT_EQ(text, "513 /  -  / 0");

    // With FileCount 0 both texts are empty, although Folder and SetName are still set.
    d.CurData.FileCount = 0;
    d.GetMeasFileName(text);
    EXPECT_EQ(text, "");
    d.GetMaskIDText(text);
    EXPECT_EQ(text, "");
}

TEST_F(DataModulTest, LevelDataFlagsComeFromTheFirstFile) {
    TDataModul d(*ini_);
    d.CurData = twoFiles();
    EXPECT_FALSE(d.IsLevelData());
    // File 0 as a long-time file counts as level data, and it counts as unweighted level data once
    // its StandardCode is 255.
    d.CurData.Files[0].IsLongTimeFile = true;
    d.CurData.Files[0].StandardCode = 2;
    EXPECT_TRUE(d.IsLevelData());
    EXPECT_FALSE(d.IsUnweightedLevelData());
    d.CurData.Files[0].StandardCode = 255;
    EXPECT_TRUE(d.IsUnweightedLevelData());
    d.CurData.AnyNoise = true;
    EXPECT_TRUE(d.HasNoiseChannel());
    // GetBewertNorm returns the block's NormCode, which twoFiles sets to 2.
    EXPECT_EQ(d.GetBewertNorm(), 2);
}

TEST_F(DataModulTest, CurrentFileChangesOnlyWithinTheBlock) {
    TDataModul d(*ini_);
    d.CurData = twoFiles();
    // Indices from 0 to FileCount-1 are accepted; a rejected index leaves CurrentFile as it was.
    EXPECT_TRUE(d.SetCurrentFile(1));
    EXPECT_EQ(d.CurData.CurrentFile, 1);
    EXPECT_FALSE(d.SetCurrentFile(2)); // FileCount
    EXPECT_FALSE(d.SetCurrentFile(-1));
    EXPECT_EQ(d.CurData.CurrentFile, 1);
}

// Records the notifications in order; the second kind of observer bridges
// to a diagram's traces and the main window's menu switch.
struct RecordingObserver : TDataModulObserver {
    // All observers share one log, and each entry is tagged with the observer's name, so the order
    // of calls across observers can be checked.
    std::vector<std::string>* log;
    std::string name;
    RecordingObserver(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void ClearDiagramTraces() override { log->push_back(name + ": traces"); }
    void DisableEvaluationMenus() override { log->push_back(name + ": menus"); }
};

struct WindowObserver : TDataModulObserver {
    // Forwards the traces notification to a diagram, without the flag ClearTraces takes, and the
    // menus notification to the main services.
    TDiaTraces& diagram;
    TMainServices& main;
    WindowObserver(TDiaTraces& d, TMainServices& m) : diagram(d), main(m) {}
    void ClearDiagramTraces() override { diagram.ClearTraces(false); }
    void DisableEvaluationMenus() override { main.DisableEvaluationMenus(); }
};

TEST_F(DataModulTest, TakeOverNotifiesAndStoresTheSettings) {
    TDataModul d(*ini_);
    std::vector<std::string> log;
    RecordingObserver a(&log, "a"), b(&log, "b"), gone(&log, "gone");
    d.AddObserver(&a);
    d.AddObserver(&gone);
    d.AddObserver(&b);
    // The observers are registered as a, gone, b, a. The second a is ignored and gone is removed,
    // so a and b remain in registration order. Each notification reaches both of them before the
    // next one starts.
    d.AddObserver(&a); // once only
    d.RemoveObserver(&gone);

    TMultiFileDataStru s = twoFiles();
    s.CurrentFile = 1;
    d.TakeOverDataBlock(s);
    EXPECT_EQ(log, (std::vector<std::string>{"a: traces", "b: traces", "a: menus", "b: menus"}));
    EXPECT_EQ(d.CurData.CurrentFile, 1); // taken over unchanged
    EXPECT_EQ(d.CurData.Files[0].FileName, "M001.vmd");
    // Right after the takeover the mode is the raw kind of file 0, while the settings store the
    // mode a new module reads back.
    EXPECT_EQ(d.GetMeasMode(), mkBuilding); // the raw kind until a restart
    std::string path;
    d.GetMeasDataPath(path);
    EXPECT_EQ(path, "/data/");

    // After a restart the settings give the stored folder and, for a
    // building measurement, mode 1.
    TDataModul restarted(*ini_);
    EXPECT_EQ(restarted.GetMeasMode(), 1);
    restarted.GetMeasDataPath(path);
    EXPECT_EQ(path, "/data/");
    // A Hand-Arm HiDyn block taken over by the restarted module stores mode 0 for the next module
    // built on the settings.
    TMultiFileDataStru handArm = twoFiles();
    handArm.Files[0].MeasKind = mkHandArmHiDyn;
    restarted.TakeOverDataBlock(handArm);
    EXPECT_EQ(TDataModul(*ini_).GetMeasMode(), 0);
}

TEST_F(DataModulTest, TakeOverClearsTheDiagramAndSwitchesTheMenusOff) {
    TDataModul d(*ini_);
    TDiaTraces diagram;
    TFakeMainServices main;
    main.evaluationMenusEnabled = true;
    diagram.MeasTraces[0].Valid = true;
    diagram.MeasTraces[0].Count = 10;
    WindowObserver window(diagram, main);
    d.AddObserver(&window);
    // Through WindowObserver the takeover marks the diagram's measurement trace invalid, empties
    // it and switches the evaluation menus off.
    d.TakeOverDataBlock(twoFiles());
    EXPECT_FALSE(diagram.MeasTraces[0].Valid);
    EXPECT_EQ(diagram.MeasTraces[0].Count, 0);
    EXPECT_FALSE(main.evaluationMenusEnabled);
}

} // namespace
