#pragma once
// TDialogModul (global instance DialogModul): the one pair of file dialogs
// through which project files (".spj", kind 0) and project template files
// (".pvd", kind 1) are opened and saved, optionally confined to the folder
// of a given file name (tdview/FileDialogRules.h holds the kinds and the
// folder rule).
//
// File names are UTF-8 with "/" separators; a folder ends with "/".

#include "tddata/LanguModul.h"
#include "tdwidgets/FileDialog.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace kel {

class TMainServices;

class TDialogModul : public QObject {
    Q_OBJECT
public:
    // The dialogs are children of owner (may be null); whichever of the two
    // goes first frees them. mainServices shows the error boxes (null: not
    // shown). Neither is owned.
    TDialogModul(QWidget* owner, const TLangTable& texts = langTable(), TMainServices* mainServices = nullptr);
    ~TDialogModul() override;

    // Tag 0 and tag 1 (the property "tag" of each dialog).
    TFileDialog* OpenDialog;
    TFileDialog* SaveDialog;
    // The folder rule of the running dialog.
    bool AllowOtherFolder = false;
    std::string PresetFolder;
    // Runs a dialog's modal loop (default: exec()); tests replace it.
    std::function<int(QDialog& dialog)> RunDialog;

    // Sets the tags: open dialog 0, save dialog 1.
    void DataModuleCreate();
    // The chosen file of the dialog with tag 0 or 1; empty for any other.
    void GetDialogFileName(const QFileDialog* dialog, std::string& name) const;
    static void GetDefaultExt(uint8_t kind, std::string& ext);
    void GetFilter(uint8_t kind, std::string& filter) const;

    // Run the dialog with the title, the filter and default extension of
    // kind, the folder of fileName (PresetFolderOf) as the initial and preset folder and
    // fileName preset. On confirmation fileName := the chosen file. True
    // when the user confirmed; cancel leaves fileName unchanged.
    bool ExecuteSave(const std::string& title, bool allowOtherFolder, std::string& fileName, uint8_t kind);
    bool ExecuteOpen(const std::string& title, bool allowOtherFolder, std::string& fileName, uint8_t kind);
    // The set-up of ExecuteSave / ExecuteOpen without running the dialog.
    void PrepareSave(const std::string& title, bool allowOtherFolder, const std::string& fileName, uint8_t kind);
    void PrepareOpen(const std::string& title, bool allowOtherFolder, const std::string& fileName, uint8_t kind);

    // The can-close handler of both dialogs: false, after the error box 250
    // with text 251 and the preset folder, when the chosen file lies outside
    // PresetFolder and no other folder is allowed. The save dialog confined
    // to its folder also refuses a folder that does not exist.
    void DialogCanClose(const std::string& chosenFile, bool& canClose);

private:
    void prepare(TFileDialog& dialog, const std::string& title, bool allowOtherFolder, const std::string& fileName,
                 uint8_t kind);
    // Runs the dialog; on confirmation fileName := its file.
    bool run(TFileDialog& dialog, std::string& fileName);

    const TLangTable& texts_;
    TMainServices* mainServices_;
    QPointer<TFileDialog> openGuard_;
    QPointer<TFileDialog> saveGuard_;
    bool savePathMustExist_ = false;
};

} // namespace kel
