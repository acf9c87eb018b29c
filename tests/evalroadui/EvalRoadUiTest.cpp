// The main window's evaluation road through the program's start-up: a
// kelsynth meter file chosen (the open dialog bypassed), accepted in the
// measurement information dialog (answered without its modal loop),
// evaluated and shown; the result table must show the a_w the headless
// evaluate command computes for the same file.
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
#include "tdwidgets/MeasInfoDlg.h"
#include "tdwidgets/ProgressForm.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>

#include <fstream>
#include <sstream>

namespace {

using mainwin_test::BoxRecorder;
using mainwin_test::TempProgramFolder;
namespace fs = std::filesystem;

class EvalRoadUi : public TempProgramFolder {
protected:
    void SetUp() override
    {
        TempProgramFolder::SetUp();
        texts.LoadBuiltin();
        startUp = std::make_unique<kel::TTremodaStartUp>(kel::ProgramFolder(kel::TProgramId::KelTremoda, dir),
                                                         texts);
        kel::MainForm->MessageBoxAsk = boxes.ask();
        road = kel::MainEvalRoad;
        ASSERT_NE(road, nullptr);

        auto d = kel::synth::DefaultDescription();
        d.rate = 1024.0;
        d.samples = 32768;
        d.pre = 1024;
        for (auto& ch : d.channels)
            ch.scale = 0.0001;
        const auto bytes = kel::synth::Synthesize(d);
        file = (dir / "meas" / "road.vmd").string();
        fs::create_directories(dir / "meas");
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));

        road->OpenDataDialog = [this](const std::string& folder, const std::string&, std::string& chosen) {
            dialogFolders.push_back(folder);
            if (answers.empty())
                return false;
            chosen = file;
            return true;
        };
        road->InfoDialog = [this](const std::string& name, kel::TMultiFileDataStru& block) {
            kel::MeasInfoDlg->Prepare(name, block);
            const int modal = answers.front();
            answers.erase(answers.begin());
            return kel::MeasInfoDlg->Finish(modal, block);
        };
        road->Progress = &progress;
    }
    void TearDown() override
    {
        startUp.reset();
        TempProgramFolder::TearDown();
    }

    // The summary a_w of the channels X1, Y1, Z1 by the headless command.
    std::vector<double> headlessAw() const
    {
        std::ostringstream out, err;
        const std::vector<std::string> args = {file};
        EXPECT_EQ(kel::cli::cmdEvaluate(args, out, err), 0) << err.str();
        const auto values = kel::test::ValuesArrays(out.str());
        std::vector<double> aw;
        for (std::size_t i = values.size() - 3; i < values.size(); ++i)
            aw.push_back(values[i][2]);
        return aw;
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

    kel::TLangTable texts;
    std::unique_ptr<kel::TTremodaStartUp> startUp;
    BoxRecorder boxes;
    kel::TMainEvalRoad* road = nullptr;
    kel::TFakeProgress progress;
    std::string file;
    std::vector<int> answers; // modal results of the information dialog, in turn
    std::vector<std::string> dialogFolders;
};

TEST_F(EvalRoadUi, EvaluatesShowsTheHeadlessValuesAndRecoversFromCancel)
{
    QAction* command = kel::MainForm->Item("Messdatenauswerten1");
    ASSERT_TRUE(command->isEnabled());
    // "Zurück" first: the dialog opens again in the chosen file's folder.
    answers = {kel::MeasInfoBack, kel::MeasInfoEvaluate};
    command->trigger();
    ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text.toStdString();
    ASSERT_EQ(dialogFolders.size(), 2u);
    EXPECT_EQ(dialogFolders[1], (dir / "meas").string() + "/");

    const kel::TMultiFileDataStru& block = kel::DataModul->CurData;
    EXPECT_EQ(block.SetName, "road.vmd");
    EXPECT_EQ(block.Folder, (dir / "meas").string() + "/");
    EXPECT_TRUE(kel::MainForm->Auswerten1->menuAction()->isEnabled());
    EXPECT_FALSE(progress.Visible);
    EXPECT_FALSE(kel::MainForm->StatusPanels[1]->text().isEmpty());
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        for (const int kind : {0, 1, 2, 3})
            EXPECT_GT(kel::DiaForm->GetTrace(row, kind, true)->Count, 0) << "kind " << kind;
    }
    const std::vector<double> expected = headlessAw();
    expectSameAw(tableAw(), expected);
    const int steps = progress.Steps;
    ASSERT_GT(steps, 20);

    // Cancelled halfway through the evaluation of the file: -8 in the error
    // box, the menus off. The next run on the same cache folder takes no
    // file the cancelled one left behind and gives the same values.
    kel::TFakeProgress cancelling(steps / 2);
    road->Progress = &cancelling;
    EXPECT_EQ(road->EvaluateAndShow(), kel::errUserAbort);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QString::fromStdString(texts.text(102))))
        << boxes.boxes[0].text.toStdString();
    EXPECT_FALSE(kel::MainForm->Auswerten1->menuAction()->isEnabled());
    EXPECT_FALSE(cancelling.Visible);

    // Cancelled at the last check, after the summary: the result table
    // stays offered, the menus stay off.
    kel::TFakeProgress measure;
    road->Progress = &measure;
    ASSERT_EQ(road->EvaluateAndShow(), kel::errOk);
    kel::TFakeProgress late(measure.Steps);
    road->Progress = &late;
    EXPECT_EQ(road->EvaluateAndShow(), kel::errUserAbort);
    EXPECT_TRUE(kel::MainForm->Item("AcShowListKennVal")->isEnabled());
    EXPECT_FALSE(kel::MainForm->Auswerten1->menuAction()->isEnabled());

    kel::TFakeProgress again;
    road->Progress = &again;
    EXPECT_EQ(road->EvaluateAndShow(), kel::errOk);
    EXPECT_TRUE(kel::MainForm->Auswerten1->menuAction()->isEnabled());
    expectSameAw(tableAw(), expected);

    // The program's own progress window: its cancel button, pressed while
    // the evaluation runs, arrives at the next step.
    road->Progress = nullptr;
    QTimer::singleShot(0, kel::ProgressForm, [] { kel::ProgressForm->CancelBtnClick(); });
    EXPECT_EQ(road->EvaluateAndShow(), kel::errUserAbort);
    EXPECT_FALSE(kel::ProgressForm->isVisible());
    road->Progress = &progress;
}

// "Abbrechen" in the information dialog leaves the current data untouched.
TEST_F(EvalRoadUi, CancelInTheInformationDialogKeepsTheCurrentBlock)
{
    answers = {kel::MeasInfoEvaluate};
    kel::MainForm->Item("Messdatenauswerten1")->trigger();
    ASSERT_EQ(kel::DataModul->CurData.FileCount, 1);
    const double aw = kel::DataModul->CurData.SumChanInfo[0].Values[0];

    answers = {kel::MeasInfoCancel};
    kel::MainForm->Item("Messdatenauswerten1")->trigger();
    EXPECT_EQ(kel::DataModul->CurData.FileCount, 1);
    EXPECT_EQ(kel::DataModul->CurData.SumChanInfo[0].Values[0], aw);
    EXPECT_TRUE(kel::MainForm->Auswerten1->menuAction()->isEnabled());
}

// "Datenblock laden" shows the raw signals unevaluated.
TEST_F(EvalRoadUi, OpenBlockFileShowsRawSignalsUnevaluated)
{
    EXPECT_EQ(road->OpenBlockFile(file), kel::errOk);
    EXPECT_EQ(kel::DataModul->CurData.FileCount, 1);
    EXPECT_GT(kel::DiaForm->GetTrace(0, 0, false)->Count, 0);
    EXPECT_EQ(kel::MainForm->StatusPanels[2]->text().toStdString(), texts.text(106));
    EXPECT_FALSE(kel::MainForm->Auswerten1->menuAction()->isEnabled());

    EXPECT_NE(road->OpenBlockFile((dir / "missing.vmd").string()), kel::errOk);
    EXPECT_TRUE(kel::MainForm->StatusPanels[1]->text().isEmpty());
    EXPECT_TRUE(kel::MainForm->StatusPanels[2]->text().isEmpty());
}

} // namespace
