// The data module's feeding of diagram traces, over meter files written by
// kelsynth, converted and evaluated as the program does it.
#include "PipelineFixture.h"

#include "support/ErrorCode.h"
#include "tddata/DiaTarget.h"
#include "tddata/RawSamples.h"
#include "tddata/TdIniFile.h"
#include "tdeval/BlockSummary.h"
#include "tdeval/Calc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kel {
namespace {

constexpr double Rate = 1000.0;

class TraceFeeding : public test::PipelineFixture {
protected:
    void SetUp() override
    {
        PipelineFixture::SetUp();
        ini_ = std::make_unique<TTdIniFile>(dir_ / "KelTremoda.ini", dir_.string());
        dm_ = std::make_unique<TDataModul>(*ini_);
    }

    // A file of `used` evaluated samples after `pre` samples, the three
    // default channels at 1000 Hz.
    void AddRaw(const std::string& name, int64_t used, int pre, bool noise)
    {
        auto d = synth::DefaultDescription();
        d.rate = Rate;
        d.samples = used + pre;
        d.pre = pre;
        d.noise = noise;
        AddFile(name, d);
    }

    // The block becomes the module's data block, its files converted into
    // cache files.
    TDataModul::TLoadAllData Loader()
    {
        return [this](TMultiFileDataStru& s) {
            TNewBuf newBuf(*rwBuf_, nullptr);
            TCalc calc(*rwBuf_, nullptr);
            return calc.LoadAllData(s, newBuf);
        };
    }

    // Cache values of file f from its sample 0.
    TDoubleArray CacheOf(int f, uint8_t kind, int direction, uint8_t weighted = 0)
    {
        TMultiFileDataStru& s = dm_->CurData;
        s.CurrentFile = f;
        TDoubleArray v;
        EXPECT_EQ(rwBuf_->SetSource(s), errOk);
        EXPECT_EQ(rwBuf_->ReadBufFile(kind, direction, 0, nullptr, nullptr, nullptr, v, s.Files[f].BufferLength,
                                      weighted),
                  errOk);
        return v;
    }

    std::unique_ptr<TTdIniFile> ini_;
    std::unique_ptr<TDataModul> dm_;
    TPlainDiaTarget dia_;
};

// Envelope buckets of b samples give three points each: the bucket's first
// sample, then its extremes; so the points of bucket j hold the bucket's
// maximum and minimum, and the first point sits at the bucket's start.
void ExpectEnvelope(const TTraceData& trace, int32_t at, int32_t buckets, int32_t b, const TDoubleArray& values,
                    const TMeasFileInfo& file)
{
    for (int32_t j = 0; j < buckets; ++j) {
        SCOPED_TRACE(testing::Message() << "bucket " << j);
        const auto s = values.begin() + file.PreSamples + j * b;
        const auto [lo, hi] = std::minmax_element(s, s + b);
        const auto p = trace.Y.begin() + at + 3 * j;
        EXPECT_EQ(*std::max_element(p, p + 3), *hi);
        EXPECT_EQ(*std::min_element(p, p + 3), *lo);
        EXPECT_EQ(*p, *s);
        EXPECT_NEAR(trace.X[at + 3 * j], file.StartSec + j * b * file.SampleInterval, 1e-9);
    }
}

// Two files of 9000 and 1000 evaluated samples: over the whole block they
// get 3 * Trunc(0.9 * 400) = 1080 and 3 * Trunc(0.1 * 400) = 120 of the
// 1200 points, i.e. buckets of 25 samples in both (9000 / 360, 1000 / 40).
// The second file has no noise channel: its part of the noise trace is 0.
TEST_F(TraceFeeding, LoadAndDrawGivesEachFileItsShare)
{
    AddRaw("a.vmd", 9000, 100, true);
    AddRaw("b.vmd", 1000, 0, false);
    dm_->CurData = *block_;
    TMultiFileDataStru& s = dm_->CurData;
    ASSERT_EQ(dm_->LoadAndDraw(s, dia_, *rwBuf_, Loader()), errOk);
    ASSERT_DOUBLE_EQ(s.Files[1].StartSec, 9.0);
    EXPECT_EQ(s.CurrentFile, 1);  // left at the last file read

    const double end = s.Files[1].EndSec;
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        const TTraceData& t = dia_.traces.MeasTraces[row];
        ASSERT_TRUE(t.Valid);
        ASSERT_EQ(t.Count, 1200);
        EXPECT_EQ(t.XMin, 0.0);
        EXPECT_EQ(t.XMax, end);
        const int dir = s.Files[0].ChanInfo[row].Direction;
        ExpectEnvelope(t, 0, 360, 25, CacheOf(0, bkSignal, dir), s.Files[0]);
        ExpectEnvelope(t, 1080, 40, 25, CacheOf(1, bkSignal, dir), s.Files[1]);
    }
    const TTraceData& noise = dia_.traces.NoiseTrace;
    ASSERT_EQ(noise.Count, 1200);
    ExpectEnvelope(noise, 0, 360, 25, CacheOf(0, bkNoise, NoiseChanIndex), s.Files[0]);
    EXPECT_GT(*std::max_element(noise.Y.begin(), noise.Y.begin() + 1080), 0.0);
    EXPECT_TRUE(std::all_of(noise.Y.begin() + 1080, noise.Y.begin() + 1200, [](double y) { return y == 0.0; }));

    // A view of which the data fill half gets half the points: 600, shared
    // 3 * Trunc(0.9 * 200) = 540 and 60, buckets of 50 samples.
    ASSERT_EQ(dm_->GetDisplayPointCount(-end, end), 600);
    TTraceData& t = dia_.traces.MeasTraces[1];
    ASSERT_EQ(dm_->FillChannelTrace(dia_, *rwBuf_, 1, -end, end, bkSignal, false, false, s.NormCode), errOk);
    EXPECT_EQ(t.Count, 600);
    EXPECT_EQ(t.XMin, -end);
    const int dir = s.Files[0].ChanInfo[1].Direction;
    ExpectEnvelope(t, 0, 180, 50, CacheOf(0, bkSignal, dir), s.Files[0]);
    ExpectEnvelope(t, 540, 20, 50, CacheOf(1, bkSignal, dir), s.Files[1]);

    // A view beyond the data leaves the trace as it was.
    t.Y[0] = 42.0;
    EXPECT_EQ(dm_->FillChannelTrace(dia_, *rwBuf_, 1, end + 5, end + 10, bkSignal, false, false, s.NormCode), errOk);
    EXPECT_EQ(t.Count, 600);
    EXPECT_EQ(t.Y[0], 42.0);
    EXPECT_EQ(t.XMax, end);
}

} // namespace
} // namespace kel
