// The text report of an evaluated data block of meter files.
#include "tdview/FileInfoReport.h"

#include "PipelineFixture.h"
#include "support/ErrorCode.h"
#include "tddata/TdIniFile.h"
#include "tdeval/BlockSummary.h"
#include "tdview/MeasInfo.h"
#include "tdeval/WeightDefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace kel {
namespace {

class FileInfoReport : public test::PipelineFixture {};

// A number as the report writes it, formed independently of the program's
// formatter: 5 significant digits, trailing zeros dropped, "," as separator
// (the values here stay clear of scientific notation).
std::string G5(double x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.5g", x);
    std::string s = buf;
    for (char& c : s)
        if (c == '.')
            c = ',';
    return s;
}

// Three files (the second not valid), a label on one channel, masks on the
// third file, weighted with built-in 2 and a daily exposure of 90 min
// entered in the dialog, then summed. The lines follow the report's rules
// with the block's own values and the texts of the built-in table.
TEST_F(FileInfoReport, EvaluatedBlockGivesTheReportLines)
{
    const int64_t samples[3] = {12345, 4000, 20000};
    for (int i = 0; i < 3; ++i) {
        auto d = synth::DefaultDescription();
        d.samples = samples[i];
        AddFile("f" + std::to_string(i) + ".vmd", d);
    }
    TMultiFileDataStru& b = *block_;
    b.SetName = "(f0, f1, f2)";
    b.Files[0].ChanInfo[1].Label = "Sitz";
    // The second file is left out of the block, as the block editor does.
    b.Files[1].Valid = false;
    b.Files[1].ChanInfo[0].Used = false;
    TMeasFileInfo& masked = b.Files[2];
    masked.MaskOn = true;
    masked.MaskCount = 2;
    masked.MaskIntervals[0] = {1.5, 2.25};
    masked.MaskIntervals[1] = {3.125, 4.0};
    masked.MaskID = TDataModul::CalcMaskID(masked);

    const TConfWeightForm weights;
    TTdIniFile ini(dir_ / "KelTremoda.ini", dir_.string() + "/");
    TDataModul dm(ini);
    dm.DecimalSeparator = ',';
    const TMeasInfoView view = MakeMeasInfoView(dm, weights, nullptr, b, nullptr);
    // The user picks built-in 2 and enters 90 min.
    const auto entry = std::find(view.NormIndexes.begin(), view.NormIndexes.end(), 2) - view.NormIndexes.begin();
    TMeasInfoChoice choice{static_cast<int>(entry), true, 90};
    ASSERT_EQ(ApplyMeasInfoChoice(1, view, choice, weights, b, {}), 1);
    ASSERT_EQ(CalcMultiFileSummary(b), errOk);
    dm.TakeOverDataBlock(b);
    ASSERT_EQ(b.FilesSummed, 2);
    ASSERT_TRUE(b.A8.ExposureEntered);

    std::vector<std::string> expected = {
        "Dateiname:   (f0, f1, f2)",
        "Verzeichnis:   " + dir_.string() + "/",
        "Messdauer:   " + G5(b.TotalDuration) + " s",
        "Kanäle:  ",
        "     X1   ",
        "     Y1: Sitz   ",
        "     Z1   ",
        " ",
        "Art der Messung:  Ganzkörper",
        "Bewertung nach:   " + weights.Definitions[2].Name,
        "              (X: Wd, Y: Wd, Z: Wk)",
        "               Ti = 1 s",
        "Gesamt-Einwirkdauer:  90 min",
        " ",
        "Anzahl Messdateien:  2",
    };
    const auto file = [&](int k, int i) {
        const TMeasFileInfo& f = b.Files[i];
        expected.push_back(" ");
        expected.push_back(std::to_string(k) + ":  f" + std::to_string(i) + ".vmd");
        expected.push_back("      Zeitbereich:  " + G5(f.StartSec) + " s   -  " + G5(f.EndSec) + " s");
    };
    file(1, 0);
    expected.push_back("      Maskierungen:  keine");
    expected.push_back("      Einwirkdauer:  " + G5(b.Files[0].ExposureTime / 60.0) + " min");
    file(2, 2);
    expected.push_back("      Maskierungen:  2");
    expected.push_back("         1,5 s  -  2,25 s");
    expected.push_back("         3,125 s  -  4 s");
    expected.push_back("      MaskID:  " + std::to_string(masked.MaskID));
    expected.push_back("      Einwirkdauer:  " + G5(b.Files[2].ExposureTime / 60.0) + " min");

    const std::vector<std::string> lines = FileInfoReportLines(dm, b);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;

    // Without an entered exposure time both exposure lines go.
    b.A8.ExposureEntered = false;
    const std::vector<std::string> without = FileInfoReportLines(dm, b);
    EXPECT_EQ(without.size(), expected.size() - 3);
    for (const std::string& line : without)
        EXPECT_EQ(line.find("Einwirkdauer"), std::string::npos) << line;
}

} // namespace
} // namespace kel
