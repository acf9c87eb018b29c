#pragma once
// Helpers shared by the library's translation units.
#include "sigcore/sigcore.h"

namespace kel::sigcore {

// n and n-1 share no bit; n >= 1 is checked first by the caller.
inline bool isPowerOfTwo(int n)
{
    return (n & (n - 1)) == 0;
}

// Count rule of the transforms: below 1 first, then the power of two.
inline AnalysisErrorCode checkTransformLength(int n)
{
    if (n < 1)
        return kSigcoreSamplesGtZero;
    if (!isPowerOfTwo(n))
        return kSigcoreNotPowerOfTwo;
    return kSigcoreNoError;
}

} // namespace kel::sigcore
