// Conversion of a power or amplitude spectrum into display units, with the
// unit text that goes with it. The steps run in a fixed order; a caller
// relies on each (e.g. "peak" doubling happens in the power domain).
#include "Common.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

using namespace kel::sigcore;

namespace {

// Type 0 takes the input as power already, type 2 takes it as an amplitude for a plain decibel
// view, and every other value is squared from amplitude into power first.
constexpr int kTypePower = 0;
constexpr int kTypeDecibelOnly = 2;
constexpr int kScalingLinear = 0;
constexpr int kScalingDb = 1;
constexpr int kScalingDbm = 2;
// The display value is a bit set: 1 peak, 2 squared, 4 per hertz. The combined value 0..7 indexes
// kDisplaySuffix, so 5 (peak and per hertz) gives "pk/rtHz".
constexpr int kDisplayPeak = 1;
constexpr int kDisplaySquared = 2;
constexpr int kDisplayPerHertz = 4;

// 10 log10 of the value times this is dBm (the value divided by 0.6084).
constexpr double kDbmFactor = 1.6436554898093358;

const char* const kDisplaySuffix[8] = {"rms",      "pk",      "rms^2",    "pk^2",
                                       "rms/rtHz", "pk/rtHz", "rms^2/Hz", "pk^2/Hz"};

// strcpy writes with no length check, so the caller's buffer must hold the text. A null unit skips
// the write.
void setUnit(char* unit, const char* text)
{
    if (unit)
        std::strcpy(unit, text);
}

} // namespace

extern "C" AnalysisErrorCode SpectrumUnitConversion_(const double* s, int n, int type,
                                                      int scaling, int display, double df,
                                                      WindowFactors factors, double* out,
                                                      char* unit)
{
    if (n < 1)
        return kSigcoreSamplesGtZero;
    for (int i = 0; i < n; ++i)
        out[i] = s[i];
    // Dividing by the window's noise bandwidth in hertz gives a density. For example, 1.5 with df
    // = 10 gives a factor of 1/15.
    const double perHertz = 1.0 / (factors.NoiseBandwidth * df);

    // The decibel-only path returns before any squaring, density or peak step. It takes 20 log10
    // of the magnitude, or leaves the copy as it is with an empty unit.
    if (type == kTypeDecibelOnly) {
        if (scaling == kScalingLinear) {
            setUnit(unit, "");
        } else {
            for (int i = 0; i < n; ++i)
                out[i] = 20.0 * std::log10(std::fabs(out[i]));
            setUnit(unit, "dB");
        }
        return kSigcoreNoError;
    }

    if (type != kTypePower) {
        for (int i = 0; i < n; ++i)
            out[i] = out[i] * out[i];
    }
    if (display & kDisplayPerHertz) {
        for (int i = 0; i < n; ++i)
            out[i] = perHertz * out[i];
    }
    // Doubling in the power domain raises the amplitude by sqrt 2. Bin 0 (DC) is left as it is,
    // and dBm skips this step.
    if ((display & kDisplayPeak) && scaling != kScalingDbm && n > 1) {
        for (int i = 1; i < n; ++i)
            out[i] = 2.0 * out[i];
    }
    if (scaling == kScalingLinear) {
        if (!(display & kDisplaySquared)) {
            for (int i = 0; i < n; ++i)
                out[i] = std::sqrt(std::fabs(out[i]));
        }
    } else if (scaling == kScalingDb) {
        for (int i = 0; i < n; ++i)
            out[i] = 10.0 * std::log10(std::fabs(out[i]));
    } else if (scaling == kScalingDbm) {
        // dBm returns with the unit "dBm" alone. Neither the caller's text nor a display suffix is
        // added.
        for (int i = 0; i < n; ++i)
            out[i] = 10.0 * std::log10(std::fabs(out[i]) * kDbmFactor);
        setUnit(unit, "dBm");
        return kSigcoreNoError;
    }

    // The unit becomes the "dB" prefix, then the caller's text, then the suffix. For example, "V"
    // with dB and display 1 gives "dBVpk". With dB, a squared display (2 or 3) takes the unsquared
    // suffix, because 10 log10 of power already equals the amplitude decibels. A display outside
    // 0..7 adds no suffix.
    if (!unit)
        return kSigcoreNoError;
    try {
        const std::string callerText(unit);
        std::string text = scaling == kScalingDb ? "dB" : "";
        text += callerText;
        if (display >= 0 && display <= 7) {
            if (scaling == kScalingDb && (display == 2 || display == 3))
                text += kDisplaySuffix[display - 2];
            else
                text += kDisplaySuffix[display];
        }
        // The longer text is written back into the caller's buffer, which needs room for the
        // prefix and the suffix.
        std::memcpy(unit, text.c_str(), text.size() + 1);
    } catch (const std::bad_alloc&) {
        return kSigcoreOutOfMemory;
    }
    return kSigcoreNoError;
}
