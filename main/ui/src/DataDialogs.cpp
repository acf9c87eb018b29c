/*
 * Provides the file dialogs for measurement data. TOpenDataDialog adds a panel below the file
 * dialog's controls that previews the selected file: a label, PreviewRowCount caption and value
 * rows, and the block's comment. In open mode the comment is read-only; in save mode it can be
 * edited and cleared, and done() copies it into Comment. TSelDataFileForm owns one open and one
 * save dialog, presets their folder and file, and through CanClose refuses a file outside the
 * preset folder unless another folder is allowed.
 */
#include "tdwidgets/DataDialogs.h"

#include "tddata/DataBlockFile.h"
#include "tdwidgets/StoredTextGuard.h"

#include "tdview/Projekt.h"

#include "tddata/DataModul.h"
#include "tdview/FileDialogRules.h"
#include "tddata/MainServices.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QToolTip>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kel {

namespace {

// Falls back to the global language table when the context carries none.
const TLangTable& textsOf(const TDataDialogContext& context)
{
    return context.Texts ? *context.Texts : langTable();
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// The error_code overload makes a missing or unreadable path simply false instead of throwing.
bool folderExists(const std::string& folder)
{
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::path(folder), ec);
}

bool fileExists(const std::string& file)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(file), ec);
}

bool endsWithIgnoringCase(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && SameTextIgnoringCase(s.substr(s.size() - tail.size()), tail);
}

// With no services nothing is shown.
void showError(TMainServices* services, const std::string& text)
{
    if (services)
        services->MessageDialog(text, mkError, mbOK);
}

} // namespace

TOpenDataDialog::TOpenDataDialog(QWidget* owner, const TDataDialogContext& context)
    : TFileDialog(owner), context_(context)
{
    const TLangTable& texts = textsOf(context_);
    SetFilter(context_.FileFilter);

    // The panel below the dialog's own controls, laid out from its texts:
    // the grid shows its seven rows and its longest caption whole, without
    // scrolling, below the file name.
    DataPanel = new QFrame(this);
    DataPanel->setObjectName(QStringLiteral("DataPanel"));
    DataPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    DataPanel->setLineWidth(1);
    auto* panelLayout = new QVBoxLayout(DataPanel);
    panelLayout->setContentsMargins(15, 8, 15, 8);
    panelLayout->setSpacing(4);

    DataLabel = new QLabel(DataPanel);
    DataLabel->setObjectName(QStringLiteral("DataLabel"));
    // A long name must not widen the dialog.
    DataLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    DataLabel->setMinimumHeight(DataLabel->fontMetrics().height() + 4);
    panelLayout->addWidget(DataLabel);

    ListEditor = new QTableWidget(PreviewRowCount, 2, DataPanel);
    ListEditor->setObjectName(QStringLiteral("ListEditor"));
    // One Tab stop; the arrows move between its cells.
    ListEditor->setTabKeyNavigation(false);
    ListEditor->horizontalHeader()->hide();
    ListEditor->verticalHeader()->hide();
    ListEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListEditor->setShowGrid(false);
    ListEditor->setFrameShape(QFrame::NoFrame);
    // Out of the user's reach, yet drawn in the normal text colour (a
    // disabled Qt table would grey its text out).
    ListEditor->setAttribute(Qt::WA_TransparentForMouseEvents);
    ListEditor->setFocusPolicy(Qt::NoFocus);
    ListEditor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListEditor->setSelectionMode(QAbstractItemView::NoSelection);
    ListEditor->setToolTip(QString());
    ListEditor->setAutoFillBackground(true);
    QPalette gridPalette = ListEditor->palette();
    gridPalette.setColor(QPalette::Base, gridPalette.color(QPalette::Button));
    ListEditor->setPalette(gridPalette);
    const QFontMetrics gridMetrics = ListEditor->fontMetrics();
    int captionWidth = 0;
    // Column 0 holds the captions, column 1 a placeholder value; captions beyond
    // PreviewCaptionTexts stay empty.
    for (int r = 0; r < PreviewRowCount; ++r) {
        const std::size_t row = static_cast<std::size_t>(r);
        const QString caption = row < PreviewCaptionTexts.size() ? q(texts.text(PreviewCaptionTexts[row])) : QString();
        captionWidth = std::max(captionWidth, gridMetrics.horizontalAdvance(caption));
        ListEditor->setItem(r, 0, new QTableWidgetItem(caption));
        ListEditor->setItem(r, 1, new QTableWidgetItem(QStringLiteral(" ")));
    }
    // A value row holds channel captions up to a little over 40 characters.
    const int cellPadding = 2 * gridMetrics.averageCharWidth();
    // Example: a widest caption of 80 pixels with an average character of 7 pixels gives 80 + 14 =
    // 94, raised to the minimum of 100.
    const int captionColumn = std::max(100, captionWidth + cellPadding);
    const int valueColumn = std::max(250, gridMetrics.horizontalAdvance(QString(46, u'X')));
    const int rowHeight = std::max(16, gridMetrics.height() + 4);
    ListEditor->setColumnWidth(0, captionColumn);
    ListEditor->setColumnWidth(1, valueColumn);
    ListEditor->verticalHeader()->setMinimumSectionSize(rowHeight);
    for (int r = 0; r < PreviewRowCount; ++r)
        ListEditor->setRowHeight(r, rowHeight);
    // Fixed to the sum of both columns and all rows, so there is nothing to scroll.
    ListEditor->setFixedSize(captionColumn + valueColumn, PreviewRowCount * rowHeight);
    panelLayout->addWidget(ListEditor);

    CommentLabel = new QLabel(DataPanel);
    CommentLabel->setObjectName(QStringLiteral("CommentLabel"));
    panelLayout->addWidget(CommentLabel);

    MemoComment = new QPlainTextEdit(DataPanel);
    MemoComment->setObjectName(QStringLiteral("MemoComment"));
    // Tab leaves the comment for the next control instead of typing a tab.
    MemoComment->setTabChangesFocus(true);
    MemoComment->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoComment->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Four lines plus margin, at least 80 pixels: a line spacing of 16 gives 76, so 80.
    MemoComment->setFixedHeight(std::max(80, 4 * MemoComment->fontMetrics().lineSpacing() + 12));
    MemoComment->setMinimumWidth(370);
    // A data block's comment is stored as typed or not typed at all.
    GuardStoredText(MemoComment, BlockCommentFits, texts);
    panelLayout->addWidget(MemoComment);

    ClearButton = new QPushButton(DataPanel);
    ClearButton->setObjectName(QStringLiteral("ClearButton"));
    panelLayout->addWidget(ClearButton, 0, Qt::AlignLeft);
    connect(ClearButton, &QPushButton::clicked, this, &TOpenDataDialog::ClearButtonClick);

    // Only a Qt-drawn dialog has a grid layout; there the panel goes into a new last row spanning
    // every column. With any other layout the panel is not added.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(DataPanel, grid->rowCount(), 0, 1, grid->columnCount());

    connect(this, &QFileDialog::currentChanged, this, &TOpenDataDialog::SelectionChange);
}

void TOpenDataDialog::PrepareOpen()
{
    setAcceptMode(QFileDialog::AcceptOpen);
    // Open mode: the comment is shown but not edited, on the grid's background, and cannot be
    // cleared.
    MemoComment->setReadOnly(true);
    QPalette p = MemoComment->palette();
    p.setColor(QPalette::Base, ListEditor->palette().color(QPalette::Base));
    MemoComment->setPalette(p);
    ClearButton->hide();
}

void TOpenDataDialog::PrepareSave()
{
    setAcceptMode(QFileDialog::AcceptSave);
    MemoComment->setReadOnly(false);
    QPalette p = MemoComment->palette();
    p.setColor(QPalette::Base, Qt::white);
    MemoComment->setPalette(p);
    ClearButton->show();
}

void TOpenDataDialog::EnlargeForPanel()
{
    // The preview panel comes on top of the dialog's own height once, before
    // the dialog is shown and kept on the screen; without that the file list
    // is squeezed to two or three lines.
    if (enlarged_)
        return;
    // Set before resizing, so later runs of the same dialog never grow it again.
    enlarged_ = true;
    resize(width(), height() + DataPanel->sizeHint().height());
}

bool TOpenDataDialog::Execute()
{
    PrepareOpen();
    EnlargeForPanel();
    return exec() == QDialog::Accepted;
}

bool TSaveDataDialog::Execute()
{
    PrepareSave();
    EnlargeForPanel();
    return exec() == QDialog::Accepted;
}

void TOpenDataDialog::ClearButtonClick()
{
    MemoComment->clear();
}

void TOpenDataDialog::showEvent(QShowEvent* event)
{
    const TLangTable& texts = textsOf(context_);
    // Texts are set on each show, so a changed language table is picked up.
    ClearButton->setText(q(texts.text(620)));
    CommentLabel->setText(q(texts.text(621)));
    // Every run previews its first selection, even the file of the last run.
    PreviousSelection.clear();
    TFileDialog::showEvent(event);
    // A preset file is previewed at once: the save dialog must offer the
    // comment of the block it is about to overwrite, not an empty one. With
    // no name in the field nothing is chosen, and the panel must not go on
    // describing the file of an earlier run.
    showPreview(TDataPreview::Cleared());
    // The panel is emptied before any preview, so it never keeps an earlier run's file.
    Comment.clear();
    const QStringList files = selectedFiles();
    // The object name of the name field in a Qt-drawn dialog; without that field any selected file
    // is previewed.
    const auto* nameField = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!files.isEmpty() && (nameField == nullptr || !nameField->text().isEmpty()))
        SelectionChange(files.first());
}

void TOpenDataDialog::SelectionChange(const QString& fileName)
{
    const std::string name = PreviewSelectionName(fileName.toStdString());
    // Repeated signals for the same file do not read it again.
    if (name == PreviousSelection)
        return;
    PreviousSelection = name;
    // The panel is cleared first, so with no TextSource or a failed read it stays empty rather
    // than showing the previous file.
    TDataPreview preview = TDataPreview::Cleared();
    showPreview(preview);
    Comment.clear();
    if (context_.TextSource)
        preview = PreviewDataFile(name, context_.Loader, *context_.TextSource, textsOf(context_), PreviewBlock);
    showPreview(preview);
    Comment = preview.Comment;
}

void TOpenDataDialog::showPreview(const TDataPreview& preview)
{
    DataLabel->setText(q(preview.Label));
    for (int r = 0; r < PreviewRowCount; ++r)
        ListEditor->item(r, 1)->setText(q(preview.Values[static_cast<std::size_t>(r)]));
    MemoComment->setPlainText(q(preview.Comment));
}

void TOpenDataDialog::done(int result)
{
    // Taken on every close, accepted or not.
    Comment = MemoComment->toPlainText().toStdString();
    QToolTip::hideText();
    TFileDialog::done(result);
}

TSelDataFileForm::TSelDataFileForm(QWidget* owner, const TDataDialogContext& context)
    : context_(context)
{
    OpenDataDialog = new TOpenDataDialog(owner, context_);
    SaveDataDialog = new TSaveDataDialog(owner, context_);
    openGuard_ = OpenDataDialog;
    saveGuard_ = SaveDataDialog;
    // Both dialogs get the same folder check before they may close.
    for (TOpenDataDialog* dialog : {static_cast<TOpenDataDialog*>(OpenDataDialog), static_cast<TOpenDataDialog*>(SaveDataDialog)})
        dialog->CanClose = [this](const std::string& chosen) {
            bool canClose = true;
            CheckFolder(chosen, canClose);
            return canClose;
        };
}

TSelDataFileForm::~TSelDataFileForm()
{
    // The save dialog is deleted before the open one; a null pointer from a guard makes delete do
    // nothing.
    delete saveGuard_.data();
    delete openGuard_.data();
}

// Sets up a dialog for a run: the folder of fileName becomes the preset folder. If that folder is
// missing and other folders are not allowed, an error is shown and the run is refused; otherwise
// the dialog starts there, or in its default folder.
bool TSelDataFileForm::prepare(TOpenDataDialog& dialog, const std::string& fileName, bool allowOtherFolder)
{
    AllowOtherFolder = allowOtherFolder;
    PresetFolder = PresetFolderOf(fileName);
    const bool presetExists = folderExists(PresetFolder);
    if (!presetExists && !AllowOtherFolder) {
        showError(context_.MainServices, textsOf(context_).text(590) + "\r\n" + PresetFolder);
        return false;
    }
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setSizeGripEnabled(true);
    dialog.setDirectory(presetExists ? q(PresetFolder) : QString());
    // A name is preset only when that file exists.
    dialog.selectFile(fileExists(fileName) ? q(fileName) : QString());
    return true;
}

bool TSelDataFileForm::SelectMeasFile(std::string& fileName, bool allowOtherFolder)
{
    TOpenDataDialog& dialog = *OpenDataDialog;
    if (!prepare(dialog, fileName, allowOtherFolder))
        return false;
    dialog.setWindowTitle(q(textsOf(context_).text(591)));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.SetFilter(context_.FileFilter);
    // The default suffix follows the given name: hhd if it ends in .hhd in any case, else mfl.
    dialog.setDefaultSuffix(endsWithIgnoringCase(fileName, ".hhd") ? QStringLiteral("hhd") : QStringLiteral("mfl"));
    if (!dialog.Execute())
        return false;
    fileName = dialog.FileName();
    return true;
}

bool TSelDataFileForm::SelectListFileToSave(std::string& fileName, std::string& comment, bool allowOtherFolder)
{
    TSaveDataDialog& dialog = *SaveDataDialog;
    if (!prepare(dialog, fileName, allowOtherFolder))
        return false;
    dialog.setWindowTitle(q(textsOf(context_).text(592)));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    // The filter is passed as "description (*.mfl)|*.mfl".
    dialog.SetFilter(textsOf(context_).text(593) + " (*.mfl)|*.mfl");
    dialog.setDefaultSuffix(QStringLiteral("mfl"));
    if (!dialog.Execute())
        return false;
    fileName = dialog.FileName();
    comment = dialog.Comment;
    return true;
}

void TSelDataFileForm::CheckFolder(const std::string& chosenFile, bool& canClose)
{
    // The decision lies with FolderChoiceAllowed; a refusal shows the change message, followed by
    // RefusalNote when one is set.
    canClose = FolderChoiceAllowed(chosenFile, PresetFolder, AllowOtherFolder);
    if (!canClose)
        showError(context_.MainServices, FolderChangeMessage(textsOf(context_), textsOf(context_).text(251), PresetFolder) +
                                             (RefusalNote.empty() ? std::string() : "\r\n" + RefusalNote));
}

} // namespace kel
