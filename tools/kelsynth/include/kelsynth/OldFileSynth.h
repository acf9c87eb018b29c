#pragma once
// kelsynth, older measurement files: a 400-byte header and 16-bit frames,
// and chains of them (a first file ".hhd" naming its continuation files).
//
// The writer has its own copy of the layout and shares no code with the
// data library's header reader, so a file written here and read there
// checks both sides.
//
// An old-file description is the ordinary description (Synth.h) plus the
// fields only these files have. From the ordinary description it takes:
// kind, version (-1 gives 109), rate (the sample interval 1/rate is stored
// as a single), start (stored as the recorder's seconds: seconds since
// 1970-01-01 of the civil time plus 18000), samples, count, pre, post,
// channelcount, crc (its low 16 bits), and per channel the block (its
// direction code X2 0, Y2 1, Z2 2, X1 3, Y1 4, Z1 5), indices (the channel
// code; default the direction code), scales, offsets, names (7 characters),
// chanfactors and signals. Samples are round((value - offset) / scale),
// clamped to 16 bits.

#include "kelsynth/Synth.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel::synth {

struct OldFileDescription {
    Description base;                     // kind 4 by default
    std::string nextName;                 // continuation name of the last file
    std::string text = "KELSYNTH";        // text field at 277 (11 characters)
    int value = 0;                        // value at 299
    int unitCode = 2;                     // unit code at 260
    std::vector<std::string> labels;      // per channel; none = the block names
    std::vector<int> directions;          // direction map entries; none = the block codes
    int chainFiles = 1;                   // files written by the command line
};

OldFileDescription DefaultOldDescription();

// One file. fileIndex shifts the signal time and the start time by
// fileIndex * samples * interval, as the files of a chain follow each other.
std::vector<uint8_t> SynthesizeOld(const OldFileDescription& d, int fileIndex = 0);

struct ChainFile {
    std::string name;                     // without folder
    std::vector<uint8_t> bytes;
};

// The name of continuation file i (1, 2, ...) of a chain whose first file is
// firstName: its stem and the extension ".001", ".002", ...
std::string ContinuationName(const std::string& firstName, int index);

// A chain of `files` files: firstName (for example "REC.HHD") and its
// continuation files, each naming the next; the last names d.nextName.
std::vector<ChainFile> SynthesizeOldChain(const OldFileDescription& d, const std::string& firstName, int files);

// Applies one "key=value" item: the old-file keys (next, text, value, unit,
// labels, directions, chain) here, every other key to the base description.
std::string ApplyOldItem(OldFileDescription& d, std::string_view item);

std::string OldHelpText();

// Applies the items of a description text (one per line, '#' comments):
// the old-file keys first, then the rest through ApplyText.
std::string ApplyOldText(OldFileDescription& d, std::string_view text);

} // namespace kel::synth
