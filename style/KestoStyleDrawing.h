#pragma once

// Small helpers shared by the classic style's drawing and geometry files; internal to the
// style library.

#include "style/StylePaint.h"

#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStyleOption>
#include <QTabBar>
#include <QVariant>
#include <QWidget>

namespace Kesto::Style {

// The "kestoShape" property of a widget; empty for a null widget.
inline QString shapeOf(const QWidget* widget)
{
    return widget ? widget->property("kestoShape").toString() : QString();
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

inline bool isVerticalTab(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast
        || shape == QTabBar::TriangularWest || shape == QTabBar::TriangularEast;
}

} // namespace Kesto::Style
