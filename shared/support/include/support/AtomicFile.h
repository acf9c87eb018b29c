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
// umask. A target that is a symbolic link is replaced by a regular file. A
// target that is a folder is never replaced nor moved: the write fails
// (errFileWrite, system error EISDIR) and the folder stays as it was.
//
// The temporary file is named "." + the target's name + "." + the process id
// + "." + a counter + ".tmp" and stays locked (flock) while it is open, also
// through the rename. A run that was killed leaves it behind unlocked;
// removeDeadTemporaries takes such files away and never a living writer's.
// This is the one kind of temporary file the programs write: output that a
// library writes by name goes into a writer's temporary file too
// (TAtomicFileWriter::TemporaryPath).
//
// Result codes (kel::TErrorCode): errOk, or errFileWrite when the temporary
// file cannot be created, written, flushed or renamed (full disk included).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kel {

// systemError, when given, receives the system's error number of a failure
// (ENOSPC for a full disk, EACCES, ...; 0 on success), so that the caller
// can tell the user why.
int writeFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                        int* systemError = nullptr);
int writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, int* systemError = nullptr);

// Test hook: while set, every atomic write stops after this many bytes (or
// at its end, when shorter) of the temporary file and fails as a crash or full disk in the middle of the
// write would (result errFileWrite, target untouched). std::nullopt clears
// it. Not thread-safe; meant for tests only.
void setAtomicWriteFailurePoint(std::optional<std::size_t> bytesBeforeFailure);

// True for a name of the temporary kind above.
bool isAtomicTemporaryName(std::string_view name);

// Removes the temporary files of the kind above in folder (not in its
// subfolders) whose writer is no longer alive; a file whose lock is held is
// left alone. An interrupted pair replacement (commitFilePair) is finished
// or undone first, and a temporary that holds the only copy of a file is
// never removed. Result: how many were removed. Never throws.
int removeDeadTemporaries(const std::filesystem::path& folder);

// The same, the first time this process asks for the folder; later calls
// for it do nothing and give 0. Every writer below calls it for its
// target's folder before it creates its temporary file, so what killed runs
// left goes from any folder just before this process writes into it.
int removeDeadTemporariesOnce(const std::filesystem::path& folder);

// The same guarantee for output too long to build in memory first: Open
// creates the temporary file beside the target, Write appends (buffered),
// Commit flushes, fsyncs and renames it over the target (Prepare then
// Publish: Prepare flushes and fsyncs, keeping the temporary file open and
// locked; Publish renames it). Until Publish succeeds the target is untouched; a failed Write or Commit, Discard and the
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
    int Prepare();
    int Publish();
    void Discard();
    bool IsOpen() const { return fd_ >= 0; }
    const std::filesystem::path& Target() const { return target_; }
    // The system's error number of the last failure (ENOSPC, EACCES, ...;
    // 0 when none), so that a caller can tell the user why.
    int SystemError() const { return error_; }
    // The open temporary file, for output that a library writes by name
    // (into this file, not in its place). CheckWrittenByName then checks it
    // before Commit: the name still holds the writer's file, with at least
    // minimumSize bytes; otherwise (or beyond the failure point below, as
    // on a full disk) the writer fails and discards the file.
    const std::filesystem::path& TemporaryPath() const { return temp_; }
    int CheckWrittenByName(std::uint64_t minimumSize = 1);
    // The library that wrote by name reported a failure, or its output is
    // incomplete: discards the file (errFileWrite). A library rarely says
    // why, so SystemError then tells a full disk (or quota) when the file
    // system has no room left for more output, found while the temporary
    // file still holds what the library wrote. CheckWrittenByName does the
    // same when its check fails.
    int FailWrittenByName();

private:
    int Flush();

    bool prepared_ = false;

    int fd_ = -1;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::string buffer_;
    std::size_t written_ = 0; // bytes handed to Write so far
    int error_ = 0;
};

// Replaces two files that belong together - `last` names or describes
// `first` (a header and its samples) - so that no moment shows `last`'s
// target beside a `first` target it does not belong to: both temporary files
// are completed first, a journal beside them records the replacement, then
// the older `last` is taken off its name, `first` is renamed into place and
// `last` after it. Any failure puts the older pair back exactly as it was
// and discards both writers. A run killed in between leaves the journal
// (a temporary of the kind above, its target name ending in ".pair"); the
// next removeDeadTemporaries of the folder completes the replacement when
// the new first file stands and its partner is complete, else puts the older
// pair back, and only then removes the temporaries: the folder holds a
// matching pair again, the older or the newer. errOk or errFileWrite.
//
// Two processes replacing pairs in one folder take turns: each holds the
// folder (a lock on the folder itself, released when its holder ends) from
// its first look at the older pair to its last rename, and so does a
// clean-up that completes or undoes a journal. Whichever replacement comes
// last stands whole. A replacement that cannot have the folder within the
// wait bound (another process holds it that long) fails with errFileWrite
// and leaves the pair as it stands. Where the file system offers no such
// locks, replacements are not serialised.
int commitFilePair(TAtomicFileWriter& first, TAtomicFileWriter& last);

// The wait bound above (60 s unless set). Tests only.
void setPairWaitBound(std::chrono::milliseconds bound);

// Test hook of commitFilePair: called at each step in order; a result other
// than errOk fails the commit at that point as a failing file operation
// would. An empty function clears it. Not thread-safe; tests only.
enum class TPairStep { Prepared, Journaled, LastRemoved, FirstKept, FirstPublished, LastPublished };
using TPairStepHook = std::function<int(TPairStep)>;
void setPairStepHook(TPairStepHook hook);

} // namespace kel
