#pragma once
// TDiaForm: the diagram window. One class in three roles (TDiaRole): the
// measurement diagram (global DiaForm, an MDI child of the main window), and
// the private diagrams of the mask editor and of the cursor graph. It owns
// the trace blocks the data module fills (it is a TDiaTarget) and shows one
// chart kind at a time, one curve per visible channel, stacked in up to
// seven panes of a QCustomPlot chart.
//
// What a chart shows is decided by BuildDiaSetup (tddata/DiaSetup.h); this
// class only applies it to the chart and the tool bar. The curves copy the
// trace points when a chart is set up; RedoChart shows refilled traces.
//
// User-interface thread only. The data module and the configuration keeper
// must outlive the window.

#include "tddata/ConfigData.h"
#include "tddata/DataModul.h"
#include "tddata/DiaSetup.h"
#include "tddata/DiaTarget.h"
#include "tddata/LanguModul.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QCPAxisRect;
class QCPGraph;
class QCustomPlot;
class QLabel;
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
    // Takes the keeper's changed configuration over and sets the chart up
    // again with the buttons' state.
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
    QToolBar* ChannelBar = nullptr;
    std::array<QCheckBox*, 7> ChanCheckBox{};  // by direction code
    QCustomPlot* Chart1 = nullptr;
    QWidget* CursorPanel = nullptr;
    QTableWidget* CursorGrid = nullptr;
    QTableWidget* KennValGrid = nullptr;
    QLabel* TimeRangeLabel = nullptr;
    QWidget* ButtonPanel = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void FormCreate();
    void SetupRole();
    void BuildChart();
    // The outer captions, headline and subtitle of Setup.
    void UpdateHeadline();
    // Increments, value formats and label rules of every visible axis.
    void UpdateAxisIncrements();
    void ChanCheckBoxClick(int code, bool checked);
    bool ButtonDown(TDiaToolButton b) const;

    TDataModul& dataModul_;
    TConfigForm* configForm_;
    const TLangTable& texts_;
    TDiaTraces traces_;
    std::array<QString, DiaToolButtonCount> hints_;  // shown while a button is enabled
    bool terzDown_ = false;
};

} // namespace kel
