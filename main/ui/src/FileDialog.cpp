#include "tdwidgets/FileDialog.h"

#include "tddata/LanguModul.h"
#include "tddata/Utility.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>

namespace kel {

namespace {
// "%1-Datei": the kind of a file of this program's formats.
constexpr int kTextFileOfKind = 3106;
} // namespace

QStringList QtNameFilters(const std::string& filter)
{
    const QStringList pieces = QString::fromStdString(filter).split(u'|');
    QStringList out;
    for (qsizetype i = 0; i < pieces.size(); i += 2) {
        QString description = pieces[i].trimmed();
        const QString patterns = i + 1 < pieces.size() ? pieces[i + 1] : pieces[i];
        QString list = patterns.split(u';', Qt::SkipEmptyParts).join(u' ');
        if (description.endsWith(u')')) {
            const qsizetype open = description.lastIndexOf(u'(');
            if (open >= 0)
                description = description.left(open).trimmed();
        }
        if (i + 1 >= pieces.size() || description.isEmpty() || description == list)
            out << list;
        else
            out << description + QStringLiteral(" (") + list + u')';
    }
    return out;
}

bool IsProgramDataFile(const QString& name)
{
    static const QStringList own = {QStringLiteral("hhd"), QStringLiteral("vmd"), QStringLiteral("vlt"),
                                    QStringLiteral("vcd"), QStringLiteral("mfl"), QStringLiteral("msk"),
                                    QStringLiteral("spj"), QStringLiteral("pvd"), QStringLiteral("cfd"),
                                    QStringLiteral("uwd")};
    return own.contains(QFileInfo(name).suffix(), Qt::CaseInsensitive);
}

QString TFileListDelegate::Text(const QModelIndex& index)
{
    const auto* model = qobject_cast<const QFileSystemModel*>(index.model());
    if (model == nullptr)
        return index.data().toString();
    switch (index.column()) {
    case 1:
        // A folder has no size to show. The model keeps the size it met
        // first; a file still being written has grown since.
        return model->isDir(index) ? index.data().toString()
                                   : QLocale().formattedDataSize(QFileInfo(model->filePath(index)).size());
    case 2:
        // The system guesses a kind from the content: the meters' files are
        // no images, whatever their first bytes resemble.
        if (!model->isDir(index) && IsProgramDataFile(model->filePath(index)))
            return QString::fromStdString(textWithArgs(
                langTable().text(kTextFileOfKind), {QFileInfo(model->filePath(index)).suffix().toUpper().toStdString()}));
        return index.data().toString();
    case 3:
        return QLocale().toString(model->lastModified(index), QLocale::ShortFormat);
    default:
        return index.data().toString();
    }
}

void TFileListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The file model writes sizes and dates in the system's locale, not in
    // the program's language.
    if (index.column() >= 1 && index.column() <= 3)
        option->text = Text(index);
}

void SetUpFileList(QFileDialog& dialog)
{
    // The places on the left as wide as their names.
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (places != nullptr && splitter != nullptr && splitter->count() == 2) {
        const int needed = places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                           places->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        QList<int> sizes = splitter->sizes();
        if (sizes.size() == 2 && sizes[0] < needed && sizes[0] + sizes[1] > 2 * needed) {
            sizes[1] -= needed - sizes[0];
            sizes[0] = needed;
            splitter->setSizes(sizes);
        }
    }
    // The detail view: size, kind and date as wide as their texts, the name
    // takes the rest.
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (details == nullptr || qobject_cast<TFileListDelegate*>(details->itemDelegate()) != nullptr)
        return;
    details->setItemDelegate(new TFileListDelegate(details));
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

TFileDialog::TFileDialog(QWidget* parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    // Names made on other systems differ in letter case from the filters.
    setFilter(filter() & ~QDir::CaseSensitive);
    SetUpFileList(*this);
}

void TFileDialog::SetFilter(const std::string& filter)
{
    setNameFilters(QtNameFilters(filter));
}

std::string TFileDialog::FileName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : files.first().toStdString();
}

void TFileDialog::HideCompletions()
{
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (QCompleter* completer = edit->completer(); completer != nullptr && completer->popup() != nullptr)
            completer->popup()->hide();
}

void TFileDialog::done(int result)
{
    HideCompletions();
    QFileDialog::done(result);
}

void TFileDialog::ClearFileName()
{
    // The list keeps the last run's selection apart from the name field;
    // what is chosen (and previewed) follows the list.
    for (auto* view : findChildren<QAbstractItemView*>())
        if (view->objectName() == QLatin1String("listView") || view->objectName() == QLatin1String("treeView"))
            view->clearSelection();
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
}

void TFileDialog::accept()
{
    HideCompletions();
    const std::string chosen = FileName();
    // Opening a folder is navigation, not a choice.
    if (CanClose && !chosen.empty() && !QFileInfo(QString::fromStdString(chosen)).isDir() && !CanClose(chosen))
        return;
    QFileDialog::accept();
}

} // namespace kel
