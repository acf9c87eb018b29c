#include "tdview/ProjektTemplSel.h"

#include "support/ErrorCode.h"
#include "support/FileBytes.h"
#include "support/Format.h"
#include "support/IniFile.h"
#include "tdview/FileDialogRules.h"

#include <algorithm>
#include <filesystem>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kel {

namespace {

namespace fs = std::filesystem;

bool hasTemplateExtension(const fs::path& p)
{
    return SameTextIgnoringCase(p.extension().string(), ".pvd");
}

// The document file of a document name in the program folder (any letter
// case; an old ".doc" name stands for its ".docx"); empty when missing.
std::string existingDocument(const std::string& programFolder, const std::string& docName)
{
    if (docName.empty() || !isBareFileName(docName))
        return {};
    const std::string name = fs::path(GetTemplateDocPath("", docName)).filename().string();
    const std::string found = findCaseInsensitive(programFolder, name);
    std::error_code ec;
    return fs::is_regular_file(found, ec) ? found : std::string();
}

// Two programs starting at once on one program folder would both find a
// document missing and both build it, the second moving the first aside.
// The folder itself is locked while documents are built, so the second
// waits and then finds the first one's documents. The kernel drops the lock
// of a program that dies. Without a folder to lock the build goes on alone.
class TFolderBuildLock {
public:
    explicit TFolderBuildLock(const std::string& folder)
        : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~TFolderBuildLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // drops the lock
    }
    TFolderBuildLock(const TFolderBuildLock&) = delete;
    TFolderBuildLock& operator=(const TFolderBuildLock&) = delete;

private:
    int fd_;
};

} // namespace

std::vector<TTemplateFailure> InitActiveTemplates(TActiveTemplates& active, const std::string& programFolder,
                                                  const std::array<std::string, TemplateClassCount>& settingNames,
                                                  const TLangTable& texts)
{
    std::vector<TTemplateFailure> failures;
    for (int c = 0; c < TemplateClassCount; ++c) {
        const auto i = static_cast<std::size_t>(c);
        MakeDefaultTemplate(static_cast<TVibClass>(c), active.Templates[i], texts);
        active.Paths[i] = programFolder + DefaultTemplateFileName(c);
        std::error_code ec;
        if (!fs::exists(active.Paths[i], ec))
            SaveTemplateFile(active.Paths[i], active.Templates[i]);
        const std::string setting = BareFileName(settingNames[i]);
        if (!setting.empty())
            active.Paths[i] = programFolder + setting;
        TProjektTemplateData read;
        const int code = LoadTemplateFile(active.Paths[i], read);
        if (code == errOk)
            active.Templates[i] = read;
        else
            failures.push_back({c, code, active.Paths[i]});
    }
    return failures;
}

std::array<TTemplateList, TemplateClassCount> FillTemplateLists(const std::string& programFolder,
                                                                const TActiveTemplates& active)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(programFolder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && hasTemplateExtension(it->path()))
            names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());

    std::array<TTemplateList, TemplateClassCount> lists;
    for (const std::string& name : names) {
        const std::string path = programFolder + name;
        int32_t c = -1;
        if (!TryStrToInt(IniFile(path).readString("Data", "VibClass", "-1"), c) || c < 0 || c >= TemplateClassCount)
            continue;
        TTemplateList& list = lists[static_cast<std::size_t>(c)];
        if (SameTextIgnoringCase(path, active.Paths[static_cast<std::size_t>(c)]))
            list.Selected = static_cast<int>(list.Names.size());
        list.Names.push_back(name);
    }
    return lists;
}

std::vector<TTemplateFailure> AcceptTemplateChoice(TActiveTemplates& active, const std::string& programFolder,
                                                   const std::array<std::string, TemplateClassCount>& chosen,
                                                   const std::function<void(int vibClass, const std::string& name)>& store)
{
    std::vector<TTemplateFailure> failures;
    for (int c = 0; c < TemplateClassCount; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (chosen[i].empty())
            continue;
        const std::string path = programFolder + chosen[i];
        if (SameTextIgnoringCase(path, active.Paths[i]))
            continue;
        TProjektTemplateData read;
        const int code = LoadTemplateFile(path, read);
        if (code != errOk) {
            failures.push_back({c, code, path});
            continue;
        }
        active.Templates[i] = read;
        active.Paths[i] = path;
        if (store)
            store(c, chosen[i]);
    }
    return failures;
}

std::string ClassTemplateDocName(const TActiveTemplates& active, int vibClass)
{
    if (vibClass < 0 || vibClass >= TemplateClassCount)
        return {};
    const auto c = static_cast<std::size_t>(vibClass);
    if (!active.Templates[c].TemplateDoc.empty())
        return active.Templates[c].TemplateDoc;
    return active.Paths[c].empty() ? std::string() : TemplateWordDocName(active.Paths[c]);
}

bool AdoptClassTemplateDoc(TProjektData& p, const TActiveTemplates& active)
{
    if (!p.TemplateDoc.empty())
        return false;
    p.TemplateDoc = ClassTemplateDocName(active, p.VibClass);
    return !p.TemplateDoc.empty();
}

std::vector<TTemplateFailure> BuildMissingTemplateDocs(TActiveTemplates& active, const std::string& programFolder,
                                                       const TTemplateDocBuilder& build)
{
    std::vector<TTemplateFailure> failures;
    const TFolderBuildLock lock(programFolder);
    for (int c = 0; c < TemplateClassCount; ++c) {
        const std::string file = programFolder + DefaultTemplateFileName(c);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec))
            continue;
        TProjektTemplateData t;
        if (const int read = LoadTemplateFile(file, t); read != errOk) {
            failures.push_back({c, read, file});
            continue;
        }
        if (!existingDocument(programFolder, t.TemplateDoc).empty()) {
            // Perhaps built by another program a moment ago.
            TemplateWritten(active, file, t);
            continue;
        }
        const std::string own = existingDocument(programFolder, TemplateWordDocName(file));
        if (t.TemplateDoc.empty() && !own.empty()) {
            // Built before (or by hand) but never named in the template.
            t.TemplateDoc = fs::path(own).filename().string();
        } else {
            const int built = build ? build(file, t) : errGeneral;
            if (built != errOk) {
                failures.push_back({c, built, programFolder + TemplateWordDocName(file)});
                continue;
            }
        }
        if (const int written = SaveTemplateFile(file, t); written != errOk) {
            failures.push_back({c, written, file});
            continue;
        }
        TemplateWritten(active, file, t);
    }
    for (const TVibClass c : {TVibClass(0), TVibClass(1)}) {
        const std::string doc = c == 0 ? OldTemplateDocWholeBody : OldTemplateDocHandArm;
        if (!existingDocument(programFolder, doc).empty())
            continue;
        TProjektTemplateData t;
        t.VibClass = c;
        for (const char* label : OldLayoutLabels(c))
            t.Items[static_cast<std::size_t>(t.ItemCount++)].Key = label;
        // The builder names the document after the template file; this one
        // is never written.
        const std::string file = programFolder + fs::path(doc).replace_extension(".pvd").string();
        if (const int built = build ? build(file, t) : errGeneral; built != errOk)
            failures.push_back({c, built, GetTemplateDocPath(programFolder, doc)});
    }
    return failures;
}

void TemplateWritten(TActiveTemplates& active, const std::string& path, const TProjektTemplateData& t)
{
    const auto c = static_cast<std::size_t>(t.VibClass);
    if (c < active.Paths.size() && active.Paths[c] == path)
        active.Templates[c] = t;
}

} // namespace kel
