// tremoda-cli info FILE
//
// {"result": <ReadHeader result>, "detail": <failed check, only on failure>,
//  "file": {TMeasFileInfo fields}, and for .vlt files
//  "longTimeResult": <ReadLongTimeHeader result>, "longTimeDetail" (on failure),
//  "longTime": {TLongTimeDataHeader fields}}
// Times are ISO 8601 local time with milliseconds (null when out of range).
#include "Commands.h"
#include "FileInfoJson.h"
#include "IsoTime.h"
#include "Json.h"

#include "instrument/Kel710Data.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>

namespace kel::cli {
namespace {

// Writes a time as an ISO local-time string, or as JSON null when isoLocalTime gives no value, so
// an out-of-range time never stops the output.
void dateTime(JsonWriter& w, double value)
{
    if (const auto text = isoLocalTime(value))
        w.string(*text);
    else
        w.null();
}

// Writes one channel record as a JSON object whose keys repeat the TChanInfoStru field names, so
// the output can be matched to the struct field by field.
void channel(JsonWriter& w, const TChanInfoStru& c)
{
    w.beginObject();
    w.key("Active").boolean(c.Active);
    w.key("Direction").integer(c.Direction);
    w.key("SourceIndex").integer(c.SourceIndex);
    w.key("Scale").number(c.Scale);
    w.key("Offset").number(c.Offset);
    w.key("Ti").number(c.Ti);
    w.key("Label").string(c.Label);
    w.key("UnitCode").integer(c.UnitCode);
    w.key("ChannelFactor").number(c.ChannelFactor);
    w.key("EnIndex").integer(c.EnIndex);
    w.key("Name").string(c.Name);
    w.key("UnitKind").integer(c.UnitKind);
    w.key("SensorCode").integer(c.SensorCode);
    w.key("Used").boolean(c.Used);
    w.endObject();
}

// Writes the long-time header of a .vlt file. Its channel names go into a single-line array, while
// Scale, Offset, WeightingCodes and ChannelReals go through the shared numbers and integers
// helpers.
void longTimeHeader(JsonWriter& w, const TLongTimeDataHeader& h)
{
    w.beginObject();
    w.key("Version").integer(h.Version);
    w.key("ChannelCount").integer(h.ChannelCount);
    w.key("ChannelNames").beginInlineArray();
    for (const auto& name : h.ChannelNames)
        w.string(name);
    w.endArray();
    w.key("Scale");
    numbers(w, h.Scale);
    w.key("Offset");
    numbers(w, h.Offset);
    w.key("TotalDuration").number(h.TotalDuration);
    w.key("StartTime");
    // StartTime goes through dateTime, so a time outside what isoLocalTime covers appears as null.
    dateTime(w, h.StartTime);
    w.key("MeasKind").integer(h.MeasKind);
    w.key("HeaderCell6").integer(h.HeaderCell6);
    w.key("NoiseChannel").boolean(h.NoiseChannel);
    w.key("StandardCode").integer(h.StandardCode);
    w.key("CriteriaCode").integer(h.CriteriaCode);
    w.key("WeightingCodes");
    integers(w, h.WeightingCodes);
    w.key("ChannelReals");
    numbers(w, h.ChannelReals);
    w.key("PeriodCount").integer(h.PeriodCount);
    w.key("IdText").string(h.IdText);
    w.key("SoftwareVersion").string(h.SoftwareVersion);
    w.key("PeriodLength").integer(h.PeriodLength);
    w.key("HeaderCrc").integer(h.HeaderCrc);
    w.endObject();
}

// Compares the extension case-insensitively: "DAY.VLT" gives ".VLT", which is lowered to ".vlt"
// and matches, while a path without an extension gives an empty string and no match.
bool isLevelFile(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    // Casting to unsigned char before tolower keeps bytes above 127 from reaching tolower as
    // negative values, which would be undefined behaviour.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".vlt";
}

} // namespace

// The load command also uses this to write one such record per file of a data block, so the two
// commands print files the same way.
void writeMeasFileInfo(JsonWriter& w, const TMeasFileInfo& f)
{
    w.beginObject();
    w.key("FileName").string(f.FileName);
    w.key("Valid").boolean(f.Valid);
    w.key("ChannelCount").integer(f.ChannelCount);
    w.key("SampleInterval").number(f.SampleInterval);
    w.key("MeasKind").integer(f.MeasKind);
    w.key("StartTime");
    dateTime(w, f.StartTime);
    w.key("SampleCount").integer(f.SampleCount);
    // Above SampleCount when the file ends before its header's count.
    w.key("AnnouncedSamples").integer(f.AnnouncedSamples);
    w.key("PreSamples").integer(f.PreSamples);
    w.key("PostSamples").integer(f.PostSamples);
    w.key("FFTLength").integer(f.FFTLength);
    w.key("SpectrumLines").integer(f.SpectrumLines);
    w.key("BufferLength").integer(f.BufferLength);
    w.key("HeaderCrc").integer(f.HeaderCrc);
    w.key("ChainStart").boolean(f.ChainStart);
    w.key("ChainNext").boolean(f.ChainNext);
    w.key("NoiseChannel").boolean(f.NoiseChannel);
    w.key("StandardCode").integer(f.StandardCode);
    w.key("CriteriaCode").integer(f.CriteriaCode);
    w.key("WeightingCodes");
    integers(w, f.WeightingCodes);
    w.key("ChannelReals");
    numbers(w, f.ChannelReals);
    w.key("IdText").string(f.IdText);
    w.key("SoftwareVersion").string(f.SoftwareVersion);
    w.key("IsLongTimeFile").boolean(f.IsLongTimeFile);
    w.key("Duration").number(f.Duration);
    w.key("DataStart").integer(f.DataStart);
    w.key("RawInFile").boolean(f.RawInFile);
    w.key("MaskOn").boolean(f.MaskOn);
    w.key("MaskCount").integer(f.MaskCount);
    // Unlike ChannelNames, this is a multi-line array, with each entry written by channel.
    w.key("ChanInfo").beginArray();
    for (const auto& c : f.ChanInfo)
        channel(w, c);
    w.endArray();
    w.endObject();
}

int cmdInfo(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    // Exactly one argument is accepted. Anything else prints the usage line and returns 2, the
    // same code main uses for a missing or unknown command.
    if (args.size() != 1) {
        err << "usage: tremoda-cli info FILE\n";
        return 2;
    }
    const std::string& path = args[0];
    TMeasFileInfo info;
    std::string detail;
    // ReadHeader fills info, and on a negative result it also fills the text that goes under
    // "detail".
    const int result = TKel710Data::ReadHeader(path, info, &detail);

    JsonWriter w;
    w.beginObject();
    w.key("result").integer(result);
    if (result < 0)
        w.key("detail").string(detail);
    w.key("file");
    // The file record is written even when ReadHeader failed, so it shows whatever info holds at
    // that point.
    writeMeasFileInfo(w, info);
    // Starts at 0 so that, for a file that is not .vlt, only the ReadHeader result decides the
    // exit code.
    int longTimeResult = 0;
    // Only .vlt files get a second read for the long-time header. Its failure is reported under
    // its own keys and does not hide the first result.
    if (isLevelFile(path)) {
        TLongTimeDataHeader header;
        std::string longTimeDetail;
        longTimeResult = TKel710Data::ReadLongTimeHeader(path, header, &longTimeDetail);
        w.key("longTimeResult").integer(longTimeResult);
        if (longTimeResult < 0)
            w.key("longTimeDetail").string(longTimeDetail);
        w.key("longTime");
        longTimeHeader(w, header);
    }
    w.endObject();
    out << w.text();
    // Returns 1 when either read gave a negative value, otherwise 0, so positive result codes
    // still count as success.
    return (result < 0 || longTimeResult < 0) ? 1 : 0;
}

} // namespace kel::cli
