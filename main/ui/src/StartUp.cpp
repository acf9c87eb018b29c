#include "tdui/StartUp.h"

#include "tddata/TdIniFile.h"
#include "tddata/Utility.h"
#include "tdui/MainForm.h"
#include "tdwidgets/ProgressForm.h"

#include <functional>
#include <map>
#include <string_view>

namespace kel {

TTdIniFile* TdIniFile = nullptr;
TLanguModul* LanguModul = nullptr;
TMainForm* MainForm = nullptr;
TProgressForm* ProgressForm = nullptr;
TUtility* Utility = nullptr;
TStartForm* StartForm = nullptr;
TTestForm* TestForm = nullptr;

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

} // namespace

std::span<const char* const> TTremodaStartUp::FullOrder()
{
    return kFullOrder;
}

// Owners of the created objects, in start-up order, so that the members are
// destroyed in the reverse order.
struct TTremodaStartUp::TObjects {
    std::unique_ptr<TTdIniFile> TdIniFile;
    std::unique_ptr<TLanguModul> LanguModul;
    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TProgressForm> ProgressForm;
    std::unique_ptr<TUtility> Utility;
    std::unique_ptr<TStartForm> StartForm;
    std::unique_ptr<TTestForm> TestForm;
};

TTremodaStartUp::TTremodaStartUp(const ProgramFolder& folder, TLangTable& texts, const TStartUpOptions& options)
    : objects_(std::make_unique<TObjects>())
{
    TObjects& o = *objects_;
    const std::string programFolder = folder.folderText();

    // The creation of each object that exists so far, by its class name.
    // An object of kFullOrder without an entry here belongs to a module not
    // built yet; its creation is added here when the module lands (the data
    // module also sets MainForm->MenuFacts, the cache layer
    // MainForm->ClearWorkDir, the evaluation MainForm->RecalcExposure).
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
             o.LanguModul->DataModuleCreate(programFolder, [&] {
                 return o.TdIniFile->GetLanguage(texts.LangCodes, texts.LangCount, texts.LangIndex);
             });
         }},
        {"TMainForm",
         [&] {
             o.MainForm = std::make_unique<TMainForm>(*o.TdIniFile, *o.LanguModul, texts, programFolder,
                                                      options.DiagnosticMode);
             kel::MainForm = o.MainForm.get();
         }},
        {"TProgressForm",
         [&] {
             o.ProgressForm = std::make_unique<TProgressForm>(o.MainForm.get(), o.MainForm.get(), texts);
             kel::ProgressForm = o.ProgressForm.get();
         }},
        {"TUtility",
         [&] {
             o.Utility = std::make_unique<TUtility>(texts, o.MainForm.get(), options.DecimalSeparator);
             kel::Utility = o.Utility.get();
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
        // The instrument layer's instance is a static object of that library
        // (it holds no state, so it may exist before its place in the order).
        {"TKel710Data", [] {}},
    };

    for (const char* name : kFullOrder) {
        const auto step = create.find(name);
        if (step == create.end())
            continue;
        step->second();
        creationOrder_.emplace_back(name);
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
    release(kel::TestForm, o.TestForm);
    release(kel::StartForm, o.StartForm);
    release(kel::Utility, o.Utility);
    release(kel::ProgressForm, o.ProgressForm);
    release(kel::MainForm, o.MainForm);
    release(kel::LanguModul, o.LanguModul);
    release(kel::TdIniFile, o.TdIniFile);
}

} // namespace kel
