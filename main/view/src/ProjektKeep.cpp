/*
 * Builds the texts and choices around keeping a project: whether it still needs saving, the
 * question asked before it is dropped, save-error messages, and which folder to propose for a
 * project. Texts come from the language table by number and are joined with CRLF breaks.
 */
#include "tdview/Projekt.h"

#include "tddata/Utility.h"

#include <filesystem>

namespace kel {

namespace {

namespace fs = std::filesystem;

constexpr int kTextNew = 100;
constexpr int kTextSaveError = 348;

} // namespace

bool ProjectUnsaved(const TProjektData& p, const std::string& currentFile)
{
    // A valid project that never got a file counts as unsaved even when unmodified.
    return p.Valid && (p.Modified || currentFile.empty());
}

std::string UnsavedProjectQuestion(const TProjektData& p, const std::string& currentFile, const TLangTable& texts)
{
    const std::string name = p.FileName.empty() ? texts.text(kTextNew) : p.FileName;
    // Without a current file, the project's folder is shown instead.
    const std::string where = currentFile.empty() ? p.Dir : currentFile;
    return textWithArgs(texts.text(3012), {name}) + "\r\n    " + where + "\r\n\r\n" + texts.text(3013) + "\r\n" +
           texts.text(3014);
}

std::string WriteFailureReason(const std::string& file, const TLangTable& texts)
{
    return fileWriteReason(0, texts, file);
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
        // Both sides end in a slash, so program "/opt/p" does not claim "/opt/px".
        return !program.empty() && withSlash(folder).compare(0, program.size(), program) == 0;
    };
    // The first non-empty folder wins, in this order. The last project and last measurement
    // settings are skipped when they lie inside the program folder.
    for (const std::string* folder : {&c.OpenProject, &c.LoadedData, &c.LastProject, &c.LastMeasurement, &c.Home}) {
        const bool setting = folder == &c.LastProject || folder == &c.LastMeasurement;
        if (!folder->empty() && !(setting && inProgramFolder(*folder)))
            return withSlash(*folder);
    }
    return {};
}

std::string ProjectFolderRuleText(const TLangTable& texts)
{
    return texts.text(3015);
}

std::string ProjectFolderMoveQuestion(const std::string& folder, const TLangTable& texts)
{
    return texts.text(3015) + "\r\n\r\n" + texts.text(3016) + "\r\n    " + folder + " ?";
}

} // namespace kel
