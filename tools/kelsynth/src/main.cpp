// kelsynth: the command-line front of the synthetic meter-file writer.
#include "kelsynth/OldFileSynth.h"
#include "kelsynth/Synth.h"
#include "kelsynth/VcdSynth.h"
#include "FileIo.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// Only the extension after the last dot is lowercased, so lowerExt must already be lower case:
// "runs/A.VLT" gives ".vlt" and matches ".vlt", while "a.vlt.bak" gives ".bak" and does not.
bool hasExtension(const std::string& path, const char* lowerExt)
{
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == lowerExt;
}

bool endsWithVlt(const std::string& path) { return hasExtension(path, ".vlt"); }

// Characteristic-value files (.vcd) and older measurement files (.hhd) have
// descriptions of their own: "type=<kind>" or an out= name "*.<kind>".
bool isTypeRequest(int argc, char** argv, const std::string& kind)
{
    // Every argument is scanned before any is parsed, so a type= or out= item anywhere on the line
    // picks the format; main asks for "vcd" first, so a line that names both kinds yields the .vcd
    // writer.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "type=" + kind || (arg.rfind("out=", 0) == 0 && hasExtension(arg.substr(4), ("." + kind).c_str())))
            return true;
    }
    return false;
}

// The chain's files beside outPath, each written whole or not at all.
bool writeOldChain(const std::string& outPath, const kel::synth::OldFileDescription& od)
{
    const std::filesystem::path out(outPath);
    // Each synthesized file goes into outPath's folder under its own name; writing stops at the
    // first failure, and the files already written stay.
    for (const auto& f : kel::synth::SynthesizeOldChain(od, out.filename().string(), od.chainFiles)) {
        const std::string path = (out.parent_path() / f.name).string();
        if (!kel::synth::WriteFileReplacing(path, f.bytes)) {
            std::cerr << "kelsynth: cannot write " << path << "\n";
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace kel::synth;
    const bool vcd = isTypeRequest(argc, argv, "vcd");
    // Only one of vd, od and d receives the arguments: .vcd, then .hhd, then the meter-file
    // description as the fallback.
    const bool old = !vcd && isTypeRequest(argc, argv, "hhd");
    VcdDescription vd = DefaultVcdDescription();
    OldFileDescription od = DefaultOldDescription();
    Description d = DefaultDescription();
    std::string outPath;
    bool typeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::cout << HelpText() << "\n" << VcdHelpText() << "\n" << OldHelpText();
            return 0;
        }
        std::string err;
        if (arg.rfind("out=", 0) == 0) {
            outPath = arg.substr(4);
            // An earlier type= item keeps its choice; otherwise a ".vlt" output name alone selects
            // a long-time file.
            if (!typeGiven)
                d.longTime = endsWithVlt(outPath);
        } else if (arg.rfind("desc=", 0) == 0) {
            std::string text;
            if (!ReadTextFile(arg.substr(5), text)) {
                std::cerr << "kelsynth: cannot read " << arg.substr(5) << "\n";
                return 2;
            }
            // A desc= file goes to whichever description the mode selected, like the items typed
            // on the line.
            err = vcd ? ApplyVcdText(vd, text) : old ? ApplyOldText(od, text) : ApplyText(d, text);
        } else if (vcd) {
            // type=vcd has already chosen the mode and is not passed on as an item.
            if (arg != "type=vcd")
                err = ApplyVcdItem(vd, arg);
        } else if (old) {
            err = ApplyOldItem(od, arg);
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
    // The older-file chain is written without the description check that follows; its exit code is
    // 0 or 1.
    if (old)
        return writeOldChain(outPath, od) ? 0 : 1;
    // Only the meter-file description is checked; in .vcd mode the problem text is always empty.
    if (const std::string problem = vcd ? std::string() : DescriptionProblem(d); !problem.empty()) {
        std::cerr << "kelsynth: " << problem << "\n";
        return 2;
    }
    // Exit codes: 2 for bad arguments or descriptions, 1 when the file cannot be written, 0 on
    // success.
    if (!WriteFileReplacing(outPath, vcd ? SynthesizeVcd(vd) : Synthesize(d))) {
        std::cerr << "kelsynth: cannot write " << outPath << "\n";
        return 1;
    }
    return 0;
}
