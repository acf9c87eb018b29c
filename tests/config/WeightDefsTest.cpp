/*
 * Tests weight definitions: the identifier packed from their fields, the built-in table, the
 * binary user file (record encoding, reading and writing), and TConfWeightForm, which loads that
 * file at start, picks defaults from the settings, matches a measurement block to a definition and
 * applies one to it. Expected identifiers and file images are rebuilt here from bit positions,
 * byte offsets and the oracle CRC, independent of the library's own encoders. Form tests run in a
 * TempFolderTest folder with a fake services object that collects the message boxes.
 */
#include "Crc16Oracle.h"
#include "TempFolder.h"

#include "support/ErrorCode.h"
#include "tddata/LanguModul.h"
#include "tddata/MainServices.h"
#include "tddata/TdIniFile.h"
#include "tdeval/WeightDefs.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>

namespace {

using kel::TBewertDataList;
using kel::TBewertDataStru;
using kel::TConfWeightForm;

// Writes the low size bytes of v little-endian from b[at]; b must already be long enough, e.g. v
// 0x1234 with size 2 gives b[at] 0x34 and b[at+1] 0x12.
void le(std::vector<uint8_t>& b, std::size_t at, uint64_t v, int size)
{
    for (int i = 0; i < size; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The identifier assembled from the documented bit positions, with the CRC
// of the five Doubles computed by the oracle.
int64_t expectedId(int user, int vibClass, int norm, int wx, int wy, int wz, int ti, double userTi, double kx,
                   double ky, double kz, int criterion)
{
    // Forty bytes hold five little-endian IEEE doubles in the order userTi, kx, ky, kz, criterion,
    // and the CRC is taken over exactly these.
    std::vector<uint8_t> doubles(40);
    const double values[5] = {userTi, kx, ky, kz, double(criterion)};
    for (std::size_t i = 0; i < 5; ++i)
        le(doubles, 8 * i, std::bit_cast<uint64_t>(values[i]), 8);
    const uint64_t crc = crc_oracle::xmodem(doubles);
    // Field widths follow from the shifts: user at bit 62, vibClass 3 bits at 59, norm and the
    // three weightings 7 bits each at 52, 45, 38 and 31, ti 3 bits at 28, the 16-bit CRC at 12 to
    // 27, and the low 12 bits zero. Values are OR-ed unmasked, so a value wider than its field
    // spills into the next one.
    return static_cast<int64_t>((uint64_t(user) << 62) | (uint64_t(vibClass) << 59) | (uint64_t(norm) << 52)
                                | (uint64_t(wx) << 45) | (uint64_t(wy) << 38) | (uint64_t(wz) << 31)
                                | (uint64_t(ti) << 28) | (crc << 12));
}

// The built-in definitions as listed in the program's documentation.
struct BuiltinRow {
    // Member order differs from the identifier's argument order: userTi and criterion come before
    // the k factors, and the initialisers below follow this member order.
    int vibClass, norm, wx, wy, wz, ti;
    double userTi;
    int criterion;
    double kx, ky, kz;
};
// One row per built-in, in the order the library returns them; rows 3 and 6 have identical
// parameters.
const BuiltinRow kBuiltins[22] = {
    {0, 0, 30, 30, 31, 0, 0.125, 0, 0, 0, 0},       {0, 2, 3, 3, 7, 0, 0.125, 0, 0, 0, 0},
    {0, 6, 3, 3, 7, 1, 1.0, 0, 1.4, 1.4, 1.0},      {0, 6, 3, 3, 7, 1, 1.0, 1, 1, 1, 1},
    {0, 6, 7, 7, 7, 1, 1.0, 1, 0.25, 0.25, 0.4},    {0, 6, 2, 2, 2, 1, 1.0, 1, 0.8, 0.8, 0.8},
    {0, 6, 3, 3, 7, 1, 1.0, 1, 1, 1, 1},            {0, 6, 7, 3, 3, 1, 1.0, 1, 1, 1, 1},
    {0, 6, 6, 6, 6, 1, 1.0, 1, 1, 1, 1},            {0, 6, 8, 8, 8, 1, 1.0, 1, 1, 1, 1},
    {0, 6, 1, 1, 1, 1, 1.0, 1, 1, 1, 1},            {0, 6, 5, 5, 5, 1, 1.0, 1, 1, 1, 1},
    {0, 5, 8, 8, 8, 1, 1.0, 1, 1, 1, 1},            {0, 7, 8, 8, 8, 1, 1.0, 1, 1, 1, 1},
    {0, 8, 3, 3, 1, 1, 1.0, 1, 1, 1, 1},            {0, 100, 100, 100, 100, 0, 0.125, 1, 1, 1, 1},
    {1, 51, 20, 20, 20, 1, 1.0, 0, 0, 0, 0},        {1, 52, 20, 20, 20, 1, 1.0, 0, 1, 1, 1},
    {2, 101, 101, 101, 101, 0, 0.125, 1, 1, 1, 1},  {2, 102, 101, 101, 101, 0, 0.125, 1, 1, 1, 1},
    {2, 103, 101, 101, 101, 0, 0.125, 1, 1, 1, 1},  {0, 9, 8, 8, 8, 1, 1.0, 1, 1, 1, 1},
};

TEST(WeightId, WorkedExampleOfBuiltinTwo)
{
    const TBewertDataList list = kel::builtinWeightDefinitions(kel::langTable());
    // Both literals are the same number. Tracing the fields: norm 6<<52, wx 3<<45, wy 3<<38, wz
    // 7<<31 and ti 1<<28 sum to 0x6060C390000000, and the remaining 0xAC87000 is the CRC 0xAC87
    // shifted left by 12.
    EXPECT_EQ(list[2].Id, 0x6060C39AC87000);
    EXPECT_EQ(list[2].Id, 27127990995939328);
}

TEST(WeightId, EveryBuiltinFromItsBitFields)
{
    const TBewertDataList list = kel::builtinWeightDefinitions(kel::langTable());
    // ASSERT rather than EXPECT, so a wrong length stops the test before the loop indexes past the
    // list.
    ASSERT_EQ(list.size(), 22u);
    for (std::size_t i = 0; i < 22; ++i) {
        SCOPED_TRACE(i);
        const BuiltinRow& r = kBuiltins[i];
        const TBewertDataStru& d = list[i];
        EXPECT_EQ(d.UserDefined, 0);
        EXPECT_EQ(d.HwFilter, 0);
        EXPECT_EQ(d.VibClass, r.vibClass);
        EXPECT_EQ(d.NormCode, r.norm);
        EXPECT_EQ(d.WeightingX, r.wx);
        EXPECT_EQ(d.WeightingY, r.wy);
        EXPECT_EQ(d.WeightingZ, r.wz);
        EXPECT_EQ(d.TiOption, r.ti);
        EXPECT_EQ(d.UserTi, r.userTi);
        EXPECT_EQ(d.Criterion, r.criterion);
        EXPECT_EQ(d.Kx, r.kx);
        EXPECT_EQ(d.Ky, r.ky);
        EXPECT_EQ(d.Kz, r.kz);
        // The user flag is 0 here because every built-in has UserDefined 0, as checked just above.
        EXPECT_EQ(d.Id, expectedId(0, r.vibClass, r.norm, r.wx, r.wy, r.wz, r.ti, r.userTi, r.kx, r.ky, r.kz,
                                   r.criterion));
        // MakeId must reproduce the stored identifier, so the list and the function cannot drift
        // apart.
        EXPECT_EQ(kel::MakeId(d), d.Id);
    }
}

// Name and comment do not count; the user flag does (bit 62); codes of 128
// and more are widened as signed bytes, as identifiers already stored were.
TEST(WeightId, WhatEntersTheIdentifier)
{
    const TBewertDataList list = kel::builtinWeightDefinitions(kel::langTable());
    // Definitions 3 and 6 differ only in name and comments, so their identifiers coincide.
    EXPECT_EQ(list[3].Id, list[6].Id);

    TBewertDataStru renamed = list[2];
    renamed.Name = "anders";
    renamed.Comment1 = "x";
    EXPECT_EQ(kel::MakeId(renamed), list[2].Id);
    renamed.UserDefined = 1;
    // Setting UserDefined changes only bit 62 of an otherwise equal identifier.
    EXPECT_EQ(kel::MakeId(renamed), list[2].Id | (int64_t(1) << 62));

    TBewertDataStru high = list[2];
    high.WeightingZ = 0x80; // widened to ...FF80: every bit above Z's place set
    const uint64_t id = static_cast<uint64_t>(kel::MakeId(high));
    // 0x80 is bit 7, so after the shift by 31 the lowest set bit of the widened value is bit 38
    // and all bits above are ones, overwriting the user flag, vibClass, norm, X and Y; shifting
    // right by 38 must therefore leave all ones.
    EXPECT_EQ(id >> 38, (~uint64_t(0)) >> 38);
}

TEST(WeightBuiltins, NamesAndCommentsFromTheTextTable)
{
    const TBewertDataList list = kel::builtinWeightDefinitions(kel::langTable());
    struct Row {
        std::size_t index;
        const char* name;
        const char* comment1;
        const char* comment2;
    };
    // Expected texts are compared exactly, trailing spaces and CR LF included, and only a sample
    // of the 22 entries is checked.
    const Row rows[] = {
        {0, "Ganzkörper    VDI 2057 ", "Bewertung Ganzkörper-Messung mit Qv9 nach VDI 2057", ""},
        {2, "Ganzkörper ISO 2631  Health   ", "Sitzen / auf dem Sitz\r\n", "Beanspruchungskriterium:  Gesundheit"},
        {9, "Ganzkörper ISO 2631  Comfort: in Gebäuden / auf dem Fußboden",
         "unbestimmt          in Gebäuden / auf dem Fußboden\r\n", "Beanspruchungskriterium:  Wohlbefinden"},
        {11, "Ganzkörper ISO 2631  Kinetose: Sitzen, Stehen", "Sitzen, Stehen\r\n",
         "Beanspruchungskriterium:  Kinetose"},
        {13, "Ganzkörper ISO 6954 (v) Comfort: Messung auf Schiffen",
         "Messung auf Schiffen (Geschwindigkeit)\r\n", "Beanspruchungskriterium:  Wohlbefinden"},
        {14, "Ganzkörper BS 6472-1", "British standard   BS 6472-1:2008\r\n", ""},
        {17, "Hand-Arm  ISO 5349  Health", "Hand-Arm\r\n", "Beanspruchungskriterium:  Gesundheit"},
        {18, "Gebäude  DIN 4150-3", "Gebäude\r\n", "Einwirkungen auf bauliche Anlagen"},
        {21, "Ganzkörper  ÖNORM S 9012", "ÖNORM  S 9012\r\n", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(list[row.index].Name, row.name);
        EXPECT_EQ(list[row.index].Comment1, row.comment1);
        EXPECT_EQ(list[row.index].Comment2, row.comment2);
    }
}

// Builds a user definition with fixed parameters (TiOption 3, UserTi 2.5, norm 6, weightings 3 3
// 7, HwFilter 1, criterion 1); only name, vibClass and Kx vary. The identifier is computed last so
// it covers every field set before.
TBewertDataStru userDefinition(const char* name, int vibClass, double kx)
{
    TBewertDataStru d;
    d.Name = name;
    d.UserDefined = 1;
    d.VibClass = static_cast<uint8_t>(vibClass);
    d.TiOption = 3;
    d.UserTi = 2.5;
    d.NormCode = 6;
    d.WeightingX = 3;
    d.WeightingY = 3;
    d.WeightingZ = 7;
    d.HwFilter = 1;
    d.Comment1 = "Kommentar";
    d.Comment2 = "zweiter Teil";
    d.Criterion = 1;
    d.Kx = kx;
    d.Ky = 1.2;
    d.Kz = 1.3;
    d.Id = kel::MakeId(d);
    return d;
}

// The 892-byte image of one definition, built from the layout table.
std::vector<uint8_t> expectedRecord(const TBewertDataStru& d, const std::string& rawName)
{
    // Record layout: Id at 0 to 7; name as a length byte at 8 with up to 255 characters at 9 to
    // 263; single bytes and unaligned doubles from 264; Comment1 at 280 (text 281 to 535),
    // Comment2 at 536 (text 537 to 791); criterion at 792; k factors at 793, 801 and 809. Bytes
    // 817 to 891 stay zero. rawName is passed separately because the disk bytes need not equal
    // Name.
    std::vector<uint8_t> r(892, 0);
    le(r, 0, static_cast<uint64_t>(d.Id), 8);
    r[8] = static_cast<uint8_t>(rawName.size());
    std::copy(rawName.begin(), rawName.end(), r.begin() + 9);
    r[264] = d.UserDefined;
    r[265] = d.VibClass;
    r[266] = d.TiOption;
    le(r, 267, std::bit_cast<uint64_t>(d.UserTi), 8);
    r[275] = d.NormCode;
    r[276] = d.WeightingX;
    r[277] = d.WeightingY;
    r[278] = d.WeightingZ;
    r[279] = d.HwFilter;
    r[280] = static_cast<uint8_t>(d.Comment1.size());
    std::copy(d.Comment1.begin(), d.Comment1.end(), r.begin() + 281);
    r[536] = static_cast<uint8_t>(d.Comment2.size());
    std::copy(d.Comment2.begin(), d.Comment2.end(), r.begin() + 537);
    r[792] = d.Criterion;
    le(r, 793, std::bit_cast<uint64_t>(d.Kx), 8);
    le(r, 801, std::bit_cast<uint64_t>(d.Ky), 8);
    le(r, 809, std::bit_cast<uint64_t>(d.Kz), 8);
    return r;
}

std::vector<uint8_t> expectedFile(int32_t version, int32_t count, const std::vector<uint8_t>& records)
{
    // Header of 62 bytes: version and count as little-endian int32 at 0 and 4, zeros from 8 to 57,
    // the CRC of bytes 0 to 57 at 58 and the CRC of all record bytes at 60. The header CRC is
    // taken before the records are appended.
    std::vector<uint8_t> f(62, 0);
    le(f, 0, static_cast<uint32_t>(version), 4);
    le(f, 4, static_cast<uint32_t>(count), 4);
    le(f, 58, crc_oracle::xmodem(std::span(f.data(), 58)), 2);
    le(f, 60, crc_oracle::xmodem(records), 2);
    f.insert(f.end(), records.begin(), records.end());
    return f;
}

// Only the user definitions are stored, as one run behind the built-ins;
// names are Windows-1252 on disk.
TEST(UserFile, ImageLayout)
{
    TBewertDataList list = kel::builtinWeightDefinitions(kel::langTable());
    // The third user entry sits beyond the count of 24 passed below, so it must not be written.
    list.push_back(userDefinition("Größe", 0, 1.1));
    list.push_back(userDefinition("Hand", 1, 0.9));
    list.push_back(userDefinition("beyond Count", 2, 0.5));

    // The string literal is split after \xDF so that 'e' is not read as another hex digit of that
    // escape.
    std::vector<uint8_t> records = expectedRecord(list[22], "Gr\xF6\xDF" "e");
    const std::vector<uint8_t> second = expectedRecord(list[23], "Hand");
    records.insert(records.end(), second.begin(), second.end());
    EXPECT_EQ(kel::userFileImage(list, 24), expectedFile(200, 2, records));

    // A count of 22 covers only built-ins: count 0, no records, and a records CRC of 0 because the
    // oracle returns its initial value for no bytes.
    const std::vector<uint8_t> none = kel::userFileImage(list, 22);
    EXPECT_EQ(none, expectedFile(200, 0, {}));
    EXPECT_EQ(none[60], 0);
    EXPECT_EQ(none[61], 0);
}

TEST(UserFile, ShortStringsKeepAtMost255Characters)
{
    TBewertDataStru d = userDefinition("", 0, 1.0);
    // 300 characters exceed the single length byte, so the encoder must cut to 255.
    d.Name = std::string(300, 'n');
    std::vector<uint8_t> image(892);
    kel::encodeBewertData(d, std::span<uint8_t, 892>(image.data(), 892));
    EXPECT_EQ(image[8], 255);
    // Offset 263 is 9 + 254, the last character slot of the name field.
    EXPECT_EQ(image[263], 'n');
    EXPECT_EQ(image[264], 1) << "the next field is untouched";
    const TBewertDataStru back = kel::decodeBewertData(std::span<const uint8_t, 892>(image.data(), 892));
    EXPECT_EQ(back.Name, std::string(255, 'n'));
}

// Reading: result, count, and that failures leave the list alone.
TEST(UserFile, ReadCases)
{
    TBewertDataList list = kel::builtinWeightDefinitions(kel::langTable());
    list.push_back(userDefinition("eins", 0, 1.1));
    list.push_back(userDefinition("zwei", 1, 0.9));
    const std::vector<uint8_t> good = kel::userFileImage(list, 24);

    // Changes one byte and optionally recomputes the header CRC, so the error raised comes from
    // the patched field rather than from the header CRC.
    auto patched = [&](std::size_t at, uint8_t value, bool fixHeaderCrc) {
        std::vector<uint8_t> f = good;
        f[at] = value;
        if (fixHeaderCrc)
            le(f, 58, crc_oracle::xmodem(std::span(f.data(), 58)), 2);
        return f;
    };
    // Rewrites the count and a matching header CRC, so only the count's consistency with the file
    // length is tested.
    auto withCount = [&](uint32_t count) {
        std::vector<uint8_t> f = good;
        le(f, 4, count, 4);
        le(f, 58, crc_oracle::xmodem(std::span(f.data(), 58)), 2);
        return f;
    };
    auto cut = [&](std::size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };

    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
        int n;
    };
    // The two version 150 rows show the header CRC is checked before the version. Short data, and
    // a count reaching beyond the bytes present (3, 0x7FFFFFFF, or 0xFFFFFFFF, which is -1 as
    // int32), give errGeneral. A count of 1 with two records present gives errFileDamaged.
    const Row rows[] = {
        {"version 200", good, kel::errOk, 2},
        {"trailing bytes ignored", [&] { auto f = good; f.push_back(7); return f; }(), kel::errOk, 2},
        {"header CRC", patched(58, good[58] ^ 1, false), kel::errFileDamaged, 0},
        {"reserved header byte", patched(30, 1, false), kel::errFileDamaged, 0},
        {"record byte", patched(62 + 892 + 500, 0x55, false), kel::errFileDamaged, 0},
        {"records CRC", patched(61, good[61] ^ 1, false), kel::errFileDamaged, 0},
        {"version 150", patched(0, 150, true), kel::errFileVersion, 0},
        {"version 150 with a bad CRC reports the CRC", patched(0, 150, false), kel::errFileDamaged, 0},
        {"header short", cut(61), kel::errGeneral, 0},
        {"empty", {}, kel::errGeneral, 0},
        {"record short", cut(62 + 892 + 891), kel::errGeneral, 0},
        {"count beyond the file", withCount(3), kel::errGeneral, 0},
        {"huge count", withCount(0x7FFFFFFF), kel::errGeneral, 0},
        {"negative count", withCount(0xFFFFFFFF), kel::errGeneral, 0},
        {"count 1 of 2 present", withCount(1), kel::errFileDamaged, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The list starts with one entry and n with -5, so a failed read can be seen to leave both
        // untouched.
        TBewertDataList read = {userDefinition("alt", 0, 1.0)};
        int n = -5;
        ASSERT_EQ(kel::readUserFile(row.bytes, read, n), row.result);
        if (row.result != kel::errOk) {
            EXPECT_EQ(read.size(), 1u);
            EXPECT_EQ(n, -5);
            continue;
        }
        ASSERT_EQ(n, row.n);
        // After a successful read the list holds only the file's records from index 0; the earlier
        // "alt" entry is gone.
        EXPECT_EQ(read[0], list[22]);
        EXPECT_EQ(read[1], list[23]);
    }
}

// Stored identifiers are not trusted; version 101 records get the criterion
// and k factors that files of that version lacked.
TEST(UserFile, OldVersionAndStoredIdentifiers)
{
    TBewertDataStru wholeBody = userDefinition("gk", 0, 3.0);
    TBewertDataStru handArm = userDefinition("ha", 1, 3.0);
    // A wrong stored identifier, which the read must replace with one computed from the fields.
    wholeBody.Id = 12345;
    handArm.Id = 12345;
    std::vector<uint8_t> records = expectedRecord(wholeBody, "gk");
    const std::vector<uint8_t> second = expectedRecord(handArm, "ha");
    records.insert(records.end(), second.begin(), second.end());

    for (int version : {101, 200}) {
        SCOPED_TRACE(version);
        TBewertDataList read;
        int n = 0;
        ASSERT_EQ(kel::readUserFile(expectedFile(version, 2, records), read, n), kel::errOk);
        ASSERT_EQ(n, 2);
        // Version 101 records get fixed values whatever their k bytes hold (3.0 here): criterion 0
        // and k 1.4 1.4 1.0 for VibClass 0, criterion 0 and k 1 1 1 for VibClass 1. Version 200
        // keeps the stored values.
        if (version == 101) {
            EXPECT_EQ(read[0].Criterion, 0);
            EXPECT_EQ(read[0].Kx, 1.4);
            EXPECT_EQ(read[0].Ky, 1.4);
            EXPECT_EQ(read[0].Kz, 1.0);
            EXPECT_EQ(read[1].Criterion, 0);
            EXPECT_EQ(read[1].Kx, 1.0);
            EXPECT_EQ(read[1].Ky, 1.0);
            EXPECT_EQ(read[1].Kz, 1.0);
        } else {
            EXPECT_EQ(read[0].Criterion, 1);
            EXPECT_EQ(read[0].Kx, 3.0);
        }
        for (const TBewertDataStru& d : read) {
            // The identifier is rebuilt from the fields after migration, with the user flag set.
            EXPECT_EQ(d.Id, expectedId(1, d.VibClass, 6, 3, 3, 7, 3, 2.5, d.Kx, d.Ky, d.Kz, d.Criterion));
            EXPECT_NE(d.Id, 12345);
        }
    }
}

class WeightFormTest : public TempFolderTest {
protected:
    // The settings file lives in the test folder, so every call to ini() reads and writes the same
    // file.
    kel::TTdIniFile ini() const { return kel::TTdIniFile(dir_ / "KelTremoda.ini", folder_); }
    kel::TFakeMainServices services_;
};

TEST_F(WeightFormTest, StartWithoutUserFile)
{
    TConfWeightForm form(kel::langTable(), &services_);
    form.FormCreate(folder_, ini());
    EXPECT_EQ(form.Count, 22);
    EXPECT_EQ(form.UserFileName, path("User.uwd"));
    EXPECT_EQ(form.DefaultWholeBody, 2);
    EXPECT_EQ(form.DefaultHandArm, 17);
    EXPECT_EQ(form.CurrentIndex, 0);
    EXPECT_EQ(form.CurrentDefinition, form.Definitions[0]);
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(path("User.uwd")));
    // The key name is spelt as the library stores it. The fallback 0 is not returned, so the key
    // holds -1 after FormCreate.
    EXPECT_EQ(ini().ReadInt64("Enviroment", "WeightConfID_GK", 0), -1);
}

// The defaults scan keeps the last equal index, IndexOfId the first.
TEST_F(WeightFormTest, DefaultsFromTheSettings)
{
    // A form built without FormCreate already holds the built-ins in Definitions, which is enough
    // to read their identifiers.
    TConfWeightForm probe;
    const int64_t comfortSeat = probe.Definitions[3].Id; // equal to definition 6
    const int64_t qv9HandArm = probe.Definitions[16].Id;
    // Slot 1 is read as the whole-body default and slot 0 as the hand-arm default, per the
    // expectations below.
    ini().SetWeightConfID(1, comfortSeat);
    ini().SetWeightConfID(0, qv9HandArm);

    TConfWeightForm form;
    form.FormCreate(folder_, ini());
    EXPECT_EQ(form.DefaultWholeBody, 6);
    EXPECT_EQ(form.DefaultHandArm, 16);
    EXPECT_EQ(form.IndexOfId(comfortSeat), 3);
    EXPECT_EQ(form.IndexOfId(12345), -1);
}

TEST_F(WeightFormTest, UserDefinitionsFollowTheBuiltins)
{
    TConfWeightForm form(kel::langTable(), &services_);
    form.FormCreate(folder_, ini());
    TBewertDataStru a = userDefinition("a", 0, 1.1);
    TBewertDataStru b = a; // same parameters, other name
    b.Name = "b";
    form.Definitions.push_back(a);
    form.Definitions.push_back(b);
    // Count is kept by hand, since SaveUserFile takes the count as an argument and writes only
    // entries 22 up to it.
    form.Count = 24;
    ASSERT_EQ(form.SaveUserFile(form.Definitions, form.Count, form.UserFileName), kel::errOk);

    ini().SetWeightConfID(1, a.Id);
    TConfWeightForm again(kel::langTable(), &services_);
    again.FormCreate(folder_, ini());
    ASSERT_EQ(again.Count, 24);
    EXPECT_EQ(again.Definitions[22], a);
    EXPECT_EQ(again.Definitions[23], b);
    // a and b share every parameter but the name, so they share an identifier. IndexOfId finds a
    // at 22, while the defaults scan ends on b at 23.
    EXPECT_EQ(again.IndexOfId(b.Id), 22);
    EXPECT_EQ(again.DefaultWholeBody, 23);
    EXPECT_TRUE(services_.messages.empty());
}

// A version 101 file is read with the migrated fields and written back as
// version 200 at the next save.
TEST_F(WeightFormTest, OldFileIsRewrittenInTheCurrentVersion)
{
    const TBewertDataStru old = userDefinition("alt", 0, 3.0);
    store(path("User.uwd"), expectedFile(101, 1, expectedRecord(old, "alt")));
    TConfWeightForm form;
    form.FormCreate(folder_, ini());
    // 22 built-ins plus the one migrated user entry, whose Kx is already 1.4 instead of the stored
    // 3.0.
    ASSERT_EQ(form.Count, 23);
    EXPECT_EQ(form.Definitions[22].Kx, 1.4);
    ASSERT_EQ(form.SaveUserFile(form.Definitions, form.Count, form.UserFileName), kel::errOk);

    TBewertDataStru migrated = old;
    migrated.Criterion = 0;
    migrated.Kx = 1.4;
    migrated.Ky = 1.4;
    migrated.Kz = 1.0;
    migrated.Id = expectedId(1, 0, 6, 3, 3, 7, 3, 2.5, 1.4, 1.4, 1.0, 0);
    // The rewritten file is version 200 and carries the migrated values and their recomputed
    // identifier.
    EXPECT_EQ(load(path("User.uwd")), expectedFile(200, 1, expectedRecord(migrated, "alt")));
}

// A damaged file: error box with text 233 and the code, only the built-ins,
// the file left as it is.
TEST_F(WeightFormTest, DamagedUserFileKeepsTheBuiltins)
{
    std::vector<uint8_t> bytes = expectedFile(200, 1, expectedRecord(userDefinition("x", 0, 1.0), "x"));
    // Byte 100 lies inside the only record (62 to 953), so the records CRC no longer matches.
    bytes[100] ^= 0xFF;
    store(path("User.uwd"), bytes);
    TConfWeightForm form(kel::langTable(), &services_);
    form.FormCreate(folder_, ini());
    EXPECT_EQ(form.Count, 22);
    ASSERT_EQ(services_.messages.size(), 1u);
    // The second line names the damaged file.
    EXPECT_EQ(services_.messages[0].text,
              "Fehler beim Laden der Bewertungsvorschrift  (Datei fehlerhaft)\r\n" + std::string(path("User.uwd")));
    EXPECT_EQ(services_.messages[0].kind, kel::mkError);
    EXPECT_EQ(load(path("User.uwd")), bytes);

    TBewertDataList list;
    int n = 9;
    // Loading the damaged file directly returns errGeneral, sets n to 0 and reports a second
    // message; a missing file returns errFileMissing without one.
    EXPECT_EQ(form.LoadUserFile(list, n, path("User.uwd")), kel::errGeneral);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(form.LoadUserFile(list, n, path("none.uwd")), kel::errFileMissing);
    EXPECT_EQ(services_.messages.size(), 2u) << "a missing file is not reported";
}

TEST_F(WeightFormTest, FailedSaveIsReported)
{
    TConfWeightForm form(kel::langTable(), &services_);
    // The directory does not exist, so the write fails and an error box with only an OK button is
    // shown.
    EXPECT_EQ(form.SaveUserFile(form.Definitions, form.Count, path("no/such/User.uwd")), kel::errGeneral);
    ASSERT_EQ(services_.messages.size(), 1u);
    EXPECT_EQ(services_.messages[0].text, "Fehler beim Speichern der Bewertungsvorschrift");
    EXPECT_EQ(services_.messages[0].kind, kel::mkError);
    EXPECT_EQ(services_.messages[0].buttons, kel::mbOK);

    // With a failure point set the atomic write fails, and the file's old content must survive
    // unchanged; TearDown clears the point.
    kel::setAtomicWriteFailurePoint(10);
    store(path("User.uwd"), {1, 2, 3});
    EXPECT_EQ(form.SaveUserFile(form.Definitions, form.Count, path("User.uwd")), kel::errGeneral);
    EXPECT_EQ(load(path("User.uwd")), (std::vector<uint8_t>{1, 2, 3}));
}

// A block whose first file was measured with the meter set like built-in 2:
// whole-body, health, ISO 2631-1 (meter code 2), Wd Wd Wk with k 1.4 1.4 1.
kel::TMultiFileDataStru meterBlock()
{
    // One file of measurement kind 1, criterion code 0 and standard code 2, with three channels
    // whose directions are 3, 4 and 5. Their weightings 3 3 7 and channel reals 1.4 1.4 1.0 equal
    // built-in 2's weightings and k factors.
    kel::TMultiFileDataStru block;
    block.FileCount = 1;
    kel::TMeasFileInfo& f = block.Files[0];
    f.MeasKind = 1;
    f.CriteriaCode = 0;
    f.StandardCode = 2;
    f.ChannelCount = 3;
    const uint8_t directions[3] = {3, 4, 5};
    const uint8_t weightings[3] = {3, 3, 7};
    const double reals[3] = {1.4, 1.4, 1.0};
    for (std::size_t j = 0; j < 3; ++j) {
        f.ChanInfo[j].Direction = directions[j];
        f.WeightingCodes[j] = weightings[j];
        f.ChannelReals[j] = reals[j];
    }
    return block;
}

TEST(WeightMatching, Table)
{
    TConfWeightForm form;
    struct Row {
        const char* name;
        std::function<void(kel::TMultiFileDataStru&)> change;
        int index; // expected definition, -1 none
    };
    auto setChannels = [](kel::TMultiFileDataStru& b, std::vector<uint8_t> weightings, std::vector<double> reals) {
        for (std::size_t j = 0; j < weightings.size(); ++j) {
            b.Files[0].WeightingCodes[j] = weightings[j];
            b.Files[0].ChannelReals[j] = reals[j];
        }
    };
    // The rows show: k factors compared exactly; only the low byte of the standard code counts,
    // while 255 on a long-term file passes any standard; axes without a channel are not checked;
    // equal candidates resolve to the lowest index; a raw-in-file or special-kind file, or no
    // file, finds nothing.
    const Row rows[] = {
        {"health seat", [](auto&) {}, 2},
        {"sensor 2 directions", [](auto& b) { for (std::size_t j = 0; j < 3; ++j) b.Files[0].ChanInfo[j].Direction = uint8_t(j); }, 2},
        {"measurement kind with a high bit", [](auto& b) { b.Files[0].MeasKind = 0x84; }, 2},
        {"comfort: first of the equal definitions 3 and 6",
         [&](auto& b) { b.Files[0].CriteriaCode = 1; setChannels(b, {3, 3, 7}, {1, 1, 1}); }, 3},
        {"kinetosis criterion", [](auto& b) { b.Files[0].CriteriaCode = 2; }, -1},
        {"k factor not exactly equal", [](auto& b) { b.Files[0].ChannelReals[0] = 1.4000000001; }, -1},
        {"other weighting", [](auto& b) { b.Files[0].WeightingCodes[2] = 3; }, -1},
        {"direction beyond Z1", [](auto& b) { b.Files[0].ChanInfo[1].Direction = 6; }, -1},
        {"only a Y channel", [](auto& b) { b.Files[0].ChannelCount = 1; b.Files[0].ChanInfo[0].Direction = 4; }, 2},
        {"no channel: first candidate", [](auto& b) { b.Files[0].ChannelCount = 0; }, 2},
        {"standard 0 on a raw file", [](auto& b) { b.Files[0].StandardCode = 0; }, -1},
        {"standard 255 on a long-term file passes any standard",
         [&](auto& b) { b.Files[0].StandardCode = 255; b.Files[0].IsLongTimeFile = true; setChannels(b, {3, 3, 7}, {0, 0, 0}); }, 1},
        {"standard 1", [](auto& b) { b.Files[0].StandardCode = 1; }, -1},
        {"standard 4", [](auto& b) { b.Files[0].StandardCode = 4; }, -1},
        {"standard 0x102: low byte 2", [](auto& b) { b.Files[0].StandardCode = 0x102; }, 2},
        {"DIN 4150-2 (meter code 8)",
         [&](auto& b) { b.Files[0].StandardCode = 8; b.Files[0].CriteriaCode = 1; setChannels(b, {100, 100, 100}, {1, 1, 1}); }, 15},
        {"ISO 6954 (meter code 6)",
         [&](auto& b) { b.Files[0].StandardCode = 6; b.Files[0].CriteriaCode = 1; setChannels(b, {8, 8, 8}, {1, 1, 1}); }, 12},
        {"hand-arm health",
         [&](auto& b) { b.Files[0].MeasKind = 3; b.Files[0].StandardCode = 51; setChannels(b, {20, 20, 20}, {1, 1, 1}); }, 17},
        {"building DIN 4150-3",
         [&](auto& b) { b.Files[0].MeasKind = 5; b.Files[0].StandardCode = 101; b.Files[0].CriteriaCode = 1; setChannels(b, {101, 101, 101}, {1, 1, 1}); }, 18},
        {"special measurement kind", [](auto& b) { b.Files[0].MeasKind = 2; }, -1},
        {"older measurement file", [](auto& b) { b.Files[0].RawInFile = true; }, -1},
        {"no file", [](auto& b) { b.FileCount = 0; }, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        kel::TMultiFileDataStru block = meterBlock();
        row.change(block);
        // A sentinel that a failed search must leave unchanged.
        int64_t id = 4711;
        const bool found = form.FindMatching(id, block);
        EXPECT_EQ(found, row.index >= 0);
        EXPECT_EQ(id, row.index >= 0 ? form.Definitions[static_cast<std::size_t>(row.index)].Id : 4711);
    }
}

TEST(WeightApply, Table)
{
    TConfWeightForm form;
    struct Row {
        const char* name;
        uint8_t measKind;
        int index;
        int result;
        bool sumValid;
        bool applied;
    };
    // errNormUnavailable for an index outside 0 to Count-1 leaves SumValid true. Every other
    // outcome, including errNormMismatch for a definition of the wrong class or an unknown
    // measurement kind, clears it. A8Flag is never touched.
    const Row rows[] = {
        {"whole-body definition", 1, 2, kel::errOk, false, true},
        {"long-term whole-body kind", 4, 15, kel::errOk, false, true},
        {"hand-arm kind 3", 3, 16, kel::errOk, false, true},
        {"building", 5, 19, kel::errOk, false, true},
        {"hand-arm definition on a whole-body block", 1, 17, kel::errNormMismatch, false, false},
        {"unknown kind", 2, 2, kel::errNormMismatch, false, false},
        {"index -1", 1, -1, kel::errNormUnavailable, true, false},
        {"index Count", 1, 22, kel::errNormUnavailable, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        kel::TMultiFileDataStru block;
        block.FileCount = 1;
        block.Files[0].MeasKind = row.measKind;
        block.SumValid = true;
        block.A8Flag = 1;
        block.NormCode = 77;
        block.WeightConfName = "vorher";
        block.WeightConfId = 99;
        block.AxisWeightings = {9, 9, 9};
        block.TiOption = 2;
        block.UserTi = 8.0;
        EXPECT_EQ(form.ApplyWeighting(block, row.index), row.result);
        EXPECT_EQ(block.SumValid, row.sumValid);
        EXPECT_EQ(block.A8Flag, 1);
        if (!row.applied) {
            EXPECT_EQ(block.NormCode, 77);
            EXPECT_EQ(block.WeightConfName, "vorher");
            EXPECT_EQ(block.WeightConfId, 99);
            EXPECT_EQ(block.TiOption, 2);
            continue;
        }
        // On success the block takes norm, name, identifier, the three axis weightings, TiOption
        // and UserTi from the definition, and sets MeterWeighted when HwFilter is non-zero.
        const TBewertDataStru& d = form.Definitions[static_cast<std::size_t>(row.index)];
        EXPECT_EQ(block.NormCode, d.NormCode);
        EXPECT_EQ(block.WeightConfName, d.Name);
        EXPECT_EQ(block.WeightConfId, d.Id);
        EXPECT_EQ(block.AxisWeightings, (std::array<uint8_t, 3>{d.WeightingX, d.WeightingY, d.WeightingZ}));
        EXPECT_EQ(block.MeterWeighted, d.HwFilter != 0);
        EXPECT_EQ(block.TiOption, d.TiOption);
        EXPECT_EQ(block.UserTi, d.UserTi);
    }
}

// A user definition the meter wrote its data through (HwFilter) travels
// into the block as it is.
TEST(WeightApply, UserDefinitionWithMeterWeighting)
{
    TConfWeightForm form;
    form.Definitions.push_back(userDefinition("eigene", 0, 1.1));
    // Count is raised by hand so that index 22 falls within the range ApplyWeighting accepts.
    form.Count = 23;
    kel::TMultiFileDataStru block;
    block.Files[0].MeasKind = 1;
    ASSERT_EQ(form.ApplyWeighting(block, 22), kel::errOk);
    // userDefinition sets HwFilter 1, so the block must be marked meter-weighted.
    EXPECT_TRUE(block.MeterWeighted);
    EXPECT_EQ(block.TiOption, 3);
    EXPECT_EQ(block.UserTi, 2.5);
    EXPECT_EQ(block.WeightConfName, "eigene");
}

} // namespace
