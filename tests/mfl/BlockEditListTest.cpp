// The data block editor's list logic: rows, buttons, exposure minutes,
// summary and the entries a block is written with.
#include "TempFolder.h"
#include "tdview/BlockEditList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <string>
#include <vector>

namespace kel {
namespace {

// Builds a valid record with its name, duration in seconds and header CRC. The axes value goes
// into ChannelCount, which axisMask reads back. Records made with a different axes value (such as
// 3 against the default 7) therefore count as a different channel set in the summary.
TMeasFileInfo record(const std::string& name, double seconds, uint16_t crc, uint8_t axes = 7)
{
    TMeasFileInfo info;
    info.FileName = name;
    info.Duration = seconds;
    info.HeaderCrc = crc;
    info.Valid = true;
    info.ChannelCount = axes; // the tests' stand-in for a channel set
    return info;
}

// The channel key that UpdateBlockSummary compares across the selected records: 7 for every chain
// made in SetUp and 3 for "d.vmd", which is what turns ChannelsEqual false.
uint8_t axisMask(const TMeasFileInfo& info) { return static_cast<uint8_t>(info.ChannelCount); }

// Reduces a row list to its captions in row order, so a whole left or right list can be compared
// as one sequence of names.
std::vector<std::string> captions(const std::vector<TBlockEditRow>& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.Caption);
    return out;
}

// Three chains, added out of name order; "b" has a continuation file.
class BlockEditListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The arguments after the records are the chain's total seconds, then the start, duration
        // and channel texts shown in the row. The chains are added c, b, a, so any name order in
        // Source comes from the list itself.
        list.AddChain({record("c.vmd", 90, 3)}, 90, "s", "d", "X Y Z ");
        // Chain b totals 150 s (100 + 50). The chain gets a single row, but both records go into
        // SourceInfos.
        list.AddChain({record("b.vmd", 100, 21), record("b_1.vmd", 50, 22)}, 150, "s", "d", "X Y Z ");
        list.AddChain({record("a.vmd", 29, 1)}, 29, "s", "d", "X Y Z ");
    }
    TBlockEditList list;
};

TEST_F(BlockEditListTest, ChainsAreSortedRowsWithMinutesOnTheFirstRecord)
{
    // The rows come out sorted by caption even though the chains were added in reverse.
    EXPECT_EQ(captions(list.Source), (std::vector<std::string>{"a.vmd", "b.vmd", "c.vmd"}));
    // Round((s + 30) / 60), halves to even: 29 s -> 0.983 -> 1, 90 s -> 2,
    // 150 s -> 3; a 30 s chain gives exactly 1.0 and 60 s give 1.5 -> 2,
    // 120 s give 2.5 -> 2 (even).
    struct Case { double seconds; int32_t minutes; };
    // The last case traces the lower edge: 0 s gives (0 + 30) / 60 = 0.5, which rounds to even 0.
    for (const Case c : {Case{29, 1}, Case{90, 2}, Case{150, 3}, Case{60, 2}, Case{120, 2}, Case{0, 0}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TBlockEditList::ChainMinutes(c.seconds), c.minutes);
    }
    // b's records: first carries 3 min, its continuation 0; both point at b.
    ASSERT_EQ(list.SourceInfos.size(), 4u);
    // SourceInfos holds one entry per record in sorted row order: a at 0, b at 1, b_1 at 2 and c
    // at 3.
    EXPECT_EQ(list.SourceInfos[1].ExposureMinutes, 3);
    EXPECT_EQ(list.SourceInfos[2].ExposureMinutes, 0);
    EXPECT_EQ(list.SourceInfos[2].ChainFirstIndex, 1);
    // A chain without records is refused with -1.
    EXPECT_EQ(list.AddChain({}, 10, "", "", ""), -1);
}

TEST_F(BlockEditListTest, ButtonsMoveReorderAndKeepMinutes)
{
    // The step's label, used as the trace, followed by the captions expected in Source (left) and
    // Selection (right) after the step.
    struct Step {
        const char* what;
        std::vector<std::string> left, right;
    };
    // Each step acts on the list, then both lists are checked.
    const std::vector<std::pair<std::function<void()>, Step>> steps = {
        {[&] { list.SelectOnly(false, 2); list.MoveSelected(true); }, {"-> c", {"a.vmd", "b.vmd"}, {"c.vmd"}}},
        {[&] { list.MoveAll(true); }, {">>", {}, {"c.vmd", "a.vmd", "b.vmd"}}},
        {[&] { EXPECT_EQ(list.MoveRow(0, -1), -1); }, {"Up at top", {}, {"c.vmd", "a.vmd", "b.vmd"}}},
        {[&] { EXPECT_EQ(list.MoveRow(2, +1), -1); }, {"Dn at bottom", {}, {"c.vmd", "a.vmd", "b.vmd"}}},
        {[&] { EXPECT_EQ(list.MoveRow(2, -1), 1); }, {"Up b", {}, {"c.vmd", "b.vmd", "a.vmd"}}},
        {[&] { EXPECT_TRUE(list.SetRowMinutes(1, 480)); list.SelectOnly(true, 1); list.MoveSelected(false); },
         {"<- b with 480 min", {"b.vmd"}, {"c.vmd", "a.vmd"}}},
        {[&] { list.MoveAll(false); }, {"<< (left no longer sorted)", {"b.vmd", "c.vmd", "a.vmd"}, {}}},
        {[&] { list.SelectOnly(false, 0); list.MoveSelected(true); }, {"-> b again", {"c.vmd", "a.vmd"}, {"b.vmd"}}},
    };
    // The steps share one list and run in order, so each step starts from the state the step
    // before it left.
    for (const auto& [act, want] : steps) {
        SCOPED_TRACE(want.what);
        act();
        EXPECT_EQ(captions(list.Source), want.left);
        EXPECT_EQ(captions(list.Selection), want.right);
    }
    // The minutes entered for b survived the round trip.
    EXPECT_EQ(list.RowMinutes(0), 480);
    // 65536 does not fit the 16-bit minutes field and is refused; row 1 does not exist because the
    // right list now holds only b. Neither refusal changes b's 480 minutes.
    EXPECT_FALSE(list.SetRowMinutes(0, 65536));
    EXPECT_FALSE(list.SetRowMinutes(1, 10));
    EXPECT_EQ(list.RowMinutes(0), 480);
}

TEST_F(BlockEditListTest, SummaryChecksAndEntriesFollowTheRightListOrder)
{
    // PreselectByName moves the named row to the right list with the given minutes. The right list
    // becomes b then a, in call order.
    ASSERT_TRUE(list.PreselectByName("b.vmd", 10));
    ASSERT_TRUE(list.PreselectByName("a.vmd", 5));
    EXPECT_FALSE(list.PreselectByName("A.VMD", 5)); // exact name only; a is gone anyway
    EXPECT_FALSE(list.PreselectByName("missing.vmd", 5));

    // Three records (b, b_1, a) lasting 100 + 50 + 29 = 179 s. The minutes are the entered 10 + 5
    // = 15, not the 3 + 1 that ChainMinutes would derive from the durations.
    TBlockEditSummary s = list.UpdateBlockSummary(axisMask);
    EXPECT_EQ(s.RecordCount, 3);
    EXPECT_DOUBLE_EQ(s.TotalSeconds, 179.0); // 100 + 50 + 29
    EXPECT_EQ(s.Minutes, 15);
    EXPECT_TRUE(s.ChannelsEqual);
    // 0 means the selection may be accepted.
    EXPECT_EQ(TBlockEditList::CheckAccept(s), 0);
    EXPECT_EQ(TBlockEditList::SummaryLines(s, "00:02:59"),
              (std::vector<std::string>{"Messdauer der gewählten Dateien:  00:02:59", "Gesamt-Einwirkdauer:   15 min"}));

    // The comment set beforehand must survive ToEntries, which fills in kind, total seconds and
    // record count.
    TDataBlockHeader h;
    h.Comment = "kept";
    TMeasFileNameList entries;
    list.ToEntries(1, h, entries);
    EXPECT_EQ(h, (TDataBlockHeader{1, 179.0, 3, "kept"}));
    // Entries follow the right list's order and expand chains: each entry is name, header CRC,
    // active 1, masked 0, minutes. The continuation b_1 carries 0 minutes.
    const TMeasFileNameList want = {{"b.vmd", 21, 1, 0, 10}, {"b_1.vmd", 22, 1, 0, 0}, {"a.vmd", 1, 1, 0, 5}};
    EXPECT_EQ(entries, want);
    // The first argument of ToEntries becomes the header's Kind.
    list.ToEntries(0, h, entries);
    EXPECT_EQ(h.Kind, 0);

    // A chain with another channel set blocks accepting.
    list.AddChain({record("d.vmd", 60, 4, 3)}, 60, "", "", "X Y ");
    // d's key of 3 differs from the others' 7, so ChannelsEqual turns false and CheckAccept gives
    // -1. The second summary line is then replaced by the warning.
    ASSERT_TRUE(list.PreselectByName("d.vmd", 1));
    s = list.UpdateBlockSummary(axisMask);
    EXPECT_FALSE(s.ChannelsEqual);
    EXPECT_EQ(TBlockEditList::CheckAccept(s), -1);
    EXPECT_EQ(TBlockEditList::SummaryLines(s, "x")[1], "  !!! Dateien mit unterschiedlichen Kanälen!!!");
}

// A count outside 1 to 60 gives -4 even when the channels also differ (61 with false). A channel
// mismatch alone gives -1. Only a count above 60 adds a third summary line; 0 records keeps two.
TEST(BlockEditListLimits, AcceptNeedsOneToSixtyRecords)
{
    struct Case { int32_t records; bool equal; int result; std::size_t lines; };
    for (const Case c : {Case{0, true, -4, 2}, Case{1, true, 0, 2}, Case{60, true, 0, 2}, Case{61, true, -4, 3},
                         Case{61, false, -4, 3}, Case{2, false, -1, 2}}) {
        SCOPED_TRACE(c.records);
        TBlockEditSummary s;
        s.RecordCount = c.records;
        s.ChannelsEqual = c.equal;
        EXPECT_EQ(TBlockEditList::CheckAccept(s), c.result);
        const auto lines = TBlockEditList::SummaryLines(s, "t");
        ASSERT_EQ(lines.size(), c.lines);
        if (c.lines == 3) {
            EXPECT_EQ(lines[2], "zu viele Messdateien gewählt:   61 (max. 60)");
        }
    }
}


// The loader is faked by file name: kind per name, 99 for a failed load.
// Older files of any letter case are listed, their continuation files only
// within their chain.
TEST(BlockEditListScan, ListsTheFolderFilesThatFitTheMode)
{
    // Mode 0 lists kinds 0 and 3, mode 1 lists kinds 1 and 4, and kinds 2 and 5 appear in neither.
    // A failed load (c.vmd) and a .txt file are left out.
    test::TempFolder dir;
    const std::map<std::string, int> kinds = {{"a.vmd", 0}, {"B.VMD", 1}, {"c.vmd", 99}, {"d.txt", 0},
                                              {"e.vmd", 3}, {"f.vmd", 2}, {"g.vmd", 4}, {"h.vmd", 5},
                                              {"k.HHD", 0}, {"k2.hhd", 0}};
    for (const auto& [name, kind] : kinds)
        std::ofstream((dir / name).string()) << "x";
    // A folder with a data file extension must not become a row.
    std::filesystem::create_directory(dir / "sub.vmd");
    // Each file loads as a one-record block of 90 s; -2 is a failed load. Only k.HHD loads as two
    // records, with k2.hhd as its continuation.
    const auto load = [&](const std::string& path, TMultiFileDataStru& block) {
        const int kind = kinds.at(std::filesystem::path(path).filename().string());
        if (kind == 99)
            return -2;
        block.FileCount = 1;
        block.Files[0] = TMeasFileInfo{};
        block.Files[0].FileName = std::filesystem::path(path).filename().string();
        block.Files[0].MeasKind = static_cast<TMeasKind>(kind);
        // 90 s gives ChainMinutes 2, which the check on SourceInfos[0] below expects for the first
        // row in either mode.
        block.TotalDuration = 90;
        // An older recording continued in a second file.
        if (block.Files[0].FileName == "k.HHD") {
            block.FileCount = 2;
            block.Files[1].FileName = "k2.hhd";
        }
        return 0;
    };
    const auto texts = [](const TMultiFileDataStru&, std::string& s, std::string& d, std::string& c) {
        s = "start";
        d = "dur";
        c = "X ";
    };
    struct Case { int mode; std::vector<std::string> rows; };
    for (const Case& c : {Case{0, {"a.vmd", "e.vmd", "k.HHD"}}, Case{1, {"B.VMD", "g.vmd"}}}) {
        SCOPED_TRACE(c.mode);
        TBlockEditList list;
        // A row left from before must disappear, since the scan starts from an empty list.
        list.AddChain({TMeasFileInfo{}}, 0, "", "", ""); // cleared by the scan
        EXPECT_EQ(list.ScanDirectory(dir.path().string(), c.mode, load, texts), static_cast<int>(c.rows.size()));
        std::vector<std::string> got;
        for (const auto& r : list.Source)
            got.push_back(r.Caption);
        EXPECT_EQ(got, c.rows);
        // In mode 0 the k.HHD chain holds k2.hhd as well, so there is one more record than rows.
        EXPECT_EQ(list.SourceInfos.size(), c.mode == 0 ? c.rows.size() + 1 : c.rows.size());
        EXPECT_EQ(list.SourceInfos[0].ExposureMinutes, 2);
        EXPECT_EQ(list.Source[0].StartText, "start");
    }
    TBlockEditList list;
    // A folder that does not exist gives -9.
    EXPECT_EQ(list.ScanDirectory((dir / "missing").string(), 0, load, texts), -9);
}

} // namespace
} // namespace kel
