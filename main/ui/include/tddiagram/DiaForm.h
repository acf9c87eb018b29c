#pragma once
// TDiaForm: the diagram window. One class in three roles (TDiaRole): the
// measurement diagram (global DiaForm, an MDI child of the main window), and
// the private diagrams of the mask editor and of the cursor graph. It owns
// the trace blocks the data module fills (it is a TDiaTarget) and shows one
// chart kind at a time, one curve per visible channel, stacked in up to
// seven panes of a QCustomPlot chart.
//
// What a chart shows is decided by BuildDiaSetup (tdview/DiaSetup.h); this
// class only applies it to the chart and the tool bar. The curves copy the
// trace points when a chart is set up; RedoChart shows refilled traces.
//
// User-interface thread only. The data module and the configuration keeper
// must outlive the window.

#include "tddata/ConfigData.h"
#include "tddata/DataModul.h"
#include "tdview/DiaSetup.h"
#include "tdview/DiaMasks.h"
#include "tddata/DiaTarget.h"
#include "tdview/DiaZoom.h"
#include "tdview/DiaMouse.h"
#include "tddata/LanguModul.h"

#include <QFont>
#include <QPoint>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QCPAbstractItem;
class QCPAxisRect;
class QCPGraph;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QAction;
class QMenu;
class QCPAxis;
class QCPMarginGroup;
class QSlider;
class QTimer;
class QVBoxLayout;
class QPushButton;
class QTableWidget;
class QToolBar;
class QToolButton;

namespace kel {

class TDiaForm : public QWidget, public TDiaTarget, public TDataModulObserver {
    Q_OBJECT
public:
    // configForm: the program's diagram configuration and autoscale switches
    // (null: defaults, every kind autoscaled).
    TDiaForm(TDataModul& dataModul, TConfigForm* configForm, QWidget* parent = nullptr,
             const TLangTable& texts = langTable());
    ~TDiaForm() override;

    TDiaTraces& Traces() override { return traces_; }

    // The shown measurement's file or data block (path), "" for none.
    std::string MeasurementName() const;

    // Invalidates the traces (TDiaTraces::ClearTraces) and allows zooming
    // again.
    void ClearTraces(bool keepUnweightedSignal);

    // A data block taken over: its traces are no longer those of the
    // current block. (The evaluation menus are the main window's.)
    void ClearDiagramTraces() override { ClearTraces(false); }
    void DisableEvaluationMenus() override {}

    // Shows a chart kind: the autoscale switch of (role, kind) from the
    // configuration keeper, then SetupChart. 0 or -1.
    int ShowChart(uint8_t kind, bool weighted, TConfigData configuration, bool extra);
    // Rebuilds panes, axes and curves from scratch. -1 without a channel
    // list or when a selected trace is missing or empty (the chart then
    // stays hidden); 0 otherwise, also for a chart without any trace.
    int SetupChart(uint8_t kind, bool weighted, const TConfigData& configuration, bool autoscale, bool extra);
    // SetupChart again with the stored kind, weighting, DiaConfig,
    // autoscale and extra.
    int RedoChart();
    // Clears the traces, releases and disables the chart buttons, hides the
    // chart and the panels, empties the caption.
    void ResetDiagram();
    void SetZoomAllowed(bool allowed);
    // Takes the keeper's changed configuration over and, when the window is
    // shown, sets the chart up again with the keeper's autoscale switch of
    // (role, kind) and the weighting button's state.
    int ApplyConfiguration();
    // Fills the channel check boxes from the current file (cursor graph and
    // mask editor).
    void SetupChannelCheckBoxes();
    void UpdateToolbar(uint8_t role, uint8_t kind, bool autoscale, bool extra, bool weighted);

    // Role 1: how a set-up chart's window becomes an MDI child of the main
    // window (the start-up sets it); without one it is shown on its own.
    std::function<void(QWidget&)> ShowAsMdiChild;

    // The role of the window (TDiaRole); set before ShowChart.
    void SetRole(uint8_t role) { Setup.Role = role; }

    TDiaSetup Setup;
    // The texts around the chart of the last set-up.
    std::string Headline;
    std::string Subtitle;
    std::array<std::string, 2> OuterCaption;  // left, right
    TDiaLayout Layout;
    TConfigData DiaConfig;

    // The curve of each entry of Setup.Trace and of its extra trace (null
    // where none).
    std::array<QCPGraph*, DiaPaneCount> Series{};
    std::array<QCPGraph*, DiaPaneCount> ExtraSeries{};
    // The panes in use, from the top (null beyond Setup.PaneCount).
    std::array<QCPAxisRect*, DiaPaneCount> PaneRects{};

    QToolBar* ToolBar = nullptr;
    std::array<QToolButton*, DiaToolButtonCount> ToolButtons{};  // by TDiaToolButton
    // A widget placed in a tool bar shows and hides through its action, not
    // through the widget itself.
    std::array<QAction*, DiaToolButtonCount> ToolButtonActions{};
    // The chart buttons (a(t) .. VDV): one of them is down at a time.
    QButtonGroup* ChartButtons = nullptr;
    // A button is enabled only once its action is bound (and its rule allows
    // it); until then it shows its state disabled.
    std::array<bool, DiaToolButtonCount> ButtonBuilt{};
    void BindButton(TDiaToolButton button, std::function<void()> action);
    QToolBar* ChannelBar = nullptr;
    std::array<QCheckBox*, 7> ChanCheckBox{};  // by direction code
    std::array<QAction*, 7> ChanCheckBoxActions{};
    QCustomPlot* Chart1 = nullptr;
    QWidget* CursorPanel = nullptr;
    QTableWidget* CursorGrid = nullptr;
    QTableWidget* KennValGrid = nullptr;
    QLabel* TimeRangeLabel = nullptr;
    QWidget* ButtonPanel = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // ---- zoom, scroll, track bars ----
    // The cache layer the visible traces are refilled from (not owned; null:
    // a new x range only moves the axis).
    TRWBuf* CacheBuffer = nullptr;
    // The main window's spectrum range in Hz, shown when a spectrum zoom is
    // undone (unset: the range the evaluation fills the spectra for, 0.1 Hz
    // to 300 or 1000 Hz by the measurement kind, no further than the block's
    // mean spectrum reaches).
    std::function<void(double& f0, double& f1)> SpectrumRange;
    TDiaZoomState Zoom;
    // Last mouse position over the chart in pixels.
    QPoint LastMousePos;

    // ---- masks and cursors ----
    // The masks of the block on the block time axis (s), and the drawn
    // bands (owned by the chart), one per mask and pane.
    TDiaMaskSet Masks;
    std::vector<QCPAbstractItem*> MaskItems;
    // Two cursors: position in axis units (y in the units of the pane it
    // was placed in), active once placed, their vertical lines per pane and
    // the horizontal line in their pane (owned by the chart).
    std::array<TCursorPos, 2> CursorPos{};
    std::array<bool, 2> CursorActive{};
    std::array<int32_t, 2> CursorPane{};
    std::array<std::vector<QCPAbstractItem*>, 2> CursorLines;
    // The readouts of both cursors (general format), and the positions
    // remembered for the other domain (time or frequency) in role 2.
    TCursorDataList CursorData;
    TCursorMemory CursorMemory;
    // Reports every move of a cursor (0 or 1) to the owner (the cursor
    // graph's readout).
    std::function<void(int cursor, double x, double y)> CursorMoved;
    void TakeOverMasks(const TMultiFileDataStru& block);
    // Draws file boundaries, gaps, the bands of Masks (with edge lines for
    // narrow ones) and, while a mask is edited, the two edit lines over
    // every pane in use; for time kinds after each set-up.
    void ShowMaskTools();
    void RemoveMaskTools();
    // Places cursor 0 or 1 at x, y (y in the units of pane), draws it and
    // reports it.
    void SetCursor(int cursor, double x, double y, int pane = 0);
    // The value at the cursor's x of the curve of trace entry `entry` of
    // Setup (false: no such entry, cursor not placed or outside the curve).
    bool CursorValue(int cursor, int entry, double& y) const;
    // Line tools and cursor lines drawn only where their value lies inside
    // their axis range.
    void UpdateToolVisibility();

    // ---- mask editing (role 0) ----
    // The entry of the mask editor: the block's masks taken over for
    // editing and drawn; "Übernehmen" stays disabled until a change.
    void BeginMaskEdit(const TMultiFileDataStru& block);
    // Adds [start, end] to the file it belongs to and draws it; false (with
    // nothing changed) outside every file or in a file with 20 masks.
    bool AddMask(int32_t& file, double start, double end, int32_t& index);
    void StartEditMask(int32_t file, int32_t index);
    void DeleteMask(int32_t file, int32_t index);
    // Edit line 0 or 1 was dragged to x (held inside the mask's file).
    void MaskLineDragged(int line, double x);
    // The values of the two edit lines while a mask is edited.
    std::array<double, 2> EditLineX{};
    // File boundary lines, gap bands and the edge lines of narrow masks.
    std::vector<QCPAbstractItem*> LineItems;
    std::vector<QCPAbstractItem*> EditLineItems;
    // Per trace entry: the straight line drawn across the mask in edit.
    std::array<QCPGraph*, DiaPaneCount> ReplaceSeries{};
    // "Übernehmen" (modal result 1) and "Abbrechen" (2): the window hides
    // and the owner (the mask editor) learns the result; on 1 it writes
    // Masks back.
    int ModalResult = 0;
    std::function<void(int modalResult)> MaskEditFinished;
    void ButtonOkClick();
    void ButtonQuitClick();

    // ---- mouse, pop-up menu, configuration ----
    // The chart's pop-up menu: the three mask actions (mask editor) and
    // undoing the zoom.
    QMenu* PopupMenuChart = nullptr;
    QAction* AcNewMask = nullptr;
    QAction* AcEditMask = nullptr;
    QAction* AcDeleteMask = nullptr;
    QAction* AcUndoZoom = nullptr;
    // The tool-bar button that undoes the zoom (enabled while zooming is).
    QToolButton* ToolButtonUndoZoom = nullptr;
    // Shown in place of a chart that could not be set up.
    QLabel* NoChartLabel = nullptr;
    // The diagram configuration dialog on the program's configuration
    // (channels editable or not); its modal result.
    std::function<int(bool channelsEditable)> ExecuteConfigDialog;
    // All diagrams take a confirmed configuration over.
    std::function<void()> RefreshDiagrams;
    // The main window's diagram settings command.
    std::function<void()> ConfigCommand;
    void PopupMenuChartPopup();
    void AcNewMaskExecute();
    void AcEditMaskExecute();
    void AcDeleteMaskExecute();
    void Chart1ClickLegend();
    void Chart1ClickAxis(QCPAxis* axis);
    void Chart1DblClick();
    // Refills of the visible traces since creation.
    int ReloadCount = 0;

    // Refills every shown trace of a reloadable kind for [x0, x1] and puts
    // the points into the curves; autoscaled value axes follow. 0, or the
    // data module's negative result (the curves keep their points).
    int ReloadVisible(double x0, double x1);
    // Refills the time traces of the current kind of file 0 whose range is
    // not [x0, x1].
    void ReloadChangedTraces(double x0, double x1);
    void UpdateTrackBars();
    // Full start and end (block time range), scale, axis maximum and minimum.
    void GetTrackScale(double& fullStart, double& fullEnd, double& scale, double& axisMax, double& axisMin) const;
    void RestoreTimeZoom();
    void RestoreFreqZoom();
    // Reads every shown trace anew from the caches for the shown range, as
    // after the block's masks changed under the kept traces.
    void RefillShownTraces();
    // The range undoing a zoom shows: the block's time range, for spectra
    // the spectrum range.
    TXRange FullRange() const;
    // The bottom axis range of the chart (0..0 without a pane).
    TXRange BottomRange() const;
    // The value axis range of a pane (0..0 without it).
    TXRange LeftRange(int pane) const;
    // Gives every pane's bottom axis the range without counting it as user
    // input.
    void SetBottomRange(TXRange range);

    // Handlers: a user zoom came to rest, undo zoom (the key Home on the
    // chart), a pan step, and the timers and track controls.
    void Chart1Zoom();
    void Chart1UndoZoom();
    void Chart1Scroll();
    void UpdateDelayTimerTimer();
    void TrackBarPosChange(int position);
    void TrackBarWidthChange(int position);
    void DelayTrackPosTimerTimer();
    void DelayTrackWidthTimerTimer();
    void EditTrackValExit(QLineEdit* field);
    void ZoomEnableTimerTimer();

    QTimer* UpdateDelayTimer = nullptr;      // 1000 ms after the last pan or wheel step
    QTimer* DelayTrackPosTimer = nullptr;    // 300 ms
    QTimer* DelayTrackWidthTimer = nullptr;  // 300 ms
    QTimer* ZoomEnableTimer = nullptr;       // 200 ms; property "tag" the permission to restore
    QToolBar* TrackBands = nullptr;          // "Bereich:" and "Breite:", cursor graph and mask editor
    QSlider* TrackBarPos = nullptr;
    QSlider* TrackBarWidth = nullptr;
    QLineEdit* EditTrackPos = nullptr;
    QLineEdit* EditTrackWidth = nullptr;

    // ---- actions of the tool bar and of the "Auswertung" menu ----
    // A chart button's kind with the weighting button's state (the interval
    // kinds always weighted) and its extra curves. A failure releases every
    // chart button; success restores the remembered zoom of the kind's
    // domain. 0 or -1.
    int AcShowChart(TDiaToolButton button);
    // The chart buttons and the interval buttons go up.
    void UncheckChartButtons();
    // The autoscale switch of (role, kind) into the configuration, then the
    // chart set up again.
    void AcChangeChartAutoScale();
    // Weighted or unweighted curves; the remembered zoom comes back.
    void AcChangeChartWeightig();
    // Third-octave bands on or off: the spectrum curves are refilled.
    void AcChangeTerzFrequ();
    // The result table of the current block (set by the start-up).
    std::function<void()> ShowResultTable;
    // Plays the recorded noise of [t0, t1] (set by the start-up; null: a
    // double click on the noise pane plays nothing).
    std::function<void(double t0, double t1)> PlayNoise;
    // The noise player as the diagram drives it: plays [t0, t1] of the
    // block, keeps `cursor` (s) at the sound and calls moved() after each
    // move; its result.
    using TNoisePlayer = std::function<int(double& cursor, double t0, double t1, std::function<void()> moved)>;
    // Plays [t0, t1] with cursor 1 as a vertical line that follows the
    // sound, without zooming and without reporting the cursor's moves; the
    // cursor, its report and zooming (200 ms later) come back afterwards.
    int PlayNoiseRange(double t0, double t1, const TNoisePlayer& player);

    // ---- graphics export ----
    // The chart as a picture of widthInch x heightInch: SVG, or PNG (300
    // dpi) or PDF by the file name's extension; written beside the target
    // and renamed over it. 0, or -1 when it could not be written (the
    // system's error number of the failure in systemError when given; 0
    // when unknown).
    int SaveChartAs(const std::string& fileName, double widthInch, double heightInch, int* systemError = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape closes the cursor graph, as it closes every other window of
    // its own; a key its controls take (a typed field, a list) is theirs.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateMouseControls();
    // Step 23 of a set-up: mask and boundary tools, cursors, visibility,
    // track bars, the undo button.
    void ShowChartTools();
    // Removes every tool item of the chart before a set-up rebuilds it.
    void ClearChartTools();
    bool ChartMouseEvent(QEvent* event);
    void RectZoomAccepted(const QRect& rect);
    void PanTo(const QPoint& pos);
    void DrawCursor(int cursor);
    void UpdateReplaceSeries();
    int32_t PaneAt(const QPoint& pos) const;
    int EditLineAt(const QPoint& pos) const;
    void CreateZoomControls(QVBoxLayout* layout);
    void ConnectBottomAxes();
    void ApplyRangeAndReload(TXRange range, bool increments);
    // A track bar moved: its field shows the seconds, its refill waits.
    void TrackBarMoved(int position, QTimer* delay, QLineEdit* field);
    // A track field shows text from the program; left (or Return) it is
    // read back only when the user changed that text.
    void ShowTrackText(QLineEdit* field, const QString& text);
    void TrackFieldLeft(QLineEdit* field);
    void FormCreate();
    // Binds the tool bar's buttons to their actions.
    void ConnectActions();
    void SetupRole();
    void BuildChart();
    // The outer captions, headline and subtitle of Setup.
    void UpdateHeadline();
    // Increments, value formats and label rules of every visible axis.
    void UpdateAxisIncrements();
    // The remembered zoom of the current kind's domain, or the caption
    // of a chart that already shows it.
    void RestoreZoom();
    void ChanCheckBoxClick(int code, bool checked);
    bool ButtonDown(TDiaToolButton b) const;

    TDataModul& dataModul_;
    TConfigForm* configForm_;
    const TLangTable& texts_;
    TDiaTraces traces_;
    std::array<QString, DiaToolButtonCount> hints_;  // shown while a button is enabled
    bool terzDown_ = false;
    bool settingRange_ = false;  // the axes move by the program, not the user
    bool wheelZoom_ = false;     // the pending deferred step came from the wheel
    double widthBeforeScroll_ = 0.0;
    QCPMarginGroup* marginGroup_ = nullptr;
    // The traces' whole-view points while the view is zoomed.
    TDiaWholeViewMemo wholeView_;
    // The gesture of the button held on the chart.
    TDiaMouseAction mouseAction_ = TDiaMouseAction::None;
    QPoint pressPos_;
    bool mouseMoved_ = false;
    double panStartMin_ = 0.0, panStartMax_ = 0.0;
    int dragLine_ = -1;
};

} // namespace kel
