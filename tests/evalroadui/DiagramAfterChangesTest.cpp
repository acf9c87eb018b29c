// The measurement diagram after the user changed what it shows, through
// the real start-up: a zoom that comes back after another chart still says
// "(Teilbereich)", and signals shown again after a mask change are read
// with the new masks.
#include "EvalRoadUiFixture.h"

#include "tddata/TimeBook.h"

#include <qcustomplot.h>

#include <QMessageBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

using evalroad_test::EvalRoadUi;

QString bottomTitle()
{
    const kel::TDiaForm& dia = *kel::DiaForm;
    return dia.PaneRects[static_cast<std::size_t>(dia.Setup.PaneCount - 1)]->axis(QCPAxis::atBottom)->label();
}

// Zoomed to a part, switched to a chart of the other domain and back: the
// part comes back and the caption says that it is one. Both domains.
TEST_F(EvalRoadUi, AZoomThatComesBackIsCaptionedAsAPart)
{
    struct Row {
        const char* name;
        kel::TDiaToolButton zoomed, other;
        kel::TXRange part;
    };
    const Row rows[] = {
        {"running r.m.s. via the spectrum", kel::tbRms, kel::tbAmplit, {10.0, 20.0}},
        {"spectrum via the signals", kel::tbAmplit, kel::tbMeas, {5.0, 50.0}},
    };
    evaluateFromMenu();
    kel::TDiaForm& dia = *kel::DiaForm;
    const QString part = QString::fromStdString(texts.text(152));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dia.ToolButtons[row.zoomed]->click();
        ASSERT_FALSE(bottomTitle().contains(part)) << bottomTitle().toStdString();
        dia.SetBottomRange(row.part);
        dia.Chart1Zoom();
        ASSERT_TRUE(bottomTitle().contains(part));

        dia.ToolButtons[row.other]->click();
        EXPECT_FALSE(bottomTitle().contains(part)) << bottomTitle().toStdString();
        dia.ToolButtons[row.zoomed]->click();
        EXPECT_EQ(dia.BottomRange(), row.part);
        EXPECT_TRUE(bottomTitle().contains(part)) << bottomTitle().toStdString();

        // Undone, the whole range carries no such word.
        dia.Chart1UndoZoom();
        EXPECT_FALSE(bottomTitle().contains(part)) << bottomTitle().toStdString();
    }
}

// The largest distance of the curve's points inside [a, b] from the straight
// line between the first and the last of them, relative to the curve's span
// over the whole chart: 0 for a bridge.
double bendInside(const QCPGraph& curve, double a, double b)
{
    std::vector<std::pair<double, double>> inside;
    double lo = INFINITY, hi = -INFINITY;
    for (auto it = curve.data()->constBegin(); it != curve.data()->constEnd(); ++it) {
        lo = std::min(lo, it->value);
        hi = std::max(hi, it->value);
        if (it->key > a && it->key < b)
            inside.emplace_back(it->key, it->value);
    }
    if (inside.size() < 3 || !(hi > lo))
        return 0.0;
    const auto [x0, y0] = inside.front();
    const auto [x1, y1] = inside.back();
    double bend = 0.0;
    for (const auto& [x, y] : inside)
        bend = std::max(bend, std::abs(y - (y0 + (y1 - y0) * (x - x0) / (x1 - x0))));
    return bend / (hi - lo);
}

// A mask of the evaluated file is deleted and the re-evaluation declined:
// the unweighted signals come back without the mask's bridge, at once.
TEST_F(EvalRoadUi, DecliningTheReevaluationShowsTheSignalsWithTheNewMasks)
{
    evaluateFromMenu();
    const double a = 8.0, b = 16.0;
    const auto setMask = [&](bool on) {
        road->MaskEditor = [on, a, b](kel::TMultiFileDataStru& block, bool& changed) {
            kel::TMeasFileInfo& info = block.Files[0];
            info.MaskCount = on ? 1 : 0;
            info.MaskIntervals[0] = {a, b};
            info.MaskOn = on;
            info.MaskID = kel::CalcMaskID(info);
            changed = true;
            return 0;
        };
    };
    std::vector<QMessageBox::StandardButton> answers;
    kel::MainForm->MessageBoxAsk = [&](QMessageBox& box) {
        boxes.boxes.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons()});
        const auto answer = answers.front();
        answers.erase(answers.begin());
        return int(answer);
    };
    kel::TDiaForm& dia = *kel::DiaForm;

    // Masked and evaluated again: the signal chart bridges the mask.
    setMask(true);
    answers = {QMessageBox::Yes};
    kel::MainForm->Item("MessdatenbearbeitenItem")->trigger();
    ASSERT_TRUE(answers.empty());
    dia.ToolButtons[kel::tbMeas]->click();
    ASSERT_EQ(dia.Setup.Kind, 0);
    ASSERT_NE(dia.Series[0], nullptr);
    ASSERT_LT(bendInside(*dia.Series[0], a, b), 1e-6);

    // The mask deleted, "Nein": the signal inside the old mask is the file's.
    setMask(false);
    answers = {QMessageBox::No};
    kel::MainForm->Item("MessdatenbearbeitenItem")->trigger();
    ASSERT_TRUE(answers.empty());
    ASSERT_EQ(dia.Setup.Kind, 0);
    for (int pane = 0; pane < 3; ++pane) {
        SCOPED_TRACE(pane);
        ASSERT_NE(dia.Series[static_cast<std::size_t>(pane)], nullptr);
        EXPECT_GT(bendInside(*dia.Series[static_cast<std::size_t>(pane)], a, b), 0.05);
    }
}

// The mask editor confirmed with a mask from 2 to 4 s in the first file.
int maskTwoToFourSeconds(kel::TMultiFileDataStru& block, bool& changed)
{
    kel::TMeasFileInfo& info = block.Files[0];
    info.MaskCount = 1;
    info.MaskIntervals[0] = {2.0, 4.0};
    info.MaskOn = true;
    info.MaskID = kel::CalcMaskID(info);
    changed = true;
    return 0;
}

// The noise entry of the diagram's set-up: its pane, its curve in the
// legend; -1 when the diagram shows no noise.
int noiseEntry(const kel::TDiaForm& dia)
{
    for (int i = 0; i < dia.Setup.TraceCount; ++i)
        if (dia.Setup.Trace[static_cast<std::size_t>(i)].Code == kel::DiaNoiseCode)
            return i;
    return -1;
}

void expectNoisePane(const kel::TDiaForm& dia)
{
    const int i = noiseEntry(dia);
    ASSERT_GE(i, 0);
    EXPECT_GE(dia.Setup.NoisePane, 0);
    QCPGraph* curve = dia.Series[static_cast<std::size_t>(i)];
    ASSERT_NE(curve, nullptr);
    EXPECT_GT(curve->dataCount(), 0);
    EXPECT_TRUE(dia.Chart1->legend->hasItemWithPlottable(curve));
}

// A block with a noise channel, noise shown: new masks on a block never
// evaluated, or evaluated with the re-evaluation declined, show the signals
// again with the noise pane and its legend entry, and "a(t)" keeps it.
TEST_F(EvalRoadUi, TheNoisePaneStaysAfterNewMasks)
{
    writeNoiseRecording();
    road->MaskEditor = maskTwoToFourSeconds;
    kel::MainForm->MessageBoxAsk = [this](QMessageBox& box) {
        boxes.boxes.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons()});
        return int(QMessageBox::No);
    };
    kel::TDiaForm& dia = *kel::DiaForm;
    for (const bool evaluated : {false, true}) {
        SCOPED_TRACE(evaluated ? "re-evaluation declined" : "never evaluated");
        if (evaluated) {
            evaluateFromMenu();
            dia.ToolButtons[kel::tbMeas]->click();
        } else {
            ASSERT_EQ(road->OpenBlockFile(file), kel::errOk);
        }
        ASSERT_EQ(dia.Setup.Kind, 0);
        ASSERT_NO_FATAL_FAILURE(expectNoisePane(dia));
        boxes.boxes.clear();
        kel::MainForm->Item("MessdatenbearbeitenItem")->trigger();
        EXPECT_EQ(boxes.boxes.size(), evaluated ? 1u : 0u);
        ASSERT_EQ(dia.Setup.Kind, 0);
        EXPECT_NO_FATAL_FAILURE(expectNoisePane(dia));
        dia.ToolButtons[kel::tbMeas]->click();
        EXPECT_NO_FATAL_FAILURE(expectNoisePane(dia));
    }
}

// The "Auswertung" menu offers a chart exactly when the diagram's button of
// that chart does: after an evaluation all of them, after new masks whose
// re-evaluation was declined only a(t).
TEST_F(EvalRoadUi, EvaluationMenuOffersWhatTheToolBarOffers)
{
    evaluateFromMenu();
    {
        SCOPED_TRACE("evaluated");
        expectEvaluationMenuAsToolBar({kel::tbMeas, kel::tbRms, kel::tbAmplit, kel::tbPDS, kel::tbKennVal});
    }
    road->MaskEditor = maskTwoToFourSeconds;
    kel::MainForm->MessageBoxAsk = [](QMessageBox&) { return int(QMessageBox::No); };
    kel::MainForm->Item("MessdatenbearbeitenItem")->trigger();
    ASSERT_EQ(kel::DiaForm->Setup.Kind, 0);
    {
        SCOPED_TRACE("re-evaluation declined");
        expectEvaluationMenuAsToolBar({kel::tbMeas});
    }
}

} // namespace
