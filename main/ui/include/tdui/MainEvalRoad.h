#pragma once
// The main window's road from choosing measurement data to the evaluated
// diagram: "Messdaten auswerten ..." (choose, inspect in the measurement
// information dialog, evaluate, show) and "Datenblock laden" (open a data
// block and show its raw signals unevaluated).
//
// Works on the program's global objects of the start-up (DataModul, RWBuf,
// DiaForm, ProgressForm, MeasInfoDlg, SelDataFileForm, Utility, ConfigForm,
// MainForm), looked up at each call; every step tolerates a missing one.
// The decisions (channels used, order of the evaluation, display ranges)
// are tdview/EvalRoad.h; this class adds the windows around them.
//
// Result codes: 0, -1 (cancelled choice), the loader's, the evaluation's
// (-8 the user's cancel) and the summary's codes unchanged.

#include "instrument/Records.h"
#include "tddata/DataBlockFile.h"
#include "tddata/LanguModul.h"

#include <QPointer>

#include <functional>
#include <string>

namespace kel {

class TOpenDataDialog;
class TProgress;
class TRWBuf;

class TMainEvalRoad {
public:
    explicit TMainEvalRoad(const TLangTable& texts = langTable());

    // The file dialog of SelectMeasData: folder and proposed name in,
    // chosen name out; false when cancelled. Default: RunOpenDataDialog.
    std::function<bool(const std::string& folder, const std::string& proposed, std::string& chosen)> OpenDataDialog;
    // The measurement-file dialog with its preview, owned by the main window
    // (the start-up creates it); null: no dialog, the choice is cancelled.
    QPointer<TOpenDataDialog> DataDialog;
    // Runs DataDialog modally: title text 103, the evaluation's filter,
    // default extension "hhd", existing files only, in folder with proposed
    // (a bare name) preselected.
    bool RunOpenDataDialog(const std::string& folder, const std::string& proposed, std::string& chosen);
    // Loads a measurement file or data block (the file-list editor's
    // LoadMeasFileOrBlock, which shows its own messages); 0 on success.
    std::function<int(const std::string& fileName, TMultiFileDataStru& block)> Loader;
    // The information dialog: 1 evaluate, 4 back, 2 cancel. Default:
    // MeasInfoDlg->Execute.
    std::function<int(const std::string& fileName, TMultiFileDataStru& block)> InfoDialog;
    // Clears the current project and its status panel (the project code's);
    // may stay empty.
    std::function<void()> ClearProject;
    // The progress of the evaluation; null: the progress window.
    TProgress* Progress = nullptr;
    // The next evaluation empties the cache folder first, under its
    // progress window (the roads that start anew with a block set it).
    bool EmptyCacheFirst = false;

    void Messdatenauswerten1Click();
    // 0 chosen and accepted (block loaded, SetName and Folder set), -1
    // cancelled (the caller's current data untouched).
    int SelectMeasData(TMultiFileDataStru& block, bool withInfoDialog);
    void ResetDisplay();
    // The display after any road that did not complete (evaluation, block
    // load, project data): nothing evaluated shown, the diagram hidden and
    // empty, the result tables hidden and off, the evaluation menus off, the
    // block's status panels cleared.
    void ShowNothingEvaluated();
    // What an evaluation offers withdrawn, as a new one starts: summary,
    // result tables (window, "KW", menu item), charts, cursor graph and
    // evaluation menus; the diagram window stays where it is, empty.
    void WithdrawResults();
    // Evaluates the data module's current block and shows the chart; a
    // non-zero code is reported in the error box (text 102) and returned.
    int EvaluateAndShow();
    // The evaluation with the diagram, menus and progress around it.
    int RunEvaluation();
    void DatenblockladenItemClick();
    int OpenBlockFile(const std::string& fileName);

    // "Neuer Datenblock" (isNew) and "Datenblock bearbeiten ...": the data
    // block editor on a new block or the current one, the save dialog, the
    // block file written (".mfl", comment cut to 255 characters), the
    // measurement kind and folder settings taken from it, and the block
    // opened. The current block's file missing: a beep and -1. Results: the
    // editor's modal result when not accepted, the writer's or opener's code.
    int EditDataBlock(bool isNew);
    // The editor (default: EditFileListForm->Execute); its modal result.
    std::function<int(std::string& name, TDataBlockHeader& header, bool isNew, TMeasFileNameList& entries)>
        BlockEditor;
    // The save dialog of a block (default: SelDataFileForm's, no other
    // folder); name and comment in and out.
    std::function<bool(std::string& name, std::string& comment)> SaveBlockDialog;

    // "Messdaten bearbeiten ...": the mask editor on the current block; after
    // a confirmed change an evaluated block offers its re-evaluation, else
    // (or when declined) the diagram shows the unweighted signals with the
    // new masks. A block without files: a beep.
    void MessdatenbearbeitenItemClick();
    // The mask editor: 0 when confirmed and saved, changed when a mask
    // changed. Empty: the command does nothing but beep.
    std::function<int(TMultiFileDataStru& block, bool& changed)> MaskEditor;
    int LoadAndShowRaw();

private:
    TProgress* progress() const;
    const TLangTable& texts_;
    std::string dialogFolder_; // where the open dialog of SelectMeasData starts
    std::string failedFile_;   // the file the last RunEvaluation failed on ("" for none)
};

// Converts every file of a block into cache files (the engine's block
// load, for the data module's exports and drawing).
int LoadAllBlockData(TRWBuf& rwBuf, TMultiFileDataStru& block);

// The loader of a block's raw signals into the cache files of rwBuf, as
// LoadAndDraw wants it.
std::function<int(TMultiFileDataStru&)> CacheLoader(TRWBuf& rwBuf);

// The road of the running program (null outside a start-up).
extern TMainEvalRoad* MainEvalRoad;

} // namespace kel
