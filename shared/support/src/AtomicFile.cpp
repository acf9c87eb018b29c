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

TAtomicFileWriter::~TAtomicFileWriter()
{
    Discard();
}

int TAtomicFileWriter::Open(const std::filesystem::path& target)
{
    Discard();
    fd_ = createTemporary(target, temp_);
    if (fd_ < 0)
        return errFileWrite;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd_, old.st_mode & 07777);
    target_ = target;
    written_ = 0;
    return errOk;
}

int TAtomicFileWriter::Write(std::string_view bytes)
{
    if (fd_ < 0)
        return errFileWrite;
    const long long failAt = gFailurePoint.load();
    if (failAt >= 0 && written_ + bytes.size() > static_cast<unsigned long long>(failAt)) {
        Discard();
        return errFileWrite;
    }
    written_ += bytes.size();
    buffer_.append(bytes);
    constexpr std::size_t FlushSize = 1 << 20;
    return buffer_.size() >= FlushSize ? Flush() : errOk;
}

int TAtomicFileWriter::Flush()
{
    if (fd_ < 0)
        return errFileWrite;
    const bool ok = writeAll(fd_, reinterpret_cast<const uint8_t*>(buffer_.data()), buffer_.size());
    buffer_.clear();
    if (!ok) {
        Discard();
        return errFileWrite;
    }
    return errOk;
}

int TAtomicFileWriter::Commit()
{
    if (Flush() != errOk)
        return errFileWrite;
    bool ok = ::fsync(fd_) == 0;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0)
        ok = false;
    if (!ok) {
        ::unlink(temp_.c_str());
        temp_.clear();
        return errFileWrite;
    }
    temp_.clear();
    syncFolder(target_);
    return errOk;
}

void TAtomicFileWriter::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    buffer_.clear();
}

} // namespace kel
