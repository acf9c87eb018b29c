/*
 * Two actions that edit measurement data. EditDataBlock edits either a new block or the current
 * block's file list, asks for a name, writes the block to an .mfl file, stores its mode and
 * folder, and opens it. MessdatenbearbeitenItemClick runs the mask editor on the current block;
 * when masks changed, it either evaluates again after the user agrees or redraws the diagram.
 * Editors and forms are used only when their callback or global pointer is set.
 */
#include "tdui/MainEvalRoad.h"

#include "support/IniFile.h"
#include "tddata/ConfigData.h"
#include "tddata/DataModul.h"
#include "tddata/MainServices.h"
#include "tddiagram/DiaForm.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdwidgets/BlockEditDialog.h"
#include "tdwidgets/DataDialogs.h"

#include <filesystem>

namespace kel {
namespace {

constexpr int kTextMasksChanged = 104;
constexpr int kTextStartEvaluation = 105;

void beep()
{
    // Beeps only if a main form exists and has a Beep callback.
    if (kel::MainForm != nullptr && kel::MainForm->Beep)
        kel::MainForm->Beep();
}

} // namespace

int TMainEvalRoad::EditDataBlock(bool isNew)
{
    if (kel::DataModul == nullptr)
        return -1;
    TDataModul& data = *kel::DataModul;
    TDataBlockHeader header;
    TMeasFileNameList entries;
    std::string name;
    if (isNew) {
        header.Kind = data.GetMeasMode();
        std::string path;
        data.GetMeasDataPath(path);
        if (!path.empty() && path.back() != '/')
            path += '/';
        name = path + "*.mfl";
    } else {
        data.GetMeasFileName(name);
        std::error_code ec;
        // The error_code overload makes a missing or unreadable path count as "not a file" instead
        // of throwing.
        if (name.empty() || !std::filesystem::is_regular_file(std::filesystem::path(name), ec)) {
            beep();
            return -1;
        }
        const int code = BlockToFileList(data.CurData, header, entries);
        if (code != 0)
            return code;
    }

    // The result stays 2 when no editor is available. Only a result of 1 with at least one file
    // goes on to saving.
    int result = 2;
    if (BlockEditor)
        result = BlockEditor(name, header, isNew, entries);
    else if (kel::EditFileListForm != nullptr)
        result = kel::EditFileListForm->Execute(name, header, isNew, entries);
    if (result != 1 || header.FileCount <= 0)
        return result;

    std::string comment = header.Comment;
    const bool chosen = SaveBlockDialog ? SaveBlockDialog(name, comment)
                        : kel::SelDataFileForm != nullptr
                            ? kel::SelDataFileForm->SelectListFileToSave(name, comment, false)
                            : false;
    if (!chosen)
        return result;
    // For example, "run" and "run.txt" both become "run.mfl".
    name = std::filesystem::path(name).replace_extension(".mfl").string();
    header.Comment = std::string(cutToChars(comment, 255));
    const int code = WriteBlockFile(name, header, entries, texts_, kel::MainForm);
    if (code != 0)
        return code;
    data.SetMeasMode(header.Kind);
    // The folder is stored with a trailing slash, matching the form expected at the start of this
    // method.
    data.SetMeasDataPath(std::filesystem::path(name).parent_path().string() + "/");
    return OpenBlockFile(name);
}

} // namespace kel

namespace kel {

void TMainEvalRoad::MessdatenbearbeitenItemClick()
{
    if (kel::DataModul == nullptr)
        return;
    TMultiFileDataStru& block = kel::DataModul->CurData;
    if (block.FileCount <= 0 || !MaskEditor) {
        beep();
        return;
    }
    bool changed = false;
    if (MaskEditor(block, changed) != 0 || !changed)
        return;
    // The user is asked only when sums already exist. A Yes evaluates again instead of redrawing.
    if (block.SumValid && kel::MainForm != nullptr &&
        kel::MainForm->MessageDialog(texts_.text(kTextMasksChanged) + "\r\n" + texts_.text(kTextStartEvaluation),
                                     mkWarning, mbYes | mbNo) == mrYes) {
        EvaluateAndShow();
        return;
    }
    if (kel::DiaForm == nullptr)
        return;
    kel::DiaForm->ClearTraces(true);
    // Without a config form, a default-constructed configuration is used.
    kel::DiaForm->ShowChart(0, false, kel::ConfigForm != nullptr ? kel::ConfigForm->ConfigData : TConfigData{}, false);
    kel::DiaForm->RedoChart();
    // The unweighted signals were kept with the bridges of the old masks.
    kel::DiaForm->RefillShownTraces();
}

} // namespace kel
