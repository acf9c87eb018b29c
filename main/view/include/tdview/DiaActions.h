#pragma once
// What the diagram's tool buttons and the "Auswertung" chart items do,
// without widgets: the chart kind of each chart button, whether it forces
// weighted curves, and which remembered zoom comes back after a change.

#include "tdview/DiaSetup.h"

#include <cstdint>

namespace kel {

struct TChartButtonAction {
    bool IsChart = false;        // false: the button sets no chart kind
    uint8_t Kind = 0;            // TDiaKind
    bool Extra = false;          // with the peak/r.m.s. or MTVV/r.m.s. curves
    bool AlwaysWeighted = false; // the interval kinds
};

TChartButtonAction ChartButtonAction(TDiaToolButton button);

// The weighting a chart button shows its kind with.
inline bool ChartButtonWeighted(const TChartButtonAction& action, bool weightingDown)
{
    return action.AlwaysWeighted || weightingDown;
}

enum class TZoomDomain { None, Time, Frequency };

// Time kinds 0, 1 and 8 to 10; frequency kinds 2 and 3.
TZoomDomain ZoomDomainOf(uint8_t kind);

} // namespace kel
