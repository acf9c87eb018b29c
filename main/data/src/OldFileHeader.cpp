/*
 * Decodes the 400-byte header of old-format measurement files into TOldFileHeader, checking the
 * CRC and the value ranges, and then copies it into TMeasFileInfo. Fields are little-endian, and
 * text fields are Windows-1252 converted to UTF-8. Versions below FirstFullVersion derive channel
 * labels and the direction map from the channel codes and use a fixed unit and value. Later
 * versions read those from their own fields. DecodeOldFileHeader must succeed before
 * OldHeaderToMeasFileInfo is given its result.
 */
#include "tddata/OldFileHeader.h"

#include "instrument/CodeTables.h"
#include "instrument/Encoding.h"
#include "support/Cp1252.h"

#include <bit>
#include <cstring>
#include <filesystem>

namespace kel {

using namespace oldfile;

namespace {

// Little-endian readers at an offset; the caller has checked that the span
// holds the whole header, so every offset below lies inside it.
uint16_t u16At(std::span<const uint8_t> b, std::size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

int16_t i16At(std::span<const uint8_t> b, std::size_t at)
{
    return static_cast<int16_t>(u16At(b, at));
}

uint32_t u32At(std::span<const uint8_t> b, std::size_t at)
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

float singleAt(std::span<const uint8_t> b, std::size_t at)
{
    // The four bytes are reinterpreted as an IEEE single; likewise doubleAt joins two
    // little-endian words into an IEEE double.
    return std::bit_cast<float>(u32At(b, at));
}

double doubleAt(std::span<const uint8_t> b, std::size_t at)
{
    const uint64_t lo = u32At(b, at);
    const uint64_t hi = u32At(b, at + 4);
    return std::bit_cast<double>(lo | hi << 32);
}

// Bytes up to the first zero or the end of the field, as UTF-8.
std::string textAt(std::span<const uint8_t> b, std::size_t at, std::size_t size)
{
    const auto field = b.subspan(at, size);
    std::size_t len = 0;
    // Scanning stops at the first zero byte, so a field without one is taken whole.
    while (len < size && field[len] != 0)
        ++len;
    return cp1252ToUtf8(field.first(len));
}

bool fail(std::string* detail, const std::string& text)
{
    // detail is optional. Callers that pass null get only the return code.
    if (detail)
        *detail = text;
    return false;
}

bool hasHhdExtension(std::string_view fileName)
{
    // The comparison ignores case, so "RUN.HHD" also counts as a first file.
    std::string ext = std::filesystem::path(std::string(fileName)).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".hhd";
}

} // namespace

int DecodeOldFileHeader(std::span<const uint8_t> head, TOldFileHeader& header, std::string* detail)
{
    // Return codes: -2 for a short buffer, -5 for a bad CRC and -4 for a value out of range. The
    // output header is assigned only on success.
    if (head.size() < HeaderSize) {
        fail(detail, "file holds " + std::to_string(head.size()) + " bytes, the header needs 400");
        return -2;
    }
    const uint16_t stored = u16At(head, ofsCrc);
    // The CRC covers every byte before the CRC field.
    const uint16_t computed = CalcCRC16(head.first(ofsCrc));
    if (stored != computed) {
        fail(detail, "header CRC " + std::to_string(stored) + " differs from computed " + std::to_string(computed));
        return -5;
    }

    TOldFileHeader h;
    h.Crc = stored;
    h.Version = i16At(head, ofsVersion);
    h.ChannelCount = i16At(head, ofsChannelCount);
    // Zero channels is refused as well: the sample reader divides by the
    // frame width.
    if (h.ChannelCount < 1 || h.ChannelCount > MaxChannels) {
        fail(detail, "channel count " + std::to_string(h.ChannelCount) + " outside 1..6");
        return -4;
    }
    h.MeasKind = head[ofsMeasKind];
    h.SampleInterval = singleAt(head, ofsSampleInterval);
    h.StartSeconds = u32At(head, ofsStartTime);
    // All six blocks are decoded whatever the channel count, so unused blocks hold whatever the
    // file stored.
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t at = ofsBlocks + i * BlockSize;
        TOldChannelBlock& blk = h.Blocks[i];
        blk.Code = head[at + bChannelCode];
        blk.Scale = doubleAt(head, at + bScale);
        blk.Offset = doubleAt(head, at + bOffset);
        blk.Name = textAt(head, at + bName, NameSize);
        blk.ChannelFactor = singleAt(head, at + bChannelFactor);
    }
    h.SampleCount = static_cast<int32_t>(u32At(head, ofsSampleCount));
    if (h.SampleCount < 0 || h.SampleCount > MaxSampleCount) {
        fail(detail, "sample count " + std::to_string(h.SampleCount) + " outside 0..2^30");
        return -4;
    }
    h.PreSamples = i16At(head, ofsPreSamples);
    h.PostSamples = i16At(head, ofsPostSamples);

    if (h.Version < FirstFullVersion) {
        for (int i = 0; i < h.ChannelCount; ++i) {
            const uint8_t code = h.Blocks[static_cast<std::size_t>(i)].Code;
            // Codes index DirectionNames, so a code above DirectionNoise is refused before
            // indexing. Only the used channels are checked this way.
            if (code > DirectionNoise) {
                fail(detail, "version " + std::to_string(h.Version) + ": channel code " + std::to_string(code) +
                                 " of block " + std::to_string(i) + " above 6");
                return -4;
            }
            h.Labels[static_cast<std::size_t>(i)] = std::string(DirectionNames[code]);
        }
        // All six codes are copied, including unchecked ones from unused blocks. Such values are
        // caught by the map check below.
        for (std::size_t i = 0; i < 6; ++i)
            h.DirectionMap[i] = h.Blocks[i].Code;
        h.UnitCode = 7;
        h.Value = 10;
    } else {
        for (std::size_t i = 0; i < 6; ++i) {
            h.Labels[i] = textAt(head, ofsLabels + i * LabelSize, LabelSize);
            h.DirectionMap[i] = i16At(head, ofsDirectionMap + 2 * i);
        }
        h.UnitCode = i16At(head, ofsUnitCode);
        h.NextName = textAt(head, ofsNextName, NextNameSize);
        h.Text = textAt(head, ofsText, TextSize);
        h.Value = u16At(head, ofsValue);
    }
    // A single entry outside 0..5 replaces the whole map with the identity.
    bool mapValid = true;
    for (int16_t d : h.DirectionMap)
        mapValid = mapValid && d >= 0 && d <= 5;
    if (!mapValid)
        h.DirectionMap = {0, 1, 2, 3, 4, 5};

    header = std::move(h);
    return 0;
}

TDateTime UnixToDateTime(uint32_t seconds)
{
    constexpr TDateTime UnixEpoch = 25569.0; // 1970-01-01
    // Days since the day-count epoch. For example, 86400 seconds gives 25569 + (86400 - 18000) /
    // 86400, which is 25569.7917.
    return UnixEpoch + (static_cast<double>(seconds) - 18000.0) / 86400.0;
}

int32_t OldFileFFTLength(int32_t sampleCount)
{
    // The result is the smallest power of two that is at least the sample count, and never below
    // 2. For example, 1000 gives 1024, and 0 or 1 gives 2. Growth stops once MaxSampleCount is
    // reached.
    int32_t n = 2;
    while (n < sampleCount && n < MaxSampleCount)
        n *= 2;
    return n;
}

void OldHeaderToMeasFileInfo(const TOldFileHeader& h, std::string_view fileName, TMeasFileInfo& info)
{
    std::string bare = std::filesystem::path(std::string(fileName)).filename().string();
    // Only the bare file name is kept, cut to ShortStringMax bytes.
    if (bare.size() > ShortStringMax)
        bare.resize(ShortStringMax);
    info.FileName = bare;
    info.Valid = true;
    info.HeaderCrc = h.Crc;
    info.ChannelCount = h.ChannelCount;
    info.SampleCount = h.SampleCount;
    info.AnnouncedSamples = h.SampleCount;
    info.PreSamples = h.PreSamples;
    info.PostSamples = h.PostSamples;
    info.FFTLength = OldFileFFTLength(h.SampleCount);
    info.SpectrumLines = info.FFTLength / 2;
    info.BufferLength = info.FFTLength;
    info.SampleInterval = static_cast<double>(h.SampleInterval);
    info.MeasKind = h.MeasKind;
    // The sum is done in double, and a negative result is clamped to 0. For example, 1000 samples
    // with 100 pre, 50 post and a 0.001 s interval give 0.85 s.
    const double evaluated = static_cast<double>(h.SampleCount) -
                             (static_cast<double>(h.PreSamples) + static_cast<double>(h.PostSamples));
    const double duration = evaluated * info.SampleInterval;
    info.Duration = duration < 0.0 ? 0.0 : duration;
    info.StartTime = UnixToDateTime(h.StartSeconds);

    // Only the first ChannelCount entries are filled; later entries keep their earlier contents.
    for (int j = 0; j < h.ChannelCount; ++j) {
        const auto u = static_cast<std::size_t>(j);
        TChanInfoStru& c = info.ChanInfo[u];
        c.Active = true;
        c.Direction = static_cast<uint8_t>(h.DirectionMap[u] & 0xFF);
        c.SourceIndex = h.Blocks[u].Code;
        c.Scale = h.Blocks[u].Scale;
        c.Offset = h.Blocks[u].Offset;
        c.Label = h.Labels[u];
        c.UnitCode = static_cast<uint8_t>(h.UnitCode & 0xFF);
        c.Name = h.Blocks[u].Name;
        c.ChannelFactor = static_cast<double>(h.Blocks[u].ChannelFactor);
    }

    // The text is cut to its first 10 characters (bytes on disk).
    std::string text = utf8ToCp1252(h.Text);
    // The cut is made on Windows-1252 bytes, so each character counts as one.
    if (text.size() > OldTextMax)
        text.resize(OldTextMax);
    info.OldText = cp1252ToUtf8(std::string_view(text));
    info.OldValue = h.Value;

    // Measurement kind 4 files form a chain: the .hhd file starts it, and any other name continues
    // it.
    const bool longTerm = h.MeasKind == 4;
    const bool first = hasHhdExtension(fileName);
    info.ChainStart = longTerm && first;
    info.ChainNext = longTerm && !first;

    info.RawInFile = true;
    info.NoiseChannel = false;
    info.IsLongTimeFile = false;
    info.DataStart = static_cast<int32_t>(HeaderSize);
    info.StoredLayout = {};   // the channels as the file stores them
}

} // namespace kel
