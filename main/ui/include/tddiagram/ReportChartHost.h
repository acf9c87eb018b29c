#pragma once
// The program's side of the Word report (TWordReportHost): the diagram
// window draws each report diagram and saves it as a PNG at 300 dpi, the
// hourglass cursor, the desktop's application for the finished document.
//
// ExportChartForReport shows the chart kind in the diagram window (as the
// main window's ExportChartForReport does), renders it at the asked size in
// inches and 300 dots per inch, and on failure shows text 108, the file
// name and why (text 447 when the chart cannot show the kind, else the
// disk's reason), each on a line of its own; the result is 0 or the
// failing code. SaveChartState
// keeps the diagram's set-up and the position of its window,
// RestoreChartState puts both back and shows the kept chart again.
//
// Nothing is owned; the diagram window and the services outlive the host.

#include "tddata/ConfigData.h"
#include "tdview/DiaSetup.h"
#include "tdview/WordReport.h"

#include <QPoint>

#include <functional>

namespace kel {

class TDiaForm;
class TMainServices;

class TReportChartHost : public TWordReportHost {
public:
    TReportChartHost(TDiaForm& dia, TMainServices& services, std::function<TConfigData()> configuration,
                     std::function<bool(const std::string& file)> openDocument, const TLangTable& texts = langTable());

    int ExportChartForReport(int kind, bool weighted, const std::filesystem::path& file, double widthInch,
                             double heightInch, bool extra) override;
    void SaveChartState() override;
    void RestoreChartState() override;
    void SetBusyCursor(bool busy) override;
    bool OpenDocument(const std::filesystem::path& file) override;

    // The kept state (TMainForm.SavedChartSetup, SavedChartLeft/Top).
    TDiaSetup SavedChartSetup;
    QPoint SavedChartPos;

private:
    TDiaForm& dia_;
    TMainServices& services_;
    std::function<TConfigData()> configuration_;
    std::function<bool(const std::string&)> openDocument_;
    const TLangTable& texts_;
};

// Renders the diagram window's chart as a PNG of the given size at `dpi`
// (the resolution is written into the file). 0, or errFileWrite with the
// system's error in systemError when given (0 when the disk was not at fault).
int SaveChartAsPngForReport(TDiaForm& dia, const std::filesystem::path& file, double widthInch, double heightInch,
                            double dpi = 300.0, int* systemError = nullptr);

} // namespace kel
