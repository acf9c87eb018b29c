#pragma once
// F10 on a main window opens the first menu of its menu bar, as on the
// Linux desktops. The menu captions come from the text tables without access
// keys, so without it a keyboard-only user could not reach any command.
//
// From there the arrows move through the bar and the menus. A command that
// stands on the bar itself (no menu below it) is only highlighted when the
// arrows or the pointer reach it; Return, Enter, Space or Down run it, as a
// click does. Escape closes a menu, then leaves the bar, and the keyboard
// goes back to the control that had it before.

class QAction;
class QMainWindow;

namespace kel {

// Adds the key to the window (it works while the window is active) and
// returns its action, named "MenuBarKey".
QAction* AddMenuBarKey(QMainWindow& window);

} // namespace kel
