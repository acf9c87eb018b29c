// Masks and cursors on the diagram window over a kelsynth file converted
// into cache files.
#include "PipelineFixture.h"

#include "support/ErrorCode.h"
#include "tddata/RawSamples.h"
#include "tddata/TdIniFile.h"
#include "tddiagram/DiaForm.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdeval/Calc.h"

#include <qcustomplot.h>

#include <QCheckBox>

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kel {
namespace {

class DiaCursorFormTest : public test::PipelineFixture {
protected:
    void SetUp() override
    {
        PipelineFixture::SetUp();
        ini_ = std::make_unique<TTdIniFile>(dir_ / "KelTremoda.ini", dir_.string());
        dm_ = std::make_unique<TDataModul>(*ini_);
    }

    // One file of 5000 samples at 1000 Hz, the three default channels and a
    // noise channel, made the module's block and converted into caches.
    void LoadBlock()
    {
        auto d = synth::DefaultDescription();
        d.rate = 1000.0;
        d.samples = 5000;
        d.noise = true;
        AddFile("a.vmd", d);
        dm_->CurData = *block_;
        // As the block loader marks it.
        dm_->CurData.AnyNoise = dm_->CurData.Files[0].NoiseChannel;
        TNewBuf newBuf(*rwBuf_, nullptr);
        TCalc calc(*rwBuf_, nullptr);
        ASSERT_EQ(calc.LoadAllData(dm_->CurData, newBuf), errOk);
    }

    std::unique_ptr<TTdIniFile> ini_;
    std::unique_ptr<TDataModul> dm_;
};

// A cursor reads the curve's value at its time; a mask of the file is drawn
// as a band over its interval in every pane.
TEST_F(DiaCursorFormTest, CursorReadsTheCurveAndMasksAreDrawnOverTheirIntervals)
{
    LoadBlock();
    TDiaForm form(*dm_, nullptr);
    double t0 = 0.0, t1 = 0.0;
    TMultiFileDataStru& s = dm_->CurData;
    s.CurrentFile = 0;
    dm_->GetTimeRange(t0, t1);
    for (int row = 0; row < 3; ++row)
        ASSERT_EQ(dm_->FillChannelTrace(form, *rwBuf_, row, t0, t1, bkSignal, false, false, s.NormCode), errOk);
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
    EXPECT_EQ(form.CursorLines[0].size(), static_cast<std::size_t>(form.Setup.PaneCount));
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

} // namespace
} // namespace kel
