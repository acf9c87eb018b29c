#pragma once
// TTdIniFile: the main program's settings file, "KelTremoda.ini" in the
// program folder (sections "Global" and "Enviroment", spelled so in every
// existing file).
//
// Every getter reads the file anew and every setter writes it at once (an
// atomic rewrite of the whole file); nothing is cached here; callers that
// want a setting for the whole run keep their own copy. A getter that finds
// its key missing or empty writes the default back at once, so a first run
// fills the file with every key it read (strings empty, numbers with their
// defaults). A number that does not convert reads as its default, which is
// written back. A missing file reads as empty; a failed write changes
// nothing and is not reported to the user (the write operations return
// errOk or a negative kel::TErrorCode for tests and logs).
//
// Texts are UTF-8; values hold at most 255 characters. Folders and file
// names are stored so that they come back exactly (IniFile.h). Folders
// handed out end with "/".

#include "support/ProgramFolder.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace kel {

class TTdIniFile {
public:
    // The settings file of the given program folder (the program's own
    // creation: TTdIniFile.IniFileCreate).
    explicit TTdIniFile(const ProgramFolder& programFolder);
    // Any file, with the folder text that stands for the program folder
    // (with or without a trailing "/").
    TTdIniFile(std::filesystem::path iniFile, std::string_view programFolderText);

    const std::filesystem::path& FileName() const { return fileName_; }

    // Basic operations. ReadStr: the value, or (missing or empty) the
    // default, which is then written under the key; at most maxLen
    // characters. ReadString takes maxLen 256 (so 255 in effect).
    int WriteStr(std::string_view section, std::string_view key, std::string_view value) const;
    int WriteString(std::string_view section, std::string_view key, std::string_view value) const;
    // A folder or file name, kept whole whatever its characters (iniPathValue).
    // One longer than the 255 characters a value keeps is not written (the
    // value before stays): errFileStructure. A remembered folder that cannot
    // be kept is simply not remembered.
    int WritePath(std::string_view section, std::string_view key, std::string_view path) const;
    std::string ReadStr(std::string_view section, std::string_view key, int maxLen,
                        std::string_view defaultValue) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // Numbers are decimal text; reading also accepts "$" or "0x" hexadecimal
    // and blanks around the number.
    int WriteInt(std::string_view section, std::string_view key, int32_t n) const;
    int32_t ReadInt(std::string_view section, std::string_view key, int32_t defaultValue) const;
    int WriteInt64(std::string_view section, std::string_view key, int64_t n) const;
    int64_t ReadInt64(std::string_view section, std::string_view key, int64_t defaultValue) const;

    // [Global]: print margins (defaults 5, 5, 20, 5), orientation (1: the
    // low byte of the value when it is 0 or 1, else 1), step log (0: off).
    int32_t GetPrintMarginLeft() const;
    int32_t GetPrintMarginRight() const;
    int32_t GetPrintMarginTop() const;
    int32_t GetPrintMarginBottom() const;
    int SetPrintMarginLeft(int32_t value) const;
    int SetPrintMarginRight(int32_t value) const;
    int SetPrintMarginTop(int32_t value) const;
    int SetPrintMarginBottom(int32_t value) const;
    uint8_t GetPrintOrientation() const;
    bool GetLogFile() const;

    // [Global] Language: the code of a language of the language list.
    // langCodes are the list's codes (LangCodes, index = number - 1; the
    // default is the third one, "" when the list has fewer), langCount how
    // many are in use, langIndex the fallback number. Result: the number
    // (from 1) of the first code equal to the value (case-sensitive), else
    // langIndex. SetLanguage writes the code of number 1..langCodes.size();
    // any other number writes nothing and gives errGeneral.
    int GetLanguage(std::span<const std::string> langCodes, int langCount, int langIndex) const;
    int SetLanguage(int index, std::span<const std::string> langCodes) const;

    // [Enviroment] export folders: the stored folder; when it is empty, the
    // program folder, which is then stored under the same key.
    std::string GetPathExportDia() const;
    std::string GetPathExportData() const;
    std::string GetPathExportResVal() const;
    int SetPathExportDia(std::string_view path) const;
    int SetPathExportData(std::string_view path) const;
    int SetPathExportResVal(std::string_view path) const;

    // [Enviroment] MeasMode (default 1): 0 when the low byte of the value is
    // 0 or 3 (the hand-arm measurement kinds), else 1. The setter stores
    // the value and 0x7F.
    uint8_t GetMeasMode() const;
    int SetMeasMode(uint8_t value) const;

    // [Enviroment] PathMeasData: the stored folder; when it is empty, the
    // folder "DATA/" of the program folder, created when missing, or the
    // program folder when it cannot be created (nothing is stored then).
    std::string GetPathMeasData() const;
    int SetPathMeasData(std::string_view path) const;

    // [Enviroment] ConfDataFile: the diagram configuration file to use.
    std::string GetConfDataFile() const;

    // [Enviroment] WeightConfID_HA (kinds 0, 3), _GK (kinds 1, 4), _BL
    // (kind 5), default -1. Any other measurement kind: the getter returns -1
    // without reading, the setter writes nothing (result errOk).
    int64_t GetWeightConfID(uint8_t kind) const;
    int SetWeightConfID(uint8_t kind, int64_t id) const;

    // [Enviroment] ProjektTemplate_GK (class 0), _HA (1), _BL (2); any other
    // class uses the bare key "ProjektTemplate".
    std::string GetProjektTemplate(uint8_t vibClass) const;
    int SetProjektTemplate(uint8_t vibClass, std::string_view name) const;

    // [Enviroment] PathProjectData: the folder of project files.
    std::string GetPathProjectData() const;
    int SetPathProjectData(std::string_view path) const;

    // [Enviroment] A8Norm (default 2): the value when it lies in 0..4, else
    // 2. The setter stores the value and 0x7F.
    uint8_t GetA8Norm() const;
    int SetA8Norm(uint8_t value) const;

private:
    std::string GetExportFolder(std::string_view key) const;

    std::filesystem::path fileName_;
    std::string programFolder_; // ends with "/"
};

} // namespace kel
