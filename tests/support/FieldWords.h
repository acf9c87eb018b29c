#pragma once
// The word a field says (a tip beside it), as a test reads it.
#include <QApplication>
#include <QToolTip>
#include <QWidget>

#include <string>

namespace kel::test {

// The tip on the screen, if any.
inline const QWidget* ShownTip()
{
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    return nullptr;
}

// Takes every tip away at once (hiding the text lets it fade, and a word
// still fading would be read as the next step's).
inline void HideFieldWords()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel"))
            w->hide();
}

// What the tip on the screen says; empty when none is up.
inline std::string ShownFieldWord()
{
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

} // namespace kel::test
