/*
 * Maps a chart toolbar button to the chart action it triggers, and a diagram kind to the axis its
 * zoom works on. Buttons and kinds outside the listed cases get a value-initialised action and
 * TZoomDomain::None.
 */
#include "tdview/DiaActions.h"

#include "tddata/TraceData.h"

namespace kel {

TChartButtonAction ChartButtonAction(TDiaToolButton button)
{
    switch (button) {
    case tbMeas: return {true, dkMeas, false, false};
    case tbMeasCept: return {true, dkMeas, true, false};
    case tbRms: return {true, dkRms, false, false};
    case tbRmsMtvv: return {true, dkRms, true, false};
    case tbAmplit: return {true, dkAmplit, false, false};
    case tbPDS: return {true, dkPDS, false, false};
    // The three long-term buttons are the only ones that set the last field.
    case tbLTaw: return {true, dkLTaw, false, true};
    case tbLTMtvv: return {true, dkLTMtvv, false, true};
    case tbLTVdv: return {true, dkLTVdv, false, true};
    default: return {};
    }
}

TZoomDomain ZoomDomainOf(uint8_t kind)
{
    switch (kind) {
    case dkMeas:
    case dkRms:
    case dkLTaw:
    case dkLTMtvv:
    case dkLTVdv: return TZoomDomain::Time;
    case dkAmplit:
    case dkPDS: return TZoomDomain::Frequency;
    default: return TZoomDomain::None;
    }
}

} // namespace kel
