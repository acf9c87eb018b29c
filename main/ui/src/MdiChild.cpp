#include "tdwidgets/MdiChild.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace kel {

QMdiSubWindow* ShowMdiChild(QMdiArea& area, QWidget& form, bool maximizeFirst, bool activate)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(form.parentWidget());
    const bool first = sub == nullptr;
    if (first) {
        sub = area.addSubWindow(&form);
        // The form outlives every close of its frame.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    const bool hidden = first || sub->isHidden();
    form.show();
    if (first && maximizeFirst)
        sub->showMaximized();
    else if (hidden)
        sub->show();
    if (hidden || activate) {
        area.setActiveSubWindow(sub);
        sub->raise();
    }
    return sub;
}

void HideMdiChild(QWidget& form)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form.parentWidget()))
        sub->close();
    else
        form.hide();
}

} // namespace kel
