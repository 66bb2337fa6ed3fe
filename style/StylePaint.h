#pragma once

#include <QBrush>
#include <QColor>
#include <QIcon>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QStyle>
#include <QTabBar>

class QCommonStyle;
class QPainter;
class QPixmap;
class QStyleOption;
class QStyleOptionViewItem;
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

// The "kestoShape" property of a widget; empty for a null widget.
QString shapeOf(const QWidget* widget);

// The shape of a tool button's panel: the widget's "kestoShape", or its parent's when it
// has none (a tool button inside a shaped tool bar).
QString toolPanelShape(const QWidget* widget);

// Qt::TextShowMnemonic when the style underlines shortcuts for the option, else
// Qt::TextHideMnemonic.
int mnemonicFlags(const QStyle* style, const QStyleOption* option, const QWidget* widget);

// True for the tab shapes whose tabs stand on their side (west and east).
bool isVerticalTab(QTabBar::Shape shape);

// Turns the painter a quarter so that what is laid out in (0, 0, r.height(), r.width())
// covers r: clockwise the layout's top edge runs down r's right side, anticlockwise up its
// left side. Vertical tabs and progress bars are drawn this way.
void rotateQuarter(QPainter* p, const QRect& r, bool clockwise);

// The icon mode of a button's label: Disabled, Active with the focus, else Normal.
QIcon::Mode buttonIconMode(QStyle::State state);

// Places a button's icon of `iconSize` in its label: the icon and a text share of
// `textShare` pixels (0 without text) centred in `area`, the icon first in the reading
// direction. Returns the icon's rectangle; `textRect` then starts past the icon (ends
// before it, right to left).
QRect placeLabelIcon(QRect area, const QSize& iconSize, int textShare,
                     Qt::LayoutDirection direction, QRect& textRect);

// Narrows a label's text rectangle on its trailing side by the menu indicator's width.
void trimForMenuIndicator(QRect& textRect, int indicator, Qt::LayoutDirection direction);

// QCommonStyle's view item with each normal pixmap of the icon also given as its selected
// form, so that selected rows show their icons untinted. target is the widget passed on.
void drawItemViewItemUntinted(const QCommonStyle* style, const QStyleOptionViewItem* item,
                              QPainter* p, const QWidget* target);

} // namespace Kesto::Style
