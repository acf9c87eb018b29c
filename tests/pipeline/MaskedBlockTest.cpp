#include "PipelineFixture.h"
#include "support/ErrorCode.h"
#include "tddata/Progress.h"
#include "tddata/RawSamples.h"
#include "tdeval/BlockSummary.h"
#include "tdeval/Calc.h"
#include "tdeval/FreqWeighting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

constexpr double Rate = 1024.0;
constexpr int64_t Samples = 262144;   // two stream blocks of 131072 samples
constexpr int PreCount = 10240;       // 10 s left out: the filters' start
constexpr double Seconds = (Samples - PreCount) / Rate;
constexpr double F = 8.0;             // Hz: every 128th sample is a zero crossing
constexpr double Amplitude[3] = {1.0, 0.5, 1.2};
constexpr uint8_t Weighting[3] = {3, 3, 7};

synth::Description EightHertz()
{
    auto d = synth::DefaultDescription();
    d.rate = Rate;
    d.samples = Samples;
    d.pre = PreCount;
    for (int c = 0; c < 3; ++c) {
        d.channels[c].block = c;
        d.channels[c].scale = 0.0001;
        d.channels[c].signal = {synth::SignalSpec::Sine, F, Amplitude[c], 0.0};
    }
    return d;
}

void SetMasks(TMeasFileInfo& f, std::initializer_list<TMaskInterval> masks)
{
    f.MaskOn = true;
    f.MaskCount = 0;
    for (const TMaskInterval& m : masks)
        f.MaskIntervals[static_cast<std::size_t>(f.MaskCount++)] = m;
    f.MaskID = CalcMaskID(f);
}

class MaskedBlock : public test::PipelineFixture {};

// The bridge runs as the signal streams by in blocks; it must leave what the
// whole-record rule of the time bookkeeping leaves on the full signal,
// including intervals across a block boundary, overlapping ones (a later
// interval starting on a sample an earlier one replaced) and ones reaching
// past the record.
TEST_F(MaskedBlock, StreamedBridgeEqualsTheWholeRecordRule)
{
    AddFile("m.vmd", EightHertz());
    TNewBuf newBuf(*rwBuf_, nullptr);
    ASSERT_EQ(newBuf.Convert(*block_, 0), errOk);
    TDoubleArray original;
    ASSERT_EQ(ReadCache(bkSignal, 3, Samples, original), errOk);
    original.resize(Samples);

    const std::vector<std::vector<TMaskInterval>> cases = {
        {{100.0, 150.0}},                                // across the 131072 boundary
        {{10.0, 20.0}, {15.0, 30.0}, {12.0, 13.0}},      // overlapping, in table order
        {{240.0, 500.0}, {-20.0, 1.0}, {50.0, 50.0}},    // past both ends, empty
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        TMeasFileInfo& f = block_->Files[0];
        f.MaskOn = true;
        f.MaskCount = static_cast<int32_t>(cases[i].size());
        std::copy(cases[i].begin(), cases[i].end(), f.MaskIntervals.begin());
        f.MaskID = CalcMaskID(f);
        ASSERT_NE(f.MaskID, 0);
        TDoubleArray expected = original;
        ASSERT_EQ(InterpolateMaskedIntervals(*block_, 0, expected), 0);
        ASSERT_NE(expected, original);

        TCalc calc(*rwBuf_, nullptr);
        ASSERT_EQ(calc.LoadChannel(*block_, 0, false, Weighting[0]), errOk);
        TDoubleArray bridged;
        ASSERT_EQ(rwBuf_->SetSource(*block_), errOk);
        ASSERT_EQ(rwBuf_->ReadBufFile(bkSignal, 3, f.MaskID, nullptr, nullptr, nullptr, bridged, Samples, 0), errOk);
        bridged.resize(Samples);
        EXPECT_EQ(bridged, expected);
        // The converted signal under mask 0 stays as it was.
        TDoubleArray again;
        ASSERT_EQ(ReadCache(bkSignal, 3, Samples, again), errOk);
        again.resize(Samples);
        EXPECT_EQ(again, original);
    }
}

// Two files with masked stretches of a steady 8 Hz sine whose ends lie on
// zero crossings: the bridge turns each stretch into zeros, so a file's
// weighted r.m.s. is B/sqrt(2) * sqrt(1 - M/T) (B = a |W(8 Hz)|, M the
// masked seconds of its T seconds), its VDV (3/8 B^4 (T - M))^(1/4) (the
// peak is no closed form: the filters ring where the sine stops). The block of equal halves of an 8-h day sums to
// a_w = sqrt((a_1^2 + a_2^2) / 2) per axis and the whole-body A(8) is the
// largest of 1.4 a_x, 1.4 a_y, a_z.
TEST_F(MaskedBlock, SummaryAndDailyExposureOfMaskedFiles)
{
    block_->AxisWeightings = {Weighting[0], Weighting[1], Weighting[2]};
    const double masked[2] = {50.0, 20.0 + 30.0 + 10.0};
    for (int i = 0; i < 2; ++i)
        AddFile("b" + std::to_string(i) + ".vmd", EightHertz());
    SetMasks(block_->Files[0], {{100.0, 150.0}});
    SetMasks(block_->Files[1], {{20.0, 40.0}, {200.0, 230.0}, {60.0, 70.0}});
    TCalc calc(*rwBuf_, nullptr);
    TNewBuf newBuf(*rwBuf_, nullptr);
    ASSERT_EQ(calc.LoadAllData(*block_, newBuf), errOk);

    double sum[3] = {0, 0, 0};
    for (int i = 0; i < 2; ++i) {
        block_->CurrentFile = i;
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << "file " << i << " channel " << c);
            double w = 0.0;
            ASSERT_EQ(WeightingMagnitude(Weighting[c], F, w), errOk);
            const double b = Amplitude[c] * w;
            const double aw = b / std::sqrt(2.0) * std::sqrt(1.0 - masked[i] / Seconds);
            ASSERT_EQ(calc.CalcChannel(*block_, c, Weighting[c]), errOk);
            const TChanInfoStru& info = block_->Files[i].ChanInfo[c];
            EXPECT_NEAR(info.Values[2] / aw, 1.0, 0.01) << "a_w";
            EXPECT_NEAR(info.Values[4] / std::pow(3.0 / 8.0 * std::pow(b, 4) * (Seconds - masked[i]), 0.25), 1.0,
                        0.01)
                << "VDV";
            sum[c] += aw * aw / 2.0;
        }
    }
    block_->ExposureTime = 8 * 3600.0;
    block_->MinutesEntered = false;
    block_->A8.NormIndex = 2;
    for (int c = 0; c < 3; ++c)
        block_->SumChanInfo[c].Used = true;   // summary channels take part by default
    ASSERT_EQ(CalcMultiFileSummary(*block_), errOk);
    double a8 = 0.0;
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(block_->SumChanInfo[c].Values[2] / std::sqrt(sum[c]), 1.0, 0.01);
        a8 = std::max(a8, (c < 2 ? 1.4 : 1.0) * std::sqrt(sum[c]));
    }
    EXPECT_TRUE(block_->A8.SensorPresent[0]);
    EXPECT_NEAR(block_->A8.A8Values[0] / a8, 1.0, 0.01);
    // The block's mean spectra find the spectra under each file's mask key.
    ASSERT_EQ(CalcMultiFileSpectrum(*block_, *rwBuf_), errOk);
}

// A cancel at any point of a masked channel's pass (while the bridged and the
// weighted signal and the running r.m.s. are being written) leaves nothing a
// later evaluation takes as valid: it gives the values of an uncancelled one.
TEST_F(MaskedBlock, CancelLeavesNoHalfWrittenCache)
{
    AddFile("c.vmd", EightHertz());
    SetMasks(block_->Files[0], {{100.0, 150.0}});
    TNewBuf newBuf(*rwBuf_, nullptr);
    ASSERT_EQ(newBuf.Convert(*block_, 0), errOk);
    TCalc reference(*rwBuf_, nullptr);
    ASSERT_EQ(reference.CalcChannel(*block_, 0, Weighting[0]), errOk);
    const TChanInfoStru expected = block_->Files[0].ChanInfo[0];
    for (const int step : {1, 2, 3, 4}) {
        SCOPED_TRACE(step);
        ASSERT_EQ(rwBuf_->ClearWorkDir(false), errOk);
        ASSERT_EQ(newBuf.Convert(*block_, 0), errOk);
        TFakeProgress progress(step);
        TCalc cancelled(*rwBuf_, &progress);
        ASSERT_EQ(cancelled.CalcChannel(*block_, 0, Weighting[0]), errUserAbort);
        block_->Files[0].ChanInfo[0].Values = {};
        TCalc fresh(*rwBuf_, nullptr);
        ASSERT_EQ(fresh.CalcChannel(*block_, 0, Weighting[0]), errOk);
        EXPECT_EQ(block_->Files[0].ChanInfo[0].Values, expected.Values);
        EXPECT_EQ(block_->Files[0].ChanInfo[0].PeakValue, expected.PeakValue);
    }
}

} // namespace
} // namespace kel
