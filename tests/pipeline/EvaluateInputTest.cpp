// The evaluate command loads its files as the program does: the mask file
// beside a meter file and the continuation files of an older 400-byte chain
// take part in its values.
#include "Commands.h"
#include "PipelineFixture.h"

#include "instrument/CodeTables.h"
#include "kelsynth/OldFileSynth.h"
#include "support/ErrorCode.h"
#include "tddata/MaskFile.h"
#include "tddata/RawSamples.h"
#include "tddata/TimeBook.h"
#include "tdeval/Calc.h"
#include "tdeval/FreqWeighting.h"
#include "tdeval/WeightDefs.h"
#include "tdview/MeasInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kel {
namespace {

constexpr double Rate = 1024.0;

using test::ValuesArrays;

class EvaluateInput : public test::PipelineFixture {
protected:
    std::string Evaluate(std::vector<std::string> args, int expectedStatus = 0)
    {
        std::ostringstream out, err;
        EXPECT_EQ(cli::cmdEvaluate(args, out, err), expectedStatus) << err.str() << out.str();
        return out.str();
    }
};

// A steady 8 Hz sine whose masked stretches end on zero crossings: the
// bridge turns them into zeros, so a channel's weighted r.m.s. shrinks by
// sqrt(1 - M/T) and its VDV by (1 - M/T)^(1/4) (M masked seconds of the T
// evaluated ones), whatever the weighting. The command's values must also be
// those of the evaluation run directly on the same masks.
TEST_F(EvaluateInput, MaskFileBesideTheMeterFileIsEvaluated)
{
    constexpr int64_t Samples = 131072;
    constexpr int Pre = 10240;
    constexpr double T = (Samples - Pre) / Rate;
    auto d = synth::DefaultDescription();
    d.rate = Rate;
    d.samples = Samples;
    d.pre = Pre;
    const double amplitude[3] = {1.0, 0.5, 1.2};
    for (int c = 0; c < 3; ++c) {
        d.channels[c].scale = 0.0001;
        d.channels[c].signal = {synth::SignalSpec::Sine, 8.0, amplitude[c], 0.0};
    }
    AddFile("m.vmd", d);
    AddFile("n.vmd", d);
    const std::string m = (dir_ / "m.vmd").string(), n = (dir_ / "n.vmd").string();
    const auto plain = ValuesArrays(Evaluate({m}));
    ASSERT_EQ(plain.size(), 6u);

    TMeasFileInfo& file = block_->Files[0];
    const TMaskInterval masks[] = {{10.0, 30.0}, {40.0, 45.0}};
    const double masked = 25.0;
    file.MaskOn = true;
    file.MaskCount = 2;
    std::copy(std::begin(masks), std::end(masks), file.MaskIntervals.begin());
    file.MaskID = CalcMaskID(file);
    ASSERT_EQ(SaveMaskFile(GetMaskFileName(m), file), errOk);

    const auto withMask = ValuesArrays(Evaluate({m}));
    ASSERT_EQ(withMask.size(), 6u);
    // As a list, only the file with the mask file changes.
    const auto list = ValuesArrays(Evaluate({m, n}));
    ASSERT_EQ(list.size(), 9u);

    block_->FileCount = 1;
    // Weighted as the command weights it: the information dialog confirmed
    // as it comes up.
    const TConfWeightForm weights;
    const TMeasInfoView view = MakeMeasInfoSettings(weights, nullptr, *block_, {});
    ASSERT_EQ(ApplyMeasInfoChoice(MeasInfoEvaluate, view, MeasInfoDefaultChoice(view), weights, *block_, {}),
              MeasInfoEvaluate);
    TCalc calc(*rwBuf_, nullptr);
    TNewBuf newBuf(*rwBuf_, nullptr);
    ASSERT_EQ(calc.LoadAllData(*block_, newBuf), errOk);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const auto& p = plain[static_cast<std::size_t>(c)];
        const auto& v = withMask[static_cast<std::size_t>(c)];
        EXPECT_NEAR(v[2] / p[2], std::sqrt(1.0 - masked / T), 0.01) << "a_w";
        EXPECT_NEAR(v[4] / p[4], std::pow(1.0 - masked / T, 0.25), 0.01) << "VDV";
        ASSERT_EQ(calc.CalcChannel(*block_, c,
                                   block_->AxisWeightings[TDataModul::AxisOfDirection(file.ChanInfo[c].Direction)]),
                  errOk);
        for (std::size_t k = 0; k < 7; ++k)
            EXPECT_DOUBLE_EQ(v[k], file.ChanInfo[static_cast<std::size_t>(c)].Values[k]) << k;
        EXPECT_EQ(list[static_cast<std::size_t>(c)], v);
        EXPECT_EQ(list[static_cast<std::size_t>(3 + c)], p);
    }
}

// Sines with whole periods in each file of a three-file chain, weighted in
// the frequency domain by |W(f)| (checked against the standards' tables
// elsewhere): every file gives the closed forms of a steady sine of amplitude
// B = a |W(f)|, a_w = B/sqrt(2) and VDV = (3/8 B^4 T)^(1/4). The older
// files carry no standard, so a whole-body definition weights them: the one
// of standard code 100, whose weighting the frequency-domain road knows.
TEST_F(EvaluateInput, ContinuationChainIsEvaluated)
{
    constexpr int32_t Samples = 16384;
    constexpr int Pre = 2048;
    constexpr double T = (Samples - Pre) / Rate;
    const double f[3] = {2.0, 8.0, 16.0}, a[3] = {1.0, 2.0, 0.5};
    auto d = synth::DefaultOldDescription();
    d.base.rate = Rate;
    d.base.samples = Samples;
    d.base.pre = Pre;
    for (int c = 0; c < 3; ++c) {
        d.base.channels[c].scale = 0.0001;
        d.base.channels[c].signal = {synth::SignalSpec::Sine, f[c], a[c], 0.0};
    }
    const auto chain = synth::SynthesizeOldChain(d, "REC.HHD", 3);
    for (const auto& file : chain)
        std::ofstream(dir_ / file.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));

    const auto builtins = builtinWeightDefinitions(langTable());
    const auto found = std::find_if(builtins.begin(), builtins.end(), [](const TBewertDataStru& b) {
        return b.VibClass == 0 && b.NormCode == 100;
    });
    ASSERT_NE(found, builtins.end());
    const TBewertDataStru& def = *found;
    const std::string json = Evaluate({(dir_ / "REC.HHD").string(), "--definition", std::to_string(def.Id)});
    for (const auto& file : chain)
        EXPECT_NE(json.find("\"FileName\": \"" + file.name + "\""), std::string::npos) << file.name;
    const auto values = ValuesArrays(json);
    ASSERT_EQ(values.size(), 3u * 3u + 3u);
    const uint8_t weighting[3] = {def.WeightingX, def.WeightingY, def.WeightingZ};
    for (std::size_t i = 0; i < 9; ++i) {
        const std::size_t c = i % 3;
        SCOPED_TRACE(testing::Message() << "file " << i / 3 << ", " << f[c] << " Hz");
        double w = 0.0;
        ASSERT_EQ(WeightingMagnitude(weighting[c], f[c], w), errOk);
        const double b = a[c] * w;
        EXPECT_NEAR(values[i][2] / (b / std::sqrt(2.0)), 1.0, 0.01) << "a_w";
        EXPECT_NEAR(values[i][4] / std::pow(3.0 / 8.0 * std::pow(b, 4) * T, 0.25), 1.0, 0.01) << "VDV";
    }
}

// A missing single file is still a failure, not an empty success.
TEST_F(EvaluateInput, MissingFileFails)
{
    const std::string json = Evaluate({(dir_ / "none.hhd").string()}, 1);
    EXPECT_NE(json.find("\"result\": -9"), std::string::npos) << json;
}

} // namespace
} // namespace kel
