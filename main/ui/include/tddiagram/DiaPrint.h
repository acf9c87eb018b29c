// Printing and print preview of the diagram window's chart.
//
// TPrintForm keeps the print margins between runs (settings file, [Global]
// PrintMargin*); TChartPreviewMod is the preview dialog: printer, printer
// properties, orientation (starts in landscape), the four margins in percent
// of the printable page, print and close. The page layout itself comes from
// PrintChartRect (tdview/PrintLayout.h).
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tdview/PrintLayout.h"
#include "tddata/TdIniFile.h"
#include "tddata/LanguModul.h"

class QCustomPlot;
class QPrinter;
class QPrintPreviewWidget;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kel {

class TDiaForm;
class TMainServices;

// The text of the preview's printer entry that prints into a PDF file, and
// of the title of its save dialog ("PDF-Datei").
inline constexpr int kTextPdfPrinter = 3017;

// Renders the chart on one page of the printer, inside PrintChartRect of the
// printer's printable area (device pixels, origin at its top left corner).
// chartRect (optional) receives the rectangle used. 0, or errGeneral when
// the printer cannot be opened or the rectangle is empty (nothing printed).
int PrintChartOnPage(QCustomPlot& chart, QPrinter& printer, const TPrintMargins& margins,
                     TPrintRect* chartRect = nullptr);

class TChartPreviewMod : public QDialog {
    Q_OBJECT
public:
    // chart: not owned, must outlive the dialog. The dialog starts in
    // landscape orientation with the given margins.
    // The margins are read with the decimal separator given.
    TChartPreviewMod(QCustomPlot& chart, const TPrintMargins& margins, QWidget* parent = nullptr,
                     const TLangTable& texts = langTable(), char decimalSeparator = '.');
    ~TChartPreviewMod() override;

    // The margins as the controls show them now.
    TPrintMargins Margins() const;
    // The entry of PrinterBox is the PDF file (always offered, also without
    // any printer installed).
    bool PdfChosen() const;
    // Asked for the file when printing into a PDF file, with fileName
    // holding ProposedPdfFile; false: not printed, the preview stays open.
    // Default: Qt's save dialog, opened on the proposal.
    std::function<bool(std::string& fileName)> AskPdfFileName;
    std::string ProposedPdfFile;
    // The PDF file written last (empty until one was written).
    const std::string& PrintedPdfFile() const { return printedPdf_; }
    // Where a PDF file that could not be written is reported (text 451 and
    // the file; the older file stays as it was). Not owned; may be null.
    TMainServices* Services = nullptr;
    QPrinter& Printer() { return *printer_; }

    QComboBox* PrinterBox = nullptr;
    QPushButton* SetupButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* CloseButton = nullptr;
    std::array<QRadioButton*, 2> OrientationButton{};  // portrait, landscape
    std::array<QSpinBox*, 4> MarginBox{};               // left, top, right, bottom
    QPrintPreviewWidget* Preview = nullptr;

private:
    void printerChosen(int index);
    void orientationChosen();
    void printNow();
    void paintPreview(QPrinter* printer);

    QCustomPlot& chart_;
    std::unique_ptr<QPrinter> printer_;
    const TLangTable& texts_;
    std::string printedPdf_;
};

class TPrintForm {
public:
    // Reads the margins (ReadPrintMargins) and the stored orientation.
    explicit TPrintForm(const TTdIniFile& settings);

    // -1 when the diagram shows no trace (nothing shown); else runs the
    // preview on the diagram's chart, stores the margins the dialog left
    // (also when it was closed without printing) and gives 0.
    int PrintChart(TDiaForm& diagram);

    TPrintMargins Margins;
    uint8_t Orientation = 1;  // kept only: the preview always starts in landscape
    // Runs the dialog; null: exec(). Tests drive the dialog through it.
    std::function<void(TChartPreviewMod&)> RunDialog;
    // Passed to the dialog (its Services).
    TMainServices* Services = nullptr;
    // Of the user's locale: the margin fields read "1,5" with it.
    char DecimalSeparator = '.';

private:
    TTdIniFile settings_;
    std::string lastPdf_;  // the PDF file printed into last in this run
};

}  // namespace kel
