/*
 * Tests TRWBuf, which keeps one source file's derived data as cache files in a WorkTemp folder and
 * can also write WAV files there. The tests cover the fixed byte layout of the cache header, the
 * file names built from key fields, write and read round trips, streamed writes that only count
 * once committed, error codes that tell a stale file from a missing one, the free-space check,
 * which run owns which cache folder, and the WAV header and its DC offset. Each buffer is built by
 * makeBuf, so its free-space query reads the fixture's freeBytes_. Reads and writes that go
 * through a source need SetSource first.
 */
#include "tddata/RWBuf.h"

#include "TempFolder.h"
#include "support/ErrorCode.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>

namespace fs = std::filesystem;
using namespace kel;
using kel::testing_support::makeTempFolder;
using kel::testing_support::readBytes;

namespace {

// Reads a little-endian 32-bit value. The top byte is cast to uint32_t before the 24-bit shift so
// that a byte of 0x80 or more is not shifted into the sign bit of an int. For example, the bytes
// 04 03 02 01 give 0x01020304.
uint32_t le32(const std::vector<uint8_t>& b, std::size_t off) {
    return b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (static_cast<uint32_t>(b[off + 3]) << 24);
}
// Two-byte little-endian read, returned unsigned. Callers that need a signed WAV sample cast the
// result to int16_t.
uint16_t le16(const std::vector<uint8_t>& b, std::size_t off) { return static_cast<uint16_t>(b[off] | (b[off + 1] << 8)); }
double leF64(const std::vector<uint8_t>& b, std::size_t off) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[off + i];
    return std::bit_cast<double>(v);
}

// block_ describes a single source file, M001.vmd, with CRC 0x1234, norm 2, axis weightings {1, 1,
// 3} and Ti option 1. The expected names and the header checks in the tests below are derived from
// these values.
class RWBufTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = makeTempFolder("kel_rwbuf_");
        block_.FileCount = 1;
        block_.CurrentFile = 0;
        block_.NormCode = 2;                 // ISO 2631-1
        block_.AxisWeightings = {1, 1, 3};   // x, y, z
        block_.TiOption = 1;
        TMeasFileInfo& f = block_.Files[0];
        f.FileName = "M001.vmd";
        f.HeaderCrc = 0x1234;
        f.MeasKind = 1;
        f.MaskID = 0;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The lambda captures this and reads freeBytes_ on every call, so a test can change the free
    // space after the buffer exists. A buffer made here must not outlive the fixture.
    TRWBuf makeBuf() {
        return TRWBuf(dir_, [this](const fs::path&) -> std::optional<uint64_t> { return freeBytes_; });
    }
    fs::path workDir() const { return dir_ / "WorkTemp"; }
    // Counts every entry, hidden temporary files included, so a count of 0 also means no
    // half-written file was left behind.
    std::size_t fileCount(const fs::path& d) const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(d), {}));
    }

    fs::path dir_;
    TMultiFileDataStru block_;
    // 2^40 bytes, far more than any test needs, so the space check passes unless a test lowers it.
    std::optional<uint64_t> freeBytes_ = uint64_t{1} << 40;
};

// Every header field gets a value that no other field has, so a field written at the wrong offset
// shows up as a failed byte check. The header is then decoded back, and a buffer one byte short
// must be rejected.
TEST_F(RWBufTest, HeaderFieldsSitAtTheirOffsets) {
    TBufFileHeader h;
    h.Version = 200;
    h.SourceName = "Mä.vmd"; // "ä" is one byte (0xE4) in Windows-1252
    h.SourceCrc = 0xBEEF;
    h.Channel = 5;
    h.Weighted = 1;
    h.InstrumentWeighted = 1;
    h.Norm = 100;
    h.Weightings = {3, 4, 20};
    h.MeasKind = 5;
    h.MaskId = 0xA1B2;
    h.TiOption = 3;
    h.Kind = bkKennVal;
    h.Count = 0x01020304;
    h.Results[0] = 1.5;
    h.Results[99] = -2.0;
    TKBData kb;
    kb.Count = 2;
    kb.KBfmax = 0.25;
    kb.KBftm = 0.5;
    kb.KBft[0] = 0.125;
    kb.KBft[1] = 4.0;
    PutKBData(kb, h.Extra);

    std::array<uint8_t, BufHeaderSize> raw;
    EncodeBufFileHeader(h, raw);
    const std::vector<uint8_t> b(raw.begin(), raw.end());
    // Offsets and encodings from the layout table in RWBuf.h.
    EXPECT_EQ(le32(b, 0), 200u);
    // Byte 4 holds the name's length, which is 6 because "Mä.vmd" takes six bytes here. The name
    // bytes follow from offset 5, and the CRC begins at 260.
    EXPECT_EQ(b[4], 6);
    EXPECT_EQ(std::string(b.begin() + 5, b.begin() + 11), "M\xE4.vmd");
    EXPECT_EQ(le16(b, 260), 0xBEEF);
    EXPECT_EQ(b[262], 5);
    EXPECT_EQ(b[263], 1);
    EXPECT_EQ(b[264], 1);
    EXPECT_EQ(b[265], 100);
    EXPECT_EQ(b[266], 3);
    EXPECT_EQ(b[267], 4);
    EXPECT_EQ(b[268], 20);
    EXPECT_EQ(b[269], 5);
    EXPECT_EQ(le16(b, 270), 0xA1B2);
    // The Ti option takes four bytes. It is followed by one byte of kind at 276 (bkKennVal encodes
    // as 1) and a four-byte count at 277.
    EXPECT_EQ(le32(b, 272), 3u);
    EXPECT_EQ(b[276], 1);
    EXPECT_EQ(le32(b, 277), 0x01020304u);
    // 1.5 = 0x3FF8000000000000: the two top bytes come last.
    EXPECT_EQ(b[281 + 6], 0xF8);
    EXPECT_EQ(b[281 + 7], 0x3F);
    // The 100 result doubles run from 281 in 8-byte steps, so entry 99 starts at 281 + 792 = 1073
    // and the block ends at 1080.
    EXPECT_EQ(leF64(b, 281 + 8 * 99), -2.0);
    EXPECT_EQ(b[1081], 0);
    // The KB data placed in Extra starts with its count at 1082, followed by fmax, ftm and the ft
    // entries, each 8 bytes on from the previous.
    EXPECT_EQ(le32(b, 1082), 2u);
    EXPECT_EQ(leF64(b, 1086), 0.25);
    EXPECT_EQ(leF64(b, 1094), 0.5);
    EXPECT_EQ(leF64(b, 1102), 0.125);
    EXPECT_EQ(leF64(b, 1110), 4.0);

    TBufFileHeader back;
    ASSERT_EQ(DecodeBufFileHeader(raw, back), errOk);
    EXPECT_EQ(back.SourceName, h.SourceName);
    EXPECT_EQ(back.SourceCrc, h.SourceCrc);
    EXPECT_EQ(back.Weightings, h.Weightings);
    EXPECT_EQ(back.Count, h.Count);
    EXPECT_EQ(back.Results, h.Results);
    EXPECT_EQ(back.Extra, h.Extra);
    // Decoding needs the full BufHeaderSize bytes; one byte fewer gives errFileRead.
    EXPECT_EQ(DecodeBufFileHeader(std::span<const uint8_t>(raw).first(BufHeaderSize - 1), back), errFileRead);
}

// Each interval row is six doubles, 48 bytes, laid out one after another. Field 4 of row 0 is at
// 32, and the last field of row 133 is at 133 * 48 + 40 = 6424.
TEST_F(RWBufTest, IntervalRowsAreSixDoublesEach) {
    TMtvvArray rows(MtvvRowCount);
    rows[0] = {60.0, 1.0, 0.5, 2.0, -3.0, 6.0};
    rows[133].PeakRatio = 7.0;
    std::array<uint8_t, BufExtraSize> extra{};
    PutIntervalRows(rows, extra);
    std::vector<uint8_t> b(extra.begin(), extra.end());
    EXPECT_EQ(leF64(b, 0), 60.0);
    EXPECT_EQ(leF64(b, 32), -3.0);
    EXPECT_EQ(leF64(b, 133 * 48 + 40), 7.0);
    TMtvvArray back(MtvvRowCount);
    GetIntervalRows(extra, back);
    EXPECT_EQ(back[0].Ratio, 2.0);
    EXPECT_EQ(back[133].PeakRatio, 7.0);
}

// The names are compared whole. Comparing the rows shows that channel 255 is written as -1 and
// mask 0xFFFF as the unsigned 65535. The user Ti shows up as "u0.5" only for Ti option 3 with
// bkKennVal; bkAmplit with the same settings leaves it out.
TEST_F(RWBufTest, FileNamesFollowTheKeyFields) {
    struct Case {
        const char* what;
        uint8_t channel, kind, weighted, instrumentWeighted;
        int32_t tiOption;
        double userTi;
        uint16_t mask;
        const char* name;
    };
    // Worked by hand from the name pattern; the first row is the documented
    // example of the format.
    const Case cases[] = {
        {"program-weighted rms", 2, bkKennVal, 1, 0, 1, 0.0, 0, "M001vmd2012_3_1_1_0.hhc"},
        {"unweighted signal", 2, bkSignal, 0, 0, 1, 0.0, 0, "M001vmd20099_99_9_1_0.hhc"},
        {"meter-weighted", 3, bkSignal, 1, 1, 1, 0.0, 0, "M001vmd3001002_1_9_1_0.hhc"},
        {"weighting response", 0, bkWeightResponse, 1, 0, 1, 0.0, 0, "M001vmd0042_123_9_1_0.hhc"},
        {"unassigned channel", 255, bkSignal, 0, 0, 1, 0.0, 0, "M001vmd-10099_99_9_1_0.hhc"},
        {"two-digit kind", 6, bkMeanPDS, 0, 0, 1, 0.0, 0, "M001vmd61299_99_9_1_0.hhc"},
        {"mask unsigned", 1, bkKennVal, 1, 0, 2, 0.0, 0xFFFF, "M001vmd1012_1_2_1_65535.hhc"},
        {"user Ti in the key", 5, bkKennVal, 1, 0, 3, 0.5, 0, "M001vmd5012_3_3u0.5_1_0.hhc"},
        {"user Ti only for rms", 5, bkAmplit, 1, 0, 3, 0.5, 0, "M001vmd5022_3_9_1_0.hhc"},
    };
    // SetSource is not called here, yet GetBufFileName still puts the name inside the WorkTemp
    // folder of the buffer's program folder.
    TRWBuf buf = makeBuf();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBufFileHeader h;
        h.SourceName = "M001.vmd";
        h.Norm = 2;
        h.Weightings = {1, 1, 3};
        h.MeasKind = 1;
        h.Channel = c.channel;
        h.Kind = c.kind;
        h.Weighted = c.weighted;
        h.InstrumentWeighted = c.instrumentWeighted;
        h.TiOption = c.tiOption;
        h.UserTi = c.userTi;
        h.MaskId = c.mask;
        EXPECT_EQ(buf.GetBufFileName(h), (workDir() / c.name).string());
    }
    EXPECT_EQ(buf.GetWavFileName("M001.vmd"), (workDir() / "M001.wav").string());
    // A name from a file that would leave the cache folder gets no name.
    TBufFileHeader evil;
    // Source names that contain ".." or a path separator give an empty name instead of a path
    // outside the cache folder.
    evil.SourceName = "../x.vmd";
    EXPECT_EQ(buf.GetBufFileName(evil), "");
    EXPECT_EQ(buf.GetWavFileName("a/b.vmd"), "");
}

// The arguments are, in order: kind, channel, mask, KB data, interval rows, results, values, count
// and the weighted flag. The file size check shows that results and rows live inside the fixed
// header and only the values follow it, 8 bytes each. The value 1e-300 checks that doubles are
// stored bit for bit.
TEST_F(RWBufTest, WrittenFileIsFoundAgainWithItsData) {
    TRWBuf buf = makeBuf();
    ASSERT_EQ(buf.SetSource(block_), errOk);
    const TDoubleArray values = {1.0, -2.5, 3.25, 1e-300, 7.0};
    TDoubleArray results(100);
    std::iota(results.begin(), results.end(), 0.5);
    TMtvvArray mtvv(MtvvRowCount);
    mtvv[3] = {60.0, 2.0, 1.0, 2.0, -4.0, 4.0};
    ASSERT_EQ(buf.WriteBufFile(bkKennVal, 2, 0, nullptr, &mtvv, &results, values, 5, 1), errOk);
    EXPECT_TRUE(fs::exists(workDir() / "M001vmd2012_3_1_1_0.hhc"));
    EXPECT_EQ(fileCount(workDir()), 1u); // no temporary file left
    // The expected size is BufHeaderSize + 40: five values of 8 bytes each, with nothing else
    // after the header.
    EXPECT_EQ(fs::file_size(workDir() / "M001vmd2012_3_1_1_0.hhc"), BufHeaderSize + 5 * 8);

    TDoubleArray readValues, readResults;
    TMtvvArray readMtvv;
    ASSERT_EQ(buf.ReadBufFile(bkKennVal, 2, 0, nullptr, &readMtvv, &readResults, readValues, 5, 1), errOk);
    EXPECT_EQ(readValues, values);
    EXPECT_EQ(readResults, results);
    ASSERT_EQ(readMtvv.size(), 134u);
    EXPECT_EQ(readMtvv[3].Peak, -4.0);
    EXPECT_EQ(buf.FileHeader.SourceName, "M001.vmd");
}

// A long channel is written block by block; its results are known only at
// the end and must read back exactly as from a one-call write.
TEST_F(RWBufTest, StreamedWriteTakesItsResultsAtTheEnd) {
    // The order is CreateBufFile, then AppendValues once per block, then UpdateHeaderResults to
    // rewrite the header's results in the still-open file, then Commit. Only after Commit can
    // ReadBufFile find the file.
    TRWBuf buf = makeBuf();
    ASSERT_EQ(buf.SetSource(block_), errOk);
    const TDoubleArray first = {1.0, 2.0, 3.0}, second = {4.0, 5.0};
    TBufFile f;
    ASSERT_EQ(buf.CreateBufFile(bkKennVal, 2, f, 0, nullptr, nullptr, 5, 1), errOk);
    ASSERT_EQ(buf.AppendValues(first, 3, f), errOk);
    ASSERT_EQ(buf.AppendValues(second, 2, f), errOk);
    TDoubleArray results(100, 0.0);
    results[2] = 0.75;
    TMtvvArray mtvv(MtvvRowCount);
    mtvv[0] = {60.0, 1.0, 0.5, 0.6, 1.2, 0.9};
    ASSERT_EQ(buf.UpdateHeaderResults(f, nullptr, &mtvv, &results), errOk);
    ASSERT_EQ(f.Commit(), errOk);

    TDoubleArray values, readResults;
    TMtvvArray rows;
    ASSERT_EQ(buf.ReadBufFile(bkKennVal, 2, 0, nullptr, &rows, &readResults, values, 5, 1), errOk);
    EXPECT_EQ(values, (TDoubleArray{1.0, 2.0, 3.0, 4.0, 5.0}));
    EXPECT_EQ(readResults, results);
    EXPECT_EQ(rows[0].Peak, 1.2);

    TBufFile closed;
    // A TBufFile that was never opened cannot take header results and gives errFileWrite.
    EXPECT_EQ(buf.UpdateHeaderResults(closed, nullptr, nullptr, &results), errFileWrite);
}

// Both files are written once under block_. Each case then changes a copy of the source and reads
// again. errGeneral means a file of that name exists but its header disagrees; errFileMissing
// means no file has that name.
TEST_F(RWBufTest, StaleOrMissingFilesAreToldApart) {
    TRWBuf buf = makeBuf();
    ASSERT_EQ(buf.SetSource(block_), errOk);
    const TDoubleArray values(10, 1.0);
    ASSERT_EQ(buf.WriteBufFile(bkKennVal, 2, 0, nullptr, nullptr, nullptr, values, 10, 1), errOk);
    ASSERT_EQ(buf.WriteBufFile(bkSignal, 2, 0, nullptr, nullptr, nullptr, values, 10, 0), errOk);

    struct Case {
        const char* what;
        void (*change)(TMultiFileDataStru&);
        uint8_t kind, weighted;
        uint16_t mask;
        int32_t count;
        int expected;
    };
    // -1: same name, other header (recompute); -9: the key of the name differs.
    const Case cases[] = {
        {"same parameters", [](TMultiFileDataStru&) {}, bkKennVal, 1, 0, 10, errOk},
        {"other value count", [](TMultiFileDataStru&) {}, bkKennVal, 1, 0, 11, errGeneral},
        {"Ti option in the rms name", [](TMultiFileDataStru& s) { s.TiOption = 2; }, bkKennVal, 1, 0, 10, errFileMissing},
        {"Ti option in the signal header", [](TMultiFileDataStru& s) { s.TiOption = 2; }, bkSignal, 0, 0, 10, errGeneral},
        {"other mask", [](TMultiFileDataStru&) {}, bkKennVal, 1, 7, 10, errFileMissing},
        {"same name, other file", [](TMultiFileDataStru& s) { s.Files[0].HeaderCrc = 0x4321; }, bkKennVal, 1, 0, 10, errGeneral},
        {"other weighting of the axis", [](TMultiFileDataStru& s) { s.AxisWeightings[2] = 4; }, bkSignal, 0, 0, 10, errGeneral},
        {"weighting of another axis", [](TMultiFileDataStru& s) { s.AxisWeightings[0] = 4; }, bkKennVal, 1, 0, 10, errOk},
        {"other kind", [](TMultiFileDataStru&) {}, bkAmplit, 1, 0, 10, errFileMissing},
        {"user Ti ignored for option 1", [](TMultiFileDataStru& s) { s.UserTi = 9.0; }, bkKennVal, 1, 0, 10, errOk},
    };
    // The cases show which field sits where: the Ti option is in the rms name but only in the
    // signal header, the mask and kind are in the name, and the count and CRC are in the header.
    // For channel 2, the weighting of axis 2 is checked but axis 0's is not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy of block_, so changes from one case do not carry into
        // the next.
        TMultiFileDataStru s = block_;
        c.change(s);
        ASSERT_EQ(buf.SetSource(s), errOk);
        TDoubleArray v;
        EXPECT_EQ(buf.ReadBufFile(c.kind, 2, c.mask, nullptr, nullptr, nullptr, v, c.count, c.weighted), c.expected);
        TBufFile f;
        const int open = buf.OpenBufFile(c.kind, 2, f, c.mask, nullptr, nullptr, c.count, c.weighted);
        // OpenBufFile reports a missing file as errFileRead rather than errFileMissing, and leaves
        // the TBufFile open only on success.
        EXPECT_EQ(open, c.expected == errFileMissing ? errFileRead : c.expected);
        EXPECT_EQ(f.IsOpen(), open == errOk);
    }
}

// With Ti option 3 the user Ti is part of the name, so changing it from 0.5 to 0.6 makes the
// written file unfindable rather than stale.
TEST_F(RWBufTest, UserTimeConstantIsPartOfTheKey) {
    TRWBuf buf = makeBuf();
    block_.TiOption = 3;
    block_.UserTi = 0.5;
    ASSERT_EQ(buf.SetSource(block_), errOk);
    const TDoubleArray values(4, 2.0);
    ASSERT_EQ(buf.WriteBufFile(bkKennVal, 2, 0, nullptr, nullptr, nullptr, values, 4, 1), errOk);
    TDoubleArray v;
    EXPECT_EQ(buf.ReadBufFile(bkKennVal, 2, 0, nullptr, nullptr, nullptr, v, 4, 1), errOk);
    block_.UserTi = 0.6;
    ASSERT_EQ(buf.SetSource(block_), errOk);
    EXPECT_EQ(buf.ReadBufFile(bkKennVal, 2, 0, nullptr, nullptr, nullptr, v, 4, 1), errFileMissing);
}

// For a weighting response, the channel argument is a weighting code. With weightings {3, 3, 4},
// code 3 is stored under axis 0 (the first with weighting 3), code 4 under axis 2, and code 9,
// which matches no axis, under channel 0.
TEST_F(RWBufTest, WeightingResponseIsStoredUnderTheFirstMatchingAxis) {
    TRWBuf buf = makeBuf();
    block_.AxisWeightings = {3, 3, 4};
    ASSERT_EQ(buf.SetSource(block_), errOk);
    const TDoubleArray values(3, 1.0);
    struct Case {
        int code;
        uint8_t channel;
    };
    for (const Case c : {Case{3, 0}, Case{4, 2}, Case{9, 0}}) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(buf.WriteBufFile(bkWeightResponse, c.code, 0, nullptr, nullptr, nullptr, values, 3, 1), errOk);
        EXPECT_EQ(buf.Header.Channel, c.channel);
        TDoubleArray v;
        EXPECT_EQ(buf.ReadBufFile(bkWeightResponse, c.code, 0, nullptr, nullptr, nullptr, v, 3, 1), errOk);
        EXPECT_EQ(buf.FileHeader.Channel, c.channel);
    }
}

// With norm 100, the KB data is written into the header area that would otherwise hold the
// interval rows. ReadKBData gives back only the first Count ft entries and zeroes the rest, which
// is why the 99.0 comes back as 0.0.
TEST_F(RWBufTest, KBDataWinOverIntervalRowsAndReadBackFromTheHeader) {
    TRWBuf buf = makeBuf();
    block_.NormCode = 100;
    ASSERT_EQ(buf.SetSource(block_), errOk);
    TKBData kb;
    kb.Count = 3;
    kb.KBfmax = 0.8;
    kb.KBftm = 0.3;
    kb.KBft[0] = 0.1;
    kb.KBft[1] = 0.8;
    kb.KBft[2] = 0.2;
    kb.KBft[3] = 99.0; // beyond Count: not read back
    TMtvvArray mtvv(MtvvRowCount, TIntervalData{1, 1, 1, 1, 1, 1});
    const TDoubleArray values(20, 0.5);
    ASSERT_EQ(buf.WriteBufFile(bkKennVal, 5, 0, &kb, &mtvv, nullptr, values, 20, 1), errOk);

    TKBData back;
    ASSERT_EQ(buf.ReadKBData(5, back, 0), errOk);
    EXPECT_EQ(back.Count, 3);
    EXPECT_EQ(back.KBfmax, 0.8);
    EXPECT_EQ(back.KBftm, 0.3);
    EXPECT_EQ(back.KBft[1], 0.8);
    EXPECT_EQ(back.KBft[3], 0.0);
    // Rows past the KB data keep the interval rows.
    TDoubleArray v;
    TMtvvArray rows;
    ASSERT_EQ(buf.ReadBufFile(bkKennVal, 5, 0, nullptr, &rows, nullptr, v, 20, 1), errOk);
    EXPECT_EQ(rows[133].Duration, 1.0);

    // No file was written for channel 4, so it is missing. After the CRC changes, the channel 5
    // file still exists under its name but is stale.
    EXPECT_EQ(buf.ReadKBData(4, back, 0), errFileMissing);
    block_.Files[0].HeaderCrc = 1;
    ASSERT_EQ(buf.SetSource(block_), errOk);
    EXPECT_EQ(buf.ReadKBData(5, back, 0), errGeneral);
}

// ReadBlock(block, start, file, count) returns the number of values it read and lowers count when
// fewer remain. Of 100 values, start 80 with count 50 gives 20. Starting at 100, the end, gives
// errFileRead and closes the file.
TEST_F(RWBufTest, ReadBlockReadsWhatRemains) {
    TRWBuf buf = makeBuf();
    ASSERT_EQ(buf.SetSource(block_), errOk);
    TDoubleArray values(100);
    std::iota(values.begin(), values.end(), 0.0);
    ASSERT_EQ(buf.WriteBufFile(bkSignal, 1, 0, nullptr, nullptr, nullptr, values, 100, 0), errOk);

    TBufFile f;
    ASSERT_EQ(buf.OpenBufFile(bkSignal, 1, f, 0, nullptr, nullptr, 100, 0), errOk);
    TDoubleArray block;
    int32_t count = 30;
    EXPECT_EQ(buf.ReadBlock(block, 10, f, count), 30);
    EXPECT_EQ(block[0], 10.0);
    EXPECT_EQ(block[29], 39.0);
    count = 50;
    EXPECT_EQ(buf.ReadBlock(block, 80, f, count), 20);
    EXPECT_EQ(count, 20);
    EXPECT_EQ(block[19], 99.0);
    count = 1;
    EXPECT_EQ(buf.ReadBlock(block, 100, f, count), errFileRead);
    EXPECT_FALSE(f.IsOpen());
}

// Each case writes the file again and then cuts it to the given size. A value is read only when
// all 8 of its bytes are present: 20 bytes after the header hold two full values, so the third and
// fourth keep -1. A header alone still reads as errOk.
TEST_F(RWBufTest, DamagedFilesReadSafely) {
    TRWBuf buf = makeBuf();
    ASSERT_EQ(buf.SetSource(block_), errOk);
    const TDoubleArray values = {1.0, 2.0, 3.0, 4.0};
    const fs::path file = workDir() / "M001vmd10099_99_9_1_0.hhc";
    struct Case {
        const char* what;
        std::uintmax_t size;
        int read, open;
        TDoubleArray values; // what a successful read gives (the rest keeps -1)
    };
    const Case cases[] = {
        {"complete", BufHeaderSize + 32, errOk, errOk, {1, 2, 3, 4}},
        {"values cut", BufHeaderSize + 20, errOk, errOk, {1, 2, -1, -1}},
        {"header only", BufHeaderSize, errOk, errOk, {-1, -1, -1, -1}},
        {"header cut", BufHeaderSize - 1, errFileRead, errFileRead, {}},
        {"empty", 0, errFileRead, errFileRead, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(buf.WriteBufFile(bkSignal, 1, 0, nullptr, nullptr, nullptr, values, 4, 0), errOk);
        fs::resize_file(file, c.size);
        TDoubleArray v(4, -1.0);
        EXPECT_EQ(buf.ReadBufFile(bkSignal, 1, 0, nullptr, nullptr, nullptr, v, 4, 0), c.read);
        if (c.read == errOk) {
            EXPECT_EQ(v, c.values);
        }
        TBufFile f;
        EXPECT_EQ(buf.OpenBufFile(bkSignal, 1, f, 0, nullptr, nullptr, 4, 0), c.open);
        if (c.open == errOk) {
            int32_t count = 4;
            const int got = buf.ReadBlock(v, 0, f, count);
            // ReadBlock counts whole values, (size - BufHeaderSize) / 8. That gives 4 for the
            // complete file and 2 for the cut one, and errFileRead when not even one value is
            // left.
            EXPECT_EQ(got, c.size >= BufHeaderSize + 8 ? static_cast<int>((c.size - BufHeaderSize) / 8) : errFileRead);
        }
    }
}

TEST_F(RWBufTest, TooLittleFreeSpaceWritesNothing) {
    TRWBuf buf = makeBuf();
    ASSERT_EQ(buf.SetSource(block_), errOk);
    const TDoubleArray values(1000, 1.0);
    // The need: 8 bytes a value plus the header and 100 MiB (7514 + 104857600).
    const uint64_t need = 8 * 1000 + 7514 + 104857600;
    freeBytes_ = need - 1;
    EXPECT_FALSE(buf.HasDiskSpace(1000));
    EXPECT_EQ(buf.WriteBufFile(bkSignal, 1, 0, nullptr, nullptr, nullptr, values, 1000, 0), errNoMemory);
    TBufFile f;
    EXPECT_EQ(buf.CreateBufFile(bkSignal, 1, f, 0, nullptr, nullptr, 1000, 0), errNoMemory);
    EXPECT_EQ(fileCount(workDir()), 0u);
    // When the free space is unknown, the check fails even for zero values.
    freeBytes_ = std::nullopt; // the file system could not be asked
    EXPECT_FALSE(buf.HasDiskSpace(0));
    freeBytes_ = need;
    EXPECT_TRUE(buf.HasDiskSpace(1000));
    EXPECT_EQ(buf.WriteBufFile(bkSignal, 1, 0, nullptr, nullptr, nullptr, values, 1000, 0), errOk);
}

TEST_F(RWBufTest, RealFileSystemIsAskedForItsFreeSpace) {
    // Without a query function, the buffer asks the real file system. With zero values, the check
    // passes exactly when the free space is at least BufDiskReserve.
    TRWBuf buf(dir_);
    const auto free = StatvfsFreeSpace(dir_);
    ASSERT_TRUE(free.has_value());
    EXPECT_EQ(buf.HasDiskSpace(0), *free >= BufDiskReserve);
    EXPECT_FALSE(StatvfsFreeSpace(dir_ / "missing").has_value());
}

// A TBufFile that goes out of scope without Commit leaves nothing. Here it also takes away the
// earlier committed file of the same name, so both the read and the folder come up empty.
TEST_F(RWBufTest, AbandonedWriteIsNeverFoundAsAResult) {
    TRWBuf buf = makeBuf();
    ASSERT_EQ(buf.SetSource(block_), errOk);
    const TDoubleArray values(50, 3.0);
    ASSERT_EQ(buf.WriteBufFile(bkSignal, 1, 0, nullptr, nullptr, nullptr, values, 50, 0), errOk);
    {
        // A conversion that is cancelled after its first block: same name,
        // same header, never committed.
        TBufFile f;
        ASSERT_EQ(buf.CreateBufFile(bkSignal, 1, f, 0, nullptr, nullptr, 50, 0), errOk);
        ASSERT_EQ(buf.AppendValues(values, 25, f), errOk);
    }
    TDoubleArray v;
    EXPECT_EQ(buf.ReadBufFile(bkSignal, 1, 0, nullptr, nullptr, nullptr, v, 50, 0), errFileMissing);
    EXPECT_EQ(fileCount(workDir()), 0u);

    TBufFile f;
    ASSERT_EQ(buf.CreateBufFile(bkSignal, 1, f, 0, nullptr, nullptr, 50, 0), errOk);
    ASSERT_EQ(buf.AppendValues(values, 25, f), errOk);
    // The second half is passed as a subspan, so AppendValues takes its values from the start of
    // whatever span it is given.
    ASSERT_EQ(buf.AppendValues(std::span(values).subspan(25), 25, f), errOk);
    ASSERT_EQ(f.Commit(), errOk);
    EXPECT_EQ(buf.ReadBufFile(bkSignal, 1, 0, nullptr, nullptr, nullptr, v, 50, 0), errOk);
    EXPECT_EQ(v, values);
}

// When disabled, the one-call write still returns errOk but writes no file, whereas CreateBufFile
// returns errGeneral.
TEST_F(RWBufTest, DisabledCacheWritesNothing) {
    TRWBuf buf = makeBuf();
    ASSERT_EQ(buf.SetSource(block_), errOk);
    buf.Enabled = false;
    const TDoubleArray values(5, 1.0);
    EXPECT_EQ(buf.WriteBufFile(bkSignal, 1, 0, nullptr, nullptr, nullptr, values, 5, 0), errOk);
    TBufFile f;
    EXPECT_EQ(buf.CreateBufFile(bkSignal, 1, f, 0, nullptr, nullptr, 5, 0), errGeneral);
    EXPECT_EQ(fileCount(workDir()), 0u);
}

// A source with no current file (-1) is rejected with errFileStructure before any cache folder is
// named.
TEST_F(RWBufTest, SourceNeedsACurrentFileAndACacheFolder) {
    TRWBuf buf = makeBuf();
    block_.CurrentFile = -1;
    EXPECT_EQ(buf.SetSource(block_), errFileStructure);
    EXPECT_EQ(buf.WorkDir, "");

    // A program folder that is a file: no cache folder can be made there.
    std::ofstream(dir_ / "plain") << "x";
    // A failed SetSource leaves the header it had before unchanged. After that, reads give
    // errGeneral and WAV names come back empty.
    TRWBuf blocked(dir_ / "plain");
    blocked.Header.SourceName = "before";
    block_.CurrentFile = 0;
    EXPECT_EQ(blocked.SetSource(block_), errNoCacheFolder);
    EXPECT_EQ(blocked.Header.SourceName, "before");
    TDoubleArray v;
    EXPECT_EQ(blocked.ReadBufFile(bkSignal, 1, 0, nullptr, nullptr, nullptr, v, 5, 0), errGeneral);
    EXPECT_EQ(blocked.GetWavFileName("M001.vmd"), "");
}

// Before SetSource, the buffer has no folder of its own, so ClearWorkDir leaves even a stale file
// in place. Afterwards, ClearWorkDir(false) removes files, hidden ones included, but keeps
// subfolders and everything outside the folder.
TEST_F(RWBufTest, ClearWorkDirRemovesOnlyItsOwnFiles) {
    fs::create_directories(workDir() / "sub");
    std::ofstream(workDir() / "left.hhc") << "x";
    std::ofstream(dir_ / "beside.ini") << "x";
    TRWBuf buf = makeBuf();
    // Nothing named yet in this run: nothing is deleted.
    EXPECT_EQ(buf.ClearWorkDir(true), errOk);
    EXPECT_TRUE(fs::exists(workDir() / "left.hhc"));

    ASSERT_EQ(buf.SetSource(block_), errOk);
    std::ofstream(workDir() / ".hidden") << "x";
    EXPECT_EQ(buf.ClearWorkDir(false), errOk);
    EXPECT_FALSE(fs::exists(workDir() / "left.hhc"));
    EXPECT_FALSE(fs::exists(workDir() / ".hidden"));
    EXPECT_TRUE(fs::is_directory(workDir() / "sub"));
    EXPECT_TRUE(fs::exists(dir_ / "beside.ini"));
    // A subfolder keeps the folder from being removed.
    EXPECT_EQ(buf.ClearWorkDir(true), errGeneral);
    EXPECT_FALSE(buf.WorkDir.empty());
    fs::remove(workDir() / "sub");
    EXPECT_EQ(buf.ClearWorkDir(true), errOk);
    EXPECT_EQ(buf.WorkDir, "");
    EXPECT_FALSE(fs::exists(workDir()));
    EXPECT_TRUE(fs::exists(dir_ / "beside.ini"));
}

// The cache folder belongs to one living run: what a killed run left is
// removed, a second living run takes a folder of its own and never touches
// the first one's files, and a copy of a buffer shares its folder.
TEST_F(RWBufTest, CacheFolderBelongsToOneLivingRun) {
    // WorkTemp and WorkTemp-3 are set up as leftovers of a run that is no longer alive. The first
    // buffer takes WorkTemp, empties it and removes WorkTemp-3. The second, while the first is
    // alive, gets WorkTemp-2, and clearing it leaves the first's mine.hhc in place.
    fs::create_directories(workDir());
    std::ofstream(workDir() / "dead.hhc") << "x";
    fs::create_directories(dir_ / "WorkTemp-3");
    std::ofstream(dir_ / "WorkTemp-3" / "dead.hhc") << "x";

    TRWBuf first = makeBuf();
    ASSERT_EQ(first.EnsureWorkDir(), errOk);
    EXPECT_EQ(first.WorkDir, workDir().string() + "/");
    EXPECT_FALSE(fs::exists(workDir() / "dead.hhc"));
    EXPECT_FALSE(fs::exists(dir_ / "WorkTemp-3"));
    std::ofstream(workDir() / "mine.hhc") << "x";

    TRWBuf second = makeBuf();
    ASSERT_EQ(second.SetSource(block_), errOk);
    EXPECT_EQ(second.WorkDir, (dir_ / "WorkTemp-2").string() + "/");
    EXPECT_EQ(second.ClearWorkDir(false), errOk);
    EXPECT_TRUE(fs::exists(workDir() / "mine.hhc"));
    std::ofstream(dir_ / "WorkTemp-2" / "other.hhc") << "x";

    // A copy of a buffer reuses its folder instead of taking a new one.
    TRWBuf copy = first;
    ASSERT_EQ(copy.EnsureWorkDir(), errOk);
    EXPECT_EQ(copy.WorkDir, first.WorkDir);
    {
        // A third run while both live: the second one's folder stays.
        TRWBuf third = makeBuf();
        // The numbering takes the next free suffix, 3, and does not treat WorkTemp-2, owned by a
        // living run, as a leftover.
        ASSERT_EQ(third.EnsureWorkDir(), errOk);
        EXPECT_EQ(third.WorkDir, (dir_ / "WorkTemp-3").string() + "/");
        EXPECT_TRUE(fs::exists(dir_ / "WorkTemp-2" / "other.hhc"));
    }
    EXPECT_EQ(second.ClearWorkDir(true), errOk);
    EXPECT_EQ(first.ClearWorkDir(true), errOk);
    EXPECT_FALSE(fs::exists(workDir()));
    EXPECT_FALSE(fs::exists(dir_ / "WorkTemp-2"));
}

// The data start at 46 (WavHeaderSize), so the RIFF size is 46 + 2000 - 8 = 2038. The fmt chunk is
// 18 bytes, including a zero extra-size field at 36. It declares PCM, one channel and 16 bits, so
// the byte rate is twice the sample rate, 5470 = 2 * 2735, and the data size is 2 bytes per
// sample.
TEST_F(RWBufTest, WavHeaderForOneThousandSamples) {
    const auto h = MakeWavHeader(1000);
    const std::vector<uint8_t> b(h.begin(), h.end());
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(le32(b, 4), 2038u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), 18u);
    EXPECT_EQ(le16(b, 20), 1);
    EXPECT_EQ(le16(b, 22), 1);
    EXPECT_EQ(le32(b, 24), 2735u);
    EXPECT_EQ(le32(b, 28), 5470u);
    EXPECT_EQ(le16(b, 32), 2);
    EXPECT_EQ(le16(b, 34), 16);
    EXPECT_EQ(le16(b, 36), 0);
    EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 42), "data");
    EXPECT_EQ(le32(b, 42), 2000u);
}

TEST_F(RWBufTest, WavSamplesLoseTheFirstBlocksDcOffset) {
    struct Case {
        const char* what;
        std::vector<double> values;
        int16_t offset;
        std::vector<int16_t> first; // the first samples written
    };
    auto alternating = [](double a, double b, std::size_t n) {
        std::vector<double> v(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = i % 2 == 0 ? a : b;
        return v;
    };
    // Offsets computed by hand: round each value (halves to even), sum,
    // divide truncating toward zero.
    std::vector<double> withPeak = alternating(100.4, 100.6, 5000);
    // Rounded, the 5000 alternating values sum to 2500 * 100 + 2500 * 101 = 502500. Replacing one
    // rounded 100 with 40000 gives 542400, and 542400 / 5000 = 108.48.
    withPeak[2] = 40000.0; // (502500 - 100 + 40000) / 5000 = 108.48 -> offset 108
    std::vector<double> long12000(12000, 10.0);
    std::fill(long12000.begin() + 10000, long12000.end(), 1e6); // beyond the first 10000: not in the offset
    // Traces: 502500 / 5000 = 100.5, truncated to 100, gives samples 0, 1. Rounding {2.5, 3.5,
    // 0.5, -0.5} gives {2, 4, 0, 0}, and 6 / 4 truncates to 1. With {-40000, 0}, the offset -20000
    // is taken away before clipping, giving -20000 and 20000.
    const Case cases[] = {
        {"alternating .4/.6", alternating(100.4, 100.6, 5000), 100, {0, 1, 0, 1}},
        {"negative truncates toward zero", alternating(-100.4, -100.6, 5000), -100, {0, -1, 0, -1}},
        {"halves to even", {2.5, 3.5, 0.5, -0.5}, 1, {1, 3, -1, -1}},
        {"clipped above", withPeak, 108, {-8, -7, 32767, -7}},
        {"clipped both ways", {-40000.0, 40000.0}, 0, {-32768, 32767}},
        {"offset beyond 16 bits", {-40000.0, 0.0}, -20000, {-20000, 20000}},
        {"offset from the first 10000 values", long12000, 10, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRWBuf buf = makeBuf();
        const std::string name = buf.GetWavFileName("N1.vmd");
        TBufFile f;
        // A new buffer for each case, so WavDcOffset comes only from this case's first block.
        ASSERT_EQ(buf.CreateWavFile(static_cast<int32_t>(c.values.size()), name, f), errOk);
        TSmallIntArray buffer;
        ASSERT_EQ(buf.WriteWavSamples(c.values, static_cast<int32_t>(c.values.size()), buffer, f), errOk);
        ASSERT_EQ(f.Commit(), errOk);
        EXPECT_EQ(buf.WavDcOffset, c.offset);
        const auto bytes = readBytes(name);
        ASSERT_EQ(bytes.size(), WavHeaderSize + 2 * c.values.size());
        for (std::size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(static_cast<int16_t>(le16(bytes, WavHeaderSize + 2 * i)), c.first[i]) << i;
    }
}

// The offset comes from the first block only: {50, 50} gives 50. The second block {0, 60} then
// becomes -50 and 10, and buffer holds the samples of the last block written.
TEST_F(RWBufTest, LaterWavBlocksKeepTheFirstOffset) {
    TRWBuf buf = makeBuf();
    const std::string name = buf.GetWavFileName("N1.vmd");
    TBufFile f;
    ASSERT_EQ(buf.CreateWavFile(4, name, f), errOk);
    TSmallIntArray buffer;
    const std::vector<double> first = {50.0, 50.0}, second = {0.0, 60.0};
    ASSERT_EQ(buf.WriteWavSamples(first, 2, buffer, f), errOk);
    ASSERT_EQ(buf.WriteWavSamples(second, 2, buffer, f), errOk);
    EXPECT_EQ(buf.WavDcOffset, 50);
    EXPECT_EQ(buffer[0], -50);
    EXPECT_EQ(buffer[1], 10);
    // A count of 0 is rejected and closes the file. Since it was never committed, no WAV file
    // remains.
    EXPECT_EQ(buf.WriteWavSamples(second, 0, buffer, f), errGeneral);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_FALSE(fs::exists(name)); // never committed
}

} // namespace
