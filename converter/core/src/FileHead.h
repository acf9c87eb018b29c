#pragma once
// Opens a file, reads at most its first maxBytes bytes and closes it again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace kel {

// errOk (bytes holds what the file has, possibly fewer than maxBytes),
// errFileMissing when the file is missing or cannot be opened, errFileRead
// on a read error and for what is no regular file (a folder, FIFO or
// device; never waited for).
int ReadFileHead(const std::filesystem::path& file, std::size_t maxBytes, std::vector<uint8_t>& bytes);

} // namespace kel
