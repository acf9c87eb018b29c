/*
 * Exports a long-time recording and its totals file (.vcd) into a folder of its own for KelScope.
 * The folder gets an XML description, one file of global values per channel, and one file per
 * channel and function holding the per-period profile values, all as little-endian doubles.
 * ExportLongTimeFile resets the object's state, reads the header, finds the totals file
 * case-insensitively and reads it through the caller's reader. PrepareFunctions then builds the
 * per-channel function lists, whose ids and counts both name the files and fill the description.
 * The folder is chosen and locked, and every file is staged in a TKelScopeFiles. Publish prepares
 * all of them before replacing any, so either the whole set appears or nothing changes. outName
 * names the file or folder that the current step concerns.
 */
#include "kelconv/KelScope.h"

#include "instrument/CodeTables.h"
#include "instrument/Kel710Data.h"
#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "support/FileBytes.h"
#include "support/FileDescriptor.h"
#include "support/Format.h"
#include "support/XmlText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <memory>
#include <regex>
#include <span>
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

// Adds each id only once, in the order first seen, and stops taking new ids once MaxDistinctIds
// are held. A Count outside the list's range is clamped.
void addIds(const TKelScopeFunctionList& list, std::vector<int32_t>& ids)
{
    for (int i = 0; i < std::clamp(list.Count, 0, kelscope::MaxFunctions); ++i) {
        const int32_t id = list.Ids[static_cast<std::size_t>(i)];
        if (ids.size() < static_cast<std::size_t>(kelscope::MaxDistinctIds)
            && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
}

// Meter texts may hold characters XML cannot: they are written as "?", as
// in the converter's other outputs for other programs.
void setAttr(pugi::xml_node node, const char* name, const std::string& value)
{
    node.append_attribute(name).set_value(XmlSafeText(value, "?").c_str());
}

} // namespace

// Byte order is fixed, lowest byte first, whatever the host's order: 1.0 (bits 0x3FF0000000000000)
// becomes 00 00 00 00 00 00 F0 3F.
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

// Recognises the files this export writes. "ABC-2-1-0-4-0-0.850" (global values) and
// "ABC-2-2-242-1-0-0.850" (a profile) both match, and the description matches by its fixed name.
bool IsKelScopeOutputName(std::string_view name)
{
    if (name == kelscope::XmlFileName)
        return true;
    // <id>-<channel>-1-0-<count>-0-0.850 or <id>-<channel>-2-<function>-1-0-0.850;
    // the identification text may hold anything, even "-".
    static const std::regex valueFile(R"(.*-[0-5]-(1-0-[0-9]+|2-[0-9]+-1)-0-0\.850)");
    return std::regex_match(name.begin(), name.end(), valueFile);
}

// Only '/', '\\', control characters and DEL become '_', so "A/B" gives "A_B". Dots and spaces are
// kept.
std::string SafeNamePart(std::string_view text)
{
    std::string name(text);
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    return name;
}

// The code's low seven bits, plus 20 per weighting step, plus 220: code 2 with weighting 1 gives
// 242.
int32_t TKelScopeModul::FunctionId(int code, int weighting)
{
    return (code & 127) + 20 * weighting + 220;
}

// Spaces at either end are ignored. A name matching none of the six channel names gives 0, the
// same number as the first channel.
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

// Uses the same precedence as IntervalColumns. Position g of the set is the code for group g of
// the decoded period values.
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

// Codes with no total of their own give NoValue.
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

// Each profile list takes all five codes. The global list skips codes 0, 10, 11 and 16, so the
// default set gives four global values per channel. The lists are cleared first, so every Count
// starts at 0.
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

// A negative channel merges every channel's ids; otherwise only the list of position channel is
// used. Duplicates are dropped and the ids are joined with commas.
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

// The count in the name is the number of global values the file holds.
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
    // The duration in seconds becomes rounded milliseconds.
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
    setAttr(m, "EndTime", timeText(EndTime(Header)));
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
        // The overload flag is looked up by the meter's channel number, not by the channel's
        // position in the file.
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

int TKelScopeModul::WriteXmlFile(const std::string& folder, std::string& outName, TKelScopeFiles& files) const
{
    outName = folder + kelscope::XmlFileName;
    try {
        const std::string xml = XmlText();
        // The description is only staged here. It reaches the folder when the file set is
        // published.
        return files.Add(outName, std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));
    } catch (...) {
        return errFileWrite;
    }
}

// Writes one file per channel, with values in the order of that channel's global list. On failure,
// outName names the file that could not be staged.
int TKelScopeModul::WriteGlobalValues(const std::string& folder, std::string& outName, TKelScopeFiles& files) const
{
    for (int j = 0; j < channelsOf(Header); ++j) {
        const TKelScopeFunctionList& list = GlobalLists[static_cast<std::size_t>(j)];
        const TKelScopeChannelTotals& totals = Totals[static_cast<std::size_t>(std::clamp(list.Channel, 0, 5))];
        std::vector<double> values;
        for (int i = 0; i < list.Count; ++i)
            values.push_back(GlobalValue(totals, list.Codes[static_cast<std::size_t>(i)]));
        outName = folder + GlobalFileName(j);
        if (files.Add(outName, DoublesToBytes(values)) != errOk)
            return errFileWrite;
    }
    return errOk;
}

// Opens one staged writer per channel and profile group before reading, so a name that cannot be
// opened fails before any data is read. Each writer collects up to ChunkPeriods values. All
// buffers grow together, so the first one being full triggers a flush of every file, and the last
// flush writes the remainder.
int TKelScopeModul::WriteProfileValues(const std::string& folder, TByteSource& source, std::string& outName,
                                       TKelScopeFiles& files) const
{
    const int channels = channelsOf(Header);
    struct Output {
        std::string name;
        std::size_t channel;
        std::size_t group;
        TAtomicFileWriter* stream = nullptr;
        std::vector<double> buffer;
    };
    std::vector<std::unique_ptr<Output>> outputs;
    for (int j = 0; j < channels; ++j) {
        const TKelScopeFunctionList& list = ProfileLists[static_cast<std::size_t>(j)];
        // Limited to PeriodGroups so the group index stays within a period's values.
        for (int i = 0; i < std::min(list.Count, PeriodGroups); ++i) {
            auto o = std::make_unique<Output>();
            o->name = folder + ProfileFileName(j, i);
            o->channel = static_cast<std::size_t>(j);
            o->group = static_cast<std::size_t>(i);
            o->buffer.reserve(kelscope::ChunkPeriods);
            if (files.Open(o->name, o->stream) != errOk) {
                outName = o->name;
                return errFileWrite;
            }
            outputs.push_back(std::move(o));
        }
    }

    auto flush = [&]() {
        for (auto& o : outputs) {
            if (o->stream->Write(DoublesToBytes(o->buffer)) != errOk) {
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
        // A read failure leaves outName as the caller set it, which is the source file.
        if (reader.Next(values) != errOk) {
            return errFileRead;
        }
        for (auto& o : outputs)
            o->buffer.push_back(values[o->channel][o->group]);
        if (static_cast<int>(outputs.empty() ? 0 : outputs.front()->buffer.size()) == kelscope::ChunkPeriods
            && !flush())
            return errFileWrite;
    }
    return flush() ? errOk : errFileWrite;
}

namespace {

// One hook for the whole process. Publish calls it with each file's index before that file is
// replaced, and with the file count once all are done. An empty hook is skipped.
std::function<void(std::size_t)>& publishHook()
{
    static std::function<void(std::size_t)> hook;
    return hook;
}

// A description larger than this is nobody's export (six channels take a
// few kilobytes).
constexpr std::uintmax_t MaxDescriptionSize = 1 << 20;

enum class TFolderOwner { Free, Same, Other };

// Whose export the folder holds, by its description: none yet (no
// description), the recording of this identification text and start, or
// something else - another recording, or a description no export of ours
// wrote, which is left alone as well.
TFolderOwner ownerOf(const std::string& folder, const std::string& idText, const std::string& startText)
{
    const std::string xml = folder + "/" + kelscope::XmlFileName;
    struct stat st {};
    // A symbolic link or anything other than a regular file counts as another owner. Only a
    // missing description leaves the folder free.
    if (::lstat(xml.c_str(), &st) != 0)
        return errno == ENOENT ? TFolderOwner::Free : TFolderOwner::Other;
    if (!S_ISREG(st.st_mode) || static_cast<std::uintmax_t>(st.st_size) > MaxDescriptionSize)
        return TFolderOwner::Other;
    pugi::xml_document doc;
    if (!doc.load_file(xml.c_str()))
        return TFolderOwner::Other;
    const pugi::xml_node m = doc.child("Measurement");
    // The start must equal the written text exactly.
    if (!m || startText != m.attribute("StartTime").value())
        return TFolderOwner::Other;
    // Older descriptions kept the text as the meter wrote it.
    const std::string written = XmlSafeText(idText, "?");
    // Every input channel must carry this identification text. A description with a matching start
    // and no input channel counts as this recording's.
    for (const pugi::xml_node c : m.children("InputChannel")) {
        const std::string id = c.attribute("Id").value();
        if (id != written && id != idText)
            return TFolderOwner::Other;
    }
    return TFolderOwner::Same;
}

} // namespace

void setKelScopePublishHook(std::function<void(std::size_t published)> hook)
{
    publishHook() = std::move(hook);
}

// The writer stays owned by the list. The pointer handed out stays valid until Publish or Discard
// clears it.
int TKelScopeFiles::Open(const std::string& target, TAtomicFileWriter*& writer)
{
    files_.push_back(std::make_unique<TAtomicFileWriter>());
    writer = files_.back().get();
    return writer->Open(target);
}

int TKelScopeFiles::Add(const std::string& target, std::span<const uint8_t> bytes)
{
    TAtomicFileWriter* writer = nullptr;
    return Open(target, writer) == errOk && writer->Write(bytes) == errOk ? errOk : errFileWrite;
}

int TKelScopeFiles::Publish(std::string& outName)
{
    // All complete on the disk first: a full disk stops the export before
    // any file is replaced.
    for (const auto& f : files_) {
        if (f->Prepare() != errOk) {
            outName = f->Target().string();
            Discard();
            return errFileWrite;
        }
    }
    // If replacing any file fails, the rest are discarded and outName names the failed target.
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (publishHook())
            publishHook()(i);
        if (files_[i]->Publish() != errOk) {
            outName = files_[i]->Target().string();
            Discard();
            return errFileWrite;
        }
    }
    if (publishHook())
        publishHook()(files_.size());
    // After a full publish nothing is left to discard.
    files_.clear();
    return errOk;
}

void TKelScopeFiles::Discard()
{
    for (const auto& f : files_)
        f->Discard();
    files_.clear();
}

int TKelScopeModul::ExportLongTimeFile(const std::string& vltName, const TOutputNamer& outputName,
                                       const TTotalsReader& readTotals, std::string& outName)
{
    // Clears the results of any earlier export, so a failure here does not leave another
    // recording's lists or totals behind.
    GlobalLists = {};
    ProfileLists = {};
    Totals = {};
    NoCalendarEnd = false;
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
        // When the source had no folder, the "./" added for the search is removed, so the logged
        // name reads as the user gave it.
        if (!vlt.has_parent_path() && vcdName.starts_with("./"))
            vcdName.erase(0, 2);
        if (!std::filesystem::exists(vcdName, ec)) {
            outName = vcdName;
            return errFileMissing;
        }
        // The reader's own error code is passed on with the totals file's name.
        const int v = readTotals(vcdName, Totals);
        if (v != errOk) {
            outName = vcdName;
            return v;
        }
        // Must run before any file is named, because the names use the lists' channel numbers and
        // counts.
        PrepareFunctions();
        TFileByteSource source;
        if (source.Open(vltName, static_cast<int64_t>(kelfile::DataStart)) != errOk) {
            outName = vltName;
            return errFileRead;
        }

        const std::string baseName = outputName(OutKelScopeFolder, Header.StartTime);
        if (baseName.empty()) {
            outName = vltName;
            return errFileStructure; // no calendar date to name the folder by
        }
        // The description states the end; without a calendar date for it the
        // export is refused as one without a start is.
        if (!HasCalendarDate(EndTime(Header))) {
            NoCalendarEnd = true;
            outName = vltName;
            return errFileStructure;
        }
        const std::string startText = timeText(Header.StartTime);

        // Each recording has a folder of its own: the one named by its start
        // second, or - when that holds another recording's export - the
        // first free "_2", "_3", ... (as one run names a second recording of
        // the same second). Its files are written into it by name; nothing
        // else in it, the user's or another recording's, is touched.
        for (int k = 1; k <= kelscope::MaxFolders; ++k) {
            const std::string folderName = k == 1 ? baseName : baseName + "_" + std::to_string(k);
            outName = folderName;
            bool made = false;
            struct stat standing {};
            // A missing folder is created. If another process created it meanwhile (EEXIST), it is
            // used like one that already stood there. made is set only when this export created
            // it.
            if (::lstat(folderName.c_str(), &standing) != 0) {
                if (errno != ENOENT)
                    return errNoCacheFolder;
                if (::mkdir(folderName.c_str(), 0777) == 0)
                    made = true;
                else if (errno != EEXIST)
                    return errNoCacheFolder;
            } else if (!S_ISDIR(standing.st_mode)) {
                // Something of the user's stands under the folder's name,
                // and stays as it is.
                return errNoCacheFolder;
            }
            // One export at a time decides on and writes into a folder, so
            // two runs never put two recordings into one.
            FileDescriptor lock(::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (lock.get() < 0)
                return errNoCacheFolder;
            while (::flock(lock.get(), LOCK_EX) != 0 && errno == EINTR) {
            }
            // A folder holding another recording or a foreign description is passed over, and the
            // next suffix is tried.
            if (ownerOf(folderName, Header.IdText, startText) == TFolderOwner::Other)
                continue;
            // What a killed export left there goes first, also in a program
            // that has written into the folder before.
            removeDeadTemporaries(folderName);

            const std::string folder = folderName + "/";
            TKelScopeFiles files;
            int r = WriteXmlFile(folder, outName, files);
            if (r == errOk)
                r = WriteGlobalValues(folder, outName, files);
            if (r == errOk) {
                // A read failure is blamed on the source, while a write failure replaces outName
                // with the profile file concerned.
                outName = vltName;
                r = WriteProfileValues(folder, source, outName, files);
            }
            if (r == errOk)
                r = files.Publish(outName);
            if (r != errOk) {
                files.Discard();
                if (made)
                    ::rmdir(folderName.c_str()); // only while it is empty
                return r;
            }
            outName = folderName;
            return errOk;
        }
        // Every candidate up to MaxFolders belongs to something else.
        outName = baseName;
        return errNoCacheFolder;
    } catch (const std::bad_alloc&) {
        return errNoMemory;
    } catch (...) {
        return errFileWrite;
    }
}

TDateTime TKelScopeModul::EndTime(const TLongTimeDataHeader& header)
{
    // TDateTime counts days, so the duration in seconds is divided by 86400: 43200 s adds half a
    // day.
    return header.StartTime + header.TotalDuration / 86400.0;
}

} // namespace kel
