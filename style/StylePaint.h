#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

class QPainter;
class QPixmap;
class QStyleOption;
class QWidget;
class QWindow;

namespace Kesto::Style {

// Small painting services shared by every style of the family.

// Scoped guard of a painter's state. Full: save() now, restore() at the end. Light: only
// pen, brush and clip are put back, which is much cheaper than a full save on the raster
// engine and all that the element drawing changes.
class PainterStateGuard
{
public:
    PainterStateGuard(QPainter* p, bool full);
    ~PainterStateGuard();

    PainterStateGuard(const PainterStateGuard&) = delete;
    PainterStateGuard& operator=(const PainterStateGuard&) = delete;

private:
    QPainter* painter;
    QPen pen;
    QBrush brush;
    QRegion clip;
    bool hadClipping = false;
    bool full;
};

// a's red, green and blue mixed with b's: (percent * a + (100 - percent) * b) / 100 in
// integer arithmetic; a's alpha stays.
QColor mixColors(const QColor& a, const QColor& b, int percent);

// Key of a rendered piece in QPixmapCache: the name, the option's state, direction, active
// sub-controls (complex options only), palette and the size.
QString pixmapCacheKey(const QString& name, const QStyleOption* opt, const QSize& size);

// A solid triangular arrow head as `count` lines; direction 0, 1, 2, 3 is left, up, right,
// down. The tip is start + length steps in that direction; line i is 2i + 1 pixels wide
// and i steps back from the tip. Nothing for count < 1.
void drawArrowLines(QPainter* p, const QPoint& start, int count, int length, int direction);

// drawEllipse of the rectangle (c.x - rx, c.y - ry) to (c.x + rx - 1, c.y + ry - 1).
void drawEllipseAround(QPainter* p, const QPoint& c, int rx, int ry);

// The whole pixmap stretched into r.
void drawPixmapInRect(QPainter* p, const QRect& r, const QPixmap& pm);

// (qRound(w * f), qRound(h * f)).
QSize scaledSize(const QSize& sz, double f);

// The window handle of w's window; null for a null widget.
QWindow* windowHandleOf(const QWidget* w);

} // namespace Kesto::Style
