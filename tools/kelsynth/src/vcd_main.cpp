// kelsynth's front for characteristic-value files: chosen by out=FILE.vcd
// or type=vcd; the other items are those of VcdHelpText().
#include "vcd_main.h"

#include "kelsynth/VcdSynth.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace kel::synth {

namespace {

// The comparison ignores case, so "x.VCD" counts as a .vcd path.
bool isVcdPath(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".vcd";
}

} // namespace

bool IsVcdRequest(int argc, char** argv)
{
    // The whole command line is scanned, so the decision is made before any item is applied.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "type=vcd" || (arg.rfind("out=", 0) == 0 && isVcdPath(arg.substr(4))))
            return true;
    }
    return false;
}

int RunVcdMain(int argc, char** argv)
{
    VcdDescription d = DefaultVcdDescription();
    std::string outPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string err;
        // type=vcd only selects this front and is not an item of the description.
        if (arg == "type=vcd")
            continue;
        // Help prints only the .vcd items and exits 0, even when other items came before it.
        if (arg == "-h" || arg == "--help") {
            std::cout << VcdHelpText();
            return 0;
        }
        if (arg.rfind("out=", 0) == 0) {
            outPath = arg.substr(4);
        } else if (arg.rfind("desc=", 0) == 0) {
            // The whole description file is read into one string through rdbuf and applied at
            // once.
            std::ifstream in(arg.substr(5));
            if (!in) {
                std::cerr << "kelsynth: cannot read " << arg.substr(5) << "\n";
                return 2;
            }
            std::stringstream text;
            text << in.rdbuf();
            err = ApplyVcdText(d, text.str());
        } else {
            err = ApplyVcdItem(d, arg);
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
    const std::vector<uint8_t> bytes = SynthesizeVcd(d);
    // The bytes go to a ".tmp" file beside outPath first, so outPath is only replaced after the
    // whole content has been written.
    const std::string tmp = outPath + ".tmp";
    {
        // The inner scope closes the stream, flushing it, before the rename runs.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << "kelsynth: cannot write " << outPath << "\n";
            return 1;
        }
    }
    std::error_code ec;
    // The error_code overload reports a failed rename in ec instead of throwing.
    std::filesystem::rename(tmp, outPath, ec);
    if (ec) {
        std::cerr << "kelsynth: cannot write " << outPath << "\n";
        return 1;
    }
    return 0;
}

} // namespace kel::synth
