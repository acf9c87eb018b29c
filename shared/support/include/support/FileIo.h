#pragma once
// Reads that go on until they have what was asked. A read may bring fewer
// bytes than asked, and one a signal interrupts fails with EINTR before it
// brought any (on network and FUSE file systems, or a pipe): neither is the
// end of the file nor an error of it.

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <unistd.h>

namespace kel {

// Calls step(done) until `count` bytes are through: step moves bytes from
// position `done` on and gives their number, 0 at the end of the file, or -1
// with errno set. A step a signal interrupted is repeated. The bytes moved
// (fewer than count only at the end of the file), or -1 for an error.
template <class Step>
int64_t MoveFully(std::size_t count, Step&& step)
{
    std::size_t done = 0;
    while (done < count) {
        const auto n = step(done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<int64_t>(done);
}

// Reads to[0, count) from the file's position on.
inline int64_t ReadFully(int fd, void* to, std::size_t count)
{
    auto* p = static_cast<unsigned char*>(to);
    return MoveFully(count, [&](std::size_t done) { return ::read(fd, p + done, count - done); });
}

// Reads to[0, count) from `offset` on; the file's position stays.
inline int64_t ReadFullyAt(int fd, void* to, std::size_t count, int64_t offset)
{
    auto* p = static_cast<unsigned char*>(to);
    return MoveFully(count, [&](std::size_t done) {
        return ::pread(fd, p + done, count - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    });
}

} // namespace kel
