/*
 * Provides two project dialogs. TEditPathForm wraps a file dialog and picks a folder by taking the
 * folder of the chosen file name. TProjVibClassForm asks for a vibration class and a project
 * folder, and its Search button calls SelectFolder through the global EditPathForm. Both run
 * modally through runModal, so a test can replace the loop through RunModal. Execute copies the
 * values in and writes class and folder back only when the dialog ends with 1.
 */
#include "tdui/ProjektForms.h"

#include "ProjektFormsCommon.h"

#include "tddata/LanguModul.h"
#include "tddata/Utility.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdview/FileDialogRules.h"
#include "tdwidgets/FileDialog.h"
#include "tdwidgets/StoredTextGuard.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kel {

using namespace projekt_forms;

// ButtonSearchClick does nothing while EditPathForm is null.
TEditPathForm* EditPathForm = nullptr;
TProjVibClassForm* ProjVibClassForm = nullptr;

namespace {

// Indexes into the language table given to each form.
constexpr int kTextCaption = 570;
constexpr int kTextClass = 272;
constexpr int kTextFolder = 571;
constexpr int kTextSearch = 572;
constexpr int kTextNext = 573;
constexpr int kTextProjects = 574;
constexpr int kTextSearchTitle = 575;
constexpr int kTextCancel = 199;

} // namespace

// LanguageIndex counts from 1 into LangCodes; with codes {"en","de"}, index 2 reads "de" and gives
// true, case ignored. Without a main window, or with an index outside 1 to the code count, German
// is assumed.
bool ProgramSpeaksGerman(const TLangTable& table)
{
    if (kel::MainForm == nullptr)
        return true;
    const int index = kel::MainForm->LanguageIndex;
    if (index < 1 || index > static_cast<int>(table.LangCodes.size()))
        return true;
    return SameTextIgnoringCase(table.LangCodes[static_cast<std::size_t>(index - 1)], "de");
}

// AnyFile lets the user accept a name that does not exist yet, so a folder can be chosen before
// any file in it exists.
TEditPathForm::TEditPathForm(QWidget* owner, const TLangTable&) : QObject(owner)
{
    OpenDialog = new TFileDialog(owner);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::AnyFile);
}

TEditPathForm::~TEditPathForm() = default;

// Returns -1 on cancel or an empty name, leaving folder and exists untouched; otherwise returns 0,
// sets folder to the folder of the chosen name and sets exists to whether that folder is on disk.
int TEditPathForm::SelectFolder(const std::string& title, const std::string& filter, bool& exists,
                                std::string& folder)
{
    OpenDialog->setWindowTitle(qs(title));
    OpenDialog->SetFilter(filter);
    OpenDialog->setDefaultSuffix(QString());
    // The dialog starts in the given folder only when that folder exists; otherwise it keeps its
    // current directory.
    if (!folder.empty() && QDir(qs(folder)).exists())
        OpenDialog->setDirectory(qs(folder));
    OpenDialog->selectFile(QStringLiteral("*.*"));
    if (runModal(RunModal, *OpenDialog) != QDialog::Accepted)
        return -1;
    const std::string chosen = OpenDialog->FileName();
    if (chosen.empty())
        return -1;
    folder = FolderOfFileName(chosen);
    exists = QDir(qs(folder)).exists();
    return 0;
}

TProjVibClassForm::TProjVibClassForm(QWidget* owner, const TLangTable& texts) : QDialog(owner), texts_(texts)
{
    setObjectName(QStringLiteral("ProjVibClassForm"));
    setWindowTitle(qs(texts_.text(kTextCaption)));
    ComboBoxMeasMode = new QComboBox(this);
    ComboBoxMeasMode->setEditable(false);
    // One entry per template class, in class order, so a combo index equals the TVibClass value.
    for (int c = 0; c < TemplateClassCount; ++c)
        ComboBoxMeasMode->addItem(qs(VibClassName(c, ProgramSpeaksGerman(texts_))));
    EditProjektPfad = new QLineEdit(this);
    EditProjektPfad->setMinimumWidth(360);
    GuardStoredText(EditProjektPfad, ProjectFolderFits, texts_);
    ButtonSearch = new QPushButton(qs(texts_.text(kTextSearch)), this);
    ButtonOk = new QPushButton(qs(texts_.text(kTextNext)), this);
    ButtonOk->setDefault(true);
    ButtonQuit = new QPushButton(qs(texts_.text(kTextCancel)), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(qs(texts_.text(kTextClass)), this), 0, 0);
    grid->addWidget(ComboBoxMeasMode, 0, 1, 1, 2);
    grid->addWidget(new QLabel(qs(texts_.text(kTextFolder)), this), 1, 0);
    grid->addWidget(EditProjektPfad, 1, 1);
    grid->addWidget(ButtonSearch, 1, 2);
    // Said where the folder is chosen: the project dialog later refuses data
    // from elsewhere.
    LabelRule = new QLabel(qs(ProjectFolderRuleText(texts_)), this);
    LabelRule->setWordWrap(true);
    grid->addWidget(LabelRule, 2, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonQuit);
    grid->addLayout(buttons, 3, 0, 1, 3);

    connect(ComboBoxMeasMode, &QComboBox::activated, this, &TProjVibClassForm::ComboBoxMeasModeExit);
    connect(ButtonSearch, &QPushButton::clicked, this, &TProjVibClassForm::ButtonSearchClick);
    // Ok reads the combo once more before closing with 1, so ChosenClass matches the shown entry
    // even when activated never fired.
    connect(ButtonOk, &QPushButton::clicked, this, [this] {
        ComboBoxMeasModeExit();
        done(1);
    });
    // Cancel ends with 2; Execute treats it like any other non-1 result.
    connect(ButtonQuit, &QPushButton::clicked, this, [this] { done(2); });
}

// A class outside the list shows the first entry, while ChosenClass keeps the given value until Ok
// reads the combo. Any result other than 1, including closing the window, returns 2 and leaves
// both arguments unchanged. The folder is returned as typed.
int TProjVibClassForm::Execute(TVibClass& vibClass, std::string& folder)
{
    ComboBoxMeasMode->setCurrentIndex(vibClass < TemplateClassCount ? vibClass : 0);
    ChosenClass = vibClass;
    EditProjektPfad->setText(qs(folder));
    const int result = runModal(RunModal, *this);
    if (result != 1)
        return 2;
    vibClass = ChosenClass;
    folder = EditProjektPfad->text().toStdString();
    return 1;
}

// A combo with no valid selection, where currentIndex is -1, falls back to class 0 and shows that
// entry.
void TProjVibClassForm::ComboBoxMeasModeExit()
{
    int index = ComboBoxMeasMode->currentIndex();
    if (index < 0 || index >= TemplateClassCount) {
        index = 0;
        ComboBoxMeasMode->setCurrentIndex(0);
    }
    ChosenClass = static_cast<TVibClass>(index);
}

// The search starts from the typed folder, and the result is shown with a trailing backslash
// added; the filter string takes the form "name (*.spj)|*.spj".
void TProjVibClassForm::ButtonSearchClick()
{
    if (kel::EditPathForm == nullptr)
        return;
    std::string folder = EditProjektPfad->text().toStdString();
    bool exists = false;
    if (kel::EditPathForm->SelectFolder(texts_.text(kTextSearchTitle),
                                        texts_.text(kTextProjects) + " (*.spj)|*.spj", exists, folder) == 0)
        EditProjektPfad->setText(qs(TUtility::AddTrailingBackslash(folder)));
}

} // namespace kel
