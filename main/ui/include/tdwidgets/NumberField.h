#pragma once
// The key filter of the programs' number fields: every character typed into
// the field passes the shared filter of TUtility before the field sees it.
// A decimal field takes digits, "+", "-", the blank and "," or "." (either
// becomes the decimal separator given); a whole-number field takes digits.
// Control keys (Backspace, Tab, Return, Escape, the arrows) always pass.
//
// The filter is a child of the field and lives as long as it does. Reading
// the field stays with its owner (TUtility::ParseFloatField or
// ParseIntField when the field is left).

class QLineEdit;

namespace kel {

enum class TNumberFieldKind { Decimal, Whole };

void InstallNumberKeyFilter(QLineEdit* field, TNumberFieldKind kind, char decimalSeparator = '.');

} // namespace kel
