#pragma once
// The frequency weightings as the standards define them: analogue transfer
// functions H(s) = Hh Hl Ht Hs evaluated at s = j 2 pi f, built from the
// parameter tables of
//   ISO 2631-1:1997, Table 3 (Wc, Wd, We, Wf, Wj, Wk),
//   ISO 2631-2:2003, Table A.1 (Wm),
//   ISO 2631-4:2001, Table A.1 (Wb, with its gain K = 1.024),
//   ISO 5349-1:2001, Table A.1 (Wh),
//   DIN 4150-2:1999, Annex (KB: a 5.6 Hz first-order high-pass in the band
//   1 .. 80 Hz).
// They share no code with the program's magnitude formulas, which are the
// same functions rewritten as real products.
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <optional>

namespace kel::test {

struct TAnalogueWeighting {
    const char* name;
    uint8_t code;             // TWeightingCode
    double f1, f2, q1;        // band limits in Hz and their Q
    double f3, f4, q4;        // acceleration-velocity transition; f3 0: no zero; f4 0: no transition
    double f5, q5, f6, q6;    // upward step; f5 0: none
    bool kb = false;          // DIN 4150-2: the KB high-pass at 5.6 Hz instead
    double k = 1.0;           // the definition's constant gain
};

inline constexpr double Butterworth = 0.70710678118654752;

inline constexpr TAnalogueWeighting AnalogueWeightings[] = {
    {"Wb", 1, 0.4, 100.0, Butterworth, 16.0, 16.0, 0.55, 2.5, 0.9, 4.0, 0.95, false, 1.024},
    {"Wc", 2, 0.4, 100.0, Butterworth, 8.0, 8.0, 0.63, 0, 0, 0, 0},
    {"Wd", 3, 0.4, 100.0, Butterworth, 2.0, 2.0, 0.63, 0, 0, 0, 0},
    {"We", 4, 0.4, 100.0, Butterworth, 1.0, 1.0, 0.63, 0, 0, 0, 0},
    {"Wf", 5, 0.08, 0.63, Butterworth, 0.0, 0.25, 0.86, 0.0625, 0.80, 0.1, 0.80},
    {"Wj", 6, 0.4, 100.0, Butterworth, 0.0, 0.0, 0.0, 3.75, 0.91, 5.32, 0.91},
    {"Wk", 7, 0.4, 100.0, Butterworth, 12.5, 12.5, 0.63, 2.37, 0.91, 3.35, 0.91},
    {"Wm", 8, 0.7943, 100.0, Butterworth, 5.684, 5.684, 0.5, 0, 0, 0, 0},
    {"Wh", 20, 6.310, 1258.9, 0.71, 15.915, 15.915, 0.64, 0, 0, 0, 0},
    {"KB", 100, 1.0, 80.0, Butterworth, 0, 0, 0, 0, 0, 0, 0, true},
};

inline std::optional<TAnalogueWeighting> AnalogueWeighting(uint8_t code)
{
    for (const auto& w : AnalogueWeightings)
        if (w.code == code)
            return w;
    return std::nullopt;
}

// |H(j 2 pi f)| of the weighting.
inline double AnalogueMagnitude(const TAnalogueWeighting& w, double f)
{
    using C = std::complex<double>;
    const double two_pi = 2.0 * std::numbers::pi;
    const C s(0.0, two_pi * f);
    const double w1 = two_pi * w.f1, w2 = two_pi * w.f2;
    C h = s * s / (s * s + w1 / w.q1 * s + w1 * w1);
    h *= w2 * w2 / (s * s + w2 / w.q1 * s + w2 * w2);
    if (w.f4 > 0.0) {
        const double w4 = two_pi * w.f4;
        const C zero = w.f3 > 0.0 ? 1.0 + s / (two_pi * w.f3) : C(1.0);
        h *= zero / (1.0 + s / (w4 * w.q4) + s * s / (w4 * w4));
    }
    if (w.f5 > 0.0) {
        const double w5 = two_pi * w.f5, w6 = two_pi * w.f6;
        h *= (1.0 + s / (w5 * w.q5) + s * s / (w5 * w5)) / (1.0 + s / (w6 * w.q6) + s * s / (w6 * w6)) *
             (w5 / w6) * (w5 / w6);
    }
    if (w.kb)
        h *= s / (s + two_pi * 5.6);
    return w.k * std::abs(h);
}

} // namespace kel::test
