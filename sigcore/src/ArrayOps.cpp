// Element-wise operations and reductions. Every loop reads element i of the
// inputs before it writes element i of the output and runs upward, which is
// what makes in-place calls (output == input) safe.
#include "Common.h"

#include <cmath>

using namespace kel::sigcore;

namespace {

// Applies op to each element; when n < 1 it returns the error before reading x or writing y, and
// it makes no other check on the pointers.
template <typename Op>
AnalysisErrorCode unary(const double* x, int n, double* y, Op op)
{
    if (n < 1)
        return kSigcoreSamplesGtZero;
    for (int i = 0; i < n; ++i)
        y[i] = op(x[i]);
    return kSigcoreNoError;
}

// Same rule as unary for two inputs of equal length n, and z may be the same array as x or y.
template <typename Op>
AnalysisErrorCode binary(const double* x, const double* y, int n, double* z, Op op)
{
    if (n < 1)
        return kSigcoreSamplesGtZero;
    for (int i = 0; i < n; ++i)
        z[i] = op(x[i], y[i]);
    return kSigcoreNoError;
}

} // namespace

extern "C" {

AnalysisErrorCode Clear1D_(double* x, int n)
{
    // Goes through Set1D_, so n < 1 gives the same error code.
    return Set1D_(x, n, 0.0);
}

AnalysisErrorCode Set1D_(double* x, int n, double value)
{
    if (n < 1)
        return kSigcoreSamplesGtZero;
    for (int i = 0; i < n; ++i)
        x[i] = value;
    return kSigcoreNoError;
}

AnalysisErrorCode Copy1D_(const double* x, int n, double* y)
{
    return unary(x, n, y, [](double v) { return v; });
}

AnalysisErrorCode Abs1D_(const double* x, int n, double* y)
{
    return unary(x, n, y, [](double v) { return std::fabs(v); });
}

AnalysisErrorCode Add1D_(const double* x, const double* y, int n, double* z)
{
    return binary(x, y, n, z, [](double a, double b) { return a + b; });
}

AnalysisErrorCode Sub1D_(const double* x, const double* y, int n, double* z)
{
    return binary(x, y, n, z, [](double a, double b) { return a - b; });
}

AnalysisErrorCode Mul1D_(const double* x, const double* y, int n, double* z)
{
    return binary(x, y, n, z, [](double a, double b) { return a * b; });
}

AnalysisErrorCode Div1D_(const double* x, const double* y, int n, double* z)
{
    return binary(x, y, n, z, [](double a, double b) { return a / b; });
}

AnalysisErrorCode LinEv1D_(const double* x, int n, double a, double b, double* y)
{
    return unary(x, n, y, [a, b](double v) { return a * v + b; });
}

AnalysisErrorCode Sum1D_(const double* x, int n, double* sum)
{
    if (n < 1)
        return kSigcoreSamplesGtZero;
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s = s + x[i];
    *sum = s;
    return kSigcoreNoError;
}

AnalysisErrorCode Prod1D_(const double* x, int n, double* product)
{
    if (n < 1)
        return kSigcoreSamplesGtZero;
    double p = 1.0;
    for (int i = 0; i < n; ++i)
        p = p * x[i];
    *product = p;
    return kSigcoreNoError;
}

AnalysisErrorCode RMS_(const double* x, int n, double* rms)
{
    if (n < 1)
        return kSigcoreSamplesGtZero;
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s = s + x[i] * x[i];
    *rms = std::sqrt(s / n);
    return kSigcoreNoError;
}

AnalysisErrorCode MaxMin1D_(const double* x, int n, double* max, int* imax, double* min,
                            int* imin)
{
    if (n < 1)
        return kSigcoreSamplesGtZero;
    double hi = x[0];
    double lo = x[0];
    int ihi = 0;
    int ilo = 0;
    // Strict comparisons keep the first index of a repeated extreme; the else is sound because a
    // value above hi cannot also be below lo, which never exceeds hi.
    for (int i = 0; i < n; ++i) {
        if (x[i] > hi) {
            hi = x[i];
            ihi = i;
        } else if (x[i] < lo) {
            lo = x[i];
            ilo = i;
        }
    }
    *max = hi;
    *imax = ihi;
    *min = lo;
    *imin = ilo;
    return kSigcoreNoError;
}

AnalysisErrorCode Scale1D_(const double* x, int n, double* y, double* offset, double* scale)
{
    if (n < 1)
        return kSigcoreSamplesGtZero;
    double hi = 0.0, lo = 0.0;
    int ihi = 0, ilo = 0;
    // n >= 1 was checked above, so the result of this call is not inspected.
    MaxMin1D_(x, n, &hi, &ihi, &lo, &ilo);
    const double mid = (hi + lo) / 2.0;
    // Maps [lo, hi] onto [-1, 1]: x = {2, 6, 4} gives mid 4, half 2 and y = {-1, 1, 0}; a constant
    // input gives half 0 and all zeros.
    const double half = (hi - lo) / 2.0;
    for (int i = 0; i < n; ++i)
        y[i] = half == 0.0 ? 0.0 : (x[i] - mid) / half;
    *offset = mid;
    *scale = half;
    return kSigcoreNoError;
}

// phase is in degrees and frequency in cycles per sample; on return phase holds the angle of
// sample n, so the next call continues the same wave.
AnalysisErrorCode SineWave_(int n, double amplitude, double frequency, double* phase, double* y)
{
    if (n < 1)
        return kSigcoreSamplesGtZero;
    const double start = *phase;
    const double startRad = start * M_PI / 180.0;
    // Whole cycles are dropped before the angle is formed, so long waves
    // keep their accuracy.
    for (int i = 0; i < n; ++i)
        y[i] = amplitude * std::sin(startRad + 2.0 * M_PI * std::fmod(frequency * i, 1.0));
    // Wraps the phase into [0, 360): start 0, frequency 0.1 and n = 25 give 900, so 180; fmod
    // keeps the sign of a negative total, hence the correction below.
    double next = std::fmod(start + 360.0 * frequency * n, 360.0);
    if (next < 0.0)
        next += 360.0;
    *phase = next;
    return kSigcoreNoError;
}

} // extern "C"
