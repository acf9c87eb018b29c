/*
 * Tests the main program's header reader, through readHeader, TKel710Data::ReadHeaderBytes and the
 * file-based ReadHeader, which fills a TMeasFileInfo from raw (.vmd, .HHD) or level (.vlt) files.
 * It returns the number of sample frames or periods found behind the header, or a kel error code.
 * The tests synthesize files from key=value items and check the two header layouts (2460 bytes, or
 * 2391 before version 810) and the version and CRC rules. They also check derived lengths and
 * duration, the failure detail text, the fields the reader leaves untouched, and missing files and
 * long names.
 */
#include "ReaderFixtures.h"

#include "support/ErrorCode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using namespace fixtures;
using kel::TMeasFileInfo;

// Values a meter would have written, read back through the reader: the
// expected values are the description's own numbers (scales chosen exactly
// representable in the 24-bit mantissa), the start time from the calendar.
struct LayoutCase {
    // Case label shown in the trace output.
    const char* name;
    // Only the last path component is expected back in FileName.
    const char* fileName;
    std::vector<const char*> items;
    // Expected NoiseChannel, which also decides whether ChanInfo[6] is active.
    bool noise;
    // Expected byte offset of the first sample behind the header.
    int dataStart;
};

TEST(ReadHeader, ReadsBackWhatTheMeterWrote)
{
    // With 500 samples, pre 10 and post 20, the expected Duration is 470 sample intervals.
    const std::vector<const char*> common = {
        "rate=1200", "samples=500", "start=2024-03-05T08:30:15", "id=Hof Süd 3", "standard=2", "criteria=1",
        "channels=X1,Y1,Z1", "weightings=3,3,7", "scales=0.0009765625,0.5,1.25", "offsets=0,-0.25,2",
        "kfactors=1.4142,0.7071,1", "names=Sitz X,Sitz Y,Sitz Z", "unitkinds=0,1,3", "pre=10", "post=20"};
    const LayoutCase cases[] = {
        {"current, no noise", "m.vmd", {}, false, 2460},
        {"current, noise", "m.vmd", {"noise=1"}, true, 2460},
        {"pre-810 layout", "old.vmd", {"layout=pre810"}, false, 2391},
        {"level file", "m.vlt", {"type=vlt", "period=60"}, false, 2460},
        {"level file, noise", "m.VLT", {"type=vlt", "period=60", "noise=1"}, true, 2460},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto items = common;
        items.insert(items.end(), c.items.begin(), c.items.end());
        Description d = kel::synth::DefaultDescription();
        for (const char* item : items)
            ASSERT_EQ(kel::synth::ApplyItem(d, item), "");
        // Zeroing the weightings makes the synthesized old file match what the reader expects of
        // that layout, where the codes and reals read back as zero.
        if (c.dataStart == 2391) {
            // The old layout has no weighting, k-factor or criterion cells.
            for (auto& ch : d.channels)
                ch.weighting = 0;
        }
        const auto bytes = build(d);
        TMeasFileInfo info;
        ASSERT_EQ(readHeader(bytes, std::string("/data/") + c.fileName, info), 500);

        const bool level = d.longTime;
        EXPECT_TRUE(info.Valid);
        EXPECT_EQ(info.FileName, c.fileName);
        EXPECT_EQ(info.IsLongTimeFile, level);
        EXPECT_EQ(info.DataStart, c.dataStart);
        EXPECT_EQ(info.ChannelCount, 3);
        EXPECT_EQ(info.SampleCount, 500);
        // A level file's interval is its period of 60 s; a raw file's interval is 1 / rate.
        EXPECT_EQ(info.SampleInterval, level ? 60.0 : 1.0 / 1200.0);
        EXPECT_EQ(info.Duration, 470 * info.SampleInterval);
        EXPECT_DOUBLE_EQ(info.StartTime, dateTime(2024, 3, 5, 8, 30, 15));
        EXPECT_EQ(info.IdText, "Hof Süd 3");
        // No item sets the software text, so this is the text the default description writes.
        EXPECT_EQ(info.SoftwareVersion, "r3.12");
        EXPECT_EQ(info.NoiseChannel, c.noise);
        // Slot 6 is the noise channel: it is active only when the noise flag is set.
        EXPECT_EQ(info.ChanInfo[6].Active, c.noise);
        // 512 is the smallest power of two not below 500 samples.
        EXPECT_EQ(info.FFTLength, 512);
        EXPECT_EQ(info.BufferLength, 512);
        EXPECT_EQ(info.StandardCode, 2);
        EXPECT_EQ(info.MeasKind, 1);
        const std::array<double, 3> scales = {0.0009765625, 0.5, 1.25};
        const std::array<double, 3> offsets = {0, -0.25, 2};
        const std::array<const char*, 3> names = {"Sitz X", "Sitz Y", "Sitz Z"};
        // X1, Y1 and Z1 map to directions 3, 4 and 5; the ChannelBlocks test maps X2, Y2 and Z2 to
        // 0, 1 and 2.
        const std::array<int, 3> directions = {3, 4, 5};      // X1, Y1, Z1
        const std::array<int, 3> unitCodes = {2, 5, 16};      // unit kinds 0, 1, 3
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE(j);
            const auto& ch = info.ChanInfo[j];
            EXPECT_TRUE(ch.Active);
            EXPECT_EQ(ch.SourceIndex, j);
            EXPECT_EQ(ch.Direction, directions[j]);
            EXPECT_EQ(ch.Scale, scales[j]);
            EXPECT_EQ(ch.Offset, offsets[j]);
            EXPECT_EQ(ch.Name, names[j]);
            EXPECT_EQ(ch.UnitCode, unitCodes[j]);
            EXPECT_EQ(ch.Ti, 0.125);
        }
        EXPECT_FALSE(info.ChanInfo[3].Active);
        if (c.dataStart == 2460) {
            EXPECT_EQ(info.CriteriaCode, 1);
            EXPECT_EQ(info.WeightingCodes[0], 3);
            EXPECT_EQ(info.WeightingCodes[2], 7);
            // Int((k + 0.0005) * 1000) / 1000, worked by hand.
            EXPECT_EQ(info.ChannelReals[0], 1.414);
            EXPECT_EQ(info.ChannelReals[1], 0.707);
            EXPECT_EQ(info.ChannelReals[2], 1.0);
        } else {
            EXPECT_EQ(info.CriteriaCode, 0);
            EXPECT_EQ(info.WeightingCodes[0], 0);
            EXPECT_EQ(info.ChannelReals[0], 0.0);
        }
    }
}

TEST(ReadHeader, ResultCodes)
{
    struct Case {
        const char* name;
        const char* fileName;
        std::vector<const char*> items;
        int result;
    };
    // Raw files are read up to version 1100, level files from 810 up to 1099. The CRC is compared
    // only from version 1000, and the period length only from 1020. The cell 16777215 has all 24
    // bits set and reads as a negative channel count. Two channels over three active blocks turn
    // the 1000 stored three-word frames into 3000 words, so 1500 two-word frames; a count above
    // the data is limited to the frames actually present.
    const Case cases[] = {
        {"raw version 1100 is read", "a.vmd", {"version=1100"}, 1000},
        {"raw version 1101", "a.vmd", {"version=1101"}, kel::errFileVersion},
        {"level version 1100", "a.vlt", {"type=vlt", "version=1100"}, kel::errFileVersion},
        {"level version 1099", "a.vlt", {"type=vlt", "version=1099"}, 1000},
        {"level version 809", "a.vlt", {"type=vlt", "version=809"}, kel::errFileVersion},
        {"version 999, wrong CRC accepted", "a.vmd", {"version=999", "crc=4660"}, 1000},
        {"version 1000, wrong CRC", "a.vmd", {"version=1000", "crc=4660"}, kel::errFileDamaged},
        {"level version 999, wrong CRC accepted", "a.vlt", {"type=vlt", "version=999", "crc=4660"}, 1000},
        {"sample rate 0", "a.vmd", {"rate=0"}, kel::errFileStructure},
        {"sample rate negative", "a.vmd", {"rate=-50"}, kel::errFileStructure},
        {"period length 0", "a.vlt", {"type=vlt", "period=0"}, kel::errFileStructure},
        {"period length ignored before 1020", "a.vlt", {"type=vlt", "version=1010", "period=0"}, 1000},
        // An overload share is a share: beyond 100 % the records are no level records.
        {"level overload share 100 %", "a.vlt", {"type=vlt", "overload=1000"}, 1000},
        {"level overload share above 100 %", "a.vlt", {"type=vlt", "overload=1001"}, kel::errFileStructure},
        {"level overload share negative", "a.vlt", {"type=vlt", "overload=-1"}, kel::errFileStructure},
        {"raw samples read as a level file", "a.vlt", {"type=vmd", "version=1010"}, kel::errFileStructure},
        {"channel count 7", "a.vmd", {"channels=X1,Y1,Z1,X2,Y2,Z2", "channelcount=7"}, kel::errFileStructure},
        {"channel count above active blocks", "a.vmd", {"channelcount=4"}, kel::errFileStructure},
        {"channel count negative", "a.vmd", {"channelcount=16777215"}, kel::errFileStructure},
        {"channel count below active blocks", "a.vmd", {"channelcount=2", "count=5000"}, 1500},
        {"no channels", "a.vmd", {"channels=", "samples=0"}, 0},
        {"negative sample count", "a.vmd", {"count=-1"}, kel::errFileStructure},
        {"sample count above 2^31-1", "a.vmd", {"count=2147483648"}, kel::errFileStructure},
        {"sample count 2^31-1", "a.vmd", {"count=2147483647"}, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Passes true to describe for .vlt names so that a level description is built.
        const auto bytes = build(describe(c.items, std::string(c.fileName).ends_with(".vlt")));
        TMeasFileInfo info;
        EXPECT_EQ(readHeader(bytes, c.fileName, info), c.result);
    }
}

TEST(ReadHeader, FailureDetailNamesTheCheck)
{
    struct Case {
        std::vector<const char*> items;
        const char* fileName;
        const char* detail;
    };
    const Case cases[] = {
        {{"version=1101"}, "a.vmd", "version 1101 not supported"},
        {{"version=1000", "crc=4660"}, "a.vmd", "CRC cell 4660"},
        {{"channelcount=5"}, "a.vmd", "channel count 5 with 3 active blocks"},
        {{"count=-7"}, "a.vmd", "sample count -7"},
        {{"type=vlt", "period=0"}, "a.vlt", "period length 0 s"},
        {{"type=vlt", "overload=1001"}, "a.vlt", "overload share 1001 (0.1 %) of channel 1 in the first period"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        const auto bytes = build(describe(c.items));
        TMeasFileInfo info;
        std::string detail;
        // On failure the detail text names the check that failed and the value it saw.
        EXPECT_LT(kel::TKel710Data::ReadHeaderBytes(bytes, static_cast<int64_t>(bytes.size()), c.fileName, info, &detail), 0);
        EXPECT_NE(detail.find(c.detail), std::string::npos) << detail;
    }
    // On success the reader must leave the caller's detail string untouched.
    std::string detail = "unchanged";
    TMeasFileInfo info;
    const auto good = build(describe({}));
    EXPECT_EQ(kel::TKel710Data::ReadHeaderBytes(good, static_cast<int64_t>(good.size()), "a.vmd", info, &detail), 1000);
    EXPECT_EQ(detail, "unchanged");
}

TEST(ReadHeader, DamagedBytes)
{
    const auto good = build(describe({}));
    struct Case {
        const char* name;
        std::size_t size;           // bytes kept
        std::size_t patchAt = 0;    // byte to change (0: none)
        uint8_t value = 0;
        int result;
    };
    // The CRC's third byte is 2459: the right CRC in the low 16 bits with a
    // non-zero high byte is no match.
    const Case cases[] = {
        {"empty", 0, 0, 0, kel::errFileRead},
        {"version cell cut", 2, 0, 0, kel::errFileRead},
        {"header cut", 2000, 0, 0, kel::errFileRead},
        {"CRC cell cut", 2459, 0, 0, kel::errFileRead},
        {"ends after CRC cell", 2460, 0, 0, 0},
        {"CRC high byte set", good.size(), 2459, 0x01, kel::errFileDamaged},
        {"header byte flipped", good.size(), 1600, 0x5A, kel::errFileDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.size));
        // A patchAt of 0 means no patch, so byte 0 itself cannot be changed by this table.
        if (c.patchAt)
            bytes[c.patchAt] = c.value;
        TMeasFileInfo info;
        EXPECT_EQ(readHeader(bytes, "a.vmd", info), c.result);
    }
}

TEST(ReadHeader, UncheckedCrcCellKeepsItsLow16Bits)
{
    // Before version 1000 the CRC cell is not compared and may hold more
    // than a Word; the record keeps its low 16 bits.
    const auto bytes = build(describe({"version=999", "crc=0x12345"}));
    TMeasFileInfo info;
    ASSERT_EQ(readHeader(bytes, "a.vmd", info), 1000);
    // 0x12345 keeps its low 16 bits, 0x2345.
    EXPECT_EQ(info.HeaderCrc, 0x2345);
}

TEST(ReadHeader, SampleCountAndDerivedLengths)
{
    struct Case {
        const char* name;
        std::vector<const char*> items;
        int count, fft, buffer;
        double duration; // s
    };
    // FFTLength is the smallest power of two not below the count, at least 2 and at most 65536.
    // BufferLength equals it unless the count exceeds the cap, in which case it is the count.
    // Duration is (count - pre - post) samples at 1 ms, and 0 when that difference is negative, as
    // with 100 - 60 - 50.
    const Case cases[] = {
        {"no data behind the header", {"samples=0", "count=1000"}, 0, 2, 2, 0.0},
        {"short data: 600 of 1000 frames", {"samples=600", "count=1000"}, 600, 1024, 1024, 0.6},
        {"exactly a power of two", {"samples=1024"}, 1024, 1024, 1024, 1.024},
        {"one above a power of two", {"samples=1025"}, 1025, 2048, 2048, 1.025},
        {"FFT length capped", {"samples=100000"}, 100000, 65536, 100000, 100.0},
        {"pre and post beyond the count", {"samples=100", "pre=60", "post=50"}, 100, 128, 128, 0.0},
        {"pre and post inside", {"samples=100", "pre=10", "post=30"}, 100, 128, 128, 0.06},
        {"noise word counted in the frame", {"samples=100", "noise=1"}, 100, 128, 128, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = build(describe(c.items));
        TMeasFileInfo info;
        EXPECT_EQ(readHeader(bytes, "a.vmd", info), c.count);
        EXPECT_EQ(info.SampleCount, c.count);
        EXPECT_EQ(info.FFTLength, c.fft);
        EXPECT_EQ(info.SpectrumLines, c.fft);
        EXPECT_EQ(info.BufferLength, c.buffer);
        EXPECT_NEAR(info.Duration, c.duration, 1e-12);
    }
    // One byte short of the last frame: that frame does not count.
    auto bytes = build(describe({"samples=100"}));
    // Drops one byte of the last frame, leaving 99 whole frames.
    bytes.pop_back();
    TMeasFileInfo info;
    EXPECT_EQ(readHeader(bytes, "a.vmd", info), 99);
}

TEST(ReadHeader, OldLayoutCountsSamplesFromItsOwnDataStart)
{
    // 3 channels x 100 frames behind a 2391-byte header. Counted from 2460
    // only (100*6 - 69) / 6 = 88 frames would remain.
    const auto bytes = build(describe({"layout=pre810", "samples=100", "count=200"}));
    // 600 bytes are 3 channels times 100 frames of 2-byte words.
    ASSERT_EQ(bytes.size(), 2391u + 600u);
    TMeasFileInfo info;
    EXPECT_EQ(readHeader(bytes, "old.vmd", info), 100);
    EXPECT_EQ(info.DataStart, 2391);
}

TEST(ReadHeader, ChannelBlocksAndVersionRules)
{
    struct Case {
        const char* name;
        std::vector<const char*> items;
        double channelFactor;
        int enIndex, sensorCode;
    };
    // Flags cell 0x0507: "En" index 7 in the low byte, sensor code 5 in bits 8..10.
    const std::vector<const char*> base = {"channels=X2,Y2,Z2", "indices=3,4,5", "chanfactors=2.5,2.5,2.5",
                                           "flags=0x0507,0x0507,0x0507"};
    // Channel factor, En index and sensor code are read from version 1001. Version 1000 gets the
    // same treatment only with the software texts r3.12 and V1.3.04, not with V1.30.04, V13 or
    // r4.1.
    const Case cases[] = {
        {"version 1001 reads channel factors", {"version=1001"}, 2.5, 7, 5},
        {"version 999 does not", {"version=999"}, 1.0, 0, 0},
        {"1000 with software r3.12 counts as 1001", {"version=1000", "software=r3.12"}, 2.5, 7, 5},
        {"1000 with software V1.3.04 counts as 1001", {"version=1000", "software=V1.3.04"}, 2.5, 7, 5},
        {"1000 with software V1.30.04 stays", {"version=1000", "software=V1.30.04"}, 1.0, 0, 0},
        {"1000 with software V13 stays", {"version=1000", "software=V13"}, 1.0, 0, 0},
        {"1000 with software r4.1 stays", {"version=1000", "software=r4.1"}, 1.0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto items = base;
        items.insert(items.end(), c.items.begin(), c.items.end());
        Description d = kel::synth::DefaultDescription();
        for (const char* item : items)
            ASSERT_EQ(kel::synth::ApplyItem(d, item), "");
        const auto bytes = build(d);
        TMeasFileInfo info;
        ASSERT_EQ(readHeader(bytes, "a.vmd", info), 1000);
        for (int j = 0; j < 3; ++j) {
            const auto& ch = info.ChanInfo[j];
            EXPECT_EQ(ch.SourceIndex, 3 + j);
            EXPECT_EQ(ch.Direction, j); // channel index 3, 4, 5 -> X2, Y2, Z2
            EXPECT_EQ(ch.ChannelFactor, c.channelFactor);
            EXPECT_EQ(ch.EnIndex, c.enIndex);
            EXPECT_EQ(ch.SensorCode, c.sensorCode);
        }
    }
}

TEST(ReadHeader, KindStandardNoiseAndChains)
{
    struct Case {
        const char* name;
        const char* fileName;
        std::vector<const char*> items;
        int measKind, standard;
        bool noise, chainStart, chainNext;
    };
    // A kind-0 header with standard 100 is expected as whole-body, kind 1. Among these kinds only
    // the building kind 5 keeps the noise flag, and a long-term kind-4 file starts a chain when
    // named .HHD and continues one when named .vmd.
    const Case cases[] = {
        {"standard 100 reads as 8, whole-body", "a.vmd", {"kind=0", "standard=100"}, 1, 8, false, false, false},
        {"hand-arm ignores the noise flag", "a.vmd", {"kind=0", "noise=1"}, 0, 2, false, false, false},
        {"building keeps the noise flag", "a.vmd", {"kind=5", "noise=1"}, 5, 2, true, false, false},
        {"special measurement ignores it", "a.vmd", {"kind=2", "noise=1"}, 2, 2, false, false, false},
        {"long-term .vmd continues a chain", "a.vmd", {"kind=4"}, 4, 2, false, false, true},
        {"long-term .HHD starts a chain", "a.HHD", {"kind=4"}, 4, 2, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = build(describe(c.items));
        TMeasFileInfo info;
        ASSERT_GE(readHeader(bytes, c.fileName, info), 0);
        EXPECT_EQ(info.MeasKind, c.measKind);
        EXPECT_EQ(info.StandardCode, c.standard);
        EXPECT_EQ(info.NoiseChannel, c.noise);
        EXPECT_EQ(info.ChainStart, c.chainStart);
        EXPECT_EQ(info.ChainNext, c.chainNext);
    }
}

TEST(ReadHeader, WeightingCodesAndKFactors)
{
    const auto bytes = build(describe({"channels=X1,Y1,Z1,X2,Y2,Z2", "weightings=9,10,11,12,0,13",
                                       "kfactors=-1.4142,0.00048828125,0.0009765625,2.99951171875,1000,0.5"}));
    TMeasFileInfo info;
    ASSERT_EQ(readHeader(bytes, "a.vmd", info), 1000);
    // Meter codes 9, 10, 11, 12, 0, 13 -> Wh 20, none, 100, 101, none, none.
    const std::array<int, 6> codes = {20, 0, 100, 101, 0, 0};
    // Int((k + 0.0005) * 1000) / 1000 with Int truncating toward zero,
    // worked by hand; the k factors are exact in the 24-bit mantissa except
    // -1.4142 (-1.41419995..., far from a rounding edge).
    const std::array<double, 6> reals = {-1.413, 0.0, 0.001, 3.0, 1000.0, 0.5};
    for (int j = 0; j < 6; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(info.WeightingCodes[j], codes[j]);
        EXPECT_EQ(info.ChannelReals[j], reals[j]);
    }
}

// Fields the header does not hold must survive a read. An inactive channel only has Active cleared
// and keeps its old Name, and the noise slot's Scale is not written when there is no noise
// channel.
TEST(ReadHeader, WritesOnlyHeaderFields)
{
    TMeasFileInfo info;
    info.ExposureMinutes = 42;
    info.MaskCount = 3;
    info.NoiseWavName = "keep.wav";
    info.ChanInfo[0].PeakValue = 9.5;
    info.ChanInfo[6].Scale = -1.0 / 30720;
    info.ChanInfo[2].Name = "stale";
    const auto bytes = build(describe({"channels=X1,Y1"}));
    ASSERT_EQ(readHeader(bytes, "a.vmd", info), 1000);
    EXPECT_EQ(info.ExposureMinutes, 42);
    EXPECT_EQ(info.MaskCount, 3);
    EXPECT_EQ(info.NoiseWavName, "keep.wav");
    EXPECT_EQ(info.ChanInfo[0].PeakValue, 9.5);
    EXPECT_EQ(info.ChanInfo[6].Scale, -1.0 / 30720);
    EXPECT_FALSE(info.ChanInfo[2].Active);
    EXPECT_EQ(info.ChanInfo[2].Name, "stale");
}

TEST(ReadHeader, FromFiles)
{
    // A directory per process id keeps parallel test runs apart.
    const auto dir = std::filesystem::temp_directory_path() / ("kel_readheader_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // 250 characters plus ".vmd" make a 254-character name, which stays below the 255-character
    // cut.
    const std::string longName = std::string(300, 'n') .substr(0, 250) + ".vmd";
    const auto path = dir / longName;
    const auto bytes = build(describe({"samples=10"}));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));

    TMeasFileInfo info;
    EXPECT_EQ(kel::TKel710Data::ReadHeader(path.string(), info), 10);
    EXPECT_EQ(info.FileName, longName);
    // The same call made through the Kel710Data object must give the same missing-file result as
    // the static one.
    EXPECT_EQ(kel::Kel710Data.ReadHeader((dir / "missing.vmd").string(), info), kel::errFileMissing);
    // A path that names a directory also reports errFileMissing.
    EXPECT_EQ(kel::TKel710Data::ReadHeader(dir.string(), info), kel::errFileMissing);
    kel::TLongTimeDataHeader header;
    EXPECT_EQ(kel::TKel710Data::ReadLongTimeHeader((dir / "missing.vlt").string(), header), kel::errFileMissing);
    std::filesystem::remove_all(dir);
}

TEST(ReadHeader, FileNameIsCutTo255Characters)
{
    // The 264-character name is cut to 255, which drops the extension; the "/x/" prefix is
    // stripped before the cut.
    const std::string name = std::string(260, 'a') + ".vmd";
    const auto bytes = build(describe({}));
    TMeasFileInfo info;
    ASSERT_EQ(readHeader(bytes, "/x/" + name, info), 1000);
    EXPECT_EQ(info.FileName, name.substr(0, 255));
}

} // namespace
