#pragma once
// TMainForm: the main window of KelTremoda, a multiple-document frame
// (QMdiArea) with the menus, the status bar and the settings several
// subsystems read once per run (program folder, log flag, language, A(8)
// regulation, diagnostic mode). It is the TMainServices the data core and the
// evaluation call back (inherited from TMainFrame).
//
// The creation handler runs in the constructor and needs the settings module
// and the language module (whose text table is complete by then). Settings
// are read there once; the language and the A(8) regulation are written back
// at once when the user changes them through their menus.
//
// Menu items whose commands belong to windows not built yet are present with
// their captions but stay disabled (ItemBuilt is false for them); the enable
// rules of the items that depend on the current data block run each time
// their parent menu opens, on the facts MenuFacts delivers.
//
// Paths are UTF-8 with "/" separators; ProgramFolder ends with "/".

#include "instrument/Records.h"
#include "tddata/DataModul.h"
#include "tdwidgets/MainFrame.h"

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QCloseEvent;
class QMdiArea;
class QMenu;

namespace kel {

class TLanguModul;
class TTdIniFile;

// The caption of the main window (three blanks before and four after the
// version) and the application title.
inline constexpr const char* kMainFormCaption = "KelTremoda   V1.4.7.7    ";
inline constexpr const char* kApplicationTitle = "KelTremoda";
// The fixed caption of the A(8) menu (not from the text table).
inline constexpr const char* kA8MenuCaption = "A(8)-Norm";

// What the enable rules of the menus ask about the current data block. Until
// the data module delivers them, a block without files is assumed.
struct TMenuFacts {
    int FileCount = 0;                  // files loaded in the block
    bool ExposureMinutesPresent = false;// the block was loaded from a description file
    int FilesSummed = 0;                // files counted into the summary
    int DiagramKind = -1;               // chart kind the diagram shows; -1 none (also hidden)
    bool CharValuesValid = false;       // characteristic values of the block are valid
    // The diagram's buttons of the "Auswertung" items are enabled, in the
    // order of TMenuDiagramCommand; all false while no diagram is shown.
    std::array<bool, 5> DiagramButtons{};
    // The diagram holds curves of the block, shown or not (the user may
    // have closed its window); a failed run withdraws them, and the block
    // then stays only as the choice for the next run.
    bool BlockOnShow = false;
};

// The "Auswertung" items that have a button on the diagram's tool bar.
enum TMenuDiagramCommand { mdMeas, mdRms, mdAmplit, mdPDS, mdResultTable };

// The enable rules (true: the rule allows the item). Separate from the
// widgets so that they can be checked alone.
struct TMenuRules {
    static bool EditBlock(const TMenuFacts& f) { return f.FileCount > 0 && f.ExposureMinutesPresent; }
    static bool HasSummedFiles(const TMenuFacts& f) { return f.FilesSummed > 0; }
    // The mask editor edits the block whose curves the program holds: after
    // a failed run it would bring back a file the run has withdrawn.
    static bool EditMasks(const TMenuFacts& f) { return f.FilesSummed > 0 && f.BlockOnShow; }
    // Printing prints the diagram: with none shown (a failed run reset it)
    // there is nothing of this block to print.
    static bool Print(const TMenuFacts& f) { return f.FilesSummed > 0 && f.DiagramKind >= 0; }
    static bool ExportData(const TMenuFacts& f)
    {
        return (f.DiagramKind == 0 || f.DiagramKind == 1) && f.FilesSummed > 0;
    }
    static bool ExportCharValues(const TMenuFacts& f) { return f.CharValuesValid; }
    // A command on the menu and on the diagram's tool bar is offered by
    // both or by neither: after new masks whose re-evaluation was declined
    // the bar offers only a(t), and so does the menu. The result table
    // needs valid values as well.
    static bool DiagramCommand(const TMenuFacts& f, TMenuDiagramCommand c)
    {
        return f.DiagramButtons[static_cast<std::size_t>(c)] && (c != mdResultTable || f.CharValuesValid);
    }
};

// The name of the help file of language index (1..LangCount, else LangIndex)
// below programFolder: "help/<code>/help_<code>.html".
std::string helpFileName(const std::string& programFolder, int index, const TLangTable& texts);

// Also the data module's observer: a take-over of a new data block switches
// the evaluation menus off (and, once the diagram exists, its traces).
class TMainForm : public TMainFrame, public TDataModulObserver {
    Q_OBJECT
public:
    // The creation handler. ini, languModul and texts must outlive the form;
    // programFolder and helpFolder end with "/"; an empty helpFolder is the
    // program folder.
    TMainForm(const TTdIniFile& ini, TLanguModul& languModul, TLangTable& texts, const std::string& programFolder,
              bool diagnosticMode, QWidget* parent = nullptr, const std::string& helpFolder = {});
    ~TMainForm() override;

    // Fields read by other parts of the program.
    std::string ProgramFolder;
    // The folder of "Tremoda_Help.html" and "help/": the program folder, or
    // where the program's shipped files lie when it lacks them (ends with "/").
    std::string HelpFolder;
    std::string HelpFile;
    bool LogEnabled = false;
    int LanguageIndex = 0;

    QMdiArea* MdiArea;

    void DisableEvaluationMenus() override { TMainFrame::DisableEvaluationMenus(); }
    // The diagram's traces are cleared here once the diagram window exists.
    void ClearDiagramTraces() override {}

    // What the enable rules need from a data block.
    static TMenuFacts FactsOf(const TMultiFileDataStru& block);

    // Status panels: 2 := text; 1 := empty; 1 := folder + name of the block,
    // shortened in the middle to fit the panel; 0 := "(#) " or four blanks
    // and the project's file name (text 100 when it has none), or empty when
    // no valid project is open.
    void SetStatusText(const std::string& text);
    void ClearBlockPanel();
    void ShowBlockPanel(const TMultiFileDataStru& block);
    void ShowProjectPanel(bool valid, bool modified, const std::string& fileName);

    // Menu handlers (tag: the item's number: language 1..LangCount, A(8)
    // regulation 0..4).
    void SelectLanguageClick(int tag);
    void SelectA8NormClick(int tag);
    void InfoHelpClick();
    void InfoAktMeasDataClick();
    void AcCursorGraphExecute();

    // Help file of language index: HelpFile := helpFileName, or the one of
    // LangIndex when that file does not exist.
    void SetHelpFile(int index);

    // Hooks to the parts of the program that come with other modules; each
    // may stay empty.
    std::function<TMenuFacts()> MenuFacts;          // the current data block
    std::function<void()> RecalcExposure;           // after a new A(8) regulation
    // Asked before the window closes ("Beenden" or the window's own close):
    // false keeps the program running (an unsaved project whose user chose
    // to stay).
    std::function<bool()> CanClose;
    std::function<int(bool removeDir)> ClearWorkDir;// cache folder, on close
    std::function<void()> ShowBlockInfo;            // the data block information window
    std::function<void()> ShowCursorGraph;          // "Cursor-Grafik": the cursor graph, modally
    // Opens a document with the desktop's application; false on failure.
    std::function<bool(const std::string& file)> OpenDocument;
    // Sounds the warning beep.
    std::function<void()> Beep;
    // After a change of the diagram configuration: every open diagram
    // applies it. The diagram windows register through DiagramsRefresh.
    std::function<void()> DiagramsRefresh;
    void RefreshDiagrams()
    {
        if (DiagramsRefresh)
            DiagramsRefresh();
    }

    // Every captioned item with its text number, in menu order.
    struct TMenuText {
        QAction* Action;
        int Number;
    };
    const std::vector<TMenuText>& MenuTexts() const { return menuTexts_; }
    // The program's text table, in the language it runs in.
    const TLangTable& Texts() const { return texts_; }
    // An item by its name ("AcDateiProjektNeu", "Hilfe1", ...); null if none.
    QAction* Item(const std::string& name) const;
    // False for items whose command is not built yet (they stay disabled).
    bool ItemBuilt(const std::string& name) const;
    // Gives an item its command once the window behind it exists: the item
    // runs handler when chosen and is enabled (items with an enable rule
    // from then on follow their rule each time their menu opens; enableNow
    // false leaves an item off that another part enables, such as the
    // result table after an evaluation). Result: false for an unknown name.
    bool BindItem(const std::string& name, std::function<void()> handler, bool enableNow = true);

    QMenu* Datei1;
    QMenu* Projekt1;
    QMenu* Datenblock1;
    QMenu* Export1;
    QMenu* Messarchiv1;
    QMenu* Einstellungen1;
    QMenu* A8Norm1;
    QMenu* Projektvorgaben1;
    QMenu* Sprache1;
    QMenu* Info1;
    std::vector<QAction*> LanguageItems; // tag i at position i - 1
    std::vector<QAction*> A8NormItems;   // tag 0..4

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* addItem(QMenu* menu, const char* name, int textNumber, bool built);
    QMenu* addSubMenu(QMenu* parent, const char* name, int textNumber);
    void setMenuText(QAction* action, int textNumber);
    void buildMenus();
    void buildLanguageMenu();
    void buildA8Menu();
    void enableOnOpen(QMenu* menu);
    void setEnabledIfBuilt(const char* name, bool enabled);
    TMenuFacts currentFacts() const;

    const TTdIniFile& ini_;
    TLanguModul& languModul_;
    TLangTable& texts_;
    std::vector<TMenuText> menuTexts_;
    std::map<std::string, QAction*> items_;
    std::map<std::string, bool> built_;
    QActionGroup* languageGroup_;
    QActionGroup* a8Group_;
};

} // namespace kel
