#include "tdwidgets/CaptionWidth.h"

#include <QFontMetrics>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace kel {

void FitWidthToCaption(QWidget& window)
{
    const QFontMetrics metrics = window.fontMetrics();
    // Room for the icon, the three buttons and the bold face of the caption.
    const int frame = 8 * metrics.height();
    const int controls = window.layout() != nullptr ? window.layout()->minimumSize().width() : 0;
    window.setMinimumWidth(std::max(controls, metrics.horizontalAdvance(window.windowTitle()) + frame));
}

} // namespace kel
