// The windows the program keeps for the whole run, through the real
// start-up: closing one hides it, the next command shows it again, and the
// program still ends cleanly.
#include "EvalRoadUiFixture.h"

#include "tdwidgets/FileInfoForm.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <utility>
#include <vector>

namespace {

using evalroad_test::EvalRoadUi;

// Runs the deletions a close may have scheduled.
void flushDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QMdiSubWindow* frameOf(QWidget* form)
{
    return form != nullptr ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}

// The frame's close button (Ctrl+F4 does the same) and Escape, from the
// chart or from a field of the diagram, close it alike.
TEST_F(EvalRoadUi, ClosingTheDiagramHidesItAndTheNextEvaluationShowsIt)
{
    const std::vector<std::pair<const char*, std::function<void(kel::TDiaForm&, QMdiSubWindow&)>>> closings = {
        {"the frame's close button", [](kel::TDiaForm&, QMdiSubWindow& frame) { ASSERT_TRUE(frame.close()); }},
        {"Escape on the chart", [](kel::TDiaForm& dia, QMdiSubWindow&) { QTest::keyClick(dia.Chart1, Qt::Key_Escape); }},
        {"Escape in the range field",
         [](kel::TDiaForm& dia, QMdiSubWindow&) { QTest::keyClick(dia.EditTrackPos, Qt::Key_Escape); }},
    };
    QPointer<kel::TDiaForm> dia;
    QMdiSubWindow* frame = nullptr;
    for (const auto& [how, close] : closings) {
        SCOPED_TRACE(how);
        evaluateFromMenu();
        dia = kel::DiaForm;
        frame = frameOf(dia);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->isVisible());
        EXPECT_EQ(kel::MainForm->MdiArea->subWindowList().count(frame), 1);

        close(*dia, *frame);
        flushDeletions();
        ASSERT_FALSE(dia.isNull());
        EXPECT_FALSE(frame->isVisible());
        EXPECT_EQ(frameOf(dia), frame);
    }

    evaluateFromMenu();
    ASSERT_FALSE(dia.isNull());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(dia->isVisible());
    EXPECT_EQ(kel::MainForm->MdiArea->subWindowList().count(frame), 1);

    // "Beenden" after another close: the start-up frees every object itself.
    frame->close();
    flushDeletions();
    kel::MainForm->Item("FileExit")->trigger();
    flushDeletions();
    startUp.reset();
    EXPECT_EQ(kel::DiaForm, nullptr);
}

// What a user reaches after an evaluation: every enabled menu item and
// diagram button used once, each dialog it opens left with Escape, every
// window closed; the program then evaluates again and shows its windows.
TEST_F(EvalRoadUi, EveryEnabledCommandRunsAndTheProgramEvaluatesAgain)
{
    // No desktop program is started from a test.
    kel::MainForm->OpenDocument = [](const std::string&) { return false; };
    evaluateFromMenu();

    // Whatever modal window a command opens is answered with Escape.
    QTimer escape;
    escape.setInterval(10);
    QObject::connect(&escape, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
        }
    });
    // A window that waits in a loop of its own without being modal would
    // leave the rest of the program usable under it, and Escape above would
    // never reach it: it fails the test instead of hanging it.
    QTimer stuck;
    stuck.setSingleShot(true);
    stuck.setInterval(10000);
    QObject::connect(&stuck, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == kel::MainForm || !w->isVisible())
                continue;
            ADD_FAILURE() << "not modal: " << w->objectName().toStdString();
            w->close();
        }
    });
    escape.start();

    const std::vector<QAction*> items = evalroad_test::MenuCommands();
    int used = 0;
    for (QAction* item : items) {
        if (item == kel::MainForm->Item("FileExit") || !item->isEnabled() || !item->isVisible())
            continue;
        SCOPED_TRACE(item->text().toStdString());
        stuck.start();
        item->trigger();
        QApplication::processEvents();
        ++used;
    }
    // "Cursor-Grafik" is a command on the menu bar itself.
    stuck.start();
    kel::MainForm->Cursorgrafik1->trigger();
    QTest::qWait(50);
    ++used;
    kel::MainForm->Item("Messdatenauswerten1")->trigger(); // leaves the evaluated block
    for (QToolButton* button : kel::DiaForm->ToolButtons) {
        if (!button->isEnabled() || !button->isVisible())
            continue;
        SCOPED_TRACE(button->objectName().toStdString());
        stuck.start();
        button->click();
        QApplication::processEvents();
        ++used;
    }
    escape.stop();
    stuck.stop();
    EXPECT_GT(used, 20);
    for (const auto& box : boxes.boxes)
        EXPECT_FALSE(box.text.isEmpty()) << box.title.toStdString();

    for (QMdiSubWindow* frame : kel::MainForm->MdiArea->subWindowList())
        frame->close();
    flushDeletions();
    ASSERT_NE(kel::DiaForm, nullptr);
    boxes.boxes.clear();
    evaluateFromMenu();
    EXPECT_TRUE(kel::DiaForm->isVisible());
    kel::MainForm->Item("AcShowListKennVal")->trigger();
    EXPECT_TRUE(kel::KennValForm->isVisible());

    // Quit, and start again with what the run left in the program folder.
    kel::MainForm->Item("FileExit")->trigger();
    flushDeletions();
    startUp.reset();
    startUp = std::make_unique<kel::TTremodaStartUp>(kel::ProgramFolder(kel::TProgramId::KelTremoda, dir), texts);
    ASSERT_NE(kel::MainForm, nullptr);
    EXPECT_TRUE(kel::MainForm->Item("Messdatenauswerten1")->isEnabled());
}

} // namespace
