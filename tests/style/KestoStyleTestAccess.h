#pragma once

#include "style/KestoStyle.h"

#include <QApplication>
#include <QPixmapCache>

namespace Kesto::Style {

// Lets headless tests run the installed style at a scale the offscreen screen would cap.
class KestoStyleTestAccess
{
public:
    static void setStyleScale(double scale)
    {
        auto* style = qobject_cast<KestoStyle*>(QApplication::style());
        if (style) {
            style->styleScale = scale;
        }
        QPixmapCache::clear();
    }
};

} // namespace Kesto::Style
