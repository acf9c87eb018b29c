#pragma once
// The data block editor's window: the measurement kind and data folder, the
// folder's files on the left, the chosen files in block order with their
// exposure minutes on the right, and the summary below. Every decision lives
// in the list logic (tdview/BlockEditList.h); this only shows and collects.
// The list is not owned and must outlive the dialog. The program keeps one
// for the whole run (EditFileListForm).

#include "tdview/BlockEditList.h"

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace kel {

class TMainServices;

// What the window needs from the rest of the program; each may stay empty.
struct TBlockEditServices {
    TBlockEditList::TChainLoader Load;   // a file with its continuation files
    TBlockEditList::TChainTexts Texts;   // start, duration and channel texts of a row
    std::function<std::string(double seconds)> FormatDuration;
    // The folder dialog: starts in folder, gives a chosen file; false when
    // cancelled. Empty: the program's file dialog.
    std::function<bool(const std::string& folder, std::string& chosenFile)> SelectFolder;
    // The exposure dialog: 1 and the new minutes when confirmed.
    std::function<int(const std::string& name, int32_t& minutes)> EditTi;
    std::function<void()> Beep;
    TMainServices* MainServices = nullptr;
};

class TBlockEditDialog : public QDialog {
    Q_OBJECT
public:
    using TAxisMask = std::function<uint8_t(const TMeasFileInfo&)>;

    TBlockEditDialog(TBlockEditList& list, TAxisMask axisMask, QWidget* parent = nullptr,
                     const TLangTable& texts = langTable());

    TBlockEditServices Services;
    // The data folder (with a trailing "/"); empty until one is set.
    std::string Directory;

    // Modal result 1 when accepted: entries, header kind, total and count,
    // and name := Directory + its file part. Any other result leaves them.
    int Execute(std::string& name, TDataBlockHeader& header, bool isNew, TMeasFileNameList& entries);
    // The halves of Execute around the modal loop.
    void Prepare(const std::string& name, const TDataBlockHeader& header, bool isNew,
                 const TMeasFileNameList& entries);
    int Finish(int result, std::string& name, TDataBlockHeader& header, TMeasFileNameList& entries);

    // Only existing folders are taken; true when taken.
    bool SetDirectory(const std::string& folder);
    // Lists Directory's files of the chosen kind; the right list empties.
    void ScanDirectory();
    // 1 whole-body, 0 hand-arm (the kind combo box).
    int GetBlockMode() const;

    // Rebuilds both views, the memo and the button states from the list.
    void Refresh();
    // Sets the minutes of the right row index (as the exposure dialog's OK).
    bool SetExposure(int index, int32_t minutes);
    // The accept check of the list; 0 when "Übernehmen" may close.
    int CheckAccept();

    QTreeWidget* SourceView() const { return source_; }
    QTreeWidget* SelectionView() const { return selection_; }
    QPushButton* Button(const char* objectName) const;

    QComboBox* ComboBoxMeasMode;
    QLabel* DirLabel;
    QSplitter* Splitter1;

public slots:
    void ButtonSelDirClick();
    void ButtonTiClick();
    void ButtonOkClick();

private:
    void takeSelection(bool right);
    void moveSelected(bool toRight);
    void updateButtons();

    const TLangTable& texts_;
    TBlockEditList& list_;
    TAxisMask axisMask_;
    TBlockEditSummary summary_;
    QTreeWidget* source_ = nullptr;
    QTreeWidget* selection_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
};

} // namespace kel
