// Buttons pressed any way a user can: a click, Space, or the action of the
// accessibility interface (which toggles a checkable button without a
// click). Each way does the same, through the real start-up and windows;
// and no checkable button of the program reacts to a click alone.
#include "EvalRoadUiFixture.h"

#include "ButtonBindings.h"
#include "tdui/CursGraphForm.h"
#include "tdui/EditMaskForm.h"
#include "tdui/ExportForm.h"

#include <qcustomplot.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <set>

namespace {

using evalroad_test::EvalRoadUi;

// The ways of pressing a button.
enum class TPress { Click, Space, Accessible };

const char* pressName(TPress p)
{
    return p == TPress::Click ? "click" : p == TPress::Space ? "Space" : "accessibility action";
}

void press(QAbstractButton* button, TPress how)
{
    switch (how) {
    case TPress::Click:
        // A radio button or check box takes the click on its mark.
        QTest::mouseClick(button, Qt::LeftButton, {},
                          button->isCheckable() && qobject_cast<QToolButton*>(button) == nullptr
                              ? QPoint(button->height() / 2, button->height() / 2)
                              : button->rect().center());
        break;
    case TPress::Space:
        QTest::keyClick(button, Qt::Key_Space);
        break;
    case TPress::Accessible: {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(a, nullptr);
        QAccessibleActionInterface* actions = a->actionInterface();
        ASSERT_NE(actions, nullptr);
        const QStringList names = actions->actionNames();
        ASSERT_FALSE(names.isEmpty()) << button->objectName().toStdString();
        actions->doAction(names.front());
        // A plain button's press is an animated click.
        QTest::qWait(button->isCheckable() ? 0 : 200);
        break;
    }
    }
}

const TPress allWays[] = {TPress::Click, TPress::Space, TPress::Accessible};

// The diagram's chart buttons and switches: each way of pressing shows the
// chart or switches the weighting and the autoscale as a click does.
TEST_F(EvalRoadUi, DiagramButtonsDoTheSameForEveryWayOfPressing)
{
    evaluateFromMenu();
    kel::TDiaForm& dia = *kel::DiaForm;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dia));
    for (const TPress how : allWays) {
        SCOPED_TRACE(pressName(how));
        for (const auto& [button, kind] : {std::pair{kel::tbMeas, 0}, std::pair{kel::tbAmplit, 2},
                                           std::pair{kel::tbPDS, 3}, std::pair{kel::tbRms, 1}}) {
            SCOPED_TRACE(dia.ToolButtons[button]->objectName().toStdString());
            press(dia.ToolButtons[button], how);
            EXPECT_TRUE(dia.ToolButtons[button]->isChecked());
            EXPECT_EQ(dia.Setup.Kind, kind);
            EXPECT_TRUE(dia.Chart1->isVisible());
        }
        const bool weighted = dia.Setup.Weighted;
        press(dia.ToolButtons[kel::tbWeighting], how);
        EXPECT_NE(dia.Setup.Weighted, weighted);
        EXPECT_EQ(dia.Setup.Weighted, dia.ToolButtons[kel::tbWeighting]->isChecked());
        const bool autoscale = kel::ConfigForm->GetAutoScale(dia.Setup.Role, dia.Setup.Kind);
        press(dia.ToolButtons[kel::tbAutoScale], how);
        EXPECT_NE(kel::ConfigForm->GetAutoScale(dia.Setup.Role, dia.Setup.Kind), autoscale);
        EXPECT_EQ(dia.Setup.AutoScale, dia.ToolButtons[kel::tbAutoScale]->isChecked());
    }
}

// The export dialog's range choice: "Vorgabe" opens the range fields and
// the whole range closes them, whichever way it is pressed.
TEST_F(EvalRoadUi, ExportRangeChoiceDoesTheSameForEveryWayOfPressing)
{
    evaluateFromMenu();
    for (const TPress how : allWays) {
        SCOPED_TRACE(pressName(how));
        bool ran = false;
        kel::ExportForm->RunDialog = [&](kel::TExportForm& form) {
            ran = true;
            form.show();
            QApplication::processEvents();
            EXPECT_TRUE(form.RangeWhole->isChecked());
            EXPECT_FALSE(form.EditXMin->isEnabled());
            press(form.RangeGiven, how);
            EXPECT_TRUE(form.RangeGiven->isChecked());
            EXPECT_EQ(form.State.Range, kel::TExportRange::Given);
            EXPECT_TRUE(form.EditXMin->isEnabled());
            EXPECT_TRUE(form.EditXMax->isEnabled());
            press(form.RangeWhole, how);
            EXPECT_EQ(form.State.Range, kel::TExportRange::Whole);
            EXPECT_FALSE(form.EditXMin->isEnabled());
            form.hide();
            return 2;
        };
        kel::MainForm->Item("DatenExportItem")->trigger();
        EXPECT_TRUE(ran);
    }
    kel::ExportForm->RunDialog = nullptr;
}

// Every checkable button of every window the program shows (its forms, the
// diagrams of the cursor graph and the mask editor, each dialog the menus
// open) acts on its state change, not on a click alone.
TEST_F(EvalRoadUi, NoCheckableButtonReactsToAClickAlone)
{
    kel::MainForm->OpenDocument = [](const std::string&) { return false; };
    evaluateFromMenu();
    std::set<std::string> found;
    const auto check = [&](const QList<QWidget*>& widgets) {
        std::vector<QAbstractButton*> buttons;
        for (QWidget* w : widgets)
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                buttons.push_back(b);
        for (const std::string& name : kel::test::clickOnlyButtons(buttons))
            found.insert(name);
    };
    const auto checkWindow = [&](QWidget& w) {
        QList<QWidget*> all = w.findChildren<QWidget*>();
        all.push_back(&w);
        check(all);
    };
    kel::CursGraphForm->Shown = [&](kel::TDiaForm& dia) {
        checkWindow(dia);
        dia.close();
    };
    kel::EditMaskForm->Shown = [&](kel::TDiaForm& dia) {
        checkWindow(dia);
        QTest::mouseClick(dia.CancelButton, Qt::LeftButton);
    };
    int modals = 0;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            ++modals;
            checkWindow(*w);
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
        }
    });
    closer.start();
    kel::MainForm->AcCursorGraphExecute();
    for (QAction* item : evalroad_test::MenuCommands()) {
        if (item == kel::MainForm->Item("FileExit") || !item->isEnabled() || !item->isVisible())
            continue;
        item->trigger();
        QApplication::processEvents();
    }
    closer.stop();
    kel::CursGraphForm->Shown = nullptr;
    kel::EditMaskForm->Shown = nullptr;
    check(QApplication::allWidgets());
    EXPECT_GE(modals, 5);
    EXPECT_TRUE(found.empty()) << [&] {
        std::string all;
        for (const std::string& f : found)
            all += f + "\n";
        return all;
    }();
}

} // namespace
