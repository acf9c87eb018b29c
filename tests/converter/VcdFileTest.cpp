// .vcd reader: files come from kelsynth's independent writer; damaged ones
// are patched here a few bytes at a time.
#include "kelconv/VcdFile.h"

#include "ConvTestFiles.h"

#include "kelsynth/VcdSynth.h"
#include "support/ErrorCode.h"
#include "support/Format.h"

#include "kelconv/ConvSettings.h"
#include "kelconv/ExportIo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace kel;
using synth::VcdDescription;

// Starts from the synth's default description and applies each "key=value" item in order, so later
// items override the defaults. An item the synth rejects fails the test with that item named. The
// bytes come from the synth's own writer, not from the reader under test.
std::vector<uint8_t> vcdFile(std::initializer_list<const char*> items)
{
    VcdDescription d = synth::DefaultVcdDescription();
    for (const char* item : items) {
        const std::string err = synth::ApplyVcdItem(d, item);
        EXPECT_EQ(err, "") << item;
    }
    return synth::SynthesizeVcd(d);
}

// Slots are fixed by channel name, not by list position: X1 fills slot 0, Z1 slot 2 and Y2 slot 4,
// while slot 1 stays absent. Per-channel lists such as weightings and unitkinds follow the order
// of "channels".
TEST(VcdFile, ReadsEveryField)
{
    const auto bytes = vcdFile({"version=1230", "kind=1", "standard=2", "criteria=1", "header=7", "noise=1",
                                "duration=3600.5", "start=2011-03-05T14:07:09", "channels=X1,Z1,Y2",
                                "aw=0.25,0.5,1.5", "mtvv=0.75,1,2", "vdv=4,8,16", "ppv=0.125,0,0", "flags=39,7,3",
                                "overloads=0,2.5,0", "unitkinds=0,3,4", "kbfmax=0.25,0,0", "kbftm=0.125,0,0",
                                "kbftimes=90,0,0", "weightings=3,7,3", "kfactors=1.4,1,1.4"});
    TVcdRecord r;
    // ASSERT stops here, so the field checks never run on a record that was not read.
    ASSERT_EQ(ReadVcdBytes(bytes, r), errOk);
    EXPECT_EQ(r.Version, 1230);
    EXPECT_DOUBLE_EQ(r.Duration, 3600.5);
    TDateTime start = 0.0;
    // The expected start is built with the same encoder and compared within a tolerance, because
    // it is a floating value.
    ASSERT_TRUE(TryEncodeDateTime(2011, 3, 5, 14, 7, 9, 0, start));
    EXPECT_NEAR(r.StartTime, start, 1e-9);
    EXPECT_EQ(r.MeasKind, 1);
    EXPECT_EQ(r.HeaderValue, 7);
    EXPECT_TRUE(r.NoiseChannel);
    EXPECT_EQ(r.Settings.StandardCode, 2);
    EXPECT_EQ(r.Settings.CriteriaCode, 1);
    EXPECT_EQ(r.Settings.WeightingCodes[0], 3);
    EXPECT_EQ(r.Settings.WeightingCodes[2], 7);
    EXPECT_EQ(r.Settings.WeightingCodes[4], 3);
    EXPECT_EQ(r.Settings.WeightingCodes[1], 0);
    EXPECT_NEAR(r.Settings.ChannelReals[0], 1.4, 1e-6);
    EXPECT_EQ(r.UnitKinds[0], 0);
    EXPECT_EQ(r.UnitKinds[2], 3);
    EXPECT_EQ(r.UnitKinds[4], 4);

    const TVcdValueBlock& x1 = r.SecondSet[0];
    EXPECT_TRUE(x1.Present);
    // X1's flags enable all four values, so each Has flag is set and each value is read.
    EXPECT_TRUE(x1.HasA && x1.HasB && x1.HasC && x1.HasD);
    EXPECT_EQ(x1.ValueA, 0.25);
    EXPECT_EQ(x1.ValueB, 0.75);
    EXPECT_EQ(x1.ValueC, 4.0);
    EXPECT_EQ(x1.ValueD, 0.125);
    EXPECT_EQ(x1.KBFmax, 0.25);
    EXPECT_EQ(x1.KBFTm, 0.125);
    EXPECT_EQ(x1.KBFmaxTime, 90);
    // An overload share of 0 leaves Overloaded false, while Z1's 2.5 below sets it.
    EXPECT_FALSE(x1.Overloaded);
    EXPECT_TRUE(x1.BlockFlag);
    // The first set carries the same values but no KB-F fields.
    EXPECT_EQ(r.FirstSet[0].ValueA, 0.25);
    EXPECT_EQ(r.FirstSet[0].KBFmax, 0.0);

    const TVcdValueBlock& z1 = r.SecondSet[2];
    EXPECT_FALSE(z1.HasD);
    EXPECT_EQ(z1.OverloadShare, 2.5);
    EXPECT_TRUE(z1.Overloaded);
    // Y2 has flags 3: no VDV bit, so value C reads 0 although the file holds 16.
    const TVcdValueBlock& y2 = r.SecondSet[4];
    EXPECT_TRUE(y2.HasB);
    EXPECT_FALSE(y2.HasC);
    EXPECT_EQ(y2.ValueC, 0.0);
    // Absent blocks are all zero.
    EXPECT_FALSE(r.SecondSet[1].Present);
    EXPECT_EQ(r.SecondSet[1].ValueA, 0.0);
}

TEST(VcdFile, VersionCrcAndLengthGates)
{
    // Rewrites the three-byte CRC cell at offset 2241, low byte first, and leaves every other byte
    // unchanged.
    auto withCrc = [](std::vector<uint8_t> b, uint32_t cell) {
        b[2241] = static_cast<uint8_t>(cell);
        b[2242] = static_cast<uint8_t>(cell >> 8);
        b[2243] = static_cast<uint8_t>(cell >> 16);
        return b;
    };
    const auto v1100 = vcdFile({"version=1100"});
    // Only the two low bytes are taken, so OR-ing in 0x10000 keeps them correct and makes only the
    // third byte nonzero.
    const uint32_t goodCrc = v1100[2241] | (v1100[2242] << 8);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
    } cases[] = {
        {"version 809", vcdFile({"version=809"}), errFileVersion},
        {"version 810", vcdFile({"version=810"}), errOk},
        {"version 1299", vcdFile({"version=1299"}), errOk},
        {"version 1300", vcdFile({"version=1300"}), errFileVersion},
        {"negative version", vcdFile({"version=-1000"}), errFileVersion},
        {"version above 16 bits", vcdFile({"version=66536"}), errFileVersion},
        {"version 1099 with a wrong CRC is read", vcdFile({"version=1099", "crc=4660"}), errOk},
        {"version 1100 with a wrong CRC", vcdFile({"version=1100", "crc=4660"}), errFileDamaged},
        {"CRC in the high byte of the cell", withCrc(v1100, goodCrc | 0x10000), errFileDamaged},
        {"one byte short", std::vector<uint8_t>(v1100.begin(), v1100.end() - 1), errFileRead},
        // Nothing follows the CRC cell: more is another kind of file.
        {"one byte more", [&] { auto b = v1100; b.push_back(0); return b; }(), errFileStructure},
        {"one byte more, version 1099", [] { auto b = vcdFile({"version=1099"}); b.push_back(0); return b; }(),
         errFileStructure},
        {"only the version", std::vector<uint8_t>(v1100.begin(), v1100.begin() + 3), errFileRead},
        {"two bytes", std::vector<uint8_t>(v1100.begin(), v1100.begin() + 2), errFileRead},
        // The version decides before the length: an unknown short file is a version error.
        {"short file of an unknown version", std::vector<uint8_t>{0x14, 0x05, 0x00}, errFileVersion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TVcdRecord r;
        // -1 marks the record as untouched. A successful read replaces it with the default
        // description's 3600, and a failed one must leave it as it is.
        r.Duration = -1.0;
        EXPECT_EQ(ReadVcdBytes(c.bytes, r), c.result);
        EXPECT_EQ(r.Duration, c.result == errOk ? 3600.0 : -1.0); // untouched on failure
    }
}

TEST(VcdFile, OlderVersionsAndStandard100)
{
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        // Expected header value, unit kind of X1 and Z1, unit kind of the absent Z2, standard code
        // and measurement kind.
        uint8_t header, unitKind, absentUnitKind, standard, kind;
    } cases[] = {
        {"1100: header flag 1 reads 2, unit kind 2", vcdFile({"version=1100", "header=1", "unitkinds=3,3,3"}), 2, 2, 2,
         2, 1},
        {"1109: header flag 0 stays 0", vcdFile({"version=1109", "header=0"}), 0, 2, 2, 2, 1},
        {"1150: unit kind 2 for every channel", vcdFile({"version=1150", "header=5", "unitkinds=4,4,4"}), 5, 2, 2, 2,
         1},
        {"1200: unit kinds from the file", vcdFile({"version=1200", "unitkinds=3,3,3"}), 0, 3, 0, 2, 1},
        {"standard 100 reads as 8, whole-body", vcdFile({"standard=100", "kind=5"}), 0, 0, 0, 8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TVcdRecord r;
        ASSERT_EQ(ReadVcdBytes(c.bytes, r), errOk);
        EXPECT_EQ(r.HeaderValue, c.header);
        EXPECT_EQ(r.UnitKinds[0], c.unitKind);
        EXPECT_EQ(r.UnitKinds[2], c.unitKind);
        EXPECT_EQ(r.UnitKinds[5], c.absentUnitKind); // Z2 is not in the file
        EXPECT_EQ(r.Settings.StandardCode, c.standard);
        EXPECT_EQ(r.MeasKind, c.kind);
    }
}

TEST(VcdFile, OpensFiles)
{
    test::TempFolder dir;
    TVcdRecord r;
    // A path that does not exist gives errFileMissing, which is a different result from the read
    // error a folder gives.
    EXPECT_EQ(ReadVcdFile((dir / "missing.vcd").string(), r), errFileMissing);
    test::writeBytes((dir / "a.vcd").string(), vcdFile({}));
    EXPECT_EQ(ReadVcdFile((dir / "a.vcd").string(), r), errOk);
    EXPECT_EQ(ReadVcdFile(dir.path(), r), errFileRead); // a folder is not a file
}

// A FIFO under a file's name is refused at once, not waited on: the vcd
// reader and the settings reader share the file-head reader; the samples of
// an export are read through their own source.
TEST(VcdFile, FifoIsRefusedWithoutWaiting)
{
    test::TempFolder dir;
    const std::string fifo = (dir / "pipe.vcd").string();
    // Mode 0600 is enough for the test's own threads to open both ends.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // One reader for each entry point that opens a file by name: the vcd reader, the settings
    // loader and the sample source.
    const std::function<int()> readers[] = {
        [&] {
            TVcdRecord r;
            return ReadVcdFile(fifo, r);
        },
        [&] {
            TConvSettings s;
            return LoadConfig(fifo, s);
        },
        [&] {
            TFileByteSource samples;
            return samples.Open(fifo, 0);
        },
    };
    for (const auto& read : readers) {
        // Each reader runs on its own thread, so a reader that blocks on open can be detected
        // rather than hanging the test.
        auto result = std::async(std::launch::async, read);
        if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the reader waits on the FIFO";
            // Give it a writer and the end of the data, so it returns.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            // Opening the write end without blocking fails when no reader has the FIFO open, and
            // in that case there is nothing to close.
            if (fd >= 0)
                ::close(fd);
        }
        // Whether it returned at once or had to be released, every reader must report errFileRead.
        EXPECT_EQ(result.get(), errFileRead);
    }
}

} // namespace
