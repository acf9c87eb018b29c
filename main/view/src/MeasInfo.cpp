/*
 * Prepares and applies the measurement-information dialog: rows describing the block, the choice
 * of a weighting definition and the exposure time. MakeMeasInfoView combines MakeMeasInfoSettings,
 * which lists the definitions of the block's class and sets the preselection and enabled states,
 * with MeasInfoValueRows. MeasInfoDefaultChoice gives a choice that matches the view.
 * ApplyMeasInfoChoice writes the chosen definition and exposure into the block and stores a
 * changed choice in config and settings. LeaveMinutesField checks the typed minutes.
 */
#include "tdview/MeasInfo.h"

#include "instrument/CodeTables.h"
#include "support/ErrorCode.h"
#include "support/Format.h"
#include "tddata/ConfigData.h"
#include "tddata/DataModul.h"
#include "tddata/MainServices.h"
#include "tddata/TdIniFile.h"
#include "tddata/Utility.h"
#include "tdeval/WeightDefs.h"

#include <algorithm>
#include <climits>

namespace kel {

namespace {

// Characters of a UTF-8 text (continuation bytes do not count).
std::size_t charCount(const std::string& s)
{
    // "Ä1", which is C3 84 31, counts 2.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The definition class a measurement kind lists; -1 for kinds without one
// (special measurements and unknown kinds).
int listClassOfKind(TMeasKind kind)
{
    // Kinds 0 and 3 list class 1, kinds 1 and 4 list class 0, and kind 5 lists class 2.
    switch (kind) {
    case 0:
    case 3:
        return 1;
    case 1:
    case 4:
        return 0;
    case 5:
        return 2;
    default:
        return -1;
    }
}

// Running r.m.s. time bases of the Ti options 0..2, s.
constexpr double TimeBaseSeconds[3] = {0.125, 1.0, 8.0};

} // namespace

std::vector<std::string> MeasInfoValueRows(const TDataModul& dataModul, const TMultiFileDataStru& block)
{
    std::vector<std::string> rows;
    std::string text;
    dataModul.GetStartText(block, text);
    rows.push_back(text);
    dataModul.GetMeasKindText(block, text);
    rows.push_back(text);
    dataModul.GetDurationText(block, text);
    rows.push_back(text);

    std::string line;
    // Captions are joined with three spaces. A row is emitted only after it passes the width, so
    // it can exceed the width by its last caption.
    const int channels = std::clamp(block.Files[0].ChannelCount, 0, ChanInfoCount - 1);
    for (int c = 0; c < channels; ++c) {
        dataModul.GetChannelCaption(c, block, text);
        line += text + "   ";
        if (charCount(line) > MeasInfoChannelLineWidth) {
            rows.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        rows.push_back(line);
    if (block.AnyNoise)
        rows.push_back("Noise");
    // The rows are padded with empty rows up to MeasInfoRowCount but never cut.
    if (rows.size() < static_cast<std::size_t>(MeasInfoRowCount))
        rows.resize(MeasInfoRowCount);
    return rows;
}

TMeasInfoView MakeMeasInfoView(const TDataModul& dataModul, const TConfWeightForm& weights,
                               const TConfigData* config, const TMultiFileDataStru& block,
                               const std::function<bool(double& seconds)>& blockExposure, const TLangTable& texts)
{
    TMeasInfoView v = MakeMeasInfoSettings(weights, config, block, blockExposure, texts);
    v.Rows = MeasInfoValueRows(dataModul, block);
    return v;
}

TMeasInfoChoice MeasInfoDefaultChoice(const TMeasInfoView& view)
{
    TMeasInfoChoice choice;
    // A fixed view offers no list choice, so the entry is -1.
    choice.Entry = view.Fixed ? -1 : view.Selected;
    choice.A8Checked = view.A8Checked;
    choice.ExposureMinutes = view.ExposureMinutes;
    return choice;
}

TMeasInfoView MakeMeasInfoSettings(const TConfWeightForm& weights, const TConfigData* config,
                                   const TMultiFileDataStru& block,
                                   const std::function<bool(double& seconds)>& blockExposure, const TLangTable& texts)
{
    TMeasInfoView v;
    const TMeasFileInfo& f0 = block.Files[0];
    v.LevelData = f0.IsLongTimeFile;
    v.NormEnabled = !v.LevelData;
    v.A8Visible = !v.LevelData;

    int64_t id = -1;
    // Without a match, the id remembered in the config for the block's class is used. Without a
    // config, the id stays as FindMatching left it.
    v.Matched = weights.FindMatching(id, block);
    if (!v.Matched && config != nullptr)
        id = config->WeightConfID[TDataModul::MeasKindToVibClass(f0.MeasKind)];
    v.PreselId = id;

    const int wanted = listClassOfKind(f0.MeasKind);
    const int count = std::min<int>(weights.Count, static_cast<int>(weights.Definitions.size()));
    // Only definitions of the wanted class are listed; kinds without a class give an empty list.
    // The first entry with the preselected id becomes Selected, otherwise entry 0.
    for (int i = 0; i < count && wanted >= 0; ++i) {
        const TBewertDataStru& d = weights.Definitions[static_cast<std::size_t>(i)];
        if (d.VibClass != wanted)
            continue;
        if (v.Selected < 0 && d.Id == v.PreselId)
            v.Selected = static_cast<int>(v.NormNames.size());
        v.NormNames.push_back(d.Name);
        v.NormIndexes.push_back(i);
    }
    if (v.Selected < 0 && !v.NormNames.empty())
        v.Selected = 0;

    v.MinutesPresent = block.MinutesEntered;
    if (v.MinutesPresent) {
        v.A8Enabled = false;
        double seconds = 0.0;
        if (blockExposure && blockExposure(seconds))
            v.ExposureMinutes = static_cast<int>(std::clamp<int64_t>(Trunc(seconds), 0, INT32_MAX) / 60);
        else
            v.ExposureMinutes = 0;
    } else {
        v.A8Enabled = true;
        v.ExposureMinutes = 480;
    }
    v.A8Checked = block.A8.ExposureEntered;
    v.DauerEnabled = v.A8Checked && !v.MinutesPresent;

    // Level data with no matching definition and a standard byte of 0 or 255 gets a fixed
    // weighting instead of a list.
    const int standard = f0.StandardCode & 0xFF;
    if (v.LevelData && !v.Matched && (standard == 0 || standard == 255)) {
        v.Fixed = true;
        v.FixedStandard = static_cast<uint8_t>(standard);
        v.FixedText = texts.text(standard == 255 ? 157 : 237);
    }
    return v;
}

int ApplyMeasInfoChoice(int result, const TMeasInfoView& view, const TMeasInfoChoice& choice,
                        const TConfWeightForm& weights, TMultiFileDataStru& block, const TMeasInfoTargets& targets,
                        const TLangTable& texts)
{
    // Any result other than MeasInfoEvaluate is passed through with the block untouched.
    if (result != MeasInfoEvaluate)
        return result;
    const TMeasFileInfo& f0 = block.Files[0];

    // The fixed path sets code 255, or 254 with the first axis weighting text. It copies the
    // file's axis weightings, uses Ti 1 s and the rounded duration as exposure, and returns at
    // once.
    if (view.Fixed) {
        if (view.FixedStandard == 255) {
            block.NormCode = 255;
            block.WeightConfName = texts.text(157);
        } else {
            block.NormCode = 254;
            block.WeightConfName = TKel710Codes::WeightingText(f0.WeightingCodes[0]) + "  (" + texts.text(237) + ")";
        }
        block.A8Flag = 1;
        block.WeightConfId = 0;
        block.AxisWeightings = {f0.WeightingCodes[0], f0.WeightingCodes[1], f0.WeightingCodes[2]};
        block.MeterWeighted = false;
        block.TiOption = 1;
        block.UserTi = TimeBaseSeconds[1];
        block.A8.ExposureEntered = false;
        block.ExposureTime = static_cast<double>(Round(block.TotalDuration));
        return MeasInfoEvaluate;
    }

    // An entry outside the list counts as no choice.
    const bool chosen = choice.Entry >= 0 && choice.Entry < static_cast<int>(view.NormIndexes.size());
    const int index = chosen ? view.NormIndexes[static_cast<std::size_t>(choice.Entry)] : -1;
    // The list holds only definitions of the block's class, so a refusal
    // here means that nothing usable was chosen.
    if (!chosen || weights.ApplyWeighting(block, index) != errOk) {
        if (targets.MainServices != nullptr)
            targets.MainServices->MessageDialog(texts.text(341), mkError, mbOK);
        result = MeasInfoBack;
    } else {
        const TBewertDataStru& d = weights.Definitions[static_cast<std::size_t>(index)];
        block.A8Flag = d.Criterion;
        // Ti options 0..2 use the table, so option 2 gives 8 s; higher options use the
        // definition's own UserTi.
        block.UserTi = d.TiOption <= 2 ? TimeBaseSeconds[d.TiOption] : d.UserTi;
        // The choice is remembered only when it differs from the preselected entry.
        if (choice.Entry != view.Selected) {
            if (targets.Config != nullptr) {
                targets.Config->WeightConfID[TDataModul::MeasKindToVibClass(f0.MeasKind)] = d.Id;
                targets.Config->Modified = 1;
            }
            if (targets.Settings != nullptr)
                targets.Settings->SetWeightConfID(f0.MeasKind, d.Id);
        }
    }

    // Exposure is set even after a refusal. With minutes present, the flag is set but ExposureTime
    // is left as it is.
    if (view.MinutesPresent) {
        block.A8.ExposureEntered = true;
    } else if (choice.A8Checked) {
        block.A8.ExposureEntered = true;
        // 480 minutes become 28800 s.
        block.ExposureTime = choice.ExposureMinutes * 60.0;
    } else {
        block.A8.ExposureEntered = false;
        block.ExposureTime = static_cast<double>(Round(block.TotalDuration));
    }
    return result;
}

TMinutesLeft LeaveMinutesField(const std::string& text, int32_t before, int32_t least, const TLangTable& texts)
{
    std::string shown;
    const int minutes = TUtility().ParseIntField(text, shown);
    // The parser gives 0 for what it cannot read; only typed zeros are 0.
    const bool digits = std::any_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; });
    const bool zeros = text.find('0') != std::string::npos;
    // A 0 result is accepted only if the text has a '0' and no digit 1 to 9. Text such as "abc"
    // restores the previous value with the no-number message.
    if (minutes == 0 && (digits || !zeros))
        return {before, std::to_string(before), texts.text(kTextNoNumberTyped)};
    // A number below least is raised to least, with that value inserted into the message.
    if (minutes < least)
        return {least, std::to_string(least), TextWithArgs(texts.text(kTextMinutesHeld), {std::to_string(least)})};
    return {minutes, shown, {}};
}

} // namespace kel
