/*
 * Checks the diagram's mask and cursor helpers on blocks built in memory, with no window involved.
 * Each test first lays the files on one block axis with CalcFileTimes. Before masks are added,
 * searched or edited, TakeOverMasks must copy the block's masks into a TDiaMaskSet, shifted by
 * each file's start. The trace interpolation and cursor-domain checks work on plain values.
 */
#include "tdview/DiaMasks.h"

#include "tddata/TimeBook.h"

#include "BlockFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

// Two raw files of 101 samples at 0.1 s: file 0 spans [0, 10], file 1 starts
// one interval later and spans [10.1, 20.1] (TimeBook.h's block axis).
std::unique_ptr<TMultiFileDataStru> twoFiles()
{
    auto b = test::makeBlock({{101, 0.1}, {101, 0.1}});
    // The cases below rely on these spans: 100 intervals of 0.1 s end file 0 at 10.0, and file 1
    // begins one interval later at 10.1.
    CalcFileTimes(*b);
    return b;
}

TEST(DiaMasks, AddMaskPlacesTheMaskInTheFileOfItsStartOrEnd)
{
    struct Case {
        const char* name;
        double start, end;
        bool ok;
        int32_t file;
        double wantStart, wantEnd;
    };
    // Worked: 8..15 is cut at file 0's end to 8..10. 10.05 lies in the gap between 10.0 and 10.1,
    // so the mask starts at 10.1 in file 1. 30..40 lies wholly past 20.1 and is refused.
    const Case cases[] = {
        {"inside file 0", 2.0, 3.0, true, 0, 2.0, 3.0},
        {"across the boundary: cut at the end of the start's file", 8.0, 15.0, true, 0, 8.0, 10.0},
        {"start in the gap: begins at the start of end's file", 10.05, 15.0, true, 1, 10.1, 15.0},
        {"start before the block", -5.0, 4.0, true, 0, 0.0, 4.0},
        {"end beyond the block", 18.0, 40.0, true, 1, 18.0, 20.1},
        {"wholly beyond the block", 30.0, 40.0, false, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh block and mask set per case, so masks added in earlier cases take no slots here.
        auto b = twoFiles();
        TDiaMaskSet m;
        TakeOverMasks(m, *b);
        int32_t file = -1, index = -1;
        double s = c.start, e = c.end;
        // AddMask writes the clipped start and end back through s and e, and reports the file and
        // the mask's index within that file.
        ASSERT_EQ(AddMask(m, *b, file, s, e, index), c.ok);
        // Modified follows the result: a refused mask leaves the set unmarked.
        EXPECT_EQ(m.Modified, c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(index, 0);
        EXPECT_NEAR(s, c.wantStart, 1e-9);
        EXPECT_NEAR(e, c.wantEnd, 1e-9);
        EXPECT_TRUE(m.Files[file].On);
        EXPECT_TRUE(m.Files[file].Changed);
        EXPECT_EQ(m.Files[file].Count, 1);
    }
}

TEST(DiaMasks, TwentyFirstMaskIsRefused)
{
    auto b = twoFiles();
    TDiaMaskSet m;
    TakeOverMasks(m, *b);
    int32_t file = 0, index = 0;
    // Masks at 0, 0.1, 0.2 s and so on, each 0.05 s long, all fall in file 0 and take its slots in
    // order, so index equals i.
    for (int i = 0; i < MaxMaskIntervals; ++i) {
        double s = 0.1 * i, e = 0.1 * i + 0.05;
        ASSERT_TRUE(AddMask(m, *b, file, s, e, index));
        EXPECT_EQ(index, i);
    }
    double s = 5.0, e = 6.0;
    // 5.0..6.0 also lies in file 0, whose slots are all taken.
    EXPECT_FALSE(AddMask(m, *b, file, s, e, index));
    EXPECT_EQ(m.Files[0].Count, MaxMaskIntervals);
    // The other file still takes masks.
    s = 12.0;
    e = 13.0;
    // 12..13 lies in file 1, whose slots are counted apart from file 0's.
    EXPECT_TRUE(AddMask(m, *b, file, s, e, index));
    EXPECT_EQ(file, 1);
}

TEST(DiaMasks, TakeOverShiftsMasksOntoTheBlockAxisAndFindEditDelete)
{
    auto b = twoFiles();
    b->Files[1].MaskOn = true;
    b->Files[1].MaskCount = 3;
    b->Files[1].MaskIntervals[0] = {1.0, 2.0};
    b->Files[1].MaskIntervals[1] = {3.0, 4.0};
    b->Files[1].MaskIntervals[2] = {5.0, 6.0};
    // MaskOn stays false here, so the stored interval is dropped on take-over.
    b->Files[0].MaskCount = 1; // masking off: not taken over
    b->Files[0].MaskIntervals[0] = {1.0, 2.0};
    TDiaMaskSet m;
    TakeOverMasks(m, *b);
    EXPECT_EQ(m.FileCount, 2);
    EXPECT_FALSE(m.Files[0].On);
    EXPECT_EQ(m.Files[0].Count, 0);
    ASSERT_EQ(m.Files[1].Count, 3);
    // Worked: 3.0 s plus file 1's start 10.1 gives 13.1.
    EXPECT_NEAR(m.Files[1].Range[1].Start, 13.1, 1e-9); // 3 s after the file's start 10.1 s
    EXPECT_FALSE(m.Modified);

    int32_t f = 0, i = 0;
    // 14.0 lies in mask 1 of file 1, [13.1, 14.1]. 12.5 falls between mask 0, [11.1, 12.1], and
    // mask 1, so both outputs become -1.
    EXPECT_TRUE(FindMaskAt(m, f, i, 14.0));
    EXPECT_EQ(f, 1);
    EXPECT_EQ(i, 1);
    EXPECT_FALSE(FindMaskAt(m, f, i, 12.5));
    EXPECT_EQ(f, -1);
    EXPECT_EQ(i, -1);

    // Dragging the second edit line left of the first swaps start and end.
    m.EditFile = 1;
    m.EditIndex = 2;
    m.Editing = true;
    // Stored the other way round: the start takes the smaller value 15.5 and the end 16.5.
    EXPECT_TRUE(MaskLineDragged(m, 16.5, 15.5));
    EXPECT_EQ(m.Files[1].Range[2].Start, 15.5);
    EXPECT_EQ(m.Files[1].Range[2].End, 16.5);
    EXPECT_TRUE(m.Modified);

    // Deleting the first of three leaves the others as masks 0 and 1.
    EXPECT_TRUE(DeleteMask(m, 1, 0));
    EXPECT_FALSE(m.Editing);
    EXPECT_EQ(m.EditIndex, -1);
    ASSERT_EQ(m.Files[1].Count, 2);
    EXPECT_NEAR(m.Files[1].Range[0].Start, 13.1, 1e-9);
    EXPECT_EQ(m.Files[1].Range[1].Start, 15.5);
    // Index 5 is past the two masks left.
    EXPECT_FALSE(DeleteMask(m, 1, 5));
    EXPECT_FALSE(MaskLineDragged(m, 1.0, 2.0)); // nothing in edit any more
}

TEST(DiaMasks, FileBoundaryMarksSkipInvalidFilesAndEndLinesFollowTheSummedCount)
{
    // The third file is the one the test treats as invalid, so file 2 starts one interval after
    // file 0, at 10.1.
    auto b = test::makeBlock({{101, 0.1}, {50, 0.1, false, false}, {101, 0.1}, {101, 0.1}});
    CalcFileTimes(*b);
    b->FilesSummed = 2; // only the first two valid files are summed
    const auto marks = FileBoundaryMarks(*b);
    // Valid files: 0 [0,10], 2 [10.1,20.1], 3 [20.2,30.2].
    const TBoundaryMark want[] = {
        {TBoundaryMark::FileStartLine, 10.1, 10.1},
        {TBoundaryMark::GapBand, 10.0, 10.1},
        {TBoundaryMark::FileStartLine, 20.2, 20.2},
        {TBoundaryMark::GapBand, 20.1, 20.2},
    };
    ASSERT_EQ(marks.size(), std::size(want));
    for (std::size_t k = 0; k < marks.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(marks[k].Kind, want[k].Kind);
        EXPECT_NEAR(marks[k].X0, want[k].X0, 1e-9);
        EXPECT_NEAR(marks[k].X1, want[k].X1, 1e-9);
    }
    // One more summed file adds a fifth mark: an end line at 20.1, file 2's end.
    b->FilesSummed = 3;
    const auto all = FileBoundaryMarks(*b);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[2].Kind, TBoundaryMark::FileEndLine);
    EXPECT_NEAR(all[2].X0, 20.1, 1e-9);
}

TEST(DiaMasks, InterpolateTraceTable)
{
    TTraceData t;
    // X repeats 2.0 at indexes 2 and 3. For x = 3.0 the neighbours are (2, 30) and (4, 10): 30 +
    // 0.5 · (10 − 30) = 20.
    t.X = {0.0, 1.0, 2.0, 2.0, 4.0, 0.0};
    t.Y = {0.0, 10.0, 20.0, 30.0, 10.0, 99.0};
    t.Count = 5; // the last array element is not in use
    struct Case {
        double x;
        bool ok;
        double y; // by hand from the straight line through the neighbours
    };
    const Case cases[] = {
        {0.0, true, 0.0},   {0.25, true, 2.5}, {1.0, true, 10.0}, {3.0, true, 20.0},
        {4.0, true, 10.0},  {-0.1, false, 0},  {4.1, false, 0},   {std::nan(""), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        double y = -1.0;
        ASSERT_EQ(InterpolateTrace(t, y, c.x), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(y, c.y);
        }
    }
    TTraceData empty;
    double y = 0;
    EXPECT_FALSE(InterpolateTrace(empty, y, 0.0));
    // A count beyond the arrays must not read past them: only the six held
    // points count.
    t.X[5] = 5.0;
    t.Count = 50;
    ASSERT_TRUE(InterpolateTrace(t, y, 4.5));
    // Worked: 4.5 lies between (4, 10) and (5, 99), giving 10 + 0.5 · 89 = 54.5. 5.5 lies past the
    // sixth and last held point.
    EXPECT_DOUBLE_EQ(y, 54.5); // halfway from 10 to 99
    EXPECT_FALSE(InterpolateTrace(t, y, 5.5));
}

TEST(DiaMasks, NewMaskSpanEdgeLinesAndCursorDomains)
{
    // A new mask at 10 in a range of 100 ends 5 later, at 1/20 of the range. One at 98 would pass
    // 100, so it is shifted back to 95..100.
    EXPECT_EQ(NewMaskSpan(10.0, 0.0, 100.0).End, 15.0);
    EXPECT_EQ(NewMaskSpan(98.0, 0.0, 100.0).Start, 95.0);
    EXPECT_EQ(NewMaskSpan(98.0, 0.0, 100.0).End, 100.0);
    // In a range of 100, a width of 0.49 is 0.49 % of it.
    EXPECT_TRUE(MaskNeedsEdgeLines({1.0, 1.49}, 0.0, 100.0));  // 0.49 % of the range
    EXPECT_FALSE(MaskNeedsEdgeLines({1.0, 1.51}, 0.0, 100.0)); // 0.51 %

    TCursorMemory mem;
    std::array<TCursorPos, 2> cur{{{1.0, 2.0}, {3.0, 4.0}}};
    // Positions left in one domain are kept in mem: 50.0, set while in domain 2, comes back on
    // returning to domain 2.
    EXPECT_FALSE(SwitchCursorDomain(mem, cur, 0, 1));
    EXPECT_TRUE(SwitchCursorDomain(mem, cur, 1, 2));
    EXPECT_EQ(cur[0].X, 0.0);
    cur[1] = {50.0, 0.5};
    EXPECT_TRUE(SwitchCursorDomain(mem, cur, 3, 0));
    EXPECT_EQ(cur[1].X, 3.0);
    EXPECT_TRUE(SwitchCursorDomain(mem, cur, 0, 2));
    EXPECT_EQ(cur[1].X, 50.0);
}

} // namespace
} // namespace kel
