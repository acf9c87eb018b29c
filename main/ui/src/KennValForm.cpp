/*
 * Shows tables of text values in a grid, with an optional tab bar above it. TTableFormBase builds
 * the tab bar, a 5-pixel spacer and a read-only QTableWidget drawn by TTableCellDelegate.
 * ShowCells copies a table of strings into the grid, colours the first row and first two columns
 * like buttons and the other cells in alternating row colours, then widens the columns to fit
 * their texts. TKennValForm and TKBfKennValForm each keep a copy of the shown block and a table
 * object that fills Cells and Tabs; each of their steps ends in Show, which hands both to
 * ShowCells. When the user changes tab, TabChanged refills the table for the file of that tab.
 */
#include "tdui/KennValForm.h"

#include "tddata/DataModul.h"
#include "tdwidgets/MdiChild.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace kel {

namespace {

// Smallest width of each column in pixels. FitColumns only widens a column beyond this, never
// narrows it.
constexpr int kColumnWidths[KennValColCount] = {113, 80, 90, 90, 90, 90, 90, 90};
// Room after a cell's text, so that it does not touch the grid line.
constexpr int kTextRightRoom = 8;

// Takes an RGB value packed as 0xRRGGBB. QColor::fromRgb ignores any alpha byte.
QColor Rgb(unsigned rgb) { return QColor::fromRgb(QRgb(rgb)); }

} // namespace

// Draws a cell as the grid always looked: its background, the text 10
// pixels from the left (or the cell's own indent) and 6 from the top, and
// the grid lines below and to the right, the right one left out where a
// band of cells reads as one.
class TTableCellDelegate : public QStyledItemDelegate {
public:
    explicit TTableCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

    // When set and true for a cell, that cell's right grid line is left out, so the cell reads as
    // one with its right neighbour.
    std::function<bool(int row, int column)> JoinsRight;
    // Left offset of the text per cell. When unset, the delegate and FitColumns both use 10
    // pixels.
    std::function<int(int row, int column)> TextIndent;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const QRect r = option.rect;
        // The item's own background and foreground roles are painted directly, so the colours set
        // by ShowCells always show.
        painter->fillRect(r, index.data(Qt::BackgroundRole).value<QBrush>());
        painter->setPen(index.data(Qt::ForegroundRole).value<QBrush>().color());
        const int indent = TextIndent ? TextIndent(index.row(), index.column()) : 10;
        painter->drawText(r.adjusted(indent, 6, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        if (!(JoinsRight && JoinsRight(index.row(), index.column())))
            painter->drawLine(r.topRight(), r.bottomRight());
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // The row mark: while the view has focus, every cell of the current row gets a 2-pixel
        // highlight line at its top and bottom. Together these read as one frame around the row.
        // The top line is shifted down by 1 so that the thick pen stays inside the cell.
        if (view != nullptr && view->hasFocus() && view->currentIndex().row() == index.row()) {
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
            painter->drawLine(r.topLeft() + QPoint(0, 1), r.topRight() + QPoint(0, 1));
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        }
        // Restoring the painter keeps this cell's pens from carrying over to the next cell.
        painter->restore();
    }
};

TTableFormBase::TTableFormBase(QWidget* parent) : QWidget(parent, Qt::Window)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TabControlMFL = new QTabBar(this);
    TabControlMFL->setObjectName(QStringLiteral("TabControlMFL"));
    TabControlMFL->setExpanding(false);
    TabControlMFL->setStyleSheet(QStringLiteral("QTabBar::tab { height: 24px; }"
                                                "QTabBar::tab:selected { font-weight: bold; color: black; }"
                                                "QTabBar::tab:!selected { color: rgb(128, 128, 128); }"));
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(5);
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // One Tab stop; the arrows move between its cells.
    Grid->setTabKeyNavigation(false);
    Grid->setColumnCount(KennValColCount);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->setFrameShape(QFrame::NoFrame);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Clicking and dragging change nothing in the grid; the keyboard moves
    // a row mark through it, so a long table is read without the mouse.
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setFocusPolicy(Qt::StrongFocus);
    for (int c = 0; c < KennValColCount; ++c)
        Grid->setColumnWidth(c, kColumnWidths[c]);
    // Rows of 24 pixels leave room for the text, which is drawn 6 pixels from the top.
    Grid->verticalHeader()->setDefaultSectionSize(24);
    Grid->setShowGrid(false);
    Grid->setWordWrap(false);
    // The delegate belongs to the grid. FitColumns reads the delegate's TextIndent so that the
    // measured widths match what is painted.
    CellDelegate = new TTableCellDelegate(Grid);
    Grid->setItemDelegate(CellDelegate);

    layout->addWidget(TabControlMFL);
    layout->addWidget(Panel1);
    layout->addWidget(Grid, 1);

    // Escape pressed in the tab bar or the grid reaches eventFilter before those widgets handle
    // it. Focus changes of the grid also go through the filter so the row mark can be repainted.
    TabControlMFL->installEventFilter(this);
    Grid->installEventFilter(this);
    // The row mark spans the row and shows only while the grid has the keyboard.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, Grid->viewport(),
            qOverload<>(&QWidget::update));
    // TabChanged is a step each derived form supplies. It runs only for tab changes made by the
    // user, never while ShowCells rebuilds the bar.
    connect(TabControlMFL, &QTabBar::currentChanged, this, [this](int index) {
        if (!settingTabs_)
            TabChanged(index);
    });
    resize(760, 520);
}

void TTableFormBase::ShowCells(const TTableCells& cells, const TTableTabs& tabs, unsigned oddColor)
{
    // The bar counts as unchanged only if the number of tabs, the selected index and every tab
    // name all match.
    bool sameTabs = TabControlMFL->count() == static_cast<int>(tabs.Names.size()) &&
                    TabControlMFL->currentIndex() == tabs.Selected;
    for (int t = 0; sameTabs && t < TabControlMFL->count(); ++t)
        sameTabs = TabControlMFL->tabText(t).toStdString() == tabs.Names[static_cast<std::size_t>(t)];
    // The tab bar is left alone when it already shows these tabs (a tab
    // change refills while the bar is still signalling).
    if (!sameTabs) {
        // Rebuilding the tab list is no tab change.
        settingTabs_ = true;
        const QSignalBlocker block(TabControlMFL);
        while (TabControlMFL->count() > 0)
            TabControlMFL->removeTab(0);
        for (const std::string& name : tabs.Names)
            TabControlMFL->addTab(QString::fromStdString(name));
        // When Selected is negative, the bar keeps whatever current tab it chose itself.
        if (tabs.Selected >= 0)
            TabControlMFL->setCurrentIndex(tabs.Selected);
        TabControlMFL->setVisible(!tabs.Names.empty());
        settingTabs_ = false;
    }

    const QColor fixed = palette().color(QPalette::Button);
    // Existing items are reused and only new cells get items. Each row of cells must hold at least
    // KennValColCount strings.
    Grid->setRowCount(static_cast<int>(cells.size()));
    for (int r = 0; r < Grid->rowCount(); ++r)
        for (int c = 0; c < KennValColCount; ++c) {
            QTableWidgetItem* item = Grid->item(r, c);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                Grid->setItem(r, c, item);
            }
            item->setText(QString::fromStdString(cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
            // For example, row 0 and columns 0 and 1 use the button colours. Row 2, column 4 gets
            // EvenRow and row 3, column 4 gets oddColor.
            if (r == 0 || c < 2) {
                item->setBackground(fixed);
                item->setForeground(palette().color(QPalette::ButtonText));
            } else {
                item->setBackground(Rgb(r % 2 == 0 ? KennValColors::EvenRow : oddColor));
                item->setForeground(Rgb(KennValColors::Text));
            }
        }
    FitColumns();
}

void TTableFormBase::FitColumns()
{
    const QFontMetrics metrics(Grid->font());
    for (int c = 0; c < KennValColCount; ++c) {
        // For example, an indent of 10 plus a text 150 pixels wide plus 8 pixels of room gives
        // 168, which exceeds 90, so the column becomes 168. Shorter texts leave the minimum width
        // in place.
        int width = kColumnWidths[c];
        for (int r = 0; r < Grid->rowCount(); ++r) {
            const QTableWidgetItem* item = Grid->item(r, c);
            // A text that spans several columns has their room.
            if (item == nullptr || Grid->columnSpan(r, c) > 1)
                continue;
            const int indent = CellDelegate->TextIndent ? CellDelegate->TextIndent(r, c) : 10;
            width = std::max(width, indent + metrics.horizontalAdvance(item->text()) + kTextRightRoom);
        }
        Grid->setColumnWidth(c, width);
    }
}

void TTableFormBase::ShowWindow()
{
    // When the callback is set, it decides how the form is shown among the child windows.
    // Otherwise the form opens as its own top-level window and is brought to the front.
    if (ShowAsMdiChild) {
        ShowAsMdiChild(*this);
    } else {
        show();
        raise();
    }
}

void TTableFormBase::HideWindow()
{
    HideMdiChild(*this);
}

void TTableFormBase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        HideWindow();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TTableFormBase::eventFilter(QObject* watched, QEvent* event)
{
    // Repaints the grid so the row mark appears or disappears with the keyboard focus.
    if (watched == Grid && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        Grid->viewport()->update();
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        HideWindow();
        // Returning true keeps the widget itself from also handling the Escape key.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- result table ----

TKennValForm::TKennValForm(TDataModul& data, const TLangTable& texts, char decimalSeparator, QWidget* parent)
    : TTableFormBase(parent), data_(data), table_(data, texts, decimalSeparator)
{
    setObjectName(QStringLiteral("KennValForm"));
    // The rows must exist before setSpan below can join their cells.
    Grid->setRowCount(KennValRowCount);
    TabControlMFL->hide();
    // Rows 9 to 12 read as one band (their values stand in column 2; the
    // regulation name of row 11 is long), rows 8 and 13 to 17 as one band
    // per sensor (columns 2 and 3, 5 and 6).
    for (int r = 9; r <= 12; ++r)
        Grid->setSpan(r, 2, 1, KennValColCount - 2);
    // For example, row 8, column 2 draws no right line, so columns 2 and 3 read as one; the same
    // holds for columns 5 and 6. Row 10, column 5 keeps its line.
    CellDelegate->JoinsRight = [](int row, int column) {
        return (row == 8 || (row >= 13 && row <= 17)) && (column == 2 || column == 5);
    };
    // Row 11's long name starts 1 pixel from the edge of its wide span instead of 10.
    CellDelegate->TextIndent = [](int row, int column) { return row == 11 && column == 2 ? 1 : 10; };
}

void TKennValForm::ShowValues(const TMultiFileDataStru& block)
{
    // The block is copied so that later steps work on this copy, whatever happens to the caller's
    // block.
    shown_ = std::make_unique<TMultiFileDataStru>(block);
    setWindowTitle(QString::fromStdString(table_.Caption(*shown_)));
    BuildRows(*shown_);
    // Passes -1 as the file index, where TabChanged passes the file of the chosen tab.
    FillValues(*shown_, -1);
    ShowWindow();
}

void TKennValForm::BuildRows(const TMultiFileDataStru& block)
{
    table_.BuildRows(block);
    Show();
}

void TKennValForm::FillValues(const TMultiFileDataStru& block, int32_t fileIndex)
{
    table_.FillValues(block, fileIndex);
    Show();
}

void TKennValForm::Show()
{
    // The summary: tab 0, or no tabs at all.
    const bool summary = table_.Tabs.Selected <= 0;
    // The summary table and the per-file tables use different colours for their odd rows.
    ShowCells(table_.Cells, table_.Tabs, summary ? KennValColors::SummaryOdd : KennValColors::FileOdd);
}

void TKennValForm::TabChanged(int index)
{
    int32_t file = 0;
    // A tab that maps to no file leaves the table unchanged.
    if (!table_.Tabs.FileOfTab(index, file))
        return;
    // Selected is set before refilling, so Show picks the right colours. ShowCells then also finds
    // the bar already at this index and leaves the bar alone.
    table_.Tabs.Selected = index;
    // Refills from the data module's current block, not from the copy made in ShowValues.
    FillValues(data_.CurData, file);
}

// ---- KB-F table ----

TKBfKennValForm::TKBfKennValForm(TDataModul& data, TRWBuf& rwBuf, const TLangTable& texts, char decimalSeparator,
                                 QWidget* parent)
    : TTableFormBase(parent), data_(data), table_(data, rwBuf, texts, decimalSeparator)
{
    setObjectName(QStringLiteral("KBfKennValForm"));
    TabControlMFL->hide();
}

void TKBfKennValForm::ShowValues(const TMultiFileDataStru& block)
{
    shown_ = std::make_unique<TMultiFileDataStru>(block);
    setWindowTitle(QString::fromStdString(table_.Caption(*shown_)));
    // This table's rows depend on the file, so BuildRows also takes a file index.
    BuildRows(*shown_, -1);
    FillValues(*shown_, -1);
    ShowWindow();
}

void TKBfKennValForm::BuildRows(const TMultiFileDataStru& block, int32_t fileIndex)
{
    table_.BuildRows(block, fileIndex);
    Show();
}

void TKBfKennValForm::FillValues(TMultiFileDataStru& block, int32_t fileIndex)
{
    table_.FillValues(block, fileIndex);
    Show();
}

void TKBfKennValForm::Show()
{
    // Every view of this table uses the per-file colour for odd rows.
    ShowCells(table_.Cells, table_.Tabs, KennValColors::FileOdd);
}

void TKBfKennValForm::TabChanged(int index)
{
    int32_t file = 0;
    if (!table_.Tabs.FileOfTab(index, file))
        return;
    // Unlike the result table, both the rows and the values are rebuilt for the tab's file.
    BuildRows(data_.CurData, file);
    FillValues(data_.CurData, file);
}

} // namespace kel
