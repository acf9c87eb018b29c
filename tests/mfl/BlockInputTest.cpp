// The evaluate command's block-file input and its choice of a weighting
// definition by identifier.
#include "BlockBytes.h"
#include "TempFolder.h"

#include "BlockInput.h"

#include "kelsynth/Synth.h"
#include "tddata/LoadData.h"
#include "tddata/MainServices.h"
#include "tdeval/WeightDefs.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class BlockInput : public ::testing::Test {
protected:
    // One whole-body meter file (three active channels) in a block file.
    std::string writeBlock()
    {
        const auto bytes = kel::synth::Synthesize(kel::synth::DefaultDescription());
        kel::test::writeWholeFile(folder / "a.vmd", std::string(bytes.begin(), bytes.end()));
        kel::TMeasFileInfo info;
        std::string next;
        kel::TFakeMainServices mainServices;
        kel::TDataCoreLoadServices services(kel::langTable(), &mainServices);
        kel::TLoadData(services).ReadFileHeader((folder / "a.vmd").string(), info, next);
        const auto image = mfl_test::blockImage(101, 1, 1.0, "", {{"a.vmd", info.HeaderCrc, 1, 0, 480}});
        kel::test::writeWholeFile(folder / "b.mfl", std::string(image.begin(), image.end()));
        return (folder / "b.mfl").string();
    }

    kel::test::TempFolder folder;
    std::ostringstream err;
    kel::TMultiFileDataStru block;
    const kel::TBewertDataList builtins = kel::builtinWeightDefinitions(kel::langTable());
};

TEST_F(BlockInput, LoadsABlockFileWithItsActiveChannelsInUse)
{
    EXPECT_TRUE(kel::cli::isBlockFile("x/Y.MfL"));
    EXPECT_FALSE(kel::cli::isBlockFile("x.mfl/y.vmd"));
    ASSERT_EQ(kel::cli::loadBlockFile(writeBlock(), block, err), 0) << err.str();
    ASSERT_EQ(block.FileCount, 1);
    EXPECT_EQ(block.Files[0].ExposureMinutes, 480);
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(block.Files[0].ChanInfo[static_cast<std::size_t>(c)].Used) << c;
    EXPECT_FALSE(block.Files[0].ChanInfo[3].Used);

    EXPECT_EQ(kel::cli::loadBlockFile((folder / "none.mfl").string(), block, err), -9);
    EXPECT_NE(err.str().find("Fehler bei Beschreibung Messdatenblock:"), std::string::npos) << err.str();
}

TEST_F(BlockInput, DefinitionByIdentifier)
{
    ASSERT_EQ(kel::cli::loadBlockFile(writeBlock(), block, err), 0);
    const auto& qv9 = builtins[kel::TConfWeightForm::Qv9WholeBodyIndex];
    const auto& handArm = builtins[kel::TConfWeightForm::HandArmIndex];
    struct Case {
        std::string id;
        int expected;
    };
    const Case cases[] = {
        {std::to_string(qv9.Id), 0},
        {std::to_string(handArm.Id), -12},
        {"12", -10},
        {std::to_string(qv9.Id) + "x", -10},
        {"", -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(kel::cli::applyDefinition(c.id, block, err), c.expected);
    }
    // Only the fitting definition was taken over.
    EXPECT_EQ(block.WeightConfId, qv9.Id);
}

} // namespace
