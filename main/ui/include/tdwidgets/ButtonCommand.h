#pragma once
// A button's command runs for every way a user can press the button: a
// mouse click, Space, and the press or toggle action of the accessibility
// interface. That last one changes a checkable button's state without a
// click, so a command bound to clicked() alone never runs for it: the
// button shows pressed and nothing happens.
//
// A plain button runs its command on clicked(). A checkable one runs it
// when its state changes: each change of a free check button, the going
// down of a button of an exclusive group (a radio button, a chart button);
// a click that changes nothing (on the down button of an exclusive group)
// runs it as well, once. State set by the program under a QSignalBlocker
// runs nothing.

#include <functional>

class QAbstractButton;
class QObject;

namespace kel {

// context owns the connections (usually the form); command runs on the
// user-interface thread and may read the button's new state.
void BindButtonCommand(QAbstractButton* button, QObject* context, std::function<void()> command);

} // namespace kel
