// The shared number field: pasted text passes the filter typed text passes,
// and the spin box of the print margins reads what was typed or refuses it
// with a word, never another number.
#include "kelwidgets/FieldKind.h"
#include "tddata/LanguModul.h"
#include "tdwidgets/NumberField.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kel::TNumberFieldKind;

TEST(NumberField, PasteIsFilteredLikeTyping)
{
    struct Case {
        const char* what;
        TNumberFieldKind kind;
        char separator;
        QString before, pasted, after;
    };
    const Case cases[] = {
        {"letters after digits: the paste is refused", TNumberFieldKind::Decimal, ',', "7", "12abc", "7"},
        {"a decimal comma in a whole-number field: refused, not 15", TNumberFieldKind::Whole, '.', "", "1,5", ""},
        {"a Greek letter", TNumberFieldKind::Decimal, '.', "3", "\u03A9", "3"},
        {"digits pass", TNumberFieldKind::Whole, '.', "", "120", "120"},
        {"a point becomes the field's comma", TNumberFieldKind::Decimal, ',', "", "1.5", "1,5"},
        {"a comma becomes the field's point", TNumberFieldKind::Decimal, '.', "", "-2,25", "-2.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit field;
        kel::InstallNumberKeyFilter(&field, c.kind, c.separator);
        EXPECT_EQ(kel::FieldKindOf(field), kel::TFieldKind::Number);
        field.setText(c.before);
        field.selectAll();
        QApplication::clipboard()->setText(c.pasted);
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field.text(), c.after);
        // Typing the same characters gives the same (QTest types ASCII).
        if (std::any_of(c.pasted.begin(), c.pasted.end(), [](QChar ch) { return ch.unicode() > 127; }))
            continue;
        field.setText(c.before);
        field.selectAll();
        QTest::keyClicks(&field, c.pasted);
        if (c.after == c.before)
            EXPECT_NE(field.text(), c.pasted);
        else
            EXPECT_EQ(field.text(), c.after);
    }
}

// A margin typed in German: "1,5" is read as 1.5 and rounded to the whole
// step; a blank, "-5" and "95" (range 0..90) are refused and the value
// before stays.
TEST(NumberSpinBox, ReadsWhatWasTypedOrKeepsTheValueBefore)
{
    kel::TLangTable texts;
    texts.LoadBuiltin();
    struct Case {
        const char* typed;
        int expected;
    };
    const Case cases[] = {
        {"1,5", 2}, {"2,5", 2}, {"7", 7}, {"90", 90}, {"0", 0}, {"", 20}, {"-5", 20}, {"95", 20}, {"1.4", 1}, {"+", 20},
    };
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new kel::TNumberSpinBox(&window, ',', texts);
    box->setRange(0, 90);
    box->setSuffix(" %");
    auto* next = new QLineEdit(&window);
    layout->addWidget(box);
    layout->addWidget(next);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(kel::FieldKindOf(*box), kel::TFieldKind::Number);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        box->setValue(20);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(box->value(), c.expected);
        EXPECT_EQ(box->text(), QString::number(c.expected) + " %");
    }
}

} // namespace
