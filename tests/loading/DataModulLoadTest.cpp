// The data module's load routines with the data core's own services: real
// mask files beside the measurement files and the error box through the
// main-window services.
#include "LoadFixtures.h"

#include "support/AtomicFile.h"
#include "tddata/DataModul.h"
#include "tddata/MainServices.h"
#include "tddata/MaskFile.h"
#include "tddata/TdIniFile.h"
#include "tddata/TimeBook.h"

#include <filesystem>

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// Holds a temporary folder with the ini file and a data module built on that ini. The fake
// main-window services record each message box, and a block receives the loads. SetUp hands the
// services to the module before each test body runs.
class DataModulLoad : public testing::Test {
protected:
    TempFolder dir;
    TTdIniFile ini{dir / "KelTremoda.ini", dir.path().string() + "/"};
    TDataModul modul{ini};
    TFakeMainServices mainServices;
    TMultiFileDataStru block;

    void SetUp() override { modul.SetMainServices(&mainServices); }

    // Writes a mask file beside measFile with `count` intervals, the i-th from 0.1·i to 0.1·i +
    // 0.05, tagged with fileId as its HeaderCrc. The chain test shows that masks load only when
    // this tag equals the measurement file's header CRC.
    void writeMasks(const std::string& measFile, uint16_t fileId, int count)
    {
        TMeasFileInfo masks;
        masks.HeaderCrc = fileId;
        masks.MaskCount = count;
        for (int i = 0; i < count; ++i)
            masks.MaskIntervals[static_cast<std::size_t>(i)] = {0.1 * i, 0.1 * i + 0.05};
        const auto bytes = EncodeMaskFile(masks);
        // The file name comes from GetMaskFileName, and a failed write stops the test at this
        // assertion.
        ASSERT_EQ(writeFileAtomically(GetMaskFileName(measFile), std::span<const uint8_t>(bytes)), 0);
    }
};

TEST_F(DataModulLoad, ChainTakesTheMaskFilesOfItsFiles)
{
    const auto paths = writeChain(dir, oldDescription(200), "REC.HHD", 3);
    TMeasFileInfo head;
    std::string next;
    // The second file's header is read first so that its mask file can carry the matching CRC.
    ASSERT_EQ(modul.ReadFileHeader(paths[1], head, next), 200);
    writeMasks(paths[1], head.HeaderCrc, 2);
    // The tag is off by one, so these masks are ignored and the third file ends with MaskCount 0.
    writeMasks(paths[2], static_cast<uint16_t>(head.HeaderCrc + 1), 3); // another recording's masks

    ASSERT_EQ(modul.LoadFileChain(paths[0], block), 0);
    EXPECT_EQ(block.FileCount, 3);
    EXPECT_FALSE(block.Files[0].MaskOn);
    EXPECT_TRUE(block.Files[1].MaskOn);
    EXPECT_EQ(block.Files[1].MaskCount, 2);
    EXPECT_EQ(block.Files[1].MaskID, CalcMaskID(block.Files[1]));
    EXPECT_EQ(block.Files[2].MaskCount, 0);
    // The data module's defaults reach the channels and the unused slots.
    EXPECT_EQ(block.Files[0].ChanInfo[6].Label, "Noise");
    EXPECT_EQ(block.Files[0].ChanInfo[0].Values[2], -1.0);
    // Slot 5 lies beyond the three loaded files, yet it still holds the module's default MeasKind
    // 1.
    EXPECT_EQ(block.Files[5].MeasKind, 1);
    EXPECT_TRUE(mainServices.messages.empty());
}

TEST_F(DataModulLoad, MissingContinuationIsShownInTheErrorBox)
{
    const auto paths = writeChain(dir, oldDescription(), "REC.HHD", 2);
    fs::remove(paths[1]);
    ASSERT_EQ(modul.LoadFileChain(paths[0], block), 0);
    EXPECT_EQ(block.FileCount, 1);
    ASSERT_EQ(mainServices.messages.size(), 1u);
    // The box text is the missing-file message, then the reason in parentheses, then CRLF and the
    // missing path.
    EXPECT_EQ(mainServices.messages[0].text, "Messdatei nicht vorhanden:  (Datei nicht vorhanden)\r\n" + paths[1]);
    EXPECT_EQ(mainServices.messages[0].kind, mkError);
}

TEST_F(DataModulLoad, DamagedMaskFileEndsTheLoad)
{
    const auto paths = writeChain(dir, oldDescription(), "REC.HHD", 2);
    // A mask file of 382 zero bytes reads as version 0 and is refused. The load returns -6 and
    // names the mask file, not the measurement file, as the failed one.
    writeWholeFile(GetMaskFileName(paths[0]), std::string(382, '\0')); // version 0
    std::string failed;
    EXPECT_EQ(modul.LoadFileChain(paths[0], block, &failed), -6);
    EXPECT_EQ(failed, GetMaskFileName(paths[0]));
    ASSERT_EQ(mainServices.messages.size(), 1u); // the mask loader's own box
    // rfind with position 0 returns 0 only when the text starts with that prefix.
    EXPECT_EQ(mainServices.messages[0].text.rfind("Fehler beim Laden der Maskierungsdatei:", 0), 0u);
}

TEST_F(DataModulLoad, ListThroughTheModule)
{
    const std::string a = writeChain(dir, oldDescription(), "A.HHD", 2)[0];
    const std::string b = writeChain(dir, oldDescription(), "B.HHD", 1)[0];
    std::string msg;
    // The list loads A's two-file chain and the single B file, three files in all. The set name
    // lists each list entry's name in parentheses.
    ASSERT_EQ(modul.LoadFileList({a, b}, block, msg), 0);
    EXPECT_EQ(block.FileCount, 3);
    EXPECT_EQ(block.SetName, "(A.HHD, B.HHD)");
    // 18000 s maps to 25569.0, the TDateTime of 1970-01-01 00:00, so the conversion takes that
    // 18000 s back off.
    EXPECT_EQ(TDataModul::UnixToDateTime(18000), 25569.0);
}

// Clearing a block keeps what only the meters' headers set (identity text,
// standard, weightings). An older file read where a meter file was before,
// in one list, in the next list of the same loader, or in the same block,
// must not take those over as its own.
TEST_F(DataModulLoad, AnOlderFileTakesNothingFromAMeterFileReadBefore)
{
    const std::vector<uint8_t> meter = synth::Synthesize(synth::DefaultDescription());
    writeWholeFile(dir / "M.VMD", std::string(meter.begin(), meter.end()));
    const std::string m = (dir / "M.VMD").string();
    const std::string a = writeChain(dir, oldDescription(), "A.HHD", 3)[0];

    // A loader of its own on the data core's services, so that the next-list case runs through the
    // same loader object.
    TDataCoreLoadServices services(langTable(), &mainServices);
    TLoadData loader(services);
    std::string msg;
    // Every one of these fields is set only by a meter header, so in each older file it must stay
    // empty or zero.
    const auto expectOlderFile = [](const TMeasFileInfo& f) {
        EXPECT_EQ(f.IdText, "");
        EXPECT_EQ(f.SoftwareVersion, "");
        EXPECT_EQ(f.StandardCode, 0);
        EXPECT_EQ(f.WeightingCodes, (std::array<TWeightingCode, 6>{}));
        EXPECT_EQ(f.ChannelReals, (std::array<double, 6>{}));
    };

    // The meter file comes first and takes slot 0; the three chain files follow in slots 1 to 3.
    ASSERT_EQ(loader.LoadFileList({m, a}, block, msg), 0) << msg;
    ASSERT_EQ(block.FileCount, 4);
    ASSERT_EQ(block.Files[0].IdText, "KELSYNTH");
    ASSERT_EQ(block.Files[0].StandardCode, 2);
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE("in one list, file " + std::to_string(i));
        expectOlderFile(block.Files[static_cast<std::size_t>(i)]);
    }

    TMultiFileDataStru next;
    ASSERT_EQ(loader.LoadFileList({a}, next, msg), 0) << msg;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("in the next list, file " + std::to_string(i));
        expectOlderFile(next.Files[static_cast<std::size_t>(i)]);
    }

    // The module fills the block from the meter file first; the chain loaded next into that same
    // block must not inherit its fields.
    ASSERT_EQ(modul.LoadFileChain(m, block), 0);
    ASSERT_EQ(block.Files[0].IdText, "KELSYNTH");
    ASSERT_EQ(modul.LoadFileChain(a, block), 0);
    SCOPED_TRACE("a chain into the same block");
    expectOlderFile(block.Files[0]);
}

} // namespace
} // namespace kel::test
