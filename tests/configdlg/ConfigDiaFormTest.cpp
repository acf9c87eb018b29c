// The diagram configuration dialog as the user drives it: editing one
// control and pressing OK changes exactly that field of the configuration,
// which then saves and loads as a configuration file; Cancel and fixed
// channels leave it alone.
#include "tdwidgets/ConfigDiaForm.h"
#include "FieldWords.h"

#include "support/ErrorCode.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QButtonGroup>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QTimer>

#include "TabChain.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace kel {
namespace {

// Runs the modal dialog on cfg; act works the controls while it is shown.
int runDialog(TConfigDiaForm& form, bool channelsEditable, TConfigData& cfg,
              const std::function<void(TConfigDiaForm&)>& act)
{
    QTimer::singleShot(0, &form, [&form, &act] { act(form); });
    return form.Execute(channelsEditable, cfg);
}

TEST(ConfigDiaForm, OkChangesExactlyTheEditedFieldAndItSavesAsAFile)
{
    const test::TempFolder temp;
    const struct {
        const char* name;
        std::function<void(TConfigDiaForm&)> edit;
        std::function<void(TConfigData&)> expected;
    } rows[] = {
        {"colour of X1", [](TConfigDiaForm& f) {
             f.CheckListChannels->setCurrentRow(0);   // X1: direction 3
             f.ListBoxColor->setCurrentRow(8);
         }, [](TConfigData& c) { c.Channel[3].Color = 0xFFFF00; }}, // aqua
        {"pen and pane of Z2", [](TConfigDiaForm& f) {
             f.CheckListChannels->setCurrentRow(5);   // Z2: direction 2
             f.ListBoxStyle->setCurrentRow(3);
             f.ListBoxAxis->setCurrentRow(0);
         }, [](TConfigData& c) { c.Channel[2].PenStyle = psDashDot; c.Channel[2].Width = 1; c.Channel[2].Pane = 0; }},
        {"noise shown", [](TConfigDiaForm& f) { f.CheckListChannels->item(6)->setCheckState(Qt::Checked); },
         [](TConfigData& c) { c.Channel[6].Visible = 1; }},
        {"none shown", [](TConfigDiaForm& f) { f.ButtonSelectNone->click(); },
         [](TConfigData& c) { for (int d = 0; d < 6; ++d) c.Channel[static_cast<std::size_t>(d)].Visible = 0; }},
        {"typed r.m.s. maximum", [](TConfigDiaForm& f) {
             f.FrameRms->EditYVal->clear();
             QTest::keyClicks(f.FrameRms->EditYVal, "0x,25");  // the x is discarded
             f.FrameRms->EditYValExit();
             f.FrameRms->CheckBoxAuto->setChecked(false);
         }, [](TConfigData& c) { c.YMode[1].Max = 0.25; c.YMode[1].Auto = 0; }},
        {"time of day", [](TConfigDiaForm& f) { f.TimeModeButtons->button(1)->setChecked(true); },
         [](TConfigData& c) { c.TimeMode = 1; }},
        {"headline", [](TConfigDiaForm& f) { f.CheckBoxShowHeadLine->click(); },
         [](TConfigData& c) { c.ShowHeadLine = 1; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TConfigData cfg = defaultConfigData();
        cfg.WeightConfID = {3, 4, 5};
        cfg.Reserved1952[100] = 0xEE;
        TConfigData expected = cfg;
        row.expected(expected);
        expected.Modified = 1;

        TConfigDiaForm form;
        const int result = runDialog(form, true, cfg, [&row](TConfigDiaForm& f) {
            row.edit(f);
            f.ButtonOk->click();
        });
        EXPECT_EQ(result, kModalOk);
        EXPECT_EQ(cfg, expected);

        const std::string file = (temp / "dia.cfd").string();
        ASSERT_EQ(TConfigForm::SaveConfigFile(file, cfg), errOk);
        TConfigData loaded = defaultConfigData();
        ASSERT_EQ(TConfigForm::LoadConfigFile(file, loaded), errOk);
        expected.Modified = 0;
        EXPECT_EQ(loaded, expected);
    }
}

// Tab follows the layout, top to bottom and left to right: the channel
// list and its buttons, the time axis choice at the left, then the headline
// and the folder switches beside it, one above the other.
TEST(ConfigDiaForm, TabFollowsTheLayout)
{
    TConfigDiaForm form;
    form.show();
    const std::vector<QWidget*> chain = test::tabChain(&form);
    const std::vector<QWidget*> expected = {form.CheckListChannels, form.ListBoxColor, form.ListBoxStyle,
                                            form.ListBoxAxis,       form.ButtonSelectAll, form.ButtonSelectNone,
                                            form.TimeModeButtons->button(0), form.TimeModeButtons->button(1),
                                            form.CheckBoxShowHeadLine, form.CheckBoxShowPath};
    int last = -1;
    for (QWidget* w : expected) {
        SCOPED_TRACE(w->objectName().isEmpty() ? w->metaObject()->className() : qPrintable(w->objectName()));
        const int at = test::tabIndex(chain, w);
        EXPECT_GT(at, last);
        last = at;
    }
    form.hide();
}

// A typed Y value shows whole once it is left, however many digits the
// general format gives it: a field cut at its left end read 0,1234568 as
// "1234568". The dialog still fits a 1280-pixel screen. Left with Tab
// holding no number, the value before stays and the field says so.
TEST(ConfigDiaForm, TypedYValuesShowWhole)
{
    TConfigDiaForm form(nullptr, langTable(), ',');
    TConfigData cfg = defaultConfigData();
    form.Prepare(true, cfg);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // A text that is no number (blank, a lone sign) leaves the value before
    // with a word; it became 0 unseen.
    const std::string noNumber = "Keine Zahl: der Wert davor bleibt stehen.";
    const struct {
        const char* typed;
        const char* shown;
        std::string note;
    } values[] = {
        {"0,123456789", "0,1234568", ""},
        {"-0,0000000000000123456789", "-1,234568E-14", ""},
        {"-99999999999999999999", "-1E20", ""},
        {"-0,0001234567", "-0,0001234567", ""},
        {"", "-0,0001234567", noNumber},
        {"-", "-0,0001234567", noNumber},
        {"0", "0", ""},
    };
    for (TFrameYMode* frame : {form.FrameMeas, form.FrameRms, form.FrameAmplit, form.FramePDS})
        for (const auto& v : values) {
            SCOPED_TRACE(frame->GroupBox->title().toStdString() + ": \"" + v.typed + "\"");
            QLineEdit* field = frame->EditYVal;
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, v.typed);
            kel::test::HideFieldWords();
            QTest::keyClick(field, Qt::Key_Tab);
            QApplication::processEvents();
            ASSERT_EQ(field->text().toStdString(), v.shown);
            EXPECT_EQ(kel::test::ShownFieldWord(), v.note);
            EXPECT_EQ(formatYValue(frame->YValue, ','), v.shown);
            QStyleOptionFrame option;
            option.initFrom(field);
            option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
            const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
            EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()) + 2 * 2, contents.width());
        }
    EXPECT_LE(form.frameGeometry().width(), 1280);
    form.hide();
}

TEST(ConfigDiaForm, CancelAndFixedChannelsLeaveTheConfiguration)
{
    const TConfigData given = defaultConfigData();
    TConfigDiaForm form;

    // Edits, then Cancel.
    TConfigData cfg = given;
    int result = runDialog(form, true, cfg, [](TConfigDiaForm& f) {
        f.ButtonSelectAll->click();
        f.CheckListChannels->setCurrentRow(1);
        f.ListBoxColor->setCurrentRow(12);
        f.CheckBoxShowPath->click();
        f.ButtonQuit->click();
    });
    EXPECT_EQ(result, kModalCancel);
    EXPECT_EQ(cfg, given);

    // Closed without a button.
    result = runDialog(form, true, cfg, [](TConfigDiaForm& f) {
        f.ListBoxAxis->setCurrentRow(4);
        f.reject();
    });
    EXPECT_EQ(result, kModalCancel);
    EXPECT_EQ(cfg, given);

    // Channels fixed: the check marks cannot change, OK writes them back as
    // they were. The noise channel greys out its pen and pane lists.
    bool styleEnabled = true;
    bool paneEnabled = true;
    result = runDialog(form, false, cfg, [&](TConfigDiaForm& f) {
        EXPECT_FALSE(f.ButtonSelectAll->isEnabled());
        f.CheckListChannels->item(0)->setCheckState(Qt::Unchecked);
        f.CheckListChannels->item(6)->setCheckState(Qt::Checked);
        f.CheckListChannels->setCurrentRow(6);
        styleEnabled = f.ListBoxStyle->isEnabled();
        paneEnabled = f.ListBoxAxis->isEnabled();
        f.ButtonOk->click();
    });
    EXPECT_FALSE(styleEnabled);
    EXPECT_FALSE(paneEnabled);
    EXPECT_EQ(result, kModalCancel) << "OK without a change";
    EXPECT_EQ(cfg, given);
    EXPECT_EQ(cfg.Modified, 0);
}

// The settings menu opens the dialog on the program's configuration; a
// confirmed change reaches the diagrams and is saved at the end of the run.
TEST(ConfigDiaForm, StartUpWiresTheMenuAndSavesTheChangeAtTheEnd)
{
    const test::TempFolder temp;
    TConfigData expected;
    int refreshes = 0;
    {
        TLangTable texts;
        texts.LoadBuiltin();
        TTremodaStartUp startUp(ProgramFolder(TProgramId::KelTremoda, temp.path()), texts);
        const auto& created = startUp.CreationOrder();
        const auto at = [&](const char* name) { return std::find(created.begin(), created.end(), name) - created.begin(); };
        ASSERT_LT(at("TConfigDiaForm"), static_cast<long>(created.size()));
        EXPECT_EQ(at("TConfigDiaForm"), at("TConfigForm") + 1);
        ASSERT_NE(ConfigForm, nullptr);
        ASSERT_NE(ConfigDiaForm, nullptr);
        EXPECT_EQ(ConfigForm->ConfigData, defaultConfigData()) << "no file yet: the defaults";
        MainForm->DiagramsRefresh = [&refreshes] { ++refreshes; };

        QAction* item = MainForm->Item("AcEinstellDiagram");
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        EXPECT_EQ(item->text(), QString::fromUtf8("Diagrammvorgaben ändern ..."));

        // Cancel: nothing changes, the diagrams are not told.
        QTimer::singleShot(0, ConfigDiaForm, [] { ConfigDiaForm->ButtonQuit->click(); });
        item->trigger();
        EXPECT_EQ(refreshes, 0);
        EXPECT_EQ(ConfigForm->ConfigData.Modified, 0);

        QTimer::singleShot(0, ConfigDiaForm, [] {
            ConfigDiaForm->CheckBoxShowPath->click();
            ConfigDiaForm->ButtonOk->click();
        });
        item->trigger();
        EXPECT_EQ(refreshes, 1);
        expected = defaultConfigData();
        expected.WeightConfID = ConfigForm->ConfigData.WeightConfID;
        expected.ShowPath = 1;
        expected.Modified = 1;
        EXPECT_EQ(ConfigForm->ConfigData, expected);
    }
    EXPECT_EQ(ConfigForm, nullptr);
    EXPECT_EQ(ConfigDiaForm, nullptr);
    TConfigData saved;
    ASSERT_EQ(TConfigForm::LoadConfigFile((temp / "default.cfd").string(), saved), errOk);
    expected.Modified = 0;
    EXPECT_EQ(saved, expected);
}

} // namespace
} // namespace kel
