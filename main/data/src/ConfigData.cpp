/*
 * Converts the configuration record between TConfigData and a fixed byte image, and wraps that
 * image in a file made of a leading 4-byte version, the record and a trailing CRC16. Encoding and
 * decoding share one offset table, and reserved arrays are copied both ways, so bytes this code
 * does not interpret survive a load and save. TConfigForm keeps ConfigData, ConfigFileName and the
 * name of a file that failed to load. FormCreate loads with fallbacks, and FormDestroy writes only
 * when Modified is set, asking first before it replaces that failed file. DeriveAutoScale has to
 * run after ConfigData changes so that the AutoScale table matches the Y mode entries.
 */
#include "tddata/ConfigData.h"

#include "instrument/Encoding.h"
#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "support/FileBytes.h"
#include "tddata/ByteFields.h"
#include "tddata/MainServices.h"
#include "tddata/TdIniFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kel {

using namespace bytefield;

namespace {

// Offsets inside the record image.
constexpr std::size_t offSameOrient = 0;
// Channel entries start right after the one-byte SameOrient flag, and the static_asserts below tie
// this layout to the entry sizes.
constexpr std::size_t offChannel = 1;
constexpr std::size_t offYMode = 961;
constexpr std::size_t offReserved1113 = 1113;
// Each 8-byte ID is followed directly by a reserved block (1625+8=1633, 1733+8=1741, 1841+8=1849),
// so the three ID slots sit 108 bytes apart.
constexpr std::array<std::size_t, 3> offWeightConfID = {1625, 1733, 1841};
constexpr std::size_t offReserved1633 = 1633;
constexpr std::size_t offReserved1741 = 1741;
constexpr std::size_t offReserved1849 = 1849;
constexpr std::size_t offTimeMode = 1949;
constexpr std::size_t offShowHeadLine = 1950;
constexpr std::size_t offShowPath = 1951;
constexpr std::size_t offReserved1952 = 1952;
constexpr std::size_t offReserved3996 = 3996;
// The record is 3998 bytes long (fileCrc 4002 minus fileRecord 4), so the Modified flag is its
// last byte.
constexpr std::size_t offModified = 3997;

// Offsets inside a channel entry and a Y mode entry.
constexpr std::size_t chVisible = 0, chColor = 1, chPenStyle = 5, chWidth = 6, chPane = 10, chReserved = 14;
// Y mode entry: an auto flag, two 8-byte doubles (max, then min), a mode byte, then reserved
// bytes.
constexpr std::size_t ymAuto = 0, ymMax = 1, ymMin = 9, ymMode = 17, ymReserved = 18;

// Offsets inside the file.
constexpr std::size_t fileVersion = 0;
// File layout: version in bytes 0..3, record in 4..4001, and the CRC16 at 4002, computed over all
// bytes before it.
constexpr std::size_t fileRecord = 4;
constexpr std::size_t fileCrc = 4002;

// If an entry size or a count changes, these asserts stop the build instead of letting later
// fields silently overlap.
static_assert(offChannel + TConfigData::ChannelEntries * TConfigChannel::Size == offYMode);
static_assert(offYMode + 4 * TConfigYMode::Size == offReserved1113);
static_assert(fileRecord + TConfigData::Size == fileCrc);

// No bounds check is done here; each offset comes from the layout proven by the static_asserts.
template <std::size_t N>
void putBytes(std::span<uint8_t> out, std::size_t at, const std::array<uint8_t, N>& bytes)
{
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

template <std::size_t N>
void getBytes(std::span<const uint8_t> in, std::size_t at, std::array<uint8_t, N>& bytes)
{
    std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(at), N, bytes.begin());
}

// This name is appended straight to the program folder, so the folder string has to end with a
// path separator.
const char* const kDefaultConfigName = "default.cfd";

// Filesystem errors go into ec and make exists() return false, so both an unreadable path and an
// empty name count as missing.
bool fileExists(const std::string& name)
{
    std::error_code ec;
    return !name.empty() && std::filesystem::exists(std::filesystem::path(name), ec);
}

// Equal strings match without touching the disk. Otherwise any error, such as one of the files not
// existing, yields false.
bool sameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code ec;
    return std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), ec);
}

} // namespace

// Writes each field at its fixed offset and copies the reserved arrays back unchanged. This lets a
// decode followed by an encode reproduce the bytes the record was read from.
void encodeConfigData(const TConfigData& cfg, std::span<uint8_t, TConfigData::Size> out)
{
    const std::span<uint8_t> b(out);
    b[offSameOrient] = cfg.SameOrient;
    for (int i = 0; i < TConfigData::ChannelEntries; ++i) {
        const TConfigChannel& c = cfg.Channel[static_cast<std::size_t>(i)];
        // Entry i starts at 1 + i * TConfigChannel::Size. The last entry ends at offYMode, as the
        // first static_assert proves.
        const std::size_t at = offChannel + static_cast<std::size_t>(i) * TConfigChannel::Size;
        b[at + chVisible] = c.Visible;
        putU32(b, at + chColor, c.Color);
        b[at + chPenStyle] = c.PenStyle;
        putI32(b, at + chWidth, c.Width);
        putI32(b, at + chPane, c.Pane);
        putBytes(b, at + chReserved, c.Reserved);
    }
    for (std::size_t i = 0; i < cfg.YMode.size(); ++i) {
        const TConfigYMode& y = cfg.YMode[i];
        const std::size_t at = offYMode + i * TConfigYMode::Size;
        b[at + ymAuto] = y.Auto;
        putF64(b, at + ymMax, y.Max);
        putF64(b, at + ymMin, y.Min);
        b[at + ymMode] = y.Mode;
        putBytes(b, at + ymReserved, y.Reserved);
    }
    putBytes(b, offReserved1113, cfg.Reserved1113);
    for (std::size_t i = 0; i < offWeightConfID.size(); ++i)
        putI64(b, offWeightConfID[i], cfg.WeightConfID[i]);
    putBytes(b, offReserved1633, cfg.Reserved1633);
    putBytes(b, offReserved1741, cfg.Reserved1741);
    putBytes(b, offReserved1849, cfg.Reserved1849);
    b[offTimeMode] = cfg.TimeMode;
    b[offShowHeadLine] = cfg.ShowHeadLine;
    b[offShowPath] = cfg.ShowPath;
    putBytes(b, offReserved1952, cfg.Reserved1952);
    b[offReserved3996] = cfg.Reserved3996;
    b[offModified] = cfg.Modified;
}

// Mirror of encodeConfigData: same offsets, same order, reserved bytes kept so they can be written
// back later.
TConfigData decodeConfigData(std::span<const uint8_t, TConfigData::Size> bytes)
{
    const std::span<const uint8_t> b(bytes);
    TConfigData cfg;
    cfg.SameOrient = b[offSameOrient];
    for (int i = 0; i < TConfigData::ChannelEntries; ++i) {
        TConfigChannel& c = cfg.Channel[static_cast<std::size_t>(i)];
        const std::size_t at = offChannel + static_cast<std::size_t>(i) * TConfigChannel::Size;
        c.Visible = b[at + chVisible];
        c.Color = getU32(b, at + chColor);
        c.PenStyle = b[at + chPenStyle];
        c.Width = getI32(b, at + chWidth);
        c.Pane = getI32(b, at + chPane);
        getBytes(b, at + chReserved, c.Reserved);
    }
    for (std::size_t i = 0; i < cfg.YMode.size(); ++i) {
        TConfigYMode& y = cfg.YMode[i];
        const std::size_t at = offYMode + i * TConfigYMode::Size;
        y.Auto = b[at + ymAuto];
        y.Max = getF64(b, at + ymMax);
        y.Min = getF64(b, at + ymMin);
        y.Mode = b[at + ymMode];
        getBytes(b, at + ymReserved, y.Reserved);
    }
    getBytes(b, offReserved1113, cfg.Reserved1113);
    for (std::size_t i = 0; i < offWeightConfID.size(); ++i)
        cfg.WeightConfID[i] = getI64(b, offWeightConfID[i]);
    getBytes(b, offReserved1633, cfg.Reserved1633);
    getBytes(b, offReserved1741, cfg.Reserved1741);
    getBytes(b, offReserved1849, cfg.Reserved1849);
    cfg.TimeMode = b[offTimeMode];
    cfg.ShowHeadLine = b[offShowHeadLine];
    cfg.ShowPath = b[offShowPath];
    getBytes(b, offReserved1952, cfg.Reserved1952);
    cfg.Reserved3996 = b[offReserved3996];
    cfg.Modified = b[offModified];
    return cfg;
}

// Always stamps ConfigFileVersion, so a file read in the old version is upgraded when it is saved.
// The CRC covers the version and the record (bytes 0..4001).
std::vector<uint8_t> configFileImage(const TConfigData& cfg)
{
    std::vector<uint8_t> image(ConfigFileSize, 0);
    putI32(image, fileVersion, ConfigFileVersion);
    encodeConfigData(cfg, std::span<uint8_t, TConfigData::Size>(image.data() + fileRecord, TConfigData::Size));
    putU16(image, fileCrc, CalcCRC16(std::span<const uint8_t>(image.data(), fileCrc)));
    return image;
}

// The version is checked once 4 bytes are present, before the full size check, so a short file of
// an unknown version reports errFileVersion rather than errFileRead. cfg is assigned only after
// every check passes, so a failure leaves the caller's data untouched.
int readConfigFile(std::span<const uint8_t> bytes, TConfigData& cfg)
{
    if (bytes.size() < 4)
        return errFileRead;
    const int32_t version = getI32(bytes, fileVersion);
    if (version != ConfigFileVersion && version != ConfigFileVersionOld)
        return errFileVersion;
    if (bytes.size() < ConfigFileSize)
        return errFileRead;
    if (CalcCRC16(bytes.first(fileCrc)) != getU16(bytes, fileCrc))
        return errFileDamaged;
    TConfigData loaded = decodeConfigData(bytes.subspan<fileRecord, TConfigData::Size>());
    if (version == ConfigFileVersionOld) {
        // Files of that version predate these three switches.
        loaded.TimeMode = 0;
        loaded.ShowHeadLine = 1;
        loaded.ShowPath = 1;
    }
    // The Modified byte stored in the file is discarded, because a just-loaded configuration
    // matches its file.
    loaded.Modified = 0;
    cfg = loaded;
    return errOk;
}

// Only channels 0..5 get visible traces, colour i and pane i. The remaining channel entries keep
// TConfigData's default values. A WeightConfID of -1 is used for all three slots.
TConfigData defaultConfigData()
{
    TConfigData cfg;
    for (std::size_t i = 0; i < 6; ++i) {
        TConfigChannel& c = cfg.Channel[i];
        c.Visible = 1;
        c.Color = TraceColors[i];
        c.PenStyle = TracePenStyles[0];
        c.Width = 1;
        c.Pane = static_cast<int32_t>(i);
    }
    for (TConfigYMode& y : cfg.YMode) {
        y.Auto = 1;
        y.Max = 1.0;
        y.Min = 0.0;
        y.Mode = ymLinear;
    }
    cfg.WeightConfID = {-1, -1, -1};
    return cfg;
}

std::string overwriteDamagedConfigText(const std::string& fileName, const TLangTable& texts)
{
    // Two language texts with the file name between them, joined by CRLF line breaks.
    return texts.text(3010) + "\r\n" + fileName + "\r\n" + texts.text(3011);
}

// Starting from defaults and deriving AutoScale makes the getters consistent even before
// FormCreate runs.
TConfigForm::TConfigForm(TMainServices* mainServices) : ConfigData(defaultConfigData()), mainServices_(mainServices)
{
    DeriveAutoScale();
}

void TConfigForm::FormCreate(const TTdIniFile& settings, const std::string& programFolder)
{
    ConfigData = defaultConfigData();
    // These IDs from the settings only survive when loading fails, because a successful load
    // assigns the whole record, WeightConfID included.
    ConfigData.WeightConfID[0] = settings.GetWeightConfID(1);
    ConfigData.WeightConfID[1] = settings.GetWeightConfID(0);
    ConfigData.WeightConfID[2] = settings.GetWeightConfID(5);
    damagedFileName_.clear();

    const std::string defaultName = programFolder + kDefaultConfigName;
    ConfigFileName = settings.GetConfDataFile();
    // A configured file that is missing (or an empty setting) falls back to the default file in
    // the program folder.
    if (!fileExists(ConfigFileName))
        ConfigFileName = defaultName;

    const int result = LoadConfigFile(ConfigFileName, ConfigData);
    // On failure ConfigData still holds the defaults set above, because neither LoadConfigFile nor
    // readConfigFile writes cfg on error.
    if (result != errOk) {
        // A file that exists but does not load is kept for the user to look
        // at: FormDestroy asks before it would replace it.
        if (result != errFileMissing)
            damagedFileName_ = ConfigFileName;
        // If the file that failed was the default file itself, damagedFileName_ equals
        // ConfigFileName, and FormDestroy will ask before saving over it.
        ConfigFileName = defaultName;
    }
    DeriveAutoScale();
}

int TConfigForm::FormDestroy()
{
    // An unmodified configuration is never written, not even to replace a damaged file.
    if (ConfigData.Modified == 0)
        return errOk;
    if (!damagedFileName_.empty() && sameFile(damagedFileName_, ConfigFileName)) {
        // Without main services the answer counts as No, so a damaged file is not overwritten
        // without the user being asked.
        const int answer = mainServices_ == nullptr
                               ? mrNo
                               : mainServices_->MessageDialog(overwriteDamagedConfigText(ConfigFileName),
                                                              mkConfirmation, mbYes | mbNo);
        if (answer != mrYes)
            return errGeneral;
    }
    const int result = SaveConfigFile(ConfigFileName, ConfigData);
    // Clearing the name means a second call after a successful save does not ask again.
    if (result == errOk)
        damagedFileName_.clear();
    return result;
}

int TConfigForm::LoadConfigFile(const std::string& fileName, TConfigData& cfg)
{
    if (!fileExists(fileName))
        return errFileMissing;
    // Bytes after the image are ignored, so they are not read either.
    int64_t fileSize = 0;
    // At most ConfigFileSize bytes are read. The fileSize value is not consulted afterwards.
    const auto bytes = readFileStart(fileName, ConfigFileSize, fileSize);
    if (!bytes)
        return errFileRead;
    return readConfigFile(*bytes, cfg);
}

// The saved image carries cfg.Modified as it is at that moment, but readConfigFile zeroes that
// byte on load. Modified is cleared only once the atomic write has succeeded.
int TConfigForm::SaveConfigFile(const std::string& fileName, TConfigData& cfg)
{
    if (writeFileAtomically(std::filesystem::path(fileName), configFileImage(cfg)) != errOk)
        return errFileWrite;
    cfg.Modified = 0;
    return errOk;
}

void TConfigForm::SetAutoScale(uint8_t role, uint8_t kind, bool value)
{
    // Out-of-range indices are ignored, so the table is left unchanged.
    if (role >= RoleCount || kind >= KindCount)
        return;
    AutoScale[role][kind] = value;
}

bool TConfigForm::GetAutoScale(uint8_t role, uint8_t kind) const
{
    // Out-of-range queries report auto-scaling as on, which matches the fill value used in
    // DeriveAutoScale.
    if (role >= RoleCount || kind >= KindCount)
        return true;
    return AutoScale[role][kind];
}

// Every role row gets the same pattern: all kinds on, then kind 0 from the measurement Y mode,
// kinds 1, 7, 9 and 10 from the RMS mode, kind 2 from the amplitude mode and kind 3 from the PDS
// mode.
void TConfigForm::DeriveAutoScale()
{
    for (auto& kinds : AutoScale) {
        kinds.fill(true);
        kinds[0] = ConfigData.YMode[ymfMeas].Auto != 0;
        for (const int kind : {1, 7, 9, 10})
            kinds[static_cast<std::size_t>(kind)] = ConfigData.YMode[ymfRms].Auto != 0;
        kinds[2] = ConfigData.YMode[ymfAmplit].Auto != 0;
        kinds[3] = ConfigData.YMode[ymfPDS].Auto != 0;
    }
}

} // namespace kel
