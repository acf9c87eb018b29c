/*
 * Runs a cursor diagram: a TDiaForm built on first use, filled with copies of another diagram's
 * traces and shown maximised and application-modal inside a local event loop until it is closed or
 * hidden. Two cursors are placed on the chart's axes, and every cursor move rewrites the X, Y and
 * Delta readout grid through SetCursorReadout. The diagram's bound buttons call back into this
 * form to fill KennValGrid for the span between the cursors, switch to the amplitude chart, or
 * export the data as text or to Excel. The cache buffer rwBuf_ is shared with the range
 * calculation and is pointed back at the program's current block after every such run.
 */
#include "tdui/CursGraphForm.h"

#include "instrument/CodeTables.h"
#include "instrument/KennValRows.h"
#include "support/ErrorCode.h"
#include "tddata/ConfigData.h"
#include "tddata/MainServices.h"
#include "tddata/Progress.h"
#include "tddata/DataModul.h"
#include "tddata/RWBuf.h"
#include "tddata/TimeBook.h"
#include "tddata/Utility.h"
#include "tddiagram/DiaForm.h"
#include "tdui/ExportForm.h"
#include "tdeval/Calc.h"
#include "tdview/CursGraph.h"
#include "tdview/DiaActions.h"
#include "tdwidgets/TracePen.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>

namespace kel {
namespace {

// Indices into the language table texts_, used for the titles and messages below.
constexpr int kTextCursorRange = 240;
constexpr int kTextRangeFailed = 241;
constexpr int kTextExcelFailed = 115;
constexpr int kTextExcelExportTitle = 172; // "Excel-Export Kennwerte/Frequenzspektrum"
constexpr int kChannelRows = 7;  // channel rows 0 to 6 of the configuration
// The remembered positions for the spectra, in Hz.
constexpr double kFreqCursor[2] = {0.2, 200.0};
// Wide enough for a value in general format with 4 digits ("-0.0001234").
constexpr int kValueColumnWidth = 72;

QString q(const std::string& s) { return QString::fromStdString(s); }

// The cursors' pens (DrawCursor): red and blue.
const QColor kCursorColour[2] = {QColor(0xFF, 0, 0), QColor(0, 0, 0xFF)};

// Writes one cell, creating its item the first time: item() returns null for a cell never set. The
// new item is only enabled, so it can be neither selected nor edited.
void setCell(QTableWidget* grid, int row, int column, const QString& text)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row, column, item);
    }
    item->setText(text);
}

// Blanks every cell from the given row and column to the grid's end. Because it goes through
// setCell, each of those cells has an item afterwards, which colourGrids relies on when it colours
// the readout's cursor rows without a null check.
void clearCells(QTableWidget* grid, int fromRow, int fromColumn)
{
    for (int r = fromRow; r < grid->rowCount(); ++r)
        for (int c = fromColumn; c < grid->columnCount(); ++c)
            setCell(grid, r, c, QString());
}

// Closing the diagram's window ends its modal loop.
class TCloseEndsLoop : public QObject {
public:
    explicit TCloseEndsLoop(QEventLoop& loop) : loop_(loop) {}
    // Hide ends the loop as well as Close, so the modal loop also stops when other code hides the
    // window; the event itself is still passed on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close || event->type() == QEvent::Hide)
            loop_.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& loop_;
};

// The hourglass while the values are computed, restored on every way out.
class TWaitCursor {
public:
    // Pairs set and restore, so an early return from a computation never leaves the wait cursor
    // on.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

TCursGraphForm::TCursGraphForm(TDataModul& dataModul, TRWBuf& rwBuf, TConfigForm* configForm,
                               TMainServices* mainServices, char decimalSeparator, const TLangTable& texts,
                               QWidget* parent)
    : QWidget(parent), dataModul_(dataModul), rwBuf_(rwBuf), configForm_(configForm), mainServices_(mainServices),
      separator_(decimalSeparator), texts_(texts)
{
    setObjectName("CursGraphForm");
    hide();
}

TCursGraphForm::~TCursGraphForm() = default;

// Builds and wires the diagram once; later calls return at once. The Created hook sees a fully
// wired diagram. It only ever returns true.
bool TCursGraphForm::createDiagram()
{
    if (diagram_)
        return true;
    // No parent: the diagram is a top-level window owned by diagram_; ShowCursorGraph only lends
    // it a parent while it is shown.
    diagram_ = std::make_unique<TDiaForm>(dataModul_, configForm_, nullptr, texts_);
    TDiaForm& dia = *diagram_;
    // A dialog to the window manager: only a dialog is kept above the
    // window it belongs to (see ShowCursorGraph), yet it can be maximised.
    dia.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                       Qt::WindowCloseButtonHint);
    dia.setObjectName("CursorDiagram");
    dia.SetRole(drCursorGraph);
    dia.CacheBuffer = &rwBuf_;
    // Each cursor move from the diagram updates the readout grid.
    dia.CursorMoved = [this](int cursor, double x, double y) { SetCursorReadout(cursor, x, y); };
    dia.BindButton(tbCursKennVal, [this] { CursorKennValExecute(); });
    dia.BindButton(tbCursFFT, [this] { CursorFFTExecute(); });
    dia.BindButton(tbExport, [this] { AcCursorExportData(); });
    dia.BindButton(tbExcel, [this] { AcCursDataToExcel(); });
    dia.CursorGrid->setColumnWidth(0, 50);
    dia.CursorGrid->setColumnWidth(1, 90);
    dia.CursorGrid->setColumnWidth(2, 77);
    for (QTableWidget* grid : {dia.CursorGrid, dia.KennValGrid})
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dia.ChannelBar->show();
    Diagram = diagram_.get();
    if (Created)
        Created(dia);
    return true;
}

void TCursGraphForm::ShowCursorGraph(TDiaForm& source)
{
    if (!createDiagram())
        return;
    TDiaForm& dia = *diagram_;
    dia.ButtonPanel->hide();

    TDiaTraces& from = source.Traces();
    TDiaTraces& to = dia.Traces();
    CopyTraceBlock(from.MeasTraces, to.MeasTraces);
    CopyTraceBlock(from.MeasTracesW, to.MeasTracesW);
    CopyTraceBlock(from.RmsTraces, to.RmsTraces);
    CopyTraceBlock(from.RmsTracesW, to.RmsTracesW);
    CopyTraceBlock(from.AmplitTraces, to.AmplitTraces);
    CopyTraceBlock(from.AmplitTracesW, to.AmplitTracesW);
    CopyTraceBlock(from.PDSTraces, to.PDSTraces);
    CopyTraceBlock(from.PDSTracesW, to.PDSTracesW);
    for (const int kind : {dkLTaw, dkLTMtvv, dkLTVdv}) {
        const auto i = static_cast<std::size_t>(kind - 7);
        CopyTraceBlock(from.IntervalTracesW[i], to.IntervalTracesW[i]);
    }

    QTableWidget* readout = dia.CursorGrid;
    // Clears the whole readout grid, creating an item in each of its cells before the captions are
    // written.
    clearCells(readout, 0, 0);
    setCell(readout, 1, 0, QStringLiteral("Curs_1"));
    setCell(readout, 2, 0, QStringLiteral("Curs_2"));
    setCell(readout, 3, 0, QStringLiteral("Delta"));
    setCell(readout, 0, 1, QStringLiteral("X"));
    setCell(readout, 0, 2, QStringLiteral("Y"));
    readout->setCurrentCell(0, 0);
    // Resets the stored readout values so no delta from the previous visit survives.
    dia.CursorData = TCursorDataList{};

    // Every visit is a new look at the data: a zoom remembered from the
    // last one would bring back a span of other data on the next chart.
    dia.Zoom.Clear();
    dia.SetupChannelCheckBoxes();
    // A copy: forcing the channels visible here never changes the configuration form's own data.
    TConfigData config = configForm_ != nullptr ? configForm_->ConfigData : defaultConfigData();
    // The first seven channel rows are made visible and put in pane 0, whatever the configuration
    // says.
    for (int row = 0; row < kChannelRows; ++row) {
        config.Channel[static_cast<std::size_t>(row)].Visible = 1;
        config.Channel[static_cast<std::size_t>(row)].Pane = 0;
    }
    const bool level = dataModul_.IsLevelData();
    // Level data opens on the dkLTaw chart, all other data on dkMeas.
    dia.ShowChart(level ? dkLTaw : dkMeas, level, config, false);

    // Order matters: the grid's captions must exist before colourGrids colours them, and
    // placeCursors reads the axis ranges that ShowChart has just set.
    layoutValueGrid();
    placeCursors();
    colourGrids();

    QEventLoop loop;
    TCloseEndsLoop closeFilter(loop);
    // The progress window and the message boxes belong to the program's
    // window; raising them raises it too, and a window manager would put it
    // over this modal window, where nothing can be clicked any more. A
    // window that belongs to the program's window stays above it. It is
    // given that parent only while shown, so that only this form ever
    // deletes it.
    QWidget* owner = source.window();
    // Guards against making the window its own parent.
    if (owner != &dia)
        dia.setParent(owner, dia.windowFlags());
    dia.setWindowModality(Qt::ApplicationModal);
    // Some window managers do not maximise a dialog: it fills the screen
    // all the same.
    if (const QScreen* screen = owner->screen(); screen != nullptr && !dia.isVisible())
        dia.setGeometry(screen->availableGeometry());
    dia.showMaximized();
    dia.installEventFilter(&closeFilter);
    if (Shown)
        QMetaObject::invokeMethod(&loop, [this, &dia] { Shown(dia); }, Qt::QueuedConnection);
    // If the window is not visible (for instance closed already), exec would never be ended by the
    // filter, so it is skipped.
    if (dia.isVisible())
        loop.exec();
    dia.removeEventFilter(&closeFilter);
    dia.hide();
    // Dropping the parent again means the owner's deletion cannot delete the window that diagram_
    // owns.
    dia.setParent(nullptr, dia.windowFlags());
}

// Sizes KennValGrid for the current data: row captions come from the grid mode chosen by norm,
// measurement kind, evaluated quantity and level data. Row 0 gets the channel captions, each in
// the column of its channel's display index plus one.
void TCursGraphForm::layoutValueGrid()
{
    TDiaForm& dia = *diagram_;
    const TNormCode norm = dataModul_.GetBewertNorm();
    const TCursGridMode mode = CursGridModeOf(norm, dataModul_.GetMeasKind(), KennValEvaluatedQuantity(norm, dataModul_.CurData.Files[0]),
                                              dataModul_.IsLevelData());
    const std::vector<std::string> rows = CursGridRowCaptions(mode);
    QTableWidget* grid = dia.KennValGrid;
    grid->setRowCount(static_cast<int>(rows.size()));
    grid->setColumnWidth(0, 100);
    clearCells(grid, 0, 0);
    for (std::size_t r = 0; r < rows.size(); ++r)
        setCell(grid, static_cast<int>(r), 0, q(rows[r]));
    const TMultiFileDataStru& block = dataModul_.CurData;
    // At most six channels get a column; a negative count gives none.
    const int32_t channels = std::clamp(block.Files[0].ChannelCount, 0, 6);
    for (int32_t row = 0; row < channels; ++row) {
        const int32_t display = TDataModul::DirectionToDisplayIndex(block.Files[0].ChanInfo[row].Direction);
        // A direction with no display index in 0 to 5 gets no column.
        if (display < 0 || display > 5)
            continue;
        std::string caption;
        dataModul_.GetChannelCaption(row, block, caption);
        setCell(grid, 0, display + 1, q(caption));
    }
    // Only the block's channels get a column on screen, and the panel is as
    // wide as they are, so every value is read without scrolling.
    int width = 2 * grid->frameWidth() + grid->columnWidth(0);
    for (int c = 1; c < grid->columnCount(); ++c) {
        const QTableWidgetItem* caption = grid->item(0, c);
        const bool used = caption != nullptr && !caption->text().isEmpty();
        grid->setColumnHidden(c, !used);
        grid->setColumnWidth(c, kValueColumnWidth);
        if (used)
            width += kValueColumnWidth;
    }
    grid->setMinimumWidth(width + grid->verticalScrollBar()->sizeHint().width());
    dia.TimeRangeLabel->clear();
}

// Puts cursor 0 at the near fraction of X and the far fraction of Y, cursor 1 the other way round,
// so the two start on opposite sides. Example: an X range of 0 to 10 puts cursor 0 at 10 ×
// DiaCursorNear.
void TCursGraphForm::placeCursors()
{
    TDiaForm& dia = *diagram_;
    const TXRange x = dia.BottomRange();
    const TXRange y = dia.LeftRange(0);
    dia.SetCursor(0, x.Min + DiaCursorNear * (x.Max - x.Min), y.Min + DiaCursorFar * (y.Max - y.Min));
    dia.SetCursor(1, x.Min + DiaCursorFar * (x.Max - x.Min), y.Min + DiaCursorNear * (y.Max - y.Min));
    for (std::size_t c = 0; c < 2; ++c)
        dia.CursorMemory.Freq[c] = {kFreqCursor[c], 0.0};
    dia.CursorGrid->viewport()->update();
}

// Gives every existing cell of both grids the button face and black text, then the cursor rows
// their cursor's colour.
void TCursGraphForm::colourGrids()
{
    TDiaForm& dia = *diagram_;
    const QColor face = dia.palette().color(QPalette::Button);
    for (QTableWidget* grid : {dia.CursorGrid, dia.KennValGrid})
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (QTableWidgetItem* item = grid->item(r, c)) {
                    item->setBackground(face);
                    item->setForeground(Qt::black);
                }
    for (int c = 0; c < 3; ++c)
        for (int row = 1; row <= 2; ++row)
            dia.CursorGrid->item(row, c)->setForeground(kCursorColour[row - 1]);
    // The channel captions in the colours of the setup's traces.
    for (int c = 1; c < dia.KennValGrid->columnCount(); ++c) {
        // Column c takes the colour of setup trace c − 1, only if that trace is within both the
        // vector and TraceCount and has a trace attached.
        const auto entry = static_cast<std::size_t>(c - 1);
        if (entry < dia.Setup.Trace.size() && static_cast<int>(entry) < dia.Setup.TraceCount &&
            dia.Setup.Trace[entry].Trace != nullptr)
            dia.KennValGrid->item(0, c)->setForeground(ToQColor(dia.Setup.Trace[entry].Color));
    }
}

// Formats one cursor's position into CursorData and writes it to row cursor + 1; the Delta row 3
// is rewritten each time, since either cursor changes it. Cursor numbers other than 0 and 1 are
// ignored.
void TCursGraphForm::SetCursorReadout(int cursor, double x, double y)
{
    if (!diagram_ || cursor < 0 || cursor > 1)
        return;
    TDiaForm& dia = *diagram_;
    // The time of day only means something on a time axis.
    const bool timeOfDay =
        configForm_ != nullptr && configForm_->ConfigData.TimeMode == 1 && IsDiaTimeKind(dia.Setup.Kind);
    // With no time of day the clock value passed on is 0.
    const TDateTime clock = timeOfDay ? dataModul_.RelTimeToDateTime(x) : 0.0;
    SetCursorGraphReadout(dia.CursorData, cursor, x, y, separator_, timeOfDay, clock);
    const TCursorDataList& d = dia.CursorData;
    const auto c = static_cast<std::size_t>(cursor);
    setCell(dia.CursorGrid, cursor + 1, 1, q(d.X[c].Text));
    setCell(dia.CursorGrid, cursor + 1, 2, q(d.Y[c].Text));
    setCell(dia.CursorGrid, 3, 1, q(d.DeltaX.Text));
    setCell(dia.CursorGrid, 3, 2, q(d.DeltaY.Text));
}

void TCursGraphForm::UpdateCursorReadouts()
{
    if (!diagram_)
        return;
    // Only active cursors are shown; an inactive one keeps its last text.
    for (int c = 0; c < 2; ++c)
        if (diagram_->CursorActive[static_cast<std::size_t>(c)])
            SetCursorReadout(c, diagram_->CursorPos[static_cast<std::size_t>(c)].X,
                             diagram_->CursorPos[static_cast<std::size_t>(c)].Y);
}

void TCursGraphForm::RefreshDiagram()
{
    // A diagram that is not on screen is left alone until it is next shown.
    if (!diagram_ || !diagram_->isVisible())
        return;
    diagram_->ApplyConfiguration();
    UpdateCursorReadouts();
}

// Needs both cursors active. Computes over a copy of the current block, so the program's CurData
// is never changed by the run, then fills KennValGrid from row 1 and column 1 and labels the time
// span.
void TCursGraphForm::CursorKennValExecute()
{
    if (!diagram_)
        return;
    TDiaForm& dia = *diagram_;
    if (!dia.CursorActive[0] || !dia.CursorActive[1])
        return;
    const TWaitCursor wait;
    auto w = std::make_unique<TMultiFileDataStru>(dataModul_.CurData);
    clearCells(dia.KennValGrid, 1, 1);
    dia.TimeRangeLabel->clear();
    if (Progress != nullptr)
        Progress->StartProgress(std::max(w->FileCount, 1), std::clamp(w->Files[0].ChannelCount, 1, 6));
    TCalc calc(rwBuf_, Progress);
    TCursRangeValues where;
    const int r = CalcCursorRangeValues(*w, calc, dia.CursorPos[0].X, dia.CursorPos[1].X, where);
    // A cancelled run has hidden the window itself.
    if (Progress != nullptr && r != errUserAbort)
        Progress->HideProgress();
    // Built before the cache is pointed back at CurData, while rwBuf_ still reflects the run.
    const TCacheStepBox box = CacheStepBox(r, CurrentFilePath(*w), rwBuf_, texts_);
    // The cache follows the program's block again, whatever was computed.
    rwBuf_.SetSource(dataModul_.CurData);
    // Result 1 and a user abort end quietly; only other failures get a message.
    if (r == 1 || r == errUserAbort)
        return;
    if (r != errOk) {
        TUtility(texts_, mainServices_).ShowErrorMsg(texts_.text(kTextRangeFailed), box.Code, box.Detail);
        return;
    }
    const TNormCode norm = dataModul_.GetBewertNorm();
    // Unlike layoutValueGrid, the level flag comes from the computed range, not from the data
    // module.
    const TCursGridMode mode = CursGridModeOf(norm, dataModul_.GetMeasKind(), KennValEvaluatedQuantity(norm, dataModul_.CurData.Files[0]),
                                              where.Level);
    const TCursGridCells cells = CursGridValues(*w, mode, separator_);
    // Row 0 and column 0 keep their captions; result rows beyond the grid's rows are dropped.
    for (std::size_t row = 1; row < cells.size() && static_cast<int>(row) < dia.KennValGrid->rowCount(); ++row)
        for (std::size_t col = 1; col < cells[row].size(); ++col)
            setCell(dia.KennValGrid, static_cast<int>(row), static_cast<int>(col), q(cells[row][col]));
    dia.TimeRangeLabel->setText(q(CursTimeRangeText(texts_.text(kTextCursorRange), *w, where, separator_)));
}

void TCursGraphForm::CursorFFTExecute()
{
    if (!diagram_)
        return;
    TDiaForm& dia = *diagram_;
    const TWaitCursor wait;
    double start = 0.0, end = 0.0;
    GetTimeRange(dataModul_.CurData, start, end);
    // The cursors may be in either order; the span is taken from the smaller to the larger X.
    const double t0 = std::min(dia.CursorPos[0].X, dia.CursorPos[1].X);
    const double t1 = std::max(dia.CursorPos[0].X, dia.CursorPos[1].X);
    // A span wholly before time 0 or after the data's end shows nothing. Example: cursors at −3
    // and −1 give t1 = −1, so it returns.
    if (t1 < 0.0 || t0 > end)
        return;
    dia.AcShowChart(tbAmplit);
}

void TCursGraphForm::AcCursorExportData()
{
    if (!diagram_ || Export == nullptr)
        return;
    TDiaForm& dia = *diagram_;
    // Only chart kinds up to dkAmplit have time data to export.
    if (dia.Setup.Kind <= dkAmplit)
        Export->ExportTimeData(dia.Setup, DiaCursorX(dia, separator_));
}

void TCursGraphForm::AcCursDataToExcel()
{
    if (!diagram_)
        return;
    TDiaForm& dia = *diagram_;
    const uint8_t kind = dia.Setup.Kind;
    int r = errOk;
    // Time and level charts export KennValGrid's text through Ole, the amplitude chart exports its
    // spectrum, and every other kind does nothing.
    if (kind == dkMeas || kind == dkRms || kind == dkLTaw || kind == dkLTMtvv || kind == dkLTVdv) {
        if (Ole == nullptr)
            return;
        QTableWidget* grid = dia.KennValGrid;
        TTextGrid cells(static_cast<std::size_t>(grid->rowCount()));
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int col = 0; col < grid->columnCount(); ++col) {
                const QTableWidgetItem* item = grid->item(row, col);
                cells[static_cast<std::size_t>(row)].push_back(item != nullptr ? item->text().toStdString()
                                                                                : std::string());
            }
        // An empty sheet means nothing to export, signalled only by a beep.
        const TTextGrid sheet = CursorValueSheet(cells, dia.TimeRangeLabel->text().toStdString());
        if (sheet.empty()) {
            if (Beep)
                Beep();
            return;
        }
        std::string name;
        dataModul_.GetMeasFileName(name);
        // The sheet is named after the measurement file without folder or extension.
        const std::string sheetName = std::filesystem::path(name).stem().string();
        // Where the workbook goes is the user's choice, as for every export.
        if (Export != nullptr) {
            const std::string workbook = Export->AskWorkbookFile(kTextExcelExportTitle, sheetName);
            // An empty name means the user cancelled the choice.
            if (workbook.empty())
                return;
            Ole->SetNextFile(workbook);
        }
        r = Ole->ExportGridToExcel(sheet, sheetName);
    } else if (kind == dkAmplit) {
        if (Export == nullptr)
            return;
        r = Export->ExportSpectrumToExcel(dia.Setup, DiaCursorX(dia, separator_),
                                          dia.ToolButtons[tbTerz]->isChecked());
        // No range to export: the export has said so already.
        if (r == errNoValidData)
            return;
    } else {
        return;
    }
    // Errors are reported only when there is a service to show them.
    if (r == errOk || mainServices_ == nullptr)
        return;
    // A workbook that could not be written is named, with the reason.
    if (r == errFileWrite && Ole != nullptr && !Ole->FailedFile().empty())
        mainServices_->MessageDialog(fileWriteFailureMessage(texts_.text(kTextExcelFailed), Ole->FailedFile(),
                                                             fileWriteReason(Ole->LastWriteError(), texts_,
                                                                             Ole->FailedFile())),
                                     mkError, mbOK);
    else
        TUtility(texts_, mainServices_).ShowErrorMsg(texts_.text(kTextExcelFailed), r, "");
}

} // namespace kel
