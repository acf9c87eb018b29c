#pragma once
// What the measurement information dialog shows for a freshly loaded
// measurement or data block, and what the user's answer writes into the
// block. The dialog itself only shows a TMeasInfoView and collects a
// TMeasInfoChoice; everything that decides lives here, free of widgets.
//
// Answers (modal results): 1 evaluate ("Auswerten"), 4 back to the file
// dialog ("Zurück"), 2 cancel ("Abbrechen").

#include "instrument/Records.h"
#include "tddata/LanguModul.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

class TConfWeightForm;
class TDataModul;
class TMainServices;
class TTdIniFile;
struct TConfigData;

inline constexpr int MeasInfoEvaluate = 1;
inline constexpr int MeasInfoCancel = 2;
inline constexpr int MeasInfoBack = 4;

// The information list: seven rows at least, keyed by the texts below
// (rows 4 and on have empty keys).
inline constexpr int MeasInfoRowCount = 7;
inline constexpr std::array<int, 4> MeasInfoKeyTexts = {541, 542, 543, 544};

// A channel line is closed once it holds more than this many characters.
inline constexpr std::size_t MeasInfoChannelLineWidth = 40;

// The value column: start, kind, duration of `block`, then its first file's
// channel captions (each followed by three blanks) collected into lines of
// just over MeasInfoChannelLineWidth characters (counted as characters, not
// UTF-8 bytes), then "Noise" when the block has a noise channel; the rest
// empty. Seven rows, more only when long labels need them.
std::vector<std::string> MeasInfoValueRows(const TDataModul& dataModul, const TMultiFileDataStru& block);

struct TMeasInfoView {
    std::vector<std::string> Rows;     // MeasInfoValueRows
    bool LevelData = false;            // file 0 is a long-term level file
    bool NormEnabled = true;           // the definition list can be changed
    bool A8Visible = true;             // A(8) box, its label and the minutes edit

    bool Matched = false;              // a definition fits the meter's settings
    int64_t PreselId = -1;             // the matching one, else the class's last id
    // The definitions of the first file's class, in list order: their names
    // and their indexes in TConfWeightForm::Definitions.
    std::vector<std::string> NormNames;
    std::vector<int> NormIndexes;
    int Selected = -1;                 // preselected entry, -1 when the list is empty

    // A level file of an unweighted (255) or user-weighted (0) meter with no
    // matching definition is evaluated as recorded: the list shows FixedText.
    bool Fixed = false;
    uint8_t FixedStandard = 0;
    std::string FixedText;

    bool MinutesPresent = false;       // the block brought per-file minutes
    bool A8Enabled = true;             // the A(8) box can be changed
    bool A8Checked = false;            // a daily exposure time is entered
    bool DauerEnabled = false;         // the minutes edit can be changed
    int ExposureMinutes = 480;
};

// blockExposure gives the summed per-file exposure in s of the block's file
// (asked only when the block brought per-file minutes; null or false: 0 min).
// config: the diagram configuration whose last definition per class is the
// fallback preselection (null: none).
TMeasInfoView MakeMeasInfoView(const TDataModul& dataModul, const TConfWeightForm& weights,
                               const TConfigData* config, const TMultiFileDataStru& block,
                               const std::function<bool(double& seconds)>& blockExposure,
                               const TLangTable& texts = langTable());

// The same without the information rows (Rows empty): what the dialog
// offers and preselects, for an evaluation without the dialog.
TMeasInfoView MakeMeasInfoSettings(const TConfWeightForm& weights, const TConfigData* config,
                                   const TMultiFileDataStru& block,
                                   const std::function<bool(double& seconds)>& blockExposure,
                                   const TLangTable& texts = langTable());

struct TMeasInfoChoice {
    int Entry = -1;                    // chosen list entry, -1 none
    bool A8Checked = false;
    int ExposureMinutes = 480;
};

// The answer of a user who presses "Auswerten" without changing anything:
// the preselected entry (none for a fixed level evaluation), the A(8) box
// and the minutes as the view shows them.
TMeasInfoChoice MeasInfoDefaultChoice(const TMeasInfoView& view);

// Where an answer's side effects go; every pointer may be null (then that
// effect is skipped).
struct TMeasInfoTargets {
    TConfigData* Config = nullptr;     // the class's last definition, Modified
    const TTdIniFile* Settings = nullptr; // WeightConfID_GK / _HA / _BL
    TMainServices* MainServices = nullptr; // the error box of an empty choice
};

// Applies the answer `result` to block and returns the final answer. Any
// answer but 1 leaves everything untouched. Answer 1:
//  - fixed level evaluation: norm 255 "unbewertet" or 254 "<weighting>
//    (anwenderdefiniert)", A(8) flag 1, definition id 0, the meter's axis
//    weightings, not weighted by the meter, Ti 1 s, no exposure entered and
//    the exposure time the measured duration in whole seconds; answer 1.
//  - no entry chosen: error box 341 and answer 4; otherwise the chosen
//    definition is applied (TConfWeightForm::ApplyWeighting, which also
//    marks the summary invalid), its criterion becomes the A(8) flag and the
//    user Ti the option's time base for options 0..2; a choice other than
//    the preselected entry becomes the class's last definition in config
//    and settings.
//  - in both cases then the exposure: per-file minutes present: exposure
//    entered; else checked: entered, ExposureTime = minutes * 60 s;
//    unchecked: not entered, ExposureTime = the duration in whole seconds.
int ApplyMeasInfoChoice(int result, const TMeasInfoView& view, const TMeasInfoChoice& choice,
                        const TConfWeightForm& weights, TMultiFileDataStru& block, const TMeasInfoTargets& targets,
                        const TLangTable& texts = langTable());

// What leaving a field of whole minutes gives: the minutes, the text the
// field then shows, and the word it says (empty: none).
struct TMinutesLeft {
    int32_t Minutes = 0;
    std::string Shown;
    std::string Note;
};

// Text number of the word said when a field's text reads as no number and
// the value before stays (the number fields' own word).
inline constexpr int kTextNoNumberTyped = 3071;
// Text number of the word said when typed minutes below the field's least
// are held to it (%1 the least).
inline constexpr int kTextMinutesHeld = 3076;

// Leaving a field of whole minutes: text that reads as no number (blank,
// beyond the integer range) keeps the minutes before and says so (text
// 3071); minutes below least become least and say so (text 3076).
TMinutesLeft LeaveMinutesField(const std::string& text, int32_t before, int32_t least,
                               const TLangTable& texts = langTable());

} // namespace kel
