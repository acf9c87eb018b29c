// The evaluation road without its window: which channels take part, the
// display ranges, and a whole run over a kelsynth file compared with the
// headless evaluate command, cancelled at several points.
#include "Commands.h"
#include "BlockBytes.h"
#include "PipelineFixture.h"

#include "instrument/CodeTables.h"
#include "support/ErrorCode.h"
#include "tddata/DiaTarget.h"
#include "tddata/LoadData.h"
#include "tddata/MainServices.h"
#include "tddata/ProgLog.h"
#include "tddata/Progress.h"
#include "kelsynth/OldFileSynth.h"
#include "tddata/TdIniFile.h"
#include "tdeval/EditFileList.h"
#include "tdeval/FreqWeighting.h"
#include "tdeval/WeightDefs.h"
#include "tdview/EvalNotices.h"
#include "tdview/EvalRoad.h"
#include "tdview/MeasInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kel {
namespace {

// One channel of a test block: direction code and unit kind.
struct Chan {
    uint8_t direction;
    uint8_t unitKind;
};

TMultiFileDataStru BlockOf(int32_t norm, std::initializer_list<std::vector<Chan>> files, bool rawInFile = false)
{
    TMultiFileDataStru b;
    b.NormCode = norm;
    for (const auto& channels : files) {
        TMeasFileInfo& f = b.Files[b.FileCount++];
        f.Valid = true;
        f.RawInFile = rawInFile;
        f.ChannelCount = static_cast<int32_t>(channels.size());
        for (std::size_t c = 0; c < channels.size(); ++c) {
            f.ChanInfo[c].Direction = channels[c].direction;
            f.ChanInfo[c].UnitKind = channels[c].unitKind;
            f.ChanInfo[c].Used = false;
        }
    }
    for (auto& row : b.SumChanInfo)
        row.Used = true;
    return b;
}

// Expected flags follow the rule table of the channel selection: the
// standard's quantity (StandardQuantity of the code tables) against the
// sensor's unit kind; the summary row follows its direction over all files.
TEST(MarkUsedChannels, StandardQuantityAgainstUnitKind)
{
    // Codes whose quantity the code tables give: acceleration, velocity,
    // none (looked up here, so the table stays the one source).
    int32_t accel = -1, velo = -1, none = -1;
    for (int32_t n = 0; n < 256; ++n) {
        const uint8_t q = TKel710Codes::StandardQuantity(n);
        if (q == 1 && accel < 0)
            accel = n;
        if (q == 2 && velo < 0)
            velo = n;
        if (q == 0 && none < 0)
            none = n;
    }
    ASSERT_GE(accel, 0);
    ASSERT_GE(velo, 0);
    ASSERT_GE(none, 0);

    struct Case {
        const char* name;
        int32_t norm;
        bool rawInFile;
        std::vector<Chan> file0, file1;
        std::vector<bool> used0, used1;
        std::vector<bool> sumRows; // rows 0.. of the summary
    };
    const Case cases[] = {
        {"acceleration standard drops velocity sensor and unit 4",
         accel, false, {{0, 0}, {1, 3}, {2, 4}}, {{0, 1}, {1, 2}, {2, 2}},
         {true, false, false}, {true, true, true}, {true, false, false}},
        {"velocity standard keeps only velocity sensors",
         velo, false, {{3, 3}, {4, 0}, {5, 3}}, {{3, 3}, {4, 3}, {5, 3}},
         {true, false, true}, {true, true, true}, {true, false, true}},
        {"direction dropped only in the second file still clears the summary row",
         accel, false, {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 3}},
         {true, true, true}, {true, true, false}, {true, true, false}},
        {"standard outside the table uses every channel",
         none, false, {{0, 4}, {1, 3}, {2, 0}}, {{0, 4}, {1, 3}, {2, 0}},
         {true, true, true}, {true, true, true}, {true, true, true}},
        {"files read directly use every channel",
         velo, true, {{0, 0}, {1, 4}, {2, 1}}, {{0, 0}, {1, 4}, {2, 1}},
         {true, true, true}, {true, true, true}, {true, true, true}},
        {"noise channel (direction 6) never touches the summary",
         accel, false, {{0, 0}, {6, 4}}, {{0, 0}, {6, 4}},
         {true, false}, {true, false}, {true, true}},
        // ISO 6954 (v) evaluates the quantity of its channels: velocity
        // sensors when there are any, else acceleration sensors.
        {"ISO 6954 (v) with velocity sensors takes them",
         7, false, {{0, 3}, {1, 3}, {2, 3}}, {{0, 3}, {1, 3}, {2, 3}},
         {true, true, true}, {true, true, true}, {true, true, true}},
        {"ISO 6954 (v) with acceleration sensors takes them",
         7, false, {{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {1, 1}, {2, 2}},
         {true, true, true}, {true, true, true}, {true, true, true}},
        {"ISO 6954 (v) with both is a velocity evaluation",
         7, false, {{0, 0}, {1, 3}, {2, 3}}, {{0, 0}, {1, 3}, {2, 3}},
         {false, true, true}, {false, true, true}, {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMultiFileDataStru b = BlockOf(c.norm, {c.file0, c.file1}, c.rawInFile);
        MarkUsedChannels(b);
        for (std::size_t i = 0; i < c.used0.size(); ++i) {
            EXPECT_EQ(b.Files[0].ChanInfo[i].Used, c.used0[i]) << "file 0 channel " << i;
            EXPECT_EQ(b.Files[1].ChanInfo[i].Used, c.used1[i]) << "file 1 channel " << i;
        }
        for (std::size_t r = 0; r < c.sumRows.size(); ++r)
            EXPECT_EQ(b.SumChanInfo[r].Used, c.sumRows[r]) << "summary row " << r;
    }
}

TEST(MarkUsedChannels, InvalidFilesAreLeftAlone)
{
    TMultiFileDataStru b = BlockOf(0, {{{0, 0}}, {{0, 4}}});
    b.Files[1].Valid = false;
    b.NormCode = 2; // whole-body acceleration
    ASSERT_EQ(TKel710Codes::StandardQuantity(2), 1);
    MarkUsedChannels(b);
    EXPECT_TRUE(b.Files[0].ChanInfo[0].Used);
    EXPECT_FALSE(b.Files[1].ChanInfo[0].Used); // untouched (was false), and
    EXPECT_TRUE(b.SumChanInfo[0].Used);         // its unit 4 clears nothing
}

TEST(DisplayRanges, SpectrumEndByKindAndTimeEndByLastValidFile)
{
    // Whole-body and building kinds end at 300 Hz, hand-arm and the rest
    // at 1000 Hz; the flag bit 128 of the kind is ignored.
    const struct {
        TMeasKind kind;
        double f1;
    } kinds[] = {{1, 300.0}, {4, 300.0}, {5, 300.0}, {129, 300.0}, {2, 1000.0}, {3, 1000.0}, {0, 1000.0}, {130, 1000.0}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(int(k.kind));
        double f0 = -1.0, f1 = -1.0;
        SpectrumRangeOf(k.kind, f0, f1);
        EXPECT_EQ(f0, 0.1);
        EXPECT_EQ(f1, k.f1);
    }

    TMultiFileDataStru b = BlockOf(2, {{{0, 0}}, {{0, 0}}, {{0, 0}}});
    b.Files[0].EndSec = 10.0;
    b.Files[1].EndSec = 20.0;
    b.Files[2].EndSec = 30.0;
    EXPECT_EQ(DisplayEndTime(b), 30.0);
    b.Files[2].Valid = false;
    EXPECT_EQ(DisplayEndTime(b), 20.0);
    for (int i = 0; i < 3; ++i)
        b.Files[i].Valid = false;
    EXPECT_EQ(DisplayEndTime(b), 0.0);
}

class EvalRoad : public test::PipelineFixture {
protected:
    void SetUp() override
    {
        PipelineFixture::SetUp();
        ini_ = std::make_unique<TTdIniFile>(dir_ / "KelTremoda.ini", dir_.string());
        dm_ = std::make_unique<TDataModul>(*ini_);
    }

    // Writes the file and sets the block up as the road does: the
    // measurement information dialog confirmed as it comes up.
    void Load(const synth::Description& d, const std::string& name)
    {
        name_ = name;
        AddFile(name, d);
        ConfirmInfoDialog(*block_);
    }

    void ConfirmInfoDialog(TMultiFileDataStru& b, const std::function<bool(double&)>& blockExposure = {})
    {
        TKel710Codes::InitChanInfos(b.SumChanInfo);
        const TConfWeightForm weights;
        const TMeasInfoView view = MakeMeasInfoView(*dm_, weights, nullptr, b, blockExposure);
        ASSERT_EQ(ApplyMeasInfoChoice(MeasInfoEvaluate, view, MeasInfoDefaultChoice(view), weights, b, {}),
                  MeasInfoEvaluate);
        b.A8.NormIndex = 2; // the command's regulation
    }

    void LoadRaw()
    {
        auto d = synth::DefaultDescription();
        d.rate = 1024.0;
        d.samples = 65536;
        d.pre = 1024;
        d.noise = true;
        for (auto& ch : d.channels)
            ch.scale = 0.0001;
        Load(d, "road.vmd");
    }

    std::vector<std::vector<double>> Headless()
    {
        std::ostringstream out, err;
        const std::vector<std::string> args = {(dir_ / name_).string()};
        EXPECT_EQ(cli::cmdEvaluate(args, out, err), 0) << err.str();
        return test::ValuesArrays(out.str());
    }

    std::vector<std::vector<double>> RoadValues() const
    {
        std::vector<std::vector<double>> all;
        const TMultiFileDataStru& b = dm_->CurData;
        for (int c = 0; c < 3; ++c)
            all.emplace_back(b.Files[0].ChanInfo[c].Values.begin(), b.Files[0].ChanInfo[c].Values.end());
        for (int c = 0; c < 3; ++c)
            all.emplace_back(b.SumChanInfo[c].Values.begin(), b.SumChanInfo[c].Values.end());
        return all;
    }

    std::unique_ptr<TTdIniFile> ini_;
    std::unique_ptr<TDataModul> dm_;
    TPlainDiaTarget dia_;
    std::string name_;
};

// The road's values are those of the headless command on the same file, its
// traces are filled, and a run cancelled anywhere - during the conversion,
// the evaluation or the trace groups - ends with -8 and leaves no cache that
// a later run would take: the run after it gives the same values again.
TEST_F(EvalRoad, MatchesHeadlessAndSurvivesCancelAnywhere)
{
    LoadRaw();
    const auto expected = Headless();
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_GT(expected[3][0], 0.0);

    dm_->TakeOverDataBlock(*block_);
    TFakeMainServices services;
    TFakeProgress full;
    const TEvalRoadResult done = RunEvaluationSteps(*dm_, *rwBuf_, full, dia_, &services);
    ASSERT_EQ(done.Result, errOk);
    EXPECT_TRUE(done.SummaryDone);
    EXPECT_FALSE(full.Visible);
    EXPECT_EQ(RoadValues(), expected);
    // Traces of every channel: signal, weighted signal, running r.m.s.
    // and spectra, and the noise trace.
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        for (const int kind : {0, 1, 2, 3}) {
            const TTraceData* t = dia_.GetTrace(row, kind, true);
            ASSERT_NE(t, nullptr);
            EXPECT_GT(t->Count, 0) << "kind " << kind;
        }
        EXPECT_GT(dia_.GetTrace(row, 0, false)->Count, 0);
    }
    EXPECT_GT(dia_.NoiseTrace().Count, 0);
    const int totalSteps = full.Steps;
    ASSERT_GT(totalSteps, 20);

    // Cancel points: the first step (conversion), the middle, the last
    // trace groups (after the summary).
    for (const int at : {1, totalSteps / 2, totalSteps - 3, totalSteps}) {
        SCOPED_TRACE(at);
        ASSERT_EQ(rwBuf_->ClearWorkDir(false), errOk);
        dm_->TakeOverDataBlock(*block_);
        TFakeProgress cancelling(at);
        const TEvalRoadResult r = RunEvaluationSteps(*dm_, *rwBuf_, cancelling, dia_, &services);
        EXPECT_EQ(r.Result, errUserAbort);
        EXPECT_EQ(r.SummaryDone, at > totalSteps - 16) << "summary runs before the 16 trace checks";
        EXPECT_FALSE(cancelling.Visible);

        dm_->TakeOverDataBlock(*block_);
        TFakeProgress again;
        EXPECT_EQ(RunEvaluationSteps(*dm_, *rwBuf_, again, dia_, &services).Result, errOk);
        EXPECT_EQ(RoadValues(), expected);
    }
}

// The bars follow the work to its end: the calculation bar stays short of
// full while the file is evaluated, and the traces, the last stage, have
// the bar to themselves (the file bar's last step), full at their last step.
// A cancel is seen at every stage: while the cache folder is emptied, at a
// step of the file's evaluation, and while a trace group reads its caches,
// before the group's own step.
TEST_F(EvalRoad, BarsFollowTheWorkAndEveryStageAnswersACancel)
{
    LoadRaw();
    dm_->TakeOverDataBlock(*block_);
    TFakeMainServices services;
    TFakeProgress full;
    bool shortOfFull = true;
    int traceStageSteps = 0;
    full.Seen = [&](bool step) {
        const bool traceStage = full.State.MultiFile.Position == 2;
        if (!traceStage)
            shortOfFull = shortOfFull && full.State.Calc.Position < full.State.Calc.Max;
        traceStageSteps += traceStage && step ? 1 : 0;
    };
    ASSERT_EQ(RunEvaluationSteps(*dm_, *rwBuf_, full, dia_, &services, nullptr, true).Result, errOk);
    EXPECT_TRUE(shortOfFull);
    EXPECT_EQ(full.State.MultiFile.Position, full.State.MultiFile.Max);
    EXPECT_EQ(full.State.Calc.Position, full.State.Calc.Max);
    EXPECT_EQ(full.State.Calc.Max, 3 * 5 + 1);   // five groups per channel and the noise trace
    EXPECT_EQ(traceStageSteps, 16);
    const int fileSteps = full.Steps - traceStageSteps;

    enum Stage { Cache, File, Traces };
    struct Case {
        const char* name;
        Stage stage;
        bool summaryDone;
    };
    const Case cases[] = {{"emptying the cache", Cache, false},
                          {"evaluating the file", File, false},
                          {"reading a trace group", Traces, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A cache of the earlier run is there to be emptied.
        dm_->TakeOverDataBlock(*block_);
        TFakeProgress cancelling(c.stage == File ? fileSteps / 2 : 0);
        int stepsInTraceStage = 0;
        cancelling.Seen = [&](bool step) {
            const bool traceStage = cancelling.State.MultiFile.Position == 2;
            stepsInTraceStage += traceStage && step ? 1 : 0;
            if (step)
                return;
            if ((c.stage == Cache && cancelling.State.MultiFile.Position == 0) || (c.stage == Traces && traceStage))
                cancelling.State.CancelRequested = true;
        };
        const TEvalRoadResult r = RunEvaluationSteps(*dm_, *rwBuf_, cancelling, dia_, &services, nullptr, true);
        EXPECT_EQ(r.Result, errUserAbort);
        EXPECT_EQ(r.SummaryDone, c.summaryDone);
        EXPECT_FALSE(cancelling.Visible);
        EXPECT_EQ(stepsInTraceStage, 0);
        if (c.stage == Cache)
            EXPECT_EQ(cancelling.Steps, 0);

        dm_->TakeOverDataBlock(*block_);
        TFakeProgress again;
        EXPECT_EQ(RunEvaluationSteps(*dm_, *rwBuf_, again, dia_, &services, nullptr, true).Result, errOk);
    }
}

// A long-term level file: its channels evaluated from the stored interval
// values as the headless command does, and the five stored kinds filled as
// traces (the chart kinds 7..10 that have a trace).
TEST_F(EvalRoad, LevelFileEvaluatesStoredValues)
{
    auto d = synth::DefaultDescription();
    d.longTime = true;
    d.samples = 600;
    Load(d, "road.vlt");
    const auto expected = Headless();
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_GT(expected[3][0], 0.0); // a summary a_w to compare, not zeros

    dm_->TakeOverDataBlock(*block_);
    TFakeProgress progress;
    const TEvalRoadResult r = RunEvaluationSteps(*dm_, *rwBuf_, progress, dia_, nullptr);
    ASSERT_EQ(r.Result, errOk);
    EXPECT_TRUE(r.Completed);
    EXPECT_EQ(RoadValues(), expected);
    for (int row = 0; row < 3; ++row)
        for (const int kind : {7, 8, 9, 10}) {
            SCOPED_TRACE(testing::Message() << "row " << row << " kind " << kind);
            const TTraceData* t = dia_.GetTrace(row, kind, true);
            ASSERT_NE(t, nullptr);
            EXPECT_GT(t->Count, 0);
        }
}

// The numbers after every occurrence of "key": in the command's JSON (the
// first of an array).
std::vector<double> JsonNumbers(const std::string& json, const std::string& key)
{
    std::vector<double> out;
    const std::string k = "\"" + key + "\": ";
    for (auto at = json.find(k); at != std::string::npos; at = json.find(k, at + 1)) {
        const char* p = json.c_str() + at + k.size();
        if (*p == '[')
            ++p;
        out.push_back(std::strtod(p, nullptr));
    }
    return out;
}

// Without options the headless command evaluates as the road does after the
// measurement information dialog is confirmed as it comes up: a DIN 4150-2
// recording of people in a building gets the definition matching its meter
// (running r.m.s. over 0.125 s, hence its KB-F values), and a data block
// whose entries hold exposure minutes gets A(8) over those minutes.
TEST_F(EvalRoad, HeadlessTakesTheDialogsDefinitionAndTheBlocksMinutes)
{
    auto d = synth::DefaultDescription();
    d.rate = 1024.0;
    d.samples = 30720;
    d.standard = 8;
    d.criteria = 1;
    for (auto& ch : d.channels) {
        ch.weighting = 11; // the meter's KB weighting
        ch.unitKind = 3;   // velocity
        ch.scale = 0.0001;
    }
    Load(d, "building.vmd");
    EXPECT_EQ(block_->NormCode, 100);
    EXPECT_EQ(block_->UserTi, 0.125);
    std::ostringstream out, err;
    ASSERT_EQ(cli::cmdEvaluate(std::vector<std::string>{(dir_ / name_).string()}, out, err), 0) << err.str();
    dm_->TakeOverDataBlock(*block_);
    TFakeProgress progress;
    ASSERT_EQ(RunEvaluationSteps(*dm_, *rwBuf_, progress, dia_, nullptr).Result, errOk);
    EXPECT_EQ(test::ValuesArrays(out.str()), RoadValues());
    const auto kbf = JsonNumbers(out.str(), "KBFmax");
    ASSERT_GE(kbf.size(), 3u);
    for (int c = 0; c < 3; ++c) {
        EXPECT_GT(dm_->CurData.Files[0].ChanInfo[c].KBFmax, 0.0) << c;
        EXPECT_EQ(kbf[c], dm_->CurData.Files[0].ChanInfo[c].KBFmax) << c;
    }

    // A block of two whole-body files with 120 and 240 minutes.
    auto w = synth::DefaultDescription();
    w.rate = 1024.0;
    w.samples = 30720;
    for (auto& ch : w.channels)
        ch.scale = 0.0001;
    std::vector<mfl_test::Entry> entries;
    for (const auto& [name, minutes] : {std::pair{"a.vmd", 120}, std::pair{"b.vmd", 240}}) {
        block_ = std::make_unique<TMultiFileDataStru>();
        AddFile(name, w);
        entries.push_back({name, block_->Files[0].HeaderCrc, 1, 0, static_cast<uint16_t>(minutes)});
    }
    const auto image = mfl_test::blockImage(101, 1, 1.0, "", entries);
    const std::string mfl = (dir_ / "day.mfl").string();
    std::ofstream(mfl, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    std::ostringstream blockOut, blockErr;
    ASSERT_EQ(cli::cmdEvaluate(std::vector<std::string>{mfl}, blockOut, blockErr), 0) << blockErr.str();

    TFakeMainServices services;
    TDataCoreLoadServices loadServices(langTable(), &services);
    const TConfWeightForm weights;
    const TEditFileListForm form(loadServices, weights, langTable(), &services);
    auto road = std::make_unique<TMultiFileDataStru>();
    ASSERT_EQ(form.LoadDataBlock(mfl, *road), errOk);
    ConfirmInfoDialog(*road, [&](double& seconds) { return form.GetBlockExposure(mfl, seconds); });
    dm_->TakeOverDataBlock(*road);
    ASSERT_EQ(rwBuf_->ClearWorkDir(false), errOk);
    TFakeProgress again;
    ASSERT_EQ(RunEvaluationSteps(*dm_, *rwBuf_, again, dia_, nullptr).Result, errOk);
    const TA8Data& a8 = dm_->CurData.A8;
    EXPECT_EQ(dm_->CurData.ExposureTime, 360 * 60.0);
    ASSERT_GT(a8.A8Values[0], 0.0);
    const auto headless = JsonNumbers(blockOut.str(), "A8Values");
    ASSERT_FALSE(headless.empty());
    EXPECT_EQ(headless.back(), a8.A8Values[0]);
}

// A meter file cut short - its data end at 139 s of the 300 s its header
// announces - is evaluated as far as it goes, as the same recording written
// whole at 139 s is, and the user is told: before the evaluation a warning
// box names the file and both durations, the program log has a line about
// it, and the headless command's JSON says so.
TEST_F(EvalRoad, TruncatedFileIsEvaluatedAsFarAsItGoesAndReported)
{
    auto d = synth::DefaultDescription();
    d.rate = 100.0;
    d.samples = 13900;
    AddFile("whole.vmd", d);
    name_ = "whole.vmd";
    const auto expected = Headless();
    ASSERT_EQ(expected.size(), 6u);

    block_ = std::make_unique<TMultiFileDataStru>();
    d.headerCount = 30000;
    Load(d, "cut.vmd");
    std::ostringstream out, err;
    ASSERT_EQ(cli::cmdEvaluate(std::vector<std::string>{(dir_ / name_).string()}, out, err), 0) << err.str();
    const std::string json = out.str();
    EXPECT_EQ(test::ValuesArrays(json), expected);
    EXPECT_NE(json.find("\"Duration\": 139,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"Truncated\": true,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"AnnouncedDuration\": 300,"), std::string::npos) << json;

    TProgLog log([] { return true; });
    ASSERT_EQ(log.StartProgLog(dir_, 46000.5, "dd/mm/yyyy", "hh:nn:ss"), errOk);
    dm_->TakeOverDataBlock(*block_);
    TFakeMainServices services;
    TFakeProgress progress;
    ASSERT_EQ(RunEvaluationSteps(*dm_, *rwBuf_, progress, dia_, &services, &log).Result, errOk);
    EXPECT_EQ(RoadValues(), expected);
    ASSERT_EQ(services.messages.size(), 1u);
    const std::string& box = services.messages[0].text;
    EXPECT_EQ(services.messages[0].kind, mkWarning);
    EXPECT_NE(box.find(block_->Folder + "cut.vmd"), std::string::npos) << box;
    EXPECT_NE(box.find("300 s"), std::string::npos) << box;
    EXPECT_NE(box.find("139 s"), std::string::npos) << box;
    std::ifstream in(log.LogFileName(), std::ios::binary);
    const std::string logText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(logText.find("cut.vmd: Messdauer laut Dateikopf 300 s, enthalten 139 s\r\n"), std::string::npos)
        << logText;

    // A whole file is evaluated without a word.
    block_ = std::make_unique<TMultiFileDataStru>();
    d.headerCount.reset();
    Load(d, "whole2.vmd");
    dm_->TakeOverDataBlock(*block_);
    TFakeMainServices quiet;
    TFakeProgress again;
    ASSERT_EQ(RunEvaluationSteps(*dm_, *rwBuf_, again, dia_, &quiet).Result, errOk);
    EXPECT_TRUE(quiet.messages.empty());
}

// Older 400-byte files are weighted in the frequency domain. Under every
// built-in weighting definition of its class such a file is evaluated, each
// axis' sine coming out scaled by the magnitude of the axis' weighting (a
// record of whole periods, so the frequency-domain weighting is exact); a
// weighting without a response ends the road in a box naming it and the
// file.
TEST_F(EvalRoad, OlderFilesUnderEveryBuiltInDefinition)
{
    const TConfWeightForm weights;
    struct ClassFile {
        int kind;
        double f[3];
    };
    // Whole-body, hand-arm, building: frequencies on lines of the record
    // (df = 1/64 Hz) inside each class's band.
    const ClassFile classes[3] = {{1, {0.5, 2.0, 8.0}}, {0, {16.0, 63.0, 250.0}}, {5, {4.0, 16.0, 63.0}}};
    const double a[3] = {1.0, 2.0, 0.5};
    for (int i = 0; i < TConfWeightForm::BuiltinCount; ++i) {
        const TBewertDataStru& def = weights.Definitions[static_cast<std::size_t>(i)];
        SCOPED_TRACE(testing::Message() << "definition " << i << " " << def.Name);
        const ClassFile& cls = classes[def.VibClass];
        auto d = synth::DefaultOldDescription();
        d.base.kind = cls.kind;
        d.base.rate = 512.0;
        d.base.samples = 32768;
        for (int c = 0; c < 3; ++c) {
            d.base.channels[c].scale = 0.0001;
            d.base.channels[c].signal = {synth::SignalSpec::Sine, cls.f[c], a[c], 0.0};
        }
        block_ = std::make_unique<TMultiFileDataStru>();
        AddOldFile("old" + std::to_string(i) + ".hhd", synth::SynthesizeOld(d));
        ASSERT_EQ(weights.ApplyWeighting(*block_, i), errOk);
        ASSERT_EQ(rwBuf_->ClearWorkDir(false), errOk);
        dm_->TakeOverDataBlock(*block_);
        TFakeMainServices services;
        TFakeProgress progress;
        const TEvalRoadResult r = RunEvaluationSteps(*dm_, *rwBuf_, progress, dia_, &services);
        ASSERT_EQ(r.Result, errOk);
        EXPECT_TRUE(services.messages.empty());
        const uint8_t axis[3] = {def.WeightingX, def.WeightingY, def.WeightingZ};
        for (int c = 0; c < 3; ++c) {
            double w = 0.0;
            ASSERT_EQ(WeightingMagnitude(axis[c], cls.f[c], w), errOk);
            const double expected = a[c] * w / std::sqrt(2.0);
            EXPECT_NEAR(dm_->CurData.Files[0].ChanInfo[c].Values[2], expected, 1e-3 * expected + 1e-4)
                << "channel " << c << ", " << cls.f[c] << " Hz";
        }
    }

    // The velocity correction (code 10) is no weighting of its own.
    block_->AxisWeightings[2] = 10;
    ASSERT_EQ(rwBuf_->ClearWorkDir(false), errOk);
    dm_->TakeOverDataBlock(*block_);
    TFakeMainServices services;
    TFakeProgress progress;
    EXPECT_EQ(RunEvaluationSteps(*dm_, *rwBuf_, progress, dia_, &services).Result, errNormUnavailable);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, NoWeightingResponseText(10, block_->Files[0].FileName));
    EXPECT_EQ(services.messages[0].kind, mkError);
}

} // namespace
} // namespace kel
