// Lists of files or chains combined into one data block, with the messages
// the user sees when they do not fit together.
#include "LoadFixtures.h"

#include <filesystem>

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh recording fake, a loader built on it, an empty temporary folder and the
// block and message the loader fills. Members are initialised in declaration order, so services
// exists before loader is constructed from it.
class LoadList : public testing::Test {
protected:
    FakeLoadServices services;
    TLoadData loader{services};
    TempFolder dir;
    TMultiFileDataStru block;
    std::string msg;

    std::string write(const std::string& name, const synth::OldFileDescription& d, int files = 1)
    {
        // Only the path of the chain's first file is returned; the chain's later files lie beside
        // it, and the loader is expected to follow them from the first.
        return writeChain(dir, d, name, files)[0];
    }
};

TEST_F(LoadList, CombinesChainsOfOneFolder)
{
    const std::string a = write("A.HHD", oldDescription(1000), 2);
    const std::string b = write("B.HHD", oldDescription(500), 3);
    // Only the two first files are passed; 2 files of A and 3 of B give the 5 entries, in list
    // order.
    ASSERT_EQ(loader.LoadFileList({a, b}, block, msg), 0);
    EXPECT_EQ(msg, "");
    EXPECT_EQ(block.FileCount, 5);
    EXPECT_EQ(block.FilesSummed, 5);
    EXPECT_EQ(block.SetName, "(A.HHD, B.HHD)");
    EXPECT_EQ(block.Folder, dir.path().string() + "/");
    EXPECT_EQ(block.CurrentFile, 0);
    // 2·1000 + 3·500 = 3500 samples at 0.001f widened to double, not 0.001, because the sample
    // interval is held as a float.
    EXPECT_DOUBLE_EQ(block.TotalDuration, (2 * 1000 + 3 * 500) * static_cast<double>(0.001f));
    // Each chain's first file keeps its name; its followers take the extensions .001, .002 in
    // order.
    const char* names[] = {"A.HHD", "A.001", "B.HHD", "B.001", "B.002"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(block.Files[static_cast<std::size_t>(i)].FileName, names[i]);
    EXPECT_EQ(block.Files[3].SampleCount, 500);
}

TEST_F(LoadList, EmptyListGivesAnEmptyBlock)
{
    block.FileCount = 3;
    // A block that held 3 files before comes back emptied; an empty list is no error.
    ASSERT_EQ(loader.LoadFileList({}, block, msg), 0);
    EXPECT_EQ(block.FileCount, 0);
    EXPECT_EQ(block.SetName, ")");
    EXPECT_EQ(block.Folder, "");
}

TEST_F(LoadList, MissingFileIsNamed)
{
    const std::string a = write("A.HHD", oldDescription());
    const std::string missing = (dir / "Z.HHD").string();
    // -9 names the missing file by its full path after a CRLF.
    EXPECT_EQ(loader.LoadFileList({a, missing}, block, msg), -9);
    EXPECT_EQ(msg, "Messdatei nicht vorhanden: \r\n" + missing);
    EXPECT_EQ(block.FileCount, 1); // the entry appended before stays
}

TEST_F(LoadList, FilesFromTwoFoldersAreRefused)
{
    fs::create_directories(dir / "A");
    fs::create_directories(dir / "B");
    const std::string a = write("A/one.hhd", oldDescription());
    const std::string b = write("B/two.hhd", oldDescription());
    // Each folder in the message ends with '/', as block.Folder does, and the two are separated by
    // CRLF.
    EXPECT_EQ(loader.LoadFileList({a, b}, block, msg), -1);
    const std::string fa = (dir / "A").string() + "/";
    const std::string fb = (dir / "B").string() + "/";
    EXPECT_EQ(msg, "Messdateien aus unterschiedlichen Verzeichnissen!:\r\n" + fa + "\r\n" + fb);
    EXPECT_EQ(block.FileCount, 1);
}

TEST_F(LoadList, MeasurementKindsMustFit)
{
    // Whole-body 1 and 4 go together, hand-arm 0 and 3, building 5 alone;
    // a first file of kind 2 takes any.
    struct Case {
        int first, second;
        bool fits;
    };
    const Case cases[] = {
        {2, 0, true},  {2, 5, true},  {2, 3, true},  {1, 4, true},  {4, 1, true},  {1, 1, true},
        {1, 0, false}, {4, 5, false}, {1, 2, false}, {0, 3, true},  {3, 0, true},  {0, 1, false},
        {3, 2, false}, {5, 5, true},  {5, 1, false}, {5, 2, false}, {0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        services.boxes.clear();
        msg.clear();
        // Every case overwrites the same two names in the one folder, so no files from an earlier
        // case are left over.
        const std::string a = write("first.dat", oldDescription(10, c.first));
        const std::string b = write("second.dat", oldDescription(10, c.second));
        // The same block is reused for each case; the expected counts of 2 or 1 hold only if each
        // load starts it empty.
        const int r = loader.LoadFileList({a, b}, block, msg);
        if (c.fits) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(block.FileCount, 2);
        } else {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(msg, "Messdateien mit unterschiedlicher Messart!");
            EXPECT_EQ(block.FileCount, 1);
        }
    }
}

TEST_F(LoadList, ChannelAxesMustBeEqual)
{
    auto other = oldDescription();
    // Z2 in place of Z1 changes the axis mask, which the fake builds from the channels' direction
    // codes.
    ASSERT_EQ(synth::ApplyOldItem(other, "channels=X1,Y1,Z2"), "");
    const std::string a = write("A.HHD", oldDescription());
    const std::string b = write("B.HHD", other);
    EXPECT_EQ(loader.LoadFileList({a, b}, block, msg), -1);
    EXPECT_EQ(msg, "Messdateien mit unterschiedlichen Kanälen!");

    // The same axes in another order fit.
    auto reordered = oldDescription();
    // The fake's mask sets one bit per direction code and ignores the channels' order, so the same
    // three channels in another order give the same mask.
    ASSERT_EQ(synth::ApplyOldItem(reordered, "channels=Z1,X1,Y1"), "");
    const std::string c = write("C.HHD", reordered);
    EXPECT_EQ(loader.LoadFileList({a, c}, block, msg), 0);
}

TEST_F(LoadList, MoreThanSixtyFilesAreRefused)
{
    const std::string a = write("A.HHD", oldDescription(4), 40);
    const std::string b = write("B.HHD", oldDescription(4), 20);
    const std::string c = write("C.HHD", oldDescription(4), 1);
    // 40 + 20 = 60 files is exactly the limit and still loads.
    ASSERT_EQ(loader.LoadFileList({a, b}, block, msg), 0);
    EXPECT_EQ(block.FileCount, 60);

    // C's one file would make 61; the refusal leaves the 60 entries of A and B in the block.
    EXPECT_EQ(loader.LoadFileList({a, b, c}, block, msg), -1);
    EXPECT_EQ(msg, "zu viele Messdateien in akt. Auswahl!");
    EXPECT_EQ(block.FileCount, 60);
}

// A failing chain ends the load with its code. What the loader has not told
// is in msg, naming the failed file and the reason; a mask file's failure
// has its own box, so msg stays empty: the caller adds no second one.
TEST_F(LoadList, FailingChainEndsTheLoadWithItsCode)
{
    const std::string a = write("A.HHD", oldDescription());
    const std::string b = write("B.HHD", oldDescription());
    auto bytes = synth::SynthesizeOld(oldDescription());
    // Offset 10 lies inside the 398 bytes the header CRC covers, so the decoder refuses the file
    // with -5.
    bytes[10] ^= 1; // the CRC no longer matches
    writeWholeFile(b, std::string(bytes.begin(), bytes.end()));
    // The message holds the reason and then the failed path; FailureTold stays false, so the
    // caller still has to show msg.
    EXPECT_EQ(loader.LoadFileList({a, b}, block, msg), -5);
    EXPECT_EQ(msg, "Fehler in Messdatei  (Datei fehlerhaft)\r\n" + b);
    EXPECT_FALSE(loader.FailureTold());
    EXPECT_EQ(block.FileCount, 1);

    const std::string c = write("C.HHD", oldDescription());
    // The fake's mask name is the measurement path plus ".msk"; its load is made to fail with -5.
    services.maskResults[c + ".msk"] = -5;
    msg.clear();
    EXPECT_EQ(loader.LoadFileList({a, c}, block, msg), -5);
    EXPECT_EQ(msg, "");
    // The mask failure counts as already told, which is why msg stays empty here.
    EXPECT_TRUE(loader.FailureTold());
    EXPECT_EQ(block.FileCount, 1);
}

} // namespace
} // namespace kel::test
