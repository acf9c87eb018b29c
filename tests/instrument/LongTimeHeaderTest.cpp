/*
 * Tests the converter's level-file header reader, readLongTime, which fills a TLongTimeDataHeader
 * from bytes that the fixtures' build synthesizes from key=value items, and returns a period count
 * or a kel error code. Each test writes a file, reads it back and checks fields, result codes, the
 * version-dependent scale correction and the counting of whole periods. Some cases also run
 * readHeader, the main program's reader, to pin down where the two readers differ. The last test
 * decodes 27-byte period records directly with DecodePeriodRecord.
 */
#include "ReaderFixtures.h"

#include "support/ErrorCode.h"

#include <gtest/gtest.h>

namespace {

using namespace fixtures;
using kel::TLongTimeDataHeader;

// Passes true to describe for a level file, as the .vlt cases in the ReadHeader tests do.
Description level(const std::vector<const char*>& items)
{
    return describe(items, true);
}

TEST(ReadLongTimeHeader, ReadsBackWhatTheMeterWrote)
{
    // The expected values trace back to these items: 10 periods of 60 s give a TotalDuration of
    // 600 s, standard 100 comes back as 8, and kind 4 comes back as MeasKind 1.
    const auto bytes = build(level({"channels=Y1,X2", "weightings=11,3", "kfactors=1.4142,1", "scales=0.5,2",
                                    "offsets=0.25,-1", "period=60", "samples=10", "kind=4", "standard=100",
                                    "criteria=2", "cell6=77", "id=Brücke Ost", "software=V2.1",
                                    "start=2023-12-31T23:59:59"}));
    TLongTimeDataHeader h;
    ASSERT_EQ(readLongTime(bytes, h), 10);
    EXPECT_EQ(h.Version, 1020);
    EXPECT_EQ(h.ChannelCount, 2);
    EXPECT_EQ(h.ChannelNames[0], "Y1");
    EXPECT_EQ(h.ChannelNames[1], "X2");
    EXPECT_EQ(h.WeightingCodes[0], 11); // kept as the meter's code
    EXPECT_EQ(h.WeightingCodes[1], 3);
    EXPECT_EQ(h.ChannelReals[1], 1.0);
    EXPECT_NEAR(h.ChannelReals[0], 1.4142, 1e-6); // not rounded to 0.001
    EXPECT_EQ(h.Scale[0], 0.5);
    EXPECT_EQ(h.Scale[1], 2.0);
    EXPECT_EQ(h.Offset[0], 0.25);
    EXPECT_EQ(h.Offset[1], -1.0);
    EXPECT_EQ(h.PeriodLength, 60);
    EXPECT_EQ(h.PeriodCount, 10);
    EXPECT_EQ(h.TotalDuration, 600.0);
    EXPECT_EQ(h.StandardCode, 8);
    EXPECT_EQ(h.MeasKind, 1);
    EXPECT_EQ(h.CriteriaCode, 2);
    EXPECT_EQ(h.HeaderCell6, 77);
    EXPECT_EQ(h.IdText, "Brücke Ost");
    EXPECT_EQ(h.SoftwareVersion, "V2.1");
    EXPECT_DOUBLE_EQ(h.StartTime, dateTime(2023, 12, 31, 23, 59, 59));
    // The CRC covers bytes 0..2456; the three-byte CRC cell follows at 2457..2459, ending the
    // 2460-byte header.
    EXPECT_EQ(h.HeaderCrc, kel::synth::Crc16(std::span<const uint8_t>(bytes).first(2457)));
}

TEST(ReadLongTimeHeader, ResultCodes)
{
    struct Case {
        const char* name;
        std::vector<const char*> items;
        int result;
    };
    // Overload shares are in tenths of a percent, so 1000 is 100 %. Unlike readHeader, this reader
    // rejects version 999 with a wrong CRC, and it accepts versions 810 through 1099 only.
    const Case cases[] = {
        {"version 809", {"version=809"}, kel::errFileVersion},
        {"version 810", {"version=810"}, 1000},
        {"version 1099", {"version=1099"}, 1000},
        {"version 1100", {"version=1100"}, kel::errFileVersion},
        {"version 999 with wrong CRC", {"version=999", "crc=4660"}, kel::errFileDamaged},
        {"period length 0", {"period=0"}, kel::errFileStructure},
        {"period length negative", {"period=-5"}, kel::errFileStructure},
        {"channel count above active blocks", {"channelcount=5"}, kel::errFileStructure},
        {"negative period count", {"count=-2"}, kel::errFileStructure},
        {"overload share 100 %", {"overload=1000"}, 1000},
        {"overload share above 100 %", {"overload=1001"}, kel::errFileStructure},
        {"overload share negative", {"overload=-1"}, kel::errFileStructure},
        // Beyond 100 % in a period the file does not hold whole is not looked at.
        {"header alone", {"overload=5000", "samples=0", "count=10"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLongTimeDataHeader h;
        EXPECT_EQ(readLongTime(build(level(c.items)), h), c.result);
    }
    TLongTimeDataHeader h;
    const auto bytes = build(level({}));
    // 2459 bytes cut off the last byte of the CRC cell, so the header cannot be read whole.
    EXPECT_EQ(readLongTime(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2459), h), kel::errFileRead);
}

// Only versions before 1001 get a correction factor, and it depends on the channel's weighting;
// weightings 0 and 10 keep the factor 1.
TEST(ReadLongTimeHeader, ScaleCorrectionBeforeVersion1001)
{
    struct Case {
        int version;
        int weighting;
        double scale;
    };
    // Correction factors of the level files before version 1001, by meter weighting.
    const Case cases[] = {
        {1000, 5, 3.4141123700460803}, {1001, 5, 1.0},  {1000, 0, 1.0},
        {1000, 10, 1.0},               {1000, 1, 1.081834154607732},
        {900, 12, 1.1833022795371773}, {1000, 9, 1.0114301723780443},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " / " << c.weighting);
        Description d = level({"channels=X1", "scales=1"});
        d.version = c.version;
        d.channels[0].weighting = c.weighting;
        const auto bytes = build(d);
        TLongTimeDataHeader h;
        ASSERT_EQ(readLongTime(bytes, h), 1000);
        EXPECT_EQ(h.Scale[0], c.scale);
        // The main program's header reader takes the stored scale as it is.
        kel::TMeasFileInfo info;
        ASSERT_EQ(readHeader(bytes, "a.vlt", info), 1000);
        EXPECT_EQ(info.ChanInfo[0].Scale, 1.0);
    }
}

// 540 bytes hold 20 records of 27 bytes. With two records per period that is 10 periods, so the
// count comes from the data and not from the announced 100.
TEST(ReadLongTimeHeader, PeriodsAndDuration)
{
    // Two channels, 10 periods of records (540 bytes), 100 announced.
    auto bytes = build(level({"channels=X1,Y1", "samples=10", "count=100", "version=1010", "period=60"}));
    ASSERT_EQ(bytes.size(), 2460u + 540u);
    TLongTimeDataHeader h;
    EXPECT_EQ(readLongTime(bytes, h), 10);
    EXPECT_EQ(h.PeriodLength, 1); // before 1020 the cell at 1689 is not read
    EXPECT_EQ(h.TotalDuration, 10.0);

    // The same records with the noise flag set: three records per period.
    patchCell(bytes, 12, 1);
    // The 20 records read as 3-record periods give 6 whole periods; the remaining 2 records do not
    // count.
    EXPECT_EQ(readLongTime(bytes, h), 6);
    EXPECT_TRUE(h.NoiseChannel);

    // 300 periods of 8,000,000 s: 2.4e9 s, beyond a 32-bit product.
    const auto longOnes = build(level({"channels=Z1", "samples=300", "period=8000000"}));
    EXPECT_EQ(readLongTime(longOnes, h), 300);
    EXPECT_EQ(h.TotalDuration, 2.4e9);
}

TEST(ReadLongTimeHeader, NoiseFlagCountsForEveryKind)
{
    // The header reader of the main program drops the flag for hand-arm
    // files; the converter's header keeps it.
    const auto bytes = build(level({"kind=0", "noise=1", "samples=4", "count=100"}));
    TLongTimeDataHeader h;
    EXPECT_EQ(readLongTime(bytes, h), 4);
    EXPECT_TRUE(h.NoiseChannel);
    kel::TMeasFileInfo info;
    // The default three channels plus the noise channel give 16 records; read as 3-record periods
    // that is 16 / 3 = 5.
    EXPECT_EQ(readHeader(bytes, "a.vlt", info), 5); // 4 periods of 4 records read as 3-record periods
    EXPECT_FALSE(info.NoiseChannel);
}

TEST(PeriodRecord, DecodesFourRealsAndTheOverloadShare)
{
    // A record holds four 6-byte reals at offsets 0, 6, 12 and 18, then a 3-byte cell at 24 with
    // the overload share in tenths of a percent, so -5 decodes as -0.5.
    std::array<uint8_t, 27> record{};
    const std::array<double, 4> values = {1.5, -2.25, 0.0, 1000.0};
    for (int v = 0; v < 4; ++v) {
        const auto r = kel::synth::EncodeReal6(values[v]);
        std::copy(r.begin(), r.end(), record.begin() + 6 * v);
    }
    const auto cell = kel::synth::EncodeCell(-5);
    std::copy(cell.begin(), cell.end(), record.begin() + 24);
    const auto decoded = kel::TKel710Data::DecodePeriodRecord(record);
    EXPECT_EQ(decoded[0], 1.5);
    EXPECT_EQ(decoded[1], -2.25);
    EXPECT_EQ(decoded[2], 0.0);
    EXPECT_EQ(decoded[3], 1000.0);
    EXPECT_DOUBLE_EQ(decoded[4], -0.5);

    // The first record of a synthesized file: (value - offset) / scale,
    // times 1, 1.25, 1.5, 1.75; overload share 12.5 %.
    const auto bytes = build(level({"channels=X1", "signals=const:3", "scales=0.5", "offsets=1", "overload=125"}));
    // Level records start right after the 2460-byte header.
    const auto first = kel::TKel710Data::DecodePeriodRecord(std::span<const uint8_t, 27>(bytes.data() + 2460, 27));
    EXPECT_EQ(first[0], 4.0);
    EXPECT_EQ(first[1], 5.0);
    EXPECT_EQ(first[2], 6.0);
    EXPECT_EQ(first[3], 7.0);
    EXPECT_DOUBLE_EQ(first[4], 12.5);
}

} // namespace
