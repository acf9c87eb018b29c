#pragma once
// Every dialog and sub-window of a running program, opened the way a user
// opens them, found by walking rather than listed.
//
// The walk chooses every enabled command of the main window's menus (a menu
// is opened first, so that it sets its items' states; a command that sits
// on the menu bar itself runs when its menu opens). Every window that then
// comes up, modal or not, is handed to the visitor while it is shown, and
// it is used as a user would: its push and tool buttons are pressed one
// after another, its lists and tables get a right and a double click on
// their first row, its charts a double and a right click on each pane, and
// a menu that comes up has its commands chosen one by one (the right click
// is repeated for each). So the windows behind them come up too (a
// definition's editor behind "Neu", the project dialog behind the class
// dialog's "Weiter", the exposure dialog behind a right click on a block's
// file, the noise player behind a double click on the noise pane). An
// accepting button that was disabled when its window came up is pressed as
// soon as another press enables it, as a user takes a window once it is
// filled in. The sub-windows of the main window's document area are used
// alike. A window left open is then closed as Escape would close it (a
// dialog rejected, any other window closed). The walk goes over the menus
// again while it still finds something it has not done, because pressing
// one button may close its window before the next is reached; each button,
// each click on what a row or a pane shows, and each command of a menu that
// comes up is done once in the whole walk.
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
    // How a window the walk leaves open is closed first (a test may press
    // Escape there); one still open afterwards is closed as Escape would.
    std::function<void(QWidget*)> close;
};

// Walks the program whose main window is given. Returns the names of the
// windows visited, in the order they came up; the main window itself and
// the sub-windows already open come first. Those sub-windows are clicked on
// as they came up, their buttons pressed after the menus of each pass
// (commands depend on them), and they are closed at the end of the walk.
std::vector<QString> VisitEveryWindow(QMainWindow& mainWindow, const QString& program,
                                      const TWindowVisitor& visit, const TWalkOptions& options = {});

} // namespace kel::test
