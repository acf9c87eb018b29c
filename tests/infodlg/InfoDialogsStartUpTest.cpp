// Start-up creates both information windows in their places, and the menu
// item "aktueller Datenblock" shows the current block's report until the
// window is hidden.
#include "tddata/DataModul.h"
#include "tdview/FileInfoReport.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdwidgets/FileInfoForm.h"
#include "tdwidgets/MeasInfoDlg.h"

#include <QPlainTextEdit>
#include <QTimer>

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kel {
namespace {

TEST(InfoDialogsStartUp, CreatedInOrderAndShownFromTheMenu)
{
    const test::TempFolder temp;
    {
        TLangTable texts;
        texts.LoadBuiltin();
        TTremodaStartUp startUp(ProgramFolder(TProgramId::KelTremoda, temp.path()), texts);
        const auto& created = startUp.CreationOrder();
        const auto at = [&](const char* name) {
            return std::find(created.begin(), created.end(), name) - created.begin();
        };
        // at() gives a name's index in the creation order, or created.size() when the name is
        // missing, so these asserts require both windows to be created.
        ASSERT_LT(at("TMeasInfoDlg"), static_cast<long>(created.size()));
        ASSERT_LT(at("TFileInfoForm"), static_cast<long>(created.size()));
        // The measurement dialog must be created directly after the data module.
        EXPECT_EQ(at("TMeasInfoDlg"), at("TDataModul") + 1);
        EXPECT_NE(MeasInfoDlg, nullptr);
        ASSERT_NE(FileInfoForm, nullptr);

        TMultiFileDataStru& b = DataModul->CurData;
        b.FileCount = 1;
        b.FilesSummed = 1;
        b.SetName = "m.vmd";
        b.Files[0].Valid = true;
        b.Files[0].FileName = "m.vmd";
        const std::vector<std::string> lines = FileInfoReportLines(*DataModul, b, texts);
        std::string shown;
        bool wasVisible = false;
        // A zero-delay timer fires only inside a running event loop, so the lambda runs during the
        // menu click. It records whether the window was shown and what it held, then hides it.
        QTimer::singleShot(0, [&] {
            wasVisible = FileInfoForm->isVisible();
            shown = FileInfoForm->FileMemo->toPlainText().toStdString();
            FileInfoForm->hide();
        });
        MainForm->InfoAktMeasDataClick();
        EXPECT_TRUE(wasVisible);
        EXPECT_FALSE(FileInfoForm->isVisible());
        // Only the first line and the line count are compared: n joined lines hold n-1 newlines,
        // so 15 lines give 14 '\n' plus one.
        EXPECT_EQ(shown.substr(0, shown.find('\n')), lines[0]);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n') + 1, static_cast<long>(lines.size()));
    }
    // The start-up object ended with the inner block, and both window pointers must be back to
    // null.
    EXPECT_EQ(MeasInfoDlg, nullptr);
    EXPECT_EQ(FileInfoForm, nullptr);
}

} // namespace
} // namespace kel
