#include "EveryDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <set>

namespace kel::test {
namespace {

bool isStandardDialog(const QWidget* w)
{
    return qobject_cast<const QFileDialog*>(w) != nullptr || qobject_cast<const QPrintDialog*>(w) != nullptr ||
           qobject_cast<const QPageSetupDialog*>(w) != nullptr || qobject_cast<const QColorDialog*>(w) != nullptr ||
           qobject_cast<const QFontDialog*>(w) != nullptr || qobject_cast<const QInputDialog*>(w) != nullptr;
}

// A window that shows a step in progress (its own loop ends it).
bool isBusyWindow(const QWidget* w)
{
    return w->inherits("kel::TProgressForm");
}

class TWalk {
public:
    TWalk(QMainWindow& mainWindow, const QString& program, const TWindowVisitor& visit, const TWalkOptions& options)
        : main_(mainWindow), program_(program), visit_(visit), options_(options)
    {
    }

    std::vector<QString> run()
    {
        visitOnce(&main_);
        // The sub-windows open at the start stay open: commands depend on
        // them (printing needs the diagram).
        for (QWidget* w : shownWindows())
            explore(w, false);
        // Each pass chooses every command; another follows while the last
        // one still pressed a button for the first time.
        for (int pass = 0; pass < 12; ++pass) {
            pressedNew_ = false;
            for (QAction* top : main_.menuBar()->actions())
                if (top->isVisible() && top->isEnabled())
                    chooseFromMenuBar(top);
            if (!pressedNew_)
                break;
        }
        return order_;
    }

private:
    void chooseFromMenuBar(QAction* top)
    {
        QMenu* menu = top->menu();
        if (menu == nullptr) {
            runWatched([top] { top->trigger(); });
            return;
        }
        // A command on the bar itself runs when its menu opens.
        if (menu->actions().isEmpty()) {
            runWatched([menu] { emit menu->aboutToShow(); });
            return;
        }
        for (const QPointer<QAction>& item : commandsOf(menu)) {
            if (item.isNull() || !item->isEnabled() || !item->isVisible())
                continue;
            runWatched([item] {
                if (!item.isNull())
                    item->trigger();
            });
        }
    }

    // The menu's commands as a user finds them: each menu opened (it sets
    // its items' states when it opens), submenus included, settings left out.
    std::vector<QPointer<QAction>> commandsOf(QMenu* menu)
    {
        std::vector<QPointer<QAction>> items;
        emit menu->aboutToShow();
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            if (a->menu() != nullptr) {
                for (const QPointer<QAction>& inner : commandsOf(a->menu()))
                    items.push_back(inner);
                continue;
            }
            if (a->isCheckable() || (options_.skip && options_.skip(a)))
                continue;
            items.emplace_back(a);
        }
        return items;
    }

    // The program's windows that are shown now, besides its main window:
    // top-level windows and the sub-windows of its multiple-document area.
    std::vector<QWidget*> shownWindows() const
    {
        std::vector<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == &main_ || !w->isVisible() || qobject_cast<QMenu*>(w) != nullptr)
                continue;
            const Qt::WindowType type = w->windowType();
            if (type == Qt::ToolTip || type == Qt::Popup || type == Qt::Desktop)
                continue;
            shown.push_back(w);
        }
        for (QMdiArea* area : main_.findChildren<QMdiArea*>())
            for (QMdiSubWindow* sub : area->subWindowList())
                if (sub->isVisible() && sub->widget() != nullptr)
                    shown.push_back(sub->widget());
        return shown;
    }

    // Runs the action; every window that comes up meanwhile (or just after,
    // from a queued call) is explored.
    void runWatched(const std::function<void()>& action)
    {
        std::vector<QWidget*> before = shownWindows();
        const std::set<QWidget*> already(before.begin(), before.end());
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                return;
            }
            for (QWidget* w : shownWindows())
                if (already.count(w) == 0 && exploring_.count(w) == 0) {
                    explore(w);
                    return;
                }
        });
        poll.start();
        action();
        for (int i = 0; i < 4; ++i)
            QTest::qWait(5);
        poll.stop();
    }

    QString nameOf(QWidget* w) const
    {
        QString name = program_ + QStringLiteral(": ") + QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty() && w->objectName() != QString::fromLatin1(w->metaObject()->className()))
            name += QStringLiteral(" ") + w->objectName();
        // Qt's dialogs differ only by the use the program makes of them.
        if (isStandardDialog(w))
            name += QStringLiteral(" \"") + w->windowTitle() + QStringLiteral("\"");
        return name;
    }

    bool visitOnce(QWidget* w)
    {
        const QString name = nameOf(w);
        if (!seen_.insert(name).second)
            return false;
        order_.push_back(name);
        if (visit_)
            visit_({name, w, isStandardDialog(w)});
        return true;
    }

    static QString buttonName(const QAbstractButton* b)
    {
        QString text = b->text();
        if (text.isEmpty())
            text = b->toolTip();
        if (text.isEmpty())
            text = b->objectName();
        return text;
    }

    void explore(QWidget* w, bool closeAfter = true)
    {
        exploring_.insert(w);
        const QPointer<QWidget> alive(w);
        const QString name = nameOf(w);
        visitOnce(w);
        const auto open = [&] { return !alive.isNull() && alive->isVisible(); };
        if (open() && isBusyWindow(w)) {
            exploring_.erase(w);
            return;
        }
        if (open() && isStandardDialog(w)) {
            // Accepted once with what it proposes, so that the window
            // behind it comes up; a dialog that proposes nothing stays.
            if (accepted_.insert(name).second)
                runWatched([alive] {
                    if (auto* d = qobject_cast<QDialog*>(alive.data()))
                        d->accept();
                });
        } else if (open()) {
            std::vector<QPointer<QAbstractButton>> buttons;
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (b->window() == w && (qobject_cast<QPushButton*>(b) != nullptr || qobject_cast<QToolButton*>(b) != nullptr))
                    buttons.emplace_back(b);
            for (const QPointer<QAbstractButton>& b : buttons) {
                if (!open())
                    break;
                if (b.isNull() || !b->isVisibleTo(w) || !b->isEnabled())
                    continue;
                if (!pressed_.insert(name + QStringLiteral(" / ") + buttonName(b)).second)
                    continue;
                pressedNew_ = true;
                runWatched([b] {
                    if (!b.isNull())
                        b->click();
                });
            }
        }
        if (open() && closeAfter)
            closeAsEscape(w);
        exploring_.erase(w);
    }

    static void closeAsEscape(QWidget* w)
    {
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->reject();
            return;
        }
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            sub->close();
            return;
        }
        w->close();
    }

    QMainWindow& main_;
    QString program_;
    const TWindowVisitor& visit_;
    const TWalkOptions& options_;
    std::set<QWidget*> exploring_;
    std::set<QString> seen_;
    std::set<QString> pressed_;
    std::set<QString> accepted_;
    std::vector<QString> order_;
    bool pressedNew_ = false;
};

} // namespace

std::vector<QString> VisitEveryWindow(QMainWindow& mainWindow, const QString& program, const TWindowVisitor& visit,
                                      const TWalkOptions& options)
{
    return TWalk(mainWindow, program, visit, options).run();
}

} // namespace kel::test
