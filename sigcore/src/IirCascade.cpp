// The IIR cascade record: one block holding the record and its three
// arrays, and the direct-form-II filtering of samples through its sections.
#include "Common.h"
#include "IirRecord.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace kel::sigcore;

namespace kel::sigcore {

bool cascadeShape(const IIRCascadeRecord& f, CascadeShape& shape)
{
    const std::int64_t sections = (static_cast<std::int64_t>(f.FilterOrder) + 1) / 2;
    if (sections < 1)
        return false;
    const std::int64_t k = f.CoefACount / sections;
    if (k != 2 && k != 4)
        return false;
    if (f.CoefACount != k * sections || f.CoefBCount != (k + 1) * sections ||
        f.StateCount != f.CoefACount)
        return false;
    shape.sections = static_cast<int>(sections);
    shape.k = static_cast<int>(k);
    return true;
}

} // namespace kel::sigcore

namespace {

// One sample through every section, in the written order of operations:
// w := v - a1 s1 - ... - ak sk; v := b0 w + b1 s1 + ... + bk sk; shift.
// K is the number of delays per section, known at compile time so the
// inner loops unroll; the state stays in the caller's record.
template <int K>
void filterSamples(const double* x, int n, int sections, const double* a, const double* b,
                   double* state, double* y)
{
    for (int i = 0; i < n; ++i) {
        double v = x[i];
        for (int j = 0; j < sections; ++j) {
            const double* aj = a + j * K;
            const double* bj = b + j * (K + 1);
            double* sj = state + j * K;
            double w = v;
            for (int m = 0; m < K; ++m)
                w = w - aj[m] * sj[m];
            double out = bj[0] * w;
            for (int m = 0; m < K; ++m)
                out = out + bj[m + 1] * sj[m];
            for (int m = K - 1; m > 0; --m)
                sj[m] = sj[m - 1];
            sj[0] = w;
            v = out;
        }
        y[i] = v;
    }
}

// Second-order sections with their count known at compile time: the state
// lives in registers for the whole block and goes back to the record at the
// end. Same operations in the same order as filterSamples<2>, so the output
// is bit-identical.
template <int S>
void filterBiquads(const double* x, int n, const double* a, const double* b, double* state,
                   double* y)
{
    double s1[S], s2[S];
    for (int j = 0; j < S; ++j) {
        s1[j] = state[2 * j];
        s2[j] = state[2 * j + 1];
    }
    for (int i = 0; i < n; ++i) {
        double v = x[i];
        for (int j = 0; j < S; ++j) {
            const double w = v - a[2 * j] * s1[j] - a[2 * j + 1] * s2[j];
            v = b[3 * j] * w + b[3 * j + 1] * s1[j] + b[3 * j + 2] * s2[j];
            s2[j] = s1[j];
            s1[j] = w;
        }
        y[i] = v;
    }
    for (int j = 0; j < S; ++j) {
        state[2 * j] = s1[j];
        state[2 * j + 1] = s2[j];
    }
}

} // namespace

extern "C" {

IIRCascadeRecord* AllocIIRFilterPtr_(int type, int order)
{
    if (order <= 0 || type < 0 || type > 3)
        return nullptr;
    const std::int64_t sections = (static_cast<std::int64_t>(order) + 1) / 2;
    const std::int64_t k = type <= 1 ? 2 : 4;
    const std::int64_t aCount = k * sections;
    const std::int64_t bCount = (k + 1) * sections;
    if (bCount > INT_MAX)
        return nullptr;
    const std::int64_t doubles = aCount + bCount + aCount;
    // calloc zeroes the coefficients too: filtering before the caller wrote
    // them then gives zeros instead of whatever the heap held.
    void* block = std::calloc(1, sizeof(IIRCascadeRecord) + sizeof(double) * doubles);
    if (!block)
        return nullptr;
    auto* f = static_cast<IIRCascadeRecord*>(block);
    double* arrays = reinterpret_cast<double*>(static_cast<char*>(block) + sizeof(IIRCascadeRecord));
    f->FilterType = type;
    f->FilterOrder = order;
    f->ResetPending = 0;
    f->CoefACount = static_cast<int>(aCount);
    f->CoefA = arrays;
    f->CoefBCount = static_cast<int>(bCount);
    f->CoefB = arrays + aCount;
    f->StateCount = static_cast<int>(aCount);
    f->State = arrays + aCount + bCount;
    return f;
}

void ResetIIRFilter_(IIRCascadeRecord* filter)
{
    filter->ResetPending = 1;
}

void FreeIIRFilterPtr_(IIRCascadeRecord* filter)
{
    std::free(filter);
}

AnalysisErrorCode IIRCascadeFiltering_(const double* x, int n, IIRCascadeRecord* filter,
                                       double* y)
{
    CascadeShape shape;
    if (!cascadeShape(*filter, shape))
        return kSigcoreBadIIRRecord;
    if (filter->ResetPending != 0) {
        for (int i = 0; i < filter->StateCount; ++i)
            filter->State[i] = 0.0;
        filter->ResetPending = 0;
    }
    if (n < 1)
        return kSigcoreSamplesGtZero;
    const double* a = filter->CoefA;
    const double* b = filter->CoefB;
    double* st = filter->State;
    if (shape.k == 2) {
        switch (shape.sections) {
        case 1: filterBiquads<1>(x, n, a, b, st, y); break;
        case 2: filterBiquads<2>(x, n, a, b, st, y); break;
        case 3: filterBiquads<3>(x, n, a, b, st, y); break;
        case 4: filterBiquads<4>(x, n, a, b, st, y); break;
        default: filterSamples<2>(x, n, shape.sections, a, b, st, y); break;
        }
    } else
        filterSamples<4>(x, n, shape.sections, filter->CoefA, filter->CoefB, filter->State, y);
    return kSigcoreNoError;
}

AnalysisErrorCode CascadeToDirectCoef_(const IIRCascadeRecord* filter, double* a, int aCount,
                                       double* b, int bCount)
{
    CascadeShape shape;
    if (!cascadeShape(*filter, shape))
        return kSigcoreBadIIRRecord;
    const int order = shape.k * shape.sections;
    if (aCount < order + 1 || bCount < order + 1)
        return kSigcoreArraySize;
    try {
        std::vector<double> den(static_cast<std::size_t>(order) + 1, 0.0);
        std::vector<double> num(static_cast<std::size_t>(order) + 1, 0.0);
        den[0] = 1.0;
        num[0] = 1.0;
        int degree = 0;
        // Multiply the polynomials in z^-1 section by section; the highest
        // powers first so each coefficient is updated from old values.
        for (int j = 0; j < shape.sections; ++j) {
            const double* aj = filter->CoefA + j * shape.k;
            const double* bj = filter->CoefB + j * (shape.k + 1);
            for (int p = degree + shape.k; p >= 0; --p) {
                double d = 0.0;
                double u = 0.0;
                for (int m = 0; m <= shape.k; ++m) {
                    if (p - m < 0 || p - m > degree)
                        continue;
                    const double am = m == 0 ? 1.0 : aj[m - 1];
                    d = d + am * den[p - m];
                    u = u + bj[m] * num[p - m];
                }
                den[p] = d;
                num[p] = u;
            }
            degree += shape.k;
        }
        for (int p = 0; p <= order; ++p) {
            a[p] = den[p];
            b[p] = num[p];
        }
    } catch (...) {
        return kSigcoreOutOfMemory;
    }
    return kSigcoreNoError;
}

} // extern "C"
