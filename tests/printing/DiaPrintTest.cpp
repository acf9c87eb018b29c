#include "tddiagram/DiaPrint.h"

#include "support/ErrorCode.h"
#include "tddata/DataModul.h"
#include "tddata/TdIniFile.h"
#include "tddiagram/DiaForm.h"
#include "TempFolder.h"

#include <qcustomplot.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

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
