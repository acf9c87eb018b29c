#pragma once
// Chart pictures for the export dialog and the reports: which format a file
// name asks for, the picture's physical size and pixel sizes, the title
// size that fits the picture, and the physical size written into an SVG.
//
// The export dialog saves 290 x 200 mm (11.417322834645669 x
// 7.874015748031496 inches). SVG is the default; ".png" gives a raster
// picture at 300 dpi, ".pdf" a one-page document of exactly that size. SVG
// and PDF keep texts as text.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kel {

constexpr double ChartExportWidthInch = 11.417322834645669;  // 290 mm
constexpr double ChartExportHeightInch = 7.874015748031496;  // 200 mm
constexpr int ChartExportPngDpi = 300;
constexpr int ChartTitleMinPointSize = 5;

enum class TChartFileKind { Svg, Png, Pdf };

// By the extension, ignoring case; anything but ".png" and ".pdf" is SVG.
TChartFileKind ChartFileKindOf(const std::string& fileName);

// A chosen name without extension gets ".svg"; others stay as they are.
std::string ChartFileNameWithExtension(const std::string& fileName);

// Pixels of a length in inches at a resolution (rounded, at least 1).
int ChartPixels(double inches, double dotsPerInch);

// The largest point size from titlePointSize down to 5 at which the title's
// widest line (widthAt(size) in pixels) fits into available - 5 pixels;
// 5 when none does.
int FitTitlePointSize(int titlePointSize, int availableWidth, const std::function<int(int pointSize)>& widthAt);

// The widest of the lines of a title by widthOf, or "" for an empty title.
std::string WidestTitleLine(const std::string& title, const std::function<int(const std::string&)>& widthOf);

// The SVG text with its root element's width and height set to the given
// millimetres ("290mm"); the text unchanged when it holds no <svg element.
std::string SvgWithPhysicalSize(const std::string& svg, double widthMm, double heightMm);

// Whether bytes drawn through a paint device hold a whole picture of the
// kind, from its signature to its end (PNG: the IEND chunk; PDF: "%%EOF";
// SVG: the closing </svg>). A painter reports success also when its device
// lost the output (a full disk), so a file is checked before it replaces an
// older one.
bool ChartFileLooksComplete(TChartFileKind kind, std::string_view bytes);

// A picture drawn into memory written to file through the atomic writer
// when it looks complete: errOk, or errFileWrite with an older file left as
// it was; systemError as writeFileAtomically gives it (0 also for a picture
// that did not look complete).
int PublishChartFile(const std::filesystem::path& file, TChartFileKind kind, std::string_view bytes,
                     int* systemError = nullptr);

} // namespace kel
