// tremoda-cli load, run in-process on chains written by kelsynth's library.
#include "Commands.h"

#include "kelsynth/OldFileSynth.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, named after the process id under the temp directory, created in
// SetUp and removed with its contents in TearDown.
class LoadCommand : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("kel_cli_load_" + std::to_string(::getpid()));

    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // Builds an old-style chain starting with the named file, each file holding 10 samples of the
    // given kind, and returns the written paths in chain order; ApplyOldItem returns an empty
    // string when it accepts an item.
    std::vector<std::string> writeChain(const std::string& first, int files, int kind)
    {
        auto d = kel::synth::DefaultOldDescription();
        EXPECT_EQ(kel::synth::ApplyOldItem(d, "samples=10"), "");
        EXPECT_EQ(kel::synth::ApplyOldItem(d, "kind=" + std::to_string(kind)), "");
        std::vector<std::string> paths;
        for (const auto& f : kel::synth::SynthesizeOldChain(d, first, files)) {
            std::ofstream(dir / f.name, std::ios::binary)
                .write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
            paths.push_back((dir / f.name).string());
        }
        return paths;
    }

    // Runs cmdLoad in-process and returns its status, handing back standard output while the error
    // stream is discarded.
    int run(const std::vector<std::string>& args, std::string& out)
    {
        std::ostringstream o, e;
        const int status = kel::cli::cmdLoad(args, o, e);
        out = o.str();
        return status;
    }
};

TEST_F(LoadCommand, ChainWithAMissingContinuationReportsTheBox)
{
    const auto paths = writeChain("REC.HHD", 3, 4);
    // Removing the third file leaves the second pointing to a continuation that is absent.
    fs::remove(paths[2]);
    std::string out;
    EXPECT_EQ(run({paths[0]}, out), 0);
    EXPECT_NE(out.find("\"result\": 0"), std::string::npos) << out;
    // Loading stops at the gap but still succeeds with the two files present.
    EXPECT_NE(out.find("\"FileCount\": 2"), std::string::npos) << out;
    // The message and the path appear JSON-escaped, with the CR LF separator written as \r\n.
    EXPECT_NE(out.find("Messdatei nicht vorhanden:  (Datei nicht vorhanden)\\r\\n" + paths[2]), std::string::npos)
        << out;
    EXPECT_NE(out.find("\"StartTime\": \"2024-03-05T08:30:00.000\""), std::string::npos) << out;
}

// A file that ends before its header's count loads without a box (the
// program tells where the data are used); the output keeps both counts.
TEST_F(LoadCommand, FileCutShortKeepsTheAnnouncedCount)
{
    const auto paths = writeChain("KURZ.HHD", 1, 1);
    // Shortening the file by 2 × channel count × 4 bytes leaves 6 of the 10 announced samples
    // readable.
    fs::resize_file(paths[0], fs::file_size(paths[0]) - 2 * kel::synth::DefaultOldDescription().base.channels.size() * 4);
    std::string out;
    EXPECT_EQ(run({paths[0]}, out), 0);
    EXPECT_NE(out.find("\"SampleCount\": 6,"), std::string::npos) << out;
    EXPECT_NE(out.find("\"AnnouncedSamples\": 10,"), std::string::npos) << out;
    EXPECT_NE(out.find("\"messages\": []"), std::string::npos) << out;
}

TEST_F(LoadCommand, ListOfDifferentKindsFails)
{
    // Kinds 1 and 5 differ, so loading both as one list is refused.
    const std::string a = writeChain("A.HHD", 1, 1)[0];
    const std::string b = writeChain("B.HHD", 1, 5)[0];
    std::string out;
    EXPECT_EQ(run({"--list", a, b}, out), 1);
    EXPECT_NE(out.find("\"result\": -1"), std::string::npos) << out;
    EXPECT_NE(out.find("\"msg\": \"Messdateien mit unterschiedlicher Messart!\""), std::string::npos) << out;
}

TEST_F(LoadCommand, UsageErrors)
{
    std::string out;
    // No argument, or two paths without --list, is a usage error with status 2.
    EXPECT_EQ(run({}, out), 2);
    EXPECT_EQ(run({"a", "b"}, out), 2);
}

} // namespace
