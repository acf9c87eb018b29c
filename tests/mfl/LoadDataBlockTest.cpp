// Loading data blocks from their description files with real member files
// (kelsynth .vmd files), real mask files and the built-in weighting
// definitions; and the entry that opens a block or a single file.
#include "BlockBytes.h"
#include "TempFolder.h"

#include "kelsynth/OldFileSynth.h"
#include "kelsynth/Synth.h"
#include "support/Cp1252.h"
#include "support/ErrorCode.h"
#include "tddata/DataModul.h"
#include "tddata/LoadData.h"
#include "tddata/MainServices.h"
#include "tddata/MaskFile.h"
#include "tdeval/EditFileList.h"
#include "tdeval/WeightDefs.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using kel::TMultiFileDataStru;
using mfl_test::Entry;

// Each test gets a fresh temporary folder, a fake main services object that records every message
// box, the load services and weighting definitions the edit form is built on, and an empty block
// to load into.
class LoadDataBlock : public ::testing::Test {
protected:
    // Members are built in declaration order, so mainServices exists before services takes its
    // address, and services and weights exist before form gets them; moving those fields would
    // hand the form unbuilt objects.
    LoadDataBlock() : services(kel::langTable(), &mainServices), form(services, weights, kel::langTable(), &mainServices) {}

    // A raw meter file of `samples` frames at 1 kHz; returns its header CRC.
    uint16_t writeMember(const std::string& name, int64_t samples, int kind = 1, bool noise = false)
    {
        // Starts from the synthesizer's default recording, so two calls with equal arguments give
        // the same bytes and the same header CRC.
        kel::synth::Description d = kel::synth::DefaultDescription();
        d.samples = samples;
        d.kind = kind;
        d.noise = noise;
        const auto bytes = kel::synth::Synthesize(d);
        kel::test::writeWholeFile(folder / name, std::string(bytes.begin(), bytes.end()));
        kel::TMeasFileInfo info;
        std::string next;
        kel::TLoadData reader(services);
        // Reads the header back through the program's own reader; a result above zero is what
        // these tests treat as success.
        EXPECT_GT(reader.ReadFileHeader((folder / name).string(), info, next), 0);
        // A block entry must carry this CRC; the Failures test shows that a CRC off by one bit
        // makes the member count as another recording (-5).
        return info.HeaderCrc;
    }
    std::string writeBlock(const std::string& name, uint8_t kind, const std::vector<Entry>& entries,
                           int32_t version = 101)
    {
        // Every block written here has the same description text, "Schicht A", and a start value
        // of 0.0; an entry lists the name, CRC, active flag, mask flag and minutes.
        const auto image = mfl_test::blockImage(version, kind, 0.0, "Schicht A", entries);
        kel::test::writeWholeFile(folder / name, std::string(image.begin(), image.end()));
        return (folder / name).string();
    }
    // Returns the box texts in the order they were raised, so a test can compare the whole list,
    // including its length.
    std::vector<std::string> messageTexts() const
    {
        std::vector<std::string> t;
        for (const auto& m : mainServices.messages)
            t.push_back(m.text);
        return t;
    }

    kel::test::TempFolder folder;
    kel::TFakeMainServices mainServices;
    kel::TDataCoreLoadServices services;
    kel::TConfWeightForm weights;
    kel::TEditFileListForm form;
    TMultiFileDataStru block;
};

TEST_F(LoadDataBlock, LoadsMembersMinutesAndDefaultWeighting)
{
    const uint16_t a = writeMember("a.vmd", 2000);
    const uint16_t b = writeMember("b.vmd", 500, 1, true);
    // a.vmd is active, asks for masks and has 30 minutes; b.vmd is inactive, noisy and has 15
    // minutes.
    const std::string path = writeBlock("Block.mfl", 1, {{"a.vmd", a, 1, 1, 30}, {"b.vmd", b, 0, 0, 15}});

    ASSERT_EQ(form.LoadDataBlock(path, block), 0);
    EXPECT_TRUE(mainServices.messages.empty());
    EXPECT_EQ(block.FileCount, 2);
    // Only the active member is counted as summed, yet both are loaded.
    EXPECT_EQ(block.FilesSummed, 1);
    EXPECT_EQ(block.CurrentFile, 0);
    // The folder is stored with a trailing slash so a member name can be appended to it directly.
    EXPECT_EQ(block.Folder, folder.path().string() + "/");
    EXPECT_EQ(block.SetName, "Block.mfl");
    EXPECT_TRUE(block.MinutesEntered);
    EXPECT_EQ(block.Comment, "Schicht A");
    // 2000 and 500 frames at 1 kHz, the inactive file counted too.
    EXPECT_DOUBLE_EQ(block.TotalDuration, 2.5);
    // The noise flag comes from b.vmd, so inactive members still count here.
    EXPECT_TRUE(block.AnyNoise);
    EXPECT_EQ(block.Files[0].FileName, "a.vmd");
    EXPECT_TRUE(block.Files[0].Valid);
    EXPECT_EQ(block.Files[0].ExposureMinutes, 30);
    EXPECT_FALSE(block.Files[1].Valid);
    EXPECT_EQ(block.Files[1].ExposureMinutes, 15);
    // No mask files: masks are off whatever the entry says.
    EXPECT_FALSE(block.Files[0].MaskOn);
    // Whole-body block: the whole-body default definition.
    EXPECT_EQ(block.WeightConfId, weights.Definitions[kel::TConfWeightForm::WholeBodyIndex].Id);
    EXPECT_EQ(block.NormCode, weights.Definitions[kel::TConfWeightForm::WholeBodyIndex].NormCode);

    double seconds = 0.0;
    // Sums the entered minutes of every entry, the inactive one included: (30 + 15) * 60 = 2700 s.
    EXPECT_TRUE(form.GetBlockExposure(path, seconds));
    EXPECT_EQ(seconds, 45 * 60.0);
}

// A block loaded where a block of meter files was before: its older member
// (400-byte header) takes over none of what only a meter's header sets.
TEST_F(LoadDataBlock, AnOlderMemberTakesNothingFromTheMeterMemberBefore)
{
    const uint16_t meter = writeMember("a.vmd", 2000);
    // Loading a meter file fills IdText; that value must be gone after the next load into the same
    // block.
    ASSERT_EQ(form.LoadDataBlock(writeBlock("meter.mfl", 1, {{"a.vmd", meter, 1, 0, 30}}), block), 0);
    ASSERT_EQ(block.Files[0].IdText, "KELSYNTH");

    kel::synth::OldFileDescription d = kel::synth::DefaultOldDescription();
    // An empty returned string means the item was accepted.
    ASSERT_EQ(kel::synth::ApplyOldItem(d, "kind=1"), "");
    const auto bytes = kel::synth::SynthesizeOld(d);
    kel::test::writeWholeFile(folder / "b.hhd", std::string(bytes.begin(), bytes.end()));
    kel::TMeasFileInfo info;
    std::string next;
    ASSERT_GT(kel::TLoadData(services).ReadFileHeader((folder / "b.hhd").string(), info, next), 0);
    // The same block object is reused, so any field left over from the meter member would show in
    // the checks below.
    ASSERT_EQ(form.LoadDataBlock(writeBlock("older.mfl", 1, {{"b.hhd", info.HeaderCrc, 1, 0, 30}}), block), 0);

    const kel::TMeasFileInfo& f = block.Files[0];
    EXPECT_EQ(f.FileName, "b.hhd");
    // An older file's header does not set these fields, so they must come back empty or zero.
    EXPECT_EQ(f.IdText, "");
    EXPECT_EQ(f.SoftwareVersion, "");
    EXPECT_EQ(f.StandardCode, 0);
    EXPECT_EQ(f.WeightingCodes, (std::array<kel::TWeightingCode, 6>{}));
    EXPECT_EQ(f.ChannelReals, (std::array<double, 6>{}));
}

TEST_F(LoadDataBlock, WrittenBlockLoadsAgainAndVersion100HasNoMinutes)
{
    const uint16_t a = writeMember("a.vmd", 1000, 0);
    // Version 100 with kind 0: a hand-arm block whose format has no minutes.
    const std::string old = writeBlock("old.mfl", 0, {{"a.vmd", a, 1, 0, 0}}, 100);
    ASSERT_EQ(form.LoadDataBlock(old, block), 0);
    EXPECT_EQ(block.Files[0].ExposureMinutes, 0);
    // Kind 0 selects the hand-arm default weighting, where kind 1 selects the whole-body one.
    EXPECT_EQ(block.WeightConfId, weights.Definitions[kel::TConfWeightForm::HandArmIndex].Id);

    // Minutes set in memory must survive conversion to a file list, writing, and loading again.
    block.Files[0].ExposureMinutes = 120;
    kel::TDataBlockHeader header;
    kel::TMeasFileNameList list;
    ASSERT_EQ(form.BlockToFileList(block, header, list), 0);
    const std::string again = (folder / "again.mfl").string();
    ASSERT_EQ(form.WriteBlockFile(again, header, list), 0);
    TMultiFileDataStru second;
    ASSERT_EQ(form.LoadDataBlock(again, second), 0);
    EXPECT_EQ(second.Files[0].ExposureMinutes, 120);
    // 1000 frames at 1 kHz give 1.0 s.
    EXPECT_DOUBLE_EQ(second.TotalDuration, 1.0);
}

TEST_F(LoadDataBlock, MemberFoundIgnoringLetterCase)
{
    const uint16_t a = writeMember("m0001.vmd", 1000);
    // The entry is written in capitals; the loaded block holds the name as it is on disk.
    ASSERT_EQ(form.LoadDataBlock(writeBlock("b.mfl", 1, {{"M0001.VMD", a, 1, 0, 0}}), block), 0);
    EXPECT_EQ(block.Files[0].FileName, "m0001.vmd");
}

TEST_F(LoadDataBlock, NameWithoutFolderLoadsFromTheWorkingFolder)
{
    const uint16_t a = writeMember("a.vmd", 1000);
    writeBlock("b.mfl", 1, {{"a.vmd", a, 1, 0, 0}});
    const auto previous = std::filesystem::current_path();
    // The working folder is restored before any ASSERT, because an ASSERT that fails returns at
    // once and would leave later tests in this folder.
    std::filesystem::current_path(folder.path());
    const int r = form.LoadDataBlock("b.mfl", block);
    std::filesystem::current_path(previous);
    ASSERT_EQ(r, 0);
    // A block named without a folder is read from "./".
    EXPECT_EQ(block.Folder, "./");
}

TEST_F(LoadDataBlock, MaskFileOfAMemberIsLoaded)
{
    const uint16_t a = writeMember("a.vmd", 1000);
    kel::TMeasFileInfo masks;
    masks.HeaderCrc = a;
    masks.MaskCount = 1;
    masks.MaskIntervals[0] = {0.1, 0.2};
    // The mask file must carry the member's header CRC to belong to it; its name comes from the
    // member's path (b.vmd gives b_vmd.msk in the Failures test).
    ASSERT_EQ(kel::SaveMaskFile(kel::GetMaskFileName((folder / "a.vmd").string()), masks), 0);
    ASSERT_EQ(form.LoadDataBlock(writeBlock("b.mfl", 1, {{"a.vmd", a, 1, 1, 0}}), block), 0);
    EXPECT_TRUE(block.Files[0].MaskOn);
    EXPECT_EQ(block.Files[0].MaskCount, 1);
}

// Member names outside Windows-1252 (Linux names are any UTF-8): a block
// the program writes loads the very files again, with their masks; names
// that fit stay plain Windows-1252 in the file, as older programs read them.
TEST_F(LoadDataBlock, MemberNamesComeBackExactly)
{
    struct Case {
        const char* name;
        bool plain; // stored as Windows-1252
    };
    // The first two names have characters outside Windows-1252; the last two fit it.
    const Case cases[] = {
        {"pomiar_\u0142\u00f3d\u017a.vmd", false},
        {"\u6e2c\u5b9a 1.vmd", false},
        {"Stra\u00dfe \u20ac.vmd", true},
        {"m0001.vmd", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each member is the same default recording, so every case has the same CRC.
        const uint16_t crc = writeMember(c.name, 1000);
        kel::TMeasFileInfo masks;
        masks.HeaderCrc = crc;
        masks.MaskCount = 1;
        masks.MaskIntervals[0] = {0.1, 0.2};
        ASSERT_EQ(kel::SaveMaskFile(kel::GetMaskFileName((folder / c.name).string()), masks), 0);
        // The same recording under a plain name gives the block to rename.
        ASSERT_EQ(writeMember("seed.vmd", 1000), crc);
        const std::string first = writeBlock("first.mfl", 1, {{"seed.vmd", crc, 1, 0, 0}});
        ASSERT_EQ(form.LoadDataBlock(first, block), 0);
        // The name is changed in memory only; the mask flag is set so that the written entry asks
        // for the mask file saved above.
        block.Files[0].FileName = c.name;
        block.Files[0].MaskOn = true;

        kel::TDataBlockHeader header;
        kel::TMeasFileNameList list;
        ASSERT_EQ(form.BlockToFileList(block, header, list), 0);
        const std::string written = (folder / "written.mfl").string();
        ASSERT_EQ(form.WriteBlockFile(written, header, list), 0);
        const std::string bytes = kel::test::readWholeFile(written);
        // Only a name that fits Windows-1252 appears in the written bytes in that encoding.
        EXPECT_EQ(bytes.find(kel::utf8ToCp1252(c.name)) != std::string::npos, c.plain);

        TMultiFileDataStru again;
        ASSERT_EQ(form.LoadDataBlock(written, again), 0);
        // After loading again, the name is back to the exact UTF-8 string for both kinds of name.
        EXPECT_EQ(again.Files[0].FileName, c.name);
        EXPECT_TRUE(again.Files[0].Valid);
        EXPECT_TRUE(again.Files[0].MaskOn);
        EXPECT_EQ(again.Files[0].MaskCount, 1);
        // Messages are never cleared in this loop, so each check also covers every earlier case.
        EXPECT_TRUE(mainServices.messages.empty());
    }
}

TEST_F(LoadDataBlock, Failures)
{
    const uint16_t a = writeMember("a.vmd", 1000);
    // Kind 0 makes a hand-arm recording, which is used below in a whole-body block.
    const uint16_t hand = writeMember("hand.vmd", 1000, 0);
    kel::test::writeWholeFile(folder / "short.vmd", "too short for a header");
    // A mask file of a wrong version beside b.vmd.
    const uint16_t b = writeMember("b.vmd", 1000);
    // 382 zero bytes make a mask file the reader rejects as the wrong version, so a present but
    // unreadable mask fails the block (-2).
    kel::test::writeWholeFile(kel::GetMaskFileName((folder / "b.vmd").string()), std::string(382, '\0'));

    const std::string dir = folder.path().string() + "/";
    auto damaged = mfl_test::blockImage(101, 1, 0.0, "", {{"a.vmd", a, 1, 0, 0}});
    // Changing one byte of an otherwise valid image is enough for the loader to report the file as
    // damaged (-5).
    damaged[280] = 1;
    kel::test::writeWholeFile(folder / "damaged.mfl", std::string(damaged.begin(), damaged.end()));

    struct Case {
        const char* what;
        std::string blockFile;
        int expected;
        std::vector<std::string> messages;
    };
    // Codes seen here: -9 for a missing file, -5 for a damaged file or a CRC mismatch, -1 for an
    // unreadable header or a wrong kind, -2 for a bad mask.
    const Case cases[] = {
        // One box for a description file that fails, with the reason.
        {"missing description file", dir + "none.mfl", -9,
         {"Fehler bei Beschreibung Messdatenblock:  (Datei nicht vorhanden)\r\n" + dir + "none.mfl"}},
        {"damaged description file", dir + "damaged.mfl", -5,
         {"Fehler bei Beschreibung Messdatenblock:  (Datei fehlerhaft)\r\n" + dir + "damaged.mfl"}},
        {"missing member", writeBlock("m.mfl", 1, {{"a.vmd", a, 1, 0, 0}, {"gone.vmd", 1, 1, 0, 0}}), -9,
         {"Messdatei aus Datenblock nicht gefunden:\r\n" + dir + "gone.vmd"}},
        {"member of another recording", writeBlock("i.mfl", 1, {{"a.vmd", static_cast<uint16_t>(a ^ 1), 1, 0, 0}}),
         -5, {"Messdatei entspricht nicht Datenblock-Beschreibung:\r\n" + dir + "a.vmd"}},
        // The block fails after every member was read; the one box names the
        // member that cannot be read and why.
        {"member header unreadable", writeBlock("s.mfl", 1, {{"short.vmd", 0, 1, 0, 0}, {"a.vmd", a, 1, 0, 0}}), -1,
         {"Fehler in Messdatei  (falsche Dateiversion)\r\n" + dir + "short.vmd"}},
        {"mask file damaged", writeBlock("k.mfl", 1, {{"b.vmd", b, 1, 1, 0}}), -2,
         {kel::langTable().text(295) + "  (falsche Dateiversion)\r\n" + dir + "b_vmd.msk"}},
        {"whole-body block of a hand-arm file", writeBlock("w.mfl", 1, {{"hand.vmd", hand, 1, 0, 0}}), -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the boxes of the previous case so each case is checked against its own list.
        mainServices.messages.clear();
        TMultiFileDataStru target;
        // A non-zero count set beforehand shows that a failed load resets the target to zero
        // files.
        target.FileCount = 3;
        EXPECT_EQ(form.LoadDataBlock(c.blockFile, target), c.expected);
        EXPECT_EQ(target.FileCount, 0);
        EXPECT_EQ(messageTexts(), c.messages);
    }
}

TEST_F(LoadDataBlock, OneEntryForBlocksAndSingleFiles)
{
    const uint16_t a = writeMember("a.vmd", 1000);
    writeBlock("B.MFL", 1, {{"a.vmd", a, 1, 0, 0}});
    // The name ends in capitals (.MFL), yet it is taken as a block and loaded with its minutes.
    ASSERT_EQ(form.LoadMeasFileOrBlock((folder / "B.MFL").string(), block), 0);
    EXPECT_TRUE(block.MinutesEntered);
    EXPECT_EQ(block.SetName, "B.MFL");

    TMultiFileDataStru single;
    // A single measurement file becomes a one-file block without entered minutes.
    ASSERT_EQ(form.LoadMeasFileOrBlock((folder / "a.vmd").string(), single), 0);
    EXPECT_EQ(single.FileCount, 1);
    EXPECT_FALSE(single.MinutesEntered);
    EXPECT_TRUE(mainServices.messages.empty());

    // A block's failure comes back unchanged, with the block's box only.
    EXPECT_EQ(form.LoadMeasFileOrBlock((folder / "none.mfl").string(), single), -9);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Fehler bei Beschreibung Messdatenblock:  (Datei nicht "
                                                        "vorhanden)\r\n" + (folder / "none.mfl").string()});
    // Cleared so the single-file failure below must raise exactly one box of its own.
    mainServices.messages.clear();

    auto bytes = kel::synth::Synthesize(kel::synth::DefaultDescription());
    // Flipping one header byte makes the single file fail to load.
    bytes[100] ^= 0xFF;
    kel::test::writeWholeFile(folder / "bad.vmd", std::string(bytes.begin(), bytes.end()));
    const int r = form.LoadMeasFileOrBlock((folder / "bad.vmd").string(), single);
    EXPECT_LT(r, 0);
    // The shared error box: the text, the code's text, the file's name.
    ASSERT_EQ(mainServices.messages.size(), 1u);
    const std::string& text = mainServices.messages[0].text;
    // rfind with start 0 checks that the text starts with this phrase.
    EXPECT_EQ(text.rfind("Fehler in Messdatei", 0), 0u) << text;
    // The error code maps to a language-table text at 700 minus the code; a code of -5 would give
    // text 705.
    EXPECT_NE(text.find(kel::langTable().text(700 - r)), std::string::npos) << text;
    EXPECT_NE(text.find((folder / "bad.vmd").string()), std::string::npos) << text;
}

} // namespace
