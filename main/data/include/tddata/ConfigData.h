#pragma once
// The diagram configuration: which channels the diagrams show and how (colour,
// pen, pane), how the Y axes of the four diagram families scale, how the time
// axis is labelled, headline and path display, and the weighting definition
// chosen last for each vibration class. TConfigForm keeps the program's
// current record, loads it from a configuration file (".cfd") at start-up
// and saves it at the end of the run when it was changed.
//
// Record image (TConfigData, 3998 bytes, little-endian; offsets in bytes):
//      0    1  SameOrient        1: one diagram per direction
//      1  960  Channel[0..14]    64 bytes each, indexed by TDirectionCode
//                                (0..6 used, 7..14 reserved entries)
//    961  152  YMode[0..3]       38 bytes each: Meas, Rms, Amplit, PDS
//   1113  512  reserved
//   1625    8  WeightConfID[0]   whole-body, Int64, -1 none
//   1633  100  reserved
//   1733    8  WeightConfID[1]   hand-arm
//   1741  100  reserved
//   1841    8  WeightConfID[2]   building
//   1849  100  reserved
//   1949    1  TimeMode          0 time from the start, 1 time of day
//   1950    1  ShowHeadLine
//   1951    1  ShowPath
//   1952 2044  reserved
//   3996    1  reserved
//   3997    1  Modified
// Channel entry (64): +0 Visible (byte), +1 Color (UInt32, $00BBGGRR),
//   +5 PenStyle (byte, 0..4), +6 Width (Int32, pixels), +10 Pane (Int32),
//   +14 50 reserved bytes.
// YMode entry (38): +0 Auto (byte), +1 Max (Double), +9 Min (Double),
//   +17 Mode (byte, TYMode), +18 20 reserved bytes.
// Every reserved byte travels unchanged through loading and saving.
//
// Configuration file (4004 bytes): +0 Int32 version (110 written; 100 and
// 110 read), +4 record bytes 0..3997, +4002 CRC-16 (CalcCRC16, stored as a
// 16-bit word) over file bytes 0..4001. Bytes after 4003 are ignored.
//
// Result codes are kel::TErrorCode values.

#include "tddata/LanguModul.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kel {

class TTdIniFile;
class TMainServices;

// Y axis scale of a diagram family.
enum TYMode : uint8_t {
    ymLinear = 0,
    ymLogarithmic = 1,
    ymDecibel = 2,
    ymKeq = 3,
};

// Pen styles of the traces.
enum TPenStyle : uint8_t {
    psSolid = 0,
    psDash = 1,
    psDot = 2,
    psDashDot = 3,
    psDashDotDot = 4,
};

// The colours the diagram offers for traces, in list order ($00BBGGRR): red,
// blue, green, fuchsia, maroon, olive, purple, teal, aqua, lime, navy,
// yellow, black.
inline constexpr std::array<uint32_t, 13> TraceColors = {
    0x0000FF, 0xFF0000, 0x008000, 0xFF00FF, 0x000080, 0x008080, 0x800080,
    0x808000, 0xFFFF00, 0x00FF00, 0x800000, 0x00FFFF, 0x000000,
};
inline constexpr std::array<uint8_t, 5> TracePenStyles = {psSolid, psDash, psDot, psDashDot, psDashDotDot};

struct TConfigChannel {
    static constexpr std::size_t Size = 64;
    uint8_t Visible = 0;
    uint32_t Color = 0;
    uint8_t PenStyle = 0;
    int32_t Width = 0;
    int32_t Pane = 0;
    std::array<uint8_t, 50> Reserved{};
    bool operator==(const TConfigChannel&) const = default;
};

struct TConfigYMode {
    static constexpr std::size_t Size = 38;
    uint8_t Auto = 0;
    double Max = 0.0;
    double Min = 0.0; // kept and compared, never edited
    uint8_t Mode = 0; // TYMode
    std::array<uint8_t, 20> Reserved{};
    bool operator==(const TConfigYMode&) const = default;
};

// Index of YMode.
enum TYModeFamily : int { ymfMeas = 0, ymfRms = 1, ymfAmplit = 2, ymfPDS = 3 };

struct TConfigData {
    static constexpr std::size_t Size = 3998;
    static constexpr int ChannelEntries = 15;

    uint8_t SameOrient = 0;
    std::array<TConfigChannel, ChannelEntries> Channel{};
    std::array<TConfigYMode, 4> YMode{};
    std::array<uint8_t, 512> Reserved1113{};
    // Indexed by TVibClass: 0 whole-body, 1 hand-arm, 2 building; -1 none.
    std::array<int64_t, 3> WeightConfID{};
    std::array<uint8_t, 100> Reserved1633{};
    std::array<uint8_t, 100> Reserved1741{};
    std::array<uint8_t, 100> Reserved1849{};
    uint8_t TimeMode = 0;
    uint8_t ShowHeadLine = 0;
    uint8_t ShowPath = 0;
    std::array<uint8_t, 2044> Reserved1952{};
    uint8_t Reserved3996 = 0;
    uint8_t Modified = 0;

    bool operator==(const TConfigData&) const = default;
};

// The record as its 3998-byte image, and back. decode needs exactly Size bytes.
void encodeConfigData(const TConfigData& cfg, std::span<uint8_t, TConfigData::Size> out);
TConfigData decodeConfigData(std::span<const uint8_t, TConfigData::Size> bytes);

// A .cfd file is read as its image: whatever follows it is never read, so
// a file of any size costs no more than the image.
inline constexpr std::size_t ConfigFileSize = 4004;
inline constexpr int32_t ConfigFileVersion = 110;
inline constexpr int32_t ConfigFileVersionOld = 100;

// The 4004-byte file image of a record: version 110, the record, the CRC.
std::vector<uint8_t> configFileImage(const TConfigData& cfg);

// Reads a configuration file's bytes. errOk: cfg holds the record with
// Modified cleared (version 100 files: TimeMode 0, ShowHeadLine 1, ShowPath
// 1). errFileRead: fewer than 4 or 4004 bytes; errFileVersion: version
// neither 100 nor 110 (checked before the length of the rest);
// errFileDamaged: CRC mismatch. cfg is changed only on errOk.
int readConfigFile(std::span<const uint8_t> bytes, TConfigData& cfg);

// The defaults of a new run, without the weighting identifiers (all -1):
// channels 0..5 visible in TraceColors[0..5], solid, width 1, each in its own
// pane; every other entry zero; all four Y modes automatic, linear, Max 1,
// Min 0; time from the start, no headline, no path; not modified.
TConfigData defaultConfigData();

// Keeper of the program's diagram configuration and of the autoscale switches
// of every diagram role (0 mask editor, 1 measurement diagram, 2 cursor
// graph) and chart kind (0..11). Other modules read and replace ConfigData
// directly and set ConfigData.Modified when they change it.
class TConfigForm {
public:
    static constexpr int RoleCount = 3;
    static constexpr int KindCount = 12;

    // Defaults (weighting identifiers -1), autoscale switches derived from
    // them, no file name. Reads and writes nothing.
    explicit TConfigForm(TMainServices* mainServices = nullptr);

    // Start-up: defaults with the weighting identifiers of the settings
    // (kinds 1, 0, 5), then the file the setting ConfDataFile names, or
    // programFolder + "default.cfd" when the setting is empty or names no
    // file. When loading fails the defaults stay and the save target becomes
    // the default file. Then the autoscale switches are derived.
    // programFolder ends with a separator.
    void FormCreate(const TTdIniFile& settings, const std::string& programFolder);

    // End of the run: saves ConfigData to ConfigFileName when it is Modified.
    // A target that was found damaged at start-up (it exists but did not
    // load) is overwritten only when the user confirms it in a message box;
    // without main services it is left alone. Result: errOk when nothing had
    // to be written or the write succeeded, errGeneral when the user
    // declined, errFileWrite when writing failed (never shown).
    int FormDestroy();

    // Loads a configuration file. errOk, errFileMissing, errFileRead,
    // errFileVersion or errFileDamaged; cfg changes only on errOk.
    static int LoadConfigFile(const std::string& fileName, TConfigData& cfg);
    // Writes cfg atomically as a configuration file. errOk (cfg.Modified is
    // cleared) or errFileWrite (cfg unchanged).
    static int SaveConfigFile(const std::string& fileName, TConfigData& cfg);

    // Switches outside role 0..2 or kind 0..11: Set ignores, Get gives true.
    void SetAutoScale(uint8_t role, uint8_t kind, bool value);
    bool GetAutoScale(uint8_t role, uint8_t kind) const;
    // Every role: all kinds true, then kind 0 from YMode[Meas].Auto, kinds
    // 1, 7, 9, 10 from YMode[Rms].Auto, 2 from Amplit, 3 from PDS.
    void DeriveAutoScale();

    TConfigData ConfigData;
    std::string ConfigFileName;
    std::array<std::array<bool, KindCount>, RoleCount> AutoScale{};

    // The file that FormCreate found damaged (empty when none): the message
    // text of FormDestroy's question names it.
    const std::string& DamagedFileName() const { return damagedFileName_; }

private:
    TMainServices* mainServices_;
    std::string damagedFileName_;
};

// The question asked before a damaged configuration file is replaced
// (texts 3010 and 3011 around the file).
std::string overwriteDamagedConfigText(const std::string& fileName, const TLangTable& texts = langTable());

} // namespace kel
