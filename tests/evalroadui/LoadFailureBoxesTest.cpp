// A file that cannot be loaded as it stands is told once, in the box that
// names the file and the reason, on each road that loads measurement data
// through the program's start-up.
#include "EvalRoadUiFixture.h"

#include "kelsynth/OldFileSynth.h"
#include "support/ErrorCode.h"
#include "tddata/DataBlockFile.h"
#include "tdwidgets/DataDialogs.h"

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

        writeOldChain("KURZ.HHD", 1);
        const auto channels = kel::synth::DefaultOldDescription().base.channels.size();
        fs::resize_file(dir / "meas" / "KURZ.HHD", 400 + 2 * channels * 1000);
        shortBox = meas + "KURZ.HHD  (" + texts.text(704) + ")\n" +
                   "laut Dateikopf 4096 Messwerte je Kanal, die Datei enthält 1000";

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

    std::string meas, lostBox, shortBox, chainBox, damagedBox;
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
        {"Datenblock laden", meas + "KURZ.HHD", shortBox},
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
// once, as the user may still pick it.
TEST_F(LoadFailureBoxes, PreviewTellsOnlyASingleFileThatFails)
{
    writeFailingFiles();
    ASSERT_FALSE(road->DataDialog.isNull());
    const struct {
        std::string file;
        std::vector<std::string> boxes;
    } cases[] = {
        {meas + "lost.mfl", {}},
        {meas + "KURZ.HHD", {}},
        {meas + "KETTE.HHD", {}},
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

} // namespace
