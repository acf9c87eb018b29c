// Each report of a project evaluated through the program's start-up and its
// project road, read back row by row against the result table the window
// shows for the same job: whole-body under the five A(8) regulations,
// hand-arm, BS 6472-1, DIN 4150-3 and DIN 4150-2, ISO 6954 (v) and ÖNORM
// S 9012 with velocity channels, in German and in English.
#include "MainWinFixture.h"
#include "TestOutput.h"

#include "kelsynth/Synth.h"
#include "support/ErrorCode.h"
#include "tddata/DataModul.h"
#include "tddata/Progress.h"
#include "tddocx/DocxDocument.h"
#include "tdeval/WeightDefs.h"
#include "tdui/KennValForm.h"
#include "tdui/MainEvalRoad.h"
#include "tdui/MainForm.h"
#include "tdui/ProjektForms.h"
#include "tdui/StartUp.h"
#include "tdview/WordReport.h"
#include "tdwidgets/DialogModul.h"
#include "tdwidgets/FileDialog.h"

#include <QAction>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using mainwin_test::BoxRecorder;
using mainwin_test::TempProgramFolder;
namespace fs = std::filesystem;

struct Job {
    const char* name;
    bool english;
    int vibClass;     // 0 whole-body, 1 hand-arm, 2 building
    int measKind;     // of the measurement file
    int unitKind;     // of its three channels
    uint8_t standard; // of the weighting definition the project names
    int regulation;   // A(8) regulation index 0..4
    // The regulation's action and limit values of the dominant axis x, y, z
    // (the values each regulation sets; 0: no exposure evaluation).
    double action[3];
    double limit[3];
    // Row 1's caption and the unit of rows 1 and 2, as the standard's
    // quantity and the channels give them: accelerations in m/s^2, ÖNORM's
    // in mm/s^2, velocities (buildings, DIN 4150-2) in mm/s.
    const char* rms;
    const char* unit;
};

const Job kJobs[] = {
    {"whole-body ISO 2631, DE-VibArbSchV", false, 0, 1, 0, 6, 0, {0.5, 0.5, 0.5}, {1.15, 1.15, 0.8}, "a_w", "[m/s^2]"},
    {"whole-body ISO 2631, AT-VOLV", false, 0, 1, 0, 6, 1, {0.5, 0.5, 0.5}, {1.15, 1.15, 1.15}, "a_w", "[m/s^2]"},
    {"whole-body ISO 2631, EN 2002-44EG a_w", true, 0, 1, 0, 6, 2, {0.5, 0.5, 0.5}, {1.15, 1.15, 1.15},
     "a_w", "[m/s^2]"},
    {"whole-body ISO 2631, EN 2002-44EG VDV", false, 0, 1, 0, 6, 3, {9.1, 9.1, 9.1}, {21.0, 21.0, 21.0},
     "a_w", "[m/s^2]"},
    {"whole-body ISO 2631, EN 2002-44EG VDV, English", true, 0, 1, 0, 6, 3, {9.1, 9.1, 9.1}, {21.0, 21.0, 21.0},
     "a_w", "[m/s^2]"},
    {"whole-body ISO 2631, SE-AFS 2005:15", false, 0, 1, 0, 6, 4, {0.5, 0.5, 0.5}, {1.1, 1.1, 1.1}, "a_w", "[m/s^2]"},
    {"hand-arm ISO 5349", false, 1, 0, 0, 52, 0, {2.5, 2.5, 2.5}, {5.0, 5.0, 5.0}, "a_w", "[m/s^2]"},
    {"BS 6472-1 under the VDV regulation", false, 0, 1, 0, 8, 3, {}, {}, "a_w", "[m/s^2]"},
    {"BS 6472-1, English", true, 0, 1, 0, 8, 0, {}, {}, "a_w", "[m/s^2]"},
    {"building DIN 4150-3 under the VDV regulation", false, 2, 5, 3, 101, 3, {}, {}, "v_w", "[mm/s]"},
    {"building DIN 4150-3, English", true, 2, 5, 3, 101, 0, {}, {}, "v_w", "[mm/s]"},
    {"DIN 4150-2", false, 0, 1, 3, 100, 3, {}, {}, "v_w", "[mm/s]"},
    {"ISO 6954 (v) with velocity channels", false, 0, 1, 3, 7, 0, {}, {}, "v_w", "[mm/s]"},
    {"ISO 6954 (v) with velocity channels, English", true, 0, 1, 3, 7, 2, {}, {}, "v_w", "[mm/s]"},
    {"ISO 6954 (v) with acceleration channels", false, 0, 1, 0, 7, 0, {}, {}, "a_w", "[m/s^2]"},
    {"ÖNORM S 9012 with velocity channels", false, 0, 1, 3, 9, 0, {}, {}, "a_w", "[mm/s^2]"},
    {"ÖNORM S 9012 with velocity channels, English", true, 0, 1, 3, 9, 3, {}, {}, "a_w", "[mm/s^2]"},
};

const char* const kClassDocs[] = {"default_gk.docx", "default_ha.docx", "default_bl.docx"};

double number(std::string text)
{
    for (char& c : text)
        if (c == ',')
            c = '.';
    return std::strtod(text.c_str(), nullptr);
}

class ReportRowsUi : public TempProgramFolder {
protected:
    void TearDown() override
    {
        startUp.reset();
        TempProgramFolder::TearDown();
    }

    void start(const Job& job)
    {
        startUp.reset();
        writeIni(std::string("[Global]\r\n") + (job.english ? "Language=en\r\n" : "") + "[Enviroment]\r\nA8Norm=" +
                 std::to_string(job.regulation) + "\r\n");
        kel::TStartUpOptions options;
        if (job.english)
            options.ShippedFolders = {KEL_SHIPPED_FOLDER};
        texts.LoadBuiltin();
        startUp = std::make_unique<kel::TTremodaStartUp>(kel::ProgramFolder(kel::TProgramId::KelTremoda, dir), texts,
                                                         options);
        kel::MainForm->MessageBoxAsk = boxes.ask();
        kel::MainForm->OpenDocument = [](const std::string&) { return true; };
        kel::MainEvalRoad->Progress = &progress;
    }

    // Three channels X1, Y1, Z1 of the job's kind and quantity.
    void writeMeasurement(const Job& job, const fs::path& file) const
    {
        auto d = kel::synth::DefaultDescription();
        d.kind = job.measKind;
        d.rate = 1024.0;
        d.samples = 16384;
        d.pre = 1024;
        for (auto& ch : d.channels) {
            ch.scale = 0.0001;
            ch.unitKind = job.unitKind;
        }
        const auto bytes = kel::synth::Synthesize(d);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
    }

    // The program's template document of the class, each whole-measurement
    // placeholder given its name in front ("T_einw=#T_einw#"), so that the
    // report's lines can be found; the result table stays the program's.
    std::string labelledTemplate(int vibClass) const
    {
        kel::TDocxDocument doc;
        std::string message;
        EXPECT_EQ(doc.Open(dir / kClassDocs[vibClass], message), kel::errOk) << message;
        std::vector<kel::TTextReplacement> labels;
        for (int q = 9; q <= 23; ++q)
            labels.emplace_back(kel::QuantityToken(-1, q), std::string(kel::QuantityNames[q]) + "=" +
                                                              kel::QuantityToken(-1, q));
        doc.ReplaceAll(labels);
        const std::string name = "lines_" + std::to_string(vibClass) + ".docx";
        EXPECT_EQ(doc.Save(dir / name, message), kel::errOk) << message;
        return name;
    }

    // A fresh project folder with the job's measurement and the project
    // "job.spj" naming the job's weighting definition and template document,
    // A(8) on with 240 minutes.
    void writeProject(const Job& job, const fs::path& proj, const std::string& doc) const
    {
        fs::remove_all(proj);
        fs::create_directories(proj);
        writeMeasurement(job, proj / "m.vmd");
        const kel::TConfWeightForm& weights = *kel::ConfWeightForm;
        int64_t id = 0;
        for (int i = 0; i < weights.Count && id == 0; ++i)
            if (weights.Definitions[static_cast<std::size_t>(i)].NormCode == job.standard)
                id = weights.Definitions[static_cast<std::size_t>(i)].Id;
        ASSERT_NE(id, 0);
        kel::test::writeWholeFile(proj / "job.spj",
                                  "[Data]\r\nVersion=201\r\nMflFile=\"m.vmd\"\r\nTemplateDoc=\"" + doc +
                                      "\"\r\nVibClass=" + std::to_string(job.vibClass) + "\r\nWeightID=\"" +
                                      std::to_string(id) + "\"\r\nUseA8=\"1\"\r\nTiA8s=14400\r\n"
                                      "[Items]\r\nFeld 1=\"x\"\r\n");
    }

    // "Projekt öffnen", its dialog's "Auswerten": the project road.
    void evaluateProject(const fs::path& spj)
    {
        kel::DialogModul->RunDialog = [spj](QDialog& d) {
            auto& dialog = static_cast<kel::TFileDialog&>(d);
            dialog.setResult(QDialog::Rejected);
            dialog.selectFile(QString::fromStdString(spj.string()));
            dialog.accept();
            return dialog.result();
        };
        kel::EditProjektForm->RunModal = [](QDialog& d) {
            kel::EditProjektForm->ButtonEvaluate->click();
            return d.result();
        };
        kel::MainForm->Item("AcDateiProjektLaden")->trigger();
    }

    kel::TLangTable texts;
    std::unique_ptr<kel::TTremodaStartUp> startUp;
    BoxRecorder boxes;
    kel::TFakeProgress progress;
};

TEST_F(ReportRowsUi, EachReportStatesTheWindowsTableRowByRow)
{
    for (const Job& job : kJobs) {
        SCOPED_TRACE(job.name);
        start(job);
        const fs::path proj = dir / "proj";
        writeProject(job, proj, labelledTemplate(job.vibClass));
        boxes.boxes.clear();
        evaluateProject(proj / "job.spj");
        for (const auto& box : boxes.boxes)
            ADD_FAILURE() << "box: " << box.text.toStdString();
        ASSERT_EQ(kel::DataModul->CurData.NormCode, job.standard);
        ASSERT_TRUE(fs::exists(proj / "job.docx"));
        kel::test::keepTestOutput(proj / "job.docx", "report_rows_" + std::to_string(&job - kJobs) + "_");

        // The window's table as the user opens it after the evaluation. A
        // DIN 4150-2 job opens the KB-F table there, which the report's
        // template has no rows for; its result table is the one compared.
        kel::MainForm->Item("AcShowListKennVal")->trigger();
        if (job.standard == 100)
            kel::KennValForm->ShowValues(kel::DataModul->CurData);
        const QTableWidget& grid = *kel::KennValForm->Grid;
        const auto shown = [&](int r, int c) {
            const QTableWidgetItem* item = grid.item(r, c);
            return item != nullptr ? item->text().toStdString() : std::string();
        };
        ASSERT_FALSE(shown(1, 0).empty()) << "the window shows the job's table";
        EXPECT_EQ(shown(1, 0), job.rms);
        EXPECT_EQ(shown(1, 1), job.unit);
        EXPECT_EQ(shown(2, 1), job.unit);

        kel::TDocxDocument report;
        std::string message;
        ASSERT_EQ(report.Open(proj / "job.docx", message), kel::errOk) << message;
        // The result table: X1, Y1, Z1 in the report's columns 5..7 (axes by
        // direction code) and in the window's columns 2..4.
        const auto rows = report.TableRows();
        ASSERT_EQ(rows.size(), 8u);
        for (int q = 1; q < 8; ++q) {
            SCOPED_TRACE("row " + std::to_string(q));
            const auto& row = rows[static_cast<std::size_t>(q)];
            ASSERT_EQ(row.size(), 8u);
            EXPECT_EQ(row[0], shown(q, 0));
            EXPECT_EQ(row[1], shown(q, 1));
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(row[static_cast<std::size_t>(5 + k)], shown(q, 2 + k)) << "axis " << k;
        }

        // The whole-measurement lines against the window's exposure rows of
        // sensor 1 (column 3).
        std::map<std::string, std::string> line;
        std::istringstream in(report.Text());
        for (std::string l; std::getline(in, l);)
            if (const auto eq = l.find('='); eq != std::string::npos)
                line[l.substr(0, eq)] = l.substr(eq + 1);
        const bool vdv = shown(13, 0) == "VDV(te)";
        const std::string exposure = shown(vdv ? 13 : 14, 3);
        const bool evaluated = !exposure.empty();
        EXPECT_EQ(evaluated, job.action[2] > 0.0) << "an exposure only where the standard evaluates one";
        EXPECT_EQ(line["A8Norm"], evaluated ? shown(11, 2) : " - ");
        EXPECT_EQ(line["T_einw"], evaluated ? shown(12, 2) + " min" : " - ");
        EXPECT_EQ(line["OrientMax_1"], evaluated ? shown(15, 3) : " ");
        EXPECT_EQ(line["t_expos_1"], evaluated ? shown(16, 3) + " min" : " ");
        std::string action = "False", limit = "False";
        if (!evaluated) {
            EXPECT_EQ(line["A8_1"], " - ");
            EXPECT_EQ(line["awMax_1"], " ");
            EXPECT_EQ(line["LimitAction_1"], " ");
            EXPECT_EQ(line["LimitExpos_1"], " ");
        } else {
            // The report states two decimals where the window states four
            // significant digits.
            const double a8 = number(exposure);
            EXPECT_NEAR(number(line["A8_1"]), a8, 0.005 + 5e-4 * a8);
            const int axis = shown(15, 3)[0] - 'X';
            ASSERT_TRUE(axis >= 0 && axis <= 2);
            // What entered it: a_we, or under the VDV regulation the
            // dominant axis's VDV (row 4), x and y weighted by 1.4.
            const double enteredValue =
                vdv ? number(shown(4, 2 + axis)) * (axis < 2 ? 1.4 : 1.0) : number(shown(13, 3));
            EXPECT_NEAR(number(line["awMax_1"]), enteredValue, 0.005 + 1e-3 * enteredValue);
            EXPECT_NEAR(number(line["LimitAction_1"]), job.action[axis], 1e-9);
            EXPECT_NEAR(number(line["LimitExpos_1"]), job.limit[axis], 1e-9);
            action = a8 <= job.action[axis] ? "True" : "False";
            limit = a8 <= job.limit[axis] ? "True" : "False";
        }
        std::string value;
        EXPECT_TRUE(report.GetVariable("ResultAction_1", value));
        EXPECT_EQ(value, action);
        EXPECT_TRUE(report.GetVariable("ResultExpos_1", value));
        EXPECT_EQ(value, limit);
    }
}

} // namespace

namespace {

// "Projekt-Daten auswerten" a second time moves the first report aside; the
// box says that the report was written and where the earlier one went, in
// the program's language.
TEST_F(ReportRowsUi, ASecondRunNamesWhereTheEarlierReportWent)
{
    for (const Job& job : {kJobs[0], kJobs[2]}) {
        SCOPED_TRACE(job.name);
        start(job);
        const fs::path proj = dir / "proj";
        writeProject(job, proj, kClassDocs[0]);
        evaluateProject(proj / "job.spj");
        ASSERT_TRUE(fs::exists(proj / "job.docx"));
        const std::string first = kel::test::readWholeFile(proj / "job.docx");
        boxes.boxes.clear();
        kel::MainForm->Item("AcDateiProjektCalc")->trigger();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Information);
        const std::string expected =
            job.english ? "The report was written:\n    " + (proj / "job.docx").string() +
                              "\nThe existing file was renamed to:\n    " + (proj / "job_1.docx").string()
                        : "Der Bericht wurde geschrieben:\n    " + (proj / "job.docx").string() +
                              "\nDie bereits existierende Datei wurde umbenannt in:\n    " +
                              (proj / "job_1.docx").string();
        EXPECT_EQ(boxes.boxes[0].text.toStdString(), expected);
        EXPECT_EQ(kel::test::readWholeFile(proj / "job_1.docx"), first);
    }
}

} // namespace
