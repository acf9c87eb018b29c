/*
 * Edits a project in a modal dialog and runs the project actions of the main window: new, open,
 * edit, save, save as, loading its data and evaluating. ExecuteProjectDialog fills the widgets
 * from a working copy and runs the dialog. Only when the dialog ends with 1 does it copy the
 * widget values into the caller's project, flagging what changed. Apply and Evaluate both validate
 * and end with 1; the Evaluate flag they leave is read by the new, open and edit operations.
 * Project and CurrentFile are shared by all operations, and an empty CurrentFile means the project
 * has no file yet. Each click handler ends in afterProjectAction.
 */
#include "tdui/ProjektForms.h"
#include "tdwidgets/ButtonCommand.h"
#include "kelwidgets/FieldKind.h"
#include "tdview/MeasInfo.h"

#include "ProjektFormsCommon.h"

#include "support/ErrorCode.h"
#include "tddata/DataBlockFile.h"
#include "tddata/DataModul.h"
#include "tddata/MainServices.h"
#include "tddata/RWBuf.h"
#include "tddata/TdIniFile.h"
#include "tddata/Utility.h"
#include "tddiagram/DiaForm.h"
#include "tdeval/EditFileList.h"
#include "tdeval/WeightDefs.h"
#include "tdui/MainEvalRoad.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdview/FileDialogRules.h"
#include "tdview/ProjektTemplSel.h"
#include "tdwidgets/DataDialogs.h"
#include "tdwidgets/DialogModul.h"
#include "tdwidgets/NumberField.h"
#include "tdwidgets/StoredTextGuard.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kel {

using namespace projekt_forms;

TEditProjektForm* EditProjektForm = nullptr;

namespace {

constexpr int kTextClass = 320;
constexpr int kTextDoc = 321;
constexpr int kTextPath = 322;
constexpr int kTextWeighting = 323;
constexpr int kTextData = 324;
constexpr int kTextPictures = 326;
constexpr int kTextItems = 327;
constexpr int kTextComment = 328;
constexpr int kTextA8 = 329;
constexpr int kTextMinutes = 330;
constexpr int kTextSelect = 331;
constexpr int kTextClear = 332;
constexpr int kTextEvaluate = 333;
constexpr int kTextKey = 334;
constexpr int kTextValue = 335;
constexpr int kTextPictureFiles = 338;
constexpr int kTextSaveAs = 347;
constexpr int kTextSaveError = 348;
constexpr int kTextNoWeighting = 349;
constexpr int kTextWeightingError = 350;
constexpr int kTextLoadData = 351;
constexpr int kTextDataMissing = 352;
constexpr int kTextDataLoadError = 353;
constexpr int kTextOpen = 354;
constexpr int kTextReadError = 416;
// A chosen file whose name the project file cannot keep whole.
constexpr int kTextNameTooLong = 3061;
constexpr int kTextApply = 160;
constexpr int kTextCancel = 161;

// Without a main window this answers mrCancel, so callers that act only on mrYes or mrRetry take
// the cautious way. For example, CanQuit then returns false and writeWithRetry gives up.
int message(const std::string& text, uint8_t kind, uint16_t buttons)
{
    return kel::MainForm != nullptr ? kel::MainForm->MessageDialog(text, kind, buttons) : mrCancel;
}

bool isFile(const std::string& path)
{
    return QFileInfo(qs(path)).isFile();
}

std::string addSlash(const std::string& folder)
{
    // An empty folder stays empty instead of becoming a lone separator.
    return folder.empty() ? folder : TUtility::AddTrailingBackslash(folder);
}

} // namespace

TEditProjektForm::TEditProjektForm(QWidget* owner, const std::string& programFolder, const TTdIniFile* settings,
                                   const TLangTable& texts)
    : QDialog(owner), programFolder_(programFolder), settings_(settings), texts_(texts)
{
    setObjectName(QStringLiteral("EditProjektForm"));
    const auto label = [this](int number) { return new QLabel(qs(texts_.text(number)), this); };
    const auto field = [this] {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        return edit;
    };
    // Created in the order of the layout, which Tab follows.
    EditClass = field();
    EditDoc = field();
    EditPath = field();
    ComboBoxNorm = new QComboBox(this);
    ComboBoxNorm->setEditable(false);
    // Shown while no entry is chosen: the project's definition is missing.
    ComboBoxNorm->setPlaceholderText(qs(texts_.text(kTextNoWeighting)));
    EditData = field();
    ButtonData = new QPushButton(qs(texts_.text(kTextSelect)), this);
    ListPictures = new QListWidget(this);
    ListPictures->setMaximumHeight(48);
    ButtonPictures = new QPushButton(qs(texts_.text(kTextSelect)), this);
    ButtonClearPictures = new QPushButton(qs(texts_.text(kTextClear)), this);
    ValueList = new QTableWidget(0, 2, this);
    ValueList->setHorizontalHeaderLabels({qs("   " + texts_.text(kTextKey)), qs("   " + texts_.text(kTextValue))});
    ValueList->verticalHeader()->hide();
    ValueList->setColumnWidth(0, 180);
    ValueList->horizontalHeader()->setStretchLastSection(true);
    // Tab leaves the table and the comment for the next control; the arrow
    // keys move between the items.
    ValueList->setTabKeyNavigation(false);
    MemoComment = new QPlainTextEdit(this);
    MemoComment->setTabChangesFocus(true);
    MemoComment->setMaximumHeight(90);
    CheckBoxA8 = new QCheckBox(qs(texts_.text(kTextA8)), this);
    EditMinutes = new QLineEdit(this);
    // Only whole numbers can be typed into the minutes.
    InstallNumberKeyFilter(EditMinutes, TNumberFieldKind::Whole);
    EditMinutes->setMaximumWidth(80);
    ButtonApply = new QPushButton(qs(texts_.text(kTextApply)), this);
    ButtonEvaluate = new QPushButton(qs(texts_.text(kTextEvaluate)), this);
    ButtonCancel = new QPushButton(qs(texts_.text(kTextCancel)), this);
    // Return takes the dialog over; without this the first button in the
    // focus chain, the data selection, would take it.
    ButtonApply->setDefault(true);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(label(kTextClass), row, 0);
    grid->addWidget(EditClass, row++, 1, 1, 2);
    grid->addWidget(label(kTextDoc), row, 0);
    grid->addWidget(EditDoc, row++, 1, 1, 2);
    grid->addWidget(label(kTextPath), row, 0);
    grid->addWidget(EditPath, row++, 1, 1, 2);
    grid->addWidget(label(kTextWeighting), row, 0);
    grid->addWidget(ComboBoxNorm, row++, 1, 1, 2);
    grid->addWidget(label(kTextData), row, 0);
    grid->addWidget(EditData, row, 1);
    grid->addWidget(ButtonData, row++, 2);
    grid->addWidget(label(kTextPictures), row, 0);
    grid->addWidget(ListPictures, row, 1);
    auto* pictureButtons = new QVBoxLayout;
    pictureButtons->addWidget(ButtonPictures);
    pictureButtons->addWidget(ButtonClearPictures);
    grid->addLayout(pictureButtons, row++, 2);
    auto* a8 = new QHBoxLayout;
    a8->addWidget(CheckBoxA8);
    a8->addStretch();
    a8->addWidget(new QLabel(qs(texts_.text(kTextMinutes) + " [min] :"), this));
    a8->addWidget(EditMinutes);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonApply);
    buttons->addWidget(ButtonEvaluate);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(label(kTextItems));
    layout->addWidget(ValueList, 1);
    layout->addWidget(label(kTextComment));
    layout->addWidget(MemoComment);
    layout->addLayout(a8);
    layout->addLayout(buttons);
    resize(560, 680);

    connect(ButtonApply, &QPushButton::clicked, this, &TEditProjektForm::ButtonApplyClick);
    connect(ButtonEvaluate, &QPushButton::clicked, this, &TEditProjektForm::ButtonEvaluateClick);
    // Cancel ends with 2; ExecuteProjectDialog also turns a plain reject (0) into 2.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(ButtonData, &QPushButton::clicked, this, &TEditProjektForm::ButtonDataClick);
    connect(ButtonPictures, &QPushButton::clicked, this, &TEditProjektForm::ButtonPicturesClick);
    connect(ButtonClearPictures, &QPushButton::clicked, ListPictures, &QListWidget::clear);
    BindButtonCommand(CheckBoxA8, this, [this] { CheckBoxA8Click(); });
    connect(EditMinutes, &QLineEdit::editingFinished, this, &TEditProjektForm::EditMinutesExit);
    // Items and comment lines are kept in the project file as typed, up to
    // the room of its values.
    GuardStoredTextColumn(ValueList, 1, ProjectTextFits, texts_);
    GuardStoredText(MemoComment, ProjectCommentFits, texts_);
    // Only five comment lines are kept.
    connect(MemoComment, &QPlainTextEdit::textChanged, this, [this] {
        // blockCount counts lines. Text beyond CommentLines lines is cut off, with the signal
        // blocked so that setPlainText does not run this handler again, and the cursor is put back
        // at the end.
        if (MemoComment->blockCount() <= CommentLines)
            return;
        QStringList lines = MemoComment->toPlainText().split(QLatin1Char('\n'));
        lines = lines.mid(0, CommentLines);
        const QSignalBlocker block(MemoComment);
        MemoComment->setPlainText(lines.join(QLatin1Char('\n')));
        MemoComment->moveCursor(QTextCursor::End);
    });

    // Replaceable by a caller. The default returns the files chosen in a multi-selection dialog
    // starting in folder, or nothing on cancel.
    SelectPictures = [this](const std::string& folder) {
        std::vector<std::string> chosen;
        QFileDialog dialog(this, QString(), qs(folder));
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setDefaultSuffix(QStringLiteral("jpg"));
        dialog.setNameFilter(qs(texts_.text(kTextPictureFiles) + " (*.jpg)"));
        if (dialog.exec() == QDialog::Accepted)
            for (const QString& f : dialog.selectedFiles())
                chosen.push_back(f.toStdString());
        return chosen;
    };

    // The creation handler: the current folder from the settings.
    CurrentFolder = settings_ != nullptr ? settings_->GetPathProjectData() : std::string();
    // With no stored folder the program folder is used; a stored one gets a trailing separator.
    CurrentFolder = CurrentFolder.empty() ? programFolder_ : addSlash(CurrentFolder);
    ClearProject(Project, kel::ConfWeightForm);
}

TProjectServices TEditProjektForm::FileServices() const
{
    // Bundles the callbacks the project file loader uses. The list loader answers errGeneral while
    // no DataModul exists.
    TProjectServices s;
    s.Weights = kel::ConfWeightForm;
    s.BlockExposure = [this](const std::string& name, double& seconds) {
        return GetBlockExposure(name, seconds, texts_, kel::MainForm);
    };
    s.LoadFileList = [](const std::vector<std::string>& files, TMultiFileDataStru& block, std::string& msg) {
        return kel::DataModul != nullptr ? kel::DataModul->LoadFileList(files, block, msg) : errGeneral;
    };
    s.ShowError = [](const std::string& text) { message(text, mkError, mbOK); };
    return s;
}

int TEditProjektForm::LoadProjectFile(const std::string& fileName, TProjektData& p)
{
    return kel::LoadProjectFile(fileName, p, FileServices());
}

int TEditProjektForm::SaveProjectFile(const std::string& fileName, TProjektData& p, int* systemError)
{
    return kel::SaveProjectFile(fileName, p, systemError);
}

void TEditProjektForm::setCurrentFolder(const std::string& folder)
{
    CurrentFolder = folder;
    // Also written to the settings, when there are any, so the next start proposes it.
    if (settings_ != nullptr)
        settings_->SetPathProjectData(folder);
}

void TEditProjektForm::ShowProjectPanel()
{
    if (kel::MainForm != nullptr)
        kel::MainForm->ShowProjectPanel(Project.Valid, Project.Modified, Project.FileName);
}

// ---- The project dialog ----

void TEditProjektForm::fillDialog(const TProjektData& p)
{
    setWindowTitle(qs(ProjectDialogCaption(p, texts_)));
    // One row per project item. The key cell is only enabled, not editable, so only values can be
    // typed.
    ValueList->setRowCount(p.ItemCount);
    for (int row = 0; row < p.ItemCount; ++row) {
        const TReportToken& item = p.Items[static_cast<std::size_t>(row)];
        auto* key = new QTableWidgetItem(qs(item.Key));
        key->setFlags(Qt::ItemIsEnabled);
        ValueList->setItem(row, 0, key);
        ValueList->setItem(row, 1, new QTableWidgetItem(qs(item.Value)));
    }
    QStringList comment;
    for (const std::string& line : ProjectCommentLines(p))
        comment << qs(line);
    MemoComment->setPlainText(comment.join(QLatin1Char('\n')));
    EditDoc->setText(qs(p.TemplateDoc.empty() ? std::string(UnknownText) : p.TemplateDoc));
    EditClass->setText(qs(VibClassName(p.VibClass, ProgramSpeaksGerman(texts_))));
    EditPath->setText(qs(p.Dir));
    EditData->setText(qs(ProjectDataFieldText(p)));
    // Only projects of ProjectLayoutVersion or newer name a data file; takeOver reads EditData
    // under the same condition.
    ButtonData->setEnabled(p.Version >= ProjectLayoutVersion);
    ListPictures->clear();
    for (const std::string* picture : {&p.PictureFile1, &p.PictureFile2})
        if (!picture->empty())
            ListPictures->addItem(qs(*picture));

    ComboBoxNorm->clear();
    // weightIndexes_ maps each list row to a definition index. It is cleared so that no stale
    // mapping stays when no weighting form exists.
    weightIndexes_.clear();
    if (const TConfWeightForm* weights = kel::ConfWeightForm) {
        const TProjectWeightList list = ProjectWeightList(p, *weights);
        for (const std::string& name : list.Names)
            ComboBoxNorm->addItem(qs(name));
        weightIndexes_ = list.Indexes;
        // Without the project's own definition the list shows why it has no
        // entry chosen, and the keyboard starts there: a choice is needed.
        ComboBoxNorm->setCurrentIndex(list.Selected);
        if (list.Selected < 0)
            ComboBoxNorm->setFocus();
    }

    // A file list brings its own exposure. The A8 box is then forced on and locked, and the
    // minutes are locked.
    const bool block = TDataModul::IsFileList(p.MflFile);
    CheckBoxA8->setChecked(block || p.UseA8);
    CheckBoxA8->setEnabled(!block);
    EditMinutes->setEnabled(!block && p.UseA8);
    // Seconds are shown as whole minutes; 150 s shows as 2.
    DialogMinutes = p.TiA8s / 60;
    EditMinutes->setText(QString::number(DialogMinutes));
}

int TEditProjektForm::ExecuteProjectDialog(TProjektData& p, bool& changed)
{
    changed = false;
    // validate reads work_, so the caller's project stays untouched until takeOver.
    work_ = p;
    fillDialog(work_);
    const int result = runModal(RunModal, *this);
    // A reject (0) becomes 2; other results other than 1 are passed on as they are.
    if (result != 1)
        return result == 0 ? 2 : result;
    takeOver(p, changed);
    return 1;
}

void TEditProjektForm::takeOver(TProjektData& p, bool& changed)
{
    // Assigns and sets changed only when the value differs, so a dialog accepted without edits
    // leaves changed false.
    const auto take = [&changed](auto& field, const auto& value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    const int norm = ComboBoxNorm->currentIndex();
    // The chosen row is mapped through weightIndexes_ to a definition's Id; with no row chosen
    // (-1) WeightID is kept.
    if (norm >= 0 && norm < static_cast<int>(weightIndexes_.size()) && kel::ConfWeightForm != nullptr)
        take(p.WeightID, kel::ConfWeightForm->Definitions[static_cast<std::size_t>(weightIndexes_[static_cast<std::size_t>(norm)])].Id);
    // Only a project without a file can have moved (ButtonDataClick).
    take(p.Dir, EditPath->text().toStdString());
    if (p.Version >= ProjectLayoutVersion) {
        take(p.MflFile, EditData->text().toStdString());
        // Recomputed from the data file's name each time, whether or not the name changed.
        p.IsBlockFile = TDataModul::IsFileList(p.MflFile);
    }
    take(p.PictureFile1, ListPictures->count() > 0 ? ListPictures->item(0)->text().toStdString() : std::string());
    take(p.PictureFile2, ListPictures->count() > 1 ? ListPictures->item(1)->text().toStdString() : std::string());
    // Bounded by both the item count and the table's rows.
    for (int row = 0; row < p.ItemCount && row < ValueList->rowCount(); ++row)
        take(p.Items[static_cast<std::size_t>(row)].Value, ValueList->item(row, 1)->text().toStdString());
    take(p.UseA8, CheckBoxA8->isChecked());
    // Runs first so that minutes typed without leaving the field are parsed into DialogMinutes.
    EditMinutesExit();
    take(p.TiA8s, static_cast<int32_t>(DialogMinutes * 60));
    // Splitting an empty text would give one empty line, so an empty comment gives none; every
    // stored line is then cleared.
    const QStringList lines = MemoComment->toPlainText().isEmpty()
                                  ? QStringList()
                                  : MemoComment->toPlainText().split(QLatin1Char('\n'));
    for (int i = 0; i < CommentLines; ++i)
        take(p.Comment[static_cast<std::size_t>(i)], i < lines.size() ? lines[i].toStdString() : std::string());
    // Only ever set here, never cleared.
    p.Modified = p.Modified || changed;
}

bool TEditProjektForm::validate()
{
    // The check sees the dialog's current fields plus the working copy's version, class and
    // template document.
    TProjectCheckInput in;
    in.Version = work_.Version;
    in.Dir = EditPath->text().toStdString();
    in.DataFile = EditData->text().toStdString();
    in.VibClass = work_.VibClass;
    in.ClassText = EditClass->text().toStdString();
    in.WeightSelected = ComboBoxNorm->currentIndex() >= 0;
    for (int i = 0; i < ListPictures->count(); ++i)
        in.Pictures.push_back(ListPictures->item(i)->text().toStdString());
    in.TemplateDocPath = kel::GetTemplateDocPath(programFolder_, work_.TemplateDoc);
    TProjectCheckServices s;
    s.FileExists = isFile;
    // The loader's boxes are collected, not shown: the check's box that
    // refuses the data carries them, one box for the failure.
    s.LoadData = [this](const std::string& path, TMultiFileDataStru& block, std::string& why) {
        if (kel::ConfWeightForm == nullptr)
            return int(errGeneral);
        std::vector<std::string> boxes;
        const int code = LoadMeasFileOrBlockCollecting(path, block, *kel::ConfWeightForm, texts_, boxes);
        for (const std::string& text : boxes)
            why += (why.empty() ? "" : "\r\n\r\n") + text;
        return code;
    };
    const TProjectCheckResult r = CheckProjectInput(in, s, texts_);
    // An acceptable input may still bring a warning box; a refused one brings an error box.
    if (!r.BoxText.empty())
        message(r.BoxText, r.Acceptable ? mkWarning : mkError, mbOK);
    return r.Acceptable;
}

void TEditProjektForm::ButtonApplyClick()
{
    // Read by the new, open and edit operations once the dialog has ended with 1.
    Evaluate = false;
    if (validate())
        done(1);
}

void TEditProjektForm::ButtonEvaluateClick()
{
    Evaluate = true;
    if (validate())
        done(1);
}

void TEditProjektForm::ButtonDataClick()
{
    if (kel::SelDataFileForm == nullptr)
        return;
    const std::string folder = EditPath->text().toStdString();
    // The current data file in the project folder is offered as the starting choice.
    std::string name = folder + EditData->text().toStdString();
    // The data lie in the project folder. A project that has no file yet
    // may still move: data chosen elsewhere offer their folder as the
    // project folder, so nothing typed so far is lost. A saved project's
    // dialog refuses other folders and says why.
    const bool mayMove = work_.FileName.empty();
    // The note is set only while the selection runs and cleared right after.
    kel::SelDataFileForm->RefusalNote = ProjectFolderRuleText(texts_);
    const bool chosen = kel::SelDataFileForm->SelectMeasFile(name, mayMove);
    kel::SelDataFileForm->RefusalNote.clear();
    if (!chosen)
        return;
    if (!fileNameFits(name))
        return;
    const std::string chosenFolder = FolderOfFileName(name);
    // Declining the move returns before anything is set, so both the folder and the data field
    // stay as they were.
    if (mayMove && chosenFolder != addSlash(folder)) {
        const std::string question = ProjectFolderMoveQuestion(chosenFolder, texts_);
        if (message(question, mkConfirmation, mbYes | mbNo) != mrYes)
            return;
        EditPath->setText(qs(chosenFolder));
    }
    // Only the file name is kept; the folder is the project folder.
    EditData->setText(qs(std::filesystem::path(name).filename().string()));
    const bool block = TDataModul::IsFileList(name);
    if (block) {
        double seconds = 0.0;
        if (GetBlockExposure(name, seconds, texts_, kel::MainForm)) {
            // Seconds are cut to whole minutes; 599.9 s becomes 599 s and then 9 min.
            DialogMinutes = static_cast<int>(seconds) / 60;
            EditMinutes->setText(QString::number(DialogMinutes));
        } else {
            // EditMinutesExit skips this text, so DialogMinutes keeps its former value.
            EditMinutes->setText(qs(UnknownText));
        }
    }
    // The exposure of a data block comes from its description.
    CheckBoxA8->setEnabled(!block);
    if (block)
        CheckBoxA8->setChecked(true);
    EditMinutes->setEnabled(!block && CheckBoxA8->isChecked());
}

bool TEditProjektForm::fileNameFits(const std::string& file)
{
    // The project file would keep a cut name, which names no file.
    if (ProjectTextFits(std::filesystem::path(file).filename().string()))
        return true;
    message(texts_.text(kTextNameTooLong) + "\r\n" + file, mkError, mbOK);
    return false;
}

void TEditProjektForm::ButtonPicturesClick()
{
    if (!SelectPictures)
        return;
    const std::vector<std::string> chosen = SelectPictures(EditPath->text().toStdString());
    // The list is emptied even when the selection was cancelled.
    ListPictures->clear();
    const std::string folder = EditPath->text().toStdString();
    const auto add = [&](const std::string& file) {
        // Only files in the project folder (letter case ignored) whose names fit are added; others
        // are skipped without a message.
        if (SameTextIgnoringCase(FolderOfFileName(file), addSlash(folder)) && fileNameFits(file))
            ListPictures->addItem(qs(std::filesystem::path(file).filename().string()));
    };
    // At most two pictures are kept, the last chosen first: choosing a, b, c gives c, then b.
    if (!chosen.empty())
        add(chosen.back());
    if (chosen.size() >= 2)
        add(chosen[chosen.size() - 2]);
}

void TEditProjektForm::CheckBoxA8Click()
{
    // Enabled only when checked and not locked by a data block.
    EditMinutes->setEnabled(CheckBoxA8->isChecked() && CheckBoxA8->isEnabled());
}

void TEditProjektForm::EditMinutesExit()
{
    if (EditMinutes->text().toStdString() == UnknownText)
        return; // the block's exposure could not be read; the minutes stay
    // The previous minutes serve as the fallback; a note explains a refused entry.
    const TMinutesLeft left = LeaveMinutesField(EditMinutes->text().toStdString(), DialogMinutes, 0, texts_);
    DialogMinutes = left.Minutes;
    EditMinutes->setText(qs(left.Shown));
    if (!left.Note.empty())
        SayFieldRefused(*EditMinutes, qs(left.Note));
}

// ---- The project operations ----

int TEditProjektForm::NewProject(TVibClass vibClass, const std::string& folder, bool& evaluate)
{
    evaluate = false;
    TProjektData p;
    ClearProject(p, kel::ConfWeightForm);
    // Template items are taken only for classes below TemplateClassCount.
    if (kel::SelProjektTemplForm != nullptr && vibClass < TemplateClassCount)
        TakeTemplateItems(kel::SelProjektTemplForm->Active.Templates[vibClass], p);
    p.VibClass = vibClass;
    adoptTemplateDoc(p);
    p.Dir = addSlash(folder);
    p.UseA8 = true;
    p.TiA8s = DefaultExposureSeconds;
    if (const TConfWeightForm* w = kel::ConfWeightForm)
        p.WeightID = NewProjectWeightId(vibClass, *w);
    bool changed = false;
    const int result = ExecuteProjectDialog(p, changed);
    // Returns 2 on cancel, or another non-1 result from the dialog.
    if (result != 1)
        return result;
    Project = p;
    Project.Valid = true;
    // The new project has no file yet: a later save must not overwrite the
    // file of the project it replaced.
    CurrentFile.clear();
    // A cancelled or failed save still keeps the new project but returns 1, so afterProjectAction
    // neither evaluates nor loads data.
    if (SaveProjectAs() != 0)
        return 1;
    evaluate = Evaluate;
    return 0;
}

int TEditProjektForm::OpenProject(bool editAfterOpen, bool& evaluate)
{
    evaluate = false;
    if (kel::DialogModul == nullptr)
        return -1;
    // Without a file yet, the dialog starts on all project files in the current folder.
    std::string name = CurrentFile.empty() ? CurrentFolder + "*.spj" : CurrentFile;
    // true lets the user open projects from any folder.
    if (!kel::DialogModul->ExecuteOpen(texts_.text(kTextOpen), true, name, pfkProject))
        return -1;
    TProjektData p;
    // Every failure tells why: the data block's reader (of a block that
    // exists) and the loader of an old project's files show their own
    // boxes, the rest is said here.
    bool told = false;
    std::string missingBlock;
    TProjectServices s = FileServices();
    // A block that exists but cannot be read has shown its own box. One that does not exist is
    // named after the load fails.
    s.BlockExposure = [this, &told, &missingBlock](const std::string& block, double& seconds) {
        const bool ok = GetBlockExposure(block, seconds, texts_, kel::MainForm);
        if (!ok && isFile(block))
            told = true;
        else if (!ok)
            missingBlock = block;
        return ok;
    };
    s.ShowError = [&told](const std::string& text) {
        message(text, mkError, mbOK);
        told = true;
    };
    // An old project's file list that fails without a message has been
    // told by the loader (a mask file's box).
    s.LoadFileList = [load = s.LoadFileList, &told](const std::vector<std::string>& files,
                                                    TMultiFileDataStru& block, std::string& msg) {
        const int code = load(files, block, msg);
        if (code != errOk && msg.empty())
            told = true;
        return code;
    };
    const int code = kel::LoadProjectFile(name, p, s);
    if (code != errOk) {
        // A missing block is reported in preference; otherwise a generic box is shown only when
        // nothing was told yet.
        if (!missingBlock.empty())
            showError(texts_.text(kTextDataLoadError), errFileMissing, missingBlock);
        else if (!told)
            showError(texts_.text(kTextReadError), code, name);
        return -1;
    }
    // A project made from a template that had no document yet takes the
    // one its class's template has now; the file learns it with the next
    // write.
    if (adoptTemplateDoc(p))
        p.Modified = true;
    Project = p;
    CurrentFile = name;
    const std::string folder = FolderOfFileName(name);
    // The folder is compared ignoring letter case and stored only when it differs.
    if (!SameTextIgnoringCase(folder, CurrentFolder))
        setCurrentFolder(folder);
    if (!editAfterOpen)
        return 0;
    bool changed = false;
    // Cancelling the dialog returns -1, but Project and CurrentFile already hold the opened
    // project.
    if (ExecuteProjectDialog(Project, changed) != 1)
        return -1;
    evaluate = Evaluate;
    // Saved when the dialog changed something or the template document was adopted.
    if (changed || Project.Modified)
        SaveProject();
    return 0;
}

int TEditProjektForm::EditProject(bool& evaluate)
{
    evaluate = false;
    // With no project loaded, editing opens one and goes straight into the dialog.
    if (!Project.Valid)
        return OpenProject(true, evaluate);
    bool changed = false;
    // Changes are not saved here; they stay flagged in Project.Modified.
    if (ExecuteProjectDialog(Project, changed) != 1)
        return -1;
    evaluate = Evaluate;
    return 0;
}

int TEditProjektForm::writeWithRetry(const std::string& fileName, TProjektData& p)
{
    int systemError = 0;
    // Repeats until the write succeeds or the answer is anything other than Retry; systemError
    // feeds the reason text.
    while (SaveProjectFile(fileName, p, &systemError) != errOk)
        if (message(ProjectSaveErrorText(fileName, fileWriteReason(systemError, texts_, fileName), texts_), mkError,
                    mbRetry | mbCancel) != mrRetry)
            return -1;
    return 0;
}

bool TEditProjektForm::adoptTemplateDoc(TProjektData& p) const
{
    return kel::SelProjektTemplForm != nullptr && AdoptClassTemplateDoc(p, kel::SelProjektTemplForm->Active);
}

bool TEditProjektForm::CanQuit()
{
    // No question is asked when nothing is unsaved.
    if (!ProjectUnsaved(Project, CurrentFile))
        return true;
    const int answer = message(UnsavedProjectQuestion(Project, CurrentFile, texts_), mkConfirmation,
                               mbYes | mbNo | mbCancel);
    if (answer == mrNo)
        return true;
    if (answer != mrYes)
        return false;
    // The panel is refreshed after the save attempt, whether it succeeded or not.
    const bool saved = SaveProject() == 0;
    ShowProjectPanel();
    return saved;
}

std::string TEditProjektForm::ProposedFolder() const
{
    // Only folders that exist are proposed (the settings' defaults name
    // folders that may never have been made).
    const auto existing = [](const std::string& folder) {
        return !folder.empty() && QDir(qs(folder)).exists() ? folder : std::string();
    };
    TProjectFolderCandidates c;
    if (Project.Valid)
        c.OpenProject = existing(Project.Dir);
    if (kel::DataModul != nullptr && kel::DataModul->CurData.FileCount > 0)
        c.LoadedData = existing(kel::DataModul->CurData.Folder);
    if (settings_ != nullptr) {
        c.LastProject = existing(settings_->GetPathProjectData());
        c.LastMeasurement = existing(settings_->GetPathMeasData());
    }
    c.Home = QDir::homePath().toStdString();
    c.ProgramFolder = programFolder_;
    // ProposedProjectFolder chooses among the candidates gathered here.
    return kel::ProposedProjectFolder(c);
}

int TEditProjektForm::SaveProject()
{
    if (!Project.Valid) {
        if (kel::MainForm != nullptr && kel::MainForm->Beep)
            kel::MainForm->Beep();
        return -1;
    }
    // A project that has no file yet is saved under a name first.
    if (CurrentFile.empty())
        return SaveProjectAs();
    return writeWithRetry(CurrentFile, Project);
}

int TEditProjektForm::SaveProjectAs()
{
    if (!Project.Valid || kel::DialogModul == nullptr)
        return -1;
    // Proposes the project's own name in its folder, or all project files there when it has none
    // yet.
    std::string name = Project.Dir + (Project.FileName.empty() ? std::string("*.spj") : Project.FileName);
    // false keeps saving in the proposed folder and requires that folder to exist.
    if (!kel::DialogModul->ExecuteSave(texts_.text(kTextSaveAs), false, name, pfkProject))
        return -1;
    // Set before the write; it stays set even when the write is given up, while CurrentFile does
    // not change.
    Project.FileName = std::filesystem::path(name).filename().string();
    if (writeWithRetry(name, Project) != 0)
        return -1;
    CurrentFile = name;
    setCurrentFolder(FolderOfFileName(name));
    return 0;
}

int TEditProjektForm::LoadProjectData(bool showRaw)
{
    if (!Project.Valid || kel::DataModul == nullptr || kel::ConfWeightForm == nullptr)
        return errGeneral;
    TDataModul& data = *kel::DataModul;
    const TConfWeightForm& weights = *kel::ConfWeightForm;
    const int index = weights.IndexOfId(Project.WeightID);
    // Without the project's weighting definition no data are loaded.
    if (index < 0) {
        message(texts_.text(kTextNoWeighting), mkError, mbOK);
        return errNormUnavailable;
    }
    const auto applyWeighting = [&] {
        const int code = weights.ApplyWeighting(data.CurData, index);
        if (code != errOk)
            showError(texts_.text(kTextWeightingError), code, "");
        return code;
    };

    // A project with no data file but a block kept in memory takes that block, optionally shows it
    // raw, and is then weighted.
    if (Project.MflFile.empty() && Project.OldBlock) {
        data.TakeOverDataBlock(*Project.OldBlock);
        if (showRaw && kel::MainEvalRoad != nullptr) {
            const int code = kel::MainEvalRoad->LoadAndShowRaw();
            if (code != errOk)
                return code;
        }
        return applyWeighting();
    }

    const std::string path = Project.Dir + Project.MflFile;
    std::string current;
    data.GetMeasFileName(current);
    // Another file than the one loaded is read anew. For the same file, it is only weighted again
    // when the weighting differs.
    if (!SameTextIgnoringCase(path, current)) {
        if (kel::MainEvalRoad != nullptr)
            kel::MainEvalRoad->ResetDisplay();
        if (Project.MflFile.empty() || !isFile(path)) {
            message(texts_.text(kTextLoadData) + "\r\n\r\n" + texts_.text(kTextDataMissing) + "\r\n    " + path,
                    mkError, mbOK);
            return errFileMissing;
        }
        int code = errGeneral;
        bool told = false;
        if (showRaw && kel::MainEvalRoad != nullptr) {
            // The block opener tells its failures itself.
            code = kel::MainEvalRoad->OpenBlockFile(path);
            told = true;
        } else if (kel::MainEvalRoad != nullptr && kel::MainEvalRoad->Loader) {
            auto block = std::make_unique<TMultiFileDataStru>();
            TDataModul::InitMultiFileData(*block);
            // The loader names the file and the reason of its failures; a
            // file that vanished (an empty block) is told here.
            code = kel::MainEvalRoad->Loader(path, *block);
            told = code != errOk;
            // A load that succeeds with no files counts as a missing file.
            if (code == errOk && block->FileCount == 0)
                code = errFileMissing;
            if (code == errOk)
                data.TakeOverDataBlock(*block);
        }
        if (code != errOk) {
            if (!told)
                showError(texts_.text(kTextDataLoadError), code, path);
            return code;
        }
        // The block knows where it came from, so that the next load of the
        // same data is seen as such.
        data.CurData.Folder = Project.Dir;
        data.CurData.SetName = Project.MflFile;
        const int weighted = applyWeighting();
        if (weighted != errOk)
            return weighted;
    } else if (data.CurData.WeightConfId != Project.WeightID) {
        // Traces of the earlier weighting are cleared before the same data are weighted anew.
        if (kel::DiaForm != nullptr)
            kel::DiaForm->ClearTraces(true);
        const int weighted = applyWeighting();
        if (weighted != errOk)
            return weighted;
    }
    // Reached after a fresh load or a reweighting, and also when the data were already loaded and
    // weighted.
    SetBlockExposureFromProject(Project, data.CurData);
    return errOk;
}

int TEditProjektForm::EvaluateProject()
{
    if (kel::MainEvalRoad == nullptr || kel::DataModul == nullptr)
        return errGeneral;
    // Nothing of an earlier evaluation stays up behind a box that tells why
    // this one cannot run, nor is offered while it runs.
    kel::MainEvalRoad->ShowNothingEvaluated();
    if (LoadProjectData(false) != errOk) {
        kel::MainEvalRoad->ShowNothingEvaluated();
        return errGeneral;
    }
    kel::MainEvalRoad->ResetDisplay();
    ApplyProjectExposure(Project, kel::DataModul->CurData);
    // The evaluation starts with an empty cache.
    kel::MainEvalRoad->EmptyCacheFirst = true;
    if (kel::MainEvalRoad->EvaluateAndShow() != errOk)
        return errGeneral;
    if (adoptTemplateDoc(Project)) {
        Project.Modified = true;
        ShowProjectPanel();
    }
    // A report is made only when the hook is set; otherwise the evaluation counts as done.
    return CreateWordReport ? CreateWordReport(Project) : errOk;
}

void TEditProjektForm::ClearCurrentProject()
{
    ClearProject(Project, kel::ConfWeightForm);
    CurrentFile.clear();
    ShowProjectPanel();
}

// ---- The main window's project actions ----

void TEditProjektForm::NewProjectClick()
{
    if (kel::ProjVibClassForm == nullptr)
        return;
    // The current project's class is preselected, and a folder that exists is proposed.
    TVibClass vibClass = Project.VibClass;
    std::string folder = ProposedFolder();
    if (kel::ProjVibClassForm->Execute(vibClass, folder) != 1)
        return;
    bool evaluate = false;
    const int result = NewProject(vibClass, folder, evaluate);
    afterProjectAction(result, evaluate, true);
}

void TEditProjektForm::afterProjectAction(int result, bool evaluate, bool loadData)
{
    // The panel is always refreshed. Only a result of 0 leads on to evaluating, or to loading and
    // showing the raw data.
    ShowProjectPanel();
    if (result != 0)
        return;
    if (evaluate)
        EvaluateProject();
    else if (loadData)
        LoadProjectData(true);
}

void TEditProjektForm::OpenProjectClick()
{
    bool evaluate = false;
    const int result = OpenProject(true, evaluate);
    afterProjectAction(result, evaluate, true);
}

void TEditProjektForm::EditProjectClick()
{
    bool evaluate = false;
    const int result = EditProject(evaluate);
    // Editing alone does not load data; only a chosen evaluation runs.
    afterProjectAction(result, evaluate, false);
}

void TEditProjektForm::SaveProjectClick()
{
    SaveProject();
    ShowProjectPanel();
}

void TEditProjektForm::SaveProjectAsClick()
{
    SaveProjectAs();
    ShowProjectPanel();
}

void TEditProjektForm::EvaluateProjectClick()
{
    // Without a loaded project, Evaluate opens one first.
    if (Project.Valid)
        EvaluateProject();
    else
        OpenProjectClick();
}

} // namespace kel
