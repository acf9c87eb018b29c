// The measurement-file and project dialogs on the offscreen platform: the
// preview follows the current file, the save dialog hands over its comment,
// and a dialog confined to a folder stays open on a file from elsewhere.
// Modal runs are driven from a zero-time timer inside exec().
#include "BlockBytes.h"
#include "PreviewFixture.h"
#include "TabKey.h"

#include "kelsynth/Synth.h"
#include "tddata/Utility.h"
#include "tdwidgets/DataDialogs.h"
#include "tdwidgets/DialogModul.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

class DataDialogs : public dialogs_test::PreviewFixture {
protected:
    DataDialogs()
    {
        context.TextSource = &modul;
        context.Loader = loader;
        context.FileFilter = kel::TUtility().GetFileFilter(1);
        context.MainServices = &mainServices;

        std::filesystem::create_directories(folder / "mess");
        std::filesystem::create_directories(folder / "other");
        const auto bytes = kel::synth::Synthesize(kel::synth::DefaultDescription());
        write("mess/a.vmd", bytes);
        write("other/b.vmd", bytes);
        kel::test::writeWholeFile(folder / "mess/notes.txt", "text");
        write("mess/Block.mfl",
              mfl_test::blockImage(101, 1, 0.0, "Schicht A", {{"a.vmd", headerCrc(path("mess/a.vmd")), 1, 0, 0}}));
    }

    // Runs `inside` once the next modal dialog has started. A modal window
    // still open after 10 s is closed, so that a fault fails the test
    // instead of hanging it.
    static void whenShown(std::function<void()> inside)
    {
        QTimer::singleShot(0, std::move(inside));
        QTimer::singleShot(10000, [] {
            while (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
    }
    // Waits until the dialog's folder is read, so that the model's late
    // selection of the preset file does not overwrite a later choice.
    static void settle(QFileDialog& dialog)
    {
        auto* model = dialog.findChild<QFileSystemModel*>();
        const QModelIndex folderIndex = model->index(dialog.directory().absolutePath());
        QElapsedTimer clock;
        clock.start();
        while (model->rowCount(folderIndex) == 0 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
    }
    // The user types a name into the dialog's name field.
    static void type(QFileDialog& dialog, const char* name)
    {
        settle(dialog);
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromUtf8(name));
    }

    kel::TDataDialogContext context;
};

TEST_F(DataDialogs, PreviewFollowsTheCurrentFile)
{
    kel::TOpenDataDialog dialog(nullptr, context);
    dialog.PrepareOpen();
    EXPECT_TRUE(dialog.MemoComment->isReadOnly());
    EXPECT_TRUE(dialog.ClearButton->isHidden());
    EXPECT_EQ(dialog.ListEditor->item(3, 0)->text(), QString::fromUtf8("erfasste Kanäle:"));

    const std::string start = "05.03.2024  08:30:00";
    struct Step {
        std::string selection;
        std::string label;
        std::string row0;
        std::string comment;
        int loads; // loads so far
    };
    const Step steps[] = {
        {path("mess/a.vmd"), "a.vmd", start, "", 1},
        {path("mess/a.vmd"), "a.vmd", start, "", 1},                               // not loaded again
        {path("mess/") + "\"a.vmd\" \"Block.mfl\"", "a.vmd", start, "", 1},         // quoted: the same file
        {path("mess/Block.mfl"), "Block.mfl", start, "Schicht A", 2},
        {path("mess/notes.txt"), "", " ", "", 2},
        {path("mess/none.vmd"), "", " ", "", 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.selection);
        dialog.SelectionChange(QString::fromStdString(s.selection));
        EXPECT_EQ(dialog.DataLabel->text().toStdString(), s.label);
        EXPECT_EQ(dialog.ListEditor->item(0, 1)->text().toStdString(), s.row0);
        EXPECT_EQ(dialog.MemoComment->toPlainText().toStdString(), s.comment);
        EXPECT_EQ(dialog.Comment, s.comment);
        EXPECT_EQ(loads, s.loads);
    }

    // Showing the dialog again previews the first selection even when it is
    // the file shown last.
    dialog.SelectionChange(QString::fromStdString(path("mess/Block.mfl")));
    QShowEvent show;
    QCoreApplication::sendEvent(&dialog, &show);
    EXPECT_EQ(dialog.ClearButton->text(), "entfernen");
    dialog.SelectionChange(QString::fromStdString(path("mess/Block.mfl")));
    EXPECT_EQ(loads, 4);
}

TEST_F(DataDialogs, SaveDialogHandsOverTheEditedComment)
{
    kel::TSelDataFileForm sel(nullptr, context);
    std::string fileName = path("mess/Block.mfl");
    std::string comment = "caller's";
    whenShown([&] {
        kel::TSaveDataDialog& d = *sel.SaveDataDialog;
        d.SelectionChange(QString::fromStdString(path("mess/Block.mfl")));
        EXPECT_EQ(d.MemoComment->toPlainText(), "Schicht A");
        EXPECT_FALSE(d.MemoComment->isReadOnly());
        EXPECT_FALSE(d.ClearButton->isHidden());
        d.ClearButton->click();
        EXPECT_EQ(d.MemoComment->toPlainText(), "");
        d.MemoComment->setPlainText(QString::fromUtf8("Nachtschicht Größe"));
        type(d, "neu.mfl");
        d.accept();
    });
    ASSERT_TRUE(sel.SelectListFileToSave(fileName, comment, false));
    EXPECT_EQ(fileName, path("mess/neu.mfl"));
    EXPECT_EQ(comment, "Nachtschicht Größe");
    EXPECT_EQ(sel.SaveDataDialog->windowTitle(), "Datenblock speichern");

    // Saved again under a new name: the preset block's comment is offered
    // without the user moving to it, and kept.
    fileName = path("mess/Block.mfl");
    whenShown([&] {
        kel::TSaveDataDialog& d = *sel.SaveDataDialog;
        EXPECT_EQ(d.MemoComment->toPlainText(), "Schicht A");
        type(d, "zwei.mfl");
        d.accept();
    });
    ASSERT_TRUE(sel.SelectListFileToSave(fileName, comment, false));
    EXPECT_EQ(fileName, path("mess/zwei.mfl"));
    EXPECT_EQ(comment, "Schicht A");
}

// Tab in the block's comment moves on to the next control instead of
// typing a tab into the comment.
TEST_F(DataDialogs, TabLeavesTheSaveDialogsComment)
{
    kel::TSelDataFileForm sel(nullptr, context);
    std::string fileName = path("mess/Block.mfl");
    std::string comment;
    std::pair<QWidget*, QWidget*> tab{};
    QString shown;
    whenShown([&] {
        kel::TSaveDataDialog& d = *sel.SaveDataDialog;
        tab = kel::test::tabOnFrom(d.MemoComment);
        shown = d.MemoComment->toPlainText();
        d.reject();
    });
    EXPECT_FALSE(sel.SelectListFileToSave(fileName, comment, false));
    ASSERT_NE(tab.first, nullptr);
    EXPECT_NE(tab.first, sel.SaveDataDialog->MemoComment);
    EXPECT_EQ(tab.second, tab.first);
    EXPECT_EQ(shown, "Schicht A");
}

TEST_F(DataDialogs, ConfinedOpenDialogRefusesAnotherFolder)
{
    kel::TSelDataFileForm sel(nullptr, context);
    const std::string preset = path("mess") + "/";
    std::string fileName = path("mess/a.vmd");
    bool stayedOpen = false;
    whenShown([&] {
        kel::TOpenDataDialog& d = *sel.OpenDataDialog;
        d.setDirectory(QString::fromStdString(path("other")));
        type(d, "b.vmd");
        d.accept();
        stayedOpen = d.isVisible();
        d.setDirectory(QString::fromStdString(path("mess")));
        type(d, "Block.mfl");
        d.accept();
    });
    ASSERT_TRUE(sel.SelectMeasFile(fileName, false));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(fileName, path("mess/Block.mfl"));
    ASSERT_EQ(mainServices.messages.size(), 1u);
    EXPECT_EQ(mainServices.messages[0].text, "Verzeichnis-Wechsel hier nicht erlaubt!\r\nVorgabe = " + preset);
    EXPECT_EQ(mainServices.messages[0].kind, kel::mkError);

    // A preset folder that does not exist ends the operation before a dialog.
    mainServices.messages.clear();
    std::string missing = path("gone/a.vmd");
    EXPECT_FALSE(sel.SelectMeasFile(missing, false));
    EXPECT_EQ(missing, path("gone/a.vmd"));
    ASSERT_EQ(mainServices.messages.size(), 1u);
    EXPECT_EQ(mainServices.messages[0].text, "ungültiges Vorgabe-Verzeichnis:\r\n" + path("gone") + "/");
}

TEST_F(DataDialogs, ProjectDialogs)
{
    kel::TDialogModul dialogs(nullptr, kel::langTable(), &mainServices);
    dialogs.PrepareSave("Projekt speichern", true, path("mess/p.spj"), 0);
    EXPECT_EQ(dialogs.SaveDialog->nameFilters(), QStringList{"Projektdateien (*.spj)"});
    EXPECT_EQ(dialogs.SaveDialog->defaultSuffix(), "spj");
    dialogs.PrepareOpen("Vorlage", true, path("mess/t.pvd"), 2);
    EXPECT_EQ(dialogs.OpenDialog->defaultSuffix(), "");

    // Confined: a file of a sub-folder is refused, the dialog stays open;
    // cancel leaves the name unchanged.
    std::filesystem::create_directories(folder / "mess/sub");
    kel::test::writeWholeFile(folder / "mess/sub/p.spj", "x");
    std::string fileName = path("mess/p.spj");
    bool stayedOpen = false;
    whenShown([&] {
        dialogs.OpenDialog->setDirectory(QString::fromStdString(path("mess/sub")));
        type(*dialogs.OpenDialog, "p.spj");
        dialogs.OpenDialog->accept();
        stayedOpen = dialogs.OpenDialog->isVisible();
        dialogs.OpenDialog->reject();
    });
    EXPECT_FALSE(dialogs.ExecuteOpen("Projekt laden", false, fileName, 0));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(fileName, path("mess/p.spj"));
    ASSERT_EQ(mainServices.messages.size(), 1u);
    EXPECT_EQ(mainServices.messages[0].text,
              "Verzeichnis-Wechsel hier nicht erlaubt!\r\nVorgabe = " + path("mess") + "/");

    std::string name = "unchanged";
    dialogs.GetDialogFileName(nullptr, name);
    EXPECT_EQ(name, "");
}

// The filters name upper-case patterns; the meters and Linux tools write
// lower-case names, which must still be choosable.
TEST_F(DataDialogs, LowerCaseNamesPassUpperCasePatterns)
{
    kel::TOpenDataDialog dialog(nullptr, context);
    dialog.setDirectory(QString::fromStdString(path("mess")));
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex folderIndex = model->index(QString::fromStdString(path("mess")));
    QElapsedTimer clock;
    clock.start();
    // The model reads the folder on a thread of its own.
    while (model->rowCount(folderIndex) < 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QStringList shown;
    for (int r = 0; r < model->rowCount(folderIndex); ++r) {
        const QModelIndex index = model->index(r, 0, folderIndex);
        if (model->flags(index) & Qt::ItemIsEnabled)
            shown << index.data().toString();
    }
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"Block.mfl", "a.vmd"}));
}

TEST(FileDialogFilters, PiecesBecomeQtNameFilters)
{
    struct Case {
        std::string filter;
        QStringList expected;
    };
    const Case cases[] = {
        {kel::TUtility().GetFileFilter(1),
         {"Messdateien, Datei-Listen (*.VMD *.HHD *.MFL)", "Messdateien (*.VMD)", "Messdateien (*.HHD)",
          "Datei-Listen (*.MFL)"}},
        {"Messdaten-Listen (*.mfl)|*.mfl", {"Messdaten-Listen (*.mfl)"}},
        {"*.*", {"*.*"}},
        {"Alle|*.*", {"Alle (*.*)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kel::QtNameFilters(c.filter), c.expected) << c.filter;
}

} // namespace
