// Both programs walked window by window: every dialog and sub-window a user
// reaches from the menus and the buttons behind them.
#include "EvalRoadUiFixture.h"
#include "EveryDialog.h"

#include "keltransit/KennValMainForm.h"
#include "keltransit/SetupForm.h"
#include "support/ProgramFolder.h"

#include <QApplication>

#include <algorithm>

namespace evalroad_test {
namespace {

// KelTremoda after a first evaluation, its dialogs the real ones from here
// on (the fixture answers the first road's dialogs itself).
class EveryWindow : public EvalRoadUi {
protected:
    void SetUp() override
    {
        EvalRoadUi::SetUp();
        kel::MainForm->OpenDocument = [](const std::string&) { return false; };
        evaluateFromMenu();
        road->OpenDataDialog = [this](const std::string& folder, const std::string& proposed, std::string& chosen) {
            return road->RunOpenDataDialog(folder, proposed, chosen);
        };
        road->InfoDialog = [](const std::string& fileName, kel::TMultiFileDataStru& block) {
            return kel::MeasInfoDlg->Execute(fileName, block);
        };
    }

    // Walks KelTremoda, then KelTransit started in a folder of its own.
    std::vector<QString> walkBoth(const kel::test::TWindowVisitor& visit)
    {
        kel::test::TWalkOptions tremoda;
        tremoda.skip = [](const QAction* a) { return a == kel::MainForm->Item("FileExit"); };
        std::vector<QString> names = kel::test::VisitEveryWindow(*kel::MainForm, "KelTremoda", visit, tremoda);

        kel::MainForm->hide();
        std::filesystem::create_directories(dir / "transit");
        kel::TKennValMainForm transit;
        kel::TSetupForm setup(&transit);
        transit.SetSetupForm(&setup);
        transit.FormCreate(kel::ProgramFolder(kel::TProgramId::KelTransit, dir / "transit"));
        transit.show();
        kel::test::TWalkOptions options;
        options.skip = [&](const QAction* a) { return a == transit.Beenden1; };
        for (const QString& name : kel::test::VisitEveryWindow(transit, "KelTransit", visit, options))
            names.push_back(name);
        return names;
    }
};

// The walk reaches windows that only a button opens, a window a file dialog
// leads to, the sub-windows of the main window, and the converter's setup.
TEST_F(EveryWindow, WalkReachesTheWindowsBehindMenusAndButtons)
{
    std::vector<QString> shownWhenVisited;
    const std::vector<QString> names = walkBoth([&](const kel::test::TOpenedWindow& w) {
        if (w.window->isVisible())
            shownWhenVisited.push_back(w.name);
    });
    std::string all;
    for (const QString& n : names)
        all += n.toStdString() + "\n";
    for (const char* expected : {
             "KelTremoda: kel::TProjVibClassForm",   // "Neues Projekt"
             "KelTremoda: kel::TEditProjektForm",    // behind the class dialog's button
             "KelTremoda: kel::TEditWeightForm",     // behind "Neu" of the definitions
             "KelTremoda: kel::TProjektTemplateForm",
             "KelTremoda: kel::TChartPreviewMod",    // "Drucken"
             "KelTremoda: kel::TExportForm",
             "KelTremoda: kel::TMeasInfoDlg",        // behind the data file dialog
             "KelTremoda: kel::TKennValForm",        // a sub-window
             "KelTransit: kel::TSetupForm",
         })
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.startsWith(expected); }))
            << expected << " not among\n" << all;
    EXPECT_EQ(shownWhenVisited.size(), names.size()) << all;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace evalroad_test
