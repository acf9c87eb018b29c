#pragma once
// The measurement-file dialogs: TOpenDataDialog, Qt's file dialog with a
// preview panel below its controls that shows, while the user moves through
// the files, the start, kind, duration, channels and comment of the file or
// data block under the cursor (tdview/DataPreview.h decides what); its save
// variant TSaveDataDialog, in which the comment can be edited and cleared;
// and TSelDataFileForm (global instance SelDataFileForm, never shown), which
// owns one dialog of each kind and offers the two ready operations: choose a
// measurement file or data block to open, and choose the name and comment a
// data block is saved under, both optionally confined to one folder.
//
// File names are UTF-8 with "/" separators; a folder ends with "/".

#include "instrument/Records.h"
#include "tdview/DataPreview.h"
#include "tddata/LanguModul.h"
#include "tdwidgets/FileDialog.h"

#include <QPointer>

#include <string>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QTableWidget;

namespace kel {

class TDataModul;
class TMainServices;

// What the dialogs need from the program. Nothing is owned; what is given
// must outlive the dialogs.
struct TDataDialogContext {
    const TLangTable* Texts = nullptr;    // null: the program's table
    const TDataModul* TextSource = nullptr; // texts of start, kind, duration, channels; null: no preview
    TPreviewLoader Loader;                // the data block editor's loader
    std::string FileFilter;               // TUtility::GetFileFilter(1)
    TMainServices* MainServices = nullptr; // error boxes; null: not shown
};

class TOpenDataDialog : public TFileDialog {
    Q_OBJECT
public:
    TOpenDataDialog(QWidget* owner, const TDataDialogContext& context);

    // The file last previewed.
    std::string PreviousSelection;
    // The measurement or data block loaded for the preview; kept between
    // runs.
    TMultiFileDataStru PreviewBlock;
    // The comment of the previewed block; after the dialog closed, the text
    // of the comment field.
    std::string Comment;

    // Comment read-only and coloured like the grid, clear button hidden,
    // then the open dialog runs. True when the user confirmed.
    virtual bool Execute();
    // The set-up of Execute without running the dialog: of the open dialog
    // (PrepareOpen) and of the save dialog (PrepareSave).
    void PrepareOpen();
    void PrepareSave();

    // The preview controls.
    QFrame* DataPanel;
    QLabel* DataLabel;
    QTableWidget* ListEditor;
    QLabel* CommentLabel;
    QPlainTextEdit* MemoComment;
    QPushButton* ClearButton;

public slots:
    virtual void ClearButtonClick();
    // The selection-change notification: previews `fileName` unless it is
    // the file previewed last. Showing the dialog forgets the last file and
    // previews the preset file at once.
    void SelectionChange(const QString& fileName);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void showPreview(const TDataPreview& preview);

    // How much taller than the system dialog the first showing makes it.
    static constexpr int PanelExtraHeight = 280;
    TDataDialogContext context_;
    bool enlarged_ = false;
};

class TSaveDataDialog : public TOpenDataDialog {
    Q_OBJECT
public:
    using TOpenDataDialog::TOpenDataDialog;
    // Comment editable on white, clear button shown, then the save dialog
    // runs.
    bool Execute() override;
};

class TSelDataFileForm : public QObject {
    Q_OBJECT
public:
    // The dialogs are children of owner (may be null); whichever of the two
    // goes first frees them.
    TSelDataFileForm(QWidget* owner, const TDataDialogContext& context);
    ~TSelDataFileForm() override;

    TOpenDataDialog* OpenDataDialog;
    TSaveDataDialog* SaveDataDialog;
    // The folder rule of the running dialog.
    bool AllowOtherFolder = false;
    std::string PresetFolder;
    // A line the refusal of a file from another folder adds, saying the
    // caller's rule (empty: none).
    std::string RefusalNote;

    // Lets the user choose a measurement file or data block. PresetFolder :=
    // the folder of fileName (PresetFolderOf: made absolute). A preset folder that does not exist, with no
    // other folder allowed, gives the error box 590 and false before any
    // dialog opens. On confirmation fileName := the chosen file; the result
    // is the dialog's answer.
    bool SelectMeasFile(std::string& fileName, bool allowOtherFolder);
    // The same for the name a data block is saved under; on confirmation
    // also comment := the dialog's comment (the caller's comment is only
    // written).
    bool SelectListFileToSave(std::string& fileName, std::string& comment, bool allowOtherFolder);
    // The can-close handler of both dialogs: false, after the error box 250,
    // when the chosen file lies outside PresetFolder and no other folder is
    // allowed.
    void CheckFolder(const std::string& chosenFile, bool& canClose);

private:
    // Steps shared by both operations; false when the preset folder is
    // refused.
    bool prepare(TOpenDataDialog& dialog, const std::string& fileName, bool allowOtherFolder);

    TDataDialogContext context_;
    QPointer<TOpenDataDialog> openGuard_;
    QPointer<TSaveDataDialog> saveGuard_;
};

} // namespace kel
