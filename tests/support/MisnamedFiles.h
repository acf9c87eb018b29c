#pragma once
// Meter files under another kind's extension. The meters' kinds are told
// apart by their extension alone (no kind field), so each reader must find
// by its own format's rules that the bytes are not what the name says.
// Contents: each kind kelsynth writes, in the versions where the readers'
// gates differ, and bytes that are no meter file at all.
#include "kelsynth/OldFileSynth.h"
#include "kelsynth/Synth.h"
#include "kelsynth/VcdSynth.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel::test {

enum class MeterKind { Raw, Level, Values, Older, None };

struct MeterContent {
    std::string name;
    MeterKind kind;
    std::vector<uint8_t> bytes;
};

// The extension a kind is written under (".hhd" for the older files: the
// first file of a chain, read by any name that is not .vmd or .vlt).
inline const char* ExtensionOf(MeterKind kind)
{
    switch (kind) {
    case MeterKind::Raw: return ".vmd";
    case MeterKind::Level: return ".vlt";
    case MeterKind::Values: return ".vcd";
    case MeterKind::Older: return ".hhd";
    case MeterKind::None: break;
    }
    return "";
}

inline std::vector<MeterContent> MeterContents()
{
    auto meter = [](std::initializer_list<const char*> items) {
        synth::Description d = synth::DefaultDescription();
        for (const char* item : items)
            (void)synth::ApplyItem(d, item);
        return synth::Synthesize(d);
    };
    auto values = [](const char* version) {
        synth::VcdDescription d = synth::DefaultVcdDescription();
        (void)synth::ApplyVcdItem(d, version);
        return synth::SynthesizeVcd(d);
    };
    std::vector<uint8_t> noise(5000);
    uint32_t x = 12345;
    for (uint8_t& b : noise) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    auto cut = [](std::vector<uint8_t> b, std::size_t size) {
        b.resize(size);
        return b;
    };
    const std::vector<uint8_t> raw = meter({});
    return {
        // 1010: no period length a level reader would check; 999: no CRC.
        {"raw-signal file 1010", MeterKind::Raw, raw},
        {"raw-signal file 999", MeterKind::Raw, meter({"version=999"})},
        {"raw-signal file 1100", MeterKind::Raw, meter({"version=1100"})},
        {"raw-signal file before 810", MeterKind::Raw, meter({"layout=pre810"})},
        {"quiet raw-signal file 1010", MeterKind::Raw, meter({"signals=sine:5:0.001,sine:10:0.001,sine:15:0.001"})},
        {"level file 1020", MeterKind::Level, meter({"type=vlt", "samples=30", "period=60"})},
        {"level file 1010", MeterKind::Level, meter({"type=vlt", "samples=30", "version=1010"})},
        {"characteristic values 1230", MeterKind::Values, values("version=1230")},
        {"characteristic values 1099", MeterKind::Values, values("version=1099")},
        {"older file", MeterKind::Older, synth::SynthesizeOld(synth::DefaultOldDescription())},
        {"empty file", MeterKind::None, {}},
        {"random bytes", MeterKind::None, noise},
        {"raw-signal file cut inside its header", MeterKind::None, cut(raw, 2000)},
        {"characteristic values cut short", MeterKind::None, cut(values("version=1099"), 1000)},
    };
}

} // namespace kel::test
