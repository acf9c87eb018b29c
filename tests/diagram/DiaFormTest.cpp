// The diagram window over a block of kelsynth files, converted into cache
// files and drawn through the data module's trace feeding.
#include "DiaFormFixture.h"

#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "tddata/RawSamples.h"
#include "tddata/TdIniFile.h"
#include "tddata/MainServices.h"
#include "tddiagram/DiaForm.h"
#include "tddiagram/ReportChartHost.h"
#include "tddocx/DocxDocument.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdeval/Calc.h"

#include <qcustomplot.h>

#include <QCheckBox>

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kel {
namespace {

class DiaFormTest : public test::DiaFormFixture {
protected:
    // One file of 5000 samples at 1000 Hz, the three default channels and a
    // noise channel.
    void LoadBlock() { LoadFiles(1, 5000, true); }

    // The signal traces of rows 0..2 of file 0 over the whole block [t0, t1].
    void FillSignalTraces(TDiaForm& form, double& t0, double& t1)
    {
        dm_->CurData.CurrentFile = 0;
        dm_->GetTimeRange(t0, t1);
        for (int row = 0; row < 3; ++row)
            ASSERT_EQ(dm_->FillChannelTrace(form, *rwBuf_, row, t0, t1, bkSignal, false, false,
                                            dm_->CurData.NormCode),
                      errOk);
    }

};

// The curves show the trace points the data module wrote, a hidden channel
// gets no curve and no pane, and the noise channel its own pane.
TEST_F(DiaFormTest, ShowsFilledTracesAndLeavesHiddenChannelsOut)
{
    LoadBlock();
    TDiaForm form(*dm_, nullptr);
    double t0 = 0.0, t1 = 0.0;
    TMultiFileDataStru& s = dm_->CurData;
    FillSignalTraces(form, t0, t1);
    ASSERT_EQ(dm_->FillChannelTrace(form, *rwBuf_, 6, t0, t1, bkNoise, false, false, s.NormCode), errOk);

    TConfigData config = defaultConfigData();
    const uint8_t hidden = s.Files[0].ChanInfo[1].Direction;
    config.Channel[hidden].Visible = 0;
    config.Channel[6].Visible = 1;
    ASSERT_EQ(form.ShowChart(0, false, config, false), 0);
    EXPECT_TRUE(form.Chart1->isVisible());

    // Rows 0 and 2 in their panes, the noise in a third.
    ASSERT_EQ(form.Setup.TraceCount, 3);
    EXPECT_EQ(form.Setup.PaneCount, 3);
    ASSERT_NE(form.PaneRects[2], nullptr);
    EXPECT_EQ(form.PaneRects[3], nullptr);
    ASSERT_EQ(form.Chart1->graphCount(), 3);
    const int rows[] = {0, 2};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "row " << rows[i]);
        const TTraceData& trace = form.Traces().MeasTraces[static_cast<std::size_t>(rows[i])];
        ASSERT_GT(trace.Count, 100);
        QCPGraph* g = form.Series[static_cast<std::size_t>(i)];
        ASSERT_NE(g, nullptr);
        EXPECT_NE(s.Files[0].ChanInfo[rows[i]].Direction, hidden);
        EXPECT_EQ(g->valueAxis(), form.PaneRects[static_cast<std::size_t>(i)]->axis(QCPAxis::atLeft));
        ASSERT_EQ(g->data()->size(), trace.Count);
        auto it = g->data()->constBegin();
        for (int j = 0; j < trace.Count; ++j, ++it) {
            ASSERT_EQ(it->key, trace.X[static_cast<std::size_t>(j)]) << j;
            ASSERT_EQ(it->value, trace.Y[static_cast<std::size_t>(j)]) << j;
        }
        std::string caption;
        dm_->GetChannelCaption(rows[i], s, caption);
        EXPECT_EQ(g->name().toStdString(), QString::fromStdString(caption).trimmed().toStdString());
        EXPECT_DOUBLE_EQ(g->keyAxis()->range().lower, form.Setup.XMin);
        EXPECT_DOUBLE_EQ(g->keyAxis()->range().upper, form.Setup.XMax);
    }
    EXPECT_EQ(form.Setup.NoisePane, 2);
    EXPECT_EQ(form.Series[2]->data()->size(), form.Traces().NoiseTrace.Count);
    EXPECT_EQ(form.PaneRects[2]->axis(QCPAxis::atLeft)->range().lower, -1.0);
    // The texts around the chart: an unweighted signal of acceleration
    // channels.
    EXPECT_EQ(form.OuterCaption[0], "a_mom    [m/s^2]");
    EXPECT_EQ(form.Headline, langTable().text(760) + ",  unbewertet");

    // Checking the hidden channel's box brings it back.
    form.SetupChannelCheckBoxes();
    QCheckBox* box = form.ChanCheckBox[hidden];
    EXPECT_TRUE(box->isChecked());
    box->click();  // unchecked: stays hidden
    box->click();  // checked: shown
    EXPECT_EQ(form.Setup.TraceCount, 4);
    EXPECT_EQ(form.Chart1->graphCount(), 4);

    // A weighted chart before any evaluation has nothing to show.
    EXPECT_EQ(form.ShowChart(1, true, config, false), -1);
    EXPECT_FALSE(form.Chart1->isVisible());
}

// Spectra are drawn as volume curves over a logarithmic frequency axis; the
// extra curves of the running r.m.s. go on the right-hand axis, the KB-F
// curves of a DIN 4150-2 block in blue on the pane's own axis, and that
// chart shows no right-hand scale (it once showed an untitled 1..3 beside
// the KB-F steps, which read against it as other values).
TEST_F(DiaFormTest, SpectrumAndExtraCurves)
{
    LoadBlock();
    TDiaForm form(*dm_, nullptr);
    TDiaTraces& t = form.Traces();
    for (int row = 0; row < 3; ++row) {
        const auto r = static_cast<std::size_t>(row);
        for (TTraceData* trace : {&t.AmplitTraces[r], &t.RmsTracesW[r], &t.MtvvRatioTraces[r], &t.KBfTraces[r]}) {
            trace->Valid = true;
            trace->Count = 4;
            for (int j = 0; j < 4; ++j) {
                trace->X[static_cast<std::size_t>(j)] = 1.0 + j;
                trace->Y[static_cast<std::size_t>(j)] = 0.5 * j;
            }
            trace->XMin = 0.0;
            trace->XMax = 4.0;
            trace->YMin = 0.0;
            trace->YMax = 1.5;
        }
    }
    const TConfigData config = defaultConfigData();
    ASSERT_EQ(form.ShowChart(2, false, config, false), 0);
    ASSERT_NE(form.Series[0], nullptr);
    EXPECT_EQ(form.Series[0]->lineStyle(), QCPGraph::lsImpulse);
    EXPECT_EQ(form.Series[0]->pen().width(), 2);
    QCPAxis* bottom = form.Series[0]->keyAxis();
    EXPECT_EQ(bottom->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_DOUBLE_EQ(bottom->range().lower, 0.01);

    struct Case {
        TNormCode norm;
        QCPAxis::AxisType axis;
        QColor colour;
        bool rightScale;
    };
    const uint32_t own = config.Channel[form.Setup.Trace[0].Code].Color;
    const QColor ownColour(int(own & 0xFF), int((own >> 8) & 0xFF), int((own >> 16) & 0xFF));
    for (const Case& c :
         {Case{2, QCPAxis::atRight, ownColour, true}, Case{100, QCPAxis::atLeft, QColor(0, 0, 255), false}}) {
        SCOPED_TRACE(testing::Message() << "norm " << int(c.norm));
        dm_->CurData.NormCode = c.norm;
        ASSERT_EQ(form.ShowChart(1, true, config, true), 0);
        ASSERT_TRUE(form.Setup.Extra);
        QCPGraph* extra = form.ExtraSeries[0];
        ASSERT_NE(extra, nullptr);
        EXPECT_EQ(extra->valueAxis(), form.PaneRects[0]->axis(c.axis));
        EXPECT_EQ(extra->pen().color(), c.colour);
        EXPECT_EQ(extra->data()->size(), 4);
        EXPECT_EQ(form.Series[0]->lineStyle(), QCPGraph::lsLine);
        for (int32_t p = 0; p < form.Setup.PaneCount; ++p) {
            const QCPAxis* right = form.PaneRects[static_cast<std::size_t>(p)]->axis(QCPAxis::atRight);
            EXPECT_EQ(right->visible() && right->tickLabels(), c.rightScale) << "pane " << p;
        }
    }
}

// The start-up creates the measurement diagram after the cache layer, in
// the measurement-diagram role, and frees it at the end.
// A cursor reads the curve's value at its time; a mask of the file is drawn
// as a band over its interval in every pane.
TEST_F(DiaFormTest, CursorReadsTheCurveAndMasksAreDrawnOverTheirIntervals)
{
    LoadBlock();
    TDiaForm form(*dm_, nullptr);
    double t0 = 0.0, t1 = 0.0;
    TMultiFileDataStru& s = dm_->CurData;
    FillSignalTraces(form, t0, t1);
    TConfigData config = defaultConfigData();
    ASSERT_EQ(form.ShowChart(0, false, config, false), 0);
    ASSERT_GE(form.Setup.PaneCount, 2);

    // Independent value: the straight line through the curve's two points
    // around the cursor, found by a linear walk over the drawn data.
    const double x = 2.0005;
    form.SetCursor(0, x, 0.0);
    for (int pane = 0; pane < form.Setup.PaneCount; ++pane) {
        SCOPED_TRACE(pane);
        const QCPGraph* g = form.Series[static_cast<std::size_t>(pane)];
        ASSERT_NE(g, nullptr);
        double want = 0.0;
        bool found = false;
        for (auto it = g->data()->constBegin(); it + 1 != g->data()->constEnd(); ++it) {
            const auto nx = it + 1;
            if (it->key <= x && x <= nx->key) {
                want = it->value + (x - it->key) / (nx->key - it->key) * (nx->value - it->value);
                found = true;
                break;
            }
        }
        ASSERT_TRUE(found);
        double y = 0.0;
        ASSERT_TRUE(form.CursorValue(0, pane, y));
        EXPECT_NEAR(y, want, 1e-12 * (1.0 + std::abs(want)));
    }
    // A vertical line per pane, a horizontal one in the cursor's pane.
    EXPECT_EQ(form.CursorLines[0].size(), static_cast<std::size_t>(form.Setup.PaneCount + 1));
    double y = 0.0;
    EXPECT_FALSE(form.CursorValue(1, 0, y)); // cursor 2 not placed

    s.Files[0].MaskOn = true;
    s.Files[0].MaskCount = 2;
    s.Files[0].MaskIntervals[0] = {0.5, 1.0};
    s.Files[0].MaskIntervals[1] = {3.0, 3.5};
    form.TakeOverMasks(s);
    form.ShowMaskTools();
    ASSERT_EQ(form.MaskItems.size(), static_cast<std::size_t>(2 * form.Setup.PaneCount));
    for (std::size_t k = 0; k < form.MaskItems.size(); ++k) {
        SCOPED_TRACE(k);
        auto* band = dynamic_cast<QCPItemRect*>(form.MaskItems[k]);
        ASSERT_NE(band, nullptr);
        const TMaskInterval& iv = s.Files[0].MaskIntervals[k % 2];
        EXPECT_DOUBLE_EQ(band->topLeft->coords().x(), iv.t0 + s.Files[0].StartSec);
        EXPECT_DOUBLE_EQ(band->bottomRight->coords().x(), iv.t1 + s.Files[0].StartSec);
        EXPECT_EQ(band->clipAxisRect(), form.PaneRects[k / 2]);
    }
    form.RemoveMaskTools();
    EXPECT_TRUE(form.MaskItems.empty());
}

TEST(DiaFormStartUp, CreatedInOrderIntoItsGlobal)
{
    const test::TempFolder temp;
    {
        TLangTable texts;
        texts.LoadBuiltin();
        TTremodaStartUp startUp(ProgramFolder(TProgramId::KelTremoda, temp.path()), texts);
        const auto& created = startUp.CreationOrder();
        const auto at = [&](const char* name) { return std::find(created.begin(), created.end(), name) - created.begin(); };
        ASSERT_LT(at("TDiaForm"), static_cast<long>(created.size()));
        EXPECT_GT(at("TDiaForm"), at("TRWBuf"));
        ASSERT_NE(DiaForm, nullptr);
        EXPECT_EQ(DiaForm->Setup.Role, drMeasDiagram);
        EXPECT_FALSE(DiaForm->Chart1->isVisible());

        // A block taken over invalidates the traces of the one before.
        TTraceData& trace = DiaForm->Traces().MeasTraces[0];
        trace.Valid = true;
        trace.Count = 5;
        DataModul->TakeOverDataBlock(TMultiFileDataStru{});
        EXPECT_FALSE(trace.Valid);
        EXPECT_EQ(trace.Count, 0);

        // A configuration confirmed in its dialog reaches the diagram.
        ASSERT_NE(ConfigForm, nullptr);
        ConfigForm->ConfigData.Channel[2].Width = DiaForm->DiaConfig.Channel[2].Width + 2;
        MainForm->RefreshDiagrams();
        EXPECT_EQ(DiaForm->DiaConfig.Channel[2].Width, ConfigForm->ConfigData.Channel[2].Width);
    }
    EXPECT_EQ(DiaForm, nullptr);
}

// The report's diagram pictures: the chart drawn at the picture's size in
// inches and saved as a PNG at 300 dpi; a chart that cannot be shown gives
// its code and the message that names the file; the saved state comes back.
TEST_F(DiaFormTest, ReportHostSavesChartsAt300DpiAndRestoresTheDiagram)
{
    LoadBlock();
    TDiaForm form(*dm_, nullptr);
    double t0 = 0.0, t1 = 0.0;
    FillSignalTraces(form, t0, t1);
    const TConfigData config = defaultConfigData();
    ASSERT_EQ(form.ShowChart(0, false, config, false), 0);

    TFakeMainServices services;
    std::vector<std::string> opened;
    TReportChartHost host(form, services, [&] { return config; },
                          [&](const std::string& f) { opened.push_back(f); return true; });
    host.SaveChartState();
    const auto file = dir_ / "Report_a_t.png";
    ASSERT_EQ(host.ExportChartForReport(0, false, file, 6.3, 3.5, false), 0);
    uint32_t w = 0, h = 0, px = 0, py = 0;
    ASSERT_TRUE(ReadPngInfo(test::readWholeFile(file), w, h, px, py));
    // 6.3 x 3.5 inches at 300 dpi, to the pixel the chart's layout rounds to.
    EXPECT_NEAR(w, 1890u, 1u);
    EXPECT_NEAR(h, 1050u, 1u);
    EXPECT_EQ(px, 11811u) << "300 dpi";
    EXPECT_TRUE(services.messages.empty());

    // Weighted curves do not exist before an evaluation. The box says why.
    EXPECT_NE(host.ExportChartForReport(1, true, dir_ / "Report_a_eff.png", 6.3, 3.5, false), 0);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, langTable().text(108) + "\r\n" + (dir_ / "Report_a_eff.png").string()
                                             + "\r\nZur Zeit ist keine Diagramm-Ansicht verfügbar!");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Report_a_eff.png"));

    // A full disk: the picture is drawn into memory, checked and written
    // whole, so an older file stays and the failure is reported with why.
    test::writeWholeFile(file, "older picture");
    setAtomicWriteFailurePoint(1000);
    EXPECT_NE(host.ExportChartForReport(0, false, file, 6.3, 3.5, false), 0);
    setAtomicWriteFailurePoint(std::nullopt);
    EXPECT_EQ(test::readWholeFile(file), "older picture");
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[1].text,
              langTable().text(108) + "\r\n" + file.string() + "\r\nzu wenig Festplatten-Speicher");

    host.RestoreChartState();
    EXPECT_EQ(form.Setup.Kind, 0);
    EXPECT_FALSE(form.Setup.Weighted);
    EXPECT_TRUE(form.Chart1->isVisible());
    EXPECT_TRUE(host.OpenDocument(dir_ / "r.docx"));
    ASSERT_EQ(opened.size(), 1u);
}

} // namespace
} // namespace kel
