#include "tdui/StartUp.h"

#include "support/AtomicFile.h"

#include "tddata/ConfigData.h"
#include "tddata/DataModul.h"
#include "tdeval/WeightDefs.h"
#include "tddata/RWBuf.h"
#include "tddata/TdIniFile.h"
#include "tddata/Utility.h"
#include "tddata/DataBlockFile.h"
#include "tdwidgets/ConfigDiaForm.h"
#include "tddiagram/DiaPrint.h"
#include "tdwidgets/FileInfoForm.h"
#include "tdwidgets/MeasInfoDlg.h"
#include "tdui/KennValForm.h"
#include "tdui/MainForm.h"
#include "tddata/LoadData.h"
#include "tdeval/EditFileList.h"
#include "tdwidgets/DataDialogs.h"
#include "tdwidgets/DialogModul.h"
#include "tdwidgets/MdiChild.h"
#include "tdwidgets/QtTranslations.h"
#include "tdwidgets/ProgressForm.h"
#include "tdwidgets/WindowFit.h"
#include "tddiagram/DiaForm.h"
#include "tdui/MainEvalRoad.h"
#include "tdview/EvalRoad.h"
#include "tdwidgets/WeightForms.h"
#include "tdui/EditMaskForm.h"
#include "tdui/CursGraphForm.h"
#include "tdwidgets/PlayNoiseForm.h"
#include "tdwidgets/BlockEditDialog.h"
#include "tddata/MaskFile.h"
#include "tdview/BlockEditList.h"
#include "instrument/CodeTables.h"
#include "tdui/DiagramMenu.h"
#include "tdui/ExportForm.h"
#include "tdui/ProjektForms.h"
#include "tdui/ProjectReport.h"
#include "tdview/ProjektTemplSel.h"
#include "tdview/WordReport.h"
#include "tddata/ProgLog.h"

#include <QApplication>
#include <QToolButton>
#include <QDir>
#include <QLocale>

#include <QAction>
#include <QMdiArea>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <map>
#include <string_view>

namespace kel {

TTdIniFile* TdIniFile = nullptr;
TLanguModul* LanguModul = nullptr;
TMainForm* MainForm = nullptr;
TDataModul* DataModul = nullptr;
TRWBuf* RWBuf = nullptr;
TConfWeightForm* ConfWeightForm = nullptr;
TConfigForm* ConfigForm = nullptr;
TConfigDiaForm* ConfigDiaForm = nullptr;
TProgressForm* ProgressForm = nullptr;
TKennValForm* KennValForm = nullptr;
TUtility* Utility = nullptr;
TStartForm* StartForm = nullptr;
TTestForm* TestForm = nullptr;
TMeasInfoDlg* MeasInfoDlg = nullptr;
TFileInfoForm* FileInfoForm = nullptr;
TPrintForm* PrintForm = nullptr;
TKBfKennValForm* KBfKennValForm = nullptr;
TDiaForm* DiaForm = nullptr;
TExportForm* ExportForm = nullptr;
TOleModul* OleModul = nullptr;
TSelDataFileForm* SelDataFileForm = nullptr;
TDialogModul* DialogModul = nullptr;
TConfWeightWindow* ConfWeightWindow = nullptr;
TEditWeightForm* EditWeightForm = nullptr;
TEditTiForm* EditTiForm = nullptr;
TBlockEditDialog* EditFileListForm = nullptr;
TEditMaskForm* EditMaskForm = nullptr;
TCursGraphForm* CursGraphForm = nullptr;
TPlayNoiseForm* PlayNoiseForm = nullptr;
TProgLog* ProgLog = nullptr;

TStartForm::TStartForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Start Tremoda"));
}

TTestForm::TTestForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("Nur für Erprobung"));
}

namespace {

constexpr const char* kFullOrder[] = {
    "TTdIniFile",       "TLanguModul",          "TMainForm",         "TDataModul",        "TMeasInfoDlg",
    "TRWBuf",           "TCalc",                "TConfigForm",       "TConfigDiaForm",    "TDiaForm",
    "TProgressForm",    "TKennValForm",         "TConfWeightForm",   "TEditMaskForm",     "TUtility",
    "TEditWeightForm",  "TEditFileListForm",    "TSelDataFileForm",  "TStartForm",        "TTestForm",
    "TCursGraphForm",   "TPrintForm",           "TFileInfoForm",     "TProjektTemplateForm",
    "TSelProjektTemplForm", "TEditProjektForm", "TProjVibClassForm", "TEditPathForm",     "TDialogModul",
    "TExportForm",      "TEditTiForm",          "TKel710Data",       "TCalcIIRForm",      "TKBfKennValForm",
    "TCalcA8",          "TNewBuf",              "TPlayNoiseForm",    "TOleModul",
};

// The diagram configuration dialog on the program's configuration; the
// modal result. An "Auto" set or cleared in it decides the diagrams'
// scaling from then on, as it does when the configuration is loaded.
int runConfigDialog(bool channelsEditable)
{
    if (kel::ConfigDiaForm == nullptr || kel::ConfigForm == nullptr)
        return 2;
    TConfigData& config = kel::ConfigForm->ConfigData;
    const auto before = config.YMode;
    const int result = kel::ConfigDiaForm->Execute(channelsEditable, config);
    if (result != kModalOk)
        return result;
    bool autoChanged = false;
    for (std::size_t i = 0; i < before.size(); ++i)
        autoChanged = autoChanged || before[i].Auto != config.YMode[i].Auto;
    if (autoChanged)
        kel::ConfigForm->DeriveAutoScale();
    return result;
}

} // namespace

std::span<const char* const> TTremodaStartUp::FullOrder()
{
    return kFullOrder;
}

// Owners of the created objects, in start-up order, so that the members are
// destroyed in the reverse order.
struct TTremodaStartUp::TObjects {
    std::unique_ptr<TWindowFitter> WindowFitter;
    std::unique_ptr<TTdIniFile> TdIniFile;
    std::unique_ptr<TLanguModul> LanguModul;
    std::unique_ptr<QTranslator> QtTranslator;
    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TDataModul> DataModul;
    std::unique_ptr<TRWBuf> RWBuf;
    std::unique_ptr<TConfigForm> ConfigForm;
    std::unique_ptr<TConfigDiaForm> ConfigDiaForm;
    std::unique_ptr<TDiaForm> DiaForm;
    std::unique_ptr<TProgressForm> ProgressForm;
    std::unique_ptr<TKennValForm> KennValForm;
    std::unique_ptr<TConfWeightForm> ConfWeightForm;
    std::unique_ptr<TConfWeightWindow> ConfWeightWindow;
    std::unique_ptr<TEditMaskForm> EditMaskForm;
    std::unique_ptr<TCursGraphForm> CursGraphForm;
    std::unique_ptr<TPlayNoiseForm> PlayNoiseForm;
    std::unique_ptr<TEditWeightForm> EditWeightForm;
    std::unique_ptr<TUtility> Utility;
    std::unique_ptr<TStartForm> StartForm;
    std::unique_ptr<TTestForm> TestForm;
    std::unique_ptr<TMeasInfoDlg> MeasInfoDlg;
    std::unique_ptr<TFileInfoForm> FileInfoForm;
    std::unique_ptr<TPrintForm> PrintForm;
    std::unique_ptr<TKBfKennValForm> KBfKennValForm;
    // The data block editor: its file routines (also the dialogs' loader),
    // its lists and its window.
    std::unique_ptr<TDataCoreLoadServices> PreviewLoadServices;
    std::unique_ptr<TEditFileListForm> PreviewLoader;
    std::unique_ptr<TBlockEditList> BlockEditList;
    std::unique_ptr<TBlockEditDialog> EditFileListForm;
    std::unique_ptr<TSelDataFileForm> SelDataFileForm;
    std::unique_ptr<TMainEvalRoad> EvalRoad;
    std::unique_ptr<TProgLog> ProgLog;
    std::unique_ptr<TProjektTemplateForm> ProjektTemplateForm;
    std::unique_ptr<TSelProjektTemplForm> SelProjektTemplForm;
    std::unique_ptr<TEditProjektForm> EditProjektForm;
    std::unique_ptr<TProjVibClassForm> ProjVibClassForm;
    std::unique_ptr<TEditPathForm> EditPathForm;
    std::unique_ptr<TDialogModul> DialogModul;
    std::unique_ptr<TEditTiForm> EditTiForm;
    std::unique_ptr<TExportForm> ExportForm;
    std::unique_ptr<TMainFormOpener> DocumentOpener;
    std::unique_ptr<TOleModul> OleModul;
};

TTremodaStartUp::TTremodaStartUp(const ProgramFolder& folder, TLangTable& texts, const TStartUpOptions& options)
    : objects_(std::make_unique<TObjects>())
{
    TObjects& o = *objects_;
    const std::string programFolder = folder.folderText();
    // Shipped files the program folder lacks are read where they ship.
    const auto shippedFolderOf = [&](std::string_view file) {
        std::string text = folderHolding(file, folder.folder(), options.ShippedFolders).string();
        return text.empty() || text.back() == '/' ? text : text + '/';
    };
    // What killed runs left in the program folder (settings, weighting
    // definitions, report pictures, log); a living writer's file is locked
    // and stays.
    removeDeadTemporaries(programFolder);

    // Every window sized from its texts and kept on its screen; list rows
    // with room for the accents of capitals.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        o.WindowFitter = std::make_unique<TWindowFitter>();
        app->installEventFilter(o.WindowFitter.get());
        if (qobject_cast<TProgramStyle*>(QApplication::style()) == nullptr)
            QApplication::setStyle(new TProgramStyle);
    }

    // The creation of each object that exists so far, by its class name.
    // An object of kFullOrder without an entry here belongs to a module not
    // built yet; its creation is added here when the module lands (the
    // evaluation TCalc has no instance: the road makes one per run). The exposure unit
    // TCalcA8 has only static operations and needs no instance; the
    // conversion into cache files makes its TNewBufFiles per run.
    const std::map<std::string_view, std::function<void()>> create = {
        {"TTdIniFile",
         [&] {
             o.TdIniFile = std::make_unique<TTdIniFile>(folder);
             kel::TdIniFile = o.TdIniFile.get();
         }},
        {"TLanguModul",
         [&] {
             o.LanguModul = std::make_unique<TLanguModul>(texts);
             kel::LanguModul = o.LanguModul.get();
             o.LanguModul->DataModuleCreate(shippedFolderOf("Language/Tremoda_Lng.lst"), [&] {
                 return o.TdIniFile->GetLanguage(texts.LangCodes, texts.LangCount, texts.LangIndex);
             });
         }},
        {"TMainForm",
         [&] {
             o.MainForm = std::make_unique<TMainForm>(*o.TdIniFile, *o.LanguModul, texts, programFolder,
                                                      options.DiagnosticMode, nullptr,
                                                      shippedFolderOf("Tremoda_Help.html"));
             kel::MainForm = o.MainForm.get();
             // Qt's own dialog texts, dates and month names in the language
             // of the program's.
             const int language = o.MainForm->LanguageIndex;
             const std::string code = language >= 1 && language <= texts.LangCount
                                          ? texts.LangCodes[static_cast<std::size_t>(language - 1)]
                                          : std::string();
             QLocale::setDefault(ProgramLocale(code));
             if (!code.empty())
                 o.QtTranslator = InstallQtTranslations(code);
         }},
        {"TDataModul",
         [&] {
             o.DataModul = std::make_unique<TDataModul>(*o.TdIniFile, texts);
             o.DataModul->DecimalSeparator = options.DecimalSeparator;
             o.DataModul->AddObserver(o.MainForm.get());
             // Its loading and export failures are told in the program's boxes.
             o.DataModul->SetMainServices(o.MainForm.get());
             kel::DataModul = o.DataModul.get();
             // The diagram's kind joins these facts once the diagram exists.
             o.MainForm->MenuFacts = [&data = o.DataModul->CurData] { return TMainForm::FactsOf(data); };
         }},
        {"TMeasInfoDlg",
         [&] {
             o.MeasInfoDlg = std::make_unique<TMeasInfoDlg>(*o.DataModul, o.MainForm.get(), texts);
             kel::MeasInfoDlg = o.MeasInfoDlg.get();
             // The definitions and settings are looked up when it is shown:
             // some are created after it.
             o.MeasInfoDlg->Services = [&texts] {
                 TMeasInfoServices s;
                 s.Weights = kel::ConfWeightForm;
                 s.Config = kel::ConfigForm != nullptr ? &kel::ConfigForm->ConfigData : nullptr;
                 s.Settings = kel::TdIniFile;
                 s.MainServices = kel::MainForm;
                 s.BlockExposure = [&texts](const std::string& fileName, double& seconds) {
                     return GetBlockExposure(fileName, seconds, texts, kel::MainForm);
                 };
                 return s;
             };
         }},
        {"TRWBuf",
         [&] {
             o.RWBuf = std::make_unique<TRWBuf>(folder.folder());
             kel::RWBuf = o.RWBuf.get();
             // A killed run leaves its caches behind, gigabytes for a long
             // recording; they go now, not at the next evaluation.
             o.RWBuf->RemoveDeadWorkDirs();
             o.MainForm->ClearWorkDir = [rwBuf = o.RWBuf.get()](bool removeDir) {
                 return rwBuf->ClearWorkDir(removeDir);
             };
         }},
        {"TConfigForm",
         [&] {
             o.ConfigForm = std::make_unique<TConfigForm>(o.MainForm.get());
             kel::ConfigForm = o.ConfigForm.get();
             o.ConfigForm->FormCreate(*o.TdIniFile, programFolder);
         }},
        {"TConfigDiaForm",
         [&] {
             o.ConfigDiaForm = std::make_unique<TConfigDiaForm>(o.MainForm.get(), texts, options.DecimalSeparator);
             kel::ConfigDiaForm = o.ConfigDiaForm.get();
             // "Diagrammvorgaben ändern ...": the program's configuration
             // with editable channels; a confirmed change reaches the diagrams.
             o.MainForm->BindItem("AcEinstellDiagram", [] {
                 if (runConfigDialog(true) == kModalOk)
                     kel::MainForm->RefreshDiagrams();
             });
         }},
        {"TDiaForm",
         [&] {
             o.DiaForm = std::make_unique<TDiaForm>(*o.DataModul, o.ConfigForm.get(), nullptr, texts);
             kel::DiaForm = o.DiaForm.get();
             // Traces of a block that was replaced must not be shown.
             o.DataModul->AddObserver(o.DiaForm.get());
             o.DiaForm->ShowAsMdiChild = [mdi = o.MainForm->MdiArea](QWidget& form) {
                 // Maximised when it first appears; later set-ups (every
                 // zoom) leave the size the user gave it.
                 ShowMdiChild(*mdi, form, true, false);
             };
             // A click on the legend opens the configuration dialog (its
             // channels editable in the measurement diagram), one on a value
             // axis the main window's command.
             o.DiaForm->ExecuteConfigDialog = runConfigDialog;
             o.DiaForm->RefreshDiagrams = [main = o.MainForm.get()] { main->RefreshDiagrams(); };
             o.DiaForm->ConfigCommand = [main = o.MainForm.get()] {
                 if (QAction* item = main->Item("AcEinstellDiagram"); item != nullptr && item->isEnabled())
                     item->trigger();
             };
             // The time-data export and printing follow what the diagram
             // shows; a diagram a failed run hid shows nothing of the block.
             o.MainForm->MenuFacts = [&data = o.DataModul->CurData, dia = o.DiaForm.get()] {
                 TMenuFacts f = TMainForm::FactsOf(data);
                 f.DiagramKind = dia->Setup.TraceCount > 0 && dia->isVisible() ? dia->Setup.Kind : -1;
                 f.BlockOnShow = dia->Setup.TraceCount > 0;
                 const TDiaToolButton buttons[] = {tbMeas, tbRms, tbAmplit, tbPDS, tbKennVal};
                 for (std::size_t i = 0; i < f.DiagramButtons.size(); ++i)
                     f.DiagramButtons[i] = f.DiagramKind >= 0 && dia->ToolButtons[buttons[i]]->isEnabled();
                 return f;
             };
             // A changed configuration reaches the open diagram.
             o.MainForm->DiagramsRefresh = [dia = o.DiaForm.get()] { dia->ApplyConfiguration(); };
             // Zoom and pan refill the curves from the cache files.
             o.DiaForm->CacheBuffer = o.RWBuf.get();
         }},
        {"TProgressForm",
         [&] {
             o.ProgressForm = std::make_unique<TProgressForm>(o.MainForm.get(), o.MainForm.get(), texts);
             kel::ProgressForm = o.ProgressForm.get();
         }},
        {"TKennValForm",
         [&] {
             o.KennValForm = std::make_unique<TKennValForm>(*o.DataModul, texts, options.DecimalSeparator,
                                                            o.MainForm.get());
             kel::KennValForm = o.KennValForm.get();
             o.KennValForm->ShowAsMdiChild = [mdi = o.MainForm->MdiArea](QWidget& form) {
                 ShowMdiChild(*mdi, form, false, true);
             };
             // Another A(8) regulation: the current block's exposure again,
             // and an open result table shows it.
             o.MainForm->RecalcExposure = [] {
                 if (kel::DataModul == nullptr || kel::MainForm == nullptr)
                     return;
                 if (RecalcExposure(*kel::DataModul, kel::MainForm->A8NormIndex()) != 0)
                     return;
                 if (kel::KennValForm != nullptr && kel::KennValForm->isVisible())
                     kel::KennValForm->ShowValues(kel::DataModul->CurData);
             };
         }},
        {"TConfWeightForm",
         [&] {
             o.ConfWeightForm = std::make_unique<TConfWeightForm>(texts, o.MainForm.get());
             kel::ConfWeightForm = o.ConfWeightForm.get();
             o.ConfWeightForm->FormCreate(programFolder, *o.TdIniFile);
             o.ConfWeightWindow = std::make_unique<TConfWeightWindow>(*o.ConfWeightForm, o.MainForm.get(),
                                                                      o.MainForm.get(), texts,
                                                                      options.DecimalSeparator);
             kel::ConfWeightWindow = o.ConfWeightWindow.get();
             o.ConfWeightWindow->Settings = o.TdIniFile.get();
             o.ConfWeightWindow->Config = [] {
                 return kel::ConfigForm != nullptr ? &kel::ConfigForm->ConfigData : nullptr;
             };
         }},
        {"TEditMaskForm",
         [&] {
             o.EditMaskForm = std::make_unique<TEditMaskForm>(*o.DataModul, *o.RWBuf, o.ConfigForm.get(),
                                                              o.MainForm.get(), texts);
             kel::EditMaskForm = o.EditMaskForm.get();
         }},
        {"TEditWeightForm",
         [&] {
             o.EditWeightForm = std::make_unique<TEditWeightForm>(o.MainForm.get(), texts, options.DecimalSeparator);
             kel::EditWeightForm = o.EditWeightForm.get();
             o.ConfWeightWindow->EditDefinition = [form = o.EditWeightForm.get()](TBewertDataStru& def) {
                 return form->Execute(0, def);
             };
             o.MainForm->BindItem("AcEinstellBewert", [window = o.ConfWeightWindow.get()] { window->Execute(); });
         }},
        {"TEditTiForm",
         [&] {
             o.EditTiForm = std::make_unique<TEditTiForm>(o.MainForm.get(), texts);
             kel::EditTiForm = o.EditTiForm.get();
         }},
        {"TUtility",
         [&] {
             o.Utility = std::make_unique<TUtility>(texts, o.MainForm.get(), options.DecimalSeparator);
             kel::Utility = o.Utility.get();
         }},
        {"TEditFileListForm",
         [&] {
             o.PreviewLoadServices = std::make_unique<TDataCoreLoadServices>(texts, o.MainForm.get());
             o.PreviewLoader = std::make_unique<TEditFileListForm>(*o.PreviewLoadServices, *o.ConfWeightForm, texts,
                                                                   o.MainForm.get());
             o.BlockEditList = std::make_unique<TBlockEditList>();
             o.EditFileListForm = std::make_unique<TBlockEditDialog>(
                 *o.BlockEditList, [](const TMeasFileInfo& info) { return ChannelAxisMask(info); }, o.MainForm.get(),
                 texts);
             kel::EditFileListForm = o.EditFileListForm.get();
             TBlockEditServices& s = o.EditFileListForm->Services;
             TDataModul* data = o.DataModul.get();
             // Scanning a folder loads every file of a chain once per member;
             // a box per load would repeat the same notice, so the scan only
             // lists the files that load.
             s.Load = [&texts](const std::string& path, TMultiFileDataStru& block) {
                 TDataCoreLoadServices quiet(texts, nullptr);
                 return TLoadData(quiet, texts).LoadFileChain(path, block);
             };
             s.Texts = [data](const TMultiFileDataStru& block, std::string& start, std::string& duration,
                              std::string& channels) {
                 data->GetStartText(block, start);
                 data->GetDurationText(block, duration);
                 channels.clear();
                 const TMeasFileInfo& first = block.Files[0];
                 for (int c = 0; c < first.ChannelCount && c < static_cast<int>(first.ChanInfo.size()); ++c) {
                     const TDirectionCode d = first.ChanInfo[static_cast<std::size_t>(c)].Direction;
                     channels += (d < DirectionNames.size() ? std::string(DirectionNames[d]) : "??") + " ";
                 }
             };
             s.FormatDuration = [data](double seconds) {
                 std::string text;
                 data->FormatDuration(text, seconds);
                 return text;
             };
             // The exposure dialog is created later in the order.
             s.EditTi = [](const std::string& name, int32_t& minutes) {
                 return kel::EditTiForm != nullptr ? kel::EditTiForm->Execute(name, minutes) : 2;
             };
             s.Beep = [] {
                 if (kel::MainForm != nullptr && kel::MainForm->Beep)
                     kel::MainForm->Beep();
             };
             s.MainServices = o.MainForm.get();
             o.EditFileListForm->SetDirectory(QDir::homePath().toStdString());
         }},
        {"TSelDataFileForm",
         [&] {
             TDataDialogContext context;
             context.Texts = &texts;
             context.TextSource = o.DataModul.get();
             // The file dialogs' preview reads every file the user passes;
             // a file's notices (a continuation or a block's member missing)
             // come once, when it is opened, a file cut short when its data
             // are used. Only a single file that cannot be loaded says so at
             // once.
             context.Loader = [weights = o.ConfWeightForm.get(), &texts,
                               main = o.MainForm.get()](const std::string& name, TMultiFileDataStru& block) {
                 std::vector<std::string> boxes;
                 const int r = LoadMeasFileOrBlockCollecting(name, block, *weights, texts, boxes);
                 // The last box names the failed file (a damaged mask file
                 // its own) and the reason.
                 if (r != 0 && !TDataModul::IsFileList(name) && !boxes.empty() && main != nullptr)
                     main->MessageDialog(boxes.back(), mkError, mbOK);
                 return r;
             };
             context.FileFilter = o.Utility->GetFileFilter(1);
             context.MainServices = o.MainForm.get();
             o.SelDataFileForm = std::make_unique<TSelDataFileForm>(o.MainForm.get(), context);
             kel::SelDataFileForm = o.SelDataFileForm.get();
             // The main window's evaluation road loads with the loader's boxes.
             o.EvalRoad = std::make_unique<TMainEvalRoad>(texts);
             kel::MainEvalRoad = o.EvalRoad.get();
             o.EvalRoad->Loader = [loader = o.PreviewLoader.get()](const std::string& name,
                                                                   TMultiFileDataStru& block) {
                 return loader->LoadMeasFileOrBlock(name, block);
             };
             // The road's own measurement-file dialog with its preview,
             // owned by the main window.
             o.EvalRoad->DataDialog = new TOpenDataDialog(o.MainForm.get(), context);
             o.MainForm->BindItem("Messdatenauswerten1", [road = o.EvalRoad.get()] {
                 road->Messdatenauswerten1Click();
             });
             o.MainForm->BindItem("DatenblockladenItem", [road = o.EvalRoad.get()] {
                 road->DatenblockladenItemClick();
             });
             o.EvalRoad->MaskEditor = [](TMultiFileDataStru& block, bool& changed) {
                 return kel::EditMaskForm != nullptr ? kel::EditMaskForm->EditMasks(block, changed) : -1;
             };
             o.MainForm->BindItem("MessdatenbearbeitenItem",
                                  [road = o.EvalRoad.get()] { road->MessdatenbearbeitenItemClick(); });
             o.MainForm->BindItem("DatenblockNewItem", [road = o.EvalRoad.get()] { road->EditDataBlock(true); });
             o.MainForm->BindItem("DatenblockbearbeitenItem",
                                  [road = o.EvalRoad.get()] { road->EditDataBlock(false); });
         }},
        {"TProjektTemplateForm",
         [&] {
             o.ProjektTemplateForm = std::make_unique<TProjektTemplateForm>(o.MainForm.get(), programFolder, texts);
             kel::ProjektTemplateForm = o.ProjektTemplateForm.get();
             // Its creation starts the program log.
             o.ProgLog = std::make_unique<TProgLog>([main = o.MainForm.get()] { return main->LogEnabled; });
             kel::ProgLog = o.ProgLog.get();
             StartProgLog(*o.ProgLog, folder.folder(), *o.DataModul);
             o.ProjektTemplateForm->CreateWordTemplateDoc = [](const std::string& file, const TProjektTemplateData& t) {
                 TProjektTemplateData built = t;
                 return CreateProjectTemplateDoc(file, built, kel::ProgLog);
             };
         }},
        {"TSelProjektTemplForm",
         [&] {
             o.SelProjektTemplForm =
                 std::make_unique<TSelProjektTemplForm>(o.MainForm.get(), programFolder, o.TdIniFile.get(), texts);
             kel::SelProjektTemplForm = o.SelProjektTemplForm.get();
             BindTemplateItems(*o.MainForm);
             // A new user gets from a default template (or an old project)
             // to a report: the documents the program's own templates name
             // are built here when missing, from the stand-in pictures, and
             // follow the language while nobody changed them. Failures show
             // nothing; the project dialog and the report name
             // the document that is missing.
             WriteDefaultReportPictures(programFolder);
             TTemplateDocMaker maker;
             maker.Build = [&texts](const std::string& file, TProjektTemplateData& t) {
                 // No evaluation yet: the table is labelled as it will read
                 // for the class's weighting, in the language the program runs in.
                 const auto captions = ClassResultTableCaptions(t.VibClass, texts);
                 return CreateProjectTemplateDoc(file, t, kel::ProgLog, true, &captions);
             };
             maker.Sources = [&texts](TVibClass c) {
                 return TemplateDocSources(c, ClassResultTableCaptions(c, texts), texts);
             };
             UpdateProgramTemplateDocs(o.SelProjektTemplForm->Active, programFolder, texts, maker);
         }},
        {"TEditProjektForm",
         [&] {
             o.EditProjektForm =
                 std::make_unique<TEditProjektForm>(o.MainForm.get(), programFolder, o.TdIniFile.get(), texts);
             kel::EditProjektForm = o.EditProjektForm.get();
             BindProjektItems(*o.MainForm);
             // Measurement data chosen on the evaluation road replace the project.
             o.EvalRoad->ClearProject = [form = o.EditProjektForm.get()] { form->ClearCurrentProject(); };
             o.MainForm->CanClose = [form = o.EditProjektForm.get()] { return form->CanQuit(); };
             o.EditProjektForm->CreateWordReport = [](const TProjektData& p) {
                 return MakeProjectWordReport(p, kel::ProgLog);
             };
         }},
        {"TProjVibClassForm",
         [&] {
             o.ProjVibClassForm = std::make_unique<TProjVibClassForm>(o.MainForm.get(), texts);
             kel::ProjVibClassForm = o.ProjVibClassForm.get();
         }},
        {"TEditPathForm",
         [&] {
             o.EditPathForm = std::make_unique<TEditPathForm>(o.MainForm.get(), texts);
             kel::EditPathForm = o.EditPathForm.get();
         }},
        {"TDialogModul",
         [&] {
             o.DialogModul = std::make_unique<TDialogModul>(o.MainForm.get(), texts, o.MainForm.get());
             kel::DialogModul = o.DialogModul.get();
         }},
        {"TExportForm",
         [&] {
             TExportServices s;
             s.Data = o.DataModul.get();
             s.RWBuf = o.RWBuf.get();
             s.Settings = o.TdIniFile.get();
             s.Main = o.MainForm.get();
             s.Progress = o.ProgressForm.get();
             s.Beep = [form = o.MainForm.get()] { if (form->Beep) form->Beep(); };
             s.LoadAllData = [rwBuf = o.RWBuf.get()](TMultiFileDataStru& block) { return LoadAllBlockData(*rwBuf, block); };
             o.ExportForm = std::make_unique<TExportForm>(std::move(s), options.DecimalSeparator, texts, o.MainForm.get());
             kel::ExportForm = o.ExportForm.get();
             if (o.CursGraphForm) o.CursGraphForm->Export = o.ExportForm.get();
             BindExportMenu(*o.MainForm, options.DecimalSeparator);
         }},
        {"TPlayNoiseForm",
         [&] {
             o.PlayNoiseForm = std::make_unique<TPlayNoiseForm>(o.MainForm.get());
             kel::PlayNoiseForm = o.PlayNoiseForm.get();
             // A double click on the noise pane plays the visible range
             // (without an audio output nothing happens).
             o.DiaForm->PlayNoise = [dia = o.DiaForm.get(), form = o.PlayNoiseForm.get(),
                                     data = o.DataModul.get()](double t0, double t1) {
                 dia->PlayNoiseRange(t0, t1,
                                     [form, data](double& cursor, double from, double to, std::function<void()> moved) {
                                         form->CursorMoved = std::move(moved);
                                         const int r = form->Play(cursor, data->CurData, from, to);
                                         form->CursorMoved = nullptr;
                                         return r;
                                     });
             };
         }},
        {"TOleModul",
         [&] {
             o.DocumentOpener = std::make_unique<TMainFormOpener>();
             o.OleModul = std::make_unique<TOleModul>(o.TdIniFile->GetPathExportData(), options.DecimalSeparator,
                                                      o.DocumentOpener.get(), o.MainForm.get(), texts);
             kel::OleModul = o.OleModul.get();
             if (o.CursGraphForm) o.CursGraphForm->Ole = o.OleModul.get();
             if (o.ExportForm) o.ExportForm->Services.Ole = o.OleModul.get();
         }},
        {"TStartForm",
         [&] {
             o.StartForm = std::make_unique<TStartForm>();
             kel::StartForm = o.StartForm.get();
         }},
        {"TTestForm",
         [&] {
             o.TestForm = std::make_unique<TTestForm>();
             kel::TestForm = o.TestForm.get();
         }},
        {"TCursGraphForm",
         [&] {
             o.CursGraphForm = std::make_unique<TCursGraphForm>(*o.DataModul, *o.RWBuf, o.ConfigForm.get(),
                                                                o.MainForm.get(), options.DecimalSeparator, texts);
             kel::CursGraphForm = o.CursGraphForm.get();
             o.CursGraphForm->Progress = o.ProgressForm.get();
             o.CursGraphForm->Beep = [form = o.MainForm.get()] {
                 if (form->Beep)
                     form->Beep();
             };
             // The cursor graph's diagram opens the configuration dialog
             // like the measurement diagram (channels fixed there).
             o.CursGraphForm->Created = [main = o.MainForm.get()](TDiaForm& dia) {
                 dia.ExecuteConfigDialog = runConfigDialog;
                 dia.RefreshDiagrams = [main] { main->RefreshDiagrams(); };
             };
             o.MainForm->ShowCursorGraph = [] {
                 if (kel::CursGraphForm != nullptr && kel::DiaForm != nullptr)
                     kel::CursGraphForm->ShowCursorGraph(*kel::DiaForm);
             };
             // A confirmed configuration reaches the cursor graph too.
             o.MainForm->DiagramsRefresh = [previous = o.MainForm->DiagramsRefresh, form = o.CursGraphForm.get()] {
                 if (previous)
                     previous();
                 form->RefreshDiagram();
             };
         }},
        {"TPrintForm",
         [&] {
             o.PrintForm = std::make_unique<TPrintForm>(*o.TdIniFile);
             o.PrintForm->Services = o.MainForm.get();
             o.PrintForm->DecimalSeparator = options.DecimalSeparator;
             kel::PrintForm = o.PrintForm.get();
             // "Drucken ...": the measurement diagram's chart.
             o.MainForm->BindItem("AcDrucken", [] {
                 if (kel::PrintForm != nullptr && kel::DiaForm != nullptr)
                     kel::PrintForm->PrintChart(*kel::DiaForm);
             });
         }},
        {"TFileInfoForm",
         [&] {
             o.FileInfoForm = std::make_unique<TFileInfoForm>(*o.DataModul, o.MainForm.get(), texts);
             kel::FileInfoForm = o.FileInfoForm.get();
             o.MainForm->ShowBlockInfo = [form = o.FileInfoForm.get(), data = o.DataModul.get()] {
                 form->ShowBlockInfo(data->CurData);
             };
             o.MainForm->BindItem("InfoAktMeasData", [] { kel::MainForm->InfoAktMeasDataClick(); });
         }},
        // The instrument layer's instance is a static object of that library
        // (it holds no state, so it may exist before its place in the order).
        {"TKel710Data", [] {}},
        {"TKBfKennValForm",
         [&] {
             o.KBfKennValForm = std::make_unique<TKBfKennValForm>(*o.DataModul, *o.RWBuf, texts,
                                                                  options.DecimalSeparator, o.MainForm.get());
             kel::KBfKennValForm = o.KBfKennValForm.get();
             o.KBfKennValForm->ShowAsMdiChild = o.KennValForm->ShowAsMdiChild;
             // "Kennwerte": blocks evaluated by DIN 4150-2 with the KB
             // weighting (standard 100) have KB-F values instead. The item
             // stays disabled until an evaluation has results.
             o.MainForm->BindItem("AcShowListKennVal", ShowResultTableOfCurrentBlock, false);
             // The diagram's chart items and result-table button.
             BindDiagramMenu(*o.MainForm);
         }},
    };

    for (const char* name : kFullOrder) {
        const auto step = create.find(name);
        if (step == create.end())
            continue;
        step->second();
        creationOrder_.emplace_back(name);
    }

    // A folder the user chose stays the one in use when it cannot be
    // written; the user learns it once the window is up, before setting
    // anything that would then be lost.
    if (folder.writeError() != 0 && o.MainForm) {
        const std::string message = programFolderNotWritableMessage(programFolder, folder.writeError(), texts);
        QTimer::singleShot(0, o.MainForm.get(), [form = o.MainForm.get(), message] {
            form->MessageDialog(message, mkWarning, mbOK);
        });
    }
}

TTremodaStartUp::~TTremodaStartUp()
{
    // Reverse order of creation; a global never points at a freed object.
    const auto release = [](auto*& global, auto& owner) {
        global = nullptr;
        owner.reset();
    };
    TObjects& o = *objects_;
    if (o.MainForm) {
        // Its hooks reach objects freed before it.
        o.MainForm->MenuFacts = nullptr;
        o.MainForm->ClearWorkDir = nullptr;
        o.MainForm->ShowBlockInfo = nullptr;
        o.MainForm->DiagramsRefresh = nullptr;
        o.MainForm->RecalcExposure = nullptr;
        o.MainForm->ShowCursorGraph = nullptr;
    }
    if (o.DiaForm)
        o.DiaForm->PlayNoise = nullptr;
    release(kel::PlayNoiseForm, o.PlayNoiseForm);
    release(kel::EditTiForm, o.EditTiForm);
    release(kel::OleModul, o.OleModul);
    o.DocumentOpener.reset();
    release(kel::ExportForm, o.ExportForm);
    release(kel::KBfKennValForm, o.KBfKennValForm);
    release(kel::DialogModul, o.DialogModul);
    if (o.EvalRoad)
        o.EvalRoad->ClearProject = nullptr;
    release(kel::EditPathForm, o.EditPathForm);
    release(kel::ProjVibClassForm, o.ProjVibClassForm);
    release(kel::EditProjektForm, o.EditProjektForm);
    release(kel::SelProjektTemplForm, o.SelProjektTemplForm);
    release(kel::ProjektTemplateForm, o.ProjektTemplateForm);
    release(kel::ProgLog, o.ProgLog);
    release(kel::FileInfoForm, o.FileInfoForm);
    release(kel::PrintForm, o.PrintForm);
    release(kel::CursGraphForm, o.CursGraphForm);
    release(kel::MainEvalRoad, o.EvalRoad);
    release(kel::SelDataFileForm, o.SelDataFileForm);
    release(kel::EditFileListForm, o.EditFileListForm);
    o.BlockEditList.reset();
    o.PreviewLoader.reset();
    o.PreviewLoadServices.reset();
    release(kel::TestForm, o.TestForm);
    release(kel::StartForm, o.StartForm);
    release(kel::EditWeightForm, o.EditWeightForm);
    release(kel::Utility, o.Utility);
    release(kel::EditMaskForm, o.EditMaskForm);
    release(kel::ConfWeightWindow, o.ConfWeightWindow);
    release(kel::ConfWeightForm, o.ConfWeightForm);
    release(kel::KennValForm, o.KennValForm);
    release(kel::ProgressForm, o.ProgressForm);
    if (o.DataModul && o.DiaForm)
        o.DataModul->RemoveObserver(o.DiaForm.get());
    release(kel::DiaForm, o.DiaForm);
    release(kel::ConfigDiaForm, o.ConfigDiaForm);
    if (o.ConfigForm)
        o.ConfigForm->FormDestroy(); // saves a changed configuration
    release(kel::ConfigForm, o.ConfigForm);
    release(kel::RWBuf, o.RWBuf);
    release(kel::MeasInfoDlg, o.MeasInfoDlg);
    if (o.DataModul && o.MainForm) {
        o.DataModul->RemoveObserver(o.MainForm.get());
        o.DataModul->SetMainServices(nullptr);
    }
    release(kel::DataModul, o.DataModul);
    release(kel::MainForm, o.MainForm);
    release(kel::LanguModul, o.LanguModul);
    release(kel::TdIniFile, o.TdIniFile);
}

} // namespace kel
