/*
 * The editor of a data block's file list: the measurement files of one folder on the left, the
 * block's chosen files on the right, moved between them by arrow buttons or double clicks and
 * ordered by Up and Dn, with a read-only summary of the block below. Rows, moves and checks are
 * kept by TBlockEditList (list_); before a change the dialog copies the views' highlights into its
 * rows, and Refresh then rebuilds both views and the summary from it. Execute runs Prepare, the
 * modal loop and Finish, which writes the right list back into the header, the entries and the
 * block's file name on result 1 only. Services supplies loading, texts and the optional helpers,
 * which are checked before each use.
 */
#include "tdwidgets/BlockEditDialog.h"

#include "tddata/MainServices.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace kel {
namespace {

// UTF-8 text of the program into Qt's string.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Columns are texts 277 to 280, plus the minutes column (281) on the selection side; extended
// selection lets Shift and Ctrl mark several rows for one move.
QTreeWidget* makeView(const char* name, bool withExposure, const TLangTable& texts)
{
    auto* view = new QTreeWidget;
    view->setObjectName(name);
    view->setRootIsDecorated(false);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QStringList heads{q(texts.text(277)), q(texts.text(278)), q(texts.text(279)), q(texts.text(280))};
    if (withExposure)
        heads << q(texts.text(281));
    view->setHeaderLabels(heads);
    return view;
}

// The object name is how Button() and updateButtons find the button later.
QPushButton* makeButton(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

QGroupBox* group(const QString& title, QLayout* content)
{
    auto* box = new QGroupBox(title);
    box->setLayout(content);
    return box;
}

// The splitter keeps the left panel wider than 100 pixels and the right
// side wider than 120.
constexpr int kMinLeftWidth = 101;
constexpr int kMinRightWidth = 121;

} // namespace

// The final Refresh shows the still empty lists and sets every button's state before the first
// Prepare.
TBlockEditDialog::TBlockEditDialog(TBlockEditList& list, TAxisMask axisMask, QWidget* parent,
                                   const TLangTable& texts)
    : QDialog(parent), texts_(texts), list_(list), axisMask_(std::move(axisMask))
{
    setObjectName("EditFileListForm");
    source_ = makeView("SourceListView", false, texts);
    selection_ = makeView("SelectionListView", true, texts);
    selection_->setContextMenuPolicy(Qt::CustomContextMenu);
    memo_ = new QPlainTextEdit;
    memo_->setObjectName("MemoDatenblock");
    memo_->setReadOnly(true);

    ComboBoxMeasMode = new QComboBox;
    ComboBoxMeasMode->setObjectName("ComboBoxMeasMode");
    ComboBoxMeasMode->addItems({q(texts.text(273)), q(texts.text(274))});
    auto* kindBox = new QHBoxLayout;
    kindBox->addWidget(ComboBoxMeasMode);
    DirLabel = new QLabel;
    DirLabel->setObjectName("DirLabel");
    auto* selDir = makeButton("ButtonSelDir", q(texts.text(284)));
    auto* dirBox = new QHBoxLayout;
    dirBox->addWidget(DirLabel, 1);
    dirBox->addWidget(selDir);
    auto* top = new QHBoxLayout;
    top->addWidget(group(q(texts.text(272)), kindBox));
    top->addWidget(group(q(texts.text(275)), dirBox), 1);

    auto* arrows = new QVBoxLayout;
    auto* sel = makeButton("SpeedButtonSelect", "->");
    auto* selAll = makeButton("SpeedButtonSelectAll", ">>");
    auto* back = makeButton("SpeedButtonReselect", "<-");
    auto* backAll = makeButton("SpeedButtonReselectAll", "<<");
    arrows->addStretch();
    for (auto* b : {sel, selAll, back, backAll})
        arrows->addWidget(b);
    arrows->addStretch();
    auto* up = makeButton("SpeedButtonUp", "Up");
    auto* down = makeButton("SpeedButtonDown", "Dn");
    auto* ti = makeButton("ButtonTi", q(texts.text(283)));
    auto* ok = makeButton("ButtonOk", q(texts.text(160)));
    auto* quit = makeButton("ButtonQuit", q(texts.text(161)));

    auto* leftLayout = new QVBoxLayout;
    leftLayout->addWidget(source_);
    auto* left = group(q(texts.text(276)), leftLayout);
    left->setMinimumWidth(kMinLeftWidth);

    auto* rightList = new QVBoxLayout;
    rightList->addWidget(selection_);
    auto* order = new QHBoxLayout;
    order->addWidget(ti);
    order->addStretch();
    order->addWidget(up);
    order->addWidget(down);
    rightList->addLayout(order);
    auto* memoLayout = new QVBoxLayout;
    memoLayout->addWidget(memo_);
    rightList->addWidget(group(q(texts.text(285)), memoLayout));
    // The arrow buttons stay at a fixed distance to the splitter.
    auto* rightSide = new QWidget;
    auto* rightRow = new QHBoxLayout(rightSide);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->addLayout(arrows);
    rightRow->addWidget(group(q(texts.text(282)), rightList), 1);
    rightSide->setMinimumWidth(kMinRightWidth);

    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(left);
    Splitter1->addWidget(rightSide);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(quit);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(Splitter1, 1);
    all->addLayout(bottom);
    // Both lists show their columns side by side without scrolling: name,
    // start time, duration and channels (and minutes on the right).
    resize(1120, 660);

    connect(sel, &QPushButton::clicked, this, [this] { moveSelected(true); });
    connect(back, &QPushButton::clicked, this, [this] { moveSelected(false); });
    connect(selAll, &QPushButton::clicked, this, [this] {
        list_.MoveAll(true);
        Refresh();
    });
    connect(backAll, &QPushButton::clicked, this, [this] {
        list_.MoveAll(false);
        Refresh();
    });
    connect(source_, &QTreeWidget::itemDoubleClicked, this, [this] { moveSelected(true); });
    connect(selection_, &QTreeWidget::itemDoubleClicked, this, [this] { moveSelected(false); });
    // The right list's highlights are stored first so Refresh keeps them; MoveRow returns the
    // moved row's new place (row 2 moved by -1 gives 1) or a negative value when it did not move,
    // and the current row then follows it.
    auto move = [this](int delta) {
        takeSelection(true);
        const int now = list_.MoveRow(selection_->indexOfTopLevelItem(selection_->currentItem()), delta);
        Refresh();
        if (now >= 0)
            selection_->setCurrentItem(selection_->topLevelItem(now));
    };
    connect(up, &QPushButton::clicked, this, [move] { move(-1); });
    connect(down, &QPushButton::clicked, this, [move] { move(+1); });
    connect(ti, &QPushButton::clicked, this, &TBlockEditDialog::ButtonTiClick);
    // Right-clicking a row makes it current and opens the exposure editor for it; a click on empty
    // space does nothing.
    connect(selection_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = selection_->itemAt(at)) {
            selection_->setCurrentItem(item);
            ButtonTiClick();
        }
    });
    connect(source_, &QTreeWidget::itemSelectionChanged, this, &TBlockEditDialog::updateButtons);
    connect(selection_, &QTreeWidget::itemSelectionChanged, this, &TBlockEditDialog::updateButtons);
    connect(selection_, &QTreeWidget::currentItemChanged, this, &TBlockEditDialog::updateButtons);
    // A new measurement kind rescans the folder; Prepare blocks this signal while it sets the
    // kind, so it scans only once.
    connect(ComboBoxMeasMode, &QComboBox::currentIndexChanged, this, [this] { ScanDirectory(); });
    connect(selDir, &QPushButton::clicked, this, &TBlockEditDialog::ButtonSelDirClick);
    connect(ok, &QPushButton::clicked, this, &TBlockEditDialog::ButtonOkClick);
    // Quit ends with result 2, which Finish passes through unchanged.
    connect(quit, &QPushButton::clicked, this, [this] { done(2); });
    Refresh();
}

QPushButton* TBlockEditDialog::Button(const char* objectName) const
{
    return findChild<QPushButton*>(objectName);
}

// An empty name or a path that is not an existing folder is refused and Directory stays as it was.
// A trailing "/" is added ("/data/m" becomes "/data/m/"), the form ButtonSelDirClick compares
// against.
bool TBlockEditDialog::SetDirectory(const std::string& folder)
{
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(std::filesystem::path(folder), ec))
        return false;
    Directory = folder.back() == '/' ? folder : folder + "/";
    DirLabel->setText(q(Directory));
    return true;
}

// The combo's index turned into the block mode by TBlockEditList.
int TBlockEditDialog::GetBlockMode() const
{
    return TBlockEditList::BlockModeOfCombo(ComboBoxMeasMode->currentIndex());
}

void TBlockEditDialog::ScanDirectory()
{
    list_.ScanDirectory(Directory, GetBlockMode(), Services.Load, Services.Texts);
    Refresh();
}

// The caption tells whether the block file already exists. A failed SetDirectory keeps the
// previous folder. Only the first header.FileCount entries are preselected, each with its own
// minutes; the rows' highlights are then cleared so the right list opens with nothing marked. Kind
// and folder can be changed only for a new block.
void TBlockEditDialog::Prepare(const std::string& name, const TDataBlockHeader& header, bool isNew,
                               const TMeasFileNameList& entries)
{
    std::error_code ec;
    const std::filesystem::path path(name);
    setWindowTitle(q(TBlockEditList::Caption(name, std::filesystem::is_regular_file(path, ec), texts_)));
    SetDirectory(path.parent_path().string());
    {
        const QSignalBlocker blocker(ComboBoxMeasMode);
        ComboBoxMeasMode->setCurrentIndex(TBlockEditList::ComboIndexOfKind(header.Kind));
    }
    list_.ScanDirectory(Directory, GetBlockMode(), Services.Load, Services.Texts);
    for (std::size_t i = 0; i < entries.size() && static_cast<int32_t>(i) < header.FileCount; ++i)
        list_.PreselectByName(entries[i].FileName, entries[i].ExposureMinutes);
    for (auto& row : list_.Selection)
        row.Selected = false;
    ComboBoxMeasMode->setEnabled(isNew);
    Button("ButtonSelDir")->setEnabled(isNew);
    Refresh();
}

// The summary is brought up to date before ToEntries writes header and entries; the block's name
// is rebuilt in the current Directory, which may have changed for a new block.
int TBlockEditDialog::Finish(int result, std::string& name, TDataBlockHeader& header, TMeasFileNameList& entries)
{
    if (result != 1)
        return result;
    list_.UpdateBlockSummary(axisMask_);
    list_.ToEntries(GetBlockMode(), header, entries);
    name = TBlockEditList::BlockFileName(Directory, name);
    return result;
}

int TBlockEditDialog::Execute(std::string& name, TDataBlockHeader& header, bool isNew, TMeasFileNameList& entries)
{
    Prepare(name, header, isNew, entries);
    return Finish(exec(), name, header, entries);
}

// Copies highlights by position, which relies on Refresh having built the view's items in the
// order of the list's rows; rows beyond the shorter of the two are left as they were.
void TBlockEditDialog::takeSelection(bool right)
{
    QTreeWidget* view = right ? selection_ : source_;
    auto& rows = list_.Rows(right);
    for (int i = 0; i < view->topLevelItemCount() && i < static_cast<int>(rows.size()); ++i)
        rows[static_cast<std::size_t>(i)].Selected = view->topLevelItem(i)->isSelected();
}

// The highlights are read from the side the rows leave: the left list for a move to the right.
void TBlockEditDialog::moveSelected(bool toRight)
{
    takeSelection(!toRight);
    list_.MoveSelected(toRight);
    Refresh();
}

// Each view's signals are blocked while it is rebuilt so clearing and adding items do not call
// updateButtons once per item; updateButtons runs once at the end instead. Each item keeps the
// row's First in its user data.
void TBlockEditDialog::Refresh()
{
    summary_ = list_.UpdateBlockSummary(axisMask_);
    for (bool right : {false, true}) {
        QTreeWidget* view = right ? selection_ : source_;
        const QSignalBlocker blocker(view);
        view->clear();
        for (std::size_t i = 0; i < list_.Rows(right).size(); ++i) {
            const TBlockEditRow& r = list_.Rows(right)[i];
            QStringList cells{q(r.Caption), q(r.StartText), q(r.DurationText), q(r.ChannelText)};
            if (right)
                cells << QString::number(list_.RowMinutes(static_cast<int>(i)));
            auto* item = new QTreeWidgetItem(cells);
            item->setData(0, Qt::UserRole, r.First);
            view->addTopLevelItem(item);
            item->setSelected(r.Selected);
        }
        // Start times and channel lists cut to "..." say nothing.
        for (int c = 0; c < view->columnCount(); ++c)
            view->resizeColumnToContents(c);
    }
    // Without a formatter the total is plain seconds, e.g. "3600 s".
    const std::string total = Services.FormatDuration ? Services.FormatDuration(summary_.TotalSeconds)
                                                      : std::to_string(summary_.TotalSeconds) + " s";
    QStringList lines;
    for (const auto& line : TBlockEditList::SummaryLines(summary_, total, texts_))
        lines << q(line);
    memo_->setPlainText(lines.join('\n'));
    updateButtons();
}

// OK needs at least one chosen file and equal channels across the chosen files; Ti needs a current
// row on the right, not only a highlight.
void TBlockEditDialog::updateButtons()
{
    Button("SpeedButtonSelect")->setEnabled(!source_->selectedItems().isEmpty());
    const bool rightSelected = !selection_->selectedItems().isEmpty();
    for (const char* name : {"SpeedButtonReselect", "SpeedButtonUp", "SpeedButtonDown"})
        Button(name)->setEnabled(rightSelected);
    Button("ButtonTi")->setEnabled(selection_->currentItem() != nullptr);
    Button("SpeedButtonSelectAll")->setEnabled(!list_.Source.empty());
    Button("SpeedButtonReselectAll")->setEnabled(!list_.Selection.empty());
    Button("ButtonOk")->setEnabled(!list_.Selection.empty() && summary_.ChannelsEqual);
}

// False when the list refuses the minutes for that row. Highlights are taken before Refresh so
// they survive it, and the row is made current with NoUpdate so its highlight is not changed.
bool TBlockEditDialog::SetExposure(int index, int32_t minutes)
{
    if (!list_.SetRowMinutes(index, minutes))
        return false;
    takeSelection(true);
    Refresh();
    selection_->setCurrentItem(selection_->topLevelItem(index), 0, QItemSelectionModel::NoUpdate);
    return true;
}

// The summary is recomputed so the check sees the current right list; 0 means the block may be
// accepted.
int TBlockEditDialog::CheckAccept()
{
    summary_ = list_.UpdateBlockSummary(axisMask_);
    return TBlockEditList::CheckAccept(summary_);
}

// Without a current row the program beeps and explains with text 302; the minutes are applied only
// when the editor answers 1.
void TBlockEditDialog::ButtonTiClick()
{
    const int index = selection_->indexOfTopLevelItem(selection_->currentItem());
    if (index < 0) {
        if (Services.Beep)
            Services.Beep();
        if (Services.MainServices != nullptr)
            Services.MainServices->MessageDialog(texts_.text(302), mkInformation, mbOK);
        return;
    }
    int32_t minutes = list_.RowMinutes(index);
    const std::string caption = list_.Selection[static_cast<std::size_t>(index)].Caption;
    if (Services.EditTi && Services.EditTi(caption, minutes) == 1)
        SetExposure(index, minutes);
}

// The folder is that of the chosen file. The built-in dialog offers both extensions in both letter
// cases; the same folder as before is not scanned again.
void TBlockEditDialog::ButtonSelDirClick()
{
    std::string chosen;
    if (Services.SelectFolder) {
        if (!Services.SelectFolder(Directory, chosen))
            return;
    } else {
        const QString filter = q(texts_.text(301)) + " (*.hhd *.vmd *.HHD *.VMD);;" + q(texts_.text(301)) +
                               " (*.hhd *.HHD);;" + q(texts_.text(301)) + " (*.vmd *.VMD)";
        QFileDialog dialog(this, q(texts_.text(303)), q(Directory), filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix("VMD");
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        chosen = dialog.selectedFiles().front().toStdString();
    }
    // Folders differing only in letter case are different folders here.
    const std::string folder = std::filesystem::path(chosen).parent_path().string() + "/";
    if (folder != Directory && SetDirectory(folder))
        ScanDirectory();
}

// Result 0 closes with 1. Of the other results only -4 shows a box; any other keeps the dialog
// open without a word.
void TBlockEditDialog::ButtonOkClick()
{
    const int check = CheckAccept();
    if (check == 0) {
        done(1);
        return;
    }
    // A block without files is refused with the same box as one with too many.
    if (check == -4 && Services.MainServices != nullptr)
        Services.MainServices->MessageDialog(TBlockEditList::TooManyText(summary_.RecordCount, texts_), mkError,
                                             mbOK);
}

} // namespace kel
