#include "support/AtomicFile.h"

#include "support/ErrorCode.h"
#include "support/FileDescriptor.h"
#include "support/FileIo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <sys/file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kel {
namespace {

// -1 means "no failure point set".
std::atomic<long long> gFailurePoint{-1};
std::atomic<unsigned> gTempCounter{0};
TPairStepHook gPairStepHook;

constexpr const char* TempSuffix = ".tmp";

bool writeAll(int fd, const uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Creates a temporary file beside the target that no other writer can share,
// and locks it for as long as it is open: the lock tells a later run's
// clean-up (removeDeadTemporaries) that its writer is alive. A clean-up that
// took the lock between our create and our lock has unlinked the file; we
// then see no link left and take the next name.
int createTemporary(const std::filesystem::path& target, std::filesystem::path& tempPath)
{
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // A folder standing under the target's name is the user's: no file
    // replaces it, and it is never moved aside.
    struct stat standing {};
    if (::lstat(target.c_str(), &standing) == 0 && S_ISDIR(standing.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    removeDeadTemporariesOnce(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "."
                                 + std::to_string(gTempCounter.fetch_add(1)) + TempSuffix;
        tempPath = folder / name;
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        struct stat st {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    return -1;
}

void syncFolder(const std::filesystem::path& target)
{
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get()); // best effort: the rename itself already happened
}

bool allDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// ENOSPC or EDQUOT when the file system of fd has no room for another piece
// of output, else 0. Asked for room beyond the file's end (given back when
// the file is discarded); where the file system cannot be asked that way,
// its free space is compared instead.
int noRoomLeft(int fd)
{
    constexpr off_t Probe = 64 * 1024;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return 0;
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, st.st_size, Probe) == 0)
        return 0;
    if (errno == ENOSPC || errno == EDQUOT)
        return errno;
    struct statvfs fs {};
    if (::fstatvfs(fd, &fs) != 0)
        return 0;
    const unsigned long long blocks = ::geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
    return blocks * fs.f_frsize < static_cast<unsigned long long>(Probe) ? ENOSPC : 0;
}

// Bound of the wait for another process's pair replacement in the same
// folder; the replacement itself is a few renames and flushes.
std::atomic<long long> gFolderWaitMs{60'000};

// Exclusive hold on a folder while a pair of files in it is replaced, or an
// interrupted replacement is completed: two processes replacing the same pair
// at once would otherwise interleave their renames and leave one's header
// beside the other's samples. A lock on the folder itself (no lock file to
// leave behind) that dies with its holder. The same thread may take it again
// while it holds it (a clean-up called from within a replacement). Where the
// file system has no such locks, replacements go on unserialised.
class TFolderLock {
public:
    TFolderLock() = default;
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;
    ~TFolderLock()
    {
        if (fd_ >= 0) {
            std::erase(held(), key_);
            ::close(fd_); // releases the lock
        }
    }

    // False when another process kept the folder for longer than the bound.
    bool Acquire(const std::filesystem::path& folder, std::chrono::milliseconds bound)
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0)
                ::close(fd);
            return true; // the replacement itself will fail on its own terms
        }
        const Key key{st.st_dev, st.st_ino};
        if (std::find(held().begin(), held().end(), key) != held().end()) {
            ::close(fd);
            return true;
        }
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                ::close(fd);
                return true; // no locks here
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                ::close(fd);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        fd_ = fd;
        key_ = key;
        held().push_back(key);
        return true;
    }

private:
    using Key = std::pair<dev_t, ino_t>;
    static std::vector<Key>& held()
    {
        thread_local std::vector<Key> folders;
        return folders;
    }

    int fd_ = -1;
    Key key_{};
};

} // namespace

void setPairWaitBound(std::chrono::milliseconds bound)
{
    gFolderWaitMs.store(bound.count());
}

bool isAtomicTemporaryName(std::string_view name)
{
    // "." target "." pid "." counter ".tmp"
    if (name.size() < 8 || name[0] != '.' || !name.ends_with(TempSuffix))
        return false;
    std::string_view rest = name.substr(0, name.size() - std::string_view(TempSuffix).size());
    const std::size_t counterDot = rest.rfind('.');
    if (counterDot == std::string_view::npos || !allDigits(rest.substr(counterDot + 1)))
        return false;
    rest = rest.substr(0, counterDot);
    const std::size_t pidDot = rest.rfind('.');
    return pidDot != std::string_view::npos && pidDot > 1 && allDigits(rest.substr(pidDot + 1));
}

int writeFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes, int* systemError)
{
    int ignored = 0;
    int& error = systemError != nullptr ? *systemError : ignored;
    error = 0;
    std::filesystem::path tempPath;
    FileDescriptor fd(createTemporary(target, tempPath));
    if (fd.get() < 0) {
        error = errno;
        return errFileWrite;
    }

    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd.get(), old.st_mode & 07777);

    const long long failAt = gFailurePoint.load();
    bool ok;
    if (failAt >= 0) {
        const auto partial = std::min<unsigned long long>(static_cast<unsigned long long>(failAt), bytes.size());
        writeAll(fd.get(), bytes.data(), static_cast<std::size_t>(partial));
        ok = false;
        error = ENOSPC; // the injected failure stands for a full disk
    } else {
        ok = writeAll(fd.get(), bytes.data(), bytes.size()) && ::fsync(fd.get()) == 0;
        if (!ok)
            error = errno;
    }
    // Renamed while still open and locked, so no clean-up can take it first.
    if (ok && ::rename(tempPath.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(tempPath.c_str());
        return errFileWrite;
    }
    fd.close();
    syncFolder(target);
    return errOk;
}

int writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, int* systemError)
{
    return writeFileAtomically(
        target, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), systemError);
}

void setAtomicWriteFailurePoint(std::optional<std::size_t> bytesBeforeFailure)
{
    gFailurePoint.store(bytesBeforeFailure ? static_cast<long long>(*bytesBeforeFailure) : -1);
}

void setPairStepHook(TPairStepHook hook)
{
    gPairStepHook = std::move(hook);
}

TAtomicFileWriter::~TAtomicFileWriter()
{
    Discard();
}

int TAtomicFileWriter::Open(const std::filesystem::path& target)
{
    Discard();
    error_ = 0;
    fd_ = createTemporary(target, temp_);
    if (fd_ < 0) {
        error_ = errno;
        temp_.clear();
        return errFileWrite;
    }
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd_, old.st_mode & 07777);
    target_ = target;
    written_ = 0;
    prepared_ = false;
    return errOk;
}

int TAtomicFileWriter::Write(std::string_view bytes)
{
    if (fd_ < 0 || prepared_)
        return errFileWrite;
    const long long failAt = gFailurePoint.load();
    if (failAt >= 0 && written_ + bytes.size() > static_cast<unsigned long long>(failAt)) {
        error_ = ENOSPC; // the injected failure stands for a full disk
        Discard();
        return errFileWrite;
    }
    written_ += bytes.size();
    buffer_.append(bytes);
    constexpr std::size_t FlushSize = 1 << 20;
    return buffer_.size() >= FlushSize ? Flush() : errOk;
}

int TAtomicFileWriter::CheckWrittenByName(std::uint64_t minimumSize)
{
    if (fd_ < 0 || prepared_ || !buffer_.empty())
        return errFileWrite;
    struct stat held {}, named {};
    const long long failAt = gFailurePoint.load();
    if (::fstat(fd_, &held) != 0 || ::lstat(temp_.c_str(), &named) != 0 || !S_ISREG(named.st_mode)
        || named.st_ino != held.st_ino || named.st_dev != held.st_dev
        || static_cast<std::uint64_t>(held.st_size) < minimumSize
        || (failAt >= 0 && static_cast<long long>(held.st_size) > failAt)) {
        if (failAt >= 0 && static_cast<long long>(held.st_size) > failAt)
            error_ = ENOSPC; // the injected failure stands for a full disk
        return FailWrittenByName();
    }
    written_ = static_cast<std::size_t>(held.st_size);
    return ::lseek(fd_, 0, SEEK_END) < 0 ? (Discard(), errFileWrite) : errOk;
}

int TAtomicFileWriter::FailWrittenByName()
{
    if (error_ == 0 && fd_ >= 0) {
        const long long failAt = gFailurePoint.load();
        error_ = failAt >= 0 ? ENOSPC : noRoomLeft(fd_);
    }
    Discard();
    return errFileWrite;
}

int TAtomicFileWriter::Flush()
{
    if (fd_ < 0)
        return errFileWrite;
    const bool ok = writeAll(fd_, reinterpret_cast<const uint8_t*>(buffer_.data()), buffer_.size());
    buffer_.clear();
    if (!ok) {
        error_ = errno;
        Discard();
        return errFileWrite;
    }
    return errOk;
}

int TAtomicFileWriter::Prepare()
{
    if (prepared_)
        return fd_ >= 0 ? errOk : errFileWrite;
    if (Flush() != errOk)
        return errFileWrite;
    if (::fsync(fd_) != 0) {
        error_ = errno;
        Discard();
        return errFileWrite;
    }
    prepared_ = true;
    return errOk;
}

int TAtomicFileWriter::Publish()
{
    if (!prepared_ || fd_ < 0)
        return errFileWrite;
    // Renamed while still open and locked, so no clean-up can take it first.
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
        Discard();
        return errFileWrite;
    }
    ::close(fd_);
    fd_ = -1;
    temp_.clear();
    prepared_ = false;
    syncFolder(target_);
    return errOk;
}

int TAtomicFileWriter::Commit()
{
    return Prepare() == errOk ? Publish() : errFileWrite;
}

void TAtomicFileWriter::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    buffer_.clear();
    prepared_ = false;
}

namespace {

namespace fs = std::filesystem;

fs::path folderOf(const fs::path& target)
{
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// The replacement of a pair in progress, written to a journal beside the
// pair before the first name changes: a clean-up that finds it after a kill
// completes the replacement or puts the older pair back. All names are bare
// names in the pair's folder; an empty aside means there was no older file.
struct TPairJournal {
    std::string First, Last;
    std::string NewFirst, NewLast; // the writers' temporary files, complete
    std::uint64_t NewFirstSize = 0, NewLastSize = 0;
    std::string AsideFirst, AsideLast; // where the older files are set aside
};

// A journal is a temporary of the writer's kind whose target name ends so.
constexpr std::string_view JournalSuffix = ".pair";
constexpr std::string_view JournalMagic{"KelPair 1\0", 10};
constexpr std::size_t JournalMaxSize = 4096;

std::string journalText(const TPairJournal& j)
{
    std::string text(JournalMagic);
    for (const std::string& field : {j.First, j.Last, j.NewFirst, std::to_string(j.NewFirstSize), j.NewLast,
                                     std::to_string(j.NewLastSize), j.AsideFirst, j.AsideLast, std::string("end")}) {
        text += field;
        text.push_back('\0');
    }
    return text;
}

bool isPlainName(std::string_view n)
{
    return !n.empty() && n != "." && n != ".." && n.find('/') == std::string_view::npos;
}

std::optional<std::uint64_t> decimal(std::string_view s)
{
    if (!allDigits(s) || s.size() > 19)
        return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s)
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    return v;
}

// Refuses anything but what journalText writes: names that leave the
// folder, a target that is a temporary, a temporary that is none.
std::optional<TPairJournal> parseJournal(std::string_view text)
{
    if (!text.starts_with(JournalMagic))
        return std::nullopt;
    text.remove_prefix(JournalMagic.size());
    std::vector<std::string_view> f;
    while (!text.empty() && f.size() < 10) {
        const std::size_t end = text.find('\0');
        if (end == std::string_view::npos)
            return std::nullopt;
        f.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    if (f.size() != 9 || !text.empty() || f[8] != "end")
        return std::nullopt;
    TPairJournal j;
    j.First = f[0], j.Last = f[1], j.NewFirst = f[2], j.NewLast = f[4], j.AsideFirst = f[6], j.AsideLast = f[7];
    const auto firstSize = decimal(f[3]), lastSize = decimal(f[5]);
    if (!firstSize || !lastSize)
        return std::nullopt;
    j.NewFirstSize = *firstSize, j.NewLastSize = *lastSize;
    const auto temporary = [](const std::string& n) { return isPlainName(n) && isAtomicTemporaryName(n); };
    if (!isPlainName(j.First) || !isPlainName(j.Last) || isAtomicTemporaryName(j.First)
        || isAtomicTemporaryName(j.Last) || j.First == j.Last || !temporary(j.NewFirst) || !temporary(j.NewLast)
        || (!j.AsideFirst.empty() && !temporary(j.AsideFirst)) || (!j.AsideLast.empty() && !temporary(j.AsideLast)))
        return std::nullopt;
    return j;
}

// "." target "." pid "." counter ".tmp" -> target
std::string_view temporaryTarget(std::string_view name)
{
    name.remove_suffix(std::string_view(TempSuffix).size());
    name = name.substr(0, name.rfind('.'));
    return name.substr(1, name.rfind('.') - 1);
}

bool isJournalName(std::string_view name)
{
    return isAtomicTemporaryName(name) && temporaryTarget(name).ends_with(JournalSuffix);
}

// A name of the temporary kind beside target that nothing carries now.
std::string freeTemporaryName(const fs::path& target)
{
    for (;;) {
        const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "."
                                 + std::to_string(gTempCounter.fetch_add(1)) + TempSuffix;
        struct stat st {};
        if (::lstat((folderOf(target) / name).c_str(), &st) != 0 && errno == ENOENT)
            return name;
    }
}

bool sameFile(const fs::path& a, const fs::path& b)
{
    struct stat sa {}, sb {};
    return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

bool present(const fs::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

bool isFolder(const fs::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool regularOfSize(const fs::path& p, std::uint64_t size)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == size;
}

// Removes a temporary name; true when it is gone. Counts what it removed.
bool drop(const fs::path& folder, const std::string& name, int& removed)
{
    if (name.empty())
        return true;
    if (::unlink((folder / name).c_str()) == 0) {
        ++removed;
        return true;
    }
    return errno == ENOENT;
}

// The older file set aside back under its name. Nothing to do when there
// was none, or when the name still carries it (the aside is a second link).
bool putBack(const fs::path& folder, const std::string& aside, const std::string& target, int& removed)
{
    if (aside.empty() || !present(folder / aside))
        return true;
    if (sameFile(folder / aside, folder / target))
        return drop(folder, aside, removed);
    return ::rename((folder / aside).c_str(), (folder / target).c_str()) == 0;
}

// Back to the older pair, whatever of the replacement has happened:
// firstIsNew tells whether the new first file stands under its name. The
// temporaries go only once the older files stand again; false leaves what
// is left for the next try.
bool rollBack(const fs::path& folder, const TPairJournal& j, bool firstIsNew, int& removed)
{
    bool ok;
    if (firstIsNew && present(folder / j.AsideFirst) && !j.AsideFirst.empty())
        ok = ::rename((folder / j.AsideFirst).c_str(), (folder / j.First).c_str()) == 0;
    else if (firstIsNew) // no older first file: the new one has no partner
        ok = ::unlink((folder / j.First).c_str()) == 0 || errno == ENOENT;
    else
        ok = putBack(folder, j.AsideFirst, j.First, removed);
    if (!ok || !putBack(folder, j.AsideLast, j.Last, removed))
        return false;
    // The older pair stands: the new files and any second links go.
    for (const std::string* name : {&j.NewLast, &j.NewFirst, &j.AsideFirst, &j.AsideLast})
        ok = drop(folder, *name, removed) && ok;
    syncFolder(folder / j.Last);
    return ok;
}

// Completes or undoes a replacement whose writer died; true when the pair
// stands again (older or newer) and the journal may go.
bool recoverPair(const fs::path& folder, const TPairJournal& j, int& removed)
{
    const bool newFirstWaits = present(folder / j.NewFirst);
    const bool newLastWaits = present(folder / j.NewLast);
    if (!newLastWaits && present(folder / j.Last)) {
        // The new pair was published; only the older files are left.
        const bool ok = drop(folder, j.AsideFirst, removed) && drop(folder, j.AsideLast, removed);
        return drop(folder, j.NewFirst, removed) && ok;
    }
    if (!newFirstWaits && newLastWaits && regularOfSize(folder / j.NewLast, j.NewLastSize)
        && regularOfSize(folder / j.First, j.NewFirstSize)) {
        // The new first file stands and its partner is complete: roll forward.
        if (::rename((folder / j.NewLast).c_str(), (folder / j.Last).c_str()) != 0)
            return false;
        syncFolder(folder / j.Last);
        return drop(folder, j.AsideFirst, removed) && drop(folder, j.AsideLast, removed);
    }
    return rollBack(folder, j, !newFirstWaits, removed);
}

// An older file taken off its name (or given a second one) for the time of
// the replacement; locked, so no clean-up takes it meanwhile.
class TAside {
public:
    ~TAside()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Locks target when it exists. false on failure.
    bool Lock(const fs::path& target)
    {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0)
            return errno == ENOENT;
        fd_ = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }

private:
    int fd_ = -1;
};

std::uint64_t fileSize(const fs::path& p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

} // namespace

int commitFilePair(TAtomicFileWriter& first, TAtomicFileWriter& last)
{
    const auto step = [](TPairStep s) { return gPairStepHook ? gPairStepHook(s) : errOk; };
    const auto give_up = [&](int r) {
        first.Discard();
        last.Discard();
        return r == errOk ? errFileWrite : r;
    };
    if (!first.IsOpen() || !last.IsOpen() || first.Prepare() != errOk || last.Prepare() != errOk)
        return give_up(errFileWrite);
    int r = step(TPairStep::Prepared);
    if (r != errOk)
        return give_up(r);

    const fs::path folder = folderOf(last.Target());
    // From the first look at the older pair to the last rename, no other
    // process replaces a pair here: what stands is always one run's pair.
    TFolderLock folderLock;
    if (!folderLock.Acquire(folder, std::chrono::milliseconds(gFolderWaitMs.load())))
        return give_up(errFileWrite);
    // A replacement that died here is settled first, or its journal could
    // later roll its files over the pair this one publishes.
    removeDeadTemporaries(folder);
    TPairJournal j;
    j.First = first.Target().filename().string();
    j.Last = last.Target().filename().string();
    j.NewFirst = first.TemporaryPath().filename().string();
    j.NewLast = last.TemporaryPath().filename().string();
    j.NewFirstSize = fileSize(first.TemporaryPath());
    j.NewLastSize = fileSize(last.TemporaryPath());
    // A folder made under either name since the writers opened stays
    // where it is, with its name; the pair is not written.
    if (isFolder(first.Target()) || isFolder(last.Target()))
        return give_up(errFileWrite);
    if (present(first.Target()))
        j.AsideFirst = freeTemporaryName(first.Target());
    if (present(last.Target()))
        j.AsideLast = freeTemporaryName(last.Target());

    // The journal stays open and locked until the pair stands: while it is
    // locked no clean-up acts on it.
    fs::path journalPath;
    FileDescriptor journal(createTemporary(folder / (j.Last + std::string(JournalSuffix)), journalPath));
    const std::string text = journalText(j);
    if (journal.get() < 0 || !writeAll(journal.get(), reinterpret_cast<const uint8_t*>(text.data()), text.size())
        || ::fsync(journal.get()) != 0) {
        if (journal.get() >= 0)
            ::unlink(journalPath.c_str());
        return give_up(errFileWrite);
    }
    syncFolder(journalPath);
    int removed = 0;
    bool firstIsNew = false;
    const auto undo = [&](int result) {
        if (rollBack(folder, j, firstIsNew, removed))
            ::unlink(journalPath.c_str()); // else the journal stays for the next clean-up
        return give_up(result);
    };
    if ((r = step(TPairStep::Journaled)) != errOk)
        return undo(r);

    // Until the new pair stands, no file stands under the last one's name.
    TAside oldLast, oldFirst;
    if (!oldLast.Lock(last.Target()) || !oldFirst.Lock(first.Target()))
        return undo(errFileWrite);
    if (!j.AsideLast.empty() && ::rename(last.Target().c_str(), (folder / j.AsideLast).c_str()) != 0)
        return undo(errFileWrite);
    if ((r = step(TPairStep::LastRemoved)) != errOk)
        return undo(r);
    // The older first file keeps its name until the new one takes it; where
    // the file system has no second links it is moved aside.
    if (!j.AsideFirst.empty() && ::link(first.Target().c_str(), (folder / j.AsideFirst).c_str()) != 0
        && ((errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
            || ::rename(first.Target().c_str(), (folder / j.AsideFirst).c_str()) != 0))
        return undo(errFileWrite);
    if ((r = step(TPairStep::FirstKept)) != errOk)
        return undo(r);
    if (first.Publish() != errOk)
        return undo(errFileWrite);
    firstIsNew = true;
    if ((r = step(TPairStep::FirstPublished)) != errOk || last.Publish() != errOk)
        return undo(r);
    step(TPairStep::LastPublished);
    drop(folder, j.AsideFirst, removed);
    drop(folder, j.AsideLast, removed);
    syncFolder(last.Target());
    ::unlink(journalPath.c_str());
    return errOk;
}

int removeDeadTemporariesOnce(const std::filesystem::path& folder)
{
    static std::mutex guard;
    static std::set<std::filesystem::path> cleaned;
    std::error_code ec;
    std::filesystem::path key = std::filesystem::absolute(folder, ec).lexically_normal();
    if (ec)
        key = folder;
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (!cleaned.insert(key).second)
            return 0;
    }
    return removeDeadTemporaries(folder);
}

int removeDeadTemporaries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (isAtomicTemporaryName(name))
            names.push_back(std::move(name));
    }
    int removed = 0;
    // Takes name away when its writer is dead: its lock died with it. After
    // `dead` (with the lock held) the file is only unlinked when it gives true.
    const auto whenDead = [&](const std::string& name, const std::function<bool(int fd)>& dead) {
        const fs::path path = folder / name;
        FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat held {}, named {};
        if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(fd.get(), &held) != 0
            || !S_ISREG(held.st_mode) || ::lstat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino
            || named.st_dev != held.st_dev)
            return false;
        if (!dead(fd.get()))
            return false;
        if (::unlink(path.c_str()) == 0)
            ++removed;
        return true;
    };

    // First the interrupted pair replacements: their temporaries may hold
    // the only copy of a file. A journal that stays (a living writer's, one
    // another clean-up is working on, one that could not be completed)
    // keeps every file it names.
    std::set<std::string> kept;
    // Put back or completed only while no living process replaces a pair
    // here; when the folder is busy the journals wait for the next
    // replacement in it (which settles them first) or a later clean-up.
    TFolderLock folderLock;
    const bool journals = std::any_of(names.begin(), names.end(), [](const std::string& n) { return isJournalName(n); });
    const bool mayRecover = !journals || folderLock.Acquire(folder, std::chrono::milliseconds(0));
    for (const std::string& name : names) {
        if (!isJournalName(name))
            continue;
        std::optional<TPairJournal> journal;
        {
            FileDescriptor fd(::open((folder / name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            std::string text(JournalMaxSize + 1, '\0');
            // A journal read short would count as an ordinary temporary, and
            // the files it keeps would go with it.
            const int64_t n = fd.get() >= 0 ? ReadFully(fd.get(), text.data(), text.size()) : -1;
            if (n > 0 && static_cast<std::size_t>(n) <= JournalMaxSize)
                journal = parseJournal(std::string_view(text).substr(0, static_cast<std::size_t>(n)));
        }
        if (!journal)
            continue; // an ordinary temporary after all, or a journal not yet written
        if (mayRecover && whenDead(name, [&](int) { return recoverPair(folder, *journal, removed); }))
            continue;
        kept.insert(name);
        for (const std::string* n : {&journal->NewFirst, &journal->NewLast, &journal->AsideFirst, &journal->AsideLast})
            kept.insert(*n);
    }
    for (const std::string& name : names)
        if (!kept.contains(name))
            whenDead(name, [](int) { return true; });
    return removed;
}

} // namespace kel
