// The project windows through the program's start-up (offscreen): the menu,
// the default templates and the program log of the start, the new-project
// and template dialogs, and a project's whole life: made from a template,
// its data block chosen, evaluated, saved, closed and opened again.
#include "FieldWords.h"
#include "MainWinFixture.h"
#include "TestOutput.h"

#include "kelsynth/Synth.h"
#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "tdview/ProjektTemplSel.h"
#include "tddata/DataBlockFile.h"
#include "tddata/DataModul.h"
#include "tddata/ProgLog.h"
#include "tddata/RWBuf.h"
#include "tddiagram/DiaForm.h"
#include "tddocx/DocxDocument.h"
#include "tdeval/WeightDefs.h"
#include "tddata/Progress.h"
#include "tdui/MainEvalRoad.h"
#include "tdui/KennValForm.h"
#include "tdui/MainForm.h"
#include "tdui/ProjectReport.h"
#include "tdui/ProjektForms.h"
#include "tdui/StartUp.h"
#include "tdview/WordReport.h"
#include "tdwidgets/DataDialogs.h"
#include "tdwidgets/DialogModul.h"
#include "tdwidgets/FileDialog.h"
#include "tdwidgets/MeasInfoDlg.h"
#include "tdwidgets/NumberField.h"
#include "tdview/MeasInfo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <QCompleter>
#include <QMenu>
#include <QToolButton>
#include <QDir>
#include <QInputMethodEvent>
#include <QAbstractItemView>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>

namespace {

using mainwin_test::BoxRecorder;
using mainwin_test::TempProgramFolder;
namespace fs = std::filesystem;

const char* const kProjectItems[] = {"AcDateiProjektNeu",       "AcDateiProjektLaden",
                                     "AcDateiProjektEdit",      "AcDateiProjektSpeichern",
                                     "AcDateiProjektSpeichernUnter", "AcDateiProjektCalc",
                                     "AcEinstellProjVorgabNeu", "AcEinstellProjVorgabEdit",
                                     "AcEinstellProjVorgabSelect"};

class ProjektUi : public TempProgramFolder {
protected:
    void SetUp() override
    {
        TempProgramFolder::SetUp();
        writeIni("[Global]\r\nLogFile=1\r\n");
        start();
    }
    void TearDown() override
    {
        startUp.reset();
        TempProgramFolder::TearDown();
    }

    void start()
    {
        texts.LoadBuiltin();
        startUp = std::make_unique<kel::TTremodaStartUp>(kel::ProgramFolder(kel::TProgramId::KelTremoda, dir),
                                                         texts);
        kel::MainForm->MessageBoxAsk = boxes.ask();
        kel::MainEvalRoad->Progress = &progress;
    }

    // A file dialog of the project dialogs answers with `file` (a name in
    // its folder), or is cancelled when file is empty.
    void answerFileDialogs(std::vector<std::string> files)
    {
        kel::DialogModul->RunDialog = [files = std::move(files), n = std::size_t(0)](QDialog& d) mutable {
            auto& dialog = static_cast<kel::TFileDialog&>(d);
            if (n >= files.size() || files[n].empty()) {
                ++n;
                return int(QDialog::Rejected);
            }
            dialog.setResult(QDialog::Rejected);
            dialog.selectFile(QString::fromStdString(files[n++]));
            dialog.accept();
            return dialog.result();
        };
    }

    // A kelsynth whole-body measurement and a data block describing it
    // with 120 exposure minutes, in the folder "proj".
    void writeMeasurement()
    {
        fs::create_directories(dir / "proj");
        auto d = kel::synth::DefaultDescription();
        d.rate = 1024.0;
        d.samples = 16384;
        d.pre = 1024;
        for (auto& ch : d.channels)
            ch.scale = 0.0001;
        const auto bytes = kel::synth::Synthesize(d);
        const std::string vmd = (dir / "proj" / "fahrt.vmd").string();
        std::ofstream(vmd, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   std::streamsize(bytes.size()));
        auto block = std::make_unique<kel::TMultiFileDataStru>();
        kel::TDataModul::InitMultiFileData(*block);
        ASSERT_EQ(kel::MainEvalRoad->Loader(vmd, *block), 0);
        block->Files[0].ExposureMinutes = 120;
        kel::TDataBlockHeader header;
        kel::TMeasFileNameList list;
        kel::BlockToFileList(*block, header, list);
        ASSERT_EQ(kel::WriteBlockFile((dir / "proj" / "tag.mfl").string(), header, list), 0);
    }

    // A new project in "proj" on the measurement written there, evaluated
    // from its dialog and saved as `file`; reports are not opened.
    void evaluateNewProjectOfMeasurement(const std::string& file)
    {
        writeMeasurement();
        kel::MainForm->OpenDocument = [](const std::string&) { return false; };
        const std::string proj = (dir / "proj").string() + "/";
        newProjectIn(proj);
        kel::TEditProjektForm& form = *kel::EditProjektForm;
        form.RunModal = [&form, proj](QDialog& d) {
            QTimer::singleShot(0, [proj] {
                kel::SelDataFileForm->OpenDataDialog->selectFile(QString::fromStdString(proj + "fahrt.vmd"));
                kel::SelDataFileForm->OpenDataDialog->accept();
            });
            form.ButtonData->click();
            form.ButtonEvaluate->click();
            return d.result();
        };
        answerFileDialogs({file});
        kel::MainForm->Item("AcDateiProjektNeu")->trigger();
    }

    // "Neues Projekt" goes on at once with the folder given.
    void newProjectIn(const std::string& folder)
    {
        kel::ProjVibClassForm->RunModal = [folder](QDialog& d) {
            kel::ProjVibClassForm->EditProjektPfad->setText(QString::fromStdString(folder));
            kel::ProjVibClassForm->ButtonOk->click();
            return d.result();
        };
    }

    // Boxes are recorded and answered from `answers` in turn (OK when it
    // is empty).
    void answerBoxesWith(std::vector<QMessageBox::StandardButton>& answers)
    {
        kel::MainForm->MessageBoxAsk = [this, &answers](QMessageBox& box) {
            boxes.boxes.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons()});
            if (answers.empty())
                return int(QMessageBox::Ok);
            const auto answer = answers.front();
            answers.erase(answers.begin());
            return int(answer);
        };
    }

    kel::TLangTable texts;
    std::unique_ptr<kel::TTremodaStartUp> startUp;
    BoxRecorder boxes;
    kel::TFakeProgress progress;
};

TEST_F(ProjektUi, StartUpWritesDefaultTemplatesStartsTheLogAndBindsTheMenu)
{
    for (const char* name : {"default_gk.pvd", "default_ha.pvd", "default_bl.pvd"})
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    const std::string log = kel::test::readWholeFile(dir / "tremoda.log");
    const std::string stars(37, '*');
    EXPECT_EQ(log.rfind(stars + "\r\n" + stars + "\r\nStart ProgLog:  ", 0), 0u) << log;
    EXPECT_NE(log.find("\r\n" + std::string(15, '*') + "\r\n"), std::string::npos);
    ASSERT_NE(kel::ProgLog, nullptr);
    EXPECT_EQ(kel::ProgLog->WriteProgLog("Schritt"), kel::errOk);
    for (const char* item : kProjectItems) {
        SCOPED_TRACE(item);
        EXPECT_TRUE(kel::MainForm->ItemBuilt(item));
        EXPECT_TRUE(kel::MainForm->Item(item)->isEnabled());
    }

    // Without LogFile no log is made; a removed default comes back.
    startUp.reset();
    fs::remove(dir / "tremoda.log");
    fs::remove(dir / "default_ha.pvd");
    writeIni("[Global]\r\nLogFile=0\r\n");
    start();
    EXPECT_FALSE(fs::exists(dir / "tremoda.log"));
    kel::TProjektTemplateData ha;
    ASSERT_EQ(kel::LoadTemplateFile((dir / "default_ha.pvd").string(), ha), kel::errOk);
    EXPECT_EQ(ha.VibClass, 1);
    EXPECT_EQ(ha.ItemCount, 10);
}

TEST_F(ProjektUi, NewProjectDialogReturnsClassAndFolderAsChosen)
{
    kel::TProjVibClassForm& form = *kel::ProjVibClassForm;
    struct Case {
        const char* name;
        kel::TVibClass given;
        std::function<void()> user;
        int result;
        kel::TVibClass vibClass;
        std::string folder;
    };
    const std::string searched = (dir / "sub").string();
    fs::create_directories(searched);
    kel::EditPathForm->RunModal = [&](QDialog& d) {
        auto& dialog = static_cast<kel::TFileDialog&>(d);
        dialog.selectFile(QString::fromStdString(searched + "/irgendwas.txt"));
        dialog.accept();
        return dialog.result();
    };
    const Case cases[] = {
        {"Weiter at once keeps hand-arm", 1, [&] { form.ButtonOk->click(); }, 1, 1, "/alt/"},
        {"a typed folder that does not exist",
         0,
         [&] {
             form.EditProjektPfad->setText("/gibt/es/nicht");
             form.ComboBoxMeasMode->setCurrentIndex(2);
             form.ComboBoxMeasModeExit();
             form.ButtonOk->click();
         },
         1, 2, "/gibt/es/nicht"},
        {"the folder search", 0, [&] {
             form.ButtonSearch->click();
             form.ButtonOk->click();
         },
         1, 0, searched + "/"},
        {"cancel", 1, [&] {
             form.ComboBoxMeasMode->setCurrentIndex(0);
             form.ButtonQuit->click();
         },
         2, 1, "/alt/"},
        {"a class outside the list", 7, [&] { form.ButtonOk->click(); }, 1, 0, "/alt/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.RunModal = [&](QDialog& d) {
            c.user();
            return d.result();
        };
        kel::TVibClass vibClass = c.given;
        std::string folder = "/alt/";
        EXPECT_EQ(form.Execute(vibClass, folder), c.result);
        EXPECT_EQ(vibClass, c.vibClass);
        EXPECT_EQ(folder, c.folder);
    }
}

TEST_F(ProjektUi, TemplateDialogClosesGapsAndTheSelectionStoresTheChoice)
{
    kel::TProjektTemplateForm& form = *kel::ProjektTemplateForm;
    form.RunModal = [&](QDialog& d) {
        EXPECT_FALSE(form.ComboBoxClass->isEnabled());
        EXPECT_EQ(form.ComboBoxClass->currentIndex(), 0);
        for (int row = 0; row < 40; ++row)
            form.ValueList->item(row, 1)->setText("");
        form.ValueList->item(1, 1)->setText("Ort");
        form.ValueList->item(4, 1)->setText(" Datum ");
        form.ValueList->item(8, 1)->setText("Fahrer");
        form.ButtonOk->click();
        return d.result();
    };
    kel::TProjektTemplateData t;
    t.VibClass = 3;
    bool changed = false;
    ASSERT_EQ(form.ExecuteTemplateDialog(t, false, changed), 1);
    EXPECT_TRUE(changed);
    EXPECT_EQ(t.VibClass, 0);
    ASSERT_EQ(t.ItemCount, 3);
    EXPECT_EQ(t.Items[0].Key, "Ort");
    EXPECT_EQ(t.Items[1].Key, "Datum");
    EXPECT_EQ(t.Items[2].Key, "Fahrer");

    // "Neue Vorlagedaten": cancelling the save dialog asks, Retry shows it
    // again; the new template is written with its document name.
    answerFileDialogs({"", "werk.pvd"});
    ASSERT_EQ(kel::WriteDefaultReportPictures(dir), kel::errOk);
    kel::MainForm->OpenDocument = [](const std::string&) { return false; };
    boxes.boxes.clear();
    kel::MainForm->MessageBoxAsk = [this](QMessageBox& box) {
        boxes.boxes.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons()});
        return int(QMessageBox::Retry);
    };
    form.RunModal = [&](QDialog& d) {
        EXPECT_TRUE(form.ComboBoxClass->isEnabled());
        form.ComboBoxClass->setCurrentIndex(1);
        form.ValueList->item(0, 1)->setText("Werkzeug");
        form.ButtonOk->click();
        return d.result();
    };
    kel::MainForm->Item("AcEinstellProjVorgabNeu")->trigger();
    // The question, then the note that the template's Word document is new.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text.toStdString(),
              "Wirklich abbrechen - ungespeicherte Projekt-Vorlage-Daten gehen verloren!");
    EXPECT_TRUE(boxes.boxes[1].text.startsWith("Es wurde eine neue Word-Vorlagedatei"));
    EXPECT_TRUE(fs::exists(dir / "werk.docx"));
    kel::TProjektTemplateData written;
    ASSERT_EQ(kel::LoadTemplateFile((dir / "werk.pvd").string(), written), kel::errOk);
    EXPECT_EQ(written.VibClass, 1);
    EXPECT_EQ(written.TemplateDoc, "werk.docx");
    ASSERT_EQ(written.ItemCount, 1);
    EXPECT_EQ(written.Items[0].Key, "Werkzeug");

    // "Vorlagedaten zuordnen": the hand-arm list offers it; OK makes it
    // the active template and stores its name.
    kel::TSelProjektTemplForm& sel = *kel::SelProjektTemplForm;
    sel.RunModal = [&](QDialog& d) {
        EXPECT_EQ(sel.Lists[0]->count(), 1);
        EXPECT_EQ(sel.Lists[1]->count(), 2);
        EXPECT_EQ(sel.Lists[1]->currentText(), "default_ha.pvd");
        sel.Lists[1]->setCurrentIndex(sel.Lists[1]->findText("werk.pvd"));
        sel.ButtonOk->click();
        return d.result();
    };
    kel::MainForm->Item("AcEinstellProjVorgabSelect")->trigger();
    EXPECT_EQ(sel.Active.Templates[1], written);
    EXPECT_NE(readIni().find("ProjektTemplate_HA=werk.pvd"), std::string::npos) << readIni();
}

TEST_F(ProjektUi, EditingATemplateRebuildsItsDocumentOnlyWhenNeeded)
{
    kel::TProjektTemplateForm& form = *kel::ProjektTemplateForm;
    int built = 0;
    int buildResult = 0;
    form.CreateWordTemplateDoc = [&](const std::string& file, const kel::TProjektTemplateData& t) {
        EXPECT_EQ(file, (dir / "default_gk.pvd").string());
        EXPECT_EQ(t.TemplateDoc, "default_gk.docx");
        ++built;
        return buildResult;
    };
    std::string newLabel;
    form.RunModal = [&](QDialog& d) {
        if (!newLabel.empty())
            form.ValueList->item(0, 1)->setText(QString::fromStdString(newLabel));
        form.ButtonOk->click();
        return d.result();
    };
    const auto edit = [&] {
        answerFileDialogs({"default_gk.pvd"});
        kel::MainForm->Item("AcEinstellProjVorgabEdit")->trigger();
    };
    const std::string file = (dir / "default_gk.pvd").string();

    // The start-up built the default template's document; without it the
    // edit builds it again.
    ASSERT_TRUE(fs::exists(dir / "default_gk.docx"));
    fs::remove(dir / "default_gk.docx");
    edit(); // unchanged, but its document is missing
    EXPECT_EQ(built, 1);
    kel::TProjektTemplateData onDisk;
    ASSERT_EQ(kel::LoadTemplateFile(file, onDisk), kel::errOk);
    EXPECT_EQ(onDisk.TemplateDoc, "default_gk.docx");

    kel::test::writeWholeFile(dir / "default_gk.docx", "");
    edit(); // unchanged with its document: nothing is built
    EXPECT_EQ(built, 1);

    newLabel = "Neu";
    buildResult = kel::errWordAccess; // a failed document leaves the file as it was
    edit();
    EXPECT_EQ(built, 2);
    ASSERT_EQ(kel::LoadTemplateFile(file, onDisk), kel::errOk);
    EXPECT_EQ(onDisk.Items[0].Key, "Feld 1");

    buildResult = 0;
    edit();
    EXPECT_EQ(built, 3);
    ASSERT_EQ(kel::LoadTemplateFile(file, onDisk), kel::errOk);
    EXPECT_EQ(onDisk.Items[0].Key, "Neu");
    // It is the active whole-body template: new projects see the change.
    EXPECT_EQ(kel::SelProjektTemplForm->Active.Templates[0], onDisk);
}

TEST_F(ProjektUi, AProjectIsMadeEvaluatedSavedAndOpenedAgain)
{
    writeMeasurement();
    kel::test::writeWholeFile(dir / "werk.pvd", "[Data]\r\nTemplateDoc=\"werk.docx\"\r\nVibClass=0\r\n"
                                                "[Items]\r\nItem_1=\"Ort\"\r\nItem_2=\"Fahrer = Halter\"\r\n");
    // The template's Word document, built as the template dialog builds it
    // (its information box is not part of this test).
    ASSERT_EQ(kel::WriteDefaultReportPictures(dir), kel::errOk);
    std::vector<std::string> openedDocs;
    kel::MainForm->OpenDocument = [&](const std::string& f) {
        openedDocs.push_back(f);
        return true;
    };
    {
        kel::TProjektTemplateData werk;
        ASSERT_EQ(kel::LoadTemplateFile((dir / "werk.pvd").string(), werk), kel::errOk);
        ASSERT_EQ(kel::CreateProjectTemplateDoc(dir / "werk.pvd", werk, nullptr), kel::errOk);
        ASSERT_EQ(werk.TemplateDoc, "werk.docx");
    }
    boxes.boxes.clear();
    kel::SelProjektTemplForm->RunModal = [](QDialog& d) {
        auto& sel = static_cast<kel::TSelProjektTemplForm&>(d);
        sel.Lists[0]->setCurrentIndex(sel.Lists[0]->findText("werk.pvd"));
        sel.ButtonOk->click();
        return d.result();
    };
    kel::MainForm->Item("AcEinstellProjVorgabSelect")->trigger();

    const std::string proj = (dir / "proj").string() + "/";
    newProjectIn(proj);
    kel::TEditProjektForm& form = *kel::EditProjektForm;
    form.RunModal = [&](QDialog& d) {
        EXPECT_EQ(form.ValueList->rowCount(), 2);
        EXPECT_EQ(form.ValueList->item(1, 0)->text(), "Fahrer = Halter");
        EXPECT_EQ(form.EditDoc->text(), "werk.docx");
        EXPECT_EQ(form.EditPath->text().toStdString(), proj);
        EXPECT_EQ(form.EditMinutes->text(), "480");
        // The data block through the measurement-file dialog.
        QTimer::singleShot(0, [&] {
            auto* dialog = kel::SelDataFileForm->OpenDataDialog;
            dialog->selectFile(QString::fromStdString(proj + "tag.mfl"));
            dialog->accept();
        });
        form.ButtonData->click();
        EXPECT_EQ(form.EditData->text(), "tag.mfl");
        EXPECT_EQ(form.EditMinutes->text(), "120");
        EXPECT_FALSE(form.CheckBoxA8->isEnabled());
        form.ValueList->item(0, 1)->setText("Halle 7");
        form.ValueList->item(1, 1)->setText("Frau M.");
        form.MemoComment->setPlainText("erste\nzweite");
        form.ButtonEvaluate->click();
        return d.result();
    };
    answerFileDialogs({"baustelle.spj"});
    kel::MainForm->Item("AcDateiProjektNeu")->trigger();

    for (const auto& box : boxes.boxes)
        ADD_FAILURE() << "box: " << box.text.toStdString();
    const std::string file = proj + "baustelle.spj";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(form.CurrentFile, file);
    EXPECT_TRUE(form.Project.Valid);
    EXPECT_FALSE(form.Project.Modified);
    // Evaluated with the block's exposure.
    const kel::TMultiFileDataStru& data = kel::DataModul->CurData;
    ASSERT_EQ(data.FileCount, 1);
    EXPECT_EQ(data.ExposureTime, 7200.0);
    EXPECT_TRUE(data.SumValid);
    EXPECT_TRUE(kel::MainForm->Item("AcShowListKennVal")->isEnabled());
    EXPECT_NE(kel::MainForm->StatusPanels[0]->text().toStdString().find("baustelle.spj"), std::string::npos);
    kel::test::keepTestOutput(file);
    kel::test::keepTestOutput(proj + "tag.mfl", "baustelle_");
    // The evaluation ends in the Word report beside the project, opened.
    ASSERT_TRUE(fs::exists(proj + "baustelle.docx"));
    kel::test::keepTestOutput(proj + "baustelle.docx", "report_menu_");
    ASSERT_EQ(openedDocs.size(), 2u) << "the template's document, then the report";
    EXPECT_EQ(openedDocs[1], proj + "baustelle.docx");
    kel::TDocxDocument report;
    std::string message;
    ASSERT_EQ(report.Open(proj + "baustelle.docx", message), kel::errOk) << message;
    EXPECT_NE(report.Text().find("\tFahrer = Halter\tFrau M.\n"), std::string::npos);
    EXPECT_EQ(report.Pictures().size(), 4u) << "four diagrams, no photos";
    const kel::TProjektData made = form.Project;

    // Closed by other data, then opened again: the same project.
    form.ClearCurrentProject();
    EXPECT_FALSE(form.Project.Valid);
    EXPECT_TRUE(kel::MainForm->StatusPanels[0]->text().isEmpty());
    form.RunModal = [&](QDialog& d) {
        EXPECT_EQ(form.ValueList->item(0, 1)->text(), "Halle 7");
        EXPECT_EQ(form.MemoComment->toPlainText(), "erste\nzweite");
        form.ButtonApply->click();
        return d.result();
    };
    answerFileDialogs({file});
    kel::MainForm->Item("AcDateiProjektLaden")->trigger();
    for (const auto& box : boxes.boxes)
        ADD_FAILURE() << "box: " << box.text.toStdString();
    const kel::TProjektData& opened = form.Project;
    EXPECT_TRUE(opened.Valid);
    EXPECT_EQ(opened.MflFile, "tag.mfl");
    EXPECT_TRUE(opened.IsBlockFile);
    EXPECT_EQ(opened.TiA8s, 7200);
    EXPECT_EQ(opened.WeightID, made.WeightID);
    EXPECT_EQ(opened.ItemCount, 2);
    EXPECT_EQ(opened.Items, made.Items);
    EXPECT_EQ(opened.Comment, made.Comment);
    EXPECT_EQ(opened.TemplateDoc, "werk.docx");
    EXPECT_EQ(kel::DataModul->CurData.ExposureTime, 7200.0);
}

TEST_F(ProjektUi, ProjectDialogKeepsRefusedInputOpenAndTakesOverOnlyWhatChanged)
{
    writeMeasurement();
    const std::string proj = (dir / "proj").string() + "/";
    kel::test::writeWholeFile(proj + "kurz.mfl", "MFL");
    for (const char* picture : {"a.jpg", "b.jpg", "c.jpg"})
        kel::test::writeWholeFile(proj + picture, "");
    fs::create_directories(dir / "anders");
    kel::test::writeWholeFile(dir / "anders" / "d.jpg", "");

    kel::TEditProjektForm& form = *kel::EditProjektForm;
    kel::TProjektData p;
    kel::ClearProject(p, kel::ConfWeightForm);
    p.Dir = proj;
    p.MflFile = "fehlt.vmd";
    p.UseA8 = true;
    p.TiA8s = 3600;
    p.ItemCount = 1;
    p.Items[0] = {"Ort", "alt"};
    p.Comment[0] = "bleibt";
    const kel::TProjektData before = p;
    bool changed = true;

    // Cancel leaves the project as it was.
    form.RunModal = [&](QDialog& d) {
        form.ValueList->item(0, 1)->setText("neu");
        form.ButtonCancel->click();
        return d.result();
    };
    EXPECT_EQ(form.ExecuteProjectDialog(p, changed), 2);
    EXPECT_FALSE(changed);
    EXPECT_EQ(p.Items[0].Value, "alt");

    int closedAfterRefusal = -1;
    const auto chooseData = [&](const std::string& name) {
        QTimer::singleShot(0, [&, name] {
            kel::SelDataFileForm->OpenDataDialog->selectFile(QString::fromStdString(proj + name));
            kel::SelDataFileForm->OpenDataDialog->accept();
        });
        form.ButtonData->click();
    };
    form.RunModal = [&](QDialog& d) {
        EXPECT_EQ(form.EditMinutes->text(), "60");
        EXPECT_TRUE(form.EditMinutes->isEnabled());
        // Missing data are refused with the error box; the dialog stays.
        d.setResult(0);
        form.ButtonApply->click();
        closedAfterRefusal = d.result();
        // A damaged data block: its minutes cannot be shown.
        chooseData("kurz.mfl");
        EXPECT_EQ(form.EditData->text(), "kurz.mfl");
        EXPECT_EQ(form.EditMinutes->text(), "? ? ?");
        form.ButtonCancel->click();
        return d.result();
    };
    boxes.boxes.clear();
    EXPECT_EQ(form.ExecuteProjectDialog(p, changed), 2);
    EXPECT_NE(closedAfterRefusal, 1);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes[0].text.toStdString(),
              "Fehler bei Projekt-Angaben:\n   ungültige Messdaten-Vorgabe\n   " + proj + "fehlt.vmd");
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);

    p.MflFile = "fahrt.vmd";
    form.RunModal = [&](QDialog& d) {
        // The measurement itself, with the minutes typed.
        EXPECT_EQ(form.EditData->text(), "fahrt.vmd");
        form.EditMinutes->setText("90");
        // Pictures: the last chosen and the one before, from the project
        // folder only.
        form.SelectPictures = [&](const std::string& folder) {
            EXPECT_EQ(folder, proj);
            return std::vector<std::string>{proj + "a.jpg", proj + "b.jpg", (dir / "anders" / "d.jpg").string(),
                                            proj + "c.jpg"};
        };
        form.ButtonPictures->click();
        EXPECT_EQ(form.ListPictures->count(), 1);
        form.SelectPictures = [&](const std::string&) {
            return std::vector<std::string>{proj + "a.jpg", proj + "b.jpg", proj + "c.jpg"};
        };
        form.ButtonPictures->click();
        // Lines beyond the fifth are dropped as they are typed.
        form.MemoComment->setPlainText("1\n2\n3\n4\n5\n6");
        EXPECT_EQ(form.MemoComment->blockCount(), 5);
        form.MemoComment->setPlainText("eins");
        form.ButtonApply->click();
        return d.result();
    };
    boxes.boxes.clear();
    ASSERT_EQ(form.ExecuteProjectDialog(p, changed), 1);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(p.Modified);
    EXPECT_FALSE(form.Evaluate);
    EXPECT_EQ(p.MflFile, "fahrt.vmd");
    EXPECT_EQ(p.TiA8s, 5400);
    EXPECT_EQ(p.PictureFile1, "c.jpg");
    EXPECT_EQ(p.PictureFile2, "b.jpg");
    EXPECT_EQ(p.Comment, (std::array<std::string, 5>{"eins", "", "", "", ""}));
    EXPECT_EQ(p.Items[0].Value, "alt");
    EXPECT_EQ(p.WeightID, before.WeightID);
}

// "Projekt bearbeiten" > "Übernehmen" after the data block and a picture
// were renamed outside the program: the error box names both files, and
// the dialog stays open.
TEST_F(ProjektUi, TheRefusalNamesEveryMissingFile)
{
    writeMeasurement();
    const std::string proj = (dir / "proj").string() + "/";
    for (const char* picture : {"a.jpg", "b.jpg"})
        kel::test::writeWholeFile(proj + picture, "");
    kel::TEditProjektForm& form = *kel::EditProjektForm;
    kel::ClearProject(form.Project, kel::ConfWeightForm);
    form.Project.Dir = proj;
    form.Project.MflFile = "tag.mfl";
    form.Project.PictureFile1 = "a.jpg";
    form.Project.PictureFile2 = "b.jpg";
    form.Project.Valid = true;
    fs::rename(proj + "tag.mfl", proj + "tag alt.mfl");
    fs::rename(proj + "b.jpg", proj + "b alt.jpg");

    int closedAfterRefusal = -1;
    form.RunModal = [&](QDialog& d) {
        d.setResult(0);
        form.ButtonApply->click();
        closedAfterRefusal = d.result();
        form.ButtonCancel->click();
        return d.result();
    };
    boxes.boxes.clear();
    kel::MainForm->Item("AcDateiProjektEdit")->trigger();
    EXPECT_NE(closedAfterRefusal, 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.toStdString(), "Fehler bei Projekt-Angaben:\n   ungültige Messdaten-Vorgabe\n   "
                                                     + proj + "tag.mfl\n\n   ungültige Bilddaten-Vorgabe\n   " + proj
                                                     + "b.jpg");
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(form.Project.MflFile, "tag.mfl");
}

TEST_F(ProjektUi, OpeningNeverFailsSilently)
{
    writeMeasurement();
    const std::string proj = (dir / "proj").string() + "/";
    kel::test::writeWholeFile(proj + "kurz.mfl", "MFL");
    struct Case {
        const char* name;
        std::string project;
        std::string shown; // a piece of the first box
    };
    const Case cases[] = {
        {"missing data block", "[Data]\r\nVersion=201\r\nMflFile=\"fehlt.mfl\"\r\n", "fehlt.mfl"},
        {"damaged data block", "[Data]\r\nVersion=201\r\nMflFile=\"kurz.mfl\"\r\n", "kurz.mfl"},
        {"old files that do not load", "[Data]\r\nMeasFile1=\"a.hhd\"\r\nMeasFile2=\"b.hhd\"\r\n", "a.hhd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        kel::test::writeWholeFile(proj + "kaputt.spj", c.project);
        answerFileDialogs({proj + "kaputt.spj"});
        kel::MainForm->Item("AcDateiProjektLaden")->trigger();
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_NE(boxes.boxes[0].text.toStdString().find(c.shown), std::string::npos)
            << boxes.boxes[0].text.toStdString();
        EXPECT_FALSE(kel::EditProjektForm->Project.Valid);
    }
}

TEST_F(ProjektUi, StartUpBuildsTheMissingDocumentsOfTheProgramsOwnTemplatesQuietly)
{
    // The first start (SetUp) built them without a single box.
    EXPECT_TRUE(boxes.boxes.empty());
    const char* const docs[] = {"default_gk.docx", "default_ha.docx", "default_bl.docx", "schwmess_gk.docx",
                                "schwmess_ha.docx"};
    for (const char* doc : docs) {
        SCOPED_TRACE(doc);
        kel::TDocxDocument d;
        std::string message;
        ASSERT_EQ(d.Open(dir / doc, message), kel::errOk) << message;
        EXPECT_NE(d.Text().find("#DataVal_1#"), std::string::npos);
    }
    for (int c = 0; c < 3; ++c) {
        kel::TProjektTemplateData t;
        ASSERT_EQ(kel::LoadTemplateFile((dir / kel::DefaultTemplateFileName(c)).string(), t), kel::errOk);
        EXPECT_EQ(t.TemplateDoc, kel::TemplateWordDocName(kel::DefaultTemplateFileName(c)));
        EXPECT_EQ(kel::SelProjektTemplForm->Active.Templates[static_cast<std::size_t>(c)], t);
    }
    // Before any evaluation, each table is labelled as the result table
    // reads for the class's weighting.
    const struct {
        const char* doc;
        const char* rows;
    } tables[] = {
        {"default_gk.docx", "#Chan_Z1#\na_w\n[m/s^2]\n#aw_X2#"},
        {"default_ha.docx", "#Chan_Z1#\na_w\n[m/s^2]\n#aw_X2#"},
        {"default_bl.docx", "#Chan_Z1#\nv_w\n[mm/s]\n#aw_X2#"},
        {"default_gk.docx", "#VdVRatio_Z1#\nMTVV/a_w\n[]\n#MtvvRatio_X2#"},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.doc);
        kel::TDocxDocument d;
        std::string message;
        ASSERT_EQ(d.Open(dir / t.doc, message), kel::errOk) << message;
        EXPECT_NE(d.Text().find(t.rows), std::string::npos) << d.Text();
    }
    // The old projects' documents carry the old layout's labels.
    {
        kel::TDocxDocument d;
        std::string message;
        ASSERT_EQ(d.Open(dir / "schwmess_ha.docx", message), kel::errOk);
        EXPECT_NE(d.Text().find("\tMessort\t#DataVal_13#"), std::string::npos);
        EXPECT_EQ(fs::exists(dir / "schwmess_ha.pvd"), false) << "no template file for old projects";
    }

    // Only what is missing is built: a user's restyled document stays, one
    // that is named nowhere is adopted, a removed one comes back.
    startUp.reset();
    kel::test::writeWholeFile(dir / "default_ha.docx", "restyled");
    fs::remove(dir / "default_bl.docx");
    fs::remove(dir / "schwmess_gk.docx");
    kel::test::writeWholeFile(dir / "default_gk.pvd", "[Data]\r\nTemplateDoc=\"\"\r\nVibClass=0\r\n"
                                                      "[Items]\r\nItem_1=\"Ort\"\r\n");
    const std::string gkBefore = kel::test::readWholeFile(dir / "default_gk.docx");
    start();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(kel::test::readWholeFile(dir / "default_ha.docx"), "restyled");
    EXPECT_EQ(kel::test::readWholeFile(dir / "default_gk.docx"), gkBefore);
    EXPECT_EQ(kel::SelProjektTemplForm->Active.Templates[0].TemplateDoc, "default_gk.docx");
    EXPECT_TRUE(fs::exists(dir / "default_bl.docx"));
    EXPECT_TRUE(fs::exists(dir / "schwmess_gk.docx"));
    for (const char* aside : {"default_gk_1.docx", "default_ha_1.docx", "default_bl_1.docx"})
        EXPECT_FALSE(fs::exists(dir / aside)) << aside;
}

TEST_F(ProjektUi, TheProgramsOwnTemplatesFollowTheLanguageUntilSomebodyChangesThem)
{
    const auto docText = [&](const char* doc) {
        kel::TDocxDocument d;
        std::string message;
        EXPECT_EQ(d.Open(dir / doc, message), kel::errOk) << doc << ": " << message;
        return d.Text();
    };
    const auto firstItem = [&](int c) {
        kel::TProjektTemplateData t;
        EXPECT_EQ(kel::LoadTemplateFile((dir / kel::DefaultTemplateFileName(c)).string(), t), kel::errOk);
        return t.ItemCount > 0 ? t.Items[0].Key : std::string();
    };
    const auto restart = [&](const char* language) {
        startUp.reset();
        writeIni(std::string("[Global]\r\nLanguage=") + language + "\r\nLogFile=1\r\n");
        start();
        EXPECT_TRUE(boxes.boxes.empty());
    };
    writeLanguageFile("en", {{402, "Field"},
                             {409, "Whole-body measurement"},
                             {410, "Hand-arm measurement"},
                             {411, "Template for reports"},
                             {412, "Project identifier:"},
                             {502, "Crest factor"}});
    const char* const docs[] = {"default_gk.docx", "default_ha.docx", "default_bl.docx", "schwmess_gk.docx",
                                "schwmess_ha.docx"};
    std::map<std::string, std::string> german;
    for (const char* doc : docs)
        german[doc] = kel::test::readWholeFile(dir / doc);
    ASSERT_EQ(firstItem(0), "Feld 1");
    EXPECT_NE(docText("default_gk.docx").find(">>   Vorlage für Berichterstellung Ganzkörper-Messung  <<"),
              std::string::npos);

    // A start in the same language builds nothing again.
    restart("de");
    for (const char* doc : docs)
        EXPECT_EQ(kel::test::readWholeFile(dir / doc), german[doc]) << doc;

    // A user restyles one document and relabels another template; then the
    // program runs in English.
    startUp.reset();
    kel::test::writeWholeFile(dir / "default_ha.docx", "restyled");
    kel::test::writeWholeFile(dir / "schwmess_ha.docx", "restyled too");
    kel::test::writeWholeFile(dir / "default_bl.pvd", "[Data]\r\nTemplateDoc=\"default_bl.docx\"\r\nVibClass=2\r\n"
                                                      "[Items]\r\nItem_1=\"Ort\"\r\n");
    restart("en");
    EXPECT_EQ(firstItem(0), "Field 1");
    EXPECT_EQ(kel::SelProjektTemplForm->Active.Templates[0].Items[9].Key, "Field 10");
    const std::string gk = docText("default_gk.docx");
    EXPECT_NE(gk.find(">>   Template for reports Whole-body measurement  <<"), std::string::npos) << gk;
    EXPECT_NE(gk.find("\tField 1\t#DataVal_1#"), std::string::npos) << gk;
    EXPECT_NE(gk.find("#Chan_Z1#\na_w\n[m/s^2]\n#aw_X2#"), std::string::npos) << gk;
    // The table's captions in the language too, as the result table shows them.
    EXPECT_NE(gk.find("\nCrest factor\n[]\n#Crest_X2#"), std::string::npos) << gk;
    EXPECT_EQ(gk.find("Crest-Faktor"), std::string::npos) << gk;
    EXPECT_NE(docText("schwmess_gk.docx").find("Template for reports Whole-body"), std::string::npos);
    // What somebody changed stays as it is, in its language.
    EXPECT_EQ(firstItem(1), "Feld 1");
    EXPECT_EQ(kel::test::readWholeFile(dir / "default_ha.docx"), "restyled");
    EXPECT_EQ(kel::test::readWholeFile(dir / "schwmess_ha.docx"), "restyled too");
    EXPECT_EQ(firstItem(2), "Ort");
    EXPECT_EQ(kel::test::readWholeFile(dir / "default_bl.docx"), german["default_bl.docx"]);
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name.find("_1.docx") == std::string::npos && name.front() != '.') << name << " left behind";
    }

    // Back in German the program's own templates are German again; a
    // project made from one asks for "Feld 1".
    restart("de");
    EXPECT_EQ(firstItem(0), "Feld 1");
    EXPECT_NE(docText("default_gk.docx").find("\tFeld 1\t#DataVal_1#"), std::string::npos);
    EXPECT_NE(docText("default_gk.docx").find("\nCrest-Faktor\n[]\n#Crest_X2#"), std::string::npos);
    EXPECT_EQ(kel::SelProjektTemplForm->Active.Templates[0].Items[0].Key, "Feld 1");
    EXPECT_EQ(firstItem(1), "Feld 1");
    EXPECT_EQ(kel::test::readWholeFile(dir / "default_ha.docx"), "restyled");
}

TEST_F(ProjektUi, ANewProjectFromADefaultTemplateGetsItsReport)
{
    writeMeasurement();
    std::vector<std::string> openedDocs;
    kel::MainForm->OpenDocument = [&](const std::string& f) {
        openedDocs.push_back(f);
        return true;
    };
    const std::string proj = (dir / "proj").string() + "/";
    newProjectIn(proj);
    kel::TEditProjektForm& form = *kel::EditProjektForm;
    form.RunModal = [&](QDialog& d) {
        EXPECT_EQ(form.EditDoc->text(), "default_gk.docx");
        QTimer::singleShot(0, [&] {
            kel::SelDataFileForm->OpenDataDialog->selectFile(QString::fromStdString(proj + "fahrt.vmd"));
            kel::SelDataFileForm->OpenDataDialog->accept();
        });
        form.ButtonData->click();
        form.ValueList->item(0, 1)->setText("Halle 7");
        form.ButtonEvaluate->click();
        return d.result();
    };
    answerFileDialogs({"neu.spj"});
    kel::MainForm->Item("AcDateiProjektNeu")->trigger();
    for (const auto& box : boxes.boxes)
        ADD_FAILURE() << "box: " << box.text.toStdString();
    EXPECT_NE(kel::test::readWholeFile(proj + "neu.spj").find("TemplateDoc=\"default_gk.docx\""), std::string::npos);
    ASSERT_TRUE(fs::exists(proj + "neu.docx"));
    kel::test::keepTestOutput(proj + "neu.docx", "default_template_");
    kel::TDocxDocument report;
    std::string message;
    ASSERT_EQ(report.Open(proj + "neu.docx", message), kel::errOk) << message;
    EXPECT_NE(report.Text().find("\tFeld 1\tHalle 7\n"), std::string::npos);
    EXPECT_NE(report.Text().find("\na_w\n[m/s^2]\n"), std::string::npos) << "the table rows are labelled";
    EXPECT_EQ(report.Text().find("#ProjectFullName#"), std::string::npos) << "the values are filled in";

    // A project saved before its template had a document takes the one it
    // has now; it is written with the next save.
    const kel::TConfWeightForm& weights = *kel::ConfWeightForm;
    const std::string wholeBody =
        std::to_string(weights.Definitions[static_cast<std::size_t>(weights.DefaultWholeBody)].Id);
    kel::test::writeWholeFile(proj + "alt.spj", "[Data]\r\nVersion=201\r\nMflFile=\"fahrt.vmd\"\r\nTemplateDoc=\"\"\r\n"
                                                "VibClass=0\r\nWeightID=\"" + wholeBody +
                                                "\"\r\n[Items]\r\nFeld 1=\"Halle 8\"\r\n");
    form.RunModal = [&](QDialog& d) {
        EXPECT_EQ(form.EditDoc->text(), "default_gk.docx");
        form.ButtonEvaluate->click();
        return d.result();
    };
    boxes.boxes.clear();
    answerFileDialogs({proj + "alt.spj"});
    kel::MainForm->Item("AcDateiProjektLaden")->trigger();
    for (const auto& box : boxes.boxes)
        ADD_FAILURE() << "box: " << box.text.toStdString();
    EXPECT_NE(kel::test::readWholeFile(proj + "alt.spj").find("TemplateDoc=\"default_gk.docx\""), std::string::npos);
    ASSERT_TRUE(fs::exists(proj + "alt.docx"));

    // A document that is missing is named with its path.
    fs::remove(dir / "default_gk.docx");
    boxes.boxes.clear();
    EXPECT_NE(form.EvaluateProject(), kel::errOk);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_NE(boxes.boxes.back().text.toStdString().find((dir / "default_gk.docx").string()), std::string::npos)
        << boxes.boxes.back().text.toStdString();
}

// A project whose weighting definition is gone cannot be evaluated; after
// another measurement's evaluation nothing evaluated stays on screen: no
// diagram with the earlier file's caption, no result table, no cursor graph.
TEST_F(ProjektUi, AFailedProjectEvaluationLeavesNothingEvaluatedOnScreen)
{
    kel::MainForm->show();
    const std::string proj = (dir / "proj").string() + "/";
    ASSERT_NO_FATAL_FAILURE(evaluateNewProjectOfMeasurement("gut.spj"));
    kel::TEditProjektForm& form = *kel::EditProjektForm;
    ASSERT_TRUE(kel::DataModul->CurData.SumValid);
    ASSERT_TRUE(kel::DiaForm->isVisible());
    ASSERT_TRUE(kel::DiaForm->windowTitle().contains("fahrt.vmd"));
    ASSERT_TRUE(kel::MainForm->Cursorgrafik1->isEnabled());
    emit kel::MainForm->Export1->aboutToShow();
    ASSERT_TRUE(kel::MainForm->Item("DatenExportItem")->isEnabled());

    kel::test::writeWholeFile(proj + "abc.spj", "[Data]\r\nVersion=201\r\nMflFile=\"tag.mfl\"\r\nWeightID=\"abc\"\r\n"
                                                "VibClass=0\r\n");
    form.RunModal = [&](QDialog& d) {
        form.ButtonCancel->click();
        return d.result();
    };
    answerFileDialogs({proj + "abc.spj", proj + "abc.spj"});
    kel::MainForm->Item("AcDateiProjektLaden")->trigger();
    // The earlier measurement's result table is up when the project is
    // evaluated; when the box comes, nothing of it is left behind the box.
    kel::MainForm->Item("AcShowListKennVal")->trigger();
    ASSERT_TRUE(kel::KennValForm->isVisible());
    struct Behind {
        bool table, diagram, summary, tableItem;
    };
    std::vector<Behind> behind;
    kel::MainForm->MessageBoxAsk = [&](QMessageBox& box) {
        boxes.boxes.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons()});
        behind.push_back({kel::KennValForm->isVisible(), kel::DiaForm->isVisible(), kel::DataModul->CurData.SumValid,
                          kel::MainForm->Item("AcShowListKennVal")->isEnabled()});
        return int(QMessageBox::Ok);
    };
    boxes.boxes.clear();
    kel::MainForm->Item("AcDateiProjektCalc")->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.toStdString(), texts.text(349));
    ASSERT_EQ(behind.size(), 1u);
    EXPECT_FALSE(behind[0].table);
    EXPECT_FALSE(behind[0].diagram);
    EXPECT_FALSE(behind[0].summary);
    EXPECT_FALSE(behind[0].tableItem);
    EXPECT_FALSE(kel::DataModul->CurData.SumValid);
    EXPECT_FALSE(kel::DiaForm->isVisible());
    EXPECT_TRUE(kel::DiaForm->windowTitle().isEmpty());
    if (auto* frame = qobject_cast<QWidget*>(kel::DiaForm->parentWidget()))
        EXPECT_FALSE(frame->windowTitle().contains("fahrt.vmd")) << frame->windowTitle().toStdString();
    EXPECT_FALSE(kel::MainForm->Item("AcShowListKennVal")->isEnabled());
    EXPECT_FALSE(kel::DiaForm->ToolButtons[kel::tbKennVal]->isEnabled());
    EXPECT_FALSE(kel::MainForm->Cursorgrafik1->isEnabled());
    EXPECT_FALSE(kel::MainForm->Auswerten1->menuAction()->isEnabled());
    EXPECT_TRUE(kel::MainForm->StatusPanels[1]->text().isEmpty());
    // Nor is the earlier measurement offered for export or printing.
    emit kel::MainForm->Export1->aboutToShow();
    EXPECT_FALSE(kel::MainForm->Item("DatenExportItem")->isEnabled());
    EXPECT_FALSE(kel::MainForm->Item("KennValExportItem")->isEnabled());
    emit kel::MainForm->Datei1->aboutToShow();
    EXPECT_FALSE(kel::MainForm->Item("AcDrucken")->isEnabled());
}

// A failure at any step of loading a project's data or evaluating it, after
// "Messdaten auswerten" of another file (or of the same one under another
// weighting): when its box comes and after it, nothing of the earlier
// evaluation is on screen or on offer (diagram, table, cursor graph,
// export of data or values, printing, the mask editor). The project is
// opened (its dialog closed) and "Projekt-Daten auswerten" evaluates it.
TEST_F(ProjektUi, EveryFailedProjectStepLeavesNothingEarlierOnOffer)
{
    kel::MainForm->show();
    writeMeasurement();
    const std::string proj = (dir / "proj").string() + "/";
    fs::create_directories(dir / "other");
    fs::copy_file(dir / "proj" / "fahrt.vmd", dir / "other" / "andere.vmd");
    fs::copy_file(dir / "proj" / "fahrt.vmd", dir / "proj" / "zweite.vmd");
    kel::test::writeWholeFile(dir / "proj" / "kaputt.vmd", std::string(600, 'x'));
    const kel::TConfWeightForm& weights = *kel::ConfWeightForm;
    const std::string handArm =
        std::to_string(weights.Definitions[static_cast<std::size_t>(weights.DefaultHandArm)].Id);
    const std::string wholeBody =
        std::to_string(weights.Definitions[static_cast<std::size_t>(weights.DefaultWholeBody)].Id);
    kel::MainForm->OpenDocument = [](const std::string&) { return false; };

    struct Row {
        const char* name;
        const char* evaluated; // the file "Messdaten auswerten" evaluated before, in dir
        std::string data;      // the project's [Data] lines besides Version and VibClass
        bool cancel = false;   // the progress window's cancel at its first poll
    };
    const std::string abc = "WeightID=\"abc\"\r\nMflFile=\"tag.mfl\"\r\n";
    const Row rows[] = {
        {"no such definition, evaluated", "other/andere.vmd", abc},
        {"data file missing, evaluated", "other/andere.vmd", "WeightID=" + wholeBody + "\r\nMflFile=fehlt.vmd\r\n"},
        {"data file damaged, evaluated", "other/andere.vmd",
         "WeightID=" + wholeBody + "\r\nMflFile=kaputt.vmd\r\n"},
        {"definition of another class, evaluated", "other/andere.vmd",
         "WeightID=" + handArm + "\r\nMflFile=tag.mfl\r\n"},
        {"same file, definition of another class, evaluated", "proj/fahrt.vmd",
         "WeightID=" + handArm + "\r\nMflFile=fahrt.vmd\r\n"},
        {"files of an old project, definition of another class, evaluated", "other/andere.vmd",
         "WeightID=" + handArm + "\r\nMeasFile1=fahrt.vmd\r\nMeasFile2=zweite.vmd\r\n"},
        {"evaluation cancelled", "other/andere.vmd", "WeightID=" + wholeBody + "\r\nMflFile=tag.mfl\r\n", true},
    };
    struct Offer {
        bool diagram, summary, table, cursorGraph, evaluation, exportData, exportValues, print, editMasks;
        bool operator==(const Offer&) const = default;
    };
    const auto offered = [] {
        emit kel::MainForm->Export1->aboutToShow();
        emit kel::MainForm->Datei1->aboutToShow();
        return Offer{kel::DiaForm->isVisible(),
                     kel::DataModul->CurData.SumValid,
                     kel::MainForm->Item("AcShowListKennVal")->isEnabled(),
                     kel::MainForm->Cursorgrafik1->isEnabled(),
                     kel::MainForm->Auswerten1->menuAction()->isEnabled(),
                     kel::MainForm->Item("DatenExportItem")->isEnabled(),
                     kel::MainForm->Item("KennValExportItem")->isEnabled(),
                     kel::MainForm->Item("AcDrucken")->isEnabled(),
                     kel::MainForm->Item("MessdatenbearbeitenItem")->isEnabled()};
    };
    const Offer nothing{};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // "Messdaten auswerten" of the earlier file, the result table up.
        kel::MainEvalRoad->OpenDataDialog = [&](const std::string&, const std::string&, std::string& chosen) {
            chosen = (dir / row.evaluated).string();
            return true;
        };
        kel::MainEvalRoad->InfoDialog = [](const std::string& name, kel::TMultiFileDataStru& block) {
            kel::MeasInfoDlg->Prepare(name, block);
            return kel::MeasInfoDlg->Finish(kel::MeasInfoEvaluate, block);
        };
        boxes.boxes.clear();
        kel::MainForm->MessageBoxAsk = boxes.ask();
        kel::MainForm->Item("Messdatenauswerten1")->trigger();
        ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text.toStdString();
        kel::MainForm->Item("AcShowListKennVal")->trigger();
        ASSERT_TRUE(offered().exportData);
        ASSERT_TRUE(offered().editMasks);
        ASSERT_TRUE(kel::KennValForm->isVisible());

        kel::test::writeWholeFile(dir / "proj" / "p.spj", "[Data]\r\nVersion=201\r\nVibClass=0\r\n" + row.data);
        kel::TEditProjektForm& form = *kel::EditProjektForm;
        form.RunModal = [&](QDialog& d) {
            form.ButtonCancel->click();
            return d.result();
        };
        std::vector<Offer> behind;
        kel::MainForm->MessageBoxAsk = [&](QMessageBox& box) {
            boxes.boxes.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons()});
            behind.push_back(offered());
            return int(QMessageBox::Ok);
        };
        kel::TFakeProgress cancelling;
        cancelling.CancelAtPoll = 1;
        answerFileDialogs({proj + "p.spj"});
        kel::MainForm->Item("AcDateiProjektLaden")->trigger();
        ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text.toStdString();
        if (row.cancel)
            kel::MainEvalRoad->Progress = &cancelling;
        kel::MainForm->Item("AcDateiProjektCalc")->trigger();
        kel::MainEvalRoad->Progress = &progress;

        EXPECT_FALSE(boxes.boxes.empty());
        for (const Offer& b : behind)
            EXPECT_EQ(b, nothing);
        EXPECT_EQ(offered(), nothing);
        EXPECT_FALSE(kel::KennValForm->isVisible());
        kel::EditProjektForm->ClearCurrentProject();
    }
}

// A project evaluated on a cache disk without room fails with the box of
// every other road: the disk, the measurement file and the cache folder are
// named. Nothing of the earlier evaluation stays on offer: not its
// diagram, nor its data for export.
TEST_F(ProjektUi, AProjectOnAFullCacheDiskSaysSoAndOffersNothingEarlier)
{
    kel::MainForm->show();
    const std::string proj = (dir / "proj").string() + "/";
    ASSERT_NO_FATAL_FAILURE(evaluateNewProjectOfMeasurement("voll.spj"));
    ASSERT_TRUE(kel::DataModul->CurData.SumValid);
    emit kel::MainForm->Export1->aboutToShow();
    ASSERT_TRUE(kel::MainForm->Item("DatenExportItem")->isEnabled());

    kel::RWBuf->SetFreeSpaceProvider([](const std::filesystem::path&) { return std::optional<uint64_t>(4096); });
    boxes.boxes.clear();
    kel::MainForm->Item("AcDateiProjektCalc")->trigger();
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes[0].text.toStdString(), texts.text(102) + "  (" + texts.text(711) + ")\n" + proj +
                                                     "fahrt.vmd\n" + texts.text(3004) + kel::RWBuf->WorkDir);
    EXPECT_FALSE(kel::DiaForm->isVisible());
    emit kel::MainForm->Export1->aboutToShow();
    EXPECT_FALSE(kel::MainForm->Item("DatenExportItem")->isEnabled());
    EXPECT_FALSE(kel::MainForm->Item("KennValExportItem")->isEnabled());
    emit kel::MainForm->Datei1->aboutToShow();
    EXPECT_FALSE(kel::MainForm->Item("AcDrucken")->isEnabled());
    kel::RWBuf->SetFreeSpaceProvider(kel::StatvfsFreeSpace);
}

// A project whose weighting definition is missing (gone, or of another
// class) shows no definition in its dialog but says that it is missing;
// "Übernehmen" refuses to go on without a choice instead of putting another
// definition into the project. The definition chosen then is the project's.
TEST_F(ProjektUi, AMissingDefinitionIsShownAsMissingAndNeverReplacedUnasked)
{
    writeMeasurement();
    const std::string proj = (dir / "proj").string() + "/";
    const kel::TConfWeightForm& weights = *kel::ConfWeightForm;
    const int64_t handArm = weights.Definitions[static_cast<std::size_t>(weights.DefaultHandArm)].Id;
    kel::TEditProjektForm& form = *kel::EditProjektForm;
    struct Case {
        const char* name;
        int64_t weightId; // "abc" in the file reads as 0
    };
    for (const Case& c : {Case{"no definition", 0}, Case{"a hand-arm definition", handArm}}) {
        SCOPED_TRACE(c.name);
        kel::TProjektData p;
        kel::ClearProject(p, &weights);
        p.Dir = proj;
        p.MflFile = "tag.mfl";
        p.WeightID = c.weightId;
        const int64_t named = p.WeightID;
        bool changed = false;
        int refused = -1;
        QString shown, placeholder;
        form.RunModal = [&](QDialog& d) {
            shown = form.ComboBoxNorm->currentText();
            placeholder = form.ComboBoxNorm->placeholderText();
            EXPECT_EQ(form.ComboBoxNorm->currentIndex(), -1);
            EXPECT_GT(form.ComboBoxNorm->count(), 0);
            d.setResult(0);
            form.ButtonApply->click();
            refused = d.result();
            form.ButtonCancel->click();
            return d.result();
        };
        boxes.boxes.clear();
        EXPECT_EQ(form.ExecuteProjectDialog(p, changed), 2);
        EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
        EXPECT_EQ(placeholder.toStdString(), texts.text(349));
        EXPECT_NE(refused, 1);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(boxes.boxes[0].text.endsWith(QString::fromStdString(texts.text(341))))
            << boxes.boxes[0].text.toStdString();
        EXPECT_EQ(p.WeightID, named);

        // The user's own choice is taken.
        form.RunModal = [&](QDialog& d) {
            form.ComboBoxNorm->setCurrentIndex(1);
            form.ButtonApply->click();
            return d.result();
        };
        ASSERT_EQ(form.ExecuteProjectDialog(p, changed), 1);
        EXPECT_TRUE(changed);
        const kel::TProjectWeightList list = kel::ProjectWeightList(p, weights);
        EXPECT_EQ(list.Selected, 1);
    }

    // A project that names its definition shows it; a new building project
    // starts with the first building definition.
    kel::TProjektData p;
    kel::ClearProject(p, &weights);
    const kel::TProjectWeightList wholeBody = kel::ProjectWeightList(p, weights);
    ASSERT_GE(wholeBody.Selected, 0);
    EXPECT_EQ(wholeBody.Indexes[static_cast<std::size_t>(wholeBody.Selected)], weights.DefaultWholeBody);
    p.VibClass = 2;
    p.WeightID = kel::NewProjectWeightId(2, weights);
    EXPECT_EQ(kel::ProjectWeightList(p, weights).Selected, 0);
}

// The same project opened through the menu as a user meets it, once with
// the mouse and once with the keyboard alone (the second run meets the
// dialog that the first one left): the list of definitions opens, an entry
// is chosen, and "Übernehmen" refused before the choice passes after it.
// Tab walks the dialog in the order of its layout and leaves the item table
// and the comment; Return is "Übernehmen", never a "Auswählen".
TEST_F(ProjektUi, TheMissingDefinitionIsChosenWithTheMouseOrTheKeyboardAlone)
{
    writeMeasurement();
    const fs::path spj = dir / "proj" / "job.spj";
    const kel::TConfWeightForm& weights = *kel::ConfWeightForm;
    kel::TEditProjektForm& form = *kel::EditProjektForm;
    constexpr int chosenEntry = 2;

    const auto typeKey = [](QDialog& d, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr && target->window() == &d ? target : &d, key, modifiers);
    };
    struct Case {
        const char* name;
        std::function<void(QDialog&)> apply;  // "Übernehmen"
        std::function<void(QDialog&)> choose; // the list's entry chosenEntry
    };
    const Case cases[] = {
        {"mouse", [&](QDialog&) { QTest::mouseClick(form.ButtonApply, Qt::LeftButton); },
         [&](QDialog&) {
             QTest::mouseClick(form.ComboBoxNorm, Qt::LeftButton);
             QAbstractItemView* view = form.ComboBoxNorm->view();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
             // A release right after the press that opened the list counts
             // as part of that click.
             QTest::qWait(QApplication::doubleClickInterval() + 50);
             const QRect entry = view->visualRect(view->model()->index(chosenEntry, 0));
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
         }},
        {"keyboard", [&](QDialog& d) { typeKey(d, Qt::Key_Return); },
         [&](QDialog& d) {
             // Nothing is chosen, so the list is where the keyboard is.
             EXPECT_EQ(QApplication::focusWidget(), form.ComboBoxNorm);
             typeKey(d, Qt::Key_Down, Qt::AltModifier);
             QAbstractItemView* view = form.ComboBoxNorm->view();
             ASSERT_TRUE(view->isVisible());
             for (int i = 0; i < 10 && view->currentIndex().row() != chosenEntry; ++i)
                 QTest::keyClick(view, Qt::Key_Down);
             QTest::keyClick(view, Qt::Key_Return);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kel::test::writeWholeFile(spj, "[Data]\r\nVersion=201\r\nMflFile=\"fahrt.vmd\"\r\nTemplateDoc=\"default_gk.docx\"\r\n"
                                       "VibClass=0\r\nWeightID=\"12345\"\r\nUseA8=\"0\"\r\nTiA8s=14400\r\n"
                                       "[Items]\r\nFeld 1=\"x\"\r\n");
        answerFileDialogs({spj.string()});
        boxes.boxes.clear();
        std::vector<QWidget*> tabStops;
        bool refusedWithoutChoice = false;
        form.RunModal = [&](QDialog& d) {
            // Any other window that comes up on the way is a fault: it is
            // closed so that the run goes on.
            QTimer watchdog;
            QObject::connect(&watchdog, &QTimer::timeout, [&d] {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal != nullptr && modal != &d) {
                    ADD_FAILURE() << "another window came up: " << modal->windowTitle().toStdString();
                    modal->close();
                }
            });
            watchdog.start(100);
            const auto user = [&] {
                // The window system may call it active before the widgets do.
                for (int i = 0; i < 100 && QApplication::activeWindow() != &d; ++i)
                    QTest::qWait(10);
                ASSERT_EQ(QApplication::activeWindow(), &d);
                EXPECT_TRUE(form.ComboBoxNorm->isEnabled());
                EXPECT_EQ(form.ComboBoxNorm->currentIndex(), -1);
                c.apply(d);
                refusedWithoutChoice = d.isVisible() && boxes.boxes.size() == 1;
                c.choose(d);
                EXPECT_EQ(form.ComboBoxNorm->currentIndex(), chosenEntry);
                if (std::string(c.name) == "keyboard") {
                    form.EditClass->setFocus();
                    tabStops.push_back(QApplication::focusWidget());
                    for (int i = 0; i < 30; ++i) {
                        typeKey(d, Qt::Key_Tab);
                        if (QApplication::focusWidget() == form.EditClass)
                            break;
                        tabStops.push_back(QApplication::focusWidget());
                    }
                }
                c.apply(d);
            };
            QTimer::singleShot(0, &d, [&] {
                user();
                if (d.isVisible()) {
                    ADD_FAILURE() << "\"Übernehmen\" did not close the dialog";
                    d.done(2);
                }
            });
            return d.exec();
        };
        kel::MainForm->Item("AcDateiProjektLaden")->trigger();
        EXPECT_TRUE(refusedWithoutChoice);
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_TRUE(boxes.boxes[0].text.endsWith(QString::fromStdString(texts.text(341))))
            << boxes.boxes[0].text.toStdString();
        // The choice is the project's, written at once.
        const kel::TProjectWeightList list = kel::ProjectWeightList(form.Project, weights);
        EXPECT_EQ(list.Selected, chosenEntry);
        kel::TProjektData saved;
        ASSERT_EQ(form.LoadProjectFile(spj.string(), saved), kel::errOk);
        EXPECT_EQ(saved.WeightID, form.Project.WeightID);
        if (!tabStops.empty()) {
            const std::vector<std::pair<QWidget*, const char*>> controls = {
                {form.EditClass, "class"},         {form.EditDoc, "template document"},
                {form.EditPath, "path"},           {form.ComboBoxNorm, "weighting"},
                {form.EditData, "data"},           {form.ButtonData, "data selection"},
                {form.ListPictures, "pictures"},   {form.ButtonPictures, "picture selection"},
                {form.ButtonClearPictures, "leer"}, {form.ValueList, "items"},
                {form.MemoComment, "comment"},     {form.CheckBoxA8, "A(8)"},
                {form.ButtonApply, "Übernehmen"},  {form.ButtonEvaluate, "Auswerten"},
                {form.ButtonCancel, "Abbrechen"}};
            std::vector<std::string> expected, walked;
            for (const auto& control : controls)
                expected.push_back(control.second);
            for (QWidget* stop : tabStops) {
                const auto known = std::find_if(controls.begin(), controls.end(),
                                                [stop](const auto& control) { return control.first == stop; });
                walked.push_back(known != controls.end() ? known->second : "another widget");
            }
            EXPECT_EQ(walked, expected);
        }
    }
}

TEST_F(ProjektUi, AnUnsavedOrFailedProjectIsNeverLostOnQuitting)
{
    writeMeasurement();
    const std::string proj = (dir / "proj").string() + "/";
    kel::TEditProjektForm& form = *kel::EditProjektForm;
    std::vector<QMessageBox::StandardButton> answers;
    answerBoxesWith(answers);
    // A project with its data, typed and then saved into a folder that can
    // no longer be written.
    newProjectIn(proj);
    form.RunModal = [&](QDialog& d) {
        form.EditData->setText("fahrt.vmd");
        form.ValueList->item(0, 1)->setText("getippt");
        form.ButtonApply->click();
        return d.result();
    };
    answerFileDialogs({"projekt.spj"});
    kel::setAtomicWriteFailurePoint(0);
    answers = {QMessageBox::Cancel}; // the save error: give up
    kel::MainForm->Item("AcDateiProjektNeu")->trigger();
    kel::setAtomicWriteFailurePoint(std::nullopt);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const std::string error = boxes.boxes[0].text.toStdString();
    EXPECT_NE(error.find("Fehler beim Speichern der Projektdaten"), std::string::npos) << error;
    EXPECT_NE(error.find(proj + "projekt.spj"), std::string::npos) << error;
    // The failure stands for a full disk, and the box says so.
    EXPECT_NE(error.find("zu wenig Festplatten-Speicher"), std::string::npos) << error;
    EXPECT_TRUE(form.Project.Valid);
    EXPECT_EQ(form.Project.Items[0].Value, "getippt");

    struct Case {
        const char* name;
        std::vector<QMessageBox::StandardButton> answers;
        bool quits;
        bool written;
    };
    const Case cases[] = {
        {"Cancel stays", {QMessageBox::Cancel}, false, false},
        {"Yes with a save that fails again stays", {QMessageBox::Yes, QMessageBox::Cancel}, false, false},
        {"Yes saves and quits", {QMessageBox::Yes}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        answers = c.answers;
        if (c.answers.size() > 1)
            kel::setAtomicWriteFailurePoint(0);
        // The new project has no file yet: "Yes" asks for its name.
        answerFileDialogs({"projekt.spj"});
        kel::MainForm->show();
        kel::MainForm->Item("FileExit")->trigger();
        kel::setAtomicWriteFailurePoint(std::nullopt);
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_NE(boxes.boxes[0].text.toStdString().find("nicht gespeichert"), std::string::npos);
        EXPECT_EQ(boxes.boxes[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(kel::MainForm->isVisible(), !c.quits);
        EXPECT_EQ(fs::exists(proj + "projekt.spj"), c.written);
    }

    // A saved project quits without a question; a changed one asks, and
    // closing the window asks the same; "No" quits without writing.
    boxes.boxes.clear();
    kel::MainForm->show();
    EXPECT_TRUE(kel::MainForm->close());
    EXPECT_TRUE(boxes.boxes.empty());
    form.Project.Modified = true;
    answers = {QMessageBox::No};
    kel::MainForm->show();
    EXPECT_TRUE(kel::MainForm->close());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.toStdString().find("projekt.spj"), std::string::npos);
}

TEST_F(ProjektUi, NewProjectsStartWhereTheDataAreAndNeverLoseWhatWasTyped)
{
    writeMeasurement();
    const std::string proj = (dir / "proj").string() + "/";
    fs::create_directories(dir / "anders");
    fs::copy_file(dir / "proj" / "fahrt.vmd", dir / "anders" / "fahrt2.vmd");
    // Nothing used yet: the home folder, never the program folder.
    std::string proposed;
    kel::ProjVibClassForm->RunModal = [&](QDialog& d) {
        proposed = kel::ProjVibClassForm->EditProjektPfad->text().toStdString();
        EXPECT_NE(kel::ProjVibClassForm->LabelRule->text().indexOf("Projekt-Verzeichnis liegen"), -1);
        kel::ProjVibClassForm->ButtonQuit->click();
        return d.result();
    };
    kel::MainForm->Item("AcDateiProjektNeu")->trigger();
    EXPECT_EQ(proposed, QDir::homePath().toStdString() + "/");
    // After measurement data were opened: their folder.
    ASSERT_EQ(kel::MainEvalRoad->OpenBlockFile(proj + "fahrt.vmd"), kel::errOk);
    kel::MainForm->Item("AcDateiProjektNeu")->trigger();
    EXPECT_EQ(proposed, proj);

    // A new project's data chosen in another folder: the folder rule is
    // said and that folder offered as the project folder; "Nein" keeps the
    // dialog as it was, "Ja" moves the project with everything typed.
    kel::ProjVibClassForm->RunModal = [&](QDialog& d) {
        kel::ProjVibClassForm->ButtonOk->click();
        return d.result();
    };
    std::vector<QMessageBox::StandardButton> answers;
    answerBoxesWith(answers);
    const std::string other = (dir / "anders").string() + "/";
    kel::TEditProjektForm& form = *kel::EditProjektForm;
    const auto chooseData = [&](const std::string& file) {
        QTimer::singleShot(0, [file] {
            auto* dialog = kel::SelDataFileForm->OpenDataDialog;
            dialog->selectFile(QString::fromStdString(file));
            dialog->accept();
            if (dialog->isVisible())
                dialog->reject(); // refused: the test goes on
        });
        form.ButtonData->click();
    };
    form.RunModal = [&](QDialog& d) {
        form.ValueList->item(0, 1)->setText("getippt");
        answers = {QMessageBox::No};
        chooseData(other + "fahrt2.vmd");
        EXPECT_EQ(form.EditPath->text().toStdString(), proj);
        EXPECT_EQ(form.EditData->text(), "");
        answers = {QMessageBox::Yes};
        chooseData(other + "fahrt2.vmd");
        EXPECT_EQ(form.EditPath->text().toStdString(), other);
        EXPECT_EQ(form.EditData->text(), "fahrt2.vmd");
        EXPECT_EQ(form.ValueList->item(0, 1)->text(), "getippt");
        form.ButtonApply->click();
        return d.result();
    };
    boxes.boxes.clear();
    answerFileDialogs({"weg.spj"});
    kel::MainForm->Item("AcDateiProjektNeu")->trigger();
    ASSERT_GE(boxes.boxes.size(), 2u);
    EXPECT_NE(boxes.boxes[0].text.toStdString().find("Projekt-Verzeichnis liegen"), std::string::npos);
    EXPECT_NE(boxes.boxes[0].text.toStdString().find(other), std::string::npos);
    ASSERT_TRUE(fs::exists(other + "weg.spj"));
    EXPECT_EQ(form.Project.Dir, other);
    EXPECT_EQ(form.Project.Items[0].Value, "getippt");

    // A saved project's dialog keeps other folders out and says why; the
    // dialog keeps what was typed.
    form.RunModal = [&](QDialog& d) {
        form.ValueList->item(0, 1)->setText("nochmal");
        QTimer::singleShot(0, [&] {
            auto* dialog = kel::SelDataFileForm->OpenDataDialog;
            dialog->selectFile(QString::fromStdString(proj + "fahrt.vmd"));
            dialog->accept(); // refused
            EXPECT_TRUE(dialog->isVisible());
            dialog->reject();
        });
        form.ButtonData->click();
        EXPECT_EQ(form.EditData->text(), "fahrt2.vmd");
        EXPECT_EQ(form.ValueList->item(0, 1)->text(), "nochmal");
        form.ButtonCancel->click();
        return d.result();
    };
    boxes.boxes.clear();
    kel::MainForm->Item("AcDateiProjektEdit")->trigger();
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_NE(boxes.boxes[0].text.toStdString().find("Verzeichnis-Wechsel hier nicht erlaubt!"), std::string::npos);
    EXPECT_NE(boxes.boxes[0].text.toStdString().find("Projekt-Verzeichnis liegen"), std::string::npos);
}

TEST_F(ProjektUi, AChosenFilesCompletionListClosesWithItsDialog)
{
    writeMeasurement();
    const std::string proj = (dir / "proj").string() + "/";
    auto* dialog = kel::SelDataFileForm->OpenDataDialog;
    QAbstractItemView* popup = nullptr;
    QTimer::singleShot(0, [&] {
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(edit->completer(), nullptr);
        popup = edit->completer()->popup();
        popup->show();
        dialog->selectFile(QString::fromStdString(proj + "fahrt.vmd"));
        dialog->accept();
    });
    std::string name = proj;
    ASSERT_TRUE(kel::SelDataFileForm->SelectMeasFile(name, true));
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isVisible());
}

} // namespace

namespace {

// Types into a cell of the table as a user does: the cell's editor opened,
// the text typed (QTest types key by key; other scripts arrive as an input
// method commits them), Return takes it over. The text the editor held.
QString typeIntoCell(QTableWidget& table, int row, int column, const QString& text)
{
    table.setCurrentCell(row, column);
    table.edit(table.model()->index(row, column));
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : table.viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    if (editor == nullptr)
        return "(no editor)";
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(editor, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(editor, &commit);
        }
    }
    const QString held = editor->text();
    QTest::keyClick(editor, Qt::Key_Return);
    // The table takes the editor's text over in a queued call.
    QApplication::processEvents();
    return held;
}

void typeInto(QPlainTextEdit& memo, const QString& text)
{
    memo.setFocus();
    for (const QChar c : text) {
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(&memo, &commit);
    }
}

} // namespace

// Items and the comment typed in Greek, CJK and Polish come back after a
// restart as typed; an item longer than its file keeps is refused as it is
// typed, so what is saved is what the field shows.
TEST_F(ProjektUi, TypedItemsAndCommentsComeBackAfterARestartAsTyped)
{
    writeMeasurement();
    const QString value = QString::fromUtf8("\xCE\x94\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE \xE6\xB8\xAC \xC5\xBA");
    const QString comment = QString::fromUtf8("\xCE\xA3\xCF\x87\xCF\x8C\xCE\xBB\xCE\xB9\xCE\xBF \xC5\x82 \xE6\xB8\xAC");
    const std::string proj = (dir / "proj").string() + "/";
    newProjectIn(proj);
    kel::TEditProjektForm& form = *kel::EditProjektForm;
    QString heldLong;
    form.RunModal = [&](QDialog& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        QTimer::singleShot(0, [&] {
            kel::SelDataFileForm->OpenDataDialog->selectFile(QString::fromStdString(proj + "fahrt.vmd"));
            kel::SelDataFileForm->OpenDataDialog->accept();
        });
        form.ButtonData->click();
        EXPECT_EQ(typeIntoCell(*form.ValueList, 0, 1, value), value);
        heldLong = typeIntoCell(*form.ValueList, 1, 1, QString(293, 'x'));
        typeInto(*form.MemoComment, comment);
        EXPECT_EQ(form.ValueList->item(1, 1)->text().size(), 253);
        EXPECT_EQ(form.MemoComment->toPlainText(), comment);
        form.ButtonApply->click();
        d.hide();
        return d.result();
    };
    answerFileDialogs({"griechisch.spj"});
    kel::MainForm->Item("AcDateiProjektNeu")->trigger();
    EXPECT_EQ(heldLong, QString(253, 'x')) << "typing beyond the file's room is refused as it is typed";
    for (const auto& box : boxes.boxes)
        ADD_FAILURE() << "box: " << box.text.toStdString();
    const std::string file = proj + "griechisch.spj";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(kel::test::readWholeFile(file).find('?'), std::string::npos);

    // The program started anew, the project opened.
    startUp.reset();
    start();
    kel::TEditProjektForm& again = *kel::EditProjektForm;
    QString shownValue, shownLong, shownComment;
    again.RunModal = [&](QDialog& d) {
        shownValue = again.ValueList->item(0, 1)->text();
        shownLong = again.ValueList->item(1, 1)->text();
        shownComment = again.MemoComment->toPlainText();
        again.ButtonCancel->click();
        return d.result();
    };
    answerFileDialogs({file});
    kel::MainForm->Item("AcDateiProjektLaden")->trigger();
    EXPECT_EQ(shownValue, value);
    EXPECT_EQ(shownLong, QString(253, 'x'));
    EXPECT_EQ(shownComment, comment);
}

// The project folder is remembered for the next start when a project is
// opened: 255 characters of any script whole; a longer folder (which the
// file dialog gives) serves the run but is not remembered, so the next
// start opens in the folder before rather than in a cut one nobody chose.
TEST_F(ProjektUi, TheProjectFolderIsRememberedWholeOrNotAtAll)
{
    const std::string proj = (dir / "proj").string() + "/";
    evaluateNewProjectOfMeasurement("erst.spj");
    ASSERT_EQ(kel::EditProjektForm->CurrentFile, proj + "erst.spj");
    boxes.boxes.clear(); // the report's
    // Nested folders of at most 100 letters each (a name keeps 255 bytes).
    const auto nested = [this](const char* letter, std::size_t characters) {
        fs::path p = dir;
        std::size_t chars = dir.string().size();
        while (chars + 1 < characters) {
            const std::size_t n = std::min<std::size_t>(100, characters - chars - 1);
            std::string name;
            for (std::size_t i = 0; i < n; ++i)
                name += letter;
            p /= name;
            chars += 1 + n;
        }
        fs::create_directories(p);
        return p.string() + "/";
    };
    const struct {
        const char* what;
        const char* letter;
        std::size_t characters; // the trailing "/" included
        bool remembered;
    } cases[] = {
        {"255 characters with Cyrillic letters", "\xD0\x96", 255, true},
        {"301 characters", "a", 301, false},
        {"257 characters with Cyrillic letters", "\xD0\x96", 257, false},
    };
    const auto openFromTheMenu = [this](const std::string& file) {
        kel::EditProjektForm->RunModal = [](QDialog& d) {
            kel::EditProjektForm->ButtonCancel->click();
            return d.result();
        };
        answerFileDialogs({file});
        kel::MainForm->Item("AcDateiProjektLaden")->trigger();
        ASSERT_EQ(kel::EditProjektForm->CurrentFile, file);
    };
    const auto restart = [this] {
        startUp.reset();
        start();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = nested(c.letter, c.characters - 1);
        ASSERT_EQ(static_cast<std::size_t>(QString::fromStdString(folder).size()), c.characters);
        const std::string remembered = c.remembered ? folder : proj;
        restart();
        openFromTheMenu(proj + "erst.spj");
        fs::copy_file(proj + "erst.spj", folder + "p.spj");
        openFromTheMenu(folder + "p.spj");
        EXPECT_EQ(kel::EditProjektForm->CurrentFolder, folder);
        restart();
        EXPECT_EQ(kel::EditProjektForm->CurrentFolder, remembered);
        for (const auto& box : boxes.boxes)
            ADD_FAILURE() << "box: " << box.text.toStdString();
    }
}

// Data and pictures chosen for a project by file dialogs: a name the
// project file keeps whole (253 characters) is taken; a longer one is
// refused with a box that says why, and the dialog keeps what it had.
TEST_F(ProjektUi, ChosenFilesWhoseNamesTheProjectFileCannotKeepAreRefused)
{
    writeMeasurement();
    const std::string proj = (dir / "proj").string() + "/";
    const struct {
        const char* what;
        std::size_t characters;
        bool taken;
    } cases[] = {
        {"253 characters", 253, true},
        {"254 characters", 254, false},
    };
    for (const auto& c : cases) {
        fs::copy_file(proj + "fahrt.vmd", proj + std::string(c.characters - 4, 'd') + ".vmd");
        kel::test::writeWholeFile(proj + std::string(c.characters - 4, 'p') + ".jpg", "jpg");
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = std::string(c.characters - 4, 'd') + ".vmd";
        const std::string picture = std::string(c.characters - 4, 'p') + ".jpg";
        // Fresh forms for each row: the data dialog keeps its last choice.
        startUp.reset();
        start();
        boxes.boxes.clear();
        newProjectIn(proj);
        kel::TEditProjektForm& form = *kel::EditProjektForm;
        QString shownData;
        int shownPictures = -1;
        form.SelectPictures = [&](const std::string&) { return std::vector<std::string>{proj + picture}; };
        form.RunModal = [&](QDialog& d) {
            QTimer::singleShot(0, [&] {
                kel::SelDataFileForm->OpenDataDialog->selectFile(QString::fromStdString(proj + data));
                kel::SelDataFileForm->OpenDataDialog->accept();
            });
            form.ButtonData->click();
            form.ButtonPictures->click();
            shownData = form.EditData->text();
            shownPictures = form.ListPictures->count();
            form.ButtonCancel->click();
            return d.result();
        };
        kel::MainForm->Item("AcDateiProjektNeu")->trigger();
        EXPECT_EQ(shownData.toStdString(), c.taken ? data : "");
        EXPECT_EQ(shownPictures, c.taken ? 1 : 0);
        std::vector<std::string> said;
        for (const auto& box : boxes.boxes)
            said.push_back(box.text.toStdString());
        const std::string why = texts.text(3061) + "\n";
        const std::vector<std::string> expected =
            c.taken ? std::vector<std::string>{} : std::vector<std::string>{why + proj + data, why + proj + picture};
        EXPECT_EQ(said, expected);
    }
}

// A template label typed outside Windows-1252 is kept in the template file
// as typed; a new project then shows it as its item's label.
TEST_F(ProjektUi, TypedTemplateLabelsComeBackAsTyped)
{
    const QString label = QString::fromUtf8("Messort \xCE\xA9");
    kel::TProjektTemplateForm& form = *kel::ProjektTemplateForm;
    form.RunModal = [&](QDialog& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        EXPECT_EQ(typeIntoCell(*form.ValueList, 0, 1, label), label);
        form.ButtonOk->click();
        d.hide();
        return d.result();
    };
    answerFileDialogs({"omega.pvd"});
    kel::MainForm->Item("AcEinstellProjVorgabNeu")->trigger();
    ASSERT_TRUE(fs::exists(dir / "omega.pvd"));
    kel::TProjektTemplateData back;
    ASSERT_EQ(kel::LoadTemplateFile((dir / "omega.pvd").string(), back), kel::errOk);
    ASSERT_GE(back.ItemCount, 1);
    EXPECT_EQ(QString::fromStdString(back.Items[0].Key), label);
}

// The daily exposure minutes of a new project typed, pasted and left with
// Tab as a keyboard user leaves them: each says the word its rule gives,
// shows the minutes it keeps, and the saved project carries what it shows.
// A key the whole-number field refuses says so as it is typed; a paste
// with letters is refused whole and the minutes before stay. The pointer
// stands where the word would come up under the field.
TEST_F(ProjektUi, DailyExposureMinutesTypedPastedAndLeftWithTab)
{
    writeMeasurement();
    const std::string noNumber = texts.text(kel::kTextNoNumberTyped);
    const std::string wholeOnly = texts.text(kel::kTextWholeNumbersOnly);
    ASSERT_EQ(noNumber, "Keine Zahl: der Wert davor bleibt stehen.");
    ASSERT_EQ(wholeOnly, "Nur ganze Zahlen: das Zeichen wird nicht angenommen.");
    struct Case {
        const char* what;
        const char* typed;  // typed over the whole field
        const char* pasted; // or pasted over it
        std::string whileTyping; // the word before the field is left, or empty
        std::string left;        // the word once it is left with Tab, or empty
        const char* shown;
        int minutes;
    };
    const Case cases[] = {
        {"blank", "", nullptr, "", noNumber, "480", 480},
        {"eleven digits", "99999999999", nullptr, "", noNumber, "480", 480},
        {"zero", "0", nullptr, "", "", "0", 0},
        {"three zeros", "000", nullptr, "", "", "0", 0},
        {"45", "45", nullptr, "", "", "45", 45},
        {"1,5: the comma is refused as it is typed", "1,5", nullptr, wholeOnly, "", "15", 15},
        {"a paste with letters", nullptr, "12abc", noNumber, "", "480", 480},
    };
    const std::string proj = (dir / "proj").string() + "/";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newProjectIn(proj);
        kel::TEditProjektForm& form = *kel::EditProjektForm;
        std::string whileTyping = "(not reached)", left = "(not reached)";
        QString shown;
        form.RunModal = [&](QDialog& d) {
            d.show();
            QTimer::singleShot(0, [&] {
                kel::SelDataFileForm->OpenDataDialog->selectFile(QString::fromStdString(proj + "fahrt.vmd"));
                kel::SelDataFileForm->OpenDataDialog->accept();
            });
            form.ButtonData->click();
            // Back from the file dialog, the project dialog has the keyboard,
            // as on a desktop.
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == d.windowHandle(); }));
            QLineEdit* field = form.EditMinutes;
            EXPECT_TRUE(field->isEnabled());
            EXPECT_EQ(field->text(), "480");
            field->setFocus(Qt::TabFocusReason);
            field->selectAll();
            kel::test::HideFieldWords();
            if (c.pasted != nullptr) {
                QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClick(field, Qt::Key_Delete);
                QTest::keyClicks(field, QString::fromUtf8(c.typed));
            }
            QApplication::processEvents(); // as between a user's keys
            whileTyping = kel::test::ShownFieldWord();
            kel::test::HideFieldWords();
            // The pointer stands where a tip under the field comes up (a
            // pointer's height below its lower left corner): a word there
            // is taken away by the window system at once.
            const QPoint pointerBefore = QCursor::pos();
            QCursor::setPos(field->mapToGlobal(QPoint(12, field->height() + 16 + 6)));
            QTest::keyClick(field, Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_NE(QApplication::focusWidget(), field);
            left = kel::test::ShownFieldWord();
            if (const QWidget* tip = kel::test::ShownTip())
                EXPECT_FALSE(tip->geometry().contains(QCursor::pos())) << "the word lies under the pointer";
            QCursor::setPos(pointerBefore);
            shown = field->text();
            form.ButtonApply->click();
            d.hide();
            return d.result();
        };
        const std::string name = "minuten" + std::to_string(++n) + ".spj";
        answerFileDialogs({name});
        kel::MainForm->Item("AcDateiProjektNeu")->trigger();
        EXPECT_EQ(whileTyping, c.whileTyping);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(shown.toStdString(), c.shown);
        for (const auto& box : boxes.boxes)
            ADD_FAILURE() << "box: " << box.text.toStdString();
        boxes.boxes.clear();
        // The saved project, as the next opening reads it.
        const std::string text = kel::test::readWholeFile(proj + name);
        std::smatch seconds;
        ASSERT_TRUE(std::regex_search(text, seconds, std::regex("TiA8s=\"?([0-9]+)"))) << text;
        EXPECT_EQ(std::stoi(seconds[1].str()), c.minutes * 60);
        EXPECT_EQ(kel::EditProjektForm->Project.TiA8s, c.minutes * 60);
    }
}

