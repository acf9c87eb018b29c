#include "support/RunFolder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A folder held by a living process stays; once that process is killed its
// folder is a leftover that the next clean-up removes. A folder of another
// name is never touched.
TEST(RunFolder, CleanUpRemovesOnlyTheFoldersOfDeadRuns)
{
    kel::test::TempFolder dir;
    fs::create_directory(dir / "run-old");
    kel::test::writeWholeFile(dir / "run-old" / "cache", "x");
    fs::create_directory(dir / "other");

    kel::TRunFolderLock mine;
    ASSERT_TRUE(mine.CreateUnique(dir.path(), "run-"));
    kel::test::writeWholeFile(mine.Path() / "cache", "x");

    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        kel::TRunFolderLock held;
        const bool taken = held.Take(dir / "run-child") == kel::TRunFolderLock::TTake::Taken;
        ::write(ready[1], taken ? "y" : "n", 1);
        char c;
        ::read(release[0], &c, 1); // killed while waiting here
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');

    // Another run cannot take a living run's folder.
    kel::TRunFolderLock other;
    EXPECT_EQ(other.Take(dir / "run-child"), kel::TRunFolderLock::TTake::Busy);
    EXPECT_EQ(other.Take(mine.Path()), kel::TRunFolderLock::TTake::Busy);

    EXPECT_EQ(kel::removeDeadRunFolders(dir.path(), "run-"), 1); // run-old
    EXPECT_TRUE(fs::exists(mine.Path() / "cache"));
    EXPECT_TRUE(fs::exists(dir / "run-child"));

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(kel::removeDeadRunFolders(dir.path(), "run-"), 1); // run-child
    EXPECT_FALSE(fs::exists(dir / "run-child"));
    EXPECT_TRUE(fs::exists(mine.Path() / "cache"));
    EXPECT_TRUE(fs::exists(dir / "other"));

    // Given up, it is a leftover too; a folder that cannot be made fails.
    const fs::path path = mine.Path();
    mine.Release();
    EXPECT_EQ(kel::removeDeadRunFolders(dir.path(), "run-"), 1);
    EXPECT_FALSE(fs::exists(path));
    kel::test::writeWholeFile(dir / "file", "x");
    EXPECT_EQ(other.Take(dir / "file" / "sub"), kel::TRunFolderLock::TTake::Failed);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

} // namespace
