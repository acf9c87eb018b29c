/*
 * Builds the main window's menus, status panels, language and A8 menus, and help command on top of
 * TMainFrame. Every menu command is registered by name in items_, with a flag in built_ that stays
 * false until BindItem attaches a handler. Each time a main menu is about to open, its items are
 * re-enabled from the current TMenuFacts through TMenuRules, and an item that is not built stays
 * disabled whatever the rule says. Outside behaviour comes in through function members (MenuFacts,
 * ShowBlockInfo, ShowCursorGraph, RecalcExposure, CanClose, ClearWorkDir, OpenDocument, Beep),
 * each checked for emptiness before it is called. Language and A8 choices are written back to the
 * ini file.
 */
#include "tdui/MainForm.h"

#include "instrument/CodeTables.h"
#include "instrument/Records.h"
#include "kelwidgets/LostWindow.h"
#include "kelwidgets/MenuBarKey.h"
#include "tddata/LanguModul.h"
#include "tddata/TdIniFile.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeDatabase>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <system_error>
#include <utility>

namespace kel {

namespace {

// Text numbers looked up in texts_ for messages and captions.
constexpr int kTextNew = 100;
constexpr int kTextHelpFailed = 101;
constexpr int kTextNoMeasData = 107;
constexpr int kTextRestartForLanguage = 110;

// Indexes into StatusPanels; the block panel's width also indexes kStatusPanelWidths.
constexpr int kProjectPanel = 0;
constexpr int kBlockPanel = 1;
constexpr int kStatusPanel = 2;

// The error_code overload does not throw, so a missing or unreadable path gives false.
bool isFile(const std::string& name)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(name), ec);
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Whether the desktop names an application for the file's type. The
// desktop's opener is started detached and reports nothing when it finds
// none, so the program asks first; a desktop that cannot be asked decides
// when it opens the file.
bool desktopHasApplicationFor(const QString& file)
{
    const QString type = QMimeDatabase().mimeTypeForFile(file).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    // If xdg-mime cannot be started within two seconds, the answer is true, so openUrl makes the
    // final decision.
    if (!query.waitForStarted(2000))
        return true;
    // A query still running after five seconds is killed and counts as "has an application".
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    // Only a clean run (normal exit, code 0) that prints nothing means "no application"; a crash,
    // a non-zero code or any printed name gives true.
    return query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0
           || !query.readAllStandardOutput().trimmed().isEmpty();
}

// The shell's way of opening a document: a missing file fails at once, as
// the shell reports it; a file that no application of the desktop opens
// fails too, so that the caller can say where the file is; otherwise the
// desktop decides.
bool openWithDesktop(const std::string& file)
{
    // The file check runs first, so no process is started for a missing file.
    if (!isFile(file) || !desktopHasApplicationFor(qs(file)))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(qs(file)));
}

} // namespace

// An index outside 1..LangCount falls back to LangIndex; e.g. index 0 with a current code "en"
// gives programFolder + "help/en/help_en.html". programFolder must end with a separator, since it
// is joined directly.
std::string helpFileName(const std::string& programFolder, int index, const TLangTable& texts)
{
    if (index < 1 || index > texts.LangCount)
        index = texts.LangIndex;
    const std::string& code = texts.LangCodes[static_cast<size_t>(index - 1)];
    return programFolder + "help/" + code + "/help_" + code + ".html";
}

TMainForm::TMainForm(const TTdIniFile& ini, TLanguModul& languModul, TLangTable& texts,
                     const std::string& programFolder, bool diagnosticMode, QWidget* parent,
                     const std::string& helpFolder)
    : TMainFrame(diagnosticMode, ini.GetA8Norm(), texts, parent)
    , ini_(ini)
    , languModul_(languModul)
    , texts_(texts)
{
    // The base has already switched the evaluation menus off, first of all.
    setWindowTitle(QString::fromUtf8(kMainFormCaption));
    // OpenDocument and Beep are members so they can be replaced; InfoHelpClick calls them only
    // through these.
    ProgramFolder = programFolder;
    HelpFolder = helpFolder.empty() ? programFolder : helpFolder;
    OpenDocument = openWithDesktop;
    Beep = [] { QApplication::beep(); };

    MdiArea = new QMdiArea(this);
    setCentralWidget(MdiArea);

    // The data-file dialog of the evaluation road is created here once it
    // exists.

    buildMenus();
    AddMenuBarKey(*this);
    CloseWindowsDestroyedElsewhere(*this);

    // This name only decides whether "Hilfe1" is enabled; buildLanguageMenu then replaces HelpFile
    // with the per-language path through SetHelpFile.
    HelpFile = HelpFolder + "Tremoda_Help.html";
    // Checked once: a help file that appears later is not offered.
    Item("Hilfe1")->setEnabled(isFile(HelpFile));

    LogEnabled = ini_.GetLogFile();

    // Both builders need the menus created by buildMenus: Sprache1 and A8Norm1.
    buildLanguageMenu();
    buildA8Menu();
}

TMainForm::~TMainForm() = default;

// Returns nullptr for an unregistered name; setEnabledIfBuilt and buildMenus dereference the
// result without a check, so any name they pass must already be registered.
QAction* TMainForm::Item(const std::string& name) const
{
    const auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

// A name never registered counts as not built.
bool TMainForm::ItemBuilt(const std::string& name) const
{
    const auto it = built_.find(name);
    return it != built_.end() && it->second;
}

// Each call appends a pair, so calling it twice for one action records that action twice.
void TMainForm::setMenuText(QAction* action, int textNumber)
{
    action->setText(qs(texts_.text(textNumber)));
    menuTexts_.push_back({action, textNumber});
}

// A text number of 0 or less leaves the caption empty and unrecorded. A repeated name overwrites
// the earlier map entries, so Item returns only the newest action.
QAction* TMainForm::addItem(QMenu* menu, const char* name, int textNumber, bool built)
{
    QAction* action = menu->addAction(QString());
    action->setObjectName(QString::fromLatin1(name));
    if (textNumber > 0)
        setMenuText(action, textNumber);
    action->setEnabled(built);
    items_[name] = action;
    built_[name] = built;
    return action;
}

// With no parent, the menu is created free-standing, owned by the form, and the caller must place
// it in the menu bar. Submenus always count as built.
QMenu* TMainForm::addSubMenu(QMenu* parent, const char* name, int textNumber)
{
    QMenu* menu = parent != nullptr ? parent->addMenu(QString()) : new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    if (textNumber > 0)
        setMenuText(menu->menuAction(), textNumber);
    items_[name] = menu->menuAction();
    built_[name] = true;
    return menu;
}

// An unknown name returns false and connects nothing. Each call adds one more connection, so
// binding a name twice runs both handlers. The item is marked built even when enableNow is false,
// so enableOnOpen can enable it later.
bool TMainForm::BindItem(const std::string& name, std::function<void()> handler, bool enableNow)
{
    QAction* action = Item(name);
    if (action == nullptr)
        return false;
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] {
        if (handler)
            handler();
    });
    built_[name] = true;
    if (enableNow)
        action->setEnabled(true);
    return true;
}

TMenuFacts TMainForm::FactsOf(const TMultiFileDataStru& block)
{
    TMenuFacts f;
    f.FileCount = block.FileCount;
    f.ExposureMinutesPresent = block.MinutesEntered;
    f.FilesSummed = block.FilesSummed;
    f.CharValuesValid = block.SumValid;
    return f;
}

// Without a MenuFacts callback, the default facts apply, which gives whatever the rules decide for
// an empty state.
TMenuFacts TMainForm::currentFacts() const
{
    return MenuFacts ? MenuFacts() : TMenuFacts{};
}

// An item is on only when it is bound and the rule allows it.
void TMainForm::setEnabledIfBuilt(const char* name, bool enabled)
{
    Item(name)->setEnabled(ItemBuilt(name) && enabled);
}

// Runs on aboutToShow, so item states reflect the facts at the moment a menu opens, not when the
// data changes. Menus not listed here, and items outside these branches, keep whatever state they
// already have.
void TMainForm::enableOnOpen(QMenu* menu)
{
    const TMenuFacts f = currentFacts();
    if (menu == Datei1) {
        setEnabledIfBuilt("MessdatenbearbeitenItem", TMenuRules::EditMasks(f));
        setEnabledIfBuilt("AcDrucken", TMenuRules::Print(f));
    } else if (menu == Datenblock1) {
        setEnabledIfBuilt("DatenblockbearbeitenItem", TMenuRules::EditBlock(f));
        setEnabledIfBuilt("DatenblockspeichernItem", TMenuRules::EditBlock(f));
        setEnabledIfBuilt("DatenblockspeichernunterItem", TMenuRules::EditBlock(f));
    } else if (menu == Export1) {
        setEnabledIfBuilt("DatenExportItem", TMenuRules::ExportData(f));
        setEnabledIfBuilt("AcExportGraphic", true);
        setEnabledIfBuilt("KennValExportItem", TMenuRules::ExportCharValues(f));
    } else if (menu == Info1) {
        setEnabledIfBuilt("InfoAktMeasData", TMenuRules::HasSummedFiles(f));
    } else if (menu == Auswerten1) {
        setEnabledIfBuilt("AcShowChartMeas", TMenuRules::DiagramCommand(f, mdMeas));
        setEnabledIfBuilt("AcShowChartRms", TMenuRules::DiagramCommand(f, mdRms));
        setEnabledIfBuilt("AcShowChartAmplit", TMenuRules::DiagramCommand(f, mdAmplit));
        setEnabledIfBuilt("AcShowChartPDS", TMenuRules::DiagramCommand(f, mdPDS));
        setEnabledIfBuilt("AcShowListKennVal", TMenuRules::DiagramCommand(f, mdResultTable));
    }
}

void TMainForm::buildMenus()
{
    // The base created "Auswertung" and "Cursor-Grafik"; "Datei" goes before
    // them, the rest after.
    Datei1 = addSubMenu(nullptr, "Datei1", 1);
    // Inserting before the base's Auswerten1 action places "Datei" first on the menu bar.
    menuBar()->insertMenu(Auswerten1->menuAction(), Datei1);

    // Commands whose windows are not built yet are added with built = false.
    Projekt1 = addSubMenu(Datei1, "Projekt1", 2);
    addItem(Projekt1, "AcDateiProjektNeu", 3, false);
    addItem(Projekt1, "AcDateiProjektLaden", 4, false);
    addItem(Projekt1, "AcDateiProjektEdit", 5, false);
    addItem(Projekt1, "AcDateiProjektSpeichern", 6, false);
    addItem(Projekt1, "AcDateiProjektSpeichernUnter", 7, false);
    addItem(Projekt1, "AcDateiProjektCalc", 8, false);

    Datenblock1 = addSubMenu(Datei1, "Datenblock1", 9);
    addItem(Datenblock1, "DatenblockNewItem", 10, false);
    addItem(Datenblock1, "DatenblockladenItem", 11, false);
    addItem(Datenblock1, "DatenblockbearbeitenItem", 12, false);
    // Two items without a command, never shown.
    addItem(Datenblock1, "DatenblockspeichernItem", 13, false)->setVisible(false);
    addItem(Datenblock1, "DatenblockspeichernunterItem", 14, false)->setVisible(false);

    addItem(Datei1, "MessdatenbearbeitenItem", 15, false);
    addItem(Datei1, "Messdatenauswerten1", 16, false);
    addItem(Datei1, "AcDrucken", 17, false);
    Export1 = addSubMenu(Datei1, "Export1", 18);
    addItem(Export1, "DatenExportItem", 19, false);
    addItem(Export1, "AcExportGraphic", 20, false);
    addItem(Export1, "KennValExportItem", 21, false);
    Datei1->addSeparator();
    // Closing goes through closeEvent, so CanClose can still refuse.
    connect(addItem(Datei1, "FileExit", 22, true), &QAction::triggered, this, &QWidget::close);

    // Auswerten1 was created by the base, so it is registered by hand rather than through
    // addSubMenu.
    setMenuText(Auswerten1->menuAction(), 30);
    items_["Auswerten1"] = Auswerten1->menuAction();
    built_["Auswerten1"] = true;
    addItem(Auswerten1, "AcShowChartMeas", 31, false);
    addItem(Auswerten1, "AcShowChartRms", 32, false);
    addItem(Auswerten1, "AcShowChartAmplit", 33, false);
    addItem(Auswerten1, "AcShowChartPDS", 34, false);
    // Enabled by the evaluation road once it has results.
    addItem(Auswerten1, "AcShowListKennVal", 35, false);
    addItem(Auswerten1, "AcShowStatistik", 36, false);
    // hints and hinted are paired by index; the loop bound of 5 must match both arrays.
    const char* hints[] = {"a(t)", "RMS", "Frequenzspektrum", "Leistungsdichte", "Kennwerte"};
    const char* hinted[] = {"AcShowChartMeas", "AcShowChartRms", "AcShowChartAmplit", "AcShowChartPDS",
                            "AcShowListKennVal"};
    for (int i = 0; i < 5; ++i) {
        Item(hinted[i])->setToolTip(QString::fromUtf8(hints[i]));
    }

    // "Cursor-Grafik" is a command on the menu bar itself: it runs when
    // chosen, never when the pointer or the arrows only pass over it.
    Cursorgrafik1->setObjectName(QStringLiteral("Cursorgrafik1"));
    setMenuText(Cursorgrafik1, 40);
    items_["Cursorgrafik1"] = Cursorgrafik1;
    built_["Cursorgrafik1"] = true;
    connect(Cursorgrafik1, &QAction::triggered, this, &TMainForm::AcCursorGraphExecute);

    // The archive menu is built but hidden, and its two entries are disabled and unregistered.
    Messarchiv1 = addSubMenu(nullptr, "Messarchiv1", 50);
    menuBar()->addMenu(Messarchiv1);
    Messarchiv1->menuAction()->setVisible(false);
    Messarchiv1->addAction(QStringLiteral("Abfrage ..."))->setEnabled(false);
    Messarchiv1->addAction(QStringLiteral("Reorganisation ..."))->setEnabled(false);

    Einstellungen1 = addSubMenu(nullptr, "Einstellungen1", 60);
    menuBar()->addMenu(Einstellungen1);
    addItem(Einstellungen1, "AcEinstellBewert", 61, false);
    // Text number 0 skips setMenuText, so the title is set directly and is not recorded in
    // menuTexts_.
    A8Norm1 = addSubMenu(Einstellungen1, "A8Norm1", 0);
    A8Norm1->setTitle(QString::fromUtf8(kA8MenuCaption));
    Projektvorgaben1 = addSubMenu(Einstellungen1, "Projektvorgaben1", 62);
    addItem(Projektvorgaben1, "AcEinstellProjVorgabNeu", 64, false);
    addItem(Projektvorgaben1, "AcEinstellProjVorgabEdit", 65, false);
    addItem(Projektvorgaben1, "AcEinstellProjVorgabSelect", 66, false);
    for (const char* caption :
         {"Diagrammvorgaben laden", "Diagrammvorgaben speichern", "Diagrammvorgaben speichern unter ..."}) {
        // These hidden entries are not registered in items_, so Item cannot reach them.
        QAction* hidden = Einstellungen1->addAction(QString::fromUtf8(caption));
        hidden->setEnabled(false);
        hidden->setVisible(false);
    }
    addItem(Einstellungen1, "AcEinstellDiagram", 63, false);
    Sprache1 = addSubMenu(Einstellungen1, "Sprache1", 67);

    Info1 = addSubMenu(nullptr, "Info1", 70);
    menuBar()->addMenu(Info1);
    // Bound once the data block information window exists.
    addItem(Info1, "InfoAktMeasData", 71, false);
    connect(addItem(Info1, "Hilfe1", 72, true), &QAction::triggered, this, &TMainForm::InfoHelpClick);

    // Only these five menus recompute their items on opening; Projekt1, Projektvorgaben1 and
    // Einstellungen1 do not.
    for (QMenu* menu : {Datei1, Datenblock1, Export1, Info1, Auswerten1})
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { enableOnOpen(menu); });
}

void TMainForm::buildLanguageMenu()
{
    // A rebuild clears the menu and the list and creates a new exclusive group; the old group
    // stays a child of the form.
    Sprache1->clear();
    LanguageItems.clear();
    languageGroup_ = new QActionGroup(this);
    languageGroup_->setExclusive(true);
    for (int i = 1; i <= texts_.LangCount; ++i) {
        QAction* item = Sprache1->addAction(qs(texts_.text(kLangNameBase + i)));
        item->setObjectName(QStringLiteral("Language%1").arg(i));
        item->setCheckable(true);
        item->setData(i);
        // The current language is always offered, even when its language file is missing; other
        // languages are shown only if their file exists.
        const bool available = i == texts_.LangIndex || isFile(languModul_.GetLanguageFileName(i));
        item->setEnabled(available);
        item->setVisible(available);
        languageGroup_->addAction(item);
        connect(item, &QAction::triggered, this, [this, i] { SelectLanguageClick(i); });
        LanguageItems.push_back(item);
    }

    // A stored index that is out of range or points to a hidden language falls back to LangIndex.
    LanguageIndex = ini_.GetLanguage(texts_.LangCodes, texts_.LangCount, texts_.LangIndex);
    if (LanguageIndex < 1 || LanguageIndex > texts_.LangCount ||
        !LanguageItems[static_cast<size_t>(LanguageIndex - 1)]->isEnabled())
        LanguageIndex = texts_.LangIndex;
    if (LanguageIndex >= 1 && LanguageIndex <= static_cast<int>(LanguageItems.size()))
        LanguageItems[static_cast<size_t>(LanguageIndex - 1)]->setChecked(true);
    SetHelpFile(LanguageIndex);
}

void TMainForm::buildA8Menu()
{
    A8Norm1->clear();
    A8NormItems.clear();
    a8Group_ = new QActionGroup(this);
    a8Group_->setExclusive(true);
    // A8 tags start at 0, unlike language tags, which start at 1.
    for (int tag = 0; tag < static_cast<int>(A8NormNames.size()); ++tag) {
        QAction* item = A8Norm1->addAction(QString::fromUtf8(A8NormNames[static_cast<size_t>(tag)].data(),
                                                             static_cast<int>(A8NormNames[static_cast<size_t>(tag)].size())));
        item->setObjectName(QStringLiteral("A8Norm%1").arg(tag));
        item->setCheckable(true);
        item->setData(tag);
        a8Group_->addAction(item);
        connect(item, &QAction::triggered, this, [this, tag] { SelectA8NormClick(tag); });
        A8NormItems.push_back(item);
    }
    // The base read the setting (outside 0..4 as 2).
    A8NormItems[static_cast<size_t>(A8NormIndex())]->setChecked(true);
}

// The fallback path is not checked again; if it is missing too, InfoHelpClick reports it.
void TMainForm::SetHelpFile(int index)
{
    HelpFile = helpFileName(HelpFolder, index, texts_);
    if (!isFile(HelpFile))
        HelpFile = helpFileName(HelpFolder, texts_.LangIndex, texts_);
}

// The language is loaded and the help path updated even when the tag is unchanged; only a change
// stores the setting and shows the restart notice.
void TMainForm::SelectLanguageClick(int tag)
{
    if (tag < 1 || tag > static_cast<int>(LanguageItems.size()))
        return;
    languModul_.LoadLanguage(tag);
    LanguageItems[static_cast<size_t>(tag - 1)]->setChecked(true);
    SetHelpFile(tag);
    if (tag != LanguageIndex) {
        LanguageIndex = tag;
        ini_.SetLanguage(tag, texts_.LangCodes);
        MessageDialog(texts_.text(kTextRestartForLanguage), mkInformation, mbOK);
    }
}

void TMainForm::SelectA8NormClick(int tag)
{
    // The range check comes first because the tag indexes A8NormItems directly.
    if (tag < 0 || tag >= static_cast<int>(A8NormItems.size()))
        return;
    A8NormItems[static_cast<size_t>(tag)]->setChecked(true);
    // Choosing the current norm only re-checks its item: nothing is stored and nothing is
    // recalculated.
    if (tag == A8NormIndex())
        return;
    SetA8NormIndex(tag);
    ini_.SetA8Norm(static_cast<uint8_t>(tag));
    if (RecalcExposure)
        RecalcExposure();
}

void TMainForm::InfoHelpClick()
{
    // Any exception from the opener or the message box is swallowed here.
    try {
        if (OpenDocument && OpenDocument(HelpFile))
            return;
        if (Beep)
            Beep();
        MessageDialog(texts_.text(kTextHelpFailed) + "\r\n" + HelpFile, mkError, mbOK);
    } catch (...) {
        // A failure inside the desktop's opener is not the user's concern.
    }
}

void TMainForm::InfoAktMeasDataClick()
{
    // Without summed files, a notice is shown instead of the block information.
    if (!TMenuRules::HasSummedFiles(currentFacts())) {
        MessageDialog(texts_.text(kTextNoMeasData), mkInformation, mbOK);
        return;
    }
    if (ShowBlockInfo)
        ShowBlockInfo();
}

void TMainForm::AcCursorGraphExecute()
{
    // Without files, the bar command only beeps.
    if (currentFacts().FileCount <= 0) {
        if (Beep)
            Beep();
        return;
    }
    if (ShowCursorGraph)
        ShowCursorGraph();
}

void TMainForm::SetStatusText(const std::string& text)
{
    StatusPanels[kStatusPanel]->setText(qs(text));
}

void TMainForm::ClearBlockPanel()
{
    StatusPanels[kBlockPanel]->clear();
}

void TMainForm::ShowBlockPanel(const TMultiFileDataStru& block)
{
    QLabel* panel = StatusPanels[kBlockPanel];
    const QString full = qs(block.Folder + block.SetName);
    // The room is the larger of the configured and current width, less 8; e.g. configured 300 and
    // current 250 give 292 pixels. Middle elision keeps the start of the folder and the file name
    // visible, and the tooltip shows the whole path. Folder must end with a separator.
    const int room = std::max(kStatusPanelWidths[kBlockPanel], panel->width()) - 8;
    panel->setText(QFontMetrics(panel->font()).elidedText(full, Qt::ElideMiddle, room));
    panel->setToolTip(full);
}

void TMainForm::ShowProjectPanel(bool valid, bool modified, const std::string& fileName)
{
    if (!valid) {
        StatusPanels[kProjectPanel]->clear();
        return;
    }
    // The four spaces match the width of "(#) ", so names line up whether the project is modified
    // or not. An empty file name shows the "new" text.
    const std::string mark = modified ? "(#) " : "    ";
    StatusPanels[kProjectPanel]->setText(qs(mark + (fileName.empty() ? texts_.text(kTextNew) : fileName)));
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A CanClose that answers false keeps the window open and skips ClearWorkDir.
    if (CanClose && !CanClose()) {
        event->ignore();
        return;
    }
    if (ClearWorkDir)
        ClearWorkDir(true);
    event->accept();
}

} // namespace kel
