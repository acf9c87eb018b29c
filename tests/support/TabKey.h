#pragma once
// Tab pressed in a field, against the window's tab chain.
#include "TabChain.h"

#include <QTest>
#include <QWidget>

#include <utility>

namespace kel::test {

// The control the window's tab chain names next to `field`, and the control
// that has the focus after Tab was pressed in it.
inline std::pair<QWidget*, QWidget*> tabOnFrom(QWidget* field)
{
    QWidget* window = field->window();
    const std::vector<QWidget*> chain = tabChain(window);
    const int at = tabIndex(chain, field);
    QWidget* next = at < 0 ? nullptr : chain[static_cast<std::size_t>(at + 1) % chain.size()];
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    return {next, window->focusWidget()};
}

} // namespace kel::test
