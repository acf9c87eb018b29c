/*
 * Keeps one open and one save file dialog, prepares them for each use, and vetoes a choice whose
 * folder is not allowed. Prepare sets the title, filters, default suffix, start folder and file,
 * and records PresetFolder and AllowOtherFolder. The CanClose callbacks read these through
 * DialogCanClose when the user accepts. Execute prepares, runs the dialog (through RunDialog when
 * set) and reads the chosen name back only from the two tagged dialogs.
 */
#include "tdwidgets/DialogModul.h"

#include "tdview/FileDialogRules.h"
#include "tddata/MainServices.h"

#include <QFileInfo>
#include <QVariant>

namespace kel {

namespace {

const char* const kTag = "tag";

} // namespace

TDialogModul::TDialogModul(QWidget* owner, const TLangTable& texts, TMainServices* mainServices)
    : texts_(texts), mainServices_(mainServices)
{
    OpenDialog = new TFileDialog(owner);
    SaveDialog = new TFileDialog(owner);
    openGuard_ = OpenDialog;
    saveGuard_ = SaveDialog;
    // Asked before the dialog closes on a choice; false keeps the dialog open.
    OpenDialog->CanClose = [this](const std::string& chosen) {
        bool canClose = true;
        DialogCanClose(chosen, canClose);
        return canClose;
    };
    SaveDialog->CanClose = [this](const std::string& chosen) {
        bool canClose = true;
        DialogCanClose(chosen, canClose);
        // Saving also requires the chosen folder to exist. This applies only after PrepareSave set
        // savePathMustExist_, that is when other folders are not allowed.
        if (canClose && savePathMustExist_ && !QFileInfo(QString::fromStdString(FolderOfFileName(chosen))).isDir()) {
            canClose = false;
            if (mainServices_)
                mainServices_->MessageDialog(FolderChangeMessage(texts_, texts_.text(251), PresetFolder), mkError,
                                             mbOK);
        }
        return canClose;
    };
    DataModuleCreate();
}

TDialogModul::~TDialogModul()
{
    delete saveGuard_.data();
    delete openGuard_.data();
}

void TDialogModul::DataModuleCreate()
{
    // Tags 0 and 1 mark the two dialogs whose names GetDialogFileName returns.
    OpenDialog->setProperty(kTag, 0);
    SaveDialog->setProperty(kTag, 1);
}

void TDialogModul::GetDialogFileName(const QFileDialog* dialog, std::string& name) const
{
    // Cleared first, so any other dialog yields an empty name.
    name.clear();
    const auto* fileDialog = qobject_cast<const TFileDialog*>(dialog);
    if (!fileDialog)
        return;
    const QVariant tag = fileDialog->property(kTag);
    if (tag.isValid() && (tag.toInt() == 0 || tag.toInt() == 1))
        name = fileDialog->FileName();
}

void TDialogModul::GetDefaultExt(uint8_t kind, std::string& ext)
{
    ext = ProjectDefaultExt(kind);
}

void TDialogModul::GetFilter(uint8_t kind, std::string& filter) const
{
    filter = ProjectFilter(kind, texts_);
}

void TDialogModul::prepare(TFileDialog& dialog, const std::string& title, bool allowOtherFolder,
                           const std::string& fileName, uint8_t kind)
{
    // Shared with DialogCanClose, so each prepare resets them for the dialog about to run.
    AllowOtherFolder = allowOtherFolder;
    PresetFolder = PresetFolderOf(fileName);
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setHistory({});
    std::string filter;
    GetFilter(kind, filter);
    // An empty filter string sets no filters at all.
    dialog.setNameFilters(filter.empty() ? QStringList() : QtNameFilters(filter));
    dialog.setDefaultSuffix(QString::fromStdString(ProjectDefaultExt(kind)));
    dialog.setDirectory(QString::fromStdString(PresetFolder));
    dialog.selectFile(QString::fromStdString(fileName));
}

void TDialogModul::PrepareSave(const std::string& title, bool allowOtherFolder, const std::string& fileName,
                               uint8_t kind)
{
    prepare(*SaveDialog, title, allowOtherFolder, fileName, kind);
    savePathMustExist_ = !allowOtherFolder;
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    // The dialog asks before an existing file is overwritten.
    SaveDialog->setOption(QFileDialog::DontConfirmOverwrite, false);
}

void TDialogModul::PrepareOpen(const std::string& title, bool allowOtherFolder, const std::string& fileName,
                               uint8_t kind)
{
    prepare(*OpenDialog, title, allowOtherFolder, fileName, kind);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
}

bool TDialogModul::run(TFileDialog& dialog, std::string& fileName)
{
    // Any result other than Accepted returns false and leaves fileName as it came in.
    if ((RunDialog ? RunDialog(dialog) : dialog.exec()) != QDialog::Accepted)
        return false;
    GetDialogFileName(&dialog, fileName);
    return true;
}

bool TDialogModul::ExecuteSave(const std::string& title, bool allowOtherFolder, std::string& fileName, uint8_t kind)
{
    PrepareSave(title, allowOtherFolder, fileName, kind);
    // fileName is both the proposed file and, on acceptance, the chosen one.
    return run(*SaveDialog, fileName);
}

bool TDialogModul::ExecuteOpen(const std::string& title, bool allowOtherFolder, std::string& fileName, uint8_t kind)
{
    PrepareOpen(title, allowOtherFolder, fileName, kind);
    return run(*OpenDialog, fileName);
}

void TDialogModul::DialogCanClose(const std::string& chosenFile, bool& canClose)
{
    // PresetFolder and AllowOtherFolder are those set by the last prepare.
    canClose = FolderChoiceAllowed(chosenFile, PresetFolder, AllowOtherFolder);
    if (!canClose && mainServices_)
        mainServices_->MessageDialog(FolderChangeMessage(texts_, texts_.text(251), PresetFolder), mkError, mbOK);
}

} // namespace kel
