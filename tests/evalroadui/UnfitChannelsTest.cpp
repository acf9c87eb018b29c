// A whole-body acceleration recording evaluated under standards that
// measure something else (ÖNORM S 9012 and DIN 4150-2 take velocities):
// its channels take no part in the exposure, but the result tables still
// show their values, the result table with each channel's marker. The
// figures are checked against the headless command and against closed
// forms of the file's sines.
#include "EvalRoadUiFixture.h"

#include "tdeval/FreqWeighting.h"
#include "tdeval/WeightDefs.h"
#include "tdui/KennValForm.h"
#include "tdview/DiaSetup.h"

#include <QToolButton>

#include <cmath>
#include <regex>

namespace {

using evalroad_test::EvalRoadUi;

const kel::TBewertDataStru& builtinOfStandard(uint8_t normCode)
{
    const kel::TConfWeightForm& weights = *kel::ConfWeightForm;
    for (int i = 0; i < weights.Count; ++i)
        if (weights.Definitions[i].UserDefined == 0 && weights.Definitions[i].NormCode == normCode)
            return weights.Definitions[i];
    ADD_FAILURE() << "no definition of standard " << int(normCode);
    return weights.Definitions[0];
}

double number(QString text)
{
    return text.replace(',', '.').toDouble();
}

// The headless command's JSON for the file under the definition.
std::string headlessJson(const std::string& file, int64_t id)
{
    std::ostringstream out, err;
    const std::vector<std::string> args = {file, "--definition", std::to_string(id), "--json"};
    EXPECT_EQ(kel::cli::cmdEvaluate(args, out, err), 0) << err.str();
    return out.str();
}

// The last three values of a key: the summary channels X1, Y1, Z1.
std::vector<double> lastThree(const std::string& json, const std::string& key)
{
    const std::regex re("\"" + key + "\": ([-0-9.eE+]+)");
    std::vector<double> all;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), re); it != std::sregex_iterator(); ++it)
        all.push_back(std::stod((*it)[1].str()));
    return all.size() < 3 ? all : std::vector<double>(all.end() - 3, all.end());
}

// kelsynth's default channels: sines of 5, 10 and 15 Hz, amplitude 1.
constexpr double kFrequencies[3] = {5.0, 10.0, 15.0};

TEST_F(EvalRoadUi, AccelerationsUnderTheVibrationStandardShowMarkedValues)
{
    const kel::TBewertDataStru& def = builtinOfStandard(9);
    chooseDefinition = def.Name;
    evaluateFromMenu();
    const kel::TMultiFileDataStru& block = kel::DataModul->CurData;
    ASSERT_EQ(block.NormCode, 9);
    ASSERT_EQ(block.FilesSummed, 1);
    ASSERT_FALSE(block.Files[0].ChanInfo[0].Used);

    QToolButton* button = kel::DiaForm->ToolButtons[kel::tbKennVal];
    ASSERT_TRUE(button->isEnabled());
    button->click();
    ASSERT_TRUE(kel::KennValForm->isVisible());
    QTableWidget* grid = kel::KennValForm->Grid;
    EXPECT_EQ(grid->item(1, 0)->text(), "a_w");
    EXPECT_EQ(grid->item(2, 0)->text(), "a_ws");

    const std::vector<double> headless = kel::test::SummaryAw(headlessJson(file, def.Id));
    ASSERT_EQ(headless.size(), 3u);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const int column = 2 + kel::TDataModul::DirectionToDisplayIndex(block.Files[0].ChanInfo[c].Direction);
        const QString aw = grid->item(1, column)->text();
        ASSERT_TRUE(aw.endsWith("  (a!)")) << aw.toStdString();
        EXPECT_TRUE(grid->item(2, column)->text().endsWith("  (a!)"));
        EXPECT_FALSE(grid->item(3, column)->text().isEmpty());
        // E_v and t_e belong to channels that take part only.
        EXPECT_TRUE(grid->item(4, column)->text().isEmpty());
        EXPECT_TRUE(grid->item(5, column)->text().isEmpty());

        const double shown = number(aw.chopped(6));
        EXPECT_NEAR(shown, headless[c], 5e-4 * headless[c]);
        double w = 0.0;
        ASSERT_EQ(kel::WeightingMagnitude(def.WeightingX, kFrequencies[c], w), kel::errOk);
        EXPECT_NEAR(shown / (w / std::sqrt(2.0)), 1.0, 0.02);
    }
}

TEST_F(EvalRoadUi, AccelerationsUnderTheBuildingStandardFillTheKBfTable)
{
    const kel::TBewertDataStru& def = builtinOfStandard(100);
    chooseDefinition = def.Name;
    evaluateFromMenu();
    const kel::TMultiFileDataStru& block = kel::DataModul->CurData;
    ASSERT_EQ(block.NormCode, 100);
    ASSERT_FALSE(block.Files[0].ChanInfo[0].Used);

    QToolButton* button = kel::DiaForm->ToolButtons[kel::tbKennVal];
    ASSERT_TRUE(button->isEnabled());
    button->click();
    ASSERT_TRUE(kel::KBfKennValForm->isVisible());
    QTableWidget* grid = kel::KBfKennValForm->Grid;
    // 31 s evaluated: one full cycle of 30 s.
    ASSERT_GE(grid->rowCount(), 5);
    EXPECT_EQ(grid->item(4, 0)->text(), "KBft_1_1");

    const std::string json = headlessJson(file, def.Id);
    const std::vector<double> kbfMax = lastThree(json, "KBFmax"), kbfTm = lastThree(json, "KBFTm");
    ASSERT_EQ(kbfMax.size(), 3u);
    ASSERT_EQ(kbfTm.size(), 3u);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const int column = 2 + kel::TDataModul::DirectionToDisplayIndex(block.Files[0].ChanInfo[c].Direction);
        EXPECT_FALSE(grid->item(0, column)->text().isEmpty());
        const double shownMax = number(grid->item(1, column)->text());
        const double shownTm = number(grid->item(2, column)->text());
        EXPECT_GT(kbfMax[c], 0.0);
        EXPECT_NEAR(shownMax, kbfMax[c], 5e-4 * kbfMax[c]);
        EXPECT_NEAR(shownTm, kbfTm[c], 5e-4 * kbfTm[c]);
        // KB-F_max is the largest cycle value, KB-F_Tm their r.m.s.
        double largest = 0.0, squares = 0.0;
        const int cycles = grid->rowCount() - 4;
        for (int r = 4; r < grid->rowCount(); ++r) {
            const double v = number(grid->item(r, column)->text());
            largest = std::max(largest, v);
            squares += v * v;
        }
        EXPECT_NEAR(largest, shownMax, 5e-4 * shownMax);
        EXPECT_NEAR(std::sqrt(squares / cycles), shownTm, 1e-3 * shownTm);
    }
}

} // namespace
