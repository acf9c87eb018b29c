#include "tdwidgets/MdiChild.h"

#include <QEvent>
#include <QFocusEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <utility>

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

// The control the keyboard was in when another frame came up over this
// one. Showing a frame maximised, the area turns the one maximised before
// to normal, hiding it for a moment, and the toolkit then moves the
// keyboard on to its next control: a keyboard user who closes the new
// window expects it back on the button that opened it. (No meta-object of
// its own: found by its type.)
class TKeyboardPlace : public QObject {
public:
    using QObject::QObject;
    QPointer<QWidget> Control;

    static TKeyboardPlace& of(QMdiSubWindow& frame)
    {
        for (QObject* child : frame.children())
            if (auto* place = dynamic_cast<TKeyboardPlace*>(child))
                return *place;
        return *new TKeyboardPlace(&frame);
    }
};

void keepKeyboardPlace(QMdiArea& area, const QMdiSubWindow* coming)
{
    QMdiSubWindow* active = area.activeSubWindow();
    QWidget* at = area.window()->focusWidget();
    if (active != nullptr && active != coming && at != nullptr && at != active && active->isAncestorOf(at))
        TKeyboardPlace::of(*active).Control = at;
}

// Once the area has settled which frame is active (queued after its own
// queued work), the keyboard goes back to the control kept for it.
void restoreKeyboardPlaceLater(QMdiArea& area)
{
    QMetaObject::invokeMethod(
        &area,
        [area = QPointer<QMdiArea>(&area)] {
            QMdiSubWindow* active = area.isNull() ? nullptr : area->activeSubWindow();
            if (active == nullptr)
                return;
            const QPointer<QWidget> control = std::exchange(TKeyboardPlace::of(*active).Control, nullptr);
            if (!control.isNull() && active->isAncestorOf(control) && control->isVisible() && control->isEnabled() &&
                (control->focusPolicy() & Qt::TabFocus) != 0)
                control->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

// The form's control the keyboard was last in, else its first control that
// Tab stops at, else the form itself.
void handKeyboardToForm(QMdiSubWindow* frame)
{
    if (frame == nullptr || frame->widget() == nullptr || !frame->widget()->isVisible() ||
        frame->mdiArea() == nullptr || frame->mdiArea()->activeSubWindow() != frame)
        return;
    QWidget* form = frame->widget();
    // Where the keyboard is in the main window: still in a control of the
    // frame shown before, or in the frame itself.
    const QWidget* at = frame->window()->focusWidget();
    if (at != nullptr && form->isAncestorOf(at))
        return;
    const auto takes = [form](QWidget* w) {
        return w != nullptr && form->isAncestorOf(w) && w->isVisibleTo(form) && w->isEnabled() &&
               (w->focusPolicy() & Qt::TabFocus) != 0;
    };
    QWidget* target = form->focusWidget();
    if (!takes(target)) {
        target = form;
        for (QWidget* w = form->nextInFocusChain(); w != form; w = w->nextInFocusChain())
            if (takes(w)) {
                target = w;
                break;
            }
    }
    target->setFocus(Qt::OtherFocusReason);
}

// Hands the keyboard to the form of the frame that became the area's active
// one, once the area has settled where the keyboard goes.
void handKeyboardOnActivation(QMdiArea& area)
{
    static constexpr const char* kWatched = "kelKeyboardFollowsActivation";
    if (area.property(kWatched).toBool())
        return;
    area.setProperty(kWatched, true);
    QObject::connect(&area, &QMdiArea::subWindowActivated, &area, [](QMdiSubWindow* frame) {
        if (frame == nullptr)
            return;
        QMetaObject::invokeMethod(
            frame, [f = QPointer<QMdiSubWindow>(frame)] { handKeyboardToForm(f); }, Qt::QueuedConnection);
    });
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
        if (event->type() == QEvent::FocusIn && sub != nullptr &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // The frame keeps keys it does not use to itself, so Escape and
            // the arrows would reach no control of the form: once the frame
            // has settled where the keyboard goes, a frame left holding it
            // hands it to its form. (Back from the frame's own menu it is
            // left alone, which may move or size the frame by the keys.)
            QMetaObject::invokeMethod(
                sub, [frame = QPointer<QMdiSubWindow>(sub)] { handKeyboardToForm(frame); }, Qt::QueuedConnection);
        }
        if (event->type() == QEvent::Show && sub != nullptr && sub->widget() != nullptr &&
            sub->widget()->isHidden()) {
            // The area restores a closed maximised frame to normal when
            // another one is maximised, and shows it doing so: an empty
            // frame the user never opened. It goes again.
            QMetaObject::invokeMethod(
                sub,
                [frame = QPointer<QMdiSubWindow>(sub)] {
                    if (frame && frame->widget() != nullptr && frame->widget()->isHidden() && frame->isVisible()) {
                        frame->setProperty(kHiding, true);
                        frame->hide();
                        frame->setProperty(kHiding, false);
                    }
                },
                Qt::QueuedConnection);
        }
        if (event->type() == QEvent::Close && sub != nullptr && !sub->property(kHiding).toBool() &&
            sub->mdiArea() != nullptr) {
            QMetaObject::invokeMethod(
                sub->mdiArea(),
                [area = QPointer<QMdiArea>(sub->mdiArea()), gone = QPointer<QMdiSubWindow>(sub),
                 maximized = sub->isMaximized()] {
                    if (!area || !gone || !gone->isHidden())
                        return;
                    if (maximized)
                        handFrameOn(*area, gone);
                    restoreKeyboardPlaceLater(*area);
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
        handKeyboardOnActivation(area);
    }
    const bool hidden = first || sub->isHidden();
    keepKeyboardPlace(area, sub);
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
        // Shown again while it was the active one: no activation follows.
        QMetaObject::invokeMethod(
            sub, [f = QPointer<QMdiSubWindow>(sub)] { handKeyboardToForm(f); }, Qt::QueuedConnection);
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
    if (area == nullptr)
        return;
    if (maximized)
        handFrameOn(*area, sub);
    restoreKeyboardPlaceLater(*area);
}

} // namespace kel
