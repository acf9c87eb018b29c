/*
 * TDataModul holds the loaded multi-file data in CurData and answers questions about its current
 * file, that file's channels and the texts shown for them. Most getters go through
 * GetCurrentFileInfo, which yields null when CurrentFile lies outside the slot capacity, and then
 * return a sentinel such as 0, -1, nullptr or a default kind. MeasMode and MeasDataPath are read
 * lazily from the settings on first use and written through to them on every set.
 * TakeOverDataBlock replaces CurData as a whole, then notifies the registered observers. The
 * caption and text helpers take the data structure as a parameter and mostly describe its first
 * file.
 */
#include "tddata/DataModul.h"

#include "instrument/CodeTables.h"
#include "support/Format.h"
#include "tddata/TdIniFile.h"

#include <algorithm>
#include <cctype>

namespace kel {

namespace {

// Only spaces are trimmed, not tabs. A string of nothing but spaces yields an empty string.
std::string trimBlanks(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    const std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// The first file's channel row, or nullptr when the caption and unit guards
// leave the text empty (no files, row outside the channels, second-range
// channel of a Hand-Arm HiDyn recording).
const TChanInfoStru* describedChannel(int32_t row, const TMultiFileDataStru& s) {
    if (s.FileCount <= 0) return nullptr;
    const TMeasFileInfo& f = s.Files[0];
    // The row must be below both the file's channel count and the size of the channel list.
    if (row < 0 || row >= f.ChannelCount || row >= ChanInfoCount) return nullptr;
    const TChanInfoStru& c = f.ChanInfo[static_cast<std::size_t>(row)];
    if (f.MeasKind == mkHandArmHiDyn && c.SourceIndex >= 3 && c.SourceIndex <= 5) return nullptr;
    return &c;
}

} // namespace

TDataModul::TDataModul(const TTdIniFile& settings, const TLangTable& texts)
    : MeasMode(MeasModeUnread), MeasDataPath(MeasDataPathUnread), settings_(settings), texts_(texts) {
    InitMultiFileData(CurData);
    // Each Mtvv array is resized to MtvvRowCount default-constructed rows.
    for (TMtvvArray& rows : MtvvData) rows.assign(MtvvRowCount, TIntervalData{});
}

void TDataModul::AddObserver(TDataModulObserver* observer) {
    // Null pointers and duplicates are ignored, so each observer is notified at most once per
    // event.
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void TDataModul::RemoveObserver(TDataModulObserver* observer) {
    // Removes every occurrence of the pointer. A pointer that is not registered leaves the list
    // unchanged.
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Every row gets the same neutral values (-1.0 for computed values, 0 for durations and counts).
// The noise row then receives its direction and label after the loop.
void TDataModul::InitChanInfoList(TChanInfoList& list) {
    for (TChanInfoStru& c : list) {
        c.Active = false;
        c.Direction = DirectionUnassigned;
        c.Ti = 0.125;
        c.Values.fill(-1.0);
        c.PeakValue = -1.0;
        c.PeakTime = 0.0;
        c.CrestFactor = -1.0;
        c.Label.clear();
        c.UnitCode = 7;
        c.UnitKind = 2;
        c.KBCount = 0;
        c.KBFmax = -1.0;
        c.KBFTm = -1.0;
        c.EvValue = -1.0;
        c.EvDuration = 0.0;
        c.SpareCount = 0;
    }
    list[NoiseChanIndex].Direction = DirectionNoise;
    list[NoiseChanIndex].Label = std::string(DirectionNames[DirectionNoise]);
}

// All file slots are reset, not just those below FileCount. Getters that read Files[0] even when
// FileCount is 0 therefore see reset values rather than stale ones.
void TDataModul::InitMultiFileData(TMultiFileDataStru& s) {
    s.FileCount = 0;
    s.FilesSummed = 0;
    s.CurrentFile = 0;
    s.Folder.clear();
    s.SetName.clear();
    s.MinutesEntered = false;
    s.NormCode = 0;
    s.A8Flag = 0;
    s.MeterWeighted = false;
    s.Comment.clear();
    s.AnyNoise = false;
    for (TMeasFileInfo& f : s.Files) {
        f.FileName.clear();
        f.Valid = false;
        f.ChannelCount = 0;
        f.MeasKind = mkWholeBody;
        f.SampleCount = 0;
        f.PreSamples = 0;
        f.PostSamples = 0;
        f.Duration = 0.0;
        f.MaskOn = false;
        f.MaskCount = 0;
        f.ExposureMinutes = 0;
        f.ChainStart = false;
        f.ChainNext = false;
        f.ExposureTime = 0.0;
        InitChanInfoList(f.ChanInfo);
        f.RawInFile = false;
        f.NoiseChannel = false;
        f.NoiseWavName.clear();
        f.IsLongTimeFile = false;
    }
    InitChanInfoList(s.SumChanInfo);
    s.TotalDuration = 0.0;
    s.SumValid = false;
    s.ExposureTime = 0.0;
    s.A8.ExposureEntered = true;
    s.A8.SensorPresent = {false, false};
}

void TDataModul::TakeOverDataBlock(const TMultiFileDataStru& s) {
    CurData = s;
    // These setters also write the folder and the mode into the settings. The mode comes from
    // Files[0] even when FileCount is 0.
    SetMeasDataPath(s.Folder);
    SetMeasMode(s.Files[0].MeasKind);
    // A copy, so that an observer may remove itself while being notified.
    const std::vector<TDataModulObserver*> observers = observers_;
    // All observers clear their traces before any of them disables its menus.
    for (TDataModulObserver* o : observers) o->ClearDiagramTraces();
    for (TDataModulObserver* o : observers) o->DisableEvaluationMenus();
}

bool TDataModul::SetCurrentFile(int32_t index) {
    // The index has to name a loaded file. When it does not, CurrentFile stays unchanged and false
    // is returned.
    if (index < 0 || index >= CurData.FileCount || index >= TMultiFileDataStru::FileCapacity) return false;
    CurData.CurrentFile = index;
    return true;
}

uint8_t TDataModul::GetMeasMode() {
    if (MeasMode == MeasModeUnread) MeasMode = settings_.GetMeasMode();
    return MeasMode;
}

void TDataModul::SetMeasMode(uint8_t mode) {
    MeasMode = mode;
    settings_.SetMeasMode(mode);
}

void TDataModul::GetMeasDataPath(std::string& path) {
    if (MeasDataPath == MeasDataPathUnread) MeasDataPath = settings_.GetPathMeasData();
    path = MeasDataPath;
}

void TDataModul::SetMeasDataPath(const std::string& path) {
    MeasDataPath = path;
    settings_.SetPathMeasData(path);
}

bool TDataModul::HasCurrentFile() const {
    // CurrentFile is bounded by the slot capacity only, not by FileCount, so the getters read
    // whichever slot it points at.
    return CurData.CurrentFile >= 0 && CurData.CurrentFile < TMultiFileDataStru::FileCapacity;
}

const TMeasFileInfo* TDataModul::GetCurrentFileInfo() const {
    return HasCurrentFile() ? &CurData.Files[static_cast<std::size_t>(CurData.CurrentFile)] : nullptr;
}

TMeasFileInfo* TDataModul::GetCurrentFileInfo() {
    return HasCurrentFile() ? &CurData.Files[static_cast<std::size_t>(CurData.CurrentFile)] : nullptr;
}

int32_t TDataModul::GetSampleCount() const {
    const TMeasFileInfo* f = GetCurrentFileInfo();
    return f ? f->SampleCount : 0;
}
int32_t TDataModul::GetFFTLength() const {
    const TMeasFileInfo* f = GetCurrentFileInfo();
    return f ? f->FFTLength : 0;
}
int32_t TDataModul::GetSpectrumLines() const {
    const TMeasFileInfo* f = GetCurrentFileInfo();
    return f ? f->SpectrumLines : 0;
}
int32_t TDataModul::GetBufferLength() const {
    const TMeasFileInfo* f = GetCurrentFileInfo();
    return f ? f->BufferLength : 0;
}
int32_t TDataModul::GetPreCount() const {
    const TMeasFileInfo* f = GetCurrentFileInfo();
    // When there is no current file, the pre, post and channel counts return -1, while the sample,
    // FFT, spectrum and buffer counts return 0.
    return f ? f->PreSamples : -1;
}
int32_t TDataModul::GetPostCount() const {
    const TMeasFileInfo* f = GetCurrentFileInfo();
    return f ? f->PostSamples : -1;
}
int32_t TDataModul::GetChannelCount() const {
    const TMeasFileInfo* f = GetCurrentFileInfo();
    return f ? f->ChannelCount : -1;
}

double TDataModul::GetSampleInterval() const {
    int32_t i = CurData.CurrentFile;
    // Falls back to file 0 when CurrentFile is not a loaded file. A non-positive interval is
    // replaced by 1.0.
    if (i < 0 || i >= CurData.FileCount || i >= TMultiFileDataStru::FileCapacity) i = 0;
    const double dt = CurData.Files[static_cast<std::size_t>(i)].SampleInterval;
    return dt > 0.0 ? dt : 1.0;
}

TMeasKind TDataModul::GetMeasKind() const {
    const TMeasFileInfo* f = GetCurrentFileInfo();
    return f ? f->MeasKind : mkWholeBody;
}

bool TDataModul::HasRawSamples() const {
    const TMeasFileInfo* f = GetCurrentFileInfo();
    return f ? f->RawInFile : false;
}

const TChanInfoList* TDataModul::GetChanInfoList() const {
    const TMeasFileInfo* f = GetCurrentFileInfo();
    return f ? &f->ChanInfo : nullptr;
}

const TChanInfoStru* TDataModul::GetChanInfo(int32_t row) const {
    const TChanInfoList* list = GetChanInfoList();
    // Rows are bounded by the channel list size, not the file's channel count, so the noise row
    // and unused rows still return entries.
    if (!list || row < 0 || row >= ChanInfoCount) return nullptr;
    return &(*list)[static_cast<std::size_t>(row)];
}

double TDataModul::GetChannelScale(int32_t row) const {
    const TChanInfoStru* c = GetChanInfo(row);
    return c ? c->Scale : -1.0;
}
double TDataModul::GetChannelOffset(int32_t row) const {
    const TChanInfoStru* c = GetChanInfo(row);
    return c ? c->Offset : -1.0;
}
uint8_t TDataModul::GetChannelDirection(int32_t row) const {
    const TChanInfoStru* c = GetChanInfo(row);
    return c ? c->Direction : DirectionUnassigned;
}

int32_t TDataModul::FindChannelOfDirection(uint8_t code) const {
    const TMeasFileInfo* f = GetCurrentFileInfo();
    if (!f) return -1;
    // The noise direction maps to its fixed row without searching. Otherwise only the first six
    // rows are searched, and -1 means no match.
    if (code == DirectionNoise) return NoiseChanIndex;
    const int32_t n = std::min(f->ChannelCount, 6);
    for (int32_t r = 0; r < n; ++r)
        if (f->ChanInfo[static_cast<std::size_t>(r)].Direction == code) return r;
    return -1;
}

bool TDataModul::GetChannelSensorInfo(int32_t row, uint8_t& unitKind, uint8_t& sensorCode) const {
    const TChanInfoStru* c = GetChanInfo(row);
    if (!c) {
        unitKind = 0;
        sensorCode = 0;
        return false;
    }
    unitKind = c->UnitKind;
    // Only the low byte of the sensor code is returned.
    sensorCode = static_cast<uint8_t>(c->SensorCode & 0xFF);
    return true;
}

uint8_t TDataModul::GetFilterIndex(int32_t row) const {
    if (!HasCurrentFile()) return 255;
    // Bit 7 of the weighting code is masked off, so 130 is looked up as 2.
    const uint8_t w = GetAxisWeighting(GetChannelDirection(row)) & 127;
    // Meter-weighted data always uses filter 0. Otherwise codes 0..8 map to themselves, 20 to 9,
    // 100 to 11, 101 to 12, and anything else to 255.
    if (CurData.MeterWeighted) return 0;
    if (w <= 8) return w;
    switch (w) {
    case 20: return 9;
    case 100: return 11;
    case 101: return 12;
    default: return 255;
    }
}

TNormCode TDataModul::GetBewertNorm() const { return CurData.NormCode; }

TWeightingCode TDataModul::GetAxisWeighting(uint8_t code) const {
    // The noise channel always has weighting code 0. Other directions index AxisWeightings through
    // AxisOfDirection.
    if (code == DirectionNoise) return 0;
    return CurData.AxisWeightings[AxisOfDirection(code)];
}

bool TDataModul::HasNoiseChannel() const { return CurData.AnyNoise; }
bool TDataModul::IsLevelData() const { return CurData.Files[0].IsLongTimeFile; }
bool TDataModul::IsUnweightedLevelData() const { return IsLevelData() && CurData.Files[0].StandardCode == 255; }

uint8_t TDataModul::AxisOfDirection(uint8_t code) {
    // Directions 0 and 3 map to axis 0, and 1 and 4 to axis 1. Every other code, including codes
    // out of range, maps to axis 2.
    if (code == 0 || code == 3) return 0;
    if (code == 1 || code == 4) return 1;
    return 2;
}

// Rotates by three places: direction 0 shows at index 3, 3 at 0 and 5 at 2, while codes above 5
// give 6. The same rotation undoes itself, so the inverse below uses the same formula.
int32_t TDataModul::DirectionToDisplayIndex(uint8_t code) { return code <= 5 ? (code + 3) % 6 : 6; }

uint8_t TDataModul::DisplayIndexToDirection(int32_t index) {
    return index >= 0 && index <= 5 ? static_cast<uint8_t>((index + 3) % 6) : uint8_t{6};
}

// Both hand-arm kinds map to 1, building to 2, and all other kinds to 0.
TVibClass TDataModul::MeasKindToVibClass(TMeasKind kind) {
    if (kind == mkHandArm || kind == mkHandArmHiDyn) return 1;
    if (kind == mkBuilding) return 2;
    return 0;
}

// The extension is taken after the last dot, but only when that dot follows the last '/'. A
// backslash is not treated as a separator. For example, "a/b.MFL" is accepted, and "a.mfl/b" is
// not.
bool TDataModul::IsFileList(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string ext = fileName.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".mfl";
}

void TDataModul::GetChannelCaption(int32_t row, const TMultiFileDataStru& s, std::string& text) const {
    text.clear();
    if (s.FileCount <= 0) return;
    // The noise row gets its name without the channel checks of describedChannel.
    if (row == NoiseChanIndex) {
        text = std::string(DirectionNames[DirectionNoise]);
        return;
    }
    const TChanInfoStru* c = describedChannel(row, s);
    if (!c) return;
    const std::string name = c->Direction < DirectionNames.size() ? std::string(DirectionNames[c->Direction]) : "??";
    const std::string label = trimBlanks(c->Label);
    text = !label.empty() && label != name ? name + ": " + label + "   " : name + "   ";
}

void TDataModul::GetChannelUnit(int32_t row, const TMultiFileDataStru& s, std::string& text) const {
    text.clear();
    if (row == NoiseChanIndex) return;
    const TChanInfoStru* c = describedChannel(row, s);
    if (!c) return;
    // Unit kinds 0..2 show m/s^2, 3 mm/s, and 4 "En" followed by the 1-based index when EnIndex is
    // 0..9. The unsigned cast makes a negative index fail that test. Any other kind gives no unit.
    if (c->UnitKind < 3) {
        text = "m/s^2";
    } else if (c->UnitKind == 3) {
        text = "mm/s";
    } else if (c->UnitKind == 4) {
        text = "En";
        if (static_cast<uint32_t>(c->EnIndex) < 10) text += std::to_string(c->EnIndex + 1);
    }
}

void TDataModul::FormatDuration(std::string& text, double seconds) const {
    // Durations under one second get a format pattern with one decimal place.
    text = FormatFloat(seconds >= 1.0 ? "####" : "####0.0", seconds, DecimalSeparator) + " s";
}

void TDataModul::GetDurationText(const TMultiFileDataStru& s, std::string& text) const {
    if (s.FileCount <= 0) {
        text.clear();
        return;
    }
    FormatDuration(text, s.TotalDuration);
}

void TDataModul::GetStartText(const TMultiFileDataStru& s, std::string& text) const {
    text.clear();
    if (s.FileCount <= 0) return;
    const TDateTime t = s.Files[0].StartTime;
    // The date and the time are joined by two spaces.
    text = FormatDateTime(ShortDateFormat, t, DateTimeSeparators) + "  " +
           FormatDateTime(LongTimeFormat, t, DateTimeSeparators);
}

void TDataModul::GetMeasKindText(const TMultiFileDataStru& s, std::string& text) const {
    text.clear();
    if (s.FileCount <= 0) return;
    switch (s.Files[0].MeasKind) {
    case mkHandArm: text = texts_.text(851); break;
    case mkWholeBody: text = texts_.text(850); break;
    case mkSpecial: text = texts_.text(3547); break;
    case mkHandArmHiDyn: text = texts_.text(3548); break;
    case mkWholeBodyLongTerm: text = texts_.text(3549); break;
    case mkBuilding: text = texts_.text(873); break;
    default: text = " ? ? ? "; break;
    }
}

void TDataModul::GetMeasFileName(std::string& text) const {
    // Folder and set name are joined with no separator added, so Folder must already end with one.
    text = CurData.FileCount > 0 ? CurData.Folder + CurData.SetName : std::string();
}

void TDataModul::GetWeightConfName(std::string& text) const { text = CurData.WeightConfName; }

void TDataModul::GetTiRmsText(std::string& text) const {
    const TTiOption option = CurData.TiOption;
    if (option <= 2)
        text = std::string(TimeBaseNames[option]);
    else if (option == 3)
        text = FloatToStr(CurData.UserTi, DecimalSeparator) + " s";
    else
        text = "???";
}

void TDataModul::GetWeightingName(TWeightingCode code, std::string& text) {
    // The first table row with a matching code wins. An unknown code gives "?".
    for (const TWeightingClassStru& row : WeightingClassTable) {
        if (row.Code == code) {
            text = std::string(row.Name);
            return;
        }
    }
    text = "?";
}

void TDataModul::GetWeightingXYZText(std::string& text) const {
    std::string x, y, z;
    GetWeightingName(CurData.AxisWeightings[0], x);
    GetWeightingName(CurData.AxisWeightings[1], y);
    GetWeightingName(CurData.AxisWeightings[2], z);
    text = "(X: " + x + ", Y: " + y + ", Z: " + z + ")";
}

// One token per loaded file, separated by " / ": the mask ID when masking is on, " - " otherwise.
// For two files where the first uses mask 4 and the second has masking off, the text is "4 /  - ".
void TDataModul::GetMaskIDText(std::string& text) const {
    text.clear();
    const int32_t n = std::min(CurData.FileCount, TMultiFileDataStru::FileCapacity);
    for (int32_t i = 0; i < n; ++i) {
        const TMeasFileInfo& f = CurData.Files[static_cast<std::size_t>(i)];
        if (i > 0) text += " / ";
        text += f.MaskOn ? std::to_string(f.MaskID) : " - ";
    }
}

} // namespace kel
