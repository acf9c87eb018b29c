/*
 * Tests three print layout helpers, each through a table of cases with SCOPED_TRACE naming the row
 * that fails. The first proposes a PDF path from the last used PDF, an output folder and the
 * measurement file. The second turns a page size and percentage margins into the chart rectangle.
 * The third reads and writes the four margins through the program's ini file, where a stored value
 * above 90 becomes 5.
 */
#include "tdview/PrintLayout.h"
#include "tddata/TdIniFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kel::TPrintMargins;

TEST(PrintLayout, PdfFileProposal)
{
    struct Case {
        const char* last;
        const char* folder;
        const char* measurement;
        const char* proposed;
    };
    // A non-empty last name is returned unchanged. Otherwise the measurement's stem plus ".pdf"
    // goes into the folder, with a slash added when the folder lacks one. An empty folder uses the
    // measurement's own directory, and an empty measurement leaves just the folder.
    const Case cases[] = {
        {"", "/out/charts/", "/data/proj/kurz.vmd", "/out/charts/kurz.pdf"},
        {"", "/out/charts", "/data/proj/Block 7.mfl", "/out/charts/Block 7.pdf"},
        {"", "", "/data/proj/kurz.vmd", "/data/proj/kurz.pdf"},
        {"", "/out/", "", "/out/"},
        {"/else/where.pdf", "/out/", "/data/kurz.vmd", "/else/where.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        EXPECT_EQ(kel::PdfFileProposal(c.last, c.folder, c.measurement), c.proposed);
    }
}

TEST(PrintLayout, ChartRectFromPageAndMargins)
{
    // Expected rectangles worked out by hand: margin% x page extent from
    // each side (A4 in points is 595 x 842; landscape swaps them).
    struct Case {
        const char* name;
        double w, h;
        TPrintMargins m;
        double left, top, right, bottom;
        bool empty;
    };
    // Worked row, A4 landscape with defaults: left 5% of 842 = 42.1, top 20% of 595 = 119, right
    // 842 - 42.1 = 799.9, bottom 595 - 29.75 = 565.25. When opposite margins reach 100%, the far
    // edge collapses onto the near one: {90,0,90,0} gives left and right both 900, not right 100,
    // so IsEmpty holds and the rectangle is never inverted.
    const Case cases[] = {
        {"defaults on A4 landscape", 842, 595, {5, 20, 5, 5}, 42.1, 119, 799.9, 565.25, false},
        {"defaults on A4 portrait", 595, 842, {5, 20, 5, 5}, 29.75, 168.4, 565.25, 799.9, false},
        {"no margins: whole page", 1000, 500, {0, 0, 0, 0}, 0, 0, 1000, 500, false},
        {"uneven margins", 1000, 500, {10, 30, 20, 40}, 100, 150, 800, 300, false},
        {"negative margin counts as 0", 1000, 500, {-10, 0, 0, 0}, 0, 0, 1000, 500, false},
        {"left+right = 100: empty, not mirrored", 1000, 500, {60, 0, 40, 0}, 600, 0, 600, 500, true},
        {"left+right > 100: empty, not mirrored", 1000, 500, {90, 0, 90, 0}, 900, 0, 900, 500, true},
        {"top+bottom > 100", 1000, 500, {0, 80, 0, 50}, 0, 400, 1000, 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kel::TPrintRect r = kel::PrintChartRect(c.w, c.h, c.m);
        EXPECT_NEAR(r.Left, c.left, 1e-9);
        EXPECT_NEAR(r.Top, c.top, 1e-9);
        EXPECT_NEAR(r.Right, c.right, 1e-9);
        EXPECT_NEAR(r.Bottom, c.bottom, 1e-9);
        EXPECT_EQ(r.IsEmpty(), c.empty);
    }
}

class PrintMarginSettings : public testing::Test {
protected:
    // Each call opens a fresh ini object on the same file, so a read after store or
    // WritePrintMargins sees what is on disk rather than cached values.
    kel::TTdIniFile ini() const { return kel::TTdIniFile(folder_.path() / "KelTremoda.ini", folder_.path().string()); }
    void store(const std::string& text) const { kel::test::writeWholeFile(folder_.path() / "KelTremoda.ini", text); }
    kel::test::TempFolder folder_;
};

TEST_F(PrintMarginSettings, StoredValuesAboveNinetyFallBackToFive)
{
    struct Case {
        const char* name;
        const char* file;
        TPrintMargins expected;
    };
    // Margins list Left, Top, Right, Bottom, so Left=1, Right=2, Top=3, Bottom=4 reads as
    // {1,3,2,4}. The "no file" row stores an empty text, which yields the defaults {5,20,5,5}. The
    // limit is strict: 90 is kept, and 91, 100 or 999 turn into 5.
    const Case cases[] = {
        {"no file: defaults", "", {5, 20, 5, 5}},
        {"stored values", "[Global]\nPrintMarginLeft=1\nPrintMarginRight=2\nPrintMarginTop=3\nPrintMarginBottom=4\n",
         {1, 3, 2, 4}},
        {"top 95 is 5, 90 stays", "[Global]\nPrintMarginTop=95\nPrintMarginLeft=90\n", {90, 5, 5, 5}},
        {"every edge above 90", "[Global]\nPrintMarginLeft=91\nPrintMarginRight=100\nPrintMarginTop=999\nPrintMarginBottom=91\n",
         {5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is overwritten for every row, so keys from an earlier case cannot leak into the
        // next one.
        store(c.file);
        EXPECT_EQ(kel::ReadPrintMargins(ini()), c.expected);
    }
}

TEST_F(PrintMarginSettings, WrittenMarginsReadBack)
{
    // A stored 95 is used as 5 and that 5 is what goes back to the file.
    store("[Global]\nPrintMarginTop=95\n");
    TPrintMargins m = kel::ReadPrintMargins(ini());
    ASSERT_EQ(m.Top, 5);
    m.Left = 12;
    // WritePrintMargins reports success as 0. Both the replaced top (5) and the new left (12) must
    // reach the file.
    ASSERT_EQ(kel::WritePrintMargins(ini(), m), 0);
    EXPECT_EQ(ini().GetPrintMarginTop(), 5);
    EXPECT_EQ(kel::ReadPrintMargins(ini()), (TPrintMargins{12, 5, 5, 5}));
}

}  // namespace
