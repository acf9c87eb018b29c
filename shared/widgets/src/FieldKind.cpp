#include "kelwidgets/FieldKind.h"

#include <QApplication>
#include <QTimer>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

namespace kel {
namespace {
constexpr const char* kProperty = "kelFieldKind";
}

void MarkFieldKind(QWidget& field, TFieldKind kind)
{
    field.setProperty(kProperty, static_cast<int>(kind));
}

TFieldKind FieldKindOf(const QWidget& field)
{
    const QVariant kind = field.property(kProperty);
    return kind.isValid() ? static_cast<TFieldKind>(kind.toInt()) : TFieldKind::Unbound;
}

void SayFieldRefused(QWidget& field, const QString& note)
{
    QApplication::beep();
    const auto show = [&field, note] { QToolTip::showText(field.mapToGlobal(QPoint(0, field.height())), note, &field); };
    show();
    // A field refuses what it was left with while the keyboard moves on
    // (Tab): the next field's focus hides every tip, so the word is said
    // again once the move is over.
    // Not when the field went with its window (a dialog closed by the same key).
    QTimer::singleShot(0, &field, [&field, show] {
        if (!QToolTip::isVisible() && field.isVisible())
            show();
    });
}

} // namespace kel
