#include "tdwidgets/ProgressForm.h"

#include "tddata/MainServices.h"
#include "kelwidgets/LostWindow.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class ProgressFormTest : public ::testing::Test {
protected:
    QMainWindow mainWindow;
    kel::TFakeMainServices main;
};

TEST_F(ProgressFormTest, StartShowsAModalWindowOnTopWithItsBars)
{
    kel::TProgressForm form(&mainWindow, &main);
    form.StartProgress(1, 6);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), &form);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.windowTitle(), "Auswertung Messdaten");
    EXPECT_EQ(form.CancelBtn->text(), "Abbrechen");
    EXPECT_FALSE(form.ProgressBarMultiFile->isVisible());
    EXPECT_EQ(form.ProgressBarCalc->maximum(), 127);
    form.SetCalcMax(10, 6);
    EXPECT_EQ(form.ProgressBarCalc->maximum(), 137);

    form.StartProgress(2, 6);
    EXPECT_TRUE(form.ProgressBarMultiFile->isVisible());
    EXPECT_EQ(form.ProgressBarMultiFile->maximum(), 3);
    form.NextFile("a.vmd");
    EXPECT_EQ(form.InfoLabel1->text(), "a.vmd");
    EXPECT_EQ(form.ProgressBarMultiFile->value(), 1);
    EXPECT_FALSE(form.StepCalc());
    EXPECT_EQ(form.ProgressBarCalc->value(), 1);
    EXPECT_EQ(form.InfoLabel2->text(), ""); // no counter outside diagnostic mode
    form.HideProgress();
    EXPECT_FALSE(form.isVisible());
}

// No system buttons: the window asks the window manager for no frame at
// all (a frame would bring minimise, maximise and close) and draws its own
// title bar with the caption, above the bars and the cancel button.
TEST_F(ProgressFormTest, OwnTitleBarWithoutSystemButtons)
{
    kel::TProgressForm form(&mainWindow, &main);
    form.StartProgress(1, 3);
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(form.windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint));
    EXPECT_EQ(form.CaptionLabel->text(), "Auswertung Messdaten");
    EXPECT_TRUE(form.CaptionLabel->isVisible());
    const QRect caption(form.CaptionLabel->mapTo(&form, QPoint(0, 0)), form.CaptionLabel->size());
    for (QWidget* w : std::initializer_list<QWidget*>{form.InfoLabel1, form.ProgressBarCalc, form.CancelBtn}) {
        const QRect r(w->mapTo(&form, QPoint(0, 0)), w->size());
        EXPECT_GE(r.top(), caption.bottom());
        EXPECT_LE(r.bottom(), form.height());
    }
    form.HideProgress();
}

// Without a frame of the window manager, the window's own title bar moves
// it: held and dragged, the window follows the mouse.
TEST_F(ProgressFormTest, TitleBarMovesTheWindow)
{
    kel::TProgressForm form(&mainWindow, &main);
    form.StartProgress(1, 1);
    const QPoint before = form.pos();
    QLabel* caption = form.CaptionLabel;
    const QPoint grip = caption->mapToGlobal(caption->rect().center());
    const auto send = [caption](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(caption->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(caption, &e);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPoint(40, 25), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPoint(120, 70), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip + QPoint(120, 70), Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseMove, grip + QPoint(300, 300), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(form.pos(), before + QPoint(120, 70));
    form.HideProgress();
}

// Poll keeps the window answering without moving a bar, and reports a
// cancel as StepCalc does: once, the window hidden.
TEST_F(ProgressFormTest, PollSeesACancelWithoutAStep)
{
    kel::TProgressForm form(&mainWindow, &main);
    form.StartProgress(1, 1);
    EXPECT_FALSE(form.Poll());
    QTimer::singleShot(0, form.CancelBtn, &QPushButton::click);
    EXPECT_TRUE(form.Poll());
    EXPECT_EQ(form.ProgressBarCalc->value(), 0);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Poll());
    EXPECT_FALSE(form.StepCalc());
}

TEST_F(ProgressFormTest, CancelClickArrivesInTheNextStepOnce)
{
    kel::TProgressForm form(&mainWindow, &main);
    form.StartProgress(1, 1);
    EXPECT_FALSE(form.StepCalc());
    // The click waits in the event queue like a real one; StepCalc lets it in.
    QTimer::singleShot(0, form.CancelBtn, &QPushButton::click);
    EXPECT_TRUE(form.StepCalc());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.StepCalc());
}

TEST_F(ProgressFormTest, EscapeCancelsToo)
{
    kel::TProgressForm form(&mainWindow, &main);
    form.StartProgress(1, 1);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.StepCalc());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.StepCalc());
}

// The destruction of a native window as the X server reports it, later
// than the toolkit's own replacement of it.
void reportDestroyed(WId window)
{
    kel::TX11DestroyNotify destroyed;
    destroyed.window = static_cast<uint32_t>(window);
    destroyed.event = destroyed.window;
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &destroyed, &result);
    QTest::qWait(10);
}

// A run shows the window again with new window flags, for which the toolkit
// makes a new native window (the widget's own id may still name the old); the old one's destruction is no window taken
// away by another program, and the run goes on. The window it is shown in
// now, destroyed from outside, still ends the run.
TEST_F(ProgressFormTest, OnlyTheNativeWindowItIsShownInEndsTheRunWhenDestroyed)
{
    kel::CloseWindowsDestroyedElsewhere(mainWindow);
    kel::TProgressForm form(&mainWindow, &main);
    form.StartProgress(1, 3);
    const WId first = form.windowHandle()->winId();
    form.HideProgress();
    // On X11 the new flags bring a new native window; the offscreen
    // platform keeps its one, so it is replaced here as X11 replaces it.
    form.windowHandle()->destroy();
    form.StartProgress(1, 3);
    ASSERT_NE(form.windowHandle()->winId(), first);

    reportDestroyed(first);
    EXPECT_FALSE(form.StepCalc());
    EXPECT_TRUE(form.isVisible());

    reportDestroyed(form.windowHandle()->winId());
    EXPECT_TRUE(form.StepCalc());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ProgressFormTest, LeftoverRequestDoesNotCancelTheNextRun)
{
    kel::TProgressForm form(&mainWindow, &main);
    form.StartProgress(1, 1);
    form.CancelBtn->click();
    form.StartProgress(1, 1);
    EXPECT_FALSE(form.StepCalc());
    EXPECT_TRUE(form.isVisible());
    form.HideProgress();
}

TEST_F(ProgressFormTest, DiagnosticModeShowsTheCounterAtTheDesignedPlace)
{
    main.diagnosticMode = true;
    kel::TProgressForm form(&mainWindow, &main);
    EXPECT_EQ(form.pos(), QPoint(800, 10));
    form.StartProgress(1, 6);
    form.StepCalc();
    form.StepCalc();
    EXPECT_EQ(form.InfoLabel2->text(), "2 / 127");
    form.HideProgress();
}

} // namespace
