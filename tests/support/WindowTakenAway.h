#pragma once
// The ways the desktop takes one of the program's windows away, delivered as
// the platform delivers them, and what the main window's menus do after.
#include "kelwidgets/LostWindow.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

namespace kel::test {

enum class TTakenAway {
    // The window manager's close button: a close request to the native
    // window (for a sub-window of the main window, its own title bar's).
    WindowManagerClose,
    // Another X client destroys the native window (a window tool, a
    // script); a sub-window of the main window has none of its own and is
    // closed by its title bar.
    DestroyedElsewhere,
};

inline const char* describe(TTakenAway how)
{
    return how == TTakenAway::WindowManagerClose ? "the window manager's close button"
                                                 : "its native window destroyed by another client";
}

inline void takeAway(QWidget* w, TTakenAway how)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        sub->close();
        return;
    }
    QWindow* native = w->window()->windowHandle();
    if (native == nullptr)
        return;
    if (how == TTakenAway::WindowManagerClose) {
        QCloseEvent close;
        QCoreApplication::sendEvent(native, &close);
        return;
    }
    TX11DestroyNotify destroyed;
    destroyed.window = static_cast<uint32_t>(native->winId());
    destroyed.event = destroyed.window;
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &destroyed, &result);
}

// The object name of the popup menu that is open, empty when none.
inline QString openMenuName()
{
    const QWidget* popup = QApplication::activePopupWidget();
    return popup != nullptr ? popup->objectName() : QString();
}

// The offscreen platform leaves a window that went (a closed menu, a
// dialog) the active one, or none active; a desktop gives the activation
// back to the window below it.
inline void activationBack(QWidget& window)
{
    const QWidget* active = QApplication::activeWindow();
    if (active == nullptr || (active != &window && !active->isVisible()))
        QApplication::setActiveWindow(&window);
}

inline void closeOpenMenu(QMainWindow& window)
{
    for (int i = 0; i < 4 && QApplication::activePopupWidget() != nullptr; ++i) {
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTest::qWait(10);
    }
    activationBack(window);
}

// The menu that opens when the bar's entry is clicked, and the one F10
// opens while the window is active (both closed again before returning).
inline QString menuOpenedByClick(QMainWindow& window, QMenu* menu)
{
    QMenuBar* bar = window.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QTest::qWaitFor([&] { return !openMenuName().isEmpty(); }, 1000);
    const QString name = openMenuName();
    closeOpenMenu(window);
    return name;
}

inline QString menuOpenedByF10(QMainWindow& window)
{
    QTest::keyClick(window.windowHandle(), Qt::Key_F10);
    QTest::qWaitFor([&] { return !openMenuName().isEmpty(); }, 1000);
    const QString name = openMenuName();
    closeOpenMenu(window);
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    return name;
}

} // namespace kel::test
