#include "kelwidgets/FieldKind.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

#include <array>

namespace kel {
namespace {
constexpr const char* kProperty = "kelFieldKind";

// Room kept between the word and the pointer's hot spot, and the step taken
// past the pointer: the size of a usual pointer image.
constexpr int kPointerSize = 16;

bool IsTip(const QObject& object) { return object.inherits("QTipLabel"); }

// A tip mapped under the pointer is gone at once: the window system tells
// the window below that the pointer left it, and the toolkit takes a tip
// away whenever the pointer leaves a window. So a word that would come up
// under the pointer is moved, before it is mapped, above its field, or
// beside or below the pointer where that is where the pointer stands.
class TWordBesideThePointer final : public QObject {
public:
    explicit TWordBesideThePointer(const QWidget& field) : field_(field) { qApp->installEventFilter(this); }
    ~TWordBesideThePointer() override { qApp->removeEventFilter(this); }
    TWordBesideThePointer(const TWordBesideThePointer&) = delete;
    TWordBesideThePointer& operator=(const TWordBesideThePointer&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The show event comes before the tip's window is mapped.
        if (event->type() == QEvent::Show && watched->isWidgetType() && IsTip(*watched))
            place(*static_cast<QWidget*>(watched));
        return false;
    }

private:
    void place(QWidget& tip) const
    {
        const QPoint pointer = QCursor::pos();
        const auto clear = [pointer](const QRect& at) {
            return !at.adjusted(-2, -2, 2, 2).contains(pointer);
        };
        const QRect at = tip.geometry();
        if (clear(at))
            return;
        const QScreen* screen = tip.screen();
        const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
        QRect above = at;
        above.moveBottom(field_.mapToGlobal(QPoint(0, 0)).y() - 2);
        QRect beside = at;
        beside.moveLeft(pointer.x() + kPointerSize);
        QRect below = at;
        below.moveTop(pointer.y() + kPointerSize);
        for (const QRect& other : std::array<QRect, 3>{above, beside, below})
            if (clear(other) && (room.isNull() || room.contains(other))) {
                tip.move(other.topLeft());
                return;
            }
    }

    const QWidget& field_;
};

void ShowWord(QWidget& field, const QString& note)
{
    // A tip already up would be moved to the new place as it is, past the
    // check above: it goes, and the word comes up as a new tip.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsTip(*w) && w->isVisible())
            w->close();
    const TWordBesideThePointer besidePointer(field);
    QToolTip::showText(field.mapToGlobal(QPoint(0, field.height())), note, &field);
}
} // namespace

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
    ShowWord(field, note);
    // A field refuses what it was left with while the keyboard moves on
    // (Tab): the next field's focus hides every tip, so the word is said
    // again once the move is over.
    // Not when the field went with its window (a dialog closed by the same key).
    QTimer::singleShot(0, &field, [&field, note] {
        if (!QToolTip::isVisible() && field.isVisible())
            ShowWord(field, note);
    });
}

} // namespace kel
