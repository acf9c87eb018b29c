#include "PipelineFixture.h"
#include "kelsynth/OldFileSynth.h"
#include "support/ErrorCode.h"
#include "tddata/OldFileHeader.h"
#include "tddata/RawSamples.h"
#include "tdeval/BlockSummary.h"
#include "tdeval/Calc.h"
#include "tdeval/FreqWeighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace kel {
namespace {

constexpr double Rate = 1024.0;
constexpr int32_t Samples = 16384;   // 16 s, the FFT length itself: df = 1/16 Hz
// The first 2 s are left out of the characteristic values: the running
// r.m.s. of a starting sine overshoots within its first period.
constexpr int PreCount = 2048;

class InMemoryFile : public test::PipelineFixture {
protected:
    // A 400-byte header file of three sines, loaded as the block's only file.
    void AddOldFile(const double (&f)[3], const double (&a)[3])
    {
        auto d = synth::DefaultOldDescription();
        d.base.kind = 1;
        d.base.rate = Rate;
        d.base.samples = Samples;
        d.base.pre = PreCount;
        for (int c = 0; c < 3; ++c) {
            d.base.channels[c].block = c;
            d.base.channels[c].scale = 0.0001;
            d.base.channels[c].signal = {synth::SignalSpec::Sine, f[c], a[c], 0.0};
        }
        PipelineFixture::AddOldFile("old.hhd", synth::SynthesizeOld(d));
    }
};

// The frequency-domain road of a file held in memory: sines with whole
// periods in the record are weighted exactly by |W(f)| (checked against the
// standards' tables elsewhere), so the closed forms of a steady sine of
// amplitude B = a |W(f)| hold: a_w = MTVV = B/sqrt(2), peak B, crest factor
// sqrt(2), VDV = (3/8 B^4 T)^(1/4); the weighted spectrum line at f holds
// B/sqrt(2), the r.m.s. the averaged spectra of the meters' files show too,
// and the block's mean spectrum keeps that line on its own frequency.
TEST_F(InMemoryFile, SinesGiveTheClosedFormsAndTheirLines)
{
    const double f[3] = {2.0, 8.0, 16.0}, a[3] = {1.0, 2.0, 0.5};
    const uint8_t weighting[3] = {3, 3, 7};
    AddOldFile(f, a);
    block_->AxisWeightings = {3, 3, 7};
    const TMeasFileInfo& file = block_->Files[0];
    ASSERT_TRUE(file.RawInFile);
    ASSERT_EQ(file.FFTLength, Samples);
    TCalc calc(*rwBuf_, nullptr);
    TNewBuf newBuf(*rwBuf_, nullptr);
    ASSERT_EQ(calc.LoadAllData(*block_, newBuf), errOk);
    double b[3] = {};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(testing::Message() << f[c] << " Hz");
        double w = 0.0;
        ASSERT_EQ(WeightingMagnitude(weighting[c], f[c], w), errOk);
        b[c] = a[c] * w;
        TChannelSpectra spectra;
        ASSERT_EQ(calc.CalcChannel(*block_, c, weighting[c], nullptr, nullptr, &spectra), errOk);
        const TChanInfoStru& info = file.ChanInfo[c];
        const double rms = b[c] / std::sqrt(2.0), T = (Samples - PreCount) / Rate;
        EXPECT_NEAR(info.Values[2] / rms, 1.0, 0.01) << "a_w";
        EXPECT_NEAR(info.Values[0] / rms, 1.0, 0.01) << "MTVV";
        EXPECT_NEAR(info.Values[4] / std::pow(3.0 / 8.0 * std::pow(b[c], 4) * T, 0.25), 1.0, 0.01) << "VDV";
        EXPECT_NEAR(std::fabs(info.PeakValue) / b[c], 1.0, 0.01) << "peak";
        EXPECT_NEAR(info.CrestFactor / std::sqrt(2.0), 1.0, 0.01) << "crest factor";
        ASSERT_EQ(spectra.Amplitude.size(), std::size_t(Samples / 2));
        EXPECT_DOUBLE_EQ(spectra.Df, Rate / Samples);
        EXPECT_NEAR(spectra.Amplitude[std::size_t(f[c] * Samples / Rate)] / rms, 1.0, 0.01) << "line";
        // The unweighted signal, the weighting response and the weighted
        // signal are cached; a second evaluation gives the same values.
        const TChanInfoStru first = info;
        ASSERT_EQ(calc.CalcChannel(*block_, c, weighting[c]), errOk);
        EXPECT_EQ(info.Values, first.Values);
    }
    // The response the weighting used is kept once per weighting code.
    TDoubleArray H;
    ASSERT_EQ(ReadCache(bkWeightResponse, 3, Samples, H, 1), errOk);
    const std::size_t line = std::size_t(f[1] * Samples / Rate);
    EXPECT_NEAR(H[line] * a[1], b[1], 1e-9 * b[1]);
    EXPECT_DOUBLE_EQ(H[Samples - line], H[line]);
    ASSERT_EQ(CalcMultiFileSpectrum(*block_, *rwBuf_), errOk);
    EXPECT_EQ(block_->CurveLength, Samples / 2);
    EXPECT_DOUBLE_EQ(block_->CurveStep, Rate / Samples);
    TDoubleArray mean;
    ASSERT_EQ(ReadCache(bkMeanAmplit, file.ChanInfo[1].Direction, Samples / 2, mean, 1), errOk);
    EXPECT_NEAR(mean[std::size_t(f[1] / block_->CurveStep)] / (b[1] / std::sqrt(2.0)), 1.0, 0.01);
}

// The two roads of a weighted channel: an older 400-byte file (2048 samples
// per second) is weighted in the frequency domain, a meter's .vmd file of
// the same sines by the time-domain filter. Both give the same a_w within
// 1 %, and the older file's is the closed form a |W(f)| / sqrt(2) of the
// weighting's magnitude (Wb at 8, 1 and 4 Hz read 2.4 % low while the
// frequency-domain Wb missed its gain of 1.024).
TEST_F(InMemoryFile, BothRoadsGiveTheSameWeightedRms)
{
    constexpr double rate = 2048.0;
    struct Row {
        const char* name;
        uint8_t weighting;
        double f[3];
    } rows[] = {
        {"Wb", 1, {8.0, 1.0, 4.0}}, {"Wd", 3, {1.0, 4.0, 16.0}},   {"Wk", 7, {2.0, 8.0, 31.5}},
        {"Wm", 8, {4.0, 16.0, 31.5}}, {"KB", 100, {4.0, 8.0, 16.0}},
    };
    int fileNo = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        block_ = std::make_unique<TMultiFileDataStru>();
        block_->AxisWeightings = {row.weighting, row.weighting, row.weighting};
        // 8 s in memory (the FFT length itself, 2 s left out), 40 s in the
        // .vmd (20 s left out while the filter settles): whole periods.
        auto old = synth::DefaultOldDescription();
        old.base.kind = 1;
        old.base.rate = rate;
        old.base.samples = 16384;
        old.base.pre = 4096;
        auto vmd = synth::DefaultDescription();
        vmd.rate = rate;
        vmd.samples = 81920;
        vmd.pre = 40960;
        for (int c = 0; c < 3; ++c) {
            for (synth::ChannelSpec* ch : {&old.base.channels[c], &vmd.channels[c]}) {
                ch->block = c;
                ch->scale = 0.0001;
                ch->signal = {synth::SignalSpec::Sine, row.f[c], 1.0, 0.0};
            }
        }
        const std::string oldName = "old" + std::to_string(fileNo) + ".hhd";
        const std::string vmdName = "new" + std::to_string(fileNo++) + ".vmd";
        PipelineFixture::AddOldFile(oldName, synth::SynthesizeOld(old));
        AddFile(vmdName, vmd);
        TCalc calc(*rwBuf_, nullptr);
        TNewBuf newBuf(*rwBuf_, nullptr);
        ASSERT_EQ(calc.LoadAllData(*block_, newBuf), errOk);
        ASSERT_TRUE(block_->Files[0].RawInFile);
        ASSERT_FALSE(block_->Files[1].RawInFile);
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << row.f[c] << " Hz");
            double w = 0.0;
            ASSERT_EQ(WeightingMagnitude(row.weighting, row.f[c], w), errOk);
            double aw[2] = {};
            for (int i = 0; i < 2; ++i) {
                block_->CurrentFile = i;
                ASSERT_EQ(calc.CalcChannel(*block_, c, row.weighting), errOk);
                aw[i] = block_->Files[i].ChanInfo[c].Values[2];
            }
            EXPECT_NEAR(aw[0] / (w / std::sqrt(2.0)), 1.0, 0.001) << "older file";
            EXPECT_NEAR(aw[0] / aw[1], 1.0, 0.01) << "older file " << aw[0] << ", .vmd " << aw[1];
        }
    }
}

// A missing file is the opener's code, and nothing of the channel is cached.
TEST_F(InMemoryFile, MissingFile)
{
    const double f[3] = {2.0, 8.0, 16.0}, a[3] = {1.0, 1.0, 1.0};
    AddOldFile(f, a);
    std::filesystem::remove(dir_ / "old.hhd");
    TCalc calc(*rwBuf_, nullptr);
    EXPECT_EQ(calc.CalcChannel(*block_, 0, 3), errFileMissing);
    EXPECT_EQ(calc.LoadChannel(*block_, 0, true, 3), errFileMissing);
    EXPECT_EQ(CacheFileCount(), 0);
}

} // namespace
} // namespace kel
