#pragma once
// What the weighting-definition windows decide, without widgets: the list
// window over the keeper of the definitions (the rows, what a selection
// shows, Add, Change and Delete with the user file written and a changed
// identifier carried into the diagram configuration and the settings), the
// editor of one definition (the standard and weighting choices of its class,
// the user Ti clamp, name and comment lengths) and the exposure-minutes field
// of the data block editor's small dialog.
//
// The forms in main/ui show these states and pass the user's input back.
// Texts are UTF-8; numbers use the decimal separator given.

#include "tdeval/WeightDefs.h"
#include "tddata/LanguModul.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

struct TConfigData;
class TMainServices;
class TTdIniFile;

// The name of the first evaluation-standard row with that code, "? ? ?"
// when none.
std::string NormText(int code);
// The name of the first weighting row with that code, "? ? ?" when none.
std::string WeightingText(int code);

// What the list window shows of one definition.
struct TWeightShown {
    std::string Name;
    int VibClass = 0;
    int TiOption = 0;
    std::string UserTiText;   // empty unless option 3
    bool UserTiEnabled = false;
    std::string NormText;
    std::array<std::string, 3> WeightingTexts;
    std::string Comment;      // both parts joined
    bool Editable = false;    // "Bearbeiten" and "Löschen": user definitions only
    bool HwFilter = false;
};

// The list window's actions on the keeper. Each writes the user file of the
// keeper (keeper.UserFileName) after a change; a failed write has shown its
// box there and the list in memory keeps the change.
class TWeightListEdit {
public:
    TWeightListEdit(TConfWeightForm& keeper, const TLangTable& texts = langTable(), char decimalSeparator = '.');

    // "(U)    " or "(S)    " and the name, one per definition below Count.
    std::vector<std::string> Items() const;

    // Selects definition index (CurrentIndex and a copy in
    // CurrentDefinition) and gives what the window shows; false (nothing
    // changed) for an index outside the list.
    bool Select(int index, TWeightShown& shown);
    TWeightShown Show(const TBewertDataStru& def) const;

    // The copy "Hinzufügen" hands to the editor: the current definition as a
    // user definition with a new name, no identifier, no meter filter and no
    // comment.
    TBewertDataStru PrepareNew() const;
    // Appends an edited new definition with its identifier, makes it the
    // current one and writes the user file. Returns its index, or -1 (the
    // list unchanged) when there is no memory for it: then text 286 has been
    // shown as an error.
    int Add(const TBewertDataStru& edited, TMainServices* mainServices);

    // Replaces the user definition index by its edited copy with a new
    // identifier and writes the user file. The first of the whole-body,
    // hand-arm and building identifiers of config that held the old
    // identifier takes the new one, and so does the settings key of that
    // class. False (nothing changed) for an index outside the list or a
    // built-in definition.
    bool Change(int index, const TBewertDataStru& edited, TConfigData* config, const TTdIniFile* settings);

    // Removes the user definition index (the following ones move down; the
    // one before becomes current when the last was removed) and writes the
    // user file. Identifiers kept elsewhere are not touched. False (nothing
    // changed) for an index outside the list or a built-in definition.
    bool Delete(int index);
    // The confirmation text of Delete: text 235, CR LF and the name.
    std::string DeleteQuestion(int index) const;

    TConfWeightForm& Keeper() { return keeper_; }

private:
    void save();

    TConfWeightForm& keeper_;
    const TLangTable& texts_;
    char decimalSeparator_;
};

// One combo box of the editor: the names offered and the table row behind
// each, and the item chosen.
// What leaving the user Ti field gives: the text the field shows, and
// whether what was typed was held to the limits (or read as no number),
// which the field says (text 3075, %1 and %2 the limits, %3 the value).
struct TUserTiLeft {
    std::string Shown;
    bool Held = false;
};

// Text number of the word said when a typed number is held to a field's
// limits.
inline constexpr int kTextNumberHeld = 3075;

struct TWeightChoice {
    std::vector<std::string> Names;
    std::vector<int> Rows;
    int Selected = -1;
};

// The editor of one definition. Every setter changes the definition being
// edited at once, as the window's fields are left; Result() is what OK
// hands back.
class TWeightEditor {
public:
    static constexpr int MaxNameLength = 255;
    static constexpr int MaxCommentLength = 510;
    static constexpr double MinUserTi = 0.05;
    static constexpr double MaxUserTi = 50.0;

    explicit TWeightEditor(char decimalSeparator = '.');

    // Takes a copy of def and fills the choices of its class.
    void Start(const TBewertDataStru& def);

    // Class radio group: the standards of the class, the first matching one
    // (else the first) chosen, and its weightings.
    void SetClass(int vibClass);
    // The standard of item i, then its weightings: in each axis the last row
    // with the axis's code, else the first. Items outside the list: nothing.
    void SetNorm(int item);
    void SetWeighting(int axis, int item);
    void SetTiOption(int option);
    bool UserTiEnabled() const { return def_.TiOption == 3; }
    // Leaving the user Ti field: the text read (unreadable: 0), held to
    // 0.05..50 s; what the field shows (5 significant digits).
    TUserTiLeft LeaveUserTi(const std::string& text);
    // The word said when the Ti typed was held (empty when it was not).
    std::string UserTiHeldNote(const TUserTiLeft& left) const;
    // The Ti the field shows when the definition is shown: the shortest
    // form for option 3, else empty.
    std::string UserTiText() const;
    void LeaveName(const std::string& text);
    // Up to 255 characters go to Comment1, the next 255 to Comment2. A
    // comment with characters outside Windows-1252 is kept in the user
    // file's marked form, so its first part ends where 255 bytes end.
    void LeaveComment(const std::string& text);
    // Whether the user file keeps the typed name (at most 255 characters)
    // or comment (at most 510) as typed: characters outside Windows-1252
    // take the room of their UTF-8 bytes. The editor refuses typing that
    // would make either false.
    static bool NameFits(const std::string& text);
    static bool CommentFits(const std::string& text);
    void SetHwFilter(bool on) { def_.HwFilter = on ? 1 : 0; }
    // The meter filter can be changed for user definitions only.
    bool HwFilterEnabled() const { return def_.UserDefined != 0; }

    const TWeightChoice& Norms() const { return norms_; }
    const TWeightChoice& Weightings(int axis) const { return weightings_[static_cast<std::size_t>(axis)]; }
    const TBewertDataStru& Result() const { return def_; }

    // The weighting code a row stands for. The rows of BS 6472-1 carry the
    // placeholder code 8; the definition takes the code of the same
    // weighting among the ISO 2631 rows (Wb 1, Wd 3) as its built-in
    // definition does.
    static int RowWeightingCode(int row);

private:
    void fillNorms();
    void fillWeightings();
    uint8_t& axisCode(int axis);

    char decimalSeparator_;
    TBewertDataStru def_;
    TWeightChoice norms_;
    std::array<TWeightChoice, 3> weightings_;
};

} // namespace kel
