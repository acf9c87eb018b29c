#include "EveryDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QHeaderView>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <qcustomplot.h>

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

// Whether the widget belongs to the window itself, not to a window or a
// sub-window of the multiple-document area inside it.
bool ownedBy(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* p = widget->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (p == window)
            return true;
        if (p->isWindow() || qobject_cast<const QMdiSubWindow*>(p) != nullptr)
            return false;
    }
    return false;
}

QString captionOf(const QAbstractButton* b)
{
    return QString(b->text()).remove(QLatin1Char('&')).trimmed();
}

// The button that takes what the window holds: its dialog's accepting
// button, its default button, or one captioned so in either language.
bool isAcceptButton(const QAbstractButton* b)
{
    if (auto* box = qobject_cast<const QDialogButtonBox*>(b->parentWidget())) {
        const QDialogButtonBox::ButtonRole role = box->buttonRole(const_cast<QAbstractButton*>(b));
        if (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole)
            return true;
    }
    if (auto* push = qobject_cast<const QPushButton*>(b); push != nullptr && push->isDefault())
        return true;
    static const QStringList captions = {"OK", "Ok", "Übernehmen", "Apply"};
    return captions.contains(captionOf(b));
}

// A surface drawn by the program rather than one of Qt's controls: a chart,
// or a widget of the program's own class without widgets inside. A user
// double-clicks and right-clicks on it.
bool isDrawnSurface(const QWidget* w)
{
    if (qobject_cast<const QCustomPlot*>(w) != nullptr)
        return true;
    if (QByteArray(w->metaObject()->className()).startsWith('Q'))
        return false;
    for (const QObject* child : w->children())
        if (child->isWidgetType())
            return false;
    return true;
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
        // The windows open at the start (the main window's sub-windows) are
        // clicked on as they came up (a chart shows what the evaluation
        // left, the noise pane among it); their buttons are pressed after
        // the menus of each pass, since commands depend on the windows as
        // they came up (the data export needs the diagram's time signals),
        // and they are closed last.
        for (QWidget* w : shownWindows()) {
            visitOnce(w);
            const QPointer<QWidget> alive(w);
            const auto open = [&] { return !alive.isNull() && alive->isVisible(); };
            const QString name = nameOf(w);
            rightClickLists(w, name, open);
            clickSurfaces(w, name, open);
        }
        // Each pass chooses every command; another follows while the last
        // one still pressed a button for the first time.
        for (int pass = 0; pass < 12; ++pass) {
            pressedNew_ = false;
            for (QAction* top : main_.menuBar()->actions())
                if (top->isVisible() && top->isEnabled())
                    chooseFromMenuBar(top);
            for (QWidget* w : shownWindows())
                if (exploring_.count(w) == 0)
                    explore(w, false);
            if (!pressedNew_)
                break;
        }
        for (QWidget* w : shownWindows())
            closeWindow(w);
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
                answerPopup(popup);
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
            useWindow(w, name, open);
        }
        if (open() && closeAfter)
            closeWindow(w);
        exploring_.erase(w);
    }

    // Closed as the test asks, and as Escape would where it is still open.
    void closeWindow(QWidget* w)
    {
        const QPointer<QWidget> alive(w);
        const auto open = [&] {
            auto* sub = qobject_cast<QMdiSubWindow*>(alive.isNull() ? nullptr : alive->parentWidget());
            return !alive.isNull() && alive->isVisible() && (sub == nullptr || sub->isVisible());
        };
        if (open() && options_.close)
            options_.close(w);
        if (open())
            closeAsEscape(w);
    }

    // Everything a user works in a window with: each of its push and tool
    // buttons pressed once, a right click on the first row of each of its
    // lists and tables, a double click there, and double and right clicks
    // on each pane of the charts it draws. As a user fills a window in
    // before taking it, an accepting button that was disabled when the
    // window came up is pressed as soon as a press has enabled it (the
    // block editor's "Übernehmen" once it has files), and after each press
    // the lists and charts are clicked on while they show what it gave.
    void useWindow(QWidget* w, const QString& name, const std::function<bool()>& open)
    {
        std::vector<QPointer<QAbstractButton>> buttons;
        std::set<QAbstractButton*> disabledAtFirst;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (ownedBy(b, w) && (qobject_cast<QPushButton*>(b) != nullptr || qobject_cast<QToolButton*>(b) != nullptr)) {
                buttons.emplace_back(b);
                if (!b->isEnabled())
                    disabledAtFirst.insert(b);
            }
        const auto press = [&](const QPointer<QAbstractButton>& b) {
            if (!open() || b.isNull() || !b->isVisibleTo(w) || !b->isEnabled())
                return false;
            if (!pressed_.insert(name + QStringLiteral(" / ") + buttonName(b)).second)
                return false;
            pressedNew_ = true;
            runWatched([b] {
                if (!b.isNull())
                    b->click();
            });
            return true;
        };
        for (const QPointer<QAbstractButton>& b : buttons) {
            if (!open())
                break;
            if (!press(b))
                continue;
            rightClickLists(w, name, open);
            clickSurfaces(w, name, open);
            for (const QPointer<QAbstractButton>& accept : buttons)
                if (!accept.isNull() && disabledAtFirst.count(accept.data()) != 0 && isAcceptButton(accept))
                    press(accept);
        }
        rightClickLists(w, name, open);
        for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>()) {
            if (!open())
                break;
            QPoint at;
            if (ownedBy(view, w) && firstRowOf(view, at))
                clickOnce(name, view->viewport(), at, Qt::LeftButton, true, describe(view) + QStringLiteral(" row"));
        }
        clickSurfaces(w, name, open);
    }

    // Double and right clicks on each pane of the window's drawn surfaces;
    // a pane is clicked again when it shows something else (after a button
    // changed what the chart shows).
    void clickSurfaces(QWidget* w, const QString& name, const std::function<bool()>& open)
    {
        for (QWidget* surface : w->findChildren<QWidget*>()) {
            if (!open())
                break;
            if (!ownedBy(surface, w) || !isDrawnSurface(surface) || !surface->isVisibleTo(w))
                continue;
            const std::vector<TSpot> spots = spotsOf(surface);
            for (const TSpot& spot : spots)
                if (open())
                    clickOnce(name, surface, spot.at, Qt::LeftButton, true, describe(surface) + spot.look);
            for (const TSpot& spot : spots)
                if (open())
                    clickOnce(name, surface, spot.at, Qt::RightButton, false, describe(surface) + spot.look);
        }
    }

    // Where a user clicks on a drawn surface: in the middle of each pane of a
    // chart (named by what it shows), else in its middle.
    struct TSpot {
        QPoint at;
        QString look;
    };
    static std::vector<TSpot> spotsOf(QWidget* surface)
    {
        std::vector<TSpot> spots;
        if (auto* chart = qobject_cast<QCustomPlot*>(surface)) {
            const QList<QCPAxisRect*> panes = chart->axisRects();
            for (int i = 0; i < panes.size(); ++i) {
                QCPAxisRect* pane = panes[i];
                if (!pane->visible() || !pane->rect().isValid())
                    continue;
                const auto label = [pane](QCPAxis::AxisType type) {
                    return pane->axisCount(type) > 0 ? pane->axis(type)->label() : QString();
                };
                spots.push_back({pane->rect().center(), QStringLiteral(" pane %1 of %2: %3 over %4")
                                                            .arg(i)
                                                            .arg(panes.size())
                                                            .arg(label(QCPAxis::atLeft), label(QCPAxis::atBottom))});
            }
        }
        if (spots.empty())
            spots.push_back({surface->rect().center(), QString()});
        return spots;
    }

    // A right click on the first row of each list and table of the window
    // that has rows now.
    void rightClickLists(QWidget* w, const QString& name, const std::function<bool()>& open)
    {
        for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>()) {
            QPoint at;
            if (open() && ownedBy(view, w) && firstRowOf(view, at))
                clickOnce(name, view->viewport(), at, Qt::RightButton, false, describe(view) + QStringLiteral(" row"));
        }
    }

    static bool firstRowOf(QAbstractItemView* view, QPoint& at)
    {
        if (qobject_cast<QHeaderView*>(view) != nullptr || !view->isVisible() || view->model() == nullptr ||
            view->model()->rowCount() == 0 || view->model()->columnCount() == 0)
            return false;
        const QRect cell = view->visualRect(view->model()->index(0, 0, view->rootIndex()));
        if (!cell.isValid() || !view->viewport()->rect().contains(cell.center()))
            return false;
        at = cell.center();
        return true;
    }

    static QString describe(const QWidget* w)
    {
        return QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" ") + w->objectName();
    }

    // A click (or a double click) as the window system delivers it, so that
    // the widget under the point gets it as from the mouse, with the context
    // menu after a right click; once in the whole walk. A right click is
    // repeated while it opens a menu with a command not yet chosen.
    void clickOnce(const QString& windowName, QWidget* target, const QPoint& at, Qt::MouseButton button, bool twice,
                   const QString& what)
    {
        const QString key = windowName + QStringLiteral(" / ") + (twice ? QStringLiteral("double click ") : QStringLiteral("click ")) +
                            (button == Qt::RightButton ? QStringLiteral("right ") : QString()) + what;
        if (!clicked_.insert(key).second)
            return;
        for (int i = 0; i < 24; ++i) {
            QWidget* top = target->window();
            if (auto* sub = subWindowOf(target)) {
                sub->mdiArea()->setActiveSubWindow(sub);
                sub->raise();
            }
            QWindow* handle = top->windowHandle();
            const QPoint inTop = target->mapTo(top, at);
            QWidget* hit = top->childAt(inTop);
            if (handle == nullptr || !target->isVisible() || (hit != target && !target->isAncestorOf(hit)))
                return;
            pressedNew_ = true;
            choseFromMenu_ = false;
            const QPointer<QWidget> alive(target);
            runWatched([&] {
                if (alive.isNull())
                    return;
                if (twice)
                    QTest::mouseDClick(handle, button, {}, inTop);
                else
                    QTest::mouseClick(handle, button, {}, inTop);
            });
            if (!choseFromMenu_ || alive.isNull())
                return;
        }
    }

    static QMdiSubWindow* subWindowOf(const QWidget* w)
    {
        for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(p))
                return sub;
        return nullptr;
    }

    // A menu that came up (after a right click): a command of it not yet
    // chosen is chosen, as with the arrows and Return; with none left it
    // is closed.
    void answerPopup(QWidget* popup)
    {
        auto* menu = qobject_cast<QMenu*>(popup);
        QAction* next = nullptr;
        const QString owner = menu != nullptr && menu->parentWidget() != nullptr ? describe(menu->parentWidget()) : QString();
        if (menu != nullptr && popup != choosingIn_)
            for (QAction* a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || a->menu() != nullptr || a->isCheckable())
                    continue;
                if (chosen_.insert(owner + QStringLiteral(" / ") + menu->objectName() + QStringLiteral(" / ") + a->text()).second) {
                    next = a;
                    break;
                }
            }
        if (next == nullptr) {
            if (popup != choosingIn_)
                popup->close();
            return;
        }
        choseFromMenu_ = true;
        choosingIn_ = menu;
        // Chosen outside this poll: the command may open a window of its own
        // with a loop, which the walk must go on watching.
        QMetaObject::invokeMethod(
            menu,
            [this, menu = QPointer<QMenu>(menu), next = QPointer<QAction>(next)] {
                choosingIn_ = nullptr;
                if (menu.isNull() || next.isNull() || !menu->isVisible())
                    return;
                menu->setActiveAction(next);
                QTest::keyClick(menu, Qt::Key_Return);
            },
            Qt::QueuedConnection);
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
    std::set<QString> clicked_;
    std::set<QString> chosen_;
    QPointer<QWidget> choosingIn_;
    bool choseFromMenu_ = false;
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
