// The chart as a picture file: SVG, PNG or PDF at a physical size. The
// decisions (format, sizes, the title's size) are in tdview/ChartExport.h.
#include "tddiagram/DiaForm.h"

#include "tddiagram/ChartOutputLayout.h"
#include "support/XmlText.h"
#include "tdview/ChartExport.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <qcustomplot.h>

#include <filesystem>
#include <string_view>

namespace kel {
namespace {

namespace fs = std::filesystem;

void prepare(QCPPainter& painter)
{
    // Texts stay text and lines stay lines: no cached label pixmaps.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
}

} // namespace

int TDiaForm::SaveChartAs(const std::string& fileName, double widthInch, double heightInch, int* systemError)
{
    if (systemError != nullptr) *systemError = 0;
    if (Chart1 == nullptr) return -1;
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const int w = ChartPixels(widthInch, dpi);
    const int h = ChartPixels(heightInch, dpi);
    TChartOutputLayout layout(*Chart1, w, h);
    const fs::path target(fileName);
    const TChartFileKind kind = ChartFileKindOf(fileName);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    bool ok = false;

    switch (kind) {
    case TChartFileKind::Png: {
        // Drawn at the screen layout and scaled to the exact pixel size of
        // the physical size at 300 dpi.
        QImage image(ChartPixels(widthInch, ChartExportPngDpi), ChartPixels(heightInch, ChartExportPngDpi),
                     QImage::Format_ARGB32);
        image.fill(Qt::white);
        // Fonts are laid out at the screen's resolution while drawing; the
        // file then states 300 dpi.
        const auto dotsPerMeter = [](int dpi) { return static_cast<int>(dpi / 0.0254 + 0.5); };
        image.setDotsPerMeterX(dotsPerMeter(dpi));
        image.setDotsPerMeterY(dotsPerMeter(dpi));
        {
            QCPPainter painter;
            if (painter.begin(&image)) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.scale(double(image.width()) / w, double(image.height()) / h);
                painter.setMode(QCPPainter::pmNoCaching);
                Chart1->toPainter(&painter, w, h);
                ok = painter.end();
            }
        }
        image.setDotsPerMeterX(dotsPerMeter(ChartExportPngDpi));
        image.setDotsPerMeterY(dotsPerMeter(ChartExportPngDpi));
        ok = ok && image.save(&out, "PNG");
        break;
    }
    case TChartFileKind::Pdf: {
        {
            QPdfWriter writer(&out);
            writer.setPageSize(QPageSize(QSizeF(widthInch * 25.4, heightInch * 25.4), QPageSize::Millimeter));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            writer.setResolution(dpi);
            writer.setTitle(QString::fromStdString(Headline));
            QCPPainter painter;
            if (painter.begin(&writer)) {
                prepare(painter);
                Chart1->toPainter(&painter, w, h);
                ok = painter.end();
            }
        }
        break;
    }
    case TChartFileKind::Svg: {
        {
            QSvgGenerator svg;
            svg.setOutputDevice(&out);
            svg.setSize(QSize(w, h));
            svg.setViewBox(QRect(0, 0, w, h));
            svg.setResolution(dpi);
            svg.setTitle(QString::fromStdString(Headline));
            QCPPainter painter;
            if (painter.begin(&svg)) {
                prepare(painter);
                Chart1->toPainter(&painter, w, h);
                ok = painter.end();
            }
        }
        break;
    }
    }
    out.close();
    // The SVG generator rounds the size to whole pixels; the file states the
    // exact physical size asked for. It also writes a control character of
    // a text (a file name's, a meter's) as it is, which no XML reader
    // accepts: such characters become "?" (the markup itself holds none).
    if (ok && kind == TChartFileKind::Svg)
        bytes = QByteArray::fromStdString(XmlSafeText(
            SvgWithPhysicalSize(bytes.toStdString(), widthInch * 25.4, heightInch * 25.4), "?"));
    layout.Restore();
    // Drawn into memory, checked and then written through the atomic writer:
    // a full disk or a painter that lost its output leaves an older file as
    // it was and is reported.
    return ok && PublishChartFile(target, kind, std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                  systemError) == 0
               ? 0
               : -1;
}

} // namespace kel
