#pragma once
// F10 on a main window opens the first menu of its menu bar, as on the
// Linux desktops. The menu captions come from the text tables without access
// keys, so without it a keyboard-only user could not reach any command. Once
// a menu is open, Qt's own keys take over: the arrows move through the bar
// and the menu, Return runs the item, Escape closes the menu.

class QAction;
class QMainWindow;

namespace kel {

// Adds the key to the window (it works while the window is active) and
// returns its action, named "MenuBarKey".
QAction* AddMenuBarKey(QMainWindow& window);

} // namespace kel
