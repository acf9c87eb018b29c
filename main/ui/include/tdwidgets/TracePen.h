#pragma once
// The diagram configuration's trace colours and pen styles in Qt's terms.
// Colours are stored as the meters' software stores them: blue in the high
// byte, red in the low byte.
#include "tddata/ConfigData.h"

#include <QColor>
#include <Qt>

#include <cstdint>

namespace kel {

inline QColor ToQColor(uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// psSolid and unknown styles draw solid.
inline Qt::PenStyle ToQtPenStyle(uint8_t style)
{
    switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

} // namespace kel
