#include "support/AtomicFile.h"

#include "support/ErrorCode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>

#include <sys/file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel {
namespace {

// -1 means "no failure point set".
std::atomic<long long> gFailurePoint{-1};
std::atomic<unsigned> gTempCounter{0};
TPairStepHook gPairStepHook;

constexpr const char* TempSuffix = ".tmp";

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool close()
    {
        if (fd_ < 0)
            return true;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0;
    }

private:
    int fd_;
};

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

// A hidden name of the temporary kind beside target that holds the same file
// (a second link). fd is an open description of that file, locked already.
bool linkAside(const std::filesystem::path& target, std::filesystem::path& aside)
{
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        aside = folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "."
                          + std::to_string(gTempCounter.fetch_add(1)) + TempSuffix);
        if (::link(target.c_str(), aside.c_str()) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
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

} // namespace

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

int removeDeadTemporaries(const std::filesystem::path& folder)
{
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path path = it->path();
        if (!isAtomicTemporaryName(path.filename().string()))
            continue;
        FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat held {}, named {};
        // A living writer holds its lock; a dead one's lock died with it.
        if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(fd.get(), &held) != 0
            || !S_ISREG(held.st_mode) || ::lstat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino
            || named.st_dev != held.st_dev)
            continue;
        if (::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

int writeFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes)
{
    std::filesystem::path tempPath;
    FileDescriptor fd(createTemporary(target, tempPath));
    if (fd.get() < 0)
        return errFileWrite;

    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd.get(), old.st_mode & 07777);

    const long long failAt = gFailurePoint.load();
    bool ok;
    if (failAt >= 0) {
        const auto partial = std::min<unsigned long long>(static_cast<unsigned long long>(failAt), bytes.size());
        writeAll(fd.get(), bytes.data(), static_cast<std::size_t>(partial));
        ok = false;
    } else {
        ok = writeAll(fd.get(), bytes.data(), bytes.size()) && ::fsync(fd.get()) == 0;
    }
    // Renamed while still open and locked, so no clean-up can take it first.
    if (ok && ::rename(tempPath.c_str(), target.c_str()) != 0)
        ok = false;
    if (!ok) {
        ::unlink(tempPath.c_str());
        return errFileWrite;
    }
    fd.close();
    syncFolder(target);
    return errOk;
}

int writeFileAtomically(const std::filesystem::path& target, std::string_view bytes)
{
    return writeFileAtomically(target, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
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

// An older file set aside under a hidden temporary name while its
// replacement is published; locked, so no clean-up removes it meanwhile.
class TAside {
public:
    ~TAside()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Nothing to keep when target does not exist. false on failure.
    bool Keep(const std::filesystem::path& target)
    {
        target_ = target;
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0)
            return errno == ENOENT;
        fd_ = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0)
            return false;
        return linkAside(target, aside_);
    }
    bool Existed() const { return !aside_.empty(); }
    // Puts the older file back under its name (or removes the name when there
    // was none).
    bool Restore()
    {
        if (aside_.empty())
            return ::unlink(target_.c_str()) == 0 || errno == ENOENT;
        return ::rename(aside_.c_str(), target_.c_str()) == 0 && (aside_.clear(), true);
    }
    void Drop()
    {
        if (!aside_.empty())
            ::unlink(aside_.c_str());
        aside_.clear();
    }

private:
    int fd_ = -1;
    std::filesystem::path target_;
    std::filesystem::path aside_;
};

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

    // Until the new pair stands, no file stands under the last one's name.
    TAside oldLast, oldFirst;
    if (!oldLast.Keep(last.Target()))
        return give_up(errFileWrite);
    if (oldLast.Existed() && ::unlink(last.Target().c_str()) != 0) {
        oldLast.Drop();
        return give_up(errFileWrite);
    }
    if ((r = step(TPairStep::LastRemoved)) != errOk || !oldFirst.Keep(first.Target())) {
        oldFirst.Drop();
        oldLast.Restore();
        return give_up(r);
    }
    if ((r = step(TPairStep::FirstKept)) != errOk || first.Publish() != errOk) {
        oldFirst.Drop();
        oldLast.Restore();
        return give_up(r);
    }
    if ((r = step(TPairStep::FirstPublished)) != errOk || last.Publish() != errOk) {
        oldFirst.Restore();
        oldLast.Restore();
        return give_up(r);
    }
    step(TPairStep::LastPublished);
    oldFirst.Drop();
    oldLast.Drop();
    syncFolder(last.Target());
    return errOk;
}

} // namespace kel
