#include "tdview/ProjektTemplSel.h"

#include "support/ErrorCode.h"
#include "support/Format.h"
#include "support/IniFile.h"
#include "tdview/FileDialogRules.h"

#include <algorithm>
#include <filesystem>

namespace kel {

namespace {

namespace fs = std::filesystem;

bool hasTemplateExtension(const fs::path& p)
{
    return SameTextIgnoringCase(p.extension().string(), ".pvd");
}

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

void TemplateWritten(TActiveTemplates& active, const std::string& path, const TProjektTemplateData& t)
{
    const auto c = static_cast<std::size_t>(t.VibClass);
    if (c < active.Paths.size() && active.Paths[c] == path)
        active.Templates[c] = t;
}

} // namespace kel
