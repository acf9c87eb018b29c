#pragma once
// The program's start-up in a temporary program folder with a kelsynth
// meter file, the road's open dialog bypassed and the measurement
// information dialog answered without its modal loop.
#include "Commands.h"
#include "MainWinFixture.h"
#include "PipelineFixture.h"

#include "kelsynth/Synth.h"
#include "support/ErrorCode.h"
#include "tddata/DataModul.h"
#include "tddata/Progress.h"
#include "tddiagram/DiaForm.h"
#include "tdui/KennValForm.h"
#include "tdui/MainEvalRoad.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdview/MeasInfo.h"
#include "tdwidgets/ConfigDiaForm.h"
#include "tdwidgets/MeasInfoDlg.h"

#include "tdwidgets/ProgressForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace evalroad_test {

namespace fs = std::filesystem;

class EvalRoadUi : public mainwin_test::StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        // Shown as the program shows it, so that its windows can be.
        kel::MainForm->show();
        road = kel::MainEvalRoad;
        ASSERT_NE(road, nullptr);

        auto d = kel::synth::DefaultDescription();
        d.rate = 1024.0;
        d.samples = 32768;
        d.pre = 1024;
        for (auto& ch : d.channels)
            ch.scale = 0.0001;
        file = (dir / "meas" / "road.vmd").string();
        fs::create_directories(dir / "meas");
        kel::test::WriteSynthFile(file, d);

        road->OpenDataDialog = [this](const std::string& folder, const std::string&, std::string& chosen) {
            dialogFolders.push_back(folder);
            if (answers.empty())
                return false;
            chosen = file;
            return true;
        };
        road->InfoDialog = [this](const std::string& name, kel::TMultiFileDataStru& block) {
            kel::MeasInfoDlg->Prepare(name, block);
            if (!chooseDefinition.empty()) {
                QComboBox* box = kel::MeasInfoDlg->ComboBoxNorm;
                const int index = box->findText(QString::fromStdString(chooseDefinition));
                EXPECT_GE(index, 0) << chooseDefinition;
                box->setCurrentIndex(index);
            }
            if (exposureMinutes > 0) {
                kel::MeasInfoDlg->CheckBoxA8->setChecked(true);
                kel::MeasInfoDlg->CheckBoxA8Click();
                kel::MeasInfoDlg->EditDauer->setText(QString::number(exposureMinutes));
                kel::MeasInfoDlg->EditDauerExit();
            }
            const int modal = answers.front();
            answers.erase(answers.begin());
            return kel::MeasInfoDlg->Finish(modal, block);
        };
        road->Progress = &progress;
    }

    // The summary a_w of the channels X1, Y1, Z1 by the headless command.
    std::vector<double> headlessAw() const
    {
        std::ostringstream out, err;
        const std::vector<std::string> args = {file};
        EXPECT_EQ(kel::cli::cmdEvaluate(args, out, err), 0) << err.str();
        return kel::test::SummaryAw(out.str());
    }

    // The a_w row of the result table, opened through its menu item.
    std::vector<double> tableAw() const
    {
        QAction* item = kel::MainForm->Item("AcShowListKennVal");
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        QTableWidget* grid = kel::KennValForm->Grid;
        EXPECT_EQ(grid->item(1, 0)->text(), "a_w");
        std::vector<double> aw;
        const kel::TMeasFileInfo& first = kel::DataModul->CurData.Files[0];
        for (int c = 0; c < 3; ++c) {
            const int column = 2 + kel::TDataModul::DirectionToDisplayIndex(first.ChanInfo[c].Direction);
            aw.push_back(grid->item(1, column)->text().replace(',', '.').toDouble());
        }
        return aw;
    }

    // A 16-s recording with its noise written as `file`, the noise pane
    // shown in the diagram.
    void writeNoiseRecording()
    {
        auto d = kel::synth::DefaultDescription();
        d.rate = 1024.0;
        d.samples = 16384;
        d.noise = true;
        for (auto& ch : d.channels)
            ch.scale = 0.0001;
        kel::test::WriteSynthFile(file, d);
        kel::ConfigForm->ConfigData.Channel[6].Visible = 1;
    }

    // "Messdaten auswerten ..." chosen from the menu and accepted.
    void evaluateFromMenu()
    {
        answers = {kel::MeasInfoEvaluate};
        kel::MainForm->Item("Messdatenauswerten1")->trigger();
        ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text.toStdString();
        ASSERT_EQ(kel::DataModul->CurData.FileCount, 1);
    }

    // The "Auswertung" menu, opened, offers a chart or the table exactly
    // when the diagram's button of that command is enabled, and that is
    // for the buttons `offered`.
    static void expectEvaluationMenuAsToolBar(std::initializer_list<kel::TDiaToolButton> offered)
    {
        const struct {
            const char* item;
            kel::TDiaToolButton button;
        } commands[] = {
            {"AcShowChartMeas", kel::tbMeas},     {"AcShowChartRms", kel::tbRms},
            {"AcShowChartAmplit", kel::tbAmplit}, {"AcShowChartPDS", kel::tbPDS},
            {"AcShowListKennVal", kel::tbKennVal},
        };
        EXPECT_TRUE(kel::MainForm->Auswerten1->menuAction()->isEnabled());
        emit kel::MainForm->Auswerten1->aboutToShow();
        for (const auto& c : commands) {
            SCOPED_TRACE(c.item);
            const bool on = std::find(offered.begin(), offered.end(), c.button) != offered.end();
            EXPECT_EQ(kel::DiaForm->ToolButtons[c.button]->isEnabled(), on);
            EXPECT_EQ(kel::MainForm->Item(c.item)->isEnabled(), on);
        }
    }

    // The table shows 4 significant digits.
    static void expectSameAw(const std::vector<double>& shown, const std::vector<double>& computed)
    {
        ASSERT_EQ(shown.size(), computed.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_GT(computed[i], 0.0);
            EXPECT_NEAR(shown[i], computed[i], 5e-4 * computed[i]);
        }
    }

    kel::TMainEvalRoad* road = nullptr;
    kel::TFakeProgress progress;
    std::string file;
    std::vector<int> answers; // modal results of the information dialog, in turn
    int exposureMinutes = 0;  // > 0: entered as the daily exposure in the information dialog
    std::string chooseDefinition; // picked in the information dialog ("": its preselection)
    std::vector<std::string> dialogFolders;
};

#ifdef KEL_SHIPPED_FOLDER
// A fixture started in the language its test's parameter names ("de",
// "en"), with the language files the program ships.
template <class Fixture>
class InShippedLanguage : public Fixture, public ::testing::WithParamInterface<const char*> {
protected:
    void beforeStart() override
    {
        this->writeIni(std::string("[Global]\r\nLanguage=") + this->GetParam() + "\r\n");
    }
    kel::TStartUpOptions startUpOptions() const override
    {
        kel::TStartUpOptions options;
        options.ShippedFolders = {KEL_SHIPPED_FOLDER};
        return options;
    }
};
#endif

// Every command of the main window's menus, submenus opened, separators left out.
inline std::vector<QAction*> MenuCommands()
{
    std::vector<QAction*> items;
    const std::function<void(QMenu*)> collect = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu() != nullptr)
                collect(a->menu());
            else if (!a->isSeparator())
                items.push_back(a);
        }
    };
    for (QAction* top : kel::MainForm->menuBar()->actions())
        if (top->menu() != nullptr)
            collect(top->menu());
    return items;
}

} // namespace evalroad_test
