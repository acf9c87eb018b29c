/*
 * Renders the diagram form's chart into a PNG of a given size and resolution, and gives report
 * generation the chart operations it needs. SaveChartAsPngForReport lays the chart out at 96
 * logical pixels per inch and scales the rendering up to the asked dpi. It encodes the picture in
 * memory and passes the bytes to PublishChartFile. TReportChartHost shows a chart kind on the
 * shared diagram form, saves it at 300 dpi and reports failures in a box. RestoreChartState reads
 * the set-up and position that SaveChartState stored.
 */
#include "tddiagram/ReportChartHost.h"

#include "support/ErrorCode.h"
#include "tddata/MainServices.h"
#include "tddata/Utility.h"
#include "tddiagram/ChartOutputLayout.h"
#include "tddiagram/DiaForm.h"
#include "tdview/ChartExport.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QCursor>
#include <QImage>

#include <string_view>

namespace kel {

namespace {
constexpr int kTextChartExportFailed = 108;
// "Zur Zeit ist keine Diagramm-Ansicht verfügbar!": the chart cannot show the kind.
constexpr int kTextNoDiagramView = 447;
// QCustomPlot lays a chart out in logical pixels of 96 per inch; the scale
// factor then gives the asked resolution.
constexpr double kLogicalDpi = 96.0;
} // namespace

int SaveChartAsPngForReport(TDiaForm& dia, const std::filesystem::path& file, double widthInch, double heightInch,
                            double dpi, int* systemError)
{
    // A missing chart, or a size or resolution that is zero or negative, fails before anything is
    // drawn.
    if (dia.Chart1 == nullptr || widthInch <= 0 || heightInch <= 0 || dpi <= 0)
        return errGeneral;
    // Rounds to the nearest logical pixel, e.g. 6.5 in gives 6.5*96+0.5 = 624.5, so 624.
    const int width = static_cast<int>(widthInch * kLogicalDpi + 0.5);
    const int height = static_cast<int>(heightInch * kLogicalDpi + 0.5);
    const TChartOutputLayout layout(*dia.Chart1, width, height);
    // The scale factor is dpi/96, so at 300 dpi a 624-pixel width renders 624*3.125 = 1950 pixels.
    QImage image = dia.Chart1->toPixmap(width, height, dpi / kLogicalDpi).toImage();
    // The dpi is rounded to whole dots per inch first, e.g. 300/0.0254 = 11811.02, so 11811.
    const int dotsPerMeter = static_cast<int>(static_cast<int>(dpi + 0.5) / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // Into memory first: the picture file is checked and replaced whole.
    QByteArray bytes;
    QBuffer out(&bytes);
    // A null image, an unopened buffer or a failed encoding all give errFileWrite, and no file is
    // touched.
    if (image.isNull() || !out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG"))
        return errFileWrite;
    out.close();
    return PublishChartFile(file, TChartFileKind::Png, std::string_view(bytes.constData(), std::size_t(bytes.size())),
                            systemError);
}

TReportChartHost::TReportChartHost(TDiaForm& dia, TMainServices& services, std::function<TConfigData()> configuration,
                                   std::function<bool(const std::string& file)> openDocument, const TLangTable& texts)
    : dia_(dia), services_(services), configuration_(std::move(configuration)),
      openDocument_(std::move(openDocument)), texts_(texts)
{
}

int TReportChartHost::ExportChartForReport(int kind, bool weighted, const std::filesystem::path& file,
                                           double widthInch, double heightInch, bool extra)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Without a configuration callback, the chart is shown with a default TConfigData.
    int rc = dia_.ShowChart(static_cast<uint8_t>(kind), weighted, configuration_ ? configuration_() : TConfigData{},
                            extra);
    // As the template document's box: the file, then why.
    std::string reason;
    if (rc != 0) {
        reason = texts_.text(kTextNoDiagramView);
    } else {
        int systemError = 0;
        rc = SaveChartAsPngForReport(dia_, file, widthInch, heightInch, 300.0, &systemError);
        if (rc != 0)
            reason = fileWriteReason(systemError, texts_, file.string());
    }
    // The cursor is restored before the box, so the box is not shown under the wait cursor.
    QApplication::restoreOverrideCursor();
    // The box text is three lines joined by CRLF: the failure text, the path, and the reason.
    if (rc != 0)
        services_.MessageDialog(texts_.text(kTextChartExportFailed) + "\r\n" + file.string() + "\r\n" + reason,
                                mkError, mbOK);
    return rc;
}

void TReportChartHost::SaveChartState()
{
    SavedChartSetup = dia_.Setup;
    // The parent widget, when there is one, is what moves on screen, so its position is the one
    // stored.
    const QWidget* frame = dia_.parentWidget() != nullptr ? dia_.parentWidget() : &dia_;
    SavedChartPos = frame->pos();
}

void TReportChartHost::RestoreChartState()
{
    QWidget* frame = dia_.parentWidget() != nullptr ? dia_.parentWidget() : &dia_;
    frame->move(SavedChartPos);
    dia_.ShowChart(SavedChartSetup.Kind, SavedChartSetup.Weighted,
                   configuration_ ? configuration_() : TConfigData{}, SavedChartSetup.Extra);
}

void TReportChartHost::SetBusyCursor(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool TReportChartHost::OpenDocument(const std::filesystem::path& file)
{
    // Gives false when no opener callback was given.
    return openDocument_ && openDocument_(file.string());
}

} // namespace kel
