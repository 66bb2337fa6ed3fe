// The primitives of the classic style: frames, panels, indicators, cached arrows and the
// custom primitives of the family's client widgets. Controls draw their parts through
// proxy()->drawPrimitive, so a subclass that changes a primitive changes them as well.

#include "style/kesto/KestoStyle.h"

#include "style/FakeDisabledScope.h"
#include "style/StyleIcons.h"
#include "style/StylePaint.h"
#include "style/kesto/KestoStyleDrawing.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/kesto/KestoStyleOptions.h"
#include "style/palette/ExtendedPalette.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>
#include <QTabBar>
#include <qdrawutil.h>

#include <algorithm>

namespace Kesto::Style {

namespace {

// Colour of the branch lines and of the expander box in item views. Both colours come from the
// palette's current colour group, so a disabled option gets its own mix only if that group was set
// before the call.
QColor textMix(const QStyleOption* option)
{
    return mixColors(option->palette.color(QPalette::Window),
                     option->palette.color(QPalette::Text), 50);
}

// Skin of a check box (also a check in a view item) or a radio button for the state. The
// rows are tried from the top, the check box's partial rows before all others.
const char* indicatorSkin(QStyle::State state, bool radio)
{
    // Sunken outranks hover, and a disabled indicator ignores both. Enabled, On and MouseOver give
    // a check box "checkbox-checked-hovered"; adding Sunken turns that into
    // "checkbox-checked-clicked". The names returned are string literals, so the pointer stays
    // valid after the call and is not null.
    const bool enabled = state & QStyle::State_Enabled;
    const bool sunken = state & QStyle::State_Sunken;
    const bool on = state & QStyle::State_On;
    const bool hovered = state & QStyle::State_MouseOver;
    // A radio button skips this block even if the state carries NoChange, and falls through to the
    // rows for on and off.
    if (!radio && (state & QStyle::State_NoChange)) {
        if (!enabled) {
            return "skin/checkbox-partial-disabled.svg";
        }
        if (sunken) {
            return "skin/checkbox-partial-clicked.svg";
        }
        return hovered ? "skin/checkbox-partial-hovered.svg" : "skin/checkbox-partial.svg";
    }
    if (enabled) {
        if (sunken) {
            if (on) {
                return radio ? "skin/radiobutton-checked-clicked.svg"
                             : "skin/checkbox-checked-clicked.svg";
            }
            return radio ? "skin/radiobutton-normal-clicked.svg"
                         : "skin/checkbox-normal-clicked.svg";
        }
        if (on) {
            if (hovered) {
                return radio ? "skin/radiobutton-checked-hovered.svg"
                             : "skin/checkbox-checked-hovered.svg";
            }
            return radio ? "skin/radiobutton-checked.svg" : "skin/checkbox-checked.svg";
        }
        if (hovered) {
            return radio ? "skin/radiobutton-normal-hovered.svg"
                         : "skin/checkbox-normal-hovered.svg";
        }
        return radio ? "skin/radiobutton-normal.svg" : "skin/checkbox-normal.svg";
    }
    if (on) {
        return radio ? "skin/radiobutton-checked-disabled.svg" : "skin/checkbox-checked-disabled.svg";
    }
    return radio ? "skin/radiobutton-normal-disabled.svg" : "skin/checkbox-normal-disabled.svg";
}

} // namespace

// Draws the arrow into a small square pixmap once, keeps it in QPixmapCache and then centres it in
// the option's rectangle. Whatever changes the picture has to be part of the key, while the
// position must stay out of it, because one pixmap serves all rectangles with the same shorter
// side.
void KestoStyle::drawArrow(PrimitiveElement element, const QStyleOption* option,
                           QPainter* painter, const QWidget* widget) const
{
    const QRect& r = option->rect;
    // With a side of 1 the even size m below would be 0, and a painter cannot be opened on an
    // empty image.
    if (r.width() < 2 || r.height() < 2) {
        return;
    }
    const int n = std::min(r.width(), r.height());
    const QString shape = shapeOf(widget);
    const bool tool = shape == QLatin1String("ToolButton") || shape == QLatin1String("ToolType");

    // State, element, side and palette each change the shape or the colours, and the tool flag
    // changes both the wedge and the shadow line. The class name keeps a subclass from picking up
    // pixmaps that were drawn by another style class. A new input to the drawing below needs a new
    // field here.
    const QString key = QString::asprintf("%s-%s-%d-%d-%d-%lld%d", "$kesto_ia",
                                          metaObject()->className(), int(option->state),
                                          int(element), n, option->palette.cacheKey(),
                                          tool ? 1 : 0);
    QPixmap arrow;
    if (!QPixmapCache::find(key, &arrow)) {
        // The image side is rounded down to even. For n = 11, m is 10, h is 5, f is 2 and e is 8,
        // so the left arrow has its tip at (2,5) and its base from (5,2) to (5,8).
        const int m = n & ~1;
        const int h = n / 2;
        const int f = n / 5;
        const int e = m - f;
        QPolygon triangle;
        // Only the down arrow has a special form for tool buttons; the other three directions keep
        // their triangle and differ by the shadow line alone. The first two points of each polygon
        // are the edge that this line follows, so their order matters.
        switch (unsigned(element)) {
        case PE_IndicatorArrowLeft:
            triangle << QPoint(f, h) << QPoint(h, f) << QPoint(h, e);
            break;
        case PE_IndicatorArrowRight:
            triangle << QPoint(e, h) << QPoint(h, f) << QPoint(h, e);
            break;
        case PE_IndicatorArrowUp:
            triangle << QPoint(f, h) << QPoint(h, f) << QPoint(e, h);
            break;
        default:
            if (tool) {
                // The corner wedge that marks a tool button's menu.
                triangle << QPoint(f, e) << QPoint(e, f) << QPoint(e, e);
            } else {
                triangle << QPoint(f, h) << QPoint(h, e) << QPoint(e, h);
            }
            break;
        }

        QImage image(m, m, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            // Moves the middle of the triangle's bounds to (h - 1, h - 1). With n = 11 the left
            // arrow's bounds are centred on (3,5) and the target is (4,4), so the shift is (1,-1)
            // and the tip lands on (3,4).
            p.translate(QPoint(h - 1, h - 1) - triangle.boundingRect().center());
            const bool enabled = option->state & State_Enabled;
            const bool lit = option->state & (State_Selected | State_MouseOver);
            const ExtendedPalette* extended = extendedPalette();
            QColor color;
            // Disabled is tested first, so a disabled arrow under the mouse or in a selected item
            // does not light up. The second argument of each lookup is the fallback from Qt's own
            // palette.
            if (!enabled) {
                color = extended->color(IndicatorArrowDisabled,
                                        option->palette.color(QPalette::HighlightedText));
            } else if (lit) {
                color = extended->color(IndicatorArrowHidhlight,
                                        option->palette.color(QPalette::HighlightedText));
            } else {
                color = extended->color(IndicatorArrowBase, option->palette.color(QPalette::Dark));
            }
            p.setPen(color);
            p.setBrush(color);
            p.drawPolygon(triangle, Qt::OddEvenFill);
            if (tool && enabled && !lit) {
                p.setPen(extended->color(IndicatorArrowShadow,
                                         option->palette.color(QPalette::Dark)));
                p.drawLine(triangle.point(0), triangle.point(1));
            }
        }
        // The inner block has ended the painter by now, so the image is complete when it is
        // converted.
        arrow = QPixmap::fromImage(image);
        QPixmapCache::insert(key, arrow);
    }
    // Centring uses n, not the even image side. With an odd n the spare pixel therefore falls on
    // the right and at the bottom.
    painter->drawPixmap(r.left() + (r.width() - n) / 2, r.top() + (r.height() - n) / 2, arrow);
}

// Composes background and grips on an off-screen pixmap of the rectangle's size and then draws it
// in one go. The pixmap also cuts off whatever part of a grip reaches past the rectangle.
void KestoStyle::drawToolBarHandle(const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    const QRect& r = option->rect;
    if (r.isEmpty()) {
        return;
    }
    const QImage grip = gripSkin("skin/toolbar-handle.png", option, widget);
    // A missing grip draws nothing, and a zero-sized one must not divide by zero below.
    if (grip.isNull() || grip.width() < 1 || grip.height() < 1) {
        return;
    }

    QPixmap canvas(r.size());
    // A new QPixmap has undefined contents, and a background brush that is not opaque would let
    // them show.
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.fillRect(canvas.rect(), backgroundOf(option, widget));
        const int o = shapeOf(widget) == QLatin1String("ToolBar") ? 1 : 3;
        // A horizontal tool bar has an upright handle, so the grips are stacked from top to
        // bottom. Only whole grips are drawn and the rest is split between both ends: a height of
        // 30 and a grip of 4 give 7 grips starting at 1. If not even one fits, just the background
        // is painted.
        if (option->state & State_Horizontal) {
            const int count = r.height() / grip.height();
            const int top = (r.height() - count * grip.height()) / 2;
            for (int i = 0; i < count; ++i) {
                p.drawImage(o, top + i * grip.height(), grip);
            }
        } else {
            const int count = r.width() / grip.width();
            const int left = (r.width() - count * grip.width()) / 2;
            for (int i = 0; i < count; ++i) {
                p.drawImage(left + i * grip.width(), o, grip);
            }
        }
    }
    painter->drawPixmap(r.topLeft(), canvas);
}

// Paints in two steps, first the fill and then, for some shapes, a frame over it. The fill step
// covers the button in every state, so the panel has to be drawn before the icon, text or arrow.
void KestoStyle::drawPanelButtonTool(const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    const QString shape = toolPanelShape(widget);
    const QRect& r = option->rect;
    const QPalette& pal = option->palette;
    const bool enabled = option->state & State_Enabled;
    const bool hovered = option->state & State_MouseOver;
    const bool on = option->state & State_On;
    const bool sunken = option->state & State_Sunken;
    const int inset = int(scaled(1));
    const QColor window = pal.color(QPalette::Window);
    const QColor highlight = extendedPalette()->color(ToolButtonHighlight, pal.color(QPalette::Dark));

    if (shape == QLatin1String("ToolButton") || shape == QLatin1String("None")) {
        PainterStateGuard guard(painter, false);
        // k is the mixing share passed to mixColors. An idle button has 100, a hovered one 90, one
        // that is on 80, and on with hover 70; being pressed takes off another 15, so pressed, on
        // and hovered together give 55.
        int k = on ? (hovered ? 70 : 80) : (hovered ? 90 : 100);
        if (sunken) {
            k -= 15;
        }
        painter->setPen(pal.color(QPalette::Active, QPalette::Midlight));
        painter->setBrush(mixColors(window, highlight, k));
        drawOutline(painter, r.adjusted(inset, inset, -inset, -inset));
    } else if ((hovered && enabled) || on) {
        PainterStateGuard guard(painter, false);
        painter->fillRect(r, highlight);
        if (on) {
            QColor fill = mixColors(window, highlight, 85);
            // On an enabled button the half-transparent fill lets the highlight painted just
            // before show through; on a disabled button it covers that highlight inside the inset.
            fill.setAlphaF(enabled ? 0.5 : 1.0);
            painter->setPen(mixColors(window, highlight, 40));
            painter->setBrush(fill);
            drawOutline(painter, r.adjusted(inset, inset, -inset, -inset));
        }
    } else {
        painter->fillRect(r, window);
    }

    // Buttons that are on already have an outline from the fill step, and auto-raise buttons stay
    // flat, so neither gets this frame.
    if (shape != QLatin1String("ToolType") && shape != QLatin1String("ToolBar") && !on
        && !(option->state & State_AutoRaise)) {
        PainterStateGuard guard(painter, false);
        QPen pen(pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Midlight));
        const int fw = proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget);
        if (fw > 1) {
            pen.setWidth(fw / 2);
            // Qt's default bevel join would cut off the corners of a wide pen.
            pen.setJoinStyle(Qt::MiterJoin);
        }
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // The pen is centred on the path, so the path moves inwards to keep the line inside the
        // button, and drawRect puts its far edges one pixel beyond the QRect's right and bottom. A
        // frame width of 4 gives a pen of 2, a start 1 pixel in and a far corner pulled in by 1; a
        // frame width of 2 gives a pen of 1, a start at the corner itself and again a pull of 1.
        const int pull = (fw / 2 + 1) / 2;
        painter->drawRect(QRect(QPoint(r.left() + fw / 4, r.top() + fw / 4),
                                QPoint(r.right() - pull, r.bottom() - pull)));
    }
}

// Dispatches one element to its drawing code. Inside a case, return means the element is finished,
// even if nothing was painted, while break hands it to QCommonStyle at the end, mostly because the
// option was not of the expected type. Mixing up the two either paints an element twice or loses
// it.
void KestoStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const
{
    if (!option || !painter) {
        return;
    }
    // Stays alive until the function returns, so it spans the proxy calls and the QCommonStyle
    // fallback as well. It is set up before lookOf reads the option.
    FakeDisabledScope fakeDisabled(option, widget);
    const auto [r, pal, enabled, hovered, pressed] = lookOf(option);

    // The switch runs on the plain number so that the custom primitives can be labels next to Qt's
    // own.
    switch (unsigned(element)) {
    case PE_Frame: {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (!frame) {
            break;
        }
        // A frame without a line width paints nothing and still counts as handled. The width
        // follows the style's scale with rounding: 1 at a scale of 1.5 becomes 2.
        if (frame->lineWidth >= 1) {
            qDrawPlainRect(painter, r, pal.color(QPalette::Midlight),
                           qRound(frame->lineWidth * styleScale), nullptr);
        }
        return;
    }
    // These return on purpose without painting. Removing a label would bring back what
    // QCommonStyle draws for it, such as the focus rectangle.
    case PE_FrameDefaultButton:
    case PE_FrameFocusRect:
    case PE_FrameTabBarBase:
    case PE_PanelMenuBar:
    case CustomPrimitive::FloatingDockFrame:
        return;
    case PE_FrameDockWidget: {
        PainterStateGuard guard(painter, false);
        painter->setPen(pal.color(QPalette::Active, QPalette::Midlight));
        painter->setBrush(Qt::NoBrush);
        drawOutline(painter, r.adjusted(1, 1, -1, -1));
        return;
    }
    case PE_FrameGroupBox: {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (!frame) {
            break;
        }
        // A flat group box has only a line along its top edge. A line width of 0 still shows
        // there, since Qt draws a pen of width 0 one pixel wide, whereas the full frame disappears
        // at 0.
        if (frame->features & QStyleOptionFrame::Flat) {
            PainterStateGuard guard(painter, false);
            painter->setPen(QPen(pal.color(QPalette::Midlight),
                                 qRound(frame->lineWidth * styleScale)));
            painter->drawLine(r.topLeft(), r.topRight());
        } else {
            proxy()->drawPrimitive(PE_Frame, option, painter, widget);
        }
        return;
    }
    case PE_FrameLineEdit: {
        if (!qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            break;
        }
        PainterStateGuard guard(painter, false);
        painter->setPen(pal.color(QPalette::Active, QPalette::Midlight));
        painter->setBrush(pal.color(QPalette::Base));
        drawOutline(painter, r);
        return;
    }
    case PE_FrameMenu: {
        PainterStateGuard guard(painter, false);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(pal.color(QPalette::Dark));
        drawOutline(painter, r);
        // The light line runs directly inside the dark one, so a menu needs two pixels on each
        // side to keep its items clear of the frame.
        painter->setPen(pal.color(QPalette::Light));
        drawOutline(painter, r.adjusted(1, 1, -1, -1));
        return;
    }
    case PE_FrameStatusBarItem: {
        PainterStateGuard guard(painter, false);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(borderDark(option));
        drawOutline(painter, r);
        return;
    }
    case PE_FrameTabWidget: {
        const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option);
        // Tab shapes that fail this test are left to QCommonStyle.
        if (!frame || !isTriangular(frame->shape)) {
            break;
        }
        // The guard takes true here and in the other cases that change the clip or a render hint;
        // the cases that change only pen and brush pass false.
        PainterStateGuard guard(painter, true);
        QRect f = r;
        if (widget) {
            const QMargins m = widget->contentsMargins();
            f.adjust(m.left(), m.top(), -m.right(), -m.bottom());
        }
        painter->fillRect(f, pal.color(QPalette::Window));
        painter->setPen(extendedPalette()->color(TabLineHighlight, pal.color(QPalette::Dark)));
        painter->setBrush(Qt::NoBrush);
        // South, west and east pull in by one pixel the edge named by the shape; north keeps the
        // full rectangle. The line or outline below uses the adjusted rectangle, the fill above
        // does not.
        switch (frame->shape) {
        case QTabBar::TriangularSouth: f.setBottom(f.bottom() - 1); break;
        case QTabBar::TriangularWest: f.setLeft(f.left() + 1); break;
        case QTabBar::TriangularEast: f.setRight(f.right() - 1); break;
        default: break;
        }
        const QString shape = shapeOf(widget);
        if (shape != QLatin1String("BorderNone") && shape != QLatin1String("ScrollOver")) {
            if (shape == QLatin1String("BorderOver") && frame->shape == QTabBar::TriangularNorth) {
                // Only the top and bottom edges show.
                painter->setClipRect(f);
                // The clip was taken from the rectangle before it grew, so this order matters. A
                // frame from x = 0 to 99 becomes -1 to 100, and its side edges fall outside the
                // clip.
                f.adjust(-1, 0, 1, 0);
            }
            drawOutline(painter, f);
            return;
        }
        // The two borderless shapes get a single line, on the edge named by the tab shape. East is
        // handled by the default label.
        switch (frame->shape) {
        case QTabBar::TriangularNorth: painter->drawLine(f.topLeft(), f.topRight()); break;
        case QTabBar::TriangularSouth: painter->drawLine(f.bottomLeft(), f.bottomRight()); break;
        case QTabBar::TriangularWest: painter->drawLine(f.topLeft(), f.bottomLeft()); break;
        default: painter->drawLine(f.topRight(), f.bottomRight()); break;
        }
        return;
    }
    case PE_FrameWindow: {
        PainterStateGuard guard(painter, false);
        const int t = proxy()->pixelMetric(PM_TitleBarHeight, option, widget);
        QPalette copy = pal;
        const bool active = option->state & State_Active;
        // The helper below reads the palette copy by reference, so switching the group here gives
        // every shade of an inactive window its disabled colours.
        if (!active) {
            copy.setCurrentColorGroup(QPalette::Disabled);
        }
        const auto hl = [&copy](int k) {
            return mixColors(copy.color(QPalette::Highlight), copy.color(QPalette::Window), k);
        };
        const int x1 = r.left();
        const int y1 = r.top();
        const int x2 = r.right();
        const int y2 = r.bottom();
        painter->setPen(mixColors(copy.color(QPalette::Highlight), Qt::black, 50));
        // The bottom line stops one pixel short on both sides and the side lines end one pixel
        // above it, so the two outer corner pixels stay unpainted. The side lines start below the
        // title bar's height and leave that strip alone.
        painter->drawLine(x1 + 1, y2, x2 - 1, y2);
        painter->drawLine(x1, y1 + t, x1, y2 - 1);
        painter->drawLine(x2, y1 + t, x2, y2 - 1);
        painter->drawPoint(x1 + 1, y2 - 1);
        painter->drawPoint(x2 - 1, y2 - 1);
        painter->setPen(hl(55));
        painter->drawPoint(x1 + 2, y2 - 1);
        painter->drawPoint(x1 + 1, y2 - 2);
        painter->drawPoint(x2 - 2, y2 - 1);
        painter->drawPoint(x2 - 1, y2 - 2);
        // The inner left line has its own shade and the inner right and bottom lines share
        // another. In an inactive window the right and bottom are the darker ones, 130 against
        // 120.
        painter->setPen(active ? hl(50) : copy.color(QPalette::Window).darker(120));
        painter->drawLine(x1 + 1, y1 + t, x1 + 1, y2 - 2);
        painter->setPen(active ? hl(57) : copy.color(QPalette::Window).darker(130));
        painter->drawLine(x2 - 1, y1 + t, x2 - 1, y2 - 2);
        painter->drawLine(x1 + 1, y2 - 1, x2 - 1, y2 - 1);
        return;
    }
    case PE_PanelButtonCommand: {
        if (!qstyleoption_cast<const QStyleOptionButton*>(option)) {
            break;
        }
        QColor fill = pal.color(QPalette::Button);
        // The fill lightens only while the mouse is over an enabled button: by 110 when idle and
        // by 120 when pressed or on. A pressed or checked button without the mouse over it keeps
        // the plain Button colour.
        if (enabled && (option->state & State_MouseOver)) {
            fill = (option->state & (State_Sunken | State_On)) ? fill.lighter(120)
                                                                : fill.lighter(110);
        }
        PainterStateGuard guard(painter, false);
        painter->setPen(pal.color(QPalette::Active, QPalette::Midlight));
        painter->setBrush(fill);
        drawOutline(painter, r);
        return;
    }
    case PE_PanelButtonTool:
        drawPanelButtonTool(option, painter, widget);
        return;
    case PE_PanelLineEdit: {
        // Combo and spin boxes draw their own frame around the editor.
        const QWidget* parent = widget ? widget->parentWidget() : nullptr;
        // Only the direct parent is examined. A line edit without a parent passes both casts as
        // null and is drawn like a free-standing one.
        if (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent)) {
            return;
        }
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (!frame) {
            break;
        }
        const int lw = frame->lineWidth;
        // The fill leaves out the frame's width, which the frame primitive then paints. With a
        // width of 0 the fill takes the whole rectangle and there is no frame.
        painter->fillRect(r.adjusted(lw, lw, -lw, -lw), pal.color(QPalette::Base));
        if (lw > 0) {
            proxy()->drawPrimitive(PE_FrameLineEdit, option, painter, widget);
        }
        return;
    }
    case PE_IndicatorArrowDown:
    case PE_IndicatorArrowLeft:
    case PE_IndicatorArrowRight:
    case PE_IndicatorArrowUp:
        drawArrow(element, option, painter, widget);
        return;
    case PE_IndicatorBranch: {
        const QBrush brush(textMix(option), Qt::Dense4Pattern);
        const QPoint c(r.left() + r.width() / 2, r.top() + r.height() / 2);
        const State state = option->state;
        // The item's own arm runs from the centre towards its text, which lies to the left in a
        // right-to-left layout.
        if (state & State_Item) {
            if (option->direction == Qt::RightToLeft) {
                painter->fillRect(QRect(QPoint(r.left(), c.y()), QPoint(c.x() - 1, c.y())), brush);
            } else {
                painter->fillRect(QRect(QPoint(c.x(), c.y()), QPoint(r.right(), c.y())), brush);
            }
        }
        if (state & State_Sibling) {
            painter->fillRect(QRect(QPoint(c.x(), c.y()), QPoint(c.x(), r.bottom())), brush);
        }
        // The upper half of the vertical line joins the row to the one above, so any of the four
        // states asks for it. The lower half needs a sibling further down.
        if (state & (State_Item | State_Sibling | State_Open | State_Children)) {
            painter->fillRect(QRect(QPoint(c.x(), r.top()), QPoint(c.x(), c.y() - 1)), brush);
        }
        if (state & State_Children) {
            // The box is drawn after the lines and filled with Base, which hides the crossing
            // behind the sign.
            PainterStateGuard guard(painter, false);
            painter->setPen(textMix(option));
            painter->setBrush(pal.color(QPalette::Base));
            const int d = int(scaled(3));
            const int cx = (r.left() + r.right()) / 2;
            const int cy = (r.top() + r.bottom()) / 2;
            // With d = 3 the outline runs from cx - 3 to cx + 5, because drawRect adds one pixel,
            // so its middle is cx + 1. In a cell 20 wide that starts at 0, cx is 9 and the middle
            // is 10, the column of the branch line.
            painter->drawRect(QRect(QPoint(cx - d, cy - d), QPoint(cx + d + 1, cy + d + 1)));
            const int e = (d + 1) / 2;
            painter->drawLine(cx - e + 1, cy + 1, cx + e + 1, cy + 1);
            // The horizontal stroke alone reads as a minus for an open branch; a closed one gets
            // the vertical stroke that makes it a plus. With d = 3, e is 2 and each stroke reaches
            // 2 pixels to both sides of the box's middle.
            if (!(state & State_Open)) {
                painter->drawLine(cx + 1, cy + 1 - e, cx + 1, cy + 1 + e);
            }
        }
        return;
    }
    case PE_IndicatorButtonDropDown:
        proxy()->drawPrimitive(PE_PanelButtonTool, option, painter, widget);
        return;
    case PE_IndicatorItemViewItemCheck:
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton: {
        // Skins come at the style's scale already, so they are drawn at their own size.
        QPixmap skin;
        // If the skin cannot be had, nothing is drawn and QCommonStyle is not asked. The rectangle
        // gives only the position, so it should be as large as the skin if the indicator is to
        // look centred.
        if (skinPixmap(indicatorSkin(option->state, element == PE_IndicatorRadioButton), skin)) {
            painter->drawPixmap(r.topLeft(), skin);
        }
        return;
    }
    case PE_IndicatorHeaderArrow: {
        PainterStateGuard guard(painter, true);
        painter->setRenderHint(QPainter::Antialiasing, true);
        // The inherited drawing uses the same painter and so picks up the antialiasing. Returning
        // afterwards keeps it from being drawn a second time at the end.
        QCommonStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    case PE_IndicatorMenuCheckMark: {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!item) {
            break;
        }
        if (!item->checked) {
            return;
        }
        // Exclusive items and the entries of a combo box are marked with a dot instead of a tick.
        if (item->checkType == QStyleOptionMenuItem::Exclusive
            || qobject_cast<const QComboBox*>(widget)) {
            PainterStateGuard guard(painter, true);
            painter->setPen(Qt::NoPen);
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setBrush(pal.color((option->state & State_Selected) ? QPalette::HighlightedText
                                                                          : QPalette::ButtonText));
            const int radius = int(scaled(2));
            drawEllipseAround(painter,
                              QPoint((r.left() + r.right()) / 2 + 1, (r.top() + r.bottom()) / 2 + 1),
                              radius, radius);
            return;
        }
        PainterStateGuard guard(painter, false);
        painter->setPen(pal.color((option->state & State_On) ? QPalette::HighlightedText
                                                             : QPalette::Text));
        // The tick as short vertical strokes: down-right for half of them, then up-right.
        const int k = std::min(r.width(), int(scaled(7)));
        const int stroke = int(scaled(2));
        int x = r.left() + 1 + (r.width() - k) / 2;
        int y = int(r.top() + (r.height() - k) / 2 + scaled(3));
        for (int i = 0; i < k / 2; ++i, ++x, ++y) {
            painter->drawLine(x, y, x, y + stroke);
        }
        // The first loop leaves y one step past its last stroke, so going back by 2 puts the next
        // stroke one pixel above that one. With k = 7 the strokes start at offsets 0, 1 and 2 and
        // then 1, 0, -1 and -2; without this step the tick would have a kink.
        y -= 2;
        for (int i = 0; i < k - k / 2; ++i, ++x, --y) {
            painter->drawLine(x, y, x, y + stroke);
        }
        return;
    }
    case PE_IndicatorToolBarHandle:
        drawToolBarHandle(option, painter, widget);
        return;
    case PE_IndicatorToolBarSeparator: {
        PainterStateGuard guard(painter, false);
        const QColor mix = backgroundMix(option, widget);
        const QColor base = pal.color(QPalette::Base);
        // In a horizontal tool bar the separator is a pair of upright lines on the left and right
        // edges of the rectangle; otherwise the pair lies on the top and bottom edges.
        if (option->state & State_Horizontal) {
            painter->setPen(mix);
            painter->drawLine(r.left(), r.top() + 1, r.left(), r.bottom() - 2);
            painter->setPen(base);
            painter->drawLine(r.right(), r.top() + 1, r.right(), r.bottom() - 2);
        } else {
            painter->setPen(mix);
            painter->drawLine(r.left() + 1, r.top(), r.right() - 2, r.top());
            painter->setPen(base);
            painter->drawLine(r.left() + 1, r.bottom(), r.right() - 2, r.bottom());
        }
        return;
    }
    case PE_IndicatorItemViewItemDrop:
        if (r.isNull()) {
            return;
        }
        // A zero height marks a drop between two rows. The end point is built from top() because
        // bottom() of such a rectangle is top() - 1 and would tilt the line; the zero-width case
        // avoids right() for the same reason. The lines use the pen the caller has set.
        if (r.height() == 0) {
            painter->drawLine(r.topLeft(), QPoint(r.right(), r.top()));
        } else if (r.width() == 0) {
            painter->drawLine(r.topLeft(), QPoint(r.left(), r.bottom()));
        } else if (r.isValid()) {
            drawOutline(painter, r);
        }
        return;
    case PE_PanelItemViewRow: {
        const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        if (!item) {
            break;
        }
        QPalette::ColorRole role;
        // A selected row gets the highlight here only if the style hint asks for it; otherwise it
        // can still get the alternating colour. A row that is neither is left unpainted, so the
        // view's background stays visible.
        if ((item->state & State_Selected)
            && proxy()->styleHint(SH_ItemView_ShowDecorationSelected, option, widget)) {
            role = QPalette::Highlight;
        } else if (item->features & QStyleOptionViewItem::Alternate) {
            role = QPalette::AlternateBase;
        } else {
            return;
        }
        const QPalette::ColorGroup group = !enabled                        ? QPalette::Disabled
                                         : (item->state & State_Active) ? QPalette::Active
                                                                         : QPalette::Inactive;
        painter->fillRect(r, pal.brush(group, role));
        return;
    }
    case PE_PanelStatusBar: {
        PainterStateGuard guard(painter, false);
        // The application's palette is used instead of the option's, so a palette set on the
        // status bar itself does not change its colours.
        const QPalette application = QGuiApplication::palette();
        painter->fillRect(r, application.color(QPalette::Window));
        painter->setPen(application.color(QPalette::Midlight));
        painter->drawLine(r.topLeft(), r.topRight());
        return;
    }
    case CustomPrimitive::ViewItemBase:
        if (qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
            painter->fillRect(r, pal.color(enabled ? QPalette::Active : QPalette::Disabled,
                                           QPalette::Base));
        }
        return;
    case CustomPrimitive::NewsItemBackground:
        if (qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            // The invalid colour serves as the fallback, so a missing entry can be told from a
            // real one and the item is then left without a background.
            const QColor color = extendedPalette()->color(NotificationsNewsItemBackgroundColor, QColor());
            if (color.isValid()) {
                PainterStateGuard guard(painter, false);
                painter->setPen(color);
                painter->setBrush(color);
                painter->drawRect(r);
            }
        }
        return;
    case CustomPrimitive::ToolButtonOutline:
        // The cast accepts higher versions of the same type, so ArrowToolButtonOption passes as
        // well, whereas ColorButtonOption and HeaderTabOption have types of their own and do not.
        if (qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            PainterStateGuard guard(painter, false);
            painter->setBrush(Qt::NoBrush);
            painter->setPen(pal.color(QPalette::Active, QPalette::Midlight));
            drawOutline(painter, r);
        }
        return;
    case CustomPrimitive::ToolButtonHighlight:
        if (qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            QColor color = extendedColor(MenuItemHighlight, QColor());
            if (color.isValid()) {
                // Replaces whatever alpha the colour had, so the button beneath shows through
                // about half.
                color.setAlpha(128);
                painter->fillRect(r, color);
            }
        }
        return;
    case CustomPrimitive::ToolButtonArrow: {
        // A plain tool button option has the lower version and fails this cast, and then no arrow
        // is drawn. The polygon is used as it stands, without being moved or fitted to the
        // option's rectangle.
        const auto* tool = qstyleoption_cast<const ArrowToolButtonOption*>(option);
        if (!tool || tool->arrow.isEmpty()) {
            return;
        }
        PainterStateGuard guard(painter, false);
        const QColor color =
            enabled ? extendedColor(IndicatorArrowBase, pal.color(QPalette::Dark))
                    : extendedColor(IndicatorArrowDisabled, pal.color(QPalette::HighlightedText));
        painter->setPen(color);
        painter->setBrush(color);
        painter->drawPolygon(tool->arrow);
        // The shadow follows the edge between the first two points, so the caller's point order
        // decides which side gets it. The size check keeps the access within the polygon.
        if (enabled && tool->arrow.size() >= 2) {
            painter->setPen(extendedColor(IndicatorArrowShadow, pal.color(QPalette::Dark)));
            painter->drawLine(tool->arrow.point(0), tool->arrow.point(1));
        }
        return;
    }
    default:
        break;
    }
    // Reached by elements without a case of their own and by cases that broke off over an option
    // of the wrong type.
    QCommonStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace Kesto::Style
