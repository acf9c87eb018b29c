#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public testing::Test {
protected:
    void TearDown() override { kel::setAtomicWriteFailurePoint(std::nullopt); }
    static std::string read(const fs::path& p) { return kel::test::readWholeFile(p); }
    size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_.path()), {})); }

    kel::test::TempFolder dir_;
};

TEST_F(AtomicFileTest, WritesNewAndReplacesOldWithoutLeftovers)
{
    const fs::path file = dir_ / "a.ini";
    EXPECT_EQ(kel::writeFileAtomically(file, std::string_view("first\r\n")), kel::errOk);
    EXPECT_EQ(read(file), "first\r\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(kel::writeFileAtomically(file, std::string_view("second")), kel::errOk);
    EXPECT_EQ(read(file), "second");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(kel::writeFileAtomically(file, std::string_view()), kel::errOk);
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, AFailedWriteKeepsTheOldFile)
{
    const fs::path file = dir_ / "b.ini";
    ASSERT_EQ(kel::writeFileAtomically(file, std::string_view("good old content")), kel::errOk);
    for (size_t failAfter : {0u, 3u, 100u}) {
        SCOPED_TRACE(failAfter);
        kel::setAtomicWriteFailurePoint(failAfter);
        EXPECT_EQ(kel::writeFileAtomically(file, std::string_view("new content that is cut short")),
                  kel::errFileWrite);
        EXPECT_EQ(read(file), "good old content");
        EXPECT_EQ(entries(), 1u); // no temporary file left behind
    }
    kel::setAtomicWriteFailurePoint(std::nullopt);
    EXPECT_EQ(kel::writeFileAtomically(file, std::string_view("new")), kel::errOk);
    EXPECT_EQ(read(file), "new");
}

TEST_F(AtomicFileTest, MissingFolderFails)
{
    EXPECT_EQ(kel::writeFileAtomically(dir_.path() / "no" / "such.ini", std::string_view("x")), kel::errFileWrite);
}

} // namespace
