#include "kelwidgets/MenuBarKey.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

namespace kel {

namespace {

// A command standing on the bar itself, as opposed to a menu.
bool isBarCommand(const QAction* entry)
{
    return entry != nullptr && entry->menu() == nullptr && !entry->isSeparator() && entry->isVisible() &&
           entry->isEnabled();
}

// The bar's keyboard navigation. Qt leaves a highlighted bar command to
// keys that go to the control with the focus, so Return never reached it,
// and the bar cannot be put into its own keyboard mode from outside. Here
// the bar holds the focus while it is navigated: from F10, and from a menu
// left for a bar command by the arrows or the pointer. Its keys are decided
// here; the focus goes back when the bar is left.
class TBarKeys : public QObject {
public:
    explicit TBarKeys(QMainWindow& window) : QObject(&window), window_(window), bar_(window.menuBar())
    {
        bar_->installEventFilter(this);
        for (QAction* entry : bar_->actions())
            watch(entry);
    }

    void enter()
    {
        if (bar_.isNull())
            return;
        // Hidden and disabled entries (a menu switched off until data are
        // evaluated) are passed over, as the arrow keys pass them.
        for (QAction* entry : bar()->actions()) {
            if (!entry->isSeparator() && entry->isVisible() && entry->isEnabled()) {
                takeKeyboard();
                bar()->setActiveAction(entry);
                return;
            }
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (bar_.isNull())
            return false;
        if (watched != bar_) {
            // A menu of the bar closed: the bar may be left, or a bar
            // command reached from it.
            if (event->type() == QEvent::Hide)
                QTimer::singleShot(0, this, [this] { settle(); });
            return false;
        }
        switch (event->type()) {
        case QEvent::KeyPress:
            return holding_ && !resetting_ && key(*static_cast<QKeyEvent*>(event));
        case QEvent::ActionAdded:
            watch(static_cast<QActionEvent*>(event)->action());
            break;
        case QEvent::Leave:
            QTimer::singleShot(0, this, [this] { settle(); });
            break;
        case QEvent::FocusOut: {
            // The user put the keyboard elsewhere (a click, Tab): the bar is
            // left without giving it back. A menu opening or a dialog coming
            // up takes the keyboard only for a while.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (holding_ && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                reason != Qt::MenuBarFocusReason) {
                holding_ = false;
                before_.clear();
                QTimer::singleShot(0, this, [this] {
                    if (!bar_.isNull() && QApplication::activePopupWidget() == nullptr && !bar_->hasFocus())
                        resetBar();
                });
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    // Held apart from the window: while the window is taken down its
    // layout, which answers for the bar, is gone already.
    QMenuBar* bar() const { return bar_.data(); }

    void watch(QAction* entry)
    {
        if (entry != nullptr && entry->menu() != nullptr)
            entry->menu()->installEventFilter(this);
    }

    void takeKeyboard()
    {
        QMenuBar* b = bar();
        if (!holding_) {
            QWidget* had = window_.focusWidget();
            before_ = had != b ? had : nullptr;
            holding_ = true;
        }
        b->setFocus(Qt::MenuBarFocusReason);
    }

    void giveBack()
    {
        const QPointer<QWidget> to = before_;
        holding_ = false;
        before_.clear();
        if (window_.focusWidget() != bar())
            return;
        if (to != nullptr)
            to->setFocus(Qt::MenuBarFocusReason);
        else
            bar()->clearFocus();
    }

    // Back to rest: nothing highlighted and no menu opening under the
    // pointer. The bar's own Escape does both.
    void resetBar()
    {
        if (bar()->activeAction() == nullptr)
            return;
        resetting_ = true;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(bar(), &escape);
        resetting_ = false;
    }

    void leave()
    {
        resetBar();
        giveBack();
    }

    void settle()
    {
        if (bar_.isNull() || QApplication::activePopupWidget() != nullptr)
            return;
        QAction* entry = bar()->activeAction();
        if (entry == nullptr) {
            if (holding_)
                giveBack();
        } else if (isBarCommand(entry) && !holding_ && window_.isActiveWindow()) {
            takeKeyboard();
        }
    }

    bool key(const QKeyEvent& e)
    {
        if (QApplication::activePopupWidget() != nullptr || (e.modifiers() & ~Qt::KeypadModifier) != 0)
            return false;
        QAction* entry = bar()->activeAction();
        switch (e.key()) {
        case Qt::Key_Escape:
            leave();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (entry == nullptr) {
                leave();
            } else if (entry->menu() != nullptr) {
                if (entry->isEnabled())
                    bar()->setActiveAction(entry);
            } else if (e.key() != Qt::Key_Up && isBarCommand(entry)) {
                // The bar is left first: the command may open a window that
                // takes the keyboard.
                leave();
                entry->trigger();
            }
            return true;
        default:
            return false;
        }
    }

    QMainWindow& window_;
    QPointer<QMenuBar> bar_;
    QPointer<QWidget> before_; // had the keyboard before the bar took it
    bool holding_ = false;     // the bar holds the keyboard for its navigation
    bool resetting_ = false;   // the bar's own Escape is being sent
};

} // namespace

QAction* AddMenuBarKey(QMainWindow& window)
{
    auto* keys = new TBarKeys(window);
    auto* key = new QAction(&window);
    key->setObjectName(QStringLiteral("MenuBarKey"));
    key->setShortcut(Qt::Key_F10);
    key->setShortcutContext(Qt::WindowShortcut);
    window.addAction(key);
    QObject::connect(key, &QAction::triggered, keys, [keys] { keys->enter(); });
    return key;
}

} // namespace kel
