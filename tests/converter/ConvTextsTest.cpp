/*
 * Checks two kinds of converter text. ErrorText maps negative codes to fixed messages; some other
 * codes get "Error n" and some get "(Error n)". MakeOutputName joins the destination, a time stamp
 * and an extension chosen by output kind.
 */
#include "kelconv/ConvTexts.h"

#include "support/Format.h"

#include <gtest/gtest.h>

namespace {

using namespace kel;

TEST(ConvTexts, ErrorTexts)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {-1, "(Error -1)"},
        {-2, "Error while reading file"},
        {-3, "Error while writing file"},
        {-4, "Error in file structure"},
        {-5, "File flawed"},
        {-6, "wrong file version, please update KelTransit"},
        {-7, "not enough memory available"},
        {-8, "User abort"},
        {-9, "File not present"},
        {-10, "Evaluation standard not available"},
        {-11, "not enough hard disk memory"},
        {-12, "Evaluation standard inapplicable for measurement type"},
        {-13, "Error while accessing MS-Word"},
        {-14, "No valid data available"},
        {-15, "Error -15"},
        {-16, "Can not create subdirectory"},
        {-17, "(Error -17)"},
        {-20, "(Error -20)"},
        {-21, "Error -21"},
        {0, "Error 0"},
        {5, "Error 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ErrorText(c.code), c.text);
    }
}

TEST(ConvTexts, OutputNames)
{
    TDateTime t = 0.0;
    // The name stamp is two-digit year, month and day, an underscore, then hour, minute and
    // second.
    ASSERT_TRUE(TryEncodeDateTime(2011, 3, 5, 14, 7, 9, 0, t));
    const struct {
        int kind;
        const char* dest;
        const char* name;
    } cases[] = {
        {0, "/out", "/out/110305_140709.txt"},
        {1, "/out/", "/out/110305_140709_.txt"},
        {2, "/out", "/out/110305_140709.dat"},
        {3, "/out", "/out/110305_140709.i16"},
        {4, "/out", "/out/110305_140709"},
        {7, "/out", "/out/110305_140709.txt"},
        {-1, "/out", "/out/110305_140709.txt"},
    };
    // A trailing slash on dest is not doubled. Kind 1 appends an underscore, and kind 4 has no
    // extension. Kinds 7 and -1 fall back to ".txt", like kind 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(MakeOutputName(c.kind, t, c.dest), c.name);
    }
    // The missing path is quoted exactly as passed, trailing slash included.
    EXPECT_EQ(DestinationMissingText("/x/"), "!!!!  Destination path not exist: \"/x/\"");
}

} // namespace
