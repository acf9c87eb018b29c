// The report's entry points on the program's own objects after the real
// start-up: a template document before any evaluation (the result table is
// still empty) and a report whose diagrams the diagram window draws.
#include "MainWinFixture.h"
#include "TempFolder.h"
#include "TestOutput.h"

#include "support/ErrorCode.h"
#include "tddocx/DocxDocument.h"
#include "tdui/MainForm.h"
#include "tdui/ProjectReport.h"
#include "tdui/StartUp.h"
#include "tdview/WordReport.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

using mainwin_test::BoxRecorder;
using mainwin_test::TempProgramFolder;
namespace fs = std::filesystem;

class ProjectReportUi : public TempProgramFolder {
protected:
    void SetUp() override
    {
        TempProgramFolder::SetUp();
        texts.LoadBuiltin();
        startUp = std::make_unique<kel::TTremodaStartUp>(kel::ProgramFolder(kel::TProgramId::KelTremoda, dir),
                                                         texts, kel::TStartUpOptions{});
        kel::MainForm->MessageBoxAsk = boxes.ask();
        kel::MainForm->OpenDocument = [this](const std::string& file) {
            opened.push_back(file);
            return false; // no desktop application: a normal case
        };
        ASSERT_EQ(kel::WriteDefaultReportPictures(dir), kel::errOk);
    }
    void TearDown() override
    {
        startUp.reset();
        TempProgramFolder::TearDown();
    }

    // The program started again in English with the language file it
    // ships; its table is the test's own, not the process-wide one.
    void startEnglish()
    {
        startUp.reset();
        writeIni("[Global]\r\nLanguage=en\r\n");
        kel::TStartUpOptions options;
        options.ShippedFolders = {KEL_SHIPPED_FOLDER};
        texts.LoadBuiltin();
        startUp = std::make_unique<kel::TTremodaStartUp>(kel::ProgramFolder(kel::TProgramId::KelTremoda, dir), texts,
                                                         options);
        kel::MainForm->MessageBoxAsk = boxes.ask();
        kel::MainForm->OpenDocument = [](const std::string&) { return false; };
    }

    kel::TLangTable texts;
    std::unique_ptr<kel::TTremodaStartUp> startUp;
    BoxRecorder boxes;
    std::vector<std::string> opened;
};

TEST_F(ProjectReportUi, TemplateAndReportBeforeAnyEvaluation)
{
    kel::TProjektTemplateData t;
    kel::MakeDefaultTemplate(1, t, texts);
    ASSERT_EQ(kel::CreateProjectTemplateDoc(dir / "default_ha.pvd", t, nullptr), kel::errOk);
    EXPECT_EQ(t.TemplateDoc, "default_ha.docx");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Information);

    kel::TDocxDocument doc;
    std::string message;
    ASSERT_EQ(doc.Open(dir / t.TemplateDoc, message), kel::errOk) << message;
    const std::string text = doc.Text();
    EXPECT_NE(text.find("Hand-Arm-Messung"), std::string::npos);
    // The result table is empty before an evaluation: the first two columns
    // of each row stay empty.
    EXPECT_NE(text.find("\n\n\n#Chan_X2#\n#Chan_Y2#"), std::string::npos) << text;

    kel::TProjektData p;
    p.Dir = dir.string() + "/";
    p.FileName = "projekt.spj";
    p.TemplateDoc = t.TemplateDoc;
    p.ItemCount = 1;
    p.Items[0] = {"Feld 1", "Wert"};
    boxes.boxes.clear();
    ASSERT_EQ(kel::MakeProjectWordReport(p, nullptr), kel::errOk);
    ASSERT_TRUE(fs::exists(dir / "projekt.docx"));
    kel::test::keepTestOutput(dir / "projekt.docx", "report_ui_");
    // No application opens it here, so the box says where it is.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.toStdString(),
              "Der Bericht wurde geschrieben:\n    " + (dir / "projekt.docx").string());
    // The diagram window drew the four diagrams (empty, without data) at the
    // template's sizes; the project has no photos, so theirs are gone.
    kel::TDocxDocument report;
    ASSERT_EQ(report.Open(dir / "projekt.docx", message), kel::errOk);
    const auto pictures = report.Pictures();
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_EQ(pictures[3].Name, "pds.png");
    for (const char* name : {"Report_a_t.png", "Report_a_eff.png", "Report_fft.png", "Report_pds.png"}) {
        uint32_t w = 0, h = 0, px = 0, py = 0;
        EXPECT_TRUE(kel::ReadPngInfo(kel::test::readWholeFile(dir / name), w, h, px, py)) << name;
        EXPECT_NEAR(w, 1892u, 2u) << name; // 454 pt at 300 dpi
        EXPECT_EQ(px, 11811u) << name;
    }
    EXPECT_NE(report.Text().find("\tFeld 1\tWert\n"), std::string::npos);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], (dir / "projekt.docx").string());
}

// The program started in English with the language file it ships: a
// project whose Word template is no Word document is refused in English.
TEST_F(ProjectReportUi, ARefusedTemplateIsToldInEnglish)
{
    startEnglish();
    ASSERT_EQ(kel::MainForm->Datei1->title().toStdString(), "File");

    writeFile("kaputt.docx", std::string("PK\x03\x04", 4) + std::string(200, '\0'));
    kel::TProjektData p;
    p.Dir = dir.string() + "/";
    p.FileName = "projekt.spj";
    p.TemplateDoc = "kaputt.docx";
    boxes.boxes.clear();
    EXPECT_EQ(kel::MakeProjectWordReport(p, nullptr), kel::errFileStructure);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.boxes[0].text.toStdString(),
              "The report's Word template cannot be read:\n" + (dir / "kaputt.docx").string()
                  + ": not a Word document (.docx): the file is not a zip archive");
    EXPECT_FALSE(fs::exists(dir / "projekt.docx"));
}

// A diagram picture that cannot be written is told in the program's
// language too, with why; the report keeps the template's picture there.
TEST_F(ProjectReportUi, AFailedDiagramPictureIsToldInEnglish)
{
    startEnglish();
    ASSERT_EQ(kel::WriteDefaultReportPictures(dir), kel::errOk);
    kel::TProjektTemplateData t;
    kel::MakeDefaultTemplate(0, t, texts);
    ASSERT_EQ(kel::CreateProjectTemplateDoc(dir / "default_gk.pvd", t, nullptr, true), kel::errOk);
    // A folder that is not empty stands where the first diagram's picture
    // goes.
    fs::create_directories(dir / "Report_a_t.png" / "inside");
    kel::TProjektData p;
    p.Dir = dir.string() + "/";
    p.FileName = "projekt.spj";
    p.TemplateDoc = t.TemplateDoc;
    boxes.boxes.clear();
    EXPECT_EQ(kel::MakeProjectWordReport(p, nullptr), kel::errOk);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.boxes[0].text.toStdString(), "Error creating the diagram file for the Word report\n"
                                                     + (dir / "Report_a_t.png").string()
                                                     + "\na folder stands in the file's place");
    // The three diagrams drawn before it are in, a(t) is the template's.
    kel::TDocxDocument report;
    std::string message;
    ASSERT_EQ(report.Open(dir / "projekt.docx", message), kel::errOk) << message;
    std::vector<std::string> names;
    for (const auto& picture : report.Pictures())
        names.push_back(picture.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"a_t.png", "a_eff.png", "fft.png", "pds.png"}));
    EXPECT_EQ(report.Text().find("Error creating"), std::string::npos);
}

} // namespace
