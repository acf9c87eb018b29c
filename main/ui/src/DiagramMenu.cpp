/*
 * Binds the main window's chart menu items to the diagram window, and lets the diagram show the
 * result table that fits the current data block.
 */
#include "tdui/DiagramMenu.h"

#include "tddata/DataModul.h"
#include "tddiagram/DiaForm.h"
#include "tdui/KennValForm.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdwidgets/MdiChild.h"

namespace kel {

void ShowResultTableOfCurrentBlock()
{
    if (kel::DataModul == nullptr) return;
    const TMultiFileDataStru& block = kel::DataModul->CurData;
    // Blocks with NormCode 100 go to KBfKennValForm and all others to KennValForm; a form that is
    // missing shows nothing.
    if (block.NormCode == 100) {
        if (kel::KBfKennValForm != nullptr) kel::KBfKennValForm->ShowValues(block);
    } else if (kel::KennValForm != nullptr) {
        kel::KennValForm->ShowValues(block);
    }
}

void HideResultTables()
{
    if (kel::KennValForm != nullptr) kel::KennValForm->HideWindow();
    if (kel::KBfKennValForm != nullptr) kel::KBfKennValForm->HideWindow();
}

void ShowDiagramInFront()
{
    if (kel::DiaForm == nullptr || kel::MainForm == nullptr || kel::MainForm->MdiArea == nullptr)
        return;
    ShowMdiChild(*kel::MainForm->MdiArea, *kel::DiaForm, true, true);
}

void BindDiagramMenu(TMainForm& mainForm)
{
    const struct { const char* item; TDiaToolButton button; } charts[] = {
        {"AcShowChartMeas", tbMeas},
        {"AcShowChartRms", tbRms},
        {"AcShowChartAmplit", tbAmplit},
        {"AcShowChartPDS", tbPDS},
    };
    for (const auto& c : charts) {
        mainForm.BindItem(c.item, [button = c.button] {
            // The diagram is brought to the front only when AcShowChart returns 0.
            if (kel::DiaForm != nullptr && kel::DiaForm->AcShowChart(button) == 0) ShowDiagramInFront();
        });
    }
    // Set only when DiaForm exists at binding time.
    if (kel::DiaForm != nullptr) kel::DiaForm->ShowResultTable = ShowResultTableOfCurrentBlock;
}

} // namespace kel
