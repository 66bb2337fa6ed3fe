#pragma once

#include "style/palette/ExtendedPalette.h"

#include <QColor>
#include <QFrame>
#include <QRectF>
#include <QString>
#include <QStyle>

class QBrush;
class QPainter;
class QPalette;
class QRect;
class QStyleOption;
class QWidget;

namespace Kesto::Style {

class KestoStyle;

// Drawing routines shared by the Modern family's primitives, controls and complex controls.

// A framed panel whose corners are rounded with `radius`. Plain panels are outlined in the
// palette's Midlight; raised and sunken ones get Dark and Light edges, the two mixed-colour
// corners (top-right and bottom-left) drawn with gradient pens. `fill` may be null. A panel
// of width or height 0 draws nothing; a radius of exactly 0 falls back to Qt's square
// panels. On a high-density device the panel is drawn in device pixels so that its lines
// stay crisp.
void qDrawStylePanel(QPainter* painter, const QRect& rect, const QPalette& palette,
                     QFrame::Shadow shadow, int lineWidth, const QBrush* fill, double radius);

// The image at `path` (loaded at the style scale and kept in QPixmapCache under the path),
// every pixel lightened by `factor` (100 keeps it), centred at (cx, cy). A missing image
// draws nothing.
void drawCenteredSkinImage(QPainter* painter, const QString& path, int factor, double cx,
                           double cy);

// One half of a slider handle: the left or right half of the ellipse of `rect`, in the
// application style's slider handle colours. Leaves antialiasing off.
void drawHalfDiscHandle(QPainter* painter, const QRect& rect, bool leftHalf);

// Cache key and path of one of the drop-down arrow images of the application's current
// style; `variant` is "normal", "checked" or "disabled".
QString applicationArrowPath(const char* variant);

// Lightening of the drop-down arrows: the dark grey style shows them lighter.
int applicationArrowFactor();

// A colour of the style's own extended palette. An absent role gives `fallback`; the
// default, an invalid colour, is painted opaque black.
QColor ownColor(const KestoStyle* style, int role, const QColor& fallback = QColor());

// The floating-point rectangle inset by half a pen width on every side, so that a pen of
// width `penWidth` stays inside `rect`.
QRectF insetByHalfPen(const QRect& rect, double penWidth);

// A boolean property of `widget`; false without a widget.
bool widgetFlag(const QWidget* widget, const char* property);

// The frame shadow that an option's state asks for: sunken, else raised, else plain.
QFrame::Shadow shadowFromState(QStyle::State state);

// True for the frame shapes drawn as a rounded panel: "RoundedBox", "RoundedFill" and
// "RoundedFillBack".
bool isRoundedPanelShape(const QString& shape);

// The rounded panel of those shapes, filled with Midlight ("RoundedFill"), Window
// ("RoundedFillBack") or nothing ("RoundedBox").
void drawRoundedFramePanel(const KestoStyle* style, const QStyleOption* option, QPainter* painter,
                           const QString& shape, int lineWidth);

} // namespace Kesto::Style
