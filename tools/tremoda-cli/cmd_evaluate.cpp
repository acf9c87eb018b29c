// tremoda-cli evaluate FILE... [--a8 N] [--exposure MINUTES] [--json]
//                              [--convert-only | --io-only] [--definition ID]
// tremoda-cli evaluate BLOCK.mfl [same options]
//
// Loads the files as the program does - a single file with its continuation
// files (400-byte ".hhd" chains), several as a list of chains from one
// folder, each with the mask file beside it - as one data block with the
// first file's standard and the channels' own weightings, converts them into
// cache files (in a private temporary folder "tremoda-evaluate-*", removed at
// the end; the folders that killed runs left are removed first), evaluates
// every used channel of every file, sums the block up and prints
// {"result", "files": [{FileName, Duration, Truncated, AnnouncedDuration,
// ChanInfo: [...]}], "summary": [...], "A8"} (a channel of a meter's
// DIN 4150-2 periods: Direction, Used, Active, KBCount, KBFmax, KBFTm
// only); a file cut short (Truncated)
// is evaluated as far as it goes (Duration), AnnouncedDuration is what its
// header says.
// Progress goes to err, one line per step of ten. --convert-only stops after
// the conversion into cache files; --io-only then writes, for every used
// channel, as many cache bytes through the same writer as the evaluation
// would (weighted signal, both running r.m.s., four spectra) without computing
// anything. Both are baselines of the benchmark, not results.
// The files are then weighted as the program's measurement information
// dialog weights them when it is confirmed unchanged (the definition it
// preselects, the block's exposure minutes or the measured duration) and
// evaluated by the program's evaluation road without its display;
// --definition ID (a built-in definition of the block's class) and
// --exposure MINUTES stand for changes made in the dialog, --a8 N for the
// A(8) regulation chosen in the main window (default 2).
#include "BlockInput.h"
#include "Commands.h"
#include "Json.h"

#include "instrument/Kel710Data.h"
#include "support/ErrorCode.h"
#include "support/RunFolder.h"
#include "tddata/DataModul.h"
#include "tddata/KBCycles.h"
#include "tddata/LoadData.h"
#include "tddata/MainServices.h"
#include "tddata/Progress.h"
#include "tddata/RawSamples.h"
#include "tddata/RWBuf.h"
#include "tddata/TimeBook.h"
#include "tdeval/BlockSummary.h"
#include "tdeval/Calc.h"
#include "tdeval/EditFileList.h"
#include "tdeval/WeightDefs.h"
#include "tdview/EvalNotices.h"
#include "tdview/EvalRoad.h"
#include "tdview/MeasInfo.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <vector>

namespace kel::cli {
namespace {

constexpr const char* CacheFolderPrefix = "tremoda-evaluate-";

class TStreamProgress : public TProgress {
public:
    explicit TStreamProgress(std::ostream& err) : err_(err) {}
    int StartProgress(int files, int) override
    {
        err_ << "evaluate: " << files << " file(s)\n";
        return 0;
    }
    void SetCalcMax(int, int) override {}
    void NextFile(const std::string& fileName) override { err_ << "evaluate: " << fileName << "\n"; }
    bool StepCalc() override
    {
        if (++steps_ % 10 == 0)
            err_ << "evaluate: step " << steps_ << "\n";
        return false;
    }
    void HideProgress() override {}

private:
    std::ostream& err_;
    int steps_ = 0;
};

// A channel of a meter's DIN 4150-2 periods (storedKBF) carries its KB-F
// figures alone: its other fields hold nothing the meter stored.
void channelJson(JsonWriter& w, const TChanInfoStru& c, bool storedKBF)
{
    w.beginObject();
    w.key("Direction").integer(c.Direction);
    w.key("Used").boolean(c.Used);
    w.key("Active").boolean(c.Active);
    if (storedKBF) {
        w.key("KBCount").integer(c.KBCount);
        w.key("KBFmax").number(c.KBFmax);
        w.key("KBFTm").number(c.KBFTm);
        w.endObject();
        return;
    }
    w.key("Values");
    numbers(w, c.Values);
    w.key("PeakValue").number(c.PeakValue);
    w.key("PeakTime").number(c.PeakTime);
    w.key("CrestFactor").number(c.CrestFactor);
    w.key("KBCount").integer(c.KBCount);
    w.key("KBFmax").number(c.KBFmax);
    w.key("KBFTm").number(c.KBFTm);
    w.key("EvValue").number(c.EvValue);
    w.key("EvDuration").number(c.EvDuration);
    w.endObject();
}

void channelsJson(JsonWriter& w, const TChanInfoList& list, int count, bool storedKBF)
{
    w.beginArray();
    for (int j = 0; j < count && j < 6; ++j)
        channelJson(w, list[j], storedKBF);
    w.endArray();
}

void a8Json(JsonWriter& w, const TA8Data& a)
{
    w.beginObject();
    w.key("ExposureEntered").boolean(a.ExposureEntered);
    w.key("SensorPresent").beginInlineArray().boolean(a.SensorPresent[0]).boolean(a.SensorPresent[1]).endArray();
    w.key("A8Values"), numbers(w, a.A8Values);
    w.key("Vdv8hValues"), numbers(w, a.Vdv8hValues);
    w.key("VectorSums"), numbers(w, a.VectorSums);
    w.key("EvalValues"), numbers(w, a.EvalValues);
    w.key("VdvExpValues"), numbers(w, a.VdvExpValues);
    w.key("DominantAxis"), numbers(w, a.DominantAxis);
    w.key("VdvMode").boolean(a.VdvMode);
    w.key("ActionValues"), numbers(w, a.ActionValues);
    w.key("LimitValues"), numbers(w, a.LimitValues);
    w.key("VdvActionValues"), numbers(w, a.VdvActionValues);
    w.key("VdvLimitValues"), numbers(w, a.VdvLimitValues);
    w.key("NormIndex").integer(a.NormIndex);
    w.key("NormName").string(a.NormName);
    w.key("ActionKept").beginInlineArray().boolean(a.ActionKept[0]).boolean(a.ActionKept[1]).endArray();
    w.key("LimitKept").beginInlineArray().boolean(a.LimitKept[0]).boolean(a.LimitKept[1]).endArray();
    w.key("TimeToAction"), numbers(w, a.TimeToAction);
    w.key("TimeToLimit"), numbers(w, a.TimeToLimit);
    w.key("PairValid").beginInlineArray();
    for (const bool b : a.PairValid)
        w.boolean(b);
    w.endArray();
    w.key("Reduction"), numbers(w, a.Reduction);
    w.endObject();
}

// Loads the files as the program loads them (a single file with its
// continuation files, several as a list of chains of one folder, each with
// its mask file), then weights the block with the first file's standard and
// the weightings of its channels. The texts of the error boxes go to err.
// Result errOk or the loader's code; a single file that does not exist gives
// errFileMissing, which the loader itself reports as an empty block.
int loadBlock(const std::vector<std::string>& files, TMultiFileDataStru& block, std::ostream& err)
{
    TFakeMainServices mainServices;
    TDataCoreLoadServices services(langTable(), &mainServices);
    TLoadData loader(services);
    std::string msg;
    std::string failedFile;
    int r = files.size() == 1 ? loader.LoadFileChain(files[0], block, &failedFile)
                              : loader.LoadFileList(files, block, msg);
    for (const auto& m : mainServices.messages)
        err << "evaluate: " << m.text << "\n";
    if (!msg.empty())
        err << "evaluate: " << msg << "\n";
    if (r == errOk && block.FileCount == 0) {
        failedFile = files[0];
        r = errFileMissing;
    }
    if (r != errOk) {
        if (!failedFile.empty())
            err << "evaluate: " << failedFile << ": failed with " << r << "\n";
        return r;
    }
    // Summary channels take part in the exposure as a channel record does
    // by default (Used true).
    TKel710Codes::InitChanInfos(block.SumChanInfo);
    useActiveChannels(block);
    block.CurrentFile = 0;
    return errOk;
}

// What the program's measurement information dialog writes into the block
// when it is confirmed as it comes up: the definition it preselects (the one
// matching the meter's settings, else the first of the class), the block's
// exposure minutes or the measured duration. --definition ID and --exposure
// MINUTES stand for the user's changes in the dialog. Result errOk,
// errNormUnavailable (no definition of that identifier, or none for the
// measurement kind) or errNormMismatch (a definition of another class).
int applyInfoDialogDefaults(TMultiFileDataStru& block, const std::string& fileName, const std::string& definition,
                            double minutes, std::ostream& err)
{
    TFakeMainServices mainServices;
    TDataCoreLoadServices services(langTable(), &mainServices);
    const TConfWeightForm weights(langTable(), &mainServices);
    const TEditFileListForm form(services, weights, langTable(), &mainServices);
    const TMeasInfoView view = MakeMeasInfoSettings(weights, nullptr, block, [&](double& seconds) {
        return form.GetBlockExposure(fileName, seconds);
    });
    TMeasInfoChoice choice = MeasInfoDefaultChoice(view);
    if (!definition.empty()) {
        const int index = definitionIndex(definition, weights, err);
        if (index < 0)
            return errNormUnavailable;
        const auto at = std::find(view.NormIndexes.begin(), view.NormIndexes.end(), index);
        if (at == view.NormIndexes.end()) {
            err << "evaluate: the weighting definition " << definition << " does not fit the measurement kind\n";
            return errNormMismatch;
        }
        choice.Entry = static_cast<int>(at - view.NormIndexes.begin());
    }
    const TMeasInfoTargets none;
    if (ApplyMeasInfoChoice(MeasInfoEvaluate, view, choice, weights, block, none) != MeasInfoEvaluate) {
        err << "evaluate: no weighting definition for the measurement kind\n";
        return errNormUnavailable;
    }
    if (minutes > 0.0) {
        // Typed into the dialog: the block's own minutes give way.
        block.MinutesEntered = false;
        block.A8.ExposureEntered = true;
        block.ExposureTime = minutes * 60.0;
    }
    return errOk;
}

enum class TRunMode { Evaluate, ConvertOnly, IoOnly };

// The input/output of CalcChannel for a converted channel without its
// arithmetic: the converted signal read back block by block and appended to
// three cache files of its length (the evaluation's weighted signal and its
// two running r.m.s.), then the four spectrum files. The values written are
// not results; the private cache folder is removed when the command ends.
int copyLikeEvaluation(TRWBuf& rwBuf, const TMeasFileInfo& file, const TChanInfoStru& info)
{
    constexpr int32_t block = 131072;
    TBufFile in, weighted, rms, plainRms;
    int r = rwBuf.OpenBufFile(bkSignal, info.Direction, in, 0, nullptr, nullptr, file.BufferLength, 0);
    if (r == errOk)
        r = rwBuf.CreateBufFile(bkSignal, info.Direction, weighted, 0, nullptr, nullptr, file.BufferLength, 1);
    if (r == errOk)
        r = rwBuf.CreateBufFile(bkKennVal, info.Direction, rms, 0, nullptr, nullptr, file.BufferLength, 1);
    if (r == errOk)
        r = rwBuf.CreateBufFile(bkKennVal, info.Direction, plainRms, 0, nullptr, nullptr, file.BufferLength, 0);
    TDoubleArray values(block);
    for (int32_t done = 0; r == errOk && done < file.BufferLength;) {
        int32_t count = std::min(block, file.BufferLength - done);
        const int got = rwBuf.ReadBlock(values, done, in, count);
        if (got <= 0)
            return got < 0 ? got : errFileRead;
        for (TBufFile* out : {&weighted, &rms, &plainRms})
            if (r == errOk)
                r = rwBuf.AppendValues(values, got, *out);
        done += got;
    }
    for (TBufFile* out : {&weighted, &rms, &plainRms})
        if (r == errOk)
            r = out->Commit();
    const TDoubleArray spectrum(static_cast<std::size_t>(std::max(file.FFTLength, 0)), 0.0);
    for (const uint8_t kind : {bkAmplit, bkPDS})
        for (const uint8_t w : {uint8_t(0), uint8_t(1)})
            if (r == errOk)
                r = rwBuf.WriteBufFile(kind, info.Direction, 0, nullptr, nullptr, nullptr, spectrum,
                                       file.FFTLength, w);
    return r;
}

int evaluateBlock(TMultiFileDataStru& block, TRWBuf& rwBuf, TProgress& progress, TRunMode mode)
{
    if (mode == TRunMode::Evaluate) {
        // The program's evaluation road without its display.
        TFakeMainServices mainServices;
        // --a8 stands for the regulation chosen in the main window.
        mainServices.a8NormIndex = block.A8.NormIndex;
        return EvaluateBlockSteps(block, rwBuf, progress, &mainServices).Result;
    }
    CalcFileTimes(block);
    TNewBuf newBuf(rwBuf, &progress);
    TCalc calc(rwBuf, &progress);
    progress.StartProgress(block.FileCount, 6);
    int r = calc.LoadAllData(block, newBuf);
    if (r != errOk || mode == TRunMode::ConvertOnly)
        return r;
    for (int i = 0; i < block.FileCount; ++i) {
        TMeasFileInfo& file = block.Files[i];
        progress.NextFile(file.FileName);
        block.CurrentFile = i;
        std::vector<int> channels;
        std::vector<uint8_t> weightings;
        for (int c = 0; c < file.ChannelCount; ++c) {
            const TChanInfoStru& info = file.ChanInfo[c];
            if (!info.Active || !info.Used)
                continue;
            if (mode == TRunMode::IoOnly) {
                if (!file.IsLongTimeFile && !file.RawInFile &&
                    ((r = rwBuf.SetSource(block)) != errOk || (r = copyLikeEvaluation(rwBuf, file, info)) != errOk))
                    return r;
                continue;
            }
            if (file.IsLongTimeFile) {
                if ((r = calc.CalcStoredChannel(block, c)) != errOk)
                    return r;
                continue;
            }
            channels.push_back(c);
            weightings.push_back(block.AxisWeightings[TDataModul::AxisOfDirection(info.Direction)]);
        }
        if (!channels.empty() && (r = calc.CalcChannels(block, channels, weightings)) != errOk)
            return r;
    }
    block.CurrentFile = 0;
    if (mode == TRunMode::IoOnly)
        return errOk;
    if (!block.Files[0].IsLongTimeFile && (r = CalcMultiFileSpectrum(block, rwBuf)) != errOk)
        return r;
    return CalcMultiFileSummary(block);
}

} // namespace

constexpr const char* Usage = "usage: tremoda-cli evaluate FILE...|BLOCK.mfl [--a8 0..4] [--exposure MINUTES] "
                               "[--definition ID] [--convert-only|--io-only]\n";

int cmdEvaluate(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> files;
    int a8 = 2;
    double minutes = 0.0;
    TRunMode mode = TRunMode::Evaluate;
    std::string definition;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--a8" || a == "--exposure") && i + 1 < args.size()) {
            char* end = nullptr;
            const double v = std::strtod(args[++i].c_str(), &end);
            if (end == nullptr || *end != '\0' || !(v >= 0.0) || (a == "--a8" && (v > 4 || v != int(v)))) {
                err << "evaluate: bad value for " << a << "\n";
                return 2;
            }
            (a == "--a8" ? void(a8 = int(v)) : void(minutes = v));
        } else if (a == "--definition" && i + 1 < args.size()) {
            definition = args[++i];
        } else if (a == "--convert-only") {
            mode = TRunMode::ConvertOnly;
        } else if (a == "--io-only") {
            mode = TRunMode::IoOnly;
        } else if (a == "--json") {
        } else if (!a.empty() && a[0] == '-') {
            err << Usage;
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        err << Usage;
        return 2;
    }
    auto block = std::make_unique<TMultiFileDataStru>();
    int result = files.size() == 1 && isBlockFile(files[0]) ? loadBlockFile(files[0], *block, err)
                                                             : loadBlock(files, *block, err);
    if (result == errOk)
        result = applyInfoDialogDefaults(*block, files[0], definition, minutes, err);
    if (result == errOk) {
        block->A8.NormIndex = static_cast<uint8_t>(a8);
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path temp = fs::temp_directory_path(ec);
        // Cache folders of evaluations that were killed; a living one's is
        // locked and stays.
        removeDeadRunFolders(temp, CacheFolderPrefix);
        TRunFolderLock cacheFolder;
        if (ec || !cacheFolder.CreateUnique(temp, CacheFolderPrefix)) {
            result = errNoCacheFolder;
        } else {
            {
                TRWBuf rwBuf(cacheFolder.Path());
                TStreamProgress progress(err);
                result = evaluateBlock(*block, rwBuf, progress, mode);
            }
            fs::remove_all(cacheFolder.Path(), ec);
        }
    }
    JsonWriter w;
    w.beginObject();
    w.key("result").integer(result);
    w.key("files").beginArray();
    for (int i = 0; i < block->FileCount; ++i) {
        const TMeasFileInfo& f = block->Files[i];
        w.beginObject();
        w.key("FileName").string(f.FileName);
        // A file that ends before its header's count is evaluated as far as
        // it goes; both durations say by how much.
        w.key("Duration").number(f.Duration);
        w.key("Truncated").boolean(IsTruncated(f));
        w.key("AnnouncedDuration").number(IsTruncated(f) ? AnnouncedDuration(f) : f.Duration);
        w.key("ChanInfo");
        channelsJson(w, f.ChanInfo, f.ChannelCount, HoldsStoredKBF(f));
        w.endObject();
    }
    w.endArray();
    w.key("summary");
    channelsJson(w, block->SumChanInfo, block->FileCount > 0 ? block->Files[0].ChannelCount : 0,
                 block->FileCount > 0 && HoldsStoredKBF(block->Files[0]));
    w.key("A8");
    a8Json(w, block->A8);
    w.endObject();
    out << w.text();
    return result == errOk ? 0 : 1;
}

} // namespace kel::cli
