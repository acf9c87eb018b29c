#pragma once
// The controls of a window in the order Tab visits them: the window's focus
// chain from its start, keeping what Tab can reach (shown, enabled, taking
// focus by Tab).
#include <QWidget>

#include <vector>

namespace kel::test {

inline std::vector<QWidget*> tabChain(QWidget* window)
{
    std::vector<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w != nullptr && w != window && chain.size() < 1000;
         w = w->nextInFocusChain())
        if (w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) != 0)
            chain.push_back(w);
    return chain;
}

// Where w stands in the chain; -1 when Tab never reaches it.
inline int tabIndex(const std::vector<QWidget*>& chain, const QWidget* w)
{
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (chain[i] == w)
            return static_cast<int>(i);
    return -1;
}

} // namespace kel::test
