/*
 * Checks kelsynth's building blocks apart from any reader. It covers fixed byte vectors for the
 * Real6, cell, 48-bit and time-field encoders, the seconds-since-1990 count and the CRC-16 check
 * value. It also covers which description items and texts are accepted or refused, and which rates
 * DescriptionProblem rejects while Synthesize still writes bytes. It ends with the sizes and
 * sample words of synthesized files across channel counts, layouts and long-time mode.
 */
#include "kelsynth/Synth.h"
#include "kelsynth/VcdSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace kel::synth;

TEST(KelsynthEncoders, FixedVectors)
{
    using B6 = std::array<uint8_t, 6>;
    // The Real6 format's worked examples: 1.0, 2.0, -1.0 and zero.
    EXPECT_EQ(EncodeReal6(1.0), (B6{0x80, 0, 0, 0x00, 0x00, 0x40}));
    EXPECT_EQ(EncodeReal6(2.0), (B6{0x81, 0, 0, 0x00, 0x00, 0x40}));
    EXPECT_EQ(EncodeReal6(-1.0), (B6{0x80, 0, 0, 0x00, 0x00, 0xC0}));
    EXPECT_EQ(EncodeReal6(0.0), B6{});
    // 0.75 = 0x600000 * 2^(127-150).
    EXPECT_EQ(EncodeReal6(0.75), (B6{0x7F, 0, 0, 0x00, 0x00, 0x60}));

    // A cell is three little-endian bytes holding a 24-bit two's complement value, so -1 is all
    // ones.
    EXPECT_EQ(EncodeCell(-1), (std::array<uint8_t, 3>{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(EncodeCell(0x123456), (std::array<uint8_t, 3>{0x56, 0x34, 0x12}));
    // The most negative 48-bit value, -2^47, sets only the top bit of the sixth byte.
    EXPECT_EQ(EncodeInt48(-(int64_t(1) << 47)), (B6{0, 0, 0, 0, 0, 0x80}));
    // 86400 is 0x015180, written low byte first at the start of the nine-byte field; the remaining
    // six bytes stay zero.
    EXPECT_EQ(EncodeTimeField(86400), (std::array<uint8_t, 9>{0x80, 0x51, 0x01, 0, 0, 0, 0, 0, 0}));
    // The count starts at 1990-01-01 00:00:00, so one day later is 86400 and one second before is
    // -1.
    EXPECT_EQ(SecondsSince1990(1990, 1, 2, 0, 0, 0), 86400);
    EXPECT_EQ(SecondsSince1990(1989, 12, 31, 23, 59, 59), -1);

    // Published CRC-16/XMODEM check value.
    const std::string digits = "123456789";
    EXPECT_EQ(Crc16(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(digits.data()), digits.size())),
              0x31C3);
}

TEST(KelsynthEncoders, Real6KeepsTwentyFourBits)
{
    // Each value is decoded back from its six bytes. The 24-bit signed mantissa sits in bytes 3 to
    // 5, and byte 0 is the exponent, giving m·2^(b[0]−150), as in the 0.75 example above.
    for (double v : {1.0 / 3.0, -1234.5678, 1e-30, 6.02e23, -0.001}) {
        SCOPED_TRACE(v);
        const auto b = EncodeReal6(v);
        int32_t m = b[3] | (b[4] << 8) | (b[5] << 16);
        if (m & 0x800000)
            m -= 0x1000000;
        const double back = std::ldexp(double(m), b[0] - 150);
        // The round trip must lie within 2^-23 of the value's size. A mantissa of magnitude at
        // least 2^22 shows that the value is normalized and uses all 24 bits.
        EXPECT_LE(std::fabs(back - v), std::fabs(v) * std::ldexp(1.0, -23));
        EXPECT_GE(std::abs(m), 1 << 22);
    }
}

TEST(KelsynthDescription, ItemsAndErrors)
{
    struct Case {
        const char* item;
        bool ok;
    };
    // Each item goes to a fresh default description and counts as valid when ApplyItem returns an
    // empty message. A crc of 16777216 = 2^24 does not fit three bytes, while a negative count is
    // accepted.
    const Case cases[] = {
        {"rate=1200", true},       {"rate=fast", false},         {"channels=X1,Z2", true},
        {"channels=W1", false},    {"weightings=1,2,3", true},   {"weightings=1,2", false},
        {"signals=sine:10:1,const:2,ramp:0.5", true},            {"signals=square:1,const:1,const:1", false},
        {"start=2024-01-02T03:04:05", true},                     {"start=yesterday", false},
        {"layout=pre810", true},   {"layout=ancient", false},    {"bogus=1", false},
        {"noequals", false},       {"crc=16777216", false},      {"count=-3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        Description d = DefaultDescription();
        EXPECT_EQ(ApplyItem(d, c.item).empty(), c.ok);
    }
    Description d = DefaultDescription();
    // ApplyText trims the spaces and carriage return around a line and skips comment and blank
    // lines. Spaces inside a value are kept, as in "Kran 2".
    EXPECT_EQ(ApplyText(d, "# comment\n  rate=50 \r\n\nid=Kran 2\n"), "");
    EXPECT_EQ(d.rate, 50.0);
    EXPECT_EQ(d.idText, "Kran 2");
}

// Descriptions whose numbers no cell can hold are refused with a message
// (the command line checks them before writing); the library still writes
// a zero rate as a damaged header, its duration cell 0.
TEST(KelsynthDescription, NumbersNoCellHoldsAreRefused)
{
    struct Case {
        const char* item;
        bool writable;
    };
    const Case cases[] = {
        {"rate=1200", true}, {"rate=0", false},      {"rate=-50", false},
        {"rate=inf", false}, {"rate=nan", false},    {"rate=1e-300", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        Description d = DefaultDescription();
        // ApplyItem accepts every one of these rates. Only DescriptionProblem tells which cannot
        // be written, and Synthesize still produces bytes for all of them.
        ASSERT_EQ(ApplyItem(d, c.item), "");
        EXPECT_EQ(DescriptionProblem(d).empty(), c.writable);
        EXPECT_FALSE(Synthesize(d).empty());
    }
    Description zero = DefaultDescription();
    ASSERT_EQ(ApplyItem(zero, "rate=0"), "");
    EXPECT_EQ(DurationCell(zero), 0);

    for (const char* item : {"duration=1e300", "duration=-1", "duration=nan"}) {
        VcdDescription v = DefaultVcdDescription();
        // Unlike a rate, a duration that is huge, negative or NaN is refused by ApplyVcdItem
        // itself.
        EXPECT_NE(ApplyVcdItem(v, item), "") << item;
    }
    VcdDescription v = DefaultVcdDescription();
    EXPECT_EQ(ApplyVcdItem(v, "duration=3600.5"), "");
    // Durations are given in seconds and kept in milliseconds: 3600.5 s becomes 3600500.
    EXPECT_EQ(v.durationMs, 3600500);
}

TEST(KelsynthFile, SizesAndSamples)
{
    Description d = DefaultDescription();
    ApplyItem(d, "samples=10");
    ApplyItem(d, "signals=const:1,const:-1,ramp:1000");
    ApplyItem(d, "scales=0.001,0.001,1");
    auto bytes = Synthesize(d);
    // 2460 header bytes plus 10 frames × 3 channels × 2 bytes = 2520.
    ASSERT_EQ(bytes.size(), 2460u + 10 * 3 * 2);
    auto word = [&](std::size_t frame, std::size_t ch) {
        // Frames are channel-interleaved 16-bit little-endian words after the header. For example,
        // frame 7, channel 2 sits at 2460 + (7·3 + 2)·2 = 2506.
        const std::size_t at = 2460 + (frame * 3 + ch) * 2;
        return static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
    };
    // A constant 1 at scale 0.001 is stored as 1000 counts, and -1 as -1000.
    EXPECT_EQ(word(0, 0), 1000);
    EXPECT_EQ(word(5, 1), -1000);
    EXPECT_EQ(word(7, 2), 7); // 1000 per second at 1000 Hz, scale 1

    ApplyItem(d, "noise=1");
    ApplyItem(d, "layout=pre810");
    // noise=1 adds a fourth channel, and the pre810 header is 2391 bytes: 2391 + 10·4·2 = 2471.
    EXPECT_EQ(Synthesize(d).size(), 2391u + 10 * 4 * 2);
    d.longTime = true;
    // In long-time mode each of the four channels takes 27 bytes per frame behind a 2460-byte
    // header: 2460 + 10·4·27 = 3540.
    EXPECT_EQ(Synthesize(d).size(), 2460u + 10 * 4 * 27); // level files have one layout
}

} // namespace
