#include "tdview/ProjektTemplSel.h"

#include "support/ErrorCode.h"
#include "support/FileBytes.h"
#include "support/Format.h"
#include "support/IniFile.h"
#include "tddocx/DocxPackage.h"
#include "tdview/FileDialogRules.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>
#include <string_view>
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

// A fingerprint that tells whether text is still what the program wrote.
// It guards against edits, not against forgery.
std::string fingerprint(std::string_view bytes)
{
    uint64_t h = 14695981039346656037ull; // 64-bit FNV-1a
    for (const unsigned char b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// A document beyond what a package may unpack to is none the program built,
// and is not read at start-up to find that out.
std::optional<std::vector<uint8_t>> documentBytes(const std::string& path)
{
    bool tooLarge = false;
    return readFileBytes(path, TDocxLimits{}.MaxTotalBytes, tooLarge);
}

std::string fileFingerprint(const std::string& path)
{
    const auto bytes = documentBytes(path);
    return bytes ? fingerprint(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))
                 : std::string();
}

// Two documents with the same parts, byte for byte: builds of one content
// on two days differ only in the stamps of their zip entries.
bool sameDocument(const std::string& a, const std::string& b)
{
    const auto x = documentBytes(a);
    const auto y = documentBytes(b);
    if (!x || !y)
        return false;
    if (*x == *y)
        return true;
    TDocxPackage pa;
    TDocxPackage pb;
    TDocxFailure failure;
    if (pa.OpenBytes(std::string(x->begin(), x->end()), failure) != errOk ||
        pb.OpenBytes(std::string(y->begin(), y->end()), failure) != errOk)
        return false;
    const std::vector<std::string> names = pa.PartNames();
    if (names != pb.PartNames())
        return false;
    for (const std::string& name : names) {
        std::string partA;
        std::string partB;
        if (!pa.ReadPart(name, partA) || !pb.ReadPart(name, partB) || partA != partB)
            return false;
    }
    return true;
}

std::string itemsText(const TProjektTemplateData& t)
{
    std::string text;
    for (int i = 0; i < std::clamp<int32_t>(t.ItemCount, 0, MaxReportItems); ++i)
        text += t.Items[static_cast<std::size_t>(i)].Key + '\n';
    return text;
}

// What the program made of one default template (section: the template's
// file name) or of one old projects' document (section: its name). Items
// is empty for the latter.
struct TMadeMark {
    std::string Items;   // fingerprint of the items written
    std::string Doc;     // name of the document built
    std::string Bytes;   // fingerprint of its bytes
    std::string Sources; // fingerprint of what it was built from
};

class TMadeRecord {
public:
    explicit TMadeRecord(const std::string& programFolder)
        : file_(programFolder + ProgramMadeTemplatesFile)
    {
        const int loaded = file_.load(doc_);
        // A record that cannot be read is never replaced: without it
        // nothing counts as the program's own.
        readable_ = loaded == errOk || loaded == errFileMissing;
    }
    bool Readable() const { return readable_; }
    TMadeMark Read(const std::string& section) const
    {
        if (!readable_)
            return {};
        return {doc_.readString(section, "Items", ""), doc_.readString(section, "Doc", ""),
                doc_.readString(section, "Bytes", ""), doc_.readString(section, "Sources", "")};
    }
    void Write(const std::string& section, const TMadeMark& mark)
    {
        if (!readable_ || mark.Bytes.empty())
            return;
        doc_.eraseSection(section);
        if (!mark.Items.empty())
            doc_.writeString(section, "Items", mark.Items);
        doc_.writeString(section, "Doc", QuotedIniValue(mark.Doc));
        doc_.writeString(section, "Bytes", mark.Bytes);
        doc_.writeString(section, "Sources", mark.Sources);
        changed_ = true;
    }
    void Save() const
    {
        if (changed_)
            file_.save(doc_); // a record not written only means no renewal
    }

private:
    IniFile file_;
    IniDocument doc_;
    bool readable_ = false;
    bool changed_ = false;
};

// The document `doc` (a found path) is the one the program built under
// `name` and nobody changed since.
bool builtAsRecorded(const std::string& doc, const std::string& name, const TMadeMark& mark)
{
    return fs::path(doc).filename() == name && mark.Doc == name && !mark.Bytes.empty() &&
           fileFingerprint(doc) == mark.Bytes;
}

int buildWith(const TTemplateDocMaker& maker, const std::string& templateFile, TProjektTemplateData& t)
{
    return maker.Build ? maker.Build(templateFile, t) : errGeneral;
}

// Where a document is built once more to compare it; hidden, and removed
// under the folder's build lock (a killed run's at the next start).
constexpr const char* kRebuildFolder = ".default_templates.rebuild";

// A document the record does not know (a first start killed before the
// record was written) is the program's own when it is what the program
// builds now from `t` under the template name `templateName`, part for
// part; anything else (edited, built in another language or by another
// version) is left to the user.
bool builtAsNow(const TTemplateDocMaker& maker, const std::string& programFolder, const std::string& templateName,
                TProjektTemplateData t, const std::string& doc)
{
    const fs::path folder = fs::path(programFolder) / kRebuildFolder;
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!fs::create_directory(folder, ec))
        return false;
    const bool same = buildWith(maker, (folder / templateName).string(), t) == errOk &&
                      sameDocument((folder / TemplateWordDocName(templateName)).string(), doc);
    fs::remove_all(folder, ec);
    return same;
}

// Builds a document anew under its own name: the older one waits under a
// hidden name and comes back when the build fails.
int rebuildInPlace(const std::string& doc, const std::function<int()>& build)
{
    const fs::path path(doc);
    const fs::path waiting = path.parent_path() / ("." + path.filename().string() + ".older");
    std::error_code ec;
    fs::remove(waiting, ec);
    fs::rename(path, waiting, ec);
    if (ec)
        return errFileWrite;
    const int built = build();
    if (built != errOk)
        fs::rename(waiting, path, ec);
    else
        fs::remove(waiting, ec);
    return built;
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

std::vector<TTemplateFailure> UpdateProgramTemplateDocs(TActiveTemplates& active, const std::string& programFolder,
                                                        const TLangTable& texts, const TTemplateDocMaker& maker)
{
    std::vector<TTemplateFailure> failures;
    const TFolderBuildLock lock(programFolder);
    TMadeRecord made(programFolder);
    std::error_code rebuildError;
    fs::remove_all(fs::path(programFolder) / kRebuildFolder, rebuildError);
    const auto sourcesOf = [&](TVibClass c, const TProjektTemplateData& t) {
        return fingerprint((maker.Sources ? maker.Sources(c) : std::string()) + '\n' + itemsText(t));
    };
    // Without a mark, the record was lost before it was written: what the
    // program would make now, unchanged, is its own again.
    const auto unrecordedAsNow = [&](const TMadeMark& mark, const std::string& templateName,
                                     const TProjektTemplateData& t, const std::string& doc) {
        return made.Readable() && mark.Doc.empty() && builtAsNow(maker, programFolder, templateName, t, doc);
    };
    for (int c = 0; c < TemplateClassCount; ++c) {
        const std::string name = DefaultTemplateFileName(c);
        const std::string file = programFolder + name;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec))
            continue;
        TProjektTemplateData t;
        if (const int read = LoadTemplateFile(file, t); read != errOk) {
            failures.push_back({c, read, file});
            continue;
        }
        TProjektTemplateData fresh;
        MakeDefaultTemplate(static_cast<TVibClass>(c), fresh, texts);
        const TMadeMark mark = made.Read(name);
        const std::string ownDoc = TemplateWordDocName(file);
        const std::string doc = existingDocument(programFolder, t.TemplateDoc);

        const bool freshItems = t.VibClass == c && itemsText(t) == itemsText(fresh);
        if (!doc.empty()) {
            if (freshItems && t.TemplateDoc == ownDoc && fs::path(doc).filename() == ownDoc &&
                unrecordedAsNow(mark, name, fresh, doc)) {
                made.Write(name, {fingerprint(itemsText(t)), ownDoc, fileFingerprint(doc), sourcesOf(t.VibClass, t)});
                TemplateWritten(active, file, t);
                continue;
            }
            const bool asMade = t.VibClass == c && !mark.Items.empty() &&
                                fingerprint(itemsText(t)) == mark.Items && t.TemplateDoc == ownDoc &&
                                builtAsRecorded(doc, ownDoc, mark);
            if (asMade && (itemsText(t) != itemsText(fresh) || sourcesOf(t.VibClass, fresh) != mark.Sources)) {
                TProjektTemplateData renewed = fresh;
                renewed.TemplateDoc = t.TemplateDoc;
                if (const int built = rebuildInPlace(doc, [&] { return buildWith(maker, file, renewed); });
                    built != errOk) {
                    failures.push_back({c, built, doc});
                } else if (const int written = SaveTemplateFile(file, renewed); written != errOk) {
                    failures.push_back({c, written, file});
                } else {
                    made.Write(name, {fingerprint(itemsText(renewed)), renewed.TemplateDoc,
                                      fileFingerprint(programFolder + renewed.TemplateDoc),
                                      sourcesOf(renewed.VibClass, renewed)});
                    t = renewed;
                }
            }
            // Otherwise perhaps built by another program a moment ago.
            TemplateWritten(active, file, t);
            continue;
        }
        const std::string own = existingDocument(programFolder, ownDoc);
        bool builtHere = false;
        if (t.TemplateDoc.empty() && !own.empty()) {
            // Built before (or by hand) but never named in the template;
            // the program's own when it is what the program builds now.
            builtHere = freshItems && fs::path(own).filename() == ownDoc && unrecordedAsNow(mark, name, fresh, own);
            t.TemplateDoc = fs::path(own).filename().string();
        } else {
            const int built = buildWith(maker, file, t);
            if (built != errOk) {
                failures.push_back({c, built, programFolder + ownDoc});
                continue;
            }
            builtHere = true;
        }
        if (const int written = SaveTemplateFile(file, t); written != errOk) {
            failures.push_back({c, written, file});
            continue;
        }
        // The program's items (just written, or never changed) and the
        // document built from them are the program's to renew.
        const bool itemsOwn = t.VibClass == c && (itemsText(t) == itemsText(fresh) ||
                              (!mark.Items.empty() && fingerprint(itemsText(t)) == mark.Items));
        if (builtHere && itemsOwn)
            made.Write(name, {fingerprint(itemsText(t)), t.TemplateDoc, fileFingerprint(programFolder + t.TemplateDoc),
                              sourcesOf(t.VibClass, t)});
        TemplateWritten(active, file, t);
    }
    for (const TVibClass c : {TVibClass(0), TVibClass(1)}) {
        const std::string docName = fs::path(GetTemplateDocPath("", c == 0 ? OldTemplateDocWholeBody
                                                                          : OldTemplateDocHandArm))
                                        .string();
        TProjektTemplateData t;
        t.VibClass = c;
        for (const char* label : OldLayoutLabels(c))
            t.Items[static_cast<std::size_t>(t.ItemCount++)].Key = label;
        // The builder names the document after the template file; this one
        // is never written.
        const std::string file = programFolder + fs::path(docName).replace_extension(".pvd").string();
        const std::string doc = existingDocument(programFolder, docName);
        const TMadeMark mark = made.Read(docName);
        int built = errOk;
        if (doc.empty()) {
            built = buildWith(maker, file, t);
        } else if (builtAsRecorded(doc, docName, mark) && sourcesOf(c, t) != mark.Sources) {
            built = rebuildInPlace(doc, [&] { return buildWith(maker, file, t); });
        } else if (fs::path(doc).filename() == docName &&
                   unrecordedAsNow(mark, fs::path(file).filename().string(), t, doc)) {
            built = errOk;
        } else {
            continue;
        }
        if (built != errOk) {
            failures.push_back({c, built, programFolder + docName});
            continue;
        }
        made.Write(docName, {"", docName, fileFingerprint(programFolder + docName), sourcesOf(c, t)});
    }
    made.Save();
    return failures;
}

void TemplateWritten(TActiveTemplates& active, const std::string& path, const TProjektTemplateData& t)
{
    const auto c = static_cast<std::size_t>(t.VibClass);
    if (c < active.Paths.size() && active.Paths[c] == path)
        active.Templates[c] = t;
}

} // namespace kel
