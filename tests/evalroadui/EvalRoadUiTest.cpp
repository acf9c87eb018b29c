// The main window's evaluation road through the program's start-up: a
// kelsynth meter file chosen (the open dialog bypassed), accepted in the
// measurement information dialog (answered without its modal loop),
// evaluated and shown; the result table must show the a_w the headless
// evaluate command computes for the same file.
#include "EvalRoadUiFixture.h"

#include "tdeval/Calc.h"
#include "tdwidgets/DataDialogs.h"
#include "kelsynth/OldFileSynth.h"
#include "tddata/RWBuf.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>

namespace {

using evalroad_test::EvalRoadUi;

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
    // Plainly nothing evaluated: no empty diagram, no result table.
    EXPECT_FALSE(kel::DiaForm->isVisible());
    EXPECT_FALSE(kel::MainForm->Item("AcShowListKennVal")->isEnabled());
    EXPECT_FALSE(kel::DataModul->CurData.SumValid);

    // Cancelled at the last check, after the summary, while the diagram of
    // the run before is up: nothing of either run stays offered, the menus
    // stay off.
    kel::TFakeProgress measure;
    road->Progress = &measure;
    ASSERT_EQ(road->EvaluateAndShow(), kel::errOk);
    EXPECT_TRUE(kel::DiaForm->isVisible());
    kel::TFakeProgress late(measure.Steps);
    road->Progress = &late;
    EXPECT_EQ(road->EvaluateAndShow(), kel::errUserAbort);
    EXPECT_FALSE(kel::MainForm->Item("AcShowListKennVal")->isEnabled());
    EXPECT_FALSE(kel::MainForm->Auswerten1->menuAction()->isEnabled());
    EXPECT_FALSE(kel::MainForm->Cursorgrafik1->isEnabled());
    EXPECT_FALSE(kel::DiaForm->isVisible());
    EXPECT_FALSE(kel::DiaForm->ToolButtons[kel::tbKennVal]->isEnabled());

    kel::TFakeProgress again;
    road->Progress = &again;
    EXPECT_EQ(road->EvaluateAndShow(), kel::errOk);
    EXPECT_TRUE(kel::MainForm->Auswerten1->menuAction()->isEnabled());
    EXPECT_TRUE(kel::DiaForm->isVisible());
    expectSameAw(tableAw(), expected);

    // The program's own progress window: its cancel button, pressed while
    // the evaluation runs, arrives at the next step.
    road->Progress = nullptr;
    QTimer::singleShot(0, kel::ProgressForm, [] { kel::ProgressForm->CancelBtnClick(); });
    EXPECT_EQ(road->EvaluateAndShow(), kel::errUserAbort);
    EXPECT_FALSE(kel::ProgressForm->isVisible());
    road->Progress = &progress;
}

// "Messdaten auswerten" empties the cache folder of the run before under
// its progress window, on a thread of its own: the window is up and polled
// before the first step of the evaluation, and the earlier run's files are
// gone afterwards. A cancel there ends the run at once, nothing evaluated.
TEST_F(EvalRoadUi, CacheIsEmptiedUnderTheProgressWindow)
{
    evaluateFromMenu();
    namespace fs = std::filesystem;
    const fs::path leftover = fs::path(kel::RWBuf->WorkDir) / "earlier.vmd00099_99_9_1_0.hhc";
    std::ofstream(leftover) << "an earlier run's cache";
    ASSERT_TRUE(fs::exists(leftover));

    kel::TFakeProgress watched;
    int startsAtFirst = -1;
    bool firstWasPoll = false;
    watched.Seen = [&](bool step) {
        if (startsAtFirst < 0) {
            startsAtFirst = watched.Starts;
            firstWasPoll = !step;
        }
    };
    road->Progress = &watched;
    evaluateFromMenu();
    EXPECT_EQ(startsAtFirst, 1);
    EXPECT_TRUE(firstWasPoll);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(kel::MainForm->Auswerten1->menuAction()->isEnabled());

    // Cancelled while the folder is emptied.
    std::ofstream(leftover) << "an earlier run's cache";
    kel::TFakeProgress cancelling;
    cancelling.CancelAtPoll = 1;
    road->Progress = &cancelling;
    answers = {kel::MeasInfoEvaluate};
    kel::MainForm->Item("Messdatenauswerten1")->trigger();
    EXPECT_EQ(cancelling.Steps, 0);
    EXPECT_FALSE(cancelling.Visible);
    EXPECT_FALSE(kel::MainForm->Auswerten1->menuAction()->isEnabled());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QString::fromStdString(texts.text(708))))
        << boxes.boxes[0].text.toStdString();
    road->Progress = &progress;
}

// While the cache of the run before goes, the progress window says so on its
// first line, and its bar follows the bytes deleted: never ahead of them, and
// at its last step when the last file is gone, before the first file is
// evaluated (full only when the evaluation is).
TEST_F(EvalRoadUi, CacheEmptyingSaysWhatHappensAndItsBarFollowsTheFilesDeleted)
{
    evaluateFromMenu();
    namespace fs = std::filesystem;
    const fs::path folder = kel::RWBuf->WorkDir;
    for (int i = 0; i < 12; ++i)
        std::ofstream(folder / ("earlier" + std::to_string(i) + ".vmd00099_99_9_1_0.hhc"))
            << std::string(std::size_t(64 * 1024 * (i % 3 + 1)), 'x');
    // Read while the files are being deleted: one that goes meanwhile counts
    // as gone.
    const auto bytesLeft = [&] {
        std::uintmax_t bytes = 0;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code se;
            const std::uintmax_t size = it->file_size(se);
            if (!se)
                bytes += size;
        }
        return bytes;
    };
    const std::uintmax_t total = bytesLeft();

    const std::string stageLine = texts.text(3110);
    kel::TFakeProgress watched;
    int stageCalls = 0, ahead = 0, lastPosition = -1, stageMax = 0;
    bool lineFirst = false;
    watched.Seen = [&](bool) {
        const kel::TProgressState& s = watched.State;
        if (s.InfoLine1 != stageLine)
            return;
        if (stageCalls++ == 0)
            lineFirst = s.Calc.Position == 0 && bytesLeft() == total;
        // The share shown is done: what is gone now is at least as much.
        const std::uintmax_t gone = total - bytesLeft();
        if (static_cast<double>(s.Calc.Position) / s.Calc.Max > static_cast<double>(gone) / total + 1e-9)
            ++ahead;
        lastPosition = s.Calc.Position;
        stageMax = s.Calc.Max;
    };
    road->Progress = &watched;
    evaluateFromMenu();
    EXPECT_EQ(stageLine, "Zwischendateien der vorigen Auswertung werden gelöscht ...");
    EXPECT_GT(stageCalls, 0) << "the line is shown while the files go";
    EXPECT_TRUE(lineFirst) << "shown before the first file goes";
    EXPECT_EQ(ahead, 0);
    EXPECT_EQ(lastPosition, stageMax - 1) << "at its last step once the files are gone";
    EXPECT_GT(stageMax, 1);
    EXPECT_TRUE(kel::MainForm->Auswerten1->menuAction()->isEnabled());
    road->Progress = &progress;
}

// Escape during a run cancels it, sent to whichever widget has the keyboard:
// the progress window, or the main window that a window manager may leave
// active when the progress window appears. The cancel counts once: the next
// run goes to its end.
TEST_F(EvalRoadUi, EscapeCancelsTheRunWhereverTheKeyboardIs)
{
    evaluateFromMenu();
    road->Progress = nullptr;
    for (const bool mainKeepsKeyboard : {false, true}) {
        SCOPED_TRACE(mainKeepsKeyboard ? "main window keeps the keyboard" : "progress window has it");
        QString receiver;
        QTimer::singleShot(0, kel::ProgressForm, [&] {
            if (mainKeepsKeyboard) {
                kel::MainForm->activateWindow();
                kel::MainForm->setFocus();
                QApplication::processEvents();
            }
            QWidget* target = QApplication::focusWidget();
            if (target == nullptr)
                target = QApplication::activeWindow();
            if (target == nullptr)
                target = mainKeepsKeyboard ? static_cast<QWidget*>(kel::MainForm) : kel::ProgressForm;
            receiver = target->window()->objectName();
            QTest::keyClick(target, Qt::Key_Escape);
        });
        boxes.boxes.clear();
        EXPECT_EQ(road->EvaluateAndShow(), kel::errUserAbort) << "key sent to " << receiver.toStdString();
        EXPECT_FALSE(kel::ProgressForm->isVisible());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(road->EvaluateAndShow(), kel::errOk);
    }
    road->Progress = &progress;
}

// "W" off and "eff" show the unweighted running r.m.s. of every channel:
// sines of amplitude A give A/sqrt(2) once the averaging window has filled,
// whatever the weighting (each averaging time holds whole half periods of
// these sines). The chart buttons show the chart that is up and stay usable.
TEST_F(EvalRoadUi, WeightingOffShowsTheUnweightedRunningRms)
{
    auto d = kel::synth::DefaultDescription();
    d.rate = 1024.0;
    d.samples = 32768;
    d.pre = 1024;
    const double amplitude[3] = {1.0, 2.0, 0.5};
    for (int c = 0; c < 3; ++c) {
        d.channels[c].scale = 0.0001;
        d.channels[c].signal.frequency = 8.0 * (c + 1);
        d.channels[c].signal.amplitude = amplitude[c];
    }
    kel::test::WriteSynthFile(file, d);
    evaluateFromMenu();
    kel::TDiaForm& dia = *kel::DiaForm;
    const auto button = [&](kel::TDiaToolButton b) { return dia.ToolButtons[static_cast<std::size_t>(b)]; };
    struct ButtonState {
        kel::TDiaToolButton button;
        bool down, enabled;
    };
    const auto expectButtons = [&](std::initializer_list<ButtonState> states) {
        for (const ButtonState& st : states) {
            SCOPED_TRACE(button(st.button)->objectName().toStdString());
            EXPECT_EQ(button(st.button)->isChecked(), st.down);
            EXPECT_EQ(button(st.button)->isEnabled(), st.enabled);
        }
    };
    // The road shows the weighted running r.m.s. with "eff" down.
    EXPECT_EQ(dia.Setup.Kind, kel::dkRms);
    EXPECT_TRUE(dia.Setup.Weighted);
    expectButtons({{kel::tbRms, true, true}, {kel::tbRmsMtvv, false, true}, {kel::tbWeighting, true, true}});

    const double filled = kel::TiOfBlock(kel::DataModul->CurData) + 0.2;   // s on the chart's axis
    const auto expectUnweightedCurves = [&] {
        EXPECT_FALSE(dia.NoChartLabel->isVisible());
        EXPECT_TRUE(dia.Chart1->isVisible());
        EXPECT_EQ(dia.Setup.Kind, kel::dkRms);
        EXPECT_FALSE(dia.Setup.Weighted);
        EXPECT_FALSE(dia.Setup.Extra);
        int curves = 0;
        for (int i = 0; i < dia.Setup.TraceCount; ++i) {
            const kel::TDiaTraceEntry& entry = dia.Setup.Trace[static_cast<std::size_t>(i)];
            if (entry.Channel == 6)
                continue;   // the noise channel
            SCOPED_TRACE(testing::Message() << "channel " << entry.Channel);
            ++curves;
            EXPECT_EQ(entry.Trace, dia.GetTrace(entry.Channel, kel::dkRms, false));
            QCPGraph* graph = dia.Series[static_cast<std::size_t>(i)];
            ASSERT_NE(graph, nullptr);
            ASSERT_GT(graph->data()->size(), 100);
            int checked = 0;
            for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) {
                if (it->key < filled)
                    continue;
                ++checked;
                const double a = amplitude[entry.Channel];
                ASSERT_NEAR(it->value, a / std::sqrt(2.0), 2e-4 * a) << "at " << it->key << " s";
            }
            EXPECT_GT(checked, 100);
            EXPECT_EQ(dia.ExtraSeries[static_cast<std::size_t>(i)], nullptr);
        }
        EXPECT_EQ(curves, 3);
    };

    // "W" off: the same chart kind, unweighted.
    QTest::mouseClick(button(kel::tbWeighting), Qt::LeftButton);
    expectUnweightedCurves();
    expectButtons({{kel::tbRms, true, true}, {kel::tbRmsMtvv, false, true}, {kel::tbWeighting, false, true}});

    // "MTVV/eff" asks for the ratio curves, which exist only weighted: the
    // unweighted running r.m.s. alone, shown as "eff".
    QTest::mouseClick(button(kel::tbRmsMtvv), Qt::LeftButton);
    expectUnweightedCurves();
    expectButtons({{kel::tbRms, true, true}, {kel::tbRmsMtvv, false, true}, {kel::tbWeighting, false, true}});

    // From another chart back to "eff", still unweighted.
    QTest::mouseClick(button(kel::tbMeas), Qt::LeftButton);
    EXPECT_EQ(dia.Setup.Kind, kel::dkMeas);
    QTest::mouseClick(button(kel::tbRms), Qt::LeftButton);
    expectUnweightedCurves();

    // "W" on again: the weighted running r.m.s.
    QTest::mouseClick(button(kel::tbWeighting), Qt::LeftButton);
    EXPECT_TRUE(dia.Setup.Weighted);
    EXPECT_EQ(dia.Setup.Kind, kel::dkRms);
    EXPECT_FALSE(dia.NoChartLabel->isVisible());
    expectButtons({{kel::tbRms, true, true}, {kel::tbRmsMtvv, false, true}, {kel::tbWeighting, true, true}});
}

// A measurement file deleted between choosing and evaluating, under the
// program's own progress window: the box comes after the progress window
// has gone, and names the file.
TEST_F(EvalRoadUi, FileDeletedBeforeTheEvaluationIsNamedInTheBox)
{
    road->Progress = nullptr;
    const auto info = road->InfoDialog;
    road->InfoDialog = [&](const std::string& name, kel::TMultiFileDataStru& block) {
        std::filesystem::remove(file);
        return info(name, block);
    };
    bool progressUnderTheBox = true;
    const kel::TMessageBoxAsk record = boxes.ask();
    kel::MainForm->MessageBoxAsk = [&](QMessageBox& box) {
        progressUnderTheBox = kel::ProgressForm->isVisible();
        return record(box);
    };
    answers = {kel::MeasInfoEvaluate};
    kel::MainForm->Item("Messdatenauswerten1")->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const QString text = boxes.boxes[0].text;
    EXPECT_TRUE(text.startsWith(QString::fromStdString(texts.text(102)))) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n" + QString::fromStdString(file))) << text.toStdString();
    EXPECT_FALSE(progressUnderTheBox);
    EXPECT_FALSE(kel::ProgressForm->isVisible());
    EXPECT_FALSE(kel::DiaForm->isVisible());
    EXPECT_FALSE(kel::MainForm->Item("AcShowListKennVal")->isEnabled());
    road->Progress = &progress;
}

// The cache folder's disk has less room than a cache file and its reserve
// need: the run fails with errNoMemory as before, but the box blames the
// disk, not the memory, and names the measurement file and the cache
// folder. With room again the next run evaluates.
TEST_F(EvalRoadUi, ShortCacheDiskIsNamedAsADiskShortage)
{
    kel::RWBuf->SetFreeSpaceProvider([](const std::filesystem::path&) { return std::optional<uint64_t>(4096); });
    answers = {kel::MeasInfoEvaluate};
    kel::MainForm->Item("Messdatenauswerten1")->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.toStdString(),
              texts.text(102) + "  (" + texts.text(711) + ")\n" + file + "\n" + texts.text(3004) +
                  kel::RWBuf->WorkDir);
    EXPECT_EQ(kel::RWBuf->WorkDir.rfind((dir / "WorkTemp").string(), 0), 0u) << kel::RWBuf->WorkDir;
    EXPECT_FALSE(kel::DiaForm->isVisible());

    kel::RWBuf->SetFreeSpaceProvider(kel::StatvfsFreeSpace);
    boxes.boxes.clear();
    evaluateFromMenu();
    EXPECT_TRUE(kel::DataModul->CurData.SumValid);
}

// Drawing a block's raw signals writes the caches too: "Datenblock laden"
// on a cache disk without room blames the disk and names the cache folder
// as the evaluation does.
TEST_F(EvalRoadUi, ShortCacheDiskIsNamedAsADiskShortageWhenRawSignalsAreDrawn)
{
    kel::RWBuf->SetFreeSpaceProvider([](const std::filesystem::path&) { return std::optional<uint64_t>(4096); });
    EXPECT_NE(road->OpenBlockFile(file), kel::errOk);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.toStdString(),
              texts.text(353) + "  (" + texts.text(711) + ")\n" + file + "\n" + texts.text(3004) +
                  kel::RWBuf->WorkDir);
    EXPECT_FALSE(kel::DiaForm->isVisible());
    kel::RWBuf->SetFreeSpaceProvider(kel::StatvfsFreeSpace);
}

// A cache folder that cannot be made (a file stands in its place): the box
// names the folder and why, not a bare code number.
TEST_F(EvalRoadUi, ACacheFolderThatCannotBeMadeIsNamedWithItsReason)
{
    kel::test::writeWholeFile(dir / "WorkTemp", "kein Verzeichnis");
    answers = {kel::MeasInfoEvaluate};
    kel::MainForm->Item("Messdatenauswerten1")->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.toStdString(),
              texts.text(102) + "\n" + file + "\nDas Verzeichnis der Zwischendateien kann nicht angelegt werden: " +
                  (dir / "WorkTemp").string() + "/ (an Stelle des Verzeichnisses steht eine Datei)");
    EXPECT_FALSE(kel::DiaForm->isVisible());
}

// A damaged file chosen in "Auswahl Messdaten": after the loader's box the
// dialog opens again in the folder the user was in, with no name in its
// field, not in the default data folder.
TEST_F(EvalRoadUi, FileDialogReopensWhereTheUserWasAfterAFailedLoad)
{
    std::filesystem::create_directories(dir / "andere");
    const std::string damaged = (dir / "andere" / "kaputt.vmd").string();
    kel::test::writeWholeFile(damaged, std::string(3000, 'x'));
    road->OpenDataDialog = [this](const std::string& folder, const std::string& proposed, std::string& chosen) {
        dialogFolders.push_back(folder);
        return road->RunOpenDataDialog(folder, proposed, chosen);
    };
    kel::TOpenDataDialog* dialog = road->DataDialog;
    ASSERT_NE(dialog, nullptr);
    int runs = 0;
    QString reopenedIn, nameOnReopen = QStringLiteral("not seen");
    std::function<void()> drive = [&] {
        if (QApplication::activeModalWidget() != dialog) {
            QTimer::singleShot(10, drive);
            return;
        }
        if (++runs == 1) {
            dialog->setDirectory(QString::fromStdString((dir / "andere").string()));
            dialog->selectFile(QString::fromStdString(damaged));
            dialog->accept();
            QTimer::singleShot(10, drive);
            return;
        }
        reopenedIn = dialog->directory().absolutePath();
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nameOnReopen = name->text();
        dialog->reject();
    };
    QTimer::singleShot(0, drive);
    kel::MainForm->Item("Messdatenauswerten1")->trigger();
    ASSERT_EQ(runs, 2);
    ASSERT_FALSE(boxes.boxes.empty()) << "the loader names the damaged file";
    ASSERT_EQ(dialogFolders.size(), 2u);
    EXPECT_EQ(dialogFolders[1], (dir / "andere").string() + "/");
    EXPECT_EQ(reopenedIn.toStdString(), (dir / "andere").string());
    EXPECT_TRUE(nameOnReopen.isEmpty()) << nameOnReopen.toStdString();
    EXPECT_EQ(kel::DataModul->CurData.FileCount, 0);
}

// After an evaluation "Auswahl Messdaten" opens where the evaluated file
// lies, with its name proposed and previewed; the preview describes only
// the file selected in the list, never one from an earlier run.
TEST_F(EvalRoadUi, FileDialogOpensAtTheEvaluatedFile)
{
    std::filesystem::create_directories(dir / "proj");
    const std::string kurz = (dir / "proj" / "kurz.vmd").string();
    std::filesystem::copy_file(file, kurz);
    road->OpenDataDialog = [this](const std::string& folder, const std::string& proposed, std::string& chosen) {
        dialogFolders.push_back(folder);
        return road->RunOpenDataDialog(folder, proposed, chosen);
    };
    kel::TOpenDataDialog* dialog = road->DataDialog;
    ASSERT_NE(dialog, nullptr);
    struct Seen {
        std::string folder, name, preview;
    };
    std::vector<Seen> seen;
    std::function<void()> act;
    std::function<void()> drive = [&] {
        if (QApplication::activeModalWidget() != dialog) {
            QTimer::singleShot(10, drive);
            return;
        }
        const auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        seen.push_back({dialog->directory().absolutePath().toStdString(), name ? name->text().toStdString() : "?",
                        dialog->DataLabel->text().toStdString()});
        act();
    };
    // First run: kurz.vmd chosen in its folder and evaluated.
    answers = {kel::MeasInfoEvaluate};
    act = [&] {
        dialog->setDirectory(QString::fromStdString((dir / "proj").string()));
        dialog->selectFile(QString::fromStdString(kurz));
        dialog->accept();
    };
    QTimer::singleShot(0, drive);
    kel::MainForm->Item("Messdatenauswerten1")->trigger();
    ASSERT_EQ(kel::DataModul->CurData.FileCount, 1);
    ASSERT_EQ(kel::DataModul->CurData.SetName, "kurz.vmd");

    // Second run: it opens at kurz.vmd.
    act = [&] { dialog->reject(); };
    QTimer::singleShot(0, drive);
    kel::MainForm->Item("Messdatenauswerten1")->trigger();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(dialogFolders.back(), (dir / "proj").string() + "/");
    EXPECT_EQ(seen[1].folder, (dir / "proj").string());
    EXPECT_EQ(seen[1].name, "kurz.vmd");
    EXPECT_NE(seen[1].preview.find("kurz.vmd"), std::string::npos) << seen[1].preview;

    // With no file left to propose (the block emptied), nothing is
    // previewed: not the file of the earlier run.
    kel::DataModul->CurData.FileCount = 0;
    QTimer::singleShot(0, drive);
    kel::MainForm->Item("Messdatenauswerten1")->trigger();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[2].name.empty()) << seen[2].name;
    EXPECT_EQ(seen[2].preview.find("kurz.vmd"), std::string::npos) << seen[2].preview;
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

// "Datenblock laden" of older files (400-byte header): a single file and a
// chain of three draw every channel over their whole time, read from their
// frames as they are (unweighted), in place of an evaluated file. A failure
// after the loader names the file in its box and leaves nothing evaluated
// on screen.
TEST_F(EvalRoadUi, OpenBlockFileOfOlderFilesAndChains)
{
    constexpr double Rate = 512.0;
    constexpr int32_t Samples = 4096; // 8 s per file
    const double amplitude[3] = {1.0, 2.0, 0.5};
    auto d = kel::synth::DefaultOldDescription();
    d.base.kind = 1;
    d.base.rate = Rate;
    d.base.samples = Samples;
    d.base.pre = 0;
    for (int c = 0; c < 3; ++c) {
        d.base.channels[c].block = c;
        d.base.channels[c].scale = 0.0001;
        d.base.channels[c].signal = {kel::synth::SignalSpec::Sine, 4.0, amplitude[c], 0.0};
    }
    const auto writeChain = [&](const std::string& first, int files) {
        for (const auto& f : kel::synth::SynthesizeOldChain(d, first, files))
            kel::test::writeWholeFile(dir / "meas" / f.name,
                                      std::string(f.bytes.begin(), f.bytes.end()));
    };
    writeChain("EINZEL.HHD", 1);
    writeChain("KETTE.HHD", 3);

    struct Case {
        const char* name;
        int files;
    };
    for (const Case& c : {Case{"EINZEL.HHD", 1}, Case{"KETTE.HHD", 3}}) {
        SCOPED_TRACE(c.name);
        evaluateFromMenu();
        ASSERT_TRUE(kel::MainForm->Item("AcShowListKennVal")->isEnabled());
        boxes.boxes.clear();
        ASSERT_EQ(road->OpenBlockFile((dir / "meas" / c.name).string()), kel::errOk);
        for (const auto& box : boxes.boxes)
            ADD_FAILURE() << "box: " << box.text.toStdString();
        ASSERT_EQ(kel::DataModul->CurData.FileCount, c.files);
        EXPECT_TRUE(kel::DiaForm->isVisible());
        EXPECT_TRUE(kel::DiaForm->windowTitle().endsWith(c.name)) << kel::DiaForm->windowTitle().toStdString();
        EXPECT_EQ(kel::MainForm->StatusPanels[2]->text().toStdString(), texts.text(106));
        EXPECT_FALSE(kel::MainForm->Item("AcShowListKennVal")->isEnabled());
        EXPECT_FALSE(kel::DiaForm->ToolButtons[kel::tbKennVal]->isEnabled());
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(row);
            const kel::TTraceData* trace = kel::DiaForm->GetTrace(row, 0, false);
            ASSERT_GT(trace->Count, 0);
            // The envelope of the sine in physical units, up to the end of
            // the last file.
            EXPECT_NEAR(trace->YMax, amplitude[row], 0.01 * amplitude[row]);
            EXPECT_NEAR(trace->YMin, -amplitude[row], 0.01 * amplitude[row]);
            EXPECT_NEAR(trace->X[trace->Count - 1], c.files * Samples / Rate, 0.1);
        }
    }

    // The file vanishes between its loading and its drawing.
    evaluateFromMenu();
    const std::string einzel = (dir / "meas" / "EINZEL.HHD").string();
    const auto loader = road->Loader;
    road->Loader = [&](const std::string& name, kel::TMultiFileDataStru& block) {
        const int code = loader(name, block);
        std::filesystem::remove(name);
        kel::RWBuf->ClearWorkDir(false);
        return code;
    };
    boxes.boxes.clear();
    EXPECT_NE(road->OpenBlockFile(einzel), kel::errOk);
    road->Loader = loader;
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QString::fromStdString(texts.text(353))))
        << boxes.boxes[0].text.toStdString();
    EXPECT_TRUE(boxes.boxes[0].text.endsWith(QString::fromStdString(einzel))) << boxes.boxes[0].text.toStdString();
    EXPECT_FALSE(kel::DiaForm->isVisible());
    EXPECT_TRUE(kel::DiaForm->windowTitle().isEmpty());
    EXPECT_FALSE(kel::MainForm->Item("AcShowListKennVal")->isEnabled());
    EXPECT_FALSE(kel::DiaForm->ToolButtons[kel::tbKennVal]->isEnabled());
    EXPECT_FALSE(kel::MainForm->Cursorgrafik1->isEnabled());
    EXPECT_TRUE(kel::MainForm->StatusPanels[1]->text().isEmpty());
    EXPECT_TRUE(kel::MainForm->StatusPanels[2]->text().isEmpty());
}

// A file cut short is evaluated as far as it goes; the warning names it and
// the program log, when kept, gets a line for it.
class LoggedEvalRoadUi : public EvalRoadUi {
protected:
    void beforeStart() override { writeIni("[Global]\r\nLogFile=1\r\n"); }
};

TEST_F(LoggedEvalRoadUi, FileCutShortIsWrittenIntoTheProgramLog)
{
    auto d = kel::synth::DefaultDescription();
    d.rate = 1024.0;
    d.samples = 32768;
    d.headerCount = 65536;
    kel::test::WriteSynthFile(file, d);

    answers = {kel::MeasInfoEvaluate};
    kel::MainForm->Item("Messdatenauswerten1")->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(boxes.boxes[0].text.contains("road.vmd")) << boxes.boxes[0].text.toStdString();
    EXPECT_EQ(kel::DataModul->CurData.FileCount, 1);
    const std::string log = kel::test::readWholeFile(dir / "tremoda.log");
    EXPECT_NE(log.find("road.vmd: Messdauer laut Dateikopf 64 s, enthalten 32 s"), std::string::npos) << log;
}

} // namespace
