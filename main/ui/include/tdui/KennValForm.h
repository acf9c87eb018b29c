#pragma once
// The two result windows: TKennValForm (global instance KennValForm), the
// characteristic values of the evaluated data block, and TKBfKennValForm
// (KBfKennValForm), the KB-F values of a block evaluated with the KB
// weighting. Both are non-modal windows beside the diagrams: a tab bar
// (summary plus one tab per file of a data block file, none otherwise)
// over a grid of 8 columns whose first two columns and first row are
// fixed captions. The cell texts come from the table models of
// tdview/KennValTable.h; the windows only copy and colour them.
//
// ShowValues takes a copy of the block and shows the window without
// waiting. A tab change refills from the data module's current data block.
// Escape hides the window; its contents stay until the next ShowValues.
// Columns are at least their fixed widths and as wide as their texts.
//
// The data module (and the cache layer) are not owned and must outlive the
// window. Needs a QApplication.

#include "tdview/KennValTable.h"

#include <QWidget>

#include <functional>
#include <memory>

class QTabBar;
class QTableWidget;

namespace kel {

class TDataModul;
class TRWBuf;
class TTableCellDelegate;

// Cell colours of the value cells (the fixed cells use the palette's
// button colour).
namespace KennValColors {
inline constexpr unsigned EvenRow = 0xF9FFE1;     // light yellow
inline constexpr unsigned SummaryOdd = 0xC0DCC0;  // light green
inline constexpr unsigned FileOdd = 0xDFEBFF;     // light blue
inline constexpr unsigned Text = 0x0000FF;        // blue
} // namespace KennValColors

// Shared frame of both windows: tab bar, 5-pixel panel and grid.
class TTableFormBase : public QWidget {
    Q_OBJECT
public:
    // How ShowValues shows the window as a child of the main window's frame
    // (the start-up sets it); without one it is a window of its own.
    std::function<void(QWidget&)> ShowAsMdiChild;

    QTabBar* TabControlMFL;
    QWidget* Panel1;
    QTableWidget* Grid;
    TTableCellDelegate* CellDelegate; // owned by Grid

    // Escape: the window and its frame are hidden, never closed for good.
    void HideWindow();

protected:
    explicit TTableFormBase(QWidget* parent);
    // Copies cells and tabs into the widgets; oddColor colours the odd
    // value rows.
    void ShowCells(const TTableCells& cells, const TTableTabs& tabs, unsigned oddColor);
    // Escape hides the window, also when a child has the focus.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void TabChanged(int index) = 0;
    // Shows the window (ShowAsMdiChild) and brings it to the front.
    void ShowWindow();

private:
    // Widens the columns whose texts the fixed widths would cut.
    void FitColumns();
    bool settingTabs_ = false;
};

class TKennValForm : public TTableFormBase {
    Q_OBJECT
public:
    TKennValForm(TDataModul& data, const TLangTable& texts = langTable(), char decimalSeparator = ',',
                 QWidget* parent = nullptr);

    // Works on a copy of block, kept by the window.
    void ShowValues(const TMultiFileDataStru& block);
    void BuildRows(const TMultiFileDataStru& block);
    // fileIndex -1 the summary, 0..59 a file.
    void FillValues(const TMultiFileDataStru& block, int32_t fileIndex);

    const TKennValTable& Table() const { return table_; }

protected:
    void TabChanged(int index) override;

private:
    void Show();
    TDataModul& data_;
    TKennValTable table_;
    std::unique_ptr<TMultiFileDataStru> shown_;
};

class TKBfKennValForm : public TTableFormBase {
    Q_OBJECT
public:
    TKBfKennValForm(TDataModul& data, TRWBuf& rwBuf, const TLangTable& texts = langTable(),
                    char decimalSeparator = ',', QWidget* parent = nullptr);

    // Works on a copy of block, kept by the window.
    void ShowValues(const TMultiFileDataStru& block);
    void BuildRows(const TMultiFileDataStru& block, int32_t fileIndex);
    void FillValues(TMultiFileDataStru& block, int32_t fileIndex);

    const TKBfKennValTable& Table() const { return table_; }

protected:
    void TabChanged(int index) override;

private:
    void Show();
    TDataModul& data_;
    TKBfKennValTable table_;
    std::unique_ptr<TMultiFileDataStru> shown_;
};

} // namespace kel
