#include "tdview/Projekt.h"

#include <cerrno>
#include <filesystem>

#include <sys/statvfs.h>
#include <unistd.h>

namespace kel {

namespace {

namespace fs = std::filesystem;

constexpr int kTextNew = 100;
constexpr int kTextSaveError = 348;

std::string folderOf(const std::string& file)
{
    const fs::path parent = fs::path(file).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

} // namespace

bool ProjectUnsaved(const TProjektData& p, const std::string& currentFile)
{
    return p.Valid && (p.Modified || currentFile.empty());
}

std::string UnsavedProjectQuestion(const TProjektData& p, const std::string& currentFile, const TLangTable& texts)
{
    const std::string name = p.FileName.empty() ? texts.text(kTextNew) : p.FileName;
    const std::string where = currentFile.empty() ? p.Dir : currentFile;
    return "Das Projekt " + name + " ist nicht gespeichert:\r\n    " + where +
           "\r\n\r\nVor dem Beenden speichern?\r\n(Nein: Programm beenden, die Projekt-Angaben gehen verloren)";
}

std::string WriteFailureReason(const std::string& file)
{
    std::error_code ec;
    const std::string folder = folderOf(file);
    if (!fs::is_directory(folder, ec))
        return "Das Verzeichnis existiert nicht.";
    if (fs::is_directory(file, ec))
        return "An der Stelle der Datei steht ein Verzeichnis.";
    if (::access(folder.c_str(), W_OK) != 0) {
        if (errno == EROFS)
            return "Das Laufwerk ist schreibgeschützt.";
        return "Keine Schreibberechtigung für das Verzeichnis.";
    }
    struct statvfs fsInfo {};
    if (::statvfs(folder.c_str(), &fsInfo) == 0 && fsInfo.f_bavail == 0)
        return "Der Datenträger ist voll.";
    return "Die Datei konnte nicht geschrieben werden.";
}

std::string ProjectSaveErrorText(const std::string& file, const std::string& reason, const TLangTable& texts)
{
    return texts.text(kTextSaveError) + ":\r\n    " + file + "\r\n" + reason;
}

std::string ProposedProjectFolder(const TProjectFolderCandidates& c)
{
    const auto withSlash = [](const std::string& folder) {
        return folder.empty() || folder.back() == '/' ? folder : folder + "/";
    };
    const std::string program = withSlash(c.ProgramFolder);
    const auto inProgramFolder = [&](const std::string& folder) {
        return !program.empty() && withSlash(folder).compare(0, program.size(), program) == 0;
    };
    for (const std::string* folder : {&c.OpenProject, &c.LoadedData, &c.LastProject, &c.LastMeasurement, &c.Home}) {
        const bool setting = folder == &c.LastProject || folder == &c.LastMeasurement;
        if (!folder->empty() && !(setting && inProgramFolder(*folder)))
            return withSlash(*folder);
    }
    return {};
}

std::string ProjectFolderRuleText(bool german)
{
    return german ? "Messdaten und Bilder eines Projekts müssen im Projekt-Verzeichnis liegen."
                  : "The measurement data and pictures of a project must lie in the project folder.";
}

} // namespace kel
