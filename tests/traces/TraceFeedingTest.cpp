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

// The weighted running r.m.s. brings the interval rows of each file: they
// become the crest and MTVV-ratio step curves, two points per row from the
// file's start on, built once per clearing of the diagram.
TEST_F(TraceFeeding, RunningRmsBuildsIntervalStepCurvesOnce)
{
    AddRaw("a.vmd", 150000, 0, false);  // 150 s: intervals of 60, 60, 30 s
    AddRaw("b.vmd", 20000, 0, false);
    block_->AxisWeightings = {3, 3, 3};
    dm_->CurData = *block_;
    TMultiFileDataStru& s = dm_->CurData;
    ASSERT_EQ(Loader()(s), errOk);
    std::array<TMtvvArray, 2> rows;
    TCalc calc(*rwBuf_, nullptr);
    for (int f = 0; f < 2; ++f) {
        s.CurrentFile = f;
        ASSERT_EQ(calc.CalcChannel(s, 0, 3, &rows[f]), errOk);
    }
    const double end = s.Files[1].EndSec;

    const auto fill = [&](double t0, double t1) {
        return dm_->FillChannelTrace(dia_, *rwBuf_, 0, t0, t1, bkKennVal, true, false, s.NormCode);
    };
    ASSERT_EQ(fill(0.0, end), errOk);
    const TTraceData& rms = dia_.traces.RmsTracesW[0];
    EXPECT_TRUE(rms.Valid);
    EXPECT_GT(rms.Count, 1000);
    EXPECT_EQ(rms.XMax, end);

    const TTraceData& crest = dia_.traces.CrestTraces[0];
    const TTraceData& ratio = dia_.traces.MtvvRatioTraces[0];
    int32_t k = 0;
    double lo = 1e300, hi = -1e300;
    for (int f = 0; f < 2; ++f) {
        double t = s.Files[f].StartSec;
        for (const TIntervalData& row : rows[f]) {
            if (!(row.Duration > 0.0))
                break;
            SCOPED_TRACE(testing::Message() << "point " << k);
            ASSERT_LT(k + 1, crest.Count);
            EXPECT_EQ(crest.X[k], t);
            EXPECT_EQ(crest.X[k + 1], t + row.Duration);
            EXPECT_EQ(crest.Y[k], row.PeakRatio);
            EXPECT_EQ(crest.Y[k + 1], row.PeakRatio);
            EXPECT_EQ(ratio.X[k + 1], t + row.Duration);
            EXPECT_EQ(ratio.Y[k], row.Ratio);
            lo = std::min(lo, row.PeakRatio);
            hi = std::max(hi, row.PeakRatio);
            t += row.Duration;
            k += 2;
        }
    }
    EXPECT_EQ(k, 2 * (3 + 1));
    EXPECT_EQ(crest.Count, k);
    EXPECT_EQ(ratio.Count, k);
    EXPECT_EQ(crest.YMin, lo);
    EXPECT_EQ(crest.YMax, hi);
    EXPECT_EQ(dia_.traces.KBfTraces[0].Count, 0);

    // A later view rebuilds the r.m.s. trace but leaves the step curves.
    ASSERT_EQ(fill(0.0, 10.0), errOk);
    EXPECT_EQ(rms.XMax, 10.0);
    EXPECT_EQ(crest.Count, k);
    EXPECT_EQ(crest.X[k - 1], end + s.Files[1].SampleInterval);

    // Spectra and rows without a trace of the kind are refused.
    for (const auto& [row, kind] : {std::pair{0, bkAmplit}, {0, bkPDS}, {6, bkKennVal}, {0, bkWeightResponse},
                                    {0, bkMeanAmplit}}) {
        SCOPED_TRACE(testing::Message() << "row " << row << " kind " << int(kind));
        EXPECT_EQ(dm_->FillChannelTrace(dia_, *rwBuf_, row, 0.0, end, kind, true, false, s.NormCode), errGeneral);
    }
}

// Spectrum traces show the block's mean spectra (amplitude and power
// density, unweighted and weighted) of the row's direction, cut to the
// lines of the view. Expected: the same decimation or band sums over the
// mean spectrum as the evaluation left it in the cache, and the largest
// point at the row's sine (5, 10, 15 Hz).
TEST_F(TraceFeeding, SpectrumTracesShowTheBlockMeanSpectrum)
{
    // Without a cache folder (its place is taken by a file) the failure is
    // reported and the trace left empty and not valid, so that no chart of
    // an empty spectrum is offered.
    std::ofstream(dir_ / "blocked");
    TRWBuf noCache(dir_ / "blocked");
    TTraceData& none = dia_.traces.AmplitTraces[0];
    none.Count = 7;
    none.Valid = true;
    EXPECT_LT(dm_->FillSpectrumTrace(dia_, noCache, 0, 1.0, 50.0, 2, false, false), 0);
    EXPECT_EQ(none.Count, 0);
    EXPECT_FALSE(none.Valid);

    AddRaw("a.vmd", 20000, 0, false);
    AddRaw("b.vmd", 10000, 0, false);
    block_->AxisWeightings = {3, 3, 3};
    dm_->CurData = *block_;
    TMultiFileDataStru& s = dm_->CurData;
    ASSERT_EQ(Loader()(s), errOk);
    TCalc calc(*rwBuf_, nullptr);
    for (int f = 0; f < 2; ++f) {
        s.CurrentFile = f;
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(calc.CalcChannel(s, c, 3), errOk);
    }
    ASSERT_EQ(CalcMultiFileSpectrum(s, *rwBuf_), errOk);
    const double df = s.CurveStep;
    const int32_t lines = s.CurveLength;

    struct Case {
        int row, kind;
        bool weighted, thirdOctave;
        double f0, f1;
        int32_t i0, i1;  // lines of the view
    };
    const Case cases[] = {
        {0, 2, false, false, 0.0, 100.0, 0, int32_t(100.0 / df)},
        {1, 2, true, false, 2.0, 1e6, int32_t(2.0 / df), lines - 1},
        {2, 3, false, false, 1.0, 40.0, int32_t(1.0 / df), int32_t(40.0 / df)},
        {0, 2, true, true, 0.0, 100.0, 0, int32_t(100.0 / df)},
        {2, 2, false, true, 1.0, 1e6, int32_t(1.0 / df), lines - 1},
        {1, 3, true, true, 0.5, 60.0, int32_t(0.5 / df), int32_t(60.0 / df)},  // bands only for amplitudes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " kind " << c.kind << " weighted " << c.weighted
                                        << " third octave " << c.thirdOctave);
        ASSERT_EQ(dm_->FillSpectrumTrace(dia_, *rwBuf_, c.row, c.f0, c.f1, c.kind, c.weighted, c.thirdOctave),
                  errOk);
        TTraceData& t = *dia_.GetTrace(c.row, c.kind, c.weighted);
        const double sine = 5.0 * (c.row + 1);

        s.CurrentFile = 0;
        ASSERT_EQ(rwBuf_->SetSource(s), errOk);
        TDoubleArray mean;
        ASSERT_EQ(rwBuf_->ReadBufFile(c.kind == 2 ? bkMeanAmplit : bkMeanPDS, s.Files[0].ChanInfo[c.row].Direction,
                                      0, nullptr, nullptr, nullptr, mean, lines, c.weighted),
                  errOk);
        TDiaTraces expectedSet;
        TTraceData& expected = expectedSet.AmplitTraces[0];
        const bool bands = c.thirdOctave && c.kind == 2;
        if (bands)
            ASSERT_GT(ThirdOctaveSpectrum(mean, c.i0, c.i1, df, expected), 0);
        else
            ASSERT_GT(DecimateTrace(mean, 0, dmLogBuckets, 1200, 0, expected, df, 0.0, c.i1, c.i0), 0);

        ASSERT_EQ(t.Count, expected.Count);
        EXPECT_TRUE(std::equal(t.X.begin(), t.X.begin() + t.Count, expected.X.begin()));
        EXPECT_TRUE(std::equal(t.Y.begin(), t.Y.begin() + t.Count, expected.Y.begin()));
        EXPECT_TRUE(t.Valid);
        EXPECT_EQ(t.XMin, c.f0);
        EXPECT_EQ(t.XMax, c.f1);
        EXPECT_EQ(t.YMin, 0.0);
        const auto top = std::max_element(t.Y.begin(), t.Y.begin() + t.Count) - t.Y.begin();
        if (bands) {
            int32_t band = 0;
            TThirdOctaveBand edges;
            ASSERT_EQ(FindThirdOctaveBand(sine, 0.0, band, edges), 0);
            EXPECT_DOUBLE_EQ(t.X[top], edges.Centre);
        } else {
            EXPECT_NEAR(t.X[top], sine, 0.5);
        }
    }

    EXPECT_EQ(dm_->FillSpectrumTrace(dia_, *rwBuf_, 0, 0.0, 100.0, 0, false, false), errGeneral);
    EXPECT_EQ(dm_->FillSpectrumTrace(dia_, *rwBuf_, 0, 0.0, 100.0, 11, false, false), errGeneral);
    EXPECT_EQ(dm_->FillSpectrumTrace(dia_, *rwBuf_, 6, 0.0, 100.0, 2, false, false), errGeneral);
}

// With the DIN 4150-2 norm the weighted running r.m.s. brings KB data
// instead: one step of 30 s per cycle from each file's start, so a file
// starting at 600 s with 3 cycles gives points at 600, 630, 630, 660, 660,
// 690 s. Masked views read the file's masked cache when its mask is on.
// The cache files are written here with known values.
TEST_F(TraceFeeding, KbCyclesAndMaskedCaches)
{
    auto d = synth::DefaultDescription();
    d.rate = 10.0;
    d.samples = 6000;  // 600 s
    AddFile("a.vmd", d);
    d.samples = 1000;
    AddFile("b.vmd", d);
    block_->AxisWeightings = {100, 100, 100};
    block_->Files[1].MaskOn = true;
    block_->Files[1].MaskID = 0x1234;
    dm_->CurData = *block_;
    TMultiFileDataStru& s = dm_->CurData;
    ASSERT_DOUBLE_EQ(s.Files[1].StartSec, 600.0);
    const int dir = s.Files[0].ChanInfo[0].Direction;

    const auto write = [&](int f, uint16_t mask, int32_t cycles, std::initializer_list<double> kbft, double value) {
        s.CurrentFile = f;
        ASSERT_EQ(rwBuf_->SetSource(s), errOk);
        TKBData kb;
        kb.Count = cycles;
        std::copy(kbft.begin(), kbft.end(), kb.KBft.begin());
        const TDoubleArray values(std::size_t(s.Files[f].BufferLength), value);
        ASSERT_EQ(rwBuf_->WriteBufFile(bkKennVal, dir, mask, &kb, nullptr, nullptr, values, s.Files[f].BufferLength, 1),
                  errOk);
    };
    write(0, 0, 2, {1.5, 2.5}, 1.0);
    write(1, 0, 3, {0.5, 3.0, 1.0}, 2.0);
    write(1, 0x1234, 1, {9.0}, 7.0);

    const double end = s.Files[1].EndSec;
    ASSERT_EQ(dm_->FillChannelTrace(dia_, *rwBuf_, 0, 0.0, end, bkKennVal, true, false, 100), errOk);
    const TTraceData& kbf = dia_.traces.KBfTraces[0];
    const double xs[] = {0, 30, 30, 60, 600, 630, 630, 660, 660, 690};
    const double ys[] = {1.5, 1.5, 2.5, 2.5, 0.5, 0.5, 3.0, 3.0, 1.0, 1.0};
    ASSERT_EQ(kbf.Count, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(kbf.X[i], xs[i]) << i;
        EXPECT_EQ(kbf.Y[i], ys[i]) << i;
    }
    EXPECT_TRUE(kbf.Valid);
    EXPECT_EQ(kbf.YMin, 0.5);
    EXPECT_EQ(kbf.YMax, 3.0);
    EXPECT_EQ(dia_.traces.CrestTraces[0].Count, 0);
    EXPECT_EQ(dm_->KBData[0].Count, 3);

    // The r.m.s. trace shows each file's values; the second file's masked
    // cache only in a masked view. The KB curve stays as it was built.
    const TTraceData& rms = dia_.traces.RmsTracesW[0];
    std::ptrdiff_t firstFilePoints = 0;
    for (const auto& [masked, second] : {std::pair{false, 2.0}, {true, 7.0}}) {
        SCOPED_TRACE(masked);
        ASSERT_EQ(dm_->FillChannelTrace(dia_, *rwBuf_, 0, 0.0, end, bkKennVal, true, masked, 100), errOk);
        const auto split = std::partition_point(rms.X.begin(), rms.X.begin() + rms.Count,
                                                [](double x) { return x < 600.0; }) - rms.X.begin();
        ASSERT_GT(split, 0);
        firstFilePoints = split;
        ASSERT_LT(split, rms.Count);
        EXPECT_TRUE(std::all_of(rms.Y.begin(), rms.Y.begin() + split, [](double y) { return y == 1.0; }));
        EXPECT_TRUE(std::all_of(rms.Y.begin() + split, rms.Y.begin() + rms.Count,
                                [&](double y) { return y == second; }));
        EXPECT_EQ(kbf.Count, 10);
        EXPECT_EQ(kbf.Y[2], 2.5);
    }

    // A missing cache file ends the filling with the cache layer's code;
    // the points of the files before it stay.
    s.Files[1].MaskID = 0x4321;
    ASSERT_EQ(dm_->FillChannelTrace(dia_, *rwBuf_, 0, 0.0, end, bkKennVal, true, true, 100), errFileMissing);
    EXPECT_EQ(rms.Count, firstFilePoints);
    EXPECT_EQ(rms.Y[0], 1.0);

    // A cache file cut short after its header was written is a read error,
    // and the points the short file began to write are dropped.
    s.CurrentFile = 1;
    ASSERT_EQ(rwBuf_->SetSource(s), errOk);
    TBufFile probe;
    ASSERT_EQ(rwBuf_->OpenBufFile(bkKennVal, dir, probe, 0, nullptr, nullptr, s.Files[1].BufferLength, 1), errOk);
    probe.Close();
    const std::string name = rwBuf_->GetBufFileName(rwBuf_->Header);
    std::filesystem::resize_file(name, std::filesystem::file_size(name) - 8 * 600);
    ASSERT_EQ(dm_->FillChannelTrace(dia_, *rwBuf_, 0, 0.0, end, bkKennVal, true, false, 100), errFileRead);
    EXPECT_EQ(rms.Count, firstFilePoints);
}

// Level files draw their interval values as steps, one period wide, from
// each file's start: 100 and 50 periods of 1 s fit their shares of the 1200
// points as 200 and 100 points. The view's end, the end of the last period,
// adds no step beyond the data.
TEST_F(TraceFeeding, LevelFilesDrawSteps)
{
    auto d = synth::DefaultDescription();
    d.longTime = true;
    // Levels that change from period to period (a sine's level is steady).
    for (auto& c : d.channels)
        c.signal = {synth::SignalSpec::Ramp, 0.0, 0.01, 0.5};
    d.samples = 100;
    AddFile("a.vlt", d);
    d.samples = 50;
    AddFile("b.vlt", d);
    dm_->CurData = *block_;
    TMultiFileDataStru& s = dm_->CurData;
    ASSERT_EQ(Loader()(s), errOk);
    ASSERT_DOUBLE_EQ(s.Files[1].StartSec, 100.0);
    const double end = s.Files[1].EndSec;
    ASSERT_EQ(dm_->FillChannelTrace(dia_, *rwBuf_, 2, 0.0, end, bkLevelValue2, true, false, s.NormCode), errOk);
    const TTraceData& t = dia_.traces.IntervalTracesW[1][2];
    ASSERT_EQ(t.Count, 300);
    int32_t k = 0;
    for (int f = 0; f < 2; ++f) {
        const TMeasFileInfo& file = s.Files[f];
        const TDoubleArray v = CacheOf(f, bkLevelValue2, file.ChanInfo[2].Direction, 1);
        for (int32_t i = 0; i < file.UsedSamples; ++i, k += 2) {
            SCOPED_TRACE(testing::Message() << "file " << f << " period " << i);
            EXPECT_EQ(t.X[k], file.StartSec + i);
            EXPECT_EQ(t.X[k + 1], file.StartSec + i + 1);
            EXPECT_EQ(t.Y[k], v[file.PreSamples + i]);
            EXPECT_EQ(t.Y[k + 1], v[file.PreSamples + i]);
        }
    }
    EXPECT_GT(t.YMax, t.YMin);
}

// Chart kinds and cache kinds map both ways; kinds without a partner give
// -1 (cache kind to chart kind) or 0 (chart kind to cache kind).
TEST(TraceKinds, MapBothWays)
{
    const struct {
        int buf, dia;
    } pairs[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::Message() << p.buf << " <-> " << p.dia);
        EXPECT_EQ(TDataModul::BufKindToDiaKind(TBufKind(p.buf)), p.dia);
        EXPECT_EQ(TDataModul::DiaKindToBufKind(p.dia), p.buf);
    }
    for (int buf : {4, 11, 12, 13, 255})
        EXPECT_EQ(TDataModul::BufKindToDiaKind(TBufKind(buf)), -1) << buf;
    for (int dia : {4, 5, 12, 13, 255, -1})
        EXPECT_EQ(TDataModul::DiaKindToBufKind(dia), bkSignal) << dia;
}

// A view gives the data inside it its share of 1200 points; a block of
// 100 s here.
TEST_F(TraceFeeding, DisplayPointsOfAView)
{
    TMultiFileDataStru& s = dm_->CurData;
    s.FileCount = 1;
    s.Files[0].Valid = true;
    s.Files[0].EndSec = 100.0;
    const struct {
        double t0, t1;
        int32_t points;
    } cases[] = {
        {-10.0, 110.0, 1000}, {0.0, 0.0, 1200}, {30.0, 30.0, 1200}, {0.0, 100.0, 1200},
        {25.0, 75.0, 1200},   {0.0, 200.0, 600}, {-100.0, 100.0, 600}, {50.0, 150.0, 600},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dm_->GetDisplayPointCount(c.t0, c.t1), c.points) << c.t0 << " .. " << c.t1;
}

} // namespace
} // namespace kel
