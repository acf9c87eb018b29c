// FFTs, Hartley and Hilbert transforms and the power spectra. FFTW does the
// transforms on scratch arrays; the packing into the two-sided form, the
// Hartley form of the inverse and the spectrum conventions are ours.
#include "Common.h"
#include "FftPlans.h"

#include <cstring>

using namespace kel::sigcore;

namespace {

// X[k] of a real signal x[0..n-1] into scratch.cplx[0..n/2] (n >= 2).
// The input is copied first, so x may later be overwritten by the caller.
AnalysisErrorCode forwardReal(const double* x, int n, Scratch& s)
{
    const fftw_plan plan = planFor(PlanKind::RealToComplex, n);
    if (!plan || !scratchFor(static_cast<std::size_t>(n), static_cast<std::size_t>(n) / 2 + 1, s))
        return kSigcoreOutOfMemory;
    std::memcpy(s.real, x, sizeof(double) * static_cast<std::size_t>(n));
    fftw_execute_dft_r2c(plan, s.real, s.cplx);
    return kSigcoreNoError;
}

// Real signal from the half spectrum in scratch.cplx[0..n/2], times 1/n,
// into y. Destroys scratch.cplx.
AnalysisErrorCode inverseReal(int n, Scratch& s, double* y)
{
    const fftw_plan plan = planFor(PlanKind::ComplexToReal, n);
    if (!plan)
        return kSigcoreOutOfMemory;
    fftw_execute_dft_c2r(plan, s.cplx, s.real);
    const double scale = 1.0 / n;
    for (int i = 0; i < n; ++i)
        y[i] = s.real[i] * scale;
    return kSigcoreNoError;
}

// Complex transform of re/im in place, times `scale`.
AnalysisErrorCode complexTransform(double* re, double* im, int n, PlanKind kind, double scale)
{
    if (const AnalysisErrorCode rc = checkTransformLength(n))
        return rc;
    const fftw_plan plan = planFor(kind, n);
    Scratch s;
    if (!plan || !scratchFor(0, 2 * static_cast<std::size_t>(n), s))
        return kSigcoreOutOfMemory;
    fftw_complex* in = s.cplx;
    fftw_complex* out = s.cplx + n;
    for (int i = 0; i < n; ++i) {
        in[i][0] = re[i];
        in[i][1] = im[i];
    }
    fftw_execute_dft(plan, in, out);
    for (int i = 0; i < n; ++i) {
        re[i] = out[i][0] * scale;
        im[i] = out[i][1] * scale;
    }
    return kSigcoreNoError;
}

// Hartley transform of x in place, times `scale`.
AnalysisErrorCode hartley(double* x, int n, double scale)
{
    if (const AnalysisErrorCode rc = checkTransformLength(n))
        return rc;
    const fftw_plan plan = planFor(PlanKind::Hartley, n);
    Scratch s;
    if (!plan || !scratchFor(static_cast<std::size_t>(n), 0, s))
        return kSigcoreOutOfMemory;
    std::memcpy(s.real, x, sizeof(double) * static_cast<std::size_t>(n));
    fftw_execute_r2r(plan, s.real, s.real2);
    for (int i = 0; i < n; ++i)
        x[i] = s.real2[i] * scale;
    return kSigcoreNoError;
}

// Multiplies the positive frequencies by `sign`*(-j) and the negative ones
// by `sign`*(+j), clearing DC and Nyquist: the Hilbert transform for
// sign = 1, its inverse for sign = -1.
AnalysisErrorCode hilbert(double* x, int n, double sign)
{
    if (const AnalysisErrorCode rc = checkTransformLength(n))
        return rc;
    if (n == 1) {
        x[0] = 0.0;
        return kSigcoreNoError;
    }
    Scratch s;
    if (const AnalysisErrorCode rc = forwardReal(x, n, s))
        return rc;
    const int half = n / 2;
    for (int k = 1; k < half; ++k) {
        const double re = s.cplx[k][0];
        const double im = s.cplx[k][1];
        // (re + j im) * (-j) = im - j re
        s.cplx[k][0] = sign * im;
        s.cplx[k][1] = -sign * re;
    }
    s.cplx[0][0] = s.cplx[0][1] = 0.0;
    s.cplx[half][0] = s.cplx[half][1] = 0.0;
    return inverseReal(n, s, x);
}

} // namespace

extern "C" {

AnalysisErrorCode ReFFT_(double* x, double* y, int n)
{
    if (const AnalysisErrorCode rc = checkTransformLength(n))
        return rc;
    if (n == 1) {
        y[0] = 0.0;
        return kSigcoreNoError;
    }
    Scratch s;
    if (const AnalysisErrorCode rc = forwardReal(x, n, s))
        return rc;
    const int half = n / 2;
    const fftw_complex* c = s.cplx;
    x[0] = c[0][0];
    y[0] = 0.0;
    for (int k = 1; k < half; ++k) {
        x[k] = c[k][0];
        y[k] = c[k][1];
        x[n - k] = c[k][0];
        y[n - k] = -c[k][1];
    }
    x[half] = c[half][0];
    y[half] = 0.0;
    return kSigcoreNoError;
}

AnalysisErrorCode ReInvFFT_(double* x, const double* y, int n)
{
    if (const AnalysisErrorCode rc = checkTransformLength(n))
        return rc;
    if (n == 1)
        return kSigcoreNoError;
    const fftw_plan plan = planFor(PlanKind::Hartley, n);
    Scratch s;
    if (!plan || !scratchFor(static_cast<std::size_t>(n), 0, s))
        return kSigcoreOutOfMemory;
    // Hartley form H[k] = Re X[k] - Im X[k] from the values of the lower
    // half only: Im X[k] = -y[n-k] by conjugate symmetry. x[0] and x[n/2]
    // are real by definition.
    const int half = n / 2;
    double* h = s.real;
    h[0] = x[0];
    h[half] = x[half];
    for (int k = 1; k < half; ++k) {
        const double re = x[k];
        const double mirroredIm = y[n - k];
        h[k] = re + mirroredIm;
        h[n - k] = re - mirroredIm;
    }
    // The Hartley transform is its own inverse up to the factor 1/n.
    fftw_execute_r2r(plan, h, s.real2);
    const double scale = 1.0 / n;
    for (int i = 0; i < n; ++i)
        x[i] = s.real2[i] * scale;
    return kSigcoreNoError;
}

AnalysisErrorCode FFT_(double* re, double* im, int n)
{
    return complexTransform(re, im, n, PlanKind::ComplexForward, 1.0);
}

AnalysisErrorCode InvFFT_(double* re, double* im, int n)
{
    return complexTransform(re, im, n, PlanKind::ComplexBackward, n > 0 ? 1.0 / n : 1.0);
}

AnalysisErrorCode FHT_(double* x, int n)
{
    return hartley(x, n, 1.0);
}

AnalysisErrorCode InvFHT_(double* x, int n)
{
    return hartley(x, n, n > 0 ? 1.0 / n : 1.0);
}

AnalysisErrorCode FastHilbertTransform_(double* x, int n)
{
    return hilbert(x, n, 1.0);
}

AnalysisErrorCode InvFastHilbertTransform_(double* x, int n)
{
    return hilbert(x, n, -1.0);
}

AnalysisErrorCode AutoPowerSpectrum_(const double* x, int n, double dt, double* s, double* df)
{
    if (const AnalysisErrorCode rc = checkTransformLength(n))
        return rc;
    if (n > 1) {
        Scratch sc;
        if (const AnalysisErrorCode rc = forwardReal(x, n, sc))
            return rc;
        const double nn = static_cast<double>(n) * static_cast<double>(n);
        const fftw_complex* c = sc.cplx;
        s[0] = (c[0][0] * c[0][0] + c[0][1] * c[0][1]) / nn;
        for (int k = 1; k < n / 2; ++k)
            s[k] = 2.0 * ((c[k][0] * c[k][0] + c[k][1] * c[k][1]) / nn);
    }
    *df = 1.0 / (n * dt);
    return kSigcoreNoError;
}

AnalysisErrorCode Spectrum_(double* x, int n)
{
    if (const AnalysisErrorCode rc = checkTransformLength(n))
        return rc;
    if (n == 1) {
        x[0] = x[0] * x[0];
        return kSigcoreNoError;
    }
    Scratch s;
    if (const AnalysisErrorCode rc = forwardReal(x, n, s))
        return rc;
    const double nn = static_cast<double>(n) * static_cast<double>(n);
    for (int k = 0; k <= n / 2; ++k) {
        const double p = (s.cplx[k][0] * s.cplx[k][0] + s.cplx[k][1] * s.cplx[k][1]) / nn;
        x[k] = p;
        if (k > 0 && k < n / 2)
            x[n - k] = p;
    }
    return kSigcoreNoError;
}

AnalysisErrorCode CrossSpectrum_(const double* x, const double* y, int n, double* re, double* im)
{
    if (const AnalysisErrorCode rc = checkTransformLength(n))
        return rc;
    const fftw_plan plan = planFor(PlanKind::ComplexForward, n);
    Scratch s;
    if (!plan || !scratchFor(0, 2 * static_cast<std::size_t>(n), s))
        return kSigcoreOutOfMemory;
    // Both real signals in one complex transform: z = x + j y, then
    // X[k] = (Z[k] + conj Z[n-k]) / 2 and Y[k] = (Z[k] - conj Z[n-k]) / 2j.
    fftw_complex* z = s.cplx;
    fftw_complex* zf = s.cplx + n;
    for (int i = 0; i < n; ++i) {
        z[i][0] = x[i];
        z[i][1] = y[i];
    }
    fftw_execute_dft(plan, z, zf);
    const double nn = static_cast<double>(n) * static_cast<double>(n);
    for (int k = 0; k < n; ++k) {
        const int m = (n - k) & (n - 1);
        const double ar = zf[k][0], ai = zf[k][1];
        const double br = zf[m][0], bi = -zf[m][1]; // conj Z[n-k]
        const double xr = (ar + br) / 2.0, xi = (ai + bi) / 2.0;
        // (a - b) / 2j = (ai - bi)/2 - j (ar - br)/2
        const double yr = (ai - bi) / 2.0, yi = -(ar - br) / 2.0;
        // conj(X) * Y
        re[k] = (xr * yr + xi * yi) / nn;
        im[k] = (xr * yi - xi * yr) / nn;
    }
    return kSigcoreNoError;
}

} // extern "C"
