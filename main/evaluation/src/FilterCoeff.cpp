// The weighting filter table and its re-design for other sampling rates.
#include "tdeval/FilterCoeff.h"

#include <cmath>
#include <numbers>

namespace kel {
namespace {

// Coefficient sets (a2, a1, b2, b1, b0) shared by the rows below.
constexpr TSectionCoeff setA{0.9989607823401294, -1.9989602420726564, 0.9994802561031965,
                             -1.998960512206393, 0.9994802561031965};
constexpr TSectionCoeff setB{0.9353373557611003, -1.9340298236989026, -0.017874272409751514,
                             0.0006694564158452258, 0.018543728825596743};
constexpr TSectionCoeff setC{0.9903727555702188, -1.9902887020406648, 0.9919979327607615,
                             -1.9903143122412745, 0.998349212608848};
constexpr TSectionCoeff setD{0.9712456836631934, -1.970912707524297, -0.008974365611369935,
                             0.0001664880694482772, 0.009140853680818213};
constexpr TSectionCoeff setE{0.9927326802559073, -1.9927116418475306, -0.0022839461172950225,
                             1.0519204188341806e-05, 0.002294465321483364};
constexpr TSectionCoeff setF{0.9963597167791892, -1.9963544475969712, -0.0011453719190008956,
                             2.6345911089943672e-06, 0.00114800651010989};
constexpr TSectionCoeff setG{0.9997400942761101, -1.9997400604962274, 0.9998700386930844,
                             -1.9997400773861689, 0.9998700386930844};
constexpr TSectionCoeff setH{0.997955070120206, -1.9979529771099747, 5.232525578476102e-07,
                             1.0465051156952204e-06, 5.232525578476102e-07};
constexpr TSectionCoeff setI{0.9993323269769934, -1.9993319971626005, -8.599953353022122e-07,
                             1.6490719647811458e-07, 1.0249025317803269e-06};
constexpr TSectionCoeff setJ{0.9997128459452187, -1.9997127931648713, 0.9997666792899748,
                             -1.9997128092463836, 0.999946150573732};
constexpr TSectionCoeff setK{0.9866580333413132, -1.986509629348469, 0.9886080882410836,
                             -1.9865469633583672, 0.9980126110903319};
constexpr TSectionCoeff setL{0.9554353470354153, -1.9546289698221995, -0.01383627138054024,
                             0.00040318860660792905, 0.01423945998714817};
constexpr TSectionCoeff setM{0.9915776424107404, -1.9915186509265483, 0.9928022101412037,
                             -1.991533384020687, 0.998760699175398};
constexpr TSectionCoeff setN{0.9977281139776611, -1.9977255303080417, 0.9988634110714257,
                             -1.9977268221428515, 0.9988634110714257};
constexpr TSectionCoeff setO{0.9742182600902799, -1.974049908275148, -0.006403347023646994,
                             8.417590756602964e-05, 0.006487522931213023};
constexpr TSectionCoeff setP{0.9912521970022642, -1.9912137665132212, 0.9956164908788714,
                             -1.9912329817577428, 0.9956164908788714};
constexpr TSectionCoeff setQ{0.9758104284456764, -1.9755678078368337, -0.0076800077451728834,
                             0.0001213103044213796, 0.007801318049594262};
constexpr TSectionCoeff setR{0.99713217, -1.9971269, 0.99129115, -1.99707616, 1.00589176};
constexpr TSectionCoeff setS{0.0, -0.98721589331, 0.0, -0.993607946655, 0.993607946655};
constexpr TSectionCoeff unused{};

TFilterCoeff row(const char* name, std::array<bool, 4> enabled,
                 std::array<TSectionCoeff, 4> sections)
{
    return TFilterCoeff{name, enabled, sections};
}

constexpr bool T = true;
constexpr bool F = false;

constexpr double DesignRate = 2734.718;
constexpr double DesignRateWh = 6381.44;

// The bilinear image of a section: P(s) = c2 s^2 + c1 s + c0 in the
// normalised variable s = (1 - z^-1) / (1 + z^-1) = j tan(theta / 2).
struct TNormPoly {
    double c2 = 0.0, c1 = 0.0, c0 = 0.0;
};

bool firstOrder(const TSectionCoeff& s)
{
    return s.a2 == 0.0 && s.b2 == 0.0;
}

// Denominator and numerator of a section in the normalised variable. A
// first-order section gives first-order polynomials (c2 = 0).
void toNormalised(const TSectionCoeff& s, TNormPoly& den, TNormPoly& num)
{
    if (firstOrder(s)) {
        den = {0.0, 1.0 - s.a1, 1.0 + s.a1};
        num = {0.0, s.b0 - s.b1, s.b0 + s.b1};
        return;
    }
    den = {1.0 - s.a1 + s.a2, 2.0 * (1.0 - s.a2), 1.0 + s.a1 + s.a2};
    num = {s.b0 - s.b1 + s.b2, 2.0 * (s.b0 - s.b2), s.b0 + s.b1 + s.b2};
}

// tan(theta0 / 2) of the section's corner theta0 (radians per sample).
double cornerTan(const TNormPoly& den)
{
    if (den.c2 == 0.0)
        return den.c0 / den.c1;
    return std::sqrt(den.c0 / den.c2);
}

TSectionCoeff fromNormalised(const TNormPoly& den, const TNormPoly& num, bool firstOrderSection)
{
    TSectionCoeff s;
    if (firstOrderSection) {
        const double d0 = den.c1 + den.c0;
        s.a1 = (den.c0 - den.c1) / d0;
        s.b0 = (num.c1 + num.c0) / d0;
        s.b1 = (num.c0 - num.c1) / d0;
        return s;
    }
    const double d0 = den.c2 + den.c1 + den.c0;
    s.a1 = 2.0 * (den.c0 - den.c2) / d0;
    s.a2 = (den.c2 - den.c1 + den.c0) / d0;
    s.b0 = (num.c2 + num.c1 + num.c0) / d0;
    s.b1 = 2.0 * (num.c0 - num.c2) / d0;
    s.b2 = (num.c2 - num.c1 + num.c0) / d0;
    return s;
}

TNormPoly rescaled(const TNormPoly& p, double r)
{
    return {p.c2 * r * r, p.c1 * r, p.c0};
}

// Wm on the time derivative of a velocity. Wm's transition (f3 = f4, Q4 0.5)
// is (1 + s/w) / (1 + s/w)^2 = 1 / (1 + s/w), so s times it is the
// first-order high-pass w s / (s + w): behind Wm's band limit it turns a
// velocity into the Wm-weighted acceleration, mm/s in, mm/s^2 out (gain w
// in 1/s). Its corner is set O's own, so the row keeps row 8's transition.
TSectionCoeff wmOnVelocity()
{
    TNormPoly den, num;
    toNormalised(setO, den, num);
    const double u = cornerTan(den);
    const double w = 2.0 * std::atan(u) * DesignRate;
    return fromNormalised({0.0, 1.0, u}, {0.0, w, 0.0}, true);
}

} // namespace

const std::array<TFilterCoeff, FilterRowCount> FilterCoeffTable = {
    row("", {F, F, F, F}, {unused, unused, unused, unused}),
    row("Wb", {T, F, T, T}, {setA, unused, setB, setC}),
    row("Wc", {T, F, T, F}, {setA, unused, setD, unused}),
    row("Wd", {T, F, T, F}, {setA, unused, setE, unused}),
    row("We", {T, F, T, F}, {setA, unused, setF, unused}),
    row("Wf", {T, T, T, T}, {setG, setH, setI, setJ}),
    row("Wj", {T, F, F, T}, {setA, unused, unused, setK}),
    row("Wk", {T, F, T, T}, {setA, unused, setL, setM}),
    row("Wm", {T, F, T, F}, {setN, unused, setO, unused}),
    row("Wh", {T, F, T, F}, {setP, unused, setQ, unused}),
    row("Geo", {T, F, F, F}, {setR, unused, unused, unused}),
    row("I2", {T, F, T, F}, {setN, unused, setS, unused}),
    row("I3", {T, F, F, F}, {setN, unused, unused, unused}),
    row("WmV", {T, F, T, F}, {setN, unused, wmOnVelocity(), unused}),
};

double FilterDesignRate(uint8_t row)
{
    if (row == 0 || row >= FilterRowCount)
        return 0.0;
    return row == FilterRowWh ? DesignRateWh : DesignRate;
}

TSectionCorner SectionCorner(const TSectionCoeff& section, double sampleRate)
{
    TNormPoly den, num;
    toNormalised(section, den, num);
    const double u = cornerTan(den);
    TSectionCorner c;
    c.frequency = 2.0 * std::atan(u) * sampleRate / (2.0 * std::numbers::pi);
    if (den.c2 != 0.0)
        c.q = std::sqrt(den.c0 * den.c2) / den.c1;
    return c;
}

int CoefficientsForRate(uint8_t row, double sampleRate, TFilterCoeff& out)
{
    const double design = FilterDesignRate(row);
    if (design == 0.0 || !std::isfinite(sampleRate) || sampleRate <= 0.0)
        return -1;
    const TFilterCoeff& table = FilterCoeffTable[row];
    if (std::fabs(sampleRate - design) <= DesignRateTolerance * design) {
        out = table;
        return 0;
    }
    TFilterCoeff result = table;
    for (int s = 0; s < 4; ++s) {
        if (!table.enabled[s])
            continue;
        const TSectionCoeff& section = table.sections[s];
        TNormPoly den, num;
        toNormalised(section, den, num);
        // The corner keeps its frequency in Hz: theta0 * fs is the same
        // before and after, so tan(theta0/2) changes from u to uNew and the
        // normalised variable scales by u / uNew.
        const double u = cornerTan(den);
        const double corner = 2.0 * std::atan(u) * design / (2.0 * std::numbers::pi);
        if (!(corner > 0.0) || corner >= 0.5 * sampleRate)
            return -10;
        const double uNew = std::tan(std::numbers::pi * corner / sampleRate);
        const double r = u / uNew;
        result.sections[s] = fromNormalised(rescaled(den, r), rescaled(num, r), firstOrder(section));
    }
    out = result;
    return 0;
}

} // namespace kel
