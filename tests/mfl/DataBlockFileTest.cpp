// The data block file reader and writer over bytes and files, the block's
// exposure minutes and the block-to-list conversion.
#include "BlockBytes.h"
#include "TempFolder.h"

#include "support/AtomicFile.h"
#include "tddata/DataBlockFile.h"
#include "tddata/MainServices.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using kel::TDataBlockHeader;
using kel::TMeasFileNameList;
using mfl_test::blockImage;
using mfl_test::Entry;

// The entries cover active and inactive files, a masked file and minutes of 90, 0 and 65535 (the
// 16-bit maximum). They also cover mixed extension case and a name with a non-ASCII letter.
const std::vector<Entry> kThree = {
    {"M0001.VMD", 0xBEEF, 1, 1, 90},
    {"m0002.vmd", 0x1234, 0, 0, 0},
    {"Prüfung 3.hhd", 0x0001, 1, 0, 65535},
};

// Replaces the two UTF-8 bytes of the first "ü" in each name with the single byte 0xFC. This gives
// the names as the encoder stores them, so the hand-built image can match.
std::vector<Entry> cp1252Names(std::vector<Entry> e)
{
    // The test image stores raw bytes; "ü" is 0xFC in Windows-1252.
    for (auto& x : e) {
        const auto at = x.name.find("ü");
        if (at != std::string::npos)
            x.name.replace(at, 2, "\xFC");
    }
    return e;
}

// The encoder turns the UTF-8 texts into Windows-1252 and must match the hand-built image byte for
// byte; the size is 327 + 3 × 363 = 1416. Decoding gives back exactly the UTF-8 header and list
// that went in.
TEST(DataBlockFile, EncodesVersion101ByteExact)
{
    const TDataBlockHeader header{1, 1234.5, 3, "Kran 7, Schicht früh"};
    TMeasFileNameList list;
    for (const auto& e : kThree)
        list.push_back({e.name, e.id, e.active, e.masked, e.minutes});

    std::vector<uint8_t> image;
    ASSERT_EQ(kel::EncodeBlockFile(header, list, image), 0);
    std::vector<Entry> raw = cp1252Names(kThree);
    EXPECT_EQ(image, blockImage(101, 1, 1234.5, "Kran 7, Schicht fr\xFCh", raw));
    EXPECT_EQ(image.size(), 327u + 3 * 363);

    TDataBlockHeader back;
    TMeasFileNameList backList;
    ASSERT_EQ(kel::DecodeBlockFile(image, back, backList), 0);
    EXPECT_EQ(back, header);
    EXPECT_EQ(backList, list);
}

// A typed comment comes back as typed. One of Windows-1252 characters is
// stored as those bytes, as always; one with a character outside it as the
// byte-order mark EF BB BF and its UTF-8 bytes. The description field holds
// 255 bytes, so 126 Greek letters (3 + 2 x 126 bytes) fit and 127 do not.
TEST(DataBlockFile, TypedCommentsComeBackAsTyped)
{
    struct Case {
        std::string comment;
        std::string stored; // the bytes after the length byte
        bool fits;
    };
    // Each Δ takes 2 UTF-8 bytes, so the 3 mark bytes plus 252 fill the 255-byte field exactly.
    const std::string greek126 = [] {
        std::string g;
        for (int i = 0; i < 126; ++i) g += "\u0394";
        return g;
    }();
    // Once any character lies outside Windows-1252, the whole text is stored as UTF-8 after the
    // mark, "ü" included as two bytes. 255 plain letters fill the field with no mark.
    const std::vector<Case> cases = {
        {"Kran 7, Schicht früh", "Kran 7, Schicht fr\xFCh", true},
        {"Prüf \u0394\u03BF\u03BA 1", "\xEF\xBB\xBF" "Prüf \u0394\u03BF\u03BA 1", true},
        {"\u6E2C\u5B9A", "\xEF\xBB\xBF\u6E2C\u5B9A", true},
        {std::string(255, 'a'), std::string(255, 'a'), true},
        {greek126, "\xEF\xBB\xBF" + greek126, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment.substr(0, 20));
        EXPECT_TRUE(kel::BlockCommentFits(c.comment));
        const TDataBlockHeader header{1, 60.0, 1, c.comment};
        const TMeasFileNameList list = {{"a.vmd", 1, 1, 0, 0}};
        std::vector<uint8_t> image;
        ASSERT_EQ(kel::EncodeBlockFile(header, list, image), 0);
        // Byte 17 is the comment's length byte, as putText writes it, and the text starts at 18.
        ASSERT_EQ(image[17], c.stored.size());
        EXPECT_EQ(std::string(image.begin() + 18, image.begin() + 18 + static_cast<long>(c.stored.size())), c.stored);
        TDataBlockHeader back;
        TMeasFileNameList backList;
        ASSERT_EQ(kel::DecodeBlockFile(image, back, backList), 0);
        EXPECT_EQ(back.Comment, c.comment);
    }
    // 256 letters are one byte too many, and 127 Δ need 3 + 254 = 257 bytes.
    EXPECT_FALSE(kel::BlockCommentFits(std::string(256, 'a')));
    EXPECT_FALSE(kel::BlockCommentFits(greek126 + "\u0394"));
}

// Version 100 entries are 260 bytes with no minutes field, so every entry decodes with 0 minutes.
// Encoding again always gives version 101 with 363-byte entries; kind and comment are kept.
TEST(DataBlockFile, Version100ReadsWithoutMinutesAndIsWrittenBackAs101)
{
    const auto old = blockImage(100, 0, 60.0, "alt", kThree);
    TDataBlockHeader header;
    TMeasFileNameList list;
    ASSERT_EQ(kel::DecodeBlockFile(old, header, list), 0);
    ASSERT_EQ(list.size(), 3u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].FileId, kThree[i].id);
        EXPECT_EQ(list[i].Active, kThree[i].active);
        EXPECT_EQ(list[i].Masked, kThree[i].masked);
        EXPECT_EQ(list[i].ExposureMinutes, 0);
    }
    std::vector<uint8_t> image;
    ASSERT_EQ(kel::EncodeBlockFile(header, list, image), 0);
    auto expected = kThree;
    for (auto& e : expected)
        e.minutes = 0;
    EXPECT_EQ(image, blockImage(101, 0, 60.0, "alt", expected));
}

// 60 entries, the most allowed, make an image of 327 + 60 × 363 = 22107 bytes. The last entry's
// name and minutes show that no entry was dropped.
TEST(DataBlockFile, SixtyEntriesRoundTrip)
{
    std::vector<Entry> entries;
    for (int i = 0; i < 60; ++i)
        entries.push_back({"f" + std::to_string(i) + ".vmd", static_cast<uint16_t>(i * 7), 1, 0,
                           static_cast<uint16_t>(i)});
    const auto image = blockImage(101, 1, 0.0, "", entries);
    TDataBlockHeader header;
    TMeasFileNameList list;
    ASSERT_EQ(kel::DecodeBlockFile(image, header, list), 0);
    ASSERT_EQ(list.size(), 60u);
    EXPECT_EQ(list[59].FileName, "f59.vmd");
    EXPECT_EQ(list[59].ExposureMinutes, 59);
}

// Any damaged byte in the range a CRC covers, the reserved ones included.
TEST(DataBlockFile, EveryCoveredByteCounts)
{
    struct Case {
        const char* what;
        int32_t version;
        std::size_t offset;
    };
    // The header CRC covers bytes 0 to 322, and the entry CRC covers everything from 327. Entry 1
    // starts at 327 + 363 = 690, so its minutes sit at 950. In version 100, entry 1 starts at 587,
    // so its masked byte sits at 846. Bytes 323 and 326 are the low byte of the header CRC and the
    // high byte of the entry CRC.
    const Case cases[] = {
        {"first reserved header byte", 101, 273},
        {"last reserved header byte", 101, 322},
        {"comment byte after the text", 101, 17 + 200},
        {"reserved byte of entry 0", 101, 327 + 262},
        {"last reserved byte of entry 2", 101, 327 + 3 * 363 - 1},
        {"minutes of entry 1", 101, 327 + 363 + 260},
        {"masked byte of a version 100 entry", 100, 327 + 260 + 259},
        {"header CRC itself", 101, 323},
        {"entry CRC itself", 100, 326},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = blockImage(c.version, 1, 10.0, "x", kThree);
        // Flipping a single bit at the offset damages the image without resealing it.
        image[c.offset] ^= 0x40;
        // The header and the two-element list hold sentinel values; a refused image must leave
        // both as they were.
        TDataBlockHeader header{7, 1.0, 9, "keep"};
        TMeasFileNameList list(2);
        EXPECT_EQ(kel::DecodeBlockFile(image, header, list), -5);
        EXPECT_EQ(header.Comment, "keep");
        EXPECT_EQ(list.size(), 2u);
    }
}

TEST(DataBlockFile, RefusedImages)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        int expected;
    };
    // Writes a field and then recomputes both CRCs, so only the changed value can cause the
    // refusal. With n = 0 the entry CRC covers no bytes.
    auto resealed = [](std::vector<uint8_t> b, std::size_t at, uint32_t v, int size, std::size_t entrySize,
                       std::size_t n) {
        mfl_test::put(b, at, v, size);
        mfl_test::sealImage(b, entrySize, n);
        return b;
    };
    const auto good = blockImage(101, 1, 10.0, "x", kThree);
    // Images shorter than 327 bytes, or shorter than their count of entries, give -2. A version
    // other than 100 or 101 gives -6. A count outside 1 to 60 gives -4, including 0xFFFFFFFF,
    // which is -1 as a signed 32-bit value.
    std::vector<Case> cases = {
        {"empty file", {}, -2},
        {"header cut at 326 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 326), -2},
        {"last entry cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), -2},
        {"version 102", resealed(good, 0, 102, 4, 363, 3), -6},
        {"version 99", resealed(good, 0, 99, 4, 363, 3), -6},
        {"count 0", resealed(good, 13, 0, 4, 363, 0), -4},
        {"count 61", resealed(good, 13, 61, 4, 363, 3), -4},
        {"count -1", resealed(good, 13, 0xFFFFFFFFu, 4, 363, 3), -4},
        {"count 0x7FFFFFFF", resealed(good, 13, 0x7FFFFFFFu, 4, 363, 3), -4},
        {"count 4 with three entries present", resealed(good, 13, 4, 4, 363, 3), -2},
    };
    // Member names that are not bare names: a valid CRC does not make them
    // acceptable.
    for (const char* name : {"../M0001.VMD", "sub/M0001.VMD", "sub\\M0001.VMD", "/etc/passwd", "..", ".", "",
                             "a\x01.vmd", "C:\\x.vmd"}) {
        auto entries = kThree;
        entries[1].name = name;
        // Each bad name goes in entry 1 of an image with valid CRCs and is refused with -5, the
        // same result as damage.
        cases.push_back({name, blockImage(101, 1, 10.0, "x", entries), -5});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDataBlockHeader header;
        TMeasFileNameList list;
        EXPECT_EQ(kel::DecodeBlockFile(c.image, header, list), c.expected);
        // Every refusal leaves the list empty.
        EXPECT_TRUE(list.empty());
    }
    // Two dots inside a name leave no folder.
    auto entries = kThree;
    // Two dots inside a bare name are accepted; only the path-like forms above are refused.
    entries[1].name = "a..b.vmd";
    TDataBlockHeader header;
    TMeasFileNameList list;
    ASSERT_EQ(kel::DecodeBlockFile(blockImage(101, 1, 10.0, "x", entries), header, list), 0);
    EXPECT_EQ(list[1].FileName, "a..b.vmd");
}

TEST(DataBlockFile, EncoderRefusesWhatCannotBeStored)
{
    // 61 identical entries; the count in each case decides how many of them the encoder is asked
    // to write.
    TMeasFileNameList list(61, {"a.vmd", 1, 1, 0, 0});
    struct Case {
        const char* what;
        int32_t count;
        std::string name;
        std::string comment = "";
    };
    std::string greek125;
    for (int i = 0; i < 125; ++i)
        greek125 += "\u0394";
    const Case cases[] = {
        {"count 0", 0, "a.vmd"},
        {"count 61", 61, "a.vmd"},
        {"count beyond the list", 62, "a.vmd"},
        {"path-like name", 3, "../a.vmd"},
        // 254 bytes on the disk, 257 in the field's marked form: never cut.
        {"a name beyond its field", 3, greek125 + ".vmd"},
        {"a comment beyond its field", 3, "a.vmd", greek125 + "\u0394\u0394"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMeasFileNameList l = list;
        l[1].FileName = c.name;
        std::vector<uint8_t> out{1, 2};
        // Each refusal gives -4 and leaves the output buffer untouched at its two bytes.
        EXPECT_EQ(kel::EncodeBlockFile({0, 0.0, c.count, c.comment}, l, out), -4);
        EXPECT_EQ(out.size(), 2u);
    }
    // The longest name that fits is kept whole.
    TMeasFileNameList l = list;
    // 124 Δ plus ".vmd" is 248 + 4 bytes, plus the 3 mark bytes, which fills the 255-byte field
    // exactly.
    l[1].FileName = greek125.substr(0, 2 * 124) + ".vmd";
    std::vector<uint8_t> image;
    ASSERT_EQ(kel::EncodeBlockFile({0, 0.0, 3, ""}, l, image), 0);
    TDataBlockHeader back;
    TMeasFileNameList backList;
    ASSERT_EQ(kel::DecodeBlockFile(image, back, backList), 0);
    EXPECT_EQ(backList[1].FileName, l[1].FileName);
}

class DataBlockFiles : public ::testing::Test {
protected:
    kel::test::TempFolder folder;
    // The fake services record every message box in messages, so the tests can check what would
    // have been shown.
    kel::TFakeMainServices services;
};

TEST_F(DataBlockFiles, MissingFileGivesMinusNineWithoutBox)
{
    TDataBlockHeader header;
    TMeasFileNameList list;
    // A missing file gives -9 and no message box at all.
    EXPECT_EQ(kel::ReadBlockFile((folder / "none.mfl").string(), header, list, kel::langTable(), &services), -9);
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(DataBlockFiles, DamagedFileShowsTheLoadBox)
{
    auto image = blockImage(101, 1, 10.0, "x", kThree);
    // Byte 300 lies in the reserved header range the header CRC covers, so the read gives -5 and
    // shows one error box.
    image[300] = 1;
    const auto path = (folder / "b.mfl").string();
    kel::test::writeWholeFile(path, std::string(image.begin(), image.end()));
    TDataBlockHeader header;
    TMeasFileNameList list;
    EXPECT_EQ(kel::ReadBlockFile(path, header, list, kel::langTable(), &services), -5);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, "Fehler beim Laden der Datenblockbeschreibung:\r\n" + path);
    EXPECT_EQ(services.messages[0].kind, kel::mkError);
    EXPECT_EQ(services.messages[0].buttons, kel::mbOK);
}

TEST_F(DataBlockFiles, WriteThenReadAndFailedWriteKeepsOldFile)
{
    const auto path = (folder / "b.mfl").string();
    const TDataBlockHeader header{0, 99.0, 2, "Block"};
    const TMeasFileNameList list = {{"a.vmd", 5, 1, 1, 30}, {"b.vmd", 6, 1, 0, 45}};
    ASSERT_EQ(kel::WriteBlockFile(path, header, list, kel::langTable(), &services), 0);
    TDataBlockHeader back;
    TMeasFileNameList backList;
    // Reading back needs neither a language table nor services.
    ASSERT_EQ(kel::ReadBlockFile(path, back, backList), 0);
    EXPECT_EQ(back, header);
    EXPECT_EQ(backList, list);

    // Whatever follows the entries is ignored and not read, however long.
    const std::string image = kel::test::readWholeFile(path);
    // The file grows to 3 GiB after the valid entries; the read must still succeed, so it reads
    // only the header and the counted entries. The original bytes are restored afterwards.
    std::filesystem::resize_file(path, 3ull << 30);
    back = {};
    backList.clear();
    ASSERT_EQ(kel::ReadBlockFile(path, back, backList), 0);
    EXPECT_EQ(backList, list);
    kel::test::writeWholeFile(path, image);

    const std::string before = kel::test::readWholeFile(path);
    // Makes the atomic write fail, so the write gives -3, the old file stays byte for byte, and
    // one save error box is shown. Resetting to nullopt keeps the failure from reaching later
    // writes.
    kel::setAtomicWriteFailurePoint(100);
    EXPECT_EQ(kel::WriteBlockFile(path, {0, 1.0, 1, "neu"}, list, kel::langTable(), &services), -3);
    kel::setAtomicWriteFailurePoint(std::nullopt);
    EXPECT_EQ(kel::test::readWholeFile(path), before);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, "Fehler beim Speichern der Datenblockbeschreibung:\r\n" + path);

    // A target in a folder that does not exist also gives -3.
    EXPECT_EQ(kel::WriteBlockFile((folder / "no/such/folder.mfl").string(), header, list), -3);
}

TEST_F(DataBlockFiles, BlockExposureSumsEveryEntry)
{
    // 90 + 0 + 65535 minutes, the inactive entry counted as well.
    const double expected = (90.0 + 65535.0) * 60.0;
    const auto image = blockImage(101, 1, 10.0, "x", kThree);
    for (const char* name : {"b.mfl", "B.MFL", "c.Mfl"}) {
        SCOPED_TRACE(name);
        kel::test::writeWholeFile(folder / name, std::string(image.begin(), image.end()));
        double seconds = -1.0;
        EXPECT_TRUE(kel::GetBlockExposure((folder / name).string(), seconds));
        EXPECT_EQ(seconds, expected);
    }

    auto damaged = image;
    // Byte 5 starts the seconds field, which the header CRC covers, so the image no longer
    // verifies.
    damaged[5] ^= 1;
    kel::test::writeWholeFile(folder / "d.mfl", std::string(damaged.begin(), damaged.end()));
    // The same valid image under a .vmd name is refused as well. Every refusal leaves seconds at
    // its -1.
    kel::test::writeWholeFile(folder / "e.vmd", std::string(image.begin(), image.end()));
    for (const char* name : {"d.mfl", "e.vmd", "missing.mfl"}) {
        SCOPED_TRACE(name);
        double seconds = -1.0;
        EXPECT_FALSE(kel::GetBlockExposure((folder / name).string(), seconds));
        EXPECT_EQ(seconds, -1.0);
    }
}

TEST(BlockToFileList, TakesTheFilesInOrder)
{
    kel::TMultiFileDataStru block;
    block.FileCount = 2;
    block.Comment = "Kommentar";
    block.Files[0].FileName = "a.vmd";
    block.Files[0].HeaderCrc = 0xABCD;
    block.Files[0].Valid = true;
    block.Files[0].MaskOn = false;
    // Minutes beyond 65535 must come out as 65535.
    block.Files[0].ExposureMinutes = 70000; // beyond the 16-bit field
    block.Files[0].Duration = 1.25;
    block.Files[0].MeasKind = 1;
    block.Files[1].FileName = "b.vmd";
    block.Files[1].HeaderCrc = 7;
    block.Files[1].Valid = false;
    block.Files[1].MaskOn = true;
    block.Files[1].ExposureMinutes = 15;
    block.Files[1].Duration = 2.5;
    block.Files[2].Duration = 100.0; // not part of the block

    TDataBlockHeader header;
    TMeasFileNameList list;
    EXPECT_EQ(kel::BlockToFileList(block, header, list), 0);
    // The kind comes from the first file (kind 1). The duration is 1.25 + 2.5 = 3.75, summed only
    // over the FileCount files, so Files[2]'s 100 s is ignored. Valid becomes Active and MaskOn
    // becomes Masked.
    EXPECT_EQ(header, (TDataBlockHeader{1, 3.75, 2, "Kommentar"}));
    EXPECT_EQ(list, (TMeasFileNameList{{"a.vmd", 0xABCD, 1, 0, 65535}, {"b.vmd", 7, 0, 1, 15}}));

    // A block with no files clears a list holding five old entries and still gives 0.
    block.FileCount = 0;
    list.resize(5);
    EXPECT_EQ(kel::BlockToFileList(block, header, list), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(header.FileCount, 0);
}

TEST(BlockToFileList, KindFollowsTheFirstFile)
{
    // Measurement kinds 0 hand-arm and 3 hand-arm HiDyn are hand-arm blocks.
    const std::pair<kel::TMeasKind, uint8_t> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 1}};
    for (const auto& [kind, expected] : cases) {
        SCOPED_TRACE(int(kind));
        kel::TMultiFileDataStru block;
        block.FileCount = 1;
        block.Files[0].MeasKind = kind;
        TDataBlockHeader header;
        TMeasFileNameList list;
        kel::BlockToFileList(block, header, list);
        EXPECT_EQ(header.Kind, expected);
    }
}

} // namespace
