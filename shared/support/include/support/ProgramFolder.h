#pragma once
// The folder "beside the program": where both programs keep their settings,
// caches, logs, weighting definitions, templates and language files.
//
// Which folder (first that applies):
//  1. the folder named by the environment variable KELTREMODA_HOME or
//     KELTRANSIT_HOME when it is set and not empty (created when missing).
//     The user chose it: it is the folder in use even when it cannot be
//     written or made, never replaced by another one (writeError says why);
//  2. the folder of the executable when the program may write there
//     (portable and build-tree use);
//  3. a per-user folder: $XDG_DATA_HOME/KelTremoda (or KelTransit), with
//     $HOME/.local/share in place of an unset or relative $XDG_DATA_HOME
//     (created when missing).
// Cases 1 and 3 are seeded from the read-only files installed with the
// program (language files, help, default templates): every file of the
// install data folder, subfolders included, that the chosen folder lacks is
// copied (made writable for its owner); a file that exists is never
// replaced. A marker file ".seeded" records a completed seeding, so files the
// user deleted later stay deleted; an interrupted seeding is completed on the
// next start.
//
// A folder in use that cannot be written is read as it is; nothing is
// seeded into it, and the program says so and stores nothing (the writes
// into it fail).
//
// Paths are std::filesystem paths; folderText() gives the folder as UTF-8
// text with a trailing "/", the form the settings and file names store.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

enum class TProgramId { KelTremoda, KelTransit };

// "KelTremoda" or "KelTransit".
std::string_view programName(TProgramId program);
// "KELTREMODA_HOME" or "KELTRANSIT_HOME".
const char* programHomeVariable(TProgramId program);

// Everything the choice depends on, so that a test can set it up alone.
struct ProgramFolderInputs {
    TProgramId program = TProgramId::KelTremoda;
    std::filesystem::path executableFolder;
    std::filesystem::path installDataFolder; // may be empty: nothing to seed from
    std::string homeOverride;                // the variable's value; empty when unset
    std::string xdgDataHome;                 // empty when unset
    std::string home;                        // $HOME
    // Whether the program may write into an existing folder: 0, or the
    // system's error number that says why not (EROFS, EACCES, ...). Empty:
    // the system's own answer (access with W_OK), which is also right for
    // root on a read-only mount.
    std::function<int(const std::filesystem::path& folder)> writeCheck;
};

// The inputs of the running process: the folder of /proc/self/exe, the
// install data folder <executable folder>/../share/<program name>, and the
// environment.
ProgramFolderInputs programFolderInputsFromProcess(TProgramId program);

// Where the files that ship with the program lie, in the order they are
// looked in: beside the executable (a build tree, an unpacked folder), then
// the install data folder (an installed program). Folders not given are
// left out.
std::vector<std::filesystem::path> shippedFolders(const ProgramFolderInputs& inputs);

// The folder that holds the file `relative`: the program folder when it
// does, else the first of `shipped` that does, else the program folder. So
// a program folder that lacks a shipped file (one named by the environment
// variable, or seeded before the file shipped) still finds it.
std::filesystem::path folderHolding(std::string_view relative, const std::filesystem::path& programFolder,
                                    const std::vector<std::filesystem::path>& shipped);

class ProgramFolder {
public:
    // A given folder, taken as it is (tests, and the result of resolve).
    ProgramFolder(TProgramId program, std::filesystem::path folder);

    // Chooses, creates and seeds the folder; out is always set. Result:
    // errOk; errFileWrite when the folder in use cannot be written (its
    // writeError is set: the override's folder, or the executable's when
    // neither it nor a per-user folder could be made) or when seeding
    // failed part way (writeError 0: the folder is usable, some installed
    // files are missing).
    static int resolve(const ProgramFolderInputs& inputs, ProgramFolder& out);

    TProgramId program() const { return program_; }
    // 0 when the program may write into the folder, else the system's error
    // number that says why it may not (as resolve found it; a folder given
    // to the constructor counts as writable).
    int writeError() const { return writeError_; }
    const std::filesystem::path& folder() const { return folder_; }
    std::string folderText() const;
    // folder / relative (a name or a relative path such as "Language/x.lng").
    std::filesystem::path file(std::string_view relative) const;
    // The program's own file with the given extension: "KelTremoda.ini".
    std::filesystem::path programFile(std::string_view extension) const;

private:
    TProgramId program_;
    std::filesystem::path folder_;
    int writeError_ = 0;
};

} // namespace kel
