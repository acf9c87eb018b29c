/*
 * Checks the mask file that belongs to a measurement file: its name derived from the measurement
 * path, the bit mask of a file's channel axes, the 382-byte little-endian encoding, and saving and
 * loading through SaveMaskFile and LoadMaskFile. Encoded bytes are read back with leField and the
 * reference CRC rather than through the codec, so the encoder is not checked only against its own
 * decoder. The fixture writes into a temporary folder, collects shown messages in fake main
 * services, and clears any injected atomic-write failure after each test. Loading matches a file
 * to its recording by HeaderCrc, so every load presets that field to the value that was saved.
 */
#include "tddata/MaskFile.h"

#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "tddata/MainServices.h"
#include "tddata/TimeBook.h"

#include "BlockFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kel::TMeasFileInfo;

// Only the last dot of the final path component starts the extension, which moves behind an
// underscore before ".msk"; "dir.x/noext" keeps its dotted folder and gets a bare underscore.
TEST(GetMaskFileName, FolderNameUnderscoreExtension)
{
    struct Case {
        const char* meas;
        const char* mask;
    };
    const Case cases[] = {
        {"/data/job/m0001.vmd", "/data/job/m0001_vmd.msk"},
        {"/data/job/m0001", "/data/job/m0001_.msk"},
        // Without a folder the name stays relative, never at the root.
        {"m0001.vmd", "m0001_vmd.msk"},
        {"m0001", "m0001_.msk"},
        {"dir.x/a.b.VLT", "dir.x/a.b_VLT.msk"},
        {"dir.x/noext", "dir.x/noext_.msk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meas);
        EXPECT_EQ(kel::GetMaskFileName(c.meas), c.mask);
    }
}

// Direction d sets bit 1 << d, and only for the first ChannelCount channels. Worked: directions 2,
// 5, 6 give 4 + 32 = 36, so direction 6 and 255 add no bit; {3, 4, 5} with one channel counted
// gives 8.
TEST(ChannelAxisMask, OneBitPerAxisDirection)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> directions;
        int32_t channelCount;
        uint8_t mask;
    };
    const Case cases[] = {
        {"Z2, Z1 and noise", {2, 5, 6}, 3, 36},
        {"all six axes", {3, 4, 5, 0, 1, 2}, 6, 63},
        {"unassigned adds nothing", {255, 0}, 2, 1},
        {"only counted channels", {3, 4, 5}, 1, 8},
        {"no channels", {3}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMeasFileInfo info;
        for (std::size_t i = 0; i < c.directions.size(); ++i)
            info.ChanInfo[i].Direction = c.directions[i];
        info.ChannelCount = c.channelCount;
        EXPECT_EQ(kel::ChannelAxisMask(info), c.mask);
    }
}

// The count is 3 but every slot is filled, slot i with 1.5 i .. 1.5 i + 0.25, so a test can tell
// whether slots beyond the count are stored and read back.
TMeasFileInfo maskedFile(uint16_t headerCrc)
{
    TMeasFileInfo info;
    info.HeaderCrc = headerCrc;
    info.MaskOn = true;
    info.MaskCount = 3;
    for (std::size_t i = 0; i < info.MaskIntervals.size(); ++i)
        info.MaskIntervals[i] = {1.5 * static_cast<double>(i), 1.5 * static_cast<double>(i) + 0.25};
    return info;
}

// Field values read back independently of the codec, at the offsets of the
// documented layout.
uint64_t leField(const std::array<uint8_t, kel::MaskFileSize>& b, std::size_t at, std::size_t size)
{
    // Byte i of the field lands in bits 8 i .. 8 i + 7, so the lowest offset is the least
    // significant byte.
    uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i)
        v |= static_cast<uint64_t>(b[at + i]) << (8 * i);
    return v;
}

// Version 100 sits in bytes 0..3, the CRC-16 of bytes 56 to the end in 4..5, reserved zeros in
// 6..55, the recording's header CRC in 56..57 and the count in 58..61. Twenty slots of two doubles
// follow from 62, 16 bytes each, ending at 62 + 20 * 16 = 382.
TEST(MaskFileBytes, LayoutAtTheDocumentedOffsets)
{
    const TMeasFileInfo info = maskedFile(0xBEEF);
    const auto bytes = kel::EncodeMaskFile(info);
    EXPECT_EQ(leField(bytes, 0, 4), 100u);
    EXPECT_EQ(leField(bytes, 4, 2),
              kel::test::referenceCrc16(std::span<const uint8_t>(bytes).subspan(56)));
    for (std::size_t i = 6; i < 56; ++i)
        EXPECT_EQ(bytes[i], 0) << "reserved byte " << i;
    EXPECT_EQ(leField(bytes, 56, 2), 0xBEEFu);
    EXPECT_EQ(leField(bytes, 58, 4), 3u);
    // All 20 slots are written, not only the three counted ones.
    for (std::size_t i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::bit_cast<double>(leField(bytes, 62 + 16 * i, 8)), info.MaskIntervals[i].t0);
        EXPECT_EQ(std::bit_cast<double>(leField(bytes, 70 + 16 * i, 8)), info.MaskIntervals[i].t1);
    }
}

class MaskFileTest : public testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // The injected write failure is global state; resetting it here keeps a failed test from
    // breaking the saves of later tests.
    void TearDown() override { kel::setAtomicWriteFailurePoint(std::nullopt); }

    kel::test::TempFolder dir_;
    kel::TFakeMainServices services_;
    // Initialised from path(), which reads dir_; this works only because dir_ is declared, and so
    // constructed, before name_.
    std::string name_ = path("m0001_vmd.msk");
};

TEST_F(MaskFileTest, RoundTripKeepsCountAndAllSlots)
{
    const TMeasFileInfo saved = maskedFile(0x1234);
    ASSERT_EQ(kel::SaveMaskFile(name_, saved, kel::langTable(), &services_), kel::errOk);
    EXPECT_EQ(fs::file_size(name_), 382u);

    TMeasFileInfo loaded;
    loaded.HeaderCrc = 0x1234;
    ASSERT_EQ(kel::LoadMaskFile(name_, loaded, kel::langTable(), &services_), kel::errOk);
    EXPECT_TRUE(loaded.MaskOn);
    EXPECT_EQ(loaded.MaskCount, 3);
    for (std::size_t i = 0; i < saved.MaskIntervals.size(); ++i) {
        EXPECT_EQ(loaded.MaskIntervals[i].t0, saved.MaskIntervals[i].t0) << i;
        EXPECT_EQ(loaded.MaskIntervals[i].t1, saved.MaskIntervals[i].t1) << i;
    }
    // The ID is recomputed on load from the loaded intervals; with three masks switched on it is
    // nonzero.
    EXPECT_EQ(loaded.MaskID, kel::CalcMaskID(saved));
    EXPECT_NE(loaded.MaskID, 0);
    EXPECT_TRUE(services_.messages.empty());
}

// Saving ignores MaskOn: masks switched off are still stored.
TEST_F(MaskFileTest, SaveIgnoresMaskOn)
{
    TMeasFileInfo saved = maskedFile(7);
    saved.MaskOn = false;
    ASSERT_EQ(kel::SaveMaskFile(name_, saved), kel::errOk);
    TMeasFileInfo loaded;
    loaded.HeaderCrc = 7;
    ASSERT_EQ(kel::LoadMaskFile(name_, loaded), kel::errOk);
    // Loading switches masks on when it finds a stored count, whatever MaskOn was when saving.
    EXPECT_TRUE(loaded.MaskOn);
    EXPECT_EQ(loaded.MaskCount, 3);
}

// A missing file is no error: masks are cleared, MaskID drops from 99 to 0, and no message is
// shown.
TEST_F(MaskFileTest, MissingFileMeansNoMasks)
{
    TMeasFileInfo info = maskedFile(1);
    info.MaskID = 99;
    EXPECT_EQ(kel::LoadMaskFile(name_, info, kel::langTable(), &services_), kel::errOk);
    EXPECT_FALSE(info.MaskOn);
    EXPECT_EQ(info.MaskCount, 0);
    EXPECT_EQ(info.MaskID, 0);
    EXPECT_TRUE(services_.messages.empty());
}

// Damaged files built from a good one. Each failure leaves the masks empty
// and shows text 295 with the reason and the file's name; a file of another
// recording is no failure.
TEST_F(MaskFileTest, DamagedAndForeignFiles)
{
    using Bytes = std::vector<uint8_t>;
    auto setCount = [](Bytes& b, uint32_t n) {
        for (int i = 0; i < 4; ++i)
            b[static_cast<std::size_t>(58 + i)] = static_cast<uint8_t>(n >> (8 * i));
    };
    // Recomputes the stored CRC over bytes 56..381, so a changed count or header CRC passes the
    // damage check and the case tests the later check instead.
    auto fixCrc = [](Bytes& b) {
        const uint16_t crc = kel::test::referenceCrc16(std::span<const uint8_t>(b).subspan(56, 326));
        b[4] = static_cast<uint8_t>(crc);
        b[5] = static_cast<uint8_t>(crc >> 8);
    };
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        bool maskOnBefore;
        int result;
        bool maskOnAfter;
        int32_t count;
    };
    // On failure MaskOn keeps its value from before and the count becomes 0. Byte 0 lies outside
    // the CRC range, so version 99 is a version error, while a changed slot byte or stored CRC
    // gives errFileDamaged. Twenty masks are accepted; 21 or 0xFFFFFFFF fail as structure errors.
    // Changing either byte of the header CRC loads no masks, returns errOk and leaves MaskOn as it
    // was.
    const Case cases[] = {
        {"good file", [](Bytes&) {}, false, kel::errOk, true, 3},
        {"longer file: the rest is ignored", [](Bytes& b) { b.push_back(1); }, false, kel::errOk, true, 3},
        {"reserved bytes are not checked", [](Bytes& b) { b[30] = 0x55; }, false, kel::errOk, true, 3},
        {"version 99", [](Bytes& b) { b[0] = 99; }, true, kel::errFileVersion, true, 0},
        {"interval byte changed", [](Bytes& b) { b[100] ^= 0x01; }, true, kel::errFileDamaged, true, 0},
        {"stored CRC changed", [](Bytes& b) { b[5] ^= 0x80; }, false, kel::errFileDamaged, false, 0},
        {"one byte short", [](Bytes& b) { b.pop_back(); }, true, kel::errFileRead, true, 0},
        {"empty file", [](Bytes& b) { b.clear(); }, true, kel::errFileRead, true, 0},
        {"20 masks", [&](Bytes& b) { setCount(b, 20); fixCrc(b); }, false, kel::errOk, true, 20},
        {"21 masks with a good CRC", [&](Bytes& b) { setCount(b, 21); fixCrc(b); }, true, kel::errFileStructure, true, 0},
        {"negative count with a good CRC", [&](Bytes& b) { setCount(b, 0xFFFFFFFFu); fixCrc(b); }, true,
         kel::errFileStructure, true, 0},
        {"other recording, masks on", [&](Bytes& b) { b[56] ^= 0x01; fixCrc(b); }, true, kel::errOk, true, 0},
        {"other recording, masks off", [&](Bytes& b) { b[57] ^= 0x10; fixCrc(b); }, false, kel::errOk, false, 0},
    };
    const auto good = kel::EncodeMaskFile(maskedFile(0x4321));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes(good.begin(), good.end());
        c.damage(bytes);
        kel::test::writeWholeFile(name_, std::string(bytes.begin(), bytes.end()));
        services_.messages.clear();

        TMeasFileInfo info;
        info.HeaderCrc = 0x4321;
        info.MaskOn = c.maskOnBefore;
        // Preset, so the check below sees MaskID either recomputed or reset to 0.
        info.MaskID = 5;
        EXPECT_EQ(kel::LoadMaskFile(name_, info, kel::langTable(), &services_), c.result);
        EXPECT_EQ(info.MaskOn, c.maskOnAfter);
        EXPECT_EQ(info.MaskCount, c.count);
        EXPECT_EQ(info.MaskID, c.count > 0 ? kel::CalcMaskID(info) : 0);
        if (c.result == kel::errOk) {
            EXPECT_TRUE(services_.messages.empty());
        } else {
            ASSERT_EQ(services_.messages.size(), 1u);
            // The reason is the language text numbered 700 minus the error code, in parentheses
            // after a double space, followed by CRLF and the file name.
            EXPECT_EQ(services_.messages[0].text, "Fehler beim Laden der Maskierungsdatei:  (" +
                                                      kel::langTable().text(700 - c.result) + ")\r\n" + name_);
            EXPECT_EQ(services_.messages[0].kind, kel::mkError);
            EXPECT_EQ(services_.messages[0].buttons, kel::mbOK);
        }
    }
}

// A count of 0 deletes the file; a second save with no file left still returns errOk and shows no
// message.
TEST_F(MaskFileTest, SavingNoMasksRemovesTheFile)
{
    ASSERT_EQ(kel::SaveMaskFile(name_, maskedFile(1)), kel::errOk);
    ASSERT_TRUE(fs::exists(name_));
    TMeasFileInfo none = maskedFile(1);
    none.MaskCount = 0;
    EXPECT_EQ(kel::SaveMaskFile(name_, none, kel::langTable(), &services_), kel::errOk);
    EXPECT_FALSE(fs::exists(name_));
    EXPECT_EQ(kel::SaveMaskFile(name_, none, kel::langTable(), &services_), kel::errOk);
    EXPECT_TRUE(services_.messages.empty());
}

TEST_F(MaskFileTest, FailedWriteKeepsTheOldFileAndSaysSo)
{
    ASSERT_EQ(kel::SaveMaskFile(name_, maskedFile(1)), kel::errOk);
    const std::string before = kel::test::readWholeFile(name_);

    TMeasFileInfo changed = maskedFile(1);
    changed.MaskCount = 5;
    // Makes the atomic write fail; the old file must stay byte for byte, and one save message
    // names the file.
    kel::setAtomicWriteFailurePoint(100);
    EXPECT_EQ(kel::SaveMaskFile(name_, changed, kel::langTable(), &services_), kel::errFileWrite);
    EXPECT_EQ(kel::test::readWholeFile(name_), before);
    ASSERT_EQ(services_.messages.size(), 1u);
    EXPECT_EQ(services_.messages[0].text, "Fehler beim Speichern der Maskierungsdatei:\r\n" + name_);

    // Cleared first, so that in this second part only the missing folder can make the write fail.
    kel::setAtomicWriteFailurePoint(std::nullopt);
    services_.messages.clear();
    const std::string missingFolder = path("no/such/folder/m_vmd.msk");
    EXPECT_EQ(kel::SaveMaskFile(missingFolder, changed, kel::langTable(), &services_), kel::errFileWrite);
    EXPECT_EQ(services_.messages.size(), 1u);
}

} // namespace
