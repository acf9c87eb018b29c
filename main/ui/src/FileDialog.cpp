#include "tdwidgets/FileDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace kel {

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

TFileDialog::TFileDialog(QWidget* parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    // Names made on other systems differ in letter case from the filters.
    setFilter(filter() & ~QDir::CaseSensitive);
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
