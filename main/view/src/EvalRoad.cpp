#include "tdview/EvalRoad.h"

#include "instrument/CodeTables.h"
#include "instrument/KennValRows.h"
#include "support/ErrorCode.h"
#include "tddata/DataModul.h"
#include "tddata/DiaTarget.h"
#include "tddata/MainServices.h"
#include "tddata/Progress.h"
#include "tddata/RWBuf.h"
#include "tddata/RawSamples.h"
#include "tdeval/BlockSummary.h"
#include "tdeval/Calc.h"
#include "tdview/EvalNotices.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

namespace kel {

namespace {
constexpr int kChannelRows = 6; // evaluated channel rows; row 6 is the noise channel
// Trace groups per channel (signal, weighted signal, running r.m.s., two
// spectra; or a level block's five stored kinds); the noise trace follows.
constexpr int kTraceGroups = 5;
constexpr uint8_t kUnitVelocity = 3;
constexpr uint8_t kUnitNone = 4;
} // namespace

void MarkUsedChannels(TMultiFileDataStru& block)
{
    const int files = std::clamp(block.FileCount, 0, TMultiFileDataStru::FileCapacity);
    // The files of a block carry the same channels.
    const uint8_t quantity = files > 0 ? KennValEvaluatedQuantity(block.NormCode, block.Files[0])
                                       : TKel710Codes::StandardQuantity(block.NormCode);
    std::array<bool, 7> directionUsed;
    directionUsed.fill(true);
    for (int i = 0; i < files; ++i) {
        TMeasFileInfo& file = block.Files[i];
        if (!file.Valid)
            continue;
        const int channels = std::clamp<int>(file.ChannelCount, 0, static_cast<int>(file.ChanInfo.size()));
        for (int c = 0; c < channels; ++c) {
            TChanInfoStru& info = file.ChanInfo[c];
            if (file.RawInFile || quantity == 0)
                info.Used = true;
            else if (info.UnitKind == kUnitVelocity)
                info.Used = quantity == 2;
            else if (info.UnitKind == kUnitNone)
                info.Used = false;
            else
                info.Used = quantity == 1;
            if (!info.Used && info.Direction < 6)
                directionUsed[info.Direction] = false;
        }
    }
    if (files == 0)
        return;
    const TMeasFileInfo& first = block.Files[0];
    const int rows = std::min<int>(static_cast<int>(block.SumChanInfo.size()), 7);
    for (int r = 0; r < rows && r < static_cast<int>(first.ChanInfo.size()); ++r) {
        const uint8_t d = first.ChanInfo[r].Direction;
        if (d < 6)
            block.SumChanInfo[r].Used = directionUsed[d];
    }
}

void SpectrumRangeOf(TMeasKind kind, double& f0, double& f1)
{
    f0 = 0.1;
    const int k = kind & 127;
    f1 = (k == 1 || k == 4 || k == 5) ? 300.0 : 1000.0;
}

double DisplayEndTime(const TMultiFileDataStru& block)
{
    const int files = std::clamp(block.FileCount, 0, TMultiFileDataStru::FileCapacity);
    for (int i = files - 1; i >= 0; --i)
        if (block.Files[i].Valid)
            return block.Files[i].EndSec;
    return 0.0;
}

namespace {

// What the progress window says while the cache of the run before is
// emptied, and the steps its bar counts for it.
constexpr int kTextEmptyingCache = 3110;
constexpr int kCacheStageSteps = 100;

// Converts (when needed) and evaluates file i of block; errOk or the first
// negative code.
int evaluateFile(TMultiFileDataStru& block, int i, TRWBuf& rwBuf, TNewBuf& newBuf, TCalc& calc,
                 TProgress& progress, TMainServices* mainServices)
{
    TMeasFileInfo& file = block.Files[i];
    int r = errOk;
    if (file.RawInFile) {
        // A Hand-Arm HiDyn record is evaluated as its merged channels.
        MergeHiDynRecord(file);
        progress.SetCalcMax(0, file.ChannelCount);
    } else if ((r = newBuf.Convert(block, i)) < 0) {
        return r;
    }
    block.CurrentFile = i;
    if ((r = rwBuf.SetSource(block)) < 0)
        return r;
    std::vector<int> channels;
    std::vector<uint8_t> weightings;
    const int count = std::clamp<int>(file.ChannelCount, 0, kChannelRows);
    for (int c = 0; c < count; ++c) {
        const TChanInfoStru& info = file.ChanInfo[c];
        if (!info.Active)
            continue; // no samples recorded for it
        if (file.IsLongTimeFile) {
            if ((r = calc.CalcStoredChannel(block, c)) < 0)
                return r;
            continue;
        }
        channels.push_back(c);
        weightings.push_back(info.Direction == 6 ? uint8_t(0)
                                                 : block.AxisWeightings[TDataModul::AxisOfDirection(info.Direction)]);
    }
    if ((r = CheckWeightingResponses(block, i, weightings.data(), static_cast<int>(weightings.size()),
                                     mainServices)) < 0 ||
        (!channels.empty() && (r = calc.CalcChannels(block, channels, weightings)) < 0))
        return r;
    return errOk;
}

} // namespace

int EmptyCacheUnderProgress(TRWBuf& rwBuf, TProgress& progress)
{
    // A long recording leaves gigabytes in the cache folder, which take
    // seconds to delete: they go on a thread of their own while the window
    // says so and its bar follows the bytes gone, and a cancel stops after
    // the file being deleted.
    progress.BeginStage(kTextEmptyingCache, kCacheStageSteps);
    // The window shows the stage before the first file goes.
    if (progress.Poll())
        return errUserAbort;
    const std::uint64_t total = std::max<std::uint64_t>(1, rwBuf.WorkDirBytes());
    std::atomic<bool> stop{false}, done{false};
    std::atomic<std::uint64_t> gone{0};
    const auto empty = [&] {
        rwBuf.ClearWorkDir(false, &stop, &gone);
        done.store(true);
    };
    std::thread worker;
    try {
        worker = std::thread(empty);
    } catch (const std::system_error&) {
        empty();   // no thread to be had: here and now
    }
    // The bar's share of the bytes gone; it stops a step short of full, as
    // the calculation bar does until the evaluation is done.
    const auto share = [&] {
        return static_cast<int>(std::min<std::uint64_t>(kCacheStageSteps - 1, gone.load() * kCacheStageSteps / total));
    };
    bool cancelled = false;
    do {
        if (!cancelled && progress.StageAt(share()))
            cancelled = true, stop.store(true);
        if (!done.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (!done.load());
    if (worker.joinable())
        worker.join();
    if (cancelled || progress.StageAt(share()))
        return errUserAbort;
    progress.EndStage();
    return errOk;
}

TEvalRoadResult EvaluateBlockSteps(TMultiFileDataStru& block, TRWBuf& rwBuf, TProgress& progress,
                                   TMainServices* mainServices, bool emptyCache)
{
    TEvalRoadResult out;
    TDataModul::CalcFileTimes(block);
    TDataModul::DistributeExposure(block);
    MarkUsedChannels(block);

    const int files = std::clamp(block.FileCount, 0, TMultiFileDataStru::FileCapacity);
    progress.StartProgress(files, files > 0 ? block.Files[0].ChannelCount : 0);
    if (emptyCache && (out.Result = EmptyCacheUnderProgress(rwBuf, progress)) != errOk)
        return out;   // cancelled: the window has hidden itself
    TNewBuf newBuf(rwBuf, &progress);
    TCalc calc(rwBuf, &progress);
    for (int i = 0; i < files; ++i) {
        progress.NextFile(block.Files[i].FileName);
        if (!block.Files[i].Valid)
            continue;
        const int r = evaluateFile(block, i, rwBuf, newBuf, calc, progress, mainServices);
        if (r < 0 && r != errUserAbort)
            out.FailedFile = block.Folder + block.Files[i].FileName;
        if (r < 0) {
            progress.HideProgress();
            out.Result = r;
            return out;
        }
    }
    CalcMultiFileSpectrum(block, rwBuf);
    // The exposure follows the regulation chosen in the main window; without
    // one (headless runs) the block keeps the regulation it was given.
    if (mainServices != nullptr)
        block.A8.NormIndex = static_cast<uint8_t>(mainServices->A8NormIndex());
    out.SummaryCode = CalcMultiFileSummary(block);
    out.SummaryDone = true;
    out.Result = out.SummaryCode;
    return out;
}

TEvalRoadResult RunEvaluationSteps(TDataModul& data, TRWBuf& rwBuf, TProgress& progress, TDiaTarget& diagram,
                                   TMainServices* mainServices, TProgLog* progLog, bool emptyCache)
{
    TMultiFileDataStru& block = data.CurData;
    ReportTruncatedFiles(data, block, mainServices, progLog);
    TEvalRoadResult out = EvaluateBlockSteps(block, rwBuf, progress, mainServices, emptyCache);
    if (!out.SummaryDone)
        return out;

    const int files = std::clamp(block.FileCount, 0, TMultiFileDataStru::FileCapacity);
    const double t0 = 0.0;
    const double t1 = DisplayEndTime(block);
    double f0 = 0.0, f1 = 0.0;
    SpectrumRangeOf(files > 0 ? block.Files[std::clamp(block.CurrentFile, 0, files - 1)].MeasKind : TMeasKind(0), f0, f1);
    const TNormCode norm = block.NormCode;
    const bool level = files > 0 && block.Files[0].IsLongTimeFile;
    const int channels = files > 0 ? std::clamp<int>(block.Files[0].ChannelCount, 0, kChannelRows) : 0;
    // The traces are the last stage, with a bar of their own: one step per
    // group and one for the noise trace, so that the bar is full only when
    // the diagram can be shown. The file bar takes its last step here.
    progress.NextFile(block.SetName);
    progress.SetCalcMax(kTraceGroups * channels, 0);
    // A cancel after a group of traces ends the road, and so does one seen
    // while a group reads its caches; the window has hidden itself then.
    bool cancelSeen = false;
    data.TraceCancel = [&] { return cancelSeen || (cancelSeen = progress.Poll()); };
    struct TTraceCancelOff {
        TDataModul& data;
        ~TTraceCancelOff() { data.TraceCancel = nullptr; }
    } traceCancelOff{data};
    const auto cancelled = [&] { return cancelSeen || progress.StepCalc(); };
    const auto groupStart = [&](int channel, int step) {
        if (mainServices != nullptr)
            mainServices->ShowDiagnosticStep(channel, step);
    };
    for (int c = 0; c < channels; ++c) {
        if (level) {
            for (int k = bkLevelValue1; k <= bkLevelValue5; ++k) {
                groupStart(c, 15 + (k - bkLevelValue1));
                data.FillChannelTrace(diagram, rwBuf, c, t0, t1, static_cast<TBufKind>(k), true, true, norm);
                if (cancelled()) {
                    out.Result = errUserAbort;
                    return out;
                }
            }
            continue;
        }
        const std::array<std::function<void()>, 5> groups = {
            [&] { data.FillChannelTrace(diagram, rwBuf, c, t0, t1, bkSignal, false, true, norm); },
            [&] { data.FillChannelTrace(diagram, rwBuf, c, t0, t1, bkSignal, true, true, norm); },
            [&] {
                data.FillChannelTrace(diagram, rwBuf, c, t0, t1, bkKennVal, false, true, norm);
                data.FillChannelTrace(diagram, rwBuf, c, t0, t1, bkKennVal, true, true, norm);
            },
            [&] {
                data.FillSpectrumTrace(diagram, rwBuf, c, f0, f1, bkAmplit, false, false);
                data.FillSpectrumTrace(diagram, rwBuf, c, f0, f1, bkAmplit, true, false);
            },
            [&] {
                data.FillSpectrumTrace(diagram, rwBuf, c, f0, f1, bkPDS, false, false);
                data.FillSpectrumTrace(diagram, rwBuf, c, f0, f1, bkPDS, true, false);
            },
        };
        for (std::size_t g = 0; g < groups.size(); ++g) {
            groupStart(c, 15 + static_cast<int>(g));
            groups[g]();
            if (cancelled()) {
                out.Result = errUserAbort;
                return out;
            }
        }
    }
    data.FillChannelTrace(diagram, rwBuf, kChannelRows, t0, t1, bkNoise, false, false, norm);
    if (cancelled()) {
        out.Result = errUserAbort;
        return out;
    }
    progress.HideProgress();
    out.Result = out.SummaryCode;
    out.Completed = true;
    return out;
}

int RecalcExposure(TDataModul& data, int normIndex)
{
    TMultiFileDataStru& block = data.CurData;
    if (block.FilesSummed < 1 || !block.SumValid)
        return errGeneral;
    data.SetCurrentFile(0);
    block.A8.NormIndex = static_cast<uint8_t>(std::clamp(normIndex, 0, 4));
    return CalcExposure(block);
}

} // namespace kel
