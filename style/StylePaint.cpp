/*
 * Painting helpers that keep no state between calls: a scoped guard for the painter, arrow and
 * pixmap drawing, and the geometry of labels and tabs. Much of the arithmetic turns on QRect's
 * inclusive edges, where right() is left() + width() - 1. shapeOf and toolPanelShape read the
 * kestoShape property that setButtonIcon writes. rotateQuarter leaves the painter turned, so its
 * caller has to restore the transform, which a light guard does not do.
 */
#include "style/StylePaint.h"

#include <QCommonStyle>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>
#include <QWindow>

namespace Kesto::Style {

PainterStateGuard::PainterStateGuard(QPainter* p, bool full)
    : painter(p)
    , full(full)
{
    if (full) {
        painter->save();
        return;
    }
    // The clip is kept in logical coordinates, so it returns to its place only if the transform is
    // the same again when the guard ends.
    pen = painter->pen();
    brush = painter->brush();
    hadClipping = painter->hasClipping();
    if (hadClipping) {
        clip = painter->clipRegion();
    }
}

PainterStateGuard::~PainterStateGuard()
{
    if (full) {
        painter->restore();
        return;
    }
    painter->setPen(pen);
    painter->setBrush(brush);
    // Clipping that was off is switched off again; setting the empty saved region would hide later
    // drawing.
    if (hadClipping) {
        painter->setClipRegion(clip, Qt::ReplaceClip);
    } else {
        painter->setClipping(false);
    }
}

QColor mixColors(const QColor& a, const QColor& b, int percent)
{
    // percent is the share of a, from 0 to 100: 200 and 100 at 30 give (6000 + 7000) / 100 = 130.
    const auto mix = [percent](int x, int y) { return (percent * x + (100 - percent) * y) / 100; };
    QColor result = a;
    result.setRgb(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), a.alpha());
    return result;
}

QString pixmapCacheKey(const QString& name, const QStyleOption* opt, const QSize& size)
{
    int subControls = 0;
    if (const auto* complex = qstyleoption_cast<const QStyleOptionComplex*>(opt)) {
        subControls = int(complex->activeSubControls);
    }
    return QString::asprintf("%s-%d-%d-%d-%lld-%dx%d", name.toLatin1().constData(), int(opt->state),
                             int(opt->direction), subControls, static_cast<long long>(opt->palette.cacheKey()),
                             size.width(), size.height());
}

void drawArrowLines(QPainter* p, const QPoint& start, int count, int length, int direction)
{
    static const QPoint steps[] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    // The mask keeps the index in range. With start (10, 10), count 3, length 2 and direction 3
    // the tip is (10, 12), and the lines above it span x 9 to 11 at y 11 and 8 to 12 at y 10.
    const QPoint d = steps[direction & 3];
    const QPoint n = d.x() != 0 ? QPoint(0, 1) : QPoint(1, 0);
    const QPoint tip = start + length * d;
    for (int i = 0; i < count; ++i) {
        const QPoint middle = tip - i * d;
        p->drawLine(middle + i * n, middle - i * n);
    }
}

void drawEllipseAround(QPainter* p, const QPoint& c, int rx, int ry)
{
    // Both corners are inclusive, so the - 1 makes the width exactly 2 * rx: x 7 to 12 for centre
    // 10 and rx 3.
    p->drawEllipse(QRect(QPoint(c.x() - rx, c.y() - ry), QPoint(c.x() + rx - 1, c.y() + ry - 1)));
}

void drawPixmapInRect(QPainter* p, const QRect& r, const QPixmap& pm)
{
    p->drawPixmap(QRectF(r.topLeft(), r.bottomRight()), pm, QRectF(pm.rect()));
}

QSize scaledSize(const QSize& sz, double f)
{
    return QSize(qRound(sz.width() * f), qRound(sz.height() * f));
}

QWindow* windowHandleOf(const QWidget* w)
{
    return w ? w->window()->windowHandle() : nullptr;
}

void drawItemViewItemUntinted(const QCommonStyle* style, const QStyleOptionViewItem* item,
                              QPainter* p, const QWidget* target)
{
    if (item->icon.isNull()) {
        style->QCommonStyle::drawControl(QStyle::CE_ItemViewItem, item, p, target);
        return;
    }
    QStyleOptionViewItem copy = *item;
    const QList<QSize> sizes = item->icon.availableSizes(QIcon::Normal, QIcon::Off);
    for (const QSize& size : sizes) {
        copy.icon.addPixmap(item->icon.pixmap(size, QIcon::Normal, QIcon::Off), QIcon::Selected,
                            QIcon::Off);
    }
    // Named with its class to bypass the virtual call, which would land in the derived style's own
    // drawControl.
    style->QCommonStyle::drawControl(QStyle::CE_ItemViewItem, &copy, p, target);
}

QString shapeOf(const QWidget* widget)
{
    return widget ? widget->property("kestoShape").toString() : QString();
}

QString toolPanelShape(const QWidget* widget)
{
    const QString shape = shapeOf(widget);
    if (shape.isEmpty() && widget) {
        return shapeOf(widget->parentWidget());
    }
    return shape;
}

int mnemonicFlags(const QStyle* style, const QStyleOption* option, const QWidget* widget)
{
    return style->styleHint(QStyle::SH_UnderlineShortcut, option, widget) ? Qt::TextShowMnemonic
                                                                          : Qt::TextHideMnemonic;
}

bool isVerticalTab(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast
        || shape == QTabBar::TriangularWest || shape == QTabBar::TriangularEast;
}

void rotateQuarter(QPainter* p, const QRect& r, bool clockwise)
{
    if (clockwise) {
        // For r at (10, 20) sized 30x100 the origin moves to (40, 20), the top right corner, and
        // the layout point (100, 30) lands on (10, 120), the bottom left.
        p->translate(r.right() + 1, r.top());
        p->rotate(90);
    } else {
        p->translate(r.left(), r.bottom() + 1);
        p->rotate(-90);
    }
}

QIcon::Mode buttonIconMode(QStyle::State state)
{
    // Disabled wins over focus. Active is the entry that holds an image set's hovered form.
    if (!(state & QStyle::State_Enabled)) {
        return QIcon::Disabled;
    }
    return (state & QStyle::State_HasFocus) ? QIcon::Active : QIcon::Normal;
}

QRect placeLabelIcon(QRect area, const QSize& iconSize, int textShare,
                     Qt::LayoutDirection direction, QRect& textRect)
{
    const int w = iconSize.width();
    const int h = iconSize.height();
    // In a 100x20 area at the origin, a 16x16 icon with a text share of 40 lands at (22, 2) and
    // covers x 22 to 37; left to right, the text then starts at 42.
    QRect icon(area.x() + (area.width() - w - textShare) / 2, area.y() + (area.height() - h) / 2,
               w, h);
    icon = QStyle::visualRect(direction, area, icon);
    if (direction == Qt::RightToLeft) {
        textRect.setRight(icon.left() - 4);
    } else {
        textRect.setLeft(icon.right() + 5);
    }
    return icon;
}

void trimForMenuIndicator(QRect& textRect, int indicator, Qt::LayoutDirection direction)
{
    // Moves the edge opposite to the one placeLabelIcon moves, so the two can run in either order.
    if (direction == Qt::RightToLeft) {
        textRect.setLeft(textRect.left() + indicator);
    } else {
        textRect.setRight(textRect.right() - indicator);
    }
}

} // namespace Kesto::Style
