#pragma once
// The interval rows and KB-F values of a channel as the cache layer stores
// them next to the running r.m.s. They belong to the cache layer
// (tddata/RWBuf.h); until the evaluation links the data module they are
// declared here with the same names, fields and order, and this header is
// to become a plain include of that one.

#include <array>
#include <cstdint>
#include <vector>

namespace kel {

// One interval row (six doubles in this order).
struct TIntervalData {
    double Duration = 0.0;  // s; 0 ends the rows of a file
    double RmsMax = 0.0;    // maximum of the running r.m.s. in the interval
    double Rms = 0.0;       // r.m.s. over the interval
    double Ratio = 0.0;     // RmsMax / Rms
    double Peak = 0.0;      // signed peak value
    double PeakRatio = 0.0; // |Peak / Rms|
};

inline constexpr int MtvvRowCount = 134;
using TMtvvArray = std::vector<TIntervalData>;

inline constexpr int KBCycleCount = 267;

// KB-F values of one channel.
struct TKBData {
    int32_t Count = 0;     // 30-s cycles in use, 0..267
    double KBfmax = 0.0;   // largest cycle value
    double KBftm = 0.0;    // r.m.s. of the cycle values
    std::array<double, KBCycleCount> KBft{}; // entries >= Count unused
};

} // namespace kel
