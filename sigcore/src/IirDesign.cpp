// Inverse Chebyshev (Chebyshev type II) design into an IIR cascade record:
// the analogue prototype's poles and zeros, the frequency transformation
// in the analogue domain on prewarped edges, the bilinear transform, then
// one record section per prototype pole pair, each normalised to unit gain
// at the reference frequency of the filter type.
#include "Common.h"
#include "IirRecord.h"

#include <cmath>
#include <complex>
#include <vector>

using namespace kel::sigcore;

namespace {

using Complex = std::complex<double>;

constexpr int kLowPass = 0;
constexpr int kHighPass = 1;
constexpr int kBandPass = 2;
constexpr int kBandStop = 3;

// Poles and finite zeros of one section in the s plane (bilinear form
// s = (1 - z^-1)/(1 + z^-1), so frequencies are tan(pi f / fs)).
struct AnalogSection {
    std::vector<Complex> poles;
    std::vector<Complex> zeros;
};

// Both roots of s^2 - p s + q = 0.
void quadraticRoots(Complex p, Complex q, std::vector<Complex>& out)
{
    const Complex root = std::sqrt(p * p - 4.0 * q);
    out.push_back((p + root) / 2.0);
    out.push_back((p - root) / 2.0);
}

struct Edges {
    double low = 0.0;   // warped lower edge (low-pass and high-pass: the edge)
    double high = 0.0;  // warped upper edge
    double centre() const { return std::sqrt(low * high); }
    double width() const { return high - low; }
};

AnalogSection transform(const AnalogSection& proto, int type, const Edges& e)
{
    AnalogSection out;
    const std::size_t infiniteZeros = proto.poles.size() - proto.zeros.size();
    switch (type) {
    case kLowPass:
        for (Complex p : proto.poles)
            out.poles.push_back(p * e.low);
        for (Complex z : proto.zeros)
            out.zeros.push_back(z * e.low);
        break;
    case kHighPass:
        for (Complex p : proto.poles)
            out.poles.push_back(e.low / p);
        for (Complex z : proto.zeros)
            out.zeros.push_back(e.low / z);
        out.zeros.insert(out.zeros.end(), infiniteZeros, Complex(0.0));
        break;
    case kBandPass: {
        const double w0sq = e.low * e.high;
        for (Complex p : proto.poles)
            quadraticRoots(p * e.width(), w0sq, out.poles);
        for (Complex z : proto.zeros)
            quadraticRoots(z * e.width(), w0sq, out.zeros);
        out.zeros.insert(out.zeros.end(), infiniteZeros, Complex(0.0));
        break;
    }
    case kBandStop: {
        const double w0sq = e.low * e.high;
        for (Complex p : proto.poles)
            quadraticRoots(e.width() / p, w0sq, out.poles);
        for (Complex z : proto.zeros)
            quadraticRoots(e.width() / z, w0sq, out.zeros);
        for (std::size_t i = 0; i < infiniteZeros; ++i) {
            out.zeros.emplace_back(0.0, e.centre());
            out.zeros.emplace_back(0.0, -e.centre());
        }
        break;
    }
    }
    return out;
}

Complex bilinear(Complex s)
{
    return (1.0 + s) / (1.0 - s);
}

// Coefficients c[0..k] of prod (1 - r z^-1), zero-padded to k + 1 values.
std::vector<double> polynomial(const std::vector<Complex>& roots, int k)
{
    std::vector<Complex> c(static_cast<std::size_t>(k) + 1, Complex(0.0));
    c[0] = 1.0;
    int degree = 0;
    for (Complex r : roots) {
        ++degree;
        for (int m = degree; m >= 1; --m)
            c[m] = c[m] - r * c[m - 1];
    }
    std::vector<double> real(c.size());
    for (std::size_t m = 0; m < c.size(); ++m)
        real[m] = c[m].real();
    return real;
}

Complex evaluate(const std::vector<double>& c, Complex zInv)
{
    Complex sum(0.0);
    Complex power(1.0);
    for (double v : c) {
        sum += v * power;
        power *= zInv;
    }
    return sum;
}

// The prototype's sections: conjugate pole pairs with their zero pairs,
// then for odd orders the real pole (whose zero lies at infinity).
// Stop band from 1 rad/s on, attenuated by `attenuationDb` there.
std::vector<AnalogSection> prototype(int order, double attenuationDb)
{
    const double eps = 1.0 / std::sqrt(std::pow(10.0, attenuationDb / 10.0) - 1.0);
    const double mu = std::asinh(1.0 / eps) / order;
    std::vector<AnalogSection> sections;
    for (int i = 0; i < order / 2; ++i) {
        const double theta = M_PI * (2 * i + 1) / (2.0 * order);
        const Complex chebyshevOne(-std::sinh(mu) * std::sin(theta), std::cosh(mu) * std::cos(theta));
        const Complex pole = 1.0 / chebyshevOne;
        const Complex zero(0.0, 1.0 / std::cos(theta));
        sections.push_back({{pole, std::conj(pole)}, {zero, std::conj(zero)}});
    }
    if (order % 2 == 1)
        sections.push_back({{Complex(-1.0 / std::sinh(mu), 0.0)}, {}});
    return sections;
}

} // namespace

extern "C" AnalysisErrorCode InvCh_CascadeCoef_(double fs, double lowCutoff, double highCutoff,
                                                 double attenuation, IIRCascadeRecord* filter)
{
    CascadeShape shape;
    if (!cascadeShape(*filter, shape))
        return kSigcoreBadIIRRecord;
    const int type = filter->FilterType;
    const bool band = type == kBandPass || type == kBandStop;
    if (type < kLowPass || type > kBandStop || shape.k != (band ? 4 : 2))
        return kSigcoreBadIIRRecord;
    if (!(fs > 0.0) || !std::isfinite(fs))
        return kSigcoreFilterDesign;
    if (!(attenuation > 0.0) || !std::isfinite(attenuation))
        return kSigcoreAttenuationNotPositive;
    const double nyquist = fs / 2.0;
    if (!(lowCutoff > 0.0 && lowCutoff < nyquist))
        return kSigcoreNyquist;
    if (band && !(highCutoff > 0.0 && highCutoff < nyquist))
        return kSigcoreNyquist;
    if (band && !(lowCutoff < highCutoff))
        return kSigcoreBadBandEdges;

    Edges edges;
    edges.low = std::tan(M_PI * lowCutoff / fs);
    edges.high = band ? std::tan(M_PI * highCutoff / fs) : edges.low;
    Complex zRefInv(1.0); // 0 Hz
    if (type == kHighPass)
        zRefInv = -1.0;
    else if (type == kBandPass)
        zRefInv = std::polar(1.0, -2.0 * std::atan(edges.centre()));

    try {
        const std::vector<AnalogSection> proto = prototype(filter->FilterOrder, attenuation);
        for (int j = 0; j < shape.sections; ++j) {
            const AnalogSection s = transform(proto[static_cast<std::size_t>(j)], type, edges);
            std::vector<Complex> poles;
            std::vector<Complex> zeros;
            for (Complex p : s.poles)
                poles.push_back(bilinear(p));
            for (Complex z : s.zeros)
                zeros.push_back(bilinear(z));
            // Zeros at infinity of s land on z = -1.
            zeros.insert(zeros.end(), poles.size() - zeros.size(), Complex(-1.0));
            const std::vector<double> a = polynomial(poles, shape.k);
            std::vector<double> b = polynomial(zeros, shape.k);
            const double gain = std::abs(evaluate(a, zRefInv)) / std::abs(evaluate(b, zRefInv));
            for (int m = 0; m < shape.k; ++m)
                filter->CoefA[j * shape.k + m] = a[static_cast<std::size_t>(m) + 1];
            for (int m = 0; m <= shape.k; ++m)
                filter->CoefB[j * (shape.k + 1) + m] = gain * b[static_cast<std::size_t>(m)];
        }
    } catch (...) {
        return kSigcoreOutOfMemory;
    }
    for (int i = 0; i < filter->StateCount; ++i)
        filter->State[i] = 0.0;
    filter->ResetPending = 0;
    return kSigcoreNoError;
}
