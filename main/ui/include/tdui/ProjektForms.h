#pragma once
// The project windows of KelTremoda: the project dialog with the project
// operations behind the "Projekt" menu (TEditProjektForm), the template
// dialog with its operations (TProjektTemplateForm), the choice of the
// active templates (TSelProjektTemplForm), the new-project dialog
// (TProjVibClassForm) and the folder search (TEditPathForm).
//
// Each form is created once at start-up into its global instance and lives
// for the whole run; closing a dialog only hides it. The forms reach the
// other objects of the program (DataModul, DialogModul, MainEvalRoad,
// DiaForm, ...) through their global instances at each call and tolerate a
// missing one. The rules (file formats, checks, template choice) are
// tdview/Projekt.h and tdview/ProjektTemplSel.h; these classes show them.
//
// RunModal runs a dialog's modal loop (default: exec()); tests replace it
// to drive the widgets and press a button. Modal results: 1 OK, 2 cancel.
// Paths are UTF-8 with "/" separators; folders end with "/".

#include "tdview/Projekt.h"
#include "tdview/ProjektTemplSel.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace kel {

class TDataModul;
class TFileDialog;
class TMainForm;
class TProgLog;
class TTdIniFile;

using TRunModal = std::function<int(QDialog& dialog)>;

// True when the program shows its built-in German texts (the language
// chosen in the main window has the code "de"; no main window: true).
bool ProgramSpeaksGerman(const TLangTable& texts);

class TEditPathForm : public QObject {
    Q_OBJECT
public:
    explicit TEditPathForm(QWidget* owner, const TLangTable& texts = langTable());
    ~TEditPathForm() override;

    // The open dialog with title and filter (program pieces), starting in
    // folder when it exists, "*.*" in its name field. 0 and folder := the
    // chosen file's folder (with "/"), exists := whether that folder
    // exists; -1 when cancelled (folder unchanged).
    int SelectFolder(const std::string& title, const std::string& filter, bool& exists, std::string& folder);

    TFileDialog* OpenDialog;
    TRunModal RunModal;
};

class TProjVibClassForm : public QDialog {
    Q_OBJECT
public:
    explicit TProjVibClassForm(QWidget* owner, const TLangTable& texts = langTable());

    // 1 ("Weiter": vibClass and folder hold the choice, the folder as
    // typed) or 2 (cancelled, both unchanged).
    int Execute(TVibClass& vibClass, std::string& folder);

    TVibClass ChosenClass = 0;
    QComboBox* ComboBoxMeasMode;
    QLineEdit* EditProjektPfad;
    QLabel* LabelRule;
    QPushButton* ButtonSearch;
    QPushButton* ButtonOk;
    QPushButton* ButtonQuit;
    TRunModal RunModal;

public slots:
    void ComboBoxMeasModeExit();
    void ButtonSearchClick();

private:
    const TLangTable& texts_;
};

class TProjektTemplateForm : public QDialog {
    Q_OBJECT
public:
    // programFolder ends with "/".
    TProjektTemplateForm(QWidget* owner, const std::string& programFolder, const TLangTable& texts = langTable());

    // The template dialog: 1 accepted (changed tells whether t was
    // replaced), 2 cancelled.
    int ExecuteTemplateDialog(TProjektTemplateData& t, bool classChangeAllowed, bool& changed);
    // "Vorlagedaten bearbeiten": open, edit, rebuild and write a template.
    int EditTemplate();
    // "Neue Vorlagedaten": 0 written, -1 otherwise.
    int NewTemplate();
    std::string GetTemplateDocPath(const TProjektData& p) const;

    // Builds the Word template document of a template; 0 on success. The
    // report's module supplies it; none: nothing is built and it counts as
    // success.
    std::function<int(const std::string& templateFile, const TProjektTemplateData& t)> CreateWordTemplateDoc;

    std::string OldDocWholeBody = OldTemplateDocWholeBody;
    std::string OldDocHandArm = OldTemplateDocHandArm;

    QComboBox* ComboBoxClass;
    QLineEdit* EditDoc;
    QTableWidget* ValueList;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    TRunModal RunModal;

public slots:
    void ComboBoxClassExit();
    void ValueListExit();

private:
    // The Word document, then the file (a write failure shown, text 417);
    // 0 written, 1 the document failed, or the write's code.
    int writeTemplate(const std::string& file, TProjektTemplateData& t);

    std::string programFolder_;
    const TLangTable& texts_;
    TProjektTemplateData work_;
};

class TSelProjektTemplForm : public QDialog {
    Q_OBJECT
public:
    // The creation: the active templates from the settings (failures shown
    // in the error box, text 415).
    TSelProjektTemplForm(QWidget* owner, const std::string& programFolder, const TTdIniFile* settings,
                         const TLangTable& texts = langTable());

    // "Vorlagedaten zuordnen": fills the lists and shows the dialog. 0.
    int Execute();
    void FillTemplateLists();

    TActiveTemplates Active;

    std::array<QComboBox*, TemplateClassCount> Lists{};
    QPushButton* ButtonNew;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    TRunModal RunModal;

public slots:
    void ButtonOkClick();

private:
    std::string programFolder_;
    const TTdIniFile* settings_;
    const TLangTable& texts_;
};

class TEditProjektForm : public QDialog {
    Q_OBJECT
public:
    TEditProjektForm(QWidget* owner, const std::string& programFolder, const TTdIniFile* settings,
                     const TLangTable& texts = langTable());

    TProjektData Project;           // the current project
    std::string CurrentFile;        // empty for an unsaved project
    std::string CurrentFolder;      // with "/"
    bool Evaluate = false;          // "Auswerten" closed the dialog
    int DialogMinutes = 0;

    // The services reading a project needs (from the globals).
    TProjectServices FileServices() const;

    int LoadProjectFile(const std::string& fileName, TProjektData& p);
    int SaveProjectFile(const std::string& fileName, TProjektData& p, int* systemError = nullptr);
    int ExecuteProjectDialog(TProjektData& p, bool& changed);
    int NewProject(TVibClass vibClass, const std::string& folder, bool& evaluate);
    int OpenProject(bool editAfterOpen, bool& evaluate);
    int EditProject(bool& evaluate);
    int SaveProject();
    int SaveProjectAs();
    int LoadProjectData(bool showRaw);
    int EvaluateProject();
    // Chosen measurement data replace the project (the evaluation road).
    void ClearCurrentProject();
    // Before the program ends: true when it may end. An unsaved project
    // (ProjectUnsaved) asks first: Yes saves (a failed or cancelled save
    // keeps the program running), No ends, Cancel keeps it running.
    bool CanQuit();
    // The folder the new-project dialog proposes (ProposedProjectFolder).
    std::string ProposedFolder() const;

    // The main window's project actions (menu items 3 to 8).
    void NewProjectClick();
    void OpenProjectClick();
    void EditProjectClick();
    void SaveProjectClick();
    void SaveProjectAsClick();
    void EvaluateProjectClick();
    void ShowProjectPanel();

    // The report of EvaluateProject; none: no report, result 0.
    std::function<int(const TProjektData& p)> CreateWordReport;

    // The dialog's controls.
    QLineEdit* EditClass;
    QLineEdit* EditDoc;
    QLineEdit* EditPath;
    QComboBox* ComboBoxNorm;
    QLineEdit* EditData;
    QPushButton* ButtonData;
    QListWidget* ListPictures;
    QPushButton* ButtonPictures;
    QPushButton* ButtonClearPictures;
    QTableWidget* ValueList;
    QPlainTextEdit* MemoComment;
    QCheckBox* CheckBoxA8;
    QLineEdit* EditMinutes;
    QPushButton* ButtonApply;
    QPushButton* ButtonEvaluate;
    QPushButton* ButtonCancel;
    TRunModal RunModal;
    // The picture dialog: the chosen files, empty when cancelled.
    std::function<std::vector<std::string>(const std::string& folder)> SelectPictures;

public slots:
    void ButtonApplyClick();
    void ButtonEvaluateClick();
    void ButtonDataClick();
    void ButtonPicturesClick();
    void CheckBoxA8Click();
    void EditMinutesExit();

private:
    void fillDialog(const TProjektData& p);
    bool validate();
    void takeOver(TProjektData& p, bool& changed);
    int writeWithRetry(const std::string& fileName, TProjektData& p);
    // p takes its class's template document when it names none.
    bool adoptTemplateDoc(TProjektData& p) const;
    void setCurrentFolder(const std::string& folder);
    // True when the project file keeps the chosen file's name whole; else
    // the box says why (the choice is not taken).
    bool fileNameFits(const std::string& file);
    // After new, open or edit: the status panel, then on success the
    // evaluation when "Auswerten" closed the dialog, else (loadData) the
    // project's data with their raw signals.
    void afterProjectAction(int result, bool evaluate, bool loadData);

    std::string programFolder_;
    const TTdIniFile* settings_;
    const TLangTable& texts_;
    TProjektData work_;
    std::vector<int> weightIndexes_; // definition index per list entry
};

// Start-up: the program log is started anew (when the setting LogFile is
// on) with the data module's date and time formats and the clock's time.
// Its own failures never stop the start.
void StartProgLog(TProgLog& log, const std::filesystem::path& programFolder, const TDataModul& data);
// Give the menu items of the projects (3 to 8) and of the templates (64 to
// 66) their commands; they act on the global forms.
void BindProjektItems(TMainForm& main);
void BindTemplateItems(TMainForm& main);

// The global instances (null outside a start-up's lifetime).
extern TEditProjektForm* EditProjektForm;
extern TProjektTemplateForm* ProjektTemplateForm;
extern TSelProjektTemplForm* SelProjektTemplForm;
extern TProjVibClassForm* ProjVibClassForm;
extern TEditPathForm* EditPathForm;

} // namespace kel
