#pragma once
// kelsynth for characteristic-value files (.vcd): the values a meter stores
// per channel for one measurement. Written from the format on its own with
// the encoders of Synth.h, so a file written here and read by the converter
// checks both sides.
//
// Items ("key=value", lists separated by commas, one entry per channel in
// the order of `channels`): see VcdHelpText().

#include "kelsynth/Synth.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel::synth {

struct VcdChannelSpec {
    int block = 0;          // 0 X1, 1 Y1, 2 Z1, 3 X2, 4 Y2, 5 Z2
    uint32_t flags = 0x07;  // flags cell: bit 0 A, 1 B, 2 C, 5 D present
    double a = 0.0;         // a_w (v_w, E_v)
    double b = 0.0;         // MTVV (a_ws)
    double c = 0.0;         // VDV (MSDV, t_e)
    double d = 0.0;         // PPV
    double overload = 0.0;  // %
    int unitKind = 0;
    double kbfMax = 0.0;
    double kbfTm = 0.0;
    int64_t kbfTime = 0;    // s after the start
    int weighting = 0;      // meter weighting code
    double kFactor = 1.0;
};

struct VcdDescription {
    int version = 1230;
    int kind = 1;
    int headerValue = 0;
    bool noise = false;
    int standard = 2;
    int criteria = 0;
    int64_t durationMs = 3600000;
    int64_t startSeconds = SecondsSince1990(2011, 3, 5, 14, 7, 9);
    std::optional<uint32_t> crcCell; // instead of the computed CRC
    std::vector<VcdChannelSpec> channels;
};

// Whole-body, ISO 2631, X1 Y1 Z1 with a_w 0.3, 0.4, 0.5 m/s^2, MTVV 0.6,
// 0.8, 1.0 and VDV 5, 6, 8, weightings Wd Wd Wk, k factors 1.4 1.4 1.
VcdDescription DefaultVcdDescription();

// The whole file (2,244 bytes). Both value sets carry the channels.
std::vector<uint8_t> SynthesizeVcd(const VcdDescription& d);

std::string ApplyVcdItem(VcdDescription& d, std::string_view item);
std::string ApplyVcdText(VcdDescription& d, std::string_view text);
std::string VcdHelpText();

} // namespace kel::synth
