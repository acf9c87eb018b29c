/*
 * Starts the program in a temporary program folder and replaces the main form's message box,
 * document opener and beep, and the export form's save and range dialogs, with hooks that record
 * what they were asked. evaluate() writes a synthesized meter file into the folder's "meas"
 * directory and runs it through the main window's evaluation menu item, with the open and
 * information dialogs answered by hooks, so the export items have a block to work on. Before
 * triggering a menu item, a test sets nextFile, adjustDialog or chooseDefinition; afterwards it
 * reads requests, boxes, opened and beeps.
 */
#pragma once
// The program started in a folder of its own, a kelsynth meter file
// evaluated through the main window's road, and hooks in place of the
// export form's save dialogs and range dialog.
#include "MainWinFixture.h"

#include "kelsynth/Synth.h"
#include "tddata/DataModul.h"
#include "tddata/Progress.h"
#include "tdui/ExportForm.h"
#include "tdui/MainEvalRoad.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdview/MeasInfo.h"
#include "tdwidgets/MeasInfoDlg.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QMenu>

#include <fstream>
#include <functional>

namespace exports_test {

using mainwin_test::BoxRecorder;
using mainwin_test::TempProgramFolder;
namespace fs = std::filesystem;

// Reads in binary mode, so CR LF line ends come back exactly as they were written.
inline std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A whole-body file of 8 s at 1024 Hz.
inline kel::synth::Description wholeBody()
{
    // 8192 samples at 1024 Hz make 8 s; with no pre-trigger samples, block time 0 is the first
    // sample.
    auto d = kel::synth::DefaultDescription();
    d.rate = 1024.0;
    d.samples = 8192;
    d.pre = 0;
    return d;
}

class ExportUi : public TempProgramFolder {
protected:
    void SetUp() override
    {
        TempProgramFolder::SetUp();
        texts.LoadBuiltin();
        startUp = std::make_unique<kel::TTremodaStartUp>(kel::ProgramFolder(kel::TProgramId::KelTremoda, dir),
                                                         texts, kel::TStartUpOptions{false, ','});
        kel::MainForm->MessageBoxAsk = boxes.ask();
        kel::MainForm->OpenDocument = [this](const std::string& path) {
            opened.push_back(path);
            return true;
        };
        kel::MainForm->Beep = [this] { ++beeps; };
        // The start-up above creates the export form, so the hooks below can only be installed
        // after it.
        export_ = kel::ExportForm;
        ASSERT_NE(export_, nullptr);
        // Each request is kept in order, so a test can count them; the answer is whatever nextFile
        // holds at that moment.
        export_->AskFileName = [this](const kel::TSaveFileRequest& request) {
            requests.push_back(request);
            return nextFile;
        };
        // Stands in for the modal dialog: adjustDialog, when set, edits the form's state, and 1 is
        // returned in place of the dialog's result.
        export_->RunDialog = [this](kel::TExportForm& form) {
            if (adjustDialog) adjustDialog(form);
            return 1;
        };
        export_->Services.Progress = &progress;
    }
    void TearDown() override
    {
        // The program's start-up is released before the base fixture's own teardown runs.
        startUp.reset();
        TempProgramFolder::TearDown();
    }

    void evaluate() { evaluate(wholeBody(), "exp.vmd"); }

    // Evaluates the file the description makes through "Messdaten
    // auswerten"; the road must show no box.
    void evaluate(const kel::synth::Description& d, const std::string& name)
    {
        const auto bytes = kel::synth::Synthesize(d);
        const std::string file = (dir / "meas" / name).string();
        fs::create_directories(dir / "meas");
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        kel::TMainEvalRoad* road = kel::MainEvalRoad;
        // Whatever folder and filter are offered, the chosen file is the one just written.
        road->OpenDataDialog = [file](const std::string&, const std::string&, std::string& chosen) {
            chosen = file;
            return true;
        };
        road->InfoDialog = [this](const std::string& name, kel::TMultiFileDataStru& block) {
            kel::MeasInfoDlg->Prepare(name, block);
            // With no definition named, the dialog keeps its preselected weighting definition.
            if (!chooseDefinition.empty()) {
                QComboBox* box = kel::MeasInfoDlg->ComboBoxNorm;
                const int index = box->findText(QString::fromStdString(chooseDefinition));
                EXPECT_GE(index, 0) << chooseDefinition;
                box->setCurrentIndex(index);
            }
            return kel::MeasInfoDlg->Finish(kel::MeasInfoEvaluate, block);
        };
        road->Progress = &progress;
        kel::MainForm->Item("Messdatenauswerten1")->trigger();
        // The streamed message is evaluated only when the assertion fails, so front() is reached
        // only when there is a box.
        ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text.toStdString();
        kel::MainForm->show();
        // Lets queued events run before the test goes on to the chart and menus.
        QApplication::processEvents();
    }

    // The last box's text, or "".
    std::string lastBox() const
    {
        return boxes.boxes.empty() ? std::string() : boxes.boxes.back().text.toStdString();
    }

    bool itemEnabled(const char* name)
    {
        // Emitting aboutToShow updates the items' enabled state the way opening the Export menu
        // does, before it is read.
        emit kel::MainForm->Export1->aboutToShow();
        return kel::MainForm->Item(name)->isEnabled();
    }

    kel::TLangTable texts;
    std::unique_ptr<kel::TTremodaStartUp> startUp;
    BoxRecorder boxes;
    kel::TFakeProgress progress;
    kel::TExportForm* export_ = nullptr;
    // One entry for each AskFileName call, in call order.
    std::vector<kel::TSaveFileRequest> requests;
    std::string nextFile;
    // Empty means the range dialog's state is left as prepared.
    std::function<void(kel::TExportForm&)> adjustDialog;
    // The weighting definition picked in the information dialog ("": its
    // preselection).
    std::string chooseDefinition;
    std::vector<std::string> opened;
    // Counts MainForm->Beep calls over the whole test.
    int beeps = 0;
};

} // namespace exports_test
