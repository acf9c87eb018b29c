// A failed allocation anywhere in filling and writing a document ends in a
// result code: never in an exception out of the docx layer, and never in a
// report written as if it were complete. This program's operator new can be
// told to fail once, at the n-th allocation from now.

#include "DocxFixtures.h"

#include "support/ErrorCode.h"
#include "tddocx/DocxDocument.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

long allocationsUntilFailure = -1; // -1: never fail
bool failed = false;

void* allocate(std::size_t size)
{
    if (allocationsUntilFailure >= 0 && allocationsUntilFailure-- == 0) {
        failed = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
// Asked without exceptions (as a stable sort asks for its buffer), the
// caller has a way without the memory: no failure is injected there.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace kel {
namespace {

struct Fill {
    int open = errOk, write = errOk;
    std::string bytes;
};

// Opens, fills and writes the editor's document, with the n-th allocation
// failing (n < 0: none).
Fill fillDocument(const std::string& templateBytes, const std::string& png, long n)
{
    // Everything the calls take is made before the failure is armed.
    Fill f;
    std::string copy = templateBytes, message;
    const std::vector<TTextReplacement> replacements = {{"#DataVal_1#", "Halle 3"}, {"#aw_X1#", "0,5"}};
    const std::string name = "ResultAction_1", value = "True";
    TDocxDocument doc;
    failed = false;
    allocationsUntilFailure = n;
    f.open = doc.OpenBytes(std::move(copy), message);
    if (f.open == errOk) {
        doc.ReplaceAll(replacements);
        doc.SetVariable(name, value);
        doc.UpdateVariableFields();
        doc.ReplacePicture(0, png);
        f.write = doc.ToBytes(f.bytes, message);
    }
    allocationsUntilFailure = -1;
    return f;
}

TEST(DocxMemoryTest, EveryFailedAllocationEndsInACodeAndNoReport)
{
    const std::string templateBytes = test::editorSavedDocxBytes();
    const std::string png = MakePlainPng(40, 30, 300);
    const Fill sound = fillDocument(templateBytes, png, -1);
    ASSERT_EQ(sound.open, errOk);
    ASSERT_EQ(sound.write, errOk);

    long n = 0;
    for (;; ++n) {
        const Fill f = fillDocument(templateBytes, png, n);
        if (!failed) {
            // With no failure left, the fill is the sound one (the entries'
            // times may differ by a second).
            TDocxDocument a, b;
            std::string message;
            ASSERT_EQ(a.OpenBytes(f.bytes, message), errOk);
            ASSERT_EQ(b.OpenBytes(sound.bytes, message), errOk);
            EXPECT_EQ(a.Text(), b.Text());
            EXPECT_EQ(a.Variables(), b.Variables());
            EXPECT_EQ(f.bytes.size(), sound.bytes.size());
            break;
        }
        SCOPED_TRACE("allocation " + std::to_string(n));
        if (f.open != errOk) {
            ASSERT_EQ(f.open, errNoMemory);
        } else {
            ASSERT_EQ(f.write, errNoMemory) << "a fill that lost an allocation is never written";
            EXPECT_TRUE(f.bytes.empty());
        }
    }
    EXPECT_GT(n, 100) << "the fill allocates; a test that injected nothing proves nothing";
}

} // namespace
} // namespace kel
