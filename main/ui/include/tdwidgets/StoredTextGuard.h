#pragma once
// Fields whose text the programs store in a field of fixed room and show
// again (a weighting definition's name and comment, a data block's
// comment). Typing that the stored form could not keep whole is refused
// when it is typed: the field keeps its last text that fits, the program
// beeps, and a note beside the field says why (text 3060). Nothing the user
// typed is changed afterwards without a word.
//
// fits decides on the field's whole text (UTF-8). The guard is a child of
// the field and lives as long as it does, and marks the field as a stored
// text (kelwidgets/FieldKind.h). A table column of stored texts guards the
// editor of each of its cells the same way.

#include <functional>
#include <string>

class QAbstractItemView;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace kel {

class TLangTable;

using TStoredTextFits = std::function<bool(const std::string& utf8)>;

void GuardStoredText(QLineEdit* field, TStoredTextFits fits, const TLangTable& texts);
void GuardStoredText(QPlainTextEdit* field, TStoredTextFits fits, const TLangTable& texts);
// The cells of the column are edited in a guarded line edit; texts must
// outlive the view.
void GuardStoredTextColumn(QAbstractItemView* view, int column, TStoredTextFits fits, const TLangTable& texts);

// The rule of a guarded field (empty for a field without a guard).
TStoredTextFits StoredTextFitsOf(const QWidget& field);

// Text number of the note shown when typing is refused.
inline constexpr int kTextStoredTextFull = 3060;

} // namespace kel
