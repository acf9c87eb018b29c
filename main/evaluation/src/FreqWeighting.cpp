/*
 * Evaluates the magnitude of a frequency weighting, selected by code, at one frequency, and
 * applies such a response to an FFT spectrum. Codes listed in IsoRows go through IsoMagnitude as
 * products of second-order terms built by Quad. The other codes are closed forms in
 * WeightingMagnitude: the hand-arm constants are formed once, and code 101 is derived from its
 * time-domain filter row. CalcWeightingResponse samples these on the FFT bins, and
 * WeightInFrequencyDomain multiplies the result in, so both need the same transform length.
 */
#include "tdeval/FreqWeighting.h"

#include "support/ErrorCode.h"
#include "tdeval/Calc.h"
#include "tdeval/FilterCoeff.h"

#include <sigcore/sigcore.h>

#include <algorithm>
#include <cmath>

namespace kel {
namespace {

// Second-order band-pass/step terms share the form
// sqrt(f^4 q^2 + F fx^2 (1 - 2 q^2) + fx^4 q^2).
double Quad(double f4, double F, double fx, double q)
{
    // Equals q·|fx² − f² + j·f·fx/q|. It is fx²·q at f = 0 and grows as f²·q far above fx.
    const double fx2 = fx * fx;
    return std::sqrt(f4 * q * q + F * fx2 * (1.0 - 2.0 * q * q) + fx2 * fx2 * q * q);
}

// The weightings of the ISO 2631 family as products of second-order terms:
// band limits f1, f2 (Butterworth), the acceleration-velocity transition
// (zero f3, pole pair f4/Q4; f3 = 0: no zero, f4 = 0: no transition) and
// the upward step (f5/Q5 over f6/Q6; f5 = 0: no step), times the constant
// gain k of the weighting's definition (ISO 2631-4 gives Wb k = 1.024, so
// that |Wb| peaks at 1 near 8 Hz; the time-domain row carries it too).
struct TIsoRow {
    uint8_t code;
    double f1, f2, f3, f4, q4;
    double f5, q5, f6, q6;
    double k = 1.0;
};

constexpr TIsoRow IsoRows[] = {
    {1, 0.4, 100.0, 16.0, 16.0, 0.55, 2.5, 0.9, 4.0, 0.95, 1.024}, // Wb
    {2, 0.4, 100.0, 8.0, 8.0, 0.63, 0, 0, 0, 0},                    // Wc
    {3, 0.4, 100.0, 2.0, 2.0, 0.63, 0, 0, 0, 0},                    // Wd
    {4, 0.4, 100.0, 1.0, 1.0, 0.63, 0, 0, 0, 0},                    // We
    {5, 0.08, 0.63, 0, 0.25, 0.86, 0.0625, 0.80, 0.1, 0.80},        // Wf
    {6, 0.4, 100.0, 0, 0, 0, 3.75, 0.91, 5.32, 0.91},               // Wj
    {7, 0.4, 100.0, 12.5, 12.5, 0.63, 2.37, 0.91, 3.35, 0.91},      // Wk
    {8, 0.794328234, 100.0, 5.684105, 5.684105, 0.5, 0, 0, 0, 0},   // Wm
};

double IsoMagnitude(const TIsoRow& r, double f)
{
    const double F = f * f, f4 = F * F;
    const double a1 = r.f1 * r.f1 * r.f1 * r.f1, a2 = r.f2 * r.f2 * r.f2 * r.f2;
    // Butterworth band limits: each factor is 1/√2 at its corner, e.g. about 0.707 at f = f1 = 0.4
    // Hz.
    double h = r.k * std::sqrt(f4 / (f4 + a1)) * std::sqrt(a2 / (f4 + a2));
    if (r.f4 > 0.0) {
        const double q = r.q4;
        const double f44 = r.f4 * r.f4 * r.f4 * r.f4;
        // The pole term is 1 at f = 0 and falls as f⁻² above f4. The zero factor |1 + j·f/f3|
        // applied next takes back one power of f.
        const double poles = std::sqrt(f44 * q * q) / Quad(f4, F, r.f4, q);
        h *= r.f3 > 0.0 ? std::sqrt((F + r.f3 * r.f3) / (r.f3 * r.f3)) * poles : poles;
    }
    if (r.f5 > 0.0)
        h *= (r.q6 / r.q5) * Quad(f4, F, r.f5, r.q5) / Quad(f4, F, r.f6, r.q6);
    return h;
}

double HandArmMagnitude(double f)
{
    // Constants of the hand-arm weighting, formed once.
    static const struct TWh {
        double f3, A, B, C, e0, e1, e2, U, V, W, X;
        TWh()
        {
            const double f1 = 6.31, f2 = 1258.9, q1 = 0.71, f4 = 15.915, q4 = 0.64;
            f3 = 15.915;
            A = f1 * f1;
            B = f2 * f2;
            C = f4 * f4;
            e0 = f4 / (f3 * q4) - 1.0;
            e1 = (f4 / f3 - 1.0 / q4) * f4;
            e2 = 1.0 / (q4 * q4) - 2.0;
            const double P = A + B + f1 * f2 / (q1 * q1), R = A * B, S = (f1 + f2) / q1,
                         T = (A * f2 + f1 * B) / q1;
            // U to X are the coefficients of |D(jf)|² = f⁸ + U f⁶ + V f⁴ + W f² + X for D(s) = s⁴
            // + S s³ + P s² + T s + R, so hb is f²·f2²/|D(jf)|.
            U = S * S - 2.0 * P;
            V = P * P + 2.0 * R - 2.0 * S * T;
            W = T * T - 2.0 * P * R;
            X = R * R;
        }
    } k;
    const double F = f * f, G = F * F;
    const double re = F * k.e0 + k.C, im = (F / k.f3 - k.e1) * f;
    const double ht = std::sqrt(re * re + im * im) / (G / k.C + F * k.e2 + k.C);
    const double hb = F * k.B / std::sqrt(G * G + G * F * k.U + G * k.V + F * k.W + k.X);
    return ht * hb;
}

double BandLimits(double f, double fh, double fl)
{
    // fh is the high-pass corner itself, while fl multiplies f and so is the inverse of the
    // low-pass corner.
    return std::pow(1.0 + std::pow(fh / f, 4.0), -0.5) * std::pow(1.0 + std::pow(fl * f, 4.0), -0.5);
}

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

} // namespace

// Table rows are searched first. For a code found neither there nor in the switch, h is left
// untouched and errNormUnavailable is returned.
int WeightingMagnitude(uint8_t weightingCode, double f, double& h)
{
    const double F = f * f;
    for (const auto& r : IsoRows)
        if (r.code == weightingCode) {
            h = IsoMagnitude(r, f);
            return errOk;
        }
    switch (weightingCode) {
    case 30:
    case 31:
        if (weightingCode == 30)
            h = std::sqrt((1.0 + F / 4.0) / ((1.0 - F / 4.0) * (1.0 - F / 4.0) + F / 1.6384));
        else
            h = std::sqrt((0.18 + F / 12.5316) / ((1.0 - F / 28.32) * (1.0 - F / 28.32) + F / 13.1044));
        h *= BandLimits(f, 0.794328234, 0.009929102934);
        return errOk;
    case 40:
        h = std::sqrt((1.0 + F / 265.0) / ((1.0 - F / 265.0) * (1.0 - F / 265.0) + F / 104.04)) *
            BandLimits(f, 6.354625878, 0.007943282347);
        return errOk;
    case 20:
        h = HandArmMagnitude(f);
        return errOk;
    case 100: {
        const double f4 = F * F, b4 = 80.0 * 80.0 * 80.0 * 80.0;
        h = std::sqrt(f4 / (f4 + 1.0)) * std::sqrt(b4 / (f4 + b4)) / std::sqrt(1.0 + 5.6 * 5.6 / F);
        return errOk;
    }
    case 101: {
        // The analogue form of the time-domain row's high-pass, corner and Q
        // taken from its section at the rate it was designed for.
        static const TSectionCorner c = [] {
            const uint8_t row = TCalc::FilterRowOf(101, false);
            return SectionCorner(FilterCoeffTable[row].sections[0], FilterDesignRate(row));
        }();
        const double f02 = c.frequency * c.frequency;
        // Second-order high-pass: equal to q at f = f0 and tending to 1 above it.
        h = F / std::sqrt((F - f02) * (F - f02) + F * f02 / (c.q * c.q));
        return errOk;
    }
    default:
        return errNormUnavailable;
    }
}

bool HasWeightingResponse(uint8_t weightingCode)
{
    double h = 0.0;
    return WeightingMagnitude(weightingCode, 1.0, h) == errOk;
}

int CalcWeightingResponse(uint8_t weightingCode, bool dataWeighted, double dt, int n, TDoubleArray& H)
{
    // H is built in a local array, so it stays untouched when any check or weighting lookup fails.
    if (!IsPowerOfTwo(n) || n < 4 || !(dt > 0.0) || !std::isfinite(dt))
        return errGeneral;
    const double df = 1.0 / (dt * n);
    const int half = n / 2;
    TDoubleArray h(static_cast<std::size_t>(n), 0.0);
    if (dataWeighted) {
        // Quadratic ramp (j/m)² over the bins below 0.1 Hz, then 1. m is at least 1, so with df =
        // 1 Hz every bin from 1 up gets 1.
        int m = static_cast<int>(std::trunc(0.1 / df));
        m = std::min(std::max(m, 1), std::max(half - 2, 1));
        for (int j = 1; j <= half; ++j)
            h[j] = j < m ? (double(j) / m) * (double(j) / m) : 1.0;
    } else {
        for (int j = 1; j <= half; ++j) {
            const int r = WeightingMagnitude(weightingCode, j * df, h[j]);
            if (r != errOk)
                return r;
        }
    }
    // Index n − k gets the factor of bin k. Bin 0 stays 0, which removes the mean, and bin half
    // has no partner.
    for (int k = 1; k < half; ++k)
        h[n - k] = h[k];
    H = std::move(h);
    return errOk;
}

int WeightInFrequencyDomain(TDoubleArray& signal, int fftLength, const TDoubleArray& H, TDoubleArray& work)
{
    if (!IsPowerOfTwo(fftLength) || signal.size() < std::size_t(fftLength) || H.size() < std::size_t(fftLength))
        return errGeneral;
    work.assign(static_cast<std::size_t>(fftLength), 0.0);
    int r = ReFFT_(signal.data(), work.data(), fftLength);
    if (r == 0) {
        for (int k = 0; k < fftLength; ++k) {
            signal[k] *= H[k];
            work[k] *= H[k];
        }
        r = ReInvFFT_(signal.data(), work.data(), fftLength);
    }
    // The library code −20001 becomes errNoMemory; other codes are passed on unchanged.
    return r == -20001 ? errNoMemory : r;
}

} // namespace kel
