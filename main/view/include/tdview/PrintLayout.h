// Page layout and stored settings of the diagram print-out.
//
// Widget-free: the print preview and the printer path of the diagram window
// take every decision from here, so that the rectangles and the settings
// round trip are testable without a printer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kel {

class TTdIniFile;

// The chart's print margins in percent of the printable page, each edge
// measured from its own side of the page.
struct TPrintMargins {
    int32_t Left = 5;
    int32_t Top = 20;
    int32_t Right = 5;
    int32_t Bottom = 5;
    bool operator==(const TPrintMargins&) const = default;
};

// Largest margin accepted from the settings file; a larger stored value is
// taken as kPrintMarginFallback.
constexpr int32_t kPrintMarginMax = 90;
constexpr int32_t kPrintMarginFallback = 5;

// A rectangle in page units (the unit of the page size passed in), left/top
// inclusive, right/bottom exclusive. Empty when Right <= Left or
// Bottom <= Top.
struct TPrintRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    double Width() const { return Right - Left; }
    double Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
};

// Reads [Global] PrintMarginLeft/Right/Top/Bottom (defaults 5, 5, 20, 5);
// each value above kPrintMarginMax becomes kPrintMarginFallback.
TPrintMargins ReadPrintMargins(const TTdIniFile& ini);
// Writes the four margins; 0, or the first failing write's code.
int WritePrintMargins(const TTdIniFile& ini, const TPrintMargins& margins);

// The file proposed when the chart is printed into a PDF file: the last one
// printed into in this run; before that, the measurement's name (its stem,
// from a path or a bare name) with ".pdf" in the folder of the graphic
// export (exportFolder), or in the measurement's own folder when that is
// empty. The folder alone when there is no measurement name either.
std::string PdfFileProposal(const std::string& lastPrinted, const std::string& exportFolder,
                            const std::string& measurement);

// The chart's rectangle on a printable page of pageWidth x pageHeight:
// each margin a percentage of the page's extent in its direction. Negative
// margins count as 0; margins whose sum reaches 100 % give an empty
// rectangle (nothing printed) rather than a mirrored one.
TPrintRect PrintChartRect(double pageWidth, double pageHeight, const TPrintMargins& margins);

// Text numbers of the preview dialog's captions: window, printer label,
// setup button, print button, close button, orientation group, portrait,
// landscape, margin group.
enum TPreviewText : int {
    ptWindow = 0,
    ptPrinterLabel,
    ptSetupButton,
    ptPrintButton,
    ptCloseButton,
    ptOrientationGroup,
    ptPortrait,
    ptLandscape,
    ptMarginGroup,
    ptCount
};
constexpr std::array<int, ptCount> kPreviewTextNumbers{800, 801, 802, 803, 804, 805, 806, 807, 808};

}  // namespace kel
