#pragma once
// TDiaTarget: what the data module needs of a diagram window (TDiaForm) to
// fill its display traces: the window's trace set. The window implements
// Traces() over the TDiaTraces it owns; TPlainDiaTarget holds a trace set of
// its own, for tests and for code that fills traces without a window.
//
// The target owns the traces; the data module only writes into them while
// a fill call runs and keeps no reference afterwards. Single-threaded, like
// the traces themselves.

#include "tddata/TraceData.h"

#include <cstdint>

namespace kel {

class TDiaTarget {
public:
    virtual ~TDiaTarget() = default;

    virtual TDiaTraces& Traces() = 0;

    // The trace of a channel row and chart kind (TDiaTraces::GetTrace):
    // weighted kinds 0..3 and 7..10; unweighted kinds 0..3 and 6 (the noise
    // trace, whatever the row). nullptr for any other kind or a row outside
    // 0..5.
    TTraceData* GetTrace(int32_t row, int32_t diaKind, bool weighted)
    {
        return Traces().GetTrace(row, diaKind, weighted);
    }
    TTraceData& NoiseTrace() { return Traces().NoiseTrace; }
};

class TPlainDiaTarget : public TDiaTarget {
public:
    TDiaTraces& Traces() override { return traces; }

    TDiaTraces traces;
};

} // namespace kel
