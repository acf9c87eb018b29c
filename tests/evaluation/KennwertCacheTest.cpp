// Characteristic values through the cache: what a channel's evaluation
// writes comes back unchanged, KB-F values for the KB weightings and
// interval rows for the others, and a file of other parameters is refused.
#include "tdeval/KennwertCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;

// Each test gets its own directory, named from the process id and the test name, so that tests and
// concurrent test processes never share cache files.
class KennwertCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("kel_kennwert_" + std::to_string(::getpid()) + "_" + info->name());
        // Clears anything left under the same name before recreating the directory, so each test
        // starts with an empty cache.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // One file in the block, with the KB weighting code 100 on all three axes; RoundTrip
        // overwrites the axis codes for each case, and OtherParametersAreRecomputed keeps 100.
        block_.FileCount = 1;
        block_.CurrentFile = 0;
        block_.NormCode = 100;
        block_.AxisWeightings = {100, 100, 100};
        block_.TiOption = 0;
        block_.Files[0].FileName = "B001.vmd";
        block_.Files[0].HeaderCrc = 0x4321;
        block_.Files[0].MeasKind = 5;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The values of a swelling sine of `seconds` s at 100 samples per second.
    TKennwerte evaluate(uint8_t weightingCode, double seconds, std::vector<double>& rr)
    {
        const double dt = 0.01;
        const long n = static_cast<long>(seconds / dt);
        std::vector<double> x(n);
        for (long i = 0; i < n; ++i)
            x[i] = (1.0 + i * 1e-4) * std::sin(0.7 * i);
        TKennwertParams p;
        p.Dt = dt;
        p.Ti = 0.125;
        p.SampleCount = n;
        p.WeightingCode = weightingCode;
        TKennwertRun run;
        EXPECT_EQ(run.Begin(p), 0);
        rr.assign(n, 0.0);
        // The whole record goes through one Process call, so rr must already hold n slots before
        // it.
        EXPECT_EQ(run.Process(x.data(), n, rr.data()), 0);
        TKennwerte v;
        EXPECT_EQ(run.Finish(v), 0);
        return v;
    }

    fs::path dir_;
    TMultiFileDataStru block_;
};

TEST_F(KennwertCache, RoundTrip)
{
    struct Case {
        const char* name;
        uint8_t code;
        double seconds;
    } cases[] = {{"KB-F cycles", 100, 100.0}, {"interval rows", 3, 150.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        block_.AxisWeightings = {c.code, c.code, c.code};
        // A fresh buffer for each case, pointed at the same directory.
        TRWBuf buf(dir_);
        ASSERT_EQ(buf.SetSource(block_), 0);
        std::vector<double> rr;
        const TKennwerte written = evaluate(c.code, c.seconds, rr);
        const int32_t count = static_cast<int32_t>(rr.size());
        ASSERT_EQ(WriteKennwerte(buf, 2, 0x77, true, written, rr, count), 0);

        TKennwerte read;
        TDoubleArray rrRead;
        // The read must repeat the write's arguments, and add the weighting code and the sample
        // count that the write was made with.
        ASSERT_EQ(ReadKennwerte(buf, 2, 0x77, true, c.code, read, rrRead, count), 0);
        // Exact equality: the cache must give back every double bit for bit, not just
        // approximately.
        EXPECT_EQ(rrRead, rr);
        EXPECT_EQ(read.Results, written.Results);
        EXPECT_EQ(read.KBWeighting, written.KBWeighting);
        EXPECT_EQ(read.KB.Count, written.KB.Count);
        EXPECT_EQ(read.KB.KBfmax, written.KB.KBfmax);
        EXPECT_EQ(read.KB.KBftm, written.KB.KBftm);
        EXPECT_EQ(read.KB.KBft, written.KB.KBft);
        ASSERT_EQ(read.Intervals.size(), written.Intervals.size());
        for (size_t j = 0; j < read.Intervals.size(); ++j) {
            EXPECT_EQ(read.Intervals[j].Duration, written.Intervals[j].Duration) << j;
            EXPECT_EQ(read.Intervals[j].Rms, written.Intervals[j].Rms) << j;
            EXPECT_EQ(read.Intervals[j].RmsMax, written.Intervals[j].RmsMax) << j;
            EXPECT_EQ(read.Intervals[j].Ratio, written.Intervals[j].Ratio) << j;
            EXPECT_EQ(read.Intervals[j].Peak, written.Intervals[j].Peak) << j;
            EXPECT_EQ(read.Intervals[j].PeakRatio, written.Intervals[j].PeakRatio) << j;
        }
        // What the evaluation shows comes from the cached values alone.
        TChanInfoStru fromCache, fromRun;
        ApplyToChanInfo(read, fromCache);
        ApplyToChanInfo(written, fromRun);
        EXPECT_EQ(fromCache.Values, fromRun.Values);
        EXPECT_EQ(fromCache.KBFTm, fromRun.KBFTm);
        // Three cycles for the KB case; the interval-row case has no KB-F values.
        EXPECT_EQ(fromCache.KBCount, written.KBWeighting ? 3 : 0);
    }
}

TEST_F(KennwertCache, OtherParametersAreRecomputed)
{
    TRWBuf buf(dir_);
    ASSERT_EQ(buf.SetSource(block_), 0);
    std::vector<double> rr;
    const TKennwerte written = evaluate(100, 40.0, rr);
    const int32_t count = static_cast<int32_t>(rr.size());
    ASSERT_EQ(WriteKennwerte(buf, 2, 0x10, true, written, rr, count), 0);
    // The same arguments, once with the weighted flag and once without, give two separate cache
    // files.
    ASSERT_EQ(WriteKennwerte(buf, 2, 0x10, false, written, rr, count), 0);

    TKennwerte read;
    // A marker value: reads that are refused, and reads of the unweighted file, must leave Results
    // as they were.
    read.Results[rsAw] = 42.0;
    TDoubleArray rrRead;
    // Another mask: no such file.
    EXPECT_EQ(ReadKennwerte(buf, 2, 0x11, true, 100, read, rrRead, count), -9);
    // Another length: made with other parameters.
    EXPECT_EQ(ReadKennwerte(buf, 2, 0x10, true, 100, read, rrRead, count + 1), -1);
    EXPECT_EQ(read.Results[rsAw], 42.0);
    // The unweighted file holds only the running r.m.s.
    ASSERT_EQ(ReadKennwerte(buf, 2, 0x10, false, 100, read, rrRead, count), 0);
    EXPECT_EQ(rrRead, rr);
    EXPECT_EQ(read.Results[rsAw], 42.0);
    // A write whose count does not match the running r.m.s. array is refused.
    EXPECT_EQ(WriteKennwerte(buf, 2, 0x10, true, written, rr, count + 1), -1);
}

} // namespace
} // namespace kel
