// kelsynth: the command-line front of the synthetic meter-file writer.
#include "kelsynth/OldFileSynth.h"
#include "kelsynth/Synth.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

bool endsWithVlt(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".vlt";
}

// Written beside the target and renamed over it, so a failed run never
// leaves half a file under the final name.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace kel::synth;
    if (WantsOldFile(argc, argv))
        return OldFileMain(argc, argv);
    Description d = DefaultDescription();
    std::string outPath;
    bool typeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::cout << HelpText() << "\n" << OldHelpText();
            return 0;
        }
        std::string err;
        if (arg.rfind("out=", 0) == 0) {
            outPath = arg.substr(4);
            if (!typeGiven)
                d.longTime = endsWithVlt(outPath);
        } else if (arg.rfind("desc=", 0) == 0) {
            std::ifstream in(arg.substr(5));
            if (!in) {
                std::cerr << "kelsynth: cannot read " << arg.substr(5) << "\n";
                return 2;
            }
            std::stringstream text;
            text << in.rdbuf();
            err = ApplyText(d, text.str());
        } else {
            typeGiven = typeGiven || arg.rfind("type=", 0) == 0;
            err = ApplyItem(d, arg);
        }
        if (!err.empty()) {
            std::cerr << "kelsynth: " << err << "\n";
            return 2;
        }
    }
    if (outPath.empty()) {
        std::cerr << "kelsynth: out=FILE is missing (see --help)\n";
        return 2;
    }
    if (!writeFile(outPath, Synthesize(d))) {
        std::cerr << "kelsynth: cannot write " << outPath << "\n";
        return 1;
    }
    return 0;
}
