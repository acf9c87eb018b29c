// A meter's DIN 4150-2 level file (.vlt of its standard 8): per period it
// stored KB-F, KB-F_T, KB-F_max and KB-F_Tm, and nothing else. Evaluated
// through the program's menu, every output shows what was stored under its
// own caption: the KB-F table (KB-F_max the largest stored value, KB-F_Tm
// the r.m.s. of the stored KB-F_Tm values, one row per period), the KB-F
// export, the cursor graph's values and the headless command; none forms a
// VDV from the stored values. Expected figures are computed here from the
// levels kelsynth wrote (each period's four values are the level times
// 1, 1.25, 1.5 and 1.75).
#include "EvalRoadUiFixture.h"

#include "instrument/KennValRows.h"
#include "tdeval/Calc.h"
#include "tdui/KennValForm.h"
#include "tdview/CursGraph.h"
#include "tdview/DiaSetup.h"
#include "tdview/ExportRules.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <regex>

namespace {

using evalroad_test::EvalRoadUi;

constexpr int kPeriods = 40;

// The level of each channel in period k: X1 rising, Y1 constant, Z1 falling.
double level(int channel, int k)
{
    switch (channel) {
    case 0: return 0.1 + 0.01 * k;
    case 1: return 0.1;
    default: return 0.4 - 0.002 * k;
    }
}

double storedMax(int channel)
{
    double m = 0.0;
    for (int k = 0; k < kPeriods; ++k)
        m = std::max(m, 1.5 * level(channel, k));
    return m;
}

double storedTm(int channel)
{
    double squares = 0.0;
    for (int k = 0; k < kPeriods; ++k)
        squares += std::pow(1.75 * level(channel, k), 2.0);
    return std::sqrt(squares / kPeriods);
}

double number(QString text)
{
    return text.replace(',', '.').toDouble();
}

std::vector<double> allOf(const std::string& json, const std::string& key)
{
    const std::regex re("\"" + key + "\": ([-0-9.eE+]+)");
    std::vector<double> all;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), re); it != std::sregex_iterator(); ++it)
        all.push_back(std::stod((*it)[1].str()));
    return all;
}

class StoredKBF : public EvalRoadUi {
protected:
    void SetUp() override
    {
        EvalRoadUi::SetUp();
        auto d = kel::test::KBFLevelDescription(kPeriods);
        d.channels[0].signal = {kel::synth::SignalSpec::Ramp, 0.0, 0.01, 0.1};
        d.channels[1].signal = {kel::synth::SignalSpec::Const, 0.0, 0.0, 0.1};
        d.channels[2].signal = {kel::synth::SignalSpec::Ramp, 0.0, -0.002, 0.4};
        file = (dir / "meas" / "kbe.vlt").string();
        kel::test::WriteSynthFile(file, d);
    }

    // The display column of channel c in the tables (2 + display index).
    int column(int c) const
    {
        return 2 + kel::TDataModul::DirectionToDisplayIndex(kel::DataModul->CurData.Files[0].ChanInfo[c].Direction);
    }
};

TEST_F(StoredKBF, EveryOutputShowsWhatTheMeterStored)
{
    evaluateFromMenu();
    const kel::TMultiFileDataStru& block = kel::DataModul->CurData;
    ASSERT_EQ(block.NormCode, 100);
    ASSERT_TRUE(block.Files[0].IsLongTimeFile);

    // The KB-F table, from the diagram's button.
    QToolButton* button = kel::DiaForm->ToolButtons[kel::tbKennVal];
    ASSERT_TRUE(button->isEnabled());
    button->click();
    ASSERT_TRUE(kel::KBfKennValForm->isVisible());
    QTableWidget* grid = kel::KBfKennValForm->Grid;
    EXPECT_EQ(grid->item(1, 0)->text(), "KBfmax");
    EXPECT_EQ(grid->item(2, 0)->text(), "KBftm");
    ASSERT_EQ(grid->rowCount(), 4 + kPeriods);
    EXPECT_EQ(grid->item(4 + kPeriods - 1, 0)->text(), "KBft_1_" + QString::number(kPeriods));
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(grid->item(0, column(c))->text().isEmpty());
        EXPECT_NEAR(number(grid->item(1, column(c))->text()), storedMax(c), 5e-4 * storedMax(c));
        EXPECT_NEAR(number(grid->item(2, column(c))->text()), storedTm(c), 5e-4 * storedTm(c));
        for (int k : {0, 17, kPeriods - 1})
            EXPECT_NEAR(number(grid->item(4 + k, column(c))->text()), 1.25 * level(c, k), 5e-4) << k;
    }

    // The KB-F export writes the same figures.
    const std::string exported = (dir / "kb.txt").string();
    ASSERT_EQ(kel::DataModul->ExportKBValues(*kel::RWBuf, exported), kel::errOk);
    std::ifstream in(exported, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto line = [&](const std::string& name) {
        const auto at = text.find("\r\n" + name + "\t");
        EXPECT_NE(at, std::string::npos) << name << "\n" << text;
        std::vector<double> values;
        if (at == std::string::npos)
            return values;
        std::istringstream fields(text.substr(at + 2, text.find("\r\n", at + 2) - at - 2));
        std::string field;
        std::getline(fields, field, '\t');
        while (std::getline(fields, field, '\t'))
            values.push_back(number(QString::fromStdString(field)));
        return values;
    };
    const std::vector<double> kbfmax = line("KBfmax"), kbftm = line("KBftm"), last = line("KBft_" + std::to_string(kPeriods));
    ASSERT_EQ(kbfmax.size(), 3u);
    ASSERT_EQ(kbftm.size(), 3u);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_NE(text.find("N = " + std::to_string(kPeriods) + "\r\n"), std::string::npos) << text;
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(kbfmax[c], storedMax(c), 1e-5);
        EXPECT_NEAR(kbftm[c], storedTm(c), 1e-5);
        EXPECT_NEAR(last[c], 1.25 * level(c, kPeriods - 1), 1e-5);
    }

    // The cursor graph over periods 10..29: its own captions, the stored
    // figures of those periods, no VDV or ratio.
    const kel::TCursGridMode mode = kel::CursGridModeOf(block.NormCode, block.Files[0].MeasKind,
                                                        kel::TKel710Codes::StandardQuantity(block.NormCode), true);
    const std::vector<std::string> captions = kel::CursGridRowCaptions(mode);
    ASSERT_EQ(captions.size(), 10u);
    EXPECT_EQ(captions[1], "KBfmax");
    EXPECT_EQ(captions[2], "KBftm");
    for (std::size_t r = 3; r < captions.size(); ++r)
        EXPECT_EQ(captions[r], "") << r;
    auto w = std::make_unique<kel::TMultiFileDataStru>(block);
    kel::TCalc calc(*kel::RWBuf, nullptr);
    kel::TCursRangeValues where;
    ASSERT_EQ(kel::CalcCursorRangeValues(*w, calc, 10.0, 30.0, where), kel::errOk);
    ASSERT_EQ(where.Pos.StartIndex, 10);
    ASSERT_EQ(where.Pos.EndIndex, 29);
    const kel::TCursGridCells cells = kel::CursGridValues(*w, mode, '.');
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        double m = 0.0, squares = 0.0;
        for (int k = 10; k <= 29; ++k) {
            m = std::max(m, 1.5 * level(c, k));
            squares += std::pow(1.75 * level(c, k), 2.0);
        }
        const auto col = static_cast<std::size_t>(column(c) - 1);
        EXPECT_NEAR(std::stod(cells[1][col]), m, 5e-4 * m);
        EXPECT_NEAR(std::stod(cells[2][col]), std::sqrt(squares / 20), 5e-4 * std::sqrt(squares / 20));
        for (std::size_t r = 3; r < cells.size(); ++r)
            EXPECT_EQ(cells[r][col], "") << r;
    }

    // The headless command: the same KB-F figures, per file and in the
    // summary, and nothing else under a name of its own (no a_w, K value,
    // ratios, VDV, crest factor or E_v formed from KB-F values).
    std::ostringstream out, err;
    const std::vector<std::string> args = {file, "--json"};
    ASSERT_EQ(kel::cli::cmdEvaluate(args, out, err), 0) << err.str();
    const std::vector<double> maxima = allOf(out.str(), "KBFmax"), tm = allOf(out.str(), "KBFTm"),
                              counts = allOf(out.str(), "KBCount");
    ASSERT_EQ(maxima.size(), 6u) << out.str();
    ASSERT_EQ(tm.size(), 6u);
    ASSERT_EQ(counts.size(), 6u);
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(maxima[c], storedMax(c % 3), 1e-6);
        EXPECT_NEAR(tm[c], storedTm(c % 3), 1e-6);
        EXPECT_EQ(counts[c], kPeriods);
    }
    for (const char* key : {"\"Values\"", "\"CrestFactor\"", "\"EvValue\"", "\"EvDuration\"", "\"PeakValue\""})
        EXPECT_EQ(out.str().find(key), std::string::npos) << key << "\n" << out.str();
}

// The block summary the program's tables read carries what each file's
// record carries: the stored KB-F values, and no a_w, K value, VDV, ratios,
// crest factor or E_v formed from them (before: K 28 x the r.m.s. of the
// KB-F_T values, crest factor and MTVV/a_w 1.2, E_v 0).
TEST_F(StoredKBF, TheBlockSummaryFormsNothingFromKBFValues)
{
    evaluateFromMenu();
    const kel::TMultiFileDataStru& block = kel::DataModul->CurData;
    ASSERT_TRUE(block.SumValid);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const kel::TChanInfoStru& own = block.Files[0].ChanInfo[c];
        const kel::TChanInfoStru& sum = block.SumChanInfo[c];
        for (const kel::TChanInfoStru* ch : {&own, &sum}) {
            SCOPED_TRACE(ch == &own ? "file" : "summary");
            EXPECT_EQ(ch->KBCount, kPeriods);
            EXPECT_NEAR(ch->KBFmax, storedMax(c), 1e-6);
            EXPECT_NEAR(ch->KBFTm, storedTm(c), 1e-6);
            for (int i = 2; i <= 6; ++i)
                EXPECT_EQ(ch->Values[i], -1.0) << i;
            EXPECT_EQ(ch->CrestFactor, -1.0);
            EXPECT_EQ(ch->EvValue, -1.0);
            EXPECT_EQ(ch->EvDuration, 0.0);
        }
    }
}

// The diagram of such a file offers no chart of signals, only its interval
// values and the KB-F table; the "Auswertung" menu offers what its bar
// offers (before: the whole menu was off, the table reached only by the
// diagram's button). The interval buttons name the values their charts
// show, as the charts' captions do (before: "aw", "MTVV", "VDV" over KB-F
// curves).
TEST_F(StoredKBF, TheMenuOffersWhatTheBarOffersAndTheButtonsNameTheirCurves)
{
    evaluateFromMenu();
    kel::TDiaForm& dia = *kel::DiaForm;
    ASSERT_EQ(dia.Setup.Kind, kel::dkLTaw);
    expectEvaluationMenuAsToolBar({kel::tbKennVal});
    kel::MainForm->Item("AcShowListKennVal")->trigger();
    EXPECT_TRUE(kel::KBfKennValForm->isVisible());
    EXPECT_EQ(kel::KBfKennValForm->Grid->item(1, 0)->text(), "KBfmax");

    const struct {
        kel::TDiaToolButton button;
        int kind;
    } charts[] = {{kel::tbLTMtvv, kel::dkLTMtvv}, {kel::tbLTVdv, kel::dkLTVdv}, {kel::tbLTaw, kel::dkLTaw}};
    for (const auto& c : charts) {
        QToolButton* button = dia.ToolButtons[c.button];
        SCOPED_TRACE(button->text().toStdString());
        ASSERT_TRUE(button->isEnabled());
        button->click();
        ASSERT_EQ(dia.Setup.Kind, c.kind);
        const QString caption = QString::fromStdString(dia.OuterCaption[0]);
        EXPECT_TRUE(caption.startsWith(button->text() + "_i ")) << caption.toStdString();
    }
    // The KB-F table's names for what KB-F_max stands under.
    EXPECT_EQ(dia.ToolButtons[kel::tbLTMtvv]->text().toStdString(), kel::KennValKBRows()[0].Symbol);
}

// An export that finds no KB-F values names what is missing: the channel
// and its measurement file, not the export file as if it were absent.
TEST_F(StoredKBF, MissingKBValuesAreNamed)
{
    evaluateFromMenu();
    std::filesystem::remove_all(kel::RWBuf->WorkDir);
    const std::string exported = (dir / "kb.txt").string();
    const int r = kel::DataModul->ExportKBValues(*kel::RWBuf, exported);
    ASSERT_EQ(r, kel::errFileMissing);
    const std::string box = kel::CharValueReadFailure(*kel::DataModul, exported, r, kel::langTable());
    EXPECT_NE(box.find(file), std::string::npos) << box;
    EXPECT_NE(box.find("X1"), std::string::npos) << box;
    EXPECT_EQ(box.find(kel::langTable().text(709)), std::string::npos) << box;
}

} // namespace

// The KB-F table read with the keyboard alone: the diagram's button pressed
// with Space or the menu command chosen, the table has the keyboard, so
// its 40 periods are read to the last with the keys, Escape closes it, and
// the keyboard is back on the diagram's button (before: the keyboard stayed
// in the diagram behind, the grid took none, Escape went to the diagram; and
// then the keyboard came back on the button after the one pressed).
TEST_F(StoredKBF, TheTableOpenedByTheKeyboardIsReadAndClosedByIt)
{
    evaluateFromMenu();
    kel::MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(kel::MainForm));
    kel::TKBfKennValForm& table = *kel::KBfKennValForm;
    for (const char* way : {"Space on the diagram's button", "the menu command"}) {
        SCOPED_TRACE(way);
        QToolButton* button = kel::DiaForm->ToolButtons[kel::tbKennVal];
        if (std::string(way).rfind("Space", 0) == 0) {
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            ASSERT_EQ(QApplication::focusWidget(), button);
            kel::MainForm->Item("AcShowListKennVal")->trigger();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == table.Grid; }, 1000))
            << "the keyboard is in "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        ASSERT_TRUE(table.isVisible());

        QTest::keyClick(table.Grid, Qt::Key_End, Qt::ControlModifier);
        const int last = table.Grid->rowCount() - 1;
        EXPECT_EQ(table.Grid->currentIndex().row(), last);
        EXPECT_EQ(table.Grid->item(last, 0)->text(), "KBft_1_" + QString::number(kPeriods));
        const QRect shown = table.Grid->visualRect(table.Grid->model()->index(last, 0));
        EXPECT_TRUE(table.Grid->viewport()->rect().contains(shown)) << "the last period is not scrolled into view";

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(table.isVisible());
        EXPECT_TRUE(kel::DiaForm->isVisible()) << "Escape went to the diagram behind";
        // Back on the button, as before the table came up.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == button; }, 1000))
            << "the keyboard is in "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    }
}

// Tab enters the diagram's chart buttons at the chosen one, as it enters a
// group of radio buttons; the arrows reach the others and Space shows their
// chart.
TEST_F(StoredKBF, TheArrowsReachEveryChartButtonOfTheGroup)
{
    evaluateFromMenu();
    kel::MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(kel::MainForm));
    kel::TDiaForm& dia = *kel::DiaForm;
    QToolButton* at = dia.ToolButtons[kel::tbLTaw];
    ASSERT_TRUE(at->isChecked());
    at->setFocus(Qt::TabFocusReason);
    for (const auto& [button, kind] : {std::pair{kel::tbLTMtvv, kel::dkLTMtvv}, std::pair{kel::tbLTVdv, kel::dkLTVdv}}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        ASSERT_EQ(QApplication::focusWidget(), dia.ToolButtons[button]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(dia.Setup.Kind, kind);
    }
}
