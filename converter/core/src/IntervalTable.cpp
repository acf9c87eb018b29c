/*
 * Turns a long-time recording into a tab-separated text table. Its header lines give the start,
 * duration, kind, standard, criteria and weightings, followed by a column heading and one row per
 * period: elapsed time, then the values of each written group for each channel. IntervalColumns
 * chooses the column prefixes and which groups appear from the standard, measurement kind and
 * criteria. TPeriodReader reads one frame per period, one record per channel plus the noise
 * record, and decodes the measured channels through PeriodGroupValues, which applies each
 * channel's scale and offset. ConvertVltFile reads the header, names the output, opens the data at
 * the fixed data start, builds the whole text in memory and writes it atomically.
 */
#include "kelconv/IntervalTable.h"

#include "instrument/CodeTables.h"
#include "instrument/Kel710Data.h"
#include "support/AtomicFile.h"
#include "support/Cp1252.h"
#include "support/ErrorCode.h"
#include "support/Format.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kel {
namespace {

// Fixed notation with precision 18 and the given number of decimals, using the caller's decimal
// separator.
std::string fixed(double value, int decimals, char decimalSeparator)
{
    return FloatToStrF(value, TFloatFormat::ffFixed, 18, decimals, decimalSeparator);
}

int channelsOf(const TLongTimeDataHeader& header)
{
    // At most six measured channels are handled, and a negative count gives none.
    return std::clamp(header.ChannelCount, 0, 6);
}

} // namespace

TIntervalColumns IntervalColumns(const TLongTimeDataHeader& header)
{
    TIntervalColumns c;
    // The checks run in order: standard 9, standard 8, measurement kind 5, criteria 2, then the
    // default. A standard-9 recording with criteria 2 therefore gets the standard-9 prefixes.
    if (header.StandardCode == 9)
        c.Prefix = {"rRms_", "E_v_", "a_ws_", "t_e_", "Ovfl%_"};
    else if (header.StandardCode == 8)
        c.Prefix = {"KBf_", "KBft_", "KBfmax_", "KBftm_", "Ovfl%_"};
    else if (header.MeasKind == 5)
        c.Prefix = {"rRms_", "v_w_", "PPV_", "", "Ovfl%_"};
    else if (header.CriteriaCode == 2)
        c.Prefix = {"rRms_", "a_w_", "MTVV_", "MSDV_", "Ovfl%_"};
    else
        c.Prefix = {"rRms_", "a_w_", "MTVV_", "VDV_", "Ovfl%_"};
    c.Written.fill(true);
    // Standard 9 leaves out its first group.
    if (header.StandardCode == 9)
        c.Written[0] = false;
    // Buildings have no fourth value unless their standard gives it one.
    c.Written[3] = !c.Prefix[3].empty();
    return c;
}

// Groups 0 to 3 are scaled with the channel's scale and offset and made positive. Under standard 9
// the fourth group is instead the decoded value made positive, without scaling. Group 4, the
// overload share, is passed on as decoded. A channel outside 0 to 5 is clamped into that range.
TPeriodValues PeriodGroupValues(const TLongTimeDataHeader& header, int channel, std::span<const uint8_t, 27> record)
{
    const auto j = static_cast<std::size_t>(std::clamp(channel, 0, 5));
    const std::array<double, 5> raw = TKel710Data::DecodePeriodRecord(record);
    TPeriodValues v{};
    for (std::size_t g = 0; g < 4; ++g)
        v[g] = std::abs(raw[g] * header.Scale[j] + header.Offset[j]);
    if (header.StandardCode == 9)
        v[3] = std::abs(raw[3]);
    v[4] = raw[4];
    return v;
}

// A frame holds one record per measured channel plus one for noise, so 3 channels with noise give
// 4 records per period.
TPeriodReader::TPeriodReader(const TLongTimeDataHeader& header, TByteSource& source)
    : header_(header), source_(source),
      frame_(static_cast<std::size_t>(channelsOf(header) + (header.NoiseChannel ? 1 : 0)) * kelfile::PeriodRecordSize)
{
}

int TPeriodReader::Next(std::array<TPeriodValues, 6>& values)
{
    std::size_t have = 0;
    // Reads repeat until the frame is full, because a source may return less than asked. An end or
    // error mid-frame gives errFileRead before any value is changed.
    while (have < frame_.size()) {
        const std::ptrdiff_t n = source_.Read(std::span<uint8_t>(frame_).subspan(have));
        if (n <= 0)
            return errFileRead;
        have += static_cast<std::size_t>(n);
    }
    // The noise record is read to keep frames aligned but not decoded. Entries for channels past
    // the count keep their earlier contents.
    for (int j = 0; j < channelsOf(header_); ++j) {
        const auto record = std::span<const uint8_t>(frame_).subspan(static_cast<std::size_t>(j) * kelfile::PeriodRecordSize)
                                .first<kelfile::PeriodRecordSize>();
        values[static_cast<std::size_t>(j)] = PeriodGroupValues(header_, j, record);
    }
    return errOk;
}

std::vector<std::string> IntervalHeaderLines(const TLongTimeDataHeader& header, char decimalSeparator)
{
    std::vector<std::string> lines = {
        FormatDateTime("dd.mm.yy hh:nn.ss", header.StartTime),
        fixed(header.TotalDuration, 0, decimalSeparator) + " s",
        TKel710Codes::MeasKindText(header.MeasKind),
        TKel710Codes::StandardText(header.StandardCode),
        TKel710Codes::CriteriaText(header.CriteriaCode),
        TKel710Codes::WeightingText(header.WeightingCodes[0]) + " " + TKel710Codes::WeightingText(header.WeightingCodes[1])
            + " " + TKel710Codes::WeightingText(header.WeightingCodes[2]),
    };
    const TIntervalColumns columns = IntervalColumns(header);
    // Groups form the outer loop and channels the inner one, the same order in which
    // IntervalTableText writes each row.
    std::string line = "Zeit\t";
    for (int g = 0; g < PeriodGroups; ++g) {
        if (!columns.Written[static_cast<std::size_t>(g)])
            continue;
        for (int j = 0; j < channelsOf(header); ++j)
            line += std::string(columns.Prefix[static_cast<std::size_t>(g)]) + header.ChannelNames[static_cast<std::size_t>(j)] + "\t";
    }
    lines.push_back(line);
    return lines;
}

// Period 3 of 1800 s gives 5400 s, "01:30:00". Hours do not wrap at 24: 100000 s gives "27:46:40".
std::string ElapsedTimeText(int64_t period, int32_t periodLength)
{
    const int64_t seconds = period * static_cast<int64_t>(periodLength);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

int IntervalTableText(const TLongTimeDataHeader& header, TByteSource& source, char decimalSeparator, std::string& text)
{
    std::string out;
    for (const std::string& line : IntervalHeaderLines(header, decimalSeparator))
        out += utf8ToCp1252(line) + "\r\n";

    const TIntervalColumns columns = IntervalColumns(header);
    TPeriodReader reader(header, source);
    std::array<TPeriodValues, 6> values{};
    // Counting from 1 means each row shows the elapsed time at the end of its period.
    for (int64_t p = 1; p <= header.PeriodCount; ++p) {
        if (reader.Next(values) != errOk)
            return errFileRead;
        out += ElapsedTimeText(p, header.PeriodLength);
        out += '\t';
        for (int g = 0; g < PeriodGroups; ++g) {
            if (!columns.Written[static_cast<std::size_t>(g)])
                continue;
            for (int j = 0; j < channelsOf(header); ++j) {
                // The overload share gets one decimal and all other groups three.
                out += fixed(values[static_cast<std::size_t>(j)][static_cast<std::size_t>(g)], g == 4 ? 1 : 3,
                             decimalSeparator);
                out += '\t';
            }
        }
        out += "\r\n";
    }
    // text is replaced only on success, so a failed read leaves the caller's text as it was.
    text = std::move(out);
    return errOk;
}

int ConvertVltFile(const std::string& vltName, const TOutputNamer& outputName, char decimalSeparator,
                   std::string& outName, int& version)
{
    outName.clear();
    try {
        TLongTimeDataHeader header;
        const int n = TKel710Data::ReadLongTimeHeader(vltName, header);
        // The version is passed back even when reading the header failed, with whatever the header
        // holds then.
        version = header.Version;
        if (n < 0)
            return n;
        outName = outputName(OutIntervalTable, header.StartTime);
        if (outName.empty())
            return errFileStructure; // no calendar date to name the table by

        TFileByteSource source;
        // Always the fixed data start, unlike the DIAdem export, which takes the offset from the
        // header when it gives one.
        if (source.Open(vltName, static_cast<int64_t>(kelfile::DataStart)) != errOk)
            return errFileRead;
        std::string text;
        const int r = IntervalTableText(header, source, decimalSeparator, text);
        if (r != errOk)
            return r;
        return writeFileAtomically(outName, text) == errOk ? errOk : errFileWrite;
    } catch (const std::bad_alloc&) {
        return errNoMemory;
    } catch (...) {
        return errFileWrite;
    }
}

} // namespace kel
