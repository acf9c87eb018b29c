#include "tddata/NewBuf.h"

#include "TempFolder.h"
#include "support/ErrorCode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using namespace kel;
using kel::testing_support::makeTempFolder;
using kel::testing_support::readBytes;

namespace {

class NewBufTest : public testing::Test {
protected:
    void SetUp() override {
        block_.FileCount = 1;
        block_.Files[0].FileName = "R7.vmd";
        block_.Files[0].HeaderCrc = 77;
        ASSERT_EQ(buf_.SetSource(block_), errOk);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Files under their own names (a file being written has a hidden
    // temporary name).
    std::size_t filesInCache() const {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir_ / "WorkTemp"))
            if (e.path().filename().string()[0] != '.') ++n;
        return n;
    }

    fs::path dir_ = makeTempFolder("kel_newbuf_");
    TRWBuf buf_{dir_, [](const fs::path&) -> std::optional<uint64_t> { return uint64_t{1} << 40; }};
    TMultiFileDataStru block_;
    // Channel Z1 (direction 5) and the noise channel.
    const std::vector<TNewBufFileSpec> specs_ = {{bkSignal, 5, 0}, {bkNoise, 6, 0}};
};

TEST_F(NewBufTest, ConversionBecomesVisibleOnlyWhenCommitted) {
    const std::string wav = buf_.GetWavFileName("R7.vmd");
    {
        TNewBufFiles files(buf_);
        ASSERT_EQ(files.Create(specs_, 6, 4, wav), errOk);
        const std::vector<double> z = {0.1, 0.2, 0.3, 0.4};
        ASSERT_EQ(files.Append(0, z), errOk);
        // Cancelled here: nothing may be found afterwards.
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "WorkTemp"), {}), 0);
    TDoubleArray v;
    EXPECT_EQ(buf_.ReadBufFile(bkSignal, 5, 0, nullptr, nullptr, nullptr, v, 6, 0), errFileMissing);

    TNewBufFiles files(buf_);
    ASSERT_EQ(files.Create(specs_, 6, 4, wav), errOk);
    const std::vector<double> z = {0.1, 0.2, 0.3, 0.4};
    std::vector<double> noise = {30720.0, 0.0, -30720.0, 15360.0};
    ASSERT_EQ(files.Append(0, z), errOk);
    ASSERT_EQ(files.AppendNoise(1, noise), errOk);
    ASSERT_EQ(files.AppendZeros(2), errOk); // buffer longer than the recording
    EXPECT_EQ(filesInCache(), 0u);
    ASSERT_EQ(files.Commit(), errOk);
    EXPECT_EQ(filesInCache(), 3u);

    ASSERT_EQ(buf_.ReadBufFile(bkSignal, 5, 0, nullptr, nullptr, nullptr, v, 6, 0), errOk);
    EXPECT_EQ(v, (TDoubleArray{0.1, 0.2, 0.3, 0.4, 0.0, 0.0}));
    // 30720 counts are -1.0 in the noise cache file (scale -1/30720).
    ASSERT_EQ(buf_.ReadBufFile(bkNoise, 6, 0, nullptr, nullptr, nullptr, v, 6, 0), errOk);
    EXPECT_EQ(v, (TDoubleArray{-1.0, 0.0, 1.0, -0.5, 0.0, 0.0}));
    // The WAV file keeps the counts less their DC offset: (30720 + 0 -
    // 30720 + 15360) div 4 = 3840.
    const auto bytes = readBytes(wav);
    ASSERT_EQ(bytes.size(), WavHeaderSize + 8);
    auto sample = [&](int i) {
        return static_cast<int16_t>(bytes[WavHeaderSize + 2 * i] | (bytes[WavHeaderSize + 2 * i + 1] << 8));
    };
    EXPECT_EQ(sample(0), 30720 - 3840);
    EXPECT_EQ(sample(2), -32768); // -34560 clipped
}

TEST_F(NewBufTest, FailedCreationLeavesNothing) {
    TNewBufFiles files(buf_);
    // A WAV name in a folder that does not exist: the WAV creation fails
    // after both cache files were created.
    EXPECT_EQ(files.Create(specs_, 4, 4, (dir_ / "missing" / "x.wav").string()), errFileWrite);
    EXPECT_EQ(files.FileCount(), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "WorkTemp"), {}), 0);
    EXPECT_EQ(files.Append(0, std::vector<double>{1.0}), errGeneral);
}

} // namespace
