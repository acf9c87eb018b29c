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
#include "tddata/LanguModul.h"

#include <QPointer>

#include <functional>
#include <string>

namespace kel {

class TOpenDataDialog;
class TProgress;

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

    void Messdatenauswerten1Click();
    // 0 chosen and accepted (block loaded, SetName and Folder set), -1
    // cancelled (the caller's current data untouched).
    int SelectMeasData(TMultiFileDataStru& block, bool withInfoDialog);
    void ResetDisplay();
    // Evaluates the data module's current block and shows the chart; a
    // non-zero code is reported in the error box (text 102) and returned.
    int EvaluateAndShow();
    // The evaluation with the diagram, menus and progress around it.
    int RunEvaluation();
    void DatenblockladenItemClick();
    int OpenBlockFile(const std::string& fileName);
    int LoadAndShowRaw();

private:
    TProgress* progress() const;
    const TLangTable& texts_;
    std::string dialogFolder_; // where the open dialog of SelectMeasData starts
};

// The road of the running program (null outside a start-up).
extern TMainEvalRoad* MainEvalRoad;

} // namespace kel
