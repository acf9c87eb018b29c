/*
 * Prints a QCustomPlot chart onto one printer page inside percentage margins, after a preview
 * dialog in which the printer, the orientation and the margins are chosen. PrintChartOnPage does
 * all of the drawing. Both the preview's paintRequested and the print button go through it, so the
 * preview shows what is printed. TChartPreviewMod owns the QPrinter; the printer box, the
 * orientation buttons, the margin boxes and the setup dialog each change the printer or the
 * margins and then call updatePreview. For PDF output the printer writes into an atomic writer's
 * temporary file, which is read back and checked before it is committed. TPrintForm seeds the
 * dialog from the settings, runs it and writes the margins back.
 */
#include "tddiagram/DiaPrint.h"

#include <qcustomplot.h>

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "support/FileBytes.h"
#include "tddata/MainServices.h"
#include "tddata/Utility.h"
#include "tddiagram/ChartOutputLayout.h"
#include "tddiagram/DiaForm.h"
#include "tdview/ChartExport.h"
#include "tdwidgets/NumberField.h"

#include <string_view>

namespace kel {

namespace {

// A printout into a PDF file failed (the graphic export has its own text).
constexpr int kTextPdfNotWritten = 3105;

// Passes the string's length explicitly, so the whole UTF-8 text is converted, including any zero
// bytes inside it.
QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// Returns errOk or errGeneral. When chartRect is given it receives the computed rect before the
// empty check, so a caller sees the rect even when nothing is drawn.
int PrintChartOnPage(QCustomPlot& chart, QPrinter& printer, const TPrintMargins& margins, TPrintRect* chartRect)
{
    // The chart is laid out for the page, not scaled from the window: at
    // the screen's resolution a point on paper is a point of the chart's
    // fonts, so texts keep their sizes whatever the window's size (fonts
    // given in points follow the device's resolution, whatever the
    // painter's scale). The output stays vector graphics.
    if (printer.resolution() != chart.logicalDpiX())
        printer.setResolution(chart.logicalDpiX());
    // The paintable part of the page in pixels at the resolution just set, so the rect below is
    // measured in the chart's own pixels.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const TPrintRect r = PrintChartRect(page.width(), page.height(), margins);
    if (chartRect) *chartRect = r;
    const int width = static_cast<int>(r.Width());
    const int height = static_cast<int>(r.Height());
    // Margins that leave no room give an empty rect or a size truncated to zero; nothing is drawn
    // then.
    if (r.IsEmpty() || width <= 0 || height <= 0) return errGeneral;
    TChartOutputLayout layout(chart, width, height);
    QCPPainter painter;
    if (!painter.begin(&printer)) return errGeneral;
    // Vectorized mode without caching keeps the chart's layers from being drawn as cached pixmaps,
    // so the page gets vector output.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    // Moves the origin to the rect's top-left corner. The chart, drawn from (0,0) with the rect's
    // size, then lands inside the margins.
    painter.translate(r.Left, r.Top);
    chart.toPainter(&painter, width, height);
    painter.end();
    return errOk;
}

// The QPrinter is requested at high resolution, but PrintChartOnPage resets its resolution to the
// chart's logical DPI on each drawing.
TChartPreviewMod::TChartPreviewMod(QCustomPlot& chart, const TPrintMargins& margins, QWidget* parent,
                                   const TLangTable& texts, char decimalSeparator)
    : QDialog(parent), chart_(chart), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)), texts_(texts)
{
    setWindowTitle(qs(texts.text(800)));
    printer_->setPageOrientation(QPageLayout::Landscape);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(qs(texts.text(801)), this));
    PrinterBox = new QComboBox(this);
    const QStringList names = QPrinterInfo::availablePrinterNames();
    // Installed printers carry no item data. Only the PDF entry added next carries "pdf", which is
    // how PdfChosen tells the two kinds apart.
    PrinterBox->addItems(names);
    // Printing into a PDF file is offered on every desktop, also where no
    // printer is installed.
    PrinterBox->addItem(QString::fromStdString(texts_.text(kTextPdfPrinter)), QStringLiteral("pdf"));
    const QString current = QPrinterInfo::defaultPrinterName();
    // Without a default printer, or when its name is not in the list, the box stays on its first
    // entry, which is the PDF entry when no printer is installed.
    if (!current.isEmpty()) PrinterBox->setCurrentText(current);
    top->addWidget(PrinterBox, 1);
    SetupButton = new QPushButton(qs(texts.text(802)), this);
    PrintButton = new QPushButton(qs(texts.text(803)), this);
    CloseButton = new QPushButton(qs(texts.text(804)), this);
    top->addWidget(SetupButton);
    top->addWidget(PrintButton);
    top->addWidget(CloseButton);

    auto* orientation = new QGroupBox(qs(texts.text(805)), this);
    auto* orientationLayout = new QVBoxLayout(orientation);
    OrientationButton[0] = new QRadioButton(qs(texts.text(806)), orientation);
    OrientationButton[1] = new QRadioButton(qs(texts.text(807)), orientation);
    OrientationButton[1]->setChecked(true);
    for (QRadioButton* b : OrientationButton) orientationLayout->addWidget(b);

    auto* marginGroup = new QGroupBox(qs(texts.text(808)), this);
    auto* marginLayout = new QGridLayout(marginGroup);
    // Margin values by index: 0 left, 1 top, 2 right, 3 bottom. cell gives each one's grid row and
    // column.
    const int values[4] = {margins.Left, margins.Top, margins.Right, margins.Bottom};
    const int cell[4][2] = {{1, 0}, {0, 1}, {1, 2}, {2, 1}};  // left, top, right, bottom around a cross
    // Made in the order the cross is read (top, left, right, bottom), which
    // is the order Tab visits them.
    for (const int i : {1, 0, 2, 3}) {
        MarginBox[i] = new TNumberSpinBox(marginGroup, decimalSeparator, texts_);
        MarginBox[i]->setRange(0, kPrintMarginMax);
        MarginBox[i]->setSuffix(QStringLiteral(" %"));
        // Stored margins outside the box's range are clamped into it rather than passed on.
        MarginBox[i]->setValue(std::clamp(values[i], 0, kPrintMarginMax));
        marginLayout->addWidget(MarginBox[i], cell[i][0], cell[i][1]);
    }

    auto* side = new QVBoxLayout;
    side->addWidget(orientation);
    side->addWidget(marginGroup);
    side->addStretch(1);

    Preview = new QPrintPreviewWidget(printer_.get(), this);
    Preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    Preview->fitInView();
    // Laid out only once the dialog is shown: the first page is fitted then,
    // else it comes up blank in a view sized for no page.
    QTimer::singleShot(0, Preview, [this] {
        Preview->updatePreview();
        Preview->fitInView();
    });
    auto* body = new QHBoxLayout;
    body->addLayout(side);
    body->addWidget(Preview, 1);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(body, 1);
    resize(900, 640);

    // Replaceable by a caller; the default opens a non-native save dialog. Cancel returns false
    // and leaves fileName as it was. A name not ending in .pdf, in any letter case, gets the
    // extension appended: "report" becomes "report.pdf", while "Chart.PDF" stays as it is.
    AskPdfFileName = [this](std::string& fileName) {
        const QString chosen = QFileDialog::getSaveFileName(this, QString::fromStdString(texts_.text(kTextPdfPrinter)),
                                                            QString::fromStdString(fileName),
                                                            QStringLiteral("PDF (*.pdf)"), nullptr,
                                                            QFileDialog::DontUseNativeDialog);
        if (chosen.isEmpty()) return false;
        fileName = chosen.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? chosen.toStdString()
                                                                                 : (chosen + QStringLiteral(".pdf")).toStdString();
        return true;
    };
    // Run once by hand before the signals are connected, so the printer's output format and
    // orientation match the box's initial entry.
    printerChosen(PrinterBox->currentIndex());

    connect(Preview, &QPrintPreviewWidget::paintRequested, this, &TChartPreviewMod::paintPreview);
    connect(PrinterBox, &QComboBox::currentIndexChanged, this, &TChartPreviewMod::printerChosen);
    for (QRadioButton* b : OrientationButton)
        connect(b, &QRadioButton::toggled, this, [this](bool on) { if (on) orientationChosen(); });
    for (QSpinBox* box : MarginBox)
        connect(box, &QSpinBox::valueChanged, Preview, &QPrintPreviewWidget::updatePreview);
    connect(SetupButton, &QPushButton::clicked, this, [this] {
        QPrintDialog dialog(printer_.get(), this);
        if (dialog.exec() == QDialog::Accepted) {
            // An orientation chosen in the printer dialog is mirrored into the radio buttons;
            // checking one also triggers orientationChosen.
            OrientationButton[printer_->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0]->setChecked(true);
            Preview->updatePreview();
        }
    });
    connect(PrintButton, &QPushButton::clicked, this, &TChartPreviewMod::printNow);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

TChartPreviewMod::~TChartPreviewMod() = default;

TPrintMargins TChartPreviewMod::Margins() const
{
    return {MarginBox[0]->value(), MarginBox[1]->value(), MarginBox[2]->value(), MarginBox[3]->value()};
}

bool TChartPreviewMod::PdfChosen() const
{
    return PrinterBox->currentData().toString() == QStringLiteral("pdf");
}

void TChartPreviewMod::printerChosen(int index)
{
    // -1 comes when the box has no current entry; the printer is then left as it is.
    if (index < 0) return;
    if (PdfChosen()) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        // PDF output is always set to an A4 page; a native printer keeps its own page size.
        printer_->setPageSize(QPageSize(QPageSize::A4));
    } else {
        printer_->setOutputFormat(QPrinter::NativeFormat);
        printer_->setPrinterName(PrinterBox->itemText(index));
    }
    // A PDF file has no printer properties.
    SetupButton->setEnabled(!PdfChosen());
    // Applied again from the radio buttons after the output changed, so the chosen orientation
    // holds for the newly chosen output.
    printer_->setPageOrientation(OrientationButton[1]->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    Preview->updatePreview();
}

void TChartPreviewMod::orientationChosen()
{
    printer_->setPageOrientation(OrientationButton[1]->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    Preview->updatePreview();
}

void TChartPreviewMod::printNow()
{
    if (!PdfChosen()) {
        // An empty output file name sends the job to the printer rather than to a file.
        printer_->setOutputFileName(QString());
        PrintChartOnPage(chart_, *printer_, Margins());
        accept();
        return;
    }
    std::string fileName = ProposedPdfFile;
    if (!AskPdfFileName || !AskPdfFileName(fileName)) return;  // the preview stays open
    // The printer writes into the atomic writer's temporary file; the
    // document is checked (whole, flushed) before it replaces an older one,
    // since the printer reports success also when the disk took nothing.
    TAtomicFileWriter out;
    // Each step runs only while every step before it succeeded: open, print into the temporary
    // file, read it back, check it as a complete PDF, check it by name, commit.
    bool ok = out.Open(fileName) == errOk;
    if (ok) {
        printer_->setOutputFileName(QString::fromStdString(out.TemporaryPath().string()));
        ok = PrintChartOnPage(chart_, *printer_, Margins()) == errOk;
        printer_->setOutputFileName(QString());
        const auto bytes = readFileBytes(out.TemporaryPath().string());
        ok = ok && bytes
             && ChartFileLooksComplete(TChartFileKind::Pdf,
                                       std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))
             && out.CheckWrittenByName() == errOk && out.Commit() == errOk;
    }
    // On failure the writer is told so. When Services is set, a message names the file and the
    // system's reason.
    if (!ok) {
        out.FailWrittenByName();
        // Said where and why; the preview stays open for another file.
        if (Services != nullptr)
            Services->MessageDialog(fileWriteFailureMessage(texts_.text(kTextPdfNotWritten), fileName,
                                                            fileWriteReason(out.SystemError(), texts_, fileName)),
                                    mkError, mbOK);
        return;
    }
    // Kept for TPrintForm, which proposes it again for the next PDF.
    printedPdf_ = fileName;
    accept();
}

void TChartPreviewMod::paintPreview(QPrinter* printer)
{
    PrintChartOnPage(chart_, *printer, Margins());
}

TPrintForm::TPrintForm(const TTdIniFile& settings)
    : Margins(ReadPrintMargins(settings)), Orientation(settings.GetPrintOrientation()), settings_(settings)
{
}

int TPrintForm::PrintChart(TDiaForm& diagram)
{
    // -1 when there is nothing to print, that is no traces or no chart.
    if (diagram.Setup.TraceCount <= 0 || !diagram.Chart1) return -1;
    {
        // The dialog lives only inside this block, so it is destroyed before the settings are
        // written and the chart is replotted.
        TChartPreviewMod dialog(*diagram.Chart1, Margins, &diagram, langTable(), DecimalSeparator);
        dialog.Services = Services;
        dialog.ProposedPdfFile = PdfFileProposal(lastPdf_, settings_.GetPathExportDia(), diagram.MeasurementName());
        if (RunDialog)
            RunDialog(dialog);
        else
            dialog.exec();
        // The margins are kept whether the dialog printed or was only closed.
        Margins = dialog.Margins();
        if (!dialog.PrintedPdfFile().empty())
            lastPdf_ = dialog.PrintedPdfFile();
    }
    WritePrintMargins(settings_, Margins);
    // The chart was laid out at page size while printing; replot draws it again for its window.
    diagram.Chart1->replot();
    return 0;
}

}  // namespace kel
