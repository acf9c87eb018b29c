#include "support/FileBytes.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

std::vector<uint8_t> pattern(std::size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

// Whole files of every size come back byte for byte, and a start read takes
// no more than asked while still telling the whole size.
TEST(FileBytes, ReadsWholeFilesAndTheirStarts)
{
    kel::test::TempFolder dir;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{400}, std::size_t{4096},
                                   std::size_t{70001}}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> bytes = pattern(size);
        const std::string path = (dir / ("f" + std::to_string(size))).string();
        kel::test::writeWholeFile(path, std::string(bytes.begin(), bytes.end()));

        EXPECT_EQ(kel::readFileBytes(path), bytes);

        int64_t fileSize = -1;
        const auto start = kel::readFileStart(path, 400, fileSize);
        ASSERT_TRUE(start.has_value());
        EXPECT_EQ(*start, std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::min<std::size_t>(size, 400)));
        EXPECT_EQ(fileSize, static_cast<int64_t>(size));
    }
}

// A file that tells no size (as the kernel's own files do) is still read to
// its end: the size is a hint, not the limit.
TEST(FileBytes, ReadsAFileThatTellsNoSize)
{
    const auto status = kel::readFileBytes("/proc/self/status");
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(std::string(status->begin(), status->end()).find("Name:"), std::string::npos);
}

// Nothing but a regular file is opened: a pipe would block the reader for
// good, and a folder or a missing name has no content.
TEST(FileBytes, RefusesWhatIsNoRegularFile)
{
    kel::test::TempFolder dir;
    const std::string pipe = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, dir.path().string(), (dir / "missing").string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(kel::readFileBytes(path).has_value());
        int64_t fileSize = 17;
        EXPECT_FALSE(kel::readFileStart(path, 400, fileSize).has_value());
        EXPECT_EQ(fileSize, 17);
    }
}

} // namespace
