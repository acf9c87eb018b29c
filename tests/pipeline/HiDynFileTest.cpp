// A Hand-Arm HiDyn recording held in memory (400-byte header file, kind 3):
// each axis recorded in a sensitive first range that clips and a robust
// second range that holds the signal, evaluated as one merged channel per
// axis, through the engine and through the evaluate command alike.
#include "Commands.h"
#include "PipelineFixture.h"

#include "instrument/CodeTables.h"
#include "kelsynth/OldFileSynth.h"
#include "support/ErrorCode.h"
#include "tddata/RawSamples.h"
#include "tdeval/Calc.h"
#include "tdeval/FreqWeighting.h"
#include "tdeval/WeightDefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace kel {
namespace {

constexpr double Rate = 1024.0;
constexpr int32_t Samples = 16384;      // 16 s, whole periods of every sine
constexpr int PreCount = 2048;          // the running r.m.s. settles first
constexpr int16_t FirstRangeClip = 2047;
constexpr double FirstScale = 0.001, SecondScale = 0.01;
constexpr uint8_t Wh = 20;              // ISO 5349-1 hand-arm weighting
constexpr uint8_t Iso5349 = 51;
const double Frequency[3] = {16.0, 32.0, 64.0};
const double Amplitude[3] = {3.0, 4.0, 5.0};   // 3000..5000 first-range counts at the peaks

class HiDynFile : public test::PipelineFixture {
protected:
    // Rows X2 X1 Y2 Y1 Z2 Z1 of channel codes 0, 3, 1, 4, 2, 5: the first
    // range of each axis, then its second range, both of the axis' sine.
    // The first range saturates at +-2047 counts, as a recorder's sensitive
    // range does.
    void WriteHiDynFile()
    {
        auto d = synth::DefaultOldDescription();
        d.base.kind = mkHandArmHiDyn;
        d.base.rate = Rate;
        d.base.samples = Samples;
        d.base.pre = PreCount;
        d.base.channels.clear();
        const int blocks[6] = {3, 0, 4, 1, 5, 2};   // kelsynth: 0 X1 .. 2 Z1, 3 X2 .. 5 Z2
        for (int r = 0; r < 6; ++r) {
            synth::ChannelSpec c;
            c.block = blocks[r];
            c.channelIndex = r % 2 == 0 ? r / 2 : 3 + r / 2;
            c.scale = r % 2 == 0 ? FirstScale : SecondScale;
            c.signal = {synth::SignalSpec::Sine, Frequency[r / 2], Amplitude[r / 2], 0.0};
            d.base.channels.push_back(c);
        }
        bytes_ = synth::SynthesizeOld(d);
        for (int64_t k = 0; k < Samples; ++k)
            for (int r = 0; r < 6; r += 2) {
                uint8_t* p = bytes_.data() + OldRawDataStart + 2 * (6 * k + r);
                const auto v = static_cast<int16_t>(p[0] | (p[1] << 8));
                const auto clipped = std::clamp<int16_t>(v, -FirstRangeClip, FirstRangeClip);
                p[0] = static_cast<uint8_t>(clipped & 0xff);
                p[1] = static_cast<uint8_t>((clipped >> 8) & 0xff);
            }
    }

    void AddHiDynFile()
    {
        WriteHiDynFile();
        AddOldFile("hidyn.hhd", bytes_);
        block_->NormCode = Iso5349;
        block_->AxisWeightings = {Wh, Wh, Wh};
    }

    // The weighted r.m.s. of the unclipped sine of an axis: a |Wh(f)| / sqrt(2).
    static double ExpectedAw(int axis)
    {
        double w = 0.0;
        EXPECT_EQ(WeightingMagnitude(Wh, Frequency[axis], w), errOk);
        return Amplitude[axis] * w / std::sqrt(2.0);
    }

    std::vector<uint8_t> bytes_;
};

// The merged channel follows the unclipped sine (its clipped first range
// alone would give a clearly lower a_w); an evaluation on an empty cache,
// which reads the file's frames again, gives the same values.
TEST_F(HiDynFile, MergedChannelsAreEvaluatedAndReadAgainAlike)
{
    AddHiDynFile();
    TMeasFileInfo& file = block_->Files[0];
    ASSERT_EQ(file.ChannelCount, 6);
    TCalc calc(*rwBuf_, nullptr);
    TNewBuf newBuf(*rwBuf_, nullptr);
    std::array<std::array<double, 7>, 3> firstRun{};
    for (const int run : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        ASSERT_EQ(rwBuf_->ClearWorkDir(false), errOk);
        ASSERT_EQ(calc.LoadAllData(*block_, newBuf), errOk);
        ASSERT_EQ(file.ChannelCount, 3);
        EXPECT_EQ(file.MeasKind, mkHandArm);
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << Frequency[c] << " Hz");
            EXPECT_EQ(file.ChanInfo[c].SourceIndex, c);
            EXPECT_EQ(file.ChanInfo[c].Direction, c);
            ASSERT_EQ(calc.CalcChannel(*block_, c, Wh), errOk);
            const TChanInfoStru& info = file.ChanInfo[c];
            EXPECT_NEAR(info.Values[2] / ExpectedAw(c), 1.0, 0.01) << "a_w";
            EXPECT_NEAR(std::fabs(info.PeakValue) / (ExpectedAw(c) * std::sqrt(2.0)), 1.0, 0.01) << "peak";
            if (run == 1)
                firstRun[c] = info.Values;
            else
                EXPECT_EQ(info.Values, firstRun[c]);
        }
        EXPECT_EQ(calc.CalcChannel(*block_, 3, Wh), errGeneral) << "no fourth channel";
    }
}

// The evaluate command shows the three merged channels with the same
// values, weighted with the built-in ISO 5349-1 definition.
TEST_F(HiDynFile, EvaluateCommandShowsTheMergedChannels)
{
    AddHiDynFile();   // the command loads the file on its own
    const auto builtins = builtinWeightDefinitions(langTable());
    const auto def = std::find_if(builtins.begin(), builtins.end(), [](const TBewertDataStru& b) {
        return b.VibClass == 1 && b.NormCode == Iso5349;
    });
    ASSERT_NE(def, builtins.end());
    ASSERT_EQ(def->WeightingX, Wh);
    std::ostringstream out, err;
    ASSERT_EQ(cli::cmdEvaluate(std::vector<std::string>{(dir_ / "hidyn.hhd").string(), "--definition",
                                                        std::to_string(def->Id)},
                               out, err),
              0)
        << err.str() << out.str();
    // "Values" arrays: the file's channels, then the three summary channels.
    const auto values = test::ValuesArrays(out.str());
    ASSERT_EQ(values.size(), 3u + 3u) << out.str();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(values[c][2] / ExpectedAw(c), 1.0, 0.01) << Frequency[c] << " Hz";
}

} // namespace
} // namespace kel
