/*
 * Reads and writes the program's settings in an INI file, with typed getters and setters for the
 * sections Global and Enviroment. Each read or write builds a fresh IniFile on fileName_, so the
 * object keeps only the file path and the program folder with a trailing slash. Numbers are stored
 * as decimal text and read through ReadNumber, and several getters then narrow the number to a
 * small allowed range. Paths and template names go through WritePath, which refuses any value that
 * would be cut to the INI value limit.
 */
#include "tddata/TdIniFile.h"

#include "support/ErrorCode.h"
#include "support/Format.h"
#include "support/IniFile.h"

#include <algorithm>
#include <system_error>

namespace kel {
namespace {

constexpr std::string_view kGlobal = "Global";
constexpr std::string_view kEnviroment = "Enviroment";
constexpr std::string_view kNoKey = "";

// Kinds 0 and 3 share the HA key, 1 and 4 share GK, and 5 has BL. Every other kind gets kNoKey,
// which GetWeightConfID and SetWeightConfID treat as having no setting.
std::string_view weightConfKey(uint8_t kind)
{
    switch (kind) {
    case 0:
    case 3: return "WeightConfID_HA";
    case 1:
    case 4: return "WeightConfID_GK";
    case 5: return "WeightConfID_BL";
    default: return kNoKey;
    }
}

std::string projektTemplateKey(uint8_t vibClass)
{
    // The suffix is picked by vibClass, so 0 gives "ProjektTemplate_GK" and 2 gives
    // "ProjektTemplate_BL"; a class of 3 or more uses the bare "ProjektTemplate" key.
    static constexpr const char* kSuffix[] = {"_GK", "_HA", "_BL"};
    return std::string("ProjektTemplate") + (vibClass < 3 ? kSuffix[vibClass] : "");
}

// A number as the runtime's integer conversion reads it; a text that does not
// convert gives the default, which is written back.
template <typename T>
T ReadNumber(const TTdIniFile& ini, std::string_view section, std::string_view key, T defaultValue,
             bool (*convert)(std::string_view, T&))
{
    // The default is turned into text once, because ReadStr takes a text default and the same text
    // is written back when conversion fails; reads are capped at 255 characters.
    const std::string defaultText = std::to_string(defaultValue);
    T value = 0;
    if (convert(ini.ReadStr(section, key, 255, defaultText), value))
        return value;
    ini.WriteStr(section, key, defaultText);
    return defaultValue;
}

// Appends a '/' only when one is missing, and an empty folder becomes "/", so a later
// programFolder_ + "DATA/" always has a separator.
std::string withSlash(std::string_view folder)
{
    std::string s(folder);
    if (s.empty() || s.back() != '/')
        s.push_back('/');
    return s;
}

} // namespace

TTdIniFile::TTdIniFile(const ProgramFolder& programFolder)
    : TTdIniFile(programFolder.programFile(".ini"), programFolder.folderText())
{
}

// programFolder_ is the fallback folder used by GetExportFolder and GetPathMeasData.
TTdIniFile::TTdIniFile(std::filesystem::path iniFile, std::string_view programFolderText)
    : fileName_(std::move(iniFile)), programFolder_(withSlash(programFolderText))
{
}

int TTdIniFile::WriteStr(std::string_view section, std::string_view key, std::string_view value) const
{
    return IniFile(fileName_).writeString(section, key, value);
}

int TTdIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) const
{
    return WriteStr(section, key, value);
}

int TTdIniFile::WritePath(std::string_view section, std::string_view key, std::string_view path) const
{
    // A cut path would name another folder or file the next time it is read.
    if (cutToChars(path, kIniMaxValueChars).size() != path.size())
        return errFileStructure;
    return WriteStr(section, key, iniPathValue(path));
}

std::string TTdIniFile::ReadStr(std::string_view section, std::string_view key, int maxLen,
                                std::string_view defaultValue) const
{
    const std::string value = IniFile(fileName_).readStringOrWriteDefault(section, key, defaultValue);
    // A non-positive maxLen is passed on as 0.
    return std::string(cutToChars(value, maxLen > 0 ? static_cast<std::size_t>(maxLen) : 0));
}

std::string TTdIniFile::ReadString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const
{
    // Allows 256 characters, one more than numbers read through ReadNumber.
    return ReadStr(section, key, 256, defaultValue);
}

int TTdIniFile::WriteInt(std::string_view section, std::string_view key, int32_t n) const
{
    return WriteStr(section, key, std::to_string(n));
}

int32_t TTdIniFile::ReadInt(std::string_view section, std::string_view key, int32_t defaultValue) const
{
    return ReadNumber(*this, section, key, defaultValue, TryStrToInt);
}

int TTdIniFile::WriteInt64(std::string_view section, std::string_view key, int64_t n) const
{
    return WriteStr(section, key, std::to_string(n));
}

int64_t TTdIniFile::ReadInt64(std::string_view section, std::string_view key, int64_t defaultValue) const
{
    return ReadNumber(*this, section, key, defaultValue, TryStrToInt64);
}

int32_t TTdIniFile::GetPrintMarginLeft() const { return ReadInt(kGlobal, "PrintMarginLeft", 5); }
int32_t TTdIniFile::GetPrintMarginRight() const { return ReadInt(kGlobal, "PrintMarginRight", 5); }
int32_t TTdIniFile::GetPrintMarginTop() const { return ReadInt(kGlobal, "PrintMarginTop", 20); }
int32_t TTdIniFile::GetPrintMarginBottom() const { return ReadInt(kGlobal, "PrintMarginBottom", 5); }
int TTdIniFile::SetPrintMarginLeft(int32_t value) const { return WriteInt(kGlobal, "PrintMarginLeft", value); }
int TTdIniFile::SetPrintMarginRight(int32_t value) const { return WriteInt(kGlobal, "PrintMarginRight", value); }
int TTdIniFile::SetPrintMarginTop(int32_t value) const { return WriteInt(kGlobal, "PrintMarginTop", value); }
int TTdIniFile::SetPrintMarginBottom(int32_t value) const { return WriteInt(kGlobal, "PrintMarginBottom", value); }

uint8_t TTdIniFile::GetPrintOrientation() const
{
    // Only the low byte counts, and anything above 1 becomes 1: a stored 256 reads as 0, while 258
    // or -1 read as 1.
    const auto low = static_cast<uint8_t>(ReadInt(kGlobal, "PrintOrientation", 1) & 0xFF);
    return low <= 1 ? low : 1;
}

bool TTdIniFile::GetLogFile() const { return ReadInt(kGlobal, "LogFile", 0) != 0; }

int TTdIniFile::GetLanguage(std::span<const std::string> langCodes, int langCount, int langIndex) const
{
    // The third code is the default when the list has more than two entries. The stored code is
    // looked up among the first langCount entries, never beyond the span, and its 1-based position
    // is returned. For example, with codes {"de","en","fr"}, langCount 2 and stored "fr", nothing
    // matches and langIndex is returned.
    const std::string defaultCode = langCodes.size() > 2 ? langCodes[2] : std::string();
    const std::string code = ReadString(kGlobal, "Language", defaultCode);
    const std::size_t count = langCount > 0 ? std::min<std::size_t>(static_cast<std::size_t>(langCount), langCodes.size()) : 0;
    for (std::size_t i = 0; i < count; ++i)
        if (langCodes[i] == code)
            return static_cast<int>(i) + 1;
    return langIndex;
}

int TTdIniFile::SetLanguage(int index, std::span<const std::string> langCodes) const
{
    // index is 1-based as GetLanguage returns it; 0 or a value past the span gives errGeneral and
    // writes nothing.
    if (index < 1 || static_cast<std::size_t>(index) > langCodes.size())
        return errGeneral;
    return WriteStr(kGlobal, "Language", langCodes[static_cast<std::size_t>(index) - 1]);
}

std::string TTdIniFile::GetExportFolder(std::string_view key) const
{
    std::string value = ReadString(kEnviroment, key, "");
    // An empty value falls back to programFolder_, which is stored so the next read finds it. The
    // write result is not checked, so the folder is returned even when it cannot be stored.
    if (value.empty()) {
        value = programFolder_;
        WritePath(kEnviroment, key, value);
    }
    return value;
}

std::string TTdIniFile::GetPathExportDia() const { return GetExportFolder("PathExportDia"); }
std::string TTdIniFile::GetPathExportData() const { return GetExportFolder("PathExportData"); }
std::string TTdIniFile::GetPathExportResVal() const { return GetExportFolder("PathExportResVal"); }
int TTdIniFile::SetPathExportDia(std::string_view path) const { return WritePath(kEnviroment, "PathExportDia", path); }
int TTdIniFile::SetPathExportData(std::string_view path) const { return WritePath(kEnviroment, "PathExportData", path); }
int TTdIniFile::SetPathExportResVal(std::string_view path) const
{
    return WritePath(kEnviroment, "PathExportResVal", path);
}

uint8_t TTdIniFile::GetMeasMode() const
{
    // A low byte of 0 or 3 gives 0 and every other value gives 1, so 259 reads as 0 and 2 reads as
    // 1.
    const auto low = static_cast<uint8_t>(ReadInt(kEnviroment, "MeasMode", 1) & 0xFF);
    return low == 0 || low == 3 ? 0 : 1;
}

// Only the low seven bits are stored: 0x83 is written as 3, which GetMeasMode reads as 0.
int TTdIniFile::SetMeasMode(uint8_t value) const { return WriteInt(kEnviroment, "MeasMode", value & 0x7F); }

std::string TTdIniFile::GetPathMeasData() const
{
    std::string value = ReadString(kEnviroment, "PathMeasData", "");
    if (!value.empty())
        return value;
    // Without a stored path the DATA subfolder is created. The error_code overloads keep
    // filesystem failures from throwing, and if the folder is still not a directory the program
    // folder is returned. Neither fallback is written to the file.
    const std::string dataFolder = programFolder_ + "DATA/";
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(dataFolder), ec);
    return std::filesystem::is_directory(std::filesystem::path(dataFolder), ec) ? dataFolder : programFolder_;
}

int TTdIniFile::SetPathMeasData(std::string_view path) const { return WritePath(kEnviroment, "PathMeasData", path); }

std::string TTdIniFile::GetConfDataFile() const { return ReadString(kEnviroment, "ConfDataFile", ""); }

int64_t TTdIniFile::GetWeightConfID(uint8_t kind) const
{
    const std::string_view key = weightConfKey(kind);
    // A kind without a key reads as -1, the same as a missing entry.
    return key.empty() ? -1 : ReadInt64(kEnviroment, key, -1);
}

int TTdIniFile::SetWeightConfID(uint8_t kind, int64_t id) const
{
    const std::string_view key = weightConfKey(kind);
    // For a kind without a key nothing is written and errOk is returned.
    return key.empty() ? errOk : WriteInt64(kEnviroment, key, id);
}

std::string TTdIniFile::GetProjektTemplate(uint8_t vibClass) const
{
    return ReadString(kEnviroment, projektTemplateKey(vibClass), "");
}

int TTdIniFile::SetProjektTemplate(uint8_t vibClass, std::string_view name) const
{
    // A name over the value limit is refused with errFileStructure instead of being stored cut.
    return WritePath(kEnviroment, projektTemplateKey(vibClass), name);
}

std::string TTdIniFile::GetPathProjectData() const { return ReadString(kEnviroment, "PathProjectData", ""); }
int TTdIniFile::SetPathProjectData(std::string_view path) const
{
    return WritePath(kEnviroment, "PathProjectData", path);
}

uint8_t TTdIniFile::GetA8Norm() const
{
    const int32_t value = ReadInt(kEnviroment, "A8Norm", 2);
    // Stored values outside 0..4 read as 2.
    return value >= 0 && value <= 4 ? static_cast<uint8_t>(value) : 2;
}

// The seven-bit mask turns 200 into 72, which GetA8Norm then reads as 2.
int TTdIniFile::SetA8Norm(uint8_t value) const { return WriteInt(kEnviroment, "A8Norm", value & 0x7F); }

} // namespace kel
