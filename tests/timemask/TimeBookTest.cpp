/*
 * Tests the time bookkeeping of a block of measurement files and the mask helpers built on it.
 * makeBlock from the fixture builds a block from file specs. CalcFileTimes must run first, because
 * it sets each valid file's global sample numbers, StartSec and EndSec, which LocateTime,
 * CountSamplesInRange, FileSampleRange, GetTimeRange and RelTimeToDateTime read. Further tests
 * cover how exposure is shared over files and chains, mask IDs as a CRC of the mask table, and
 * bridging masked intervals by straight lines.
 */
#include "tddata/TimeBook.h"

#include "BlockFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

namespace {

using kel::test::FileSpec;
using kel::test::makeBlock;

// The reference CRC is checked against the usual check string first, since later expectations such
// as mask IDs are computed with it.
TEST(ReferenceCrc, MatchesTheCheckValue)
{
    const std::string check = "123456789";
    EXPECT_EQ(kel::test::referenceCrc16({reinterpret_cast<const uint8_t*>(check.data()), check.size()}), 0x31C3);
}

// ---------------------------------------------------------------- file times

struct FileTimes {
    // Global indices of the file's first and last evaluated sample, and how many samples it uses.
    int32_t first, last, used;
    // The file's span on the block's time axis, in seconds.
    double start, end;
};

// Expected spans from the documented examples: two raw-signal files of 101
// and 51 used samples at 0.01 s span 0..1.0 s and 1.01..1.51 s; two level
// files of 10 periods of 60 s span 0..600 s and 600..1200 s.
TEST(CalcFileTimes, LinesTheValidFilesUpOnOneAxis)
{
    struct Case {
        const char* name;
        std::vector<FileSpec> files;
        std::vector<FileTimes> expected; // valid files only, in order
    };
    // Raw files end at start + (used - 1) dt and the next file starts one dt later; level files
    // end at start + used dt and the next starts right there. Global samples run on without a gap:
    // 101 follows 100. A level file after a raw one starts one raw interval later, 5.0 + 0.5 =
    // 5.5, and ends at 5.5 + 4 * 60 = 245.5.
    const Case cases[] = {
        {"two raw-signal files",
         {{101, 0.01}, {51, 0.01}},
         {{0, 100, 101, 0.0, 1.0}, {101, 151, 51, 1.01, 1.51}}},
        {"pre and post samples are not evaluated",
         {{101, 0.01, false, true, 7, 3}, {51, 0.01, false, true, 2, 0}},
         {{0, 100, 101, 0.0, 1.0}, {101, 151, 51, 1.01, 1.51}}},
        {"an invalid file leaves no gap",
         {{101, 0.01}, {999, 0.5, false, false}, {51, 0.01}},
         {{0, 100, 101, 0.0, 1.0}, {101, 151, 51, 1.01, 1.51}}},
        {"two level files",
         {{10, 60.0, true}, {10, 60.0, true}},
         {{0, 9, 10, 0.0, 600.0}, {10, 19, 10, 600.0, 1200.0}}},
        {"level file after a raw-signal file starts one interval later",
         {{11, 0.5}, {4, 60.0, true}},
         {{0, 10, 11, 0.0, 5.0}, {11, 14, 4, 5.5, 245.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = makeBlock(c.files);
        kel::CalcFileTimes(*s);
        // k walks the expected list over valid files only, so a missing or extra valid file shows
        // in the ASSERT or in the final count.
        std::size_t k = 0;
        for (int32_t i = 0; i < s->FileCount; ++i) {
            const kel::TMeasFileInfo& f = s->Files[static_cast<std::size_t>(i)];
            if (!f.Valid) {
                EXPECT_EQ(f.UsedSamples, 0) << "file " << i;
                continue;
            }
            ASSERT_LT(k, c.expected.size());
            const FileTimes& e = c.expected[k++];
            EXPECT_EQ(f.FirstSample, e.first) << "file " << i;
            EXPECT_EQ(f.LastSample, e.last) << "file " << i;
            EXPECT_EQ(f.UsedSamples, e.used) << "file " << i;
            EXPECT_DOUBLE_EQ(f.StartSec, e.start) << "file " << i;
            EXPECT_DOUBLE_EQ(f.EndSec, e.end) << "file " << i;
        }
        EXPECT_EQ(k, c.expected.size());
    }
}

// UserTi goes into Ti of the first ChannelCount channels of each file; the remaining channels, and
// every channel of a file with no channels, stay 0.
TEST(CalcFileTimes, GivesTheFileChannelsTheUserTi)
{
    auto s = makeBlock({{10, 0.01}, {10, 0.01}});
    s->UserTi = 0.5;
    s->Files[0].ChannelCount = 3;
    s->Files[1].ChannelCount = 0;
    kel::CalcFileTimes(*s);
    for (int c = 0; c < kel::ChanInfoCount; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(s->Files[0].ChanInfo[static_cast<std::size_t>(c)].Ti, c < 3 ? 0.5 : 0.0);
        EXPECT_EQ(s->Files[1].ChanInfo[static_cast<std::size_t>(c)].Ti, 0.0);
    }
}

// An empty block gives 0..0; otherwise the range ends at EndSec of the last valid file, so the
// invalid third file is ignored.
TEST(GetTimeRange, EndsAtTheLastValidFile)
{
    double t0 = -1.0;
    double t1 = -1.0;
    auto empty = makeBlock({});
    kel::GetTimeRange(*empty, t0, t1);
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(t1, 0.0);

    auto s = makeBlock({{101, 0.01}, {51, 0.01}, {7, 1.0, false, false}});
    kel::CalcFileTimes(*s);
    kel::GetTimeRange(*s, t0, t1);
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(t1, s->Files[1].EndSec);
}

// ---------------------------------------------------------------- locating

// Two raw-signal files (101 and 51 samples at 0.01 s: 0..1.0 s and
// 1.01..1.51 s) and, as a second block, two level files of 10 periods of
// 60 s. Boundary times are taken the way the bookkeeping computes them
// (start + (n - 1) dt, end + dt), so they hit the files' own StartSec and
// EndSec exactly.
TEST(LocateTime, FindsFileAndSample)
{
    const double dt = 0.01;
    const double end0 = 0.0 + (101.0 - 1.0) * dt;
    const double start1 = end0 + dt;
    const double end1 = start1 + (51.0 - 1.0) * dt;
    struct Case {
        const char* name;
        bool level;
        bool upward;
        double t;
        bool ok;
        int32_t global, inFile, file;
    };
    // Downward gives the sample at or before t; upward gives the next sample once t is more than a
    // tenth of dt past one, so 0.004 s (0.4 dt) is sample 1 and 0.0005 s stays 0. Outside a file
    // the result is false, with 0, 0, 0 before the block, the next file's first sample in a gap
    // and the last sample beyond the block. 1.2 - 1.01 comes out just below 0.19 in doubles, so
    // downward gives 18 and upward 19.
    const Case cases[] = {
        // More than a tenth of dt past sample 0 rounds up, less does not.
        {"upward past a tenth", false, true, 0.004, true, 1, 1, 0},
        {"upward within a tenth", false, true, 0.0005, true, 0, 0, 0},
        {"downward", false, false, 0.004, true, 0, 0, 0},
        {"upward 0.15 dt past a sample", false, true, 0.5 + 0.15 * dt, true, 51, 51, 0},
        {"upward 0.05 dt past a sample", false, true, 0.5 + 0.05 * dt, true, 50, 50, 0},
        {"start of the block", false, true, 0.0, true, 0, 0, 0},
        {"before the block", false, true, -0.5, false, 0, 0, 0},
        {"end of file 0", false, true, end0, true, 100, 100, 0},
        {"end of file 0 downward", false, false, end0, true, 100, 100, 0},
        {"gap between the files", false, true, end0 + 0.5 * dt, false, 101, 0, 1},
        {"gap between the files downward", false, false, end0 + 0.5 * dt, false, 101, 0, 1},
        {"start of file 1", false, false, start1, true, 101, 0, 1},
        {"inside file 1", false, true, 1.2, true, 120, 19, 1},
        {"inside file 1 downward", false, false, 1.2, true, 119, 18, 1},
        {"end of the block", false, true, end1, true, 151, 50, 1},
        {"beyond the block", false, true, 99.0, false, 151, 50, 1},
        // Level files: located downward a time names the period that ends
        // there; upward the period that starts there.
        {"level start downward", true, false, 0.0, false, 0, 0, 0},
        {"level start upward", true, true, 0.0, true, 0, 0, 0},
        {"level inside upward", true, true, 30.0, true, 1, 1, 0},
        {"level period end downward", true, false, 60.0, true, 0, 0, 0},
        {"level file end downward", true, false, 600.0, true, 9, 9, 0},
        {"level file end upward", true, true, 600.0, true, 10, 10, 0},
        {"level first period of file 1 downward", true, false, 630.0, false, 10, 0, 1},
        {"level beyond", true, true, 5000.0, false, 19, 9, 1},
    };
    auto raw = makeBlock({{101, dt}, {51, dt}});
    // In level files, 630 s lies 30 s into file 1, where none of its periods has ended yet, so
    // downward is false with the file's first period. In the same way nothing has ended at 0.0.
    auto level = makeBlock({{10, 60.0, true}, {10, 60.0, true}});
    kel::CalcFileTimes(*raw);
    kel::CalcFileTimes(*level);
    ASSERT_EQ(raw->Files[0].EndSec, end0);
    ASSERT_EQ(raw->Files[1].StartSec, start1);
    ASSERT_EQ(raw->Files[1].EndSec, end1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset to -7, so every case shows that all three outputs are written, including when
        // LocateTime returns false.
        int32_t g = -7, k = -7, f = -7;
        const bool ok = kel::LocateTime(c.level ? *level : *raw, c.upward, g, c.t, k, f);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(g, c.global);
        EXPECT_EQ(k, c.inFile);
        EXPECT_EQ(f, c.file);
    }
}

TEST(LocateTime, SkipsInvalidFilesAndEmptyBlocks)
{
    int32_t g = -7, k = -7, f = -7;
    auto empty = makeBlock({});
    // An empty block returns false and sets all three outputs to 0.
    EXPECT_FALSE(kel::LocateTime(*empty, true, g, 1.0, k, f));
    EXPECT_EQ(g, 0);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(f, 0);

    auto s = makeBlock({{10, 1.0, false, false}, {10, 1.0}, {10, 1.0, false, false}});
    kel::CalcFileTimes(*s);
    // Invalid file 0 takes no time, so valid file 1 starts at 0 and 3.0 s is its sample 3. 50 s
    // lies beyond and leaves f at file 1, the last valid file, not the invalid file 2.
    EXPECT_TRUE(kel::LocateTime(*s, false, g, 3.0, k, f));
    EXPECT_EQ(f, 1);
    EXPECT_EQ(k, 3);
    EXPECT_FALSE(kel::LocateTime(*s, false, g, 50.0, k, f));
    EXPECT_EQ(f, 1);
}

// A zero sample interval must not turn into an undefined integer.
TEST(LocateTime, ZeroSampleIntervalStaysDefined)
{
    auto s = makeBlock({{10, 0.0}});
    kel::CalcFileTimes(*s);
    int32_t g = 0, k = 0, f = 0;
    EXPECT_TRUE(kel::LocateTime(*s, true, g, 0.0, k, f));
    EXPECT_EQ(k, 0);
}

// Counts worked out by hand from the locating rules for the same two
// raw-signal files: 1.2 s lies 0.19 s into file 1, sample 18 downward and 19
// upward; 0.5 s is sample 50 of file 0.
TEST(SampleRanges, CountTheSamplesOfATimeRange)
{
    struct Case {
        const char* name;
        double t0, t1;
        int32_t count;
        int32_t inFile0, inFile1, file0, file1;
        int32_t n0, first0, last0; // FileSampleRange of file 0
        int32_t n1, first1, last1; // FileSampleRange of file 1
    };
    // The start is located downward and the end upward, so both boundary samples count: 0.5..1.2
    // gives 50..100 of file 0 and 0..19 of file 1, 51 + 20 = 71; 1.2..10.0 gives 18..50, 33. A
    // start in the gap moves to file 1's first sample. FileSampleRange returns 0 with first and
    // last 0 for a file the range misses.
    const Case cases[] = {
        {"inside file 0", 0.1, 0.2, 11, 10, 20, 0, 0, 11, 10, 20, 0, 0, 0},
        {"across the files", 0.5, 1.2, 71, 50, 19, 0, 1, 51, 50, 100, 20, 0, 19},
        {"whole block and more", -1.0, 10.0, 152, 0, 50, 0, 1, 101, 0, 100, 51, 0, 50},
        {"start in the gap", 1.005, 1.2, 20, 0, 19, 1, 1, 0, 0, 0, 20, 0, 19},
        {"end beyond the block", 1.2, 10.0, 33, 18, 50, 1, 1, 0, 0, 0, 33, 18, 50},
        // The block count is 0; the file's own count follows the located
        // samples, both the first of file 1.
        {"only the gap", 1.004, 1.006, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0},
        {"one sample", 0.3, 0.3, 1, 30, 30, 0, 0, 1, 30, 30, 0, 0, 0},
    };
    auto s = makeBlock({{101, 0.01}, {51, 0.01}});
    kel::CalcFileTimes(*s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t k0 = -7, k1 = -7, f0 = -7, f1 = -7;
        EXPECT_EQ(kel::CountSamplesInRange(*s, k0, k1, c.t0, c.t1, f0, f1), c.count);
        EXPECT_EQ(k0, c.inFile0);
        EXPECT_EQ(k1, c.inFile1);
        EXPECT_EQ(f0, c.file0);
        EXPECT_EQ(f1, c.file1);
        int32_t first = -7, last = -7;
        EXPECT_EQ(kel::FileSampleRange(*s, 0, first, c.t0, c.t1, last), c.n0);
        EXPECT_EQ(first, c.first0);
        EXPECT_EQ(last, c.last0);
        EXPECT_EQ(kel::FileSampleRange(*s, 1, first, c.t0, c.t1, last), c.n1);
        EXPECT_EQ(first, c.first1);
        EXPECT_EQ(last, c.last1);
    }
}

TEST(SampleRanges, MiddleFilesCountWholeAndInvalidOnesNot)
{
    // Files of 10 samples at 1 s: 0..9 s, 10..19 s, (invalid), 20..29 s.
    auto s = makeBlock({{10, 1.0}, {10, 1.0}, {10, 1.0, false, false}, {10, 1.0}});
    kel::CalcFileTimes(*s);
    int32_t k0, k1, f0, f1;
    // 5..9 of file 0, all of file 1, 0..4 of file 3.
    EXPECT_EQ(kel::CountSamplesInRange(*s, k0, k1, 5.0, 24.0, f0, f1), 5 + 10 + 5);
    EXPECT_EQ(f0, 0);
    EXPECT_EQ(f1, 3);
    int32_t first, last;
    EXPECT_EQ(kel::FileSampleRange(*s, 1, first, 5.0, 24.0, last), 10);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 9);
    // An index below 0 or at or beyond FileCount (4 here) returns 0 and still sets first and last
    // to 0.
    for (int32_t f : {-1, 4, 60}) {
        SCOPED_TRACE(f);
        first = last = -7;
        EXPECT_EQ(kel::FileSampleRange(*s, f, first, 5.0, 24.0, last), 0);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 0);
    }
}

// Upward at a level file's end names the period after its last one; within
// one file the count never exceeds the file's samples.
TEST(SampleRanges, SameFileCountIsCappedAtTheSampleCount)
{
    // 600 s located upward gives k1 = 10, one past the last period 9, yet the count stays 10
    // rather than 11.
    auto s = makeBlock({{10, 60.0, true}});
    kel::CalcFileTimes(*s);
    int32_t k0, k1, f0, f1;
    EXPECT_EQ(kel::CountSamplesInRange(*s, k0, k1, 0.0, 600.0, f0, f1), 10);
    EXPECT_EQ(k1, 10);
}

TEST(RelTimeToDateTime, AddsTheOffsetToTheFileStart)
{
    auto s = makeBlock({{101, 0.01}, {51, 0.01}});
    s->Files[0].StartTime = 45000.25;
    s->Files[1].StartTime = 45000.5;
    kel::CalcFileTimes(*s);
    struct Case {
        const char* name;
        double t;
        double expected;
    };
    // The result is the file's StartTime in days plus (t - StartSec) / 86400. In the gap the
    // following file is used, so 1.005 gives a negative offset from 1.01; beyond the block, the
    // last valid file.
    const Case cases[] = {
        {"inside file 0", 0.5, 45000.25 + 0.5 / 86400.0},
        {"inside file 1", 1.21, 45000.5 + (1.21 - 1.01) / 86400.0},
        {"gap: last valid file", 1.005, 45000.5 + (1.005 - 1.01) / 86400.0},
        {"beyond: last valid file", 100.0, 45000.5 + (100.0 - 1.01) / 86400.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(kel::RelTimeToDateTime(*s, c.t), c.expected, 1e-12);
    }
    // With no files there is no start time, and the result is 0.0.
    auto empty = makeBlock({});
    EXPECT_EQ(kel::RelTimeToDateTime(*empty, 3.0), 0.0);
}

// ---------------------------------------------------------------- exposure

TEST(DistributeExposure, ChainsShareTheMinutesOfTheirFirstFile)
{
    // Chain A: files 0..2 with 120 min on file 0; chain B: files 3, 4 with
    // 60 min on file 3; file 5 alone with 10 min; file 6 alone without
    // minutes; file 7 invalid. A's 7200 s by duration 100:200:300, B's
    // 3600 s by 1000:3000.
    auto s = makeBlock({{1}, {1}, {1}, {1}, {1}, {1}, {1}, {1, 0.01, false, false}});
    // Minutes count only when MinutesEntered is set, as the last exposure test shows.
    s->MinutesEntered = true;
    const double durations[] = {100, 200, 300, 1000, 3000, 50, 70, 11};
    const int32_t minutes[] = {120, 5, 0, 60, 0, 10, 0, 30};
    for (int i = 0; i < 8; ++i) {
        s->Files[static_cast<std::size_t>(i)].Duration = durations[i];
        s->Files[static_cast<std::size_t>(i)].ExposureMinutes = minutes[i];
    }
    s->Files[0].ChainStart = true;
    s->Files[1].ChainNext = true;
    s->Files[2].ChainNext = true;
    s->Files[3].ChainStart = true;
    s->Files[4].ChainNext = true;
    // Preset, so the check can see the invalid file is left untouched.
    s->Files[7].ExposureTime = -1.0;
    kel::DistributeExposure(*s);
    // 7200 s split 100:200:300 gives 1200, 2400, 3600, and 3600 s split 1000:3000 gives 900, 2700.
    // File 1's 5 minutes are ignored because it is no chain start. File 5 gets 10 * 60 = 600, and
    // file 6, which has no minutes, keeps its duration of 70.
    const double expected[] = {1200, 2400, 3600, 900, 2700, 600, 70, -1.0};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(s->Files[static_cast<std::size_t>(i)].ExposureTime, expected[i]);
    }
    // The block's exposure is the sum over the valid files; invalid file 7 adds neither minutes
    // nor its -1.
    EXPECT_DOUBLE_EQ(s->ExposureTime, 7200.0 + 3600.0 + 600.0 + 70.0);
}

TEST(DistributeExposure, ChainCases)
{
    struct Case {
        const char* name;
        std::vector<double> durations;
        std::vector<int32_t> minutes;
        std::vector<int> flags; // 1 ChainStart, 2 ChainNext
        std::vector<double> expected;
    };
    // With flags 1, 2, 1, 2 the second start closes the first chain: 60 s split 100:100 gives 30,
    // 30, and 120 s split 100:300 gives 30, 90. A next without a start counts as a file of its own
    // with its own minutes. A chain whose start has no minutes keeps the durations, and zero total
    // duration gives 0.
    const Case cases[] = {
        {"chain without minutes keeps durations", {100, 300}, {0, 7}, {1, 2}, {100, 300}},
        {"a start closes the open chain", {100, 100, 100, 300}, {1, 0, 2, 0}, {1, 2, 1, 2}, {30, 30, 30, 90}},
        {"chain open at the end shares", {100, 100, 300}, {1, 2, 0}, {0, 1, 2}, {60, 30, 90}},
        {"next without start is a file of its own", {100, 300}, {2, 3}, {2, 2}, {120, 180}},
        {"chain of zero durations gets nothing", {0, 0}, {5, 0}, {1, 2}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = std::make_unique<kel::TMultiFileDataStru>();
        s->MinutesEntered = true;
        s->FileCount = static_cast<int32_t>(c.durations.size());
        double sum = 0.0;
        for (std::size_t i = 0; i < c.durations.size(); ++i) {
            kel::TMeasFileInfo& f = s->Files[i];
            f.Valid = true;
            f.Duration = c.durations[i];
            f.ExposureMinutes = c.minutes[i];
            f.ChainStart = c.flags[i] == 1;
            f.ChainNext = c.flags[i] == 2;
            // The expected block exposure is the sum of the expected file values.
            sum += c.expected[i];
        }
        kel::DistributeExposure(*s);
        for (std::size_t i = 0; i < c.durations.size(); ++i)
            EXPECT_DOUBLE_EQ(s->Files[i].ExposureTime, c.expected[i]) << "file " << i;
        EXPECT_DOUBLE_EQ(s->ExposureTime, sum);
    }
}

TEST(DistributeExposure, WithoutMinutesInProportionToDuration)
{
    struct Case {
        const char* name;
        double blockExposure;
        std::vector<double> durations;
        double expectedBlock;
        std::vector<double> expected;
    };
    // Without entered minutes a given block exposure is split by duration. With none given, the
    // block takes the sum of durations, 400 s. With no duration at all the block gets 0.0001 and
    // the files 0; an exposure over zero durations stays on the block while the files get 0.
    const Case cases[] = {
        // 28800 s over 100 s and 300 s: a quarter and three quarters.
        {"daily exposure given", 28800.0, {100, 300}, 28800.0, {7200, 21600}},
        {"no exposure: the measured durations", 0.0, {100, 300}, 400.0, {100, 300}},
        {"no duration at all", 0.0, {0, 0}, 0.0001, {0, 0}},
        {"exposure over zero durations", 3600.0, {0, 0}, 3600.0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = makeBlock({{1}, {1}, {1, 0.01, false, false}});
        s->ExposureTime = c.blockExposure;
        s->Files[0].Duration = c.durations[0];
        s->Files[1].Duration = c.durations[1];
        s->Files[2].Duration = 1000.0; // invalid: neither counted nor changed
        s->Files[0].ExposureMinutes = 99; // minutes only count when entered
        kel::DistributeExposure(*s);
        EXPECT_DOUBLE_EQ(s->ExposureTime, c.expectedBlock);
        EXPECT_DOUBLE_EQ(s->Files[0].ExposureTime, c.expected[0]);
        EXPECT_DOUBLE_EQ(s->Files[1].ExposureTime, c.expected[1]);
        EXPECT_EQ(s->Files[2].ExposureTime, 0.0);
    }
}

// ---------------------------------------------------------------- masks

std::vector<uint8_t> maskTableBytes(const std::vector<double>& doubles)
{
    // Byte b of each double's bit pattern is appended in position b, little-endian, in the order
    // the mask table is hashed.
    std::vector<uint8_t> bytes;
    for (double d : doubles) {
        const auto bits = std::bit_cast<uint64_t>(d);
        for (int b = 0; b < 8; ++b)
            bytes.push_back(static_cast<uint8_t>(bits >> (8 * b)));
    }
    return bytes;
}

TEST(CalcMaskID, IsTheCrcOfTheMaskTable)
{
    kel::TMeasFileInfo info;
    // The ID is 0 for a default info, for intervals with MaskOn false, and for a count of 0.
    EXPECT_EQ(kel::CalcMaskID(info), 0);
    info.MaskCount = 2;
    info.MaskIntervals[0] = {1.0, 2.5};
    info.MaskIntervals[1] = {4.0, 7.25};
    info.MaskIntervals[2] = {9.0, 9.5}; // beyond the count: not part of it
    EXPECT_EQ(kel::CalcMaskID(info), 0) << "masks switched off";
    info.MaskOn = true;
    const uint16_t id = kel::CalcMaskID(info);
    // The hashed table is the count as a double followed by t0 and t1 of each counted slot: 2.0,
    // 1.0, 2.5, 4.0, 7.25.
    EXPECT_EQ(id, kel::test::referenceCrc16(maskTableBytes({2.0, 1.0, 2.5, 4.0, 7.25})));

    kel::TMeasFileInfo other = info;
    other.MaskIntervals[1].t1 = 7.26;
    EXPECT_NE(kel::CalcMaskID(other), id) << "only the last end differs";
    other = info;
    other.MaskIntervals[2].t1 = 100.0;
    EXPECT_EQ(kel::CalcMaskID(other), id) << "slots beyond the count";

    info.MaskCount = 0;
    EXPECT_EQ(kel::CalcMaskID(info), 0);
}

TEST(GetMaskID, OfTheCurrentFile)
{
    auto s = makeBlock({{1}, {1}});
    s->Files[1].MaskID = 0x1234;
    s->CurrentFile = 1;
    EXPECT_EQ(kel::GetMaskID(*s), 0x1234);
    s->CurrentFile = -1;
    EXPECT_EQ(kel::GetMaskID(*s), 0);
}

TEST(InterpolateMaskedIntervals, BridgesByStraightLines)
{
    // Samples k*k from file sample 0; two samples before the evaluated part,
    // dt 0.01 s. Expected values are the straight line through the two end
    // samples, worked out by hand.
    struct Case {
        const char* name;
        double t0, t1;
        std::vector<std::pair<std::size_t, double>> changed; // file sample index, value
    };
    // Two pre samples shift evaluated sample n to file sample n + 2. Only samples strictly between
    // the two ends change, so a reversed interval or one of a single sample changes nothing.
    const Case cases[] = {
        // Samples 2 and 5 of the evaluated part are file samples 4 and 7
        // (16 and 49): slope 11.
        {"interior samples", 0.02, 0.05, {{5, 27.0}, {6, 38.0}}},
        {"one sample wide", 1.0, 1.0, {}},
        {"reversed", 0.05, 0.02, {}},
        // 0.07 s .. beyond the end: samples 9..11 (81..121), slope 20.
        {"end beyond the samples is clipped", 0.07, 5.0, {{10, 101.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = makeBlock({{10, 0.01, false, true, 2, 0}});
        kel::TMeasFileInfo& f = s->Files[0];
        f.MaskOn = true;
        f.MaskCount = 1;
        f.MaskIntervals[0] = {c.t0, c.t1};
        // Twelve values: the two pre samples and the ten evaluated ones.
        kel::TDoubleArray values(12);
        for (std::size_t k = 0; k < values.size(); ++k)
            values[k] = static_cast<double>(k * k);
        kel::TDoubleArray expected = values;
        for (const auto& [k, v] : c.changed)
            expected[k] = v;
        EXPECT_EQ(kel::InterpolateMaskedIntervals(*s, 0, values), 0);
        EXPECT_EQ(values, expected);
    }
}

TEST(InterpolateMaskedIntervals, NeedsACurrentFileAndAChannelRow)
{
    auto s = makeBlock({{10, 0.01}});
    s->Files[0].MaskCount = 1;
    s->Files[0].MaskIntervals[0] = {0.01, 0.05};
    const kel::TDoubleArray ramp = {0, 5, 1, 7, 2, 9, 3, 1, 0, 4};
    struct Case {
        const char* name;
        int32_t currentFile;
        int row;
        bool maskOn;
        int result;
    };
    // Rows 0..6 are accepted, 6 being the noise channel. A row outside that range, or no current
    // file, returns -1; masks switched off return 0. In every case the values stay as they were.
    const Case cases[] = {
        {"row below 0", 0, -1, true, -1},
        {"row beyond the noise channel", 0, 7, true, -1},
        {"no current file", -1, 0, true, -1},
        {"masks switched off", 0, 6, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->CurrentFile = c.currentFile;
        s->Files[0].MaskOn = c.maskOn;
        kel::TDoubleArray values = ramp;
        EXPECT_EQ(kel::InterpolateMaskedIntervals(*s, c.row, values), c.result);
        EXPECT_EQ(values, ramp);
    }
}

} // namespace
