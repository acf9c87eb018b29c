// The evaluate command's block-file input and its choice of a weighting
// definition by identifier.
#include "BlockBytes.h"
#include "TempFolder.h"

#include "BlockInput.h"
#include "Commands.h"

#include "kelsynth/Synth.h"
#include "tddata/LoadData.h"
#include "tddata/MainServices.h"
#include "tddata/DataBlockFile.h"
#include "tdeval/WeightDefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

namespace {

// writeBlock synthesizes a meter file and reads its header so the block entry carries that file's
// HeaderCrc as its id. It then writes a version 101 block naming the file, active and with 480
// minutes.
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
        // Kind 1, 1.0 s, an empty comment and one entry: name, header CRC, active 1, masked 0, 480
        // minutes.
        const auto image = mfl_test::blockImage(101, 1, 1.0, "", {{"a.vmd", info.HeaderCrc, 1, 0, 480}});
        kel::test::writeWholeFile(folder / "b.mfl", std::string(image.begin(), image.end()));
        return (folder / "b.mfl").string();
    }

    kel::test::TempFolder folder;
    std::ostringstream err;
    kel::TMultiFileDataStru block;
    // The built-in definitions, indexed by the TConfWeightForm constants the tests use.
    const kel::TBewertDataList builtins = kel::builtinWeightDefinitions(kel::langTable());
};

TEST_F(BlockInput, LoadsABlockFileWithItsActiveChannelsInUse)
{
    // Only the last path component's extension counts, in any letter case; a folder named .mfl
    // does not make its file a block file.
    EXPECT_TRUE(kel::cli::isBlockFile("x/Y.MfL"));
    EXPECT_FALSE(kel::cli::isBlockFile("x.mfl/y.vmd"));
    ASSERT_EQ(kel::cli::loadBlockFile(writeBlock(), block, err), 0) << err.str();
    ASSERT_EQ(block.FileCount, 1);
    EXPECT_EQ(block.Files[0].ExposureMinutes, 480);
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(block.Files[0].ChanInfo[static_cast<std::size_t>(c)].Used) << c;
    EXPECT_FALSE(block.Files[0].ChanInfo[3].Used);

    // A missing block file gives -9 and a description error on err.
    EXPECT_EQ(kel::cli::loadBlockFile((folder / "none.mfl").string(), block, err), -9);
    EXPECT_NE(err.str().find("Fehler bei Beschreibung Messdatenblock:"), std::string::npos) << err.str();
}

// The whole-body QV9 definition fits the block and gives 0. The hand-arm one gives -12. Text that
// matches no definition gives -10: "12", a valid id with a trailing letter, or the empty string.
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
    // The cases run on the same block in order, so the refused ones that follow the QV9 case must
    // leave its WeightConfId in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(kel::cli::applyDefinition(c.id, block, err), c.expected);
    }
    // Only the fitting definition was taken over.
    EXPECT_EQ(block.WeightConfId, qv9.Id);
}

} // namespace

namespace {

// A block the program writes (loaded from two meter files, turned into a
// list and written), evaluated by the command with a definition.
TEST(EvaluateBlockFile, BlockWrittenByTheProgramEvaluatesWithADefinition)
{
    // Both meter files are written from the same synthesized bytes.
    kel::test::TempFolder folder;
    auto d = kel::synth::DefaultDescription();
    d.samples = 4000;
    const auto bytes = kel::synth::Synthesize(d);
    std::vector<std::string> paths;
    for (const char* name : {"e1.vmd", "e2.vmd"}) {
        kel::test::writeWholeFile(folder / name, std::string(bytes.begin(), bytes.end()));
        paths.push_back((folder / name).string());
    }
    kel::TFakeMainServices mainServices;
    kel::TDataCoreLoadServices services(kel::langTable(), &mainServices);
    auto loaded = std::make_unique<kel::TMultiFileDataStru>();
    std::string msg;
    // The block is produced the way the program does it: the files are loaded into one block,
    // turned into a header and list, and written as shift.mfl.
    ASSERT_EQ(kel::TLoadData(services).LoadFileList(paths, *loaded, msg), 0) << msg;
    kel::TDataBlockHeader header;
    kel::TMeasFileNameList list;
    ASSERT_EQ(kel::BlockToFileList(*loaded, header, list), 0);
    const std::string blockFile = (folder / "shift.mfl").string();
    ASSERT_EQ(kel::WriteBlockFile(blockFile, header, list), 0);

    const auto builtins = kel::builtinWeightDefinitions(kel::langTable());
    const std::string wholeBody = std::to_string(builtins[kel::TConfWeightForm::WholeBodyIndex].Id);
    const std::string handArm = std::to_string(builtins[kel::TConfWeightForm::HandArmIndex].Id);

    std::ostringstream out, err;
    // Exit code 0, with JSON output that contains result 0, both member file names and a summary.
    ASSERT_EQ(kel::cli::cmdEvaluate(std::vector<std::string>{blockFile, "--definition", wholeBody}, out, err), 0)
        << err.str() << out.str();
    for (const char* key : {"\"result\": 0", "\"FileName\": \"e1.vmd\"", "\"FileName\": \"e2.vmd\"", "\"summary\""})
        EXPECT_NE(out.str().find(key), std::string::npos) << key;

    // Without --definition the block takes what the information dialog
    // preselects: for a meter matching no definition the first of its class;
    // another whole-body definition with other weightings gives other values.
    const auto filesPart = [](const std::string& json) {
        // Takes the text from the "files" key up to the "A8" key, so two runs are compared only on
        // their per-file values.
        const auto from = json.find("\"files\"");
        return json.substr(from, json.find("\"A8\"") - from);
    };
    const auto& chosen = builtins[kel::TConfWeightForm::WholeBodyIndex];
    std::ostringstream outFirst;
    // A run naming the first built-in definition explicitly, to compare with the run that names
    // none.
    ASSERT_EQ(kel::cli::cmdEvaluate(std::vector<std::string>{blockFile, "--definition", std::to_string(builtins[0].Id)},
                                    outFirst, err),
              0);
    // Looks for a definition of the same vibration class, with HwFilter 0, whose X or Z weighting
    // differs from the WholeBodyIndex one.
    const auto other = std::find_if(builtins.begin(), builtins.end(), [&](const kel::TBewertDataStru& def) {
        return def.VibClass == chosen.VibClass && def.HwFilter == 0
               && (def.WeightingX != chosen.WeightingX || def.WeightingZ != chosen.WeightingZ);
    });
    ASSERT_NE(other, builtins.end());
    std::ostringstream outDefault, outOther, errIgnored;
    ASSERT_EQ(kel::cli::cmdEvaluate(std::vector<std::string>{blockFile}, outDefault, errIgnored), 0);
    ASSERT_EQ(kel::cli::cmdEvaluate(std::vector<std::string>{blockFile, "--definition", std::to_string(other->Id)},
                                    outOther, errIgnored),
              0) << other->Name;
    // Leaving out --definition gives the same per-file values as the first built-in definition.
    EXPECT_EQ(filesPart(outDefault.str()), filesPart(outFirst.str()));
    // A different weighting must change the per-file values against the WholeBodyIndex run.
    EXPECT_NE(filesPart(outOther.str()), filesPart(out.str())) << other->Name;

    // A definition of the other class is refused before anything is computed.
    std::ostringstream out2, err2;
    // The hand-arm definition gives exit code 1, and the output still reports result -12.
    EXPECT_EQ(kel::cli::cmdEvaluate(std::vector<std::string>{blockFile, "--definition", handArm}, out2, err2), 1);
    EXPECT_NE(out2.str().find("\"result\": -12"), std::string::npos) << out2.str();
}

} // namespace
