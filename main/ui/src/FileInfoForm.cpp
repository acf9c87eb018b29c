/*
 * A dialog that stays on top and shows a text report about one measurement block, read-only and
 * without line wrapping. ShowBlockInfo fills the text box from FileInfoReportLines, scrolls back
 * to the first line and column, and then runs the dialog modally. When the window is shown,
 * showEvent moves its frame inside the screen's free area. Any way of closing the window ends with
 * Accepted.
 */
#include "tdwidgets/FileInfoForm.h"

#include "tddata/DataModul.h"
#include "tdview/FileInfoReport.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QScreen>
#include <QVBoxLayout>

namespace kel {

namespace {

// Starting size of the window. The layout gives the panel its fixed height and the rest to the
// text box.
constexpr int kWidth = 480, kHeight = 460;
constexpr int kPanelHeight = 41;

} // namespace

TFileInfoForm::TFileInfoForm(const TDataModul& dataModul, QWidget* mainWindow, const TLangTable& texts)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , dataModul_(dataModul)
    , texts_(texts)
{
    setObjectName(QStringLiteral("FileInfoForm"));
    setWindowTitle(QString::fromStdString(texts_.text(470)));
    resize(kWidth, kHeight);

    Panel = new QFrame(this);
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setFixedHeight(kPanelHeight);
    FileMemo = new QPlainTextEdit(this);
    // The report is shown, not edited; it can still be selected and copied.
    FileMemo->setReadOnly(true);
    FileMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    FileMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FileMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel);
    layout->addWidget(FileMemo);
}

void TFileInfoForm::FillMemo(const TMultiFileDataStru& block)
{
    FileMemo->clear();
    for (const std::string& line : FileInfoReportLines(dataModul_, block, texts_))
        FileMemo->appendPlainText(QString::fromStdString(line));
    // Appending leaves the view at the last line; the report reads from its
    // first.
    FileMemo->moveCursor(QTextCursor::Start);
    FileMemo->verticalScrollBar()->setValue(0);
    FileMemo->horizontalScrollBar()->setValue(0);
}

int TFileInfoForm::ShowBlockInfo(const TMultiFileDataStru& block)
{
    FillMemo(block);
    // exec blocks until the window closes. Its result is not used, because reject also ends the
    // dialog with Accepted.
    exec();
    return QDialog::Accepted;
}

void TFileInfoForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Keep the whole window on its monitor.
    const QScreen* s = screen();
    if (s == nullptr)
        return;
    const QRect area = s->availableGeometry();
    QRect frame = frameGeometry();
    // Right and bottom are clamped first, then left and top. A window larger than the area
    // therefore ends with its top-left corner inside the area.
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    // The window moves only when clamping changed the frame, so no needless move happens.
    if (frame.topLeft() != frameGeometry().topLeft())
        move(frame.topLeft());
}

void TFileInfoForm::reject()
{
    // Closing or hiding the window is its normal end.
    done(QDialog::Accepted);
}

} // namespace kel
