/*
 * Tests the configuration record and its 4004-byte file image: a 4-byte version, the 3998-byte
 * record, then a little-endian CRC-16/XMODEM over bytes 0..4001. Expected images and CRCs are
 * built with the test's own helpers and an independent CRC oracle, so a wrong library CRC or
 * offset cannot also make the expectation wrong. Record data flows through encodeConfigData and
 * decodeConfigData, is wrapped by configFileImage, and is checked by readConfigFile. The
 * file-level tests use TempFolderTest's path, store and load. The form tests always call
 * FormCreate before FormDestroy, and FormDestroy saves only a record marked Modified.
 */
#include "Crc16Oracle.h"
#include "TempFolder.h"

#include "support/ErrorCode.h"
#include "tddata/ConfigData.h"
#include "tddata/MainServices.h"
#include "tddata/TdIniFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>

namespace {

using kel::TConfigData;
using kel::TConfigForm;

// Little-endian helpers of the test's own, to build expected images from the
// layout table without the library's field writers.
void le(std::vector<uint8_t>& b, std::size_t at, uint64_t v, int size)
{
    // Writes the low size bytes of v, least significant first: v = 0x0102 with size 2 puts 0x02 at
    // at and 0x01 at at+1. A negative value cast to unsigned, such as -2 giving 0xFFFFFFFE, lands
    // as its two's-complement bytes.
    for (int i = 0; i < size; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A file image built by hand: version, record bytes, CRC by the oracle.
std::vector<uint8_t> fileOf(int32_t version, const std::vector<uint8_t>& record)
{
    std::vector<uint8_t> file(4004, 0);
    le(file, 0, static_cast<uint32_t>(version), 4);
    // The record must be at most 3998 bytes, or the copy runs past the CRC field.
    std::copy(record.begin(), record.end(), file.begin() + 4);
    // The CRC covers the version and the record, bytes 0..4001, and is stored little-endian in the
    // last two bytes.
    le(file, 4002, crc_oracle::xmodem(std::span(file.data(), 4002)), 2);
    return file;
}

std::vector<uint8_t> randomRecord(unsigned seed)
{
    // A fixed seed makes the random record the same on every run, so a failing seed can be
    // reproduced.
    std::mt19937 gen(seed);
    std::vector<uint8_t> record(TConfigData::Size);
    for (auto& b : record)
        b = static_cast<uint8_t>(gen());
    return record;
}

TEST(ConfigOracle, CheckValue)
{
    const std::string check = "123456789";
    // "123456789" is the standard check string; XMODEM's published check value 0x31C3 ties the
    // oracle to the standard before other tests trust it.
    EXPECT_EQ(crc_oracle::xmodem(std::span(reinterpret_cast<const uint8_t*>(check.data()), check.size())), 0x31C3);
}

// The defaults of a run without any configuration file: six visible channels
// in red, blue, green, fuchsia, maroon, olive, each in its own pane, solid,
// width 1; every Y family automatic and linear.
TEST(ConfigDefaults, SixColouredChannelsEachInItsOwnPane)
{
    const TConfigData cfg = kel::defaultConfigData();
    const uint32_t colours[6] = {0x0000FF, 0xFF0000, 0x008000, 0xFF00FF, 0x000080, 0x008080};
    // The record has 15 channels; only the first six are set up, and the rest stay all zero.
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        const auto& c = cfg.Channel[static_cast<std::size_t>(i)];
        EXPECT_EQ(c.Visible, i < 6 ? 1 : 0);
        EXPECT_EQ(c.Color, i < 6 ? colours[i] : 0u);
        EXPECT_EQ(c.PenStyle, 0);
        EXPECT_EQ(c.Width, i < 6 ? 1 : 0);
        EXPECT_EQ(c.Pane, i < 6 ? i : 0);
    }
    for (const auto& y : cfg.YMode) {
        EXPECT_EQ(y.Auto, 1);
        EXPECT_EQ(y.Max, 1.0);
        EXPECT_EQ(y.Min, 0.0);
        EXPECT_EQ(y.Mode, kel::ymLinear);
    }
    EXPECT_EQ(cfg.SameOrient, 0);
    EXPECT_EQ(cfg.TimeMode, 0);
    EXPECT_EQ(cfg.ShowHeadLine, 0);
    EXPECT_EQ(cfg.ShowPath, 0);
    EXPECT_EQ(cfg.Modified, 0);
}

// Every field lands at the offset of the layout table; the image starts
// with version 110 and ends with the CRC of bytes 0..4001.
TEST(ConfigFile, ImageLayoutAndGoldenCrc)
{
    TConfigData cfg = kel::defaultConfigData();
    cfg.SameOrient = 1;
    // The initialiser order is Visible, Color, PenStyle, Width, Pane, Reserved, matching the
    // offsets 0, 1, 5, 6 and 10 checked below.
    cfg.Channel[6] = {1, 0x00ABCDEF, 3, -2, 7, {}};
    // Reserved[49] is the last byte of channel 14, at record offset 1 + 64*14 + 63 = 960, just
    // before the Y modes at 961.
    cfg.Channel[14].Reserved[49] = 0x5A;
    // The fields are Auto, Max, Min, Mode and Reserved; Auto 0 leaves the Y3 Auto byte zero in the
    // expected image.
    cfg.YMode[3] = {0, 250.5, -1.0, kel::ymKeq, {}};
    cfg.YMode[3].Reserved[19] = 0xA5;
    cfg.Reserved1113[0] = 0x11;
    cfg.WeightConfID = {27127990995939328, -1, 0x0102030405060708};
    cfg.Reserved1849[99] = 0x22;
    cfg.TimeMode = 1;
    cfg.ShowHeadLine = 1;
    cfg.ShowPath = 1;
    cfg.Reserved1952[2043] = 0x33;
    cfg.Reserved3996 = 0x44;
    cfg.Modified = 1;

    const std::vector<uint8_t> image = kel::configFileImage(cfg);
    ASSERT_EQ(image.size(), 4004u);

    std::vector<uint8_t> expected(4004, 0);
    le(expected, 0, 110, 4);
    // Record offsets below are relative to r: channels at 1 + 64*i, Y modes at 961 + 38*i, then
    // the fixed fields up to Modified at 3997.
    const std::size_t r = 4; // record start in the file
    expected[r + 0] = 1;
    const uint32_t colours[6] = {0x0000FF, 0xFF0000, 0x008000, 0xFF00FF, 0x000080, 0x008080};
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t at = r + 1 + 64 * i;
        expected[at] = 1;
        le(expected, at + 1, colours[i], 4);
        // Width sits at +6, after the 4-byte colour at +1 and the 1-byte PenStyle at +5.
        le(expected, at + 6, 1, 4);
        le(expected, at + 10, i, 4);
    }
    expected[r + 1 + 64 * 6] = 1;
    le(expected, r + 1 + 64 * 6 + 1, 0x00ABCDEF, 4);
    expected[r + 1 + 64 * 6 + 5] = 3;
    le(expected, r + 1 + 64 * 6 + 6, static_cast<uint32_t>(-2), 4);
    le(expected, r + 1 + 64 * 6 + 10, 7, 4);
    expected[r + 1 + 64 * 14 + 63] = 0x5A;
    // Only families 0..2 keep the default Auto 1 and Max 1.0; Min 0.0 and the linear mode write no
    // nonzero bytes.
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t at = r + 961 + 38 * i;
        expected[at] = 1;
        le(expected, at + 1, std::bit_cast<uint64_t>(1.0), 8);
    }
    // The four Y families occupy 961..1112, so the one after the last starts at 1113, which is
    // where Reserved1113 begins.
    const std::size_t y3 = r + 961 + 38 * 3;
    le(expected, y3 + 1, std::bit_cast<uint64_t>(250.5), 8);
    le(expected, y3 + 9, std::bit_cast<uint64_t>(-1.0), 8);
    // ymKeq is expected to be stored as the byte 3.
    expected[y3 + 17] = 3;
    expected[y3 + 37] = 0xA5;
    expected[r + 1113] = 0x11;
    le(expected, r + 1625, 27127990995939328u, 8);
    le(expected, r + 1733, static_cast<uint64_t>(-1), 8);
    le(expected, r + 1841, 0x0102030405060708u, 8);
    expected[r + 1948] = 0x22;
    expected[r + 1949] = 1;
    expected[r + 1950] = 1;
    expected[r + 1951] = 1;
    expected[r + 3995] = 0x33;
    // Reserved3996 and Modified are the last two record bytes, at file offsets 4000 and 4001.
    expected[4000] = 0x44;
    expected[4001] = 1;
    // The expectation's CRC comes from the oracle over its own bytes, so any layout difference
    // changes both the data and the CRC.
    le(expected, 4002, crc_oracle::xmodem(std::span(expected.data(), 4002)), 2);

    EXPECT_EQ(image, expected);
}

// Gives each test its own temporary folder, through path, store and load.
class ConfigFileIo : public TempFolderTest {};

// Any record image survives decode and encode byte for byte, and a file
// written and read again gives back every byte except Modified, cleared.
TEST_F(ConfigFileIo, ConfigRoundTripKeepsEveryByte)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const std::vector<uint8_t> record = randomRecord(seed);
        // The span's static extent is TConfigData::Size, so 3998 must equal it. Every byte,
        // including arbitrary double bit patterns and reserved bytes, has to survive decoding.
        const TConfigData cfg = kel::decodeConfigData(std::span<const uint8_t, TConfigData::Size>(record.data(), 3998));
        std::vector<uint8_t> again(TConfigData::Size);
        kel::encodeConfigData(cfg, std::span<uint8_t, TConfigData::Size>(again.data(), 3998));
        EXPECT_EQ(again, record);

        TConfigData saved = cfg;
        saved.Modified = 1;
        const std::string file = path("round.cfd");
        ASSERT_EQ(TConfigForm::SaveConfigFile(file, saved), kel::errOk);
        // A successful save clears Modified in the caller's record, yet the file keeps the 1 it
        // was saved with.
        EXPECT_EQ(saved.Modified, 0);
        const std::vector<uint8_t> onDisk = load(file);
        ASSERT_EQ(onDisk.size(), 4004u);
        EXPECT_EQ(onDisk[4001], 1) << "the flag is stored as it was when saved";

        TConfigData loaded = kel::defaultConfigData();
        ASSERT_EQ(TConfigForm::LoadConfigFile(file, loaded), kel::errOk);
        TConfigData expected = cfg;
        expected.Modified = 0;
        // Loading always clears Modified, so the expected record differs from the saved one only
        // there.
        EXPECT_TRUE(loaded == expected);
    }
}

// A file is read as its image: whatever follows the CRC is ignored and not
// read, however long it is (a sparse file stands for one of gigabytes).
TEST_F(ConfigFileIo, BytesAfterTheImageAreIgnoredWhateverTheirLength)
{
    TConfigData stored = kel::defaultConfigData();
    stored.Channel[2].Color = 0x654321;
    const std::vector<uint8_t> image = kel::configFileImage(stored);
    // The first length pads with 70000 bytes of 0x5A. The second, 3 GiB, only extends the file
    // with resize_file, so the load passes only if it does not read the whole file.
    const std::uintmax_t lengths[] = {image.size() + 70000, 3ull << 30};
    for (const std::uintmax_t length : lengths) {
        SCOPED_TRACE(length);
        const std::string file = path("tail.cfd");
        std::vector<uint8_t> bytes = image;
        if (length == image.size() + 70000)
            bytes.resize(length, 0x5A);
        store(file, bytes);
        // For the padded case the file already has this length, so the resize changes nothing.
        std::filesystem::resize_file(file, length);
        ASSERT_EQ(std::filesystem::file_size(file), length);
        TConfigData loaded = kel::defaultConfigData();
        ASSERT_EQ(TConfigForm::LoadConfigFile(file, loaded), kel::errOk);
        EXPECT_EQ(loaded.Channel[2].Color, 0x654321u);
    }
}

// Versions, lengths and CRC damage: result code and what the record keeps.
TEST(ConfigFile, ReadCases)
{
    TConfigData stored = kel::defaultConfigData();
    stored.TimeMode = 1;
    // These three switches are set opposite to what a version-100 read forces, so the rows can
    // tell the two apart.
    stored.ShowHeadLine = 0;
    stored.ShowPath = 0;
    stored.Channel[0].Color = 0x123456;
    // Stored as 1 to show that a successful read clears it anyway.
    stored.Modified = 1;
    std::vector<uint8_t> record(TConfigData::Size);
    kel::encodeConfigData(stored, std::span<uint8_t, TConfigData::Size>(record.data(), 3998));

    auto withFlip = [&](std::size_t at) {
        auto f = fileOf(110, record);
        // Flipping one bit anywhere in bytes 0..4003 must break the CRC check.
        f[at] ^= 0x01;
        return f;
    };
    auto withTail = [&] {
        auto f = fileOf(110, record);
        // Three extra bytes after the CRC; the read must still succeed.
        f.insert(f.end(), {1, 2, 3});
        return f;
    };
    auto cut = [&](std::size_t n) {
        auto f = fileOf(110, record);
        f.resize(n);
        return f;
    };
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
        uint8_t timeMode, headLine, path;
    };
    // Tested behaviour: version 110 is read as stored, version 100 forces TimeMode 0 with
    // ShowHeadLine and ShowPath 1, and any other version fails. A version error comes before a
    // length error, shown by the 10-byte version-99 file. Files shorter than 4004 bytes give
    // errFileRead, and a CRC mismatch gives errFileDamaged.
    const Row rows[] = {
        {"version 110", fileOf(110, record), kel::errOk, 1, 0, 0},
        {"version 100 forces the three switches", fileOf(100, record), kel::errOk, 0, 1, 1},
        {"bytes after the CRC are ignored", withTail(), kel::errOk, 1, 0, 0},
        {"version 120", fileOf(120, record), kel::errFileVersion, 0, 0, 0},
        {"version 101", fileOf(101, record), kel::errFileVersion, 0, 0, 0},
        {"version checked before the length", [&] { auto f = fileOf(99, record); f.resize(10); return f; }(),
         kel::errFileVersion, 0, 0, 0},
        {"empty file", {}, kel::errFileRead, 0, 0, 0},
        {"three bytes", cut(3), kel::errFileRead, 0, 0, 0},
        {"one byte short", cut(4003), kel::errFileRead, 0, 0, 0},
        {"damaged reserved byte", withFlip(4 + 2500), kel::errFileDamaged, 0, 0, 0},
        {"damaged Modified byte", withFlip(4001), kel::errFileDamaged, 0, 0, 0},
        {"damaged CRC", withFlip(4003), kel::errFileDamaged, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TConfigData cfg = kel::defaultConfigData();
        // Modified is set so that a failed read can be seen to leave even this flag untouched.
        cfg.Modified = 1;
        const TConfigData before = cfg;
        ASSERT_EQ(kel::readConfigFile(row.bytes, cfg), row.result);
        if (row.result != kel::errOk) {
            EXPECT_TRUE(cfg == before) << "a failed read leaves the record alone";
            continue;
        }
        EXPECT_EQ(cfg.TimeMode, row.timeMode);
        EXPECT_EQ(cfg.ShowHeadLine, row.headLine);
        EXPECT_EQ(cfg.ShowPath, row.path);
        EXPECT_EQ(cfg.Channel[0].Color, 0x123456u);
        EXPECT_EQ(cfg.Modified, 0);
    }
}

TEST_F(ConfigFileIo, ConfigLoadAndSaveFailures)
{
    TConfigData cfg = kel::defaultConfigData();
    // A missing file and a folder give different codes.
    EXPECT_EQ(TConfigForm::LoadConfigFile(path("none.cfd"), cfg), kel::errFileMissing);
    EXPECT_EQ(TConfigForm::LoadConfigFile(folder_, cfg), kel::errFileRead) << "a folder is no file";

    cfg.Modified = 1;
    EXPECT_EQ(TConfigForm::SaveConfigFile(path("missing/folder.cfd"), cfg), kel::errFileWrite);
    // A failed save must keep Modified set, so that the changes stay marked as unsaved.
    EXPECT_EQ(cfg.Modified, 1);
    // Injects a failure into the atomic write; the test then expects no file at the target name.
    kel::setAtomicWriteFailurePoint(100);
    EXPECT_EQ(TConfigForm::SaveConfigFile(path("x.cfd"), cfg), kel::errFileWrite);
    EXPECT_EQ(cfg.Modified, 1);
    EXPECT_FALSE(std::filesystem::exists(path("x.cfd")));
}

TEST(ConfigAutoScale, OutOfRangeSwitches)
{
    TConfigForm form;
    // AutoScale is 3 roles by 12 kinds, all cleared here so any write shows up.
    form.AutoScale[0].fill(false);
    form.AutoScale[1].fill(false);
    form.AutoScale[2].fill(false);
    // Out-of-range lookups, role 3 or kind 12, return true; the last valid pair, (2, 11), reads
    // the stored false.
    EXPECT_TRUE(form.GetAutoScale(3, 0));
    EXPECT_TRUE(form.GetAutoScale(0, 12));
    EXPECT_FALSE(form.GetAutoScale(2, 11));
    form.SetAutoScale(5, 1, true);
    form.SetAutoScale(0, 12, true);
    // The two out-of-range sets above must not have changed any entry.
    for (const auto& kinds : form.AutoScale)
        for (bool v : kinds)
            EXPECT_FALSE(v);
    form.SetAutoScale(2, 11, true);
    EXPECT_TRUE(form.GetAutoScale(2, 11));
}

// Which kinds follow which Y family: one row per family switched off.
TEST(ConfigAutoScale, DerivedFromTheYModes)
{
    struct Row {
        int family;
        std::vector<int> kindsOff;
    };
    // Families 0, 2 and 3 each control the kind of the same number; family 1 controls kinds 1, 7,
    // 9 and 10. Every role follows the same mapping.
    const Row rows[] = {{0, {0}}, {1, {1, 7, 9, 10}}, {2, {2}}, {3, {3}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.family);
        TConfigForm form;
        form.ConfigData.YMode[static_cast<std::size_t>(row.family)].Auto = 0;
        // A fresh form has every family automatic, so only the family switched off here clears any
        // kinds.
        form.DeriveAutoScale();
        for (uint8_t role = 0; role < 3; ++role)
            for (uint8_t kind = 0; kind < 12; ++kind) {
                const bool off = std::find(row.kindsOff.begin(), row.kindsOff.end(), kind) != row.kindsOff.end();
                EXPECT_EQ(form.GetAutoScale(role, kind), !off) << "role " << int(role) << " kind " << int(kind);
            }
    }
}

class ConfigFormTest : public TempFolderTest {
protected:
    // Every call builds a new ini object on the same KelTremoda.ini in the temporary folder, so
    // values written by one call are read by the next.
    kel::TTdIniFile ini() const { return kel::TTdIniFile(dir_ / "KelTremoda.ini", folder_); }
    std::vector<uint8_t> goodFile(uint8_t timeMode) const
    {
        TConfigData cfg = kel::defaultConfigData();
        cfg.TimeMode = timeMode;
        // These differ from the values the tests put in the ini file, which shows whether the file
        // or the settings won.
        cfg.WeightConfID = {11, 22, 33};
        cfg.YMode[1].Auto = 0;
        return kel::configFileImage(cfg);
    }
    kel::TFakeMainServices services_;
};

TEST_F(ConfigFormTest, NoFileGivesDefaultsAndWritesNothing)
{
    ini().SetWeightConfID(1, 101);
    ini().SetWeightConfID(0, 100);
    ini().SetWeightConfID(5, 105);
    TConfigForm form(&services_);
    form.FormCreate(ini(), folder_);
    TConfigData expected = kel::defaultConfigData();
    // With no configuration file, WeightConfID comes from the ini settings.
    expected.WeightConfID = {101, 100, 105};
    EXPECT_TRUE(form.ConfigData == expected);
    EXPECT_EQ(form.ConfigFileName, path("default.cfd"));
    // Nothing is modified yet, so FormDestroy must write no file.
    EXPECT_EQ(form.FormDestroy(), kel::errOk);
    EXPECT_FALSE(std::filesystem::exists(path("default.cfd")));

    form.ConfigData.Modified = 1;
    EXPECT_EQ(form.FormDestroy(), kel::errOk);
    // Once Modified is set, FormDestroy saves to the default file, and no message is shown because
    // no damaged file is involved.
    EXPECT_TRUE(std::filesystem::exists(path("default.cfd")));
    EXPECT_TRUE(services_.messages.empty());
}

TEST_F(ConfigFormTest, ConfiguredFileWinsOverTheSettings)
{
    store(path("mine.cfd"), goodFile(1));
    ini().WriteString("Enviroment", "ConfDataFile", path("mine.cfd"));
    ini().SetWeightConfID(1, 101);
    TConfigForm form;
    form.FormCreate(ini(), folder_);
    EXPECT_EQ(form.ConfigFileName, path("mine.cfd"));
    EXPECT_EQ(form.ConfigData.TimeMode, 1);
    // The file's 11, not the ini's 101, shows the configured file overrides the settings.
    EXPECT_EQ(form.ConfigData.WeightConfID[0], 11);
    // The file has family 1 not automatic, which turns kind 9 off while kind 0, of family 0, stays
    // automatic.
    EXPECT_FALSE(form.GetAutoScale(1, 9)) << "Rms family not automatic in the file";
    EXPECT_TRUE(form.GetAutoScale(1, 0));

    form.ConfigData.ShowPath = 1;
    form.ConfigData.Modified = 1;
    // The save goes back to the configured file it was loaded from.
    EXPECT_EQ(form.FormDestroy(), kel::errOk);
    TConfigData back;
    ASSERT_EQ(TConfigForm::LoadConfigFile(path("mine.cfd"), back), kel::errOk);
    EXPECT_EQ(back.ShowPath, 1);
}

// A configured file with a wrong CRC or version stays as it is: the defaults
// apply and the save goes to "default.cfd" of the program folder.
TEST_F(ConfigFormTest, DamagedConfiguredFileSavesToTheDefaultFile)
{
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged = {
        {"crc", [&] { auto f = goodFile(1); f[100] ^= 0xFF; return f; }()},
        {"version 120", [&] { auto f = goodFile(1); f[0] = 120; return f; }()},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        // Removed first so that the existence check below proves this iteration's save.
        std::filesystem::remove(path("default.cfd"));
        store(path("mine.cfd"), bytes);
        ini().WriteString("Enviroment", "ConfDataFile", path("mine.cfd"));
        TConfigForm form(&services_);
        form.FormCreate(ini(), folder_);
        EXPECT_EQ(form.ConfigData.TimeMode, 0);
        EXPECT_EQ(form.ConfigFileName, path("default.cfd"));
        form.ConfigData.Modified = 1;
        EXPECT_EQ(form.FormDestroy(), kel::errOk);
        // The damaged configured file must be left byte for byte as it was.
        EXPECT_EQ(load(path("mine.cfd")), bytes);
        EXPECT_TRUE(std::filesystem::exists(path("default.cfd")));
        // No confirmation is asked, because the save does not overwrite the damaged file.
        EXPECT_TRUE(services_.messages.empty());
    }
}

// When the damaged file is the default file itself, the save would replace
// it: only a "yes" of the user lets it.
TEST_F(ConfigFormTest, DamagedDefaultFileIsReplacedOnlyWhenConfirmed)
{
    std::vector<uint8_t> damaged = goodFile(1);
    // Corrupts one bit inside the record, so the CRC check fails.
    damaged[2000] ^= 0x10;
    struct Row {
        const char* name;
        bool withServices;
        int answer;
        int result;
        bool replaced;
    };
    // Without services no question can be asked, so the save is refused; a "no" refuses it too,
    // and only a "yes" replaces the file.
    const Row rows[] = {
        {"no services", false, 0, kel::errGeneral, false},
        {"declined", true, kel::mrNo, kel::errGeneral, false},
        {"confirmed", true, kel::mrYes, kel::errOk, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store(path("default.cfd"), damaged);
        kel::TFakeMainServices services;
        // The fake services return this queued answer to the confirmation; in the row without
        // services it is never used.
        services.answers.push_back(row.answer);
        TConfigForm form(row.withServices ? &services : nullptr);
        form.FormCreate(ini(), folder_);
        EXPECT_EQ(form.DamagedFileName(), path("default.cfd"));
        form.ConfigData.Modified = 1;
        EXPECT_EQ(form.FormDestroy(), row.result);
        EXPECT_EQ(load(path("default.cfd")) != damaged, row.replaced);
        if (row.withServices) {
            ASSERT_EQ(services.messages.size(), 1u);
            EXPECT_EQ(services.messages[0].kind, kel::mkConfirmation);
            EXPECT_EQ(services.messages[0].buttons, kel::mbYes | kel::mbNo);
            // The question has to name the file that would be replaced.
            EXPECT_NE(services.messages[0].text.find(path("default.cfd")), std::string::npos);
        }
    }
}

} // namespace
