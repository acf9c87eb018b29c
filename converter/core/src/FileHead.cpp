#include "FileHead.h"

#include "support/ErrorCode.h"
#include "support/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel {

int ReadFileHead(const std::filesystem::path& file, std::size_t maxBytes, std::vector<uint8_t>& bytes)
{
    // Opened without waiting, so a FIFO or device cannot block the run
    // before it is seen to be no regular file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errFileMissing;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return errFileRead;
    }
    bytes.assign(maxBytes, 0);
    const int64_t got = ReadFully(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (got < 0)
        return errFileRead;
    bytes.resize(static_cast<std::size_t>(got));
    return errOk;
}

} // namespace kel
