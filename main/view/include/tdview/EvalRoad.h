#pragma once
// The widget-free part of the main window's evaluation of the current data
// block: which channels take part, the order of loading, evaluating and
// summing the files, and the display traces filled afterwards. The window
// (TMainForm) wraps it with its diagram, menus and boxes.
//
// Everything runs on the caller's thread; cancel is seen only in the
// progress interface's StepCalc (the evaluation's own steps and one check
// after every group of display traces).

#include "instrument/Records.h"

#include <functional>
#include <string>

namespace kel {

class TDataModul;
class TDiaTarget;
class TMainServices;
class TProgLog;
class TProgress;
class TRWBuf;

// Decides TChanInfoStru::Used of every channel of the valid files from the
// quantity the block's standard evaluates (KennValEvaluatedQuantity of its
// first file: 1 acceleration, 2 velocity, 0 not in the table = every
// channel; ISO 6954 (v) takes its channels' quantity): velocity sensors (unit
// kind 3) only for a velocity standard, unit kind 4 never, any other only
// for an acceleration standard; files read directly use every channel. A
// direction (code below 6) with an unused channel in any valid file clears
// the Used flag of the summary row whose file-0 channel has that direction;
// the other summary rows keep theirs.
void MarkUsedChannels(TMultiFileDataStru& block);

// Frequency range of the spectrum display in Hz: 0.1 .. 300 for whole-body
// and building kinds (measurement kind & 127 of 1, 4 or 5), else 0.1 .. 1000.
void SpectrumRangeOf(TMeasKind kind, double& f0, double& f1);

// End of the display's time axis in s: EndSec of the last valid file, 0 when
// no file is valid.
double DisplayEndTime(const TMultiFileDataStru& block);

// What the evaluation of a block ended with.
struct TEvalRoadResult {
    // 0; the first negative code of converting or evaluating a file or
    // channel (errUserAbort -8 after a cancel); else the summary's code.
    int Result = 0;
    // The summary ran (the result table may then be offered when
    // SummaryCode is 0).
    bool SummaryDone = false;
    int SummaryCode = -1;
    // Every step ran (Result is then the summary's code).
    bool Completed = false;
    // The file (folder and name) whose conversion or evaluation failed;
    // empty when the failure belongs to no single file or was a cancel.
    std::string FailedFile;
};

// The evaluation of the data module's current block (data.CurData) into
// the caches of rwBuf, then its display traces into diagram:
//  1. file times, exposure distribution and the channels' Used flags;
//  2. progress over the files (file 0's channel count per step bar); each
//     file named in turn, an invalid file skipped after that; a converted
//     file converted into cache files and its active channels 0..5
//     evaluated at once (TCalc::CalcChannels, axis weighting of each
//     channel's direction), a file read directly likewise one channel
//     after the other (a weighting of its axes without a magnitude
//     response ends the road with -10 after a box that says so,
//     CheckWeightingResponses), a long-term level file's channels from
//     their stored values;
//  3. the block's mean spectra and summary;
//  4. per channel of file 0 five groups of traces (signal unweighted,
//     weighted; running r.m.s.; amplitude and density spectra; or for a
//     level block its five stored kinds, weighted), then the noise trace,
//     each group followed by a cancel check. Before each group
//     mainServices (may be null) shows the channel and the step 15..19.
// The caller has cleared the diagram's traces. Fill results are not
// looked at. The progress window is hidden at every end. The current file
// index is left where the trace fillers leave it.
// Steps 1 to 3 of RunEvaluationSteps on block (times, exposure, Used flags;
// every valid file converted and evaluated; mean spectra and summary): the
// evaluation without its display, which the headless evaluate command runs
// too. Completed stays false; the progress window is hidden after a
// failure, not after success.
// With emptyCache the cache folder is emptied first, under the progress
// window (EmptyCacheUnderProgress); a cancel there ends the run with -8.
TEvalRoadResult EvaluateBlockSteps(TMultiFileDataStru& block, TRWBuf& rwBuf, TProgress& progress,
                                   TMainServices* mainServices, bool emptyCache = false);

// Empties the cache folder (TRWBuf::ClearWorkDir, folder kept) on a thread
// of its own while this thread polls the progress window, at least once:
// errUserAbort when a cancel was seen (the deleting stops after the file in
// hand), else 0.
int EmptyCacheUnderProgress(TRWBuf& rwBuf, TProgress& progress);

// A block with valid files cut short (their data end before their headers'
// count) first has them reported (ReportTruncatedFiles: a warning box
// through mainServices, a line each in progLog when given) and is then
// evaluated as far as the files go.
// The trace stage has the calculation bar to itself (NextFile with the
// block's name, one step per group and the noise trace), and the window is
// polled while a group reads its caches (TDataModul::TraceCancel): a cancel
// there ends the road as one after the group does.
TEvalRoadResult RunEvaluationSteps(TDataModul& data, TRWBuf& rwBuf, TProgress& progress, TDiaTarget& diagram,
                                   TMainServices* mainServices, TProgLog* progLog = nullptr,
                                   bool emptyCache = false);

// After the user chose another A(8) regulation (0..4): the exposure of the
// current block's summary and files again (CalcExposure), file 0 the
// current file. errGeneral, with nothing changed, when the block has no
// valid summary.
int RecalcExposure(TDataModul& data, int normIndex);

} // namespace kel
