#pragma once
// Shared by the header fuzz targets: the input as a file's bytes. Random
// bytes almost never carry a matching CRC, which would stop every run at the
// CRC check; when the input's last byte is odd, the CRC cell is set to the
// header's CRC so the fuzzer also reaches the decoding behind it. Also the
// private folder and the input split of the targets that read several files.
#include "instrument/Encoding.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace fuzzing {

inline std::vector<uint8_t> fileBytes(const uint8_t* data, std::size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    constexpr std::size_t crcAt = 2457;
    if (size > crcAt + 3 && (data[size - 1] & 1)) {
        const uint16_t crc = kel::CalcCRC16(std::span<const uint8_t>(bytes).first(crcAt));
        bytes[crcAt] = static_cast<uint8_t>(crc);
        bytes[crcAt + 1] = static_cast<uint8_t>(crc >> 8);
        bytes[crcAt + 2] = 0;
    }
    return bytes;
}

// A private folder for the targets that read files, made once per process
// in /dev/shm or else the temporary folder; its path ends with "/" ("" when
// none can be made).
inline std::string privateFolder(const char* prefix)
{
    // In memory where the system offers it: rewriting a file on a disk file
    // system flushes it to the disk, which took most of a run's time.
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
    std::string t = (base / (std::string(prefix) + "XXXXXX")).string();
    return ::mkdtemp(t.data()) ? t + "/" : std::string();
}

// Writes bytes as the whole file at path. Straight through the system: a
// stream's buffer is a fresh 8 KB allocation per file, which the address
// sanitizer fills and maps anew, and rewriting in place is cheap in memory.
inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0)
            break;
        at += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// The files of an input that holds several: after its flags byte, each is a
// 16-bit little-endian length and that many bytes (cut at the input's end);
// at most maxParts.
inline std::vector<std::vector<uint8_t>> lengthPrefixedParts(const uint8_t* data, std::size_t size,
                                                             std::size_t maxParts)
{
    std::vector<std::vector<uint8_t>> parts;
    for (std::size_t at = 1; parts.size() < maxParts && at + 2 <= size;) {
        const std::size_t length = std::min<std::size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
        parts.emplace_back(data + at + 2, data + at + 2 + length);
        at += 2 + length;
    }
    return parts;
}

} // namespace fuzzing
