// The data block editor's window: buttons reach the list logic, and what it
// collects is written and read back as a data block file.
#include "TempFolder.h"
#include "tdwidgets/BlockEditDialog.h"

#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace kel {
namespace {

// Builds a file record marked valid, with the given name, duration in seconds and header CRC.
TMeasFileInfo record(const std::string& name, double seconds, uint16_t crc)
{
    TMeasFileInfo info;
    info.FileName = name;
    info.Duration = seconds;
    info.HeaderCrc = crc;
    info.Valid = true;
    return info;
}

TEST(BlockEditDialog, ChosenFilesWithExposureAreSavedAsABlock)
{
    TBlockEditList list;
    list.AddChain({record("two.vmd", 90, 0x2222)}, 90, "", "", "X ");
    list.AddChain({record("one.vmd", 29, 0x1111)}, 29, "", "", "X ");
    // The callback answers 1 for every file.
    TBlockEditDialog dlg(list, [](const TMeasFileInfo&) -> uint8_t { return 1; });
    // OK stays disabled while nothing is chosen.
    EXPECT_FALSE(dlg.Button("ButtonOk")->isEnabled());
    // one.vmd heads the source list although its chain was added second.
    EXPECT_EQ(dlg.SourceView()->topLevelItem(0)->text(0), "one.vmd");

    dlg.Button("SpeedButtonSelectAll")->click();
    ASSERT_EQ(dlg.SelectionView()->topLevelItemCount(), 2);
    EXPECT_TRUE(dlg.Button("ButtonOk")->isEnabled());
    // Sets the exposure of selection row 1 (one.vmd), which column 4 then shows as 240.
    ASSERT_TRUE(dlg.SetExposure(1, 240));
    EXPECT_EQ(dlg.SelectionView()->topLevelItem(1)->text(4), "240");
    dlg.SelectionView()->setCurrentItem(dlg.SelectionView()->topLevelItem(1));
    // Moving row 1 up puts two.vmd first, the order the entries are later written in.
    dlg.Button("SpeedButtonUp")->click();
    EXPECT_EQ(dlg.SelectionView()->topLevelItem(0)->text(0), "two.vmd");
    ASSERT_EQ(dlg.CheckAccept(), 0);

    TDataBlockHeader h;
    h.Comment = "Baustelle";
    TMeasFileNameList entries;
    list.ToEntries(1, h, entries);
    test::TempFolder dir;
    const std::string name = (dir / "block.mfl").string();
    ASSERT_EQ(WriteBlockFile(name, h, entries), 0);
    TDataBlockHeader back;
    TMeasFileNameList backEntries;
    ASSERT_EQ(ReadBlockFile(name, back, backEntries), 0);
    // 119 s is the two durations added, 90 + 29; 2 is the entry count.
    EXPECT_EQ(back, (TDataBlockHeader{1, 119.0, 2, "Baustelle"}));
    // two.vmd keeps the 240 set on its row even after the move.
    const TMeasFileNameList want = {{"two.vmd", 0x2222, 1, 0, 240}, {"one.vmd", 0x1111, 1, 0, 1}};
    EXPECT_EQ(backEntries, want);
}

} // namespace
} // namespace kel
