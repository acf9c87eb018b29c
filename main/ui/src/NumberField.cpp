#include "tdwidgets/NumberField.h"

#include "kelwidgets/FieldKind.h"
#include "support/Format.h"
#include "tddata/LanguModul.h"
#include "tddata/Utility.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace kel {
namespace {

class TNumberKeyFilter final : public QObject {
public:
    // Keys arrive at `target` (the field, or the spin box around it) and
    // their characters go into `field`.
    TNumberKeyFilter(QWidget* target, QLineEdit* field, TNumberFieldKind kind, char decimalSeparator)
        : QObject(field), target_(target), field_(field), kind_(kind), utility_(langTable(), nullptr, decimalSeparator)
    {
        MarkFieldKind(*target, TFieldKind::Number);
        before_ = field->text();
        connect(field, &QLineEdit::textChanged, this, [this](const QString& now) {
            if (passesWhole(now))
                before_ = now;
        });
        // Text that reaches the field without a key (pasted by shortcut,
        // the context menu or the middle button, or dropped) passes the
        // same filter after the fact.
        connect(field, &QLineEdit::textEdited, this, [this](const QString& now) { keepPassed(now); });
        // A spin box writes its value into the field with the field's
        // signals blocked (when left, on Return, by its arrows): what it
        // shows then is the value a refused paste falls back to.
        if (auto* spin = qobject_cast<QSpinBox*>(target)) {
            const auto shown = [this] { before_ = field_->text(); };
            connect(spin, &QAbstractSpinBox::editingFinished, this, shown);
            connect(spin, &QSpinBox::valueChanged, this, shown);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != target_)
            return false;
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString typed = key->text();
            // Keys without a character, control characters, Delete and
            // shortcuts are the field's own (editing, focus, the clipboard,
            // the dialog's buttons).
            if (typed.isEmpty() || typed[0].unicode() < 32 || typed[0].unicode() == 127 ||
                (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
                return false;
            insertPassed(typed);
            return true;
        }
        // Characters composed by an input method (dead keys, pasted
        // through it) are filtered the same way.
        if (event->type() == QEvent::InputMethod) {
            auto* im = static_cast<QInputMethodEvent*>(event);
            if (im->commitString().isEmpty())
                return false;
            insertPassed(im->commitString());
            return true;
        }
        return false;
    }

private:
    char32_t passed(char32_t key) const
    {
        return kind_ == TNumberFieldKind::Whole ? TUtility::IntKeyFilter(key) : utility_.FloatKeyFilter(key);
    }

    QString filtered(const QString& text) const
    {
        QString kept;
        for (const char32_t c : text.toUcs4())
            if (const char32_t p = passed(c); p != 0)
                kept += QString::fromUcs4(&p, 1);
        return kept;
    }

    // Every character passes (a separator may still be turned into the
    // field's own). A spin box's prefix and suffix (" %") are its own.
    bool passesWhole(const QString& text) const
    {
        for (const char32_t c : numberPart(text).toUcs4())
            if (passed(c) == 0)
                return false;
        return true;
    }

    QString numberPart(const QString& text) const
    {
        const auto* spin = qobject_cast<const QSpinBox*>(target_);
        if (spin == nullptr)
            return text;
        QString number = text;
        if (!spin->suffix().isEmpty() && number.endsWith(spin->suffix()))
            number.chop(spin->suffix().size());
        if (!spin->prefix().isEmpty() && number.startsWith(spin->prefix()))
            number.remove(0, spin->prefix().size());
        return number;
    }

    // A typed character the filter refuses is refused with a word, so that
    // "1,5" typed into a whole-number field never becomes 15 unseen.
    void insertPassed(const QString& typed)
    {
        if (field_->isReadOnly())
            return;
        const QString kept = filtered(typed);
        if (!kept.isEmpty())
            field_->insert(kept);
        if (kept.toUcs4().size() != typed.toUcs4().size())
            SayFieldRefused(*target_, QString::fromStdString(
                                          langTable().text(kind_ == TNumberFieldKind::Whole ? kTextWholeNumbersOnly
                                                                                             : kTextNumbersOnly)));
    }

    // Pasted text with a character the filter refuses is refused whole, so
    // that "1,5" pasted into a whole-number field never becomes 15; the
    // field keeps what it held and says why.
    void keepPassed(const QString& now)
    {
        if (!passesWhole(now)) {
            const int cursor = std::min(field_->cursorPosition(), static_cast<int>(before_.size()));
            field_->setText(before_);
            field_->setCursorPosition(cursor);
            SayFieldRefused(*target_, QString::fromStdString(langTable().text(kTextNoNumber)));
            return;
        }
        const QString number = numberPart(now);
        const QString kept = filtered(number);
        if (kept == number)
            return;
        const int cursor = field_->cursorPosition();
        QString whole = now;
        whole.replace(now.indexOf(number), number.size(), kept);
        field_->setText(whole);
        field_->setCursorPosition(cursor);
    }

    QWidget* target_;
    QLineEdit* field_;
    QString before_; // the last text that passed
    TNumberFieldKind kind_;
    TUtility utility_;
};

} // namespace

void InstallNumberKeyFilter(QLineEdit* field, TNumberFieldKind kind, char decimalSeparator)
{
    if (field != nullptr)
        field->installEventFilter(new TNumberKeyFilter(field, field, kind, decimalSeparator));
}

TNumberSpinBox::TNumberSpinBox(QWidget* parent, char decimalSeparator, const TLangTable& texts)
    : QSpinBox(parent), decimalSeparator_(decimalSeparator), texts_(texts)
{
    // The value before stays until the field is left: a refused text
    // puts that one back, not one typed on the way ("9" of "95").
    setKeyboardTracking(false);
    // Keys come to the spin box, which hands them to its line edit.
    installEventFilter(new TNumberKeyFilter(this, lineEdit(), TNumberFieldKind::Decimal, decimalSeparator));
}

std::optional<int> TNumberSpinBox::Read(const QString& text) const
{
    QString number = text;
    if (!suffix().isEmpty() && number.endsWith(suffix()))
        number.chop(suffix().size());
    if (!prefix().isEmpty() && number.startsWith(prefix()))
        number.remove(0, prefix().size());
    double value = 0;
    if (!TUtility(texts_, nullptr, decimalSeparator_).TryParseFloatField(number.toStdString(), value) ||
        !std::isfinite(value) || value < minimum() - 0.5 || value > maximum() + 0.5)
        return std::nullopt;
    const int64_t whole = Round(value);
    if (whole < minimum() || whole > maximum())
        return std::nullopt;
    return static_cast<int>(whole);
}

QValidator::State TNumberSpinBox::validate(QString& input, int&) const
{
    // Anything the filter let through may be on its way to a number; it is
    // judged when the field is left.
    return Read(input) ? QValidator::Acceptable : QValidator::Intermediate;
}

int TNumberSpinBox::valueFromText(const QString& text) const
{
    return Read(text).value_or(value());
}

void TNumberSpinBox::fixup(QString& input) const
{
    if (Read(input))
        return;
    QString note = QString::fromStdString(texts_.text(kTextNumberOutOfRange));
    note.replace(QStringLiteral("%1"), QString::number(minimum())).replace(QStringLiteral("%2"), QString::number(maximum()));
    // The spin box puts the value before back.
    SayFieldRefused(*const_cast<TNumberSpinBox*>(this), note);
}

} // namespace kel
