// The diagram's chart buttons and the "Auswertung" chart items after
// evaluations of each kind of measurement: every enabled button either
// shows its chart kind with the button down, or fails with every chart
// button released. Spectra are reachable from whole-body and building
// evaluations.
#include "ExportUiFixture.h"

#include "tddiagram/DiaForm.h"
#include "tdui/KennValForm.h"
#include "tdview/DiaActions.h"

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
