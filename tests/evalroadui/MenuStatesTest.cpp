// What a user reaches after the real start-up and an evaluation: the menu
// items and tool-bar buttons are enabled exactly when something stands
// behind them, the A(8) menu drives the exposure of the result table, the
// diagram configuration dialog drives the diagram's Y axis.
#include "EvalRoadUiFixture.h"

#include "instrument/CodeTables.h"
#include "tddata/ConfigData.h"
#include "tdwidgets/ConfigDiaForm.h"
#include "tdwidgets/DataDialogs.h"
#include "tdwidgets/FileInfoForm.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <regex>

namespace {

using evalroad_test::EvalRoadUi;

// Every menu runs its enable rules, as when the user opens it.
void openEveryMenu()
{
    for (QMenu* menu : {kel::MainForm->Datei1, kel::MainForm->Datenblock1, kel::MainForm->Export1,
                        kel::MainForm->Info1})
        emit menu->aboutToShow();
}

TEST_F(EvalRoadUi, MenuItemsAreEnabledOnlyWithTheirCommand)
{
    struct Expected {
        const char* item;
        bool beforeEvaluation, afterEvaluation;
    };
    const Expected expected[] = {
        {"Messdatenauswerten1", true, true},
        {"DatenblockladenItem", true, true},
        {"InfoAktMeasData", false, true},
        {"AcDrucken", false, true},
        {"AcShowListKennVal", false, true},
        {"AcEinstellDiagram", true, true},
        {"FileExit", true, true},
    };
    const auto check = [&](bool evaluated) {
        openEveryMenu();
        for (const Expected& e : expected) {
            SCOPED_TRACE(e.item);
            ASSERT_NE(kel::MainForm->Item(e.item), nullptr);
            EXPECT_EQ(kel::MainForm->Item(e.item)->isEnabled(), evaluated ? e.afterEvaluation : e.beforeEvaluation);
        }
        // No item is enabled without a command behind it.
        for (const auto& entry : kel::MainForm->MenuTexts()) {
            const std::string name = entry.Action->objectName().toStdString();
            if (entry.Action->menu() != nullptr || !entry.Action->isEnabled() || name.empty())
                continue;
            SCOPED_TRACE(name);
            EXPECT_TRUE(kel::MainForm->ItemBuilt(name));
        }
    };
    {
        SCOPED_TRACE("after the start-up");
        check(false);
    }
    evaluateFromMenu();
    {
        SCOPED_TRACE("after an evaluation");
        check(true);
    }

    // "Info > aktueller Datenblock" opens the data block information window.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = kel::FileInfoForm->isVisible();
        kel::FileInfoForm->hide();
    });
    kel::MainForm->Item("InfoAktMeasData")->trigger();
    EXPECT_TRUE(shown);
}

// The chart buttons show which chart is up; none is enabled while nothing
// is bound to it.
TEST_F(EvalRoadUi, ToolBarButtonsWithoutActionAreDisabled)
{
    evaluateFromMenu();
    kel::TDiaForm& dia = *kel::DiaForm;
    for (std::size_t i = 0; i < dia.ToolButtons.size(); ++i) {
        SCOPED_TRACE(dia.ToolButtons[i]->objectName().toStdString());
        EXPECT_FALSE(dia.ToolButtons[i]->isEnabled() && !dia.ButtonBuilt[i]);
    }
    QToolButton* rms = dia.ToolButtons[kel::tbRms];
    QToolButton* meas = dia.ToolButtons[kel::tbMeas];
    EXPECT_TRUE(rms->isChecked());
    ASSERT_TRUE(dia.ChartButtons->exclusive());
    for (int b : {kel::tbMeas, kel::tbMeasCept, kel::tbRms, kel::tbRmsMtvv, kel::tbAmplit, kel::tbPDS, kel::tbLTaw,
                  kel::tbLTMtvv, kel::tbLTVdv}) {
        SCOPED_TRACE(b);
        EXPECT_EQ(dia.ChartButtons->id(dia.ToolButtons[static_cast<std::size_t>(b)]), b);
    }
    // A bound chart button is enabled and switches the kind; the group
    // keeps a single button down.
    ASSERT_TRUE(dia.ButtonBuilt[kel::tbMeas]);
    ASSERT_TRUE(meas->isEnabled());
    QTest::mouseClick(meas, Qt::LeftButton);
    EXPECT_TRUE(meas->isChecked());
    EXPECT_EQ(dia.Setup.Kind, kel::dkMeas);
    EXPECT_FALSE(rms->isChecked() && meas->isChecked());
}

// The A(8) menu after an evaluation: the exposure is recomputed with the
// chosen regulation, the open result table shows it, and the headless
// command gives the same figures for the same regulation and exposure.
TEST_F(EvalRoadUi, TheA8MenuDrivesTheResultTable)
{
    exposureMinutes = 240;
    evaluateFromMenu();
    const kel::TMultiFileDataStru& block = kel::DataModul->CurData;
    ASSERT_TRUE(block.A8.ExposureEntered);
    ASSERT_TRUE(block.A8.SensorPresent[0]);
    EXPECT_EQ(block.A8.NormIndex, kel::MainForm->A8NormIndex());
    kel::MainForm->Item("AcShowListKennVal")->trigger();
    QTableWidget* grid = kel::KennValForm->Grid;
    const auto cell = [grid](int r, int c) { return grid->item(r, c)->text().toStdString(); };

    std::vector<double> a8ByRegulation;
    for (const int index : {0, 1, 3, 4, 2}) {
        SCOPED_TRACE(index);
        kel::MainForm->A8NormItems[static_cast<std::size_t>(index)]->trigger();
        EXPECT_EQ(block.A8.NormIndex, index);
        EXPECT_EQ(cell(11, 2), std::string(kel::A8NormNames[static_cast<std::size_t>(index)]));

        std::ostringstream out, err;
        // The same definition as the program's evaluation, named.
        const std::vector<std::string> args = {file,        "--a8",         std::to_string(index),
                                               "--exposure", "240",         "--definition",
                                               std::to_string(block.WeightConfId), "--json"};
        ASSERT_EQ(kel::cli::cmdEvaluate(args, out, err), 0) << err.str();
        const std::string json = out.str();
        const auto first = [&json](const std::string& key) {
            const std::regex re("\"" + key + "\": \\[([-0-9.eE+]+)");
            std::smatch m;
            EXPECT_TRUE(std::regex_search(json, m, re)) << key;
            return m.size() > 1 ? std::stod(m[1].str()) : -1.0;
        };
        EXPECT_NEAR(block.A8.A8Values[0], first("A8Values"), 1e-9 + 1e-9 * first("A8Values"));
        EXPECT_NEAR(block.A8.VdvExpValues[0], first("VdvExpValues"), 1e-9 + 1e-9 * first("VdvExpValues"));
        EXPECT_EQ(block.A8.TimeToLimit[0], first("TimeToLimit"));
        EXPECT_EQ(block.A8.TimeToAction[0], first("TimeToAction"));
        // Sensor 1 stands in column 3: t_expos and t_action in whole minutes.
        EXPECT_EQ(cell(16, 3), std::to_string(block.A8.TimeToLimit[0] / 60));
        EXPECT_EQ(cell(17, 3), std::to_string(block.A8.TimeToAction[0] / 60));
        EXPECT_EQ(cell(12, 2), "240");
        if (index == 3) {
            EXPECT_TRUE(cell(14, 3).empty()); // VDV regulation: no A(8) row
            EXPECT_FALSE(cell(13, 3).empty());
        } else {
            EXPECT_NEAR(QString::fromStdString(cell(14, 3)).replace(',', '.').toDouble(), block.A8.A8Values[0],
                        5e-4 * block.A8.A8Values[0]);
        }
        a8ByRegulation.push_back(block.A8.A8Values[0]);
    }
    // Dominant axis (0) and weighted vector sum (1) are different figures.
    EXPECT_NE(a8ByRegulation[0], a8ByRegulation[1]);
}

// The result table is a child of the main window's frame; Escape hides it
// with its frame, and its captions and values are not cut.
TEST_F(EvalRoadUi, ResultTableLivesInTheMainWindowsFrame)
{
    exposureMinutes = 480;
    evaluateFromMenu();
    kel::MainForm->Item("AcShowListKennVal")->trigger();
    auto* frame = qobject_cast<QMdiSubWindow*>(kel::KennValForm->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->mdiArea(), kel::MainForm->MdiArea);
    EXPECT_TRUE(frame->isVisible());

    QTableWidget* grid = kel::KennValForm->Grid;
    const QFontMetrics metrics(grid->font());
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            if (item == nullptr || item->text().isEmpty() || grid->columnSpan(r, c) > 1)
                continue;
            SCOPED_TRACE(item->text().toStdString());
            EXPECT_LE(10 + metrics.horizontalAdvance(item->text()), grid->columnWidth(c));
        }

    QTest::keyClick(grid, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(kel::KennValForm, nullptr);
    EXPECT_FALSE(frame->isVisible());
    kel::MainForm->Item("AcShowListKennVal")->trigger();
    EXPECT_EQ(kel::KennValForm->parentWidget(), frame);
    EXPECT_TRUE(frame->isVisible());
}

// "Diagrammvorgaben ändern ...": runs the dialog, changes its controls and
// confirms it.
void changeConfiguration(const std::function<void(kel::TConfigDiaForm&)>& edit)
{
    QTimer::singleShot(0, [edit] {
        edit(*kel::ConfigDiaForm);
        kel::ConfigDiaForm->ButtonOk->click();
    });
    kel::MainForm->Item("AcEinstellDiagram")->trigger();
}

// The fixed Y range of the dialog reaches the running r.m.s. diagram and
// stays through the next evaluation; before any data, confirming the dialog
// opens no diagram.
TEST_F(EvalRoadUi, FixedYRangeOfTheConfigurationDialog)
{
    changeConfiguration([](kel::TConfigDiaForm& dialog) { dialog.FrameMeas->CheckBoxAuto->setChecked(false); });
    EXPECT_FALSE(kel::DiaForm->isVisible());
    EXPECT_TRUE(kel::MainForm->MdiArea->subWindowList().isEmpty() ||
                !kel::MainForm->MdiArea->subWindowList().front()->isVisible());

    evaluateFromMenu();
    ASSERT_EQ(kel::DiaForm->Setup.Kind, 1);
    changeConfiguration([](kel::TConfigDiaForm& dialog) {
        dialog.FrameRms->CheckBoxAuto->setChecked(false);
        dialog.FrameRms->SetYValue(0.25);
    });
    // The value range of the chart (its axes add 1 % on either side).
    struct Range {
        double lower, upper;
    };
    const auto leftRange = [] { return Range{kel::DiaForm->Setup.YMin, kel::DiaForm->Setup.YMax}; };
    EXPECT_FALSE(kel::DiaForm->Setup.AutoScale);
    EXPECT_FALSE(kel::DiaForm->ToolButtons[kel::tbAutoScale]->isChecked());
    EXPECT_DOUBLE_EQ(leftRange().upper, 0.25);
    EXPECT_DOUBLE_EQ(leftRange().lower, 0.0);
    EXPECT_DOUBLE_EQ(kel::DiaForm->Layout.Left[0].Max, 0.25 * 1.01);

    evaluateFromMenu();
    EXPECT_FALSE(kel::DiaForm->Setup.AutoScale);
    EXPECT_DOUBLE_EQ(leftRange().upper, 0.25);

    // "Auto" again: the axis follows the data.
    changeConfiguration([](kel::TConfigDiaForm& dialog) { dialog.FrameRms->CheckBoxAuto->setChecked(true); });
    EXPECT_TRUE(kel::DiaForm->Setup.AutoScale);
    EXPECT_NE(leftRange().upper, 0.25);
}

// "Messdaten auswerten ..." chooses through the measurement-file dialog
// with its preview, owned by the main window; Qt's own texts of the dialog
// are German like the program's.
TEST_F(EvalRoadUi, TheRoadChoosesInTheDialogWithItsPreview)
{
    road->OpenDataDialog = [this](const std::string& folder, const std::string& proposed, std::string& chosen) {
        return road->RunOpenDataDialog(folder, proposed, chosen);
    };
    answers = {kel::MeasInfoEvaluate};
    QPointer<kel::TOpenDataDialog> seen;
    std::string title, previewedKind;
    int fileListRows = 0;
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<kel::TOpenDataDialog*>(QApplication::activeModalWidget());
        if (seen.isNull())
            return;
        title = seen->windowTitle().toStdString();
        seen->selectFile(QString::fromStdString(file));
        seen->SelectionChange(QString::fromStdString(file));
        previewedKind = seen->ListEditor->item(1, 1)->text().trimmed().toStdString();
        for (const char* name : {"listView", "treeView"})
            if (auto* view = seen->findChild<QAbstractItemView*>(QString::fromLatin1(name)); view && view->isVisible())
                fileListRows = view->height() / view->fontMetrics().height();
        seen->accept();
    });
    kel::MainForm->Item("Messdatenauswerten1")->trigger();
    ASSERT_FALSE(seen.isNull());
    EXPECT_EQ(seen->parent(), kel::MainForm);
    EXPECT_EQ(title, texts.text(103));
    EXPECT_FALSE(previewedKind.empty());
    // The preview panel below does not squeeze the list of files.
    EXPECT_GE(fileListRows, 10);
    EXPECT_EQ(kel::DataModul->CurData.SetName, "road.vmd");
    EXPECT_TRUE(kel::DiaForm->isVisible());

    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), "Suchen in:");
}

} // namespace
