#include "support/AtomicFile.h"

#include "support/ErrorCode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel {
namespace {

// -1 means "no failure point set".
std::atomic<long long> gFailurePoint{-1};
std::atomic<unsigned> gTempCounter{0};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool close()
    {
        if (fd_ < 0)
            return true;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Creates a temporary file beside the target that no other writer can share.
int createTemporary(const std::filesystem::path& target, std::filesystem::path& tempPath)
{
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "."
                                 + std::to_string(gTempCounter.fetch_add(1)) + ".tmp";
        tempPath = folder / name;
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void syncFolder(const std::filesystem::path& target)
{
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get()); // best effort: the rename itself already happened
}

} // namespace

int writeFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes)
{
    std::filesystem::path tempPath;
    FileDescriptor fd(createTemporary(target, tempPath));
    if (fd.get() < 0)
        return errFileWrite;

    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd.get(), old.st_mode & 07777);

    const long long failAt = gFailurePoint.load();
    bool ok;
    if (failAt >= 0) {
        const auto partial = std::min<unsigned long long>(static_cast<unsigned long long>(failAt), bytes.size());
        writeAll(fd.get(), bytes.data(), static_cast<std::size_t>(partial));
        ok = false;
    } else {
        ok = writeAll(fd.get(), bytes.data(), bytes.size()) && ::fsync(fd.get()) == 0;
    }
    ok = fd.close() && ok;
    if (ok && ::rename(tempPath.c_str(), target.c_str()) != 0)
        ok = false;
    if (!ok) {
        ::unlink(tempPath.c_str());
        return errFileWrite;
    }
    syncFolder(target);
    return errOk;
}

int writeFileAtomically(const std::filesystem::path& target, std::string_view bytes)
{
    return writeFileAtomically(target, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void setAtomicWriteFailurePoint(std::optional<std::size_t> bytesBeforeFailure)
{
    gFailurePoint.store(bytesBeforeFailure ? static_cast<long long>(*bytesBeforeFailure) : -1);
}

} // namespace kel
