#pragma once

// Small helpers shared by the classic style's drawing and geometry files; internal to the
// style library.

#include "style/StyleIcons.h"
#include "style/StylePaint.h"
#include "style/kesto/GripSkins.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QStyleOption>
#include <QTabBar>
#include <QVariant>
#include <QWidget>

namespace Kesto::Style {

// Columns the combo label keeps clear on each side within the edit field.
constexpr int kComboLabelInset = 1;

// What the drawing entries read from every option: its rectangle and palette, and whether
// it is enabled, under the mouse and pressed (sunken or on).
struct OptionLook
{
    const QRect& r;
    const QPalette& pal;
    bool enabled;
    bool hovered;
    bool pressed;
};

inline OptionLook lookOf(const QStyleOption* option)
{
    const QStyle::State state = option->state;
    return {option->rect, option->palette, bool(state & QStyle::State_Enabled),
            bool(state & QStyle::State_MouseOver),
            bool(state & (QStyle::State_Sunken | QStyle::State_On))};
}

// Narrows painting to an area without widening a clip the caller has set.
inline void clipTo(QPainter* p, const QRegion& area)
{
    p->setClipRegion(area, p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

inline void clipTo(QPainter* p, const QRectF& area)
{
    p->setClipRect(area, p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

inline void clipTo(QPainter* p, const QRect& area)
{
    clipTo(p, QRectF(area));
}

// drawRect covers one pixel more to the right and below than its rectangle; this keeps a
// one-pixel pen on the border pixels of r.
inline void drawOutline(QPainter* p, const QRect& r)
{
    p->drawRect(r.adjusted(0, 0, -1, -1));
}

inline QColor backgroundOf(const QStyleOption* option, const QWidget* widget)
{
    return option->palette.color(widget ? widget->backgroundRole() : QPalette::Window);
}

inline QColor borderDark(const QStyleOption* option)
{
    return option->palette.color(QPalette::Window).darker(178);
}

// Half the widget's background, half the dark border colour.
inline QColor backgroundMix(const QStyleOption* option, const QWidget* widget)
{
    return mixColors(backgroundOf(option, widget), borderDark(option), 50);
}

inline bool isTriangular(QTabBar::Shape shape)
{
    return shape == QTabBar::TriangularNorth || shape == QTabBar::TriangularSouth
        || shape == QTabBar::TriangularWest || shape == QTabBar::TriangularEast;
}

// A grip skin (GripSkins) recoloured for the option: a paletted grip takes the background
// mix at alpha 170, its half mix with the light colour and the light colour as entries 1
// to 3. Null when the skin does not load.
inline QImage gripSkin(const char* name, const QStyleOption* option, const QWidget* widget)
{
    QImage grip = GripSkins::decoded(name);
    if (grip.colorCount() >= 4) {
        QColor first = backgroundMix(option, widget);
        first.setAlpha(170);
        const QColor light = option->palette.color(QPalette::Light);
        grip.setColor(1, first.rgba());
        grip.setColor(2, mixColors(first, light, 50).rgba());
        grip.setColor(3, light.rgba());
    }
    return grip;
}

} // namespace Kesto::Style
