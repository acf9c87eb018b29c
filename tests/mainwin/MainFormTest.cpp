#include "MainWinFixture.h"

#include "support/AtomicFile.h"
#include "support/ErrorCode.h"

#include "tddata/LanguModul.h"
#include "tddata/RWBuf.h"
#include "tddata/TdIniFile.h"
#include "tdeval/WeightDefs.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdwidgets/ProgressForm.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using mainwin_test::BoxRecorder;
using mainwin_test::TempProgramFolder;
namespace fs = std::filesystem;

// Text numbers of every captioned menu item of the main window, from the
// documented menu table (the A(8) menu and the language names excluded).
const std::set<int> kMenuTextNumbers = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                        15, 16, 17, 18, 19, 20, 21, 22, 30, 31, 32, 33, 34, 35,
                                        36, 40, 50, 60, 61, 62, 63, 64, 65, 66, 67, 70, 71, 72};

// Items that keep a fixed caption whatever the language.
const QSet<QString> kFixedCaptions = {"Abfrage ...",
                                      "Reorganisation ...",
                                      "Diagrammvorgaben laden",
                                      "Diagrammvorgaben speichern",
                                      "Diagrammvorgaben speichern unter ...",
                                      "A(8)-Norm",
                                      "DE-VibArbSchV",
                                      "AT-VOLV",
                                      "EN 2002-44EG a_w",
                                      "EN 2002-44EG VDV",
                                      "SE-AFS 2005:15"};

void collectActions(const QList<QAction*>& actions, std::vector<QAction*>& out)
{
    for (QAction* a : actions) {
        if (a->isSeparator())
            continue;
        out.push_back(a);
        if (a->menu() != nullptr)
            collectActions(a->menu()->actions(), out);
    }
}

class MainWin : public TempProgramFolder {
protected:
    void start(const kel::TStartUpOptions& options = {})
    {
        texts.LoadBuiltin();
        startUp = std::make_unique<kel::TTremodaStartUp>(kel::ProgramFolder(kel::TProgramId::KelTremoda, dir),
                                                         texts, options);
        form = kel::MainForm;
        form->MessageBoxAsk = boxes.ask();
        form->Beep = [this] { ++beeps; };
    }
    void TearDown() override
    {
        startUp.reset();
        TempProgramFolder::TearDown();
    }

    std::vector<QAction*> allMenuItems() const
    {
        std::vector<QAction*> items;
        collectActions(form->menuBar()->actions(), items);
        return items;
    }

    kel::TLangTable texts;
    std::unique_ptr<kel::TTremodaStartUp> startUp;
    kel::TMainForm* form = nullptr;
    BoxRecorder boxes;
    int beeps = 0;
};

TEST_F(MainWin, StartUpCreatesTheObjectsInOrderIntoTheirGlobals)
{
    start({.DiagnosticMode = true});
    const auto full = kel::TTremodaStartUp::FullOrder();
    ASSERT_EQ(full.size(), 38u);
    const std::vector<std::string>& created = startUp->CreationOrder();
    ASSERT_GE(created.size(), 3u);
    EXPECT_EQ(created[0], "TTdIniFile");
    EXPECT_EQ(created[1], "TLanguModul");
    EXPECT_EQ(created[2], "TMainForm");
    // Whatever exists so far comes in the documented order.
    size_t pos = 0;
    for (const std::string& name : created) {
        while (pos < full.size() && name != full[pos])
            ++pos;
        EXPECT_LT(pos, full.size()) << name << " out of order";
    }
    EXPECT_NE(kel::TdIniFile, nullptr);
    EXPECT_NE(kel::LanguModul, nullptr);
    EXPECT_NE(kel::Utility, nullptr);
    EXPECT_NE(kel::SelDataFileForm, nullptr);
    EXPECT_NE(kel::DialogModul, nullptr);
    ASSERT_NE(kel::ConfWeightForm, nullptr);
    EXPECT_GE(kel::ConfWeightForm->Count, kel::TConfWeightForm::BuiltinCount);
    EXPECT_NE(kel::StartForm, nullptr);
    EXPECT_NE(kel::TestForm, nullptr);
    EXPECT_FALSE(kel::StartForm->isVisible());
    EXPECT_EQ(kel::TestForm->windowTitle(), QString::fromUtf8("Nur für Erprobung"));

    // The progress window, created after the main window, takes its
    // diagnostic mode from it and then shows its step counter.
    ASSERT_NE(kel::ProgressForm, nullptr);
    kel::ProgressForm->StartProgress(1, 1);
    kel::ProgressForm->StepCalc();
    EXPECT_FALSE(kel::ProgressForm->state().InfoLine2.empty());
    kel::ProgressForm->HideProgress();

    startUp.reset();
    EXPECT_EQ(kel::MainForm, nullptr);
    EXPECT_EQ(kel::TdIniFile, nullptr);
    EXPECT_EQ(kel::ProgressForm, nullptr);
}

// What killed runs left in the program folder goes at start-up: the
// temporaries of writers that died; a living writer's temporary (another
// program at work in the same folder) and other files stay.
TEST_F(MainWin, StartUpRemovesWhatKilledRunsLeftInTheProgramFolder)
{
    kel::TAtomicFileWriter living;
    ASSERT_EQ(living.Open(dir / "KelTremoda.log"), kel::errOk);
    const std::vector<std::string> dead = {".User.uwd.4711.0.tmp", ".KelTremoda.ini.4711.1.tmp",
                                           ".projekt.docx.4711.2.tmp", ".User.uwd.pair.4711.3.tmp"};
    for (const std::string& name : dead)
        writeFile(name, "left by a killed run");
    writeFile("notes.tmp", "the user's");
    start();
    for (const std::string& name : dead)
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::exists(living.TemporaryPath()));
    EXPECT_TRUE(fs::exists(dir / "notes.tmp"));
    EXPECT_EQ(living.Commit(), kel::errOk);
}

TEST_F(MainWin, FirstStartWritesBackTheDefaultsItRead)
{
    start();
    const std::string ini = readIni();
    EXPECT_NE(ini.find("Language=en"), std::string::npos) << ini;
    EXPECT_NE(ini.find("LogFile=0"), std::string::npos) << ini;
    EXPECT_NE(ini.find("A8Norm=2"), std::string::npos) << ini;
    EXPECT_FALSE(form->LogEnabled);
    EXPECT_EQ(form->ProgramFolder, folderText);
}

TEST_F(MainWin, CaptionPanelsAndMenuCaptionsComeFromTheTextTable)
{
    // A language whose texts are "T<number>", so every caption shows where it
    // came from.
    std::map<int, std::string> marked;
    for (int n = 1; n <= 72; ++n)
        marked[n] = "T" + std::to_string(n);
    marked[100] = "T100";
    writeLanguageFile("en", marked);
    writeIni("[Global]\r\nLanguage=en\r\nLogFile=1\r\n");
    start();

    EXPECT_EQ(form->windowTitle(), "KelTremoda   V1.4.7.7    ");
    EXPECT_TRUE(form->LogEnabled);
    EXPECT_EQ(form->LanguageIndex, 3);

    std::set<int> seen;
    for (QAction* item : allMenuItems()) {
        const QString caption = item->text();
        if (caption.startsWith('T')) {
            bool ok = false;
            const int number = caption.mid(1).toInt(&ok);
            ASSERT_TRUE(ok) << caption.toStdString();
            EXPECT_TRUE(seen.insert(number).second) << "twice: " << number;
        } else if (caption.isEmpty()) {
            ADD_FAILURE() << "item without caption: " << item->objectName().toStdString();
        } else if (!kFixedCaptions.contains(caption) &&
                   !std::any_of(form->LanguageItems.begin(), form->LanguageItems.end(),
                                [item](QAction* l) { return l == item; })) {
            ADD_FAILURE() << "caption not from the table: " << caption.toStdString();
        }
    }
    EXPECT_EQ(seen, kMenuTextNumbers);
    // Every captioned item is registered with its number.
    for (const auto& t : form->MenuTexts())
        EXPECT_EQ(t.Action->text().toStdString(), "T" + std::to_string(t.Number));

    const int widths[3] = {400, 350, 50};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(form->StatusPanels[i]->sizeHint().width(), widths[i]);
        EXPECT_EQ(form->StatusPanels[i]->alignment(), Qt::AlignCenter);
    }
    form->ShowProjectPanel(true, false, "");
    EXPECT_EQ(form->StatusPanels[0]->text(), "    T100");
}

TEST_F(MainWin, EvaluationMenusAndUnbuiltCommandsStartDisabled)
{
    start();
    EXPECT_FALSE(form->Auswerten1->menuAction()->isEnabled());
    EXPECT_FALSE(form->Cursorgrafik1->isEnabled());

    // Even a block that every enable rule accepts leaves commands disabled
    // whose windows are not there.
    form->MenuFacts = [] {
        return kel::TMenuFacts{.FileCount = 2, .ExposureMinutesPresent = true, .FilesSummed = 2,
                               .DiagramKind = 0, .CharValuesValid = true};
    };
    for (QMenu* menu : {form->Datei1, form->Datenblock1, form->Export1, form->Info1})
        emit menu->aboutToShow();
    for (const char* name :
         {"AcShowStatistik"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(form->Item(name), nullptr);
        EXPECT_FALSE(form->ItemBuilt(name));
        EXPECT_FALSE(form->Item(name)->isEnabled());
    }
    EXPECT_TRUE(form->Item("FileExit")->isEnabled());
    // Their windows exist: the result table waits for an evaluation, the
    // data block information follows its rule.
    EXPECT_TRUE(form->ItemBuilt("AcShowListKennVal"));
    EXPECT_FALSE(form->Item("AcShowListKennVal")->isEnabled());
    EXPECT_TRUE(form->ItemBuilt("InfoAktMeasData"));
    EXPECT_TRUE(form->Item("InfoAktMeasData")->isEnabled());
    EXPECT_FALSE(form->Item("DatenblockspeichernItem")->isVisible());
    EXPECT_FALSE(form->Item("DatenblockspeichernunterItem")->isVisible());
    EXPECT_FALSE(form->Messarchiv1->menuAction()->isVisible());
}

TEST_F(MainWin, BoundItemsRunTheirCommandAndFollowTheirRule)
{
    start();
    kel::TMenuFacts facts;
    form->MenuFacts = [&] { return facts; };
    int edits = 0, settings = 0;
    // Only the test's commands: the program's own would open their windows.
    for (const char* name : {"DatenblockbearbeitenItem", "AcEinstellBewert"})
        QObject::disconnect(form->Item(name), &QAction::triggered, nullptr, nullptr);
    ASSERT_TRUE(form->BindItem("DatenblockbearbeitenItem", [&] { ++edits; }));
    ASSERT_TRUE(form->BindItem("AcEinstellBewert", [&] { ++settings; }));
    EXPECT_FALSE(form->BindItem("NoSuchItem", [] {}));

    QAction* edit = form->Item("DatenblockbearbeitenItem");
    emit form->Datenblock1->aboutToShow();
    EXPECT_FALSE(edit->isEnabled()); // no block loaded
    facts = {.FileCount = 2, .ExposureMinutesPresent = true, .FilesSummed = 1};
    emit form->Datenblock1->aboutToShow();
    EXPECT_TRUE(edit->isEnabled());
    edit->trigger();
    EXPECT_EQ(edits, 1);

    form->Item("AcEinstellBewert")->trigger();
    EXPECT_EQ(settings, 1);
    // Items still without a command in the same menu stay off.
    EXPECT_FALSE(form->Item("DatenblockspeichernItem")->isEnabled());
}

TEST(MenuRules, EnableRulesOfTheDataBlockItems)
{
    // From the menu table: editing a block needs loaded files from a block
    // description; mask editor, printing and block information need summed
    // files; the data export a time chart (kind 0 or 1) as well; printing a
    // shown diagram, the mask editor the block's curves held.
    struct Case {
        const char* name;
        kel::TMenuFacts facts;
        bool editBlock, summed, exportData, exportValues, print, editMasks;
    };
    const Case cases[] = {
        {"nothing loaded", {}, false, false, false, false, false, false},
        {"single file shown as rms", {1, false, 1, 1, true, {}, true}, false, true, true, true, true, true},
        {"block shown as spectrum", {3, true, 2, 2, false, {}, true}, true, true, false, false, true, true},
        {"block with no active file", {3, true, 0, 0, false, {}, true}, true, false, false, false, false, false},
        // The user closed the diagram's window: its curves are still held.
        {"evaluated block, window closed", {1, false, 1, -1, true, {}, true}, false, true, false, true, false, true},
        // A failed run withdrew the curves of the block evaluated before.
        {"evaluated block, diagram reset", {1, false, 1, -1, false}, false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kel::TMenuRules::EditBlock(c.facts), c.editBlock);
        EXPECT_EQ(kel::TMenuRules::HasSummedFiles(c.facts), c.summed);
        EXPECT_EQ(kel::TMenuRules::ExportData(c.facts), c.exportData);
        EXPECT_EQ(kel::TMenuRules::ExportCharValues(c.facts), c.exportValues);
        EXPECT_EQ(kel::TMenuRules::Print(c.facts), c.print);
        EXPECT_EQ(kel::TMenuRules::EditMasks(c.facts), c.editMasks);
    }
}

TEST_F(MainWin, A8RegulationChecksTheItemOfTheSetting)
{
    struct Case {
        const char* ini;
        int checked;
    };
    // The setting outside 0..4 reads as regulation 2.
    const Case cases[] = {{"", 2}, {"A8Norm=7", 2}, {"A8Norm=-1", 2}, {"A8Norm=0", 0}, {"A8Norm=4", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        writeIni(std::string("[Enviroment]\r\n") + c.ini + "\r\n");
        start();
        EXPECT_EQ(form->A8Norm1->title(), "A(8)-Norm");
        ASSERT_EQ(form->A8NormItems.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(form->A8NormItems[i]->isChecked(), i == c.checked) << i;
            EXPECT_TRUE(form->A8NormItems[i]->isEnabled());
        }
        EXPECT_EQ(form->A8NormIndex(), c.checked);
        startUp.reset();
    }
}

TEST_F(MainWin, ChoosingAnotherRegulationStoresItAndRecomputes)
{
    writeIni("[Enviroment]\r\nA8Norm=7\r\n");
    start();
    EXPECT_EQ(form->A8NormItems[2]->text(), "EN 2002-44EG a_w");
    int recomputed = 0;
    form->RecalcExposure = [&] { ++recomputed; };

    form->A8NormItems[2]->trigger(); // the checked one again: nothing
    EXPECT_EQ(recomputed, 0);

    form->A8NormItems[4]->trigger();
    EXPECT_EQ(form->A8NormIndex(), 4);
    EXPECT_TRUE(form->A8NormItems[4]->isChecked());
    EXPECT_FALSE(form->A8NormItems[2]->isChecked());
    EXPECT_EQ(recomputed, 1);
    EXPECT_EQ(kel::TdIniFile->GetA8Norm(), 4);

    form->A8NormItems[4]->trigger();
    EXPECT_EQ(recomputed, 1);
}

TEST_F(MainWin, LanguageMenuOffersOnlyLanguagesWithAFile)
{
    struct Case {
        const char* setting;
        int chosen; // LanguageIndex
    };
    // Built-in list: 2 "de" (built in), 3 "en", 4 "fr", 6 "it".
    const Case cases[] = {{"en", 3}, {"fr", 4}, {"it", 2}, {"DE", 2}, {"de", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        writeLanguageFile("en", {{1, "File"}});
        writeLanguageFile("fr", {{1, "Fichier"}});
        writeIni(std::string("[Global]\r\nLanguage=") + c.setting + "\r\n");
        start();
        ASSERT_EQ(form->LanguageItems.size(), 12u);
        for (int i = 1; i <= 12; ++i) {
            QAction* item = form->LanguageItems[i - 1];
            const bool offered = i == 2 || i == 3 || i == 4;
            EXPECT_EQ(item->isVisible(), offered) << i;
            EXPECT_EQ(item->isEnabled(), offered) << i;
            EXPECT_EQ(item->isChecked(), i == c.chosen) << i;
            EXPECT_EQ(item->text().toStdString(), texts.text(2000 + i));
        }
        EXPECT_EQ(form->LanguageIndex, c.chosen);
        startUp.reset();
    }
}

TEST_F(MainWin, ChoosingALanguageStoresItAndAsksForARestart)
{
    writeLanguageFile("en", {{1, "File"}});
    writeLanguageFile("fr", {{1, "Fichier"}});
    writeIni("[Global]\r\nLanguage=en\r\n");
    start();
    EXPECT_EQ(form->Datei1->title(), "File");

    // The current language again: texts reloaded, no message.
    texts.setText(1, "changed");
    form->LanguageItems[2]->trigger();
    EXPECT_EQ(texts.text(1), "File");
    EXPECT_TRUE(boxes.boxes.empty());

    form->LanguageItems[3]->trigger();
    EXPECT_EQ(texts.text(1), "Fichier");
    EXPECT_EQ(form->LanguageIndex, 4);
    EXPECT_TRUE(form->LanguageItems[3]->isChecked());
    EXPECT_NE(readIni().find("Language=fr"), std::string::npos);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(boxes.boxes[0].text,
              QString::fromUtf8("Programm bitte beenden, die gewünschte Sprache wird bei Neustart eingestellt."));
    // Captions already shown keep their language until the next start.
    EXPECT_EQ(form->Datei1->title(), "File");

    // The built-in language has no file: choosing it brings its texts back,
    // so its box is German; the languages keep the list's names.
    boxes.boxes.clear();
    form->LanguageItems[1]->trigger();
    EXPECT_EQ(texts.text(1), "Datei");
    EXPECT_EQ(form->LanguageIndex, 2);
    EXPECT_NE(readIni().find("Language=de"), std::string::npos);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              QString::fromUtf8("Programm bitte beenden, die gewünschte Sprache wird bei Neustart eingestellt."));
    EXPECT_EQ(texts.text(2004), "Français");
}

TEST_F(MainWin, HelpNeedsItsFileInTheProgramFolder)
{
    struct Case {
        const char* name;
        bool mainHelp;              // "Tremoda_Help.html" present
        std::vector<std::string> languageHelp; // codes with a help file
        const char* language;
        bool enabled;
        const char* helpFile; // relative to the program folder
    };
    const Case cases[] = {
        {"no main help file", false, {"de", "en"}, "en", false, "help/en/help_en.html"},
        {"help of the language", true, {"de", "en"}, "en", true, "help/en/help_en.html"},
        {"falls back to German", true, {"de"}, "en", true, "help/de/help_de.html"},
        {"German even when missing", true, {}, "en", true, "help/de/help_de.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        writeLanguageFile("en", {{1, "File"}});
        if (c.mainHelp)
            writeFile("Tremoda_Help.html", "<html></html>");
        for (const std::string& code : c.languageHelp)
            writeFile("help/" + code + "/help_" + code + ".html", "<html></html>");
        writeIni(std::string("[Global]\r\nLanguage=") + c.language + "\r\n");
        start();
        EXPECT_EQ(form->Item("Hilfe1")->isEnabled(), c.enabled);
        EXPECT_EQ(form->HelpFile, folderText + c.helpFile);
        startUp.reset();
    }
}

// The language files and help pages laid beside the program by the build,
// copied into the test's program folder as an installation would hold them.
TEST_F(MainWin, ShippedFilesOfferEnglishAndHelpInBothLanguages)
{
    const fs::path shipped = KEL_SHIPPED_FOLDER;
    for (const char* entry : {"Language", "help", "Tremoda_Help.html"})
        fs::copy(shipped / entry, dir / entry, fs::copy_options::recursive);

    struct Case {
        const char* ini; // settings file content, empty for a first start
        int language;
        const char* fileMenu;
        const char* helpFile;
    };
    // A first start takes the list's third language, English.
    const Case cases[] = {
        {"", 3, "File", "help/en/help_en.html"},
        {"[Global]\r\nLanguage=de\r\n", 2, "Datei", "help/de/help_de.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        fs::remove(dir / "KelTremoda.ini");
        if (*c.ini)
            writeIni(c.ini);
        start();
        EXPECT_EQ(form->LanguageIndex, c.language);
        EXPECT_EQ(form->Datei1->title().toStdString(), c.fileMenu);
        EXPECT_TRUE(form->LanguageItems[1]->isEnabled());
        EXPECT_TRUE(form->LanguageItems[2]->isEnabled());
        EXPECT_TRUE(form->Item("Hilfe1")->isEnabled());
        EXPECT_EQ(form->HelpFile, folderText + c.helpFile);
        EXPECT_TRUE(fs::is_regular_file(form->HelpFile));
        std::vector<std::string> opened;
        form->OpenDocument = [&](const std::string& file) {
            opened.push_back(file);
            return true;
        };
        form->Item("Hilfe1")->trigger();
        EXPECT_EQ(opened, std::vector<std::string>{form->HelpFile});
        EXPECT_TRUE(boxes.boxes.empty());
        startUp.reset();
    }
}

// A menu caption as the help names it: without the access-key mark and the
// dots of a command that opens a dialog.
QString plainCaption(QString text)
{
    text.remove(u'&');
    text = text.trimmed();
    if (text.endsWith(QStringLiteral("...")))
        text.chop(3);
    return text.trimmed();
}

// The menu paths ("A > B > C", in bold) a help page names.
std::vector<QStringList> helpMenuPaths(const fs::path& page)
{
    const QString html = QString::fromStdString(kel::test::readWholeFile(page));
    std::vector<QStringList> paths;
    for (qsizetype at = html.indexOf(QStringLiteral("<b>")); at >= 0; at = html.indexOf(QStringLiteral("<b>"), at + 1)) {
        const qsizetype end = html.indexOf(QStringLiteral("</b>"), at);
        if (end < 0)
            break;
        const QString bold = html.mid(at + 3, end - at - 3);
        if (!bold.contains(QStringLiteral("&gt;")))
            continue;
        QStringList path;
        for (const QString& piece : QString(bold).replace(QStringLiteral("&gt;"), QStringLiteral(">")).split(u'>'))
            path << plainCaption(piece);
        paths.push_back(path);
    }
    return paths;
}

// True when the menu bar holds the path from its top level down.
bool menuPathExists(const QList<QAction*>& level, const QStringList& path, int depth = 0)
{
    for (QAction* a : level) {
        if (a->isSeparator() || !a->isVisible() || plainCaption(a->text()) != path[depth])
            continue;
        if (depth + 1 == path.size())
            return true;
        if (a->menu() != nullptr && menuPathExists(a->menu()->actions(), path, depth + 1))
            return true;
    }
    return false;
}

// Every menu path the help pages name is a path of the running program's
// menus, in the page's language.
TEST_F(MainWin, HelpNamesOnlyMenuPathsOfTheProgram)
{
    const fs::path shipped = KEL_SHIPPED_FOLDER;
    for (const char* entry : {"Language", "help", "Tremoda_Help.html"})
        fs::copy(shipped / entry, dir / entry, fs::copy_options::recursive);
    for (const char* language : {"de", "en"}) {
        SCOPED_TRACE(language);
        writeIni(std::string("[Global]\r\nLanguage=") + language + "\r\n");
        start();
        ASSERT_EQ(form->HelpFile, folderText + "help/" + language + "/help_" + language + ".html");
        const std::vector<QStringList> paths = helpMenuPaths(form->HelpFile);
        EXPECT_GE(paths.size(), 10u);
        for (const QStringList& path : paths)
            EXPECT_TRUE(menuPathExists(form->menuBar()->actions(), path)) << path.join(" > ").toStdString();
        startUp.reset();
    }
}

// A program folder that holds none of the shipped files (one named by
// KELTREMODA_HOME, or a per-user folder): the language list, the language
// files and the help pages are read where they ship.
TEST_F(MainWin, ShippedFilesAreFoundWhereTheyShip)
{
    const std::string shipped = KEL_SHIPPED_FOLDER;
    kel::TStartUpOptions options;
    options.ShippedFolders = {fs::path(shipped)};
    struct Case {
        const char* ini;
        const char* fileMenu;
        const char* helpFile;
    };
    const Case cases[] = {
        {"", "File", "help/en/help_en.html"},
        {"[Global]\r\nLanguage=de\r\n", "Datei", "help/de/help_de.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        fs::remove(dir / "KelTremoda.ini");
        if (*c.ini)
            writeIni(c.ini);
        start(options);
        EXPECT_EQ(form->Datei1->title().toStdString(), c.fileMenu);
        EXPECT_TRUE(form->LanguageItems[2]->isEnabled());
        EXPECT_TRUE(form->Item("Hilfe1")->isEnabled());
        EXPECT_EQ(form->HelpFile, shipped + c.helpFile);
        startUp.reset();
    }
    EXPECT_FALSE(fs::exists(dir / "Language"));
    EXPECT_FALSE(fs::exists(dir / "help"));

    // What the program folder holds comes first.
    writeLanguageFile("en", {{1, "Own file"}});
    writeFile("Language/Tremoda_Lng.lst", "Tremoda_LanguageList\r\n2001,Deutsch,de\r\n2002,English,en\r\n");
    writeIni("[Global]\r\nLanguage=en\r\n");
    start(options);
    EXPECT_EQ(form->Datei1->title().toStdString(), "Own file");
}

// KELTREMODA_HOME on a folder the program may not write (a read-only
// mount; the system's check is replaced, as root passes permission bits):
// the program starts as the program block starts it, on that folder,
// reads the settings it holds, says in a box which folder cannot be
// written and why, and writes nothing beside the executable.
TEST_F(MainWin, AChosenFolderThatCannotBeWrittenIsReadAndNamedInABox)
{
    writeIni("[Enviroment]\r\nA8Norm=4\r\n");
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    kel::ProgramFolderInputs inputs;
    inputs.executableFolder = bin;
    inputs.homeOverride = dir.string();
    inputs.writeCheck = [this](const fs::path& folder) { return folder == dir ? EROFS : 0; };
    kel::ProgramFolder folder(kel::TProgramId::KelTremoda, inputs.executableFolder);
    kel::ProgramFolder::resolve(inputs, folder);
    texts.LoadBuiltin();
    startUp = std::make_unique<kel::TTremodaStartUp>(folder, texts);
    form = kel::MainForm;
    form->MessageBoxAsk = boxes.ask();
    QCoreApplication::processEvents();

    EXPECT_EQ(form->ProgramFolder, folderText);
    EXPECT_EQ(form->A8NormIndex(), 4);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.boxes[0].text.toStdString(), texts.text(3420) + "  (" + texts.text(3002) + ")\n" + folderText +
                                                     "\n" + texts.text(3421));
    form->A8NormItems[1]->trigger();
    startUp.reset();
    for (const auto& e : fs::recursive_directory_iterator(bin))
        ADD_FAILURE() << e.path();
}

TEST_F(MainWin, HelpThatCannotBeOpenedBeepsAndTellsTheFile)
{
    writeFile("Tremoda_Help.html", "<html></html>");
    start();
    std::vector<std::string> opened;
    form->OpenDocument = [&](const std::string& file) {
        opened.push_back(file);
        return false;
    };
    form->Item("Hilfe1")->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], folderText + "help/de/help_de.html");
    EXPECT_EQ(beeps, 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.boxes[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(boxes.boxes[0].text.toStdString(), "Fehler bei Zugriff auf Hilfedatei: \n" + opened[0]);

    form->OpenDocument = [](const std::string&) { return true; };
    form->InfoHelpClick();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(MainWin, CommandsWithoutMeasurementData)
{
    start();
    form->InfoAktMeasDataClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Keine Messdaten geladen!");
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Information);
    // "Cursor-Grafik" is a command on the menu bar itself: a click runs it
    // (a beep without files) and opens no list.
    form->resize(800, 400);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->EnableEvaluationMenus();
    QMenuBar* bar = form->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form->Cursorgrafik1).center());
    for (int i = 0; i < 100 && beeps == 0; ++i)
        QTest::qWait(20);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The menu captions have no access keys: F10 opens the first menu, and the
// menus' own keys go on from there, in either language. Keys go to the
// window as the desktop delivers them, so an open menu receives them.
TEST_F(MainWin, F10OpensTheMenuBarForTheKeyboard)
{
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        const char* openMenu; // object name, empty when none is open
        bool helpRun;
    };
    const Case cases[] = {
        {"F10 opens the first menu", {Qt::Key_F10}, "Datei1", false},
        {"Escape closes it", {Qt::Key_F10, Qt::Key_Escape}, "", false},
        // The evaluation menus are off without data: the arrow passes them.
        {"Right moves to the next menu that is on", {Qt::Key_F10, Qt::Key_Right}, "Einstellungen1", false},
        {"Left wraps to the last menu, Up and Return run its last item",
         {Qt::Key_F10, Qt::Key_Left, Qt::Key_Up, Qt::Key_Return},
         "",
         true},
    };
    for (const char* language : {"de", "en"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.name);
            writeLanguageFile("en", {{1, "File"}, {60, "Settings"}, {70, "Info"}, {72, "Help"}});
            writeIni(std::string("[Global]\r\nLanguage=") + language + "\r\n");
            writeFile("Tremoda_Help.html", "<html></html>");
            start();
            EXPECT_EQ(form->Datei1->title(), std::string(language) == "en" ? "File" : "Datei");
            std::vector<std::string> opened;
            form->OpenDocument = [&](const std::string& file) {
                opened.push_back(file);
                return true;
            };
            form->show();
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form));

            for (const Qt::Key key : c.keys)
                QTest::keyClick(form->windowHandle(), key);
            const QString expected = QString::fromLatin1(c.openMenu);
            const auto openName = [] {
                const QWidget* popup = QApplication::activePopupWidget();
                return popup != nullptr ? popup->objectName() : QString();
            };
            for (int i = 0; i < 50 && (openName() != expected || opened.size() != (c.helpRun ? 1u : 0u)); ++i)
                QTest::qWait(20);
            EXPECT_EQ(openName().toStdString(), c.openMenu);
            EXPECT_EQ(opened.size(), c.helpRun ? 1u : 0u);
            EXPECT_TRUE(boxes.boxes.empty());
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            startUp.reset();
        }
    }
}

// "Cursor-Grafik" stands on the menu bar itself, between the menus. The
// arrows and the pointer pass over it to the menus beyond; it runs (here: a
// beep, no files) only when chosen, and the keyboard goes back where it was.
TEST_F(MainWin, MenuBarCommandRunsOnlyWhenChosen)
{
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        const char* openMenu;    // object name of the open menu, empty when none
        const char* highlighted; // the bar's highlighted entry without an open menu
        int runs;
    };
    const Case cases[] = {
        {"Right passes it to Einstellungen", {Qt::Key_F10, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right},
         "Einstellungen1", "", 0},
        {"and on to Info", {Qt::Key_F10, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, "Info1", "", 0},
        {"reaching it highlights it", {Qt::Key_F10, Qt::Key_Right, Qt::Key_Right}, "", "Cursorgrafik1", 0},
        {"from the right as well", {Qt::Key_F10, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}, "", "Cursorgrafik1", 0},
        {"Return runs it", {Qt::Key_F10, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}, "", "", 1},
        {"Enter runs it", {Qt::Key_F10, Qt::Key_Right, Qt::Key_Right, Qt::Key_Enter}, "", "", 1},
        {"Space runs it", {Qt::Key_F10, Qt::Key_Right, Qt::Key_Right, Qt::Key_Space}, "", "", 1},
        {"Down runs it", {Qt::Key_F10, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down}, "", "", 1},
        {"Up does not", {Qt::Key_F10, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up}, "", "Cursorgrafik1", 0},
        {"Escape leaves the bar", {Qt::Key_F10, Qt::Key_Right, Qt::Key_Right, Qt::Key_Escape}, "", "", 0},
    };
    // The main window started, shown and active, its evaluation menus on.
    const auto startShown = [&] {
        start();
        form->EnableEvaluationMenus();
        form->resize(900, 400);
        form->show();
        form->activateWindow();
        return QTest::qWaitForWindowActive(form);
    };
    const auto openName = [] {
        const QWidget* popup = QApplication::activePopupWidget();
        return popup != nullptr ? popup->objectName().toStdString() : std::string();
    };
    for (const char* language : {"de", "en"}) {
        writeLanguageFile("en", {{1, "File"}, {40, "Cursor graph"}, {60, "Settings"}, {70, "Info"}});
        writeIni(std::string("[Global]\r\nLanguage=") + language + "\r\n");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.name);
            ASSERT_TRUE(startShown());
            QMenuBar* bar = form->menuBar();
            QWidget* const focused = QApplication::focusWidget();

            for (const Qt::Key key : c.keys)
                QTest::keyClick(form->windowHandle(), key);
            QTest::qWait(50);
            QTest::qWaitFor([&] { return openName() == c.openMenu; }, 1000);
            EXPECT_EQ(openName(), c.openMenu);
            const QAction* active = openName().empty() ? bar->activeAction() : nullptr;
            EXPECT_EQ(active != nullptr ? active->objectName().toStdString() : std::string(), c.highlighted);
            EXPECT_EQ(beeps, c.runs);
            if (c.runs > 0 || c.keys.back() == Qt::Key_Escape)
                EXPECT_EQ(QApplication::focusWidget(), focused) << "the keyboard is back where it was";
            startUp.reset();
            beeps = 0;
        }

        // With "Datei" opened by a click, the pointer crosses the bar to
        // "Einstellungen": passing "Cursor-Grafik" runs nothing.
        SCOPED_TRACE(std::string(language) + ": the pointer crosses the bar");
        ASSERT_TRUE(startShown());
        QMenuBar* bar = form->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form->Datei1->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return openName() == "Datei1"; }, 1000));
        for (QAction* over : {form->Auswerten1->menuAction(), form->Cursorgrafik1, form->Einstellungen1->menuAction()}) {
            const QPoint to = bar->actionGeometry(over).center();
            // As the desktop delivers the moves: to the open menu first.
            for (int x = bar->actionGeometry(over).left(); x <= to.x(); x += 4)
                QTest::mouseMove(form->windowHandle(), bar->mapTo(form, QPoint(x, to.y())));
            QTest::qWait(50);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return openName() == "Einstellungen1"; }, 1000)) << openName();
        EXPECT_EQ(beeps, 0);
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        startUp.reset();
        beeps = 0;
    }
}

TEST_F(MainWin, DataModulesBlockDrivesTheMenus)
{
    start();
    ASSERT_NE(kel::DataModul, nullptr);
    ASSERT_TRUE(form->BindItem("MessdatenbearbeitenItem", [] {}));
    form->EnableEvaluationMenus();

    kel::TMultiFileDataStru block;
    block.FileCount = 1;
    block.FilesSummed = 1;
    block.Folder = folderText;
    kel::DataModul->TakeOverDataBlock(block);
    // A new block switches the evaluation menus off. Its information is
    // offered; its masks only once the diagram holds its curves (the mask
    // editor's rule of the menu table, with the program's own curves of
    // the block as the condition a failed run withdraws).
    EXPECT_FALSE(form->Auswerten1->menuAction()->isEnabled());
    EXPECT_FALSE(form->Cursorgrafik1->isEnabled());
    emit form->Info1->aboutToShow();
    EXPECT_TRUE(form->Item("InfoAktMeasData")->isEnabled());
    emit form->Datei1->aboutToShow();
    EXPECT_FALSE(form->Item("MessdatenbearbeitenItem")->isEnabled());

    block.FilesSummed = 0;
    kel::DataModul->TakeOverDataBlock(block);
    emit form->Info1->aboutToShow();
    EXPECT_FALSE(form->Item("InfoAktMeasData")->isEnabled());
}

TEST_F(MainWin, ClosingRemovesTheCacheFolderOfTheRun)
{
    start();
    ASSERT_NE(kel::RWBuf, nullptr);
    ASSERT_EQ(kel::RWBuf->EnsureWorkDir(), 0);
    writeFile("WorkTemp/a.hhc", "cache");
    ASSERT_TRUE(fs::exists(dir / "WorkTemp"));
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(fs::exists(dir / "WorkTemp"));
}

// A run that holds its cache folder as the program does, in a process of its
// own: it fills the folder and waits until it is killed.
struct CacheHolder {
    pid_t pid = -1;
    std::string workDir;

    explicit CacheHolder(const fs::path& programFolder)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            kel::TRWBuf rwBuf(programFolder);
            std::string dir;
            if (rwBuf.EnsureWorkDir() == kel::errOk) {
                dir = rwBuf.WorkDir;
                kel::test::writeWholeFile(dir + "cache.hhc", std::string(4096, 'x'));
            }
            dir += "\n";
            (void)!::write(ready[1], dir.data(), dir.size());
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        while (::read(ready[0], &c, 1) == 1 && c != '\n')
            workDir += c;
        ::close(ready[0]);
    }
    void kill()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~CacheHolder() { kill(); }
};

// At start-up the caches of a killed run are removed; those of a run that
// is still alive, and folders of other names, stay. The program has run in
// its folder before (its start-up has nothing to build).
TEST_F(MainWin, StartUpRemovesTheCachesOfKilledRunsOnly)
{
    start();
    startUp.reset();
    CacheHolder killed(dir);
    CacheHolder alive(dir);
    ASSERT_EQ(killed.workDir, (dir / "WorkTemp").string() + "/");
    ASSERT_EQ(alive.workDir, (dir / "WorkTemp-2").string() + "/");
    writeFile("WorkTemp-old/keep.txt", "not a cache");
    killed.kill();
    ASSERT_TRUE(fs::exists(dir / "WorkTemp" / "cache.hhc"));

    start();
    EXPECT_FALSE(fs::exists(dir / "WorkTemp"));
    EXPECT_TRUE(fs::exists(dir / "WorkTemp-2" / "cache.hhc"));
    EXPECT_TRUE(fs::exists(dir / "WorkTemp-old" / "keep.txt"));
    // This run takes the free folder for its own caches; a user's folder
    // of a like name is still not its business.
    ASSERT_EQ(kel::RWBuf->EnsureWorkDir(), kel::errOk);
    EXPECT_EQ(kel::RWBuf->WorkDir, (dir / "WorkTemp").string() + "/");
    EXPECT_TRUE(fs::exists(dir / "WorkTemp-old" / "keep.txt"));
    alive.kill();
}

TEST_F(MainWin, ClosingEmptiesAndRemovesTheCacheFolder)
{
    start();
    std::vector<bool> calls;
    form->ClearWorkDir = [&](bool removeDir) {
        calls.push_back(removeDir);
        return 0;
    };
    form->show();
    form->Item("FileExit")->trigger(); // "Beenden"
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(calls, std::vector<bool>{true});
}

// Files the start-up reads whole, each put in place far larger than its
// format (sparse, so the test costs no disk): none is read. Each is refused
// the way a damaged one of its kind is: the weighting definitions and a
// project template with their boxes, the language file by keeping the
// built-in texts, the diagram configurations (the default one and the one
// the settings name) by starting from the defaults (only their image is
// read), the settings and the record of the program's own templates by
// reading nothing from them and leaving them as they are.
TEST_F(MainWin, StartUpRefusesFilesFarBeyondTheirFormatsSize)
{
    struct Row {
        const char* name;
        const char* file;
        const char* ini;        // settings that make the start-up read it
        int boxText;            // the box's first words (0: no box)
    };
    const Row rows[] = {
        {"weighting definitions", "User.uwd", "", 233},
        {"project template", "gross.pvd", "[Enviroment]\r\nProjektTemplate_GK=gross.pvd\r\n", 415},
        {"language file", "Language/Tremoda_en.lng", "[Global]\r\nLanguage=en\r\n", 0},
        {"diagram configuration", "default.cfd", "", 0},
        {"configuration named in the settings", "eigene.cfd", "[Enviroment]\r\nConfDataFile=", 0},
        {"settings", "KelTremoda.ini", "", 0},
        {"record of the program's own templates", "default_templates.ini", "", 0},
    };
    constexpr std::uintmax_t huge = 3ull << 30;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string ini = row.ini;
        if (ini.ends_with("="))
            ini += (dir / row.file).string() + "\r\n";
        writeIni(ini);
        if (std::string(row.file).starts_with("Language/"))
            writeLanguageFile("en", {{1, "File"}});
        writeFile(row.file, "");
        fs::resize_file(dir / row.file, huge);

        std::vector<QString> shown;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown.push_back(box->text());
                box->accept();
            }
        });
        closer.start(5);
        start();
        closer.stop();
        shown.insert(shown.end(), boxes.boxes.size(), QString());
        if (row.boxText != 0) {
            ASSERT_EQ(shown.size(), 1u);
            const std::string text = shown[0].toStdString();
            EXPECT_EQ(text.rfind(texts.text(row.boxText), 0), 0u) << text;
            EXPECT_NE(text.find(texts.text(705)), std::string::npos) << text;
            EXPECT_NE(text.find((dir / row.file).string()), std::string::npos) << text;
        } else {
            EXPECT_TRUE(shown.empty());
        }
        // German built in, the file left as it was.
        EXPECT_EQ(form->Datei1->title().toStdString(), "Datei");
        EXPECT_EQ(fs::file_size(dir / row.file), huge);
        startUp.reset();
        fs::remove(dir / row.file);
    }
}

TEST_F(MainWin, StatusPanels)
{
    start();
    struct ProjectCase {
        bool valid, modified;
        const char* name;
        const char* shown;
    };
    const ProjectCase projects[] = {
        {true, false, "/p/Halle.spj", "    /p/Halle.spj"},
        {true, true, "/p/Halle.spj", "(#) /p/Halle.spj"},
        {true, true, "", "(#) (neu)"},
        {false, true, "/p/Halle.spj", ""},
    };
    for (const ProjectCase& c : projects) {
        SCOPED_TRACE(c.shown);
        form->ShowProjectPanel(c.valid, c.modified, c.name);
        EXPECT_EQ(form->StatusPanels[0]->text().toStdString(), c.shown);
    }

    kel::TMultiFileDataStru block;
    block.Folder = "/daten/";
    block.SetName = "Halle.mfl";
    form->ShowBlockPanel(block);
    EXPECT_EQ(form->StatusPanels[1]->text(), "/daten/Halle.mfl");
    // A path wider than the panel keeps its start and the block's name.
    block.Folder = "/" + std::string(300, 'x') + "/";
    form->ShowBlockPanel(block);
    const QString shown = form->StatusPanels[1]->text();
    EXPECT_TRUE(shown.startsWith("/x"));
    EXPECT_TRUE(shown.endsWith("Halle.mfl"));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    form->ClearBlockPanel();
    EXPECT_TRUE(form->StatusPanels[1]->text().isEmpty());

    form->SetStatusText("Bereit");
    EXPECT_EQ(form->StatusPanels[2]->text(), "Bereit");
    form->SetStatusText("");
    EXPECT_TRUE(form->StatusPanels[2]->text().isEmpty());
}

} // namespace
