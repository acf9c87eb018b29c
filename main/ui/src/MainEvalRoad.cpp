#include "tdui/MainEvalRoad.h"

#include "support/ErrorCode.h"
#include "tddata/ConfigData.h"
#include "tddata/DataModul.h"
#include "tddata/RWBuf.h"
#include "tddata/RawSamples.h"
#include "tddata/Utility.h"
#include "tddiagram/DiaForm.h"
#include "tdeval/Calc.h"
#include "tdview/EvalNotices.h"
#include "tdview/EvalRoad.h"
#include "tdui/DiagramMenu.h"
#include "tdui/MainForm.h"
#include "tdui/CursGraphForm.h"
#include "tdui/StartUp.h"
#include "tdwidgets/DataDialogs.h"
#include "tdwidgets/FileDialog.h"
#include "tdwidgets/MdiChild.h"
#include "tdwidgets/MeasInfoDlg.h"
#include "tdwidgets/ProgressForm.h"

#include <QAction>
#include <QToolButton>
#include <QMenu>

#include <filesystem>
#include <utility>

namespace kel {

TMainEvalRoad* MainEvalRoad = nullptr;

namespace {
constexpr int kTextEvalError = 102;
constexpr int kTextSelectTitle = 103;
constexpr int kTextUnweighted = 106;
constexpr int kTextLoadError = 353;
constexpr int kAnswerEvaluate = 1;
constexpr int kAnswerCancel = 2;

// Diagram chart kinds shown after a run.
constexpr uint8_t kChartSignal = 0;
constexpr uint8_t kChartRms = 1;
constexpr uint8_t kChartInterval = 8;
constexpr TNormCode kNormKBF = 100;

TConfigData currentConfig()
{
    return kel::ConfigForm != nullptr ? kel::ConfigForm->ConfigData : TConfigData{};
}

void clearBlockPanels()
{
    if (kel::MainForm != nullptr) {
        kel::MainForm->ClearBlockPanel();
        kel::MainForm->SetStatusText("");
    }
}

// "folder/" and "name" of a chosen file; the folder keeps a trailing
// separator as the block's Folder expects.
void splitName(const std::string& fileName, std::string& folder, std::string& name)
{
    const std::filesystem::path p(fileName);
    name = p.filename().string();
    folder = p.parent_path().string();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
}
} // namespace

TMainEvalRoad::TMainEvalRoad(const TLangTable& texts) : texts_(texts)
{
    OpenDataDialog = [this](const std::string& folder, const std::string& proposed, std::string& chosen) {
        return RunOpenDataDialog(folder, proposed, chosen);
    };
    InfoDialog = [](const std::string& fileName, TMultiFileDataStru& block) {
        return kel::MeasInfoDlg != nullptr ? kel::MeasInfoDlg->Execute(fileName, block) : kAnswerEvaluate;
    };
}

bool TMainEvalRoad::RunOpenDataDialog(const std::string& folder, const std::string& proposed, std::string& chosen)
{
    if (DataDialog.isNull())
        return false;
    TOpenDataDialog& dialog = *DataDialog;
    dialog.setWindowTitle(QString::fromStdString(texts_.text(kTextSelectTitle)));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setSizeGripEnabled(true);
    dialog.setDefaultSuffix(QStringLiteral("hhd"));
    if (kel::Utility != nullptr)
        dialog.SetFilter(kel::Utility->GetFileFilter(2));
    dialog.setDirectory(QString::fromStdString(folder));
    // An empty name leaves the last run's name in the field, where it
    // would name a file of another folder.
    if (proposed.empty())
        dialog.ClearFileName();
    else
        dialog.selectFile(QString::fromStdString(proposed));
    if (!dialog.Execute())
        return false;
    chosen = dialog.FileName();
    return !chosen.empty();
}

TProgress* TMainEvalRoad::progress() const
{
    return Progress != nullptr ? Progress : static_cast<TProgress*>(kel::ProgressForm);
}

void TMainEvalRoad::Messdatenauswerten1Click()
{
    if (kel::DataModul == nullptr)
        return;
    auto block = std::make_unique<TMultiFileDataStru>();
    TDataModul::InitMultiFileData(*block);
    if (SelectMeasData(*block, true) != 0)
        return;
    if (ClearProject)
        ClearProject();
    kel::DataModul->TakeOverDataBlock(*block);
    ResetDisplay();
    EmptyCacheFirst = true;
    EvaluateAndShow();
}

int TMainEvalRoad::SelectMeasData(TMultiFileDataStru& block, bool withInfoDialog)
{
    std::string proposed;
    if (kel::DataModul != nullptr) {
        if (kel::DataModul->CurData.FileCount > 0) {
            dialogFolder_ = kel::DataModul->CurData.Folder;
            proposed = kel::DataModul->CurData.SetName;
        } else {
            kel::DataModul->GetMeasDataPath(dialogFolder_);
        }
    }
    std::string chosen;
    for (;;) {
        if (!OpenDataDialog || !OpenDataDialog(dialogFolder_, proposed, chosen))
            return -1;
        if (!Loader || Loader(chosen, block) != 0 || block.FileCount == 0) {
            // The loader has shown why. The dialog opens again in the folder
            // the user was in, with nothing chosen: choosing the same file
            // again would only bring its box back.
            std::string name;
            splitName(chosen, dialogFolder_, name);
            proposed.clear();
            continue;
        }
        const int answer = withInfoDialog && InfoDialog ? InfoDialog(chosen, block) : kAnswerEvaluate;
        if (answer == kAnswerCancel)
            return -1;
        std::string name;
        splitName(chosen, dialogFolder_, name);
        proposed = name;
        if (answer == kAnswerEvaluate)
            break;
    }
    std::string folder, name;
    splitName(chosen, folder, name);
    block.SetName = name;
    block.Folder = folder;
    return 0;
}

void TMainEvalRoad::ResetDisplay()
{
    if (kel::DiaForm != nullptr)
        kel::DiaForm->ResetDiagram();
    clearBlockPanels();
}

void TMainEvalRoad::ShowNothingEvaluated()
{
    // Whatever came before (another file's evaluation, a block's raw
    // signals) no longer belongs to the current block. The block stays
    // chosen for the next run.
    WithdrawResults();
    if (kel::DiaForm != nullptr)
        HideMdiChild(*kel::DiaForm);
    clearBlockPanels();
}

void TMainEvalRoad::WithdrawResults()
{
    // No diagram, no result table, no cursor graph, no summary; zooming
    // stays off until a run completes.
    if (kel::DataModul != nullptr)
        kel::DataModul->CurData.SumValid = false;
    HideResultTables();
    if (kel::DiaForm != nullptr) {
        kel::DiaForm->ResetDiagram();
        kel::DiaForm->SetZoomAllowed(false);
        kel::DiaForm->ToolButtons[tbKennVal]->setEnabled(false);
    }
    if (kel::CursGraphForm != nullptr && kel::CursGraphForm->Diagram != nullptr)
        kel::CursGraphForm->Diagram->ResetDiagram();
    if (kel::MainForm != nullptr) {
        kel::MainForm->DisableEvaluationMenus();
        if (QAction* table = kel::MainForm->Item("AcShowListKennVal"))
            table->setEnabled(false);
    }
}

int TMainEvalRoad::EvaluateAndShow()
{
    if (kel::DataModul == nullptr)
        return errGeneral;
    const int code = RunEvaluation();
    if (code != 0) {
        if (kel::MainForm != nullptr)
            kel::MainForm->ClearBlockPanel();
        if (kel::Utility != nullptr && kel::RWBuf != nullptr) {
            const TCacheStepBox box = CacheStepBox(code, failedFile_, *kel::RWBuf, texts_);
            kel::Utility->ShowErrorMsg(texts_.text(kTextEvalError), box.Code, box.Detail);
        }
        if (kel::MainForm != nullptr)
            kel::MainForm->SetStatusText("");
        return code;
    }
    const TMultiFileDataStru& block = kel::DataModul->CurData;
    const bool level = kel::DataModul->IsLevelData();
    if (kel::DiaForm != nullptr) {
        const int shown = level ? kel::DiaForm->ShowChart(kChartInterval, true, currentConfig(), false)
                                : kel::DiaForm->ShowChart(kChartRms, true, currentConfig(), block.NormCode == kNormKBF);
        if (shown == 0)
            ShowDiagramInFront();
    }
    if (kel::MainForm != nullptr) {
        kel::MainForm->ShowBlockPanel(block);
        kel::MainForm->SetStatusText(block.WeightConfName);
        // "Auswertung" stays on for level data as well: its items follow the
        // diagram's buttons (TMenuRules::DiagramCommand), so it offers the
        // characteristic values as the bar does and no chart a level file
        // lacks.
    }
    return 0;
}

int TMainEvalRoad::RunEvaluation()
{
    failedFile_.clear();
    const bool emptyCache = std::exchange(EmptyCacheFirst, false);
    TProgress* prog = progress();
    if (kel::DataModul == nullptr || kel::RWBuf == nullptr || kel::DiaForm == nullptr || prog == nullptr)
        return errGeneral;
    // From here on nothing of an earlier evaluation is offered: this run
    // either completes or leaves nothing evaluated.
    WithdrawResults();
    const TEvalRoadResult r = RunEvaluationSteps(*kel::DataModul, *kel::RWBuf, *prog, *kel::DiaForm, kel::MainForm,
                                                     kel::ProgLog, emptyCache);
    failedFile_ = r.FailedFile;
    if (!r.Completed) {
        ShowNothingEvaluated();
        return r.Result;
    }
    QAction* table = kel::MainForm != nullptr ? kel::MainForm->Item("AcShowListKennVal") : nullptr;
    if (table != nullptr)
        table->setEnabled(r.SummaryCode == 0);
    if (kel::MainForm != nullptr)
        kel::MainForm->EnableEvaluationMenus();
    kel::DiaForm->SetZoomAllowed(true);
    return r.Result;
}

void TMainEvalRoad::DatenblockladenItemClick()
{
    if (kel::DataModul == nullptr || kel::SelDataFileForm == nullptr)
        return;
    std::string name;
    kel::DataModul->GetMeasFileName(name);
    if (name.empty())
        kel::DataModul->GetMeasDataPath(name);
    if (!kel::SelDataFileForm->SelectMeasFile(name, true))
        return;
    OpenBlockFile(name);
    if (ClearProject)
        ClearProject();
}

int TMainEvalRoad::OpenBlockFile(const std::string& fileName)
{
    if (kel::DataModul == nullptr || !Loader)
        return errGeneral;
    auto block = std::make_unique<TMultiFileDataStru>();
    TDataModul::InitMultiFileData(*block);
    int code = Loader(fileName, *block);
    // The loader answers a file that vanished with an empty block.
    if (code == 0 && block->FileCount == 0)
        code = errFileMissing;
    // The loader names the file and the reason itself; what fails after it
    // (a vanished file, its samples, the drawing) is told here.
    const bool loaded = code == 0;
    if (code == 0) {
        kel::DataModul->TakeOverDataBlock(*block);
        code = LoadAndShowRaw();
    }
    if (code != 0) {
        ShowNothingEvaluated();
        if (loaded && kel::Utility != nullptr) {
            // Drawing the raw signals writes the caches: a full cache disk
            // is told as on the evaluation road.
            const TCacheStepBox box = kel::RWBuf != nullptr ? CacheStepBox(code, fileName, *kel::RWBuf, texts_)
                                                            : TCacheStepBox{code, fileName};
            kel::Utility->ShowErrorMsg(texts_.text(kTextLoadError), box.Code, box.Detail);
        }
    } else if (kel::MainForm != nullptr) {
        kel::MainForm->ShowBlockPanel(kel::DataModul->CurData);
        kel::MainForm->SetStatusText(texts_.text(kTextUnweighted));
    }
    return code;
}

int LoadAllBlockData(TRWBuf& rwBuf, TMultiFileDataStru& block)
{
    TNewBuf newBuf(rwBuf, nullptr);
    TCalc calc(rwBuf, nullptr);
    return calc.LoadAllData(block, newBuf);
}

std::function<int(TMultiFileDataStru&)> CacheLoader(TRWBuf& rwBuf)
{
    return [&rwBuf](TMultiFileDataStru& s) { return LoadAllBlockData(rwBuf, s); };
}

int TMainEvalRoad::LoadAndShowRaw()
{
    if (kel::DataModul == nullptr || kel::RWBuf == nullptr || kel::DiaForm == nullptr)
        return errGeneral;
    TRWBuf& rwBuf = *kel::RWBuf;
    // The loader leaves the files' places on the block's time axis unset;
    // without them the view would hold no sample.
    TDataModul::CalcFileTimes(kel::DataModul->CurData);
    // A file shorter than its header says is told once the display shows
    // this block (or nothing): in front of the curves of the block before,
    // the notice would read as if it were about them.
    const auto reportTruncated = [] {
        ReportTruncatedFiles(*kel::DataModul, kel::DataModul->CurData, kel::MainForm, kel::ProgLog,
                             TTruncatedUse::Shown);
    };
    const int code = kel::DataModul->LoadAndDraw(kel::DataModul->CurData, *kel::DiaForm, rwBuf, CacheLoader(rwBuf));
    if (code != 0) {
        ShowNothingEvaluated();
        reportTruncated();
        return code;
    }
    // The tables hold values of the block this one replaces.
    HideResultTables();
    kel::DiaForm->ToolButtons[tbKennVal]->setEnabled(false);
    if (kel::MainForm != nullptr)
        if (QAction* table = kel::MainForm->Item("AcShowListKennVal"))
            table->setEnabled(false);
    if (kel::DiaForm->ShowChart(kChartSignal, false, currentConfig(), false) == 0)
        ShowDiagramInFront();
    if (kel::MainForm != nullptr) {
        kel::MainForm->ShowBlockPanel(kel::DataModul->CurData);
        kel::MainForm->SetStatusText(texts_.text(kTextUnweighted));
    }
    reportTruncated();
    return 0;
}

} // namespace kel
