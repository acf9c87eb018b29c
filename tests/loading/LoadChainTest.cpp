// One file's header from disk, and chains of older files with their
// continuation files and mask files.
#include "LoadFixtures.h"

#include "kelsynth/Synth.h"
#include "support/ErrorCode.h"

#include <algorithm>
#include <filesystem>

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// The fake services count block clears, record each box and mask-file load, and can return a set
// result for a named mask file. folder() gives the temp path with a trailing slash, the form the
// block's Folder is compared with.
class LoadChain : public testing::Test {
protected:
    FakeLoadServices services;
    TLoadData loader{services};
    TempFolder dir;
    TMultiFileDataStru block;

    std::string folder() const { return dir.path().string() + "/"; }
};

TEST_F(LoadChain, ReadFileHeaderChoosesTheReaderByExtension)
{
    const auto d = oldDescription(300);
    writeChain(dir, d, "REC.HHD", 2);
    synth::Description meter = synth::DefaultDescription();
    ASSERT_EQ(synth::ApplyItem(meter, "samples=77"), "");
    const auto vmd = synth::Synthesize(meter);
    writeWholeFile(dir / "m1.VMD", std::string(vmd.begin(), vmd.end()));

    TMeasFileInfo info;
    std::string next = "stale";
    // The return value is the sample count. next is overwritten with the continuation, "REC.001"
    // for the first file of a two-file chain.
    EXPECT_EQ(loader.ReadFileHeader((dir / "REC.HHD").string(), info, next), 300);
    EXPECT_EQ(next, "REC.001");
    EXPECT_EQ(info.ChanInfo[6].Label, "Noise"); // the channel list was reset first
    EXPECT_EQ(info.ChanInfo[3].Ti, 0.125);

    // The last file of the chain names no continuation: next is cleared to empty and ChainNext is
    // set.
    EXPECT_EQ(loader.ReadFileHeader((dir / "REC.001").string(), info, next), 300);
    EXPECT_EQ(next, "");
    EXPECT_TRUE(info.ChainNext);

    next = "stale";
    // An extension of .VMD sends the file to the meter reader. It names no continuation, so the
    // stale next is cleared, and RawInFile is false.
    EXPECT_EQ(loader.ReadFileHeader((dir / "m1.VMD").string(), info, next), 77);
    EXPECT_EQ(next, "");
    EXPECT_FALSE(info.RawInFile);
}

// A file whose data end before its header's count holds the frames there
// are, for both readers: an older file padded with zeros would otherwise
// count the missing part as a signal at rest. AnnouncedSamples keeps the
// header's count; a whole file announces what it holds.
TEST_F(LoadChain, TruncatedFilesHoldTheirFramesAndKeepTheAnnouncedCount)
{
    auto old = synth::SynthesizeOld(oldDescription(300));
    writeWholeFile(dir / "WHOLE.HHD", std::string(old.begin(), old.end()));
    // The 400-byte header, 139 whole frames of 6 bytes (3 channels × 2 bytes), and 3 bytes of a
    // frame that is not counted.
    old.resize(400 + 6 * 139 + 3); // 139 frames of 3 channels and half of one
    writeWholeFile(dir / "CUT.HHD", std::string(old.begin(), old.end()));
    synth::Description meter = synth::DefaultDescription();
    ASSERT_EQ(synth::ApplyItem(meter, "samples=139"), "");
    // The meter header announces 300 samples while only 139 frames are written.
    ASSERT_EQ(synth::ApplyItem(meter, "count=300"), "");
    const auto vmd = synth::Synthesize(meter);
    writeWholeFile(dir / "cut.vmd", std::string(vmd.begin(), vmd.end()));

    const struct {
        const char* name;
        int held, announced;
        int32_t fftLength;
    } cases[] = {{"WHOLE.HHD", 300, 300, 512}, {"CUT.HHD", 139, 300, 256}, {"cut.vmd", 139, 300, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMeasFileInfo info;
        std::string next;
        EXPECT_EQ(loader.ReadFileHeader((dir / c.name).string(), info, next), c.held);
        EXPECT_EQ(info.SampleCount, c.held);
        EXPECT_EQ(info.AnnouncedSamples, c.announced);
        EXPECT_EQ(info.FFTLength, c.fftLength);
        // The duration is the held frames times the sample interval, so it shrinks with the cut.
        EXPECT_DOUBLE_EQ(info.Duration, c.held * info.SampleInterval);
    }
    // The loader tells nothing: the roads that use the data do, once.
    EXPECT_TRUE(services.boxes.empty());
}

TEST_F(LoadChain, ReadFileHeaderFailuresLeaveTheRecord)
{
    auto bytes = synth::SynthesizeOld(oldDescription(10));
    // Flipping the low CRC byte makes the stored CRC mismatch, which gives -5.
    bytes[398] ^= 0xFF;
    writeWholeFile(dir / "bad.hhd", std::string(bytes.begin(), bytes.end()));
    // 399 bytes are one short of the 400-byte header and give -2, the same as a missing older
    // file. A missing meter file gives -9 instead.
    writeWholeFile(dir / "short.hhd", std::string(399, '\0'));

    struct Case {
        const char* name;
        int expected;
    };
    const Case cases[] = {{"bad.hhd", -5}, {"short.hhd", -2}, {"missing.hhd", -2}, {"missing.vmd", -9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMeasFileInfo info;
        info.FileName = "kept";
        info.ChanInfo[0].Label = "kept";
        std::string next;
        EXPECT_EQ(loader.ReadFileHeader((dir / c.name).string(), info, next), c.expected);
        // On every failure the record keeps the name and channel label it held before the call.
        EXPECT_EQ(info.FileName, "kept");
        EXPECT_EQ(info.ChanInfo[0].Label, "kept");
    }
}

// A count is taken only as far as the file holds frames: a 460-byte file
// that claims ten million samples must not size arrays for them. The
// announced count is kept for the notice of the roads that use the data.
TEST_F(LoadChain, SampleCountIsBoundedByTheFramesTheFileHolds)
{
    struct Case {
        const char* name;
        int samples;           // frames written
        const char* announced; // header count; empty = the frames written
        int expected;
        int32_t announcedCount;
    };
    const Case cases[] = {
        {"count as written", 300, "", 300, 300},
        {"ten million claimed", 10, "count=10000000", 10, 10000000},
        {"one frame more claimed", 300, "count=301", 300, 301},
        {"fewer claimed", 300, "count=200", 200, 200},
        {"header alone", 0, "count=5", 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // oldDescription(c.samples) writes that many frames; the count item, when given, changes
        // only the number in the header.
        auto d = oldDescription(c.samples);
        if (*c.announced) {
            ASSERT_EQ(synth::ApplyOldItem(d, c.announced), "");
        }
        const auto bytes = synth::SynthesizeOld(d);
        writeWholeFile(dir / "rec.hhd", std::string(bytes.begin(), bytes.end()));
        // Boxes are cleared for each case, so the check below sees only this case's messages.
        services.boxes.clear();
        TMeasFileInfo info;
        std::string next;
        EXPECT_EQ(loader.ReadFileHeader((dir / "rec.hhd").string(), info, next), c.expected);
        EXPECT_EQ(info.SampleCount, c.expected);
        // The FFT length stays within twice the frames held (at least 2), so a huge claimed count
        // cannot size it.
        EXPECT_LE(info.FFTLength, std::max(2, 2 * c.expected));
        EXPECT_EQ(info.AnnouncedSamples, c.announcedCount);
        EXPECT_TRUE(services.boxes.empty());
    }
}

TEST_F(LoadChain, LoadsEveryFileOfAChainWithItsMasks)
{
    const auto paths = writeChain(dir, oldDescription(1000), "REC.HHD", 3);
    ASSERT_EQ(loader.LoadFileChain(paths[0], block), 0);

    // One chain load clears the block exactly once through the services.
    EXPECT_EQ(services.clears, 1);
    EXPECT_EQ(block.FileCount, 3);
    EXPECT_EQ(block.FilesSummed, 3);
    EXPECT_EQ(block.CurrentFile, 0);
    EXPECT_EQ(block.Folder, folder());
    EXPECT_EQ(block.SetName, "REC.HHD");
    EXPECT_FALSE(block.MinutesEntered);
    EXPECT_FALSE(block.AnyNoise);
    // Three files of 1000 samples at the stored interval 0.001f.
    EXPECT_DOUBLE_EQ(block.TotalDuration, 3 * 1000 * static_cast<double>(0.001f));
    EXPECT_EQ(block.Files[0].FileName, "REC.HHD");
    EXPECT_EQ(block.Files[1].FileName, "REC.001");
    EXPECT_EQ(block.Files[2].FileName, "REC.002");
    EXPECT_TRUE(block.Files[0].ChainStart);
    EXPECT_TRUE(block.Files[2].ChainNext);
    // kelsynth advances the start of each file by its length (1 s).
    EXPECT_NEAR(block.Files[2].StartTime - block.Files[0].StartTime, 2.0 / 86400.0, 1e-9);
    // A mask file is requested for every file, in chain order, named by appending ".msk" to its
    // full path.
    const std::vector<std::string> masks{paths[0] + ".msk", paths[1] + ".msk", paths[2] + ".msk"};
    EXPECT_EQ(services.maskLoads, masks);
    EXPECT_TRUE(block.Files[2].MaskOn);
    EXPECT_TRUE(services.boxes.empty());
}

TEST_F(LoadChain, MissingContinuationLoadsTheFilesBeforeAndSaysWhich)
{
    // rec.hhd -> rec.001 -> rec.002, the last one deleted.
    const auto paths = writeChain(dir, oldDescription(), "rec.hhd", 3);
    fs::remove(paths[2]);
    // The load still returns 0 with the two files before the gap. One box carries the message,
    // code -9 and the missing path, and only the two loaded files get mask loads.
    ASSERT_EQ(loader.LoadFileChain(paths[0], block), 0);
    EXPECT_EQ(block.FileCount, 2);
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].text, "Messdatei nicht vorhanden:");
    EXPECT_EQ(services.boxes[0].code, -9);
    EXPECT_EQ(services.boxes[0].detail, paths[2]);
    EXPECT_EQ(services.maskLoads.size(), 2u);
}

TEST_F(LoadChain, NameWithoutFolderStaysInTheWorkingFolder)
{
    writeChain(dir, oldDescription(), "REC.HHD", 2);
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    // The working folder is restored before the assertion, so a failure cannot leave it changed.
    // With a bare name, Folder stays empty and the mask names are bare too.
    const int r = loader.LoadFileChain("REC.HHD", block);
    fs::current_path(before);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(block.FileCount, 2);
    EXPECT_EQ(block.Folder, "");
    EXPECT_EQ(services.maskLoads, (std::vector<std::string>{"REC.HHD.msk", "REC.001.msk"}));
}

TEST_F(LoadChain, MissingFirstFileGivesAnEmptyBlock)
{
    // A stale count of 5 is replaced with 0. The call still returns 0, keeps the requested name as
    // the set name and shows no box.
    block.FileCount = 5;
    EXPECT_EQ(loader.LoadFileChain((dir / "none.hhd").string(), block), 0);
    EXPECT_EQ(block.FileCount, 0);
    EXPECT_EQ(block.SetName, "none.hhd");
    EXPECT_TRUE(services.boxes.empty());
}

TEST_F(LoadChain, ChainOfSeventyFilesLoadsSixtyAndSaysSo)
{
    // Seventy files of 4 samples each. Only the first 60 load, LONG.HHD through LONG.059, and the
    // box names paths[60], the first file left out.
    const auto paths = writeChain(dir, oldDescription(4), "LONG.HHD", 70);
    ASSERT_EQ(loader.LoadFileChain(paths[0], block), 0);
    EXPECT_EQ(block.FileCount, 60);
    EXPECT_EQ(block.FilesSummed, 60);
    EXPECT_EQ(block.Files[59].FileName, "LONG.059");
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].text, "zu viele Messdateien in akt. Auswahl!");
    EXPECT_EQ(services.boxes[0].detail, paths[60]);
}

TEST_F(LoadChain, ChainOfExactlySixtyFilesIsComplete)
{
    // Sixty is the limit itself: every file loads and no box is shown.
    const auto paths = writeChain(dir, oldDescription(4), "FULL.HHD", 60);
    ASSERT_EQ(loader.LoadFileChain(paths[0], block), 0);
    EXPECT_EQ(block.FileCount, 60);
    EXPECT_TRUE(services.boxes.empty());
}

TEST_F(LoadChain, ContinuationNameInAnotherLetterCase)
{
    // The header names "REC.001"; the folder holds "rec.001".
    const auto paths = writeChain(dir, oldDescription(), "REC.HHD", 3);
    // The continuation is still found, and the block keeps the name as it is spelled on disk.
    fs::rename(paths[1], dir / "rec.001");
    ASSERT_EQ(loader.LoadFileChain(paths[0], block), 0);
    EXPECT_EQ(block.FileCount, 3);
    // The folder holds "rec.001", so that spelling is what Files[1] records, not the header's
    // "REC.001".
    EXPECT_EQ(block.Files[1].FileName, "rec.001");
    EXPECT_TRUE(services.boxes.empty());
}

// A continuation that leads back to a file of the chain - the file itself
// or an earlier one - is refused as a loop, not as a damaged file (its CRC
// is right): the files before stay loaded, the file that names the loop is
// the failed one, and the box says that the chain loops back.
TEST_F(LoadChain, ContinuationLeadingBackIsRefusedAsALoop)
{
    // files lists each file with the continuation it names. loaded is how many files end in the
    // block, and failed is the file whose continuation closes the loop.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files; // name, continuation
        int loaded;
        const char* failed;
    };
    const Case cases[] = {
        {"a file naming itself", {{"SELF.HHD", "SELF.HHD"}}, 1, "SELF.HHD"},
        {"itself in another letter case", {{"SELF.HHD", "self.hhd"}}, 1, "SELF.HHD"},
        {"back to the first", {{"A.HHD", "B.001"}, {"B.001", "a.hhd"}}, 2, "B.001"},
        {"back to the middle", {{"A.HHD", "B.001"}, {"B.001", "C.002"}, {"C.002", "B.001"}}, 3, "C.002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied and recreated so that one case's files do not remain for the next.
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        for (const auto& [name, next] : c.files) {
            auto d = oldDescription();
            ASSERT_EQ(synth::ApplyOldItem(d, std::string("next=") + next), "");
            // A chain of one writes a single file whose header names `next` as its continuation.
            writeChain(dir, d, name, 1);
        }
        const std::string first = (dir / c.files.front().first).string();
        std::string failed;
        EXPECT_EQ(loader.LoadFileChain(first, block, &failed), errChainLoop);
        EXPECT_EQ(block.FileCount, c.loaded);
        EXPECT_EQ(failed, (dir / c.failed).string());

        std::string msg;
        // LoadFileList returns the same errChainLoop code and builds the message: text 300 of the
        // language table, the reason in parentheses, CRLF and the failed path.
        EXPECT_EQ(loader.LoadFileList({first}, block, msg), errChainLoop);
        EXPECT_EQ(msg, langTable().text(300) + "  (Messdateien-Kette führt auf eine ihrer Dateien zurück)\r\n" + failed);
    }
}

TEST_F(LoadChain, ContinuationNamesMustBeBareNames)
{
    fs::create_directories(dir / "sub");
    // Names with a folder part under either slash, bare . or .., or a control character are
    // refused.
    const char* names[] = {"../REC.001", "sub/REC.001", "sub\\REC.001", "..", ".", "RE\tC.001"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto d = oldDescription();
        ASSERT_EQ(synth::ApplyOldItem(d, std::string("next=") + name), "");
        writeChain(dir, d, "REC.HHD", 1);
        // A real REC.001 exists in sub, so the -5 comes from the refused name and not from a
        // missing file. The first file stays loaded and is named as the failed one.
        writeChain(dir, oldDescription(), "sub/REC.001", 1);
        std::string failed;
        EXPECT_EQ(loader.LoadFileChain((dir / "REC.HHD").string(), block, &failed), -5);
        EXPECT_EQ(block.FileCount, 1);
        EXPECT_EQ(failed, (dir / "REC.HHD").string());
    }
    // Two dots inside a name leave no folder: such a continuation loads.
    auto d = oldDescription();
    ASSERT_EQ(synth::ApplyOldItem(d, "next=REC..001"), "");
    writeChain(dir, d, "REC.HHD", 1);
    writeChain(dir, oldDescription(), "REC..001", 1);
    EXPECT_EQ(loader.LoadFileChain((dir / "REC.HHD").string(), block), 0);
    EXPECT_EQ(block.FileCount, 2);
}

TEST_F(LoadChain, DamagedContinuationEndsTheLoadWithItsCode)
{
    const auto paths = writeChain(dir, oldDescription(), "REC.HHD", 3);
    writeWholeFile(paths[1], "too short");
    std::string failed;
    // A short continuation gives -2, as a short header does above. Only the first file counts, and
    // no mask file is loaded, not even the first file's.
    EXPECT_EQ(loader.LoadFileChain(paths[0], block, &failed), -2);
    EXPECT_EQ(block.FileCount, 1);
    EXPECT_EQ(failed, paths[1]);
    EXPECT_TRUE(services.maskLoads.empty());
}

TEST_F(LoadChain, FailingMaskFileEndsTheLoad)
{
    const auto paths = writeChain(dir, oldDescription(), "REC.HHD", 3);
    // maskResults maps a mask path to the result the fake returns. Here -6 for the second file's
    // mask ends the load with that code and names the mask file, while all three files stay
    // counted.
    services.maskResults[paths[1] + ".msk"] = -6;
    std::string failed;
    EXPECT_EQ(loader.LoadFileChain(paths[0], block, &failed), -6);
    EXPECT_EQ(failed, paths[1] + ".msk");
    EXPECT_EQ(block.FileCount, 3);
}

TEST_F(LoadChain, MeterFileIsAChainOfOne)
{
    synth::Description meter = synth::DefaultDescription();
    // noise=1 sets AnyNoise in the block, and a single meter file's duration is the block's total.
    ASSERT_EQ(synth::ApplyItem(meter, "noise=1"), "");
    ASSERT_EQ(synth::ApplyItem(meter, "samples=2000"), "");
    const auto vmd = synth::Synthesize(meter);
    writeWholeFile(dir / "m0001.vmd", std::string(vmd.begin(), vmd.end()));
    ASSERT_EQ(loader.LoadFileChain((dir / "m0001.vmd").string(), block), 0);
    EXPECT_EQ(block.FileCount, 1);
    EXPECT_TRUE(block.AnyNoise);
    EXPECT_DOUBLE_EQ(block.TotalDuration, block.Files[0].Duration);
    EXPECT_GT(block.TotalDuration, 0.0);
}

TEST(BareFileName, Table)
{
    struct Case {
        const char* name;
        bool bare;
    };
    // Refused names: the empty name, "." and "..", any slash or backslash, and control characters
    // such as 0x01, 0x7F or a newline. Accepted names: dots elsewhere (even "..."), spaces and
    // non-ASCII letters.
    const Case cases[] = {
        {"REC.001", true}, {"a b.hhd", true}, {"Müller.001", true}, {"", false},       {".", false},
        {"..", false},     {"../x", false},   {"a/b", false},       {"a\\b", false},   {"a..b", true},
        {"a..b.vmd", true}, {"...", true},     {"..hidden", true},
        {"a\x01", false},  {"a\x7f", false},  {"\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsBareFileName(c.name), c.bare);
    }
}

} // namespace
} // namespace kel::test
