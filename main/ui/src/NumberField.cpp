#include "tdwidgets/NumberField.h"

#include "tddata/Utility.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace kel {
namespace {

class TNumberKeyFilter final : public QObject {
public:
    TNumberKeyFilter(QLineEdit* field, TNumberFieldKind kind, char decimalSeparator)
        : QObject(field), field_(field), kind_(kind), utility_(langTable(), nullptr, decimalSeparator)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != field_)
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

    void insertPassed(const QString& typed)
    {
        QString kept;
        for (const char32_t c : typed.toUcs4())
            if (const char32_t p = passed(c); p != 0)
                kept += QString::fromUcs4(&p, 1);
        if (!kept.isEmpty() && !field_->isReadOnly())
            field_->insert(kept);
    }

    QLineEdit* field_;
    TNumberFieldKind kind_;
    TUtility utility_;
};

} // namespace

void InstallNumberKeyFilter(QLineEdit* field, TNumberFieldKind kind, char decimalSeparator)
{
    if (field != nullptr)
        field->installEventFilter(new TNumberKeyFilter(field, kind, decimalSeparator));
}

} // namespace kel
