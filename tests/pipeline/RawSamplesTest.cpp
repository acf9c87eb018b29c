/*
 * Tests how meter files become cache arrays: raw samples scaled per channel and zero-padded to the
 * buffer length, short and damaged files, a noise channel also written as a WAV file,
 * cancellation, level files, the merging of paired high-dynamic channels, and the deinterleaving
 * of files with the 400-byte header. Most fixture tests write a synthesized file with AddFile,
 * convert it with TNewBuf::Convert, and read a cache back with ReadCache, which sets the block as
 * the source first. The MergeHiDyn and ReadRawData tests build a TMeasFileInfo by hand and call
 * those functions directly.
 */
#include "tddata/RawSamples.h"

#include "PipelineFixture.h"
#include "support/ErrorCode.h"
#include "tddata/Progress.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

using test::PipelineFixture;

// Three channels at 1000 Hz stored in counts of 0.001: constants 1.5 and -0.25, and a ramp that
// the first test expects to read 0.999 at sample 999.
synth::Description ThreeConstants(int64_t samples)
{
    auto d = synth::DefaultDescription();
    d.rate = 1000.0;
    d.samples = samples;
    for (auto& c : d.channels)
        c.scale = 0.001;
    d.channels[0].signal = {synth::SignalSpec::Const, 0, 0, 1.5};
    d.channels[1].signal = {synth::SignalSpec::Const, 0, 0, -0.25};
    d.channels[2].signal = {synth::SignalSpec::Ramp, 0, 1.0, 0.0};
    return d;
}

using RawConversion = PipelineFixture;

TEST_F(RawConversion, ScalesEveryChannelAndPadsToTheBufferLength)
{
    // 1000 frames, FFT length 1024: the caches hold 1024 values, the last 24 zero.
    AddFile("a.vmd", ThreeConstants(1000));
    ASSERT_EQ(block_->Files[0].BufferLength, 1024);
    TNewBuf newBuf(*rwBuf_, nullptr);
    ASSERT_EQ(newBuf.Convert(*block_, 0), errOk);
    const struct {
        int row;
        double at0, at999;
    } rows[] = {{0, 1.5, 1.5}, {1, -0.25, -0.25}, {2, 0.0, 0.999}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        TDoubleArray v;
        ASSERT_EQ(ReadCache(bkSignal, block_->Files[0].ChanInfo[r.row].Direction, 1024, v), errOk);
        ASSERT_EQ(v.size(), 1024u);
        // kelsynth stores round(value / 0.001) counts; the header's scale
        // is the Real6 nearest to 0.001.
        const double scale = block_->Files[0].ChanInfo[r.row].Scale;
        EXPECT_NEAR(scale, 0.001, 1e-9);
        // Worked example: 1.5 / 0.001 gives 1500 counts, so sample 0 is 1500 times the header's
        // scale; the ramp gives 0 and 999 counts.
        EXPECT_DOUBLE_EQ(v[0], std::round(r.at0 / 0.001) * scale);
        EXPECT_DOUBLE_EQ(v[999], std::round(r.at999 / 0.001) * scale);
        for (int k = 1000; k < 1024; ++k)
            ASSERT_EQ(v[k], 0.0);
    }
}

TEST_F(RawConversion, ShortDataConvertsWhatIsThere)
{
    // 1000 frames announced, 600 written: 600 values, then zeros.
    auto d = ThreeConstants(600);
    // The header announces 1000 frames but only 600 follow, so the conversion must stop at the
    // data's end instead of failing.
    d.headerCount = 1000;
    AddFile("a.vmd", d);
    TNewBuf newBuf(*rwBuf_, nullptr);
    ASSERT_EQ(newBuf.Convert(*block_, 0), errOk);
    TDoubleArray v;
    ASSERT_EQ(ReadCache(bkSignal, block_->Files[0].ChanInfo[0].Direction, 1024, v), errOk);
    // The constant 1.5 gives 1500 counts, so the last written frame holds 1500 times the scale,
    // and the frame after it is padding.
    EXPECT_DOUBLE_EQ(v[599], 1500 * block_->Files[0].ChanInfo[0].Scale);
    EXPECT_EQ(v[600], 0.0);
}

TEST_F(RawConversion, NoiseChannelIsScaledAndWrittenAsWav)
{
    auto d = ThreeConstants(1000);
    d.noise = true;
    AddFile("n.vmd", d);
    // The noise words of kelsynth are zero; put 30720 counts into frame 5.
    TNewBuf newBuf(*rwBuf_, nullptr);
    auto bytes = synth::Synthesize(d);
    // With three channels and the noise word, a frame is four 16-bit words (8 bytes), so byte 6 of
    // frame 5 is its noise word, stored low byte first.
    const std::size_t at = RawDataStart + 5 * 8 + 6;
    bytes[at] = 30720 & 0xff;
    bytes[at + 1] = 30720 >> 8;
    // This Convert overload reads the patched bytes from memory, while the block's record still
    // comes from the file written by AddFile.
    TMemoryByteSource source(bytes);
    ASSERT_EQ(newBuf.Convert(*block_, 0, source), errOk);
    TDoubleArray v;
    ASSERT_EQ(ReadCache(bkNoise, NoiseChanIndex, 1024, v), errOk);
    EXPECT_DOUBLE_EQ(v[5], -1.0);
    EXPECT_FALSE(block_->Files[0].NoiseWavName.empty());
    EXPECT_TRUE(std::filesystem::exists(block_->Files[0].NoiseWavName));
}

TEST_F(RawConversion, CancelLeavesNoCacheFileBehind)
{
    // 11 blocks of 131072 frames: the progress step after block 10 cancels.
    auto d = ThreeConstants(10 * RawBlockFrames + 5);
    d.channels.resize(1);
    AddFile("long.vmd", d);
    TFakeProgress progress(1);
    TNewBuf newBuf(*rwBuf_, &progress);
    EXPECT_EQ(newBuf.Convert(*block_, 0), errUserAbort);
    // A cancelled conversion may not leave a partial cache that a later read would take as valid.
    EXPECT_EQ(CacheFileCount(), 0);
    TNewBuf again(*rwBuf_, nullptr);
    ASSERT_EQ(again.Convert(*block_, 0), errOk);
    // The rerun without progress writes exactly one cache file, for the single channel.
    EXPECT_EQ(CacheFileCount(), 1);
}

TEST_F(RawConversion, FilesReadDirectlyAndDamagedFiles)
{
    AddFile("a.vmd", ThreeConstants(100));
    TNewBuf newBuf(*rwBuf_, nullptr);
    block_->Files[0].RawInFile = true;
    // A file flagged as raw in the file is not converted; Convert reports ReadDirectly instead of
    // an error.
    EXPECT_EQ(newBuf.Convert(*block_, 0), ReadDirectly);
    block_->Files[0].RawInFile = false;
    const std::vector<uint8_t> head(100, 0);
    TMemoryByteSource tooShort(head);
    // 100 zero bytes are shorter than any header, so the source is refused as a damaged structure.
    EXPECT_EQ(newBuf.Convert(*block_, 0, tooShort), errFileStructure);
    EXPECT_EQ(CacheFileCount(), 0);
}

using LevelConversion = PipelineFixture;

TEST_F(LevelConversion, FiveNonNegativeValuesPerChannel)
{
    for (const int standard : {2, 9}) {
        SCOPED_TRACE(standard);
        // A fresh block per standard keeps each run's file at Files[0], where ReadCache looks.
        block_ = std::make_unique<TMultiFileDataStru>();
        auto d = synth::DefaultDescription();
        d.longTime = true;
        d.standard = standard;
        d.samples = 10;
        d.channels.resize(1);
        d.channels[0].scale = 2.0;
        // A negative constant of -3 at scale 2 checks that all five level values stored per
        // channel come out non-negative whatever the signal's sign.
        d.channels[0].signal = {synth::SignalSpec::Const, 0, 0, -3.0};
        const std::string name = "l" + std::to_string(standard) + ".vlt";
        AddFile(name, d);
        TNewBuf newBuf(*rwBuf_, nullptr);
        ASSERT_EQ(newBuf.Convert(*block_, 0), errOk);
        for (int v = 0; v < 5; ++v) {
            TDoubleArray values;
            ASSERT_EQ(ReadCache(uint8_t(bkLevelValue1 + v), block_->Files[0].ChanInfo[0].Direction,
                                block_->Files[0].BufferLength, values, 1),
                      errOk)
                << v;
            for (int k = 0; k < 10; ++k)
                ASSERT_GE(values[k], 0.0) << v << " " << k;
        }
    }
}

TEST(MergeHiDyn, ReplacesOverRangeValuesAndDropsUnpairedRows)
{
    TMeasFileInfo file;
    file.MeasKind = 3;
    file.ChannelCount = 5;
    file.SampleCount = 3;
    // As the expectations show, source 0 pairs with 3 and source 1 with 4; source 2 has no
    // partner, so its row is dropped.
    const int codes[5] = {0, 3, 1, 4, 2};
    for (int r = 0; r < 5; ++r) {
        file.ChanInfo[r].Active = true;
        file.ChanInfo[r].SourceIndex = codes[r];
        file.ChanInfo[r].Direction = static_cast<uint8_t>(codes[r]);
        file.ChanInfo[r].Scale = codes[r] < 3 ? 0.01 : 0.1;
        file.ChanInfo[r].Offset = 0.0;
    }
    TRohDataList raw;
    raw[0] = {2020, 2021, -2021};
    // Row 0's 2020 stays, while 2021 and -2021 count as over range and are replaced by the
    // partner's 30 and -30 at scale 0.1, which is 3000 and -3000 counts at scale 0.01.
    raw[1] = {1, 300, -300};   // 30 and -30 in the unit: 3000 and -3000 counts of the first range
    raw[2] = {5, 6, 7};
    raw[3] = {0, 0, 0};
    raw[4] = {9, 9, 9};
    const TMeasFileInfo before = file;
    TChanInfoList channels;
    int32_t count = 0;
    TMeasKind kind = 3;
    ASSERT_EQ(MergeHiDyn(file, raw, channels, count, kind), errOk);
    // Two merged channels remain, and the measurement kind passed in as 3 comes back as 0.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ((std::vector<int16_t>(raw[0])), (std::vector<int16_t>{2020, 3000, -3000}));
    // Row 2's samples (source 1) move up to row 1 once the second ranges are merged away.
    EXPECT_EQ((std::vector<int16_t>(raw[1])), (std::vector<int16_t>{5, 6, 7}));
    EXPECT_EQ(channels[1].SourceIndex, 1);
    EXPECT_FALSE(channels[2].Active);
    // The file's own record keeps its stored layout.
    EXPECT_EQ(file.ChannelCount, before.ChannelCount);
    EXPECT_EQ(file.MeasKind, 3);
}

// One pair, one over-range sample: the replacement is the partner's value in
// first-range counts, ((w * s2 + o2) - o1) / s1 computed here by hand,
// truncated toward zero and brought into the 16-bit range by saturation.
// A first range that cannot be scaled back keeps its value.
TEST(MergeHiDyn, ReplacementIsTruncatedAndSaturated)
{
    const double nan = std::nan("");
    const struct {
        const char* name;
        int16_t first, second;
        double s1, o1, s2, o2;
        int16_t expected;
    } cases[] = {
        {"binary fractions, exact", 2021, 300, 0.0009765625, 0.0, 0.0078125, 0.0, 2400},
        {"toward zero, positive", 2500, 300, 0.0009765625, 0.0, 0.0078125, 0.0009765625 / 2, 2400},   // 2400.5
        {"toward zero, negative", -2500, -300, 0.0009765625, 0.0, 0.0078125, 0.0009765625 / 2, -2399}, // -2399.5
        {"offsets of both ranges", 3000, 100, 0.0009765625, 0.5, 0.0078125, 1.0, 1312},   // (0.78125+0.5)*1024
        {"above 32767", 2100, 5000, 0.0009765625, 0.0, 0.0078125, 0.0, 32767},           // 40000
        {"below -32768", -2100, -5000, 0.0009765625, 0.0, 0.0078125, 0.0, -32768},       // -40000
        {"first Scale 0", 2100, 300, 0.0, 0.0, 0.0078125, 0.0, 2100},
        {"first Scale not finite", 2100, 300, nan, 0.0, 0.0078125, 0.0, 2100},
        {"second Scale not finite", 2100, 300, 0.0009765625, 0.0, nan, 0.0, 2100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMeasFileInfo file;
        file.MeasKind = 3;
        file.ChannelCount = 2;
        file.SampleCount = 1;
        const int codes[2] = {1, 4};
        const double scales[2] = {c.s1, c.s2}, offsets[2] = {c.o1, c.o2};
        for (int r = 0; r < 2; ++r) {
            file.ChanInfo[r].Active = true;
            file.ChanInfo[r].SourceIndex = codes[r];
            file.ChanInfo[r].Scale = scales[r];
            file.ChanInfo[r].Offset = offsets[r];
        }
        TRohDataList raw;
        raw[0] = {c.first};
        raw[1] = {c.second};
        TChanInfoList channels;
        int32_t count = 0;
        TMeasKind kind = 3;
        ASSERT_EQ(MergeHiDyn(file, raw, channels, count, kind), errOk);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(raw[0][0], c.expected);
        // The pair collapses into one channel, so the second range's row is left empty.
        EXPECT_TRUE(raw[1].empty());
    }
}

TEST(ReadRawData, DeinterleavesTheFramesBehindThe400ByteHeader)
{
    TMeasFileInfo file;
    file.ChannelCount = 2;
    file.SampleCount = 3;
    std::vector<uint8_t> bytes(OldRawDataStart, 0);
    // Four 16-bit words, low byte first, hold two frames of two channels; the header's 3 frames
    // and the requested 4 both exceed them.
    for (const int16_t v : {1, -1, 2, -2})   // two frames only
        bytes.push_back(uint8_t(v & 0xff)), bytes.push_back(uint8_t((v >> 8) & 0xff));
    TMemoryByteSource source(bytes);
    TRohDataList raw;
    ASSERT_EQ(ReadRawData(file, source, 4, raw), errOk);
    // Frames are split per channel, and frames missing from the data are filled with zeros up to
    // the requested count.
    EXPECT_EQ((std::vector<int16_t>(raw[0])), (std::vector<int16_t>{1, 2, 0, 0}));
    EXPECT_EQ((std::vector<int16_t>(raw[1])), (std::vector<int16_t>{-1, -2, 0, 0}));
    const std::vector<uint8_t> shortFile(10, 0);
    TMemoryByteSource shortSource(shortFile);
    // A 10-byte source ends before the 400-byte header, so reading is refused as a structure
    // error.
    EXPECT_EQ(ReadRawData(file, shortSource, 4, raw), errFileStructure);
}

} // namespace
} // namespace kel
