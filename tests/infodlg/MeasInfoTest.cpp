// What the measurement information dialog shows and what an answer writes
// into the data block.
#include "tdview/MeasInfo.h"

#include "support/ErrorCode.h"
#include "tddata/ConfigData.h"
#include "tddata/DataModul.h"
#include "tddata/MainServices.h"
#include "tddata/TdIniFile.h"
#include "tdeval/WeightDefs.h"

#include "InfoFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace kel {
namespace {

class MeasInfoTest : public test::InfoFixture {
protected:
    void SetUp() override
    {
        InfoFixture::SetUp();
        config_.WeightConfID = {-1, -1, -1};
    }

    // A whole-body file whose meter settings are those of built-in 2
    // ("ISO 2631 Health": standard 2 -> norm 6, criterion 0, weightings
    // 3 3 7, k 1.4 1.4 1.0), unless the standard is changed.
    void WholeBodyFile(int standard = 2)
    {
        block_->FileCount = 1;
        TMeasFileInfo& f = block_->Files[0];
        f.Valid = true;
        f.MeasKind = 1;
        f.ChannelCount = 3;
        f.StandardCode = standard;
        f.CriteriaCode = 0;
        f.WeightingCodes = {3, 3, 7, 0, 0, 0};
        f.ChannelReals = {1.4, 1.4, 1.0, 0, 0, 0};
        for (int c = 0; c < 3; ++c) {
            f.ChanInfo[c].Active = true;
            f.ChanInfo[c].Direction = static_cast<uint8_t>(3 + c);
        }
        block_->TotalDuration = 3600.4;
        block_->ExposureTime = 12345.0;
    }

    TMeasInfoView View(std::function<bool(double&)> exposure = nullptr)
    {
        return MakeMeasInfoView(*dm_, weights_, &config_, *block_, exposure);
    }

    int EntryOf(const TMeasInfoView& v, int definition) const
    {
        for (std::size_t e = 0; e < v.NormIndexes.size(); ++e)
            if (v.NormIndexes[e] == definition)
                return static_cast<int>(e);
        return -1;
    }

};

// Captions join into one row until the row passes 40 characters; the caption
// that makes it pass stays in that row. Rows counted by hand from the
// caption rule ("name: label" or the name, then three blanks, here three more).
TEST_F(MeasInfoTest, ChannelRowsCloseOnceTheyPassFortyCharacters)
{
    struct Case {
        const char* name;
        std::array<const char*, 6> labels;
        bool noise;
        std::vector<std::string> rows; // from row 3 on
    };
    const std::string six = "X1      Y1      Z1      X2      Y2      Z2      ";
    const std::string longLabel(31, 'L');
    const Case cases[] = {
        // 40 characters after five channels do not close the row.
        {"six plain", {"", "", "", "", "", ""}, false, {six, "", "", ""}},
        // "X1: Sitzfläche   " + 3 blanks is 20 characters (ä counts once):
        // two make 40, the third closes the row.
        {"labels",
         {"Sitzfläche", "Sitzfläche", "Sitzfläche", "", "Y2", "  Rücken "},
         true,
         {"X1: Sitzfläche      Y1: Sitzfläche      Z1: Sitzfläche      ", "X2      Y2      Z2: Rücken      ",
          "Noise", ""}},
        // Each caption alone passes 40: every channel gets its row, none lost.
        {"long labels",
         {longLabel.c_str(), longLabel.c_str(), longLabel.c_str(), longLabel.c_str(), longLabel.c_str(),
          longLabel.c_str()},
         true,
         {"X1: " + longLabel + "      ", "Y1: " + longLabel + "      ", "Z1: " + longLabel + "      ",
          "X2: " + longLabel + "      ", "Y2: " + longLabel + "      ", "Z2: " + longLabel + "      ", "Noise"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeBodyFile();
        TMeasFileInfo& f = block_->Files[0];
        f.ChannelCount = 6;
        for (int ch = 0; ch < 6; ++ch) {
            f.ChanInfo[ch].Direction = static_cast<uint8_t>(ch < 3 ? ch + 3 : ch - 3);
            f.ChanInfo[ch].Label = c.labels[ch];
        }
        block_->AnyNoise = c.noise;
        const std::vector<std::string> rows = MeasInfoValueRows(*dm_, *block_);
        ASSERT_EQ(rows.size(), 3 + c.rows.size());
        EXPECT_EQ(rows[1], "Ganzkörper");
        EXPECT_EQ(rows[2], "3600 s");
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(rows[3 + r], c.rows[r]) << "row " << 3 + r;
    }
}

// The list offers the definitions of the file's class in list order
// (classes of the built-in table); the matching definition is preselected,
// else the configuration's last one of the class, else the first entry.
TEST_F(MeasInfoTest, ListAndPreselectionFollowTheFilesClass)
{
    const int64_t comfortId = weights_.Definitions[3].Id;
    struct Case {
        const char* name;
        int kind, standard;
        int64_t configId;         // whole-body, hand-arm and building alike
        std::vector<int> listed;  // definition indexes
        int selected;             // definition index, -1 none
        bool matched;
    };
    const std::vector<int> wholeBody = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 21};
    const Case cases[] = {
        {"matching meter settings win over the configuration", 1, 2, comfortId, wholeBody, 2, true},
        {"no match: the configuration's last id", 1, 1, comfortId, wholeBody, 3, false},
        {"no match, no id: the first entry", 1, 1, -1, wholeBody, 0, false},
        {"hand-arm", 0, 1, weights_.Definitions[17].Id, {16, 17}, 17, false},
        {"hand-arm HiDyn", 3, 1, -1, {16, 17}, 16, false},
        {"building", 5, 1, weights_.Definitions[19].Id, {18, 19, 20}, 19, false},
        {"special measurement lists none", 2, 1, comfortId, {}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeBodyFile(c.standard);
        block_->Files[0].MeasKind = static_cast<TMeasKind>(c.kind);
        config_.WeightConfID = {c.configId, c.configId, c.configId};
        const TMeasInfoView v = View();
        EXPECT_EQ(v.NormIndexes, c.listed);
        ASSERT_EQ(v.NormNames.size(), c.listed.size());
        for (std::size_t e = 0; e < c.listed.size(); ++e)
            EXPECT_EQ(v.NormNames[e], weights_.Definitions[static_cast<std::size_t>(c.listed[e])].Name);
        EXPECT_EQ(v.Selected, c.selected < 0 ? -1 : EntryOf(v, c.selected));
        EXPECT_EQ(v.Matched, c.matched);
        EXPECT_FALSE(v.Fixed);
        EXPECT_TRUE(v.NormEnabled);
    }
}

// The three answers, per-file minutes and the fixed level evaluation, each
// from the same whole-body block (duration 3600.4 s, exposure 12345 s,
// configuration: built-in 2 last used).
TEST_F(MeasInfoTest, AnAnswerWritesTheChoiceIntoTheBlock)
{
    struct Expect {
        int result;
        bool changed;                 // the weighting settings were written
        int definition = -1;          // their source, -1: fixed level evaluation
        uint8_t a8Flag = 0;
        double userTi = 0.0;
        bool exposureEntered = false;
        double exposureTime = 0.0;
        int64_t lastId = 0;           // configuration and settings afterwards; 0: untouched
        int messages = 0;             // error box 341
    };
    struct Case {
        const char* name;
        std::function<void(TMultiFileDataStru&)> setup;
        int answer;
        int entryDefinition;          // -1: no entry chosen
        bool a8Checked;
        int minutes;
        Expect expect;
    };
    const auto none = [](TMultiFileDataStru&) {};
    const auto minutesPresent = [](TMultiFileDataStru& b) { b.MinutesEntered = true; };
    const auto special = [](TMultiFileDataStru& b) { b.Files[0].MeasKind = 2; };
    const auto level = [](uint8_t standard) {
        return [standard](TMultiFileDataStru& b) {
            b.Files[0].IsLongTimeFile = true;
            b.Files[0].StandardCode = standard;
            b.Files[0].WeightingCodes = {5, 5, 6, 0, 0, 0};
        };
    };
    const int64_t id2 = weights_.Definitions[2].Id, id3 = weights_.Definitions[3].Id, id0 = weights_.Definitions[0].Id;
    const Case cases[] = {
        {"cancel", none, 2, 3, true, 90, {2, false}},
        {"back", none, 4, 3, true, 90, {4, false}},
        // Re-choosing the preselected one changes neither configuration nor settings.
        {"evaluate, preselected, no A(8)", none, 1, 2, false, 90, {1, true, 2, 0, 1.0, false, 3600.0, 0}},
        {"evaluate, comfort, 90 min", none, 1, 3, true, 90, {1, true, 3, 1, 1.0, true, 5400.0, id3}},
        {"evaluate, Ti 0.125 s", none, 1, 0, false, 90, {1, true, 0, 0, 0.125, false, 3600.0, id0}},
        // The exposure then comes from the files; the block keeps its time.
        {"per-file minutes", minutesPresent, 1, 2, false, 90, {1, true, 2, 0, 1.0, true, 12345.0, 0}},
        {"special measurement: nothing to choose", special, 1, -1, true, 30, {4, false, -1, 0, 0, true, 1800.0, 0, 1}},
        {"unweighted level file", level(255), 1, -1, true, 30, {1, true, -1, 1, 1.0, false, 3600.0, 0}},
        {"user-weighted level file", level(0), 1, -1, true, 30, {1, true, -1, 1, 1.0, false, 3600.0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        block_ = std::make_unique<TMultiFileDataStru>();
        TDataModul::InitMultiFileData(*block_);
        WholeBodyFile(1);
        c.setup(*block_);
        config_ = defaultConfigData();
        config_.WeightConfID = {id2, -1, -1};
        std::filesystem::remove(ini_->FileName());
        main_.messages.clear();
        const TMeasInfoView v = View([](double& s) { s = 7260.0; return true; });
        const TMultiFileDataStru before = *block_;

        TMeasInfoChoice choice;
        choice.Entry = c.entryDefinition < 0 ? -1 : EntryOf(v, c.entryDefinition);
        choice.A8Checked = c.a8Checked;
        choice.ExposureMinutes = c.minutes;
        const TMeasInfoTargets targets{&config_, ini_.get(), &main_};
        const int result = ApplyMeasInfoChoice(c.answer, v, choice, weights_, *block_, targets);

        const Expect& e = c.expect;
        EXPECT_EQ(result, e.result);
        ASSERT_EQ(main_.messages.size(), static_cast<std::size_t>(e.messages));
        if (e.messages > 0) {
            EXPECT_EQ(main_.messages[0].text, "ungültige Bewertungsnorm");
            EXPECT_EQ(main_.messages[0].kind, mkError);
            EXPECT_EQ(main_.messages[0].buttons, mbOK);
        }
        if (c.answer != 1) {
            EXPECT_EQ(block_->WeightConfName, before.WeightConfName);
            EXPECT_EQ(block_->NormCode, before.NormCode);
            EXPECT_EQ(block_->ExposureTime, before.ExposureTime);
            EXPECT_EQ(block_->A8.ExposureEntered, before.A8.ExposureEntered);
            EXPECT_EQ(config_.Modified, 0);
            continue;
        }
        if (e.changed && e.definition >= 0) {
            const TBewertDataStru& d = weights_.Definitions[static_cast<std::size_t>(e.definition)];
            EXPECT_EQ(block_->NormCode, d.NormCode);
            EXPECT_EQ(block_->WeightConfName, d.Name);
            EXPECT_EQ(block_->WeightConfId, d.Id);
            const std::array<TWeightingCode, 3> axes = {d.WeightingX, d.WeightingY, d.WeightingZ};
            EXPECT_EQ(block_->AxisWeightings, axes);
            EXPECT_EQ(block_->TiOption, d.TiOption);
        } else if (e.changed) {
            const uint8_t standard = static_cast<uint8_t>(block_->Files[0].StandardCode);
            EXPECT_EQ(block_->NormCode, standard == 255 ? 255 : 254);
            // The meter's code 5 is "Wf" in the meters' weighting table.
            EXPECT_EQ(block_->WeightConfName, standard == 255 ? "unbewertet" : "Wf  (anwenderdefiniert)");
            EXPECT_EQ(block_->WeightConfId, 0);
            EXPECT_EQ(block_->AxisWeightings, (std::array<TWeightingCode, 3>{5, 5, 6}));
            EXPECT_EQ(block_->TiOption, 1);
        } else {
            EXPECT_EQ(block_->NormCode, before.NormCode);
            EXPECT_EQ(block_->WeightConfName, before.WeightConfName);
        }
        if (e.changed) {
            EXPECT_EQ(block_->A8Flag, e.a8Flag);
            EXPECT_DOUBLE_EQ(block_->UserTi, e.userTi);
            EXPECT_FALSE(block_->MeterWeighted);
        }
        EXPECT_EQ(block_->A8.ExposureEntered, e.exposureEntered);
        EXPECT_DOUBLE_EQ(block_->ExposureTime, e.exposureTime);
        EXPECT_EQ(config_.WeightConfID[0], e.lastId != 0 ? e.lastId : id2);
        EXPECT_EQ(config_.Modified, e.lastId != 0 ? 1 : 0);
        EXPECT_EQ(ini_->GetWeightConfID(1), e.lastId != 0 ? e.lastId : -1);
    }
}

// The exposure part of what the dialog shows: per-file minutes fix the box
// (checked as the block says, disabled) and show the block file's minutes.
TEST_F(MeasInfoTest, PerFileMinutesFixTheExposureBox)
{
    WholeBodyFile();
    TMeasInfoView v = View();
    EXPECT_TRUE(v.A8Enabled);
    EXPECT_TRUE(v.A8Checked); // a cleared block has an entered exposure
    EXPECT_TRUE(v.DauerEnabled);
    EXPECT_EQ(v.ExposureMinutes, 480);

    block_->MinutesEntered = true;
    v = View([](double& s) { s = 7260.0; return true; });
    EXPECT_FALSE(v.A8Enabled);
    EXPECT_TRUE(v.A8Checked);
    EXPECT_FALSE(v.DauerEnabled);
    EXPECT_EQ(v.ExposureMinutes, 121);
    v = View([](double&) { return false; });
    EXPECT_EQ(v.ExposureMinutes, 0);

    // A level file hides the box; one of an unweighted meter whose settings
    // fit no definition fixes the list.
    block_->Files[0].IsLongTimeFile = true;
    block_->Files[0].StandardCode = 255;
    v = View();
    EXPECT_FALSE(v.A8Visible);
    EXPECT_TRUE(v.Matched); // weightings and k factors of built-in 2
    EXPECT_FALSE(v.Fixed);
    block_->Files[0].WeightingCodes = {5, 5, 6, 0, 0, 0};
    v = View();
    EXPECT_FALSE(v.A8Visible);
    EXPECT_FALSE(v.NormEnabled);
    EXPECT_TRUE(v.Fixed);
    EXPECT_EQ(v.FixedText, "unbewertet");
}

// Digits are read leniently; below the least (1 in the measurement
// information, 0 elsewhere) the least is held, and text that reads as no
// number keeps the minutes before (it used to become the least unseen),
// each with its word.
TEST(LeaveMinutesField, ReadsDigitsAndSaysWhatItHolds)
{
    const std::string noNumber = "Keine Zahl: der Wert davor bleibt stehen.";
    const struct {
        const char* text;
        int32_t least;
        int32_t minutes;
        const char* shown;
        std::string note;
    } cases[] = {{"75", 1, 75, "75", ""},
                 {"0", 1, 1, "1", "Nur Zahlen ab 1: es gilt 1."},
                 {"0", 0, 0, "0", ""},
                 {"", 1, 90, "90", noNumber},
                 {" 30 ", 1, 30, "30", ""},
                 {"x", 1, 90, "90", noNumber},
                 {"abc", 0, 90, "90", noNumber}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\", least " + std::to_string(c.least));
        const TMinutesLeft left = LeaveMinutesField(c.text, 90, c.least);
        EXPECT_EQ(left.Minutes, c.minutes);
        EXPECT_EQ(left.Shown, c.shown);
        EXPECT_EQ(left.Note, c.note);
    }
}

} // namespace
} // namespace kel
