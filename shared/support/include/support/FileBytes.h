#pragma once
// Small file helpers shared by every module: whole-file reads for the readers that
// take bytes, and the case-insensitive name lookup for files made on Windows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// The whole content of a regular file; nullopt when it cannot be opened or
// read. Never throws.
std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path);
// The same for a file of a format that is never larger than maxBytes: a
// larger file is not read at all (nullopt, tooLarge set), so a huge file in
// its place costs no memory.
std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path, uint64_t maxBytes, bool& tooLarge);

// At most the first maxBytes of a regular file, and the file's size in
// fileSize; nullopt when it cannot be opened or read. Reads no more than
// asked, whatever the file's size. Never throws.
std::optional<std::vector<uint8_t>> readFileStart(const std::string& path, std::size_t maxBytes, int64_t& fileSize);

// True when a name read from inside a file can stand for a file within one
// folder: not empty, not "." or "..", and holding no "/", "\" or control
// character (below 32, or 127). Two dots inside a name ("a..b.vmd") are
// harmless.
bool isBareFileName(std::string_view name);

// True when path names an existing folder. Never throws.
bool isFolder(const std::string& path);

// folder + name when that file exists or the folder holds no other spelling
// of it; else folder + the first entry whose name equals name ignoring ASCII
// letter case. folder ends with a separator. Never throws.
std::string findCaseInsensitive(const std::string& folder, const std::string& name);

} // namespace kel
