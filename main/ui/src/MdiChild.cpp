#include "tdwidgets/MdiChild.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace kel {

QMdiSubWindow* ShowMdiChild(QMdiArea& area, QWidget& form, bool maximizeFirst, bool activate)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(form.parentWidget());
    const bool first = sub == nullptr;
    if (first) {
        sub = area.addSubWindow(&form);
        // The form outlives every close of its frame.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    const bool hidden = first || sub->isHidden();
    form.show();
    if (first && maximizeFirst)
        sub->showMaximized();
    else if (hidden)
        sub->show();
    if (hidden || activate) {
        // A frame that became the area's active one while hidden (the
        // keyboard came back into it when the main window was activated)
        // would not be activated again: a maximised one would leave its
        // caption out of the main window's.
        if (hidden && area.activeSubWindow() == sub)
            area.setActiveSubWindow(nullptr);
        area.setActiveSubWindow(sub);
        sub->raise();
    }
    return sub;
}

void HideMdiChild(QWidget& form)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(form.parentWidget());
    if (sub == nullptr) {
        form.hide();
        return;
    }
    const bool maximized = sub->isMaximized();
    QMdiArea* area = sub->mdiArea();
    // The keyboard must not come back into the hidden frame when the main
    // window is activated again: that would make it the active one, with
    // its buttons on the menu bar.
    if (QWidget* focused = sub->window()->focusWidget(); focused != nullptr && sub->isAncestorOf(focused))
        focused->clearFocus();
    sub->close();
    // The frame restores the others when a maximised child goes; the window
    // left in front keeps the whole frame instead of shrinking to a corner.
    if (!maximized || area == nullptr)
        return;
    const QList<QMdiSubWindow*> order = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (*it != sub && (*it)->isVisible()) {
            area->setActiveSubWindow(*it);
            (*it)->showMaximized();
            break;
        }
    }
}

} // namespace kel
