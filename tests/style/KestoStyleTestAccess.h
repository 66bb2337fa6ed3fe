#pragma once

#include "style/StyleIconEngine.h"
#include "style/kesto/GripSkins.h"
#include "style/kesto/KestoStyle.h"

#include <QApplication>
#include <QPixmapCache>
#include <QTimerEvent>

namespace Kesto::Style {

// Lets headless tests run the installed style at a scale the offscreen screen would cap,
// and look at and set the busy-animation bookkeeping.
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

    static int animationTimerId(const KestoStyle* style) { return style->animationTimerId; }
    static int animationStep(const KestoStyle* style) { return style->animationStep; }
    static int watchedBars(const KestoStyle* style) { return style->animatedProgressBars.size(); }

    // The busy animation's step, as its timer would set it.
    static void setAnimationStep(KestoStyle* style, int step) { style->animationStep = step; }

    // How many times a grip skin was decoded from its file.
    static int gripDecodes() { return GripSkins::decodes; }

    // One tick of the busy animation, as the timer would deliver it.
    static void tick(KestoStyle* style)
    {
        QTimerEvent event(style->animationTimerId);
        style->timerEvent(&event);
    }
};

// Counts the image-set loads of all icon engines.
class StyleIconEngineTestAccess
{
public:
    static int loads() { return StyleIconEngine::loads; }
};

} // namespace Kesto::Style
