#pragma once

#include "style/KestoStyle.h"

#include <QApplication>
#include <QPixmapCache>

namespace Kesto::Style {

// Lets headless tests run the installed style at a scale the offscreen screen would cap,
// and set the busy animation's step.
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

    // The busy animation's step, as its timer would set it.
    static void setAnimationStep(int step)
    {
        if (auto* style = qobject_cast<KestoStyle*>(QApplication::style())) {
            style->animationStep = step;
        }
    }

    static int animationStep()
    {
        const auto* style = qobject_cast<const KestoStyle*>(QApplication::style());
        return style ? style->animationStep : 0;
    }
};

} // namespace Kesto::Style
