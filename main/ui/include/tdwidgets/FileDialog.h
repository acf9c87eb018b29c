#pragma once
// The program's file dialog: Qt's own (not the desktop's native) file dialog,
// so that panels can be added to it, with a can-close handler that may keep
// it open when the user confirms a file, and the filter pieces of the
// program ("description|patterns|...") turned into Qt name filters.

#include <QFileDialog>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <string>

namespace kel {

// "description|*.A;*.B|..." -> {"description (*.A *.B)", ...}. A pattern
// list in parentheses at the end of a description is replaced by the
// pattern piece, which is what Qt filters by (ignoring letter case). A
// description without patterns (a lone piece such as "*.*") becomes the
// patterns themselves.
QStringList QtNameFilters(const std::string& filter);

// The detail view's rows: sizes and dates of files in the program's locale
// (QLocale's default), which follows its language.
// True for the files of the meters and of this program (by their extension,
// in any letter case).
bool IsProgramDataFile(const QString& name);

class TFileListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The text shown for index of a file-system model.
    static QString Text(const QModelIndex& index);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Sets up the detail view of a Qt file dialog as TFileDialog has it (once),
// and widens its places to their names (each time it is shown).
void SetUpFileList(QFileDialog& dialog);

class TFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TFileDialog(QWidget* parent = nullptr);

    // Asked with the chosen file (UTF-8) when the user confirms a file (not
    // when a folder is opened); false keeps the dialog open. None: the
    // dialog always closes.
    std::function<bool(const std::string& chosenFile)> CanClose;

    // The pieces are those of QtNameFilters.
    void SetFilter(const std::string& filter);
    // The chosen file, UTF-8; empty when none.
    std::string FileName() const;
    // Empties the file-name field (selectFile ignores an empty name).
    void ClearFileName();

    // Closes every completion list of the dialog's fields: a list left open
    // stays on top of the next window and takes its next click.
    void HideCompletions();

public slots:
    void accept() override;
    void done(int result) override;
};

} // namespace kel
