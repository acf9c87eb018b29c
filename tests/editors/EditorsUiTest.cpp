// The editors through the program's start-up and menus: the weighting
// definitions (list, editor) and the data block editor with its exposure
// dialog. Modal windows are driven from timers while they run.
#include "Commands.h"
#include "FieldWords.h"
#include "MainWinFixture.h"
#include "PipelineFixture.h"
#include "TestOutput.h"

#include "kelsynth/Synth.h"
#include "qcustomplot.h"
#include "support/ErrorCode.h"
#include "tddata/ConfigData.h"
#include "tddata/DataModul.h"
#include "tddata/Progress.h"
#include "tddata/TdIniFile.h"
#include "tdeval/WeightDefs.h"
#include "tddata/MaskFile.h"
#include "tddiagram/DiaForm.h"
#include "tdui/EditMaskForm.h"
#include "tdui/KennValForm.h"
#include "tdui/MainEvalRoad.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdwidgets/BlockEditDialog.h"
#include "tdwidgets/StoredTextGuard.h"
#include "tdwidgets/WeightForms.h"

#include "TabKey.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include <cmath>
#include <tuple>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Mouse events through the chart's event filter, with the buttons held as a
// real mouse reports them.
void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void click(QWidget* w, QPoint p, Qt::MouseButton button)
{
    mouse(w, QEvent::MouseButtonPress, p, button, button);
    mouse(w, QEvent::MouseButtonRelease, p, button, Qt::NoButton);
}

void drag(QWidget* w, QPoint a, QPoint b)
{
    mouse(w, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        mouse(w, QEvent::MouseMove, a + (b - a) * i / 4, Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

// The chart pixel of block time x in the middle of the first pane.
QPoint at(const kel::TDiaForm& form, double x)
{
    const QCPAxisRect* rect = form.PaneRects[0];
    return {static_cast<int>(std::lround(rect->axis(QCPAxis::atBottom)->coordToPixel(x))), rect->rect().center().y()};
}

double perPixel(const kel::TDiaForm& form)
{
    const kel::TXRange r = form.BottomRange();
    return (r.Max - r.Min) / form.PaneRects[0]->rect().width();
}

// Every cell of the list shows its whole text, none cut to "...".
void expectWholeTexts(QTreeWidget* view)
{
    for (int c = 0; c < view->columnCount(); ++c)
        for (int i = 0; i < view->topLevelItemCount(); ++i) {
            const QString text = view->topLevelItem(i)->text(c);
            EXPECT_GE(view->columnWidth(c), view->fontMetrics().horizontalAdvance(text)) << text.toStdString();
        }
}

// Types text into a field key by key; characters without a key of their
// own come as a key event carrying the character, as a keyboard layout or
// an input method delivers them.
void typeText(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(field, static_cast<char>(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Where a field's word comes up when nothing is in its way: the toolkit puts
// a tip a pointer's height below the point it is given, the field's lower
// left corner.
QPoint wordPlace(const QWidget& field)
{
    return field.mapToGlobal(QPoint(12, field.height() + 16 + 6));
}

// Runs `step` once the next modal loop has started.
void whenShown(std::function<void()> step)
{
    QTimer::singleShot(0, std::move(step));
}

class EditorsUi : public mainwin_test::StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        kel::MainForm->Beep = [this] { ++beeps; };
        road = kel::MainEvalRoad;
        road->Progress = &progress;
    }

    // A whole-body recording of `samples` frames at 1024 Hz.
    std::string writeMeasFile(const std::string& name, int64_t samples, int64_t startOffset, double amplitude)
    {
        auto d = kel::synth::DefaultDescription();
        d.rate = 1024.0;
        d.samples = samples;
        d.startSeconds += startOffset;
        for (auto& ch : d.channels) {
            ch.scale = 0.0001;
            ch.signal.amplitude = amplitude;
        }
        fs::create_directories(dir / "meas");
        const std::string path = (dir / "meas" / name).string();
        kel::test::WriteSynthFile(path, d);
        return path;
    }

    int beeps = 0;
    kel::TMainEvalRoad* road = nullptr;
    kel::TFakeProgress progress;
};

TEST_F(EditorsUi, WeightingDefinitionsAreAddedChangedAndDeletedFromTheMenu)
{
    QAction* item = kel::MainForm->Item("AcEinstellBewert");
    ASSERT_TRUE(item->isEnabled());
    kel::TConfWeightForm& keeper = *kel::ConfWeightForm;
    kel::TConfWeightWindow& window = *kel::ConfWeightWindow;
    kel::TEditWeightForm& editor = *kel::EditWeightForm;
    const int builtins = keeper.Count;

    // Add from the standard whole-body definition; Ti typed far too long.
    whenShown([&] {
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.ListBoxBewertung->count(), builtins);
        // The list is sized from its rows: ten of them show whole.
        EXPECT_GE(window.ListBoxBewertung->viewport()->height(),
                  std::min(builtins, 10) * window.ListBoxBewertung->sizeHintForRow(0));
        window.ListBoxBewertung->setCurrentRow(kel::TConfWeightForm::WholeBodyIndex);
        EXPECT_FALSE(window.ButtonEdit->isEnabled());
        EXPECT_FALSE(window.ButtonDelete->isEnabled());
        whenShown([&] {
            EXPECT_TRUE(editor.HwFilterCheckBox->isEnabled());
            editor.EditName->setText("Radlader");
            editor.TiButtons->button(3)->click();
            EXPECT_TRUE(editor.EditUserTi->isEnabled());
            editor.EditUserTi->setText("100");
            editor.ButtonOk->click();
        });
        window.ButtonNew->click();
        EXPECT_EQ(window.ListBoxBewertung->count(), builtins + 1);
        EXPECT_EQ(window.ListBoxBewertung->currentRow(), builtins);
        EXPECT_EQ(window.ListBoxBewertung->currentItem()->text(), "(U)    Radlader");
        EXPECT_EQ(window.EditUserTi->text(), "50");
        EXPECT_TRUE(window.ButtonEdit->isEnabled());
        window.ButtonClose->click();
    });
    item->trigger();
    ASSERT_EQ(keeper.Count, builtins + 1);
    const kel::TBewertDataStru added = keeper.Definitions[static_cast<std::size_t>(builtins)];
    EXPECT_EQ(added.UserTi, 50.0);
    EXPECT_EQ(added.NormCode, keeper.Definitions[kel::TConfWeightForm::WholeBodyIndex].NormCode);
    EXPECT_TRUE(fs::exists(dir / "User.uwd"));

    // Change it while it is the whole-body default of the configuration and
    // the settings: both follow the new identifier.
    kel::ConfigForm->ConfigData.WeightConfID[0] = added.Id;
    ASSERT_EQ(kel::TdIniFile->SetWeightConfID(kel::mkWholeBody, added.Id), kel::errOk);
    whenShown([&] {
        EXPECT_EQ(window.ListBoxBewertung->currentRow(), builtins);
        whenShown([&] {
            editor.TiButtons->button(1)->click();
            EXPECT_FALSE(editor.EditUserTi->isEnabled());
            editor.ButtonOk->click();
        });
        window.ButtonEdit->click();
        window.ButtonClose->click();
    });
    item->trigger();
    const int64_t changedId = keeper.Definitions[static_cast<std::size_t>(builtins)].Id;
    EXPECT_NE(changedId, added.Id);
    EXPECT_EQ(keeper.Definitions[static_cast<std::size_t>(builtins)].TiOption, 1);
    EXPECT_EQ(kel::ConfigForm->ConfigData.WeightConfID[0], changedId);
    EXPECT_EQ(kel::TdIniFile->GetWeightConfID(kel::mkWholeBody), changedId);

    // Cancelling the editor changes nothing.
    whenShown([&] {
        whenShown([&] {
            editor.EditName->setText("anders");
            editor.ButtonQuit->click();
        });
        window.ButtonEdit->click();
        window.ButtonClose->click();
    });
    item->trigger();
    EXPECT_EQ(keeper.Definitions[static_cast<std::size_t>(builtins)].Name, "Radlader");

    // Delete, confirmed in the box: the one before becomes current.
    whenShown([&] {
        window.ButtonDelete->click();
        window.ButtonClose->click();
    });
    item->trigger();
    EXPECT_EQ(keeper.Count, builtins);
    EXPECT_EQ(keeper.CurrentIndex, builtins - 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.endsWith("Radlader"));
    EXPECT_FALSE(window.isVisible());
}

// The editor's fields typed with the keyboard. The user Ti field passes the
// decimal key filter ("," and "." are the decimal point, letters dropped)
// and reads the part before a blank. A name and a comment outside
// Windows-1252 are kept as typed and read back so from the user file, as the
// next start reads it; typing beyond what the file's field holds is refused
// with a note, the field keeping what fits.
TEST_F(EditorsUi, DefinitionFieldsKeepWhatIsTyped)
{
    QAction* item = kel::MainForm->Item("AcEinstellBewert");
    kel::TConfWeightForm& keeper = *kel::ConfWeightForm;
    kel::TConfWeightWindow& window = *kel::ConfWeightWindow;
    kel::TEditWeightForm& editor = *kel::EditWeightForm;
    const int builtins = keeper.Count;
    const QString name = QString::fromUtf8("Prüf Δοκιμή 1");
    const QString comment = QString::fromUtf8("Messung am Fahrersitz …Δοκ… 測定");
    // A number held to the limits says so when the field is left, with Return
    // or with Tab. Left with Tab the pointer stands where the word would come
    // up: a word under the pointer is taken away by the window system at once
    // (the window below is told the pointer left it), so it must come up
    // elsewhere.
    struct Case {
        const char* keys;
        const char* shown;
        double seconds;
        const char* note;
        Qt::Key leave;
    };
    const Case cases[] = {{"2,5", "2.5", 2.5, "", Qt::Key_Return},
                          {"1.25 s", "1.25", 1.25, "", Qt::Key_Return},
                          {"x3y", "3", 3.0, "", Qt::Key_Return},
                          {"abc", "0.05", 0.05, "Nur Zahlen von 0.05 bis 50: es gilt 0.05.", Qt::Key_Return},
                          {"75", "50", 50.0, "Nur Zahlen von 0.05 bis 50: es gilt 50.", Qt::Key_Return},
                          {"75", "50", 50.0, "Nur Zahlen von 0.05 bis 50: es gilt 50.", Qt::Key_Tab},
                          {"abc", "0.05", 0.05, "Nur Zahlen von 0.05 bis 50: es gilt 0.05.", Qt::Key_Tab}};
    const QPoint pointerBefore = QCursor::pos();
    QString longName, refusalNote;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + (c.leave == Qt::Key_Tab ? ", Tab" : ", Return"));
        whenShown([&] {
            window.ListBoxBewertung->setCurrentRow(kel::TConfWeightForm::WholeBodyIndex);
            whenShown([&] {
                editor.EditName->setFocus();
                editor.EditName->selectAll();
                QTest::keyClick(editor.EditName, Qt::Key_Delete);
                typeText(editor.EditName, name);
                editor.MemoComment->setFocus();
                typeText(editor.MemoComment, comment);
                editor.TiButtons->button(3)->click();
                editor.EditUserTi->setFocus();
                editor.EditUserTi->selectAll();
                QTest::keyClick(editor.EditUserTi, Qt::Key_Delete);
                QTest::keyClicks(editor.EditUserTi, c.keys);
                kel::test::HideFieldWords();
                if (c.leave == Qt::Key_Tab) {
                    // As on a desktop: the dialog has the keyboard, so Tab
                    // moves the focus on and the field is left.
                    editor.activateWindow();
                    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == editor.windowHandle(); }));
                    QCursor::setPos(wordPlace(*editor.EditUserTi));
                }
                QTest::keyClick(editor.EditUserTi, c.leave);
                if (c.leave == Qt::Key_Tab) {
                    QApplication::processEvents();
                    EXPECT_NE(QApplication::focusWidget(), editor.EditUserTi);
                }
                EXPECT_EQ(editor.EditUserTi->text().toStdString(), c.shown);
                EXPECT_EQ(kel::test::ShownFieldWord(), c.note);
                if (const QWidget* tip = kel::test::ShownTip(); tip != nullptr && c.leave == Qt::Key_Tab)
                    EXPECT_FALSE(tip->geometry().contains(QCursor::pos())) << "the word lies under the pointer";
                QCursor::setPos(pointerBefore);
                if (editor.isVisible())
                    editor.ButtonOk->click();
            });
            window.ButtonNew->click();
            window.ButtonClose->click();
        });
        item->trigger();
        ASSERT_EQ(keeper.Count, builtins + 1);
        const kel::TBewertDataStru& added = keeper.Definitions[static_cast<std::size_t>(builtins)];
        EXPECT_DOUBLE_EQ(added.UserTi, c.seconds);

        // As the next start reads the user file.
        kel::TBewertDataList read;
        int n = 0;
        ASSERT_EQ(keeper.LoadUserFile(read, n, (dir / "User.uwd").string()), kel::errOk);
        ASSERT_EQ(n, 1);
        EXPECT_EQ(read[0].Name, name.toStdString());
        EXPECT_EQ(read[0].Comment1 + read[0].Comment2, comment.toStdString());
        EXPECT_DOUBLE_EQ(read[0].UserTi, c.seconds);

        // Deleted again for the next row.
        whenShown([&] {
            window.ButtonDelete->click();
            window.ButtonClose->click();
        });
        item->trigger();
        ASSERT_EQ(keeper.Count, builtins);
    }

    // A name of Greek letters: 126 of them (3 + 2 x 126 = 255 bytes in the
    // file's 255) are kept, the 127th is refused with the note.
    whenShown([&] {
        whenShown([&] {
            editor.EditName->setFocus();
            editor.EditName->selectAll();
            QTest::keyClick(editor.EditName, Qt::Key_Delete);
            typeText(editor.EditName, QString(130, QChar(0x0394)));
            longName = editor.EditName->text();
            refusalNote = QToolTip::text();
            editor.ButtonQuit->click();
        });
        window.ButtonNew->click();
        window.ButtonClose->click();
    });
    item->trigger();
    EXPECT_EQ(longName, QString(126, QChar(0x0394)));
    EXPECT_EQ(refusalNote.toStdString(), texts.text(kel::kTextStoredTextFull));
    EXPECT_EQ(keeper.Count, builtins);
}

// Tab in the definition's comment moves on to the next control, as the
// keyboard alone leaves every other field; no tab is typed into the comment.
TEST_F(EditorsUi, TabLeavesTheDefinitionsComment)
{
    kel::TConfWeightWindow& window = *kel::ConfWeightWindow;
    kel::TEditWeightForm& editor = *kel::EditWeightForm;
    std::pair<QWidget*, QWidget*> tab{};
    QString comment;
    whenShown([&] {
        whenShown([&] {
            editor.MemoComment->setFocus();
            typeText(editor.MemoComment, QStringLiteral("Sitz"));
            tab = kel::test::tabOnFrom(editor.MemoComment);
            comment = editor.MemoComment->toPlainText();
            editor.ButtonQuit->click();
        });
        window.ButtonNew->click();
        window.ButtonClose->click();
    });
    kel::MainForm->Item("AcEinstellBewert")->trigger();
    ASSERT_NE(tab.first, nullptr);
    EXPECT_NE(tab.first, editor.MemoComment);
    EXPECT_EQ(tab.second, tab.first);
    EXPECT_EQ(comment, "Sitz");
}

// A new block made of a folder's files, saved, evaluated through the road:
// the summary equals the headless evaluation of the saved file.
TEST_F(EditorsUi, NewBlockIsSavedOpenedAndEvaluatedAsTheHeadlessCommandDoes)
{
    writeMeasFile("m1.vmd", 40960, 0, 1.0);
    writeMeasFile("m2.vmd", 20480, 3600, 2.0);
    kel::DataModul->SetMeasDataPath((dir / "meas").string() + "/");
    kel::DataModul->SetMeasMode(kel::mkWholeBody);
    const std::string saved = (dir / "meas" / "schicht.mfl").string();
    std::string proposed;
    road->SaveBlockDialog = [&](std::string& name, std::string& comment) {
        proposed = name;
        name = (dir / "meas" / "schicht").string();
        comment = "Frühschicht";
        return true;
    };

    kel::TBlockEditDialog& form = *kel::EditFileListForm;
    kel::TEditTiForm& ti = *kel::EditTiForm;
    QAction* item = kel::MainForm->Item("DatenblockNewItem");
    ASSERT_TRUE(item->isEnabled());
    whenShown([&] {
        EXPECT_TRUE(form.ComboBoxMeasMode->isEnabled());
        EXPECT_EQ(form.ComboBoxMeasMode->currentIndex(), 0);
        ASSERT_EQ(form.SourceView()->topLevelItemCount(), 2);
        expectWholeTexts(form.SourceView());
        EXPECT_FALSE(form.Button("ButtonOk")->isEnabled());
        EXPECT_FALSE(form.Button("ButtonTi")->isEnabled());
        form.Button("SpeedButtonSelectAll")->click();
        ASSERT_EQ(form.SelectionView()->topLevelItemCount(), 2);
        expectWholeTexts(form.SelectionView());
        EXPECT_EQ(form.SelectionView()->topLevelItem(0)->text(4), "1"); // 40 s
        form.SelectionView()->setCurrentItem(form.SelectionView()->topLevelItem(1));
        whenShown([&] {
            EXPECT_TRUE(ti.Label1->text().endsWith("m2.vmd"));
            // Wide enough for "Vorgaben für A(8)-Berechnung" in the frame.
            EXPECT_GE(ti.width(), ti.fontMetrics().horizontalAdvance(ti.windowTitle()) + 6 * ti.fontMetrics().height());
            ti.Edit1->setText("120");
            ti.ButtonOk->click();
        });
        form.Button("ButtonTi")->click();
        EXPECT_EQ(form.SelectionView()->topLevelItem(1)->text(4), "120");
        form.Button("ButtonOk")->click();
    });
    item->trigger();
    EXPECT_EQ(proposed, (dir / "meas").string() + "/*.mfl");
    ASSERT_TRUE(fs::exists(saved));
    kel::test::keepTestOutput(saved, "editors_");
    kel::TDataBlockHeader header;
    kel::TMeasFileNameList entries;
    ASSERT_EQ(kel::ReadBlockFile(saved, header, entries), 0);
    EXPECT_EQ(header.Kind, 1);
    EXPECT_EQ(header.FileCount, 2);
    EXPECT_EQ(header.Comment, "Frühschicht");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].ExposureMinutes, 120);

    const kel::TMultiFileDataStru& block = kel::DataModul->CurData;
    EXPECT_EQ(block.SetName, "schicht.mfl");
    EXPECT_EQ(block.FileCount, 2);
    EXPECT_TRUE(block.MinutesEntered);

    ASSERT_EQ(road->EvaluateAndShow(), kel::errOk);
    std::ostringstream out, err;
    // The headless command with the definition the program's road took.
    const std::vector<std::string> args = {saved, "--definition", std::to_string(block.WeightConfId)};
    ASSERT_EQ(kel::cli::cmdEvaluate(args, out, err), 0) << err.str();
    const auto values = kel::test::ValuesArrays(out.str());

    ASSERT_GE(values.size(), 3u);
    QAction* table = kel::MainForm->Item("AcShowListKennVal");
    ASSERT_TRUE(table->isEnabled());
    table->trigger();
    QTableWidget* grid = kel::KennValForm->Grid;
    const kel::TMeasFileInfo& first = block.Files[0];
    // Row 1 the summary's a_w (value 2), row 2 its largest running r.m.s.
    // (value 0), 4 significant digits.
    for (int c = 0; c < 3; ++c) {
        const int column = 2 + kel::TDataModul::DirectionToDisplayIndex(first.ChanInfo[c].Direction);
        for (const auto& [row, index] : {std::pair{1, 2}, {2, 0}}) {
            SCOPED_TRACE(testing::Message() << "channel " << c << " row " << row);
            const double computed = values[values.size() - 3 + static_cast<std::size_t>(c)][static_cast<std::size_t>(index)];
            const double shown = grid->item(row, column)->text().replace(',', '.').toDouble();
            EXPECT_GT(computed, 0.0);
            EXPECT_NEAR(shown, computed, 5e-4 * computed);
        }
    }

    // Editing the block: kind and folder fixed, the members preselected
    // with their minutes; cancelling leaves the file as it is.
    const std::string before = kel::test::readWholeFile(saved);
    emit kel::MainForm->Datenblock1->aboutToShow();
    QAction* edit = kel::MainForm->Item("DatenblockbearbeitenItem");
    ASSERT_TRUE(edit->isEnabled());
    whenShown([&] {
        EXPECT_FALSE(form.ComboBoxMeasMode->isEnabled());
        EXPECT_FALSE(form.Button("ButtonSelDir")->isEnabled());
        EXPECT_TRUE(form.windowTitle().endsWith("schicht.mfl"));
        ASSERT_EQ(form.SelectionView()->topLevelItemCount(), 2);
        EXPECT_EQ(form.SelectionView()->topLevelItem(1)->text(4), "120");
        form.Button("ButtonQuit")->click();
    });
    edit->trigger();
    EXPECT_EQ(kel::test::readWholeFile(saved), before);
}

// The mask editor on a block of two files of different strength:
// cancelled, nothing changes; a mask over most of the stronger file
// confirmed reaches the block and that file's mask file, and the next
// evaluation's summary equals the headless one of the block, which reads
// the mask files beside its members.
TEST_F(EditorsUi, MasksConfirmedInTheEditorReachTheNextEvaluation)
{
    std::vector<kel::TMeasFileNameEntry> entries;
    for (const auto& [name, samples, offset, amplitude] :
         {std::tuple{"m1.vmd", 40960, 0, 1.0}, std::tuple{"m2.vmd", 20480, 40, 2.0}}) {
        const std::string path = writeMeasFile(name, samples, offset, amplitude);
        kel::TMeasFileInfo info;
        std::string next;
        ASSERT_GT(kel::DataModul->ReadFileHeader(path, info, next), 0);
        entries.push_back({name, info.HeaderCrc, 1, 0, 60});
    }
    const std::string mfl = (dir / "meas" / "masked.mfl").string();
    ASSERT_EQ(kel::WriteBlockFile(mfl, {1, 60.0, 2, ""}, entries), 0);
    // The headless command with the definition the program's road takes.
    const auto headlessAw = [&] {
        std::ostringstream out, err;
        const std::vector<std::string> args = {mfl, "--definition",
                                               std::to_string(kel::DataModul->CurData.WeightConfId)};
        EXPECT_EQ(kel::cli::cmdEvaluate(args, out, err), 0) << err.str();
        return kel::test::SummaryAw(out.str());
    };
    ASSERT_EQ(road->OpenBlockFile(mfl), kel::errOk);
    const std::vector<double> unmasked = headlessAw();
    kel::TMultiFileDataStru& block = kel::DataModul->CurData;
    kel::TEditMaskForm& editor = *kel::EditMaskForm;
    const std::string maskFile = kel::GetMaskFileName((dir / "meas" / "m2.vmd").string());
    const double from = block.Files[1].StartSec + 2.0;
    const double to = block.Files[1].StartSec + 17.0;
    // A new mask from the pop-up menu at `from`, its end line dragged to `to`.
    double tolerance = 0.0;
    const auto drawMask = [&](kel::TDiaForm& dia) {
        EXPECT_FALSE(dia.ApplyButton->isEnabled());
        // The channel boxes and the range bands are the editor's own.
        EXPECT_TRUE(dia.ChannelBar->isVisible());
        EXPECT_TRUE(dia.TrackBands->isVisible());
        EXPECT_TRUE(dia.ChanCheckBox[3]->isVisible() && dia.ChanCheckBox[3]->isEnabled());
        tolerance = 2 * perPixel(dia);
        click(dia.Chart1, at(dia, from), Qt::RightButton);
        ASSERT_TRUE(dia.AcNewMask->isEnabled());
        dia.AcNewMask->trigger();
        dia.PopupMenuChart->close();
        const kel::TFileMasks& f = dia.Masks.Files[1];
        ASSERT_EQ(f.Count, 1);
        drag(dia.Chart1, at(dia, f.Range[0].End), at(dia, to));
        EXPECT_NEAR(f.Range[0].End, to, tolerance);
        EXPECT_TRUE(dia.ApplyButton->isEnabled());
    };

    editor.Shown = [&](kel::TDiaForm& dia) {
        EXPECT_TRUE(dia.isVisible());
        EXPECT_FALSE(dia.ToolButtons[kel::tbRms]->isEnabled());
        drawMask(dia);
        QTest::mouseClick(dia.CancelButton, Qt::LeftButton);
    };
    bool changed = true;
    EXPECT_EQ(editor.EditMasks(block, changed), -1);
    EXPECT_FALSE(changed);
    EXPECT_EQ(block.Files[1].MaskCount, 0);
    EXPECT_FALSE(fs::exists(maskFile));
    EXPECT_FALSE(editor.MaskDiagram->isVisible());

    editor.Shown = [&](kel::TDiaForm& dia) {
        drawMask(dia);
        QTest::mouseClick(dia.ApplyButton, Qt::LeftButton);
    };
    ASSERT_EQ(editor.EditMasks(block, changed), 0);
    EXPECT_TRUE(changed);
    ASSERT_EQ(block.Files[1].MaskCount, 1);
    EXPECT_TRUE(block.Files[1].MaskOn);
    // Saved in the file's own time.
    EXPECT_NEAR(block.Files[1].MaskIntervals[0].t0, 2.0, tolerance);
    EXPECT_NEAR(block.Files[1].MaskIntervals[0].t1, 17.0, tolerance);
    EXPECT_NE(block.Files[1].MaskID, 0);
    EXPECT_EQ(block.Files[0].MaskCount, 0);
    ASSERT_TRUE(fs::exists(maskFile));

    ASSERT_EQ(road->EvaluateAndShow(), kel::errOk);
    const std::vector<double> masked = headlessAw();
    kel::MainForm->Item("AcShowListKennVal")->trigger();
    QTableWidget* grid = kel::KennValForm->Grid;
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        // The mask takes most of the stronger file out of the summary.
        EXPECT_LT(masked[static_cast<std::size_t>(c)], 0.9 * unmasked[static_cast<std::size_t>(c)]);
        const int column = 2 + kel::TDataModul::DirectionToDisplayIndex(block.Files[0].ChanInfo[c].Direction);
        const double shown = grid->item(1, column)->text().replace(',', '.').toDouble();
        EXPECT_NEAR(shown, masked[static_cast<std::size_t>(c)], 5e-4 * masked[static_cast<std::size_t>(c)]);
    }
}

// After the mask editor: an evaluated block offers its re-evaluation;
// declined or never evaluated, the unweighted signals are drawn again.
TEST_F(EditorsUi, ChangedMasksOfferTheReEvaluationOfAnEvaluatedBlock)
{
    const std::string file = writeMeasFile("m.vmd", 20480, 0, 1.0);
    ASSERT_EQ(road->OpenBlockFile(file), kel::errOk);
    int edits = 0;
    bool change = true;
    road->MaskEditor = [&](kel::TMultiFileDataStru&, bool& changed) {
        ++edits;
        changed = change;
        return 0;
    };
    road->MessdatenbearbeitenItemClick();
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(progress.Starts, 0);
    EXPECT_GT(kel::DiaForm->GetTrace(0, 0, false)->Count, 0);

    ASSERT_EQ(road->EvaluateAndShow(), kel::errOk);
    ASSERT_TRUE(kel::DataModul->CurData.SumValid);
    road->MessdatenbearbeitenItemClick(); // "Nein"
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QString::fromStdString(texts.text(104))));
    EXPECT_EQ(progress.Starts, 1);
    EXPECT_EQ(kel::DiaForm->Setup.Kind, 0);

    kel::MainForm->MessageBoxAsk = [](QMessageBox&) { return static_cast<int>(QMessageBox::Yes); };
    road->MessdatenbearbeitenItemClick();
    EXPECT_EQ(progress.Starts, 2);

    change = false;
    road->MessdatenbearbeitenItemClick();
    EXPECT_EQ(edits, 4);
    EXPECT_EQ(progress.Starts, 2);

    kel::DataModul->CurData.FileCount = 0;
    road->MessdatenbearbeitenItemClick();
    EXPECT_EQ(edits, 4);
    EXPECT_EQ(beeps, 1);
}

// The mask editor loads the block's signals into the cache first; on a
// cache disk without room its box names the disk shortage, the file in
// work and the cache folder, not an empty line.
TEST_F(EditorsUi, MaskEditorOnAShortCacheDiskNamesFileAndFolder)
{
    const std::string file = writeMeasFile("m.vmd", 20480, 0, 1.0);
    ASSERT_EQ(road->OpenBlockFile(file), kel::errOk);
    for (const auto& e : fs::directory_iterator(kel::RWBuf->WorkDir)) fs::remove(e.path());
    kel::RWBuf->SetFreeSpaceProvider([](const fs::path&) { return std::optional<uint64_t>(4096); });
    road->MessdatenbearbeitenItemClick();
    kel::RWBuf->SetFreeSpaceProvider(kel::StatvfsFreeSpace);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.toStdString(), texts.text(610) + "  (" + texts.text(711) + ")\n" + file + "\n" +
                                                     texts.text(3004) + kel::RWBuf->WorkDir);
    EXPECT_FALSE(kel::EditMaskForm->MaskDiagram != nullptr && kel::EditMaskForm->MaskDiagram->isVisible());
}

// Escape leaves the mask editor ("Datei > Messdaten bearbeiten ...") as
// "Abbrechen" does, from the chart and from a field of its range bands.
TEST_F(EditorsUi, EscapeLeavesTheMaskEditorAsCancel)
{
    const std::string file = writeMeasFile("m.vmd", 20480, 0, 1.0);
    ASSERT_EQ(road->OpenBlockFile(file), kel::errOk);
    kel::TEditMaskForm& editor = *kel::EditMaskForm;
    for (const bool fromField : {false, true}) {
        SCOPED_TRACE(fromField ? "from a field" : "from the chart");
        bool shown = false;
        bool closedByEscape = false;
        editor.Shown = [&](kel::TDiaForm& dia) {
            shown = true;
            QWidget* target = fromField ? static_cast<QWidget*>(dia.EditTrackWidth) : dia.Chart1;
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
            closedByEscape = !dia.isVisible();
            // A window that stayed is left here, so that the test goes on.
            if (dia.isVisible())
                dia.CancelButton->click();
        };
        emit kel::MainForm->Datei1->aboutToShow();
        ASSERT_TRUE(kel::MainForm->Item("MessdatenbearbeitenItem")->isEnabled());
        kel::MainForm->Item("MessdatenbearbeitenItem")->trigger();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(closedByEscape);
        EXPECT_FALSE(editor.MaskDiagram->isVisible());
        EXPECT_TRUE(boxes.boxes.empty());
    }
    editor.Shown = nullptr;
}

// "Übernehmen" refused: no file chosen, or more than a block holds.
TEST_F(EditorsUi, AcceptingNoFilesShowsTheLimitBox)
{
    kel::TBlockEditDialog& form = *kel::EditFileListForm;
    form.ButtonOkClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QString::fromStdString(texts.text(305))));
    EXPECT_FALSE(form.isVisible());
}

// A block whose file has gone: a beep, nothing opens.
TEST_F(EditorsUi, EditingABlockWhoseFileIsMissingBeeps)
{
    kel::DataModul->CurData.FileCount = 1;
    kel::DataModul->CurData.Folder = (dir / "gone").string() + "/";
    kel::DataModul->CurData.SetName = "x.mfl";
    EXPECT_EQ(road->EditDataBlock(false), -1);
    EXPECT_EQ(beeps, 1);
}

} // namespace
