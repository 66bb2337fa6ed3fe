/*
 * Paints the building blocks shared by the Modern look: rounded panels, centred skin images,
 * slider handle halves and the keyboard focus frame, with small lookups for colours, flags and
 * shapes. For a framed panel, a shape name and an option's state become a fill and a shadow, which
 * go to the general panel painter; that one insets its outline so the pen stays within the
 * rectangle. Images pass through the application-wide QPixmapCache, so later paints reuse them.
 * Panels and the focus frame put the painter's state back, whereas the slider handle leaves its
 * own pen and brush set.
 */
#include "style/modern/ModernDrawRoutines.h"

#include "style/StyleFactory.h"
#include "style/StyleIcons.h"
#include "style/kesto/KestoStyle.h"
#include "style/modern/ModernStyle.h"

#include <qdrawutil.h>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStyleOption>
#include <QVariant>
#include <QWidget>
#include <QtDebug>

#include <cmath>

namespace Kesto::Style {

void qDrawStylePanel(QPainter* painter, const QRect& rect, const QPalette& palette,
                     QFrame::Shadow shadow, int lineWidth, const QBrush* fill, double radius)
{
    // Only a zero extent is empty here: negative sizes are reported below and then drawn.
    if (rect.width() == 0 || rect.height() == 0) {
        return;
    }
    // Tested before the size check, so a square panel goes straight to Qt in logical coordinates,
    // with no warning for negative sizes and no scaling to device pixels.
    if (radius == 0.0) {
        if (shadow == QFrame::Plain) {
            qDrawPlainRect(painter, rect, palette.color(QPalette::Midlight), lineWidth, fill);
        } else {
            qDrawShadePanel(painter, rect, palette, shadow == QFrame::Sunken, lineWidth, fill);
        }
        return;
    }
    if (rect.width() < 0 || rect.height() < 0 || lineWidth < 0) {
        qWarning("qDrawStylePanel: Invalid parameters");
    }

    QRect r = rect;
    int lw = lineWidth;
    double radiusPx = radius;
    const double dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const bool deviceScaled = !qFuzzyCompare(dpr, 1.0);
    if (deviceScaled) {
        painter->save();
        // Cancels the device's scale so that whole numbers below are device pixels. At a ratio of
        // 1.5, x 3, width 21, line width 1 and radius 6 become 5, 32, 2 and 9.
        painter->scale(1.0 / dpr, 1.0 / dpr);
        r = QRect(int(std::lround(r.x() * dpr)), int(std::lround(r.y() * dpr)),
                  int(std::lround(r.width() * dpr)), int(std::lround(r.height() * dpr)));
        lw = int(std::lround(lw * dpr));
        radiusPx = double(std::lround(radiusPx * dpr));
    }

    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    const bool oldAntialiasing = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing, true);

    // Uses the rounded device line width, not the logical one: continuing with x 5, width 32 and a
    // 2-pixel pen, the outline runs from x 6 with width 30.
    const QRectF path = insetByHalfPen(r, lw);
    painter->setBrush(fill ? *fill : QBrush(Qt::NoBrush));

    if (shadow == QFrame::Plain) {
        painter->setPen(QPen(palette.color(QPalette::Midlight), lw, Qt::SolidLine, Qt::SquareCap,
                             Qt::BevelJoin));
        painter->drawRoundedRect(path, radiusPx, radiusPx);
    } else {
        const bool sunken = shadow == QFrame::Sunken;
        const QColor topLeft = palette.color(sunken ? QPalette::Dark : QPalette::Light);
        const QColor bottomRight = palette.color(sunken ? QPalette::Light : QPalette::Dark);
        if (fill) {
            // Filled without an outline: the edges below cover the border, and a pen here
            // would show through at the antialiased corners.
            painter->setPen(Qt::NoPen);
            painter->drawRoundedRect(path, radiusPx, radiusPx);
        }
        painter->setBrush(Qt::NoBrush);
        const double d = 2.0 * radiusPx;
        const auto edgePen = [lw](const QBrush& brush) {
            return QPen(brush, lw, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        };

        // Straight edges stop one radius short of each corner to leave room for the arcs. Their
        // square caps reach half a pen further, which closes the joints.
        painter->setPen(edgePen(topLeft));
        painter->drawLine(QPointF(path.left() + radiusPx, path.top()),
                          QPointF(path.right() - radiusPx, path.top()));
        painter->drawLine(QPointF(path.left(), path.top() + radiusPx),
                          QPointF(path.left(), path.bottom() - radiusPx));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this runs from the top round to the left.
        painter->drawArc(QRectF(path.left(), path.top(), d, d), 90 * 16, 90 * 16);

        painter->setPen(edgePen(bottomRight));
        painter->drawLine(QPointF(path.left() + radiusPx, path.bottom()),
                          QPointF(path.right() - radiusPx, path.bottom()));
        painter->drawLine(QPointF(path.right(), path.top() + radiusPx),
                          QPointF(path.right(), path.bottom() - radiusPx));
        painter->drawArc(QRectF(path.right() - d, path.bottom() - d, d, d), 270 * 16, 90 * 16);

        // The two corners where the colours meet blend across the corner.
        const auto gradientArc = [&](const QRectF& corner, int startAngle) {
            // The gradient runs along the diagonal of the corner's square, so the middle of either
            // arc gets an even mix, leaning to the top-left colour at one end and the bottom-right
            // colour at the other.
            QLinearGradient gradient(corner.topLeft(), corner.bottomRight());
            gradient.setColorAt(0, topLeft);
            gradient.setColorAt(1, bottomRight);
            painter->setPen(edgePen(QBrush(gradient)));
            painter->drawArc(corner, startAngle * 16, 90 * 16);
        };
        gradientArc(QRectF(path.right() - d, path.top(), d, d), 0);
        gradientArc(QRectF(path.left(), path.bottom() - d, d, d), 180);
    }

    // Restored by hand because without scaling no save() was made; restore() below is needed only
    // to match the one in the scaled branch.
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
    painter->setRenderHint(QPainter::Antialiasing, oldAntialiasing);
    if (deviceScaled) {
        painter->restore();
    }
}

void drawCenteredSkinImage(QPainter* painter, const QString& path, int factor, double cx,
                           double cy)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        // A failed load is not cached, so the next paint tries again.
        if (!svgToPixmap(pixmap, path)) {
            return;
        }
        QPixmapCache::insert(path, pixmap);
    }
    if (factor != 100) {
        // The lightened form is kept too: it is drawn on every paint of an arrow.
        const QString lightKey = path + QLatin1String("@lighter") + QString::number(factor);
        QPixmap lightened;
        if (!QPixmapCache::find(lightKey, &lightened)) {
            // Lightened on unpremultiplied data: premultiplied edges would come out tinted.
            QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    // lighter() raises the HSV value and keeps alpha: at factor 150 a value of 100
                    // becomes 150, while pure black stays black. A factor below 100 would darken.
                    line[x] = QColor::fromRgba(line[x]).lighter(factor).rgba();
                }
            }
            lightened = QPixmap::fromImage(image);
            QPixmapCache::insert(lightKey, lightened);
        }
        pixmap = lightened;
    }
    // Rounded to whole coordinates: with cx 10 and a 7-pixel image, 6.5 becomes 7.
    const QPoint topLeft(int(std::lround(cx - pixmap.width() / 2.0)),
                         int(std::lround(cy - pixmap.height() / 2.0)));
    painter->drawPixmap(topLeft, pixmap);
}

void drawHalfDiscHandle(QPainter* painter, const QRect& rect, bool leftHalf)
{
    painter->setPen(extendedColor(ExtendedColorRole::SliderHandleFrameColor, QColor()));
    painter->setBrush(extendedColor(ExtendedColorRole::SliderHandleColor, QColor()));
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF ellipse(rect);
    QPainterPath path(ellipse.center());
    // Starting from the centre, the arc begins at twelve o'clock and sweeps 180 degrees,
    // counter-clockwise for the left half and clockwise for the right. Closing the path makes the
    // vertical diameter its straight side, which the pen outlines too.
    path.arcTo(ellipse, 90, leftHalf ? 180 : -180);
    path.closeSubpath();
    painter->drawPath(path);
    painter->setRenderHint(QPainter::Antialiasing, false);
}

// For "normal" under ModernGray this gives ":/Styles/ModernGray/components/arrow_down-normal.svg".
// With the style name in the path, each style gets its own cache entry.
QString applicationArrowPath(const char* variant)
{
    return QStringLiteral(":/Styles/") + applicationStyleName() + QStringLiteral("/components/arrow_down-")
           + QLatin1String(variant) + QStringLiteral(".svg");
}

int applicationArrowFactor()
{
    // A factor of 100 makes drawCenteredSkinImage skip the lightening and its second cache entry.
    return applicationStyleName() == QLatin1String("ModernGray") ? 150 : 100;
}

// Reads the palette of the given style, which must not be null, rather than that of the
// application's current style.
QColor ownColor(const KestoStyle* style, int role, const QColor& fallback)
{
    return style->extendedPalette()->color(role, fallback);
}

// A 20 by 10 rectangle at the origin with a pen of 2 gives (1, 1) and 18 by 8. A pen wider than
// the rectangle gives a negative size.
QRectF insetByHalfPen(const QRect& rect, double penWidth)
{
    return QRectF(rect.x() + penWidth / 2.0, rect.y() + penWidth / 2.0, rect.width() - penWidth,
                  rect.height() - penWidth);
}

bool widgetFlag(const QWidget* widget, const char* property)
{
    // A property that was never set reads as an invalid QVariant, which converts to false.
    return widget && widget->property(property).toBool();
}

QFrame::Shadow shadowFromState(QStyle::State state)
{
    if (state & QStyle::State_Sunken) {
        return QFrame::Sunken;
    }
    if (state & QStyle::State_Raised) {
        return QFrame::Raised;
    }
    return QFrame::Plain;
}

bool isRoundedPanelShape(const QString& shape)
{
    return shape == QLatin1String("RoundedBox") || shape == QLatin1String("RoundedFill")
           || shape == QLatin1String("RoundedFillBack");
}

// Does not check the shape itself: any name other than the two filled ones draws an unfilled
// panel, so callers decide with isRoundedPanelShape.
void drawRoundedFramePanel(const KestoStyle* style, const QStyleOption* option, QPainter* painter,
                           const QString& shape, int lineWidth)
{
    QBrush fill;
    if (shape == QLatin1String("RoundedFill")) {
        fill = option->palette.brush(QPalette::Midlight);
    } else if (shape == QLatin1String("RoundedFillBack")) {
        fill = option->palette.brush(QPalette::Window);
    }
    // A brush left at its default has style NoBrush and is passed as null, so what lies behind the
    // panel shows through. The radius is rounded to a whole number, 7.5 becoming 8.
    qDrawStylePanel(painter, option->rect, option->palette, shadowFromState(option->state),
                    lineWidth, fill.style() == Qt::NoBrush ? nullptr : &fill,
                    double(std::lround(style->scaled(6))));
}

void ModernStyle::drawKeyboardFocusFrame(const QStyleOption* option, QPainter* painter) const
{
    if (!(option->state & State_HasFocus)) {
        return;
    }
    painter->save();
    painter->setOpacity(0.7);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(ownColor(this, ExtendedColorRole::OnKeyBoardFocusColor), 2, Qt::SolidLine,
                         Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    const QRect& r = option->rect;
    // Inset by half of the 2-pixel pen, so a 40 by 20 option is outlined at (1, 1) with 38 by 18
    // and the stroke stays inside the option's rectangle.
    painter->drawRoundedRect(QRectF(r.x() + 1, r.y() + 1, r.width() - 2, r.height() - 2),
                             scaled(4), scaled(4));
    painter->restore();
}

} // namespace Kesto::Style
