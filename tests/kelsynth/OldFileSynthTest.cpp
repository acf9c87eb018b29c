// The writer of older measurement files, checked byte by byte against the
// 400-byte layout written out in the test.
#include "kelsynth/OldFileSynth.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace {

using namespace kel::synth;
using Bytes = std::vector<uint8_t>;

// Reads an unsigned little-endian value of `size` bytes (1 to 4) starting at `at`. It walks from
// the highest byte down and shifts the sum left by 8 each step, so the bytes 0x34, 0x12 give
// 0x1234. Nothing checks bounds, so at + size must lie inside b.
uint32_t le(const Bytes& b, std::size_t at, int size)
{
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

// Collects at most `size` characters from a fixed-width text field and stops at the first zero
// byte. A zero-padded field yields only its text; a field with no zero yields all `size`
// characters.
std::string text(const Bytes& b, std::size_t at, std::size_t size)
{
    std::string s;
    for (std::size_t i = 0; i < size && b[at + i] != 0; ++i)
        s += static_cast<char>(b[at + i]);
    return s;
}

// Two channels shared by both synth tests: three frames, X1 held at 1 with scale 0.5 and Z2 at -2
// with scale 0.25, a continuation name, and pre/post counts 1 and 2. An item that ApplyOldItem
// refuses is reported with its text, but the description is still returned.
OldFileDescription twoChannels()
{
    OldFileDescription d = DefaultOldDescription();
    for (const char* item : {"samples=3", "channels=X1,Z2", "signals=const:1,const:-2", "scales=0.5,0.25",
                             "offsets=0,0", "next=NEXT.001", "pre=1", "post=2"})
        EXPECT_EQ(ApplyOldItem(d, item), "") << item;
    return d;
}

TEST(OldFileSynth, HeaderFieldsSitAtTheirOffsets)
{
    const Bytes b = SynthesizeOld(twoChannels());
    // The 400 header bytes, then 3 frames × 2 channels × 2 bytes = 12 bytes of data.
    ASSERT_EQ(b.size(), 400u + 3 * 2 * 2);
    EXPECT_EQ(le(b, 0, 2), 109u);   // version
    EXPECT_EQ(le(b, 2, 2), 2u);     // channels
    EXPECT_EQ(b[4], 4);             // kind
    EXPECT_EQ(le(b, 10, 4), std::bit_cast<uint32_t>(0.001f));
    // 2024-03-05 08:30:00 is 1709627400 s after 1970; the recorder adds 18000.
    EXPECT_EQ(le(b, 14, 4), 1709645400u);
    EXPECT_EQ(b[18], 3);            // X1 -> channel code 3
    EXPECT_EQ(b[18 + 30], 2);       // Z2 -> channel code 2
    // The scale is a double stored as two 32-bit little-endian halves, three bytes into each
    // channel's 30-byte entry (offset 18 for the first, 48 for the second). Joining the high and
    // low halves and comparing bit patterns checks it exactly.
    const uint64_t scale = uint64_t{le(b, 18 + 3 + 4, 4)} << 32 | le(b, 18 + 3, 4);
    EXPECT_EQ(scale, std::bit_cast<uint64_t>(0.5));
    const uint64_t scale2 = uint64_t{le(b, 48 + 3 + 4, 4)} << 32 | le(b, 48 + 3, 4);
    EXPECT_EQ(scale2, std::bit_cast<uint64_t>(0.25));
    EXPECT_EQ(text(b, 18 + 19, 7), "X1");
    EXPECT_EQ(le(b, 198, 4), 3u);   // samples
    EXPECT_EQ(le(b, 202, 2), 1u);   // pre
    EXPECT_EQ(le(b, 204, 2), 2u);   // post
    EXPECT_EQ(text(b, 206 + 9, 9), "Z2");
    EXPECT_EQ(le(b, 260, 2), 2u);   // unit code
    EXPECT_EQ(text(b, 264, 13), "NEXT.001");
    EXPECT_EQ(text(b, 277, 11), "KELSYNTH");
    EXPECT_EQ(le(b, 301, 2), 3u);   // direction map
    EXPECT_EQ(le(b, 303, 2), 2u);
    EXPECT_EQ(le(b, 305, 2), 2u);   // unused entries: their index
    // The CRC covers all 398 bytes before it and sits in the header's last two bytes.
    EXPECT_EQ(le(b, 398, 2), Crc16(std::span<const uint8_t>(b).first(398)));
    // Frames: 1 / 0.5 = 2 counts, -2 / 0.25 = -8 counts.
    for (std::size_t k = 0; k < 3; ++k) {
        // Each frame is 4 bytes, X1 first. The -8 counts of Z2 read back through the unsigned
        // helper as the 16-bit two's complement 0xFFF8.
        EXPECT_EQ(le(b, 400 + 4 * k, 2), 2u);
        EXPECT_EQ(le(b, 402 + 4 * k, 2), 0xFFF8u);
    }
}

TEST(OldFileSynth, ChainFilesNameTheirSuccessors)
{
    OldFileDescription d = twoChannels();
    ASSERT_EQ(ApplyOldItem(d, "samples=2000"), "");
    ASSERT_EQ(ApplyOldItem(d, "rate=1000"), "");
    // 2000 samples at 1000 per second make each file 2 s long. The first file keeps the given
    // name; the later ones take the numbered extensions .001 and .002.
    const auto chain = SynthesizeOldChain(d, "Run.HHD", 3);
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0].name, "Run.HHD");
    EXPECT_EQ(chain[1].name, "Run.001");
    EXPECT_EQ(chain[2].name, "Run.002");
    EXPECT_EQ(text(chain[0].bytes, 264, 13), "Run.001");
    EXPECT_EQ(text(chain[1].bytes, 264, 13), "Run.002");
    EXPECT_EQ(text(chain[2].bytes, 264, 13), "NEXT.001"); // the description's name on the last
    // Each file starts 2 s after the one before.
    EXPECT_EQ(le(chain[2].bytes, 14, 4) - le(chain[0].bytes, 14, 4), 4u);
}

TEST(OldFileSynth, DescriptionTextMixesBothKindsOfKeys)
{
    OldFileDescription d = DefaultOldDescription();
    // The text mixes chain-level keys (chain, next, labels) with a key of the base description
    // (samples). Comment lines, surrounding spaces and a trailing carriage return are skipped.
    EXPECT_EQ(ApplyOldText(d, "# chain of two\nchain=2\n  samples=7  \r\nnext=END.001\nlabels=a,b,c\n"), "");
    EXPECT_EQ(d.chainFiles, 2);
    EXPECT_EQ(d.base.samples, 7);
    EXPECT_EQ(d.nextName, "END.001");
    EXPECT_EQ(d.labels, (std::vector<std::string>{"a", "b", "c"}));
    // A chain of zero files and an unknown key each give a non-empty message.
    EXPECT_NE(ApplyOldText(d, "chain=0\n"), "");
    EXPECT_NE(ApplyOldText(d, "nonsense=1\n"), "");
}

} // namespace
