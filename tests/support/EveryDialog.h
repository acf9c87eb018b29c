#pragma once
// Every dialog and sub-window of a running program, opened the way a user
// opens them, found by walking rather than listed.
//
// The walk chooses every enabled command of the main window's menus (a menu
// is opened first, so that it sets its items' states; a command that sits
// on the menu bar itself runs when its menu opens). Every window that then
// comes up, modal or not, is handed to the visitor while it is shown, and
// its buttons are pressed one after another, so that the windows behind
// them come up too (a definition's editor behind "Neu", the project dialog
// behind the class dialog's "Weiter"). A window left open is then closed as
// Escape would close it (a dialog rejected, any other window closed). The
// walk goes over the menus again while it still finds a button it has not
// pressed, because pressing one button may close its window before the
// next is reached; each button is pressed once in the whole walk.
//
// Qt's own dialogs (files, folders, printers) are handed to the visitor but
// not walked: a file dialog is accepted once with what it proposes (that is
// how the window behind it comes up) and otherwise rejected.
//
// Each window is visited once under its name: the program, the window's
// class and its objectName when it has one. The visitor may work in the
// window (type, press keys, close it). Needs the program started and its
// main window shown; the walk changes what the program holds (it presses
// "Neu", "Löschen" and "Übernehmen"), so it belongs in a program folder of
// its own.

#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMainWindow;
class QWidget;

namespace kel::test {

struct TOpenedWindow {
    QString name;          // "KelTremoda: kel::TEditProjektForm"
    QWidget* window;       // shown while the visitor runs
    bool standardDialog;   // one of Qt's own dialogs (QFileDialog, QPrintDialog, ...)
};

using TWindowVisitor = std::function<void(const TOpenedWindow&)>;

struct TWalkOptions {
    // Commands the walk leaves alone, besides the ones that choose a setting
    // (checkable items such as the languages): the program's exit.
    std::function<bool(const QAction*)> skip;
};

// Walks the program whose main window is given. Returns the names of the
// windows visited, in the order they came up; the main window itself and
// the sub-windows already open come first (they are walked, and left open).
std::vector<QString> VisitEveryWindow(QMainWindow& mainWindow, const QString& program,
                                      const TWindowVisitor& visit, const TWalkOptions& options = {});

} // namespace kel::test
