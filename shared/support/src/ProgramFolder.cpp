/*
 * Finds the folder where a program keeps its writable files and fills it from the installed data
 * the first time it is used. programFolderInputsFromProcess collects the executable's folder, the
 * install data folder and the environment variables. resolve turns these into one folder and tries
 * each choice in order: the program's home variable, the executable's folder if it can be written,
 * then XDG_DATA_HOME or HOME/.local/share. It creates that folder and seeds it. The folder and its
 * write error are stored even on failure, so files can still be read, and folderHolding looks for
 * a file there before it looks in the shipped folders.
 */
#include "support/ProgramFolder.h"

#include "support/AtomicFile.h"
#include "support/ErrorCode.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace kel {
namespace {

// The marker is written only after a complete copy. While it exists, seed copies nothing, so a
// file the user deleted later is not brought back.
constexpr const char* kSeedMarker = ".seeded";

// 0 when the program may write into `folder`, else why not (an errno).
int folderWriteError(const fs::path& folder, const ProgramFolderInputs& in)
{
    std::error_code ec;
    if (folder.empty())
        return ENOENT;
    if (!fs::is_directory(folder, ec))
        return fs::exists(folder, ec) ? ENOTDIR : ENOENT;
    // A supplied writeCheck takes the place of the access() probe.
    if (in.writeCheck)
        return in.writeCheck(folder);
    // A directory needs both write and search permission before files can be created in it.
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

// Creates the folder when missing: 0, or why it cannot be written.
int makeFolder(const fs::path& folder, const ProgramFolderInputs& in)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    const int error = folderWriteError(folder, in);
    // The create_directories error is reported only when the folder is also unusable. If creation
    // failed but the folder can be written anyway, the result is 0.
    return error != 0 && ec ? ec.value() : error;
}

// Copies what `target` lacks from `source`; true when nothing failed.
bool copyMissing(const fs::path& source, const fs::path& target)
{
    std::error_code ec;
    bool ok = true;
    // ec is shared with the checks inside the loop, so a failing is_directory, exists or
    // create_directories ends the walk and makes the result false.
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path from = it->path();
        const fs::path to = target / from.filename();
        if (fs::is_directory(from, ec)) {
            fs::create_directories(to, ec);
            // ok comes last so the recursion still runs after an earlier failure and later
            // subtrees are still copied.
            ok = !ec && copyMissing(from, to) && ok;
        } else if (!fs::exists(to, ec)) {
            std::error_code copyError;
            // skip_existing keeps a file that appeared between the exists check and the copy.
            fs::copy_file(from, to, fs::copy_options::skip_existing, copyError);
            if (copyError) {
                ok = false;
                continue;
            }
            // Lets the user edit copies of read-only installed files. A failure here is not
            // counted.
            fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, copyError);
        }
    }
    return ok && !ec;
}

// A partial copy writes no marker, so the next resolve tries again and copies only what is still
// missing.
int seed(const fs::path& folder, const fs::path& installData)
{
    std::error_code ec;
    if (installData.empty() || !fs::is_directory(installData, ec) || fs::exists(folder / kSeedMarker, ec))
        return errOk;
    if (!copyMissing(installData, folder))
        return errFileWrite;
    return writeFileAtomically(folder / kSeedMarker, std::string_view());
}

} // namespace

std::string_view programName(TProgramId program)
{
    return program == TProgramId::KelTransit ? "KelTransit" : "KelTremoda";
}

const char* programHomeVariable(TProgramId program)
{
    return program == TProgramId::KelTransit ? "KELTRANSIT_HOME" : "KELTREMODA_HOME";
}

ProgramFolderInputs programFolderInputsFromProcess(TProgramId program)
{
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    ProgramFolderInputs in;
    in.program = program;
    std::error_code ec;
    // If the link cannot be read, executableFolder and installDataFolder stay empty and
    // shippedFolders returns nothing. Example: /opt/k/bin/KelTransit gives
    // /opt/k/share/KelTransit.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        in.executableFolder = exe.parent_path();
        in.installDataFolder = in.executableFolder.parent_path() / "share" / std::string(programName(program));
    }
    in.homeOverride = env(programHomeVariable(program));
    in.xdgDataHome = env("XDG_DATA_HOME");
    in.home = env("HOME");
    return in;
}

std::vector<fs::path> shippedFolders(const ProgramFolderInputs& inputs)
{
    std::vector<fs::path> folders;
    for (const fs::path& f : {inputs.executableFolder, inputs.installDataFolder})
        if (!f.empty())
            folders.push_back(f);
    return folders;
}

fs::path folderHolding(std::string_view relative, const fs::path& programFolder, const std::vector<fs::path>& shipped)
{
    const fs::path name{std::string(relative)};
    std::error_code ec;
    if (fs::is_regular_file(programFolder / name, ec))
        return programFolder;
    for (const fs::path& folder : shipped)
        if (fs::is_regular_file(folder / name, ec))
            return folder;
    // When no copy of the file exists, the program folder is returned so the caller can create the
    // file there.
    return programFolder;
}

ProgramFolder::ProgramFolder(TProgramId program, fs::path folder) : program_(program), folder_(std::move(folder)) {}

int ProgramFolder::resolve(const ProgramFolderInputs& in, ProgramFolder& out)
{
    fs::path chosen;
    bool seeded = true;
    if (!in.homeOverride.empty()) {
        // The user's choice holds even when it cannot be written: another
        // folder would take what the user sets where nobody looks for it.
        std::error_code ec;
        // A relative override is made absolute against the current directory. If that fails, it is
        // used as given.
        chosen = fs::absolute(fs::path(in.homeOverride), ec);
        if (ec)
            chosen = fs::path(in.homeOverride);
    } else if (folderWriteError(in.executableFolder, in) == 0) {
        chosen = in.executableFolder;
        // The executable's folder already holds the installed files, so it is not seeded.
        seeded = false;
    } else {
        fs::path base;
        // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require.
        if (!in.xdgDataHome.empty() && fs::path(in.xdgDataHome).is_absolute())
            base = in.xdgDataHome;
        else if (!in.home.empty())
            base = fs::path(in.home) / ".local" / "share";
        if (!base.empty())
            chosen = base / std::string(programName(in.program));
    }
    int error = chosen.empty() ? ENOENT : makeFolder(chosen, in);
    // A set override never falls back to another folder.
    if (error != 0 && in.homeOverride.empty()) {
        // Nowhere to write: the installed files are read where they lie.
        chosen = in.executableFolder;
        error = folderWriteError(chosen, in);
        if (error == 0)
            error = EACCES;
    }
    out = ProgramFolder(in.program, chosen.lexically_normal());
    out.writeError_ = error;
    if (error != 0)
        return errFileWrite;
    // A seeding error is returned, but writeError_ stays 0 because the folder itself is usable.
    return seeded ? seed(chosen, in.installDataFolder) : errOk;
}

std::string ProgramFolder::folderText() const
{
    std::string text = folder_.string();
    if (text.empty() || text.back() != '/')
        text.push_back('/');
    return text;
}

fs::path ProgramFolder::file(std::string_view relative) const { return folder_ / fs::path(std::string(relative)); }

fs::path ProgramFolder::programFile(std::string_view extension) const
{
    return folder_ / (std::string(programName(program_)) + std::string(extension));
}

} // namespace kel
