/*
 * Provides byte sources for the exporters and two small helpers. TMemoryByteSource hands out a
 * held buffer from its current position. TFileByteSource opens only regular files, never blocking
 * on a FIFO or device, seeks to a start offset and fills each read as far as the file allows.
 * After a failed Open it holds no file, so a later Read returns -1. HasCalendarDate and FileNameOf
 * are used to name outputs.
 */
#include "kelconv/ExportIo.h"

#include "support/ErrorCode.h"
#include "support/FileIo.h"
#include "support/Format.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel {

std::ptrdiff_t TMemoryByteSource::Read(std::span<uint8_t> buffer)
{
    // Gives the smaller of the requested size and the bytes remaining. Once the end is reached it
    // returns 0, which callers take as the end.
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

// Reopening first closes any file already held, so one source reads one file at a time.
int TFileByteSource::Open(const std::string& fileName, int64_t offset)
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    // Never waits on a FIFO or device: only a regular file is read.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (file_ = ::fdopen(fd, "rb")) == nullptr) {
        if (fd >= 0)
            ::close(fd);
        return errFileRead;
    }
    // A negative offset is refused like a failed seek, leaving no file open.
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
    // fread gives up where a signal interrupts the read beneath it.
    return MoveFully(buffer.size(), [this, buffer](std::size_t done) -> int64_t {
        const std::size_t n = std::fread(buffer.data() + done, 1, buffer.size() - done, file_);
        if (!std::ferror(file_))
            return static_cast<int64_t>(n);
        // clearerr could change errno, so the error that stopped the read is saved and restored.
        // If some bytes did arrive they are still reported, and -1 is returned only when nothing
        // came.
        const int error = errno;
        std::clearerr(file_);
        errno = error;
        return n > 0 ? static_cast<int64_t>(n) : -1;
    });
}

// True only when the time can be decoded into calendar fields; the exports refuse to name an
// output by a start without one.
bool HasCalendarDate(TDateTime startTime)
{
    TDateTimeFields fields;
    return DecodeDateTime(startTime, fields);
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // Only '/' separates folders: "out/run.dat" gives "run.dat", and a name without a slash comes
    // back whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace kel
