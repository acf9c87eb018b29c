// The windows the program keeps for the whole run, through the real
// start-up: closing one hides it, the next command shows it again, and the
// program still ends cleanly.
#include "EvalRoadUiFixture.h"

#include "tdwidgets/FileInfoForm.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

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

TEST_F(EvalRoadUi, ClosingTheDiagramHidesItAndTheNextEvaluationShowsIt)
{
    evaluateFromMenu();
    QPointer<kel::TDiaForm> dia = kel::DiaForm;
    QMdiSubWindow* frame = frameOf(dia);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->isVisible());

    // The frame's close button (Ctrl+F4 does the same).
    ASSERT_TRUE(frame->close());
    flushDeletions();
    ASSERT_FALSE(dia.isNull());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frameOf(dia), frame);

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

} // namespace
