#pragma once
// kelsynth: writes synthetic meter files (.vmd raw signal, .vlt long-term
// level data) from a small description, so tests and demos never need
// binary files in the repository.
//
// The encoders here are written from the meters' format on their own and
// share no code with the instrument library's decoders, so a file written
// here and read back there checks both sides.
//
// Description items are "key=value" texts (command-line arguments or lines
// of a description file); HelpText() lists them. Texts are UTF-8 and are
// written as Windows-1252.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kel::synth {

// ---- encoders -------------------------------------------------------------
// Low 24 bits of value, little-endian.
std::array<uint8_t, 3> EncodeCell(int64_t value);
// Low 48 bits of value, little-endian two's complement.
std::array<uint8_t, 6> EncodeInt48(int64_t value);
// Nearest Real6: exponent byte, two unused bytes (0), normalised 24-bit
// two's-complement mantissa. 0.0 gives six zero bytes. Magnitudes outside the
// format's range are clamped to its smallest / largest normalised value.
std::array<uint8_t, 6> EncodeReal6(double value);
// Seconds since 1990-01-01 00:00:00 as the 9-byte time field (bytes 6-8 zero).
std::array<uint8_t, 9> EncodeTimeField(int64_t secondsSince1990);
// CRC-16 (polynomial 0x1021, start 0, MSB first), computed bit by bit.
uint16_t Crc16(std::span<const uint8_t> bytes);
// Civil date and time -> seconds since 1990-01-01 00:00:00.
int64_t SecondsSince1990(int year, int month, int day, int hour, int minute, int second);

// ---- description ----------------------------------------------------------
struct SignalSpec {
    enum Kind { Sine, Const, Ramp };
    Kind kind = Sine;
    double frequency = 10.0; // Hz (sine)
    double amplitude = 1.0;  // physical unit (sine); slope per second (ramp)
    double offset = 0.0;     // physical unit, added (sine, ramp); the value (const)
    double at(double t) const;
    // The level a level file stores for the period starting at t: a sine's
    // r.m.s., otherwise the value at t.
    double level(double t) const;
};

struct ChannelSpec {
    int block = 0;            // 0 X1, 1 Y1, 2 Z1, 3 X2, 4 Y2, 5 Z2
    int channelIndex = -1;    // block-A index cell; -1 = block
    int weighting = 0;        // meter weighting code
    double kFactor = 1.0;
    double scale = 0.001;     // counts -> physical unit
    double offset = 0.0;
    int unitKind = 0;
    std::string name;         // empty = the block's name
    uint32_t flags = 0;       // block-B flags cell
    double channelFactor = 1.0;
    int blockValue = 0;
    SignalSpec signal;
};

struct Description {
    bool longTime = false;    // .vlt level file instead of a .vmd raw file
    bool oldLayout = false;   // the header before version 810 (raw files only)
    int version = -1;         // -1: 1010 raw, 800 old layout, 1020 level
    int kind = 1;             // measurement kind
    int standard = 2;
    int criteria = 0;
    int headerCell6 = 0;
    int headerCell333 = 0;
    bool noise = false;       // noise flag and noise words / records
    double rate = 1000.0;     // Hz (raw files)
    int periodLength = 1;     // s (level files, cell at 1689)
    int64_t startSeconds = SecondsSince1990(2024, 3, 5, 8, 30, 0);
    std::string idText = "KELSYNTH";
    std::string software = "r3.12";
    int64_t samples = 1000;   // frames (periods) written
    std::optional<int64_t> headerCount; // announced count; none = samples
    int pre = 0;
    int post = 0;
    std::optional<int64_t> channelCountCell; // none = number of channels
    std::optional<uint32_t> crcCell; // CRC cell instead of the computed CRC
    int overload = 0;         // level files: overload share in 0.1 %
    // Level files: the four values of a period record as multiples of the
    // channel's level (whole-body: running r.m.s., a_w, MTVV, VDV).
    std::array<double, 4> levelFactors{1.0, 1.25, 1.5, 1.75};
    std::vector<ChannelSpec> channels;

    int effectiveVersion() const;
};

// A description with three whole-body channels X1, Y1, Z1 (sines of 5, 10,
// 15 Hz), the starting point of every fixture.
Description DefaultDescription();

// The whole file.
std::vector<uint8_t> Synthesize(const Description& d);

// The duration cell of a description: whole seconds of its samples, 0 when
// they have none that a number can hold (a rate of 0 or below, a damaged
// header the readers must refuse).
int64_t DurationCell(const Description& d);

// Why the command line refuses to write a description (a rate of 0 or
// below, or a duration no cell can hold), or empty. The library writes such
// descriptions as damaged files for tests.
std::string DescriptionProblem(const Description& d);

// Applies one "key=value" item. Returns an empty string or an error text.
std::string ApplyItem(Description& d, std::string_view item);
// Applies the items of a description text (one per line, '#' comments).
std::string ApplyText(Description& d, std::string_view text);

std::string HelpText();

} // namespace kel::synth
