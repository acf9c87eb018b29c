#include "kelconv/KelScope.h"

#include "instrument/CodeTables.h"
#include "instrument/Kel710Data.h"
#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "support/FileBytes.h"
#include "support/FileDescriptor.h"
#include "support/Format.h"
#include "support/RunFolder.h"

#include <pugixml.hpp>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <system_error>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace kel {
namespace {

constexpr const char* TimePattern = "yyyy-mm-dd hh:nn:ss.zzz";

int channelsOf(const TLongTimeDataHeader& header)
{
    return std::clamp(header.ChannelCount, 0, 6);
}

std::string timeText(TDateTime t)
{
    return FormatDateTime(TimePattern, t);
}

void addIds(const TKelScopeFunctionList& list, std::vector<int32_t>& ids)
{
    for (int i = 0; i < std::clamp(list.Count, 0, kelscope::MaxFunctions); ++i) {
        const int32_t id = list.Ids[static_cast<std::size_t>(i)];
        if (ids.size() < static_cast<std::size_t>(kelscope::MaxDistinctIds)
            && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
}

void setAttr(pugi::xml_node node, const char* name, const std::string& value)
{
    node.append_attribute(name).set_value(value.c_str());
}

} // namespace

std::vector<uint8_t> DoublesToBytes(std::span<const double> values)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(values.size() * 8);
    for (const double v : values) {
        const auto bits = std::bit_cast<uint64_t>(v);
        for (int b = 0; b < 8; ++b)
            bytes.push_back(static_cast<uint8_t>(bits >> (8 * b)));
    }
    return bytes;
}

bool IsKelScopeOutputName(std::string_view name)
{
    if (name == kelscope::XmlFileName)
        return true;
    // <id>-<channel>-1-0-<count>-0-0.850 or <id>-<channel>-2-<function>-1-0-0.850;
    // the identification text may hold anything, even "-".
    static const std::regex valueFile(R"(.*-[0-5]-(1-0-[0-9]+|2-[0-9]+-1)-0-0\.850)");
    return std::regex_match(name.begin(), name.end(), valueFile);
}

std::string SafeNamePart(std::string_view text)
{
    std::string name(text);
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    return name;
}

int32_t TKelScopeModul::FunctionId(int code, int weighting)
{
    return (code & 127) + 20 * weighting + 220;
}

int32_t TKelScopeModul::ChannelNo(std::string_view name)
{
    while (!name.empty() && name.front() == ' ')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    for (int32_t k = 0; k < 6; ++k)
        if (name == TKel710Codes::ChannelName(k))
            return k;
    return 0;
}

std::array<uint8_t, 5> TKelScopeModul::CodeSet(const TLongTimeDataHeader& header)
{
    if (header.StandardCode == 9)
        return {16, 17, 18, 19, 4};
    if (header.StandardCode == 8)
        return {10, 11, 12, 13, 4};
    if (header.MeasKind == 5)
        return {0, 14, 15, 3, 4};
    if (header.CriteriaCode == 2)
        return {0, 1, 2, 5, 4};
    return {0, 1, 2, 3, 4};
}

double TKelScopeModul::GlobalValue(const TKelScopeChannelTotals& t, int code)
{
    switch (code) {
    case 1: case 14: case 17: return t.ValueA;
    case 2: case 18: return t.ValueB;
    // A building's PPV is a field of its own; value B there is the MTVV.
    case 15: return t.ValueD;
    case 3: case 5: case 19: return t.ValueC;
    case 4: return t.OverloadShare;
    case 12: return t.KBFmax;
    case 13: return t.KBFTm;
    default: return kelscope::NoValue;
    }
}

void TKelScopeModul::PrepareFunctions()
{
    const std::array<uint8_t, 5> set = CodeSet(Header);
    GlobalLists = {};
    ProfileLists = {};
    for (int j = 0; j < channelsOf(Header); ++j) {
        const auto jj = static_cast<std::size_t>(j);
        const int32_t channel = ChannelNo(Header.ChannelNames[jj]);
        const uint8_t weighting = Header.WeightingCodes[jj];
        TKelScopeFunctionList& profile = ProfileLists[jj];
        TKelScopeFunctionList& global = GlobalLists[jj];
        profile.Channel = global.Channel = channel;
        profile.Weighting = global.Weighting = weighting;
        for (const uint8_t code : set) {
            const auto p = static_cast<std::size_t>(profile.Count++);
            profile.Codes[p] = code;
            profile.Ids[p] = FunctionId(code, weighting);
            if (code == 0 || code == 10 || code == 11 || code == 16)
                continue;
            const auto g = static_cast<std::size_t>(global.Count++);
            global.Codes[g] = code;
            global.Ids[g] = FunctionId(code, weighting);
        }
    }
}

std::string TKelScopeModul::FunctionListText(bool profile, int channel) const
{
    const auto& lists = profile ? ProfileLists : GlobalLists;
    std::vector<int32_t> ids;
    for (int j = 0; j < channelsOf(Header); ++j)
        if (channel < 0 || channel == j)
            addIds(lists[static_cast<std::size_t>(j)], ids);
    std::string text;
    for (const int32_t id : ids) {
        if (!text.empty())
            text += ',';
        text += std::to_string(id);
    }
    return text;
}

std::string TKelScopeModul::GlobalFileName(int j) const
{
    const TKelScopeFunctionList& list = GlobalLists[static_cast<std::size_t>(std::clamp(j, 0, 5))];
    return SafeNamePart(Header.IdText) + "-" + std::to_string(list.Channel) + "-1-0-" + std::to_string(list.Count)
           + "-0-0.850";
}

std::string TKelScopeModul::ProfileFileName(int j, int i) const
{
    const TKelScopeFunctionList& list = ProfileLists[static_cast<std::size_t>(std::clamp(j, 0, 5))];
    return SafeNamePart(Header.IdText) + "-" + std::to_string(list.Channel) + "-2-"
           + std::to_string(list.Ids[static_cast<std::size_t>(std::clamp(i, 0, kelscope::MaxFunctions - 1))])
           + "-1-0-0.850";
}

std::string TKelScopeModul::XmlText() const
{
    const std::string start = timeText(Header.StartTime);
    const std::string globalLength = std::to_string(Round(Header.TotalDuration * 1000.0));
    const std::string profileLength = std::to_string(int64_t(Header.PeriodLength) * 1000);
    const std::string periods = std::to_string(Header.PeriodCount);

    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");

    pugi::xml_node m = doc.append_child("Measurement");
    setAttr(m, "Mode", "Vibration");
    setAttr(m, "InstrumentId", "KEL740");
    setAttr(m, "StartTime", start);
    setAttr(m, "EndTime", timeText(Header.StartTime + Header.TotalDuration / 86400.0));
    setAttr(m, "Periods", periods);

    pugi::xml_node s = m.append_child("Standard");
    setAttr(s, "Category", TKel710Codes::MeasKindText(Header.MeasKind));
    setAttr(s, "Name", TKel710Codes::StandardText(Header.StandardCode));
    setAttr(s, "Number", "");
    setAttr(s, "SubNumber", "");
    setAttr(s, "Revision", "");
    setAttr(s, "Criteria", TKel710Codes::CriteriaText(Header.CriteriaCode));
    setAttr(s, "SubCriteria", "");

    auto analysis = [&](pugi::xml_node node, bool profile, int channel) {
        setAttr(node, "Type", "Level");
        setAttr(node, "Report", profile ? "Profile" : "Global");
        setAttr(node, "Functions", FunctionListText(profile, channel));
    };
    pugi::xml_node g = m.append_child("Global");
    analysis(g, false, -1);
    setAttr(g, "PeriodLength", globalLength);
    pugi::xml_node p = m.append_child("Profile");
    analysis(p, true, -1);
    setAttr(p, "PeriodLength", profileLength);

    for (int j = 0; j < channelsOf(Header); ++j) {
        const auto jj = static_cast<std::size_t>(j);
        const int32_t channel = GlobalLists[jj].Channel;
        pugi::xml_node c = m.append_child("InputChannel");
        setAttr(c, "Port", Header.IdText);
        setAttr(c, "Id", Header.IdText);
        setAttr(c, "ChannelNo", std::to_string(channel));
        setAttr(c, "Name", Header.ChannelNames[jj]);
        setAttr(c, "Type", "Vibration");
        setAttr(c, "DeviceType", "Kel740");
        setAttr(c, "Overloaded", Totals[static_cast<std::size_t>(std::clamp(channel, 0, 5))].Overloaded ? "true" : "false");
        setAttr(c, "SoftwareVersion", Header.SoftwareVersion);
        setAttr(c, "Sensitivity", "1.0");

        pugi::xml_node a1 = c.append_child("Analysis");
        analysis(a1, false, j);
        setAttr(a1, "Id", "1");
        setAttr(a1, "StartTime", start);
        setAttr(a1, "Periods", "1");
        setAttr(a1, "PeriodLength", globalLength);
        pugi::xml_node a2 = c.append_child("Analysis");
        analysis(a2, true, j);
        setAttr(a2, "Id", "2");
        setAttr(a2, "StartTime", start);
        setAttr(a2, "Periods", periods);
        setAttr(a2, "PeriodLength", profileLength);
    }

    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

int TKelScopeModul::WriteXmlFile(const std::string& folder, std::string& outName) const
{
    outName = folder + kelscope::XmlFileName;
    try {
        return writeFileAtomically(outName, XmlText()) == errOk ? errOk : errFileWrite;
    } catch (...) {
        return errFileWrite;
    }
}

int TKelScopeModul::WriteGlobalValues(const std::string& folder, std::string& outName) const
{
    for (int j = 0; j < channelsOf(Header); ++j) {
        const TKelScopeFunctionList& list = GlobalLists[static_cast<std::size_t>(j)];
        const TKelScopeChannelTotals& totals = Totals[static_cast<std::size_t>(std::clamp(list.Channel, 0, 5))];
        std::vector<double> values;
        for (int i = 0; i < list.Count; ++i)
            values.push_back(GlobalValue(totals, list.Codes[static_cast<std::size_t>(i)]));
        outName = folder + GlobalFileName(j);
        if (writeFileAtomically(outName, DoublesToBytes(values)) != errOk)
            return errFileWrite;
    }
    return errOk;
}

int TKelScopeModul::WriteProfileValues(const std::string& folder, TByteSource& source, std::string& outName) const
{
    const int channels = channelsOf(Header);
    struct Output {
        std::string name;
        std::size_t channel;
        std::size_t group;
        TAtomicFileWriter stream;
        std::vector<double> buffer;
    };
    std::vector<std::unique_ptr<Output>> outputs;
    for (int j = 0; j < channels; ++j) {
        const TKelScopeFunctionList& list = ProfileLists[static_cast<std::size_t>(j)];
        for (int i = 0; i < std::min(list.Count, PeriodGroups); ++i) {
            auto o = std::make_unique<Output>();
            o->name = folder + ProfileFileName(j, i);
            o->channel = static_cast<std::size_t>(j);
            o->group = static_cast<std::size_t>(i);
            o->buffer.reserve(kelscope::ChunkPeriods);
            if (o->stream.Open(o->name) != errOk) {
                outName = o->name;
                return errFileWrite;
            }
            outputs.push_back(std::move(o));
        }
    }

    auto flush = [&]() {
        for (auto& o : outputs) {
            if (o->stream.Write(DoublesToBytes(o->buffer)) != errOk) {
                outName = o->name;
                return false;
            }
            o->buffer.clear();
        }
        return true;
    };

    TPeriodReader reader(Header, source);
    std::array<TPeriodValues, 6> values{};
    for (int64_t p = 0; p < Header.PeriodCount; ++p) {
        if (reader.Next(values) != errOk) {
            return errFileRead;
        }
        for (auto& o : outputs)
            o->buffer.push_back(values[o->channel][o->group]);
        if (static_cast<int>(outputs.empty() ? 0 : outputs.front()->buffer.size()) == kelscope::ChunkPeriods
            && !flush())
            return errFileWrite;
    }
    if (!flush())
        return errFileWrite;
    for (auto& o : outputs) {
        if (o->stream.Commit() != errOk) {
            outName = o->name;
            return errFileWrite;
        }
    }
    return errOk;
}

namespace {

// outName names a file of the folder being built: name it where it would
// have stood.
void nameInFinalFolder(std::string& outName, const std::string& building, const std::string& final)
{
    if (outName.starts_with(building + "/"))
        outName = final + outName.substr(building.size());
}

std::vector<std::string> entriesOf(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

bool sameEntry(const std::filesystem::path& a, const std::filesystem::path& b)
{
    struct stat sa {}, sb {};
    return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_ino == sb.st_ino
           && sa.st_dev == sb.st_dev;
}

// Puts the completed folder under its final name. An older folder of that
// name has its export's files replaced in one step (the folders are
// exchanged); everything else in it is the user's and stays: a file or link
// gets a second name in the new folder before the exchange, so it never
// leaves the final name, and what cannot be linked (a subfolder) or came
// in meanwhile is moved over right after it. The older folder is locked
// from before the exchange, so no clean-up of another run removes it while
// it stands under the building name. A file (not a folder) that came
// under the final name meanwhile is the user's: it is not replaced.
bool publishFolder(const std::filesystem::path& built, const std::string& final)
{
    // As a folder made with the user's umask, not the private mode it was
    // built with.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(built.c_str(), 0777 & ~mask);
    if (::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    const std::filesystem::path older(final);
    FileDescriptor olderLock(::open(final.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (olderLock.get() < 0 || ::flock(olderLock.get(), LOCK_EX) != 0)
        return false;
    for (const std::string& name : entriesOf(older))
        if (!IsKelScopeOutputName(name))
            ::linkat(AT_FDCWD, (older / name).c_str(), AT_FDCWD, (built / name).c_str(), 0);
    if (::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, final.c_str(), RENAME_EXCHANGE) != 0)
        return false;
    // The older folder now stands under the building name.
    bool allKept = true;
    for (const std::string& name : entriesOf(built)) {
        if (IsKelScopeOutputName(name) || sameEntry(built / name, older / name))
            continue;
        if (::renameat2(AT_FDCWD, (built / name).c_str(), AT_FDCWD, (older / name).c_str(), RENAME_NOREPLACE) != 0)
            allKept = false;
    }
    // What could not be moved stays in the older folder rather than go.
    std::error_code ec;
    if (allKept)
        std::filesystem::remove_all(built, ec);
    return true;
}

} // namespace

int TKelScopeModul::ExportLongTimeFile(const std::string& vltName, const TOutputNamer& outputName,
                                       const TTotalsReader& readTotals, std::string& outName)
{
    GlobalLists = {};
    ProfileLists = {};
    Totals = {};
    outName = vltName;
    try {
        Header = TLongTimeDataHeader{};
        const int n = TKel710Data::ReadLongTimeHeader(vltName, Header);
        if (n < 0)
            return n;

        // The pair was made on Windows: the .vcd file may differ in case.
        std::error_code ec;
        const std::filesystem::path vlt(vltName);
        const std::string vcdFolder = vlt.has_parent_path() ? vlt.parent_path().string() + "/" : std::string("./");
        std::string vcdName = findCaseInsensitive(vcdFolder, vlt.stem().string() + ".vcd");
        if (!vlt.has_parent_path() && vcdName.starts_with("./"))
            vcdName.erase(0, 2);
        if (!std::filesystem::exists(vcdName, ec)) {
            outName = vcdName;
            return errFileMissing;
        }
        const int v = readTotals(vcdName, Totals);
        if (v != errOk) {
            outName = vcdName;
            return v;
        }
        PrepareFunctions();
        TFileByteSource source;
        if (source.Open(vltName, static_cast<int64_t>(kelfile::DataStart)) != errOk) {
            outName = vltName;
            return errFileRead;
        }

        // Built in a hidden folder of this run beside the final one and put
        // in place only when complete: a failure creates nothing and leaves
        // an older export as it was.
        const std::string folderName = outputName(OutKelScopeFolder, Header.StartTime);
        if (folderName.empty()) {
            outName = vltName;
            return errFileStructure; // no calendar date to name the folder by
        }
        // Something else of the user's under the folder's name: no folder
        // can be made there, and what stands stays.
        struct stat standing {};
        if (::lstat(folderName.c_str(), &standing) == 0 && !S_ISDIR(standing.st_mode)) {
            outName = folderName;
            return errNoCacheFolder;
        }
        const std::filesystem::path dest = std::filesystem::path(folderName).parent_path();
        TRunFolderLock building;
        if (!building.CreateUnique(dest.empty() ? std::filesystem::path(".") : dest, kelscope::BuildingPrefix)) {
            outName = folderName;
            return errNoCacheFolder;
        }
        const std::string buildName = building.Path().string();
        const std::string folder = buildName + "/";
        int r = WriteXmlFile(folder, outName);
        if (r == errOk)
            r = WriteGlobalValues(folder, outName);
        if (r == errOk) {
            outName = vltName;
            r = WriteProfileValues(folder, source, outName);
        }
        if (r == errOk && !publishFolder(building.Path(), folderName)) {
            outName = folderName;
            r = errFileWrite;
        }
        if (r != errOk) {
            nameInFinalFolder(outName, buildName, folderName);
            std::filesystem::remove_all(building.Path(), ec);
            return r;
        }
        outName = folderName;
        return errOk;
    } catch (const std::bad_alloc&) {
        return errNoMemory;
    } catch (...) {
        return errFileWrite;
    }
}

} // namespace kel
