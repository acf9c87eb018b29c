/*
 * Builds a characteristic-value file: a fixed 2244-byte record of header cells, two sets of six
 * per-channel blocks and a closing CRC-16 cell, with no sample data. ApplyVcdText passes lines to
 * ApplyVcdItem, which fills a VcdDescription and its VcdChannelSpec list. SynthesizeVcd then lays
 * the fields out with the cell, real and 48-bit encoders and Crc16 from the meter-file writer. As
 * in that writer, per-channel lists need channels= first.
 */
#include "kelsynth/VcdSynth.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace kel::synth {

namespace {

constexpr std::size_t kFileSize = 2244;
// The CRC cell takes the last three bytes and covers everything before it.
constexpr std::size_t kCrc = 2241;
// Blocks start at byte 93 and are 147 bytes each; the 12 blocks of the two sets end at byte 1857,
// before the CRC.
constexpr std::size_t kBlocks = 93;
constexpr std::size_t kBlockSize = 147;
constexpr const char* kNames[6] = {"X1", "Y1", "Z1", "X2", "Y2", "Z2"};

// Copies byte by byte; the caller must keep at + N within out's size.
template <std::size_t N>
void put(std::vector<uint8_t>& out, std::size_t at, const std::array<uint8_t, N>& bytes)
{
    for (std::size_t i = 0; i < N; ++i)
        out[at + i] = bytes[i];
}

// Both sets get the flags, the five reals a, b, c, overload and d, and a 1 in the cells at +0 and
// +141. Only the second set writes unitKind and the kbf values, so those slots stay zero in the
// first set.
void putBlock(std::vector<uint8_t>& out, std::size_t at, const VcdChannelSpec& c, bool secondSet)
{
    put(out, at + 0, EncodeCell(1));
    put(out, at + 3, EncodeCell(c.flags));
    put(out, at + 9, EncodeReal6(c.a));
    put(out, at + 15, EncodeReal6(c.b));
    put(out, at + 21, EncodeReal6(c.c));
    put(out, at + 27, EncodeReal6(c.overload));
    put(out, at + 57, EncodeReal6(c.d));
    put(out, at + 141, EncodeCell(1));
    if (secondSet) {
        put(out, at + 33, EncodeCell(c.unitKind));
        put(out, at + 39, EncodeReal6(c.kbfMax));
        put(out, at + 45, EncodeReal6(c.kbfTm));
        put(out, at + 51, EncodeInt48(c.kbfTime));
    }
}

// Base 0 accepts hexadecimal and octal forms. The string must be non-empty and fully consumed.
bool toInt(const std::string& s, int64_t& v)
{
    char* end = nullptr;
    v = std::strtoll(s.c_str(), &end, 0);
    return !s.empty() && end && *end == '\0';
}

bool toDouble(const std::string& s, double& v)
{
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0';
}

// Keeps empty entries, so "1,,2" gives three entries and an empty value gives one.
std::vector<std::string> splitList(std::string_view s)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char ch : s) {
        if (ch == ',') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    parts.push_back(cur);
    return parts;
}

} // namespace

// Creates three channels, X1, Y1 and Z1, that take their values by index from these arrays; Z1,
// for example, gets a 0.5, b 1.0, c 8.0, weighting 7 and k factor 1.0.
VcdDescription DefaultVcdDescription()
{
    VcdDescription d;
    const double a[3] = {0.3, 0.4, 0.5}, b[3] = {0.6, 0.8, 1.0}, c[3] = {5.0, 6.0, 8.0};
    const int w[3] = {3, 3, 7};
    const double k[3] = {1.4, 1.4, 1.0};
    for (int i = 0; i < 3; ++i) {
        VcdChannelSpec ch;
        ch.block = i;
        ch.a = a[i];
        ch.b = b[i];
        ch.c = c[i];
        ch.weighting = w[i];
        ch.kFactor = k[i];
        d.channels.push_back(ch);
    }
    return d;
}

// A channel on block k writes its weighting at 39 + 3k and its k factor at 57 + 6k, and fills
// blocks k and k + 6. For Z1 (k = 2) those blocks start at 387 and 1269.
std::vector<uint8_t> SynthesizeVcd(const VcdDescription& d)
{
    std::vector<uint8_t> out(kFileSize, 0);
    put(out, 0, EncodeCell(d.version));
    // The duration is stored in milliseconds as a 48-bit integer.
    put(out, 3, EncodeInt48(d.durationMs));
    put(out, 9, EncodeTimeField(d.startSeconds));
    put(out, 18, EncodeCell(d.kind));
    put(out, 21, EncodeCell(d.headerValue));
    put(out, 24, EncodeCell(d.noise ? 1 : 0));
    put(out, 27, EncodeCell(d.standard));
    put(out, 33, EncodeCell(d.criteria));
    for (const VcdChannelSpec& c : d.channels) {
        const auto k = static_cast<std::size_t>(c.block);
        put(out, 39 + 3 * k, EncodeCell(c.weighting));
        put(out, 57 + 6 * k, EncodeReal6(c.kFactor));
        putBlock(out, kBlocks + kBlockSize * k, c, false);
        putBlock(out, kBlocks + kBlockSize * (k + 6), c, true);
    }
    // The CRC covers the first kCrc bytes, unless crc= supplied the value to store.
    const uint32_t crc = d.crcCell ? *d.crcCell : Crc16(std::span<const uint8_t>(out.data(), kCrc));
    put(out, kCrc, EncodeCell(crc));
    return out;
}

// Parses one key=value item into d and returns an empty string on success, or a message otherwise.
std::string ApplyVcdItem(VcdDescription& d, std::string_view item)
{
    const auto eq = item.find('=');
    if (eq == std::string_view::npos)
        return "expected key=value: " + std::string(item);
    const std::string key(item.substr(0, eq));
    const std::string value(item.substr(eq + 1));
    int64_t i = 0;

    auto intField = [&](auto& field) -> std::string {
        if (!toInt(value, i))
            return key + ": an integer";
        field = static_cast<std::remove_reference_t<decltype(field)>>(i);
        return {};
    };
    // One list entry per channel, in the order of `channels`.
    auto each = [&](auto member, bool isInt) -> std::string {
        // Integer entries go through i and then double before the cast into the member, so one
        // loop serves both real and integer members. When an entry fails, the entries before it
        // stay written.
        const auto parts = splitList(value);
        if (parts.size() != d.channels.size())
            return key + ": one value per channel (" + std::to_string(d.channels.size()) + ")";
        for (std::size_t n = 0; n < parts.size(); ++n) {
            double x = 0.0;
            if (isInt ? !toInt(parts[n], i) : !toDouble(parts[n], x))
                return key + ": bad value '" + parts[n] + "'";
            d.channels[n].*member = static_cast<std::remove_reference_t<decltype(d.channels[n].*member)>>(
                isInt ? static_cast<double>(i) : x);
        }
        return {};
    };

    if (key == "version") return intField(d.version);
    if (key == "kind") return intField(d.kind);
    if (key == "header") return intField(d.headerValue);
    if (key == "standard") return intField(d.standard);
    if (key == "criteria") return intField(d.criteria);
    if (key == "noise") {
        if (!toInt(value, i))
            return "noise: 0 or 1";
        // Any non-zero integer turns noise on.
        d.noise = i != 0;
        return {};
    }
    if (key == "duration") {
        double s = 0.0;
        // The cell holds whole milliseconds in 48 bits.
        constexpr double MaxSeconds = 140737488355.327; // (2^47 - 1) ms
        if (!toDouble(value, s) || !(s >= 0.0 && s <= MaxSeconds))
            return "duration: seconds from 0 to 140737488355.327";
        // Rounds half up to whole milliseconds: 1.2345 s gives 1234.5 + 0.5, which is stored as
        // 1235.
        d.durationMs = static_cast<int64_t>(s * 1000.0 + 0.5);
        return {};
    }
    if (key == "crc") {
        if (!toInt(value, i) || i < 0 || i > 0xFFFFFF)
            return "crc: a cell value 0..16777215";
        d.crcCell = static_cast<uint32_t>(i);
        return {};
    }
    if (key == "start") {
        int y = 0, mo = 0, da = 0, h = 0, mi = 0, s = 0;
        if (std::sscanf(value.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &da, &h, &mi, &s) != 6)
            return "start: YYYY-MM-DDTHH:MM:SS";
        d.startSeconds = SecondsSince1990(y, mo, da, h, mi, s);
        return {};
    }
    if (key == "startsec") {
        // The raw time field, also beyond any calendar date.
        if (!toInt(value, i) || i < -(int64_t(1) << 47) || i >= (int64_t(1) << 47))
            return "startsec: seconds since 1990 as a signed 48-bit value";
        d.startSeconds = i;
        return {};
    }
    // Accepts only the six names, not block numbers. The fresh specs take VcdChannelSpec's
    // defaults, not the values from DefaultVcdDescription, and a bad name leaves the old list
    // unchanged.
    if (key == "channels") {
        std::vector<VcdChannelSpec> channels;
        if (!value.empty()) {
            for (const std::string& name : splitList(value)) {
                VcdChannelSpec c;
                c.block = -1;
                for (int b = 0; b < 6; ++b)
                    if (name == kNames[b])
                        c.block = b;
                if (c.block < 0)
                    return "channels: unknown channel '" + name + "'";
                channels.push_back(c);
            }
        }
        d.channels = channels;
        return {};
    }
    if (key == "aw") return each(&VcdChannelSpec::a, false);
    if (key == "mtvv") return each(&VcdChannelSpec::b, false);
    if (key == "vdv") return each(&VcdChannelSpec::c, false);
    if (key == "ppv") return each(&VcdChannelSpec::d, false);
    if (key == "overloads") return each(&VcdChannelSpec::overload, false);
    if (key == "kbfmax") return each(&VcdChannelSpec::kbfMax, false);
    if (key == "kbftm") return each(&VcdChannelSpec::kbfTm, false);
    if (key == "kfactors") return each(&VcdChannelSpec::kFactor, false);
    if (key == "kbftimes") return each(&VcdChannelSpec::kbfTime, true);
    if (key == "unitkinds") return each(&VcdChannelSpec::unitKind, true);
    if (key == "weightings") return each(&VcdChannelSpec::weighting, true);
    if (key == "flags") return each(&VcdChannelSpec::flags, true);
    return "unknown item: " + key;
}

// Strips only trailing CR characters and spaces. Leading whitespace stays, so '#' starts a comment
// only in the first column, and an indented line reaches ApplyVcdItem with its spaces inside the
// key.
std::string ApplyVcdText(VcdDescription& d, std::string_view text)
{
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::string err = ApplyVcdItem(d, line);
        if (!err.empty())
            return err;
    }
    return {};
}

// Lists the keys ApplyVcdItem accepts, so it has to be kept in step with them.
std::string VcdHelpText()
{
    return "Characteristic-value files (out=FILE.vcd or type=vcd):\n"
           "  version=N      version cell (default 1230)\n"
           "  kind=N         measurement kind (0 hand-arm, 1 whole-body, 5 building)\n"
           "  header=N       header value cell   noise=0|1   crc=N (CRC cell instead of the computed one)\n"
           "  standard=N     meter standard (2 ISO2631, 51 ISO5349, 8 DIN4150-2, 9 ONorm S9012, ...)\n"
           "  criteria=N     0 health, 1 comfort, 2 kinetosis\n"
           "  duration=S     measurement duration in s     start=YYYY-MM-DDTHH:MM:SS\n"
           "  startsec=N     start as seconds since 1990 (signed 48 bits, also beyond the calendar)\n"
           "  channels=X1,Y1,Z1   present channels (X1 Y1 Z1 X2 Y2 Z2); the lists below give\n"
           "                 one entry per channel in this order:\n"
           "  aw= mtvv= vdv= ppv= overloads= kbfmax= kbftm= kfactors=   reals\n"
           "  kbftimes= unitkinds= weightings= flags=                   integers\n"
           "                 (flags: bit 0 a_w, 1 MTVV, 2 VDV, 5 PPV present; default 7)\n";
}

} // namespace kel::synth
