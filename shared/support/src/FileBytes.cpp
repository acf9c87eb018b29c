/*
 * Reads files into byte vectors and answers simple questions about file names and folders. Both
 * readers open through openRegularFile, which checks the path with stat before opening and the
 * opened descriptor with fstat after, so only a regular file is ever read. The returned descriptor
 * is owned by a FileDescriptor in each reader. readFileBytes reads the reported size in one go,
 * then keeps reading to the end, checking its byte limit before allocating and again while
 * growing; readFileStart reads only a bounded prefix. findCaseInsensitive tries the exact path
 * first and only then scans the folder.
 */
#include "support/FileBytes.h"

#include "support/FileDescriptor.h"
#include "support/FileIo.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel {

namespace fs = std::filesystem;

namespace {

// Only A to Z are folded, so any other byte, including each byte of a UTF-8 sequence, must match
// exactly: "Map.DAT" equals "map.dat", but accented letters in different case do not.
bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// A descriptor of the regular file at path, open for reading, and its size;
// -1 for anything else. Nothing but a regular file is opened: a pipe or a
// device named inside a damaged file could block or act on being opened.
int openRegularFile(const std::string& path, int64_t& size)
{
    struct stat named {};
    // The stat before open keeps a non-regular file from being opened at all; the fstat after
    // checks the file actually opened, since the path can change between the two calls.
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return -1;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat held {};
    if (fd.get() < 0 || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode))
        return -1;
    // A negative reported size is clamped to zero so callers can size a buffer from it.
    size = std::max<int64_t>(held.st_size, 0);
    // release hands the open descriptor to the caller; otherwise the wrapper would close it on
    // return.
    return fd.release();
}

} // namespace

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path)
{
    bool tooLarge = false;
    // UINT64_MAX puts no bound on the size, so the caller's flag is not needed.
    return readFileBytes(path, UINT64_MAX, tooLarge);
}

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path, uint64_t maxBytes, bool& tooLarge)
{
    tooLarge = false;
    int64_t size = 0;
    const FileDescriptor fd(openRegularFile(path, size));
    if (fd.get() < 0)
        return std::nullopt;
    // Checked before allocating, so an oversized file costs no memory.
    if (static_cast<uint64_t>(size) > maxBytes) {
        tooLarge = true;
        return std::nullopt;
    }
    try {
        // In one piece of the size the file has: byte by byte through a
        // stream took longer than decoding what was read.
        std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
        const int64_t n = ReadFully(fd.get(), bytes.data(), bytes.size());
        if (n < 0)
            return std::nullopt;
        bytes.resize(static_cast<std::size_t>(n));
        // Only a read that filled the whole buffer can have more behind it; a short read has
        // already reached the end.
        if (static_cast<int64_t>(n) == size) {
            // A file that grew meanwhile, or one that tells no size, is read
            // to its end.
            std::array<uint8_t, 4096> chunk;
            // The loop ends when ReadFully returns 0; a negative result fails the whole read.
            for (int64_t more; (more = ReadFully(fd.get(), chunk.data(), chunk.size())) != 0;) {
                if (more < 0)
                    return std::nullopt;
                bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + more);
                // The limit is checked again per chunk because the file can grow past it after the
                // size check.
                if (bytes.size() > maxBytes) {
                    tooLarge = true;
                    return std::nullopt;
                }
            }
        }
        return bytes;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> readFileStart(const std::string& path, std::size_t maxBytes, int64_t& fileSize)
{
    int64_t size = 0;
    const FileDescriptor fd(openRegularFile(path, size));
    if (fd.get() < 0)
        return std::nullopt;
    try {
        std::vector<uint8_t> bytes(maxBytes);
        const int64_t n = ReadFully(fd.get(), bytes.data(), bytes.size());
        if (n < 0)
            return std::nullopt;
        bytes.resize(static_cast<std::size_t>(n));
        // fileSize is set only on success and is the whole size from fstat, which can exceed the
        // bytes returned.
        fileSize = size;
        return bytes;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Accepts only a single entry name: empty, "." and "..", either slash, control characters and DEL
// are refused, so "a/b" and "..\x" fail.
bool isBareFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '/' || c == '\\' || c < 32 || c == 127)
            return false;
    }
    return true;
}

bool isFolder(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(fs::path(path), ec);
}

std::string findCaseInsensitive(const std::string& folder, const std::string& name)
{
    // The folder is joined without adding a separator, so it must be empty or end in one.
    const std::string exact = folder + name;
    try {
        std::error_code ec;
        if (fs::exists(fs::path(exact), ec))
            return exact;
        // An empty folder scans the current directory while the returned path stays bare.
        const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            if (equalsIgnoringAsciiCase(entry, name))
                return folder + entry;
        }
    } catch (...) {
    }
    // With no match, or after any filesystem error, the exact path comes back so a later open
    // fails under that name.
    return exact;
}

} // namespace kel
