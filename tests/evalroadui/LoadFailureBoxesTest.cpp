// A file that cannot be loaded as it stands is told once, in the box that
// names the file and the reason, on each road that loads measurement data
// through the program's start-up.
#include "EvalRoadUiFixture.h"

#include "MisnamedFiles.h"

#include "kelsynth/OldFileSynth.h"
#include "support/ErrorCode.h"
#include "tddata/DataBlockFile.h"
#include "tddata/MaskFile.h"
#include "tdeval/WeightDefs.h"
#include "tdui/ProjektForms.h"
#include "tdwidgets/DataDialogs.h"
#include "tdwidgets/DialogModul.h"
#include "tdwidgets/FileDialog.h"

#include "tddiagram/DiaForm.h"

#include <QPushButton>

#include <algorithm>

namespace {

using evalroad_test::EvalRoadUi;
namespace fs = std::filesystem;

class LoadFailureBoxes : public EvalRoadUi {
protected:
    // Older recordings of 8 s per file in dir/meas; the files' names.
    std::vector<std::string> writeOldChain(const std::string& first, int files)
    {
        auto d = kel::synth::DefaultOldDescription();
        d.base.kind = 1;
        d.base.rate = 512.0;
        d.base.samples = 4096;
        d.base.pre = 0;
        for (int c = 0; c < 3; ++c) {
            d.base.channels[c].block = c;
            d.base.channels[c].scale = 0.0001;
        }
        std::vector<std::string> names;
        for (const auto& f : kel::synth::SynthesizeOldChain(d, first, files)) {
            kel::test::writeWholeFile(dir / "meas" / f.name, std::string(f.bytes.begin(), f.bytes.end()));
            names.push_back(f.name);
        }
        return names;
    }

    // "Messdaten auswerten ..." choosing `chosen` once; the dialog, opened
    // again after a failed load, is then cancelled.
    void evaluateOnce(const std::string& chosen)
    {
        bool offered = false;
        road->OpenDataDialog = [&](const std::string&, const std::string&, std::string& name) {
            if (offered)
                return false;
            offered = true;
            name = chosen;
            return true;
        };
        answers = {kel::MeasInfoEvaluate};
        kel::MainForm->Item("Messdatenauswerten1")->trigger();
    }

    // A block whose second member is gone (lost.mfl), an older file whose
    // samples end before its header's count (KURZ.HHD), a chain whose
    // continuation file is gone (KETTE.HHD) and a damaged single file
    // (KAPUTT.HHD); the boxes each of them gives.
    void writeFailingFiles()
    {
        meas = (dir / "meas").string() + "/";
        writeOldChain("TEIL.HHD", 1);
        fs::copy_file(dir / "meas" / "TEIL.HHD", dir / "meas" / "WEG.HHD");
        kel::TMultiFileDataStru loaded;
        ASSERT_EQ(kel::DataModul->LoadFileChain(meas + "TEIL.HHD", loaded), kel::errOk);
        kel::TDataBlockHeader header;
        header.Kind = 1;
        header.FileCount = 2;
        kel::TMeasFileNameList list = {{"TEIL.HHD", loaded.Files[0].HeaderCrc, 1},
                                       {"WEG.HHD", loaded.Files[0].HeaderCrc, 1}};
        ASSERT_EQ(kel::WriteBlockFile(meas + "lost.mfl", header, list), kel::errOk);
        fs::remove(dir / "meas" / "WEG.HHD");
        lostBox = texts.text(289) + "\n" + meas + "WEG.HHD";

        // 8 s announced, 2 s held.
        writeOldChain("KURZ.HHD", 1);
        const auto channels = kel::synth::DefaultOldDescription().base.channels.size();
        fs::resize_file(dir / "meas" / "KURZ.HHD", 400 + 2 * channels * 1024);
        const std::string durations = "\n\n" + meas + "KURZ.HHD\n   Messdauer laut Dateikopf: 8 s, enthalten: 2 s";
        shortEvaluatedBox = texts.text(3007) + durations;
        shortShownBox = texts.text(3550) + durations;

        const auto chain = writeOldChain("KETTE.HHD", 2);
        fs::remove(dir / "meas" / chain[1]);
        chainBox = texts.text(520) + "  (" + texts.text(709) + ")\n" + meas + chain[1];

        writeOldChain("KAPUTT.HHD", 1);
        {
            std::fstream f(dir / "meas" / "KAPUTT.HHD", std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(398);
            const char c = static_cast<char>(f.get() ^ 0xFF);
            f.seekp(398);
            f.put(c);
        }
        damagedBox = texts.text(300) + "  (" + texts.text(705) + ")\n" + meas + "KAPUTT.HHD";
    }

    // The files of writeFailingFiles, and an older file whose mask file is
    // damaged (MASKE.HHD); a data block of each file that loads (the
    // file's stem in lower case, ".mfl").
    void writeBlocksOfFailingFiles()
    {
        writeFailingFiles();
        writeOldChain("MASKE.HHD", 1);
        for (const char* name : {"KURZ.HHD", "MASKE.HHD"}) {
            kel::TMultiFileDataStru loaded;
            ASSERT_EQ(kel::DataModul->LoadFileChain(meas + name, loaded), kel::errOk);
            kel::TDataBlockHeader header;
            header.Kind = 1;
            header.FileCount = 1;
            kel::TMeasFileNameList list = {{name, loaded.Files[0].HeaderCrc, 1, 1}};
            std::string block = fs::path(name).stem().string();
            std::transform(block.begin(), block.end(), block.begin(), ::tolower);
            ASSERT_EQ(kel::WriteBlockFile(meas + block + ".mfl", header, list), kel::errOk);
            if (std::string_view(name) == "MASKE.HHD") {
                loaded.Files[0].MaskCount = 1;
                loaded.Files[0].MaskIntervals[0] = {1.0, 2.0};
                const std::string mask = kel::GetMaskFileName(meas + name);
                ASSERT_EQ(kel::SaveMaskFile(mask, loaded.Files[0]), kel::errOk);
                std::fstream f(mask, std::ios::in | std::ios::out | std::ios::binary);
                f.seekp(70);
                f.put('\x7f');
            }
        }
        maskBox = texts.text(295) + "  (" + texts.text(705) + ")\n" + meas + "MASKE_HHD.msk";
        // A block whose member's header is damaged.
        kel::TDataBlockHeader header;
        header.Kind = 1;
        header.FileCount = 2;
        writeOldChain("GUT.HHD", 1);
        kel::TMultiFileDataStru good;
        ASSERT_EQ(kel::DataModul->LoadFileChain(meas + "GUT.HHD", good), kel::errOk);
        kel::TMeasFileNameList list = {{"GUT.HHD", good.Files[0].HeaderCrc, 1}, {"KAPUTT.HHD", 0, 1}};
        ASSERT_EQ(kel::WriteBlockFile(meas + "kaputt.mfl", header, list), kel::errOk);
        // A damaged description file.
        kel::test::writeWholeFile(meas + "defekt.mfl", std::string(400, '\x01'));
        blockFileBox = texts.text(288) + "  (" + texts.text(705) + ")\n" + meas + "defekt.mfl";
    }

    std::string meas, lostBox, shortEvaluatedBox, shortShownBox, chainBox, damagedBox, maskBox, blockFileBox;
};

TEST_F(LoadFailureBoxes, EachFailureIsToldOnceNamingTheFile)
{
    writeFailingFiles();
    const struct {
        const char* road;
        std::string file;
        std::string box;
    } cases[] = {
        {"Messdaten auswerten", meas + "lost.mfl", lostBox},
        {"Datenblock laden", meas + "lost.mfl", lostBox},
        {"Messdaten auswerten", meas + "KETTE.HHD", chainBox},
        {"Datenblock laden", meas + "KETTE.HHD", chainBox},
        {"Messdaten auswerten", meas + "KAPUTT.HHD", damagedBox},
        {"Datenblock laden", meas + "KAPUTT.HHD", damagedBox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.road) + " " + c.file);
        boxes.boxes.clear();
        if (std::string_view(c.road) == "Datenblock laden")
            road->OpenBlockFile(c.file);
        else
            evaluateOnce(c.file);
        ASSERT_EQ(boxes.boxes.size(), 1u) << (boxes.boxes.empty() ? "" : boxes.boxes.front().text.toStdString());
        EXPECT_EQ(boxes.boxes[0].text.toStdString(), c.box);
    }
}

// The open dialog's preview reads each file the user passes: a file that
// loads, though with a notice, and a data block keep their boxes for the
// moment they are opened; a single file that cannot be loaded says so at
// once, as the user may still pick it (a damaged mask file in the mask
// file's box, not as a fault of the measurement file).
TEST_F(LoadFailureBoxes, PreviewTellsOnlyASingleFileThatFails)
{
    writeBlocksOfFailingFiles();
    ASSERT_FALSE(road->DataDialog.isNull());
    const struct {
        std::string file;
        std::vector<std::string> boxes;
    } cases[] = {
        {meas + "lost.mfl", {}},
        {meas + "KURZ.HHD", {}},
        {meas + "KETTE.HHD", {}},
        {meas + "kurz.mfl", {}},
        {meas + "maske.mfl", {}},
        {meas + "MASKE.HHD", {maskBox}},
        {meas + "KAPUTT.HHD", {damagedBox}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        boxes.boxes.clear();
        road->DataDialog->SelectionChange(QString::fromStdString(c.file));
        std::vector<std::string> shown;
        for (const auto& box : boxes.boxes)
            shown.push_back(box.text.toStdString());
        EXPECT_EQ(shown, c.boxes);
    }
}

// An older file shorter than its header says, and one whose mask file is
// damaged, alone or as a data block's member: one box on each road that
// opens them. The shortened file's box says which file, both durations and
// that what it holds is evaluated (or shown, where nothing is evaluated).
TEST_F(LoadFailureBoxes, ShortFileAndDamagedMaskShowOneBoxOnEveryRoad)
{
    writeBlocksOfFailingFiles();
    kel::TEditProjektForm& form = *kel::EditProjektForm;
    form.CreateWordReport = [](const kel::TProjektData&) { return kel::errOk; };
    const auto openProject = [&](const std::string& spj, QPushButton* kel::TEditProjektForm::*button) {
        kel::DialogModul->RunDialog = [spj](QDialog& d) {
            auto& dialog = static_cast<kel::TFileDialog&>(d);
            dialog.setResult(QDialog::Rejected);
            dialog.selectFile(QString::fromStdString(spj));
            dialog.accept();
            return dialog.result();
        };
        form.RunModal = [&form, button](QDialog& d) {
            d.setResult(0); // as exec() starts; a refused input keeps it
            (form.*button)->click();
            return d.result();
        };
        kel::MainForm->Item("AcDateiProjektLaden")->trigger();
    };
    // "Projekt-Daten auswerten" on a project made current without its
    // dialog (whose check would load the data first).
    const auto evaluateCurrentProject = [&](const std::string& spj) {
        kel::TProjektData p;
        ASSERT_EQ(form.LoadProjectFile(spj, p), kel::errOk);
        const kel::TConfWeightForm& weights = *kel::ConfWeightForm;
        p.WeightID = weights.Definitions[static_cast<std::size_t>(weights.DefaultWholeBody)].Id;
        form.Project = p;
        kel::MainForm->Item("AcDateiProjektCalc")->trigger();
    };
    // Projects of the current layout name one file; old projects list
    // older files, which opening the project loads.
    const kel::TConfWeightForm& definitions = *kel::ConfWeightForm;
    const std::string wholeBody =
        std::to_string(definitions.Definitions[static_cast<std::size_t>(definitions.DefaultWholeBody)].Id);
    const auto project = [&](const std::string& name, const std::string& data) {
        const std::string spj = meas + name + ".spj";
        kel::test::writeWholeFile(spj, "[Data]\r\nVersion=201\r\nVibClass=0\r\nWeightID=\"" + wholeBody +
                                           "\"\r\nMflFile=\"" + data + "\"\r\n");
        return spj;
    };
    const auto oldProject = [&](const std::string& name, const std::string& first, const std::string& second) {
        const std::string spj = meas + name + ".spj";
        kel::test::writeWholeFile(spj, "[Data]\r\nMeasFile1=\"" + first + "\"\r\nMeasFile2=\"" + second + "\"\r\n");
        return spj;
    };
    // The project dialog's check refuses data that do not load, with the
    // loader's reason in its box.
    const std::string refused = texts.text(346) + "\n   " + texts.text(339) + "\n\n";
    const struct {
        const char* road;
        std::string file;
        std::vector<std::string> boxes;
        QMessageBox::Icon icon;
    } cases[] = {
        {"Messdaten auswerten", meas + "KURZ.HHD", {shortEvaluatedBox}, QMessageBox::Warning},
        {"Messdaten auswerten", meas + "kurz.mfl", {shortEvaluatedBox}, QMessageBox::Warning},
        {"Datenblock laden", meas + "KURZ.HHD", {shortShownBox}, QMessageBox::Warning},
        {"Datenblock laden", meas + "kurz.mfl", {shortShownBox}, QMessageBox::Warning},
        {"Projekt auswerten", project("kurz_hhd", "KURZ.HHD"), {shortEvaluatedBox}, QMessageBox::Warning},
        {"Projekt auswerten", project("kurz_mfl", "kurz.mfl"), {shortEvaluatedBox}, QMessageBox::Warning},
        {"Projekt laden", project("kurz_hhd", "KURZ.HHD"), {shortShownBox}, QMessageBox::Warning},
        {"Projekt auswerten", oldProject("kurz_alt", "KURZ.HHD", "GUT.HHD"), {shortEvaluatedBox}, QMessageBox::Warning},
        {"Projekt laden", oldProject("kurz_alt", "KURZ.HHD", "GUT.HHD"), {shortShownBox}, QMessageBox::Warning},
        {"Messdaten auswerten", meas + "MASKE.HHD", {maskBox}, QMessageBox::Critical},
        {"Messdaten auswerten", meas + "maske.mfl", {maskBox}, QMessageBox::Critical},
        {"Datenblock laden", meas + "MASKE.HHD", {maskBox}, QMessageBox::Critical},
        {"Datenblock laden", meas + "maske.mfl", {maskBox}, QMessageBox::Critical},
        {"Projekt auswerten", project("maske_hhd", "MASKE.HHD"), {refused + maskBox}, QMessageBox::Critical},
        {"Projekt auswerten", project("maske_mfl", "maske.mfl"), {refused + maskBox}, QMessageBox::Critical},
        {"Projekt-Daten auswerten", project("kurz_hhd", "KURZ.HHD"), {shortEvaluatedBox}, QMessageBox::Warning},
        {"Projekt-Daten auswerten", project("maske_hhd", "MASKE.HHD"), {maskBox}, QMessageBox::Critical},
        {"Projekt-Daten auswerten", project("maske_mfl", "maske.mfl"), {maskBox}, QMessageBox::Critical},
        {"Projekt laden", oldProject("maske_alt", "GUT.HHD", "MASKE.HHD"), {maskBox}, QMessageBox::Critical},
        {"Messdaten auswerten", meas + "kaputt.mfl", {damagedBox}, QMessageBox::Critical},
        {"Datenblock laden", meas + "kaputt.mfl", {damagedBox}, QMessageBox::Critical},
        {"Messdaten auswerten", meas + "defekt.mfl", {blockFileBox}, QMessageBox::Critical},
        {"Datenblock laden", meas + "defekt.mfl", {blockFileBox}, QMessageBox::Critical},
        {"Projekt laden", oldProject("kaputt_alt", "GUT.HHD", "KAPUTT.HHD"), {damagedBox}, QMessageBox::Critical},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.road) + " " + c.file);
        boxes.boxes.clear();
        const std::string_view how(c.road);
        if (how == "Datenblock laden")
            road->OpenBlockFile(c.file);
        else if (how == "Messdaten auswerten")
            evaluateOnce(c.file);
        else if (how == "Projekt-Daten auswerten")
            evaluateCurrentProject(c.file);
        else
            openProject(c.file, how == "Projekt auswerten" ? &kel::TEditProjektForm::ButtonEvaluate
                                                            : &kel::TEditProjektForm::ButtonApply);
        std::vector<std::string> shown;
        for (const auto& box : boxes.boxes)
            shown.push_back(box.text.toStdString());
        EXPECT_EQ(shown, c.boxes);
        if (!boxes.boxes.empty()) {
            EXPECT_EQ(boxes.boxes[0].icon, c.icon);
        }
    }
}

// The notice about a file shorter than its header says comes up over the
// new block's curves (the diagram names the new file), not over those of
// the measurement shown before, on each road that shows a block unevaluated.
TEST_F(LoadFailureBoxes, ShortFileNoticeComesUpOverTheNewBlock)
{
    writeBlocksOfFailingFiles();
    kel::TEditProjektForm& form = *kel::EditProjektForm;
    std::vector<std::string> seen; // the diagram's caption as each box comes up ("": none shown)
    kel::MainForm->MessageBoxAsk = [this, &seen](QMessageBox& box) {
        seen.push_back(kel::DiaForm->isVisible() ? kel::DiaForm->windowTitle().toStdString() : std::string());
        return boxes.ask()(box);
    };
    const std::string spj = meas + "kurz_hhd.spj";
    kel::test::writeWholeFile(spj, "[Data]\r\nMeasFile1=\"KURZ.HHD\"\r\nMeasFile2=\"GUT.HHD\"\r\n");
    const struct {
        const char* road;
        std::string file;
        std::string named; // the file the diagram names while the notice shows
    } cases[] = {
        {"Datenblock laden", meas + "KURZ.HHD", "KURZ.HHD"},
        {"Datenblock laden", meas + "kurz.mfl", "kurz.mfl"},
        {"Projekt laden", spj, "(KURZ.HHD, GUT.HHD)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.road) + " " + c.file);
        // The fixture's measurement on screen first.
        ASSERT_EQ(road->OpenBlockFile(file), kel::errOk);
        ASSERT_TRUE(kel::DiaForm->isVisible());
        ASSERT_TRUE(kel::DiaForm->windowTitle().endsWith("road.vmd")) << kel::DiaForm->windowTitle().toStdString();
        boxes.boxes.clear();
        seen.clear();
        if (std::string_view(c.road) == "Datenblock laden") {
            road->OpenBlockFile(c.file);
        } else {
            kel::DialogModul->RunDialog = [&c](QDialog& d) {
                auto& dialog = static_cast<kel::TFileDialog&>(d);
                dialog.setResult(QDialog::Rejected);
                dialog.selectFile(QString::fromStdString(c.file));
                dialog.accept();
                return dialog.result();
            };
            form.RunModal = [&form](QDialog& d) {
                d.setResult(0);
                form.ButtonApply->click();
                return d.result();
            };
            kel::MainForm->Item("AcDateiProjektLaden")->trigger();
        }
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text.toStdString(), shortShownBox);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].empty() || seen[0].find(c.named) != std::string::npos) << seen[0];
        EXPECT_EQ(seen[0].find("road.vmd"), std::string::npos) << seen[0];
    }
}

// A meter file renamed to another kind's extension, and bytes of no meter
// file, on both roads that open a measurement: one box names the file and
// its reader's reason, nothing is loaded and no file is written (the first
// evaluation makes the empty cache folder).
TEST_F(LoadFailureBoxes, AFileThatIsNotWhatItsNameSaysIsRefused)
{
    meas = (dir / "meas").string() + "/";
    const kel::test::MeterKind kinds[] = {kel::test::MeterKind::Raw, kel::test::MeterKind::Level,
                                          kel::test::MeterKind::Older};
    std::vector<std::string> reasons;
    for (int text : {702, 704, 705, 706}) // read error, file structure, damaged, version
        reasons.push_back(texts.text(text));
    const auto filesNow = [this] {
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file())
                files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        return files;
    };
    int index = 0;
    for (const kel::test::MeterContent& content : kel::test::MeterContents()) {
        for (const kel::test::MeterKind kind : kinds) {
            if (content.kind == kind)
                continue;
            const std::string file = meas + "f" + std::to_string(index++) + kel::test::ExtensionOf(kind);
            kel::test::writeWholeFile(file, std::string(content.bytes.begin(), content.bytes.end()));
            for (const char* way : {"Messdaten auswerten", "Datenblock laden"}) {
                SCOPED_TRACE(content.name + " as " + file + ", " + way);
                const auto before = filesNow();
                boxes.boxes.clear();
                if (std::string_view(way) == "Datenblock laden")
                    road->OpenBlockFile(file);
                else
                    evaluateOnce(file);
                ASSERT_EQ(boxes.boxes.size(), 1u) << (boxes.boxes.empty() ? "" : boxes.boxes.front().text.toStdString());
                const std::string box = boxes.boxes[0].text.toStdString();
                EXPECT_TRUE(std::any_of(reasons.begin(), reasons.end(), [&](const std::string& reason) {
                    return box == texts.text(300) + "  (" + reason + ")\n" + file;
                })) << box;
                EXPECT_EQ(kel::DataModul->CurData.FileCount, 0);
                EXPECT_EQ(filesNow(), before);
            }
        }
    }
}

} // namespace
