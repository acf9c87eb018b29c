// The weighting-definition windows' rules without widgets: the list's Add,
// Change and Delete on the keeper with the user file and the carried
// identifier, and the editor's choices and field rules.
#include "TempFolder.h"

#include "instrument/CodeTables.h"
#include "support/ErrorCode.h"
#include "tddata/ConfigData.h"
#include "tddata/MainServices.h"
#include "tddata/TdIniFile.h"
#include "tdview/WeightEdit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using kel::TBewertDataStru;
using kel::TConfWeightForm;

// Starts from the built-in definitions with whole-body selected and the user definitions file in a
// temporary folder, so Add, Change and Delete can be checked against what they write there.
class WeightList : public ::testing::Test {
protected:
    void SetUp() override
    {
        keeper.Count = static_cast<int>(keeper.Definitions.size());
        keeper.UserFileName = (temp.path() / "User.uwd").string();
        keeper.CurrentIndex = TConfWeightForm::WholeBodyIndex;
        keeper.CurrentDefinition = keeper.Definitions[TConfWeightForm::WholeBodyIndex];
    }

    // The user definitions as the next start reads them back.
    kel::TBewertDataList readBack() const
    {
        std::ifstream in(keeper.UserFileName, std::ios::binary);
        // The whole file is parsed with readUserFile, which reports the number of definitions in
        // n; the list is cut to n so only stored entries are compared.
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        kel::TBewertDataList list;
        int n = 0;
        EXPECT_EQ(kel::readUserFile(bytes, list, n), kel::errOk);
        list.resize(static_cast<std::size_t>(n));
        return list;
    }

    // Adds a copy of the current definition under a name.
    int addNamed(const std::string& name)
    {
        // PrepareNew copies the current definition, which after an earlier Add is that added
        // entry.
        TBewertDataStru def = edit.PrepareNew();
        def.Name = name;
        return edit.Add(def, &services);
    }

    kel::test::TempFolder temp;
    TConfWeightForm keeper;
    // Members are built in declaration order, so keeper exists before edit is constructed from it.
    kel::TWeightListEdit edit{keeper};
    kel::TFakeMainServices services;
};

TEST_F(WeightList, AddCopiesTheSelectedBuiltinAsAUserDefinition)
{
    const TBewertDataStru& builtin = keeper.Definitions[TConfWeightForm::WholeBodyIndex];
    const TBewertDataStru prepared = edit.PrepareNew();
    // The copy is user defined with Id -1, a fixed new name, empty comments and the meter filter
    // off; class, standard, weightings, time option, criterion and k factors stay as in the
    // built-in.
    EXPECT_EQ(prepared.UserDefined, 1);
    EXPECT_EQ(prepared.Id, -1);
    EXPECT_EQ(prepared.Name, "Bewertungsvorschrift 23  (anwenderdefiniert)");
    EXPECT_TRUE(prepared.Comment1.empty() && prepared.Comment2.empty());
    EXPECT_EQ(prepared.HwFilter, 0);
    // The braced list takes its element type from the first pair, so every pair must convert to
    // it; Kx and Kz are compared on their own lines.
    for (const auto& [mine, theirs] : {std::pair{prepared.VibClass, builtin.VibClass},
                                       {prepared.NormCode, builtin.NormCode},
                                       {prepared.WeightingX, builtin.WeightingX},
                                       {prepared.WeightingY, builtin.WeightingY},
                                       {prepared.WeightingZ, builtin.WeightingZ},
                                       {prepared.TiOption, builtin.TiOption},
                                       {prepared.Criterion, builtin.Criterion}})
        EXPECT_EQ(mine, theirs);
    EXPECT_EQ(prepared.Kx, builtin.Kx);
    EXPECT_EQ(prepared.Kz, builtin.Kz);

    const int index = edit.Add(prepared, &services);
    // A user entry is appended after the built-ins, so the first lands at BuiltinCount, Count
    // grows by one and it becomes current.
    ASSERT_EQ(index, TConfWeightForm::BuiltinCount);
    EXPECT_EQ(keeper.Count, TConfWeightForm::BuiltinCount + 1);
    EXPECT_EQ(keeper.CurrentIndex, index);
    const TBewertDataStru& added = keeper.Definitions[static_cast<std::size_t>(index)];
    // The user flag alone makes the identifier differ.
    EXPECT_EQ(added.Id, kel::MakeId(added));
    EXPECT_NE(added.Id, builtin.Id);
    // Item texts carry a 7-character prefix: "(U)    " for user entries, "(S)    " for built-ins.
    EXPECT_EQ(edit.Items().back(), "(U)    " + prepared.Name);
    EXPECT_EQ(edit.Items().front().substr(0, 7), "(S)    ");

    const auto stored = readBack();
    // Only user definitions go to the user file, so it holds exactly the one added.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Id, added.Id);
    EXPECT_EQ(stored[0].Name, added.Name);
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(WeightList, ChangeGivesANewIdentifierAndCarriesTheFirstReference)
{
    const int index = addNamed("mine");
    const int64_t oldId = keeper.Definitions[static_cast<std::size_t>(index)].Id;

    kel::TTdIniFile settings(temp.path() / "KelTremoda.ini", temp.path().string() + "/");
    // The settings file names the old identifier for whole-body only; hand-arm stays unset and
    // must read back as -1.
    ASSERT_EQ(settings.SetWeightConfID(kel::mkWholeBody, oldId), kel::errOk);
    kel::TConfigData config = kel::defaultConfigData();
    // Both classes name it; only the first match is carried over.
    config.WeightConfID = {oldId, oldId, -1};

    TBewertDataStru changed = keeper.Definitions[static_cast<std::size_t>(index)];
    changed.TiOption = 3;
    changed.UserTi = 2.0;
    changed.Name = "renamed";
    // The identifier is derived anew by MakeId from the changed fields, so it no longer equals
    // oldId.
    ASSERT_TRUE(edit.Change(index, changed, &config, &settings));

    const TBewertDataStru& now = keeper.Definitions[static_cast<std::size_t>(index)];
    EXPECT_NE(now.Id, oldId);
    EXPECT_EQ(now.Id, kel::MakeId(now));
    EXPECT_EQ(now.Name, "renamed");
    // Of the two WeightConfID entries naming oldId only the first is replaced, and config is
    // marked modified with 1.
    EXPECT_EQ(config.WeightConfID[0], now.Id);
    EXPECT_EQ(config.WeightConfID[1], oldId);
    EXPECT_EQ(config.Modified, 1);
    EXPECT_EQ(settings.GetWeightConfID(kel::mkWholeBody), now.Id);
    EXPECT_EQ(settings.GetWeightConfID(kel::mkHandArm), -1);
    EXPECT_EQ(readBack().at(0).Id, now.Id);

    // Built-ins and indexes outside the list are not changed.
    EXPECT_FALSE(edit.Change(0, changed, &config, &settings));
    EXPECT_FALSE(edit.Change(keeper.Count, changed, &config, &settings));
    EXPECT_NE(keeper.Definitions[0].Name, "renamed");
}

TEST_F(WeightList, DeleteMovesTheRestDownAndSelectsTheOneBeforeTheLast)
{
    // The three entries land at a, a+1 and a+2, so c equals a+2.
    const int a = addNamed("a");
    addNamed("b");
    const int c = addNamed("c");

    // The question is a fixed text, a CR LF pair and the entry's name.
    EXPECT_EQ(edit.DeleteQuestion(a), "Gewählten Eintrag wirklich löschen?:\r\na");
    ASSERT_TRUE(edit.Delete(a));
    // Deleting a moves b to a and c to a+1, so Count drops to a+2, which is c, and the selection
    // stays at a, now showing b.
    EXPECT_EQ(keeper.Count, c);
    EXPECT_EQ(keeper.CurrentIndex, a);
    EXPECT_EQ(keeper.CurrentDefinition.Name, "b");

    // The last one: the one before becomes current.
    ASSERT_TRUE(edit.Delete(a + 1));
    EXPECT_EQ(keeper.CurrentIndex, a);
    EXPECT_EQ(keeper.Count, a + 1);
    const auto stored = readBack();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Name, "b");

    EXPECT_FALSE(edit.Delete(0));
    EXPECT_FALSE(edit.Delete(keeper.Count));
    EXPECT_EQ(keeper.Count, a + 1);
}

TEST_F(WeightList, SelectionShowsTheDefinition)
{
    kel::TWeightShown s;
    EXPECT_FALSE(edit.Select(-1, s));
    EXPECT_FALSE(edit.Select(keeper.Count, s));
    ASSERT_TRUE(edit.Select(TConfWeightForm::HandArmIndex, s));
    EXPECT_EQ(keeper.CurrentIndex, TConfWeightForm::HandArmIndex);
    EXPECT_EQ(s.NormText, "ISO 5349");
    EXPECT_EQ(s.WeightingTexts[0], "Wh");
    // A built-in definition is shown read-only, with the user time field off and blank.
    EXPECT_FALSE(s.Editable);
    EXPECT_FALSE(s.UserTiEnabled);
    EXPECT_TRUE(s.UserTiText.empty());

    TBewertDataStru def = edit.PrepareNew();
    def.TiOption = 3;
    def.UserTi = 0.25;
    def.Comment1 = "one ";
    def.Comment2 = "two";
    s = edit.Show(def);
    EXPECT_TRUE(s.Editable);
    // With TiOption 3 the user time is shown as text, and the comment is Comment1 followed
    // directly by Comment2: "one " plus "two" gives "one two".
    EXPECT_EQ(s.UserTiText, "0.25");
    EXPECT_EQ(s.Comment, "one two");
}

TEST(WeightTexts, UnknownCodesShowQuestionMarks)
{
    EXPECT_EQ(kel::NormText(51), "ISO 5349-1");
    EXPECT_EQ(kel::NormText(77), "? ? ?");
    EXPECT_EQ(kel::WeightingText(8), "Wm");
    EXPECT_EQ(kel::WeightingText(99), "? ? ?");
}

TEST(WeightEditor, UserTiIsHeldBetweenLimits)
{
    // Each case gives the typed text, the editor's decimal separator, the text shown after leaving
    // the field, the stored value and the note.
    const struct {
        const char* typed;
        char separator;
        const char* shown;
        double value;
        const char* note; // the word the field says, or empty
    } cases[] = {
        {"100", '.', "50", 50.0, "Nur Zahlen von 0.05 bis 50: es gilt 50."},
        {"0.01", '.', "0.05", 0.05, "Nur Zahlen von 0.05 bis 50: es gilt 0.05."},
        {"abc", '.', "0.05", 0.05, "Nur Zahlen von 0.05 bis 50: es gilt 0.05."},
        {"2,5", ',', "2,5", 2.5, ""},
        {"1.234567", '.', "1.2346", 1.234567, ""},
        {"-3", ',', "0,05", 0.05, "Nur Zahlen von 0,05 bis 50: es gilt 0,05."},
        {"50", '.', "50", 50.0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        kel::TWeightEditor editor(c.separator);
        TBewertDataStru def;
        def.TiOption = 3;
        editor.Start(def);
        // Values outside 0.05 to 50 are held at the nearer limit, so 100 becomes 50 and 0.01
        // becomes 0.05, and text that is no number falls to 0.05; a value inside is stored in full
        // but shown with four decimals, 1.234567 as 1.2346.
        const kel::TUserTiLeft left = editor.LeaveUserTi(c.typed);
        EXPECT_EQ(left.Shown, c.shown);
        EXPECT_EQ(editor.UserTiHeldNote(left), c.note);
        EXPECT_DOUBLE_EQ(editor.Result().UserTi, c.value);
    }
}

TEST(WeightEditor, NameAndCommentLengths)
{
    kel::TWeightEditor editor;
    editor.Start({});
    const std::string long300(300, 'x');
    // A comment over 255 characters is split: the first 255 go to Comment1, the next 45 to
    // Comment2, and a short one empties Comment2.
    editor.LeaveComment(long300);
    EXPECT_EQ(editor.Result().Comment1.size(), 255u);
    EXPECT_EQ(editor.Result().Comment2.size(), 45u);
    editor.LeaveComment(std::string(20, 'y'));
    EXPECT_EQ(editor.Result().Comment1, std::string(20, 'y'));
    EXPECT_TRUE(editor.Result().Comment2.empty());
    // Characters, not bytes, count; a character is never cut in two.
    std::string umlauts;
    for (int i = 0; i < 600; ++i)
        umlauts += "ä";
    editor.LeaveComment(umlauts);
    // Each ä takes two bytes, so 255 characters are 510 bytes; of 600, 255 go to each field and
    // the last 90 are dropped, and a name keeps 255 too.
    EXPECT_EQ(editor.Result().Comment1.size(), 510u);
    EXPECT_EQ(editor.Result().Comment2.size(), 510u);
    editor.LeaveName(umlauts);
    EXPECT_EQ(editor.Result().Name.size(), 510u);
}

TEST(WeightEditor, ChoicesFollowClassAndStandard)
{
    const TConfWeightForm keeper;
    kel::TWeightEditor editor;
    editor.Start(keeper.Definitions[TConfWeightForm::WholeBodyIndex]);
    const TBewertDataStru start = editor.Result();
    // Starting changes nothing of a definition that fits its tables.
    EXPECT_EQ(start, keeper.Definitions[TConfWeightForm::WholeBodyIndex]);
    EXPECT_EQ(editor.Norms().Names.at(static_cast<std::size_t>(editor.Norms().Selected)), kel::NormText(start.NormCode));

    // Class 1 replaces the standard list with three entries, selects the first, code 50, and
    // offers only Hh on each axis, code 40 for X.
    editor.SetClass(1);
    EXPECT_EQ(editor.Result().VibClass, 1);
    EXPECT_EQ(editor.Norms().Names, (std::vector<std::string>{"DIN 45671 (alt)", "ISO 5349-1", "ISO 5349"}));
    EXPECT_EQ(editor.Norms().Selected, 0);
    EXPECT_EQ(editor.Result().NormCode, 50);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(editor.Weightings(axis).Names, std::vector<std::string>{"Hh"});
    EXPECT_EQ(editor.Result().WeightingX, 40);

    // The second standard sets code 51 and takes a new Z weighting, code 20; an index outside the
    // list leaves the standard as it was.
    editor.SetNorm(1);
    EXPECT_EQ(editor.Result().NormCode, 51);
    EXPECT_EQ(editor.Result().WeightingZ, 20);
    editor.SetNorm(7); // outside the list
    EXPECT_EQ(editor.Result().NormCode, 51);
    // The criterion and the k factors are never the editor's.
    EXPECT_EQ(editor.Result().Criterion, start.Criterion);
    EXPECT_EQ(editor.Result().Kx, start.Kx);
}

// The weighting rows of BS 6472-1 carry one placeholder code for both
// names; a user definition keeps the weightings its built-in uses.
TEST(WeightEditor, BritishStandardKeepsItsWeightings)
{
    const TConfWeightForm keeper;
    const TBewertDataStru* bs = nullptr;
    // The loop keeps the last built-in with standard code 8.
    for (const auto& def : keeper.Definitions)
        if (def.NormCode == 8)
            bs = &def;
    ASSERT_NE(bs, nullptr);
    kel::TWeightEditor editor;
    TBewertDataStru user = *bs;
    user.UserDefined = 1;
    editor.Start(user);
    // Start keeps the built-in's weighting codes although the X list offers Wb and Wd by name.
    EXPECT_EQ(editor.Weightings(0).Names, (std::vector<std::string>{"Wb", "Wd"}));
    EXPECT_EQ(editor.Result().WeightingX, bs->WeightingX);
    EXPECT_EQ(editor.Result().WeightingY, bs->WeightingY);
    EXPECT_EQ(editor.Result().WeightingZ, bs->WeightingZ);
    EXPECT_EQ(editor.Weightings(2).Names.at(static_cast<std::size_t>(editor.Weightings(2).Selected)),
              kel::WeightingText(bs->WeightingZ));

    // Chosen by hand: Wb and Wd, never Wm.
    editor.SetWeighting(0, 0);
    editor.SetWeighting(1, 1);
    EXPECT_EQ(kel::WeightingText(editor.Result().WeightingX), "Wb");
    EXPECT_EQ(kel::WeightingText(editor.Result().WeightingY), "Wd");
    // From ISO 2631 (Wd, Wd, Wk) to BS 6472-1: Wd stays, Wk falls to the first.
    TBewertDataStru iso = keeper.Definitions[TConfWeightForm::WholeBodyIndex];
    editor.Start(iso);
    // The standard is found by name; if it is missing SetNorm is never called and the NormCode
    // check fails.
    for (std::size_t i = 0; i < editor.Norms().Names.size(); ++i)
        if (editor.Norms().Names[i] == "BS 6472-1")
            editor.SetNorm(static_cast<int>(i));
    EXPECT_EQ(editor.Result().NormCode, 8);
    EXPECT_EQ(kel::WeightingText(editor.Result().WeightingX), kel::WeightingText(iso.WeightingX));
    EXPECT_NE(editor.Result().WeightingZ, 8);
}

TEST(WeightEditor, MeterFilterOnlyForUserDefinitions)
{
    kel::TWeightEditor editor;
    TBewertDataStru def;
    editor.Start(def);
    // A definition whose UserDefined is left as constructed gets no meter filter; with UserDefined
    // set to 1 it can be switched on and is stored as 1.
    EXPECT_FALSE(editor.HwFilterEnabled());
    def.UserDefined = 1;
    editor.Start(def);
    EXPECT_TRUE(editor.HwFilterEnabled());
    editor.SetHwFilter(true);
    EXPECT_EQ(editor.Result().HwFilter, 1);
}

} // namespace
