#include "tdwidgets/StoredTextGuard.h"

#include "tddata/LanguModul.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QToolTip>

#include <algorithm>

namespace kel {
namespace {

void sayRefused(QWidget* field, const QString& note)
{
    QApplication::beep();
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), note, field);
}

// The last text of a field that fits.
struct TLastFitting : QObject {
    using QObject::QObject;
    QString text;
    bool restoring = false;
};

// Takes the field's text now when it fits; else puts back the last one that
// did (restore(text, cursor), the cursor where the refused typing began)
// and says why.
template <typename Restore>
void takeOrRefuse(QWidget* field, TLastFitting& last, const TStoredTextFits& fits, const QString& note,
                  const QString& now, int cursor, Restore restore)
{
    if (fits(now.toStdString())) {
        last.text = now;
        return;
    }
    const int at = std::clamp(cursor - static_cast<int>(now.size() - last.text.size()), 0,
                              static_cast<int>(last.text.size()));
    last.restoring = true;
    restore(last.text, at);
    last.restoring = false;
    sayRefused(field, note);
}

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
        takeOrRefuse(field, *last, fits, note, now, field->cursorPosition(), [field](const QString& text, int at) {
            field->setText(text);
            field->setCursorPosition(at);
        });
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
        takeOrRefuse(field, *last, fits, note, field->toPlainText(), field->textCursor().position(),
                     [field](const QString& text, int at) {
                         {
                             const QSignalBlocker block(field);
                             field->setPlainText(text);
                         }
                         QTextCursor cursor = field->textCursor();
                         cursor.setPosition(at);
                         field->setTextCursor(cursor);
                     });
    });
}

} // namespace kel
