/*
 * Claims run folders with flock on an open directory descriptor, so that processes can tell a
 * folder in use from one left behind. Take and CreateUnique create or open a folder, take an
 * exclusive non-blocking lock, then check that the locked descriptor is still the folder under
 * that name. removeDeadRunFolders deletes a folder only when it can take that lock, which means no
 * process holds it. Release closes the descriptor, which drops the lock but leaves the folder in
 * place.
 */
#include "support/RunFolder.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel {
namespace {

int openFolder(const std::filesystem::path& folder)
{
    // O_NOFOLLOW refuses a symlink at the path. O_CLOEXEC stops child processes from inheriting
    // the descriptor and holding the lock.
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The locked descriptor still belongs to the folder under that name.
bool standsUnder(int fd, const std::filesystem::path& folder)
{
    struct stat held {}, named {};
    // st_nlink > 0 rejects a folder deleted after it was opened. The inode and device check
    // rejects a new folder made under the same name.
    return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::lstat(folder.c_str(), &named) == 0
           && named.st_ino == held.st_ino && named.st_dev == held.st_dev;
}

} // namespace

TRunFolderLock& TRunFolderLock::operator=(TRunFolderLock&& other) noexcept
{
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

TRunFolderLock::TTake TRunFolderLock::Take(const std::filesystem::path& folder)
{
    Release();
    error_ = 0;
    // The retries are bounded. After ten folders in a row are removed during the attempt, the
    // result is Failed with error_ left at 0.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            error_ = errno;
            return TTake::Failed;
        }
        const int fd = openFolder(folder);
        if (fd < 0) {
            error_ = errno;
            return TTake::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            // Another process holds the lock. error_ stays 0.
            return TTake::Busy;
        }
        if (standsUnder(fd, folder)) {
            fd_ = fd;
            path_ = folder;
            return TTake::Taken;
        }
        ::close(fd); // a clean-up removed it in between: make it anew
    }
    return TTake::Failed;
}

bool TRunFolderLock::CreateUnique(const std::filesystem::path& parent, const std::string& prefix)
{
    Release();
    for (int attempt = 0; attempt < 10; ++attempt) {
        // mkdtemp replaces the six X characters with a unique suffix and creates the folder with
        // owner-only permissions.
        std::string name = (parent / (prefix + "XXXXXX")).string();
        if (::mkdtemp(name.data()) == nullptr)
            return false;
        const int fd = openFolder(name);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && standsUnder(fd, name)) {
            fd_ = fd;
            path_ = name;
            return true;
        }
        ::close(fd); // a clean-up took it before the lock: it removes it
    }
    return false;
}

void TRunFolderLock::Release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    path_.clear();
}

int removeDeadRunFolders(const std::filesystem::path& parent, std::string_view prefix)
{
    std::vector<std::filesystem::path> candidates;
    std::error_code ec;
    // All candidates are collected before any removal, so deleting does not disturb the directory
    // walk.
    for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(prefix))
            candidates.push_back(it->path());
    int removed = 0;
    for (const std::filesystem::path& folder : candidates) {
        const int fd = openFolder(folder);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && standsUnder(fd, folder)) {
            std::error_code rc;
            // remove_all returns -1 on failure. Such a folder is not counted.
            if (std::filesystem::remove_all(folder, rc) != static_cast<std::uintmax_t>(-1) && !rc)
                ++removed;
        }
        ::close(fd);
    }
    return removed;
}

} // namespace kel
