// The main window and its information window as a user meets them after an
// evaluation: a narrow main window keeps its three status panels side by
// side, each cutting its own text, and the data block information opens at
// the start of its report.
#include "EvalRoadUiFixture.h"

#include "tdwidgets/FileInfoForm.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>

namespace {

using evalroad_test::EvalRoadUi;

TEST_F(EvalRoadUi, NarrowMainWindowKeepsItsStatusPanelsApart)
{
    evaluateFromMenu();
    kel::TMainForm& form = *kel::MainForm;
    form.ShowProjectPanel(true, true, "/projekte/" + std::string(120, 'p') + "/Halle.spj");
    form.SetStatusText("Bewertung " + std::string(150, 'w'));
    for (const int width : {1280, 900, 640}) {
        SCOPED_TRACE(width);
        form.resize(width, 600);
        QApplication::processEvents();
        EXPECT_EQ(form.width(), width);
        const QRect bar = form.statusBar()->rect();
        int right = -1;
        for (QLabel* panel : form.StatusPanels) {
            const QRect at = panel->geometry();
            EXPECT_GT(at.left(), right) << panel->text().toStdString();
            EXPECT_LE(at.right(), bar.right());
            EXPECT_GT(at.width(), 0);
            right = at.right();
        }
    }
    // The panels keep the whole texts, as their tool tips and tests read them.
    EXPECT_TRUE(form.StatusPanels[2]->text().endsWith(QString(150, 'w')));
}

TEST_F(EvalRoadUi, DataBlockInformationOpensAtItsStart)
{
    evaluateFromMenu();
    int value = -1, maximum = -1;
    QString firstVisible, firstLine;
    // Short enough to scroll, as on a small screen.
    kel::FileInfoForm->resize(kel::FileInfoForm->width(), 260);
    QTimer::singleShot(0, [&] {
        QPlainTextEdit* memo = kel::FileInfoForm->FileMemo;
        QApplication::processEvents();
        value = memo->verticalScrollBar()->value();
        maximum = memo->verticalScrollBar()->maximum();
        firstLine = memo->document()->firstBlock().text();
        firstVisible = memo->cursorForPosition(QPoint(4, 4)).block().text();
        kel::FileInfoForm->hide();
    });
    kel::MainForm->Item("InfoAktMeasData")->trigger();
    ASSERT_GT(maximum, 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(firstVisible, firstLine);
}

} // namespace
