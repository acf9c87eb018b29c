/*
 * Tests the cursor graph helpers: the cursor readout texts for values, clock times and durations,
 * the caption rows the value grid shows for each kind of data, and the clipping and locating of a
 * cursor pair in a block of measurement files. A located range is then used to cut a working copy
 * of the block and to give each file's sample span. The range label and the exported value sheet
 * are checked last. The range tests share twoFileBlock, whose file start and end seconds come from
 * CalcFileTimes.
 */
#include "tdview/CursGraph.h"

#include "support/Format.h"
#include "tddata/TimeBook.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(CursGraphReadout, ClockAndDurationTexts)
{
    // t starts at 0.0 so it holds a defined value even if encoding fails; ASSERT_TRUE then ends
    // the test before t is read.
    TDateTime t = 0.0;
    ASSERT_TRUE(TryEncodeDateTime(2024, 3, 1, 9, 5, 3, 7, t));
    // Milliseconds are zero-padded to three digits, so 7 ms shows as ".007".
    EXPECT_EQ(CursorClockText(t), "09:05:03.007");
    ASSERT_TRUE(TryEncodeDateTime(2024, 3, 1, 23, 59, 59, 999, t));
    EXPECT_EQ(CursorClockText(t), "23:59:59.999");

    struct Case {
        double Seconds;
        const char* Text;
    };
    // Hours are not capped at 24, so a 26 h span shows as "26:00:00.000". A negative span is shown
    // by its size: -5.5 gives "00:00:05.500".
    const Case cases[] = {
        {26 * 3600.0, "26:00:00.000"},
        {0.0, "00:00:00.000"},
        {59.9996, "00:01:00.000"},      // rounds up into the minute, never "60" seconds
        {3723.045, "01:02:03.045"},
        {70000 * 3600.0, "70000:00:00.000"}, // beyond a 16-bit hour count: no wrap
        {-5.5, "00:00:05.500"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the seconds of the failing case to the failure message.
        SCOPED_TRACE(c.Seconds);
        EXPECT_EQ(CursorDurationText(c.Seconds), c.Text);
    }
}

TEST(CursGraphReadout, GeneralFormDigitsAndTimeOfDay)
{
    TCursorDataList list;
    // Only cursor 1 (index 0) is set, so there is no delta yet: it stays invalid with empty text.
    // Values keep six significant digits, with ',' as the decimal sign: 1.23456789 gives
    // "1,23457".
    SetCursorGraphReadout(list, 0, 1.23456789, 0.123456789, ',', false, 0.0);
    EXPECT_EQ(list.X[0].Text, "1,23457");
    EXPECT_EQ(list.Y[0].Text, "0,12346");
    EXPECT_FALSE(list.DeltaX.Valid);
    EXPECT_EQ(list.DeltaX.Text, "");

    // With both cursors set the delta becomes valid. X: 11.0 - 1.23456789 = 9.76543211, shown as
    // "9,76543". Y: 1.0 - 0.123456789 = 0.876543211, shown as "0,87654".
    SetCursorGraphReadout(list, 1, 11.0, 1.0, ',', false, 0.0);
    EXPECT_TRUE(list.DeltaX.Valid);
    EXPECT_NEAR(list.DeltaX.Value, 9.76543211, 1e-9);
    EXPECT_EQ(list.DeltaX.Text, "9,76543");
    EXPECT_EQ(list.DeltaY.Text, "0,87654");

    TCursorDataList clock;
    TDateTime t0 = 0.0, t1 = 0.0;
    ASSERT_TRUE(TryEncodeDateTime(2024, 3, 1, 9, 5, 3, 7, t0));
    ASSERT_TRUE(TryEncodeDateTime(2024, 3, 2, 11, 5, 3, 7, t1));
    // In time-of-day mode the X text is the clock time passed last, while the delta comes from the
    // X seconds: (100 + 93600) - 100 = 93600 s, shown as "26:00:00.000". Cursor 2 is set before
    // cursor 1, so the delta must not depend on the order of the calls.
    SetCursorGraphReadout(clock, 1, 100.0 + 26 * 3600.0, 0.0, '.', true, t1);
    SetCursorGraphReadout(clock, 0, 100.0, 0.0, '.', true, t0);
    EXPECT_EQ(clock.X[0].Text, "09:05:03.007");
    EXPECT_EQ(clock.X[1].Text, "11:05:03.007");
    EXPECT_EQ(clock.DeltaX.Text, "26:00:00.000");
    EXPECT_DOUBLE_EQ(clock.DeltaX.Value, 26 * 3600.0);
}

TEST(CursGraphGrid, RowsPerKindOfData)
{
    struct Case {
        const char* Name;
        TCursGridMode Mode;
        std::vector<std::string> Rows;
    };
    // The ratio rows carry the result table's captions of the same values.
    const std::vector<std::string> acceleration = {
        "", "a_w", "MTVV", "t_MTVV", "| a(t)_max |", "t_a(t)_max", "VDV", "VDV/(a_w*T^1/4)", "MTVV/a_w", "Crest"};
    const std::vector<std::string> velocity = {
        "", "v_w", "MTVV", "t_MTVV", "| v(t)_max |", "t_v(t)_max", "VDV", "VDV/(v_w*T^1/4)", "MTVV/v_w", "Crest"};
    const std::vector<std::string> velocityLevel = {
        "", "v_w", "MTVV", "t_MTVV", "", "", "VDV", "VDV/(v_w*T^1/4)", "MTVV/v_w", "Crest"};
    // For level data, rows 4 and 5 (the maximum and its time) are blank. For building velocity the
    // three ratio rows are blank and MTVV is replaced by PPV. The E_v case yields only eight rows.
    const Case cases[] = {
        {"acceleration", CursGridModeOf(1, 0, 1, false), acceleration},
        {"DIN 4150-2", CursGridModeOf(100, 1, 2, false), velocity},
        {"DIN 4150-3", CursGridModeOf(101, 1, 2, false), velocity},
        {"ISO 4866", CursGridModeOf(102, 1, 2, false), velocity},
        {"BS 7385-1", CursGridModeOf(103, 1, 2, false), velocity},
        {"velocity level data", CursGridModeOf(101, 1, 2, true), velocityLevel},
        {"building velocity",
         CursGridModeOf(1, 5, 2, false),
         {"", "v_w", "PPV", "t_PPV", "| v(t)_max |", "t_v(t)_max", "", "", "", ""}},
        // ISO 6954 (v) takes acceleration channels (quantity 1) and
        // integrates nothing; only a meter's level data under it are
        // velocities.
        {"ISO 6954 (v) from raw signals", CursGridModeOf(7, 1, 1, false), acceleration},
        {"ISO 6954 (v) level data", CursGridModeOf(7, 1, 1, true), velocityLevel},
        {"E_v standard, velocity quantity ignored",
         CursGridModeOf(CursEvStandardCode, 0, 2, false),
         {"", "a_w", "a_ws", "t_a_ws", "| a(t)_max |", "t_a(t)_max", "E_v", "t_e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The whole vector is compared, so both the number of rows and their order must match.
        EXPECT_EQ(CursGridRowCaptions(c.Mode), c.Rows);
    }
}

TEST(CursGraphRange, ClippedAndSwapped)
{
    struct Case {
        double X0, X1;
        bool Found;
        double T0, T1;
    };
    // Every case is clipped against a total duration of 20.0. The ends are swapped so that T0 <=
    // T1 and clamped to [0, 20]. There is no range when both cursors lie on the same side outside
    // the data.
    const Case cases[] = {
        {8.0, 2.0, true, 2.0, 8.0},     // cursor 2 left of cursor 1
        {-3.0, 5.0, true, 0.0, 5.0},
        {5.0, 25.0, true, 5.0, 20.0},   // cut at the total duration
        {-25.0, 40.0, true, 0.0, 20.0},
        {-2.0, -1.0, false, 0, 0},      // both left of 0
        {21.0, 30.0, false, 0, 0},      // both beyond the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X0 << " " << c.X1);
        const auto r = ClipCursorRange(c.X0, c.X1, 20.0);
        ASSERT_EQ(r.has_value(), c.Found);
        if (r) {
            EXPECT_DOUBLE_EQ(r->T0, c.T0);
            EXPECT_DOUBLE_EQ(r->T1, c.T1);
        }
    }
}

// Two files of 10 s at 100 Hz with a gap of 5 s between them.
TMultiFileDataStru twoFileBlock(bool level)
{
    // Both kinds of file last 10 s: raw files have 1000 samples at 0.01 s, and level files have 10
    // intervals of 1 s.
    TMultiFileDataStru b;
    b.FileCount = 2;
    for (int k = 0; k < 2; ++k) {
        TMeasFileInfo& f = b.Files[static_cast<std::size_t>(k)];
        f.Valid = true;
        f.IsLongTimeFile = level;
        f.SampleInterval = level ? 1.0 : 0.01;
        f.SampleCount = level ? 10 : 1000;
        f.ChannelCount = 1;
    }
    CalcFileTimes(b);
    // The total duration is the second file's end, so it includes the gap.
    b.TotalDuration = b.Files[1].EndSec;
    // A nonzero exposure time lets the tests see RestrictBlockToRange reset it to zero.
    b.ExposureTime = 3600.0;
    return b;
}

TEST(CursGraphRange, WorkingCopySpanningTwoFiles)
{
    TMultiFileDataStru w = twoFileBlock(false);
    const double start1 = w.Files[1].StartSec;
    // The range starts 5 s into file 0 and ends 3 s into file 1. The start index is 5.0 / 0.01 =
    // 500. The end is about 300 samples into file 1, checked with a tolerance of 1 for rounding.
    const TCursRange r{5.0, start1 + 3.0};
    const auto p = LocateCursorRange(w, false, r);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->StartFile, 0);
    EXPECT_EQ(p->EndFile, 1);
    EXPECT_EQ(p->StartIndex, 500);
    EXPECT_NEAR(p->EndIndex, 300, 1);

    // Each file's duration and exposure time are cut to the part inside the range. The block's
    // exposure time becomes 0, and its total becomes the range length, gap included.
    RestrictBlockToRange(w, r, *p);
    EXPECT_NEAR(w.Files[0].Duration, w.Files[0].EndSec - 5.0, 1e-12);
    EXPECT_NEAR(w.Files[1].Duration, 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(w.Files[0].ExposureTime, w.Files[0].Duration);
    EXPECT_DOUBLE_EQ(w.Files[1].ExposureTime, w.Files[1].Duration);
    EXPECT_DOUBLE_EQ(w.ExposureTime, 0.0);
    EXPECT_DOUBLE_EQ(w.TotalDuration, r.T1 - r.T0);

    int32_t first = 0, last = 0;
    // The first file runs from StartIndex to its last used sample, and the last file from 0 to
    // EndIndex.
    CursorFileSampleRange(w, *p, 0, first, last);
    EXPECT_EQ(first, 500);
    EXPECT_EQ(last, w.Files[0].UsedSamples - 1);
    CursorFileSampleRange(w, *p, 1, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, p->EndIndex);
}

TEST(CursGraphRange, FilesOutsideTheRangeAreLeftOut)
{
    TMultiFileDataStru w = twoFileBlock(false);
    // The range lies wholly in file 1, so file 0 is marked invalid rather than kept with zero
    // length.
    const TCursRange r{w.Files[1].StartSec + 1.0, w.Files[1].StartSec + 2.0};
    const auto p = LocateCursorRange(w, false, r);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->StartFile, 1);
    RestrictBlockToRange(w, r, *p);
    EXPECT_FALSE(w.Files[0].Valid);
    EXPECT_TRUE(w.Files[1].Valid);
    EXPECT_NEAR(w.Files[1].Duration, 1.0, 1e-12);
}

TEST(CursGraphRange, LevelDataNeedsBothEndsInAFile)
{
    const TMultiFileDataStru b = twoFileBlock(true);
    // This point is 0.5 s past file 0's end, inside the 5 s gap between the files.
    const double gapStart = b.Files[0].EndSec + 0.5;
    // Start rounds up, end rounds down: 2.5 .. 7.5 s covers intervals 3..6.
    const auto p = LocateCursorRange(b, true, {2.5, 7.5});
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->StartIndex, 3);
    EXPECT_EQ(p->EndIndex, 6);
    // An end in the gap between the files is not in a file.
    EXPECT_FALSE(LocateCursorRange(b, true, {2.5, gapStart}).has_value());
    // Inside one interval the start passes the end.
    EXPECT_FALSE(LocateCursorRange(b, true, {2.2, 2.8}).has_value());
}

// Level data: the label shows the clock times of the first interval's
// start and the last one's end, each counted in its own file (the second
// file was recorded an hour after the first).
TEST(CursGraphRange, LevelLabelShowsTheClockTimesOfTheIntervals)
{
    TMultiFileDataStru b = twoFileBlock(true);
    ASSERT_TRUE(TryEncodeDateTime(2024, 3, 5, 8, 0, 0, 0, b.Files[0].StartTime));
    ASSERT_TRUE(TryEncodeDateTime(2024, 3, 5, 9, 0, 0, 0, b.Files[1].StartTime));
    // The start is file 0's 08:00:00 plus 3 s, giving 08:00:03. The end of interval 3 lies 4 s
    // after file 1's 09:00:00, giving 09:00:04.
    TCursRangeValues where;
    where.Level = true;
    where.Range = {3.0, b.Files[1].StartSec + 4.0};
    where.Pos = {0, 3, 1, 3};
    EXPECT_EQ(CursTimeRangeText("Kennwerte im Zeitbereich", b, where, ','),
              "Kennwerte im Zeitbereich    05.03.2024 08:00:03   -   05.03.2024 09:00:04");

    where.Level = false;
    where.Range = {2.5, 12.25};
    // For raw data the label gives the range in seconds with the decimal sign passed in, so 2.5
    // becomes "2,5s" and 12.25 becomes "12,25s".
    EXPECT_EQ(CursTimeRangeText("K", b, where, ','), "K    2,5s  -  12,25s");
}

// The workbook of the value grid: the grid, then the range label; nothing
// without a value.
TEST(CursGraphSheet, GridWithRangeRowOrNothing)
{
    TTextGrid grid = {{"", "X1", "Y1"}, {"a_w", "", ""}};
    // Captions alone count as no value, so no sheet is made.
    EXPECT_TRUE(CursorValueSheet(grid, "range").empty());
    grid[1][2] = "0,5";
    // The sheet is the grid followed by a range row, padded with empty cells to the grid's width.
    const TTextGrid sheet = CursorValueSheet(grid, "range");
    ASSERT_EQ(sheet.size(), 3u);
    EXPECT_EQ(sheet[1][2], "0,5");
    EXPECT_EQ(sheet[2], (std::vector<std::string>{"range", "", ""}));
}

} // namespace
} // namespace kel
