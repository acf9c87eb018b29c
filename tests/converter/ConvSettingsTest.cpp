// Settings file: the layout is rebuilt here byte by byte, with kelsynth's
// independent CRC-16, so the reader and writer are checked against the
// format and not only against each other.
#include "kelconv/ConvSettings.h"

#include "ConvTestFiles.h"

#include "kelsynth/Synth.h"
#include "support/ErrorCode.h"

#include <gtest/gtest.h>

namespace {

using namespace kel;

// A settings file made from its layout: version, folders in slots of
// (length, text), norm index at 1540, CRC-16 at 2052.
std::vector<uint8_t> handMadeConfig(int32_t version, const std::string& source, const std::string& dest,
                                    uint8_t normIndex, uint8_t restByte = 0)
{
    // The buffer mirrors the 2054-byte layout: four version bytes, source folder slots at 4..771,
    // destination slots at 772..1539, the norm index at 1540, bytes the reader does not interpret
    // up to 2051, then the CRC. Zero fill leaves unused slot bytes at 0.
    std::vector<uint8_t> b(2054, 0);
    // The version is stored little-endian, so 201 becomes C9 00 00 00.
    for (int i = 0; i < 4; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(version) >> (8 * i));
    // Each folder takes three slots of 256 bytes: a length byte, then up to 255 text bytes. Slot k
    // starts at at + k*256.
    auto putSlots = [&](std::size_t at, const std::string& text) {
        for (std::size_t slot = 0; slot < 3; ++slot) {
            const std::size_t from = slot * 255;
            // Slot k takes the text from byte k*255 on. A 300-byte folder gives lengths 255, 45
            // and 0, the values checked further down.
            const std::size_t n = text.size() > from ? std::min<std::size_t>(255, text.size() - from) : 0;
            b[at + slot * 256] = static_cast<uint8_t>(n);
            for (std::size_t i = 0; i < n; ++i)
                b[at + slot * 256 + 1 + i] = static_cast<uint8_t>(text[from + i]);
        }
    };
    putSlots(4, source);
    putSlots(772, dest);
    b[1540] = normIndex;
    // restByte fills the uninterpreted tail, so a test can see whether the writer keeps bytes it
    // does not understand.
    for (std::size_t i = 1541; i < 2052; ++i)
        b[i] = restByte;
    // The CRC covers bytes 0..2051 and is stored low byte first. It is computed last so that it
    // also covers the tail fill.
    const uint16_t crc = synth::Crc16(std::span<const uint8_t>(b.data(), 2052));
    b[2052] = static_cast<uint8_t>(crc);
    b[2053] = static_cast<uint8_t>(crc >> 8);
    return b;
}

TEST(ConvSettings, ReadsAHandMadeFile)
{
    TConvSettings s;
    // Rest bytes of 0x5A must not disturb decoding of the fields the reader knows.
    ASSERT_EQ(DecodeConfig(handMadeConfig(201, "/data/in", "/data/out/", 4, 0x5A), s), errOk);
    EXPECT_EQ(s.SourceFolder, "/data/in");
    EXPECT_EQ(s.DestFolder, "/data/out/");
    EXPECT_EQ(s.NormIndex, 4);
}

TEST(ConvSettings, WriterMatchesTheLayoutAndKeepsUnknownBytes)
{
    TConvSettings s;
    // Starting from a decoded file, s carries the 0x5A tail. The expected bytes are built with the
    // same tail, so equality checks the layout and the kept bytes together.
    ASSERT_EQ(DecodeConfig(handMadeConfig(201, "/old", "/old/out", 1, 0x5A), s), errOk);
    s.SourceFolder = "/data/in";
    s.DestFolder = "/data/out/";
    s.NormIndex = 4;
    EXPECT_EQ(EncodeConfig(s), handMadeConfig(201, "/data/in", "/data/out/", 4, 0x5A));
}

TEST(ConvSettings, LongFoldersAndWindows1252RoundTrip)
{
    const std::string src300 = "/" + std::string(299, 'a');
    // In memory the u-umlaut is the two UTF-8 bytes C3 BC. On disk it is the single Windows-1252
    // byte 0xFC.
    const std::string destUmlaut = "/home/j\xC3\xBCrgen/Messungen/";
    // 765 bytes fill exactly three slots of 255.
    const std::string dest765 = "/" + std::string(764, 'b');
    const struct {
        const char* name;
        std::string source, dest;
    } cases[] = {{"300 characters: 255 + 45", src300, destUmlaut}, {"three full slots", "", dest765}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TConvSettings s;
        s.SourceFolder = c.source;
        s.DestFolder = c.dest;
        s.NormIndex = 0;
        const std::vector<uint8_t> bytes = EncodeConfig(s);
        TConvSettings back;
        ASSERT_EQ(DecodeConfig(bytes, back), errOk);
        EXPECT_EQ(back.SourceFolder, c.source);
        EXPECT_EQ(back.DestFolder, c.dest);
        EXPECT_EQ(back.NormIndex, 0);
    }
    TConvSettings s;
    s.SourceFolder = src300;
    s.DestFolder = destUmlaut;
    const std::vector<uint8_t> bytes = EncodeConfig(s);
    // 300 bytes split as 255, 45 and an empty third slot.
    EXPECT_EQ(bytes[4], 255);
    EXPECT_EQ(bytes[4 + 256], 45);
    EXPECT_EQ(bytes[4 + 512], 0);
    // The umlaut shrinks from two bytes to one, so the stored length is one less than the UTF-8
    // size.
    EXPECT_EQ(bytes[772], destUmlaut.size() - 1); // u-umlaut is one byte on disk
    // The length byte sits at 772 and "/home/j" fills 773..779, so the umlaut lands at 780.
    EXPECT_EQ(bytes[772 + 8], 0xFC);
}

// Folders Windows-1252 lacks a character of come back exactly, also
// across the three slots; the older layout's "?" reads as it stands.
TEST(ConvSettings, FoldersOutsideWindows1252RoundTrip)
{
    const std::string polish = "/home/u/out_\xC5\x82\xC3\xB3" "d\xC5\xBA/";
    std::string long300;
    // The loop appends 8-byte groups until the string reaches 600 bytes, which is 75 groups.
    while (long300.size() < 600)
        long300 += "/\xC5\x82\xC3\xB3" "d\xC5\xBA";
    for (const std::string& folder : {polish, long300}) {
        SCOPED_TRACE(folder.substr(0, 20));
        TConvSettings s;
        s.SourceFolder = folder;
        s.DestFolder = folder;
        const std::vector<uint8_t> bytes = EncodeConfig(s);
        TConvSettings back;
        ASSERT_EQ(DecodeConfig(bytes, back), errOk);
        EXPECT_EQ(back.SourceFolder, folder);
        EXPECT_EQ(back.DestFolder, folder);
    }
    TConvSettings back;
    ASSERT_EQ(DecodeConfig(handMadeConfig(201, "/in", "out_?\xF3" "d?/", 2), back), errOk);
    // The stored question marks come back unchanged, while 0xF3 is decoded to the UTF-8 bytes C3
    // B3.
    EXPECT_EQ(back.DestFolder, "out_?\xC3\xB3" "d?/");
}

// A folder whose stored form exceeds the three slots is never written cut:
// the file keeps the folder it held, which the next start then reads.
TEST(ConvSettings, AFolderTooLongForItsSlotsKeepsTheOneBefore)
{
    // One slash and 424 two-byte UTF-8 letters make 849 bytes.
    std::string cyrillic425 = "/";
    for (int i = 0; i < 424; ++i)
        cyrillic425 += "\xD0\x96";
    const struct {
        const char* name;
        std::string folder;
        bool kept;
    } cases[] = {
        {"766 ASCII bytes", "/" + std::string(765, 'a'), false},
        {"425 Cyrillic letters", cyrillic425, false},
        {"765 ASCII bytes", "/" + std::string(764, 'a'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TConvSettings s;
        // s is decoded first, so the encoder has the earlier folders to fall back on when the new
        // ones do not fit.
        ASSERT_EQ(DecodeConfig(handMadeConfig(201, "/data/in", "/data/out/", 2), s), errOk);
        s.SourceFolder = c.folder;
        s.DestFolder = c.folder;
        TConvSettings back;
        ASSERT_EQ(DecodeConfig(EncodeConfig(s), back), errOk);
        EXPECT_EQ(back.SourceFolder, c.kept ? c.folder : "/data/in");
        EXPECT_EQ(back.DestFolder, c.kept ? c.folder : "/data/out/");
    }
}

TEST(ConvSettings, Gates)
{
    std::vector<uint8_t> good = handMadeConfig(201, "/in", "/out", 3);
    std::vector<uint8_t> badCrc = good;
    // Byte 100 lies in the first source slot. Flipping one bit there leaves the stored CRC
    // mismatched.
    badCrc[100] ^= 1;
    std::vector<uint8_t> badVersion = handMadeConfig(202, "/in", "/out", 3);
    // This is 2053 bytes, one short of the full size.
    std::vector<uint8_t> short2053(good.begin(), good.end() - 1);
    // Three bytes cannot even hold the four-byte version.
    std::vector<uint8_t> three(good.begin(), good.begin() + 3);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
        uint8_t normIndex;
    } cases[] = {
        {"current version", good, errOk, 3},
        // Version 200 files predate the regulation choice: index 2 whatever byte 1540 says.
        {"version 200", handMadeConfig(200, "/in", "/out", 4), errOk, 2},
        {"version 202", badVersion, errFileVersion, 1},
        {"CRC mismatch", badCrc, errFileDamaged, 1},
        {"one byte short", short2053, errFileRead, 1},
        {"no version", three, errFileRead, 1},
        {"empty", {}, errFileRead, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TConvSettings s;
        // The preset values show whether a failed decode leaves s alone. The norm index also shows
        // the forced value 2 for version 200.
        s.NormIndex = 1;
        s.DestFolder = "keep";
        EXPECT_EQ(DecodeConfig(c.bytes, s), c.result);
        EXPECT_EQ(s.NormIndex, c.normIndex);
        // Only a successful decode replaces the folder.
        EXPECT_EQ(s.DestFolder, c.result == errOk ? "/out" : "keep");
    }
}

TEST(ConvSettings, Version200IsSavedAs201)
{
    test::TempFolder dir;
    const std::string path = (dir / "KelTransit.cfg").string();
    // The norm byte is 4, but version 200 reads it as 2. The tail 0x11 must survive the save.
    test::writeBytes(path, handMadeConfig(200, "/in", "/out", 4, 0x11));
    TConvSettings s;
    ASSERT_EQ(LoadConfig(path, s), errOk);
    ASSERT_EQ(SaveConfig(path, s), errOk);
    const std::string saved = test::readWholeFile(path);
    ASSERT_EQ(saved.size(), 2054u);
    const std::vector<uint8_t> bytes(saved.begin(), saved.end());
    // The saved file is the version 201 layout with index 2 and the original tail bytes.
    EXPECT_EQ(bytes, handMadeConfig(201, "/in", "/out", 2, 0x11));
}

TEST(ConvSettings, FileFailures)
{
    test::TempFolder dir;
    TConvSettings s;
    // A file that is not there gives errFileMissing, not errFileRead.
    EXPECT_EQ(LoadConfig((dir / "none.cfg").string(), s), errFileMissing);
    // The parent folder does not exist, so the save cannot create the file.
    EXPECT_EQ(SaveConfig(dir.path() / "no_folder" / "x.cfg", s), errFileWrite);
}

} // namespace
