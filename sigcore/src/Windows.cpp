// Windows: the periodic cosine-sum family with its scaled form, and the
// few windows of other shapes. All multiply the caller's array in place.
#include "Common.h"

#include <cmath>
#include <cstdint>

using namespace kel::sigcore;

namespace {

struct CosineWindow {
    double a[7];
    int terms;
    double noiseBandwidth;
};

// Indexed by window type 1..8; MeanGain is a[0] for each.
const CosineWindow kCosineWindows[] = {
    {{0.5, 0.5}, 2, 1.5},                                             // 1 Hanning
    {{0.54, 0.46}, 2, 1.36},                                          // 2 Hamming
    {{0.42323, 0.49755, 0.07922}, 3, 1.708538},                       // 3 Blackman-Harris
    {{7938.0 / 18608.0, 9240.0 / 18608.0, 1430.0 / 18608.0}, 3, 1.693699}, // 4 exact Blackman
    {{0.42, 0.5, 0.08}, 3, 1.726757},                                 // 5 Blackman
    {{0.2810638602, 0.5208971735, 0.1980389663}, 3, 2.965606},        // 6 flat top
    {{0.35875, 0.48829, 0.14128, 0.01168}, 4, 2.004353},              // 7 4-term Blackman-Harris
    {{0.27105140069342415, 0.43329793923448606, 0.21812299954311062, 0.0659254463880309,
      0.010811742098372268, 0.0007765848252250934, 1.3887217350903198e-05},
     7, 2.631905},                                                    // 8 7-term Blackman-Harris
};
constexpr int kFirstType = 1;
constexpr int kLastType = 8;

// The exact Blackman's mean is 7938/18608 = 0.42659071367...; the factor
// table gives it rounded to 11 digits, which is what callers see.
constexpr double kExactBlackmanMeanGain = 0.42659071367;
constexpr double kFlatTopMeanGain = 0.28106388;

// w[i] = sum_k (-1)^k a_k cos(2 pi k i / n), the angle reduced through
// k*i mod n so long windows keep full accuracy.
double cosineSum(const double* a, int terms, int i, int n)
{
    double w = 0.0;
    for (int k = 0; k < terms; ++k) {
        const std::int64_t m = (static_cast<std::int64_t>(k) * i) % n;
        const double c = std::cos(2.0 * M_PI * static_cast<double>(m) / n);
        w = (k % 2 == 0) ? w + a[k] * c : w - a[k] * c;
    }
    return w;
}

AnalysisErrorCode applyCosineSum(double* x, int n, const double* a, int terms, double gain)
{
    if (n < 0)
        return kSigcoreSamplesGeZero;
    for (int i = 0; i < n; ++i)
        x[i] = x[i] * cosineSum(a, terms, i, n) * gain;
    return kSigcoreNoError;
}

AnalysisErrorCode plainWindow(double* x, int n, int type)
{
    const CosineWindow& w = kCosineWindows[type - kFirstType];
    return applyCosineSum(x, n, w.a, w.terms, 1.0);
}

// Modified Bessel function of the first kind, order 0, by its power series
// (terms fall off factorially; converged to full precision).
double besselI0(double v)
{
    const double q = v * v / 4.0;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k < 500; ++k) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

template <typename Weight>
AnalysisErrorCode applyWeights(double* x, int n, Weight weight)
{
    if (n < 0)
        return kSigcoreSamplesGeZero;
    for (int i = 0; i < n; ++i)
        x[i] = x[i] * weight(i);
    return kSigcoreNoError;
}

} // namespace

extern "C" {

AnalysisErrorCode ScaledWindow_(double* x, int n, int type, WindowFactors* factors)
{
    if (n < 0)
        return kSigcoreSamplesGeZero;
    if (type < kFirstType || type > kLastType) {
        // Dividing by a mean gain of 1.0 leaves x as it is.
        *factors = WindowFactors{1.0, 1.0};
        return kSigcoreNoError;
    }
    const CosineWindow& w = kCosineWindows[type - kFirstType];
    double meanGain = w.a[0];
    if (type == 4)
        meanGain = kExactBlackmanMeanGain;
    else if (type == 6)
        meanGain = kFlatTopMeanGain;
    *factors = WindowFactors{w.noiseBandwidth, meanGain};
    return applyCosineSum(x, n, w.a, w.terms, 1.0 / meanGain);
}

AnalysisErrorCode HanWin_(double* x, int n) { return plainWindow(x, n, 1); }
AnalysisErrorCode HamWin_(double* x, int n) { return plainWindow(x, n, 2); }
AnalysisErrorCode BlkHarrisWin_(double* x, int n) { return plainWindow(x, n, 3); }
AnalysisErrorCode ExBkmanWin_(double* x, int n) { return plainWindow(x, n, 4); }
AnalysisErrorCode BkmanWin_(double* x, int n) { return plainWindow(x, n, 5); }
AnalysisErrorCode FlatTopWin_(double* x, int n) { return plainWindow(x, n, 6); }

AnalysisErrorCode GenCosWin_(double* x, int n, const double* a, int count)
{
    if (n < 0)
        return kSigcoreSamplesGeZero;
    if (count < 1)
        return kSigcoreSamplesGtZero;
    return applyCosineSum(x, n, a, count, 1.0);
}

AnalysisErrorCode TriWin_(double* x, int n)
{
    return applyWeights(x, n, [n](int i) {
        return 1.0 - std::fabs(2.0 * i - n) / n;
    });
}

AnalysisErrorCode CosTaperedWin_(double* x, int n)
{
    const int m = n / 10;
    return applyWeights(x, n, [n, m](int i) {
        const int edge = i < n - 1 - i ? i : n - 1 - i;
        if (edge >= m)
            return 1.0;
        return 0.5 * (1.0 - std::cos(M_PI * edge / m));
    });
}

AnalysisErrorCode ExpWin_(double* x, int n, double finalValue)
{
    if (n < 0)
        return kSigcoreSamplesGeZero;
    if (!(finalValue > 0.0) || !std::isfinite(finalValue))
        return kSigcoreInvalidSelection;
    return applyWeights(x, n, [n, finalValue](int i) {
        return n == 1 ? 1.0 : std::pow(finalValue, static_cast<double>(i) / (n - 1));
    });
}

AnalysisErrorCode ForceWin_(double* x, int n, double duty)
{
    if (n < 0)
        return kSigcoreSamplesGeZero;
    if (!(duty >= 0.0 && duty <= 100.0))
        return kSigcoreInvalidSelection;
    const double kept = std::floor(duty * n / 100.0);
    return applyWeights(x, n, [kept](int i) { return i < kept ? 1.0 : 0.0; });
}

AnalysisErrorCode KsrWin_(double* x, int n, double beta)
{
    const double norm = besselI0(beta);
    return applyWeights(x, n, [n, beta, norm](int i) {
        const double r = (2.0 * i - n) / n;
        const double arg = 1.0 - r * r;
        return besselI0(beta * std::sqrt(arg > 0.0 ? arg : 0.0)) / norm;
    });
}

} // extern "C"
