// Both programs walked window by window: every dialog and sub-window a user
// reaches from the menus and the buttons behind them.
#include "EvalRoadUiFixture.h"
#include "EveryDialog.h"
#include "TabChain.h"
#include "WindowTakenAway.h"

#include "kelwidgets/FieldKind.h"
#include "keltransit/KennValMainForm.h"
#include "keltransit/SetupForm.h"
#include "support/ProgramFolder.h"
#include "tdwidgets/PlayNoiseForm.h"
#include "tdwidgets/StoredTextGuard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace evalroad_test {
namespace {

// A sound output that plays nothing: the noise player's window and buttons
// work as with sound.
class TSilentPlayer : public kel::INoisePlayer {
public:
    bool Open(const std::string&) override { return true; }
    int32_t LengthMs() const override { return 16000; }
    int32_t PositionMs() const override { return position_; }
    void Seek(int32_t ms) override { position_ = ms; }
    void SetEnd(int32_t) override {}
    void Play() override {}
    void Pause() override {}
    void Close() override {}

private:
    int32_t position_ = 0;
};

// KelTremoda after a first evaluation, its dialogs the real ones from here
// on (the fixture answers the first road's dialogs itself).
class EveryWindow : public EvalRoadUi {
protected:
    void SetUp() override
    {
        EvalRoadUi::SetUp();
        kel::MainForm->OpenDocument = [](const std::string&) { return false; };
        // A recording with its noise, the noise pane shown, and a sound
        // output, so that the noise player has something to play.
        writeNoiseRecording();
        kel::PlayNoiseForm->HasAudioOutput = [] { return true; };
        kel::PlayNoiseForm->MakePlayer = [](std::function<void()>) { return std::make_unique<TSilentPlayer>(); };
        answeredOpen = road->OpenDataDialog;
        answeredInfo = road->InfoDialog;
        evaluateAnswered();
    }

    // "Messdaten auswerten ..." on `file`, its dialogs answered here; the
    // real dialogs from then on.
    void evaluateAnswered()
    {
        road->OpenDataDialog = answeredOpen;
        road->InfoDialog = answeredInfo;
        // The boxes a walk brought up are behind.
        boxes.boxes.clear();
        evaluateFromMenu();
        road->OpenDataDialog = [this](const std::string& folder, const std::string& proposed, std::string& chosen) {
            return road->RunOpenDataDialog(folder, proposed, chosen);
        };
        road->InfoDialog = [](const std::string& fileName, kel::TMultiFileDataStru& block) {
            return kel::MeasInfoDlg->Execute(fileName, block);
        };
    }

    // A DIN 4150-2 level file (KB-F per period, nothing else) written as
    // `file`.
    void writeLevelFile()
    {
        auto d = kel::test::KBFLevelDescription(40);
        for (auto& ch : d.channels)
            ch.signal = {kel::synth::SignalSpec::Ramp, 0.0, 0.01, 0.1};
        file = (dir / "meas" / "level.vlt").string();
        kel::test::WriteSynthFile(file, d);
    }

    decltype(kel::TMainEvalRoad::OpenDataDialog) answeredOpen;
    decltype(kel::TMainEvalRoad::InfoDialog) answeredInfo;

    // KelTransit started in a folder of its own.
    struct TTransit {
        kel::TKennValMainForm form;
        kel::TSetupForm setup{&form};
        explicit TTransit(const fs::path& folder)
        {
            std::filesystem::create_directories(folder);
            form.SetSetupForm(&setup);
            form.FormCreate(kel::ProgramFolder(kel::TProgramId::KelTransit, folder));
            form.show();
        }
    };

    // Walks KelTremoda with the given options besides the commands it
    // leaves alone: first as the evaluation of the recording left it, then
    // once more over a meter's level file, which shows its own table behind
    // the diagram's button. The menus would choose other data before that
    // button is pressed, so the second walk uses the windows alone. `file`
    // is the recording again afterwards.
    std::vector<QString> walkTremoda(const kel::test::TWindowVisitor& visit, const kel::test::TWalkOptions& both)
    {
        kel::test::TWalkOptions tremoda = both;
        tremoda.skip = [](const QAction* a) { return a == kel::MainForm->Item("FileExit"); };
        std::vector<QString> names = kel::test::VisitEveryWindow(*kel::MainForm, "KelTremoda", visit, tremoda);

        const std::string recording = file;
        writeLevelFile();
        evaluateAnswered();
        kel::test::TWalkOptions windowsOnly = both;
        windowsOnly.skip = [](const QAction*) { return true; };
        for (const QString& name : kel::test::VisitEveryWindow(*kel::MainForm, "KelTremoda", visit, windowsOnly))
            names.push_back(name);
        file = recording;
        return names;
    }

    // Walks KelTremoda, then KelTransit started in a folder of its own; both
    // walks take the given options besides the commands they leave alone.
    std::vector<QString> walkBoth(const kel::test::TWindowVisitor& visit, const kel::test::TWalkOptions& both = {})
    {
        std::vector<QString> names = walkTremoda(visit, both);

        kel::MainForm->hide();
        TTransit transit(dir / "transit");
        kel::test::TWalkOptions options = both;
        options.skip = [&](const QAction* a) { return a == transit.form.Beenden1; };
        for (const QString& name : kel::test::VisitEveryWindow(transit.form, "KelTransit", visit, options))
            names.push_back(name);
        return names;
    }
};

// The walk reaches windows that only a button opens, a window a file dialog
// leads to, the sub-windows of the main window and the buttons in them,
// windows behind a right click on a list row and a double click on a
// chart's pane, and the converter's setup.
TEST_F(EveryWindow, WalkReachesTheWindowsBehindMenusAndButtons)
{
    // The diagram's own buttons, pressed in the walk as in any window.
    std::map<QString, bool> diagramButtons;
    for (QAbstractButton* b : kel::DiaForm->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled()) {
            const QString name = b->objectName() + " " + b->toolTip();
            diagramButtons[name] = false;
            QObject::connect(b, &QAbstractButton::clicked, [&diagramButtons, name] { diagramButtons[name] = true; });
        }
    ASSERT_GT(diagramButtons.size(), 5u);

    std::vector<QString> hiddenWhenVisited;
    const std::vector<QString> names = walkBoth([&](const kel::test::TOpenedWindow& w) {
        if (!w.window->isVisible())
            hiddenWhenVisited.push_back(w.name);
    });
    std::string all;
    for (const QString& n : names)
        all += n.toStdString() + "\n";
    for (const char* expected : {
             "KelTremoda: kel::TProjVibClassForm",   // "Neues Projekt"
             "KelTremoda: kel::TEditProjektForm",    // behind the class dialog's button
             "KelTremoda: kel::TEditWeightForm",     // behind "Neu" of the definitions
             "KelTremoda: kel::TProjektTemplateForm",
             "KelTremoda: kel::TChartPreviewMod",    // "Drucken"
             "KelTremoda: kel::TExportForm",
             "KelTremoda: kel::TMeasInfoDlg",        // behind the data file dialog
             "KelTremoda: kel::TKennValForm",        // a sub-window
             "KelTremoda: kel::TDiaForm CursorDiagram",
             "KelTremoda: kel::TDiaForm MaskDiagram",
             "KelTremoda: kel::TSaveDataDialog",     // the block editor's "Übernehmen" once it has files
             "KelTremoda: kel::TEditTiForm",         // a right click on a row of the block's files
             "KelTremoda: kel::TPlayNoiseForm",      // a double click on the noise pane
             "KelTremoda: kel::TKBfKennValForm",     // the diagram's table button on a level file
             "KelTransit: kel::TSetupForm",
         })
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.startsWith(expected); }))
            << expected << " not among\n" << all;
    EXPECT_TRUE(hiddenWhenVisited.empty()) << hiddenWhenVisited.front().toStdString() << " was hidden when visited";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (const auto& [button, pressed] : diagramButtons)
        EXPECT_TRUE(pressed) << "the diagram's button " << button.toStdString();
}

// The keyboard in every window: Tab from the first control reaches every
// control that takes it, once each, in the window's order, and comes round
// (a grid, a table or a text box is one stop); Escape closes a dialog and
// any window with a button that cancels or closes it.
QString describeWidgets(const std::vector<QWidget*>& widgets)
{
    QString d;
    for (const QWidget* w : widgets)
        d += "\n    " + QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName();
    return d;
}

// The control a Tab stop belongs to: a spin box or a combo box for the line
// edit inside it.
QWidget* controlOf(QWidget* w)
{
    QWidget* parent = w->parentWidget();
    if (qobject_cast<QAbstractSpinBox*>(parent) != nullptr || qobject_cast<QComboBox*>(parent) != nullptr)
        return parent;
    return w;
}

// Controls in a row as Tab takes them: each once, however many of its parts
// take the keyboard in turn.
// Radio buttons and the buttons of any group of which one is chosen (the
// diagram's chart buttons) are left out: which of a group Tab enters is
// Qt's, the arrows move within the group.
void appendControl(std::vector<QWidget*>& controls, QWidget* w)
{
    QWidget* control = controlOf(w);
    if (qobject_cast<QRadioButton*>(control) != nullptr)
        return;
    if (const auto* b = qobject_cast<QAbstractButton*>(control);
        b != nullptr && b->isCheckable() && (b->autoExclusive() || (b->group() != nullptr && b->group()->exclusive())))
        return;
    if (controls.empty() || controls.back() != control)
        controls.push_back(control);
}

// The controls of the window (a sub-window: of its own part of the main
// window's chain) that Tab stops at, in the chain's order.
std::vector<QWidget*> tabStopsOf(QWidget* window)
{
    std::vector<QWidget*> stops;
    for (QWidget* w : kel::test::tabChain(window->window())) {
        if (window != window->window() && !window->isAncestorOf(w))
            continue;
        // A part that hands the keyboard on (a view's viewport) is no stop.
        if (w->focusProxy() != nullptr && controlOf(w->focusProxy()) != w)
            continue;
        appendControl(stops, w);
    }
    return stops;
}

// Where Tab goes from the first stop: the controls in the order they took the
// keyboard, until it came back to the first or left the window.
std::vector<QWidget*> tabWalk(QWidget* window, const std::vector<QWidget*>& stops)
{
    std::vector<QWidget*> visited;
    QWidget* top = window->window();
    top->activateWindow();
    stops.front()->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 0; i <= 2 * stops.size() + 1; ++i) {
        QWidget* at = top->focusWidget();
        if (at == nullptr || (at != window && !window->isAncestorOf(at)) ||
            (i > 0 && controlOf(at) == stops.front()))
            break;
        appendControl(visited, at);
        QTest::keyClick(at, Qt::Key_Tab);
    }
    return visited;
}

// A button that cancels or closes its window, by its caption in either
// language.
bool hasCancelOrCloseButton(QWidget* window)
{
    static const QStringList captions = {"Abbrechen", "Cancel", "Schließen", "Close", "Quit", "Beenden", "Exit"};
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(window) && captions.contains(QString(b->text()).remove('&').trimmed()))
            return true;
    return false;
}

// The parts of Qt's file dialog that are Qt's own: its name field and the
// views of the file system (renaming there renames a file, it stores no
// text of the program's).
bool insideQtFileDialogParts(const QWidget* field, const QWidget* window)
{
    static const QStringList own = {"fileNameEdit", "lookInCombo", "listView", "treeView", "sidebar", "fileTypeCombo"};
    for (const QWidget* w = field; w != nullptr && w != window; w = w->parentWidget())
        if (own.contains(w->objectName()))
            return true;
    return false;
}

// A sub-window of the main window's document area whose frame carries a
// close button.
bool isClosableSubWindow(QWidget* window)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (sub == nullptr)
        return false;
    const Qt::WindowFlags flags = sub->windowFlags();
    return !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowCloseButtonHint);
}

std::string whereIs(const QWidget* keyboard)
{
    if (keyboard == nullptr)
        return "nothing";
    return keyboard->metaObject()->className() + std::string(" ") + keyboard->objectName().toStdString();
}

bool shown(QWidget* window)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    return window->isVisible() && (sub == nullptr || sub->isVisible());
}

TEST_F(EveryWindow, TabGoesRoundEveryWindowAndEscapeClosesIt)
{
    std::set<std::string> tabFaults, escapeFaults;
    std::set<QString> tabbed, escaped;
    kel::test::TWalkOptions options;
    // A window the walk leaves open is closed with Escape, as a user would.
    options.close = [&](QWidget* window) {
        if (!shown(window) || qobject_cast<QMainWindow*>(window) != nullptr)
            return;
        if (qobject_cast<QDialog*>(window) == nullptr && !hasCancelOrCloseButton(window) &&
            !isClosableSubWindow(window))
            return;
        const QString name = QString::fromLatin1(window->metaObject()->className()) + " " + window->objectName();
        // The user brings the window to the front first (a sub-window
        // is made the active one); the key goes where the keyboard is then.
        window->window()->activateWindow();
        (void)QTest::qWaitForWindowActive(window->window(), 1000);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
            // Made active afresh, as a click on its frame makes it.
            sub->mdiArea()->setActiveSubWindow(nullptr);
            sub->mdiArea()->setActiveSubWindow(sub);
        }
        QApplication::processEvents();
        QWidget* at = window->window()->focusWidget();
        const bool inside = at != nullptr && (at == window || window->isAncestorOf(at));
        QTest::keyClick(at != nullptr ? at : window, Qt::Key_Escape);
        QApplication::processEvents();
        escaped.insert(name);
        if (!inside)
            escapeFaults.insert(name.toStdString() + " (the keyboard is in " + whereIs(at) + ")");
        else if (shown(window))
            escapeFaults.insert(name.toStdString());
    };
    const std::vector<QString> names = walkBoth(
        [&](const kel::test::TOpenedWindow& w) {
            // Qt's own dialogs are Qt's; the progress window only answers
            // Escape while a run goes (tried with the road).
            if (w.standardDialog || !w.window->isVisible() || qobject_cast<QMainWindow*>(w.window) != nullptr ||
                w.window->inherits("kel::TProgressForm"))
                return;
            const std::vector<QWidget*> stops = tabStopsOf(w.window);
            if (stops.empty())
                return;
            // A window that came up has the keyboard: Escape and the arrows
            // reach it without a click.
            QApplication::processEvents();
            const QWidget* at = w.window->window()->focusWidget();
            if (at == nullptr || (at != w.window && !w.window->isAncestorOf(at)))
                tabFaults.insert(w.name.toStdString() + ": came up with the keyboard in " + whereIs(at));
            tabbed.insert(w.name);
            const std::vector<QWidget*> visited = tabWalk(w.window, stops);
            if (visited != stops)
                tabFaults.insert(w.name.toStdString() + ": Tab went" + describeWidgets(visited).toStdString() +
                                 "\n  instead of" + describeWidgets(stops).toStdString());
        },
        options);
    std::string faults;
    for (const std::string& f : tabFaults)
        faults += "\n" + f;
    EXPECT_TRUE(tabFaults.empty()) << faults;
    faults.clear();
    for (const std::string& f : escapeFaults)
        faults += "\n  " + f;
    EXPECT_TRUE(escapeFaults.empty()) << "Escape left these open:" << faults;
    EXPECT_GT(tabbed.size(), 10u);
    EXPECT_GT(escaped.size(), 5u);
    // The main window's sub-windows, the diagram among them, were tried.
    for (const char* sub : {"kel::TDiaForm ", "kel::TKennValForm KennValForm", "kel::TKBfKennValForm KBfKennValForm"})
        EXPECT_EQ(escaped.count(sub), 1u) << sub;
}

// Every command of a menu bar chosen with the keyboard alone: F10, the arrows
// to its menu (or to it, when it stands on the bar), Down and Right to it in
// the menu, Return. Passing over entries runs nothing; Return runs the
// command once. What the command opens is closed again.
struct TMenuCommand {
    QAction* top;              // its entry on the bar
    std::vector<QAction*> way; // the submenu entries on the way, then the command
};

void collectCommands(QAction* top, QMenu* menu, std::vector<QAction*> way, std::vector<TMenuCommand>& out,
                     const std::function<bool(const QAction*)>& skip)
{
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
            continue;
        std::vector<QAction*> to = way;
        to.push_back(a);
        if (a->menu() != nullptr)
            collectCommands(top, a->menu(), to, out, skip);
        else if (!a->isCheckable() && !skip(a))
            out.push_back({top, to});
    }
}

// Closes what a command opened: modal dialogs while it runs, then every
// window that was not shown before.
class TOpenedCloser {
public:
    TOpenedCloser()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before_.insert(w);
        timer_.setInterval(10);
        // A command may hold its window in a loop of its own until it closes.
        QObject::connect(&timer_, &QTimer::timeout, [this] { closeNew(); });
        timer_.start();
    }
    ~TOpenedCloser()
    {
        timer_.stop();
        closeNew();
    }

private:
    void closeNew()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || before_.count(w) != 0 || qobject_cast<QMenu*>(w) != nullptr ||
                w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
                continue;
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        }
    }

public:

private:
    std::set<QWidget*> before_;
    QTimer timer_;
};

std::vector<std::string> chooseEveryCommandByKeyboard(QMainWindow& window, const QString& program,
                                                      const std::function<bool(const QAction*)>& skip)
{
    std::vector<std::string> faults;
    QMenuBar* bar = window.menuBar();
    std::vector<TMenuCommand> commands;
    std::vector<QAction*> everything;
    for (QAction* top : bar->actions()) {
        if (top->isSeparator() || !top->isVisible() || !top->isEnabled())
            continue;
        if (top->menu() != nullptr)
            collectCommands(top, top->menu(), {}, commands, skip);
        else if (!skip(top))
            commands.push_back({top, {}});
    }
    std::map<QAction*, int> runs;
    std::vector<QMetaObject::Connection> counting;
    std::function<void(const QList<QAction*>&)> count = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            counting.push_back(QObject::connect(a, &QAction::triggered, [&runs, a] { ++runs[a]; }));
            if (a->menu() != nullptr)
                count(a->menu()->actions());
        }
    };
    count(bar->actions());

    const auto key = [&](Qt::Key k) {
        QTest::keyClick(window.windowHandle(), k);
        QApplication::processEvents();
    };
    const auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    for (const TMenuCommand& c : commands) {
        QAction* command = c.way.empty() ? c.top : c.way.back();
        const std::string name = program.toStdString() + ": " + QString(c.top->text()).remove('&').toStdString() +
                                 (c.way.empty() ? "" : " > " + QString(command->text()).remove('&').toStdString());
        window.activateWindow();
        QTest::qWaitForWindowActive(&window);
        runs.clear();
        key(Qt::Key_F10);
        for (int i = 0; i < 12 && bar->activeAction() != c.top; ++i)
            key(Qt::Key_Right);
        bool reached = bar->activeAction() == c.top;
        QMenu* menu = c.top->menu();
        for (QAction* step : c.way) {
            if (!reached)
                break;
            QTest::qWaitFor([&] { return openMenu() == menu; }, 500);
            reached = openMenu() == menu;
            for (int i = 0; reached && i < 40 && menu->activeAction() != step; ++i)
                key(Qt::Key_Down);
            reached = reached && menu->activeAction() == step;
            if (reached && step->menu() != nullptr) {
                key(Qt::Key_Right);
                menu = step->menu();
            }
        }
        int passedOver = 0;
        for (const auto& [a, n] : runs)
            passedOver += n;
        if (!reached || passedOver != 0) {
            faults.push_back(name + (reached ? ": ran a command on the way" : ": not reached with the arrows"));
            for (int i = 0; i < 4 && (openMenu() != nullptr || bar->activeAction() != nullptr); ++i)
                key(Qt::Key_Escape);
            continue;
        }
        {
            TOpenedCloser closer;
            key(Qt::Key_Return);
            QTest::qWait(20);
        }
        if (runs[command] != 1)
            faults.push_back(name + ": Return ran it " + std::to_string(runs[command]) + " times");
        for (int i = 0; i < 4 && (openMenu() != nullptr || bar->activeAction() != nullptr); ++i)
            key(Qt::Key_Escape);
    }
    for (const QMetaObject::Connection& c : counting)
        QObject::disconnect(c);
    if (commands.size() < 2)
        faults.push_back(program.toStdString() + ": hardly any commands found");
    return faults;
}

TEST_F(EveryWindow, EveryMenuBarCommandRunsByF10TheArrowsAndReturnOnly)
{
    kel::MainForm->show();
    std::vector<std::string> faults = chooseEveryCommandByKeyboard(
        *kel::MainForm, "KelTremoda", [](const QAction* a) { return a == kel::MainForm->Item("FileExit"); });

    kel::MainForm->hide();
    TTransit transit(dir / "transit");
    for (const std::string& f : chooseEveryCommandByKeyboard(transit.form, "KelTransit",
                                                             [&](const QAction* a) { return a == transit.form.Beenden1; }))
        faults.push_back(f);
    std::string all;
    for (const std::string& f : faults)
        all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << all;
}

QString describe(const QWidget* field)
{
    QString d = QString::fromLatin1(field->metaObject()->className());
    if (!field->objectName().isEmpty())
        d += " " + field->objectName();
    for (const QWidget* p = field->parentWidget(); p != nullptr && p != field->window(); p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith("qt_")) {
            d += " in " + p->objectName();
            break;
        }
    return d;
}

// Every editable field of the window: its description and the widget the
// binding sits on (an editable table cell: the editor its delegate makes).
struct TField {
    QString what;
    QWidget* widget;
    std::unique_ptr<QWidget> editor; // made for a table cell
};

std::vector<TField> editableFields(QWidget* window, bool standardDialog)
{
    std::vector<TField> fields;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window)
            continue;
        if (standardDialog && (qobject_cast<QFileDialog*>(window) == nullptr || insideQtFileDialogParts(w, window)))
            continue;
        // A line edit inside a spin box or a combo box is its owner's.
        const QWidget* parent = w->parentWidget();
        const bool owned = qobject_cast<const QAbstractSpinBox*>(parent) != nullptr ||
                           qobject_cast<const QComboBox*>(parent) != nullptr;
        if (auto* e = qobject_cast<QLineEdit*>(w); e != nullptr && !owned && !e->isReadOnly())
            fields.push_back({describe(e), e, nullptr});
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w); p != nullptr && !p->isReadOnly())
            fields.push_back({describe(p), p, nullptr});
        else if (auto* t = qobject_cast<QTextEdit*>(w); t != nullptr && !t->isReadOnly())
            fields.push_back({describe(t), t, nullptr});
        else if (auto* b = qobject_cast<QAbstractSpinBox*>(w); b != nullptr && !b->isReadOnly())
            fields.push_back({describe(b), b, nullptr});
        else if (auto* c = qobject_cast<QComboBox*>(w); c != nullptr && c->isEditable())
            fields.push_back({describe(c), c->lineEdit(), nullptr});
        else if (auto* v = qobject_cast<QAbstractItemView*>(w);
                 v != nullptr && qobject_cast<QHeaderView*>(v) == nullptr && v->model() != nullptr &&
                 v->editTriggers() != QAbstractItemView::NoEditTriggers) {
            const QAbstractItemModel& m = *v->model();
            for (int c = 0; c < m.columnCount(); ++c)
                for (int r = 0; r < m.rowCount(); ++r) {
                    const QModelIndex cell = m.index(r, c);
                    if ((m.flags(cell) & Qt::ItemIsEditable) == 0)
                        continue;
                    QStyleOptionViewItem option;
                    std::unique_ptr<QWidget> editor(
                        v->itemDelegateForIndex(cell)->createEditor(v->viewport(), option, cell));
                    QWidget* bound = editor.get();
                    fields.push_back({describe(v) + QString(" cell (%1, %2)").arg(r).arg(c), bound, std::move(editor)});
                }
        }
    }
    return fields;
}

// Each editable field of both programs is a number field or a stored text
// whose guard keeps every script and has a room.
TEST_F(EveryWindow, EveryEditableFieldIsANumberOrAStoredText)
{
    const std::string anyScript = "\xCE\x94\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE \xE6\xB8\xAC \xC5\xBA";
    const std::string beyondAnyRoom(100000, 'x');
    std::set<std::string> unbound;
    int checked = 0;
    walkBoth([&](const kel::test::TOpenedWindow& w) {
        for (const TField& f : editableFields(w.window, w.standardDialog)) {
            const std::string where = w.name.toStdString() + ": " + f.what.toStdString();
            ++checked;
            switch (f.widget == nullptr ? kel::TFieldKind::Unbound : kel::FieldKindOf(*f.widget)) {
            case kel::TFieldKind::Unbound:
                unbound.insert(where);
                break;
            case kel::TFieldKind::Number:
                break;
            case kel::TFieldKind::StoredText: {
                const kel::TStoredTextFits fits = kel::StoredTextFitsOf(*f.widget);
                ASSERT_TRUE(fits) << where;
                EXPECT_TRUE(fits(anyScript)) << where << ": Greek, CJK and Polish";
                EXPECT_FALSE(fits(beyondAnyRoom)) << where << ": no room";
                break;
            }
            }
        }
    });
    std::string list;
    for (const std::string& where : unbound)
        list += "\n  " + where;
    EXPECT_TRUE(unbound.empty()) << "fields bound to neither the number field nor a stored-text guard:" << list;
    EXPECT_GT(checked, 0);
}

// Every window the menus and the buttons behind them open, taken away by the
// desktop instead of by the program: each one goes, nothing is left to block
// the program, and the menus of its main window open again by a click and by
// F10, in both programs.
TEST_F(EveryWindow, EveryWindowTakenAwayByTheDesktopLeavesTheMenusWorking)
{
    using kel::test::TTakenAway;
    int row = 0;
    for (const TTakenAway how : {TTakenAway::WindowManagerClose, TTakenAway::DestroyedElsewhere}) {
        SCOPED_TRACE(kel::test::describe(how));
        // The walk closes the windows it found open as well: each row walks
        // the program as an evaluation leaves it.
        if (how != TTakenAway::WindowManagerClose)
            evaluateAnswered();
        std::set<std::string> taken, stayed;
        kel::test::TWalkOptions options;
        options.close = [&](QWidget* window) {
            if (!shown(window) || qobject_cast<QMainWindow*>(window) != nullptr)
                return;
            const std::string name = window->metaObject()->className() + std::string(" ") +
                                     window->objectName().toStdString();
            const QPointer<QWidget> alive(window);
            kel::test::takeAway(window, how);
            taken.insert(name);
            if (!QTest::qWaitFor([&] { return alive.isNull() || !shown(alive); }, 1000))
                stayed.insert(name);
        };
        const auto check = [&](QMainWindow& main, QMenu* first) {
            QTest::qWait(20);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            kel::test::activationBack(main);
            EXPECT_EQ(QApplication::activeWindow(), &main);
            EXPECT_EQ(kel::test::menuOpenedByF10(main), first->objectName());
            EXPECT_EQ(kel::test::menuOpenedByClick(main, first), first->objectName());
        };

        walkTremoda({}, options);
        check(*kel::MainForm, kel::MainForm->Datei1);
        kel::MainForm->hide();

        TTransit transit(dir / ("transit" + std::to_string(++row)));
        kel::test::TWalkOptions converter = options;
        converter.skip = [&](const QAction* a) { return a == transit.form.Beenden1; };
        kel::test::VisitEveryWindow(transit.form, "KelTransit", {}, converter);
        check(transit.form, transit.form.File1);
        transit.form.hide();

        std::string all, left;
        for (const std::string& name : taken)
            all += "\n  " + name;
        for (const std::string& name : stayed)
            left += "\n  " + name;
        EXPECT_TRUE(stayed.empty()) << "still shown after being taken away:" << left;
        // The windows a walk leaves open: those no button of theirs closes.
        for (const char* expected : {"kel::TProjVibClassForm", "kel::TProjektTemplateForm", "kel::TConfWeightWindow",
                                     "kel::TConfigDiaForm", "kel::TBlockEditDialog", "kel::TChartPreviewMod",
                                     "kel::TFileInfoForm", "kel::TKennValForm", "kel::TDiaForm CursorDiagram",
                                     "kel::TDiaForm MaskDiagram", "kel::TKBfKennValForm", "kel::TSetupForm"})
            EXPECT_TRUE(std::any_of(taken.begin(), taken.end(),
                                    [&](const std::string& n) { return n.rfind(expected, 0) == 0; }))
                << expected << " not among the windows taken away:" << all;
        kel::MainForm->show();
    }
}

} // namespace
} // namespace evalroad_test
