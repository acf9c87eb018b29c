/*
 * Loads, saves and checks project files held in ini form. ReadProjectDocument clears the project
 * and reads the common keys, then either the current layout or the old layout with its fixed
 * labels. Old multi-file data is loaded through the services, after which ReadBlockExposure and
 * MigrateWeighting adjust exposure and weighting. SaveProjectFile rewrites the Data and Items
 * sections in the current layout and keeps any other sections of the file. Item labels become ini
 * keys through EncodeItemKeys and DecodeItemKey, which use '%' escapes; the remaining functions
 * build the texts and lists the project dialog shows.
 */
#include "tdview/Projekt.h"

#include "support/Cp1252.h"
#include "support/ErrorCode.h"
#include "support/Format.h"
#include "support/IniFile.h"
#include "tddata/DataModul.h"
#include "tddata/LoadData.h"
#include "tddata/Utility.h"
#include "tdeval/WeightDefs.h"
#include "tdview/FileDialogRules.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace kel {

namespace {

constexpr const char* kData = "Data";
constexpr const char* kItems = "Items";
// Followed by n, this gives keys such as "MeasFile1 Line0001" for n = 1.
constexpr const char* kLineSuffix = " Line000";
constexpr int kTextNew = 100;
constexpr int kTextProject = 336;

// The fixed labels of the old layout, in item order.
constexpr const char* kOldWholeBodyLabels[] = {
    "Messstelle", "Messdatum", "Aktenz./Mess-Nr.", "Bergbauzweig", "Messgerät", "Betriebsmittel",
    "Hersteller", "Typ", "Sonderausstattung", "Baujahr", "Fahrwerk", "Fahrzeugfederung",
    "Sonstiges", "Sitzhersteller", "Sitztyp", "Feder-Dämpfersystem", "Gewichtseinstellung", "Ident-Nr",
    "Betriebsmittelführer", "Arbeitsvorgang", "Fahrbahnbeschaffenheit", "Fahrgeschwindigkeit", "Bemerkung", "Datum",
};
constexpr const char* kOldHandArmLabels[] = {
    "Messstelle", "Messdatum", "Aktenz./Mess-Nr.", "Bergbauzweig", "Messgerät", "Betriebsmittel", "Hersteller",
    "Typ", "Baujahr", "Sonstiges", "Betriebsmittelführer", "Arbeitsvorgang", "Messort", "Bemerkung", "Datum",
};
// The daily exposure of the old layout, in minutes.
constexpr const char* kOldExposureKey = "Tägl. Einwirkdauer";

// A missing key or text that is not an integer gives defaultValue.
int32_t readInt(const IniDocument& doc, const char* section, const std::string& key, int32_t defaultValue)
{
    int32_t v = 0;
    const auto text = doc.value(section, key);
    return text && TryStrToInt(*text, v) ? v : defaultValue;
}

TVibClass readClass(const IniDocument& doc, const char* section)
{
    const int32_t c = readInt(doc, section, "VibClass", 0);
    // Class numbers outside 0..TemplateClassCount-1 fall back to 0.
    return c >= 0 && c < TemplateClassCount ? static_cast<TVibClass>(c) : 0;
}

// The key's value, or when that is empty the values of "key Line0001",
// "key Line0002", ... joined until the first empty or missing one.
std::string readContinuedString(const IniDocument& doc, const std::string& key)
{
    std::string value = doc.readString(kData, key, "");
    if (!value.empty())
        return value;
    for (int n = 1;; ++n) {
        const std::string part = doc.readString(kData, key + kLineSuffix + std::to_string(n), "");
        // The first empty part ends the text, so a gap in the numbering cuts it off there.
        if (part.empty())
            return value;
        value += part;
    }
}

bool endsWithIgnoringCase(const std::string& text, std::string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// Gives 0 when there is no list, or when index lies outside either Count or the vector.
int64_t definitionId(const TConfWeightForm* weights, int index)
{
    if (weights == nullptr || index < 0 || index >= weights->Count ||
        index >= static_cast<int>(weights->Definitions.size()))
        return 0;
    return weights->Definitions[static_cast<std::size_t>(index)].Id;
}

void splitPath(const std::string& fileName, TProjektData& p)
{
    p.FileName = std::filesystem::path(fileName).filename().string();
    p.Dir = FolderOfFileName(fileName);
}

// MeasFile1..3: several files are combined into OldBlock; one file becomes
// the data file. 0 or the loader's code.
int readOldData(const IniDocument& doc, TProjektData& p, const TProjectServices& services)
{
    p.MeasFile1 = BareFileName(readContinuedString(doc, "MeasFile1"));
    p.MeasFile2 = BareFileName(readContinuedString(doc, "MeasFile2"));
    p.MeasFile3 = BareFileName(readContinuedString(doc, "MeasFile3"));
    // With at most MeasFile1 named, it becomes the data file MflFile, and the project is later
    // saved in the current layout.
    if (p.MeasFile2.empty() && p.MeasFile3.empty()) {
        p.MflFile = p.MeasFile1;
        p.MeasFile1.clear();
        return errOk;
    }
    std::vector<std::string> files;
    // Names are relative to the project folder, and empty ones are skipped.
    for (const std::string* name : {&p.MeasFile1, &p.MeasFile2, &p.MeasFile3})
        if (!name->empty())
            files.push_back(p.Dir + *name);
    auto block = std::make_shared<TMultiFileDataStru>();
    TDataModul::InitMultiFileData(*block);
    std::string message;
    // Without a loader, errGeneral is returned.
    const int code = services.LoadFileList ? services.LoadFileList(files, *block, message) : errGeneral;
    if (code != errOk) {
        // An empty message: the loader's own box has told why.
        if (services.ShowError && !message.empty())
            services.ShowError(message);
        return code;
    }
    // The block is kept only when loading succeeded.
    p.OldBlock = std::move(block);
    return errOk;
}

void readOldLayout(const IniDocument& doc, TProjektData& p)
{
    const std::string typ = doc.readString(kData, "ProjectTyp", "");
    // Only these two spellings select hand-arm; any other ProjectTyp, or none at all, means
    // whole-body.
    const bool handArm = typ == "Hand-Arm" || typ == "hand-arm";
    p.VibClass = handArm ? 1 : 0;
    p.TemplateDoc = handArm ? OldTemplateDocHandArm : OldTemplateDocWholeBody;
    const auto labels = OldLayoutLabels(handArm ? 1 : 0);
    p.ItemCount = static_cast<int32_t>(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i)
        p.Items[i] = {labels[i], doc.readString(kItems, labels[i], "")};
    p.UseA8 = true;
    std::string shown;
    const int minutes = TUtility().ParseIntField(doc.readString(kItems, kOldExposureKey, "480"), shown);
    // The default of 480 minutes gives 28800 s. A value below 1 falls back to
    // DefaultExposureSeconds.
    p.TiA8s = minutes < 1 ? DefaultExposureSeconds : minutes * 60;
}

void readCurrentLayout(const IniDocument& doc, TProjektData& p)
{
    p.MflFile = BareFileName(doc.readString(kData, "MflFile", ""));
    p.IsBlockFile = TDataModul::IsFileList(p.MflFile);
    p.TemplateDoc = BareFileName(doc.readString(kData, "TemplateDoc", ""));
    p.VibClass = readClass(doc, kData);
    int64_t id = 0;
    p.WeightID = TryStrToInt64(doc.readString(kData, "WeightID", "0"), id) ? id : 0;
    // Items follow the key order of the section, up to MaxReportItems, and the keys are decoded
    // back into labels.
    const std::vector<std::string> keys = doc.keyNames(kItems);
    p.ItemCount = static_cast<int32_t>(std::min<std::size_t>(keys.size(), MaxReportItems));
    for (int32_t i = 0; i < p.ItemCount; ++i)
        p.Items[static_cast<std::size_t>(i)] = {DecodeItemKey(keys[static_cast<std::size_t>(i)]),
                                                doc.readString(kItems, keys[static_cast<std::size_t>(i)], "")};
    const auto useA8 = doc.value(kData, "UseA8");
    int32_t flag = 0;
    // A missing or unreadable UseA8 counts as on.
    p.UseA8 = useA8 && TryStrToInt(*useA8, flag) ? flag != 0 : true;
    p.TiA8s = readInt(doc, kData, "TiA8s", DefaultExposureSeconds);
}

} // namespace

std::span<const char* const> OldLayoutLabels(TVibClass c)
{
    // 1 is hand-arm; every other class gets the whole-body labels.
    return c == 1 ? std::span<const char* const>(kOldHandArmLabels) : std::span<const char* const>(kOldWholeBodyLabels);
}

std::string QuotedIniValue(const std::string& value)
{
    // The quotes count against the ini layer's 255 characters.
    return "\"" + iniPathValue(value, ProjectTextRoom) + "\"";
}

bool ProjectTextFits(const std::string& text)
{
    // Fits when the text has no line break, is within ProjectTextRoom characters and is accepted
    // by storedNameFits.
    return text.find_first_of("\r\n") == std::string::npos && cutToChars(text, ProjectTextRoom).size() == text.size() &&
           storedNameFits(text, std::string::npos);
}

bool ProjectFolderFits(const std::string& folder)
{
    // Checked as it will be stored, with a trailing '/' added, against the full ini value limit.
    const std::string stored = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    return stored.find_first_of("\r\n") == std::string::npos &&
           cutToChars(stored, kIniMaxValueChars).size() == stored.size() && storedNameFits(stored, std::string::npos);
}

bool ProjectCommentFits(const std::string& text)
{
    // Only the first CommentLines lines are checked, since only those many are stored.
    std::size_t start = 0;
    for (int line = 0; line < CommentLines; ++line) {
        const std::size_t end = text.find('\n', start);
        if (!ProjectTextFits(text.substr(start, end == std::string::npos ? std::string::npos : end - start)))
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

std::string BareFileName(const std::string& name)
{
    // Splits at either kind of slash: "dir\\a.dat" gives "a.dat". A name that IsBareFileName
    // rejects gives "".
    const std::size_t sep = name.find_last_of("/\\");
    std::string bare = sep == std::string::npos ? name : name.substr(sep + 1);
    if (bare.empty() || !IsBareFileName(bare))
        return "";
    return bare;
}

void ClearProject(TProjektData& p, const TConfWeightForm* weights)
{
    // UseA8, TiA8s and Modified are left as they were.
    p.Valid = false;
    p.Version = ProjectFileVersion;
    for (std::string* s : {&p.FileName, &p.Dir, &p.TemplateDoc, &p.MflFile, &p.PictureFile1, &p.PictureFile2,
                           &p.MeasFile1, &p.MeasFile2, &p.MeasFile3})
        s->clear();
    p.IsBlockFile = false;
    p.VibClass = 0;
    // Starts with the id of the whole-body default, or 0 without a weighting list.
    p.WeightID = definitionId(weights, weights != nullptr ? weights->DefaultWholeBody : -1);
    p.ItemCount = 0;
    p.Items = {};
    p.OldBlock.reset();
    p.Comment = {};
}

int LoadProjectFile(const std::string& fileName, TProjektData& p, const TProjectServices& services)
{
    IniDocument doc;
    const int loaded = IniFile(fileName).load(doc);
    if (loaded != errOk) {
        // Even after a failed load, the project carries the file's name and folder.
        ClearProject(p, services.Weights);
        splitPath(fileName, p);
        return loaded;
    }
    return ReadProjectDocument(doc, fileName, p, services);
}

int ReadProjectDocument(const IniDocument& doc, const std::string& fileName, TProjektData& p,
                        const TProjectServices& services)
{
    ClearProject(p, services.Weights);
    splitPath(fileName, p);
    // A missing Version reads as 0 and so selects the old layout.
    p.Version = readInt(doc, kData, "Version", 0);
    p.PictureFile1 = BareFileName(readContinuedString(doc, "PictureFile1"));
    p.PictureFile2 = BareFileName(readContinuedString(doc, "PictureFile2"));

    int code = errOk;
    if (p.Version >= ProjectLayoutVersion) {
        readCurrentLayout(doc, p);
        // An old project once saved by this program keeps its files here.
        if (p.MflFile.empty())
            code = readOldData(doc, p, services);
    } else {
        readOldLayout(doc, p);
        // Old projects get the default weighting of their class.
        p.WeightID = definitionId(services.Weights, services.Weights == nullptr ? -1
                                                    : p.VibClass == 1 ? services.Weights->DefaultHandArm
                                                                      : services.Weights->DefaultWholeBody);
        code = readOldData(doc, p, services);
    }
    for (int i = 0; i < CommentLines; ++i)
        p.Comment[static_cast<std::size_t>(i)] = doc.readString(kData, "Comment" + std::to_string(i + 1), "");

    // Valid reflects only the loading of the data; the exposure is read afterwards.
    p.Valid = code == errOk;
    p.Modified = false;
    if (code == errOk)
        code = ReadBlockExposure(p, services);
    // Only projects saved by an older file version are migrated.
    if (code == errOk && p.Version < ProjectFileVersion && services.Weights != nullptr)
        MigrateWeighting(p, *services.Weights);
    return code;
}

int SaveProjectFile(const std::string& fileName, TProjektData& p, int* systemError)
{
    if (systemError != nullptr)
        *systemError = 0;
    splitPath(fileName, p);
    const IniFile file(fileName);
    IniDocument doc;
    const int loaded = file.load(doc);
    // Loading the existing file first keeps its other sections. A missing file starts empty, and
    // any other load error aborts before anything is written.
    if (loaded != errOk && loaded != errFileMissing)
        return errFileWrite;
    doc.eraseSection(kData);
    doc.writeString(kData, "Version", std::to_string(ProjectFileVersion));
    const std::pair<const char*, const std::string*> optional[] = {
        {"MeasFile1", &p.MeasFile1},       {"MeasFile2", &p.MeasFile2},       {"MeasFile3", &p.MeasFile3},
        {"PictureFile1", &p.PictureFile1}, {"PictureFile2", &p.PictureFile2},
    };
    // Empty names are not written; since Data was erased, no old value remains under them.
    for (const auto& [key, value] : optional)
        if (!value->empty())
            doc.writeString(kData, key, QuotedIniValue(*value));
    doc.writeString(kData, "MflFile", QuotedIniValue(p.MflFile));
    doc.writeString(kData, "TemplateDoc", QuotedIniValue(p.TemplateDoc));
    doc.writeString(kData, "VibClass", std::to_string(p.VibClass));
    doc.writeString(kData, "WeightID", QuotedIniValue(std::to_string(p.WeightID)));
    for (int i = 0; i < CommentLines; ++i)
        if (!p.Comment[static_cast<std::size_t>(i)].empty())
            doc.writeString(kData, "Comment" + std::to_string(i + 1), QuotedIniValue(p.Comment[static_cast<std::size_t>(i)]));
    doc.eraseSection(kItems);
    const int count = std::clamp<int32_t>(p.ItemCount, 0, MaxReportItems);
    // Keys come out unique and in item order, matching the Items loop below.
    const std::vector<std::string> keys = EncodeItemKeys(p.Items, count);
    for (int i = 0; i < count; ++i)
        doc.writeString(kItems, keys[static_cast<std::size_t>(i)], QuotedIniValue(p.Items[static_cast<std::size_t>(i)].Value));
    doc.writeString(kData, "UseA8", p.UseA8 ? "1" : "0");
    doc.writeString(kData, "TiA8s", std::to_string(p.TiA8s));
    if (file.save(doc, systemError) != errOk)
        return errFileWrite;
    // Modified is cleared only after a successful save.
    p.Modified = false;
    return errOk;
}

int ReadBlockExposure(TProjektData& p, const TProjectServices& services)
{
    // Old-layout projects never have a block file.
    if (p.Version < ProjectLayoutVersion)
        return errOk;
    p.IsBlockFile = TDataModul::IsFileList(p.MflFile);
    if (!p.IsBlockFile)
        return errOk;
    double seconds = 0.0;
    // Without a BlockExposure service, errGeneral is returned.
    if (!services.BlockExposure || !services.BlockExposure(p.Dir + p.MflFile, seconds))
        return errGeneral;
    // Truncated toward zero: 3599.9 s gives 3599.
    p.TiA8s = static_cast<int32_t>(Trunc(seconds));
    return errOk;
}

void MigrateWeighting(TProjektData& p, const TConfWeightForm& weights)
{
    // A project counts as qv9 when it is in the old layout or its single data file ends in ".hhd".
    // swap then moves a standard id to its qv9 counterpart, and a qv9 id back when the project is
    // not qv9.
    const bool qv9 = p.Version < ProjectLayoutVersion || (!p.IsBlockFile && endsWithIgnoringCase(p.MflFile, ".hhd"));
    const auto swap = [&](int standardIndex, int qv9Index) {
        const int64_t standardId = definitionId(&weights, standardIndex);
        const int64_t qv9Id = definitionId(&weights, qv9Index);
        if (qv9 && p.WeightID == standardId)
            p.WeightID = qv9Id;
        else if (!qv9 && p.WeightID == qv9Id)
            p.WeightID = standardId;
    };
    if (p.VibClass == 0)
        swap(TConfWeightForm::WholeBodyIndex, TConfWeightForm::Qv9WholeBodyIndex);
    else if (p.VibClass == 1)
        swap(TConfWeightForm::HandArmIndex, TConfWeightForm::Qv9HandArmIndex);
}

void ApplyProjectExposure(const TProjektData& p, TMultiFileDataStru& block)
{
    // A block file keeps its own exposure time; a single file takes the project's before the time
    // is distributed.
    if (!TDataModul::IsFileList(p.MflFile))
        block.ExposureTime = p.TiA8s;
    TDataModul::DistributeExposure(block);
}

void SetBlockExposureFromProject(const TProjektData& p, TMultiFileDataStru& block)
{
    // The sums are marked invalid only when one of the two values actually changes.
    if (block.A8.ExposureEntered != p.UseA8 || block.ExposureTime != static_cast<double>(p.TiA8s))
        block.SumValid = false;
    block.A8.ExposureEntered = p.UseA8;
    block.ExposureTime = p.TiA8s;
}

namespace {

bool mustEscape(unsigned char c, std::size_t pos, std::size_t size)
{
    // '%' is the escape sign and '=' separates key from value. A leading ';' or '[' would read as
    // a comment or a section, and spaces or tabs at either end would be trimmed by an ini reader.
    if (c == '%' || c == '=' || c < 0x20 || c == 0x7F)
        return true;
    if (pos == 0 && (c == ';' || c == '['))
        return true;
    return (pos == 0 || pos + 1 == size) && (c == ' ' || c == '\t');
}

// The bytes of the UTF-8 character at `at` (1 for a byte that starts none).
std::size_t utf8Length(const std::string& text, std::size_t at)
{
    const auto c = static_cast<unsigned char>(text[at]);
    // The length comes from the lead byte. A sequence that is cut short or malformed counts as one
    // byte.
    const std::size_t length = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (at + length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

void appendHex(std::string& out, unsigned char c)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out += '%';
    // The high nibble comes first, so 0x3D becomes "%3D".
    out += digits[c >> 4];
    out += digits[c & 15];
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::vector<std::string> EncodeItemKeys(const TReportTokenList& items, int count)
{
    std::vector<std::string> keys;
    count = std::clamp(count, 0, MaxReportItems);
    for (int i = 0; i < count; ++i) {
        const std::string& label = items[static_cast<std::size_t>(i)].Key;
        std::string key;
        for (std::size_t k = 0; k < label.size();) {
            // A character the file's Windows-1252 lacks goes as the escapes
            // of its UTF-8 bytes, so that the label comes back as typed.
            const std::size_t length = utf8Length(label, k);
            if (!fitsCp1252(std::string_view(label).substr(k, length))) {
                for (std::size_t b = 0; b < length; ++b)
                    appendHex(key, static_cast<unsigned char>(label[k + b]));
                k += length;
                continue;
            }
            for (const std::size_t end = k + length; k < end; ++k) {
                const auto c = static_cast<unsigned char>(label[k]);
                // The position is within the label, so the start and end rules apply to the
                // label's first and last bytes.
                if (mustEscape(c, k, label.size()))
                    appendHex(key, c);
                else
                    key += static_cast<char>(c);
            }
        }
        const auto taken = [&](const std::string& candidate) {
            return std::any_of(keys.begin(), keys.end(),
                               [&](const std::string& k) { return iniNamesEqual(k, candidate); });
        };
        // Empty or repeated keys, compared by iniNamesEqual, get "%-1", "%-2" and so on: two
        // "Datum" labels give "Datum" and "Datum%-1". A label's own '%' is always escaped, so a
        // label cannot produce this suffix.
        if (key.empty() || taken(key)) {
            std::string candidate;
            for (int n = 1;; ++n) {
                candidate = key + "%-" + std::to_string(n);
                if (!taken(candidate))
                    break;
            }
            key = candidate;
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

std::string DecodeItemKey(const std::string& key)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::string label;
    for (std::size_t i = 0; i < key.size(); ++i) {
        // A '%' followed by two hex digits turns back into the escaped byte: "%3D" gives '='.
        if (key[i] == '%' && i + 2 < key.size() && hexValue(key[i + 1]) >= 0 && hexValue(key[i + 2]) >= 0) {
            label += static_cast<char>(hexValue(key[i + 1]) * 16 + hexValue(key[i + 2]));
            i += 2;
            continue;
        }
        // The suffix of a repeated label: "%-" and digits to the end.
        if (key[i] == '%' && i + 2 < key.size() && key[i + 1] == '-' &&
            std::all_of(key.begin() + static_cast<std::ptrdiff_t>(i + 2), key.end(), isDigit))
            break;
        // Any other character, including a '%' without valid hex, is copied as it is.
        label += key[i];
    }
    return label;
}

std::string VibClassName(int vibClass, bool german)
{
    static constexpr const char* germanNames[] = {"Ganzkörper", "Hand-Arm", "Gebäude"};
    static constexpr const char* englishNames[] = {"whole-body", "hand-arm", "buildings"};
    if (vibClass < 0 || vibClass >= TemplateClassCount)
        return UnknownText;
    return german ? germanNames[vibClass] : englishNames[vibClass];
}

std::string ProjectDialogCaption(const TProjektData& p, const TLangTable& texts)
{
    if (p.FileName.empty())
        return texts.text(kTextProject) + "   " + texts.text(kTextNew);
    return texts.text(kTextProject) + "  " + p.FileName;
}

std::string ProjectDataFieldText(const TProjektData& p)
{
    // Old-layout data is shown as the three measurement file names, separated by two spaces.
    if (p.MflFile.empty() && (p.Version < ProjectLayoutVersion || p.OldBlock))
        return p.MeasFile1 + "  " + p.MeasFile2 + "  " + p.MeasFile3;
    return p.MflFile;
}

std::vector<std::string> ProjectCommentLines(const TProjektData& p)
{
    std::vector<std::string> lines(p.Comment.begin(), p.Comment.end());
    // Trailing empty lines are dropped; empty lines between texts are kept.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

TProjectWeightList ProjectWeightList(const TProjektData& p, const TConfWeightForm& weights)
{
    TProjectWeightList list;
    const int count = std::min(weights.Count, static_cast<int>(weights.Definitions.size()));
    for (int i = 0; i < count; ++i) {
        const TBewertDataStru& def = weights.Definitions[static_cast<std::size_t>(i)];
        if (def.VibClass != p.VibClass)
            continue;
        // The first definition with the project's id is selected. Selected indexes Names, and
        // Indexes maps each entry back to its definition.
        if (def.Id == p.WeightID && list.Selected < 0)
            list.Selected = static_cast<int>(list.Names.size());
        list.Names.push_back(def.Name);
        list.Indexes.push_back(i);
    }
    return list;
}

int64_t NewProjectWeightId(TVibClass vibClass, const TConfWeightForm& weights)
{
    const int count = std::min(weights.Count, static_cast<int>(weights.Definitions.size()));
    int index = -1;
    // Classes 0 and 1 use their configured defaults. Any other class takes its first definition,
    // and an index outside the list gives 0.
    if (vibClass == 0)
        index = weights.DefaultWholeBody;
    else if (vibClass == 1)
        index = weights.DefaultHandArm;
    else
        for (int i = 0; i < count && index < 0; ++i)
            if (weights.Definitions[static_cast<std::size_t>(i)].VibClass == vibClass)
                index = i;
    return index >= 0 && index < count ? weights.Definitions[static_cast<std::size_t>(index)].Id : 0;
}

} // namespace kel
