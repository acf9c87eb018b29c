#pragma once
// TCursGraphForm: the cursor graph behind "Cursor-Grafik". It is never
// shown itself; it owns a private diagram window in the cursor-graph role
// (created at the first use and kept to the end of the run), into which it
// copies the traces of the measurement diagram and shows them modally with
// two cursors. A grid beside the chart reads out both cursors and their
// difference; on request the characteristic values over the time range
// between the cursors are computed on a working copy of the block (the
// data module's block, current file and cache source stay as they were)
// and shown in the value grid.
//
// The data module, the cache layer, the configuration keeper and the text
// table must outlive the form. User-interface thread only.

#include "tddata/LanguModul.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace kel {

class TConfigForm;
class TDataModul;
class TDiaForm;
class TExportForm;
class TMainServices;
class TOleModul;
class TProgress;
class TRWBuf;

class TCursGraphForm : public QWidget {
    Q_OBJECT
public:
    TCursGraphForm(TDataModul& dataModul, TRWBuf& rwBuf, TConfigForm* configForm, TMainServices* mainServices,
                   char decimalSeparator, const TLangTable& texts = langTable(), QWidget* parent = nullptr);
    ~TCursGraphForm() override;

    // Copies the traces of source (the measurement diagram) and the
    // program's configuration into the private diagram, every channel in
    // the first pane, and shows it modally with the cursors at 2 % and 98 %
    // of the axes. Returns when the window is closed.
    void ShowCursorGraph(TDiaForm& source);
    // The readout of cursor 0 or 1 at x, y and the differences.
    void SetCursorReadout(int cursor, double x, double y);
    // The readouts again from the cursors' positions (after the diagram
    // configuration changed: the time of day may be asked for now).
    void UpdateCursorReadouts();
    // A confirmed diagram configuration: the open cursor graph takes it
    // over and reads its cursors out again.
    void RefreshDiagram();
    // The values over the cursors' range into the value grid, with the
    // progress window; an error box (text 241) when a computation fails, the
    // cells left empty when the user cancels.
    void CursorKennValExecute();
    // The amplitude spectrum, unless both cursors lie outside the block.
    void CursorFFTExecute();
    // The time-data export of the diagram's range with the cursors'
    // readouts (charts of the time signal and the running r.m.s.).
    void AcCursorExportData();
    // Into a workbook: the value grid with the range label (time charts and
    // interval charts; a beep when it holds no values), or the amplitude
    // spectrum of the range (spectrum chart). Error box text 115 on failure.
    void AcCursDataToExcel();

    // The exports and the workbooks (set by the start-up once they exist;
    // null: the export buttons do nothing).
    TExportForm* Export = nullptr;
    TOleModul* Ole = nullptr;
    std::function<void()> Beep;
    // The progress window of the range values (null: none, no cancel).
    TProgress* Progress = nullptr;

    // The private diagram; null until the first ShowCursorGraph.
    TDiaForm* Diagram = nullptr;
    // Set on the diagram when it is created (the start-up's services:
    // configuration dialog, refresh of all diagrams, exports).
    std::function<void(TDiaForm&)> Created;
    // Called once the diagram is shown modally, before its loop runs (tests
    // drive it from here).
    std::function<void(TDiaForm&)> Shown;

private:
    bool createDiagram();
    void layoutValueGrid();
    void placeCursors();
    void colourGrids();

    TDataModul& dataModul_;
    TRWBuf& rwBuf_;
    TConfigForm* configForm_;
    TMainServices* mainServices_;
    char separator_;
    const TLangTable& texts_;
    std::unique_ptr<TDiaForm> diagram_;
};

} // namespace kel
