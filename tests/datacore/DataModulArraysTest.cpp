// The data module's sample and work arrays: sized for the whole block, and
// filled from a 400-byte header file's frames, a Hand-Arm HiDyn recording
// merged so that reading it again gives the same samples.
#include "tddata/DataModul.h"

#include "TempFolder.h"
#include "instrument/CodeTables.h"
#include "support/ErrorCode.h"
#include "tddata/RawSamples.h"
#include "tddata/TdIniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace fs = std::filesystem;
using namespace kel;
using kel::testing_support::makeTempFolder;

namespace {

class DataModulArrays : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = makeTempFolder("kel_arrays_");
        ini_ = std::make_unique<TTdIniFile>(dir_ / "KelTremoda.ini", dir_.string());
        module_ = std::make_unique<TDataModul>(*ini_);
        block_ = std::make_unique<TMultiFileDataStru>();
        TDataModul::InitMultiFileData(*block_);
        block_->Folder = dir_.string() + "/";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A 400-byte header (its bytes are not read here) and the frames.
    static std::vector<uint8_t> FileBytes(const std::vector<std::vector<int16_t>>& frames)
    {
        std::vector<uint8_t> bytes(OldRawDataStart, 0);
        for (const auto& frame : frames)
            for (const int16_t v : frame) {
                bytes.push_back(static_cast<uint8_t>(v & 0xff));
                bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
            }
        return bytes;
    }

    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A Hand-Arm HiDyn file of four frames: rows of codes 0, 3, 1, 4, 2, 5,
    // first ranges 2^-10 per count, second ranges 2^-7 per count (binary
    // fractions, so the replacements are exact: 8 first-range counts per
    // second-range count).
    TMeasFileInfo& AddHiDynFile(const std::string& name)
    {
        TMeasFileInfo& f = block_->Files[block_->FileCount++];
        f.FileName = name;
        f.RawInFile = true;
        f.MeasKind = mkHandArmHiDyn;
        f.ChannelCount = 6;
        f.SampleCount = 4;
        f.FFTLength = 4;
        f.BufferLength = 4;
        const int codes[6] = {0, 3, 1, 4, 2, 5};
        for (int r = 0; r < 6; ++r) {
            f.ChanInfo[r].Active = true;
            f.ChanInfo[r].SourceIndex = codes[r];
            f.ChanInfo[r].Direction = static_cast<uint8_t>(codes[r]);
            f.ChanInfo[r].Scale = codes[r] < 3 ? 0.0009765625 : 0.0078125;
        }
        //          X first, X second, Y first, Y second, Z first, Z second
        WriteFile(name, FileBytes({{2020, 202, 10, 1, -5, 0},
                                   {2047, 300, 2021, 250, -2047, -400},
                                   {-2048, -260, -2021, -310, 0, 0},
                                   {7, 1, 8, 1, 9, 1}}));
        return f;
    }

    fs::path dir_;
    std::unique_ptr<TTdIniFile> ini_;
    std::unique_ptr<TDataModul> module_;
    std::unique_ptr<TMultiFileDataStru> block_;
};

TEST_F(DataModulArrays, SizedForTheWholeBlock)
{
    struct File {
        int32_t channels, samples, bufferLength, fftLength;
        bool rawInFile;
    };
    const struct {
        const char* name;
        std::vector<File> files;
        std::size_t rows, samples, response, buffers;
    } cases[] = {
        // Largest channel count and sample count may come from different files.
        {"largest of each", {{3, 5000, 8192, 8192, true}, {5, 1000, 1024, 1024, true}}, 5, 5000, 8192, 8193},
        {"no file read directly: no response", {{3, 100, 128, 128, false}}, 3, 100, 0, 129},
        // The response follows the files read directly only; the buffers every file.
        {"meter file's longer FFT", {{2, 900, 1024, 1024, true}, {1, 70000, 70000, 65536, false}}, 2, 70000, 1024,
         70001},
        {"negative counts count as 0", {{-3, -5, -1, -8, true}}, 0, 0, 0, 1},
        {"channel count above 6", {{9, 10, 16, 16, true}}, 6, 10, 16, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDataModul::InitMultiFileData(*block_);
        for (const File& f : c.files) {
            TMeasFileInfo& info = block_->Files[block_->FileCount++];
            info.ChannelCount = f.channels;
            info.SampleCount = f.samples;
            info.BufferLength = f.bufferLength;
            info.FFTLength = f.fftLength;
            info.RawInFile = f.rawInFile;
        }
        module_->FreeSampleArrays();
        ASSERT_EQ(module_->AllocRawArrays(*block_), errOk);
        ASSERT_EQ(module_->AllocWorkArrays(*block_), errOk);
        for (std::size_t j = 0; j < 6; ++j)
            EXPECT_EQ(module_->RawData[j].size(), j < c.rows ? c.samples : 0u) << "row " << j;
        EXPECT_EQ(module_->WeightResponse.size(), c.response);
        EXPECT_EQ(module_->WorkBuffer.size(), c.buffers);
        EXPECT_EQ(module_->SignalBuffer.size(), c.buffers);
        EXPECT_EQ(module_->ResultBuffer.size(), c.buffers);
    }
}

// Pairs X, Y, Z; first-range counts beyond +-2020 are replaced by the second
// range's value in first-range counts (x8 here): 2047 -> 2400, 2021 ->
// 2000, -2047 -> -3200, -2048 -> -2080, -2021 -> -2480; 2020 stays.
TEST_F(DataModulArrays, HiDynFileReadsTheSameMergedSamplesAgain)
{
    TMeasFileInfo& file = AddHiDynFile("hidyn.hhd");
    const std::vector<std::vector<int16_t>> merged = {
        {2020, 2400, -2080, 7}, {10, 2000, -2480, 8}, {-5, -3200, 0, 9}};
    for (const int pass : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "read " << pass);
        ASSERT_EQ(module_->ReadRawData(*block_, 0), errOk);
        EXPECT_EQ(block_->CurrentFile, 0);
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_EQ(std::vector<int16_t>(module_->RawData[j]), merged[j]) << "row " << j;
        for (std::size_t j = 3; j < 6; ++j)
            EXPECT_TRUE(module_->RawData[j].empty()) << "row " << j;
        EXPECT_EQ(file.ChannelCount, 3);
        EXPECT_EQ(file.MeasKind, mkHandArm);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(file.ChanInfo[r].SourceIndex, r);
        EXPECT_FALSE(file.ChanInfo[3].Active);
        EXPECT_EQ(file.StoredLayout.ChannelCount, 6);
        EXPECT_EQ(file.StoredLayout.MeasKind, mkHandArmHiDyn);
        EXPECT_EQ(module_->WorkBuffer.size(), 5u);
        EXPECT_EQ(module_->WeightResponse.size(), 4u);
    }
}

// The data after the header are shorter than announced: read frames only,
// the rest 0; rows beyond the file's channels keep the block's length.
TEST_F(DataModulArrays, ShortDataAndNarrowerFileOfTheBlock)
{
    TMeasFileInfo& wide = block_->Files[block_->FileCount++];
    wide.ChannelCount = 3;
    wide.SampleCount = 2;
    TMeasFileInfo& f = block_->Files[block_->FileCount++];
    f.FileName = "short.hhd";
    f.RawInFile = true;
    f.ChannelCount = 2;
    f.SampleCount = 4;
    f.FFTLength = 4;
    f.BufferLength = 4;
    WriteFile(f.FileName, FileBytes({{1, -1}, {2, -2}}));
    ASSERT_EQ(module_->ReadRawData(*block_, 1), errOk);
    EXPECT_EQ(std::vector<int16_t>(module_->RawData[0]), (std::vector<int16_t>{1, 2, 0, 0}));
    EXPECT_EQ(std::vector<int16_t>(module_->RawData[1]), (std::vector<int16_t>{-1, -2, 0, 0}));
    EXPECT_EQ(std::vector<int16_t>(module_->RawData[2]), (std::vector<int16_t>(4, 0)));
    EXPECT_EQ(block_->CurrentFile, 1);
}

class FailingSource : public TByteSource {
public:
    int64_t Size() const override { return 1000; }
    int64_t ReadAt(int64_t, std::span<uint8_t>) override { return -1; }
};

TEST_F(DataModulArrays, FailuresLeaveNoCurrentFile)
{
    TMeasFileInfo& f = AddHiDynFile("hidyn.hhd");
    WriteFile("header-only.hhd", std::vector<uint8_t>(399, 0));
    const struct {
        const char* name;
        const char* fileName;
        int channels;
        int fileIndex;
        int expected;
    } cases[] = {
        {"missing file", "none.hhd", 6, 0, errFileMissing},
        {"shorter than its header", "header-only.hhd", 6, 0, errFileStructure},
        {"channel count the frames cannot hold", "hidyn.hhd", 7, 0, errFileStructure},
        {"no such file in the block", "hidyn.hhd", 6, 1, errGeneral},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.FileName = c.fileName;
        f.ChannelCount = c.channels;
        block_->CurrentFile = 0;
        EXPECT_EQ(module_->ReadRawData(*block_, c.fileIndex), c.expected);
        if (c.expected != errGeneral) {
            EXPECT_EQ(block_->CurrentFile, -1);
        }
        EXPECT_EQ(f.MeasKind, mkHandArmHiDyn) << "not merged";
    }
    f.ChannelCount = 6;
    FailingSource failing;
    EXPECT_EQ(module_->ReadRawData(*block_, 0, failing), errFileRead);
    EXPECT_EQ(block_->CurrentFile, -1);
    EXPECT_EQ(module_->MergeHiDyn(*block_), errGeneral);
}

} // namespace
