/*
 * Reads and checks the header of the meter's raw-signal files and .vlt level files, and fills the
 * caller's TMeasFileInfo or TLongTimeDataHeader. ReadHeader and ReadLongTimeHeader read only the
 * file's leading bytes and its size through readFileHead. They turn every exception into an error
 * code and pass the bytes to ReadHeaderBytes or ReadLongTimeHeaderBytes, which also accept a
 * buffer directly. Both byte readers check the version, the header length and the CRC, then the
 * channel count against the active blocks, before any count sizes or indexes an array. They return
 * the usable sample or period count, or an error code, with the failed check written to detail
 * when one is given.
 */
#include "instrument/Kel710Data.h"

#include "support/Cp1252.h"
#include "support/ErrorCode.h"
#include "support/FileBytes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace kel {

using namespace kelfile;

TKel710Data Kel710Data;

// Indexed by the stored weighting number, in the slot order of kWeightingNames. For level files
// below version 1001, ReadLongTimeHeaderBytes multiplies the channel scale by the matching factor,
// so a Wk channel (7) with scale 2.0 becomes 2.215841828778578.
const std::array<double, 13> LongTimeScaleCorrection = {
    1.0,                // -
    1.081834154607732,  // Wb
    1.1415375254776907, // Wc
    1.0787225853442162, // Wd
    1.000146121348329,  // We
    3.4141123700460803, // Wf
    2.0007280649428325, // Wj
    1.107920914389289,  // Wk
    0.9961052285563446, // Wm
    1.0114301723780443, // Wh
    1.0,                // Geo
    1.1828599803692557, // IM2
    1.1833022795371773, // IM3
};

namespace {

constexpr int MaxRawVersion = 1100;     // raw files: above is unsupported
constexpr int MinLongTimeVersion = 810; // .vlt: 810 .. 1099
constexpr int MaxLongTimeVersion = 1099;
// The raw reader checks the CRC only from this version; ReadLongTimeHeaderBytes checks it for
// every version it accepts.
constexpr int CrcFromVersion = 1000;
constexpr int ChannelFactorFromVersion = 1001;
// Files below this version carry no period length and are read as 1-second periods.
constexpr int PeriodLengthFromVersion = 1020;
constexpr std::size_t HeaderAndCrcSize = DataStart;     // 2460
constexpr std::size_t OldHeaderAndCrcSize = OldDataStart; // 2391
constexpr int MaxChannels = 6;
constexpr int32_t MaxFFTLength = 65536;

// Records which check failed for the caller's log or error detail line.
int fail(std::string* detail, int code, const std::string& text)
{
    if (detail)
        *detail = text;
    return code;
}

std::string lowerExtension(std::string_view fileName)
{
    // Returns the extension with its dot, lowercased, so "A.VLT" gives ".vlt"; a name with no
    // extension gives an empty string.
    std::string ext = std::filesystem::path(std::string(fileName)).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

std::string headerText(std::span<const uint8_t> h, std::size_t offset, std::size_t cells)
{
    return cp1252ToUtf8(CellTextAt(h, offset, cells));
}

// Moves the fields of a header before version 810 into the current layout;
// the cells that layout lacks stay 0.
std::vector<uint8_t> oldToCurrentLayout(std::span<const uint8_t> old)
{
    // The copies read old up to offset 1620 and the CRC cell at OldCrc without bounds checks, so
    // they rely on the caller having checked that old holds OldHeaderAndCrcSize bytes.
    std::vector<uint8_t> cur(HeaderAndCrcSize, 0);
    auto move = [&](std::size_t from, std::size_t to, std::size_t size) {
        std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(from), size,
                    cur.begin() + static_cast<std::ptrdiff_t>(to));
    };
    move(0, 0, 9);          // version, channel count, measurement kind
    move(9, 15, 3);         // evaluation standard
    move(12, 81, 438);      // blocks A, the cells at 333 and 336, 20 x 9 unread bytes
    move(1050, 1119, 570);  // blocks B, start time .. software version
    move(OldCrc, ofsCrc, 3);
    return cur;
}

// A raw file of version exactly 1000 written by software "r3.x" or "a.3.b"
// already stores the channel factors of version 1001.
bool countsAs1001(const std::string& software)
{
    // Two patterns are accepted: a prefix of "r3.", or a second dot-separated part that is exactly
    // "3". Thus "a.3.b" counts, "2.31.0" does not, and "1.3" with no second dot does not.
    if (software.rfind("r3.", 0) == 0)
        return true;
    const auto first = software.find('.');
    if (first == std::string::npos)
        return false;
    const auto second = software.find('.', first + 1);
    return second != std::string::npos && software.compare(first + 1, second - first - 1, "3") == 0;
}

// The block indices 0..5 whose block-A flag is set, ascending.
std::vector<int> activeBlocks(std::span<const uint8_t> h)
{
    std::vector<int> blocks;
    for (int b = 0; b < MaxChannels; ++b) {
        if (Int24At(h, ofsBlocksA + BlockASize * static_cast<std::size_t>(b) + aActive) != 0)
            blocks.push_back(b);
    }
    return blocks;
}

bool channelCountStorable(int32_t count, std::size_t active)
{
    // The channel count may not exceed the active blocks, because channel j reads blocks[j], and
    // may not exceed 6, the size of the per-channel arrays. For example, 3 channels with 2 active
    // blocks are rejected.
    return count >= 0 && count <= MaxChannels && static_cast<std::size_t>(count) <= active;
}

// Bytes the file forms read of a level file: the header and the channel
// records of the first period.
constexpr std::size_t LevelHeadSize = DataStart + PeriodRecordSize * MaxChannels;

// The overload shares of the first period's channel records, as far as head
// holds them (see the header: what a raw-signal file renamed .vlt fails).
int checkFirstPeriod(std::span<const uint8_t> head, int64_t periods, int32_t channels, std::string* detail)
{
    // With no period there is nothing to check. A record that lies beyond head stops the loop
    // without failing, so a short file is left to the count checks.
    if (periods < 1)
        return errOk;
    for (int32_t j = 0; j < channels; ++j) {
        const std::size_t at = DataStart + PeriodRecordSize * static_cast<std::size_t>(j) + rOverloadShare;
        if (at + CellSize > head.size())
            break;
        const int32_t share = Int24At(head, at);
        // The share is stored in tenths of a percent, so 1005 (100.5 %) fails.
        if (share < 0 || share > MaxOverloadShare)
            return fail(detail, errFileStructure,
                        "overload share " + std::to_string(share) + " (0.1 %) of channel " + std::to_string(j + 1) +
                            " in the first period outside 0 to 100 %: no level file");
    }
    return errOk;
}

// Complete frames (or periods) the data part of the file holds.
int64_t availableUnits(int64_t fileSize, std::size_t dataStart, int32_t frameWords, int64_t bytesPerWord)
{
    // The size is divided by the words per frame, then by the bytes per word. A raw file with 100
    // data bytes and 3 words per frame holds 100 / 3 / 2 = 16 frames; a file shorter than its
    // header holds none.
    const int64_t dataBytes = std::max<int64_t>(0, fileSize - static_cast<int64_t>(dataStart));
    return (dataBytes / frameWords) / bytesPerWord;
}

std::size_t blockA(int b) { return ofsBlocksA + BlockASize * static_cast<std::size_t>(b); }
std::size_t blockB(int b) { return ofsBlocksB + BlockBSize * static_cast<std::size_t>(b); }

// Kind 2 and any unknown kind share code 4.
uint8_t unitCodeOf(uint8_t unitKind)
{
    switch (unitKind) {
    case 0: return 2;
    case 1: return 5;
    case 2: return 4;
    case 3: return 16;
    default: return 4;
    }
}

std::string cutToCharacters(const std::string& utf8, std::size_t maxChars)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Counts characters by their lead bytes (any byte not of the form 10xxxxxx) and cuts
        // before the lead byte of character maxChars + 1, so a multi-byte character is never
        // split. "Äb" cut to 1 character keeps the two bytes of Ä.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (chars == maxChars)
                return utf8.substr(0, i);
            ++chars;
        }
    }
    return utf8;
}

// Reads at most maxBytes from the start of the file and its size. The file
// is closed when the function returns.
int readFileHead(const std::string& fileName, std::size_t maxBytes, std::vector<uint8_t>& head, int64_t& fileSize,
                 std::string* detail)
{
    auto bytes = readFileStart(fileName, maxBytes, fileSize);
    if (!bytes) {
        std::error_code ec;
        // Both cases return errFileMissing; only the detail text tells an existing file that could
        // not be opened from a missing one.
        return std::filesystem::is_regular_file(std::filesystem::path(fileName), ec)
                   ? fail(detail, errFileMissing, "file cannot be opened")
                   : fail(detail, errFileMissing, "no such file");
    }
    // The read must return exactly min(file size, maxBytes) bytes: a 500-byte file read with
    // maxBytes 2460 must yield 500.
    if (bytes->size() != static_cast<std::size_t>(std::min<int64_t>(fileSize, static_cast<int64_t>(maxBytes))))
        return fail(detail, errFileRead, "read error");
    head = std::move(*bytes);
    return errOk;
}

} // namespace

// Parses a raw or .vlt header held in head. fileSize is the size of the whole file and caps the
// announced count. fileName only selects the file type by its extension and supplies
// info.FileName.
int TKel710Data::ReadHeaderBytes(std::span<const uint8_t> head, int64_t fileSize, std::string_view fileName,
                                 TMeasFileInfo& info, std::string* detail)
{
    // The extension alone, not the content, decides between the level-file rules and the raw-file
    // rules.
    const bool isVlt = lowerExtension(fileName) == ".vlt";
    if (head.size() < CellSize)
        return fail(detail, errFileRead, "file shorter than its version cell");
    const int32_t version = Int24At(head, ofsVersion);

    // Only raw files below OldLayoutBelowVersion use the old layout; a .vlt is always read in the
    // current layout.
    const bool oldLayout = !isVlt && version < OldLayoutBelowVersion;
    if (isVlt ? (version < MinLongTimeVersion || version > MaxLongTimeVersion) : version > MaxRawVersion)
        return fail(detail, errFileVersion, "version " + std::to_string(version) + " not supported");

    const std::size_t needed = oldLayout ? OldHeaderAndCrcSize : HeaderAndCrcSize;
    if (head.size() < needed)
        return fail(detail, errFileRead,
                    "file of " + std::to_string(head.size()) + " bytes shorter than its header of " + std::to_string(needed));
    std::vector<uint8_t> converted;
    // Later reads go through h, which is limited to the header, so only checkFirstPeriod looks
    // past it.
    std::span<const uint8_t> h = head.first(needed);
    if (oldLayout) {
        // The conversion lets every ofs* offset below apply to both layouts. converted lives in
        // this scope for as long as h refers to it.
        converted = oldToCurrentLayout(head);
        h = converted;
    }

    const uint32_t crcCell = UInt24At(h, ofsCrc);
    // The CRC covers every byte before the CRC cell. It is compared with the whole 3-byte cell, so
    // a cell above 0xFFFF never matches.
    if (version >= CrcFromVersion && CalcCRC16(h.first(ofsCrc)) != crcCell)
        return fail(detail, errFileDamaged,
                    "CRC cell " + std::to_string(crcCell) + ", header CRC " + std::to_string(CalcCRC16(h.first(ofsCrc))));
    const std::size_t dataStart = oldLayout ? OldDataStart : DataStart;

    const std::string software = CellTextAt(h, ofsSoftwareVersion, HeaderTextCells);
    int effectiveVersion = version;
    // The raised version affects only whether the channel factors and flags are read.
    if (!isVlt && version == 1000 && countsAs1001(software))
        effectiveVersion = 1001;

    info.ChannelCount = Int24At(h, ofsChannelCount);
    info.MeasKind = static_cast<uint8_t>(Int24At(h, ofsMeasKind));
    info.HeaderCell6 = static_cast<uint8_t>(Int24At(h, ofsHeaderCell6));

    if (isVlt) {
        // For a .vlt, SampleInterval holds the period length in seconds; for a raw file it is 1 /
        // rate, for example 1/1024 s at 1024 Hz. Either way, Duration comes out in seconds.
        const int32_t period = version >= PeriodLengthFromVersion ? Int24At(h, ofsPeriodLength) : 1;
        if (period < 1)
            return fail(detail, errFileStructure, "period length " + std::to_string(period) + " s");
        info.SampleInterval = period;
    } else {
        const double rate = Real6At(h, ofsSampleRate);
        // The negated test also rejects NaN, not only zero and negative rates.
        if (!(rate > 0.0))
            return fail(detail, errFileStructure, "sample rate " + std::to_string(rate) + " Hz");
        info.SampleInterval = 1.0 / rate;
    }

    // Counts are checked before they size or index anything.
    const std::vector<int> blocks = activeBlocks(h);
    const int32_t channels = info.ChannelCount;
    if (!channelCountStorable(channels, blocks.size()))
        return fail(detail, errFileStructure,
                    "channel count " + std::to_string(channels) + " with " + std::to_string(blocks.size()) + " active blocks");

    // The noise flag counts only for whole-body, long-term and building kinds; for the other kinds
    // it is ignored.
    const bool noiseKind = info.MeasKind == mkWholeBody || info.MeasKind == mkWholeBodyLongTerm ||
                           info.MeasKind == mkBuilding;
    const bool noise = noiseKind && Int24At(h, ofsNoiseFlag) != 0;
    // The number of words in a raw frame, or of records in a level period.
    const int32_t frameWords = channels + (noise ? 1 : 0);

    int64_t count = 0, announced = 0;
    if (frameWords > 0) {
        announced = Int48At(h, ofsSampleCount);
        // Bounded by int32 because the count is stored in 32-bit fields.
        if (announced < 0 || announced > std::numeric_limits<int32_t>::max())
            return fail(detail, errFileStructure, "sample count " + std::to_string(announced));
        // The announced count is capped by what the file holds. If 1000 samples are announced but
        // only 16 frames are present, SampleCount is 16 and AnnouncedSamples is 1000.
        const int64_t avail = availableUnits(fileSize, dataStart, frameWords, isVlt ? PeriodRecordSize : 2);
        count = std::min(announced, avail);
    }
    if (isVlt) {
        // Passes head, not h, because the first period's records lie after the header.
        if (const int r = checkFirstPeriod(head, count, channels, detail); r != errOk)
            return r;
    }
    info.SampleCount = static_cast<int32_t>(count);
    info.AnnouncedSamples = static_cast<int32_t>(announced);
    info.PreSamples = Int24At(h, ofsPreSamples);
    info.PostSamples = Int24At(h, ofsPostSamples);

    // Resetting first leaves every record past the channel count inactive.
    InitChanInfos(info.ChanInfo);
    for (int32_t j = 0; j < channels; ++j) {
        // Channel j takes the j-th active block, so gaps close up: with blocks 0 and 2 active,
        // channels 0 and 1 read blocks 0 and 2.
        const int b = blocks[static_cast<std::size_t>(j)];
        TChanInfoStru& c = info.ChanInfo[static_cast<std::size_t>(j)];
        c.Active = true;
        // An unknown channel index maps to -1, which the cast stores as 255.
        c.Direction = static_cast<uint8_t>(ChannelIndexToDirection(Int24At(h, blockA(b) + aChannelIndex)));
        c.SourceIndex = b;
        c.Scale = Real6At(h, blockB(b) + bScale);
        c.Offset = Real6At(h, blockB(b) + bOffset);
        c.Label.clear();
        c.UnitKind = static_cast<uint8_t>(Int24At(h, blockA(b) + aUnitKind));
        c.Name = headerText(h, blockB(b) + bName, ChannelNameCells);
        c.BlockValue = Int24At(h, blockA(b) + aBlockValue);
        c.UnitCode = unitCodeOf(c.UnitKind);
        // The low 8 bits of the flags give EnIndex and bits 8..10 give SensorCode, so flags 0x0305
        // give 5 and 3.
        if (effectiveVersion >= ChannelFactorFromVersion) {
            const uint32_t flags = UInt24At(h, blockB(b) + bFlags);
            c.ChannelFactor = Real6At(h, blockB(b) + bChannelFactor);
            c.EnIndex = static_cast<int32_t>(flags & 0xFF);
            c.SensorCode = static_cast<int32_t>((flags >> 8) & 0x7);
        } else {
            c.ChannelFactor = 1.0;
            c.EnIndex = 0;
            c.SensorCode = 0;
        }
    }

    info.Valid = true;
    // The name is cut to ShortStringMax characters, not bytes.
    info.FileName = cutToCharacters(std::filesystem::path(std::string(fileName)).filename().string(), ShortStringMax);
    info.HeaderCrc = static_cast<uint16_t>(crcCell & 0xFFFF);

    // Finds the smallest power of two not below SampleCount, within 2..65536: 1000 samples give
    // 1024, 0 give 2, and 100000 give 65536 with a BufferLength of 100000.
    int32_t fft = 2;
    while (fft < info.SampleCount && fft < MaxFFTLength)
        fft *= 2;
    info.FFTLength = fft;
    info.SpectrumLines = fft;
    info.BufferLength = std::max(info.SampleCount, fft);

    // Pre- and post-samples are excluded from the evaluated span, and the 64-bit sum cannot
    // overflow. 1000 samples with 100 of each at 1/1024 s last 0.78125 s; a negative span gives 0.
    const int64_t evaluated = int64_t(info.SampleCount) - info.PreSamples - info.PostSamples;
    info.Duration = evaluated > 0 ? static_cast<double>(evaluated) * info.SampleInterval : 0.0;

    info.StartTime = TimeAt(h, ofsStartTime);

    info.ChainStart = false;
    info.ChainNext = false;
    if (info.MeasKind == mkWholeBodyLongTerm) {
        // The extension is read from the shortened FileName: an .hhd file starts a chain, and any
        // other long-term file continues one.
        if (lowerExtension(info.FileName) == ".hhd")
            info.ChainStart = true;
        else
            info.ChainNext = true;
    }

    info.RawInFile = false;
    info.StoredLayout = {};   // the channels as the file stores them
    info.NoiseChannel = noise;
    if (noise)
        info.ChanInfo[NoiseChanIndex].Active = true;

    info.StandardCode = Int24At(h, ofsStandard);
    // Stored standard 100 is read as standard 8 with a whole-body kind; ReadLongTimeHeaderBytes
    // applies the same rule.
    if (info.StandardCode == 100) {
        info.StandardCode = 8;
        info.MeasKind = mkWholeBody;
    }
    info.CriteriaCode = Int24At(h, ofsCriteria);

    for (int32_t j = 0; j < channels; ++j) {
        const auto b = static_cast<std::size_t>(blocks[static_cast<std::size_t>(j)]);
        // Weightings (3-byte cells) and K factors (6-byte reals) are arrays indexed by block, not
        // by channel.
        info.WeightingCodes[static_cast<std::size_t>(j)] = WeightingToCode(Int24At(h, ofsWeightings + 3 * b));
        const double k = Real6At(h, ofsKFactors + 6 * b);
        // Rounds to three decimals by adding 0.0005 and truncating: 1.4146 becomes 1.415 and
        // 1.4144 becomes 1.414.
        info.ChannelReals[static_cast<std::size_t>(j)] = std::trunc((k + 0.0005) * 1000.0) / 1000.0;
    }

    info.HeaderCell333 = Int24At(h, ofsHeaderCell333);
    info.IdText = headerText(h, ofsIdText, HeaderTextCells);
    info.SoftwareVersion = cp1252ToUtf8(software);
    info.IsLongTimeFile = isVlt;
    info.DataStart = static_cast<int32_t>(dataStart);
    // A successful read may still return 0 when the file holds no complete frame.
    return info.SampleCount;
}

int TKel710Data::ReadHeader(const std::string& fileName, TMeasFileInfo& info, std::string* detail)
{
    try {
        std::vector<uint8_t> head;
        int64_t size = 0;
        const bool level = lowerExtension(fileName) == ".vlt";
        // A .vlt read includes the first period's channel records that checkFirstPeriod inspects;
        // an old-layout raw header is shorter than HeaderAndCrcSize, so it fits in the same read.
        const int r = readFileHead(fileName, level ? LevelHeadSize : HeaderAndCrcSize, head, size, detail);
        if (r != errOk)
            return r;
        return ReadHeaderBytes(head, size, fileName, info, detail);
    } catch (const std::bad_alloc&) {
        return fail(detail, errNoMemory, "out of memory");
    } catch (const std::exception& e) {
        return fail(detail, errFileRead, e.what());
    } catch (...) {
        return fail(detail, errFileRead, "read error");
    }
}

// Unlike ReadHeaderBytes, this reader ignores the file name, always uses the current layout and
// always checks the CRC.
int TKel710Data::ReadLongTimeHeaderBytes(std::span<const uint8_t> head, int64_t fileSize, TLongTimeDataHeader& header,
                                         std::string* detail)
{
    if (head.size() < CellSize)
        return fail(detail, errFileRead, "file shorter than its version cell");
    header.Version = Int24At(head, ofsVersion);
    if (header.Version < MinLongTimeVersion || header.Version > MaxLongTimeVersion)
        return fail(detail, errFileVersion, "version " + std::to_string(header.Version) + " not supported");
    if (head.size() < HeaderAndCrcSize)
        return fail(detail, errFileRead,
                    "file of " + std::to_string(head.size()) + " bytes shorter than its header of " +
                        std::to_string(HeaderAndCrcSize));
    const std::span<const uint8_t> h = head.first(HeaderAndCrcSize);

    const uint32_t crcCell = UInt24At(h, ofsCrc);
    const uint16_t crc = CalcCRC16(h.first(ofsCrc));
    if (crc != crcCell)
        return fail(detail, errFileDamaged, "CRC cell " + std::to_string(crcCell) + ", header CRC " + std::to_string(crc));

    // At this point the computed CRC equals the cell.
    header.HeaderCrc = crc;
    header.ChannelCount = Int24At(h, ofsChannelCount);
    header.StartTime = TimeAt(h, ofsStartTime);
    header.HeaderCell6 = static_cast<uint8_t>(Int24At(h, ofsHeaderCell6));
    header.MeasKind = static_cast<uint8_t>(Int24At(h, ofsMeasKind));
    header.NoiseChannel = Int24At(h, ofsNoiseFlag) != 0;
    header.StandardCode = static_cast<uint8_t>(Int24At(h, ofsStandard));
    if (header.StandardCode == 100) {
        header.StandardCode = 8;
        header.MeasKind = mkWholeBody;
    }
    header.PeriodLength = header.Version >= PeriodLengthFromVersion ? Int24At(h, ofsPeriodLength) : 1;
    header.CriteriaCode = static_cast<uint8_t>(Int24At(h, ofsCriteria));
    // Fields read before this check are already written to header when it fails.
    if (header.PeriodLength < 1)
        return fail(detail, errFileStructure, "period length " + std::to_string(header.PeriodLength) + " s");

    const std::vector<int> blocks = activeBlocks(h);
    const int32_t channels = header.ChannelCount;
    if (!channelCountStorable(channels, blocks.size()))
        return fail(detail, errFileStructure,
                    "channel count " + std::to_string(channels) + " with " + std::to_string(blocks.size()) + " active blocks");
    for (int32_t j = 0; j < channels; ++j) {
        const int b = blocks[static_cast<std::size_t>(j)];
        const auto jj = static_cast<std::size_t>(j);
        const uint8_t weighting = static_cast<uint8_t>(Int24At(h, ofsWeightings + 3 * static_cast<std::size_t>(b)));
        // The name comes from the block index, so a channel read from block 3 is named X2 whatever
        // its position.
        header.ChannelNames[jj] = ChannelName(b);
        header.WeightingCodes[jj] = weighting;
        // Unlike ReadHeaderBytes, this reader keeps the K factor unrounded.
        header.ChannelReals[jj] = Real6At(h, ofsKFactors + 6 * static_cast<std::size_t>(b));
        double scale = Real6At(h, blockB(b) + bScale);
        // Only weightings 1..12 have a factor; 0 and larger numbers leave the scale unchanged.
        if (header.Version < ChannelFactorFromVersion && weighting >= 1 && weighting <= 12)
            scale *= LongTimeScaleCorrection[weighting];
        header.Scale[jj] = scale;
        header.Offset[jj] = Real6At(h, blockB(b) + bOffset);
    }

    const int32_t frameWords = channels + (header.NoiseChannel ? 1 : 0);
    int64_t count = 0;
    // Without channels the count stays 0, and so does TotalDuration.
    if (frameWords > 0) {
        const int64_t announced = Int48At(h, ofsSampleCount);
        if (announced < 0 || announced > std::numeric_limits<int32_t>::max())
            return fail(detail, errFileStructure, "period count " + std::to_string(announced));
        count = std::min(announced, availableUnits(fileSize, DataStart, frameWords, PeriodRecordSize));
        if (const int r = checkFirstPeriod(head, count, channels, detail); r != errOk)
            return r;
        header.PeriodCount = static_cast<int32_t>(count);
    }
    // 64-bit product: a long recording with long periods overflows 32 bits.
    header.TotalDuration = static_cast<double>(int64_t(header.PeriodLength) * count);
    header.IdText = headerText(h, ofsIdText, HeaderTextCells);
    header.SoftwareVersion = headerText(h, ofsSoftwareVersion, HeaderTextCells);
    return static_cast<int>(count);
}

int TKel710Data::ReadLongTimeHeader(const std::string& fileName, TLongTimeDataHeader& header, std::string* detail)
{
    try {
        std::vector<uint8_t> head;
        int64_t size = 0;
        const int r = readFileHead(fileName, LevelHeadSize, head, size, detail);
        if (r != errOk)
            return r;
        return ReadLongTimeHeaderBytes(head, size, header, detail);
    } catch (const std::bad_alloc&) {
        return fail(detail, errNoMemory, "out of memory");
    } catch (const std::exception& e) {
        return fail(detail, errFileRead, e.what());
    } catch (...) {
        return fail(detail, errFileRead, "read error");
    }
}

// Four 6-byte reals at offsets 0, 6, 12 and 18, then the 3-byte cell at 24 scaled by 0.1, so 125
// becomes 12.5.
std::array<double, 5> TKel710Data::DecodePeriodRecord(std::span<const uint8_t, PeriodRecordSize> record)
{
    const std::span<const uint8_t> r = record;
    return {Real6At(r, 0), Real6At(r, 6), Real6At(r, 12), Real6At(r, 18), Int24At(r, 24) * 0.1};
}

} // namespace kel
