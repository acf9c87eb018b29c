#pragma once
// The data block information window: the text report of the current data
// block (tdview/FileInfoReport.h) in a read-only memo, shown modally and on
// top; hiding it ends the modal state with result 1.

#include "instrument/Records.h"
#include "tddata/LanguModul.h"

#include <QDialog>

class QFrame;
class QPlainTextEdit;

namespace kel {

class TDataModul;

class TFileInfoForm : public QDialog {
    Q_OBJECT
public:
    // mainWindow: the window to centre on (may be null). dataModul must
    // outlive the form.
    TFileInfoForm(const TDataModul& dataModul, QWidget* mainWindow = nullptr, const TLangTable& texts = langTable());

    // FillMemo, then shows the window modally until it is hidden. Result 1.
    int ShowBlockInfo(const TMultiFileDataStru& block);
    // Replaces the memo's text by the report of block.
    void FillMemo(const TMultiFileDataStru& block);

    QFrame* Panel;
    QPlainTextEdit* FileMemo;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    const TDataModul& dataModul_;
    const TLangTable& texts_;
};

} // namespace kel
