// Both programs walked window by window: every dialog and sub-window a user
// reaches from the menus and the buttons behind them.
#include "EvalRoadUiFixture.h"
#include "EveryDialog.h"

#include "kelwidgets/FieldKind.h"
#include "keltransit/KennValMainForm.h"
#include "keltransit/SetupForm.h"
#include "support/ProgramFolder.h"
#include "tdwidgets/StoredTextGuard.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <memory>
#include <set>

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

// The parts of Qt's file dialog that are Qt's own: its name field and the
// views of the file system (renaming there renames a file, it stores no
// text of the program's).
bool insideQtFileDialogParts(const QWidget* field, const QWidget* window)
{
    static const QStringList own = {"fileNameEdit", "lookInCombo", "listView", "treeView", "sidebar", "fileTypeCombo"};
    for (const QWidget* w = field; w != nullptr && w != window; w = w->parentWidget())
        if (own.contains(w->objectName()))
            return true;
    return false;
}

QString describe(const QWidget* field)
{
    QString d = QString::fromLatin1(field->metaObject()->className());
    if (!field->objectName().isEmpty())
        d += " " + field->objectName();
    for (const QWidget* p = field->parentWidget(); p != nullptr && p != field->window(); p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith("qt_")) {
            d += " in " + p->objectName();
            break;
        }
    return d;
}

// Every editable field of the window: its description and the widget the
// binding sits on (an editable table cell: the editor its delegate makes).
struct TField {
    QString what;
    QWidget* widget;
    std::unique_ptr<QWidget> editor; // made for a table cell
};

std::vector<TField> editableFields(QWidget* window, bool standardDialog)
{
    std::vector<TField> fields;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window)
            continue;
        if (standardDialog && (qobject_cast<QFileDialog*>(window) == nullptr || insideQtFileDialogParts(w, window)))
            continue;
        // A line edit inside a spin box or a combo box is its owner's.
        const QWidget* parent = w->parentWidget();
        const bool owned = qobject_cast<const QAbstractSpinBox*>(parent) != nullptr ||
                           qobject_cast<const QComboBox*>(parent) != nullptr;
        if (auto* e = qobject_cast<QLineEdit*>(w); e != nullptr && !owned && !e->isReadOnly())
            fields.push_back({describe(e), e, nullptr});
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w); p != nullptr && !p->isReadOnly())
            fields.push_back({describe(p), p, nullptr});
        else if (auto* t = qobject_cast<QTextEdit*>(w); t != nullptr && !t->isReadOnly())
            fields.push_back({describe(t), t, nullptr});
        else if (auto* b = qobject_cast<QAbstractSpinBox*>(w); b != nullptr && !b->isReadOnly())
            fields.push_back({describe(b), b, nullptr});
        else if (auto* c = qobject_cast<QComboBox*>(w); c != nullptr && c->isEditable())
            fields.push_back({describe(c), c->lineEdit(), nullptr});
        else if (auto* v = qobject_cast<QAbstractItemView*>(w);
                 v != nullptr && qobject_cast<QHeaderView*>(v) == nullptr && v->model() != nullptr &&
                 v->editTriggers() != QAbstractItemView::NoEditTriggers) {
            const QAbstractItemModel& m = *v->model();
            for (int c = 0; c < m.columnCount(); ++c)
                for (int r = 0; r < m.rowCount(); ++r) {
                    const QModelIndex cell = m.index(r, c);
                    if ((m.flags(cell) & Qt::ItemIsEditable) == 0)
                        continue;
                    QStyleOptionViewItem option;
                    std::unique_ptr<QWidget> editor(
                        v->itemDelegateForIndex(cell)->createEditor(v->viewport(), option, cell));
                    QWidget* bound = editor.get();
                    fields.push_back({describe(v) + QString(" cell (%1, %2)").arg(r).arg(c), bound, std::move(editor)});
                }
        }
    }
    return fields;
}

// Each editable field of both programs is a number field or a stored text
// whose guard keeps every script and has a room.
TEST_F(EveryWindow, EveryEditableFieldIsANumberOrAStoredText)
{
    const std::string anyScript = "\xCE\x94\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE \xE6\xB8\xAC \xC5\xBA";
    const std::string beyondAnyRoom(100000, 'x');
    std::set<std::string> unbound;
    int checked = 0;
    walkBoth([&](const kel::test::TOpenedWindow& w) {
        for (const TField& f : editableFields(w.window, w.standardDialog)) {
            const std::string where = w.name.toStdString() + ": " + f.what.toStdString();
            ++checked;
            switch (f.widget == nullptr ? kel::TFieldKind::Unbound : kel::FieldKindOf(*f.widget)) {
            case kel::TFieldKind::Unbound:
                unbound.insert(where);
                break;
            case kel::TFieldKind::Number:
                break;
            case kel::TFieldKind::StoredText: {
                const kel::TStoredTextFits fits = kel::StoredTextFitsOf(*f.widget);
                ASSERT_TRUE(fits) << where;
                EXPECT_TRUE(fits(anyScript)) << where << ": Greek, CJK and Polish";
                EXPECT_FALSE(fits(beyondAnyRoom)) << where << ": no room";
                break;
            }
            }
        }
    });
    std::string list;
    for (const std::string& where : unbound)
        list += "\n  " + where;
    EXPECT_TRUE(unbound.empty()) << "fields bound to neither the number field nor a stored-text guard:" << list;
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace evalroad_test
