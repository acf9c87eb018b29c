#pragma once
// The data block editor's window: shows the two file lists of a
// TBlockEditList and forwards the arrow, order and exposure buttons to it.
// Every decision lives in the list logic; this only shows and collects.
// The list is not owned and must outlive the dialog.

#include "tdview/BlockEditList.h"

#include <QDialog>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace kel {

class TBlockEditDialog : public QDialog {
    Q_OBJECT
public:
    using TAxisMask = std::function<uint8_t(const TMeasFileInfo&)>;

    TBlockEditDialog(TBlockEditList& list, TAxisMask axisMask, QWidget* parent = nullptr);

    // Rebuilds both views, the memo and the button states from the list.
    void Refresh();
    // Sets the minutes of the right row index (as the exposure dialog's OK).
    bool SetExposure(int index, int32_t minutes);
    // The accept check of the list; 0 when "Übernehmen" may close.
    int CheckAccept();

    QTreeWidget* SourceView() const { return source_; }
    QTreeWidget* SelectionView() const { return selection_; }
    QPushButton* Button(const char* objectName) const;

private:
    void takeSelection(bool right);

    TBlockEditList& list_;
    TAxisMask axisMask_;
    TBlockEditSummary summary_;
    QTreeWidget* source_ = nullptr;
    QTreeWidget* selection_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
};

} // namespace kel
