#include "tdwidgets/MdiChild.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace kel {

QMdiSubWindow* ShowMdiChild(QMdiArea& area, QWidget& form, bool maximized)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(form.parentWidget());
    if (sub == nullptr) {
        sub = area.addSubWindow(&form);
        // The form outlives every close of its frame.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    form.show();
    if (maximized)
        sub->showMaximized();
    else
        sub->show();
    area.setActiveSubWindow(sub);
    sub->raise();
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
