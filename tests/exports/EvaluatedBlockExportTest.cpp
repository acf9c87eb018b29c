// The exports on a block that went through the real evaluation: a meter file
// written by kelsynth, converted and evaluated into the cache, then
// exported. The signals are ramps, so the value exported at each time is
// known from the file's description alone.
#include "PipelineFixture.h"

#include "support/ErrorCode.h"
#include "tddata/MainServices.h"
#include "tddata/RawSamples.h"
#include "tddata/TdIniFile.h"
#include "tdeval/BlockSummary.h"
#include "tdeval/Calc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kel {
namespace {

using test::PipelineFixture;

std::string g6(double x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", x);
    return buf;
}

class EvaluatedBlockExport : public PipelineFixture {};

// 1000 Hz, 100 pre-trigger samples: X1 rises by 1 per s, Z1 falls by 2 per s
// from the file's first frame on, so at block time t (evaluated sample k) X1
// is (100 + k) / 1000 and Z1 twice that negated. The range 0 .. 0.999 s
// holds 1000 samples, read in blocks of 512 and 488.
TEST_F(EvaluatedBlockExport, TimeSeriesAndCharacteristicValues)
{
    auto d = synth::DefaultDescription();
    d.rate = 1000.0;
    d.samples = 3000;
    d.pre = 100;
    const double slopes[3] = {1.0, 0.5, -2.0};
    for (int c = 0; c < 3; ++c) {
        d.channels[c].scale = 0.001;
        d.channels[c].signal = {synth::SignalSpec::Ramp, 0.0, slopes[c], 0.0};
    }
    AddFile("ramp.vmd", d);
    block_->AxisWeightings = {3, 3, 7};

    TCalc calc(*rwBuf_, nullptr);
    TNewBuf newBuf(*rwBuf_, nullptr);
    ASSERT_EQ(calc.LoadAllData(*block_, newBuf), errOk);
    const int channels[3] = {0, 1, 2};
    const uint8_t weightings[3] = {3, 3, 7};
    ASSERT_EQ(calc.CalcChannels(*block_, channels, weightings), errOk);
    ASSERT_EQ(CalcMultiFileSummary(*block_), errOk);
    ASSERT_TRUE(block_->SumValid);
    // All three take part in the evaluation, as the road marks them
    // (MarkUsedChannels); an output shows no VDV of a channel that does not.
    for (int c = 0; c < 3; ++c)
        block_->SumChanInfo[c].Used = true;

    TTdIniFile ini(dir_ / "KelTremoda.ini", dir_.string());
    TDataModul dm(ini);
    TFakeMainServices services;
    dm.SetMainServices(&services);
    dm.DecimalSeparator = '.';
    dm.CurData = *block_;
    int loads = 0;
    auto loader = [&](TMultiFileDataStru& s) { ++loads; return calc.LoadAllData(s, newBuf); };

    const uint8_t directions[2] = {block_->Files[0].ChanInfo[0].Direction, block_->Files[0].ChanInfo[2].Direction};
    const auto series = dir_ / "series.txt";
    ASSERT_EQ(dm.ExportTimeSeries(*rwBuf_, loader, series.string(), 2, directions, 0.0, 0.999, bkSignal, false,
                                  false),
              errOk);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(services.messages.empty());
    std::ifstream in(series, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), 1001u);
    EXPECT_EQ(lines[0], "Zeit [s];\tX1 [m/s^2];\tZ1 [m/s^2];");
    for (int k : {0, 1, 511, 512, 999}) {
        SCOPED_TRACE(k);
        char time[32];
        std::snprintf(time, sizeof time, "%.5f", k / 1000.0);
        EXPECT_EQ(lines[1 + k], std::string(time) + "\t" + g6((100 + k) / 1000.0) + "\t" +
                                    g6(-2.0 * (100 + k) / 1000.0) + "\t");
    }

    // The weighted running r.m.s. of the evaluation opens the same way.
    ASSERT_EQ(dm.ExportTimeSeries(*rwBuf_, loader, series.string(), 1, directions, 0.0, 0.999, bkKennVal, true,
                                  false),
              errOk);

    // The characteristic values are the summary's, as the evaluation left
    // them.
    const auto kenn = dir_ / "kenn.txt";
    ASSERT_EQ(dm.ExportKennValues(kenn.string()), errOk);
    std::ifstream kin(kenn, std::ios::binary);
    const std::string ktext{std::istreambuf_iterator<char>(kin), {}};
    const TChanInfoStru& x = block_->SumChanInfo[0];
    const std::string row = "X1   \t" + g6(x.Values[2]) + "\t" + g6(x.Values[0]) + "\t" + g6(x.Values[1]) + "\t" +
                            g6(x.Values[4]) + "\t" + g6(x.Values[5]) + "\t" + g6(x.Values[6]) + "\t" +
                            g6(x.CrestFactor) + "\r\n";
    EXPECT_NE(ktext.find(" \r\nChan\ta_w\tMTVV\tMTVV_Time\tVdv\tVdvRatio\tMtvvRatio\tCrest\r\n" + row),
              std::string::npos)
        << ktext;
    EXPECT_GT(x.Values[2], 0.0);
}

} // namespace
} // namespace kel
