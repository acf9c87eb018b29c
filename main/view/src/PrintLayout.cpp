/*
 * Reads and writes the four print margins through the ini file and turns them into a chart
 * rectangle on a page. It also proposes a PDF file name from the last printed name or the
 * measurement's name.
 */
#include "tdview/PrintLayout.h"

#include <algorithm>
#include <filesystem>

#include "tddata/TdIniFile.h"

namespace kel {

namespace {

// Values above kPrintMarginMax become the fallback; negative values pass here and are taken as 0
// by PrintChartRect.
int32_t SaneMargin(int32_t value)
{
    return value > kPrintMarginMax ? kPrintMarginFallback : value;
}

}  // namespace

TPrintMargins ReadPrintMargins(const TTdIniFile& ini)
{
    TPrintMargins m;
    m.Left = SaneMargin(ini.GetPrintMarginLeft());
    m.Right = SaneMargin(ini.GetPrintMarginRight());
    m.Top = SaneMargin(ini.GetPrintMarginTop());
    m.Bottom = SaneMargin(ini.GetPrintMarginBottom());
    return m;
}

int WritePrintMargins(const TTdIniFile& ini, const TPrintMargins& margins)
{
    // All four setters run before any result is looked at, and the first nonzero result is
    // returned.
    const int results[] = {ini.SetPrintMarginLeft(margins.Left), ini.SetPrintMarginRight(margins.Right),
                           ini.SetPrintMarginTop(margins.Top), ini.SetPrintMarginBottom(margins.Bottom)};
    for (int r : results)
        if (r != 0) return r;
    return 0;
}

std::string PdfFileProposal(const std::string& lastPrinted, const std::string& exportFolder,
                            const std::string& measurement)
{
    // Without an earlier PDF, the measurement's stem is used in the export folder or the
    // measurement's own folder: "/m/run.dat" gives "/m/run.pdf". With no stem, only the folder is
    // returned.
    if (!lastPrinted.empty())
        return lastPrinted;
    const std::filesystem::path name(measurement);
    std::string folder = exportFolder.empty() ? name.parent_path().string() : exportFolder;
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    const std::string stem = name.stem().string();
    return stem.empty() ? folder : folder + stem + ".pdf";
}

TPrintRect PrintChartRect(double pageWidth, double pageHeight, const TPrintMargins& margins)
{
    // Margins are percentages of the page: a page width of 200 with a left margin of 10 puts Left
    // at 20. The rectangle is never inverted.
    const auto pct = [](int32_t v) { return std::max<int32_t>(v, 0) / 100.0; };
    TPrintRect r;
    r.Left = pageWidth * pct(margins.Left);
    r.Top = pageHeight * pct(margins.Top);
    r.Right = pageWidth - pageWidth * pct(margins.Right);
    r.Bottom = pageHeight - pageHeight * pct(margins.Bottom);
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

}  // namespace kel
