#include "tdui/ProjectReport.h"

#include "tddata/ConfigData.h"
#include "tddata/DataModul.h"
#include "tddiagram/DiaForm.h"
#include "tddiagram/ReportChartHost.h"
#include "tdui/KennValForm.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdview/WordReport.h"

#include <QTableWidget>

namespace kel {

namespace {

TReportChartHost makeHost()
{
    return TReportChartHost(
        *kel::DiaForm, *kel::MainForm,
        [] { return kel::ConfigForm != nullptr ? kel::ConfigForm->ConfigData : TConfigData{}; },
        [](const std::string& file) { return kel::MainForm->OpenDocument && kel::MainForm->OpenDocument(file); });
}

} // namespace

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

int CreateProjectTemplateDoc(const std::filesystem::path& templateFile, TProjektTemplateData& t, TProgLog* log,
                             bool quiet)
{
    TReportChartHost host = makeHost();
    TWordReport report(kel::MainForm->ProgramFolder, *kel::MainForm, host, log);
    return report.CreateWordTemplateDoc(templateFile, t, ResultTableCaptions(), quiet);
}

int MakeProjectWordReport(const TProjektData& project, TProgLog* log)
{
    TReportChartHost host = makeHost();
    TWordReport report(kel::MainForm->ProgramFolder, *kel::MainForm, host, log);
    return report.MakeProjectReport(project, *kel::DataModul, kel::DataModul->CurData);
}

} // namespace kel
