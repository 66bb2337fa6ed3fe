/*
 * Builds a drop shadow from three radial corner squares and two linear edge strips that share the
 * same four colours, so the fades meet without a visible seam. The pieces are laid side by side
 * without overlapping, since translucent black painted twice would show darker. A small guard that
 * restores painter saves is defined here too.
 */
#include "style/PaintUtils.h"

#include <QBrush>
#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace Kesto::Style {

namespace {

QColor black(double alpha)
{
    QColor color(Qt::black);
    color.setAlphaF(alpha);
    return color;
}

} // namespace

void paintDropShadow(QPainter* painter, const QRect& rect, int shadowWidth, int radius, double alpha)
{
    // A zero width would make the gradients' stop positions 0/0.
    if (!painter || shadowWidth <= 0 || std::isnan(alpha) || rect.width() < 1 || rect.height() < 1) {
        return;
    }
    const int S = shadowWidth;
    const int R = std::max(radius, 0);
    // Side of a corner square: the solid part plus the fade. A shadow width of 10 and a radius of
    // 5 give D = 15 and h = 7, the offset of the shadow's start from the top and left.
    const int D = S + R;
    const int h = S / 2 + 2;
    const int x1 = rect.left();
    const int y1 = rect.top();
    const int x2 = rect.right();
    const int y2 = rect.bottom();

    const double a = std::clamp(alpha, 0.0, 1.0);
    const QColor full = black(a);
    const QColor strong = black(0.9 * a);
    const QColor faint = black(0.1 * a);
    const QColor clear = black(0.0);

    // Full strength inside the corner radius, then the same fade as the straight edges.
    const double e = double(R) / double(D);
    QRadialGradient corner(QPointF(), D);
    corner.setColorAt(0.0, full);
    corner.setColorAt(e, full);
    // The edge stops 0.2 and 0.8 squeezed into the part beyond the radius: with R = 5 and D = 15
    // they fall at about 0.47 and 0.87.
    corner.setColorAt(e + 0.2 * (1.0 - e), strong);
    corner.setColorAt(e + 0.8 * (1.0 - e), faint);
    corner.setColorAt(1.0, clear);

    const auto fillCorner = [&](const QPoint& topLeft, const QPoint& centre) {
        corner.setCenter(centre);
        // The focal point does not follow the centre by itself; left behind, it would skew the
        // rings.
        corner.setFocalPoint(centre);
        painter->fillRect(QRect(topLeft, QSize(D, D)), QBrush(corner));
    };
    fillCorner(QPoint(x2 + 1 - R, y1 + h), QPoint(x2 + 1 - R, y1 + h + D - 1));
    fillCorner(QPoint(x2 + 1 - R, y2 + 1 - R), QPoint(x2 + 1 - R, y2 + 1 - R));
    fillCorner(QPoint(x1 + h, y2 + 1 - R), QPoint(x1 + h + D - 1, y2 + 1 - R));

    const auto fillEdge = [&](const QRect& strip, const QPoint& from, const QPoint& to) {
        // A side shorter than the corners leaves no strip; the toolkit would fill the
        // mirrored rectangle of a reversed one.
        if (!strip.isValid()) {
            return;
        }
        QLinearGradient fade(from, to);
        fade.setColorAt(0.0, full);
        fade.setColorAt(0.2, strong);
        fade.setColorAt(0.8, faint);
        fade.setColorAt(1.0, clear);
        painter->fillRect(strip, QBrush(fade));
    };
    const QPoint bottomStart(x1 + h + D, y2 + 1);
    // For x from 0 to 99, S = 10 and R = 5, the strip covers 22 to 94, between corner squares at 7
    // to 21 and 95 to 109.
    fillEdge(QRect(bottomStart, QPoint(x2 - R, y2 + 1 + S)), bottomStart, QPoint(x1 + h + D, y2 + 1 + S));
    const QPoint rightStart(x2 + 1, y1 + h + D);
    fillEdge(QRect(rightStart, QPoint(x2 + 1 + S, y2 - R)), rightStart, QPoint(x2 + 1 + S, y1 + h + D));
}

// Reads count only now, so the owner may set it after construction; the painter is not owned and
// must still exist here.
PainterSaveCounter::~PainterSaveCounter()
{
    if (!painter) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        painter->restore();
    }
}

} // namespace Kesto::Style
