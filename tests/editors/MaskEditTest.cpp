// The mask editor's write-back: block-axis masks into file-relative
// intervals, mask files written or deleted, a failed save read back.
#include "TempFolder.h"

#include "tddata/MaskFile.h"
#include "tddata/TimeBook.h"
#include "tdview/MaskEdit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Builds a two-file block in a temporary folder whose files cover 0–60 s and 100–160 s of the
// block axis, and an empty mask set for two files.
class MaskWriteBack : public ::testing::Test {
protected:
    void SetUp() override
    {
        block = std::make_unique<kel::TMultiFileDataStru>();
        block->Folder = temp.path().string() + "/";
        block->FileCount = 2;
        for (int i = 0; i < 2; ++i) {
            kel::TMeasFileInfo& f = block->Files[static_cast<std::size_t>(i)];
            f.FileName = "m" + std::to_string(i) + ".vmd";
            f.Valid = true;
            f.HeaderCrc = static_cast<uint16_t>(0x1000 + i);
            f.StartSec = i * 100.0;
            f.EndSec = f.StartSec + 60.0;
        }
        // FileCount is set after clearing, so the mask set matches the block's two files whatever
        // ClearMaskData leaves in it.
        kel::ClearMaskData(masks);
        masks.FileCount = 2;
    }

    std::string maskFile(int i) const
    {
        return kel::GetMaskFileName(block->Folder + block->Files[static_cast<std::size_t>(i)].FileName);
    }

    // The saver records each name before saving, so tests can check which mask files were written;
    // the loader reads a mask file back into a record.
    int writeBack(bool& changed)
    {
        return kel::WriteBackMasks(
            *block, masks, changed,
            [this](const std::string& name, const kel::TMeasFileInfo& info) {
                saved.push_back(name);
                return kel::SaveMaskFile(name, info);
            },
            [](const std::string& name, kel::TMeasFileInfo& info) { return kel::LoadMaskFile(name, info); });
    }

    kel::test::TempFolder temp;
    std::unique_ptr<kel::TMultiFileDataStru> block;
    kel::TDiaMaskSet masks;
    std::vector<std::string> saved;
};

TEST_F(MaskWriteBack, ChangedFilesTakeFileRelativeIntervalsAndAreSaved)
{
    masks.Modified = true;
    masks.Files[1] = {true, true, 2, {}};
    // Intervals are given on the block axis; file 1 starts at 100 s, so 110–120.5 must become
    // 10–20.5 and 150–160 must become 50–60.
    masks.Files[1].Range[0] = {110.0, 120.5};
    masks.Files[1].Range[1] = {150.0, 160.0};
    bool changed = false;
    ASSERT_EQ(writeBack(changed), 0);
    EXPECT_TRUE(changed);
    const kel::TMeasFileInfo& f = block->Files[1];
    EXPECT_TRUE(f.MaskOn);
    ASSERT_EQ(f.MaskCount, 2);
    EXPECT_DOUBLE_EQ(f.MaskIntervals[0].t0, 10.0);
    EXPECT_DOUBLE_EQ(f.MaskIntervals[0].t1, 20.5);
    EXPECT_DOUBLE_EQ(f.MaskIntervals[1].t1, 60.0);
    // The record's MaskID must be what CalcMaskID derives from it, and non-zero once intervals are
    // present.
    EXPECT_EQ(f.MaskID, kel::CalcMaskID(f));
    EXPECT_NE(f.MaskID, 0);
    // Only the changed file's mask file is written, and it reads back.
    ASSERT_EQ(saved, std::vector<std::string>{maskFile(1)});
    kel::TMeasFileInfo back = f;
    // MaskCount is cleared so that only LoadMaskFile can bring the count of 2 back.
    back.MaskCount = 0;
    ASSERT_EQ(kel::LoadMaskFile(maskFile(1), back), 0);
    EXPECT_EQ(back.MaskCount, 2);
    EXPECT_DOUBLE_EQ(back.MaskIntervals[0].t0, 10.0);
    EXPECT_FALSE(block->Files[0].MaskOn);
}

TEST_F(MaskWriteBack, UnmodifiedMasksChangeNothing)
{
    // masks.Modified stays false, so the interval must neither reach the block nor cause a save.
    masks.Files[0] = {true, true, 1, {}};
    masks.Files[0].Range[0] = {1.0, 2.0};
    bool changed = false;
    EXPECT_EQ(writeBack(changed), 0);
    EXPECT_FALSE(changed);
    EXPECT_EQ(block->Files[0].MaskCount, 0);
    EXPECT_TRUE(saved.empty());
}

TEST_F(MaskWriteBack, RemovingAllMasksDeletesTheMaskFile)
{
    block->Files[0].MaskOn = true;
    block->Files[0].MaskCount = 1;
    block->Files[0].MaskIntervals[0] = {5.0, 6.0};
    // A mask file for file 0 is put on disk first, so the write-back has one to delete.
    ASSERT_EQ(kel::SaveMaskFile(maskFile(0), block->Files[0]), 0);
    ASSERT_TRUE(fs::exists(maskFile(0)));

    kel::TakeOverMasks(masks, *block);
    ASSERT_TRUE(kel::DeleteMask(masks, 0, 0));
    bool changed = false;
    ASSERT_EQ(writeBack(changed), 0);
    EXPECT_TRUE(changed);
    EXPECT_EQ(block->Files[0].MaskCount, 0);
    // With no intervals left the MaskID goes back to 0, and the file is removed rather than
    // written empty.
    EXPECT_EQ(block->Files[0].MaskID, 0);
    EXPECT_FALSE(fs::exists(maskFile(0)));
}

// The first file's mask file cannot be written (a folder holds its name):
// its record goes back to what the disk holds, the second is still saved.
TEST_F(MaskWriteBack, AFailedSaveLeavesMemoryAsOnDiskAndTheOthersAreWritten)
{
    fs::create_directories(maskFile(0));
    masks.Modified = true;
    for (int i = 0; i < 2; ++i) {
        masks.Files[static_cast<std::size_t>(i)] = {true, true, 1, {}};
        // File 0 gets 1–2 s and file 1 gets 101–102 s, both 1–2 s after their own start.
        masks.Files[static_cast<std::size_t>(i)].Range[0] = {i * 100.0 + 1.0, i * 100.0 + 2.0};
    }
    bool changed = false;
    // The result is -1, yet both names reached the saver: one failed save does not stop the
    // others.
    EXPECT_EQ(writeBack(changed), -1);
    EXPECT_TRUE(changed);
    EXPECT_EQ(saved.size(), 2u);
    EXPECT_EQ(block->Files[0].MaskCount, 0);
    EXPECT_FALSE(block->Files[0].MaskOn);
    EXPECT_EQ(block->Files[1].MaskCount, 1);
    EXPECT_TRUE(fs::is_regular_file(maskFile(1)));
}

} // namespace
