// Windows sized from their texts: every dialog a user reaches after an
// evaluation shows its caption whole beside a frame's icon and buttons,
// lies within its screen, and shows its labels whole; the measurement-file
// dialog's preview and file list show their texts whole and in German.
#include "EvalRoadUiFixture.h"

#include "kelsynth/OldFileSynth.h"
#include "tdwidgets/DataDialogs.h"
#include "tdwidgets/FileDialog.h"
#include "tdwidgets/WindowFit.h"
#include "tdui/CursGraphForm.h"
#include "tdui/ExportForm.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTest>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include "tdwidgets/WeightForms.h"
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>

#include <functional>
#include <map>
#include <set>

namespace evalroad_test {
namespace {

// The rule for one shown window; labels and check boxes show their texts.
void expectFits(QWidget& w)
{
    SCOPED_TRACE(w.windowTitle().toStdString());
    const int line = w.fontMetrics().height();
    const QRect screen = w.screen()->availableGeometry();
    const int room = screen.width() - 2 * kel::FrameBorder(line);
    const int needed = std::min(kel::CaptionNeedsWidth(kel::CaptionWidthInTitleFont(w), line), room);
    EXPECT_GE(w.width(), needed);
    const QSize minimum = w.minimumSize().expandedTo(w.minimumSizeHint());
    if (minimum.height() + kel::TitleBarHeight(line) <= screen.height())
        EXPECT_LE(w.height() + kel::TitleBarHeight(line) + kel::FrameBorder(line), screen.height());
    for (QLabel* label : w.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&w) || label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText ||
            label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
            continue;
        // A text of several lines: its widest.
        int widest = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n')))
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        EXPECT_GE(label->contentsRect().width(), widest) << label->text().toStdString();
    }
    for (QAbstractButton* button : w.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&w) || button->text().isEmpty() || qobject_cast<QPushButton*>(button) != nullptr ||
            qobject_cast<QToolButton*>(button) != nullptr)
            continue;
        EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
    }
}

} // namespace

// Every dialog that the menus open after an evaluation, checked while it is
// shown and then left with Escape.
TEST_F(EvalRoadUi, EveryDialogShowsItsCaptionAndTextsWhole)
{
    kel::MainForm->OpenDocument = [](const std::string&) { return false; };
    evaluateFromMenu();
    std::set<std::string> checked;
    QTimer escape;
    escape.setInterval(10);
    QObject::connect(&escape, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            expectFits(*w);
            checked.insert(w->windowTitle().toStdString());
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
        }
    });
    escape.start();
    const std::vector<QAction*> items = MenuCommands();
    for (QAction* item : items) {
        if (item == kel::MainForm->Item("FileExit") || !item->isEnabled() || !item->isVisible())
            continue;
        SCOPED_TRACE(item->text().toStdString());
        item->trigger();
        QApplication::processEvents();
    }
    escape.stop();
    EXPECT_GE(checked.size(), 5u);

    // The exposure dialog, whose caption its controls alone made cut.
    kel::EditTiForm->Prepare("road.vmd", 480);
    kel::EditTiForm->show();
    QApplication::processEvents();
    expectFits(*kel::EditTiForm);
    kel::EditTiForm->hide();
}

// Qt's question before a file is replaced takes the save dialog's long
// caption; it is sized by the same rule as every other window, not squeezed
// to its two lines of text.
TEST_F(EvalRoadUi, OverwriteQuestionShowsTheSaveDialogsCaptionWhole)
{
    const std::string existing = (dir / "meas" / "export.txt").string();
    kel::test::writeWholeFile(existing, "x");
    kel::TFileDialog dialog(kel::MainForm);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setWindowTitle(QStringLiteral("Grafikexport  Zeitverlauf Effektivwert der Beschleunigung"));
    dialog.setDirectory(QString::fromStdString((dir / "meas").string()));
    bool asked = false;
    std::function<void()> drive = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            asked = true;
            EXPECT_EQ(box->windowTitle(), dialog.windowTitle());
            EXPECT_TRUE(box->text().contains("export.txt")) << box->text().toStdString();
            expectFits(*box);
            QTimer::singleShot(10, drive);
            box->done(QMessageBox::No);
            return;
        }
        if (modal == &dialog && !asked) {
            dialog.selectFile(QString::fromStdString(existing));
            QTimer::singleShot(10, drive);
            dialog.accept();
            return;
        }
        if (modal == &dialog) {
            dialog.reject();
            return;
        }
        QTimer::singleShot(10, drive);
    };
    QTimer::singleShot(0, drive);
    dialog.exec();
    EXPECT_TRUE(asked);
}

// The question before a workbook of the cursor graph is replaced, as the
// user meets it (shown, active, laid out), in German and in English: Qt's
// file dialog asks under the export's long caption, and Qt sizes its box
// from the texts with a guess of its own at the caption's room, again each
// time the box lays itself out.
using OverwriteQuestionShown = InShippedLanguage<EvalRoadUi>;

TEST_P(OverwriteQuestionShown, WorkbookOfTheCursorGraphKeepsItsCaptionWhole)
{
    kel::MainForm->resize(900, 500);
    evaluateFromMenu();
    const std::string workbook = (dir / "meas" / "values.xlsx").string();
    kel::test::writeWholeFile(workbook, "x");
    kel::MainForm->OpenDocument = [](const std::string&) { return true; };
    QString title;
    bool asked = false;
    std::function<void()> drive = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (!asked) {
                asked = true;
                EXPECT_TRUE(QTest::qWaitForWindowActive(box));
                QTest::qWait(50);
                title = box->windowTitle();
                EXPECT_TRUE(box->text().contains("values.xlsx")) << box->text().toStdString();
                expectFits(*box);
            }
            QTimer::singleShot(10, drive);
            box->done(QMessageBox::No);
            return;
        }
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            if (!asked) {
                files->selectFile(QString::fromStdString(workbook));
                QTimer::singleShot(10, drive);
                static_cast<QDialog*>(files)->accept();
            } else {
                files->reject();
            }
            return;
        }
        QTimer::singleShot(10, drive);
    };
    bool shown = false;
    kel::CursGraphForm->Shown = [&](kel::TDiaForm& dia) {
        shown = true;
        dia.ToolButtons[kel::tbCursKennVal]->click();
        QTimer::singleShot(0, drive);
        dia.ToolButtons[kel::tbExcel]->click();
        dia.close();
    };
    QMenuBar* bar = kel::MainForm->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(kel::MainForm->Cursorgrafik1).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 10000));
    kel::CursGraphForm->Shown = nullptr;
    EXPECT_TRUE(asked);
    EXPECT_EQ(title.toStdString(), std::string(GetParam()) == "en"
                                       ? "Excel export of characteristic values/frequency spectrum"
                                       : "Excel-Export Kennwerte/Frequenzspektrum");
    EXPECT_EQ(kel::test::readWholeFile(workbook), "x");
}

INSTANTIATE_TEST_SUITE_P(Languages, OverwriteQuestionShown, ::testing::Values("de", "en"));

// The measurement-file dialog: the preview's captions and the file list's
// columns show whole, its rows leave room for the dots of capital umlauts,
// sizes and dates are German, and it lies within its screen.
TEST_F(EvalRoadUi, FileDialogShowsItsTextsWholeAndInGerman)
{
    road->OpenDataDialog = [this](const std::string& folder, const std::string& proposed, std::string& chosen) {
        return road->RunOpenDataDialog(folder, proposed, chosen);
    };
    std::filesystem::create_directories(dir / "meas" / "older");
    answers = {kel::MeasInfoEvaluate};
    bool looked = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<kel::TOpenDataDialog*>(QApplication::activeModalWidget());
        if (d == nullptr)
            return;
        looked = true;
        d->selectFile(QString::fromStdString(file));
        d->SelectionChange(QString::fromStdString(file));
        auto* model = d->findChild<QFileSystemModel*>();
        QElapsedTimer clock;
        clock.start();
        while (model->rowCount(model->index(d->directory().absolutePath())) == 0 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        expectFits(*d);

        QTableWidget* grid = d->ListEditor;
        const QFontMetrics gm = grid->fontMetrics();
        for (int r = 0; r < grid->rowCount(); ++r)
            EXPECT_GE(grid->columnWidth(0), gm.horizontalAdvance(grid->item(r, 0)->text())) << r;
        EXPECT_EQ(grid->verticalScrollBar()->maximum(), 0);
        EXPECT_GE(grid->height(), grid->rowCount() * gm.height());
        EXPECT_LE(d->DataLabel->geometry().bottom(), grid->geometry().top());

        auto* details = d->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(details, nullptr);
        const QModelIndex folder = model->index(d->directory().absolutePath());
        // The model lists the folder's entries (a file, a folder) as it
        // gathers them.
        clock.restart();
        while (model->rowCount(folder) < 2 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        ASSERT_GT(model->rowCount(folder), 0);
        const QModelIndex row = model->index(0, 0, folder);
        for (int column = 1; column < 4; ++column) {
            const QModelIndex cell = row.siblingAtColumn(column);
            EXPECT_GE(details->columnWidth(column),
                      details->fontMetrics().horizontalAdvance(kel::TFileListDelegate::Text(cell)))
                << column;
        }
        // Month names and dates of the program's German, for files and
        // folders alike.
        bool sawFolder = false, sawFile = false;
        for (int r = 0; r < model->rowCount(folder); ++r) {
            const QModelIndex entry = model->index(r, 0, folder);
            (model->isDir(entry) ? sawFolder : sawFile) = true;
            EXPECT_EQ(kel::TFileListDelegate::Text(entry.siblingAtColumn(3)),
                      QLocale(QLocale::German).toString(model->lastModified(entry), QLocale::ShortFormat))
                << entry.data().toString().toStdString();
        }
        EXPECT_TRUE(sawFolder && sawFile);
        EXPECT_EQ(QLocale().toString(QDate(2026, 12, 14), QStringLiteral("MMMM")), QStringLiteral("Dezember"));
        // A row is taller than the font by the accents above capitals.
        EXPECT_GE(details->visualRect(row).height(), kel::ItemRowHeightFor(details->font()));
        EXPECT_GT(kel::ItemRowHeightFor(details->font()), details->fontMetrics().height());
        d->accept();
    });
    kel::MainForm->Item("Messdatenauswerten1")->trigger();
    EXPECT_TRUE(looked);
}

// The list of "Auswahl Messdaten" names the kind of the meters' files by
// their extension, not by what the system guesses from their first bytes,
// and shows a file's size as it is when the list is drawn, not as it was
// when the folder was first read.
TEST_F(EvalRoadUi, FileListShowsTheMetersFilesByKindAndTheirSizeNow)
{
    road->OpenDataDialog = [this](const std::string& folder, const std::string& proposed, std::string& chosen) {
        return road->RunOpenDataDialog(folder, proposed, chosen);
    };
    const auto older = kel::synth::SynthesizeOld(kel::synth::DefaultOldDescription());
    const std::filesystem::path hhd = dir / "meas" / "alt.hhd";
    kel::test::writeWholeFile(hhd, std::string(older.begin(), older.end()));
    struct Seen {
        QString kind, sizeBefore, sizeAfter;
    };
    std::map<std::string, Seen> seen;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<kel::TOpenDataDialog*>(QApplication::activeModalWidget());
        if (d == nullptr)
            return;
        d->setDirectory(QString::fromStdString((dir / "meas").string()));
        auto* model = d->findChild<QFileSystemModel*>();
        const QModelIndex folder = model->index(QString::fromStdString((dir / "meas").string()));
        QElapsedTimer clock;
        clock.start();
        while (model->rowCount(folder) < 2 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (const std::string name : {"alt.hhd", "road.vmd"}) {
            const QModelIndex entry = model->index(QString::fromStdString((dir / "meas" / name).string()));
            seen[name].kind = kel::TFileListDelegate::Text(entry.siblingAtColumn(2));
            seen[name].sizeBefore = kel::TFileListDelegate::Text(entry.siblingAtColumn(1));
        }
        // The file grows while the dialog is open (a copy still running).
        std::ofstream(hhd, std::ios::binary | std::ios::app) << std::string(3u << 20, '\0');
        const QModelIndex grown = model->index(QString::fromStdString(hhd.string()));
        seen["alt.hhd"].sizeAfter = kel::TFileListDelegate::Text(grown.siblingAtColumn(1));
        d->reject();
    });
    kel::MainForm->Item("Messdatenauswerten1")->trigger();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen["alt.hhd"].kind, "HHD-Datei");
    EXPECT_EQ(seen["road.vmd"].kind, "VMD-Datei");
    EXPECT_EQ(seen["alt.hhd"].sizeBefore, QLocale().formattedDataSize(static_cast<qint64>(older.size())));
    EXPECT_EQ(seen["alt.hhd"].sizeAfter,
              QLocale().formattedDataSize(static_cast<qint64>(older.size() + (3u << 20))));
}

} // namespace evalroad_test
