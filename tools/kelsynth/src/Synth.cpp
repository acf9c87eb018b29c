/*
 * Builds synthetic meter files in memory from a Description that key=value items fill in.
 * ApplyText splits a description text into lines and passes each one to ApplyItem, which parses it
 * into the Description's fields or into its ChannelSpec list. Items apply in order, so later items
 * override earlier ones, and list items need channels= first. Synthesize calls currentHeader,
 * which writes every field at a fixed offset as a little-endian 3-byte cell, 6-byte real or 48-bit
 * integer and ends with a CRC-16 cell. It can repack that header into the older packed layout,
 * then appends either 16-bit raw sample words or per-period level records.
 */
#include "kelsynth/Synth.h"

#include "support/Cp1252.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sstream>

namespace kel::synth {

// The writer's own copy of the header layout (current form).
namespace {
// HeaderEnd is where the CRC cell starts, and DataOffset is three bytes later, so frames follow
// the CRC directly; the Old* pair plays the same roles in the packed layout.
constexpr std::size_t HeaderEnd = 2457;   // CRC cell position
constexpr std::size_t DataOffset = 2460;
constexpr std::size_t OldCrcOffset = 2388;
constexpr std::size_t OldDataOffset = 2391;
// One level record per channel and period holds four 6-byte reals plus one 3-byte overload cell: 4
// * 6 + 3 = 27.
constexpr std::size_t LevelRecord = 27;

// Byte offsets of the current-layout header fields. kWeight0, kReal0, kBlockA0 and kBlockB0 are
// bases that are indexed by block number 0..5.
enum : std::size_t {
    kVersion = 0, kChannels = 3, kKind = 6, kCell6 = 9, kNoise = 12, kStandard = 15, kCriteria = 21,
    kWeight0 = 27, kReal0 = 45, kBlockA0 = 81, kCell333 = 336, kBlockB0 = 1119, kStart = 1533,
    kDurationCell = 1542, kRate = 1545, kCount = 1551, kPre = 1557, kPost = 1560, kId = 1563,
    kSoftware = 1626, kPeriod = 1689,
};
// Sizes in bytes of each block's A and B regions; six of each follow kBlockA0 and kBlockB0.
constexpr std::size_t BlockA = 42, BlockB = 69;

// Indexed by block number. These are also the default channel names and the names that channels=
// accepts.
const char* const kBlockNames[6] = {"X1", "Y1", "Z1", "X2", "Y2", "Z2"};

// Copies N bytes to offset at. The caller must keep at + N within out's size, because nothing here
// checks it.
template <std::size_t N>
void put(std::vector<uint8_t>& out, std::size_t at, const std::array<uint8_t, N>& bytes)
{
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

// Writes the utf8ToCp1252 result one character per 3-byte cell, in the cell's low byte, and leaves
// the cell's other two bytes as they were. At most cells characters are written, so a 12-character
// name in a 9-cell field keeps only its first 9.
void putText(std::vector<uint8_t>& out, std::size_t at, const std::string& utf8, std::size_t cells)
{
    const std::string bytes = utf8ToCp1252(utf8);
    for (std::size_t i = 0; i < cells && i < bytes.size(); ++i)
        out[at + 3 * i] = static_cast<uint8_t>(bytes[i]);
}

// Example: physical 0.5 with scale 0.001 and offset 0 gives 500 counts; at that scale a physical
// 40 would give 40000, which clamps to 32767.
int16_t toCount(double physical, double scale, double offset)
{
    const double counts = std::round((physical - offset) / scale);
    return static_cast<int16_t>(std::clamp(counts, -32768.0, 32767.0));
}

void appendBytes(std::vector<uint8_t>& out, std::span<const uint8_t> bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

// Duration in whole seconds, truncated toward zero: 1500 samples at 1000 Hz give 1, and 10 periods
// of 60 s give 600. A non-finite result or a magnitude of 2^62 or more gives 0, so the int64 cast
// cannot overflow.
int64_t DurationCell(const Description& d)
{
    const double seconds = d.longTime ? double(d.samples) * d.periodLength : double(d.samples) / d.rate;
    // A rate of 0 or below (a damaged header for the readers) has no duration.
    return std::isfinite(seconds) && std::fabs(seconds) < 0x1p62 ? static_cast<int64_t>(seconds) : 0;
}

// Returns an empty string when the description can be written, otherwise a message led by the item
// key concerned. Only raw files need a positive finite rate, because level files use periodLength.
// Both kinds fail when the duration is NaN or reaches 2^62 s, since the negated comparison is also
// true for NaN.
std::string DescriptionProblem(const Description& d)
{
    if (!d.longTime && !(d.rate > 0.0 && std::isfinite(d.rate)))
        return "rate: a sample rate above 0 Hz";
    const double seconds = d.longTime ? double(d.samples) * d.periodLength : double(d.samples) / d.rate;
    if (!(std::fabs(seconds) < 0x1p62))
        return "rate: the duration of the samples at this rate cannot be stored";
    return {};
}

// A cell is three bytes, least significant first, and only the low 24 bits survive: 0x12345678 is
// stored as 78 56 34 and -1 as FF FF FF.
std::array<uint8_t, 3> EncodeCell(int64_t value)
{
    const auto u = static_cast<uint64_t>(value);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16)};
}

// Six bytes, least significant first: the low 48 bits of the two's-complement value.
std::array<uint8_t, 6> EncodeInt48(int64_t value)
{
    const auto u = static_cast<uint64_t>(value);
    std::array<uint8_t, 6> b{};
    for (int i = 0; i < 6; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<uint8_t>(u >> (8 * i));
    return b;
}

// Byte 0 holds the biased exponent, bytes 1 and 2 stay zero, and bytes 3 to 5 hold the signed
// 24-bit mantissa, least significant first. Zero, infinities and NaN all encode as six zero bytes.
std::array<uint8_t, 6> EncodeReal6(double value)
{
    if (value == 0.0 || !std::isfinite(value))
        return {};
    // value = m * 2^(e - 150) with 2^22 <= |m| < 2^23.
    int exp2 = 0;
    const double fr = std::frexp(std::fabs(value), &exp2); // |value| = fr * 2^exp2, fr in [0.5, 1)
    // Example for 1.0: frexp gives fr 0.5 and exp2 1, so m = 4194304 (0x400000) and e = 128. The
    // bytes are 80 00 00 00 00 40.
    int64_t m = std::llround(fr * 8388608.0);              // fr * 2^23, in [2^22, 2^23]
    int e = exp2 + 127;
    // Rounding can push fr * 2^23 up to exactly 2^23, which is one bit too wide; halving the
    // mantissa and raising the exponent by one keeps the same value.
    if (m == 8388608) {
        m = 4194304;
        ++e;
    }
    // Exponents that do not fit in one byte saturate. Values that are too small become the
    // smallest normal magnitude, 2^22 * 2^-150, and values that are too large become the largest
    // mantissa at e = 255.
    if (e < 0) {
        e = 0;
        m = 4194304;
    } else if (e > 255) {
        e = 255;
        m = 8388607;
    }
    // A negative value stores the two's-complement mantissa, so -1.0 keeps exponent 128 and gets
    // mantissa bytes 00 00 C0.
    if (value < 0)
        m = -m;
    const auto raw = static_cast<uint32_t>(m) & 0xFFFFFFu;
    return {static_cast<uint8_t>(e), 0, 0, static_cast<uint8_t>(raw), static_cast<uint8_t>(raw >> 8),
            static_cast<uint8_t>(raw >> 16)};
}

// Nine bytes: the first six hold the seconds as a 48-bit integer and the last three stay zero.
std::array<uint8_t, 9> EncodeTimeField(int64_t secondsSince1990)
{
    std::array<uint8_t, 9> b{};
    const auto s = EncodeInt48(secondsSince1990);
    std::copy(s.begin(), s.end(), b.begin());
    return b;
}

// CRC-16 with polynomial 0x1021, initial value 0, bits taken most significant first and no final
// XOR; an empty span gives 0. Callers store the 16-bit result in a 3-byte cell, so the cell's top
// byte is 0.
uint16_t Crc16(std::span<const uint8_t> bytes)
{
    unsigned crc = 0;
    for (uint8_t byte : bytes) {
        crc ^= unsigned(byte) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000u) ? ((crc << 1) ^ 0x1021u) : (crc << 1);
        crc &= 0xFFFFu;
    }
    return static_cast<uint16_t>(crc);
}

// Counts whole days between the civil dates with std::chrono, multiplies by 86400 and adds the
// time of day as given. Dates before 1990 give negative values: 1989-12-31T00:00:00 gives -86400,
// and 1990-01-02T01:00:00 gives 90000.
int64_t SecondsSince1990(int year, int month, int day, int hour, int minute, int second)
{
    using namespace std::chrono;
    const sys_days date{std::chrono::year{year} / month / day};
    const sys_days origin{std::chrono::year{1990} / 1 / 1};
    return int64_t((date - origin).count()) * 86400 + hour * 3600 + minute * 60 + second;
}

// A constant ignores t. A ramp starts at offset and changes by amplitude per second. A sine swings
// by amplitude around offset at frequency Hz.
double SignalSpec::at(double t) const
{
    switch (kind) {
    case Const: return offset;
    case Ramp: return offset + amplitude * t;
    case Sine: break;
    }
    return offset + amplitude * std::sin(2.0 * std::numbers::pi * frequency * t);
}

double SignalSpec::level(double t) const
{
    // A period's level is the signal's r.m.s. over it; a sine sampled at the
    // period's start would give its phase there (0 for whole cycles).
    if (kind == Sine)
        return std::sqrt(offset * offset + amplitude * amplitude / 2.0);
    // Constants and ramps take their value at t, the period's start; with offset 0 and amplitude
    // 1, a sine gives sqrt(0.5), about 0.707, in every period.
    return at(t);
}

// A negative version means none was set. The default then depends on the file kind, and a
// long-time file takes precedence over the layout choice.
int Description::effectiveVersion() const
{
    if (version >= 0)
        return version;
    if (longTime)
        return 1020;
    return oldLayout ? 800 : 1010;
}

// Creates three channels on blocks 0, 1 and 2 (X1, Y1, Z1) with sines at 5, 10 and 15 Hz. Every
// other value keeps the defaults of ChannelSpec and Description.
Description DefaultDescription()
{
    Description d;
    for (int b = 0; b < 3; ++b) {
        ChannelSpec c;
        c.block = b;
        c.signal.frequency = 5.0 * (b + 1);
        d.channels.push_back(c);
    }
    return d;
}

namespace {

// Builds the DataOffset-byte current header; bytes that no field covers stay zero. Each channel
// writes into the slots of its block number, so when two channels share a block the later one's
// values remain. The CRC is computed last so that it covers every field written before it, unless
// crcCell supplies the value to store.
std::vector<uint8_t> currentHeader(const Description& d)
{
    std::vector<uint8_t> h(DataOffset, 0);
    const int version = d.effectiveVersion();
    // channelCountCell overrides the written count, so the cell can differ from the number of
    // channels actually present.
    const int64_t channelCell = d.channelCountCell.value_or(int64_t(d.channels.size()));
    put(h, kVersion, EncodeCell(version));
    put(h, kChannels, EncodeCell(channelCell));
    put(h, kKind, EncodeCell(d.kind));
    put(h, kCell6, EncodeCell(d.headerCell6));
    put(h, kNoise, EncodeCell(d.noise ? 1 : 0));
    put(h, kStandard, EncodeCell(d.standard));
    put(h, kCriteria, EncodeCell(d.criteria));
    for (const ChannelSpec& c : d.channels) {
        const auto b = static_cast<std::size_t>(c.block);
        put(h, kWeight0 + 3 * b, EncodeCell(c.weighting));
        put(h, kReal0 + 6 * b, EncodeReal6(c.kFactor));
        const std::size_t a = kBlockA0 + BlockA * b;
        // Each present block gets a 1 in its first A cell, while absent blocks stay zero.
        put(h, a + 0, EncodeCell(1));
        // A negative channelIndex falls back to the block number.
        put(h, a + 30, EncodeCell(c.channelIndex >= 0 ? c.channelIndex : c.block));
        put(h, a + 33, EncodeCell(c.unitKind));
        put(h, a + 39, EncodeCell(c.blockValue));
        const std::size_t bb = kBlockB0 + BlockB * b;
        put(h, bb + 9, EncodeCell(c.flags));
        put(h, bb + 12, EncodeReal6(c.scale));
        put(h, bb + 18, EncodeReal6(c.offset));
        put(h, bb + 36, EncodeReal6(c.channelFactor));
        putText(h, bb + 42, c.name.empty() ? kBlockNames[b] : c.name, 9);
    }
    put(h, kCell333, EncodeCell(d.headerCell333));
    put(h, kStart, EncodeTimeField(d.startSeconds));
    put(h, kDurationCell, EncodeCell(DurationCell(d)));
    // Long-time files write 0 as the rate and store periodLength in the period cell, which raw
    // files leave zero.
    put(h, kRate, EncodeReal6(d.longTime ? 0.0 : d.rate));
    // headerCount lets the announced frame count differ from the frames Synthesize appends.
    put(h, kCount, EncodeInt48(d.headerCount.value_or(d.samples)));
    put(h, kPre, EncodeCell(d.pre));
    put(h, kPost, EncodeCell(d.post));
    putText(h, kId, d.idText, 21);
    putText(h, kSoftware, d.software, 21);
    if (d.longTime)
        put(h, kPeriod, EncodeCell(d.periodLength));
    const uint32_t crc = d.crcCell ? *d.crcCell : Crc16(std::span<const uint8_t>(h).first(HeaderEnd));
    put(h, HeaderEnd, EncodeCell(crc));
    return h;
}

// The layout before version 810: the same fields, fewer of them, packed.
std::vector<uint8_t> oldHeader(const Description& d, const std::vector<uint8_t>& cur)
{
    // Each take copies a byte range from the finished current header into its packed position, so
    // every field keeps its encoding. Noise, cell6, criteria, weightings, k factors and the period
    // are not taken. The current header's CRC is not carried over; a new CRC is computed over the
    // first OldCrcOffset bytes.
    std::vector<uint8_t> h(OldDataOffset, 0);
    auto take = [&](std::size_t to, std::size_t from, std::size_t size) {
        std::copy_n(cur.begin() + static_cast<std::ptrdiff_t>(from), size, h.begin() + static_cast<std::ptrdiff_t>(to));
    };
    take(0, kVersion, 3);
    take(3, kChannels, 3);
    take(6, kKind, 3);
    take(9, kStandard, 3);
    take(12, kBlockA0, 6 * BlockA);
    take(264, 333, 3);
    take(267, kCell333, 3);
    take(1050, kBlockB0, 6 * BlockB);
    take(1464, kStart, 9);
    take(1473, kDurationCell, 3);
    take(1476, kRate, 6);
    take(1482, kCount, 6);
    take(1488, kPre, 3);
    take(1491, kPost, 3);
    // The id and software texts each span 21 cells of 3 bytes, which is 63 bytes.
    take(1494, kId, 63);
    take(1557, kSoftware, 63);
    const uint32_t crc = d.crcCell ? *d.crcCell : Crc16(std::span<const uint8_t>(h).first(OldCrcOffset));
    put(h, OldCrcOffset, EncodeCell(crc));
    return h;
}

} // namespace

// Builds the whole file in memory, header first and then the frames. The packed layout applies
// only to raw files, so a long-time description ignores layout=pre810. A negative sample count
// writes no frames.
std::vector<uint8_t> Synthesize(const Description& d)
{
    const std::vector<uint8_t> cur = currentHeader(d);
    std::vector<uint8_t> out = (d.oldLayout && !d.longTime) ? oldHeader(d, cur) : cur;
    const auto samples = static_cast<std::size_t>(std::max<int64_t>(0, d.samples));
    if (d.longTime) {
        // Each period holds one 27-byte record per channel, followed by one more when noise is
        // set.
        out.reserve(out.size() + samples * LevelRecord * (d.channels.size() + 1));
        for (std::size_t k = 0; k < samples; ++k) {
            const double t = double(k) * d.periodLength;
            for (const ChannelSpec& c : d.channels) {
                // Records hold counts, not physical units: a level of 0.707 with offset 0 and
                // scale 0.001 gives 707, and the four stored reals are 707 times each levelFactors
                // entry.
                const double raw = (c.signal.level(t) - c.offset) / c.scale;
                for (int v = 0; v < 4; ++v)
                    appendBytes(out, EncodeReal6(raw * d.levelFactors[static_cast<std::size_t>(v)]));
                appendBytes(out, EncodeCell(d.overload));
            }
            // The noise record keeps the 27-byte size: four reals of 0.5 and a zero overload cell.
            if (d.noise) {
                for (int v = 0; v < 4; ++v)
                    appendBytes(out, EncodeReal6(0.5));
                appendBytes(out, EncodeCell(0));
            }
        }
    } else {
        // Each frame has one little-endian 16-bit word per channel in channel order, plus one
        // noise word when noise is set.
        const std::size_t words = d.channels.size() + (d.noise ? 1 : 0);
        out.reserve(out.size() + samples * words * 2);
        for (std::size_t k = 0; k < samples; ++k) {
            // For example, at 1000 Hz frame 250 is t = 0.25 s, where a 1 Hz sine of amplitude 1
            // reaches its peak.
            const double t = double(k) / d.rate;
            auto putWord = [&](int16_t w) {
                out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(w)));
                out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(w) >> 8));
            };
            for (const ChannelSpec& c : d.channels)
                putWord(toCount(c.signal.at(t), c.scale, c.offset));
            if (d.noise)
                putWord(static_cast<int16_t>(std::lround(3000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * t))));
        }
    }
    return out;
}

// ---- description items ----------------------------------------------------
namespace {

// Base 0 lets strtoll read 0x hexadecimal and leading-zero octal, so "010" gives 8. The whole
// string must be consumed, so "12 " and "" both fail.
bool parseInt(std::string_view s, int64_t& v)
{
    std::string text(s);
    if (text.empty())
        return false;
    char* end = nullptr;
    v = std::strtoll(text.c_str(), &end, 0);
    return end && *end == '\0';
}

// Succeeds only when the whole non-empty string is a number; "1.5e3" gives 1500 and "1.5 " fails.
bool parseDouble(std::string_view s, double& v)
{
    std::string text(s);
    if (text.empty())
        return false;
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

// Keeps empty parts: "a,,b" gives three parts and an empty string gives one empty part, so an
// empty list never matches a non-zero channel count.
std::vector<std::string> split(std::string_view s, char sep)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto pos = s.find(sep, start);
        parts.emplace_back(s.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
        if (pos == std::string_view::npos)
            break;
        start = pos + 1;
    }
    return parts;
}

// Accepts a block name with exact case or a number from 0 to 5.
bool parseBlock(const std::string& s, int& block)
{
    for (int b = 0; b < 6; ++b) {
        if (s == kBlockNames[b]) {
            block = b;
            return true;
        }
    }
    int64_t v = 0;
    if (parseInt(s, v) && v >= 0 && v <= 5) {
        block = static_cast<int>(v);
        return true;
    }
    return false;
}

// The first part names the kind, and every other part must be a number. For example, "sine:50:2"
// gives 50 Hz, amplitude 2 and offset 0, and "ramp:0.1" gives a slope of 0.1 per second starting
// from 0.
bool parseSignal(const std::string& s, SignalSpec& sig)
{
    const auto parts = split(s, ':');
    std::vector<double> args;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        double v = 0;
        if (!parseDouble(parts[i], v))
            return false;
        args.push_back(v);
    }
    if (parts[0] == "sine" && (args.size() == 2 || args.size() == 3)) {
        sig = {SignalSpec::Sine, args[0], args[1], args.size() == 3 ? args[2] : 0.0};
        return true;
    }
    if (parts[0] == "const" && args.size() == 1) {
        sig = {SignalSpec::Const, 0.0, 0.0, args[0]};
        return true;
    }
    if (parts[0] == "ramp" && (args.size() == 1 || args.size() == 2)) {
        sig = {SignalSpec::Ramp, 0.0, args[0], args.size() == 2 ? args[1] : 0.0};
        return true;
    }
    return false;
}

// All six numbers must be read; they are converted to seconds since 1990 through SecondsSince1990.
bool parseStart(const std::string& s, int64_t& seconds)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (std::sscanf(s.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &sec) != 6)
        return false;
    seconds = SecondsSince1990(y, mo, d, h, mi, sec);
    return true;
}

// Applies a per-channel list; every entry to the channel of the same position.
template <typename Fn>
std::string perChannel(Description& d, const std::string& key, std::string_view value, Fn apply)
{
    // The list needs exactly one entry per current channel, which is why channels= must come
    // first. When an entry fails, the entries before it stay applied and the message quotes the
    // failing entry.
    const auto parts = split(value, ',');
    if (parts.size() != d.channels.size())
        return key + ": " + std::to_string(parts.size()) + " entries for " + std::to_string(d.channels.size()) +
               " channels";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!apply(d.channels[i], parts[i]))
            return key + ": cannot read '" + parts[i] + "'";
    }
    return {};
}

} // namespace

// Parses one key=value item into d and returns an empty string on success or a message that names
// the key. Only the first '=' splits the item, so a value may itself contain '='.
std::string ApplyItem(Description& d, std::string_view item)
{
    const auto eq = item.find('=');
    if (eq == std::string_view::npos)
        return "not a key=value item: " + std::string(item);
    const std::string key(item.substr(0, eq));
    const std::string_view value = item.substr(eq + 1);
    int64_t i = 0;
    double x = 0;
    // Casts the parsed int64 to the field's own type, so a value outside that type's range is
    // narrowed by the cast.
    auto intField = [&](auto& field) -> std::string {
        if (!parseInt(value, i))
            return key + ": not an integer";
        field = static_cast<std::remove_reference_t<decltype(field)>>(i);
        return {};
    };
    auto doubleField = [&](double& field) -> std::string {
        if (!parseDouble(value, x))
            return key + ": not a number";
        field = x;
        return {};
    };
    // intEach and doubleEach take a member pointer, so one per-channel parser serves every list
    // field of its type.
    auto intEach = [&](auto member) {
        return perChannel(d, key, value, [&](ChannelSpec& c, const std::string& s) {
            int64_t v = 0;
            if (!parseInt(s, v))
                return false;
            c.*member = static_cast<std::remove_reference_t<decltype(c.*member)>>(v);
            return true;
        });
    };
    auto doubleEach = [&](double ChannelSpec::*member) {
        return perChannel(d, key, value, [&](ChannelSpec& c, const std::string& s) {
            return parseDouble(s, c.*member);
        });
    };

    if (key == "layout") {
        if (value == "current" || value == "pre810") {
            // pre810 selects the packed layout, which Synthesize uses only for raw files.
            d.oldLayout = value == "pre810";
            return {};
        }
        return "layout: current or pre810";
    }
    if (key == "type") {
        if (value == "vmd" || value == "vlt") {
            d.longTime = value == "vlt";
            return {};
        }
        return "type: vmd or vlt";
    }
    if (key == "version") return intField(d.version);
    if (key == "kind") return intField(d.kind);
    if (key == "standard") return intField(d.standard);
    if (key == "criteria") return intField(d.criteria);
    if (key == "cell6") return intField(d.headerCell6);
    if (key == "cell333") return intField(d.headerCell333);
    if (key == "noise") return intField(d.noise);
    if (key == "rate") return doubleField(d.rate);
    if (key == "period") return intField(d.periodLength);
    if (key == "levels") {
        const auto parts = split(value, ',');
        // Requires exactly as many factors as levelFactors holds, and a bad entry leaves the
        // factors before it already changed.
        if (parts.size() != d.levelFactors.size())
            return key + ": four factors expected";
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (!parseDouble(parts[i], d.levelFactors[i]))
                return key + ": cannot read '" + parts[i] + "'";
        return {};
    }
    if (key == "samples") return intField(d.samples);
    // count and channelcount set optional overrides, and once set they stay set for all later
    // items.
    if (key == "count") {
        if (!parseInt(value, i))
            return key + ": not an integer";
        d.headerCount = i;
        return {};
    }
    if (key == "pre") return intField(d.pre);
    if (key == "post") return intField(d.post);
    if (key == "channelcount") {
        if (!parseInt(value, i))
            return key + ": not an integer";
        d.channelCountCell = i;
        return {};
    }
    if (key == "overload") return intField(d.overload);
    if (key == "id") { d.idText = std::string(value); return {}; }
    if (key == "software") { d.software = std::string(value); return {}; }
    if (key == "crc") {
        // Restricted to the range a 24-bit cell can hold.
        if (!parseInt(value, i) || i < 0 || i > 0xFFFFFF)
            return "crc: a cell value 0..16777215";
        d.crcCell = static_cast<uint32_t>(i);
        return {};
    }
    if (key == "start") {
        if (!parseStart(std::string(value), d.startSeconds))
            return "start: YYYY-MM-DDTHH:MM:SS";
        return {};
    }
    // The bounds are the signed 48-bit range of the time field, from -2^47 to 2^47 - 1.
    if (key == "startsec") {
        // The raw time field, also beyond any calendar date.
        if (!parseInt(value, i) || i < -(int64_t(1) << 47) || i >= (int64_t(1) << 47))
            return "startsec: seconds since 1990 as a signed 48-bit value";
        d.startSeconds = i;
        return {};
    }
    // Replaces the whole channel list with fresh ChannelSpecs, which drops any earlier per-channel
    // items, and gives the n-th channel a sine at 5 * n Hz. An empty value leaves no channels, and
    // a bad name leaves the old list unchanged.
    if (key == "channels") {
        std::vector<ChannelSpec> channels;
        if (!value.empty()) {
            for (const auto& name : split(value, ',')) {
                ChannelSpec c;
                if (!parseBlock(name, c.block))
                    return "channels: unknown channel '" + name + "'";
                c.signal.frequency = 5.0 * double(channels.size() + 1);
                channels.push_back(c);
            }
        }
        d.channels = channels;
        return {};
    }
    if (key == "weightings") return intEach(&ChannelSpec::weighting);
    if (key == "indices") return intEach(&ChannelSpec::channelIndex);
    if (key == "unitkinds") return intEach(&ChannelSpec::unitKind);
    if (key == "flags") return intEach(&ChannelSpec::flags);
    if (key == "blockvalues") return intEach(&ChannelSpec::blockValue);
    if (key == "kfactors") return doubleEach(&ChannelSpec::kFactor);
    if (key == "scales") return doubleEach(&ChannelSpec::scale);
    if (key == "offsets") return doubleEach(&ChannelSpec::offset);
    if (key == "chanfactors") return doubleEach(&ChannelSpec::channelFactor);
    if (key == "names")
        return perChannel(d, key, value, [](ChannelSpec& c, const std::string& s) {
            c.name = s;
            return true;
        });
    if (key == "signals")
        return perChannel(d, key, value, [](ChannelSpec& c, const std::string& s) { return parseSignal(s, c.signal); });
    return "unknown key: " + key;
}

// Strips a trailing CR, trims spaces and tabs, and skips blank lines and lines whose first
// non-blank character is '#'. Processing stops at the first failing item, whose message is
// returned, and items before it stay applied.
std::string ApplyText(Description& d, std::string_view text)
{
    for (std::string line : split(text, '\n')) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const auto last = line.find_last_not_of(" \t");
        const std::string err = ApplyItem(d, std::string_view(line).substr(first, last - first + 1));
        if (!err.empty())
            return err;
    }
    return {};
}

// Lists the keys ApplyItem accepts, so it has to be kept in step with them.
std::string HelpText()
{
    return R"(usage: kelsynth out=FILE [desc=FILE] [key=value ...]

Writes a synthetic meter file. FILE ending in .vlt gives a long-term level
file, any other name a raw-signal file (or say type=vmd|vlt). Items are
applied in order; a desc=FILE holds further items, one per line, '#' starts
a comment. List values give one entry per channel, separated by commas, and
must follow channels=.

File:
  type=vmd|vlt          file kind (default from the extension of out)
  layout=current|pre810 header layout (pre810: raw files before version 810)
  version=N             file version (default 1010, pre810 800, vlt 1020)
  crc=N                 CRC cell value instead of the computed CRC
Header:
  kind=N                measurement kind (0 hand-arm, 1 whole-body, 2 special,
                        3 hand-arm HiDyn, 4 whole-body long-term, 5 building;
                        default 1)
  standard=N criteria=N meter standard (default 2) and criterion (default 0)
  noise=0|1             noise flag; adds a noise word / noise record per frame
  rate=HZ               sample rate of raw files (default 1000)
  period=S              period length of level files (default 1)
  levels=F0,F1,F2,F3    level files: the four period values as multiples of
                        the level (default 1,1.25,1.5,1.75)
  start=YYYY-MM-DDTHH:MM:SS   start time (default 2024-03-05T08:30:00)
  startsec=N            start as the raw time field: seconds since 1990,
                        signed 48 bits (also beyond the years 1..9999)
  id=TEXT software=TEXT identification and software texts (21 characters)
  samples=N             frames (periods) written (default 1000)
  count=N               count announced in the header (default: samples)
  pre=N post=N          samples before / after the evaluated part
  channelcount=N        channel count cell (default: number of channels)
  cell6=N cell333=N     the two spare header values
  overload=N            level files: overload share cell in 0.1 % units
Channels (default X1,Y1,Z1):
  channels=X1,Y1,...    active header blocks, from X1 Y1 Z1 X2 Y2 Z2 (or 0..5)
  weightings=...        meter weighting codes (0 none, 1 Wb ... 9 Wh, 11 IM2)
  kfactors=...          k factors          scales=... offsets=...  counts -> unit
  unitkinds=...         measured quantity  names=...  channel names (9 characters)
  flags=...             block-B flags cell chanfactors=...  channel factors
  indices=...           block-A channel index cell (default: the block)
  blockvalues=...       block-A value at +39
  signals=...           per channel: sine:HZ:AMP[:OFFSET], const:V, ramp:SLOPE[:START]
                        in physical units (default sines of 5, 10, 15 ... Hz, amplitude 1)

Raw-signal words are round((value - offset) / scale); level files store the
four values (level - offset) / scale times the levels= factors per period,
the level being a sine's r.m.s. (sqrt(OFFSET^2 + AMP^2 / 2)), a constant's
value, a ramp's value at the period's start.
The noise channel is a 440 Hz sine of 3000 counts (level files: 0.5).
)";
}

} // namespace kel::synth
