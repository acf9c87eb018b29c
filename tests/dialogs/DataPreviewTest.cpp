// The preview panel of the measurement-file dialogs, computed from real
// files (kelsynth meter files, a 400-byte header chain, a data block file)
// through the data block editor's loader, as the dialogs use it.
#include "BlockBytes.h"
#include "PreviewFixture.h"

#include "kelsynth/OldFileSynth.h"
#include "kelsynth/Synth.h"
#include "tdview/DataPreview.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Rows = std::array<std::string, kel::PreviewRowCount>;

class DataPreview : public dialogs_test::PreviewFixture {
protected:
    kel::TDataPreview preview(const std::string& path)
    {
        return kel::PreviewDataFile(path, loader, modul, kel::langTable(), block);
    }

    kel::TMultiFileDataStru block;
};

// Six channels whose captions ("X1: Sitz1   ", 12 characters) with their two
// blanks fill 14 characters each: three of them pass 40 characters. The
// 400-byte header files carry channel labels; the meter files the noise
// channel.
kel::synth::OldFileDescription sixChannels()
{
    kel::synth::OldFileDescription d = kel::synth::DefaultOldDescription();
    d.base.channels.resize(6);
    for (int i = 0; i < 6; ++i)
        d.base.channels[static_cast<std::size_t>(i)].block = i;
    d.labels = {"Sitz1", "Sitz2", "Sitz3", "Lehn1", "Lehn2", "Lehn3"};
    return d;
}

TEST_F(DataPreview, ShowsStartKindDurationChannelsAndComment)
{
    // Expected texts: the kelsynth descriptions (start 2024-03-05 08:30:00,
    // 1 kHz, whole-body kind 1, old files kind 4), the panel's layout rules
    // and the program's texts.
    kel::synth::Description raw = kel::synth::DefaultDescription();
    raw.samples = 2500;
    const std::string vmd = write("m0001.vmd", kel::synth::Synthesize(raw));

    kel::synth::Description level = kel::synth::DefaultDescription();
    level.longTime = true;
    level.samples = 90; // periods of 1 s
    const std::string vlt = write("level.VLT", kel::synth::Synthesize(level));

    const auto chain = kel::synth::SynthesizeOldChain(kel::synth::DefaultOldDescription(), "REC.HHD", 2);
    for (const auto& f : chain)
        write(f.name, f.bytes);
    const std::string hhd = (folder / "REC.HHD").string();

    kel::synth::Description withNoise = kel::synth::DefaultDescription();
    withNoise.noise = true;
    const std::string noise = write("noise.vmd", kel::synth::Synthesize(withNoise));
    const std::string six = write("six.hhd", kel::synth::SynthesizeOld(sixChannels()));

    const auto image = mfl_test::blockImage(101, 1, 0.0, "Schicht A", {{"m0001.vmd", headerCrc(vmd), 1, 0, 0}});
    const std::string mfl = write("Block.mfl", image);

    const std::string start = "05.03.2024  08:30:00";
    const std::string xyz = "X1     Y1     Z1     "; // caption "X1   " + two blanks each
    struct Case {
        std::string path;
        std::string label;
        Rows rows;
        std::string comment;
    };
    const Case cases[] = {
        {vmd, "m0001.vmd", {start, "Ganzkörper", "3 s", xyz, " ", " ", " "}, ""},
        {vlt, "level.VLT", {start, "Ganzkörper", "90 s", xyz, " ", " ", " "}, ""},
        {noise, "noise.vmd", {start, "Ganzkörper", "1 s", xyz, "Noise", " ", " "}, ""},
        {hhd, "REC.HHD", {start, "Ganzkörper LZ", "2 s", xyz, " ", " ", " "}, ""},
        {mfl, "Block.mfl", {start, "Ganzkörper", "3 s", xyz, " ", " ", " "}, "Schicht A"},
        {six,
         "six.hhd",
         {start, "Ganzkörper LZ", "1 s", "X1: Sitz1     Y1: Sitz2     Z1: Sitz3     ",
          "X2: Lehn1     Y2: Lehn2     Z2: Lehn3     ", " ", " "},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const kel::TDataPreview p = preview(c.path);
        EXPECT_EQ(p.Label, c.label);
        EXPECT_EQ(p.Values, c.rows);
        EXPECT_EQ(p.Comment, c.comment);
    }
    EXPECT_TRUE(mainServices.messages.empty());
}

TEST_F(DataPreview, DamagedUnknownAndMissingFiles)
{
    std::vector<uint8_t> damaged = kel::synth::Synthesize(kel::synth::DefaultDescription());
    damaged[100] ^= 0xFF; // inside the CRC-protected header
    const std::string broken = write("broken.vmd", damaged);
    const std::string shortFile = write("short.hhd", std::vector<uint8_t>(40, 7));
    const std::string text = write("notes.txt", kel::synth::Synthesize(kel::synth::DefaultDescription()));
    std::filesystem::create_directory(folder / "dir.vmd");
    // A data block whose member name leaves its folder.
    const std::string escaping = write("escape.mfl", mfl_test::blockImage(101, 1, 0.0, "", {{"../x.vmd", 1, 1, 0, 0}}));

    const Rows failed = {">>> Fehler in Messdatei <<<", " ", " ", " ", " ", " ", " "};
    const Rows blank = kel::TDataPreview::Cleared().Values;
    struct Case {
        std::string path;
        std::string label;
        Rows rows;
        int loads;
        std::size_t boxes; // the loader's own error box
    };
    const Case cases[] = {
        {broken, "broken.vmd", failed, 1, 1},
        {shortFile, "short.hhd", failed, 1, 1},
        {escaping, "escape.mfl", failed, 1, 1}, // the block loader's box with the reason
        {text, "", blank, 0, 0},
        {(folder / "dir.vmd").string(), "", blank, 0, 0},
        {(folder / "none.vmd").string(), "", blank, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        loads = 0;
        mainServices.messages.clear();
        const kel::TDataPreview p = preview(c.path);
        EXPECT_EQ(p.Label, c.label);
        EXPECT_EQ(p.Values, c.rows);
        EXPECT_EQ(p.Comment, "");
        EXPECT_EQ(loads, c.loads);
        EXPECT_EQ(mainServices.messages.size(), c.boxes);
    }
}

TEST(DataPreviewName, QuotedSelectionsAndExtensions)
{
    const std::pair<std::string, std::string> names[] = {
        {"/m/a.vmd", "/m/a.vmd"},
        {"/m/\"a.vmd\" \"b.vmd\"", "/m/a.vmd"},
        {"\"a.vmd\"", "a.vmd"},
        {"/m/\"a.vmd", "/m/a.vmd"},
    };
    for (const auto& [given, expected] : names)
        EXPECT_EQ(kel::PreviewSelectionName(given), expected) << given;

    for (const char* yes : {"a.mfl", "B.HHD", "/x.y/c.Vmd", "d.vlt"})
        EXPECT_TRUE(kel::IsPreviewFileName(yes)) << yes;
    for (const char* no : {"a.txt", "/m.vmd/x", "vmd", "a.vmd.bak", "a.msk"})
        EXPECT_FALSE(kel::IsPreviewFileName(no)) << no;
}

} // namespace
