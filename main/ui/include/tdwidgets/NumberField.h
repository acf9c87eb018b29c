#pragma once
// The key filter of the programs' number fields: every character typed or
// pasted into the field passes the shared filter of TUtility before the
// field keeps it. A decimal field takes digits, "+", "-", the blank and ","
// or "." (either becomes the decimal separator given); a whole-number field
// takes digits. Control keys (Backspace, Tab, Return, Escape, the arrows)
// always pass. A typed character the filter refuses is not inserted, and
// the field beeps and says so (texts 3073, 3074). Pasted or dropped text passes the same filter: text with a
// character it refuses is refused whole (the field keeps what it held,
// beeps and says so, text 3071), so a paste never turns into another number.
//
// The filter is a child of the field and lives as long as it does; it marks
// the field as a number field (kelwidgets/FieldKind.h). Reading the field
// stays with its owner (TUtility::ParseFloatField or ParseIntField when the
// field is left, TryParseFloatField where text that reads as no number must
// not count as 0).

#include <QSpinBox>

#include <optional>

class QLineEdit;

namespace kel {

class TLangTable;

enum class TNumberFieldKind { Decimal, Whole };

void InstallNumberKeyFilter(QLineEdit* field, TNumberFieldKind kind, char decimalSeparator = '.');

// A whole-number field with arrows (the print margins). Its text passes the
// decimal filter and is read by the shared parser: a number with decimals
// ("1,5") is rounded to the whole step (halves to even) when the field is
// left; text that reads as no number, or a number outside the box's range,
// is refused with a word (text 3072) and the value before stays.
class TNumberSpinBox : public QSpinBox {
public:
    TNumberSpinBox(QWidget* parent, char decimalSeparator, const TLangTable& texts);

    // The whole number the text stands for within the range, if any.
    std::optional<int> Read(const QString& text) const;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;

private:
    char decimalSeparator_;
    const TLangTable& texts_;
};

// Text number of the word a number field says when it refuses a value:
// "%1" and "%2" the range.
inline constexpr int kTextNumberOutOfRange = 3072;
// ... and when its text reads as no number (no range to name).
inline constexpr int kTextNoNumber = 3071;
// ... and when a typed character is refused: in a whole-number field (a
// decimal separator among them), in a decimal field.
inline constexpr int kTextWholeNumbersOnly = 3073;
inline constexpr int kTextNumbersOnly = 3074;

} // namespace kel
