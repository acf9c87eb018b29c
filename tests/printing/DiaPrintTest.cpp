#include "tddiagram/DiaPrint.h"
#include "FieldWords.h"

#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "tddata/MainServices.h"
#include "tddata/DataModul.h"
#include "tddata/TdIniFile.h"
#include "tddiagram/DiaForm.h"
#include "PdfWords.h"
#include "TabChain.h"
#include "TempFolder.h"
#include "TestOutput.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kel::TPrintMargins;

// Page objects of a PDF file (the page tree node "/Pages" excluded).
int pdfPageCount(const fs::path& file)
{
    const std::string bytes = kel::test::readWholeFile(file);
    const std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()));
}

TEST(DiaPrint, ChartGoesOnOnePageInsideTheMargins)
{
    kel::test::TempFolder folder;
    QCustomPlot chart;
    chart.resize(800, 500);
    QCPGraph* graph = chart.addGraph();
    graph->setData({0, 1, 2, 3}, {0, 2, 1, 3});
    chart.rescaleAxes();
    chart.replot();

    struct Case {
        const char* name;
        QPageLayout::Orientation orientation;
        TPrintMargins margins;
        int result;
        int pages;
    };
    const Case cases[] = {
        {"landscape, default margins", QPageLayout::Landscape, {5, 20, 5, 5}, kel::errOk, 1},
        {"portrait, uneven margins", QPageLayout::Portrait, {10, 5, 30, 40}, kel::errOk, 1},
        {"margins leave no room", QPageLayout::Landscape, {50, 0, 50, 0}, kel::errGeneral, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder.path() / ("chart" + std::to_string(n++) + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file.string()));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(c.orientation);

        kel::TPrintRect used;
        EXPECT_EQ(kel::PrintChartOnPage(chart, printer, c.margins, &used), c.result);
        // The rectangle is the layout function's on the printable area, whose
        // long side follows the orientation.
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        EXPECT_EQ(page.width() > page.height(), c.orientation == QPageLayout::Landscape);
        const kel::TPrintRect expected = kel::PrintChartRect(page.width(), page.height(), c.margins);
        EXPECT_DOUBLE_EQ(used.Left, expected.Left);
        EXPECT_DOUBLE_EQ(used.Top, expected.Top);
        EXPECT_DOUBLE_EQ(used.Right, expected.Right);
        EXPECT_DOUBLE_EQ(used.Bottom, expected.Bottom);
        if (c.pages > 0) {
            ASSERT_TRUE(fs::exists(file));
            EXPECT_EQ(pdfPageCount(file), c.pages);
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
    }
}

using kel::test::PdfWord;
using kel::test::pdfWords;

// Printed from the preview into a PDF file (offered also without any
// printer), the chart's texts are extractable and of the size they have on
// screen, and the chart spreads over the page between the margins.
TEST(DiaPrint, PdfFileFromThePreviewLooksLikeTheScreen)
{
    kel::test::TempFolder folder;
    QCustomPlot chart;
    chart.resize(800, 500);
    chart.addGraph()->setData({0, 10, 20, 30}, {0.1, 0.4, 0.2, 0.3});
    chart.xAxis->setLabel(QStringLiteral("Zeit [s]"));
    chart.yAxis->setLabel(QStringLiteral("Beschleunigung"));
    chart.rescaleAxes();
    chart.replot();

    kel::TChartPreviewMod dialog(chart, {5, 20, 5, 5});
    const int pdfEntry = dialog.PrinterBox->findData(QStringLiteral("pdf"));
    ASSERT_GE(pdfEntry, 0);
    EXPECT_EQ(dialog.PrinterBox->itemText(pdfEntry).toStdString(), "PDF-Datei");
    {
        // The entry speaks the program's language.
        kel::TLangTable english;
        english.setText(kel::kTextPdfPrinter, "PDF file");
        kel::TChartPreviewMod englishDialog(chart, {5, 20, 5, 5}, nullptr, english);
        EXPECT_EQ(englishDialog.PrinterBox->itemText(englishDialog.PrinterBox->findData(QStringLiteral("pdf"))),
                  QStringLiteral("PDF file"));
    }
    dialog.PrinterBox->setCurrentIndex(pdfEntry);
    EXPECT_TRUE(dialog.PdfChosen());
    EXPECT_TRUE(dialog.PrintButton->isEnabled());
    EXPECT_FALSE(dialog.SetupButton->isEnabled());

    // Cancelling the file name prints nothing and keeps the preview.
    const fs::path file = folder.path() / "chart.pdf";
    dialog.AskPdfFileName = [](std::string&) { return false; };
    dialog.PrintButton->click();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(dialog.result(), 0);

    dialog.AskPdfFileName = [&](std::string& name) {
        name = file.string();
        return true;
    };
    dialog.PrintButton->click();
    ASSERT_TRUE(fs::exists(file));
    kel::test::keepTestOutput(file);
    EXPECT_EQ(pdfPageCount(file), 1);

    double pageWidth = 0.0;
    const std::vector<PdfWord> words = pdfWords(file, pageWidth);
    ASSERT_GT(pageWidth, 800.0); // A4 landscape: 842 pt
    double right = 0.0;
    bool label = false;
    const double screenHeight = QFontMetricsF(chart.xAxis->labelFont()).height() * 72.0 / chart.logicalDpiY();
    for (const PdfWord& w : words) {
        SCOPED_TRACE(w.text);
        // Texts as on screen, scaled by the page: a few points high (the
        // smaller side of the box, for the vertical axis label and for
        // narrow digits).
        const double size = std::min(w.xMax - w.xMin, w.yMax - w.yMin);
        EXPECT_GT(size, 0.3 * screenHeight);
        EXPECT_LT(size, 3.0 * screenHeight);
        right = std::max(right, w.xMax);
        label = label || w.text == "Zeit";
    }
    EXPECT_TRUE(label);
    // The tick labels reach the right part of the page.
    EXPECT_GT(right, 0.8 * pageWidth);
}

// Printing into a PDF file on a full disk: the printer reports success
// whatever reached the disk, so the document is checked and written through
// the atomic writer; the older file stays as it was, the box names the file,
// and the preview stays open for another try.
TEST(DiaPrint, PdfFileOnAFullDiskKeepsTheOlderFile)
{
    kel::test::TempFolder folder;
    QCustomPlot chart;
    chart.resize(800, 500);
    chart.addGraph()->setData({0, 10, 20, 30}, {0.1, 0.4, 0.2, 0.3});
    chart.rescaleAxes();
    chart.replot();

    kel::TChartPreviewMod dialog(chart, {5, 20, 5, 5});
    kel::TFakeMainServices services;
    dialog.Services = &services;
    dialog.PrinterBox->setCurrentIndex(dialog.PrinterBox->findData(QStringLiteral("pdf")));
    const fs::path file = folder.path() / "chart.pdf";
    kel::test::writeWholeFile(file, "older document");
    dialog.AskPdfFileName = [&](std::string& name) {
        name = file.string();
        return true;
    };

    kel::setAtomicWriteFailurePoint(1000);
    dialog.PrintButton->click();
    kel::setAtomicWriteFailurePoint(std::nullopt);
    EXPECT_EQ(kel::test::readWholeFile(file), "older document");
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text,
              "Die PDF-Datei des Ausdrucks konnte nicht erzeugt werden:  (" + kel::langTable().text(711) + ")\r\n" +
                  file.string());
    EXPECT_EQ(services.messages[0].kind, kel::mkError);
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);

    // With room on the disk the same print replaces it.
    dialog.PrintButton->click();
    EXPECT_EQ(kel::test::readWholeFile(file).substr(0, 5), "%PDF-");
    EXPECT_EQ(pdfPageCount(file), 1);
    EXPECT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// Tab goes through the preview's controls as they are laid out: the
// printer row, the orientation, then the margins around their cross read
// top, left, right, bottom.
TEST(DiaPrint, TabFollowsTheLayout)
{
    QCustomPlot chart;
    chart.addGraph()->setData({0, 1}, {0, 1});
    kel::TChartPreviewMod dialog(chart, {5, 20, 5, 5});
    dialog.show();
    const std::vector<QWidget*> chain = kel::test::tabChain(&dialog);
    const std::vector<QWidget*> expected = {dialog.PrinterBox,           dialog.PrintButton,
                                            dialog.CloseButton,          dialog.OrientationButton[0],
                                            dialog.OrientationButton[1], dialog.MarginBox[1],
                                            dialog.MarginBox[0],         dialog.MarginBox[2],
                                            dialog.MarginBox[3]};
    int last = -1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const int at = kel::test::tabIndex(chain, expected[i]);
        EXPECT_GT(at, last);
        last = at;
    }
    dialog.hide();
}

// A margin typed in German and left with Tab, as a keyboard user leaves it:
// a refused value says why once the next field has the keyboard, and a
// refused paste puts back what the field showed, not a text typed before.
TEST(DiaPrint, MarginsTypedPastedAndLeftWithTab)
{
    QCustomPlot chart;
    chart.addGraph()->setData({0, 1}, {0, 1});
    kel::TChartPreviewMod dialog(chart, {5, 20, 5, 5}, nullptr, kel::langTable(), ',');
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QSpinBox* top = dialog.MarginBox[1];
    const std::string outOfRange = "Nur Zahlen von 0 bis " + std::to_string(top->maximum()) + ": der Wert davor bleibt stehen.";
    struct Step {
        const char* what;
        const char* typed;  // typed over the whole field, then Tab
        const char* pasted; // or pasted over it (nothing else)
        const char* shown;  // the field's text afterwards
        std::string note;   // the tip, or empty
    };
    const Step steps[] = {
        {"1,5 is read and rounded", "1,5", nullptr, "2 %", ""},
        {"a paste with letters after it: the 2 % stays", nullptr, "12abc", "2 %", "Keine Zahl: der Wert davor bleibt stehen."},
        {"left with Tab, the 2 % is kept", "", nullptr, "2 %", ""},
        {"95 is beyond the range: said after Tab", "95", nullptr, "2 %", outOfRange},
        {"7 is kept", "7", nullptr, "7 %", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // A tip of the step before goes at once (hideText lets it fade).
        kel::test::HideFieldWords();
        top->setFocus(Qt::TabFocusReason);
        if (s.pasted != nullptr) {
            top->selectAll();
            QApplication::clipboard()->setText(QString::fromUtf8(s.pasted));
            QTest::keyClick(top, Qt::Key_V, Qt::ControlModifier);
        } else {
            if (*s.typed != 0) {
                top->selectAll();
                QTest::keyClick(top, Qt::Key_Delete);
                QTest::keyClicks(top, QString::fromUtf8(s.typed));
            }
            QTest::keyClick(top, Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), top->findChild<QLineEdit*>());
        }
        QApplication::processEvents();
        EXPECT_EQ(top->text().toStdString(), s.shown);
        EXPECT_EQ(kel::test::ShownFieldWord(), s.note);
    }
    EXPECT_EQ(top->value(), 7);

    // A refused value left by closing the dialog: no word stays behind over
    // the window below.
    top->setFocus(Qt::TabFocusReason);
    top->selectAll();
    QTest::keyClick(top, Qt::Key_Delete);
    QTest::keyClicks(top, "95");
    QTest::keyClick(top, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    QApplication::processEvents();
    EXPECT_FALSE(QToolTip::isVisible());
}

class PrintChartTest : public testing::Test {
protected:
    void SetUp() override
    {
        ini_ = std::make_unique<kel::TTdIniFile>(iniFile(), folder_.path().string());
        dm_ = std::make_unique<kel::TDataModul>(*ini_);
    }
    fs::path iniFile() const { return folder_.path() / "KelTremoda.ini"; }
    kel::test::TempFolder folder_;
    std::unique_ptr<kel::TTdIniFile> ini_;
    std::unique_ptr<kel::TDataModul> dm_;
};

TEST_F(PrintChartTest, WithoutTracesNothingIsShownOrStored)
{
    kel::test::writeWholeFile(iniFile(), "[Global]\nPrintMarginTop=95\n");
    kel::TDiaForm diagram(*dm_, nullptr);
    kel::TPrintForm form(*ini_);
    bool shown = false;
    form.RunDialog = [&](kel::TChartPreviewMod&) { shown = true; };
    EXPECT_EQ(form.PrintChart(diagram), -1);
    EXPECT_FALSE(shown);
    EXPECT_EQ(kel::test::readWholeFile(iniFile()).find("PrintMarginTop=5"), std::string::npos);
}

// Printing into a PDF file proposes a file: first the measurement's name
// in the graphic export's folder, then the file printed into last.
TEST_F(PrintChartTest, PdfFileProposesTheMeasurementThenTheLastFile)
{
    dm_->CurData.FileCount = 1;
    dm_->CurData.Folder = (folder_.path() / "meas").string() + "/";
    dm_->CurData.SetName = "kurz.vmd";
    fs::create_directories(folder_.path() / "charts");
    ini_->SetPathExportDia((folder_.path() / "charts").string() + "/");
    kel::TDiaForm diagram(*dm_, nullptr);
    diagram.Setup.TraceCount = 1;
    kel::TPrintForm form(*ini_);
    std::vector<std::string> proposed;
    const std::string chosen = (folder_.path() / "elsewhere.pdf").string();
    form.RunDialog = [&](kel::TChartPreviewMod& dialog) {
        dialog.PrinterBox->setCurrentIndex(dialog.PrinterBox->findData(QStringLiteral("pdf")));
        dialog.AskPdfFileName = [&](std::string& name) {
            proposed.push_back(name);
            name = chosen;
            return true;
        };
        dialog.PrintButton->click();
    };
    EXPECT_EQ(form.PrintChart(diagram), 0);
    EXPECT_EQ(form.PrintChart(diagram), 0);
    ASSERT_EQ(proposed.size(), 2u);
    EXPECT_EQ(proposed[0], (folder_.path() / "charts" / "kurz.pdf").string());
    EXPECT_EQ(proposed[1], chosen);
    EXPECT_TRUE(fs::exists(chosen));
}

TEST_F(PrintChartTest, MarginsLeftInTheDialogAreStoredWithoutPrinting)
{
    // A stored 95 is used as 5; the dialog starts in landscape with the
    // stored margins and the program's captions.
    kel::test::writeWholeFile(iniFile(), "[Global]\nPrintMarginTop=95\nPrintMarginLeft=8\n");
    kel::TDiaForm diagram(*dm_, nullptr);
    diagram.Setup.TraceCount = 1;
    kel::TPrintForm form(*ini_);
    bool shown = false;
    form.RunDialog = [&](kel::TChartPreviewMod& dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Druckvorschau");
        EXPECT_EQ(dialog.CloseButton->text().toStdString(), "&Abbrechen");
        EXPECT_TRUE(dialog.OrientationButton[1]->isChecked());
        EXPECT_EQ(dialog.Printer().pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_EQ(dialog.Margins(), (TPrintMargins{8, 5, 5, 5}));
        dialog.MarginBox[2]->setValue(17);  // right
        dialog.CloseButton->click();
    };
    EXPECT_EQ(form.PrintChart(diagram), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(form.Margins, (TPrintMargins{8, 5, 17, 5}));
    EXPECT_EQ(kel::ReadPrintMargins(*ini_), (TPrintMargins{8, 5, 17, 5}));
    EXPECT_EQ(ini_->GetPrintMarginTop(), 5);
}

}  // namespace
