#pragma once
// Folders that belong to one living run of a program (cache folders,
// scratch folders), and the removal of those that killed runs left behind.
//
// The owner holds a lock (flock) on the folder itself for as long as it
// uses it; the kernel drops the lock when the process ends, however it ends.
// A later run that can take the lock therefore knows the owner is dead and
// may remove what is there, and one that cannot leaves the folder alone. A
// clean-up removes a folder only while it holds its lock, and an owner that
// took a lock checks that its folder still stands, so the two never race.
//
// Nothing here throws.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace kel {

class TRunFolderLock {
public:
    enum class TTake {
        Taken,  // this run holds the folder now
        Busy,   // a living run holds it
        Failed, // the folder cannot be created or opened
    };

    TRunFolderLock() = default;
    ~TRunFolderLock() { Release(); }
    TRunFolderLock(const TRunFolderLock&) = delete;
    TRunFolderLock& operator=(const TRunFolderLock&) = delete;
    TRunFolderLock(TRunFolderLock&& other) noexcept { *this = std::move(other); }
    TRunFolderLock& operator=(TRunFolderLock&& other) noexcept;

    // Takes folder, creating it when missing (its parent must exist).
    TTake Take(const std::filesystem::path& folder);
    // Creates a new folder parent/prefix + six random characters (mkdtemp)
    // and takes it. false when none can be created.
    bool CreateUnique(const std::filesystem::path& parent, const std::string& prefix);
    // Gives the lock up; the folder stays as it is.
    void Release();

    bool Held() const { return fd_ >= 0; }
    // The folder held (empty while none is).
    const std::filesystem::path& Path() const { return path_; }
    // The system's error number of the last Take that failed (0 when none
    // did or it was not the system's).
    int Error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
    std::filesystem::path path_;
};

// Removes, with everything in them, the folders directly under parent whose
// names begin with prefix and that no living run holds. Result: how many
// were removed.
int removeDeadRunFolders(const std::filesystem::path& parent, std::string_view prefix);

} // namespace kel
