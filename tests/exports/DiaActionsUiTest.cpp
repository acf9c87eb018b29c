// The diagram's chart buttons and the "Auswertung" chart items after
// evaluations of each kind of measurement: every enabled button either
// shows its chart kind with the button down, or fails with every chart
// button released. Spectra are reachable from whole-body and building
// evaluations.
#include "ExportUiFixture.h"

#include "tddiagram/DiaForm.h"
#include "tdeval/WeightDefs.h"
#include "tdui/KennValForm.h"
#include "tdview/KennValTable.h"
#include "tdview/DiaActions.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

#include <set>

namespace {

using exports_test::ExportUi;

struct MeasCase {
    const char* name;
    kel::synth::Description description;
    const char* file;
    bool spectra; // amplitude and power density spectra must show
};

std::vector<MeasCase> measCases()
{
    std::vector<MeasCase> cases;
    cases.push_back({"whole-body", exports_test::wholeBody(), "wb.vmd", true});
    auto handArm = exports_test::wholeBody();
    handArm.kind = 0;
    handArm.rate = 8192.0;
    handArm.samples = 16384;
    cases.push_back({"hand-arm", handArm, "ha.vmd", false});
    auto building = exports_test::wholeBody();
    building.kind = 5;
    building.standard = 100;
    cases.push_back({"building", building, "bu.vmd", true});
    auto level = kel::synth::DefaultDescription();
    level.longTime = true;
    level.samples = 600;
    cases.push_back({"level file", level, "lt.vlt", false});
    return cases;
}

bool anyChartButtonDown()
{
    for (int i = 0; i < kel::DiaToolButtonCount; ++i)
        if (kel::ChartButtonAction(static_cast<kel::TDiaToolButton>(i)).IsChart &&
            kel::DiaForm->ToolButtons[static_cast<std::size_t>(i)]->isChecked())
            return true;
    return false;
}

TEST_F(ExportUi, ChartButtonsShowTheirKindOrReleaseAll)
{
    for (const MeasCase& c : measCases()) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        evaluate(c.description, c.file);
        if (HasFatalFailure()) return;
        std::set<int> shown;
        for (int i = 0; i < kel::DiaToolButtonCount; ++i) {
            const auto button = static_cast<kel::TDiaToolButton>(i);
            const kel::TChartButtonAction action = kel::ChartButtonAction(button);
            QToolButton* b = kel::DiaForm->ToolButtons[static_cast<std::size_t>(i)];
            if (!action.IsChart || !b->isEnabled() || !b->isVisible()) continue;
            SCOPED_TRACE(b->objectName().toStdString());
            b->click();
            QApplication::processEvents();
            if (b->isChecked()) {
                EXPECT_EQ(kel::DiaForm->Setup.Kind, action.Kind);
                EXPECT_EQ(kel::DiaForm->Setup.Weighted,
                          action.AlwaysWeighted || kel::DiaForm->ToolButtons[kel::tbWeighting]->isChecked());
                shown.insert(action.Kind);
            } else {
                EXPECT_FALSE(anyChartButtonDown());
            }
        }
        EXPECT_FALSE(shown.empty());
        if (c.spectra) {
            EXPECT_EQ(shown.count(kel::dkAmplit), 1u);
            EXPECT_EQ(shown.count(kel::dkPDS), 1u);
        }

        // The menu's chart items act on the same diagram.
        const struct { const char* item; uint8_t kind; } items[] = {
            {"AcShowChartMeas", kel::dkMeas}, {"AcShowChartRms", kel::dkRms},
            {"AcShowChartAmplit", kel::dkAmplit}, {"AcShowChartPDS", kel::dkPDS},
        };
        for (const auto& it : items) {
            SCOPED_TRACE(it.item);
            QAction* action = kel::MainForm->Item(it.item);
            ASSERT_TRUE(action->isEnabled());
            action->trigger();
            if (anyChartButtonDown())
                EXPECT_EQ(kel::DiaForm->Setup.Kind, it.kind);
        }
        EXPECT_TRUE(boxes.boxes.empty()) << lastBox();
    }
}

// The weighting button switches the curves without changing the kind; the
// result-table button opens the table of the block.
TEST_F(ExportUi, WeightingAndResultTableButtons)
{
    evaluate();
    QToolButton* rms = kel::DiaForm->ToolButtons[kel::tbRms];
    rms->click();
    ASSERT_TRUE(rms->isChecked());
    QToolButton* weighting = kel::DiaForm->ToolButtons[kel::tbWeighting];
    ASSERT_TRUE(weighting->isEnabled());
    const bool before = kel::DiaForm->Setup.Weighted;
    weighting->click();
    EXPECT_NE(kel::DiaForm->Setup.Weighted, before);
    EXPECT_EQ(kel::DiaForm->Setup.Kind, kel::dkRms);

    QToolButton* table = kel::DiaForm->ToolButtons[kel::tbKennVal];
    ASSERT_TRUE(table->isEnabled());
    table->click();
    EXPECT_TRUE(kel::KennValForm->isVisible());
}

} // namespace

namespace {

// A chart that cannot be shown (its traces hold nothing, as after a cache
// file that could not be read) releases every chart button, also the one of
// the kind asked for, from the button and from the menu alike.
TEST_F(ExportUi, FailedChartLeavesNoButtonDown)
{
    evaluate();
    if (HasFatalFailure()) return;
    for (kel::TTraceData& trace : kel::DiaForm->Traces().RmsTraces) {
        trace.Count = 0;
        trace.Valid = false;
    }
    QToolButton* weighting = kel::DiaForm->ToolButtons[kel::tbWeighting];
    kel::DiaForm->ToolButtons[kel::tbAmplit]->click();
    ASSERT_TRUE(weighting->isChecked());
    weighting->click();
    ASSERT_FALSE(weighting->isChecked());
    ASSERT_TRUE(kel::DiaForm->ToolButtons[kel::tbAmplit]->isChecked());

    kel::MainForm->Item("AcShowChartRms")->trigger();
    QApplication::processEvents();
    for (int i = 0; i < kel::DiaToolButtonCount; ++i)
        EXPECT_FALSE(kel::DiaForm->ToolButtons[static_cast<std::size_t>(i)]->isChecked() &&
                     kel::ChartButtonAction(static_cast<kel::TDiaToolButton>(i)).IsChart)
            << kel::DiaForm->ToolButtons[static_cast<std::size_t>(i)]->objectName().toStdString();
}

// The result table in front of the diagram: a chart from the menu brings
// the diagram forward, and a new evaluation hides the table, whose values
// belong to the evaluation before, instead of leaving them on top.
TEST_F(ExportUi, ChartsComeInFrontOfAnOldResultTable)
{
    evaluate();
    if (HasFatalFailure()) return;
    QMdiArea* mdi = kel::MainForm->MdiArea;
    const auto inFront = [mdi](QWidget* form) {
        return mdi->activeSubWindow() != nullptr && mdi->activeSubWindow()->widget() == form;
    };
    ASSERT_TRUE(inFront(kel::DiaForm));
    kel::DiaForm->ToolButtons[kel::tbKennVal]->click();
    ASSERT_TRUE(inFront(kel::KennValForm));

    kel::MainForm->Item("AcShowChartMeas")->trigger();
    EXPECT_TRUE(inFront(kel::DiaForm));
    EXPECT_EQ(kel::DiaForm->Setup.Kind, kel::dkMeas);

    kel::DiaForm->ToolButtons[kel::tbKennVal]->click();
    ASSERT_TRUE(inFront(kel::KennValForm));
    const bool maximized = mdi->activeSubWindow()->isMaximized();
    evaluate(exports_test::wholeBody(), "again.vmd");
    EXPECT_FALSE(kel::KennValForm->isVisible());
    EXPECT_TRUE(inFront(kel::DiaForm));
    // The diagram keeps the size the table had, not a corner of the frame.
    EXPECT_EQ(mdi->activeSubWindow()->isMaximized(), maximized);
    EXPECT_TRUE(maximized);

    // The user closes the table with its frame's own close button: the
    // diagram behind it takes the whole frame as well.
    kel::DiaForm->ToolButtons[kel::tbKennVal]->click();
    ASSERT_TRUE(inFront(kel::KennValForm));
    ASSERT_TRUE(mdi->activeSubWindow()->isMaximized());
    mdi->activeSubWindow()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(kel::KennValForm->isVisible());
    EXPECT_TRUE(inFront(kel::DiaForm));
    EXPECT_TRUE(mdi->activeSubWindow()->isMaximized());
}

// A user definition for DIN 4150-2 (the KB weighting on all three axes),
// evaluated through the road: the result-table button shows the KB-F table
// with every channel's values, as the chart shows the cycles.
TEST_F(ExportUi, KBfTableOfAStandard100Evaluation)
{
    kel::TConfWeightForm& weights = *kel::ConfWeightForm;
    kel::TBewertDataStru kb = weights.Definitions[kel::TConfWeightForm::WholeBodyIndex];
    kb.UserDefined = 1;
    kb.Name = "KB-F";
    kb.NormCode = 100;
    kb.WeightingX = kb.WeightingY = kb.WeightingZ = 100;
    kb.TiOption = 0;
    kb.Id = kel::TConfWeightForm::MakeId(kb);
    weights.Definitions.resize(static_cast<std::size_t>(weights.Count));
    weights.Definitions.push_back(kb);
    ++weights.Count;

    // Velocity channels, as the standard measures.
    auto d = exports_test::wholeBody();
    d.standard = 100;
    d.samples = 1024 * 35;
    for (auto& c : d.channels) c.unitKind = 3;
    chooseDefinition = "KB-F";
    evaluate(d, "kb.vmd");
    if (HasFatalFailure()) return;
    ASSERT_EQ(kel::DataModul->CurData.NormCode, 100);

    QToolButton* table = kel::DiaForm->ToolButtons[kel::tbKennVal];
    ASSERT_TRUE(table->isEnabled());
    table->click();
    ASSERT_TRUE(kel::KBfKennValForm->isVisible());
    const kel::TTableCells& cells = kel::KBfKennValForm->Table().Cells;
    ASSERT_GE(cells.size(), 5u);
    EXPECT_EQ(cells[4][0], "KBft_1_1");
    const kel::TChanInfoList& sum = kel::DataModul->CurData.SumChanInfo;
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const std::size_t column = static_cast<std::size_t>(2 + c);
        EXPECT_FALSE(cells[0][column].empty());
        EXPECT_FALSE(cells[1][column].empty());
        EXPECT_FALSE(cells[4][column].empty());
        EXPECT_GT(sum[static_cast<std::size_t>(c)].KBFmax, 0.0);
    }
}

} // namespace
