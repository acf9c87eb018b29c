/*
 * Keeps typing in a line or plain-text field from producing text that the field's rule refuses.
 * Each guarded field gets a hidden child object that holds the rule and the last text that fit,
 * and StoredTextFitsOf finds that object again by its object name. When typed text breaks the
 * rule, the guard puts the last fitting text back, places the cursor where the refused typing
 * began, and shows the reason at the field. Text the program sets is taken as it is. Item views
 * get the same guard through a column delegate that guards each line-edit editor it creates.
 */
#include "tdwidgets/StoredTextGuard.h"

#include "kelwidgets/FieldKind.h"
#include "tddata/LanguModul.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace kel {
namespace {

// The last text of a field that fits, and the rule it fits by.
struct TLastFitting : QObject {
    // Parented to the field, so the guard and its stored text are deleted together with the field.
    TLastFitting(QWidget* field, TStoredTextFits rule) : QObject(field), fits(std::move(rule))
    {
        // StoredTextFitsOf looks for this exact name among the field's direct children.
        setObjectName(QStringLiteral("StoredTextGuard"));
        MarkFieldKind(*field, TFieldKind::StoredText);
    }
    TStoredTextFits fits;
    QString text;
    // Set only while takeOrRefuse puts the last fitting text back, so the change handlers do not
    // take that restored text as new input.
    bool restoring = false;
};

class TStoredTextDelegate final : public QStyledItemDelegate {
public:
    TStoredTextDelegate(QObject* parent, TStoredTextFits fits, const TLangTable& texts)
        : QStyledItemDelegate(parent), fits_(std::move(fits)), texts_(texts)
    {
    }

    // Only QLineEdit editors are guarded; an editor of any other kind is returned unguarded.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            GuardStoredText(line, fits_, texts_);
        return editor;
    }

private:
    TStoredTextFits fits_;
    // Held by reference, so the table must stay alive as long as the view can still open editors.
    const TLangTable& texts_;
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
    // Moves the cursor back by the length the refused typing added, clamped into the last text.
    // Example: the last text is "abc" and "abXYc" is typed with the cursor ending at 4; 4 - (5 -
    // 3) = 2 puts the cursor between b and c.
    const int at = std::clamp(cursor - static_cast<int>(now.size() - last.text.size()), 0,
                              static_cast<int>(last.text.size()));
    // The restore call changes the text and so fires the change signals again; the flag keeps
    // those handlers from storing the old text as if it were new.
    last.restoring = true;
    restore(last.text, at);
    last.restoring = false;
    SayFieldRefused(*field, note);
}

} // namespace

void GuardStoredText(QLineEdit* field, TStoredTextFits fits, const TLangTable& texts)
{
    // With no field or an empty rule, nothing is guarded, and StoredTextFitsOf then returns an
    // empty rule.
    if (field == nullptr || !fits)
        return;
    auto* last = new TLastFitting(field, fits);
    // The starting text counts as fitting without being checked.
    last->text = field->text();
    const QString note = QString::fromStdString(texts.text(kTextStoredTextFull));
    // Text the program puts in is taken as it is; only typing is refused.
    QObject::connect(field, &QLineEdit::textChanged, last, [field, last] {
        // textChanged fires for both program and user changes. setText clears the modified flag
        // while typing sets it, so only program text is stored here; typed text is judged in the
        // textEdited handler.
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
    auto* last = new TLastFitting(field, fits);
    last->text = field->toPlainText();
    const QString note = QString::fromStdString(texts.text(kTextStoredTextFull));
    // A single handler serves both cases because QPlainTextEdit has no separate signal for user
    // edits; the document's modified flag tells program text apart from typing.
    QObject::connect(field, &QPlainTextEdit::textChanged, last, [field, last, fits, note] {
        if (last->restoring)
            return;
        // Text the program puts in (which leaves the document unmodified)
        // is taken as it is; only typing is refused.
        if (!field->document()->isModified()) {
            last->text = field->toPlainText();
            return;
        }
        takeOrRefuse(field, *last, fits, note, field->toPlainText(), field->textCursor().position(),
                     [field](const QString& text, int at) {
                         {
                             // Signals are blocked while the old text goes back in, so this
                             // handler is not entered again from inside itself.
                             const QSignalBlocker block(field);
                             field->setPlainText(text);
                         }
                         // The cursor is set after the blocker has ended, on the restored
                         // document.
                         QTextCursor cursor = field->textCursor();
                         cursor.setPosition(at);
                         field->setTextCursor(cursor);
                     });
    });
}

void GuardStoredTextColumn(QAbstractItemView* view, int column, TStoredTextFits fits, const TLangTable& texts)
{
    // Replaces any delegate already set for that column; the view owns the new delegate.
    if (view != nullptr && fits)
        view->setItemDelegateForColumn(column, new TStoredTextDelegate(view, std::move(fits), texts));
}

TStoredTextFits StoredTextFitsOf(const QWidget& field)
{
    // Only direct children are searched, so a guard on a nested widget is not reported for its
    // parent.
    const auto* guard = field.findChild<TLastFitting*>(QStringLiteral("StoredTextGuard"), Qt::FindDirectChildrenOnly);
    return guard != nullptr ? guard->fits : TStoredTextFits();
}

} // namespace kel
