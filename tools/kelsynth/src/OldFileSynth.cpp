/*
 * Builds old-format measurement files. SynthesizeOld fills a zeroed 400-byte header by writing
 * little-endian fields at fixed offsets, writes the CRC of the first 398 bytes last, then appends
 * one signed 16-bit sample per channel per frame. SynthesizeOldChain calls it once per file, with
 * a copy of the description whose continuation name points at the next file and whose file index
 * shifts the time. ApplyOldItem and ApplyOldText handle the old-file keys and pass every other
 * item to ApplyItem or ApplyText.
 */
#include "kelsynth/OldFileSynth.h"

#include "support/Cp1252.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace kel::synth {

// The writer's own copy of the 400-byte header layout.
namespace {
constexpr std::size_t HeaderBytes = 400;
// Byte offsets from the start of the file; the six 30-byte channel blocks from 18 end at 198, the
// six 9-byte labels from 206 end at 260, and the six 2-byte direction entries from 301 end at 313.
enum : std::size_t {
    oVersion = 0, oChannels = 2, oKind = 4, oDuration = 6, oInterval = 10, oStart = 14, oBlock0 = 18,
    oCount = 198, oPre = 202, oPost = 204, oLabel0 = 206, oUnit = 260, oNext = 264, oText = 277,
    oValue = 299, oDirections = 301, oCrc = 398,
};
constexpr std::size_t BlockBytes = 30;
// Offsets inside a block: a code byte, two doubles (scale 3..10, offset 11..18), a 7-byte name
// 19..25 and a single 26..29, filling the 30 bytes.
enum : std::size_t { cCode = 0, cScale = 3, cOffset = 11, cName = 19, cFactor = 26 };

// Description blocks X1 Y1 Z1 X2 Y2 Z2 -> direction codes.
constexpr int kBlockDirection[6] = {3, 4, 5, 0, 1, 2};
constexpr const char* kBlockLabel[6] = {"X1", "Y1", "Z1", "X2", "Y2", "Z2"};

// Seconds from 1970-01-01 to 1990-01-01, and the recorder's 18000 s shift.
constexpr int64_t UnixTo1990 = 631152000;
constexpr int64_t RecorderShift = 18000;

// Stores the low `bytes` bytes of value, least significant first, and drops the rest; a negative
// value cast to uint64_t comes out in two's complement, so -1 with 2 bytes gives FF FF.
void putLE(std::vector<uint8_t>& out, std::size_t at, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

void putSingle(std::vector<uint8_t>& out, std::size_t at, float value)
{
    putLE(out, at, std::bit_cast<uint32_t>(value), 4);
}

void putDouble(std::vector<uint8_t>& out, std::size_t at, double value)
{
    putLE(out, at, std::bit_cast<uint64_t>(value), 8);
}

// The text is converted to Windows-1252 and cut to size; a shorter text leaves the remaining bytes
// as they were, zero in a fresh header, and a full-length one gets no terminator.
void putField(std::vector<uint8_t>& out, std::size_t at, const std::string& utf8, std::size_t size)
{
    const std::string bytes = utf8ToCp1252(utf8);
    for (std::size_t i = 0; i < size && i < bytes.size(); ++i)
        out[at + i] = static_cast<uint8_t>(bytes[i]);
}

// getline drops a trailing empty item, so "a,,b" gives three items, "a," gives one and an empty
// value none.
std::vector<std::string> commaList(std::string_view value)
{
    std::vector<std::string> items;
    std::string item;
    std::istringstream in{std::string(value)};
    while (std::getline(in, item, ','))
        items.push_back(item);
    return items;
}

// Rounded through float so the times and the duration use exactly the interval stored as a single;
// rate 1000 gives 0.001f, slightly above 0.001.
double intervalOf(const Description& b)
{
    return static_cast<double>(static_cast<float>(1.0 / b.rate));
}

} // namespace

OldFileDescription DefaultOldDescription()
{
    OldFileDescription d;
    d.base = DefaultDescription();
    d.base.kind = 4;
    return d;
}

std::vector<uint8_t> SynthesizeOld(const OldFileDescription& d, int fileIndex)
{
    const Description& b = d.base;
    const auto n = b.channels.size();
    const int64_t frames = std::max<int64_t>(b.samples, 0);
    const double interval = intervalOf(b);
    // File i starts after i full files: with 1000 frames at rate 1000, file 2 starts near 2 s.
    const double t0 = static_cast<double>(fileIndex) * static_cast<double>(frames) * interval;

    std::vector<uint8_t> out(HeaderBytes, 0);
    putLE(out, oVersion, static_cast<uint64_t>(b.version < 0 ? 109 : b.version), 2);
    putLE(out, oChannels, static_cast<uint64_t>(b.channelCountCell.value_or(static_cast<int64_t>(n))), 2);
    out[oKind] = static_cast<uint8_t>(b.kind);
    putSingle(out, oDuration, static_cast<float>(static_cast<double>(frames) * interval));
    putSingle(out, oInterval, static_cast<float>(interval));
    // startSeconds counts from 1990, so adding the 1970-to-1990 seconds, the recorder shift and
    // the rounded file offset gives the recorder's time, stored as its low 32 bits.
    const int64_t start = b.startSeconds + UnixTo1990 + RecorderShift + static_cast<int64_t>(std::llround(t0));
    putLE(out, oStart, static_cast<uint64_t>(start), 4);
    // Only the first six channels get a block, a label and a direction entry; c.block must be 0..5
    // since it indexes the six-entry tables.
    for (std::size_t i = 0; i < n && i < 6; ++i) {
        const ChannelSpec& c = b.channels[i];
        const std::size_t at = oBlock0 + i * BlockBytes;
        const int direction = kBlockDirection[c.block];
        out[at + cCode] = static_cast<uint8_t>(c.channelIndex < 0 ? direction : c.channelIndex);
        putDouble(out, at + cScale, c.scale);
        putDouble(out, at + cOffset, c.offset);
        putField(out, at + cName, c.name.empty() ? kBlockLabel[c.block] : c.name, 7);
        putSingle(out, at + cFactor, static_cast<float>(c.channelFactor));
        // Labels sit in 9-byte slots from 206, so the second channel's label starts at 215.
        putField(out, oLabel0 + 9 * i, i < d.labels.size() ? d.labels[i] : kBlockLabel[c.block], 9);
        const int mapped = i < d.directions.size() ? d.directions[i] : direction;
        putLE(out, oDirections + 2 * i, static_cast<uint64_t>(mapped), 2);
    }
    // Slots without a channel take a given direction entry or else their own index.
    for (std::size_t i = n; i < 6; ++i)
        putLE(out, oDirections + 2 * i, i < d.directions.size() ? static_cast<uint64_t>(d.directions[i]) : i, 2);
    putLE(out, oCount, static_cast<uint64_t>(b.headerCount.value_or(frames)), 4);
    putLE(out, oPre, static_cast<uint64_t>(b.pre), 2);
    putLE(out, oPost, static_cast<uint64_t>(b.post), 2);
    putLE(out, oUnit, static_cast<uint64_t>(d.unitCode), 2);
    putField(out, oNext, d.nextName, 13);
    putField(out, oText, d.text, 11);
    putLE(out, oValue, static_cast<uint64_t>(d.value), 2);
    // Must come after every other header field, since the CRC covers bytes 0..397; a crcCell
    // replaces it with its low 16 bits.
    const uint16_t crc = b.crcCell ? static_cast<uint16_t>(*b.crcCell) : Crc16(std::span(out).first(oCrc));
    putLE(out, oCrc, crc, 2);

    out.reserve(HeaderBytes + static_cast<std::size_t>(frames) * n * 2);
    for (int64_t k = 0; k < frames; ++k) {
        const double t = t0 + static_cast<double>(k) * interval;
        for (const ChannelSpec& c : b.channels) {
            // With offset 0 and scale 0.001, a value of 0.5 gives 500 counts and 40 gives 40000,
            // clamped to 32767 before the cast.
            const double counts = std::round((c.signal.at(t) - c.offset) / c.scale);
            const auto v = static_cast<int16_t>(std::clamp(counts, -32768.0, 32767.0));
            out.push_back(static_cast<uint8_t>(v));
            out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        }
    }
    return out;
}

// Uses the stem only, so "REC.HHD" with index 1 gives "REC.001" and a folder is dropped; the index
// is taken modulo 1000.
std::string ContinuationName(const std::string& firstName, int index)
{
    char ext[8];
    std::snprintf(ext, sizeof ext, ".%03d", index % 1000);
    return std::filesystem::path(firstName).stem().string() + ext;
}

std::vector<ChainFile> SynthesizeOldChain(const OldFileDescription& d, const std::string& firstName, int files)
{
    std::vector<ChainFile> chain;
    // Each file gets its own copy; all but the last point at the next continuation, the last keeps
    // d.nextName, and files of 0 or less give an empty chain.
    for (int i = 0; i < files; ++i) {
        OldFileDescription one = d;
        if (i + 1 < files)
            one.nextName = ContinuationName(firstName, i + 1);
        chain.push_back({i == 0 ? firstName : ContinuationName(firstName, i), SynthesizeOld(one, i)});
    }
    return chain;
}

std::string ApplyOldItem(OldFileDescription& d, std::string_view item)
{
    const auto eq = item.find('=');
    // An item without '=' gets an empty key and value and so ends in ApplyItem.
    const std::string key(item.substr(0, eq == std::string_view::npos ? 0 : eq));
    const std::string value(eq == std::string_view::npos ? "" : item.substr(eq + 1));
    // The whole value must parse as a decimal integer; the long is then narrowed to int.
    auto toInt = [&](int& field) -> std::string {
        char* end = nullptr;
        const long v = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0')
            return key + ": not an integer";
        field = static_cast<int>(v);
        return {};
    };
    if (key == "type")
        return value == "hhd" ? std::string() : "type: hhd for old files";
    if (key == "next") { d.nextName = value; return {}; }
    if (key == "text") { d.text = value; return {}; }
    if (key == "value") return toInt(d.value);
    if (key == "unit") return toInt(d.unitCode);
    if (key == "chain") {
        const std::string err = toInt(d.chainFiles);
        return err.empty() && (d.chainFiles < 1 || d.chainFiles > 999) ? "chain: 1..999 files" : err;
    }
    if (key == "labels") { d.labels = commaList(value); return {}; }
    if (key == "directions") {
        // Cleared first; a bad entry returns with the entries before it kept.
        d.directions.clear();
        for (const std::string& s : commaList(value)) {
            char* end = nullptr;
            const long v = std::strtol(s.c_str(), &end, 10);
            if (s.empty() || *end != '\0')
                return "directions: not an integer: " + s;
            d.directions.push_back(static_cast<int>(v));
        }
        return {};
    }
    return ApplyItem(d.base, item);
}

std::string OldHelpText()
{
    return R"(usage: kelsynth out=FILE.hhd [type=hhd] [chain=N] [key=value ...]

Writes an older measurement file: a 400-byte header and 16-bit frames. With
chain=N it writes N files, FILE.hhd and its continuation files FILE.001,
FILE.002, ... in the same folder, each naming the next. Every key of the
ordinary description applies (kelsynth --help); kind defaults to 4 and
version to 109. Further keys:
  chain=N               files in the chain (default 1)
  next=NAME             continuation name written into the last file
  text=TEXT value=N     text field (11 characters) and value at 299
  unit=N                unit code (default 2)
  labels=...            channel labels (9 characters; default X1, Y1, ...)
  directions=...        direction map entries (default the channels' codes)
The key indices=... gives the channel codes of the blocks (default their
direction codes). A hand-arm HiDyn file (kind=3) records each axis twice,
a first range of code 0..2 followed by its second range of code 3..5:
  kind=3 channels=X2,X1,Y2,Y1,Z2,Z1 indices=0,3,1,4,2,5
)";
}

std::string ApplyOldText(OldFileDescription& d, std::string_view text)
{
    // Lines with an old-file key and an '=' are applied at once, in order, with trailing spaces,
    // tabs and carriage returns removed. Every other line, comments and keyless lines included, is
    // gathered and passed to ApplyText after them, so an old-key error stops before any base item
    // is applied.
    static const std::string_view ownKeys[] = {"type", "next", "text", "value", "unit", "chain", "labels", "directions"};
    std::string rest;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find_first_not_of(" \t");
        const std::string_view item = first == std::string::npos ? std::string_view() : std::string_view(line).substr(first);
        const std::string_view key = item.substr(0, item.find('='));
        if (std::find(std::begin(ownKeys), std::end(ownKeys), key) == std::end(ownKeys) || key == item) {
            rest += line + "\n";
            continue;
        }
        std::string trimmed(item);
        while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t' || trimmed.back() == '\r'))
            trimmed.pop_back();
        if (std::string err = ApplyOldItem(d, trimmed); !err.empty())
            return err;
    }
    return ApplyText(d.base, rest);
}

} // namespace kel::synth
