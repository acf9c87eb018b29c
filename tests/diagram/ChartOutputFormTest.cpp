// The diagram laid out for paper and pictures rather than for its window:
// printed from the running program at two window sizes into a PDF file,
// exported at the report's and the export dialog's sizes, and shown in a
// narrow window. Texts are read back from the PDF files with pdftotext.
#include "DiaFormFixture.h"

#include "support/ErrorCode.h"
#include "tddiagram/ChartOutputLayout.h"
#include "tddiagram/DiaForm.h"
#include "tddiagram/DiaPrint.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdview/ChartExport.h"
#include "tdview/ChartTextLayout.h"

#include <qcustomplot.h>

#include <QComboBox>
#include <QFontMetricsF>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "PdfWords.h"
#include "TempFolder.h"
#include "TestOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

namespace kel {
namespace {

using test::PdfWord;
namespace fs = std::filesystem;

// The height of a word's letters: the box's height, or its width for a
// word set upright along a value axis.
double letterHeight(const PdfWord& w)
{
    const double width = w.xMax - w.xMin, height = w.yMax - w.yMin;
    return w.text.size() >= 3 && height > width ? width : height;
}

// A headline far too long for a report picture, as a weighted running
// r.m.s. chart has it.
const char* const kLongHeadline = "Zeitverlauf Effektivwert der Beschleunigung,  frequenzbewertet nach "
                                  "ISO 2631-1 Gesundheit (Sitzen),  Wd, Wd, Wk,  Ti=1 s";

class ChartOutputFormTest : public test::DiaFormFixture {
protected:
    void SetUp() override
    {
        DiaFormFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadFiles(2, 5000));
        dm_->GetTimeRange(t0_, t1_);
        config_.ConfigData = defaultConfigData();
        config_.ConfigData.ShowHeadLine = 1;
    }

    // Spectrum curves from 0.5 to 250 Hz, as the amplitude spectrum of the
    // block has them, over a logarithmic frequency axis.
    static void FillSpectrum(TDiaForm& form)
    {
        TDiaTraces& t = form.Traces();
        for (std::size_t row = 0; row < 3; ++row) {
            TTraceData& trace = t.AmplitTraces[row];
            trace.Valid = true;
            trace.Count = 500;
            for (int j = 0; j < trace.Count; ++j) {
                trace.X[static_cast<std::size_t>(j)] = 0.5 * (j + 1);
                trace.Y[static_cast<std::size_t>(j)] = 0.01 * (1 + (j % 7)) * (row + 1);
            }
            trace.XMin = 0.5;
            trace.XMax = 250.0;
            trace.YMin = 0.0;
            trace.YMax = 0.21;
        }
    }

    static void SetHeadline(TDiaForm& form, const QString& text)
    {
        QCPTextElement* headline = ChartHeadlineElement(*form.Chart1);
        ASSERT_NE(headline, nullptr);
        headline->setProperty(kChartHeadlineProperty, text);
        FitHeadlineElement(*headline, form.Chart1->width(), ChartHeadlinePointSize, ChartOutputMinPointSize);
        form.Chart1->replot();
    }

    double t0_ = 0.0, t1_ = 0.0;
    TConfigForm config_; // with the headline shown
};

// Printed from a large and from a small window through the preview into a
// PDF file on A4 landscape: every text is at least 8 pt, the page looks the
// same for both, and the chart fills the area inside the stored margins
// (5, 20, 5, 5 % of the page).
TEST_F(ChartOutputFormTest, PrintedPageIsReadableWhateverTheWindowSize)
{
    ASSERT_NO_FATAL_FAILURE(StartProgramWithSignalChart(t0_, t1_, true));
    TDiaForm& dia = *DiaForm;
    const fs::path folder = programFolder_->path();
    auto* sub = qobject_cast<QMdiSubWindow*>(dia.parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->showNormal();

    struct Page {
        double headlineTop = 0, headlineHeight = 0, left = 1e9, top = 1e9, right = 0, bottom = 0;
    };
    std::vector<Page> pages;
    for (const QSize window : {QSize(1920, 1200), QSize(800, 600)}) {
        SCOPED_TRACE(testing::Message() << window.width() << " x " << window.height());
        dia.Chart1->setMinimumSize(window);
        dia.Chart1->setMaximumSize(window);
        sub->adjustSize();
        QTest::qWait(50);
        ASSERT_EQ(dia.Chart1->size(), window);

        const fs::path file = folder / ("printed" + std::to_string(window.width()) + ".pdf");
        PrintForm->RunDialog = [&file](TChartPreviewMod& preview) {
            preview.PrinterBox->setCurrentIndex(preview.PrinterBox->findData(QStringLiteral("pdf")));
            preview.AskPdfFileName = [&file](std::string& name) {
                name = file.string();
                return true;
            };
            preview.PrintButton->click();
        };
        ASSERT_EQ(PrintForm->PrintChart(dia), 0);
        ASSERT_TRUE(fs::exists(file));
        test::keepTestOutput(file);

        double pageWidth = 0.0, pageHeight = 0.0;
        const std::vector<PdfWord> words = test::pdfWords(file, pageWidth, &pageHeight);
        ASSERT_GT(pageWidth, pageHeight); // landscape
        ASSERT_GT(words.size(), 10u);
        Page p;
        for (const PdfWord& w : words) {
            SCOPED_TRACE(w.text);
            EXPECT_GE(letterHeight(w), 8.0);
            p.left = std::min(p.left, w.xMin);
            p.right = std::max(p.right, w.xMax);
            p.top = std::min(p.top, w.yMin);
            p.bottom = std::max(p.bottom, w.yMax);
            if (w.text == "Zeitverlauf") {
                p.headlineTop = w.yMin;
                p.headlineHeight = w.yMax - w.yMin;
            }
        }
        EXPECT_GT(p.headlineHeight, 0.0) << "no headline";
        // Inside the margins, and filling them: the texts reach within 4 %
        // of the page of each margin (the printer's own border included).
        EXPECT_GE(p.top, 0.20 * pageHeight);
        EXPECT_LE(p.top, 0.24 * pageHeight);
        EXPECT_LE(p.bottom, 0.95 * pageHeight);
        EXPECT_GE(p.bottom, 0.91 * pageHeight);
        EXPECT_GE(p.left, 0.05 * pageWidth);
        EXPECT_LE(p.left, 0.09 * pageWidth);
        EXPECT_LE(p.right, 0.95 * pageWidth);
        EXPECT_GE(p.right, 0.91 * pageWidth);
        pages.push_back(p);
    }
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NEAR(pages[0].headlineTop, pages[1].headlineTop, 0.5);
    EXPECT_NEAR(pages[0].headlineHeight, pages[1].headlineHeight, 0.5);
    dia.Chart1->setMinimumSize(0, 0);
    dia.Chart1->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// The spectrum exported at the report picture's size (16 x 9 cm) and at the
// export dialog's 290 x 200 mm: the long headline stays on the picture at 8
// pt or more, and the frequency labels stand apart, each one a label of
// the axis ("0.60.81" or "810" would be labels run together).
TEST_F(ChartOutputFormTest, ExportedSpectrumKeepsHeadlineAndLabelsApart)
{
    TDiaForm form(*dm_, &config_);
    test::TempFolder temp;
    FillSpectrum(form);
    form.resize(1400, 900);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.ShowChart(2, false, config_.ConfigData, false), 0);
    ASSERT_NO_FATAL_FAILURE(SetHeadline(form, QString::fromUtf8(kLongHeadline)));

    struct Size {
        const char* name;
        double width, height;
    };
    for (const Size& s : {Size{"report", 605 / 96.0, 340 / 96.0}, Size{"export", ChartExportWidthInch,
                                                                      ChartExportHeightInch}}) {
        SCOPED_TRACE(s.name);
        const fs::path file = temp.path() / (std::string(s.name) + ".pdf");
        ASSERT_EQ(form.SaveChartAs(file.string(), s.width, s.height), 0);
        test::keepTestOutput(file, "spectrum_");
        double pageWidth = 0.0, pageHeight = 0.0;
        const std::vector<PdfWord> words = test::pdfWords(file, pageWidth, &pageHeight);
        ASSERT_NEAR(pageWidth, s.width * 72.0, 1.0);
        std::string headline;
        std::vector<PdfWord> numbers;
        double lowest = 0.0;
        for (const PdfWord& w : words) {
            SCOPED_TRACE(w.text);
            EXPECT_GE(w.xMin, 0.0);
            EXPECT_LE(w.xMax, pageWidth);
            EXPECT_GE(letterHeight(w), 8.0);
            if (w.yMax < 0.2 * pageHeight)
                headline += w.text + " ";
            if (w.text.find_first_not_of("0123456789.") == std::string::npos) {
                numbers.push_back(w);
                lowest = std::max(lowest, w.yMin);
            }
        }
        // Every word of the headline is on the picture.
        EXPECT_NE(headline.find("Zeitverlauf"), std::string::npos) << headline;
        EXPECT_NE(headline.find("Ti=1"), std::string::npos) << headline;
        // The frequency labels: the lowest row of numbers.
        std::vector<PdfWord> labels;
        for (const PdfWord& w : numbers)
            if (w.yMin > lowest - 2.0)
                labels.push_back(w);
        std::sort(labels.begin(), labels.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
        EXPECT_GE(labels.size(), 4u);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            SCOPED_TRACE(labels[i].text);
            const double v = std::stod(labels[i].text);
            const double m = v / std::pow(10.0, std::floor(std::log10(v) + 1e-9));
            const double mantissa = std::round(m * 1000.0) / 1000.0;
            EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 4 || mantissa == 6 || mantissa == 8);
            if (i > 0)
                EXPECT_GT(labels[i].xMin, labels[i - 1].xMax + 1.0);
        }
    }
}

// In a narrow window the headline is broken and the labels thinned for the
// window: each headline line fits the chart, no two frequency labels meet.
TEST_F(ChartOutputFormTest, NarrowWindowFitsHeadlineAndThinsLabels)
{
    TDiaForm form(*dm_, &config_);
    FillSpectrum(form);
    form.resize(1000, 600);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.ShowChart(2, false, config_.ConfigData, false), 0);
    ASSERT_NO_FATAL_FAILURE(SetHeadline(form, QString::fromUtf8(kLongHeadline)));
    for (const int width : {900, 480, 360}) {
        SCOPED_TRACE(width);
        form.resize(width, 600);
        QTest::qWait(50);
        QApplication::processEvents();
        QCPTextElement* headline = ChartHeadlineElement(*form.Chart1);
        ASSERT_NE(headline, nullptr);
        const QFontMetricsF title(headline->font());
        EXPECT_GE(headline->font().pointSize(), ChartOutputMinPointSize);
        for (const QString& line : headline->text().split(QLatin1Char('\n')))
            EXPECT_LE(title.horizontalAdvance(line), form.Chart1->width()) << line.toStdString();

        // The lowest pane's axis carries the labels.
        QCPAxis* bottom = form.PaneRects[static_cast<std::size_t>(form.Setup.PaneCount - 1)]->axis(QCPAxis::atBottom);
        const QFontMetricsF metrics(bottom->tickLabelFont());
        const QVector<double> ticks = bottom->tickVector();
        const QVector<QString> labels = bottom->tickVectorLabels();
        ASSERT_EQ(labels.size(), ticks.size());
        double reach = -1e9;
        int shown = 0;
        for (qsizetype i = 0; i < ticks.size(); ++i) {
            if (labels[i].isEmpty() || !bottom->range().contains(ticks[i]))
                continue;
            const double at = bottom->coordToPixel(ticks[i]);
            const double half = metrics.horizontalAdvance(labels[i]) / 2.0;
            EXPECT_GT(at - half, reach) << labels[i].toStdString();
            reach = at + half;
            ++shown;
        }
        EXPECT_GE(shown, 3);
    }
}

// A frequency chart writes every number with the one separator of the
// program's tables and exports (the user's numeric locale), whatever the
// program's language: here German, whose own separator is ",", so the
// logarithmic frequency axis once read "0,6 0,8" beside "0.05 0.1". The
// window's labels and the exported picture's words are read back.
TEST_F(ChartOutputFormTest, SpectrumNumbersTakeTheTablesSeparator)
{
    ASSERT_NO_FATAL_FAILURE(StartProgramWithSignalChart(t0_, t1_, true));
    TDiaForm& dia = *DiaForm;
    FillSpectrum(dia);
    const std::regex decimal(R"(^-?[0-9]*([.,])[0-9]+$)");
    for (const char separator : {'.', ','}) {
        const char other = separator == '.' ? ',' : '.';
        SCOPED_TRACE(testing::Message() << "separator " << separator);
        DataModul->DecimalSeparator = separator;
        ASSERT_EQ(dia.ShowChart(2, false, ConfigForm->ConfigData, false), 0);
        dia.Chart1->replot();

        // The window: the logarithmic frequency axis and the linear value axes.
        int logLabels = 0, linearLabels = 0;
        for (QCPAxisRect* rect : dia.Chart1->axisRects())
            for (QCPAxis* axis : rect->axes()) {
                if (!axis->visible() || !axis->tickLabels())
                    continue;
                for (const QString& label : axis->tickVectorLabels()) {
                    SCOPED_TRACE(label.toStdString());
                    EXPECT_FALSE(label.contains(QLatin1Char(other)));
                    if (label.contains(QLatin1Char(separator)))
                        ++(axis->scaleType() == QCPAxis::stLogarithmic ? logLabels : linearLabels);
                }
            }
        EXPECT_GE(logLabels, 2);
        EXPECT_GE(linearLabels, 2);

        // The exported picture.
        const fs::path file = programFolder_->path() / (std::string("spectrum") + (separator == '.' ? "dot" : "comma") + ".pdf");
        ASSERT_EQ(dia.SaveChartAs(file.string(), ChartExportWidthInch, ChartExportHeightInch), 0);
        test::keepTestOutput(file);
        double pageWidth = 0.0;
        int shown = 0;
        for (const PdfWord& w : test::pdfWords(file, pageWidth)) {
            std::smatch m;
            if (!std::regex_match(w.text, m, decimal))
                continue;
            EXPECT_EQ(m[1].str(), std::string(1, separator)) << w.text;
            ++shown;
        }
        EXPECT_GE(shown, 4);
    }
}

} // namespace
} // namespace kel
