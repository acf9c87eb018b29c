#include "kelwidgets/FieldKind.h"

#include <QApplication>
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
    QToolTip::showText(field.mapToGlobal(QPoint(0, field.height())), note, &field);
}

} // namespace kel
