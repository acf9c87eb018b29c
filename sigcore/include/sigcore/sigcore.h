#ifndef SIGCORE_SIGCORE_H
#define SIGCORE_SIGCORE_H
/*
 * Sigcore: the analysis library of the suite (libsigcore.so).
 *
 * Fifty C entry points for array arithmetic, FFTs, spectra, windows,
 * probability functions and IIR cascade filtering. The library keeps no
 * state between calls except its cached FFT plans (one per transform kind
 * and length, made once under a lock and never freed) and a per-thread
 * scratch area for the transforms, which grows to the longest length used
 * by that thread. Every call is thread-safe as long as two callers do not
 * share one output array or one filter record.
 *
 * Common conventions
 * - Arrays are contiguous doubles, counts are 32-bit signed ints. Unless an
 *   entry says otherwise a count below 1 gives -20003 and nothing is
 *   written; transforms also need a power of two (-20009, nothing written).
 *   The count is checked before the length rule.
 * - Element-wise operations read element i of every input before they write
 *   element i of the output and run from index 0 upward, so an output may be
 *   the same array as an input.
 * - Sums and products run in index order; the library is built without
 *   floating-point contraction, so results are reproducible bit for bit.
 * - Forward transforms carry no scale factor, inverse transforms 1/n.
 *   X[k] = sum_i x[i] * exp(-j*2*pi*i*k/n).
 * - Power spectra use P[k] = |X[k]|^2 / n^2 (the mean square of a sine at a
 *   bin centre appears as amplitude^2/2 in the single-sided form).
 * - Windows are the periodic forms w[i] = sum_k (-1)^k a_k cos(2*pi*k*i/n),
 *   i = 0..n-1, with the coefficients listed at ScaledWindow_. Window calls
 *   multiply the array in place; n < 0 gives -20004, n = 0 does nothing.
 * - Failures come back as AnalysisErrorCode values (0 success, negative
 *   codes of the error table; GetAnalysisErrorString_ gives their texts).
 *   Every entry that needs working memory returns -20001 when it cannot get
 *   it. No entry raises an exception or prints anything.
 */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(SIGCORE_BUILDING)
#define SIGCORE_API __attribute__((visibility("default")))
#else
#define SIGCORE_API
#endif

/* 0 success, otherwise one of the negative codes below. */
typedef int AnalysisErrorCode;

/* The codes the library itself returns (the full table of texts holds more). */
enum {
    kSigcoreNoError = 0,
    kSigcoreOutOfMemory = -20001,        /* "Insufficient memory" */
    kSigcoreSamplesGtZero = -20003,      /* count below 1 */
    kSigcoreSamplesGeZero = -20004,      /* count below 0 (windows) */
    kSigcoreArraySize = -20008,          /* an output array too short */
    kSigcoreNotPowerOfTwo = -20009,      /* transform length not 2^m */
    kSigcoreDegreesOfFreedom = -20052,   /* XX_Dist_ with fewer than 1 */
    kSigcoreInvalidSelection = -20061,   /* a parameter outside its range */
    kSigcoreFilterDesign = -20031,       /* InvCh_CascadeCoef_ with fs not positive */
    kSigcoreNyquist = -20020,            /* a cut-off not inside (0, fs/2) */
    kSigcoreBadBandEdges = -20023,  /* band edges not low < high */
    kSigcoreAttenuationNotPositive = -20025,
    kSigcoreBadIIRRecord = -20066,       /* inconsistent IIRCascadeRecord */
    kSigcoreBaseNotBelowTop = -20101     /* Histogram_ with base >= top */
};

/* Equivalent noise bandwidth (in bins) and mean value of a window; both
 * 1.0 for no window. Passed by value to SpectrumUnitConversion_. */
typedef struct WindowFactors {
    double NoiseBandwidth;
    double MeanGain;
} WindowFactors;

/*
 * One cascade of IIR sections in a single block owned by the library,
 * allocated by AllocIIRFilterPtr_ and released by FreeIIRFilterPtr_.
 * The fields come in this order with natural alignment; CoefA, CoefB and
 * State point into the same block right after the record, one after the
 * other. The caller writes coefficients through CoefA and CoefB and may read
 * the counts; it must not change counts or pointers.
 *
 * k = 2 for FilterType 0, 1 (low-pass, high-pass), 4 for 2, 3 (band-pass,
 * band-stop); sections = (FilterOrder + 1) / 2.
 * Section j: H(z) = (b0 + b1 z^-1 + ... + bk z^-k) / (1 + a1 z^-1 + ... + ak z^-k)
 * in direct form II, a_m = CoefA[j*k + m - 1], b_m = CoefB[j*(k+1) + m],
 * State[j*k + m - 1] = w[t-m]. Note the sign: a positive a1 subtracts.
 */
typedef struct IIRCascadeRecord {
    int FilterType;
    int FilterOrder;
    int ResetPending;  /* non-zero: the next filtering call clears State first */
    int CoefACount;    /* k * sections */
    double *CoefA;
    int CoefBCount;    /* (k + 1) * sections */
    double *CoefB;
    int StateCount;    /* equal to CoefACount */
    double *State;
} IIRCascadeRecord;

/* ---- Error texts ---------------------------------------------------- */

/* Constant text of an error code from the library's 53-row table, or
 * "Unknown error number". Never free or change it. */
SIGCORE_API const char *GetAnalysisErrorString_(int code);

/* ---- Element-wise array operations (in-place use allowed) ----------- */

SIGCORE_API AnalysisErrorCode Clear1D_(double *x, int n);                  /* x[i] := 0 */
SIGCORE_API AnalysisErrorCode Set1D_(double *x, int n, double value);      /* x[i] := value */
SIGCORE_API AnalysisErrorCode Copy1D_(const double *x, int n, double *y);  /* y[i] := x[i] */
SIGCORE_API AnalysisErrorCode Abs1D_(const double *x, int n, double *y);   /* y[i] := |x[i]| */
SIGCORE_API AnalysisErrorCode Add1D_(const double *x, const double *y, int n, double *z); /* z := x + y */
SIGCORE_API AnalysisErrorCode Sub1D_(const double *x, const double *y, int n, double *z); /* z := x - y */
SIGCORE_API AnalysisErrorCode Mul1D_(const double *x, const double *y, int n, double *z); /* z := x * y */
/* z[i] := x[i] / y[i] with IEEE semantics (a zero divisor gives +-inf or NaN). */
SIGCORE_API AnalysisErrorCode Div1D_(const double *x, const double *y, int n, double *z);
/* y[i] := a * x[i] + b */
SIGCORE_API AnalysisErrorCode LinEv1D_(const double *x, int n, double a, double b, double *y);
/* y[i] := (x[i] - offset) / scale with offset = (max + min)/2 and
 * scale = (max - min)/2; when all values are equal scale is 0 and y[i] := 0,
 * so that x[i] = y[i] * scale + offset holds in both cases. */
SIGCORE_API AnalysisErrorCode Scale1D_(const double *x, int n, double *y, double *offset,
                                       double *scale);

/* ---- Reductions (outputs untouched on failure) ----------------------- */

/* sum := 0, then sum += x[i] in index order. */
SIGCORE_API AnalysisErrorCode Sum1D_(const double *x, int n, double *sum);
/* product := 1, then product *= x[i] in index order. */
SIGCORE_API AnalysisErrorCode Prod1D_(const double *x, int n, double *product);
/* rms := sqrt((x[0]^2 + ... + x[n-1]^2) / n), sum in index order. */
SIGCORE_API AnalysisErrorCode RMS_(const double *x, int n, double *rms);
/* One pass in index order starting from x[0]: a value replaces the maximum
 * only when strictly greater, otherwise the minimum only when strictly
 * smaller, so ties keep the first occurrence. */
SIGCORE_API AnalysisErrorCode MaxMin1D_(const double *x, int n, double *max, int *imax,
                                        double *min, int *imin);

/* ---- Signal generation and statistics --------------------------------- */

/* y[i] := amplitude * sin(phase*pi/180 + 2*pi*frequency*i); frequency in
 * cycles per sample, phase in degrees; on return phase holds the phase of
 * sample n, reduced to [0, 360). */
SIGCORE_API AnalysisErrorCode SineWave_(int n, double amplitude, double frequency,
                                        double *phase, double *y);
/* counts[j] := number of x[i] with base + j*w <= x[i] < base + (j+1)*w,
 * w = (top - base)/intervals, x[i] == top counted in the last interval,
 * values outside [base, top] not counted; axis[j] := base + (j + 0.5)*w (the
 * interval centres). base >= top gives -20101, intervals < 1 gives -20003. */
SIGCORE_API AnalysisErrorCode Histogram_(const double *x, int n, double base, double top,
                                         int *counts, double *axis, int intervals);
/* probability := P(X <= x) for a standard normal X. */
SIGCORE_API AnalysisErrorCode N_Dist_(double x, double *probability);
/* probability := P(X <= x) for a chi-square X with dof degrees of freedom
 * (0 for x <= 0); dof < 1 gives -20052. */
SIGCORE_API AnalysisErrorCode XX_Dist_(double x, int dof, double *probability);

/* ---- Transforms (n a power of two) ------------------------------------ */

/* Real FFT in place as a two-sided spectrum: x[k] := Re X[k], y[k] := Im X[k]
 * for k = 0..n-1, conjugate-symmetric, y[0] = y[n/2] = 0; y is not read. */
SIGCORE_API AnalysisErrorCode ReFFT_(double *x, double *y, int n);
/* Exact inverse of ReFFT_ with 1/n, the real signal into x. Reads only x[0],
 * x[n/2], and x[k], y[n-k] for k = 1..n/2-1 (through the Hartley form
 * H[k] = Re X[k] - Im X[k]); y is not changed. n = 1 changes nothing. */
SIGCORE_API AnalysisErrorCode ReInvFFT_(double *x, const double *y, int n);
/* Complex FFT in place on split real/imaginary arrays, no scale factor. */
SIGCORE_API AnalysisErrorCode FFT_(double *re, double *im, int n);
/* Complex inverse FFT in place, x[i] = 1/n * sum_k X[k] exp(+j*2*pi*i*k/n). */
SIGCORE_API AnalysisErrorCode InvFFT_(double *re, double *im, int n);
/* Hartley transform in place: H[k] := sum_i x[i] (cos + sin)(2*pi*i*k/n). */
SIGCORE_API AnalysisErrorCode FHT_(double *x, int n);
/* Inverse Hartley transform in place: the Hartley transform times 1/n. */
SIGCORE_API AnalysisErrorCode InvFHT_(double *x, int n);
/* Hilbert transform in place: X[k] times -j for k = 1..n/2-1, +j for
 * k = n/2+1..n-1, 0 at k = 0 and n/2 (so cos becomes sin). */
SIGCORE_API AnalysisErrorCode FastHilbertTransform_(double *x, int n);
/* Inverse of FastHilbertTransform_: X[k] times +j / -j (sin becomes cos);
 * the mean and the Nyquist component are lost, as in the forward form. */
SIGCORE_API AnalysisErrorCode InvFastHilbertTransform_(double *x, int n);

/* ---- Spectra (n a power of two) --------------------------------------- */

/* Single-sided auto power spectrum of x (x unchanged): s[0] := P[0],
 * s[k] := 2*P[k] for k = 1..n/2-1 (n/2 values, no Nyquist value; none for
 * n = 1), df := 1/(n*dt). */
SIGCORE_API AnalysisErrorCode AutoPowerSpectrum_(const double *x, int n, double dt, double *s,
                                                 double *df);
/* Two-sided power spectrum in place: x[k] := P[k], k = 0..n-1. */
SIGCORE_API AnalysisErrorCode Spectrum_(double *x, int n);
/* Two-sided cross power spectrum: re[k] + j*im[k] := conj(X[k]) * Y[k] / n^2,
 * k = 0..n-1 (x and y unchanged). */
SIGCORE_API AnalysisErrorCode CrossSpectrum_(const double *x, const double *y, int n,
                                             double *re, double *im);
/*
 * Converts the n values of s into out (out may be s):
 *   type 0: s is a power spectrum; 2: s is used as it is and only turned
 *   into dB; any other: s is an amplitude spectrum, squared first.
 *   scaling 0: linear, 1: dB (10 log10), 2: dBm (10 log10 of the value times
 *   1.6436554898093358).
 *   display bits: 1 peak (values 1..n-1 doubled in the power domain, not for
 *   dBm), 2 squared (no square root), 4 per hertz (times 1/(NoiseBandwidth*df)).
 * Type 2 with scaling 0 copies and empties unit; type 2 otherwise gives
 * 20 log10|s| and unit "dB". dBm sets unit to "dBm". Otherwise unit becomes
 * ("dB" for scaling 1) + the caller's text + the suffix of display 0..7:
 * "rms", "pk", "rms^2", "pk^2", "rms/rtHz", "pk/rtHz", "rms^2/Hz", "pk^2/Hz"
 * (with dB, 2 and 3 give "rms" and "pk"; display above 7 adds nothing).
 * unit must hold the caller's text plus 10 characters and the zero; a null
 * unit is left alone.
 */
SIGCORE_API AnalysisErrorCode SpectrumUnitConversion_(const double *s, int n, int type,
                                                      int scaling, int display, double df,
                                                      WindowFactors factors, double *out,
                                                      char *unit);

/* ---- Windows (in place, periodic forms, no gain correction) ----------- */

/*
 * ScaledWindow_: type 1 Hanning (0.5, 0.5; NB 1.5), 2 Hamming (0.54, 0.46;
 * 1.36), 3 Blackman-Harris (0.42323, 0.49755, 0.07922; 1.708538), 4 exact
 * Blackman (7938, 9240, 1430 / 18608; 1.693699), 5 Blackman (0.42, 0.5, 0.08;
 * 1.726757), 6 flat top (0.2810638602, 0.5208971735, 0.1980389663; 2.965606),
 * 7 4-term Blackman-Harris (0.35875, 0.48829, 0.14128, 0.01168; 2.004353),
 * 8 7-term Blackman-Harris (2.631905); MeanGain = a_0, given as 0.42659071367
 * for type 4 and 0.28106388 for type 6. Any other type: no
 * window, factors (1.0, 1.0). Fills factors, multiplies x by the window, then
 * by 1/MeanGain. n < 0 gives -20004; n = 0 only fills factors.
 */
SIGCORE_API AnalysisErrorCode ScaledWindow_(double *x, int n, int type, WindowFactors *factors);
SIGCORE_API AnalysisErrorCode HanWin_(double *x, int n);       /* type 1 coefficients */
SIGCORE_API AnalysisErrorCode HamWin_(double *x, int n);       /* type 2 */
SIGCORE_API AnalysisErrorCode BlkHarrisWin_(double *x, int n); /* type 3 */
SIGCORE_API AnalysisErrorCode ExBkmanWin_(double *x, int n);   /* type 4 */
SIGCORE_API AnalysisErrorCode BkmanWin_(double *x, int n);     /* type 5 */
SIGCORE_API AnalysisErrorCode FlatTopWin_(double *x, int n);   /* type 6 */
/* Caller's coefficients a[0..count-1] in the periodic cosine-sum form;
 * count < 1 gives -20003. */
SIGCORE_API AnalysisErrorCode GenCosWin_(double *x, int n, const double *a, int count);
/* Periodic triangle: w[i] = 1 - |2i - n|/n (0 at i = 0, 1 at i = n/2). */
SIGCORE_API AnalysisErrorCode TriWin_(double *x, int n);
/* Cosine taper over m = n/10 samples at each end:
 * w[i] = w[n-1-i] = 0.5*(1 - cos(pi*i/m)) for i < m, 1 elsewhere. */
SIGCORE_API AnalysisErrorCode CosTaperedWin_(double *x, int n);
/* Exponential decay w[i] = finalValue^(i/(n-1)) from 1 down to finalValue
 * (w[0] = 1 for n = 1); finalValue must be > 0 and finite, else -20061. */
SIGCORE_API AnalysisErrorCode ExpWin_(double *x, int n, double finalValue);
/* Force window: the first floor(duty*n/100) samples kept, the rest set to 0;
 * duty is a percentage 0..100, else -20061. */
SIGCORE_API AnalysisErrorCode ForceWin_(double *x, int n, double duty);
/* Periodic Kaiser window w[i] = I0(beta*sqrt(1 - ((2i - n)/n)^2)) / I0(beta). */
SIGCORE_API AnalysisErrorCode KsrWin_(double *x, int n, double beta);

/* ---- IIR cascade ------------------------------------------------------ */

/* New record for type 0..3 and order >= 1 with State, CoefA and CoefB all
 * 0.0 and ResetPending 0; null for another type or order or without memory. */
SIGCORE_API IIRCascadeRecord *AllocIIRFilterPtr_(int type, int order);
/* Marks the state to be cleared by the next filtering call. */
SIGCORE_API void ResetIIRFilter_(IIRCascadeRecord *filter);
/* Releases the whole block; null is accepted. */
SIGCORE_API void FreeIIRFilterPtr_(IIRCascadeRecord *filter);
/* Runs x[0..n-1] through every section in turn into y (y may be x); the
 * state carries over to the next call, so consecutive blocks give the same
 * output as one call. Order of checks: inconsistent counts -20066 (nothing
 * touched), then a pending reset is applied, then n < 1 gives -20003. */
SIGCORE_API AnalysisErrorCode IIRCascadeFiltering_(const double *x, int n,
                                                   IIRCascadeRecord *filter, double *y);
/* Multiplies the sections out into one direct-form filter
 * B(z)/A(z): a[0..m] and b[0..m] with m = CoefACount, a[0] = 1, in powers of
 * z^-1. aCount or bCount below m + 1 gives -20008; elements past m are not
 * touched. An inconsistent record gives -20066. */
SIGCORE_API AnalysisErrorCode CascadeToDirectCoef_(const IIRCascadeRecord *filter, double *a,
                                                   int aCount, double *b, int bCount);
/* Inverse Chebyshev (Chebyshev type II) design into a record from
 * AllocIIRFilterPtr_ of the wanted type and order: the stop band starts at
 * the cut-off frequencies with the given attenuation in dB (> 0); low-pass
 * and high-pass use lowCutoff, band-pass and band-stop lowCutoff..highCutoff
 * (0 < low < high < fs/2). Each section has gain 1 at 0 Hz (low-pass,
 * band-stop), fs/2 (high-pass) or the band centre (band-pass). Clears the
 * state. Results: a record whose counts or type do not fit -20066, fs not
 * positive -20031, attenuation not positive -20025, a cut-off outside
 * (0, fs/2) -20020, band edges not low < high -20023. */
SIGCORE_API AnalysisErrorCode InvCh_CascadeCoef_(double fs, double lowCutoff, double highCutoff,
                                                 double attenuation, IIRCascadeRecord *filter);

#ifdef __cplusplus
}
#endif

#endif /* SIGCORE_SIGCORE_H */
