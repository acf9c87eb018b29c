#pragma once
// Buttons whose command hangs on clicked() alone. The accessibility
// interface toggles a checkable button (check box, radio button, check
// tool button) without a click: such a button then shows its new state and
// nothing happens. A checkable button with a receiver of clicked() (its
// own, or idClicked/buttonClicked of its group) needs one of its state
// changes too (toggled, stateChanged, or its group's idToggled or
// buttonToggled).
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QString>

#include <vector>

namespace kel::test {

// QObject::receivers is protected; a member pointer taken through a class
// derived from QObject reaches it on any object.
struct SignalReceivers : QObject {
    static int Of(const QObject* object, const char* signal)
    {
        return (object->*(&SignalReceivers::receivers))(signal);
    }
};

inline int receiversOf(const QObject* object, std::initializer_list<const char*> names)
{
    int n = 0;
    for (const char* s : names)
        n += SignalReceivers::Of(object, s);
    return n;
}

// "form / button" for each checkable button among buttons that reacts to a
// click only.
inline std::vector<std::string> clickOnlyButtons(const std::vector<QAbstractButton*>& buttons)
{
    std::vector<std::string> found;
    for (QAbstractButton* b : buttons) {
        if (!b->isCheckable())
            continue;
        const QButtonGroup* group = b->group();
        int clicks = receiversOf(b, {SIGNAL(clicked(bool)), SIGNAL(clicked())});
        int changes = receiversOf(b, {SIGNAL(toggled(bool))});
        if (qobject_cast<QCheckBox*>(b) != nullptr)
            changes += receiversOf(b, {SIGNAL(stateChanged(int))});
        if (group != nullptr) {
            clicks += receiversOf(group, {SIGNAL(idClicked(int)), SIGNAL(buttonClicked(QAbstractButton*))});
            changes += receiversOf(group, {SIGNAL(idToggled(int, bool)), SIGNAL(buttonToggled(QAbstractButton*, bool))});
        }
        if (clicks > 0 && changes == 0) {
            const QWidget* form = b->window();
            found.push_back((form->objectName().isEmpty() ? QString::fromLatin1(form->metaObject()->className())
                                                          : form->objectName())
                                .toStdString() +
                            " / " + (b->objectName().isEmpty() ? b->text() : b->objectName()).toStdString());
        }
    }
    return found;
}

} // namespace kel::test
