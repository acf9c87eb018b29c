/*
 * Edits the list of weighting definitions held by a TConfWeightForm and the fields of a single
 * definition. TWeightListEdit shows, selects, adds, changes and deletes entries of the keeper's
 * Definitions array, whose first Count entries are live, and writes the user file after each
 * change when one is named. TWeightEditor keeps a working copy of one definition and keeps its
 * choice lists consistent. Start or SetClass refill the standards of the class, SetNorm refills
 * the three axis weighting lists, and each axis selection writes its code back into the copy. The
 * Leave methods clamp and cut text as it leaves a field, and the Fits methods tell whether text
 * would survive unchanged.
 */
#include "tdview/WeightEdit.h"

#include "instrument/CodeTables.h"
#include "support/Cp1252.h"
#include "support/Format.h"
#include "support/IniFile.h"
#include "tddata/ConfigData.h"
#include "tddata/MainServices.h"
#include "tddata/TdIniFile.h"
#include "tddata/Utility.h"

#include <algorithm>
#include <new>
#include <utility>

namespace kel {
namespace {

constexpr int kTextDeleteQuestion = 235;
constexpr int kTextNewName = 234;
constexpr int kTextUserDefined = 237;
constexpr int kTextNoMemory = 286;
constexpr const char* kUnknownText = "? ? ?";
// The standard whose weighting rows carry a placeholder code.
constexpr int kNormBs6472 = 8;

// The settings' measurement kind that stores the default of a class.
uint8_t settingsKindOfClass(int vibClass)
{
    switch (vibClass) {
    case 0: return mkWholeBody;
    case 1: return mkHandArm;
    // Any class other than 0 or 1 maps to the building kind.
    default: return mkBuilding;
    }
}

// Room of one short string of the user file, in bytes of its stored form.
constexpr std::size_t kShortStringRoom = 255;

// The comment's two parts: as many characters as the first short string
// holds (at most half the comment's length), the rest in the second. A
// comment of Windows-1252 characters splits at character 255 as it always
// did; one kept in the marked form splits where the first part's bytes end.
std::pair<std::string, std::string> splitComment(const std::string& text)
{
    // cutToChars counts characters, so the first part may hold more bytes than characters.
    constexpr std::size_t part = TWeightEditor::MaxCommentLength / 2;
    std::string first(cutToChars(text, part));
    // The check is repeated because dropping one character may not shrink the stored form enough.
    while (!first.empty() && !storedNameFits(first, kShortStringRoom)) {
        // One character off the end: its continuation bytes, then its lead.
        while (!first.empty() && (static_cast<unsigned char>(first.back()) & 0xC0) == 0x80)
            first.pop_back();
        if (!first.empty())
            first.pop_back();
    }
    // The second part starts at the byte where the first ended, so no character is split or lost.
    return {first, text.substr(first.size())};
}

} // namespace

std::string NormText(int code)
{
    // The first row with the code wins, and a code in no row shows the placeholder text.
    for (const auto& row : BewertNormTable)
        if (row.Code == code)
            return std::string(row.Name);
    return kUnknownText;
}

std::string WeightingText(int code)
{
    for (const auto& row : WeightingClassTable)
        if (row.Code == code)
            return std::string(row.Name);
    return kUnknownText;
}

// ---------------------------------------------------------------- list

TWeightListEdit::TWeightListEdit(TConfWeightForm& keeper, const TLangTable& texts, char decimalSeparator)
    : keeper_(keeper), texts_(texts), decimalSeparator_(decimalSeparator)
{
}

std::vector<std::string> TWeightListEdit::Items() const
{
    std::vector<std::string> items;
    for (int i = 0; i < keeper_.Count; ++i) {
        const TBewertDataStru& def = keeper_.Definitions[static_cast<std::size_t>(i)];
        // The prefix sets user-defined entries (U) apart from the others (S).
        items.push_back((def.UserDefined != 0 ? "(U)    " : "(S)    ") + def.Name);
    }
    return items;
}

TWeightShown TWeightListEdit::Show(const TBewertDataStru& def) const
{
    TWeightShown s;
    s.Name = def.Name;
    s.VibClass = def.VibClass;
    s.TiOption = def.TiOption;
    // Option 3 is the one that takes a user value, and only then is the number formatted.
    s.UserTiEnabled = def.TiOption == 3;
    if (s.UserTiEnabled)
        s.UserTiText = FloatToStr(def.UserTi, decimalSeparator_);
    s.NormText = NormText(def.NormCode);
    s.WeightingTexts = {WeightingText(def.WeightingX), WeightingText(def.WeightingY), WeightingText(def.WeightingZ)};
    // Both stored comment parts are joined back into one text for display.
    s.Comment = def.Comment1 + def.Comment2;
    s.Editable = def.UserDefined != 0;
    s.HwFilter = def.HwFilter != 0;
    return s;
}

bool TWeightListEdit::Select(int index, TWeightShown& shown)
{
    if (index < 0 || index >= keeper_.Count)
        return false;
    // Selecting copies the entry into CurrentDefinition, which PrepareNew starts from.
    keeper_.CurrentIndex = index;
    keeper_.CurrentDefinition = keeper_.Definitions[static_cast<std::size_t>(index)];
    shown = Show(keeper_.CurrentDefinition);
    return true;
}

TBewertDataStru TWeightListEdit::PrepareNew() const
{
    // A new entry starts as a copy of the current one, marked user-defined, named with the next
    // number (Count + 1), and has no identifier, hardware filter or comment.
    TBewertDataStru def = keeper_.CurrentDefinition;
    def.UserDefined = 1;
    def.Name = texts_.text(kTextNewName) + " " + std::to_string(keeper_.Count + 1) + "  (" +
               texts_.text(kTextUserDefined) + ")";
    def.Id = -1;
    def.HwFilter = 0;
    def.Comment1.clear();
    def.Comment2.clear();
    return def;
}

int TWeightListEdit::Add(const TBewertDataStru& edited, TMainServices* mainServices)
{
    const auto count = static_cast<std::size_t>(keeper_.Count);
    try {
        // The array grows only when Count has reached its size; if allocation fails, a message is
        // shown when services exist and -1 is returned with Count and the selection untouched.
        if (keeper_.Definitions.size() <= count)
            keeper_.Definitions.resize(count + 1);
    } catch (const std::bad_alloc&) {
        if (mainServices != nullptr)
            mainServices->MessageDialog(texts_.text(kTextNoMemory), mkError, mbOK);
        return -1;
    }
    TBewertDataStru& def = keeper_.Definitions[count];
    def = edited;
    // The identifier is computed from the edited content, not taken from the input.
    def.Id = MakeId(def);
    keeper_.Count += 1;
    keeper_.CurrentIndex = static_cast<int>(count);
    keeper_.CurrentDefinition = def;
    // The user file is written before the index of the new entry is returned.
    save();
    return static_cast<int>(count);
}

bool TWeightListEdit::Change(int index, const TBewertDataStru& edited, TConfigData* config, const TTdIniFile* settings)
{
    // Only user-defined entries in range can be changed.
    if (index < 0 || index >= keeper_.Count || keeper_.Definitions[static_cast<std::size_t>(index)].UserDefined == 0)
        return false;
    TBewertDataStru& def = keeper_.Definitions[static_cast<std::size_t>(index)];
    // The old identifier is kept to find configuration slots that still point at it, because
    // MakeId derives a new one from the changed content.
    const int64_t oldId = def.Id;
    def = edited;
    def.Id = MakeId(def);
    keeper_.CurrentIndex = index;
    keeper_.CurrentDefinition = def;
    save();
    if (config != nullptr) {
        // Slots 0..2 follow the classes; only the first slot that holds the old identifier is
        // updated, and the stored default of that class follows when settings are given.
        for (int c = 0; c < 3; ++c) {
            if (config->WeightConfID[static_cast<std::size_t>(c)] != oldId)
                continue;
            config->WeightConfID[static_cast<std::size_t>(c)] = def.Id;
            // Else the configuration file read at the next start brings the
            // old identifier back.
            config->Modified = 1;
            if (settings != nullptr)
                settings->SetWeightConfID(settingsKindOfClass(c), def.Id);
            break;
        }
    }
    return true;
}

bool TWeightListEdit::Delete(int index)
{
    if (index < 0 || index >= keeper_.Count || keeper_.Definitions[static_cast<std::size_t>(index)].UserDefined == 0)
        return false;
    auto& defs = keeper_.Definitions;
    // Entries after the index shift down by one; the slot at the old Count-1 is then beyond Count.
    std::move(defs.begin() + index + 1, defs.begin() + keeper_.Count, defs.begin() + index);
    // Deleting the last entry selects its predecessor, otherwise the entry now at the same index;
    // e.g. with Count 3, deleting index 2 selects 1, and deleting the only entry leaves -1 with
    // CurrentDefinition unchanged.
    keeper_.CurrentIndex = index == keeper_.Count - 1 ? index - 1 : index;
    keeper_.Count -= 1;
    if (keeper_.CurrentIndex >= 0)
        keeper_.CurrentDefinition = defs[static_cast<std::size_t>(keeper_.CurrentIndex)];
    save();
    return true;
}

std::string TWeightListEdit::DeleteQuestion(int index) const
{
    std::string name;
    if (index >= 0 && index < keeper_.Count)
        name = keeper_.Definitions[static_cast<std::size_t>(index)].Name;
    // The name follows on its own line; an index out of range leaves it empty.
    return texts_.text(kTextDeleteQuestion) + "\r\n" + name;
}

void TWeightListEdit::save()
{
    // Without a user file name, changes stay in memory.
    if (!keeper_.UserFileName.empty())
        keeper_.SaveUserFile(keeper_.Definitions, keeper_.Count, keeper_.UserFileName);
}

// ---------------------------------------------------------------- editor

TWeightEditor::TWeightEditor(char decimalSeparator) : decimalSeparator_(decimalSeparator) {}

int TWeightEditor::RowWeightingCode(int row)
{
    // Precondition: row is an index into WeightingClassTable.
    const TWeightingClassStru& r = WeightingClassTable[static_cast<std::size_t>(row)];
    // Rows of the kNormBs6472 standard carry a placeholder code, so the code of a row of another
    // standard with the same name is used instead, skipping rows whose code equals kNormBs6472; if
    // no such row exists, the placeholder is returned.
    if (r.Standard != kNormBs6472)
        return r.Code;
    for (const auto& other : WeightingClassTable)
        if (other.Name == r.Name && other.Standard != kNormBs6472 && other.Code != kNormBs6472)
            return other.Code;
    return r.Code;
}

void TWeightEditor::Start(const TBewertDataStru& def)
{
    // Order matters: fillNorms finds the selection from def_.NormCode, then SetNorm writes it back
    // and refills the axis lists.
    def_ = def;
    fillNorms();
    SetNorm(norms_.Selected);
}

void TWeightEditor::SetClass(int vibClass)
{
    // If the current standard does not belong to the new class, the first standard of the class is
    // chosen.
    def_.VibClass = static_cast<TVibClass>(vibClass);
    fillNorms();
    SetNorm(norms_.Selected);
}

void TWeightEditor::fillNorms()
{
    // Only standards whose Region matches the class are listed; Rows keeps their table indexes so
    // that a selection maps back to its code.
    norms_ = {};
    for (std::size_t r = 0; r < BewertNormTable.size(); ++r) {
        if (BewertNormTable[r].Region != def_.VibClass)
            continue;
        norms_.Names.emplace_back(BewertNormTable[r].Name);
        norms_.Rows.push_back(static_cast<int>(r));
        if (BewertNormTable[r].Code == def_.NormCode)
            norms_.Selected = static_cast<int>(norms_.Rows.size()) - 1;
    }
    // With no matching code the first listed standard is taken; with none listed, Selected stays
    // as it was reset.
    if (norms_.Selected < 0 && !norms_.Rows.empty())
        norms_.Selected = 0;
}

void TWeightEditor::SetNorm(int item)
{
    // An item out of range, including any item of an empty list, changes nothing.
    if (item < 0 || item >= static_cast<int>(norms_.Rows.size()))
        return;
    norms_.Selected = item;
    def_.NormCode = BewertNormTable[static_cast<std::size_t>(norms_.Rows[static_cast<std::size_t>(item)])].Code;
    fillWeightings();
}

uint8_t& TWeightEditor::axisCode(int axis)
{
    // Axis 0 is X, 1 is Y and any other value is Z.
    return axis == 0 ? def_.WeightingX : axis == 1 ? def_.WeightingY : def_.WeightingZ;
}

void TWeightEditor::fillWeightings()
{
    for (int axis = 0; axis < 3; ++axis) {
        TWeightChoice& choice = weightings_[static_cast<std::size_t>(axis)];
        choice = {};
        for (std::size_t r = 0; r < WeightingClassTable.size(); ++r) {
            // Weighting rows are listed where their Standard equals the selected standard's code.
            if (WeightingClassTable[r].Standard != def_.NormCode)
                continue;
            choice.Names.emplace_back(WeightingClassTable[r].Name);
            choice.Rows.push_back(static_cast<int>(r));
            // The substituted code is compared, so an axis holding the shared code also finds the
            // matching row of the kNormBs6472 standard.
            if (RowWeightingCode(static_cast<int>(r)) == axisCode(axis))
                choice.Selected = static_cast<int>(choice.Rows.size()) - 1;
        }
        if (choice.Selected < 0 && !choice.Rows.empty())
            choice.Selected = 0;
        // SetWeighting writes the selected row's code back, so a code the new standard does not
        // offer is replaced by the first one it offers.
        SetWeighting(axis, choice.Selected);
    }
}

void TWeightEditor::SetWeighting(int axis, int item)
{
    if (axis < 0 || axis > 2)
        return;
    TWeightChoice& choice = weightings_[static_cast<std::size_t>(axis)];
    if (item < 0 || item >= static_cast<int>(choice.Rows.size()))
        return;
    choice.Selected = item;
    axisCode(axis) = static_cast<TWeightingCode>(RowWeightingCode(choice.Rows[static_cast<std::size_t>(item)]));
}

void TWeightEditor::SetTiOption(int option)
{
    // Options outside 0..3 are ignored.
    if (option >= 0 && option <= 3)
        def_.TiOption = static_cast<TTiOption>(option);
}

TUserTiLeft TWeightEditor::LeaveUserTi(const std::string& text)
{
    std::string shown;
    const double read = TUtility(langTable(), nullptr, decimalSeparator_).ParseFloatField(text, shown);
    // The parsed value is held within MinUserTi..MaxUserTi; Held reports that it was clamped, and
    // the returned text shows the stored value to five significant digits.
    const double value = std::clamp(read, MinUserTi, MaxUserTi);
    def_.UserTi = value;
    return {formatGeneral(value, 5, decimalSeparator_), value != read};
}

std::string TWeightEditor::UserTiHeldNote(const TUserTiLeft& left) const
{
    // An empty note means nothing needs to be said.
    if (!left.Held)
        return {};
    // The message gets the two limits and the text now shown as its arguments.
    return TextWithArgs(langTable().text(kTextNumberHeld), {formatGeneral(MinUserTi, 5, decimalSeparator_),
                                                          formatGeneral(MaxUserTi, 5, decimalSeparator_), left.Shown});
}

std::string TWeightEditor::UserTiText() const
{
    return UserTiEnabled() ? FloatToStr(def_.UserTi, decimalSeparator_) : std::string();
}

void TWeightEditor::LeaveName(const std::string& text)
{
    // Cut to MaxNameLength characters; NameFits tells beforehand whether this would change the
    // text.
    def_.Name = std::string(cutToChars(text, MaxNameLength));
}

void TWeightEditor::LeaveComment(const std::string& text)
{
    // The whole comment is cut, then split, then the second part is cut to half the maximum,
    // because a first part shortened for byte room pushes characters into the second.
    auto [first, second] = splitComment(std::string(cutToChars(text, MaxCommentLength)));
    def_.Comment1 = std::move(first);
    def_.Comment2 = std::string(cutToChars(second, MaxCommentLength / 2));
}

bool TWeightEditor::NameFits(const std::string& text)
{
    // Fits only if no character would be cut and the stored form fits one short string.
    return cutToChars(text, MaxNameLength).size() == text.size() && storedNameFits(text, kShortStringRoom);
}

bool TWeightEditor::CommentFits(const std::string& text)
{
    // Mirrors LeaveComment: too many characters, or a second part too long in characters or bytes,
    // means the text would change.
    if (cutToChars(text, MaxCommentLength).size() != text.size())
        return false;
    const auto [first, second] = splitComment(text);
    return cutToChars(second, MaxCommentLength / 2).size() == second.size() &&
           storedNameFits(second, kShortStringRoom);
}

} // namespace kel
