#pragma once
// Every editable field of the programs is one of two kinds: a number field
// (the shared key filter and parser) or a stored-text field (its text kept
// whole in a store of fixed room, typing beyond it refused with a word).
// The functions that make a field one kind or the other mark it, so that a
// test walking a window's widgets tells a bound field from a forgotten one.
// The mark is a property of the field and lives as long as it does.

class QString;
class QWidget;

namespace kel {

enum class TFieldKind { Unbound, Number, StoredText };

void MarkFieldKind(QWidget& field, TFieldKind kind);
TFieldKind FieldKindOf(const QWidget& field);

// The word a field says when it refuses what was typed or pasted: a beep,
// and the note in a tip under the field.
void SayFieldRefused(QWidget& field, const QString& note);

} // namespace kel
