#include "tdeval/Calc.h"

#include "Commands.h"
#include "AnalogueWeightings.h"
#include "PipelineFixture.h"
#include "support/ErrorCode.h"
#include "tddata/Progress.h"
#include "tddata/RawSamples.h"
#include "tdeval/Characteristics.h"
#include "tdeval/FreqWeighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace kel {
namespace {

using test::PipelineFixture;

constexpr double Rate = 1024.0;
constexpr int64_t Samples = 262144;   // 256 s: two spectrum blocks of 2 * 65536
// The first 10 s are left out of the characteristic values: the weighting
// filters start on a sine that begins at 0 and ring for a while.
constexpr int PreCount = 10240;

struct SineCase {
    int block;          // kelsynth channel block 0 X1, 1 Y1, 2 Z1
    double f, amplitude;
    uint8_t weighting;  // of the axis
};

synth::Description Sines(const SineCase (&cases)[3])
{
    auto d = synth::DefaultDescription();
    d.rate = Rate;
    d.samples = Samples;
    d.pre = PreCount;
    for (int c = 0; c < 3; ++c) {
        d.channels[c].block = cases[c].block;
        d.channels[c].scale = 0.0001;
        d.channels[c].signal = {synth::SignalSpec::Sine, cases[c].f, cases[c].amplitude, 0.0};
    }
    return d;
}

class ChannelPipeline : public PipelineFixture {};

// A sine of amplitude a at f, weighted by W: a steady sine of amplitude
// B = a |W(f)| whose closed forms are a_w = MTVV = B/sqrt(2), peak B, crest
// factor sqrt(2), VDV = (3/8 B^4 T)^(1/4), and the spectrum line at f holds
// its r.m.s. B/sqrt(2). |W(f)| is the analytic magnitude (checked against
// the standards' tables elsewhere), the evaluation runs the IIR filter.
TEST_F(ChannelPipeline, SinesGiveTheClosedForms)
{
    const SineCase files[2][3] = {
        {{0, 1.0, 2.0, 3}, {1, 4.0, 1.0, 3}, {2, 8.0, 1.5, 7}},
        {{0, 16.0, 2.0, 3}, {1, 31.5, 3.0, 3}, {2, 2.0, 1.0, 7}},
    };
    block_->AxisWeightings = {3, 3, 7};
    for (int i = 0; i < 2; ++i) {
        AddFile("sine" + std::to_string(i) + ".vmd", Sines(files[i]));
        block_->CurrentFile = i;
        TCalc calc(*rwBuf_, nullptr);
        EXPECT_EQ(calc.LoadChannel(*block_, 0, false, 0), errFileMissing);  // not converted yet
        TNewBuf newBuf(*rwBuf_, nullptr);
        ASSERT_EQ(newBuf.Convert(*block_, i), errOk);
        for (int c = 0; c < 3; ++c) {
            const SineCase& sc = files[i][c];
            SCOPED_TRACE(testing::Message() << "file " << i << " " << sc.f << " Hz weighting " << int(sc.weighting));
            double w = 0.0;
            ASSERT_EQ(WeightingMagnitude(sc.weighting, sc.f, w), errOk);
            const double b = sc.amplitude * w;
            TChannelSpectra spectra;
            ASSERT_EQ(calc.CalcChannel(*block_, c, sc.weighting, nullptr, nullptr, &spectra), errOk);
            const TChanInfoStru& info = block_->Files[i].ChanInfo[c];
            const double T = (Samples - PreCount) / Rate;
            EXPECT_NEAR(info.Values[2] / (b / std::sqrt(2.0)), 1.0, 0.01) << "a_w";
            EXPECT_NEAR(info.Values[0] / (b / std::sqrt(2.0)), 1.0, 0.01) << "MTVV";
            EXPECT_NEAR(info.Values[4] / std::pow(3.0 / 8.0 * std::pow(b, 4) * T, 0.25), 1.0, 0.01) << "VDV";
            EXPECT_NEAR(std::fabs(info.PeakValue) / b, 1.0, 0.01) << "peak";
            EXPECT_NEAR(info.CrestFactor / std::sqrt(2.0), 1.0, 0.01) << "crest factor";
            ASSERT_EQ(spectra.Amplitude.size(), 65536u);
            EXPECT_DOUBLE_EQ(spectra.Df, Rate / 131072.0);
            const auto line = static_cast<std::size_t>(std::lround(sc.f / spectra.Df));
            EXPECT_NEAR(spectra.Amplitude[line] / (b / std::sqrt(2.0)), 1.0, 0.01) << "spectrum line";
        }
    }
}

// Motion sickness (Wf): its filter's pre-run is twice as long as the other
// rows', so a channel must read the head its own row needs. Two-minute
// recordings, at the filter's design rate (longer than either pre-run) and
// at 60 Hz (shorter than both), give the closed forms of steady sines
// weighted by the analogue Wf of ISO 2631-1. The first 30 s, where the
// filter settles, are left out of the characteristic values.
TEST_F(ChannelPipeline, MotionSicknessChannelsOfTwoMinutes)
{
    const test::TAnalogueWeighting wf = *test::AnalogueWeighting(5);
    const double f[3] = {0.16, 0.25, 0.5}, a[3] = {1.0, 2.0, 1.5};
    const double rates[] = {2734.718, 60.0};
    block_->AxisWeightings = {5, 5, 5};
    for (int i = 0; i < 2; ++i) {
        const double rate = rates[i];
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        auto d = synth::DefaultDescription();
        d.rate = rate;
        d.samples = std::llround(120.0 * rate);
        d.pre = static_cast<int>(std::lround(30.0 * rate));
        for (int c = 0; c < 3; ++c) {
            d.channels[c].weighting = 5;
            d.channels[c].scale = 0.0001;
            d.channels[c].signal = {synth::SignalSpec::Sine, f[c], a[c], 0.0};
        }
        AddFile("wf" + std::to_string(i) + ".vmd", d);
        block_->CurrentFile = i;
        TNewBuf newBuf(*rwBuf_, nullptr);
        ASSERT_EQ(newBuf.Convert(*block_, i), errOk);
        TCalc calc(*rwBuf_, nullptr);
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << f[c] << " Hz");
            ASSERT_EQ(calc.CalcChannel(*block_, c, 5), errOk);
            const double b = a[c] * test::AnalogueMagnitude(wf, f[c]);
            const double T = 90.0;
            const TChanInfoStru& info = block_->Files[i].ChanInfo[c];
            EXPECT_NEAR(info.Values[2] / (b / std::sqrt(2.0)), 1.0, 0.01) << "a_w";
            EXPECT_NEAR(info.Values[4] / std::pow(3.0 / 8.0 * std::pow(b, 4) * T, 0.25), 1.0, 0.02) << "VDV";
        }
    }
}

TEST_F(ChannelPipeline, UnweightedSpectrumHoldsTheSinesRms)
{
    // Row 255 (a weighting code without a filter) passes the signal on.
    const SineCase cases[3] = {{0, 10.0, 2.0, 255}, {1, 20.0, 1.0, 255}, {2, 40.0, 0.5, 255}};
    AddFile("flat.vmd", Sines(cases));
    TNewBuf newBuf(*rwBuf_, nullptr);
    ASSERT_EQ(newBuf.Convert(*block_, 0), errOk);
    TCalc calc(*rwBuf_, nullptr);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        TChannelSpectra spectra;
        ASSERT_EQ(calc.CalcChannel(*block_, c, 255, nullptr, nullptr, &spectra), errOk);
        const double rms = cases[c].amplitude / std::sqrt(2.0);
        const auto line = static_cast<std::size_t>(std::lround(cases[c].f / spectra.Df));
        EXPECT_NEAR(spectra.Amplitude[line], rms, 1e-3 * rms);
        EXPECT_NEAR(spectra.Density[line], rms * rms / spectra.Df, 1e-2 * rms * rms / spectra.Df);
        EXPECT_NEAR(block_->Files[0].ChanInfo[c].Values[2], rms, 1e-3 * rms);
    }
}

// The weighted running r.m.s. is cached as the pass forms it, with the
// result vector and the interval rows or KB data that the pass hands back:
// a steady sine's weighted running r.m.s. is a |W(f)| / sqrt(2) once the
// time constant has passed.
TEST_F(ChannelPipeline, RunningRmsIsCachedWithItsResults)
{
    const SineCase cases[3] = {{0, 8.0, 2.0, 3}, {1, 8.0, 1.0, 100}, {2, 8.0, 1.0, 3}};
    AddFile("rms.vmd", Sines(cases));
    block_->AxisWeightings = {3, 100, 3};
    TNewBuf newBuf(*rwBuf_, nullptr);
    ASSERT_EQ(newBuf.Convert(*block_, 0), errOk);
    TCalc calc(*rwBuf_, nullptr);
    const TMeasFileInfo& file = block_->Files[0];
    for (int c = 0; c < 2; ++c) {
        const SineCase& sc = cases[c];
        SCOPED_TRACE(int(sc.weighting));
        TMtvvArray rows;
        TKBData kb;
        ASSERT_EQ(calc.CalcChannel(*block_, c, sc.weighting, &rows, &kb), errOk);
        const TChanInfoStru& info = file.ChanInfo[c];
        TDoubleArray weightedRms, results;
        ASSERT_EQ(rwBuf_->SetSource(*block_), errOk);
        TMtvvArray cachedRows;
        ASSERT_EQ(rwBuf_->ReadBufFile(bkKennVal, info.Direction, 0, nullptr, &cachedRows, &results, weightedRms,
                                      file.BufferLength, 1),
                  errOk);
        ASSERT_EQ(weightedRms.size(), std::size_t(file.BufferLength));
        const std::size_t mid = Samples / 2;
        EXPECT_DOUBLE_EQ(results[rsAw], info.Values[2]);
        EXPECT_DOUBLE_EQ(results[rsVdv], info.Values[4]);
        EXPECT_DOUBLE_EQ(results[rsPeak], info.PeakValue);
        if (sc.weighting == 100) {
            TKBData cached;
            ASSERT_EQ(rwBuf_->ReadKBData(info.Direction, cached, 0), errOk);
            EXPECT_GT(kb.Count, 0);
            EXPECT_EQ(cached.Count, kb.Count);
            EXPECT_DOUBLE_EQ(cached.KBftm, kb.KBftm);
            EXPECT_DOUBLE_EQ(cached.KBfmax, info.KBFmax);
        } else {
            double w = 0.0;
            ASSERT_EQ(WeightingMagnitude(sc.weighting, sc.f, w), errOk);
            EXPECT_NEAR(weightedRms[mid] / (sc.amplitude * w / std::sqrt(2.0)), 1.0, 0.01);
            ASSERT_EQ(cachedRows.size(), rows.size());
            EXPECT_GT(rows[0].Duration, 0.0);
            EXPECT_DOUBLE_EQ(cachedRows[0].Rms, rows[0].Rms);
            EXPECT_DOUBLE_EQ(cachedRows[1].RmsMax, rows[1].RmsMax);
        }
    }
}

// The running r.m.s. of a whole record in one piece, as the evaluation
// defines it: the squares with the first 100 faded in, their cumulative sums
// C, sqrt(C[i] / (i+1)) while the window of T samples fills and
// sqrt(|C[i] - C[i-T]| / T) after.
std::vector<double> WholeRecordRunningRms(const TDoubleArray& x, int64_t n, int64_t T)
{
    std::vector<double> c(static_cast<std::size_t>(n)), r(c.size());
    for (int64_t i = 0; i < n; ++i)
        c[i] = x[i] * x[i];
    FadeInSquares(c.data(), n);
    for (int64_t i = 1; i < n; ++i)
        c[i] += c[i - 1];
    for (int64_t i = 0; i < n; ++i)
        r[i] = i < T ? RangeRms(c.data(), 0, i + 1) : std::sqrt(std::fabs(c[i] - c[i - T]) / double(T));
    return r;
}

// The unweighted running r.m.s. is cached beside the weighted one for the
// diagram. Formed block by block in the streamed pass (the record spans two
// blocks, so windows cross a block boundary), it equals the whole-record
// computation over the unweighted signal; once a window has filled, a sine
// of amplitude A gives A/sqrt(2) whatever the channel's weighting, for each
// averaging time (the sines fill each window with whole half periods).
TEST_F(ChannelPipeline, UnweightedRunningRmsIsCachedForTheDiagram)
{
    const SineCase cases[3] = {{0, 16.0, 2.0, 3}, {1, 8.0, 1.0, 100}, {2, 4.0, 1.5, 2}};
    AddFile("plain.vmd", Sines(cases));
    block_->AxisWeightings = {3, 100, 2};
    const TMeasFileInfo& file = block_->Files[0];
    ASSERT_GT(Samples, 131072) << "one stream block would not show the carried state";
    const struct {
        int tiOption;
        int64_t window;
    } averaging[] = {{0, 128}, {1, 1024}, {2, 8192}};
    for (const auto& ti : averaging) {
        // The averaging time is part of every cache file's header.
        block_->TiOption = ti.tiOption;
        ASSERT_EQ(rwBuf_->ClearWorkDir(false), errOk);
        TNewBuf newBuf(*rwBuf_, nullptr);
        ASSERT_EQ(newBuf.Convert(*block_, 0), errOk);
        for (int c = 0; c < 3; ++c) {
            const SineCase& sc = cases[c];
            SCOPED_TRACE(testing::Message() << "Ti option " << ti.tiOption << ", " << sc.f << " Hz weighting "
                                            << int(sc.weighting));
            TCalc calc(*rwBuf_, nullptr);
            ASSERT_EQ(calc.CalcChannel(*block_, c, sc.weighting), errOk);
            const uint8_t direction = file.ChanInfo[c].Direction;
            TDoubleArray signal, plainRms, weightedRms;
            ASSERT_EQ(ReadCache(bkSignal, direction, file.BufferLength, signal, 0), errOk);
            ASSERT_EQ(ReadCache(bkKennVal, direction, file.BufferLength, plainRms, 0), errOk);
            ASSERT_EQ(ReadCache(bkKennVal, direction, file.BufferLength, weightedRms, 1), errOk);
            ASSERT_EQ(plainRms.size(), std::size_t(file.BufferLength));
            const std::vector<double> whole = WholeRecordRunningRms(signal, Samples, ti.window);
            EXPECT_TRUE(std::equal(whole.begin(), whole.end(), plainRms.begin()))
                << "streamed and whole-record running r.m.s. differ";
            for (std::size_t i = Samples; i < plainRms.size(); ++i)
                ASSERT_EQ(plainRms[i], 0.0) << i;
            const double closed = sc.amplitude / std::sqrt(2.0);
            double worst = 0.0;
            for (int64_t i = ti.window + 100; i < Samples; ++i)
                worst = std::max(worst, std::fabs(plainRms[i] - closed));
            EXPECT_LT(worst, 1e-4 * sc.amplitude) << "filled windows against A/sqrt(2)";
            // The weighting changes these sines, so the two files differ.
            EXPECT_GT(std::fabs(weightedRms[Samples / 2] - plainRms[Samples / 2]), 0.01 * closed);
        }
    }
}

TEST(SpectrumAverager, ShortLastBlockAndBlockSplitting)
{
    // A sine on a line fed in uneven pieces gives the same spectrum as in
    // one piece; a record shorter than a block is padded and corrected.
    const int lines = 256;
    const double dt = 1.0 / 512.0;
    std::vector<double> x(4 * lines * 2);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(2 * M_PI * 32.0 * i * dt);
    TSpectrumAverager one, pieces;
    ASSERT_EQ(one.Begin(lines, int64_t(x.size()), dt), errOk);
    ASSERT_EQ(pieces.Begin(lines, int64_t(x.size()), dt), errOk);
    one.Add(x.data(), int64_t(x.size()));
    for (std::size_t at = 0; at < x.size(); at += 77)
        pieces.Add(x.data() + at, int64_t(std::min<std::size_t>(77, x.size() - at)));
    TDoubleArray a1, d1, a2, d2;
    double df1 = 0, df2 = 0;
    ASSERT_EQ(one.Finish(a1, d1, df1), errOk);
    ASSERT_EQ(pieces.Finish(a2, d2, df2), errOk);
    EXPECT_EQ(a1, a2);
    EXPECT_DOUBLE_EQ(df1, 1.0);
    EXPECT_NEAR(a1[32], std::sqrt(0.5), 1e-12);
    EXPECT_EQ(TSpectrumAverager().Begin(100, 10, dt), errGeneral);
}

TEST_F(ChannelPipeline, CancelAndBadChannels)
{
    const SineCase cases[3] = {{0, 10.0, 1.0, 3}, {1, 10.0, 1.0, 3}, {2, 10.0, 1.0, 3}};
    AddFile("c.vmd", Sines(cases));
    TNewBuf newBuf(*rwBuf_, nullptr);
    ASSERT_EQ(newBuf.Convert(*block_, 0), errOk);
    const int before = CacheFileCount();
    TFakeProgress progress(1);
    TCalc calc(*rwBuf_, &progress);
    EXPECT_EQ(calc.CalcChannel(*block_, 0, 3), errUserAbort);
    EXPECT_EQ(calc.CalcChannel(*block_, 6, 3), errGeneral);
    EXPECT_EQ(calc.CalcChannel(*block_, -1, 3), errGeneral);
    // A weighted signal cut short by a cancel is never found later.
    TFakeProgress late(3);
    TCalc calc2(*rwBuf_, &late);
    const int r = calc2.CalcChannel(*block_, 1, 3);
    EXPECT_EQ(r, errUserAbort);
    TCalc fresh(*rwBuf_, nullptr);
    ASSERT_EQ(fresh.CalcChannel(*block_, 1, 3), errOk);
    EXPECT_GT(CacheFileCount(), before);
}

// The harness runs the same road: a two-file block, the JSON names every field.
TEST_F(ChannelPipeline, EvaluateCommandPrintsTheBlock)
{
    const SineCase cases[3] = {{0, 4.0, 1.0, 3}, {1, 8.0, 1.0, 3}, {2, 8.0, 1.0, 2}};
    auto d = Sines(cases);
    d.samples = 20000;
    const auto bytes = synth::Synthesize(d);
    for (const char* name : {"e1.vmd", "e2.vmd"})
        std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::ostringstream out, err;
    const std::vector<std::string> args = {(dir_ / "e1.vmd").string(), (dir_ / "e2.vmd").string(), "--exposure",
                                           "480", "--a8", "2"};
    ASSERT_EQ(cli::cmdEvaluate(args, out, err), 0) << err.str() << out.str();
    const std::string json = out.str();
    for (const char* key : {"\"result\": 0", "\"FileName\": \"e2.vmd\"", "\"summary\"", "\"A8\"", "\"KBFTm\"",
                            "\"EvDuration\"", "\"A8Values\"", "\"NormIndex\": 2", "\"SensorPresent\": [true"})
        EXPECT_NE(json.find(key), std::string::npos) << key;
    EXPECT_NE(err.str().find("e1.vmd"), std::string::npos);
    std::ostringstream out2, err2;
    EXPECT_EQ(cli::cmdEvaluate(std::vector<std::string>{}, out2, err2), 2);
    EXPECT_EQ(cli::cmdEvaluate(std::vector<std::string>{(dir_ / "missing.vmd").string()}, out2, err2), 1);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// The channels of a file evaluated at once must leave exactly what the
// channels one after the other leave: the same records bit for bit and the
// same cache files; a cancel in the window stops them all.
TEST_F(ChannelPipeline, ChannelsAtOnceEqualChannelsInTurn)
{
    const SineCase cases[3] = {{0, 4.0, 1.0, 3}, {1, 8.0, 1.5, 3}, {2, 12.5, 2.0, 2}};
    AddFile("p.vmd", Sines(cases));
    TNewBuf newBuf(*rwBuf_, nullptr);
    ASSERT_EQ(newBuf.Convert(*block_, 0), errOk);
    const int channels[3] = {0, 1, 2};
    const uint8_t weightings[3] = {3, 3, 2};

    auto inTurn = std::make_unique<TMultiFileDataStru>(*block_);
    TCalc calc(*rwBuf_, nullptr);
    for (int c = 0; c < 3; ++c)
        ASSERT_EQ(calc.CalcChannel(*inTurn, c, weightings[c]), errOk);
    std::vector<TDoubleArray> cachedInTurn;
    for (int c = 0; c < 3; ++c)
        for (const uint8_t weighted : {0, 1})
            for (const uint8_t kind : {bkKennVal, bkAmplit, bkPDS}) {
                TDoubleArray v;
                ASSERT_EQ(ReadCache(kind, block_->Files[0].ChanInfo[c].Direction, kind == bkKennVal ? block_->Files[0].BufferLength : block_->Files[0].FFTLength, v, weighted), errOk);
                cachedInTurn.push_back(v);
            }
    ASSERT_EQ(rwBuf_->ClearWorkDir(false), errOk);
    ASSERT_EQ(newBuf.Convert(*block_, 0), errOk);

    TFakeProgress progress;
    TCalc parallel(*rwBuf_, &progress);
    int results[3] = {-99, -99, -99};
    ASSERT_EQ(parallel.CalcChannels(*block_, channels, weightings, results), errOk);
    EXPECT_EQ(results[0], errOk);
    EXPECT_EQ(results[2], errOk);
    EXPECT_GT(progress.Steps, 3 * 3);   // every channel's steps reached the window
    std::size_t at = 0;
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const TChanInfoStru& a = inTurn->Files[0].ChanInfo[c];
        const TChanInfoStru& b = block_->Files[0].ChanInfo[c];
        EXPECT_EQ(a.Values, b.Values);
        EXPECT_EQ(a.PeakValue, b.PeakValue);
        EXPECT_EQ(a.PeakTime, b.PeakTime);
        EXPECT_EQ(a.CrestFactor, b.CrestFactor);
        for (const uint8_t weighted : {0, 1})
            for (const uint8_t kind : {bkKennVal, bkAmplit, bkPDS}) {
                TDoubleArray v;
                ASSERT_EQ(ReadCache(kind, b.Direction, kind == bkKennVal ? block_->Files[0].BufferLength : block_->Files[0].FFTLength, v, weighted), errOk);
                EXPECT_EQ(v, cachedInTurn[at++]) << "kind " << int(kind) << " weighted " << int(weighted);
            }
    }
}

TEST_F(ChannelPipeline, ChannelsAtOnceStopTogetherAndRefuseBadLists)
{
    const SineCase cases[3] = {{0, 10.0, 1.0, 3}, {1, 10.0, 1.0, 3}, {2, 10.0, 1.0, 3}};
    AddFile("q.vmd", Sines(cases));
    TNewBuf newBuf(*rwBuf_, nullptr);
    ASSERT_EQ(newBuf.Convert(*block_, 0), errOk);
    const uint8_t weightings[3] = {3, 3, 3};

    const int twice[2] = {1, 1};
    const int three[3] = {0, 1, 2};
    TCalc calc(*rwBuf_, nullptr);
    EXPECT_EQ(calc.CalcChannels(*block_, twice, std::span(weightings, 2)), errGeneral);
    EXPECT_EQ(calc.CalcChannels(*block_, three, std::span(weightings, 2)), errGeneral);

    // A cancel at the window's second step ends the run with -8; a channel
    // it stopped leaves no running r.m.s., weighted or not, that a later run
    // would take.
    TFakeProgress progress(2);
    TCalc cancelled(*rwBuf_, &progress);
    int results[3] = {};
    EXPECT_EQ(cancelled.CalcChannels(*block_, three, weightings, results), errUserAbort);
    int stopped = 0;
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(results[c] == errUserAbort || results[c] == errOk) << results[c];
        if (results[c] == errUserAbort) {
            ++stopped;
            for (const uint8_t weighted : {0, 1}) {
                TDoubleArray v;
                EXPECT_NE(ReadCache(bkKennVal, block_->Files[0].ChanInfo[c].Direction, block_->Files[0].BufferLength,
                                    v, weighted),
                          errOk);
            }
        }
    }
    EXPECT_GT(stopped, 0);
    TFakeProgress counting;
    TCalc again(*rwBuf_, &counting);
    ASSERT_EQ(again.CalcChannels(*block_, three, weightings), errOk);
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(block_->Files[0].ChanInfo[c].Values[0], 0.0);
}

} // namespace
} // namespace kel
