/*
 * Reads, writes and defaults a project's report template: a class index, a template document name
 * and a list of item labels. They are kept in an INI file under a Data section and an Items
 * section with keys Item_1, Item_2 and so on. Reading clears the template first and packs the
 * non-empty labels together. Saving merges into any existing file and rewrites the Items section
 * as a whole. Helpers map a class to its default file, derive document names and paths, copy
 * template labels into a project and compact a list of edited labels.
 */
#include "tdview/Projekt.h"

#include "support/ErrorCode.h"
#include "support/Format.h"
#include "support/IniFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace kel {

namespace {

constexpr const char* kData = "Data";
constexpr const char* kItems = "Items";
constexpr int kTextField = 402;

std::string itemKey(int n)
{
    // Keys are numbered from 1, so array entry n-1 is stored as Item_n.
    return "Item_" + std::to_string(n);
}

std::string trimmed(const std::string& s)
{
    // Any byte up to and including space counts as blank, so tabs, line breaks and other control
    // bytes are trimmed too; the unsigned cast keeps bytes above 127 from being taken as blank.
    const auto blank = [](unsigned char c) { return c <= ' '; };
    std::size_t b = 0, e = s.size();
    while (b < e && blank(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && blank(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

} // namespace

void ClearTemplate(TProjektTemplateData& t)
{
    // Every field takes the value its default initialiser gives.
    t = TProjektTemplateData{};
}

void MakeDefaultTemplate(TVibClass c, TProjektTemplateData& t, const TLangTable& texts)
{
    ClearTemplate(t);
    t.VibClass = c;
    // Ten labels, each the same text followed by its number, e.g. the third reads "<text> 3".
    t.ItemCount = 10;
    for (int n = 1; n <= t.ItemCount; ++n)
        t.Items[static_cast<std::size_t>(n - 1)].Key = texts.text(kTextField) + " " + std::to_string(n);
}

int LoadTemplateFile(const std::string& fileName, TProjektTemplateData& t)
{
    IniDocument doc;
    // The file is read only up to TemplateFileMaxBytes; any non-ok code is passed back after the
    // template is cleared.
    const int loaded = IniFile(fileName).load(doc, TemplateFileMaxBytes);
    if (loaded != errOk) {
        ClearTemplate(t);
        return loaded;
    }
    // ReadTemplateDocument returns errOk in every case, so a file that loaded gives errOk.
    return ReadTemplateDocument(doc, t);
}

int ReadTemplateDocument(const IniDocument& doc, TProjektTemplateData& t)
{
    ClearTemplate(t);
    t.TemplateDoc = BareFileName(doc.readString(kData, "TemplateDoc", ""));
    int32_t c = 0;
    // A value that is not an integer or lies outside 0..TemplateClassCount-1 falls back to class
    // 0, e.g. "-1" gives 0.
    if (!TryStrToInt(doc.readString(kData, "VibClass", "0"), c) || c < 0 || c >= TemplateClassCount)
        c = 0;
    t.VibClass = static_cast<TVibClass>(c);
    // Every key from Item_1 to Item_MaxReportItems is probed and the filled ones are packed, so
    // Item_1="A", Item_2="", Item_3="B" gives ItemCount 2 holding A and B.
    for (int n = 1; n <= MaxReportItems; ++n) {
        std::string label = doc.readString(kItems, itemKey(n), "");
        if (!label.empty())
            t.Items[static_cast<std::size_t>(t.ItemCount++)].Key = std::move(label);
    }
    return errOk;
}

int SaveTemplateFile(const std::string& fileName, const TProjektTemplateData& t)
{
    const IniFile file(fileName);
    IniDocument doc;
    // A missing file is fine and the document starts empty; any other load error returns
    // errFileWrite before anything is written.
    const int loaded = file.load(doc);
    if (loaded != errOk && loaded != errFileMissing)
        return errFileWrite;
    doc.writeString(kData, "TemplateDoc", QuotedIniValue(t.TemplateDoc));
    doc.writeString(kData, "VibClass", std::to_string(t.VibClass));
    // Erasing the section first keeps labels of an earlier, longer list from surviving beyond the
    // new count.
    doc.eraseSection(kItems);
    // Clamping keeps a negative or too large count from indexing past the item array.
    const int count = std::clamp<int32_t>(t.ItemCount, 0, MaxReportItems);
    for (int n = 1; n <= count; ++n)
        doc.writeString(kItems, itemKey(n), QuotedIniValue(t.Items[static_cast<std::size_t>(n - 1)].Key));
    // Any save error is reported as errFileWrite.
    return file.save(doc) == errOk ? errOk : errFileWrite;
}

std::string DefaultTemplateFileName(int vibClass)
{
    static constexpr const char* names[] = {"default_gk.pvd", "default_ha.pvd", "default_bl.pvd"};
    // A class outside 0..TemplateClassCount-1 yields an empty name.
    return vibClass >= 0 && vibClass < TemplateClassCount ? names[vibClass] : "";
}

std::string TemplateWordDocName(const std::string& templateFile)
{
    // Any folder part is dropped, e.g. "/x/default_gk.pvd" gives "default_gk.docx".
    return std::filesystem::path(templateFile).filename().replace_extension(".docx").string();
}

std::string GetTemplateDocPath(const std::string& programFolder, const std::string& templateDoc)
{
    std::string name = templateDoc;
    const std::string ext = std::filesystem::path(name).extension().string();
    // Only a three-letter extension spelling doc in any case is upgraded: ".DOC" becomes ".docx",
    // while ".docx" and ".dot" stay as they are.
    if (ext.size() == 4 && std::tolower(static_cast<unsigned char>(ext[1])) == 'd' &&
        std::tolower(static_cast<unsigned char>(ext[2])) == 'o' &&
        std::tolower(static_cast<unsigned char>(ext[3])) == 'c')
        name = std::filesystem::path(name).replace_extension(".docx").string();
    // The parts are joined by plain concatenation, so programFolder must end in its separator.
    return programFolder + name;
}

void TakeTemplateItems(const TProjektTemplateData& t, TProjektData& p)
{
    p.ItemCount = std::clamp<int32_t>(t.ItemCount, 0, MaxReportItems);
    // Clearing first leaves no label or value of an earlier template beyond the new count.
    p.Items = {};
    for (int i = 0; i < p.ItemCount; ++i)
        p.Items[static_cast<std::size_t>(i)].Key = t.Items[static_cast<std::size_t>(i)].Key;
    p.TemplateDoc = t.TemplateDoc;
}

int CloseTemplateGaps(std::vector<std::string>& values)
{
    // Values are trimmed first, so a value holding only blanks counts as a gap.
    for (std::string& v : values)
        v = trimmed(v);
    // stable_partition keeps the filled values in order and moves the blanks to the end; e.g. {"
    // a", "", "b "} becomes {"a", "b", ""} and 2 is returned.
    const auto filled = std::stable_partition(values.begin(), values.end(),
                                              [](const std::string& v) { return !v.empty(); });
    return static_cast<int>(filled - values.begin());
}

} // namespace kel
