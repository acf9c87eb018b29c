#pragma once
// Whole-file writes that never leave a half-written file where a good one was.
//
// The bytes go to a new temporary file in the target's folder (same file
// system, so the final rename is atomic), are flushed to the disk (fsync),
// and the temporary file is then renamed over the target; the folder entry is
// flushed too. A crash or a full disk at any point leaves either the old file
// or the new one, never a mixture. On failure the temporary file is removed
// and the target is untouched.
//
// An existing target keeps its permission bits; a new one gets 0666 less the
// umask. A target that is a symbolic link is replaced by a regular file.
//
// Result codes (kel::TErrorCode): errOk, or errFileWrite when the temporary
// file cannot be created, written, flushed or renamed (full disk included).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kel {

int writeFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes);
int writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Test hook: while set, every atomic write stops after this many bytes (or
// at its end, when shorter) of the temporary file and fails as a crash or full disk in the middle of the
// write would (result errFileWrite, target untouched). std::nullopt clears
// it. Not thread-safe; meant for tests only.
void setAtomicWriteFailurePoint(std::optional<std::size_t> bytesBeforeFailure);

// The same guarantee for output too long to build in memory first: Open
// creates the temporary file beside the target, Write appends (buffered),
// Commit flushes, fsyncs and renames it over the target. Until Commit
// succeeds the target is untouched; a failed Write or Commit, Discard and the
// destructor remove the temporary file. After a failure every further call
// fails. The failure point above counts the bytes handed to Write.
// Results: errOk or errFileWrite. Move-only; one writer per thread.
class TAtomicFileWriter {
public:
    TAtomicFileWriter() = default;
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;
    ~TAtomicFileWriter();

    int Open(const std::filesystem::path& target);
    int Write(std::string_view bytes);
    int Write(std::span<const uint8_t> bytes)
    {
        return Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    int Commit();
    void Discard();
    bool IsOpen() const { return fd_ >= 0; }

private:
    int Flush();

    int fd_ = -1;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::string buffer_;
    std::size_t written_ = 0; // bytes handed to Write so far
};

} // namespace kel
