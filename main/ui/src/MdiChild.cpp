#include "tdwidgets/MdiChild.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace kel {

namespace {

// The frame restores the others when a maximised child goes; the window
// left in front keeps the whole frame instead of shrinking to a corner.
void handFrameOn(QMdiArea& area, QMdiSubWindow* gone)
{
    const QList<QMdiSubWindow*> order = area.subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (*it != gone && (*it)->isVisible()) {
            area.setActiveSubWindow(*it);
            (*it)->showMaximized();
            break;
        }
    }
}

// A frame closed by its own close button (on the frame or, maximised, on
// the main window's menu bar) hands the frame on as HideMdiChild does; the
// area restores the others only once the close is through.
class TFrameCloseWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        if (event->type() == QEvent::Close && sub != nullptr && sub->isMaximized() &&
            !sub->property(kHiding).toBool() && sub->mdiArea() != nullptr) {
            QMetaObject::invokeMethod(
                sub->mdiArea(),
                [area = QPointer<QMdiArea>(sub->mdiArea()), gone = QPointer<QMdiSubWindow>(sub)] {
                    if (area && gone && gone->isHidden())
                        handFrameOn(*area, gone);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

public:
    static constexpr const char* kHiding = "kelHidingByProgram";
};

} // namespace

QMdiSubWindow* ShowMdiChild(QMdiArea& area, QWidget& form, bool maximizeFirst, bool activate)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(form.parentWidget());
    const bool first = sub == nullptr;
    if (first) {
        sub = area.addSubWindow(&form);
        // The form outlives every close of its frame.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        sub->installEventFilter(new TFrameCloseWatch(sub));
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
    sub->setProperty(TFrameCloseWatch::kHiding, true);
    sub->close();
    sub->setProperty(TFrameCloseWatch::kHiding, false);
    if (maximized && area != nullptr)
        handFrameOn(*area, sub);
}

} // namespace kel
