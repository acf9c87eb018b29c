/*
 * Connects the Word report builder to the program's global windows. makeHost builds a chart host
 * from DiaForm, MainForm and two callbacks, and each entry point constructs a fresh TWordReport
 * around that host. The caption helpers supply the two-column captions of the result table, either
 * from the characteristic-values grid or from the standard of a weight definition. MainForm,
 * DiaForm and DataModul must be non-null when these functions run.
 */
#include "tdui/ProjectReport.h"

#include "tddata/ConfigData.h"
#include "tddata/DataModul.h"
#include "tddiagram/DiaForm.h"
#include "tddiagram/ReportChartHost.h"
#include "tdui/KennValForm.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "instrument/CodeTables.h"
#include "tdeval/WeightDefs.h"
#include "tdview/KennValTable.h"
#include "tdview/WordReport.h"

#include <QTableWidget>

namespace kel {

namespace {

// The config callback reads ConfigForm each time it is called, giving a default TConfigData
// without that form. The open callback returns false when MainForm has no OpenDocument handler.
TReportChartHost makeHost()
{
    return TReportChartHost(
        *kel::DiaForm, *kel::MainForm,
        [] { return kel::ConfigForm != nullptr ? kel::ConfigForm->ConfigData : TConfigData{}; },
        [](const std::string& file) { return kel::MainForm->OpenDocument && kel::MainForm->OpenDocument(file); },
        kel::MainForm->Texts());
}

} // namespace

// Always 8 rows of 2 cells. A cell the grid lacks, or every cell when KennValForm is null, stays
// empty; a 5-row grid fills rows 0 to 4 and leaves rows 5 to 7 blank.
std::vector<std::array<std::string, 2>> ResultTableCaptions()
{
    std::vector<std::array<std::string, 2>> captions(8);
    const QTableWidget* grid = kel::KennValForm != nullptr ? kel::KennValForm->Grid : nullptr;
    for (int r = 0; grid != nullptr && r < 8 && r < grid->rowCount(); ++r)
        for (int c = 0; c < 2 && c < grid->columnCount(); ++c)
            if (const QTableWidgetItem* item = grid->item(r, c))
                captions[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = item->text().toStdString();
    return captions;
}

// Class 0 takes DefaultWholeBody, class 1 DefaultHandArm; when that index is negative, or for any
// other class, the first definition with that VibClass is used. With no form, or no valid index,
// standard stays 0.
std::vector<std::array<std::string, 2>> ClassResultTableCaptions(int vibClass, const TLangTable& texts)
{
    const TConfWeightForm* weights = kel::ConfWeightForm;
    uint8_t standard = 0;
    if (weights != nullptr) {
        int index = vibClass == 0 ? weights->DefaultWholeBody : vibClass == 1 ? weights->DefaultHandArm : -1;
        for (int i = 0; index < 0 && i < weights->Count; ++i)
            if (weights->Definitions[static_cast<std::size_t>(i)].VibClass == vibClass)
                index = i;
        if (index >= 0 && index < weights->Count)
            standard = weights->Definitions[static_cast<std::size_t>(index)].NormCode;
    }
    // Classes other than 1 and 2 map to mkWholeBody.
    const TMeasKind kind = vibClass == 1 ? mkHandArm : vibClass == 2 ? TMeasKind(5) : mkWholeBody;
    return ResultTableCaptionsFor(standard, kind, texts);
}

// Without explicit captions, they are read from the characteristic-values grid at call time.
int CreateProjectTemplateDoc(const std::filesystem::path& templateFile, TProjektTemplateData& t, TProgLog* log,
                             bool quiet, const std::vector<std::array<std::string, 2>>* captions)
{
    TReportChartHost host = makeHost();
    TWordReport report(kel::MainForm->ProgramFolder, *kel::MainForm, host, log, kel::MainForm->Texts());
    return report.CreateWordTemplateDoc(templateFile, t, captions != nullptr ? *captions : ResultTableCaptions(),
                                        quiet);
}

// Reports over DataModul's current data and returns the builder's result.
int MakeProjectWordReport(const TProjektData& project, TProgLog* log)
{
    TReportChartHost host = makeHost();
    TWordReport report(kel::MainForm->ProgramFolder, *kel::MainForm, host, log, kel::MainForm->Texts());
    return report.MakeProjectReport(project, *kel::DataModul, kel::DataModul->CurData);
}

} // namespace kel
