/*
 * Computes daily vibration exposure figures for hand-arm and whole-body measurements from
 * per-channel values. collect gathers a_w and VDV by direction from the active, used channels.
 * SetNormLimits fills a TA8Data with action and limit values for a regulation index.
 * EvaluateExposure reads VdvMode and those limit arrays, then writes per-sensor evaluation values,
 * scaled daily values, permitted times and the floor-to-seat reduction. TruncToInt, FindChannel
 * and the time-text helpers support it.
 */
#include "tdeval/CalcA8.h"

#include "instrument/CodeTables.h"

#include <cmath>
#include <limits>

namespace kel {

namespace {

constexpr double kEightHours = 28800.0;   // s
constexpr int32_t kOneDay = 86400;        // s
// Replaces a zero squared value or VDV so the divisions below give a huge time, which is later
// capped at one day.
constexpr double kZeroSubstitute = 1e-10;

// Whole-body limit values x, y, z by regulation index.
constexpr double kWholeBodyLimits[5][3] = {
    {1.15, 1.15, 0.8}, {1.15, 1.15, 1.15}, {1.15, 1.15, 1.15}, {1.15, 1.15, 1.15}, {1.1, 1.1, 1.1}};

// Codes 50 and 51 always qualify; code 52 qualifies only when the flag is 0.
bool isHandArmStandard(uint8_t code, uint8_t a8Flag)
{
    return code == 50 || code == 51 || (code == 52 && a8Flag == 0);
}

bool isWholeBodyStandard(uint8_t code, uint8_t a8Flag)
{
    return code == 0 || code == 1 || code == 2 || (code == 6 && a8Flag == 0);
}

bool isHandArmKind(TMeasKind kind) { return kind == mkHandArm || kind == mkHandArmHiDyn; }
bool isWholeBodyKind(TMeasKind kind) { return kind == mkWholeBody || kind == mkWholeBodyLongTerm; }

// a_w and VDV by direction code 0..5 of the channels that take part;
// directions not seen stay 0.
struct TAxisValues {
    double a[6] = {};
    double v[6] = {};
    bool sensorPresent[2] = {};
};

TAxisValues collect(const TExposureSource& src)
{
    TAxisValues out;
    // Clamping the count to 0..6 keeps i within 0..5.
    const int count = src.ChannelCount < 0 ? 0 : (src.ChannelCount > 6 ? 6 : src.ChannelCount);
    for (int i = 0; i < count; ++i) {
        const TChanInfoStru& ch = (*src.Values)[static_cast<std::size_t>(i)];
        if (!ch.Active || !ch.Used)
            continue;
        const int d = (*src.Directions)[static_cast<std::size_t>(i)].Direction;
        if (d > 5)
            continue;
        // Values[2] is read as a_w and Values[4] as VDV; a later channel with the same direction
        // overwrites an earlier one.
        out.a[d] = ch.Values[2];
        out.v[d] = ch.Values[4];
        // Directions 3..5 mark slot 0 (sensor 1) and directions 0..2 mark slot 1 (sensor 2).
        out.sensorPresent[d >= 3 ? 0 : 1] = true;
    }
    return out;
}

// x, then y when greater, then z when greater still.
int dominantOf(double x, double y, double z)
{
    // Ties keep the earlier axis, so dominantOf(2, 2, 1) gives 0.
    int axis = 0;
    double best = x;
    if (y > best) {
        axis = 1;
        best = y;
    }
    if (z > best)
        axis = 2;
    return axis;
}

} // namespace

bool TCalcA8::SetNormLimits(uint8_t index, uint8_t standardCode, uint8_t a8Flag, TA8Data& data)
{
    // An index of 5 or more returns false and leaves data untouched.
    if (index >= 5)
        return false;
    data.NormName = std::string(A8NormNames[index]);
    if (isHandArmStandard(standardCode, a8Flag)) {
        data.ActionValues = {2.5, 2.5, 2.5};
        data.LimitValues = {5.0, 5.0, 5.0};
        data.VdvMode = false;
        return true;
    }
    if (isWholeBodyStandard(standardCode, a8Flag)) {
        data.ActionValues = {0.5, 0.5, 0.5};
        for (int k = 0; k < 3; ++k)
            data.LimitValues[static_cast<std::size_t>(k)] = kWholeBodyLimits[index][k];
        // Only indexes 2 and 3 get VDV values, and only 3 turns on VDV mode, so index 2 stores VDV
        // limits but still evaluates a_w.
        if (index == 2 || index == 3) {
            data.VdvActionValues = {9.1, 9.1, 9.1};
            data.VdvLimitValues = {21.0, 21.0, 21.0};
            data.VdvMode = index == 3;
        } else {
            data.VdvMode = false;
        }
        return true;
    }
    // For other codes NormName has already been set, but the limits keep their previous values.
    return false;
}

int TCalcA8::EvaluateExposure(const TExposureSource& src, const TA8Data& limitsIn, TA8Data& result)
{
    // result may be the limits' own record: work from a copy of the limits.
    const TA8Data limits = limitsIn;
    const bool vdv = limits.VdvMode;
    if (!isHandArmKind(src.MeasKind) && !isWholeBodyKind(src.MeasKind))
        return -1; // building and special measurements have no daily exposure
    if (vdv && !(src.Duration > 0.0))
        return -1; // a VDV scaled from no measured time would be infinite

    // av is a local copy, so the in-place axis scaling below never reaches the reduction step,
    // which reads src directly.
    TAxisValues av = collect(src);
    result.SensorPresent = {av.sensorPresent[0], av.sensorPresent[1]};

    // Sensor s uses directions base+0..2: sensor 1 (s = 0) 3, 4, 5; sensor 2 0, 1, 2.
    double value[2] = {};
    double action[2] = {};
    double limit[2] = {};
    for (int s = 0; s < 2; ++s) {
        const int base = s == 0 ? 3 : 0;
        double* a = &av.a[base];
        double* v = &av.v[base];
        const std::size_t si = static_cast<std::size_t>(s);
        if (isHandArmKind(src.MeasKind)) {
            // Hand-arm uses the three-axis vector sum, e.g. 3, 4, 0 gives 5, compared against the
            // third action and limit entries.
            value[s] = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
            result.VectorSums[si] = value[s];
            result.DominantAxis[si] = dominantOf(a[0], a[1], a[2]);
            action[s] = limits.ActionValues[2];
            limit[s] = limits.LimitValues[2];
        } else if (limits.NormIndex == 1) {
            // For norm index 1, x and y are weighted by 1.96 inside the root and compared against
            // the third limit entries.
            value[s] = std::sqrt(1.96 * a[0] * a[0] + 1.96 * a[1] * a[1] + a[2] * a[2]);
            result.DominantAxis[si] = dominantOf(a[0], a[1], a[2]);
            action[s] = limits.ActionValues[2];
            limit[s] = limits.LimitValues[2];
        } else {
            // Scales x and y by 1.4 in the local copy; the largest weighted axis then gives the
            // value and picks its own limits, e.g. (0.5, 0.3, 0.6) becomes (0.7, 0.42, 0.6), so
            // axis 0 with value 0.7.
            a[0] *= 1.4;
            a[1] *= 1.4;
            v[0] *= 1.4;
            v[1] *= 1.4;
            const double* w = vdv ? v : a;
            const int axis = dominantOf(w[0], w[1], w[2]);
            const std::size_t ax = static_cast<std::size_t>(axis);
            value[s] = w[axis];
            result.DominantAxis[si] = axis;
            action[s] = vdv ? limits.VdvActionValues[ax] : limits.ActionValues[ax];
            limit[s] = vdv ? limits.VdvLimitValues[ax] : limits.LimitValues[ax];
        }
    }

    for (int s = 0; s < 2; ++s) {
        const std::size_t si = static_cast<std::size_t>(s);
        if (!vdv) {
            result.EvalValues[si] = value[s];
            // Scales by the square root of the exposure ratio; a ratio of 0.25 halves the value.
            result.A8Values[si] = value[s] * std::sqrt(src.ExposureRatio);
            result.VdvExpValues[si] = 0.0;
            result.Vdv8hValues[si] = 0.0;
        } else {
            result.EvalValues[si] = 0.0;
            result.A8Values[si] = 0.0;
            // Fourth-root time scaling; Duration is positive here because of the earlier check.
            result.VdvExpValues[si] = value[s] * std::pow(src.ExposureTime / src.Duration, 0.25);
            result.Vdv8hValues[si] = value[s] * std::pow(kEightHours / src.Duration, 0.25);
        }
    }

    for (int s = 0; s < 2; ++s) {
        const std::size_t si = static_cast<std::size_t>(s);
        result.TimeToAction[si] = 0;
        result.TimeToLimit[si] = 0;
        // Absent sensors keep zero times and leave their Kept flags as they were.
        if (!result.SensorPresent[si])
            continue;
        if (!vdv) {
            long double q = static_cast<long double>(value[s]) * value[s];
            if (q == 0.0L)
                q = kZeroSubstitute;
            const long double act = action[s], lim = limit[s];
            // Time equals eight hours times (action/value)², rounded; value 5 with action 2.5
            // gives 6.25/25*28800 = 7200 s.
            result.TimeToAction[si] = TruncToInt(act * act / q * kEightHours + 0.5L);
            result.TimeToLimit[si] = TruncToInt(lim * lim / q * kEightHours + 0.5L);
            result.ActionKept[si] = result.A8Values[si] <= action[s];
            result.LimitKept[si] = result.A8Values[si] <= limit[s];
        } else {
            long double q = value[s];
            if (q == 0.0L)
                q = kZeroSubstitute;
            const long double ra = action[s] / q, rl = limit[s] / q;
            // Time equals Duration times (action/VDV)⁴; VDV 18.2 with action 9.1 over 3600 s gives
            // 0.0625*3600 = 225 s.
            result.TimeToAction[si] = TruncToInt(src.Duration * (ra * ra * ra * ra));
            result.TimeToLimit[si] = TruncToInt(src.Duration * (rl * rl * rl * rl));
        }
        // A near-zero value can drive TruncToInt to its maximum; both times are then capped at
        // 86400 s.
        if (result.TimeToAction[si] > kOneDay)
            result.TimeToAction[si] = kOneDay;
        if (result.TimeToLimit[si] > kOneDay)
            result.TimeToLimit[si] = kOneDay;
    }

    // Reduction from the floor sensor (2) to the seat sensor (1) per axis.
    result.PairValid = {false, false, false};
    result.Reduction = {0.0, 0.0, 0.0};
    for (int axis = 0; axis < 3; ++axis) {
        // Searches the Directions list and takes the first active channel for each direction,
        // 3+axis for sensor 1 and axis for sensor 2.
        const int i1 = FindChannel(static_cast<uint8_t>(axis + 3), *src.Directions);
        const int i2 = FindChannel(static_cast<uint8_t>(axis), *src.Directions);
        if (i1 < 0 || i2 < 0)
            continue;
        const TChanInfoStru& c1 = (*src.Values)[static_cast<std::size_t>(i1)];
        const TChanInfoStru& c2 = (*src.Values)[static_cast<std::size_t>(i2)];
        const double a2 = c2.Values[2];
        // Pairs without a positive floor value are skipped, which avoids dividing by zero.
        if (!(a2 > 0.0))
            continue;
        const std::size_t ax = static_cast<std::size_t>(axis);
        result.PairValid[ax] = (*src.Directions)[static_cast<std::size_t>(i1)].Used &&
                               (*src.Directions)[static_cast<std::size_t>(i2)].Used;
        // Percentage drop from floor to seat; floor 1.0 with seat 0.6 gives 40.
        result.Reduction[ax] = (a2 - c1.Values[2]) / a2 * 100.0;
    }
    return 0;
}

int TCalcA8::VectorSum(const TExposureSource& src, TA8Data& result)
{
    result.VectorSums = {0.0, 0.0};
    // The sums are cleared first, so a non-hand-arm kind returns -1 with zeros.
    if (!isHandArmKind(src.MeasKind))
        return -1;
    const TAxisValues av = collect(src);
    result.VectorSums[0] = std::sqrt(av.a[3] * av.a[3] + av.a[4] * av.a[4] + av.a[5] * av.a[5]);
    result.VectorSums[1] = std::sqrt(av.a[0] * av.a[0] + av.a[1] * av.a[1] + av.a[2] * av.a[2]);
    return 0;
}

int32_t TCalcA8::TruncToInt(long double x)
{
    // NaN gives 0, and values outside the int32 range saturate at its limits.
    if (std::isnan(x))
        return 0;
    if (x > 2147483647.0L)
        return std::numeric_limits<int32_t>::max();
    if (x < -2147483648.0L)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

int TCalcA8::FindChannel(uint8_t directionCode, const TChanInfoList& channels)
{
    // Scans exactly six entries, so the list must hold at least six.
    for (int i = 0; i < 6; ++i) {
        const TChanInfoStru& c = channels[static_cast<std::size_t>(i)];
        if (c.Active && c.Direction == directionCode)
            return i;
    }
    return -1;
}

void TCalcA8::SecsToHMS(int32_t seconds, int& h, int& m, int& s)
{
    // 3725 s gives 1 h, 2 min, 5 s.
    h = seconds / 3600;
    m = (seconds - 3600 * h) / 60;
    s = seconds - 3600 * h - 60 * m;
}

std::string TCalcA8::HoursMinutesText(int32_t seconds)
{
    int h = 0, m = 0, s = 0;
    SecsToHMS(seconds, h, m, s);
    std::string text;
    // Hours below ten get a leading space, and seconds are dropped: 3725 s gives " 1:02".
    if (h < 10)
        text += ' ';
    text += std::to_string(h);
    text += ':';
    if (m < 10)
        text += '0';
    text += std::to_string(m);
    return text;
}

} // namespace kel
