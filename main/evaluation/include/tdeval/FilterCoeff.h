#pragma once
// The fixed frequency weightings of the time-domain path: one row per
// weighting, each a cascade of up to four second-order sections
//
//   H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)
//
// (a positive a1 subtracts, as in Sigcore's IIR record). A first-order
// section has a2 = b2 = 0.
//
// The table's coefficients are digital designs for one sampling rate per row
// (FilterDesignRate). Used unchanged at another rate they would put every
// corner at the wrong frequency, so CoefficientsForRate re-designs the same
// analogue sections for the signal's own rate: each section is mapped back to
// its analogue form at the design rate and forward again at the new rate,
// both with the bilinear transform pre-warped at the section's corner
// frequency. At the design rate the table is returned bit for bit.

#include <array>
#include <cstdint>
#include <string>

namespace kel {

// Coefficients of one section in the order of the table.
struct TSectionCoeff {
    double a2 = 0.0;
    double a1 = 0.0;
    double b2 = 0.0;
    double b1 = 0.0;
    double b0 = 0.0;
};

// One weighting filter: its short name, which of the four sections take part
// and their coefficients (those of disabled sections are never used).
struct TFilterCoeff {
    std::string name;
    std::array<bool, 4> enabled{};
    std::array<TSectionCoeff, 4> sections{};
};

// Rows 1..13 of the table; index 0 is the pass-through row (no sections).
// Rows 1..12 are the meter's weightings; row 13 ("WmV") is Wm taken on the
// derivative of a velocity channel (sets N and a first-order high-pass at
// Wm's transition with gain 2 pi f4), the acceleration figures ÖNORM S 9012
// states for its velocity channels.
inline constexpr int FilterRowCount = 14;
inline constexpr uint8_t FilterRowNone = 255;   // no filter at all
inline constexpr uint8_t FilterRowWf = 5;
inline constexpr uint8_t FilterRowWh = 9;
inline constexpr uint8_t FilterRowGeo = 10;
inline constexpr uint8_t FilterRowWmOnVelocity = 13;

// The table, FilterCoeffTable[row] for row 1..13 (row 0: name "", no section).
extern const std::array<TFilterCoeff, FilterRowCount> FilterCoeffTable;

// Sampling rate in samples per second the coefficients of a row were
// designed for: 6381.44 for row 9 ("Wh"), 2734.718 for the others; 0 for
// row 0 and rows outside the table.
double FilterDesignRate(uint8_t row);

// A rate counts as the design rate when it lies within this relative
// distance of it (rates come from sampling intervals stored in files).
inline constexpr double DesignRateTolerance = 1e-6;

// The coefficients of `row` for a signal sampled at `sampleRate` (1/s):
// the table row itself at the design rate, otherwise the re-designed row.
// Results: 0; -1 for row 0 or >= FilterRowCount or a rate that is not
// positive and finite; -10 when a section's corner does not lie below half
// the rate (the weighting cannot be formed at that rate). `out` is written
// only on 0.
int CoefficientsForRate(uint8_t row, double sampleRate, TFilterCoeff& out);

// Corner frequency in Hz of one section at `sampleRate` (the frequency
// where the bilinear image of its denominator has its natural frequency),
// and its quality factor (0 for a first-order section).
struct TSectionCorner {
    double frequency = 0.0;
    double q = 0.0;
};
TSectionCorner SectionCorner(const TSectionCoeff& section, double sampleRate);

} // namespace kel
