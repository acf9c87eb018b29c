// The cursor graph through the program's start-up: "Cursor-Grafik" on the
// menu bar after an evaluation opens the cursor diagram modally with the
// traces of the measurement diagram, the readouts of both cursors and the
// value grid; the values over the cursors' range are computed on a copy of
// the block.
#include "EvalRoadUiFixture.h"
#include "FieldWords.h"

#include "TabChain.h"
#include "TestOutput.h"
#include "WindowTakenAway.h"
#include "XlsxCells.h"
#include "support/AtomicFile.h"
#include "tddata/RWBuf.h"
#include "tddata/TdIniFile.h"
#include "tdeval/WeightDefs.h"
#include "tdui/CursGraphForm.h"
#include "tdui/EditMaskForm.h"
#include "tdui/ExportForm.h"
#include "tdview/CursGraph.h"
#include "tdwidgets/PlayNoiseForm.h"

#include <qcustomplot.h>

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QToolTip>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

using evalroad_test::EvalRoadUi;
using kel::TDiaForm;
namespace fs = std::filesystem;

class CursGraphUi : public EvalRoadUi {
protected:
    // Clicks "Cursor-Grafik" on the menu bar; drive runs while the diagram
    // is shown and must close it.
    void openCursorGraph(const std::function<void(TDiaForm&)>& drive)
    {
        bool ran = false;
        kel::CursGraphForm->Shown = [&](TDiaForm& dia) {
            ran = true;
            drive(dia);
            if (dia.isVisible())
                dia.close();
        };
        QMenuBar* bar = kel::MainForm->menuBar();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(kel::MainForm));
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(kel::MainForm->Cursorgrafik1).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 10000));
        kel::CursGraphForm->Shown = nullptr;
    }

    // The meter file the next evaluation opens.
    void useFile(const kel::synth::Description& d, const std::string& name)
    {
        file = (dir / "meas" / name).string();
        kel::test::WriteSynthFile(file, d);
    }

    // The built-in weighting definition of the standard, picked in the
    // information dialog of the next evaluation.
    void useBuiltInDefinition(uint8_t normCode)
    {
        const kel::TConfWeightForm& weights = *kel::ConfWeightForm;
        for (int i = 0; i < weights.Count; ++i)
            if (weights.Definitions[i].UserDefined == 0 && weights.Definitions[i].NormCode == normCode)
                chooseDefinition = weights.Definitions[i].Name;
    }

    // The cursors beyond both ends of the chart, and the range's values.
    void valuesOfTheWholeRange(TDiaForm& dia)
    {
        const kel::TXRange x = dia.BottomRange();
        dia.SetCursor(0, x.Min - 1.0, 0.0);
        dia.SetCursor(1, x.Max + 1.0, 0.0);
        dia.ToolButtons[kel::tbCursKennVal]->click();
        EXPECT_TRUE(boxes.boxes.empty());
    }

    static QString bottomTitle(TDiaForm& dia)
    {
        QCPAxisRect* last = dia.PaneRects[static_cast<std::size_t>(dia.Setup.PaneCount - 1)];
        return last != nullptr ? last->axis(QCPAxis::atBottom)->label() : QString("no pane");
    }

    // keys typed over "Breite:" (width) or "Bereich:" and Return: the view
    // that follows.
    static kel::TXRange typeRange(TDiaForm& dia, bool width, const char* keys)
    {
        QLineEdit* field = width ? dia.EditTrackWidth : dia.EditTrackPos;
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, keys);
        QTest::keyClick(field, Qt::Key_Return);
        return dia.BottomRange();
    }

    static QString cell(QTableWidget* grid, int row, int column)
    {
        const QTableWidgetItem* item = grid->item(row, column);
        return item != nullptr ? item->text() : QString();
    }
};

TEST_F(CursGraphUi, OpensAfterAnEvaluationAndComputesTheRangeValues)
{
    kel::MainForm->resize(900, 500);
    EXPECT_FALSE(kel::MainForm->Cursorgrafik1->isEnabled());
    evaluateFromMenu();
    ASSERT_TRUE(kel::MainForm->Cursorgrafik1->isEnabled());
    const int currentFile = kel::DataModul->CurData.CurrentFile;
    const double storedAw = kel::DataModul->CurData.SumChanInfo[0].Values[2];

    openCursorGraph([&](TDiaForm& dia) {
        EXPECT_TRUE(dia.isVisible());
        EXPECT_EQ(dia.windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(dia.Setup.Role, kel::drCursorGraph);
        EXPECT_EQ(dia.Setup.Kind, kel::dkMeas);
        EXPECT_EQ(dia.Setup.TraceCount, 3);
        // Every channel in the first pane.
        EXPECT_EQ(dia.Setup.PaneCount, 1);
        EXPECT_TRUE(dia.TrackBands->isVisible());
        EXPECT_TRUE(dia.ChannelBar->isVisible());

        // The readout grid and the cursors at 2 % and 98 % of the axes.
        QTableWidget* readout = dia.CursorGrid;
        EXPECT_EQ(cell(readout, 1, 0), "Curs_1");
        EXPECT_EQ(cell(readout, 3, 0), "Delta");
        EXPECT_EQ(cell(readout, 0, 1), "X");
        const kel::TXRange x = dia.BottomRange();
        EXPECT_NEAR(dia.CursorPos[0].X, x.Min + 0.02 * (x.Max - x.Min), 1e-9);
        EXPECT_NEAR(dia.CursorPos[1].X, x.Min + 0.98 * (x.Max - x.Min), 1e-9);
        EXPECT_EQ(cell(readout, 1, 1).toStdString(), dia.CursorData.X[0].Text);
        EXPECT_FALSE(cell(readout, 3, 1).isEmpty());
        EXPECT_EQ(readout->item(1, 1)->foreground().color(), QColor(0xFF, 0, 0));
        EXPECT_EQ(readout->item(2, 1)->foreground().color(), QColor(0, 0, 0xFF));
        EXPECT_DOUBLE_EQ(dia.CursorMemory.Freq[1].X, 200.0);

        // The value grid: whole-body standard, raw data.
        QTableWidget* grid = dia.KennValGrid;
        EXPECT_EQ(grid->rowCount(), 10);
        EXPECT_EQ(cell(grid, 1, 0), "a_w");
        EXPECT_EQ(cell(grid, 4, 0), "| a(t)_max |");
        EXPECT_EQ(cell(grid, 9, 0), "Crest");
        EXPECT_FALSE(cell(grid, 0, 1).isEmpty()); // X1's caption
        EXPECT_TRUE(cell(grid, 1, 1).isEmpty());

        QToolButton* values = dia.ToolButtons[kel::tbCursKennVal];
        ASSERT_TRUE(values->isEnabled());
        values->click();
        EXPECT_TRUE(boxes.boxes.empty());
        for (int column = 1; column <= 3; ++column) {
            SCOPED_TRACE(column);
            EXPECT_GT(cell(grid, 1, column).replace(',', '.').toDouble(), 0.0);
            EXPECT_FALSE(cell(grid, 9, column).isEmpty());
        }
        EXPECT_TRUE(dia.TimeRangeLabel->text().startsWith("Kennwerte im Zeitbereich    "));

        // The values go to a workbook: the grid, then the range label.
        std::string workbook;
        kel::MainForm->OpenDocument = [&](const std::string& path) {
            workbook = path;
            return true;
        };
        kel::ExportForm->AskFileName = [&](const kel::TSaveFileRequest& request) { return request.Path; };
        QToolButton* excel = dia.ToolButtons[kel::tbExcel];
        ASSERT_TRUE(excel->isEnabled());
        excel->click();
        EXPECT_TRUE(boxes.boxes.empty());
        ASSERT_FALSE(workbook.empty());
        kel::test::keepTestOutput(workbook, "cursor-values-");
        const auto sheets = kel::test::readXlsx(workbook);
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].Name, "road");
        const auto& cells = sheets[0].Cells;
        ASSERT_TRUE(cells.count("A2") && cells.count("B2") && cells.count("A11"));
        EXPECT_EQ(cells.at("A2").Text, "a_w");
        EXPECT_EQ(cells.at("B1").Text, cell(grid, 0, 1).toStdString());
        ASSERT_TRUE(cells.at("B2").IsNumber);
        EXPECT_DOUBLE_EQ(cells.at("B2").Number, cell(grid, 1, 1).replace(',', '.').toDouble());
        EXPECT_EQ(cells.at("A11").Text, dia.TimeRangeLabel->text().toStdString());
        kel::MainForm->OpenDocument = nullptr;
        kel::ExportForm->AskFileName = nullptr;

        // A cancel in the progress window leaves the cells empty, no box.
        kel::TProgress* window = kel::CursGraphForm->Progress;
        kel::TFakeProgress cancel(1);
        kel::CursGraphForm->Progress = &cancel;
        values->click();
        kel::CursGraphForm->Progress = window;
        EXPECT_GE(cancel.Steps, 1);
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_TRUE(cell(grid, 1, 1).isEmpty());
        EXPECT_TRUE(dia.TimeRangeLabel->text().isEmpty());
        values->click();
        EXPECT_FALSE(cell(grid, 1, 1).isEmpty());

        // Both cursors left of the block: nothing computed, cells empty.
        dia.SetCursor(0, -3.0, 0.0);
        dia.SetCursor(1, -1.0, 0.0);
        values->click();
        EXPECT_TRUE(cell(grid, 1, 1).isEmpty());
        EXPECT_TRUE(dia.TimeRangeLabel->text().isEmpty());
    });
    // The program's block is as it was.
    EXPECT_EQ(kel::DataModul->CurData.CurrentFile, currentFile);
    EXPECT_TRUE(kel::DataModul->CurData.Files[0].Valid);
    EXPECT_DOUBLE_EQ(kel::DataModul->CurData.SumChanInfo[0].Values[2], storedAw);

    // Closed, the window is kept and opens again.
    TDiaForm* first = kel::CursGraphForm->Diagram;
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isVisible());
    openCursorGraph([&](TDiaForm& dia) { EXPECT_EQ(&dia, first); });
}

TEST_F(CursGraphUi, TimeOfDayReadoutAfterAConfigurationChange)
{
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    openCursorGraph([&](TDiaForm& dia) {
        const std::string before = dia.CursorData.X[0].Text;
        kel::ConfigForm->ConfigData.TimeMode = 1;
        kel::MainForm->RefreshDiagrams();
        const std::string clock =
            kel::CursorClockText(kel::DataModul->RelTimeToDateTime(dia.CursorPos[0].X));
        EXPECT_EQ(dia.CursorData.X[0].Text, clock);
        EXPECT_NE(clock, before);
        EXPECT_EQ(dia.CursorGrid->item(1, 1)->text().toStdString(), clock);
        kel::ConfigForm->ConfigData.TimeMode = 0;
    });
}

// On a desktop the window must stay usable: every channel's values are read
// without scrolling (the three of a whole-body file, also at 1280 pixels),
// and the window sits above the program's window, which the progress window
// and the message boxes raise.
TEST_F(CursGraphUi, ValuesReadableAndWindowAboveTheProgram)
{
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    openCursorGraph([&](TDiaForm& dia) {
        dia.showNormal();
        dia.resize(1280, 800);
        QTest::qWait(20);
        QTableWidget* grid = dia.KennValGrid;
        for (int column = 0; column <= 3; ++column) {
            SCOPED_TRACE(column);
            EXPECT_FALSE(grid->isColumnHidden(column));
            EXPECT_LE(grid->columnViewportPosition(column) + grid->columnWidth(column), grid->viewport()->width());
        }
        for (int column = 4; column <= 6; ++column)
            EXPECT_TRUE(grid->isColumnHidden(column)) << column;
        EXPECT_GE(dia.Chart1->width(), 800);

        ASSERT_NE(dia.windowHandle(), nullptr);
        EXPECT_EQ(dia.windowHandle()->transientParent(), kel::MainForm->windowHandle());
        // Window managers keep only dialogs above their parent window.
        EXPECT_EQ(dia.windowType(), Qt::Dialog);
        EXPECT_TRUE(dia.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    });
}

// "(Teilbereich)" under the chart says that less than the full range is
// shown; a chart of another kind, or the window opened again, shows the full
// range and must not say so.
TEST_F(CursGraphUi, PartialRangeCaptionFollowsTheShownRange)
{
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    openCursorGraph([&](TDiaForm& dia) {
        EXPECT_FALSE(bottomTitle(dia).contains("(Teilbereich)"));
        const kel::TXRange full = dia.BottomRange();
        dia.SetBottomRange({full.Min, full.Min + 0.5 * (full.Max - full.Min)});
        dia.Chart1Zoom();
        EXPECT_TRUE(bottomTitle(dia).contains("(Teilbereich)"));
        dia.ToolButtons[kel::tbAmplit]->click();
        EXPECT_FALSE(bottomTitle(dia).contains("(Teilbereich)")) << bottomTitle(dia).toStdString();
    });
    openCursorGraph([&](TDiaForm& dia) {
        EXPECT_FALSE(bottomTitle(dia).contains("(Teilbereich)")) << bottomTitle(dia).toStdString();
        // Opened again, the window forgets the last visit's zoom: a chart
        // button shows the whole range, not a span of the earlier look.
        const kel::TXRange full = dia.BottomRange();
        dia.ToolButtons[kel::tbMeas]->click();
        EXPECT_EQ(dia.BottomRange().Min, full.Min);
        EXPECT_EQ(dia.BottomRange().Max, full.Max);
        EXPECT_FALSE(bottomTitle(dia).contains("(Teilbereich)")) << bottomTitle(dia).toStdString();
    });
}

// Third-octave bands over the whole frequency range are no part range.
TEST_F(CursGraphUi, ThirdOctaveBandsOverTheWholeRangeAreNoPartRange)
{
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    openCursorGraph([&](TDiaForm& dia) {
        dia.ToolButtons[kel::tbAmplit]->click();
        ASSERT_EQ(dia.Setup.Kind, kel::dkAmplit);
        ASSERT_TRUE(dia.ToolButtons[kel::tbTerz]->isEnabled());
        EXPECT_EQ(dia.ToolButtons[kel::tbTerz]->toolTip().toStdString(), "Terzbänder");
        for (const bool bands : {true, false, true}) {
            SCOPED_TRACE(bands ? "third-octave bands" : "lines");
            dia.ToolButtons[kel::tbTerz]->click();
            ASSERT_EQ(dia.ToolButtons[kel::tbTerz]->isChecked(), bands);
            EXPECT_FALSE(bottomTitle(dia).contains("(Teilbereich)")) << bottomTitle(dia).toStdString();
        }
        // A zoom into the bands still says so.
        const kel::TXRange full = dia.BottomRange();
        dia.SetBottomRange({full.Min * 4, full.Max / 4});
        dia.Chart1Zoom();
        EXPECT_TRUE(bottomTitle(dia).contains("(Teilbereich)")) << bottomTitle(dia).toStdString();
    });
}

// A language file names the third-octave button's hint like every other
// text, whatever the language of the desktop or of Qt's own dialogs.
class CursGraphInOwnLanguage : public CursGraphUi {
protected:
    void beforeStart() override
    {
        writeLanguageFile("fr", {{1, "Fichier"}, {3039, "Tiers d'octave"}});
        writeIni("[Global]\r\nLanguage=fr\r\n");
    }
};

TEST_F(CursGraphInOwnLanguage, ThirdOctaveHintComesFromTheLanguageFile)
{
    kel::MainForm->resize(900, 500);
    ASSERT_EQ(kel::MainForm->Datei1->title(), QStringLiteral("Fichier"));
    evaluateFromMenu();
    openCursorGraph([&](TDiaForm& dia) {
        dia.ToolButtons[kel::tbAmplit]->click();
        ASSERT_TRUE(dia.ToolButtons[kel::tbTerz]->isEnabled());
        EXPECT_EQ(dia.ToolButtons[kel::tbTerz]->toolTip().toStdString(), "Tiers d'octave");
    });
}

// A building measurement under a building standard, cursors beyond both
// ends: "PPV" and "t_PPV" carry the range's absolute peak and its time, as
// the result table's "PPV" does (they once carried the MTVV, while the same
// grid showed the peak under "| v(t)_max |"), and the workbook takes them.
TEST_F(CursGraphUi, BuildingPpvIsTheRangesPeakAsInTheResultTable)
{
    kel::MainForm->resize(900, 500);
    auto d = kel::synth::DefaultDescription();
    d.kind = 5;
    d.standard = 101;
    d.rate = 1024.0;
    d.samples = 4096;
    for (auto& ch : d.channels)
        ch.unitKind = 3;
    useFile(d, "building.vmd");
    useBuiltInDefinition(101);
    evaluateFromMenu();
    ASSERT_EQ(kel::DataModul->CurData.NormCode, 101);

    kel::MainForm->Item("AcShowListKennVal")->trigger();
    QTableWidget* table = kel::KennValForm->Grid;
    ASSERT_EQ(cell(table, 2, 0), "PPV");
    const kel::TMeasFileInfo& first = kel::DataModul->CurData.Files[0];

    openCursorGraph([&](TDiaForm& dia) {
        QTableWidget* grid = dia.KennValGrid;
        EXPECT_EQ(cell(grid, 2, 0), "PPV");
        EXPECT_EQ(cell(grid, 3, 0), "t_PPV");
        valuesOfTheWholeRange(dia);
        for (int c = 0; c < 3; ++c) {
            const int display = kel::TDataModul::DirectionToDisplayIndex(first.ChanInfo[c].Direction);
            SCOPED_TRACE(display);
            EXPECT_FALSE(cell(grid, 2, display + 1).isEmpty());
            EXPECT_EQ(cell(grid, 2, display + 1), cell(table, 2, display + 2).trimmed());
            EXPECT_EQ(cell(grid, 3, display + 1), cell(table, 3, display + 2));
            EXPECT_EQ(cell(grid, 2, display + 1), cell(grid, 4, display + 1));
            EXPECT_EQ(cell(grid, 3, display + 1), cell(grid, 5, display + 1));
            EXPECT_EQ(cell(grid, 1, display + 1), cell(table, 1, display + 2).trimmed());
        }

        std::string workbook;
        kel::MainForm->OpenDocument = [&](const std::string& path) {
            workbook = path;
            return true;
        };
        kel::ExportForm->AskFileName = [&](const kel::TSaveFileRequest& request) { return request.Path; };
        dia.ToolButtons[kel::tbExcel]->click();
        kel::MainForm->OpenDocument = nullptr;
        kel::ExportForm->AskFileName = nullptr;
        ASSERT_FALSE(workbook.empty());
        kel::test::keepTestOutput(workbook, "cursor-building-");
        const auto sheets = kel::test::readXlsx(workbook);
        ASSERT_EQ(sheets.size(), 1u);
        const auto& cells = sheets[0].Cells;
        ASSERT_TRUE(cells.count("A3") && cells.count("B3"));
        EXPECT_EQ(cells.at("A3").Text, "PPV");
        ASSERT_TRUE(cells.at("B3").IsNumber);
        EXPECT_DOUBLE_EQ(cells.at("B3").Number, cell(grid, 2, 1).replace(',', '.').toDouble());
    });
}

// ISO 6954 (v) over velocity channels: the cursor graph names the
// velocities as the result table does (v_w, | v(t)_max |, the ratios to
// v_w), and over the whole range states the table's numbers.
TEST_F(CursGraphUi, ShipsVelocityChannelsReadAsVelocitiesAsInTheResultTable)
{
    kel::MainForm->resize(900, 500);
    auto d = kel::synth::DefaultDescription();
    d.standard = 5;
    d.criteria = 1;
    d.rate = 1024.0;
    d.samples = 4096;
    for (auto& ch : d.channels) {
        ch.unitKind = 3;
        ch.weighting = 8;
    }
    useFile(d, "ships.vmd");
    useBuiltInDefinition(7);
    evaluateFromMenu();
    ASSERT_EQ(kel::DataModul->CurData.NormCode, 7);

    kel::MainForm->Item("AcShowListKennVal")->trigger();
    QTableWidget* table = kel::KennValForm->Grid;
    EXPECT_EQ(cell(table, 1, 0), "v_w");
    EXPECT_EQ(cell(table, 1, 1), "[mm/s]");
    const kel::TMeasFileInfo& first = kel::DataModul->CurData.Files[0];

    openCursorGraph([&](TDiaForm& dia) {
        QTableWidget* grid = dia.KennValGrid;
        EXPECT_EQ(cell(grid, 1, 0), "v_w");
        EXPECT_EQ(cell(grid, 4, 0), "| v(t)_max |");
        EXPECT_EQ(cell(grid, 7, 0), "VDV/(v_w*T^1/4)");
        EXPECT_EQ(cell(grid, 8, 0), "MTVV/v_w");
        valuesOfTheWholeRange(dia);
        for (int c = 0; c < 3; ++c) {
            const int display = kel::TDataModul::DirectionToDisplayIndex(first.ChanInfo[c].Direction);
            SCOPED_TRACE(display);
            EXPECT_FALSE(cell(grid, 1, display + 1).isEmpty());
            // The table's own figures, without a marker of a channel that
            // took no part.
            EXPECT_EQ(cell(grid, 1, display + 1), cell(table, 1, display + 2));
            EXPECT_EQ(cell(grid, 2, display + 1), cell(table, 2, display + 2));
            EXPECT_EQ(cell(grid, 8, display + 1), cell(table, 6, display + 2));
        }
    });
}

// Level data: the interval chart of a_w, no peak rows, and the values from
// the stored interval values with the range shown in clock times.
TEST_F(CursGraphUi, LevelFileShowsIntervalValuesAndClockTimes)
{
    kel::MainForm->resize(900, 500);
    auto d = kel::synth::DefaultDescription();
    d.longTime = true;
    d.samples = 600;
    useFile(d, "level.vlt");
    evaluateFromMenu();
    openCursorGraph([&](TDiaForm& dia) {
        EXPECT_EQ(dia.Setup.Kind, kel::dkLTaw);
        EXPECT_TRUE(dia.Setup.Weighted);
        QTableWidget* grid = dia.KennValGrid;
        EXPECT_EQ(cell(grid, 1, 0), "a_w");
        EXPECT_TRUE(cell(grid, 4, 0).isEmpty());
        EXPECT_TRUE(cell(grid, 5, 0).isEmpty());
        QToolButton* values = dia.ToolButtons[kel::tbCursKennVal];
        ASSERT_TRUE(values->isEnabled());
        values->click();
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_GT(cell(grid, 1, 1).replace(',', '.').toDouble(), 0.0);
        EXPECT_TRUE(cell(grid, 4, 1).isEmpty());
        const QString label = dia.TimeRangeLabel->text();
        EXPECT_TRUE(label.contains("   -   ")) << label.toStdString();
        EXPECT_TRUE(label.contains(QRegularExpression("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d")))
            << label.toStdString();
    });
}

// A chart of other values leaves no readout naming a line that is not
// drawn: a cursor outside its pane's new range comes inside as a new chart
// places it, and its readout follows. Before, after "VDV" (KB-F_Tm, 0.175
// to 0.7) cursor 2 kept 0.1289 of the KB-F_T chart, its line gone.
TEST_F(CursGraphUi, CursorReadoutsFollowTheirLinesWhenTheChartChanges)
{
    auto d = kel::test::KBFLevelDescription(120);
    const double levels[3] = {0.2, 0.1, 0.4};
    for (int c = 0; c < 3; ++c)
        d.channels[c].signal = {kel::synth::SignalSpec::Const, 0.0, 0.0, levels[c]};
    useFile(d, "kbe.vlt");
    evaluateFromMenu();
    openCursorGraph([&](TDiaForm& dia) {
        const auto expectReadoutsOnTheirLines = [&] {
            for (int c = 0; c < 2; ++c) {
                SCOPED_TRACE(c);
                const auto i = static_cast<std::size_t>(c);
                ASSERT_TRUE(dia.CursorActive[i]);
                const kel::TXRange range = dia.LeftRange(dia.CursorPane[i]);
                const double y = dia.CursorPos[i].Y;
                EXPECT_GE(y, range.Min);
                EXPECT_LE(y, range.Max);
                const double shown = cell(dia.CursorGrid, c + 1, 2).replace(',', '.').toDouble();
                EXPECT_NEAR(shown, y, 1e-4 * std::max(1.0, std::fabs(y)));
            }
        };
        expectReadoutsOnTheirLines();
        for (const kel::TDiaToolButton b : {kel::tbLTVdv, kel::tbLTaw, kel::tbLTMtvv, kel::tbLTVdv}) {
            SCOPED_TRACE(dia.ToolButtons[b]->text().toStdString());
            dia.ToolButtons[b]->click();
            expectReadoutsOnTheirLines();
        }
        // A cursor inside the new range stays where the user put it.
        const kel::TXRange range = dia.LeftRange(dia.CursorPane[0]);
        const double kept = range.Min + 0.5 * (range.Max - range.Min);
        dia.SetCursor(0, dia.CursorPos[0].X, kept, dia.CursorPane[0]);
        dia.ToolButtons[kel::tbLTVdv]->click();
        EXPECT_DOUBLE_EQ(dia.CursorPos[0].Y, kept);
    });
}

// A double click on the noise pane hands the visible range to the noise
// player; without an audio output it plays nothing, the cursor stays as it
// was and zooming comes back.
TEST_F(CursGraphUi, DoubleClickOnTheNoisePaneAsksThePlayer)
{
    kel::MainForm->resize(900, 700);
    file = (dir / "meas" / "noise.vmd").string();
    writeNoiseRecording();
    evaluateFromMenu();
    TDiaForm& dia = *kel::DiaForm;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dia));
    ASSERT_GE(dia.Setup.NoisePane, 0);
    QCPAxisRect* noise = dia.PaneRects[static_cast<std::size_t>(dia.Setup.NoisePane)];
    ASSERT_NE(noise, nullptr);

    int asked = 0;
    kel::PlayNoiseForm->HasAudioOutput = [&] {
        ++asked;
        // The player's cursor stands at the start of the visible range.
        EXPECT_TRUE(dia.CursorActive[0]);
        EXPECT_DOUBLE_EQ(dia.CursorPos[0].X, dia.BottomRange().Min);
        EXPECT_FALSE(dia.Setup.ZoomAllowed);
        return false;
    };
    const bool active = dia.CursorActive[0];
    const kel::TCursorPos pos = dia.CursorPos[0];
    // Elsewhere on the chart nothing plays.
    QTest::mouseDClick(dia.Chart1, Qt::LeftButton, {}, dia.PaneRects[0]->rect().center());
    EXPECT_EQ(asked, 0);
    QTest::mouseDClick(dia.Chart1, Qt::LeftButton, {}, noise->rect().center());
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(kel::PlayNoiseForm->isVisible());
    EXPECT_EQ(dia.CursorActive[0], active);
    EXPECT_DOUBLE_EQ(dia.CursorPos[0].X, pos.X);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dia.Setup.ZoomAllowed; }, 2000));
    kel::PlayNoiseForm->HasAudioOutput = [] { return kel::TPlayNoiseForm::HasWaveOut(); };
}

// Caches gone under the running program: the values cannot be computed,
// the error box names the step and the code, and no value is shown.
TEST_F(CursGraphUi, MissingCachesEndInTheErrorBox)
{
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    openCursorGraph([&](TDiaForm& dia) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(kel::RWBuf->WorkDir), ec))
            if (e.path().extension() == ".hhc")
                std::filesystem::remove(e.path(), ec);
        dia.ToolButtons[kel::tbCursKennVal]->click();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(boxes.boxes[0].text.contains("Kennwert-Berechnung")) << boxes.boxes[0].text.toStdString();
        EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(cell(dia.KennValGrid, 1, 1).isEmpty());
        EXPECT_TRUE(dia.TimeRangeLabel->text().isEmpty());
    });
}

// The spectrum of the cursor graph goes to a workbook over the cursors'
// range: in the spectrum the cursors stand at 0.2 Hz and 200 Hz.
TEST_F(CursGraphUi, SpectrumToAWorkbookOverTheCursorRange)
{
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    std::string workbook;
    kel::MainForm->OpenDocument = [&](const std::string& path) {
        workbook = path;
        return true;
    };
    kel::ExportForm->RunDialog = [](kel::TExportForm& form) {
        EXPECT_TRUE(form.State.CursorChoiceEnabled);
        form.State.Range = kel::TExportRange::Cursor;
        return 1;
    };
    kel::ExportForm->AskFileName = [&](const kel::TSaveFileRequest& request) { return request.Path; };
    openCursorGraph([&](TDiaForm& dia) {
        QToolButton* spectrum = dia.ToolButtons[kel::tbAmplit];
        ASSERT_TRUE(spectrum->isEnabled());
        spectrum->click();
        ASSERT_EQ(dia.Setup.Kind, kel::dkAmplit);
        EXPECT_DOUBLE_EQ(dia.CursorPos[0].X, 0.2);
        EXPECT_DOUBLE_EQ(dia.CursorPos[1].X, 200.0);
        dia.ToolButtons[kel::tbExcel]->click();
    });
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_FALSE(workbook.empty());
    kel::test::keepTestOutput(workbook, "cursor-spectrum-");
    const auto sheets = kel::test::readXlsx(workbook);
    ASSERT_EQ(sheets.size(), 1u);
    const auto& cells = sheets[0].Cells;
    ASSERT_TRUE(cells.count("A2"));
    double first = cells.at("A2").Number, last = first;
    int rows = 0;
    for (int row = 2; cells.count("A" + std::to_string(row)); ++row, ++rows)
        last = cells.at("A" + std::to_string(row)).Number;
    EXPECT_GT(rows, 10);
    const double df = kel::DataModul->CurData.CurveStep;
    EXPECT_GE(first, 0.2 - df);
    EXPECT_LE(last, 200.0 + df);
    EXPECT_GT(last, 100.0);
    kel::MainForm->OpenDocument = nullptr;
    kel::ExportForm->RunDialog = nullptr;
    kel::ExportForm->AskFileName = nullptr;
}

// The range values need the evaluation's cache files; when they are gone
// the box names the file whose values could not be computed, and a
// workbook that cannot be written names its file and the full disk.
TEST_F(CursGraphUi, FailuresNameTheFileAndTheReason)
{
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    fs::create_directories(dir / "tables");
    const std::string workbook = (dir / "tables" / "values.xlsx").string();
    kel::ExportForm->AskFileName = [&](const kel::TSaveFileRequest&) { return workbook; };
    kel::MainForm->OpenDocument = [](const std::string&) { return true; };
    openCursorGraph([&](TDiaForm& dia) {
        dia.ToolButtons[kel::tbCursKennVal]->click();
        ASSERT_TRUE(boxes.boxes.empty());
        kel::setAtomicWriteFailurePoint(100);
        dia.ToolButtons[kel::tbExcel]->click();
        kel::setAtomicWriteFailurePoint(std::nullopt);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text.toStdString(),
                  kel::langTable().text(115) + "  (" + kel::langTable().text(711) + ")\n" + workbook);
        EXPECT_FALSE(fs::exists(workbook));

        boxes.boxes.clear();
        for (const auto& e : fs::directory_iterator(kel::RWBuf->WorkDir)) fs::remove(e.path());
        dia.ToolButtons[kel::tbCursKennVal]->click();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        const std::string text = boxes.boxes[0].text.toStdString();
        EXPECT_EQ(text.substr(text.find('\n') + 1), file);
    });
    kel::MainForm->OpenDocument = nullptr;
    kel::ExportForm->AskFileName = nullptr;
}

// "XLS" asks where the workbook goes, proposing the block's name in the
// data export folder (the program folder at first) and remembering the
// folder chosen; a name without extension gets ".xlsx". Cancelled, nothing
// is written. When no application of the desktop opens the workbook, the
// box says that it was written and where it is. For the values and for the
// spectrum alike.
TEST_F(CursGraphUi, WorkbooksGoWhereTheUserSays)
{
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    const std::string programFolder = dir.string() + "/";
    fs::create_directories(dir / "tables");
    std::vector<kel::TSaveFileRequest> asked;
    std::string answer;
    kel::ExportForm->AskFileName = [&](const kel::TSaveFileRequest& request) {
        asked.push_back(request);
        return answer;
    };
    kel::MainForm->OpenDocument = [](const std::string&) { return false; };
    kel::ExportForm->RunDialog = [](kel::TExportForm&) { return 1; };
    const auto folderFiles = [](const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".xlsx")
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };

    const struct {
        const char* name;
        int title;
        std::function<void(TDiaForm&)> prepare;
    } roads[] = {
        {"values", 172, [](TDiaForm& dia) { dia.ToolButtons[kel::tbCursKennVal]->click(); }},
        {"spectrum", 460, [](TDiaForm& dia) { dia.ToolButtons[kel::tbAmplit]->click(); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        asked.clear();
        boxes.boxes.clear();
        openCursorGraph([&](TDiaForm& dia) {
            road.prepare(dia);
            // Cancelled: nothing written, nothing said.
            answer.clear();
            dia.ToolButtons[kel::tbExcel]->click();
            EXPECT_TRUE(boxes.boxes.empty());
            // Chosen: written there, and said where.
            answer = (dir / "tables" / road.name).string();
            dia.ToolButtons[kel::tbExcel]->click();
        });
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].Title, kel::langTable().text(road.title));
        EXPECT_EQ(asked[0].DefaultSuffix, "xlsx");
        const std::string expectedFolder = road.title == 172 ? programFolder : (dir / "tables").string() + "/";
        EXPECT_EQ(asked[0].Path, expectedFolder + "road.xlsx");
        const std::string written = answer + ".xlsx";
        ASSERT_TRUE(fs::exists(written));
        EXPECT_FALSE(kel::test::readXlsx(written).empty());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text.toStdString(), kel::langTable().text(453) + "\n" + written);
        EXPECT_EQ(kel::TdIniFile->GetPathExportData(), (dir / "tables").string() + "/");
    }
    EXPECT_EQ(folderFiles(dir), std::vector<std::string>{});
    EXPECT_EQ(folderFiles(dir / "tables"), (std::vector<std::string>{"spectrum.xlsx", "values.xlsx"}));
    kel::MainForm->OpenDocument = nullptr;
    kel::ExportForm->RunDialog = nullptr;
    kel::ExportForm->AskFileName = nullptr;
}

// Escape closes the cursor graph, from the chart and from a field of its
// track bands alike, and the program's window takes the keyboard again.
TEST_F(CursGraphUi, EscapeClosesTheCursorGraph)
{
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    for (const bool fromField : {false, true}) {
        SCOPED_TRACE(fromField ? "from a field" : "from the chart");
        bool visibleAfter = true;
        openCursorGraph([&](TDiaForm& dia) {
            QWidget* target = fromField ? static_cast<QWidget*>(dia.EditTrackWidth) : dia.Chart1;
            QTest::keyClick(target, Qt::Key_Escape);
            visibleAfter = dia.isVisible();
        });
        EXPECT_FALSE(visibleAfter);
    }
}

// The cursor graph taken away by the desktop, however it goes: its modal
// loop ends, the program's menus open again by a click and by F10, and the
// next "Cursor-Grafik" shows it on the screen again.
TEST_F(CursGraphUi, TakenAwayByTheDesktopItLeavesTheMenusWorking)
{
    using kel::test::TTakenAway;
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    for (const TTakenAway how : {TTakenAway::WindowManagerClose, TTakenAway::DestroyedElsewhere}) {
        SCOPED_TRACE(kel::test::describe(how));
        bool ended = false;
        openCursorGraph([&](TDiaForm& dia) {
            kel::test::takeAway(&dia, how);
            ended = QTest::qWaitFor([&] { return !dia.isVisible(); }, 2000);
        });
        EXPECT_TRUE(ended);
        QTest::qWait(20);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        kel::test::activationBack(*kel::MainForm);
        EXPECT_EQ(QApplication::activeWindow(), kel::MainForm);
        EXPECT_EQ(kel::test::menuOpenedByF10(*kel::MainForm), "Datei1");
        EXPECT_EQ(kel::test::menuOpenedByClick(*kel::MainForm, kel::MainForm->Datei1), "Datei1");

        bool onScreen = false;
        openCursorGraph([&](TDiaForm& dia) {
            onScreen = QTest::qWaitFor([&] { return dia.windowHandle() != nullptr && dia.windowHandle()->isExposed(); }, 2000);
        });
        EXPECT_TRUE(onScreen);
    }
}

// Tab goes through the cursor graph as it is laid out: the tool bars, the
// range bands above the chart, the chart, the readout grid and the value
// grid beside it, and round to the start. Each grid is one stop.
TEST_F(CursGraphUi, TabGoesThroughTheWindowAndPassesEachGridOnce)
{
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    std::vector<QWidget*> chain, visited;
    std::vector<QWidget*> laidOut;
    openCursorGraph([&](TDiaForm& dia) {
        laidOut = {dia.TrackBarPos, dia.EditTrackPos, dia.TrackBarWidth, dia.EditTrackWidth,
                   dia.Chart1,      dia.CursorGrid,   dia.KennValGrid};
        chain = kel::test::tabChain(&dia);
        ASSERT_FALSE(chain.empty());
        chain[0]->setFocus(Qt::TabFocusReason);
        for (std::size_t i = 0; i <= chain.size(); ++i) {
            visited.push_back(dia.focusWidget());
            QTest::keyClick(dia.focusWidget(), Qt::Key_Tab);
            if (dia.focusWidget() == chain[0])
                break;
        }
    });
    EXPECT_EQ(visited, chain) << "every control once, in the window's order, and round to the first";
    int before = -1;
    for (QWidget* w : laidOut) {
        SCOPED_TRACE(w->objectName().toStdString());
        const int at = kel::test::tabIndex(visited, w);
        EXPECT_GT(at, before);
        before = at;
    }
}

// Ranges typed into "Breite:" and "Bereich:" (each ended by Return) give the
// time axis its labels as the slider and a mouse zoom do: several distinct
// labels within the shown range, not the one left from the wider range
// before. The comma and the point are both the decimal point.
TEST_F(CursGraphUi, TypedRangesLabelTheTimeAxis)
{
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    struct Case {
        bool width;
        const char* keys;
        double min, max;
    };
    const Case cases[] = {
        {true, "1,5", 0.0, 1.5},
        {false, "20", 20.0, 21.5},
        {true, "3", 20.0, 23.0},
        {true, "0.8", 20.0, 20.8},
        {false, "7 s", 7.0, 7.8},
    };
    openCursorGraph([&](TDiaForm& dia) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.keys);
            const kel::TXRange shown = typeRange(dia, c.width, c.keys);
            EXPECT_NEAR(shown.Min, c.min, 1e-9);
            EXPECT_NEAR(shown.Max, c.max, 1e-9);
            QCPAxis* axis = dia.PaneRects[0]->axis(QCPAxis::atBottom);
            QStringList labels;
            const QVector<double> ticks = axis->tickVector();
            for (int i = 0; i < ticks.size(); ++i)
                if (ticks[i] >= shown.Min - 1e-9 && ticks[i] <= shown.Max + 1e-9)
                    labels << axis->tickVectorLabels()[i];
            EXPECT_GE(labels.size(), 3) << labels.join(' ').toStdString();
            EXPECT_EQ(labels.removeDuplicates(), 0) << labels.join(' ').toStdString();
        }
    });
}

// The track fields show the view to 6 digits. Left without an edit (Tab,
// Return, a click on the chart) they keep the view as it is instead of
// moving it to the rounded text.
TEST_F(CursGraphUi, TrackFieldsLeftUneditedKeepTheView)
{
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    openCursorGraph([&](TDiaForm& dia) {
        const kel::TXRange view{12.3456789, 13.3456799};
        dia.SetBottomRange(view);
        dia.Chart1Zoom();
        ASSERT_EQ(dia.EditTrackPos->text(), QStringLiteral("12.3457"));
        ASSERT_EQ(dia.EditTrackWidth->text(), QStringLiteral("1"));
        struct Case {
            const char* name;
            bool width;
            std::function<void(QLineEdit*)> leave;
        };
        const Case cases[] = {
            {"Tab from Bereich", false, [](QLineEdit* f) { QTest::keyClick(f, Qt::Key_Tab); }},
            {"Tab from Breite", true, [](QLineEdit* f) { QTest::keyClick(f, Qt::Key_Tab); }},
            {"Return in Bereich", false, [](QLineEdit* f) { QTest::keyClick(f, Qt::Key_Return); }},
            {"Return in Breite", true, [](QLineEdit* f) { QTest::keyClick(f, Qt::Key_Return); }},
            {"chart clicked from Bereich", false,
             [&dia](QLineEdit*) {
                 dia.Chart1->setFocus(Qt::MouseFocusReason);
                 QTest::mouseClick(dia.Chart1, Qt::LeftButton, {}, dia.PaneRects[0]->rect().center());
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QLineEdit* field = c.width ? dia.EditTrackWidth : dia.EditTrackPos;
            dia.activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dia; }));
            field->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(field->hasFocus());
            c.leave(field);
            EXPECT_EQ(dia.BottomRange(), view);
        }
        // Typed, the field is read: the same text, edited, moves the view.
        dia.EditTrackPos->setFocus(Qt::TabFocusReason);
        dia.EditTrackPos->selectAll();
        QTest::keyClicks(dia.EditTrackPos, "12.3457");
        QTest::keyClick(dia.EditTrackPos, Qt::Key_Tab);
        EXPECT_DOUBLE_EQ(dia.BottomRange().Min, 12.3457);
    });
}

// A track field left holding no number (a blank, a lone sign) keeps the
// view and says so; before, the view moved to 0 (start) or to the
// narrowest width without a word.
TEST_F(CursGraphUi, TrackFieldsLeftWithoutANumberKeepTheView)
{
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    openCursorGraph([&](TDiaForm& dia) {
        const kel::TXRange view{3.0, 5.0};
        dia.SetBottomRange(view);
        dia.Chart1Zoom();
        ASSERT_EQ(dia.EditTrackPos->text(), QStringLiteral("3"));
        ASSERT_EQ(dia.EditTrackWidth->text(), QStringLiteral("2"));
        const struct {
            const char* name;
            bool width;
            const char* keys;
            Qt::Key leave;
        } cases[] = {
            {"Bereich blank, Tab", false, "", Qt::Key_Tab},
            {"Bereich a lone sign, Tab", false, "-", Qt::Key_Tab},
            {"Breite blank, Tab", true, "", Qt::Key_Tab},
            {"Breite blank, Return", true, "", Qt::Key_Return},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            QLineEdit* field = c.width ? dia.EditTrackWidth : dia.EditTrackPos;
            const QString before = field->text();
            dia.activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dia; }));
            field->setFocus(Qt::TabFocusReason);
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, c.keys);
            kel::test::HideFieldWords();
            QTest::keyClick(field, c.leave);
            QApplication::processEvents();
            EXPECT_EQ(dia.BottomRange(), view);
            EXPECT_EQ(field->text(), before);
            EXPECT_EQ(kel::test::ShownFieldWord(),
                      "Keine Zahl: der Wert davor bleibt stehen.");
        }
    });
}

// A start or width typed past the data ("99999999999999") gives the view
// held inside the data, which field and slider then show alike.
TEST_F(CursGraphUi, TrackFieldsAndSlidersAgreeAfterHugeValues)
{
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    double t0 = 0.0, t1 = 0.0;
    kel::DataModul->GetTimeRange(t0, t1);
    struct Case {
        bool width;
        const char* keys;
        double min, max;
    };
    const Case cases[] = {
        {false, "99999999999999", t1 - 1.0, t1},
        {true, "99999999999999", t0, t1},
        {true, "2", t0, t0 + 2.0},
        {false, "1300", t1 - 2.0, t1},
        {true, "30", t1 - 30.0, t1},
        // A zoomed view keeps its width: the start moves back to the last
        // one the width allows.
        {true, "0.2", t1 - 30.0, t1 - 29.8},
        {false, "99999999999999", t1 - 0.2, t1},
    };
    openCursorGraph([&](TDiaForm& dia) {
        dia.SetBottomRange({5.0, 6.0});
        dia.Chart1Zoom();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.width ? "Breite " : "Bereich ") + c.keys);
            const kel::TXRange shown = typeRange(dia, c.width, c.keys);
            EXPECT_NEAR(shown.Min, c.min, 1e-9);
            EXPECT_NEAR(shown.Max, c.max, 1e-9);
            // Each slider stands where its field says, within one step.
            double fullStart = 0.0, fullEnd = 0.0, scale = 1.0, axisMax = 0.0, axisMin = 0.0;
            dia.GetTrackScale(fullStart, fullEnd, scale, axisMax, axisMin);
            const auto number = [](QLineEdit* f) { return f->text().replace(',', '.').toDouble(); };
            EXPECT_NEAR(number(dia.EditTrackPos), shown.Min, 1e-4 * t1);
            EXPECT_NEAR(number(dia.EditTrackWidth), shown.Max - shown.Min, 1e-4 * t1);
            EXPECT_NEAR(dia.TrackBarPos->value() * scale, number(dia.EditTrackPos), scale);
            EXPECT_NEAR(dia.TrackBarWidth->value() * scale, number(dia.EditTrackWidth), scale);
            EXPECT_LE(dia.TrackBarPos->value() + dia.TrackBarWidth->value(), dia.TrackBarPos->maximum() + 1);
        }
    });
}

// The cursor range chosen in the cursor graph does not exist in the
// measurement diagram: its data export opens on the whole range, which it
// writes, instead of a greyed choice with the range 0 to 0.
TEST_F(CursGraphUi, CursorRangeChoiceFallsBackToTheWholeRangeInTheDiagram)
{
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    fs::create_directories(dir / "out");
    std::string target = (dir / "out" / "cursor.txt").string();
    kel::ExportForm->AskFileName = [&](const kel::TSaveFileRequest&) { return target; };
    kel::ExportForm->RunDialog = [](kel::TExportForm& form) {
        EXPECT_TRUE(form.RangeCursor->isEnabled());
        form.RangeCursor->click();
        return 1;
    };
    openCursorGraph([&](TDiaForm& dia) {
        QToolButton* values = dia.ToolButtons[kel::tbExport];
        ASSERT_TRUE(values->isEnabled());
        values->click();
    });
    ASSERT_EQ(kel::ExportForm->State.Range, kel::TExportRange::Cursor);
    ASSERT_TRUE(fs::exists(target));

    double t0 = 0.0, t1 = 0.0;
    kel::DataModul->GetTimeRange(t0, t1);
    bool asked = false;
    kel::ExportForm->RunDialog = [&](kel::TExportForm& form) {
        asked = true;
        EXPECT_FALSE(form.RangeCursor->isEnabled());
        EXPECT_TRUE(form.RangeWhole->isChecked());
        EXPECT_FALSE(form.RangeCursor->isChecked());
        EXPECT_NEAR(form.EditXMax->text().replace(',', '.').toDouble(), t1, 1e-3);
        EXPECT_GT(t1, 30.0);
        return 1;
    };
    boxes.boxes.clear();
    target = (dir / "out" / "whole.txt").string();
    kel::MainForm->Item("DatenExportItem")->trigger();
    EXPECT_TRUE(asked);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text.toStdString().rfind(texts.text(453), 0), 0u)
        << boxes.boxes.back().text.toStdString();
    std::ifstream in(target);
    const std::string whole{std::istreambuf_iterator<char>(in), {}};
    EXPECT_GT(std::count(whole.begin(), whole.end(), '\n'), 30000);
    kel::ExportForm->RunDialog = nullptr;
    kel::ExportForm->AskFileName = nullptr;
}

// What the tool bars show in each role, read from the shown windows: the
// chart buttons of the other data kind, the cursor graph's actions outside
// it and the never-built cursor spectrum stay out of sight, and the channel
// bar of the cursor graph and the mask editor has no noise box.
TEST_F(CursGraphUi, ToolBarsShowWhatEachRoleOffers)
{
    kel::MainForm->resize(900, 600);
    const auto shownButtons = [](TDiaForm& dia) {
        // The tool bar lays its widgets out when the events have run.
        QApplication::processEvents();
        std::set<std::string> names;
        for (QToolButton* b : dia.ToolButtons)
            if (b->isVisible())
                names.insert(b->objectName().toStdString());
        return names;
    };
    const std::set<std::string> signalCharts = {
        "ToolButtonMeas", "ToolButtonMeasCept", "ToolButtonRms",        "ToolButtonRmsMtvv",
        "ToolButtonAmplit", "ToolButtonPDS",    "ToolButtonAutoScale", "ToolButtonWeighting",
        "ToolButtonKennVal"};
    const auto with = [](std::set<std::string> names, std::initializer_list<const char*> more) {
        names.insert(more.begin(), more.end());
        return names;
    };
    const std::set<std::string> levelCharts = {"ToolButtonLTaw", "ToolButtonLTMtvv", "ToolButtonLTVdv",
                                               "ToolButtonAutoScale", "ToolButtonKennVal"};
    struct Case {
        const char* name;
        bool level;
        std::set<std::string> diagram, cursorGraph;
    };
    const std::vector<Case> cases = {
        {"road.vmd", false, signalCharts,
         with(signalCharts, {"ToolButtonCursKennVal", "ToolButtonExport", "ToolButtonExcel", "ToolButtonTerz"})},
        {"level.vlt", true, levelCharts, with(levelCharts, {"ToolButtonCursKennVal", "ToolButtonExcel"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = kel::synth::DefaultDescription();
        if (!c.level)
            d.rate = 1024.0;
        d.samples = c.level ? 600 : 32768;
        d.longTime = c.level;
        useFile(d, c.name);
        evaluateFromMenu();
        TDiaForm& diagram = *kel::DiaForm;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&diagram));
        EXPECT_EQ(diagram.Setup.Kind, c.level ? kel::dkLTaw : kel::dkRms);
        EXPECT_EQ(shownButtons(diagram), c.diagram);
        EXPECT_FALSE(diagram.ChannelBar->isVisible());
        openCursorGraph([&](TDiaForm& dia) {
            EXPECT_EQ(shownButtons(dia), c.cursorGraph);
            EXPECT_TRUE(dia.ChanCheckBox[0]->isVisible());
            EXPECT_FALSE(dia.ChanCheckBox[kel::DiaNoiseCode]->isVisible());
        });
    }

    // The mask editor of the signal file, from its menu item.
    useFile(kel::synth::DefaultDescription(), "road.vmd");
    evaluateFromMenu();
    bool ran = false;
    kel::EditMaskForm->Shown = [&](TDiaForm& dia) {
        ran = true;
        EXPECT_EQ(dia.Setup.Role, kel::drMaskEditor);
        EXPECT_EQ(shownButtons(dia), signalCharts);
        EXPECT_TRUE(dia.ChanCheckBox[0]->isVisible());
        EXPECT_FALSE(dia.ChanCheckBox[kel::DiaNoiseCode]->isVisible());
        QTest::mouseClick(dia.CancelButton, Qt::LeftButton);
    };
    kel::MainForm->Item("MessdatenbearbeitenItem")->trigger();
    kel::EditMaskForm->Shown = nullptr;
    EXPECT_TRUE(ran);
}

} // namespace
