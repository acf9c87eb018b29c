// The 400-byte header reader over bytes, against files written by kelsynth's
// own encoder and against headers damaged byte by byte in the test.
#include "kelsynth/OldFileSynth.h"
#include "tddata/OldFileHeader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kel {
namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, std::size_t at, int v)
{
    // Little-endian: low byte first. Because of the unsigned cast, -1 gives 0xFF, 0xFF.
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(static_cast<unsigned>(v) >> 8);
}

void put32(Bytes& b, std::size_t at, int64_t v)
{
    // Writes the low four bytes little-endian: -1 gives FF FF FF FF, and 2^30 gives 00 00 00 40.
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}

// Puts a matching CRC (kelsynth's bitwise CRC-16) into a patched header.
void reseal(Bytes& b)
{
    // The CRC covers bytes 0..397 and is stored little-endian in 398..399. Resealing a patched
    // field lets the decoder get past the CRC check to the range checks, instead of stopping at
    // -5.
    put16(b, 398, synth::Crc16(std::span<const uint8_t>(b).first(398)));
}

synth::OldFileDescription threeChannels()
{
    // Every field the decoder reads gets a value of its own. Samples 1000, pre 100 and post 50
    // also feed the duration example: 1000 − 100 − 50 = 850.
    synth::OldFileDescription d = synth::DefaultOldDescription();
    EXPECT_EQ(synth::ApplyOldItem(d, "samples=1000"), "");
    EXPECT_EQ(synth::ApplyOldItem(d, "pre=100"), "");
    EXPECT_EQ(synth::ApplyOldItem(d, "post=50"), "");
    EXPECT_EQ(synth::ApplyOldItem(d, "scales=0.002,0.003,0.004"), "");
    EXPECT_EQ(synth::ApplyOldItem(d, "offsets=0.5,-0.25,0"), "");
    EXPECT_EQ(synth::ApplyOldItem(d, "names=Sitz,Boden,Rücken"), "");
    EXPECT_EQ(synth::ApplyOldItem(d, "chanfactors=1,1.5,2"), "");
    EXPECT_EQ(synth::ApplyOldItem(d, "labels=Fahrer,X1,Lehne"), "");
    EXPECT_EQ(synth::ApplyOldItem(d, "text=Baustelle 12"), "");
    EXPECT_EQ(synth::ApplyOldItem(d, "value=777"), "");
    EXPECT_EQ(synth::ApplyOldItem(d, "unit=258"), "");
    EXPECT_EQ(synth::ApplyOldItem(d, "next=REC.001"), "");
    return d;
}

TEST(OldFileHeader, DecodesEveryFieldOfAFullVersionFile)
{
    const Bytes file = synth::SynthesizeOld(threeChannels());
    TOldFileHeader h;
    ASSERT_EQ(DecodeOldFileHeader(file, h), 0);

    EXPECT_EQ(h.Version, 109);
    EXPECT_EQ(h.ChannelCount, 3);
    EXPECT_EQ(h.MeasKind, 4);
    EXPECT_EQ(h.SampleInterval, 0.001f);
    EXPECT_EQ(h.SampleCount, 1000);
    EXPECT_EQ(h.PreSamples, 100);
    EXPECT_EQ(h.PostSamples, 50);
    EXPECT_EQ(h.UnitCode, 258);
    EXPECT_EQ(h.NextName, "REC.001");
    EXPECT_EQ(h.Text, "Baustelle 1"); // the field holds 11 characters
    EXPECT_EQ(h.Value, 777);
    // The stored CRC is read back little-endian from the last two header bytes.
    EXPECT_EQ(h.Crc, file[398] | file[399] << 8);
    const std::array<int16_t, 6> map{3, 4, 5, 3, 4, 5};
    EXPECT_EQ(h.DirectionMap, map);
    EXPECT_EQ(h.Blocks[1].Code, 4);
    EXPECT_EQ(h.Blocks[1].Scale, 0.003);
    EXPECT_EQ(h.Blocks[0].Offset, 0.5);
    EXPECT_EQ(h.Blocks[1].Offset, -0.25);
    EXPECT_EQ(h.Blocks[2].Name, "Rücken");
    EXPECT_EQ(h.Blocks[2].ChannelFactor, 2.0f);
    EXPECT_EQ(h.Labels[0], "Fahrer");
    EXPECT_EQ(h.Labels[2], "Lehne");
}

TEST(OldFileHeader, FillsTheFileRecord)
{
    const Bytes file = synth::SynthesizeOld(threeChannels());
    TOldFileHeader h;
    ASSERT_EQ(DecodeOldFileHeader(file, h), 0);
    TMeasFileInfo info;
    info.MaskOn = true;          // fields the header does not own stay
    info.ExposureMinutes = 42;
    info.ChanInfo[3].Ti = 8.0;
    // Only the file's name is kept in FileName; the folder part of the path is dropped.
    OldHeaderToMeasFileInfo(h, "/data/run/REC.HHD", info);

    EXPECT_EQ(info.FileName, "REC.HHD");
    EXPECT_TRUE(info.Valid);
    EXPECT_EQ(info.HeaderCrc, h.Crc);
    EXPECT_EQ(info.ChannelCount, 3);
    EXPECT_EQ(info.SampleCount, 1000);
    // 1024 is the smallest power of two not below 1000; the spectrum lines are half of it, and the
    // buffer is as long as the FFT.
    EXPECT_EQ(info.FFTLength, 1024);
    EXPECT_EQ(info.SpectrumLines, 512);
    EXPECT_EQ(info.BufferLength, 1024);
    EXPECT_EQ(info.SampleInterval, static_cast<double>(0.001f));
    // Only the 850 samples between the pre and post samples count, at the float interval widened
    // to double.
    EXPECT_EQ(info.Duration, 850.0 * static_cast<double>(0.001f));
    // kelsynth's default start 2024-03-05 08:30:00; 2024-03-05 is day 45356
    // after 1899-12-30 (25569 days to 1970-01-01 plus 19787).
    EXPECT_NEAR(info.StartTime, 45356.0 + 8.5 / 24.0, 1e-9);
    // The record keeps one character fewer than the header's 11-character text.
    EXPECT_EQ(info.OldText, "Baustelle ");
    EXPECT_EQ(info.OldValue, 777);
    EXPECT_TRUE(info.ChainStart);
    EXPECT_FALSE(info.ChainNext);
    EXPECT_TRUE(info.RawInFile);
    EXPECT_FALSE(info.NoiseChannel);
    EXPECT_FALSE(info.IsLongTimeFile);
    EXPECT_EQ(info.DataStart, 400);
    EXPECT_TRUE(info.MaskOn);
    EXPECT_EQ(info.ExposureMinutes, 42);

    const TChanInfoStru& y = info.ChanInfo[1];
    EXPECT_TRUE(y.Active);
    EXPECT_EQ(y.Direction, 4);
    EXPECT_EQ(y.SourceIndex, 4);
    EXPECT_EQ(y.Scale, 0.003);
    EXPECT_EQ(y.Offset, -0.25);
    EXPECT_EQ(y.Label, "X1");
    EXPECT_EQ(y.UnitCode, 2); // low byte of 258
    EXPECT_EQ(y.Name, "Boden");
    EXPECT_EQ(y.ChannelFactor, 1.5);
    // Channel 3 lies beyond ChannelCount 3, so it is inactive, while its Ti set before the call
    // survives.
    EXPECT_FALSE(info.ChanInfo[3].Active);
    EXPECT_EQ(info.ChanInfo[3].Ti, 8.0);
}

TEST(OldFileHeader, OlderVersionsTakeTheirDefaults)
{
    synth::OldFileDescription d = synth::DefaultOldDescription();
    // X1, Y1, Z1 carry the channel codes 3, 4, 5; the fields an older file
    // does not carry hold values the reader must not take.
    ASSERT_EQ(synth::ApplyOldItem(d, "version=108"), "");
    ASSERT_EQ(synth::ApplyOldItem(d, "labels=aa,bb,cc"), "");
    ASSERT_EQ(synth::ApplyOldItem(d, "directions=0,0,0,0,0,0"), "");
    ASSERT_EQ(synth::ApplyOldItem(d, "next=REC.001"), "");
    ASSERT_EQ(synth::ApplyOldItem(d, "text=Halle"), "");
    ASSERT_EQ(synth::ApplyOldItem(d, "value=3"), "");
    ASSERT_EQ(synth::ApplyOldItem(d, "unit=2"), "");

    TOldFileHeader h;
    // A version-108 file with wrong values in these fields must come out with the defaults checked
    // below, not with what was written.
    ASSERT_EQ(DecodeOldFileHeader(synth::SynthesizeOld(d), h), 0);
    EXPECT_EQ(h.DirectionMap[0], 3);
    EXPECT_EQ(h.DirectionMap[1], 4);
    EXPECT_EQ(h.DirectionMap[2], 5);
    EXPECT_EQ(h.Labels[0], "X1");
    EXPECT_EQ(h.Labels[1], "Y1");
    EXPECT_EQ(h.Labels[2], "Z1");
    EXPECT_EQ(h.Labels[3], "");
    // Unit 2 and value 3 were written, but an older file reads as unit code 7 and value 10.
    EXPECT_EQ(h.UnitCode, 7);
    EXPECT_EQ(h.NextName, "");
    EXPECT_EQ(h.Text, "");
    EXPECT_EQ(h.Value, 10);
}

TEST(OldFileHeader, DirectionMapOutsideItsRangeIsReplacedWhole)
{
    struct Case {
        const char* name;
        const char* version;
        const char* directions;
        const char* indices;
        std::array<int16_t, 6> expected;
    };
    // Any entry outside 0..5, whether in a used or an unused slot, replaces the whole map with
    // 0..5; a map entirely inside the range is kept as written, repeats included.
    const Case cases[] = {
        {"valid map kept", "version=109", "directions=5,0,2,1,1,1", "indices=3,4,5", {5, 0, 2, 1, 1, 1}},
        {"a 6 in a used entry", "version=109", "directions=0,6,2,3,4,5", "indices=3,4,5", {0, 1, 2, 3, 4, 5}},
        {"a 6 in an unused entry", "version=109", "directions=2,1,0,3,4,6", "indices=3,4,5", {0, 1, 2, 3, 4, 5}},
        {"a negative entry", "version=109", "directions=2,1,0,3,4,-1", "indices=3,4,5", {0, 1, 2, 3, 4, 5}},
        // Below version 109 the map comes from the channel codes: the noise
        // code 6 of an older channel replaces it as well.
        {"older file with code 6", "version=100", "directions=5,5,5,5,5,5", "indices=6,2,1", {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        synth::OldFileDescription d = synth::DefaultOldDescription();
        ASSERT_EQ(synth::ApplyOldItem(d, c.version), "");
        ASSERT_EQ(synth::ApplyOldItem(d, c.directions), "");
        ASSERT_EQ(synth::ApplyOldItem(d, c.indices), "");
        TOldFileHeader h;
        ASSERT_EQ(DecodeOldFileHeader(synth::SynthesizeOld(d), h), 0);
        // The map is compared whole, so a partly replaced map would fail here.
        EXPECT_EQ(h.DirectionMap, c.expected);
    }
}

TEST(OldFileHeader, OlderFileWithTheNoiseCodeIsLabelledNoise)
{
    synth::OldFileDescription d = synth::DefaultOldDescription();
    ASSERT_EQ(synth::ApplyOldItem(d, "version=100"), "");
    ASSERT_EQ(synth::ApplyOldItem(d, "indices=6,2,1"), "");
    TOldFileHeader h;
    ASSERT_EQ(DecodeOldFileHeader(synth::SynthesizeOld(d), h), 0);
    TMeasFileInfo info;
    OldHeaderToMeasFileInfo(h, "a.dat", info);
    EXPECT_EQ(info.ChanInfo[0].Label, "Noise");
    // The noise channel keeps its source index 6, while its direction 0 comes from the replaced
    // 0..5 map.
    EXPECT_EQ(info.ChanInfo[0].SourceIndex, 6);
    EXPECT_EQ(info.ChanInfo[0].Direction, 0); // from the replaced map
    // The second channel, of code 2, is labelled Z2.
    EXPECT_EQ(info.ChanInfo[1].Label, "Z2");
}

TEST(OldFileHeader, RefusesDamagedAndImpossibleHeaders)
{
    struct Case {
        const char* name;
        void (*damage)(Bytes&);
        int expected;
    };
    const Case cases[] = {
        {"399 bytes", [](Bytes& b) { b.resize(399); }, -2},
        {"empty", [](Bytes& b) { b.clear(); }, -2},
        {"CRC off by one", [](Bytes& b) { b[398] ^= 1; }, -5},
        {"payload byte changed", [](Bytes& b) { b[100] ^= 0x40; }, -5},
        {"7 channels", [](Bytes& b) { put16(b, 2, 7); reseal(b); }, -4},
        {"0 channels", [](Bytes& b) { put16(b, 2, 0); reseal(b); }, -4},
        {"-1 channels", [](Bytes& b) { put16(b, 2, -1); reseal(b); }, -4},
        {"negative sample count", [](Bytes& b) { put32(b, 198, -1); reseal(b); }, -4},
        {"sample count 2^30 + 1", [](Bytes& b) { put32(b, 198, (int64_t{1} << 30) + 1); reseal(b); }, -4},
        {"sample count 2^30", [](Bytes& b) { put32(b, 198, int64_t{1} << 30); reseal(b); }, 0},
        {"older file, code 7 in a used block", [](Bytes& b) { put16(b, 0, 108); b[18] = 7; reseal(b); }, -4},
        {"older file, code 7 in an unused block", [](Bytes& b) { put16(b, 0, 108); b[18 + 5 * 30] = 7; reseal(b); }, 0},
        {"full version, code 200", [](Bytes& b) { b[18] = 200; reseal(b); }, 0},
    };
    const Bytes good = synth::SynthesizeOld(threeChannels());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        c.damage(b);
        TOldFileHeader h;
        // 1234 marks h untouched: a refused header must leave h exactly as it was.
        h.Version = 1234;
        std::string detail;
        EXPECT_EQ(DecodeOldFileHeader(b, h, &detail), c.expected);
        if (c.expected != 0) {
            EXPECT_EQ(h.Version, 1234) << "the header must stay untouched";
            // Every refusal also fills the detail text.
            EXPECT_FALSE(detail.empty());
        }
    }
}

TEST(OldFileHeader, FftLengthsAndDurations)
{
    // Powers of two from 2 upwards; the Part's own examples are the first two.
    struct Case {
        int32_t count;
        int16_t pre, post;
        int32_t fft;
        double evaluated; // samples counted into the duration
    };
    // Counts of 0 and 1 still give an FFT length of 2, and 1025 gives 2048. When pre + post reach
    // or pass the count (150 − 200 or 200 − 200), the duration is 0 rather than negative.
    const Case cases[] = {
        {1000, 0, 0, 1024, 1000},  {2, 0, 0, 2, 2},          {0, 0, 0, 2, 0},
        {1, 0, 0, 2, 1},           {1024, 0, 0, 1024, 1024}, {1025, 0, 0, 2048, 1025},
        {150, 100, 100, 256, 0},   {1000, 100, 50, 1024, 850}, {200, 100, 100, 256, 0},
        {1 << 30, 0, 0, 1 << 30, 1 << 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        TOldFileHeader h;
        h.ChannelCount = 1;
        h.SampleCount = c.count;
        h.PreSamples = c.pre;
        h.PostSamples = c.post;
        // 0.25 is exact in float, so the duration can be compared exactly.
        h.SampleInterval = 0.25f;
        TMeasFileInfo info;
        OldHeaderToMeasFileInfo(h, "x.dat", info);
        EXPECT_EQ(info.FFTLength, c.fft);
        EXPECT_EQ(info.SpectrumLines, c.fft / 2);
        EXPECT_EQ(info.BufferLength, c.fft);
        EXPECT_EQ(info.Duration, c.evaluated * 0.25);
    }
}

TEST(OldFileHeader, ChainFlagsFollowKindAndExtension)
{
    struct Case {
        uint8_t kind;
        const char* name;
        bool start, next;
    };
    // Kind 4 with the extension .hhd, in any letter case, starts a chain; kind 4 with any other
    // extension, or none, continues one; kind 1 never chains.
    const Case cases[] = {
        {4, "/m/rec.hhd", true, false}, {4, "/m/REC.HhD", true, false}, {4, "/m/rec.001", false, true},
        {4, "/m/rec", false, true},     {1, "/m/rec.hhd", false, false}, {1, "/m/rec.001", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOldFileHeader h;
        h.ChannelCount = 1;
        h.MeasKind = c.kind;
        TMeasFileInfo info;
        OldHeaderToMeasFileInfo(h, c.name, info);
        EXPECT_EQ(info.ChainStart, c.start);
        EXPECT_EQ(info.ChainNext, c.next);
    }
}

TEST(OldFileHeader, StartTimeCountsFromFiveHoursAfter1970)
{
    // TDateTime of 1970-01-01 is 25569; the recorder's count starts 18000 s
    // (5 h) before it.
    EXPECT_EQ(UnixToDateTime(18000), 25569.0);
    EXPECT_EQ(UnixToDateTime(18000 + 86400), 25570.0);
    EXPECT_EQ(UnixToDateTime(0), 25569.0 - 18000.0 / 86400.0);
    EXPECT_EQ(UnixToDateTime(18000 + 43200), 25569.5);
    // The largest 32-bit count converts without wrapping: 4294967295 − 18000 seconds, divided by
    // 86400, past day 25569.
    EXPECT_EQ(UnixToDateTime(0xFFFFFFFFu), 25569.0 + (4294967295.0 - 18000.0) / 86400.0);
}

} // namespace
} // namespace kel
