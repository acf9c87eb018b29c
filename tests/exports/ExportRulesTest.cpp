// The export dialog's decisions and the chart picture's sizes and formats.
#include "tdview/ChartExport.h"
#include "tdview/ExportRules.h"

#include "tddata/LanguModul.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

// Directions 3, 4 and 5 are what CheckedDirections returns for checked entries; a trace's Channel
// is an index into this list, so only rows 0 to 2 exist.
std::vector<TExportChannelSource> threeChannels()
{
    return {{3, "X1"}, {4, "Y1"}, {5, "Z1"}};
}

// Each pair fills the next Trace slot at TraceCount, so the traces appear in the order given.
TDiaSetup setupShowing(std::initializer_list<std::pair<uint8_t, int32_t>> codeAndRow)
{
    TDiaSetup setup;
    for (const auto& [code, row] : codeAndRow) {
        setup.Trace[static_cast<std::size_t>(setup.TraceCount)].Code = code;
        setup.Trace[static_cast<std::size_t>(setup.TraceCount)].Channel = row;
        ++setup.TraceCount;
    }
    return setup;
}

TEST(ExportDialog, ChannelsShownInTheChartStartChecked)
{
    // The noise trace (code 6) checks nothing; a row beyond the list neither.
    const TDiaSetup setup = setupShowing({{5, 2}, {6, 6}, {3, 0}, {4, 9}});
    // Traced: code 5 at row 2 checks Z1 and code 3 at row 0 checks X1. Y1 at row 1 is named by no
    // trace, since the other two traces are the noise trace and row 9, past the three channels.
    const TExportDialogState s = PrepareExportDialog(threeChannels(), setup, {}, 0.0, 10.0, {}, ',');
    ASSERT_EQ(s.Channels.size(), 3u);
    EXPECT_TRUE(s.Channels[0].Checked);
    EXPECT_FALSE(s.Channels[1].Checked);
    EXPECT_TRUE(s.Channels[2].Checked);
    EXPECT_EQ(CheckedDirections(s), (std::vector<uint8_t>{3, 5}));
}

TEST(ExportDialog, RangeFromCursorsWholeRangeOrGiven)
{
    std::array<TCursorData, 2> cursors{};
    // The cursors are set in reverse order, so the expectations show that the lower one becomes
    // XMin and each field keeps its cursor's own text.
    cursors[0] = {true, 7.5, "7,5 s"};
    cursors[1] = {true, 2.25, "2,25 s"};
    TExportDialogState previous;
    previous.Range = TExportRange::Cursor;

    TExportDialogState s = PrepareExportDialog(threeChannels(), {}, cursors, 0.0, 12.345678, previous, ',');
    EXPECT_TRUE(s.CursorChoiceEnabled);
    EXPECT_EQ(s.XMinText, "2,25 s");
    EXPECT_EQ(s.XMaxText, "7,5 s");
    double x0 = -1, x1 = -1;
    ASSERT_TRUE(ExportRangeOf(s, x0, x1));
    EXPECT_EQ(x0, 2.25);
    EXPECT_EQ(x1, 7.5);

    // No valid cursors while the cursor choice is still selected from the
    // cursor graph: the whole range takes its place, not the range 0 to 0.
    cursors[1].Valid = false;
    s = PrepareExportDialog(threeChannels(), {}, cursors, 0.0, 12.345678, previous, ',');
    EXPECT_FALSE(s.CursorChoiceEnabled);
    EXPECT_EQ(s.Range, TExportRange::Whole);
    // 12.345678 at 6 significant digits with the ',' separator gives "12,3457".
    EXPECT_EQ(s.XMaxText, "12,3457");
    ASSERT_TRUE(ExportRangeOf(s, x0, x1));
    EXPECT_EQ(x0, 0.0);
    EXPECT_EQ(x1, 12.345678);

    // The whole range shows in the fields with 6 digits and is exported.
    previous.Range = TExportRange::Whole;
    s = PrepareExportDialog(threeChannels(), {}, cursors, 0.5, 12.345678, previous, ',');
    EXPECT_EQ(s.XMinText, "0,5");
    EXPECT_EQ(s.XMaxText, "12,3457");
    ASSERT_TRUE(ExportRangeOf(s, x0, x1));
    EXPECT_EQ(x1, 12.345678);

    // A given range typed 20 to 10 is exported as 10 to 20, fields swapped.
    s.Range = TExportRange::Given;
    s.XMin = 20;
    s.XMax = 10;
    s.XMinText = "20";
    s.XMaxText = "10";
    AcceptExportDialog(s);
    EXPECT_EQ(s.XMinText, "10");
    EXPECT_EQ(s.XMaxText, "20");
    ASSERT_TRUE(ExportRangeOf(s, x0, x1));
    EXPECT_EQ(x0, 10.0);
    EXPECT_EQ(x1, 20.0);
}

TEST(ExportDialog, SpectrumColumnsByDisplayIndex)
{
    // Z1 and X2 go to the columns D and E.
    const struct { uint8_t direction; int32_t column; } cases[] = {
        {3, 2}, {4, 3}, {5, 4}, {0, 5}, {1, 6}, {2, 7}, {6, 0}, {14, 0},
    };
    // Directions 3 to 5 give columns 2 to 4, and 0 to 2 give columns 5 to 7; 6 and 14 give 0, no
    // column. Columns count from 1 = A, so headings are indexed by column - 1: heading 0 is column
    // A and heading 6 is column 7, G, the column of direction 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.direction));
        EXPECT_EQ(SpectrumSheetColumn(c.direction), c.column);
    }
    EXPECT_EQ(SpectrumSheetHeadings()[0], " f");
    EXPECT_EQ(SpectrumSheetHeadings()[6], "Z2");
}

TEST(ExportDialog, TextsAndKinds)
{
    const TLangTable texts;
    // Kind 2 appends text 760 + kind after two blanks; kind 8 gets the bare title.
    EXPECT_EQ(GraphicExportTitle(2, texts), texts.text(448) + "  " + texts.text(762));
    EXPECT_EQ(GraphicExportTitle(8, texts), texts.text(448));
    for (int kind = 0; kind < 13; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(IsTimeDataExportKind(static_cast<uint8_t>(kind)), kind <= 1 || (kind >= 7 && kind <= 11));
    }
    // The folder keeps its trailing slash; a bare file name has no folder part.
    EXPECT_EQ(FolderOf("/home/u/exports/a.txt"), "/home/u/exports/");
    EXPECT_EQ(FolderOf("a.txt"), "");
}

TEST(ChartExport, FormatByExtension)
{
    // The extension is matched in any case. A name without one gets ".svg", a dot in a folder name
    // is no extension, and an unknown extension keeps the name but falls back to SVG.
    const struct { const char* name; TChartFileKind kind; const char* withExtension; } cases[] = {
        {"/a/chart.svg", TChartFileKind::Svg, "/a/chart.svg"},
        {"/a/chart.PNG", TChartFileKind::Png, "/a/chart.PNG"},
        {"/a/chart.Pdf", TChartFileKind::Pdf, "/a/chart.Pdf"},
        {"/a/chart", TChartFileKind::Svg, "/a/chart.svg"},
        {"/a.b/chart", TChartFileKind::Svg, "/a.b/chart.svg"},
        {"/a/chart.wmf", TChartFileKind::Svg, "/a/chart.wmf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChartFileKindOf(c.name), c.kind);
        EXPECT_EQ(ChartFileNameWithExtension(c.name), c.withExtension);
    }
    // 290 mm at 300 dpi is 290 / 25.4 * 300 = 3425.2, so 3425 pixels; 200 mm gives 2362.2, so
    // 2362.
    EXPECT_EQ(ChartPixels(ChartExportWidthInch, ChartExportPngDpi), 3425);
    EXPECT_EQ(ChartPixels(ChartExportHeightInch, ChartExportPngDpi), 2362);
}

TEST(ChartExport, TitleShrinksToFitButNotBelowFivePoints)
{
    // A line 40 pixels wide per point of font size.
    auto widthAt = [](int size) { return 40 * size; };
    // The line must leave 5 pixels of the width free: at 324 the limit is 319, size 8 needs 320,
    // so 7 results. At 50 even size 5 (200 pixels) is too wide, but 5 is the floor, and a starting
    // size of 4 is raised to it.
    EXPECT_EQ(FitTitlePointSize(10, 1000, widthAt), 10);
    EXPECT_EQ(FitTitlePointSize(10, 325, widthAt), 8);   // 320 <= 325 - 5
    EXPECT_EQ(FitTitlePointSize(10, 324, widthAt), 7);
    EXPECT_EQ(FitTitlePointSize(10, 50, widthAt), 5);
    EXPECT_EQ(FitTitlePointSize(4, 1000, widthAt), 5);

    auto widthOf = [](const std::string& s) { return static_cast<int>(s.size()); };
    // Lines are split at "\n" and a trailing "\r" is not counted, since the result comes back
    // without it; an empty title gives "".
    EXPECT_EQ(WidestTitleLine("short\nthe longest line\r\nmid line", widthOf), "the longest line");
    EXPECT_EQ(WidestTitleLine("", widthOf), "");
}

TEST(ChartExport, SvgCarriesThePhysicalSize)
{
    const std::string svg = "<?xml version=\"1.0\"?>\n<svg width=\"289.983mm\" height=\"200.025mm\"\n"
                            " viewBox=\"0 0 1096 756\" xmlns=\"http://www.w3.org/2000/svg\">\n<text>a</text></svg>";
    // Only the width and height attributes change: the values are written without trailing zeros,
    // and the viewBox and the contents stay as they were.
    const std::string fixed = SvgWithPhysicalSize(svg, 290.0, 200.0);
    EXPECT_NE(fixed.find("<svg width=\"290mm\" height=\"200mm\"\n viewBox=\"0 0 1096 756\""), std::string::npos);
    EXPECT_NE(fixed.find("<text>a</text>"), std::string::npos);
    // An svg element without size attributes gets them added.
    EXPECT_NE(SvgWithPhysicalSize("<svg viewBox=\"0 0 1 1\"/>", 29.5, 20).find("width=\"29.5mm\" height=\"20mm\""),
              std::string::npos);
    EXPECT_EQ(SvgWithPhysicalSize("no picture", 1, 1), "no picture");
}

// The workbook's save dialog proposes the block's name in the remembered
// folder; a chosen name gets ".xlsx" unless it has it in any case.
TEST(ExportDialog, WorkbookNames)
{
    // A remembered path that names a file contributes only its folder; with no block name, only
    // the folder is proposed.
    EXPECT_EQ(WorkbookProposal("/data/export/", "road"), "/data/export/road.xlsx");
    EXPECT_EQ(WorkbookProposal("/data/export/last.xlsx", "road"), "/data/export/road.xlsx");
    EXPECT_EQ(WorkbookProposal("/data/export/", ""), "/data/export/");
    const struct {
        const char* chosen;
        const char* file;
    } cases[] = {
        {"/t/werte", "/t/werte.xlsx"},     {"/t/werte.xlsx", "/t/werte.xlsx"},
        {"/t/werte.XLSX", "/t/werte.XLSX"}, {"/t/werte.xls", "/t/werte.xls.xlsx"},
        {"/t.xlsx/werte", "/t.xlsx/werte.xlsx"}, {"/t/.xlsx", "/t/.xlsx.xlsx"},
    };
    // Only a final name part ending in ".xlsx" in any case keeps its name. ".xls" is not accepted,
    // and a file called ".xlsx" alone counts as having no extension.
    for (const auto& c : cases)
        EXPECT_EQ(WorkbookFileNameWithExtension(c.chosen), c.file) << c.chosen;
}

// What a painter left in its device is published only when it runs from its
// signature to its end: a device that lost its output reads as cut short.
TEST(ChartExport, OnlyWholePicturesArePublished)
{
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR...IDAT..." + std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    const std::string pdf = "%PDF-1.4\n1 0 obj ... trailer\n%%EOF\n";
    const std::string svg = "<?xml version=\"1.0\"?>\n<svg width=\"1mm\"><text>a</text></svg>\n";
    const struct {
        const char* name;
        TChartFileKind kind;
        std::string bytes;
        bool whole;
    } cases[] = {
        {"png", TChartFileKind::Png, png, true},
        {"png cut short", TChartFileKind::Png, png.substr(0, png.size() - 3), false},
        {"png signature only", TChartFileKind::Png, png.substr(0, 8), false},
        {"pdf", TChartFileKind::Pdf, pdf, true},
        {"pdf with CR LF", TChartFileKind::Pdf, "%PDF-1.4\r\n%%EOF\r\n", true},
        {"pdf cut short", TChartFileKind::Pdf, pdf.substr(0, pdf.size() - 4), false},
        {"pdf of another kind", TChartFileKind::Pdf, svg, false},
        {"svg", TChartFileKind::Svg, svg, true},
        {"svg cut short", TChartFileKind::Svg, svg.substr(0, svg.size() - 3), false},
        {"empty", TChartFileKind::Svg, "", false},
        {"empty pdf", TChartFileKind::Pdf, "", false},
    };
    // A whole PNG ends with its closing chunk after the signature, a PDF with "%%EOF" after LF or
    // CR LF, and an SVG with its closing tag. Empty bytes are never whole, and a PDF check rejects
    // bytes of another format.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChartFileLooksComplete(c.kind, c.bytes), c.whole);
    }
}

} // namespace
} // namespace kel
