/*
 * Helpers for saving a chart as PNG, PDF or SVG: they choose the kind from the file name, size the
 * picture and its title, give an SVG a physical size, and check and write the finished bytes. The
 * title helpers measure nothing themselves; the caller passes width callbacks for its own font.
 * PublishChartFile writes only bytes that ChartFileLooksComplete accepts.
 */
#include "tdview/ChartExport.h"

#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "support/Format.h"

#include <algorithm>
#include <cmath>

namespace kel {
namespace {

// Only '/' counts as a folder separator, so in "a.b/c" the dot belongs to the folder and there is
// no extension. The result keeps the dot and lowercases ASCII letters only.
std::string lowerExtension(const std::string& fileName)
{
    const auto slash = fileName.find_last_of('/');
    const auto dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = fileName.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

std::string millimetres(double mm)
{
    return FormatFloat("0.###", mm, '.') + "mm";
}

} // namespace

// Any other extension, or none, is treated as SVG.
TChartFileKind ChartFileKindOf(const std::string& fileName)
{
    const std::string ext = lowerExtension(fileName);
    if (ext == ".png") return TChartFileKind::Png;
    if (ext == ".pdf") return TChartFileKind::Pdf;
    return TChartFileKind::Svg;
}

// A name with some other extension, such as "chart.txt", is kept unchanged even though it will be
// written as SVG.
std::string ChartFileNameWithExtension(const std::string& fileName)
{
    return lowerExtension(fileName).empty() ? fileName + ".svg" : fileName;
}

// Never less than one pixel: 6.3 inches at 300 dpi gives 1890.
int ChartPixels(double inches, double dotsPerInch)
{
    return std::max(1, static_cast<int>(Round(inches * dotsPerInch)));
}

// Tries each size from the requested one down to just above the minimum and keeps the first that
// fits with 5 pixels to spare. The minimum itself is returned unmeasured, even if it does not fit.
int FitTitlePointSize(int titlePointSize, int availableWidth, const std::function<int(int pointSize)>& widthAt)
{
    for (int size = titlePointSize; size > ChartTitleMinPointSize; --size)
        if (widthAt(size) <= availableWidth - 5) return size;
    return ChartTitleMinPointSize;
}

// On a tie the earlier line wins. A trailing newline adds an empty last line, which is measured
// too.
std::string WidestTitleLine(const std::string& title, const std::function<int(const std::string&)>& widthOf)
{
    std::string widest;
    int widestWidth = -1;
    std::size_t start = 0;
    while (start <= title.size()) {
        auto end = title.find('\n', start);
        if (end == std::string::npos) end = title.size();
        std::string line = title.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const int w = widthOf(line);
        if (w > widestWidth) {
            widestWidth = w;
            widest = line;
        }
        start = end + 1;
    }
    return widest;
}

// Only the first "<svg" tag is changed, and the input is returned unchanged without one. An
// existing width or height keeps its place with a new value; a missing one is appended. Sizes are
// written with up to three decimals: 80.5 gives "80.5mm".
std::string SvgWithPhysicalSize(const std::string& svg, double widthMm, double heightMm)
{
    const auto open = svg.find("<svg");
    if (open == std::string::npos) return svg;
    const auto close = svg.find('>', open);
    if (close == std::string::npos) return svg;
    // An empty element ends in "/>": attributes go before the slash.
    const std::size_t end = close > open && svg[close - 1] == '/' ? close - 1 : close;
    std::string head = svg.substr(open, end - open);
    auto set = [&head](const std::string& name, const std::string& value) {
        const std::string key = name + "=\"";
        for (std::size_t at = head.find(key); at != std::string::npos; at = head.find(key, at + 1)) {
            // Only a whole attribute name: "stroke-width" is not "width".
            const char before = at > 0 ? head[at - 1] : ' ';
            if (before != ' ' && before != '\n' && before != '\t' && before != '\r') continue;
            const auto valueEnd = head.find('"', at + key.size());
            if (valueEnd == std::string::npos) return;
            head.replace(at + key.size(), valueEnd - at - key.size(), value);
            return;
        }
        head += " " + key + value + "\"";
    };
    set("width", millimetres(widthMm));
    set("height", millimetres(heightMm));
    return svg.substr(0, open) + head + svg.substr(end);
}

// A PNG must start with its signature, end with the IEND chunk, and be longer than the 20 bytes of
// the two together. PDF and SVG may carry trailing whitespace after their end marker.
bool ChartFileLooksComplete(TChartFileKind kind, std::string_view bytes)
{
    const auto trimmed = [](std::string_view b) {
        while (!b.empty() && (b.back() == '\n' || b.back() == '\r' || b.back() == ' ' || b.back() == '\t'))
            b.remove_suffix(1);
        return b;
    };
    switch (kind) {
    case TChartFileKind::Png: {
        static constexpr std::string_view signature{"\x89PNG\r\n\x1a\n", 8};
        static constexpr std::string_view end{"\0\0\0\0IEND\xae\x42\x60\x82", 12};
        return bytes.size() > signature.size() + end.size() && bytes.starts_with(signature) && bytes.ends_with(end);
    }
    case TChartFileKind::Pdf:
        return bytes.starts_with("%PDF-") && trimmed(bytes).ends_with("%%EOF");
    case TChartFileKind::Svg:
        return bytes.find("<svg") != std::string_view::npos && trimmed(bytes).ends_with("</svg>");
    }
    return false;
}

// Bytes that look incomplete are refused before any write, so the file is left untouched and
// systemError stays 0.
int PublishChartFile(const std::filesystem::path& file, TChartFileKind kind, std::string_view bytes,
                     int* systemError)
{
    if (systemError != nullptr)
        *systemError = 0;
    return ChartFileLooksComplete(kind, bytes) && writeFileAtomically(file, bytes, systemError) == errOk
               ? errOk
               : errFileWrite;
}

} // namespace kel
