#include "tdwidgets/StoredTextGuard.h"

#include "tddata/LanguModul.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QToolTip>

namespace kel {
namespace {

void sayRefused(QWidget* field, const QString& note)
{
    QApplication::beep();
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), note, field);
}

// The last text of a field that fits, and where its cursor stood.
struct TLastFitting : QObject {
    using QObject::QObject;
    QString text;
    int cursor = 0;
    bool restoring = false;
};

} // namespace

void GuardStoredText(QLineEdit* field, TStoredTextFits fits, const TLangTable& texts)
{
    if (field == nullptr || !fits)
        return;
    auto* last = new TLastFitting(field);
    last->text = field->text();
    const QString note = QString::fromStdString(texts.text(kTextStoredTextFull));
    // Text the program puts in is taken as it is; only typing is refused.
    QObject::connect(field, &QLineEdit::textChanged, last, [field, last] {
        if (!last->restoring && !field->isModified())
            last->text = field->text();
    });
    QObject::connect(field, &QLineEdit::textEdited, last, [field, last, fits, note](const QString& now) {
        if (fits(now.toStdString())) {
            last->text = now;
            last->cursor = field->cursorPosition();
            return;
        }
        const int cursor = std::max(0, field->cursorPosition() - static_cast<int>(now.size() - last->text.size()));
        last->restoring = true;
        field->setText(last->text);
        field->setCursorPosition(std::min(cursor, static_cast<int>(last->text.size())));
        last->restoring = false;
        sayRefused(field, note);
    });
}

void GuardStoredText(QPlainTextEdit* field, TStoredTextFits fits, const TLangTable& texts)
{
    if (field == nullptr || !fits)
        return;
    auto* last = new TLastFitting(field);
    last->text = field->toPlainText();
    const QString note = QString::fromStdString(texts.text(kTextStoredTextFull));
    QObject::connect(field, &QPlainTextEdit::textChanged, last, [field, last, fits, note] {
        if (last->restoring)
            return;
        const QString now = field->toPlainText();
        if (fits(now.toStdString())) {
            last->text = now;
            last->cursor = field->textCursor().position();
            return;
        }
        const int cursor = std::max(0, field->textCursor().position() - static_cast<int>(now.size() - last->text.size()));
        last->restoring = true;
        {
            const QSignalBlocker block(field);
            field->setPlainText(last->text);
        }
        QTextCursor at = field->textCursor();
        at.setPosition(std::min(cursor, static_cast<int>(last->text.size())));
        field->setTextCursor(at);
        last->restoring = false;
        sayRefused(field, note);
    });
}

} // namespace kel
