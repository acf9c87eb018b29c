/*
 * Builds a DIAdem pair from a measurement file: a text header (.dat) describing the channels, and
 * a sample file (.i16) holding the file's raw INT16 sample bytes copied unchanged from its data
 * start. ExportDiademFile reads the measurement header, names both outputs through the namer and
 * opens a byte source at the data offset, then hands over to WritePair. WritePair builds the
 * header text (HeaderLines, then HeaderText), stages both files in atomic writers and commits them
 * together only after both are complete on the disk. While it works, outName names the file that
 * the current step concerns, so a failure can be reported against the right file. WriteHeader
 * writes the header alone, without samples.
 */
#include "kelconv/Diadem.h"

#include "instrument/CodeTables.h"
#include "instrument/Kel710Data.h"
#include "support/AtomicFile.h"
#include "support/Cp1252.h"
#include "support/ErrorCode.h"
#include "support/Format.h"

#include <array>
#include <filesystem>
#include <system_error>

namespace kel {
namespace {

std::string directionName(uint8_t direction)
{
    return direction < DirectionNames.size() ? std::string(DirectionNames[direction]) : std::string("??");
}

std::string withExtension(const std::string& path, const char* extension)
{
    // Replaces or appends the extension, keeping the folder: "out/run.dat" with ".i16" gives
    // "out/run.i16".
    return std::filesystem::path(path).replace_extension(extension).string();
}

} // namespace

std::string TDiadem::FloatToStrPoint(double value)
{
    return FloatToStr(value, '.');
}

// Lists a global header, then an implicit time channel (it starts at 0 and steps by SampleInterval
// for SampleCount values), then one explicit channel for each measured channel plus an optional
// noise channel. Every explicit channel points at the same INT16 block file. Field 221 gives the
// channel's position in the block and 222 the channel count. For example, 3 measured channels plus
// noise give total 4, and the noise channel is k=4.
std::vector<std::string> TDiadem::HeaderLines(const TMeasFileInfo& info, const std::string& i16FileName)
{
    const std::string count = std::to_string(info.SampleCount);
    std::vector<std::string> lines = {
        "DIAEXTENDED {@:English",
        "#BEGINGLOBALHEADER",
        "  1,WINDOWS",
        "  2,{@R:200",
        "101," + TKel710Codes::MeasKindText(info.MeasKind),
        "103,Kel740",
        "104," + FormatDateTime("dd.mm.yy", info.StartTime),
        "105," + FormatDateTime("hh:nn:ss", info.StartTime),
        "112,High -> Low",
        "#ENDGLOBALHEADER",
        " ",
        "#BEGINCHANNELHEADER",
        "200,Messzeit",
        "202,s",
        "210,IMPLICIT",
        "220," + count,
        "240,0",
        "241," + FloatToStrPoint(info.SampleInterval),
        "253,increasing",
        "260,Numeric",
        "#ENDCHANNELHEADER",
    };

    // A negative channel count gives no measured channels, and no more than NoiseChanIndex are
    // described.
    const int measured = std::clamp(info.ChannelCount, 0, NoiseChanIndex);
    const int total = measured + (info.NoiseChannel ? 1 : 0);
    // These settings exist only so UnitText can choose each channel's unit.
    TEvalSettings settings;
    settings.StandardCode = static_cast<TInstrumentStandard>(info.StandardCode);
    settings.CriteriaCode = static_cast<TCriteriaCode>(info.CriteriaCode);
    settings.WeightingCodes = info.WeightingCodes;
    settings.ChannelReals = info.ChannelReals;

    for (int k = 1; k <= total; ++k) {
        // The noise channel always comes last. For it, c is taken from the first entry but none of
        // its fields are used.
        const bool noise = k > measured;
        const TChanInfoStru& c = info.ChanInfo[static_cast<std::size_t>(noise ? 0 : k - 1)];
        lines.push_back(" ");
        lines.push_back("#BEGINCHANNELHEADER");
        lines.push_back(noise ? "200,Noise" : "200," + directionName(c.Direction));
        lines.push_back(noise ? "202, " : "202," + TKel710Codes::UnitText(settings, c.UnitKind, 0));
        lines.push_back("210,EXPLICIT");
        lines.push_back("211," + i16FileName);
        lines.push_back("213,BLOCK");
        lines.push_back("214,INT16");
        lines.push_back("220," + count);
        lines.push_back("221," + std::to_string(k));
        lines.push_back("222," + std::to_string(total));
        lines.push_back(noise ? "240,0.0" : "240," + FloatToStrPoint(c.Offset));
        // Noise has offset 0 and the fixed NoiseFactor scale. Measured channels carry their own
        // offset and scale, written with '.' as the decimal point.
        lines.push_back("241," + FloatToStrPoint(noise ? diadem::NoiseFactor : c.Scale));
        lines.push_back("253,NOT CALCULATED");
        lines.push_back("260,Numeric");
        lines.push_back("#ENDCHANNELHEADER");
    }
    return lines;
}

// Each line is converted to CP1252, padded with spaces to LineWidth and ended with CRLF. A line
// already longer than LineWidth is kept whole, not cut.
std::string TDiadem::HeaderText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        std::string bytes = utf8ToCp1252(line);
        if (bytes.size() < diadem::LineWidth)
            bytes.append(diadem::LineWidth - bytes.size(), ' ');
        text += bytes;
        text += "\r\n";
    }
    return text;
}

int TDiadem::WriteHeader(const std::string& datName, const TMeasFileInfo& info)
{
    try {
        // The header names the sample file by its file name alone, so the two files must stay in
        // one folder.
        const std::string text = HeaderText(HeaderLines(info, FileNameOf(withExtension(datName, ".i16"))));
        // An exception thrown while building the text is reported as a write failure, like a
        // failed write.
        return writeFileAtomically(datName, text) == errOk ? errOk : errFileWrite;
    } catch (...) {
        return errFileWrite;
    }
}

// Copies in CopyBlock-sized chunks until the source reports 0 (its end), writing only the n bytes
// actually read. A negative read gives errFileRead, and a rejected write gives errFileWrite.
int TDiadem::CopySamples(TByteSource& source, TAtomicFileWriter& out)
{
    std::vector<uint8_t> block(diadem::CopyBlock);
    for (;;) {
        const std::ptrdiff_t n = source.Read(block);
        if (n < 0)
            return errFileRead;
        if (n == 0)
            return errOk;
        if (out.Write(std::span<const uint8_t>(block).first(static_cast<std::size_t>(n))) != errOk)
            return errFileWrite;
    }
}

// The header is opened and fully written before the samples are copied. outName moves from the
// header to the sample file and back, so the caller can name the file that failed.
int TDiadem::WritePair(const TMeasFileInfo& info, TByteSource& source, const std::string& datName,
                       const std::string& i16Name, std::string& outName)
{
    outName = datName;
    TAtomicFileWriter header, samples;
    if (header.Open(datName) != errOk
        || header.Write(HeaderText(HeaderLines(info, FileNameOf(withExtension(datName, ".i16"))))) != errOk)
        return errFileWrite;
    outName = i16Name;
    if (samples.Open(i16Name) != errOk)
        return errFileWrite;
    const int r = CopySamples(source, samples);
    if (r != errOk)
        return r;
    // Each file complete on the disk first, so that a full disk is blamed
    // on the file that did not fit (the samples, mostly: the header is
    // small); then the header, which names the sample file, and the samples
    // are replaced as one pair.
    if (samples.Prepare() != errOk)
        return errFileWrite;
    // Only once the samples are prepared is the header prepared, and the two are committed as one
    // pair.
    outName = datName;
    if (header.Prepare() != errOk || commitFilePair(samples, header) != errOk)
        return errFileWrite;
    outName = datName + "/" + ".i16";
    return errOk;
}

// ReadHeader returns a negative error code, which is passed through, or a count where 0 means
// there is no data.
int TDiadem::ExportDiademFile(const std::string& vmdName, const TOutputNamer& outputName, std::string& outName)
{
    outName.clear();
    try {
        TMeasFileInfo info;
        const int n = TKel710Data::ReadHeader(vmdName, info);
        if (n < 0)
            return n;
        if (n == 0)
            return errNoValidData; // nothing to convert: said so, not an empty pair

        const std::string datName = outputName(OutDiademHeader, info.StartTime);
        const std::string i16Name = outputName(OutDiademSamples, info.StartTime);
        if (datName.empty() || i16Name.empty())
            return errFileStructure; // no calendar date to name the pair by

        TFileByteSource source;
        // The header's own data offset is used when it is positive; otherwise the fixed
        // file-format offset is used.
        const int64_t start = info.DataStart > 0 ? info.DataStart : static_cast<int64_t>(kelfile::DataStart);
        if (source.Open(vmdName, start) != errOk)
            return errFileRead;
        return WritePair(info, source, datName, i16Name, outName);
    } catch (const std::bad_alloc&) {
        return errNoMemory;
    } catch (...) {
        return errFileWrite;
    }
}

} // namespace kel
