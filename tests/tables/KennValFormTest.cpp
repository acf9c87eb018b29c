/*
 * Tests the two Kennwerte windows against their table models, using a two-file block whose first
 * channel holds a different value in each file and in the summary. The first two tests show the
 * result form and the KB-F form, compare every grid cell with the model, switch tabs to refill the
 * grid, and hide the window with Escape. The third runs the program start-up, which creates both
 * forms as globals. It then checks that the show action picks the form by the block's NormCode and
 * that destroying the start-up clears both globals.
 */
#include "tdui/KennValForm.h"

#include "TempFolder.h"
#include "tddata/DataModul.h"
#include "tddata/RWBuf.h"
#include "tddata/TdIniFile.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"

#include <QAction>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kel {
namespace {

// A data block file of two files, whose X1 channels differ.
std::unique_ptr<TMultiFileDataStru> TwoFileBlock()
{
    auto b = std::make_unique<TMultiFileDataStru>();
    b->FileCount = 2;
    b->FilesSummed = 2;
    b->MinutesEntered = true;
    b->NormCode = 2;
    b->SetName = "(a, b)";
    for (int i = 0; i < 2; ++i) {
        TMeasFileInfo& f = b->Files[i];
        f.FileName = i == 0 ? "a.vmd" : "b.vmd";
        f.Valid = true;
        f.MeasKind = 1;
        f.ChannelCount = 1;
        f.ChanInfo[0].Active = true;
        f.ChanInfo[0].Used = true;
        f.ChanInfo[0].Direction = 3;
        f.ChanInfo[0].Values[2] = i == 0 ? 0.25 : 0.75;
    }
    // The summary copies file a's channels and then gets its own value, so 0.5 sets it apart from
    // both files (0.25 and 0.75).
    b->SumChanInfo = b->Files[0].ChanInfo;
    b->SumChanInfo[0].Values[2] = 0.5;
    return b;
}

class KennValFormTest : public ::testing::Test {
protected:
    // Every grid cell shows the model's text.
    template <class Form>
    void ExpectModelTexts(const Form& form)
    {
        const TTableCells& cells = form.Table().Cells;
        // Row and column counts are asserted first so the cell loop never indexes past the grid.
        ASSERT_EQ(form.Grid->rowCount(), static_cast<int>(cells.size()));
        ASSERT_EQ(form.Grid->columnCount(), 8);
        for (int r = 0; r < form.Grid->rowCount(); ++r)
            for (int c = 0; c < 8; ++c)
                EXPECT_EQ(form.Grid->item(r, c)->text().toStdString(), cells[r][c]) << r << " " << c;
    }

    test::TempFolder dir_;
    TTdIniFile ini_{dir_ / "KelTremoda.ini", dir_.path().string()};
    std::unique_ptr<TDataModul> data_ = std::make_unique<TDataModul>(ini_);
};

TEST_F(KennValFormTest, ShowsTheModelRefillsOnTabChangeAndHidesOnEscape)
{
    // The form reads the module's current block, so the block is stored there before it is shown.
    data_->CurData = *TwoFileBlock();
    TKennValForm form(*data_);
    EXPECT_FALSE(form.isVisible());
    form.ShowValues(data_->CurData);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Kennwerte       (a, b)"));
    // There are three tabs: the summary first, then one tab per file, so tab 2 is the second file.
    ASSERT_EQ(form.TabControlMFL->count(), 3);
    EXPECT_EQ(form.TabControlMFL->tabText(2), "b.vmd");
    EXPECT_EQ(form.TabControlMFL->currentIndex(), 0);
    ExpectModelTexts(form);
    // Row 1, column 2 is the first value row under the first channel, written with a comma as the
    // decimal separator.
    EXPECT_EQ(form.Grid->item(1, 2)->text(), "0,5");
    EXPECT_EQ(form.Grid->item(1, 0)->text(), "a_w");
    // Odd value rows: light green on the summary, light blue on a file tab.
    EXPECT_EQ(form.Grid->item(1, 2)->background().color(), QColor(192, 220, 192));
    EXPECT_EQ(form.Grid->item(2, 2)->background().color(), QColor(249, 255, 225));
    EXPECT_EQ(form.Grid->item(1, 2)->foreground().color(), QColor(0, 0, 255));

    // Selecting a file tab refills the grid from that file, so b.vmd's 0.75 replaces the summary's
    // 0.5 and the row colour changes.
    form.TabControlMFL->setCurrentIndex(2);
    EXPECT_EQ(form.Grid->item(1, 2)->text(), "0,75");
    EXPECT_EQ(form.Grid->item(1, 2)->background().color(), QColor(223, 235, 255));
    ExpectModelTexts(form);
    form.TabControlMFL->setCurrentIndex(0);
    EXPECT_EQ(form.Grid->item(1, 2)->text(), "0,5");

    // Escape goes to the grid here and to the tab bar in the KB-F test; both hide the window.
    QTest::keyClick(form.Grid, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    // Hiding keeps the contents.
    EXPECT_EQ(form.Grid->item(1, 2)->text(), "0,5");
}

TEST_F(KennValFormTest, KBfFormShowsTheModelAndHidesOnEscape)
{
    TRWBuf rwBuf(dir_.path());
    auto block = TwoFileBlock();
    // Standard 100 is the case the start-up test routes to the KB-F table, whose title adds the
    // first file's start time.
    block->NormCode = 100;
    block->Files[0].StartTime = 45356.5;  // 2024-03-05 12:00:00
    data_->CurData = *block;
    TKBfKennValForm form(*data_, rwBuf);
    form.ShowValues(data_->CurData);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(),
              QString::fromUtf8("Erschütterungs-Kennwerte       (a, b)        05.03.2024  12:00:00"));
    ASSERT_EQ(form.TabControlMFL->count(), 3);
    ExpectModelTexts(form);
    // The KB-F model captions row 1 differently from the result table's a_w.
    EXPECT_EQ(form.Grid->item(1, 0)->text(), "KBfmax");
    form.TabControlMFL->setCurrentIndex(1);
    EXPECT_EQ(form.TabControlMFL->currentIndex(), 1);
    ExpectModelTexts(form);
    QTest::keyClick(form.TabControlMFL, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

// The program creates both windows hidden at start-up; "Kennwerte" opens
// the KB-F table for blocks of standard 100 and the result table otherwise.
TEST(KennValFormStartUp, KennwerteOpensTheTableOfTheStandard)
{
    test::TempFolder dir;
    TLangTable texts;
    auto startUp = std::make_unique<TTremodaStartUp>(ProgramFolder(TProgramId::KelTremoda, dir.path()), texts);
    // The tables are children of the main window's frame.
    MainForm->show();
    ASSERT_NE(KennValForm, nullptr);
    ASSERT_NE(KBfKennValForm, nullptr);
    EXPECT_FALSE(KennValForm->isVisible());
    EXPECT_FALSE(KBfKennValForm->isVisible());
    QAction* show = MainForm->Item("AcShowListKennVal");
    ASSERT_NE(show, nullptr);
    // Disabled until an evaluation has results.
    EXPECT_FALSE(show->isEnabled());

    DataModul->CurData = *TwoFileBlock();
    show->trigger();  // a disabled action runs nothing
    EXPECT_FALSE(KennValForm->isVisible());
    // No evaluation ran, so the action is enabled by hand.
    show->setEnabled(true);
    show->trigger();
    EXPECT_TRUE(KennValForm->isVisible());
    EXPECT_FALSE(KBfKennValForm->isVisible());
    EXPECT_EQ(KennValForm->Table().Cells[1][0], "a_w");

    // The same action now opens the KB-F form instead, because only the standard changed.
    DataModul->CurData.NormCode = 100;
    show->trigger();
    EXPECT_TRUE(KBfKennValForm->isVisible());
    EXPECT_EQ(KBfKennValForm->Table().Cells[1][0], "KBfmax");

    // Destroying the start-up object must also reset the global form pointers.
    startUp.reset();
    EXPECT_EQ(KennValForm, nullptr);
    EXPECT_EQ(KBfKennValForm, nullptr);
}

} // namespace
} // namespace kel
