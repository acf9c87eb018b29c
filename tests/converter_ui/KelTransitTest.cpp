// The converter's windows on the offscreen platform: start-up with and
// without settings, the setup dialog, and a conversion from the menu.
#include "keltransit/KennValMainForm.h"
#include "keltransit/SetupForm.h"

#include "ButtonBindings.h"
#include "ConvTestFiles.h"
#include "MisnamedFiles.h"

#include "kelconv/ConvSettings.h"
#include "kelconv/ConvTexts.h"
#include "kelconv/ExportRuns.h"
#include "kelsynth/VcdSynth.h"
#include "support/ErrorCode.h"
#include "support/ProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace kel;

class KelTransitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.SetSetupForm(&setup);
        std::filesystem::create_directory(dir.path() / "out");
        std::filesystem::create_directory(dir.path() / "in");
    }

    std::string cfg() const { return (dir / "KelTransit.cfg").string(); }
    std::string out() const { return (dir.path() / "out").string() + "/"; }
    QStringList memoLines() const { return form.Memo1->toPlainText().split('\n'); }

    // Settings with the "out" folder as destination; the window started.
    void startWithDestination()
    {
        TConvSettings s;
        s.DestFolder = out();
        ASSERT_EQ(SaveConfig(cfg(), s), 0);
        form.Core.DecimalSeparator = '.';
        form.FormCreate(ProgramFolder(TProgramId::KelTransit, dir.path()));
        form.show();
    }

    // A folder of `letters` Cyrillic letters below the test folder, in
    // folders of at most 100 letters each (200 bytes a name), made.
    std::string nested(int letters) const
    {
        std::filesystem::path p = dir.path();
        for (int left = letters; left > 0; left -= 100) {
            std::string name;
            for (int i = 0; i < std::min(left, 100); ++i)
                name += "\xD0\x96";
            p /= name;
        }
        std::filesystem::create_directories(p);
        return p.string();
    }

    // Runs `act` once the next modal dialog is up.
    void whenDialogShows(std::function<void()> act)
    {
        QTimer::singleShot(0, [act] {
            QTest::qWait(10);
            act();
        });
    }

    test::TempFolder dir;
    TKennValMainForm form;
    TSetupForm setup{&form};
};

TEST_F(KelTransitTest, StartsWithDefaultsAndShowsItsMenus)
{
    form.FormCreate(ProgramFolder(TProgramId::KelTransit, dir.path()));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QString("Kel710/740: Data Converter          V3.6.10"));
    EXPECT_EQ(form.Core.Settings.SourceFolder, "");
    EXPECT_EQ(form.Core.Settings.DestFolder, dir.path().string() + "/");
    EXPECT_EQ(form.Core.Settings.NormIndex, 2);
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty()); // the program folder exists
    EXPECT_FALSE(std::filesystem::exists(cfg()));     // nothing written at start

    const auto menus = form.menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[1]->text(), "&Setup");
    QStringList items;
    for (QAction* a : form.File1->actions())
        items << (a->isSeparator() ? "-" : a->text() + (a->isEnabled() ? "" : " (off)"));
    EXPECT_EQ(items, (QStringList{"&Open...", "-", "Export Diadem...", "Export KelScope...", "-", "&Print... (off)",
                                  "P&rint Setup (off)", "-", "E&xit"}));
}

// No checkable button of the converter's windows reacts to a click alone
// (the accessibility interface toggles such a button without a click).
TEST_F(KelTransitTest, NoCheckableButtonReactsToAClickAlone)
{
    form.FormCreate(ProgramFolder(TProgramId::KelTransit, dir.path()));
    form.show();
    std::vector<QAbstractButton*> buttons;
    for (QWidget* window : {static_cast<QWidget*>(&form), static_cast<QWidget*>(&setup)})
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            buttons.push_back(b);
    EXPECT_FALSE(buttons.empty());
    EXPECT_EQ(test::clickOnlyButtons(buttons), std::vector<std::string>{});
}

// F10 opens "File" as on the desktop; the menus' own keys go on from there.
// "Setup" stands on the bar itself: the arrows only highlight it, and
// Return, Enter, Space or Down run it, as a click does. Keys go to the window
// as the desktop delivers them.
TEST_F(KelTransitTest, F10OpensTheFileMenu)
{
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        bool fileMenuOpen;
        bool openRun; // "Open..." asked for files
        bool setupHighlighted;
        int setupRuns;
    };
    const Case cases[] = {
        {"F10 opens File", {Qt::Key_F10}, true, false, false, 0},
        {"Escape closes it", {Qt::Key_F10, Qt::Key_Escape}, false, false, false, 0},
        {"Down and Return run the first item", {Qt::Key_F10, Qt::Key_Down, Qt::Key_Return}, false, true, false, 0},
        {"a second Escape leaves the bar", {Qt::Key_F10, Qt::Key_Escape, Qt::Key_Escape}, false, false, false, 0},
        {"Right highlights Setup", {Qt::Key_F10, Qt::Key_Right}, false, false, true, 0},
        {"Return runs Setup", {Qt::Key_F10, Qt::Key_Right, Qt::Key_Return}, false, false, false, 1},
        {"Enter runs Setup", {Qt::Key_F10, Qt::Key_Right, Qt::Key_Enter}, false, false, false, 1},
        {"Space runs Setup", {Qt::Key_F10, Qt::Key_Right, Qt::Key_Space}, false, false, false, 1},
        {"Down runs Setup", {Qt::Key_F10, Qt::Key_Right, Qt::Key_Down}, false, false, false, 1},
        {"Escape leaves Setup unrun", {Qt::Key_F10, Qt::Key_Right, Qt::Key_Escape}, false, false, false, 0},
        {"Right goes round to File", {Qt::Key_F10, Qt::Key_Right, Qt::Key_Right}, true, false, false, 0},
    };
    form.FormCreate(ProgramFolder(TProgramId::KelTransit, dir.path()));
    // The runs of "Setup" are counted; its dialog is tried elsewhere.
    form.SetSetupForm(nullptr);
    int setupRuns = 0;
    QObject::connect(form.Einstellungen1, &QAction::triggered, [&] { ++setupRuns; });
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QWidget* const focused = QApplication::focusWidget();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        setupRuns = 0;
        form.ChooseFiles = [&](const QString&, const QString&, const QString&) {
            ++asked;
            return QStringList();
        };
        for (const Qt::Key key : c.keys)
            QTest::keyClick(form.windowHandle(), key);
        const auto fileMenuOpen = [this] { return QApplication::activePopupWidget() == form.File1; };
        for (int i = 0; i < 50 && (fileMenuOpen() != c.fileMenuOpen || asked != (c.openRun ? 1 : 0)); ++i)
            QTest::qWait(20);
        QTest::qWait(20);
        EXPECT_EQ(fileMenuOpen(), c.fileMenuOpen);
        EXPECT_EQ(asked, c.openRun ? 1 : 0);
        EXPECT_EQ(QApplication::activePopupWidget() == nullptr && form.menuBar()->activeAction() == form.Einstellungen1,
                  c.setupHighlighted);
        EXPECT_EQ(setupRuns, c.setupRuns);
        if (c.setupRuns > 0)
            EXPECT_EQ(QApplication::focusWidget(), focused) << "the keyboard is back where it was";
        // Escape, as often as needed, leaves the menu bar and gives the
        // focus back to where it was.
        for (int i = 0; i < 3 && (QApplication::activePopupWidget() != nullptr || form.menuBar()->hasFocus()); ++i)
            QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), focused);
        EXPECT_EQ(form.menuBar()->activeAction(), nullptr);
    }
}

TEST_F(KelTransitTest, MissingDestinationIsReportedAtStart)
{
    TConvSettings s;
    s.DestFolder = (dir / "gone").string();
    s.NormIndex = 4;
    ASSERT_EQ(SaveConfig(cfg(), s), 0);
    form.FormCreate(ProgramFolder(TProgramId::KelTransit, dir.path()));
    EXPECT_EQ(form.Core.Settings.NormIndex, 4);
    EXPECT_EQ(memoLines(), (QStringList{" ", QString::fromStdString("!!!!  Destination path not exist: \"" +
                                                                     (dir / "gone").string() + "\"")}));
}

// KELTRANSIT_HOME on a folder that cannot be written (a read-only mount):
// its settings are read, and the log and a box say which folder takes
// nothing and why.
TEST_F(KelTransitTest, AChosenFolderThatCannotBeWrittenIsReadAndNamed)
{
    TConvSettings s;
    s.DestFolder = out();
    s.NormIndex = 3;
    ASSERT_EQ(SaveConfig(cfg(), s), 0);
    const std::filesystem::path bin = dir.path() / "bin";
    std::filesystem::create_directory(bin);
    ProgramFolderInputs inputs;
    inputs.program = TProgramId::KelTransit;
    inputs.executableFolder = bin;
    inputs.homeOverride = dir.path().string();
    inputs.writeCheck = [this](const std::filesystem::path& folder) { return folder == dir.path() ? EROFS : 0; };
    ProgramFolder folder(TProgramId::KelTransit, {});
    EXPECT_EQ(ProgramFolder::resolve(inputs, folder), errFileWrite);
    std::vector<QString> warned;
    form.Warn = [&](const QString& text) { warned.push_back(text); };
    form.FormCreate(folder);
    QCoreApplication::processEvents();

    EXPECT_EQ(form.Core.Settings.DestFolder, out());
    EXPECT_EQ(form.Core.Settings.NormIndex, 3);
    const std::string line = "!!!!  Program folder not writable (Read-only file system): \"" +
                             dir.path().string() + "/\" - settings and log are not stored";
    EXPECT_EQ(memoLines(), (QStringList{" ", QString::fromStdString(line)}));
    EXPECT_EQ(warned, (std::vector<QString>{QString::fromStdString(line)}));
    EXPECT_TRUE(std::filesystem::is_empty(bin));
}

// A norm index no regulation has falls back to the default with a log
// line, so the setup list shows a real entry.
TEST_F(KelTransitTest, UnknownNormIndexFallsBackToTheDefault)
{
    TConvSettings s;
    s.DestFolder = out();
    s.NormIndex = 7;
    ASSERT_EQ(SaveConfig(cfg(), s), 0);
    form.FormCreate(ProgramFolder(TProgramId::KelTransit, dir.path()));
    EXPECT_EQ(form.Core.Settings.NormIndex, 2);
    EXPECT_EQ(memoLines(), (QStringList{" ", "!!!!  Unknown A(8) norm index in settings: 7, using: EN 2002-44EG a_w"}));
    whenDialogShows([this] {
        EXPECT_EQ(setup.ComboBoxA8Norm->currentText(), "EN 2002-44EG a_w");
        setup.ButtonQuit->click();
    });
    form.Einstellungen1->trigger();
}

TEST_F(KelTransitTest, SetupDialog)
{
    form.FormCreate(ProgramFolder(TProgramId::KelTransit, dir.path()));
    EXPECT_EQ(setup.windowTitle(), "Setup");
    ASSERT_EQ(setup.ComboBoxA8Norm->count(), 5);
    EXPECT_EQ(setup.ComboBoxA8Norm->itemText(2), "EN 2002-44EG a_w");
    EXPECT_FALSE(setup.EditDest->isEnabled());

    // "Ok" without changes: nothing is written.
    whenDialogShows([this] { setup.ButtonOk->click(); });
    form.Einstellungen1->trigger();
    EXPECT_FALSE(std::filesystem::exists(cfg()));

    // Changes then "Quit": nothing is kept.
    whenDialogShows([this] {
        setup.ComboBoxA8Norm->setCurrentIndex(0);
        setup.ButtonQuit->click();
    });
    form.Einstellungen1->trigger();
    EXPECT_EQ(form.Core.Settings.NormIndex, 2);
    EXPECT_FALSE(std::filesystem::exists(cfg()));

    // A typed character does not change the regulation; an arrow does.
    whenDialogShows([this] {
        QTest::keyClick(setup.ComboBoxA8Norm, Qt::Key_D);
        EXPECT_EQ(setup.ComboBoxA8Norm->currentIndex(), 2);
        QTest::keyClick(setup.ComboBoxA8Norm, Qt::Key_Down);
        EXPECT_EQ(setup.ComboBoxA8Norm->currentIndex(), 3);
        setup.ButtonQuit->click();
    });
    form.Einstellungen1->trigger();
    EXPECT_EQ(form.Core.Settings.NormIndex, 2);

    // "Change" picks a folder, a new regulation, "Ok": both saved.
    const std::string outFolder = out();
    setup.ChooseFolder = [&](const QString& title, const QString& start) {
        EXPECT_EQ(title, "Select destination path");
        EXPECT_EQ(start.toStdString(), dir.path().string() + "/");
        return QString::fromStdString((dir.path() / "out").string());
    };
    whenDialogShows([this] {
        setup.ButtonChange->click();
        setup.ComboBoxA8Norm->setCurrentIndex(3);
        setup.ButtonOk->click();
    });
    form.Einstellungen1->trigger();
    EXPECT_EQ(form.Core.Settings.DestFolder, outFolder);
    EXPECT_EQ(form.Core.Settings.NormIndex, 3);
    TConvSettings saved;
    ASSERT_EQ(LoadConfig(cfg(), saved), 0);
    EXPECT_EQ(saved.DestFolder, outFolder);
    EXPECT_EQ(saved.NormIndex, 3);

    // A cancelled or missing folder changes nothing.
    std::string d = outFolder;
    setup.ChooseFolder = [](const QString&, const QString&) { return QString(); };
    EXPECT_EQ(setup.SelectDestination(d), -1);
    setup.ChooseFolder = [&](const QString&, const QString&) { return QString::fromStdString((dir / "none").string()); };
    EXPECT_EQ(setup.SelectDestination(d), -1);
    EXPECT_EQ(d, outFolder);
}

// Folders of nested Cyrillic names: 300 letters fit the settings file's 765
// stored bytes, 425 do not.
struct FolderLengthCase {
    const char* what;
    int letters;
    bool taken;
};
constexpr FolderLengthCase kFolderLengthCases[] = {
    {"300 Cyrillic letters fit", 300, true},
    {"425 Cyrillic letters do not", 425, false},
};

// A destination the settings file keeps whole (765 bytes of its stored
// form) is taken and comes back after a restart; a longer one is refused
// with its reason and the folder before stays, so the next start never
// meets a folder nobody chose.
TEST_F(KelTransitTest, SetupRefusesADestinationItsSettingsCannotKeep)
{
    startWithDestination();
    for (const FolderLengthCase& c : kFolderLengthCases) {
        SCOPED_TRACE(c.what);
        const std::string folder = nested(c.letters);
        const std::string before = form.Core.Settings.DestFolder;
        std::vector<QString> refused;
        setup.Refuse = [&](const QString& why) { refused.push_back(why); };
        setup.ChooseFolder = [&](const QString&, const QString&) { return QString::fromStdString(folder); };
        whenDialogShows([this] {
            setup.ButtonChange->click();
            setup.ButtonOk->click();
        });
        form.Einstellungen1->trigger();
        const std::string expected = c.taken ? folder + "/" : before;
        EXPECT_EQ(form.Core.Settings.DestFolder, expected);
        EXPECT_EQ(refused.size(), c.taken ? 0u : 1u);
        if (!refused.empty())
            EXPECT_TRUE(refused[0].startsWith("Destination path too long")) << refused[0].toStdString();
        TConvSettings saved;
        ASSERT_EQ(LoadConfig(cfg(), saved), 0);
        EXPECT_EQ(saved.DestFolder, expected);
    }
}

// The folder of the files chosen to open is remembered for the next open
// dialog when the settings file keeps it whole; a longer one is not
// remembered (the log says so) and the next dialog opens where it did.
TEST_F(KelTransitTest, OpenRemembersOnlyASourceFolderItsSettingsKeepWhole)
{
    startWithDestination();
    for (const FolderLengthCase& c : kFolderLengthCases) {
        SCOPED_TRACE(c.what);
        const std::string folder = nested(c.letters);
        test::writeBytes(folder + "/m.vcd", {1, 2, 3});
        const std::string before = form.Core.Settings.SourceFolder;
        form.ChooseFiles = [&](const QString&, const QString&, const QString&) {
            return QStringList{QString::fromStdString(folder + "/m.vcd")};
        };
        form.Oeffnen1->trigger();
        const std::string expected = c.taken ? folder : before;
        EXPECT_EQ(form.Core.Settings.SourceFolder, expected);
        TConvSettings saved;
        ASSERT_EQ(LoadConfig(cfg(), saved), 0);
        EXPECT_EQ(saved.SourceFolder, expected);
        const bool said = memoLines().contains(QString::fromStdString(
            "Source path too long to be stored (at most 765 bytes), not remembered: \"" + folder + "\""));
        EXPECT_EQ(said, !c.taken);
        QString startedIn;
        form.ChooseFiles = [&](const QString&, const QString&, const QString& start) {
            startedIn = start;
            return QStringList();
        };
        form.Oeffnen1->trigger();
        EXPECT_EQ(startedIn.toStdString(), expected);
    }
}

// The regulation list with the keyboard alone: typed characters are
// discarded (in the field and in its open list), the arrows choose, Tab and
// Shift+Tab move on, Escape leaves as "Quit" does, Return as "Ok".
TEST_F(KelTransitTest, SetupDialogWithTheKeyboardAlone)
{
    form.FormCreate(ProgramFolder(TProgramId::KelTransit, dir.path()));
    QComboBox* list = setup.ComboBoxA8Norm;
    const auto focusOnList = [this, list] {
        setup.activateWindow();
        QTest::qWaitForWindowActive(&setup);
        list->setFocus();
        QTest::qWait(10);
        EXPECT_EQ(QApplication::focusWidget(), list);
    };
    struct Row {
        const char* name;
        std::function<void()> keys;
        uint8_t start;   // the regulation shown
        int result;      // of Execute
        uint8_t norm;    // the regulation afterwards
    };
    const Row rows[] = {
        {"Tab and Shift+Tab move on, Escape quits",
         [&] {
             focusOnList();
             QTest::keyClick(list, Qt::Key_Tab);
             EXPECT_EQ(QApplication::focusWidget(), setup.ButtonOk);
             list->setFocus();
             QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
             EXPECT_EQ(QApplication::focusWidget(), setup.ButtonChange);
             list->setFocus();
             QTest::keyClick(list, Qt::Key_Down);
             QTest::keyClick(list, Qt::Key_Escape);
         },
         2, 0, 2},
        {"letters and digits are discarded, the arrows choose, Return takes it",
         [&] {
             focusOnList();
             QTest::keyClicks(list, "EN 1 aw");
             EXPECT_EQ(list->currentIndex(), 2);
             QTest::keyClick(list, Qt::Key_Down);
             QTest::keyClick(list, Qt::Key_Down);
             QTest::keyClick(list, Qt::Key_Up);
             EXPECT_EQ(list->currentIndex(), 3);
             QTest::keyClick(list, Qt::Key_Return);
         },
         2, 1, 3},
        {"in the open list too",
         [&] {
             focusOnList();
             QTest::keyClick(list, Qt::Key_Space); // a blank too is typing
             EXPECT_FALSE(list->view()->isVisible());
             QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
             QTest::qWait(10);
             EXPECT_TRUE(list->view()->isVisible());
             QTest::keyClicks(list->view(), "Di");
             EXPECT_EQ(list->view()->currentIndex().row(), 3);
             QTest::keyClick(list->view(), Qt::Key_Down);
             QTest::keyClick(list->view(), Qt::Key_Return);
             EXPECT_EQ(list->currentIndex(), 4);
             QTest::keyClick(list, Qt::Key_Return);
         },
         3, 1, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string dest = out();
        uint8_t norm = row.start;
        whenDialogShows(row.keys);
        QTimer guard; // a trapped keyboard would leave the dialog open
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &setup, [this] { setup.done(QDialog::Rejected); });
        guard.start(5000);
        const int r = setup.Execute(dest, norm);
        EXPECT_TRUE(guard.isActive()) << "the keys did not close the dialog";
        EXPECT_EQ(r, row.result);
        EXPECT_EQ(norm, row.norm);
    }
}

// A destination whose name Windows-1252 cannot hold is chosen in the setup
// dialog and is the destination again after a restart: no missing-folder
// line, and the dialog shows it as chosen.
TEST_F(KelTransitTest, ADestinationOutsideWindows1252SurvivesARestart)
{
    const std::filesystem::path chosen = dir.path() / "out_\xC5\x82\xC3\xB3" "d\xC5\xBA";
    std::filesystem::create_directory(chosen);
    form.FormCreate(ProgramFolder(TProgramId::KelTransit, dir.path()));
    setup.ChooseFolder = [&](const QString&, const QString&) { return QString::fromStdString(chosen.string()); };
    whenDialogShows([this] {
        setup.ButtonChange->click();
        setup.ButtonOk->click();
    });
    form.Einstellungen1->trigger();
    ASSERT_EQ(form.Core.Settings.DestFolder, chosen.string() + "/");

    TKennValMainForm restarted;
    TSetupForm restartedSetup{&restarted};
    restarted.SetSetupForm(&restartedSetup);
    restarted.FormCreate(ProgramFolder(TProgramId::KelTransit, dir.path()));
    EXPECT_EQ(restarted.Core.Settings.DestFolder, chosen.string() + "/");
    EXPECT_TRUE(restarted.Memo1->toPlainText().isEmpty()) << restarted.Memo1->toPlainText().toStdString();
    whenDialogShows([&restartedSetup, &chosen] {
        EXPECT_EQ(restartedSetup.EditDest->text().toStdString(), chosen.string() + "/");
        restartedSetup.ButtonQuit->click();
    });
    restarted.Einstellungen1->trigger();
}

TEST_F(KelTransitTest, ConvertsAFolderFromTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(startWithDestination());

    QStringList files;
    const char* starts[] = {"start=2024-03-05T08:30:00", "start=2024-03-05T09:30:00", "start=2024-03-05T10:30:00"};
    for (int i = 0; i < 3; ++i) {
        synth::VcdDescription d = synth::DefaultVcdDescription();
        ASSERT_EQ(synth::ApplyVcdItem(d, starts[i]), "");
        const std::string path = (dir.path() / "in" / ("m" + std::to_string(i) + ".vcd")).string();
        test::writeBytes(path, synth::SynthesizeVcd(d));
        files << QString::fromStdString(path);
    }
    QString seenTitle, seenFilter;
    form.ChooseFiles = [&](const QString& title, const QString& filter, const QString&) {
        seenTitle = title;
        seenFilter = filter;
        return files;
    };
    form.File1->actions()[0]->trigger();

    EXPECT_EQ(seenTitle, "Select Files");
    EXPECT_TRUE(seenFilter.contains("*.vcd"));
    for (const char* name : {"240305_083000.txt", "240305_093000.txt", "240305_103000.txt"}) {
        SCOPED_TRACE(name);
        const std::string text = test::readWholeFile(out() + name);
        EXPECT_NE(text.find("XYZ-1\t0.560\t24:00\t 6:22\tY\r\n"), std::string::npos);
    }
    const QStringList lines = memoLines();
    EXPECT_TRUE(lines.contains(files[0] + "      ->  " + QString::fromStdString(out()) + "240305_083000.txt"));
    EXPECT_TRUE(lines.contains("05.03.24 08:30.00")); // summaries are echoed from the menu
    // The new source folder is remembered.
    TConvSettings saved;
    ASSERT_EQ(LoadConfig(cfg(), saved), 0);
    EXPECT_EQ(saved.SourceFolder, (dir.path() / "in").string());

    // Cancelling a dialog does nothing.
    const int before = form.Memo1->blockCount();
    form.ChooseFiles = [](const QString&, const QString&, const QString&) { return QStringList(); };
    form.Oeffnen1->trigger();
    form.ExportDiadem->trigger();
    form.ExportKelScope->trigger();
    EXPECT_EQ(form.Memo1->blockCount(), before);
}

TEST_F(KelTransitTest, ExportsFromTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(startWithDestination());

    synth::Description raw = synth::DefaultDescription();
    raw.samples = 50;
    const std::string vmd = (dir.path() / "in" / "m.vmd").string();
    test::writeBytes(vmd, synth::Synthesize(raw));
    synth::Description level = synth::DefaultDescription();
    level.longTime = true;
    level.samples = 3;
    level.periodLength = 60;
    const std::string vlt = (dir.path() / "in" / "l.vlt").string();
    test::writeBytes(vlt, synth::Synthesize(level));
    synth::VcdDescription values = synth::DefaultVcdDescription();
    test::writeBytes(dir.path() / "in" / "l.vcd", synth::SynthesizeVcd(values));

    QString seenFilter;
    auto choose = [&](const std::string& file) {
        form.ChooseFiles = [&seenFilter, file](const QString&, const QString& filter, const QString&) {
            seenFilter = filter;
            return QStringList{QString::fromStdString(file)};
        };
    };
    // kelsynth's default start is 2024-03-05 08:30:00.
    choose(vmd);
    form.ExportDiadem->trigger();
    EXPECT_TRUE(seenFilter.contains("*.vmd"));
    EXPECT_TRUE(std::filesystem::exists(out() + "240305_083000.dat"));
    EXPECT_TRUE(std::filesystem::exists(out() + "240305_083000.i16"));
    EXPECT_TRUE(memoLines().contains(QString::fromStdString(vmd + "      ->  " + out() + "240305_083000.dat/.i16")));

    choose(vlt);
    form.ExportKelScope->trigger();
    EXPECT_TRUE(seenFilter.contains("*.vlt"));
    EXPECT_TRUE(std::filesystem::exists(out() + "240305_083000/Kel740.xml"));
    EXPECT_TRUE(memoLines().contains(QString::fromStdString(vlt + "      ->  " + out() + "240305_083000")));
    // Exported again: what the user put into the folder stays.
    test::writeWholeFile(out() + "240305_083000/notes.txt", "mine");
    form.ExportKelScope->trigger();
    EXPECT_EQ(test::readWholeFile(out() + "240305_083000/notes.txt"), "mine");
    EXPECT_TRUE(std::filesystem::exists(out() + "240305_083000/Kel740.xml"));

    form.Oeffnen1->trigger();
    EXPECT_TRUE(std::filesystem::exists(out() + "240305_083000_.txt"));
    EXPECT_TRUE(memoLines().contains(QString::fromStdString(vlt + "      ->  " + out() + "240305_083000_.txt")));
}

// Two meters started together, exported from the menu one after the other:
// the second recording gets a folder of its own, the first stays whole.
TEST_F(KelTransitTest, TwoMetersOfOneSecondFromTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(startWithDestination());
    std::vector<std::string> vlts;
    for (const char* id : {"SN1", "SN2"}) {
        synth::Description level = synth::DefaultDescription();
        level.longTime = true;
        level.samples = 3;
        level.periodLength = 60;
        level.idText = id;
        vlts.push_back((dir.path() / "in" / (std::string(id) + ".vlt")).string());
        test::writeBytes(vlts.back(), synth::Synthesize(level));
        test::writeBytes(dir.path() / "in" / (std::string(id) + ".vcd"), synth::SynthesizeVcd(synth::DefaultVcdDescription()));
    }
    auto filesOf = [](const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const std::string& vlt : vlts) {
        form.ChooseFiles = [vlt](const QString&, const QString&, const QString&) {
            return QStringList{QString::fromStdString(vlt)};
        };
        form.ExportKelScope->trigger();
    }
    const std::string first = out() + "240305_083000", second = out() + "240305_083000_2";
    const auto sn1 = filesOf(first), sn2 = filesOf(second);
    ASSERT_EQ(sn1.size(), sn2.size());
    for (std::size_t i = 0; i < sn1.size(); ++i) {
        EXPECT_TRUE(sn1[i] == "Kel740.xml" || sn1[i].starts_with("SN1-")) << sn1[i];
        EXPECT_TRUE(sn2[i] == "Kel740.xml" || sn2[i].starts_with("SN2-")) << sn2[i];
    }
    EXPECT_NE(test::readWholeFile(first + "/Kel740.xml").find("Id=\"SN1\""), std::string::npos);
    EXPECT_NE(test::readWholeFile(second + "/Kel740.xml").find("Id=\"SN2\""), std::string::npos);
    EXPECT_TRUE(memoLines().contains(QString::fromStdString(OtherRecordingText + second)));
    EXPECT_TRUE(memoLines().contains(QString::fromStdString(vlts[1] + "      ->  " + second)));
}

// A meter file renamed to another kind's extension, and bytes of no meter
// file, chosen from each menu that reads that extension: the file is
// refused in the log with its reader's error text and nothing is written.
// A KelScope export reads the .vcd beside the .vlt too; a refused .vcd is
// named in the line.
TEST_F(KelTransitTest, AFileThatIsNotWhatItsNameSaysIsRefusedFromEveryMenu)
{
    ASSERT_NO_FATAL_FAILURE(startWithDestination());
    const std::vector<uint8_t> goodLevel = [] {
        synth::Description level = synth::DefaultDescription();
        level.longTime = true;
        level.samples = 3;
        level.periodLength = 60;
        return synth::Synthesize(level);
    }();
    const std::vector<uint8_t> goodValues = synth::SynthesizeVcd(synth::DefaultVcdDescription());
    enum Beside { Nothing, ItsValues, ItsLevels };
    const struct {
        const char* menu;
        test::MeterKind kind;   // what the chosen extension says
        Beside beside;          // the genuine file beside it
        std::string separator;  // between the file and the error text
    } roads[] = {
        {"Open .vcd", test::MeterKind::Values, Nothing, "  **** "},
        {"Open .vlt", test::MeterKind::Level, Nothing, "     ***** Error: "},
        {"Export Diadem", test::MeterKind::Raw, Nothing, "     ***** "},
        {"Export KelScope", test::MeterKind::Level, ItsValues, "     ***** "},
        {"Export KelScope, its .vcd", test::MeterKind::Values, ItsLevels, "     ***** "},
    };
    QAction* const actions[] = {form.Oeffnen1, form.Oeffnen1, form.ExportDiadem, form.ExportKelScope,
                                form.ExportKelScope};
    const std::string errors[] = {ErrorText(errFileRead), ErrorText(errFileStructure), ErrorText(errFileDamaged),
                                  ErrorText(errFileVersion)};
    int index = 0;
    for (const test::MeterContent& content : test::MeterContents()) {
        for (std::size_t r = 0; r < std::size(roads); ++r) {
            const auto& road = roads[r];
            if (content.kind == road.kind)
                continue;
            SCOPED_TRACE(content.name + " from " + road.menu);
            const std::filesystem::path stem = dir.path() / "in" / ("f" + std::to_string(index++));
            const std::string misnamed = stem.string() + test::ExtensionOf(road.kind);
            test::writeBytes(misnamed, content.bytes);
            std::string chosen = misnamed, line = misnamed;
            if (road.beside == ItsValues)
                test::writeBytes(stem.string() + ".vcd", goodValues);
            if (road.beside == ItsLevels) {
                chosen = stem.string() + ".vlt";
                test::writeBytes(chosen, goodLevel);
                line = chosen + "      ->  " + misnamed;
            }
            form.ChooseFiles = [chosen](const QString&, const QString&, const QString&) {
                return QStringList{QString::fromStdString(chosen)};
            };
            const int before = form.Memo1->blockCount();
            actions[r]->trigger();
            const QStringList added = memoLines().mid(before - 1);
            const auto refused = std::find_if(std::begin(errors), std::end(errors), [&](const std::string& e) {
                return added.contains(QString::fromStdString(line + road.separator + e));
            });
            EXPECT_NE(refused, std::end(errors)) << added.join('\n').toStdString();
            EXPECT_TRUE(std::filesystem::is_empty(out())) << out();
            std::filesystem::remove_all(out()); // each row judged alone
            std::filesystem::create_directory(out());
        }
    }
}

TEST_F(KelTransitTest, ExitClosesTheWindow)
{
    form.FormCreate(ProgramFolder(TProgramId::KelTransit, dir.path()));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Beenden1->trigger();
    EXPECT_FALSE(form.isVisible());
}

} // namespace
