#include "kelconv/ExportIo.h"

#include "support/ErrorCode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace kel {
namespace {

std::atomic<unsigned> gStreamCounter{0};

std::filesystem::path folderOf(const std::filesystem::path& target)
{
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

} // namespace

std::ptrdiff_t TMemoryByteSource::Read(std::span<uint8_t> buffer)
{
    const std::size_t n = std::min(buffer.size(), bytes_.size() - pos_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), n, buffer.begin());
    pos_ += n;
    return static_cast<std::ptrdiff_t>(n);
}

TFileByteSource::~TFileByteSource()
{
    if (file_)
        std::fclose(file_);
}

int TFileByteSource::Open(const std::string& fileName, int64_t offset)
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    file_ = std::fopen(fileName.c_str(), "rb");
    if (!file_)
        return errFileRead;
    if (offset < 0 || ::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
        std::fclose(file_);
        file_ = nullptr;
        return errFileRead;
    }
    return errOk;
}

std::ptrdiff_t TFileByteSource::Read(std::span<uint8_t> buffer)
{
    if (!file_)
        return -1;
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file_);
    if (n < buffer.size() && std::ferror(file_))
        return -1;
    return static_cast<std::ptrdiff_t>(n);
}

TAtomicStream::~TAtomicStream()
{
    Abandon();
}

int TAtomicStream::Open(const std::filesystem::path& target)
{
    Abandon();
    target_ = target;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = folderOf(target) / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "."
                                    + std::to_string(gStreamCounter.fetch_add(1)) + ".tmp");
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            return errOk;
        if (errno != EEXIST)
            break;
    }
    temp_.clear();
    return errFileWrite;
}

int TAtomicStream::Append(std::span<const uint8_t> bytes)
{
    if (fd_ < 0)
        return errFileWrite;
    const uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errFileWrite;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return errOk;
}

int TAtomicStream::Commit()
{
    if (fd_ < 0)
        return errFileWrite;
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        Abandon();
        return errFileWrite;
    }
    temp_.clear();
    const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir); // best effort: the rename has happened
        ::close(dir);
    }
    return errOk;
}

void TAtomicStream::Abandon()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
        temp_.clear();
    }
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace kel
