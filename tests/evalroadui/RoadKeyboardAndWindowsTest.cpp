// What a user sees and reaches along the evaluation road, through the real
// start-up: the information dialog's Return key after another of its buttons
// was used, what an earlier evaluation still offers while the next one runs,
// and the main window's caption once the diagram comes back after a
// cancelled run.
#include "EvalRoadUiFixture.h"

#include "tddata/DataBlockFile.h"
#include "tdwidgets/DataDialogs.h"
#include "tdwidgets/WindowFit.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using evalroad_test::EvalRoadUi;

// The information dialog shown by the road itself (its modal loop), each
// showing answered by `answer` with the dialog up.
class InfoDialogKeys : public EvalRoadUi {
protected:
    void SetUp() override
    {
        EvalRoadUi::SetUp();
        road->InfoDialog = [this](const std::string& name, kel::TMultiFileDataStru& block) {
            ++shown;
            QTimer::singleShot(0, kel::MeasInfoDlg, [this] {
                kel::TMeasInfoDlg* dialog = kel::MeasInfoDlg;
                EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
                if (answer)
                    answer(*dialog);
                // A showing that was not ended is ended, so a fault cannot hang the test.
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the dialog stayed open";
                    dialog->done(kel::MeasInfoCancel);
                }
            });
            return kel::MeasInfoDlg->Execute(name, block);
        };
        road->OpenDataDialog = [this](const std::string&, const std::string&, std::string& chosen) {
            if (offers <= 0)
                return false;
            --offers;
            chosen = file;
            return true;
        };
    }

    // Return typed where the keyboard is: the focused widget, which passes
    // on what it does not take itself.
    static void typeReturn(QDialog& dialog)
    {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr || target->window() != &dialog)
            target = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
        QTest::keyClick(target, Qt::Key_Return);
    }

    std::function<void(kel::TMeasInfoDlg&)> answer;
    int shown = 0;
    int offers = 0; // files the open dialog still chooses
};

// "Auswerten" is the default button: Return evaluates every time the dialog
// comes up, also after "Zurück" or "Abbrechen" was clicked in an earlier
// showing (a clicked button keeps the keyboard, and would take Return).
TEST_F(InfoDialogKeys, ReturnEvaluatesAfterAnotherButtonWasClicked)
{
    struct Case {
        const char* name;
        bool back; // "Zurück" (the file dialog follows at once), else "Abbrechen"
    };
    for (const Case& c : {Case{"Zurück", true}, Case{"Abbrechen", false}}) {
        SCOPED_TRACE(c.name);
        kel::MainEvalRoad->ShowNothingEvaluated();
        shown = 0;
        if (!c.back) {
            answer = [](kel::TMeasInfoDlg& d) { QTest::mouseClick(d.CancelBtn, Qt::LeftButton); };
            offers = 1;
            kel::MainForm->Item("Messdatenauswerten1")->trigger();
            ASSERT_EQ(shown, 1);
            EXPECT_FALSE(kel::DataModul->CurData.SumValid);
        }
        // "Zurück" clicked, the same file chosen again; then (or in the next
        // run after "Abbrechen") Return typed at once.
        int showing = 0;
        answer = [&showing, back = c.back](kel::TMeasInfoDlg& d) {
            if (back && showing++ == 0) {
                QTest::mouseClick(d.ReturnBtn, Qt::LeftButton);
                return;
            }
            EXPECT_TRUE(d.OKBtn->isDefault());
            typeReturn(d);
        };
        offers = c.back ? 2 : 1;
        kel::MainForm->Item("Messdatenauswerten1")->trigger();
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(kel::DataModul->CurData.FileCount, 1);
        EXPECT_TRUE(kel::DataModul->CurData.SumValid);
        EXPECT_TRUE(kel::MainForm->Auswerten1->menuAction()->isEnabled());
        for (const auto& box : boxes.boxes)
            ADD_FAILURE() << "box: " << box.text.toStdString();
    }
}

// The dialog as a user meets it, in German and in English.
using InfoDialogShown = evalroad_test::InShippedLanguage<InfoDialogKeys>;

// All seven rows of the information list and their values are in sight
// without scrolling, also when the channels fill two rows with long names;
// the window fits a 1280 x 800 screen with its title, which offers no
// minimise, maximise or close button (Escape cancels).
TEST_P(InfoDialogShown, ShowsEveryRowWholeUnderATitleWithoutButtons)
{
    ASSERT_EQ(kel::MainForm->Datei1->title().toStdString(), std::string(GetParam()) == "en" ? "File" : "Datei");
    const std::string threeChannels = file;
    auto d = kel::synth::DefaultDescription();
    d.rate = 1024.0;
    d.samples = 4096;
    d.noise = true;
    d.channels.clear();
    for (int b = 0; b < 6; ++b) {
        kel::synth::ChannelSpec c;
        c.block = b;
        c.scale = 0.0001;
        c.name = "WWWWWWWWW";
        d.channels.push_back(c);
    }
    const std::string sixChannels = (dir / "meas" / "sechs.vmd").string();
    kel::test::WriteSynthFile(sixChannels, d);

    for (const std::string& chosen : {threeChannels, sixChannels}) {
        SCOPED_TRACE(chosen);
        file = chosen;
        shown = 0;
        offers = 1;
        bool seen = false;
        answer = [&seen](kel::TMeasInfoDlg& dlg) {
            seen = true;
            const QTableWidget& list = *dlg.InfoListEditor;
            ASSERT_EQ(list.rowCount(), 7);
            const QRect viewport = list.viewport()->rect();
            for (int r = 0; r < list.rowCount(); ++r) {
                for (int c = 0; c < 2; ++c) {
                    const QRect cell = list.visualRect(list.model()->index(r, c));
                    EXPECT_TRUE(viewport.contains(cell)) << r << "/" << c;
                    if (c == 1) {
                        const QString value = list.item(r, c)->text();
                        EXPECT_LE(list.fontMetrics().horizontalAdvance(value), cell.width()) << value.toStdString();
                    } else {
                        // A key on one line: its text and the item's margins
                        // within the cell ("erfasste Kanäle:" wrapped).
                        const QString key = list.item(r, c)->text();
                        const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
                        EXPECT_LE(list.fontMetrics().horizontalAdvance(key) + 2 * margin, cell.width())
                            << key.toStdString();
                    }
                }
            }
            EXPECT_FALSE(list.verticalScrollBar()->isVisible());
            EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
            const int line = dlg.fontMetrics().height();
            EXPECT_LE(dlg.height() + kel::TitleBarHeight(line) + kel::FrameBorder(line), 800);
            EXPECT_LE(dlg.width() + 2 * kel::FrameBorder(line), 1280);

            const Qt::WindowFlags flags = dlg.windowFlags();
            EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
            EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
            for (const Qt::WindowType button : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                                Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint,
                                                Qt::WindowContextHelpButtonHint})
                EXPECT_FALSE(flags.testFlag(button)) << std::hex << int(button);
            // Not resizable, so no frame offers to maximise it.
            EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
            QTest::keyClick(&dlg, Qt::Key_Escape);
        };
        kel::MainForm->Item("Messdatenauswerten1")->trigger();
        EXPECT_TRUE(seen);
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(kel::DataModul->CurData.SumValid);
        EXPECT_FALSE(kel::MeasInfoDlg->isVisible());
    }
    for (const auto& box : boxes.boxes)
        ADD_FAILURE() << "box: " << box.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, InfoDialogShown, ::testing::Values("de", "en"));

// What the window shows while the run goes on, seen at its first step.
struct OfferedDuringRun {
    bool tableButton = false, tableItem = false, tableShown = false, chartButtons = false;
    bool evaluationMenu = false, cursorGraph = false, summary = false;
    QString caption; // the main window's
};

class WatchingProgress : public kel::TFakeProgress {
public:
    bool StepCalc() override
    {
        if (Steps == 0) {
            const kel::TDiaForm& dia = *kel::DiaForm;
            seen.tableButton = dia.ToolButtons[kel::tbKennVal]->isEnabled();
            seen.tableItem = kel::MainForm->Item("AcShowListKennVal")->isEnabled();
            seen.tableShown = kel::KennValForm->isVisible();
            for (const kel::TDiaToolButton b : {kel::tbMeas, kel::tbRms, kel::tbRmsMtvv, kel::tbAmplit, kel::tbPDS})
                seen.chartButtons = seen.chartButtons || dia.ToolButtons[b]->isEnabled();
            seen.evaluationMenu = kel::MainForm->Auswerten1->menuAction()->isEnabled();
            seen.cursorGraph = kel::MainForm->Cursorgrafik1->isEnabled();
            seen.summary = kel::DataModul->CurData.SumValid;
            seen.caption = kel::MainForm->windowTitle();
        }
        return TFakeProgress::StepCalc();
    }
    OfferedDuringRun seen;
};

// Once the next evaluation has started, nothing of the one before is
// offered: neither its result table ("KW", the menu item) nor its charts,
// menus or summary, nor its file in the main window's caption. Both ways into a run: the menu (which chooses the file
// first) and a run of the current block (as after the masks changed).
TEST_F(EvalRoadUi, NothingOfTheEarlierEvaluationIsOfferedWhileTheNextRuns)
{
    for (const bool fromMenu : {true, false}) {
        SCOPED_TRACE(fromMenu ? "from the menu" : "the current block again");
        road->Progress = &progress;
        evaluateFromMenu();
        kel::MainForm->Item("AcShowListKennVal")->trigger();
        ASSERT_TRUE(kel::KennValForm->isVisible());
        ASSERT_TRUE(kel::DiaForm->ToolButtons[kel::tbKennVal]->isEnabled());

        WatchingProgress watching;
        road->Progress = &watching;
        if (fromMenu) {
            answers = {kel::MeasInfoEvaluate};
            kel::MainForm->Item("Messdatenauswerten1")->trigger();
        } else {
            ASSERT_EQ(road->EvaluateAndShow(), kel::errOk);
        }
        ASSERT_GT(watching.Steps, 0);
        const OfferedDuringRun& s = watching.seen;
        EXPECT_FALSE(s.tableButton);
        EXPECT_FALSE(s.tableItem);
        EXPECT_FALSE(s.tableShown);
        EXPECT_FALSE(s.chartButtons);
        EXPECT_FALSE(s.evaluationMenu);
        EXPECT_FALSE(s.cursorGraph);
        EXPECT_FALSE(s.summary);
        // The caption names no file while the run goes on.
        EXPECT_EQ(s.caption.toStdString(), kel::kMainFormCaption);
        // The run's own results are offered once it is done.
        EXPECT_TRUE(kel::DiaForm->ToolButtons[kel::tbKennVal]->isEnabled());
        EXPECT_TRUE(kel::MainForm->Item("AcShowListKennVal")->isEnabled());
        EXPECT_TRUE(kel::MainForm->Auswerten1->menuAction()->isEnabled());
        road->Progress = &progress;
    }
}

// The maximised diagram names itself in the main window's caption, also
// when it comes back ("Datenblock laden") after a cancelled run hid it. The
// program's own windows come up in turn as they do for a user: the progress
// window (cancelled), the error box, the file dialog.
TEST_F(EvalRoadUi, MainWindowCaptionNamesTheDiagramAfterACancelledRun)
{
    const auto expectCaptionNamesDiagram = [] {
        const QString diagram = kel::DiaForm->windowTitle();
        ASSERT_FALSE(diagram.isEmpty());
        EXPECT_TRUE(kel::MainForm->windowTitle().endsWith("[" + diagram + "]"))
            << kel::MainForm->windowTitle().toStdString() << " / " << diagram.toStdString();
        EXPECT_TRUE(kel::MainForm->windowTitle().startsWith(QString::fromUtf8(kel::kMainFormCaption)))
            << kel::MainForm->windowTitle().toStdString();
    };
    // A data block of the measurement.
    const std::string mfl = (dir / "meas" / "tag.mfl").string();
    {
        auto block = std::make_unique<kel::TMultiFileDataStru>();
        kel::TDataModul::InitMultiFileData(*block);
        ASSERT_EQ(road->Loader(file, *block), kel::errOk);
        kel::TDataBlockHeader header;
        kel::TMeasFileNameList list;
        kel::BlockToFileList(*block, header, list);
        ASSERT_EQ(kel::WriteBlockFile(mfl, header, list), kel::errOk);
    }
    // Boxes come up and are answered with OK.
    int shownBoxes = 0;
    kel::MainForm->MessageBoxAsk = [&shownBoxes](QMessageBox& box) {
        ++shownBoxes;
        QTimer::singleShot(0, &box, &QMessageBox::accept);
        box.exec();
        return int(QMessageBox::Ok);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        evaluateFromMenu();
        expectCaptionNamesDiagram();

        road->Progress = nullptr;
        QTimer::singleShot(0, kel::ProgressForm, [] { kel::ProgressForm->CancelBtnClick(); });
        EXPECT_EQ(road->EvaluateAndShow(), kel::errUserAbort);
        road->Progress = &progress;
        EXPECT_EQ(shownBoxes, round + 1);
        ASSERT_FALSE(kel::DiaForm->isVisible());
        EXPECT_EQ(kel::MainForm->windowTitle().toStdString(), kel::kMainFormCaption);
        // Under a window manager the main window, active again after the
        // box, gives the keyboard back to where it was: into the hidden
        // diagram.
        emit qApp->focusChanged(nullptr, kel::DiaForm->ToolButtons[kel::tbRms]);

        QTimer::singleShot(0, kel::SelDataFileForm, [&mfl] {
            kel::SelDataFileForm->OpenDataDialog->selectFile(QString::fromStdString(mfl));
            kel::SelDataFileForm->OpenDataDialog->accept();
        });
        kel::MainForm->Item("DatenblockladenItem")->trigger();
        ASSERT_TRUE(kel::DiaForm->isVisible());
        EXPECT_TRUE(kel::DiaForm->windowTitle().endsWith("tag.mfl")) << kel::DiaForm->windowTitle().toStdString();
        expectCaptionNamesDiagram();
    }
}

} // namespace
