// The diagram's tool-bar actions: chart kinds, result table, autoscale,
// weighting and third-octave switches. What each button means is in
// tdview/DiaActions.h.
#include "tddiagram/DiaForm.h"

#include "tdview/DiaActions.h"

#include <QButtonGroup>
#include <QSignalBlocker>
#include <QToolButton>

namespace kel {

// Binds each button whose ChartButtonAction is a chart kind to AcShowChart, with its own enum
// value captured; the loop skips the other indexes, so the four switch buttons are bound only once
// below.
void TDiaForm::ConnectActions()
{
    for (int i = 0; i < DiaToolButtonCount; ++i) {
        const auto button = static_cast<TDiaToolButton>(i);
        if (!ChartButtonAction(button).IsChart) continue;
        BindButton(button, [this, button] { AcShowChart(button); });
    }
    // ShowResultTable is a callback that may be empty; the click then does nothing.
    BindButton(tbKennVal, [this] {
        if (ShowResultTable) ShowResultTable();
    });
    BindButton(tbAutoScale, [this] { AcChangeChartAutoScale(); });
    BindButton(tbWeighting, [this] { AcChangeChartWeightig(); });
    BindButton(tbTerz, [this] { AcChangeTerzFrequ(); });
}

// Returns -1 for a button that is no chart kind, ShowChart's nonzero result when drawing fails,
// and 0 once the chart is shown and its zoom restored.
int TDiaForm::AcShowChart(TDiaToolButton button)
{
    const TChartButtonAction action = ChartButtonAction(button);
    if (!action.IsChart) return -1;
    // The weighting follows the state of the tbWeighting button at the moment of the click.
    const bool weighted = ChartButtonWeighted(action, ButtonDown(tbWeighting));
    const TConfigData configuration = DiaConfig;
    const int r = ShowChart(action.Kind, weighted, configuration, action.Extra);
    // On failure every chart button is unchecked, so none stays down for a chart that was not
    // drawn.
    if (r != 0) {
        UncheckChartButtons();
        return r;
    }
    // Frequency kinds get the kept frequency zoom back, every other kind the kept time zoom.
    if (ZoomDomainOf(action.Kind) == TZoomDomain::Frequency)
        RestoreFreqZoom();
    else
        RestoreTimeZoom();
    return 0;
}

void TDiaForm::UncheckChartButtons()
{
    // An exclusive group keeps its checked button down.
    ChartButtons->setExclusive(false);
    for (int i = 0; i < DiaToolButtonCount; ++i) {
        if (!ChartButtonAction(static_cast<TDiaToolButton>(i)).IsChart) continue;
        QToolButton* b = ToolButtons[static_cast<std::size_t>(i)];
        const QSignalBlocker block(b);
        b->setChecked(false);
    }
    ChartButtons->setExclusive(true);
}

void TDiaForm::AcChangeChartAutoScale()
{
    if (configForm_ != nullptr) configForm_->SetAutoScale(Setup.Role, Setup.Kind, ButtonDown(tbAutoScale));
    ApplyConfiguration();
}

void TDiaForm::AcChangeChartWeightig()
{
    if (ApplyConfiguration() != 0) {
        UncheckChartButtons();
        return;
    }
    if (ZoomDomainOf(Setup.Kind) == TZoomDomain::Frequency)
        RestoreFreqZoom();
    else
        RestoreTimeZoom();
}

void TDiaForm::AcChangeTerzFrequ()
{
    Chart1Zoom();
}

} // namespace kel
