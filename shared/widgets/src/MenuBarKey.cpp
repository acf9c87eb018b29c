#include "kelwidgets/MenuBarKey.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace kel {

QAction* AddMenuBarKey(QMainWindow& window)
{
    auto* key = new QAction(&window);
    key->setObjectName(QStringLiteral("MenuBarKey"));
    key->setShortcut(Qt::Key_F10);
    key->setShortcutContext(Qt::WindowShortcut);
    window.addAction(key);
    QObject::connect(key, &QAction::triggered, &window, [&window] {
        QMenuBar* bar = window.menuBar();
        // Hidden and disabled entries (a menu switched off until data are
        // evaluated) are passed over, as the arrow keys pass them.
        for (QAction* entry : bar->actions()) {
            if (entry->menu() != nullptr && entry->isVisible() && entry->isEnabled()) {
                bar->setActiveAction(entry);
                return;
            }
        }
    });
    return key;
}

} // namespace kel
