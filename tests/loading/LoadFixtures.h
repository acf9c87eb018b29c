#pragma once
// Shared by the loading tests: a fake of the loader's services that records
// every call, and writers of kelsynth files into a test folder.
#include "kelsynth/OldFileSynth.h"
#include "tddata/LoadData.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kel::test {

class FakeLoadServices : public TLoadServices {
public:
    struct Box {
        std::string text;
        int code;
        std::string detail;
    };

    void InitChanInfoList(TChanInfoList& list) override
    {
        for (auto& c : list) {
            c = TChanInfoStru{};
            c.Direction = 255;
            c.Ti = 0.125;
        }
        list[6].Direction = 6;
        list[6].Label = "Noise";
    }
    void InitMultiFileData(TMultiFileDataStru& block) override
    {
        ++clears;
        block.FileCount = 0;
        block.FilesSummed = 0;
        block.CurrentFile = 0;
        block.Folder.clear();
        block.SetName.clear();
        block.TotalDuration = 0.0;
        block.AnyNoise = false;
        for (auto& f : block.Files)
            f = TMeasFileInfo{};
    }
    std::string GetMaskFileName(const std::string& measFileName) override { return measFileName + ".msk"; }
    int LoadMaskFile(const std::string& maskFileName, TMeasFileInfo& info) override
    {
        maskLoads.push_back(maskFileName);
        const auto it = maskResults.find(maskFileName);
        if (it != maskResults.end())
            return it->second;
        info.MaskOn = true;
        return 0;
    }
    // Written here from the rule "bit (1 << code) for direction codes 0..5".
    uint8_t ChannelAxisMask(const TMeasFileInfo& info) override
    {
        unsigned mask = 0;
        for (int j = 0; j < info.ChannelCount && j < 6; ++j) {
            const unsigned code = info.ChanInfo[static_cast<std::size_t>(j)].Direction;
            if (code <= 5)
                mask |= 1u << code;
        }
        return static_cast<uint8_t>(mask);
    }
    void ShowErrorMsg(const std::string& text, int code, const std::string& detail) override
    {
        boxes.push_back({text, code, detail});
    }

    int clears = 0;
    std::vector<std::string> maskLoads;
    std::map<std::string, int> maskResults; // mask file -> result of its load
    std::vector<Box> boxes;
};

// An old-file description with `samples` frames of X1, Y1, Z1 at 1 kHz.
inline synth::OldFileDescription oldDescription(int samples = 100, int kind = 4)
{
    synth::OldFileDescription d = synth::DefaultOldDescription();
    EXPECT_EQ(synth::ApplyOldItem(d, "samples=" + std::to_string(samples)), "");
    EXPECT_EQ(synth::ApplyOldItem(d, "kind=" + std::to_string(kind)), "");
    return d;
}

// Writes a chain into folder; returns the paths of its files in order.
inline std::vector<std::string> writeChain(const TempFolder& folder, const synth::OldFileDescription& d,
                                           const std::string& firstName, int files)
{
    std::vector<std::string> paths;
    for (const synth::ChainFile& f : synth::SynthesizeOldChain(d, firstName, files)) {
        const auto path = folder / f.name;
        writeWholeFile(path, std::string(f.bytes.begin(), f.bytes.end()));
        paths.push_back(path.string());
    }
    return paths;
}

} // namespace kel::test
