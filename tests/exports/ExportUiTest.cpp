// The exports through the program's start-up: a kelsynth whole-body file
// evaluated through the main window, then the "Export" menu's items with
// the save dialogs and the range dialog answered by hooks. The documents
// they write are checked and kept in KEL_TEST_OUTPUT when it is set.
#include "ExportUiFixture.h"
#include "TestOutput.h"
#include "XlsxCells.h"

#include "kelsynth/Synth.h"
#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "tddata/DataModul.h"
#include "tddata/Progress.h"
#include "tddata/RWBuf.h"
#include "tddata/TdIniFile.h"
#include "tddiagram/ChartOutputLayout.h"
#include "tddiagram/DiaForm.h"
#include "tddiagram/ReportChartHost.h"
#include "tdeval/WeightDefs.h"
#include "support/Format.h"
#include "tdui/ExportForm.h"
#include "tdui/KennValForm.h"
#include "tdui/MainEvalRoad.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdview/DiaActions.h"
#include "tdview/CursGraph.h"
#include "tdview/KennValTable.h"
#include "tdview/WordReport.h"
#include "tdeval/Calc.h"
#include "instrument/KennValRows.h"
#include "tdview/MeasInfo.h"
#include "tdview/OleModul.h"
#include "tdwidgets/ProgressForm.h"
#include "tdwidgets/MeasInfoDlg.h"

#include "StrictXml.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

namespace {

using exports_test::ExportUi;
using exports_test::readAll;
namespace fs = std::filesystem;

// The lines of the whole spectrum range the chart shows, and the unweighted
// amplitude spectrum of one channel over them, as the data module reads them.
struct RangeSpectrum {
    double f0 = 0.0, f1 = 0.0;
    int32_t count = 0;
    kel::TDoubleArray freqs = kel::TDoubleArray(65536);
    kel::TDoubleArray values = kel::TDoubleArray(65536);

    RangeSpectrum()
    {
        kel::DataModul->GetSpectrumRange(f0, f1);
        EXPECT_EQ(kel::DataModul->GetSpectrumFreqs(false, count, f0, f1, freqs), 0);
    }
    void read(uint8_t direction)
    {
        EXPECT_EQ(kel::DataModul->GetSpectrumValues(*kel::RWBuf, direction, 2, f0, f1, false, false, false, count,
                                                    values),
                  0);
    }
};

TEST_F(ExportUi, GraphicWithoutDiagramBeepsAndSaysSo)
{
    ASSERT_TRUE(itemEnabled("AcExportGraphic"));
    EXPECT_FALSE(itemEnabled("DatenExportItem"));
    kel::MainForm->Item("AcExportGraphic")->trigger();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(lastBox(), texts.text(447));
    EXPECT_TRUE(requests.empty());
}

// The SVG writer copies the chart's texts as they are; one holding a
// character XML cannot (a control character) still gives a picture that
// XML readers accept.
TEST_F(ExportUi, SvgWithAControlCharacterInItsTextsIsXml)
{
    evaluate();
    kel::DiaForm->Headline += "\x01";
    nextFile = (dir / "out" / "chart.svg").string();
    fs::create_directories(dir / "out");
    kel::MainForm->Item("AcExportGraphic")->trigger();
    const std::string svgText = readAll(dir / "out" / "chart.svg");
    ASSERT_NE(svgText.find("<svg"), std::string::npos);
    EXPECT_EQ(kel::test::strictXmlProblem(svgText), "");
}

// SVG by default (also for a name without extension), PNG at 300 dpi and PDF
// by the extension, each 290 x 200 mm with the texts kept as text.
TEST_F(ExportUi, ChartPicturesInThreeFormats)
{
    evaluate();
    ASSERT_TRUE(itemEnabled("AcExportGraphic"));
    const std::string headline = kel::DiaForm->Headline;
    ASSERT_FALSE(headline.empty());

    nextFile = (dir / "out" / "chart").string();
    fs::create_directories(dir / "out");
    kel::MainForm->Item("AcExportGraphic")->trigger();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].DefaultSuffix, "svg");
    EXPECT_EQ(requests[0].Title, texts.text(448) + "  " + texts.text(760 + kel::DiaForm->Setup.Kind));
    const fs::path svg = dir / "out" / "chart.svg";
    EXPECT_EQ(lastBox(), texts.text(450) + "\n" + svg.string());
    const std::string svgText = readAll(svg);
    EXPECT_NE(svgText.find("width=\"290mm\" height=\"200mm\""), std::string::npos);
    EXPECT_NE(svgText.find("<text"), std::string::npos);
    kel::test::keepTestOutput(svg, "export_");

    nextFile = (dir / "out" / "chart.png").string();
    kel::MainForm->Item("AcExportGraphic")->trigger();
    const QImage png(QString::fromStdString(nextFile));
    EXPECT_EQ(png.width(), 3425);
    EXPECT_EQ(png.height(), 2362);
    EXPECT_NEAR(png.dotsPerMeterX(), 300 / 0.0254, 1);
    kel::test::keepTestOutput(nextFile, "export_");

    nextFile = (dir / "out" / "chart.pdf").string();
    kel::MainForm->Item("AcExportGraphic")->trigger();
    const std::string pdf = readAll(nextFile);
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    // 290 x 200 mm in points (1/72 inch).
    const auto box = pdf.find("/MediaBox [");
    ASSERT_NE(box, std::string::npos);
    double x0 = -1, y0 = -1, x1 = 0, y1 = 0;
    ASSERT_EQ(std::sscanf(pdf.c_str() + box, "/MediaBox [%lf %lf %lf %lf]", &x0, &y0, &x1, &y1), 4);
    EXPECT_NEAR(x1 - x0, 290 / 25.4 * 72, 0.5);
    EXPECT_NEAR(y1 - y0, 200 / 25.4 * 72, 0.5);
    kel::test::keepTestOutput(nextFile, "export_");

    // The folder is remembered for the next time.
    EXPECT_EQ(kel::TdIniFile->GetPathExportDia(), (dir / "out").string() + "/");
    EXPECT_EQ(beeps, 0);
}

// A full disk while a chart picture is written: the painters report
// success whatever reached the disk, so the picture is checked and written
// through the atomic writer; the older file stays as it was, nothing
// temporary is left, and the box names the file that could not be written.
// What a killed run left in the folder is gone before the first write.
TEST_F(ExportUi, ChartPictureOnAFullDiskKeepsTheOlderFile)
{
    evaluate();
    const fs::path out = dir / "full";
    fs::create_directories(out);
    kel::test::writeWholeFile(out / ".chart.pdf.4711.2.tmp", "left by a killed run");
    for (const char* name : {"chart.svg", "chart.png", "chart.pdf"}) {
        SCOPED_TRACE(name);
        const fs::path file = out / name;
        kel::test::writeWholeFile(file, "older picture");
        nextFile = file.string();
        kel::setAtomicWriteFailurePoint(1000);
        kel::MainForm->Item("AcExportGraphic")->trigger();
        kel::setAtomicWriteFailurePoint(std::nullopt);
        EXPECT_EQ(readAll(file), "older picture");
        EXPECT_EQ(lastBox(), texts.text(451) + "  (" + texts.text(711) + ")\n" + file.string());
    }
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(out)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"chart.pdf", "chart.png", "chart.svg"}));
    EXPECT_EQ(beeps, 3);
}

TEST_F(ExportUi, TimeDataAndCharacteristicValuesAsText)
{
    evaluate();
    ASSERT_TRUE(itemEnabled("DatenExportItem"));
    ASSERT_TRUE(itemEnabled("KennValExportItem"));
    fs::create_directories(dir / "out");

    // Whole range, the channels the chart shows.
    nextFile = (dir / "out" / "series.txt").string();
    kel::MainForm->Item("DatenExportItem")->trigger();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Title, "Datenexport 'unbewertete Messdaten'");
    EXPECT_EQ(lastBox(), texts.text(453) + "\n" + nextFile);
    const std::string series = readAll(nextFile);
    EXPECT_EQ(series.rfind("Zeit [s];\tX1", 0), 0u) << series.substr(0, 80);
    EXPECT_EQ(std::count(series.begin(), series.end(), '\n'), 1 + 8192);
    EXPECT_EQ(export_->State.Channels.size(), 3u);
    kel::test::keepTestOutput(nextFile, "export_");

    // A given range typed the wrong way round, one channel.
    adjustDialog = [](kel::TExportForm& form) {
        form.State.Range = kel::TExportRange::Given;
        form.State.XMin = 2.0;
        form.State.XMax = 1.0;
        for (std::size_t i = 1; i < form.State.Channels.size(); ++i) form.State.Channels[i].Checked = false;
        kel::AcceptExportDialog(form.State);
    };
    nextFile = (dir / "out" / "given.txt").string();
    kel::MainForm->Item("DatenExportItem")->trigger();
    const std::string given = readAll(nextFile);
    EXPECT_EQ(std::count(given.begin(), given.end(), '\n'), 1 + 1025);
    EXPECT_EQ(std::count(given.begin(), given.end(), '\t'), 1 + 2 * 1025);
    kel::test::keepTestOutput(nextFile, "export_");

    // The cursor range chosen without two cursors: said so, nothing written.
    adjustDialog = [](kel::TExportForm& form) { form.State.Range = kel::TExportRange::Cursor; };
    nextFile = (dir / "out" / "cursors.txt").string();
    const std::size_t asked = requests.size();
    kel::MainForm->Item("DatenExportItem")->trigger();
    EXPECT_EQ(lastBox(), texts.text(459));
    EXPECT_EQ(requests.size(), asked);
    EXPECT_FALSE(fs::exists(nextFile));

    nextFile = (dir / "out" / "values.txt").string();
    kel::MainForm->Item("KennValExportItem")->trigger();
    EXPECT_EQ(lastBox(), texts.text(457) + "\n" + nextFile);
    const std::string values = readAll(nextFile);
    EXPECT_NE(values.find("Chan\ta_w\tMTVV"), std::string::npos) << values;
    kel::test::keepTestOutput(nextFile, "export_");
    EXPECT_EQ(kel::TdIniFile->GetPathExportResVal(), (dir / "out").string() + "/");
    EXPECT_EQ(beeps, 0);
}

// The given range typed into the dialog's fields with the keyboard: each
// key passes the decimal key filter ("." and "," both become the program's
// ",", letters are dropped), a field left shows what it read (the part
// before a blank), and Return presses OK. The exported lines count the
// samples of the range at 1024 Hz, both ends included. Text that reads as
// no number is refused when the field is left (the value before stays and
// is shown) rather than read as 0; pasted text passes the same filter as
// typed text, a paste with letters is refused whole.
TEST_F(ExportUi, GivenRangeTypedWithTheKeyboard)
{
    evaluate();
    fs::create_directories(dir / "out");
    struct Case {
        const char* name;
        const char* minKeys;
        const char* maxKeys;
        const char* minTyped;   // the field's text before it is left
        const char* minShown;   // and after OK
        const char* maxShown;
        int lines;
        bool paste = false;         // minKeys pasted, not typed
        const char* minBefore = ""; // typed and left first
    };
    const Case cases[] = {
        {"point and comma", "1.5", "2,25 s", "1,5", "1,5", "2,25", 769},
        {"letters and a blank", "a-b x", "zz2", "- ", "0,5", "2", 1537, false, "0.5"},
        {"wrong way round", "3", "2,5", "3", "2,5", "3", 513},
        {"letters pasted", "12abc", "2", "", "0,5", "2", 1537, true, "0.5"},
        {"a number pasted", "1.5", "2", "1,5", "1,5", "2", 513, true},
        // A range holding no sample is refused before a file is asked for.
        {"beyond the end", "20", "30", "20", "20", "30", -1},
        {"before the start", "-3", "-1", "-3", "-3", "-1", -1},
        {"far beyond", "99999999999999", "99999999999999", "99999999999999", "1E14", "1E14", -1},
        // One reaching past the end gives the samples it holds.
        {"across the end", "7.999", "30", "7,999", "7,999", "30", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString typedMin, shownMin, shownMax;
        export_->RunDialog = [&](kel::TExportForm& form) {
            form.show();
            QApplication::processEvents();
            QTest::keyClick(form.RangeGiven, Qt::Key_Space);
            form.EditXMin->clear();
            form.EditXMax->clear();
            form.EditXMin->setFocus();
            if (*c.minBefore != '\0') {
                QTest::keyClicks(form.EditXMin, c.minBefore);
                form.EditXMax->setFocus();
                form.EditXMin->setFocus();
                form.EditXMin->clear();
            }
            if (c.paste) {
                QApplication::clipboard()->setText(QString::fromUtf8(c.minKeys));
                QTest::keyClick(form.EditXMin, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(form.EditXMin, c.minKeys);
            }
            typedMin = form.EditXMin->text();
            form.EditXMax->setFocus();
            form.EditXMax->selectAll();
            QTest::keyClicks(form.EditXMax, c.maxKeys);
            QTest::keyClick(form.EditXMax, Qt::Key_Return);
            shownMin = form.EditXMin->text();
            shownMax = form.EditXMax->text();
            const int result = form.result();
            form.hide();
            return result;
        };
        nextFile = (dir / "out" / (std::string(c.name) + ".txt")).string();
        const std::size_t asked = requests.size();
        kel::MainForm->Item("DatenExportItem")->trigger();
        EXPECT_EQ(export_->State.Range, kel::TExportRange::Given);
        EXPECT_EQ(typedMin.toStdString(), c.minTyped);
        EXPECT_EQ(shownMin.toStdString(), c.minShown);
        EXPECT_EQ(shownMax.toStdString(), c.maxShown);
        if (c.lines < 0) {
            EXPECT_EQ(lastBox(), texts.text(459));
            EXPECT_EQ(requests.size(), asked);
            EXPECT_FALSE(fs::exists(nextFile));
            continue;
        }
        EXPECT_EQ(lastBox(), texts.text(453) + "\n" + nextFile);
        const std::string written = readAll(nextFile);
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1 + c.lines);
    }
}

// The characteristic values that cannot be written: the box names the
// file and why, a full disk or a folder that is not there.
TEST_F(ExportUi, CharacteristicValuesThatCannotBeWrittenSayWhy)
{
    evaluate();
    fs::create_directories(dir / "out");
    const struct {
        const char* name;
        fs::path file;
        std::optional<std::size_t> failAfter;
        int reason;
    } cases[] = {
        {"full disk", dir / "out" / "values.txt", 100, 711},
        {"no folder", dir / "gone" / "values.txt", std::nullopt, 3001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nextFile = c.file.string();
        kel::setAtomicWriteFailurePoint(c.failAfter);
        kel::MainForm->Item("KennValExportItem")->trigger();
        kel::setAtomicWriteFailurePoint(std::nullopt);
        EXPECT_EQ(lastBox(), texts.text(458) + "  (" + texts.text(c.reason) + ")\n" + nextFile);
        EXPECT_FALSE(fs::exists(c.file));
    }
}

// The time-series export loads the block's cache files first; when they
// cannot be written for too little room on the cache folder's disk, the
// box names the export file, the disk shortage, the measurement file and
// the cache folder.
TEST_F(ExportUi, TimeDataOnAShortCacheDiskNamesFileAndFolder)
{
    evaluate();
    fs::create_directories(dir / "out");
    for (const auto& e : fs::directory_iterator(kel::RWBuf->WorkDir)) fs::remove(e.path());
    kel::RWBuf->SetFreeSpaceProvider([](const fs::path&) { return std::optional<uint64_t>(4096); });
    nextFile = (dir / "out" / "series.txt").string();
    kel::MainForm->Item("DatenExportItem")->trigger();
    kel::RWBuf->SetFreeSpaceProvider(kel::StatvfsFreeSpace);
    // One box: the data module's own, without the export file, stays away.
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.boxes.front().text.toStdString();
    EXPECT_EQ(lastBox(), texts.text(454) + "  (" + texts.text(711) + ")\n" + nextFile + "\n" +
                             kel::DataModul->CurData.Folder + kel::DataModul->CurData.Files[0].FileName + "\n" +
                             texts.text(3004) + kel::RWBuf->WorkDir);
    EXPECT_FALSE(fs::exists(nextFile));
}

// A disk that fills up while the data export writes, under the program's
// own progress window: the progress window is gone before the error box
// opens, stays gone after it, and the box names the file and the reason.
TEST_F(ExportUi, WriteFailureClosesTheProgressWindowBeforeItsBox)
{
    evaluate();
    fs::create_directories(dir / "out");
    export_->Services.Progress = kel::ProgressForm;
    bool progressUnderTheBox = true;
    const kel::TMessageBoxAsk record = boxes.ask();
    kel::MainForm->MessageBoxAsk = [&](QMessageBox& box) {
        progressUnderTheBox = kel::ProgressForm->isVisible();
        return record(box);
    };
    nextFile = (dir / "out" / "full.txt").string();
    kel::setAtomicWriteFailurePoint(2000);
    kel::MainForm->Item("DatenExportItem")->trigger();
    kel::setAtomicWriteFailurePoint(std::nullopt);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_FALSE(progressUnderTheBox);
    EXPECT_FALSE(kel::ProgressForm->isVisible());
    EXPECT_EQ(lastBox(), texts.text(454) + "  (" + texts.text(711) + ")\n" + nextFile);
    EXPECT_EQ(boxes.boxes.back().icon, QMessageBox::Critical);
    EXPECT_FALSE(fs::exists(nextFile));

    // The menus answer again: the next export writes its file.
    kel::MainForm->MessageBoxAsk = record;
    nextFile = (dir / "out" / "after.txt").string();
    kel::MainForm->Item("DatenExportItem")->trigger();
    EXPECT_EQ(lastBox(), texts.text(453) + "\n" + nextFile);
    EXPECT_TRUE(fs::exists(nextFile));
    EXPECT_FALSE(kel::ProgressForm->isVisible());
}

// The range dialog shows its whole caption: the controls alone would make
// it narrower than "ASCII-Export 'unbewertete Messdaten'".
TEST_F(ExportUi, RangeDialogIsWideEnoughForItsCaption)
{
    evaluate();
    int shownWidth = 0, captionWidth = 0;
    QString caption;
    adjustDialog = [&](kel::TExportForm& form) {
        form.show();
        QApplication::processEvents();
        caption = form.windowTitle();
        shownWidth = form.width();
        captionWidth = form.fontMetrics().horizontalAdvance(caption);
        form.hide();
    };
    nextFile.clear();
    kel::MainForm->Item("DatenExportItem")->trigger();
    EXPECT_EQ(caption.toStdString(), texts.text(440));
    // The frame draws its caption bold, beside an icon and three buttons.
    EXPECT_GE(shownWidth, captionWidth + 6 * QFontMetrics(export_->font()).height());
}

// The amplitude spectrum into a worksheet: frequencies in column A, each
// channel in the column of its display index, the values the data module
// reads for the chart.
TEST_F(ExportUi, AmplitudeSpectrumIntoAWorkbook)
{
    evaluate();
    ASSERT_EQ(kel::DiaForm->ShowChart(2, false, kel::DiaForm->DiaConfig, false), 0);
    fs::create_directories(dir / "xl");
    nextFile = (dir / "xl" / "exp.xlsx").string();
    ASSERT_EQ(export_->ExportSpectrumToExcel(kel::DiaForm->Setup, {}, false), 0) << lastBox();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], nextFile);
    kel::test::keepTestOutput(opened[0], "export_spectrum_");

    const auto sheets = kel::test::readXlsx(opened[0]);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].Name, "exp");
    const auto& cells = sheets[0].Cells;
    EXPECT_EQ(cells.at("A1").Text, " f");
    EXPECT_EQ(cells.at("G1").Text, "Z2");

    RangeSpectrum shown;
    const int32_t count = shown.count;
    ASSERT_GT(count, 10);
    EXPECT_DOUBLE_EQ(cells.at("A2").Number, shown.freqs[0]);
    EXPECT_DOUBLE_EQ(cells.at("A" + std::to_string(count + 1)).Number, shown.freqs[count - 1]);
    EXPECT_EQ(cells.count("A" + std::to_string(count + 2)), 0u);
    const kel::TMeasFileInfo& file = kel::DataModul->CurData.Files[0];
    for (int c = 0; c < 3; ++c) {
        const uint8_t direction = file.ChanInfo[c].Direction;
        SCOPED_TRACE(int(direction));
        shown.read(direction);
        const std::string column(1, static_cast<char>('A' + kel::SpectrumSheetColumn(direction) - 1));
        EXPECT_DOUBLE_EQ(cells.at(column + "2").Number, shown.values[0]);
        EXPECT_DOUBLE_EQ(cells.at(column + "10").Number, shown.values[8]);
    }
}

} // namespace

namespace {

// The rows of a CSV file that LibreOffice wrote with ";" between fields.
std::vector<std::vector<std::string>> readCsv(const fs::path& file)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields(1);
        bool quoted = false;
        for (const char c : line) {
            if (c == '"') quoted = !quoted;
            else if (c == ';' && !quoted) fields.emplace_back();
            else fields.back() += c;
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

// The first sheet of a workbook as CSV through a headless LibreOffice, with
// a profile beside work (one per test folder) so parallel runs do not meet;
// empty when the conversion failed.
std::vector<std::vector<std::string>> workbookAsCsv(const fs::path& workbook, const fs::path& work)
{
    fs::create_directories(work);
    const std::string command = "soffice -env:UserInstallation=file://" + (work.parent_path() / "office-profile").string() +
                                " --headless --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1' --outdir '" +
                                work.string() + "' '" + workbook.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return readCsv(work / (workbook.stem().string() + ".csv"));
}

// True when the installed LibreOffice has its spreadsheet part: a machine
// may hold only the word processor (the "soffice" command then exists, but
// no workbook loads), which says nothing about the workbooks.
bool sofficeHasSpreadsheets(const fs::path& work)
{
    fs::create_directories(work);
    kel::test::writeWholeFile(work / "probe.csv", "1;2\n");
    const std::string command = "soffice -env:UserInstallation=file://" + (work / "office-profile").string() +
                                " --headless --convert-to xlsx --outdir '" + work.string() + "' '" +
                                (work / "probe.csv").string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && fs::exists(work / "probe.xlsx");
}

double number(const std::string& text, char separator)
{
    double value = 0.0;
    EXPECT_TRUE(kel::TryStrToFloat(text, value, separator)) << text;
    return value;
}

// "ISO 6954 (v)" weights the acceleration channels it takes with Wm and
// integrates nothing: its figures are the accelerations "ISO 6954" shows,
// and every output names them so (once "v_w [mm/s]", "VDV [mm/s^0.75]",
// a text export headed "v_w" and a chart captioned "v_eff [mm/s]" stood
// over them). The window's table, the text export and the chart read back.
TEST_F(ExportUi, ShipsVelocityStandardCaptionsTheAccelerationsItComputes)
{
    const auto definitionOf = [](uint8_t normCode) {
        const kel::TConfWeightForm& weights = *kel::ConfWeightForm;
        for (int i = 0; i < weights.Count; ++i)
            if (weights.Definitions[i].UserDefined == 0 && weights.Definitions[i].NormCode == normCode)
                return weights.Definitions[i].Name;
        ADD_FAILURE() << "no definition of standard " << int(normCode);
        return std::string();
    };
    const auto shownTable = [] {
        kel::DiaForm->ToolButtons[kel::tbKennVal]->click();
        return kel::KennValForm->Table().Cells;
    };

    // The same file under "ISO 6954", whose figures are accelerations.
    chooseDefinition = definitionOf(5);
    evaluate();
    const kel::TTableCells reference = shownTable();
    ASSERT_EQ(reference[1][0], "a_w");

    chooseDefinition = definitionOf(7);
    evaluate();
    ASSERT_EQ(kel::DataModul->CurData.NormCode, 7);
    const kel::TTableCells table = shownTable();
    const struct {
        int row;
        const char* caption;
        const char* unit;
    } rows[] = {{1, "a_w", "[m/s^2]"},           {2, "MTVV", "[m/s^2]"}, {4, "VDV", "[m/s^1.75]"},
                {5, "VDV/(a_w*T^1/4)", "[]"}, {6, "MTVV/a_w", "[]"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.caption);
        EXPECT_EQ(table[static_cast<std::size_t>(r.row)][0], r.caption);
        EXPECT_EQ(table[static_cast<std::size_t>(r.row)][1], r.unit);
        for (std::size_t c = 2; c < 5; ++c) {
            EXPECT_FALSE(table[static_cast<std::size_t>(r.row)][c].empty()) << c;
            EXPECT_EQ(table[static_cast<std::size_t>(r.row)][c], reference[static_cast<std::size_t>(r.row)][c]) << c;
        }
    }
    // No exposure evaluation under this standard.
    EXPECT_EQ(table[11][0], "");

    // The text export names the same quantities over the same numbers.
    fs::create_directories(dir / "out");
    nextFile = (dir / "out" / "ships.txt").string();
    kel::MainForm->Item("KennValExportItem")->trigger();
    const std::string text = readAll(nextFile);
    kel::test::keepTestOutput(nextFile, "export_");
    const std::size_t header = text.find("Chan\ta_w\tMTVV\tMTVV_Time\tVdv\tVdvRatio\tMtvvRatio\tCrest\r\n");
    ASSERT_NE(header, std::string::npos) << text;
    std::vector<std::string> fields;
    std::string line = text.substr(text.find("\r\n", header) + 2);
    line = line.substr(0, line.find("\r\n"));
    for (std::size_t at = 0, tab = 0; tab != std::string::npos; at = tab + 1) {
        tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string::npos ? tab : tab - at));
    }
    ASSERT_EQ(fields.size(), 8u) << line;
    const int column = 2 + kel::TDataModul::DirectionToDisplayIndex(kel::DataModul->CurData.Files[0].ChanInfo[0].Direction);
    EXPECT_NEAR(number(fields[1], ','), number(table[1][static_cast<std::size_t>(column)], ','),
                5e-4 * number(fields[1], ','));

    // The weighted running r.m.s. chart the road ends with.
    kel::TDiaForm& dia = *kel::DiaForm;
    ASSERT_EQ(dia.Setup.Kind, kel::dkRms);
    ASSERT_TRUE(dia.Setup.Weighted);
    EXPECT_EQ(dia.OuterCaption[0], "a_eff    [m/s^2]");
    EXPECT_EQ(dia.Headline.rfind(texts.text(761) + ",  ", 0), 0u) << dia.Headline;
}

// |Wm| of ISO 8041 (band limits 10^-0.1 and 100 Hz, Q 1/sqrt(2); transition
// f3 = f4 = 1/(0.028 * 2 pi) Hz, Q4 0.5) on an acceleration, from the
// analogue transfer function.
double wmMagnitude(double f)
{
    const std::complex<double> s(0.0, 2.0 * M_PI * f);
    const double w1 = 2.0 * M_PI * std::pow(10.0, -0.1), w2 = 2.0 * M_PI * 100.0, w4 = 1.0 / 0.028;
    const double q = 1.0 / std::sqrt(2.0);
    const auto hh = s * s / (s * s + w1 / q * s + w1 * w1);
    const auto hl = w2 * w2 / (s * s + w2 / q * s + w2 * w2);
    const auto ht = (1.0 + s / w4) / (1.0 + s / (0.5 * w4) + s * s / (w4 * w4));
    return std::abs(hh * hl * ht);
}

// Velocity channels under the two standards that weight them with Wm, each
// read against the analogue Wm and named alike in every output: the
// window's table, the text export and the chart, without the marker of a
// channel that took no part.
//  - "ISO 6954 (v)": velocities in mm/s weighted with Wm's velocity form
//    (a_w / (2 pi f4), the standard's velocities beside its accelerations;
//    once "a_w [m/s^2] 0.4103 (v!)", Wm taken on the velocity itself).
//  - "ÖNORM S 9012": the Wm-weighted accelerations in mm/s^2 its rows and
//    its 3.57 mm/s^2 threshold of E_v are stated in (once the velocity
//    form's mm/s, 2 pi f4 = 35.7 times too small, and E_v 0 for a vibration
//    far above the threshold).
TEST_F(ExportUi, VelocityChannelsUnderWmStandardsStateWhatTheirRowsName)
{
    const struct {
        const char* name;
        uint8_t norm;
        int meterStandard, criteria;
        bool acceleration; // the figures are Wm-weighted accelerations
        std::vector<std::pair<int, std::string>> captions;
        std::vector<std::string> units;
        const char* exportHeader;
        const char* chartCaption;
    } jobs[] = {
        {"ISO 6954 (v)", 7, 5, 1, false,
         {{1, "v_w"}, {2, "MTVV"}, {4, "VDV"}, {5, "VDV/(v_w*T^1/4)"}, {6, "MTVV/v_w"}},
         {"[mm/s]", "[mm/s]", "[mm/s^0.75]", "[]", "[]"},
         "Chan\tv_w\tMTVV\tMTVV_Time\tVdv\tVdvRatio\tMtvvRatio\tCrest\r\n", "v_eff    [mm/s]"},
        {"ÖNORM S 9012", 9, 9, 1, true,
         {{1, "a_w"}, {2, "a_ws"}, {4, "E_v"}, {5, "t_e"}},
         {"[mm/s^2]", "[mm/s^2]", "[mm/s^2]", "[s]"},
         "Chan\ta_w\ta_ws\ta_ws_Time\tE_v\tt_e\r\n", "a_eff    [mm/s^2]"},
    };
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.name);
        boxes.boxes.clear(); // the earlier job's export box
        const kel::TConfWeightForm& weights = *kel::ConfWeightForm;
        chooseDefinition.clear();
        for (int i = 0; i < weights.Count; ++i)
            if (weights.Definitions[i].UserDefined == 0 && weights.Definitions[i].NormCode == job.norm)
                chooseDefinition = weights.Definitions[i].Name;
        ASSERT_FALSE(chooseDefinition.empty());
        // At the rate the weighting's coefficients were designed for, sines
        // of 1 mm/s at frequencies where Wm's band limits do not act.
        auto d = exports_test::wholeBody();
        d.rate = 2734.718;
        d.samples = 8 * 2735;
        d.standard = job.meterStandard;
        d.criteria = job.criteria;
        const double frequencies[] = {4.0, 8.0, 16.0};
        for (std::size_t c = 0; c < d.channels.size(); ++c) {
            d.channels[c].unitKind = 3;
            d.channels[c].weighting = 8;
            d.channels[c].signal.frequency = frequencies[c];
            d.channels[c].signal.amplitude = 1.0;
        }
        evaluate(d, "wm.vmd");
        ASSERT_EQ(kel::DataModul->CurData.NormCode, job.norm);
        kel::DiaForm->ToolButtons[kel::tbKennVal]->click();
        const kel::TTableCells table = kel::KennValForm->Table().Cells;
        for (std::size_t r = 0; r < job.captions.size(); ++r) {
            const auto& [row, caption] = job.captions[r];
            SCOPED_TRACE(caption);
            EXPECT_EQ(table[static_cast<std::size_t>(row)][0], caption);
            EXPECT_EQ(table[static_cast<std::size_t>(row)][1], job.units[r]);
        }
        EXPECT_EQ(table[11][0], "");

        fs::create_directories(dir / "out");
        nextFile = (dir / "out" / "wm.txt").string();
        kel::MainForm->Item("KennValExportItem")->trigger();
        const std::string text = readAll(nextFile);
        const std::size_t header = text.find(job.exportHeader);
        ASSERT_NE(header, std::string::npos) << text;
        std::size_t at = text.find("\r\n", header) + 2;
        const kel::TMeasFileInfo& file = kel::DataModul->CurData.Files[0];
        for (int c = 0; c < 3; ++c) {
            const double f = frequencies[c];
            SCOPED_TRACE(f);
            const std::size_t column =
                2 + std::size_t(kel::TDataModul::DirectionToDisplayIndex(file.ChanInfo[c].Direction));
            const std::string shown = table[1][column];
            EXPECT_EQ(shown.find('!'), std::string::npos) << shown;
            const double value = number(shown, ',');
            // The independent figure: the sine's r.m.s. through the analogue
            // Wm, on the acceleration 2 pi f v or as the velocity form; the
            // digital design differs from the analogue one by up to 1 % at 4 Hz.
            const double velocityForm = std::sqrt(0.5) * wmMagnitude(f) * f * 0.028 * 2.0 * M_PI;
            const double expected = job.acceleration ? velocityForm / 0.028 : velocityForm;
            EXPECT_NEAR(value, expected, 0.015 * expected);
            EXPECT_NEAR(number(table[2][column], ','), value, 0.03 * value) << "a steady sine's MTVV";
            EXPECT_EQ(table[2][column].find('!'), std::string::npos) << table[2][column];
            if (job.acceleration) {
                // Far above 3.57 mm/s^2 from the first moments on: E_v is
                // about a_w, over nearly all of the 8 s.
                EXPECT_NEAR(number(table[4][column], ','), value, 0.03 * value) << "E_v";
                EXPECT_GT(number(table[5][column], ','), 7.5) << "t_e";
            }

            const std::string line = text.substr(at, text.find("\r\n", at) - at);
            at = text.find("\r\n", at) + 2;
            const std::size_t tab = line.find('\t');
            const std::string rms = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
            EXPECT_NEAR(number(rms, ','), value, 5e-4 * value) << line;
        }

        // The weighted running r.m.s. chart the road ends with.
        EXPECT_EQ(kel::DiaForm->OuterCaption[0], job.chartCaption);
    }
}

std::string dotted(std::string text)
{
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

// A value's text as an output shows it, without the marker of a channel
// that took no part and without blanks: "" where the output shows none.
std::string bareValue(std::string text)
{
    if (const auto marker = text.find('('); marker != std::string::npos)
        text.erase(marker);
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// One file, every output: the window's result table, the text export, the
// cursor graph's values over the whole file and the report's placeholders
// state a value exactly where the table does, and the same figure. A VDV
// is a dose of acceleration: no velocity channel has one, nor a channel
// that took no part, nor a building file (the table's rule, which the
// export, the cursor graph and the report's placeholders did not follow:
// they wrote the VDV of velocity channels, also under DIN 4150-3 and
// ONORM S 9012).
TEST_F(ExportUi, EveryOutputStatesAValueWhereTheTableDoes)
{
    using kel::TKennQuantity;
    struct Case {
        const char* name;
        int meterStandard;
        int kind;
        uint8_t norm;
        std::array<int, 3> unitKinds;
    };
    const Case cases[] = {
        {"ISO 6954 (v): velocity channels and an acceleration", 5, 1, 7, {3, 3, 0}},
        {"ONORM S 9012: velocity channels and an acceleration", 9, 1, 9, {3, 0, 3}},
        {"DIN 4150-3: a building", 101, 5, 101, {3, 3, 3}},
        {"ISO 2631: accelerations and a velocity", 2, 1, 6, {0, 3, 0}},
    };
    // The report's placeholders of each channel quantity.
    const std::map<TKennQuantity, int> placeholder = {
        {TKennQuantity::Rms, 1},      {TKennQuantity::Mtvv, 2},      {TKennQuantity::MtvvTime, 3},
        {TKennQuantity::Vdv, 4},      {TKennQuantity::VdvRatio, 5},  {TKennQuantity::MtvvRatio, 6},
        {TKennQuantity::Crest, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chooseDefinition.clear();
        const kel::TConfWeightForm& weights = *kel::ConfWeightForm;
        for (int i = 0; i < weights.Count; ++i)
            if (weights.Definitions[i].UserDefined == 0 && weights.Definitions[i].NormCode == c.norm)
                chooseDefinition = weights.Definitions[i].Name;
        ASSERT_FALSE(chooseDefinition.empty());
        auto d = exports_test::wholeBody();
        d.standard = c.meterStandard;
        d.kind = c.kind;
        d.criteria = 1;
        for (std::size_t ch = 0; ch < d.channels.size(); ++ch) {
            d.channels[ch].unitKind = c.unitKinds[ch];
            d.channels[ch].weighting = 8;
        }
        evaluate(d, std::to_string(c.norm) + ".vmd");
        const kel::TMultiFileDataStru& block = kel::DataModul->CurData;
        ASSERT_EQ(block.NormCode, c.norm);
        const kel::TMeasFileInfo& first = block.Files[0];

        // The window's table.
        kel::MainForm->Item("AcShowListKennVal")->trigger();
        const kel::TTableCells table = kel::KennValForm->Table().Cells;
        const std::vector<kel::TKennValRow> rows =
            kel::KennValRows(block.NormCode, first.MeasKind, block.A8.VdvMode, false, kel::KennValHasVelocityChannel(first));

        // The text export: its header names the columns.
        fs::create_directories(dir / "out");
        nextFile = (dir / "out" / "one.txt").string();
        kel::MainForm->Item("KennValExportItem")->trigger();
        const std::string text = readAll(nextFile);
        boxes.boxes.clear();   // the export's note that it was written
        const auto fieldsOf = [](const std::string& line) {
            std::vector<std::string> fields;
            for (std::size_t at = 0, tab = 0; tab != std::string::npos; at = tab + 1) {
                tab = line.find('\t', at);
                fields.push_back(line.substr(at, tab == std::string::npos ? tab : tab - at));
            }
            return fields;
        };
        const std::size_t header = text.find("Chan\t");
        ASSERT_NE(header, std::string::npos) << text;
        const std::vector<std::string> tags = fieldsOf(text.substr(header, text.find("\r\n", header) - header));
        std::vector<std::vector<std::string>> exported;
        for (std::size_t at = text.find("\r\n", header) + 2; exported.size() < 3; at = text.find("\r\n", at) + 2)
            exported.push_back(fieldsOf(text.substr(at, text.find("\r\n", at) - at)));

        // The cursor graph's values over the whole file.
        const kel::TCursGridMode mode = kel::CursGridModeOf(block.NormCode, first.MeasKind,
                                                            kel::KennValEvaluatedQuantity(block.NormCode, first), false);
        auto w = std::make_unique<kel::TMultiFileDataStru>(block);
        kel::TCalc calc(*kel::RWBuf, nullptr);
        kel::TCursRangeValues where;
        ASSERT_EQ(kel::CalcCursorRangeValues(*w, calc, -1.0, first.Duration + 1.0, where), kel::errOk);
        const kel::TCursGridCells cursor = kel::CursGridValues(*w, mode, ',');

        // The report's placeholders.
        kel::TReportChartHost host(
            *kel::DiaForm, *kel::MainForm, [] { return kel::ConfigForm->ConfigData; },
            [](const std::string&) { return false; }, texts);
        const kel::TWordReport report(dir, *kel::MainForm, host, nullptr, texts);
        const auto values = report.ResultValues(*kel::DataModul, block);
        const auto reported = [&](int axis, int quantity) {
            const std::string token = kel::QuantityToken(axis, quantity);
            const auto at = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == token; });
            EXPECT_NE(at, values.end()) << token;
            return at != values.end() ? at->second : std::string("missing");
        };

        for (int ch = 0; ch < 3; ++ch) {
            const kel::TChanInfoStru& sum = block.SumChanInfo[static_cast<std::size_t>(ch)];
            SCOPED_TRACE(testing::Message() << "channel " << ch << ", unit kind " << int(sum.UnitKind)
                                            << (sum.Used ? "" : ", took no part"));
            const int display = kel::TDataModul::DirectionToDisplayIndex(sum.Direction);
            for (const TKennQuantity q : {TKennQuantity::Rms, TKennQuantity::Mtvv, TKennQuantity::Peak,
                                          TKennQuantity::Vdv, TKennQuantity::VdvRatio, TKennQuantity::MtvvRatio,
                                          TKennQuantity::Crest, TKennQuantity::Ev, TKennQuantity::EvDuration}) {
                const kel::TKennValRow* row = kel::FindKennValQuantity(rows, q);
                SCOPED_TRACE(row != nullptr ? row->Tag : "no row");
                const std::string shown =
                    row != nullptr ? bareValue(table[static_cast<std::size_t>(row->Row)][2 + display]) : std::string();
                // A VDV only where the table shows one.
                if (q == TKennQuantity::Vdv || q == TKennQuantity::VdvRatio)
                    EXPECT_EQ(shown.empty(), !(sum.Used && sum.UnitKind < 3 && first.MeasKind != 5)) << shown;
                const double figure = shown.empty() ? 0.0 : std::stod(dotted(shown));
                const auto same = [&](const char* output, const std::string& value, double tolerance) {
                    SCOPED_TRACE(output);
                    const std::string bare = bareValue(value);
                    EXPECT_EQ(bare.empty(), shown.empty()) << "table '" << shown << "', here '" << value << "'";
                    if (!bare.empty() && !shown.empty())
                        EXPECT_NEAR(std::stod(dotted(bare)), figure, tolerance * std::fabs(figure));
                };
                const kel::TKennValRow* column = nullptr;
                for (const kel::TKennValRow& r : kel::KennValExportColumns(block.NormCode, first.MeasKind, false,
                                                                         kel::KennValHasVelocityChannel(first)))
                    if (r.Quantity == q)
                        column = &r;
                if (column != nullptr) {
                    const auto at = std::find(tags.begin(), tags.end(), column->Tag);
                    ASSERT_NE(at, tags.end());
                    same("text export", exported[static_cast<std::size_t>(ch)][std::size_t(at - tags.begin())], 5e-3);
                }
                for (int r = 6; r < static_cast<int>(cursor.size()); ++r)
                    if (kel::TKennQuantity cq{}; kel::CursGridRowQuantity(mode, r, cq) && cq == q)
                        same("cursor graph", cursor[static_cast<std::size_t>(r)][static_cast<std::size_t>(display) + 1],
                             5e-3);
                if (const auto p = placeholder.find(q); p != placeholder.end() && (row != nullptr || q == TKennQuantity::Vdv ||
                                                                              q == TKennQuantity::VdvRatio))
                    same("report", reported(sum.Direction, p->second), 5e-3);
            }
        }
    }
}

// The report's time-signal picture (the main window's weighted a(t) at the
// template's 16 x 9 cm, as the report relinks it) of a six-channel
// whole-body file whose Z2 carries a 5 Hz sine of 1.6 m/s^2: laid out for
// the picture, every curve stays inside its pane's scale with room for its
// pen (its peaks were clipped flat at the pane's edges), the six plot
// areas are alike (the last one's time labels once took half of its
// height, and its upper value label with it), and the legend covers no
// pane (it stood over the right end of the top curves).
TEST_F(ExportUi, ReportTimeSignalPictureHoldsEveryCurveInPanesAlike)
{
    auto d = exports_test::wholeBody();
    d.channels.clear();
    for (int b = 0; b < 6; ++b) {
        kel::synth::ChannelSpec c;
        c.block = b;
        c.signal.frequency = b == 5 ? 5.0 : 3.0 + 2.0 * b;
        c.signal.amplitude = b == 5 ? 1.6 : 0.5 + 0.1 * b;
        d.channels.push_back(c);
    }
    evaluate(d, "six.vmd");
    kel::TDiaForm& dia = *kel::DiaForm;
    kel::TReportChartHost host(
        dia, *kel::MainForm, [] { return kel::ConfigForm->ConfigData; }, [](const std::string&) { return false; },
        texts);
    const double widthInch = 454 / 72.0, heightInch = 255 / 72.0;
    const fs::path picture = dir / "Report_a_t.png";
    // The scale of the configuration: automatic, then fixed at 1.5 m/s^2,
    // below Z2's peaks.
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed scale" : "automatic scale");
        if (fixed) {
            kel::ConfigForm->ConfigData.YMode[kel::ymfMeas].Auto = 0;
            kel::ConfigForm->ConfigData.YMode[kel::ymfMeas].Max = 1.5;
            kel::ConfigForm->DeriveAutoScale();
        }
        ASSERT_EQ(host.ExportChartForReport(0, true, picture, widthInch, heightInch, false), 0);
        kel::test::keepTestOutput(picture, fixed ? "report_picture_fixed_" : "report_picture_");
        ASSERT_EQ(dia.Setup.Kind, kel::dkMeas);
        ASSERT_TRUE(dia.Setup.Weighted);
        ASSERT_EQ(dia.Setup.PaneCount, 6);

        // The chart as the picture lays it out (the drawing that follows lays
        // it out again at the same size).
        const kel::TChartOutputLayout layout(*dia.Chart1, int(widthInch * 96 + 0.5), int(heightInch * 96 + 0.5));
        QCustomPlot& chart = *dia.Chart1;
        for (int g = 0; g < chart.graphCount(); ++g) {
            QCPGraph* graph = chart.graph(g);
            SCOPED_TRACE(graph->name().toStdString());
            bool found = false;
            const QCPRange values = graph->data()->valueRange(found);
            ASSERT_TRUE(found);
            const QCPRange axis = graph->valueAxis()->range();
            EXPECT_LE(axis.lower, values.lower);
            EXPECT_GE(axis.upper, values.upper);
            // Inside by more than half the pen, so the clip takes nothing.
            const QRect pane = graph->valueAxis()->axisRect()->rect();
            const double inset = std::max(graph->pen().widthF(), 1.0) / 2;
            EXPECT_GE(graph->valueAxis()->coordToPixel(values.upper), pane.top() + inset);
            EXPECT_LE(graph->valueAxis()->coordToPixel(values.lower), pane.bottom() - inset);
        }
        const QRect legend = chart.legend->outerRect();
        ASSERT_TRUE(chart.legend->visible());
        const int height0 = dia.PaneRects[0]->rect().height();
        EXPECT_GT(height0, 10);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const QRect pane = dia.PaneRects[static_cast<std::size_t>(i)]->rect();
            EXPECT_NEAR(pane.height(), height0, 1);
            EXPECT_FALSE(pane.intersects(legend));
        }
    }
}

// A spreadsheet reads from the program's workbooks the numbers the program
// shows: the result table's values as numbers, the spectrum's lines.
TEST_F(ExportUi, WorkbooksOpenInLibreOfficeWithTheShownNumbers)
{
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "soffice is not installed";
    if (!sofficeHasSpreadsheets(dir / "probe")) GTEST_SKIP() << "soffice has no spreadsheet part (Calc)";
    evaluate();
    kel::OleModul->SetFolder((dir / "xl").string());

    kel::DiaForm->ToolButtons[kel::tbKennVal]->click();
    const kel::TTableCells& table = kel::KennValForm->Table().Cells;
    kel::TTextGrid grid;
    for (const auto& row : table) grid.emplace_back(row.begin(), row.end());
    ASSERT_EQ(kel::OleModul->ExportGridToExcel(grid, "Kennwerte"), 0);
    ASSERT_EQ(opened.size(), 1u);
    kel::test::keepTestOutput(opened[0], "export_table_");
    const auto csv = workbookAsCsv(opened[0], dir / "csv1");
    ASSERT_EQ(csv.size(), table.size());
    int numbers = 0;
    for (std::size_t r = 0; r < table.size(); ++r)
        for (std::size_t c = 0; c < table[r].size(); ++c) {
            SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
            const std::string& shown = table[r][c];
            const std::string read = c < csv[r].size() ? csv[r][c] : std::string();
            double value = 0.0;
            if (!shown.empty() && kel::TryStrToFloat(shown, value, ',')) {
                EXPECT_DOUBLE_EQ(number(read, '.'), value);
                ++numbers;
            } else {
                EXPECT_EQ(read, shown);
            }
        }
    // a_w, MTVV and the others of three channels at least.
    EXPECT_GE(numbers, 21);
    EXPECT_EQ(csv[1][0], "a_w");

    ASSERT_EQ(kel::DiaForm->ShowChart(kel::dkAmplit, false, kel::DiaForm->DiaConfig, false), 0);
    nextFile = (dir / "xl" / "spectrum.xlsx").string();
    ASSERT_EQ(export_->ExportSpectrumToExcel(kel::DiaForm->Setup, {}, false), 0) << lastBox();
    ASSERT_EQ(opened.size(), 2u);
    const auto spectrum = workbookAsCsv(opened[1], dir / "csv2");
    ASSERT_GT(spectrum.size(), 10u);
    EXPECT_EQ(spectrum[0][0], " f");
    RangeSpectrum shown;
    const int32_t count = shown.count;
    const auto& freqs = shown.freqs;
    const auto& values = shown.values;
    ASSERT_EQ(spectrum.size(), static_cast<std::size_t>(count) + 1);
    const uint8_t direction = kel::DataModul->CurData.Files[0].ChanInfo[0].Direction;
    shown.read(direction);
    const auto column = static_cast<std::size_t>(kel::SpectrumSheetColumn(direction) - 1);
    for (int32_t i = 0; i < count; i += std::max(1, count / 50)) {
        SCOPED_TRACE(i);
        const auto& row = spectrum[static_cast<std::size_t>(i) + 1];
        ASSERT_GT(row.size(), column);
        // LibreOffice writes what a cell shows: 15 significant digits.
        EXPECT_NEAR(number(row[0], '.'), freqs[i], 1e-12 * std::max(1.0, freqs[i]));
        EXPECT_NEAR(number(row[column], '.'), values[i], 1e-12 * std::max(1.0, std::fabs(values[i])));
    }
}

} // namespace
