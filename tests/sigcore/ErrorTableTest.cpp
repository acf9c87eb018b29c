/*
 * Checks that error codes map to their texts, and that codes outside the table get "Unknown error
 * number". It also calls sigcoreFromC to check that the header can be used from C.
 */
#include "sigcore/sigcore.h"

#include <gtest/gtest.h>

#include <string>

// Declared with C linkage, so the call resolves to a C-compiled function.
extern "C" int sigcoreFromC(void);

namespace {

TEST(SigcoreHeader, UsableFromC)
{
    EXPECT_EQ(sigcoreFromC(), 0);
}

struct TextCase {
    int code;
    const char* text;
};

// Rows picked across the table (first, last, the codes the library itself
// returns) plus codes that are not in it.
const TextCase kTexts[] = {
    {0, "No error"},
    {-20001, "Insufficient memory"},
    {-20003, "Number of samples must be greater than zero"},
    {-20004, "Number of samples must be greater than or equal to zero"},
    {-20009, "Array size is not a power of 2"},
    {-20012, "Number of cycles must be greater than zero and less than or equal to the number of samples"},
    {-20056, "Contigency table has a negative number"},
    {-20066, "The information in IIR filter structure is not correct"},
    {-20101, "Base must be less than top"},
    {-1, "Unknown error number"},
    {1, "Unknown error number"},
    {-20000, "Unknown error number"},
    {-20067, "Unknown error number"},
};

TEST(SigcoreErrorText, LooksUpTheTable)
{
    for (const auto& c : kTexts) {
        SCOPED_TRACE(c.code);
        // STREQ compares the string contents, not the pointers.
        EXPECT_STREQ(GetAnalysisErrorString_(c.code), c.text);
    }
}

// Uses the library's named constants. It only checks that none of them falls back to the unknown
// text, not what the exact text is.
TEST(SigcoreErrorText, EveryCodeTheLibraryReturnsHasItsOwnText)
{
    const int codes[] = {kSigcoreOutOfMemory, kSigcoreSamplesGtZero, kSigcoreSamplesGeZero,
                         kSigcoreArraySize, kSigcoreNotPowerOfTwo, kSigcoreDegreesOfFreedom,
                         kSigcoreInvalidSelection, kSigcoreFilterDesign, kSigcoreNyquist,
                         kSigcoreBadBandEdges, kSigcoreAttenuationNotPositive,
                         kSigcoreBadIIRRecord, kSigcoreBaseNotBelowTop};
    for (int code : codes) {
        SCOPED_TRACE(code);
        EXPECT_STRNE(GetAnalysisErrorString_(code), "Unknown error number");
    }
}

} // namespace
