// Histogram and the two distribution functions.
#include "Common.h"

#include <cmath>

using namespace kel::sigcore;

namespace {

// Regularised lower incomplete gamma function P(a, v) for a > 0, v > 0:
// the power series below a + 1, the continued fraction of Q = 1 - P above
// (both converge quickly in their ranges).
double lowerGammaRatio(double a, double v)
{
    const double logPrefix = -v + a * std::log(v) - std::lgamma(a);
    if (v < a + 1.0) {
        double term = 1.0 / a;
        double sum = term;
        for (int k = 1; k < 10000; ++k) {
            term *= v / (a + k);
            sum += term;
            if (std::fabs(term) < std::fabs(sum) * 1e-16)
                break;
        }
        return sum * std::exp(logPrefix);
    }
    // Modified Lentz evaluation of the continued fraction for Q(a, v).
    const double tiny = 1e-300;
    double b = v + 1.0 - a;
    double c = 1.0 / tiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i < 10000; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < 1e-16)
            break;
    }
    return 1.0 - std::exp(logPrefix) * h;
}

} // namespace

extern "C" {

AnalysisErrorCode N_Dist_(double x, double* probability)
{
    *probability = 0.5 * std::erfc(-x / M_SQRT2);
    return kSigcoreNoError;
}

AnalysisErrorCode XX_Dist_(double x, int dof, double* probability)
{
    if (dof < 1)
        return kSigcoreDegreesOfFreedom;
    if (std::isnan(x))
        *probability = x;
    else if (x <= 0.0)
        *probability = 0.0;
    else if (std::isinf(x))
        *probability = 1.0;
    else
        *probability = lowerGammaRatio(dof / 2.0, x / 2.0);
    return kSigcoreNoError;
}

AnalysisErrorCode Histogram_(const double* x, int n, double base, double top, int* counts,
                             double* axis, int intervals)
{
    if (n < 1 || intervals < 1)
        return kSigcoreSamplesGtZero;
    if (!(base < top))
        return kSigcoreBaseNotBelowTop;
    const double width = (top - base) / intervals;
    for (int j = 0; j < intervals; ++j) {
        counts[j] = 0;
        axis[j] = base + (j + 0.5) * width;
    }
    for (int i = 0; i < n; ++i) {
        const double v = x[i];
        if (!(v >= base && v <= top))
            continue;
        // The bin from the division may be one off at a boundary through
        // rounding; settle it against the bins' own edges. A width that is
        // infinite (a range beyond the double range) or 0 (a subnormal range)
        // makes the quotient inf or NaN, which has no integer value: such a
        // quotient starts at an end and the edges settle it.
        const double q = (v - base) / width;
        long long j = 0;
        if (q >= intervals)
            j = intervals - 1;
        else if (q > 0.0)
            j = static_cast<long long>(q);
        while (j > 0 && v < base + j * width)
            --j;
        while (j < intervals - 1 && v >= base + (j + 1) * width)
            ++j;
        ++counts[j];
    }
    return kSigcoreNoError;
}

} // extern "C"
