/*
 * Paints the basic elements of the flat style: frames, button panels, check and radio indicators,
 * tool bar parts and the family's custom elements. drawPrimitive is one switch whose cases draw
 * and return; a null option or an element outside the switch goes on to KestoStyle. Cases that
 * need a richer option cast it first and draw nothing when its type or version does not fit. Code
 * that changes the pen or brush here brackets the change with save and restore or a
 * PainterStateGuard, so the caller's painter settings survive. Indicator images come from the skin
 * by a name built from state, while most colours come from extended roles or the option's palette.
 */
#include "style/modern/ModernStyle.h"

#include "style/FakeDisabledScope.h"
#include "style/StylePaint.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/kesto/KestoStyleOptions.h"
#include "style/modern/ModernDrawRoutines.h"

#include <QGuiApplication>
#include <qdrawutil.h>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyleOption>
#include <QTabBar>
#include <QWidget>

#include <cmath>

namespace Kesto::Style {

namespace {

using Role = ExtendedColorRole;

// The skin image of a check box or radio button ("skin/checkbox-partial-clicked.svg"): the
// disabled look wins over pressed, pressed over hovered.
QByteArray skinName(const char* skinPrefix, const char* kind, QStyle::State state)
{
    // The parts join as prefix, dash, kind and state suffix: "skin/checkbox" with "checked" on an
    // enabled hovered box gives "skin/checkbox-checked-hovered.svg". An enabled box at rest gets
    // no suffix, so its file is "skin/checkbox-checked.svg".
    QByteArray name = QByteArray(skinPrefix) + '-' + kind;
    if (!(state & QStyle::State_Enabled)) {
        name += "-disabled";
    } else if (state & QStyle::State_Sunken) {
        name += "-clicked";
    } else if (state & QStyle::State_MouseOver) {
        name += "-hovered";
    }
    return name + ".svg";
}

// Works in two stages: first a fill chosen by shape and state, then an outline for the shapes and
// states that want one. The painter is restored between the two, so the antialiasing of the
// rounded fill does not reach the outline.
void modernPanelButtonTool(const ModernStyle* style, const QStyleOption* option, QPainter* painter,
                         const QWidget* widget)
{
    const QString shape = toolPanelShape(widget);
    const QRect& rect = option->rect;
    const QPalette& palette = option->palette;
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool hovered = option->state & QStyle::State_MouseOver;
    const bool checked = option->state & QStyle::State_On;
    // Truncated, not rounded: a scaled width of 1.5 still gives 1, and anything below 1 gives 0,
    // which removes the insets that use it.
    const int d = int(style->scaled(1));

    painter->save();
    if (shape == QLatin1String("ToolButton") || shape == QLatin1String("None")) {
        // The deductions add up: a checked button that is also hovered and pressed ends at 80 - 10
        // - 15 = 55, while an idle unchecked one stays at 100. The result is therefore within 55
        // to 100.
        int share = checked ? 80 : 100;
        if (hovered) {
            share -= 10;
        }
        if (option->state & QStyle::State_Sunken) {
            share -= 15;
        }
        painter->setPen(palette.color(QPalette::Active, QPalette::Midlight));
        painter->setBrush(mixColors(ownColor(style, Role::ButtonNormalColor),
                                    ownColor(style, Role::ToolButtonHighlight,
                                             palette.color(QPalette::Dark)),
                                    share));
        // A one-pixel outline reaches one pixel past the right and bottom of its QRect, hence the
        // extra - 1. For a rect spanning 0 to 19 with d = 1 the QRect spans 1 to 17 and the
        // outline ends on 18, leaving one free pixel on both sides.
        painter->drawRect(QRect(QPoint(rect.left() + d, rect.top() + d),
                                QPoint(rect.right() - d - 1, rect.bottom() - d - 1)));
    } else if ((hovered && enabled) || checked) {
        // A checked button comes here even when disabled, but hovering counts only for an enabled
        // one.
        const QColor a = ownColor(style, Role::ToolButtonHighlight);
        const QColor b = ownColor(style, Role::TooLButtonBorder, palette.color(QPalette::Dark));
        const bool square = widgetFlag(widget, "RectangularPushButton");
        // The insets can push a very small button's size below zero; the rounded shape is skipped
        // then.
        const auto drawBox = [&](const QRect& r) {
            if (square) {
                painter->drawRect(r);
            } else if (r.width() >= 0 && r.height() >= 0) {
                painter->drawRoundedRect(r, 4, 4);
            }
        };
        painter->setRenderHint(QPainter::Antialiasing, true);
        // The border colour goes down first as filled boxes, and the highlight box is painted over
        // them afterwards. What remains visible of the border is the rim outside the highlight, so
        // the order cannot be swapped.
        if (checked) {
            painter->setPen(b);
            painter->setBrush(b);
            drawBox(rect);
            drawBox(rect.adjusted(d, d, -d, -d));
        }
        painter->setPen(a);
        painter->setBrush(a);
        drawBox(QRect(rect.x() + d, rect.y() + d, rect.width() - 2 * d - 1, rect.height() - 2 * d - 1));
    } else {
        // Reached by the remaining shapes at rest, and by disabled ones under the mouse, so these
        // do not react to hovering.
        painter->fillRect(rect, ownColor(style, Role::ButtonNormalColor));
    }
    painter->restore();

    // Checked and auto-raise buttons have no outline, whatever their shape; neither do the two
    // tool bar shapes named here.
    if (shape == QLatin1String("ToolType") || shape == QLatin1String("ToolBar") || checked
        || (option->state & QStyle::State_AutoRaise)) {
        return;
    }
    const int m = style->pixelMetric(QStyle::PM_DefaultFrameWidth, option, widget);
    const PainterStateGuard guard(painter, false);
    QPen pen(palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Midlight));
    // The pen is half the frame width and the insets keep it inside the rect. With m = 4 the pen
    // is 2 wide, and both insets are 1: on a rect from 0 to 19 the left stroke covers pixels 0 and
    // 1, the right one 18 and 19. The mitre join keeps the corners square.
    if (m > 1) {
        pen.setWidth(m / 2);
        pen.setJoinStyle(Qt::MiterJoin);
    }
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(QPoint(rect.left() + m / 4, rect.top() + m / 4),
                            QPoint(rect.right() - (m / 2 + 1) / 2, rect.bottom() - (m / 2 + 1) / 2)));
}

} // namespace

void ModernStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const
{
    // Constructed before the state flags are read and alive until the method returns, so the calls
    // handed to KestoStyle run inside it as well.
    const FakeDisabledScope fakeDisabled(option, widget);
    // The references below dereference the option, so a null one has to leave before them.
    if (!option) {
        KestoStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QRect& rect = option->rect;
    const QPalette& palette = option->palette;
    const bool enabled = option->state & State_Enabled;
    const bool hasFocus = option->state & State_HasFocus;

    // Switching on the plain number lets Qt's PE_ constants and the family's own CustomPrimitive
    // values be labels of the same switch.
    switch (unsigned(element)) {
    case PE_Frame: {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        // A line width of zero or less means no frame at all, also for the rounded panel shapes.
        if (!frame || frame->version < 3 || frame->lineWidth <= 0) {
            return;
        }
        // Rounded here, unlike the truncated widths of the tool button panel: a scaled width of
        // 1.5 becomes 2.
        const int lw = int(std::lround(scaled(frame->lineWidth)));
        const QString shape = shapeOf(widget);
        if (isRoundedPanelShape(shape)) {
            drawRoundedFramePanel(this, option, painter, shape, lw);
        } else {
            // The null fill leaves the inside of the frame as it was, so what has already been
            // painted there stays.
            qDrawPlainRect(painter, rect, palette.color(QPalette::Midlight), lw, nullptr);
        }
        return;
    }
    case PE_FrameDockWidget: {
        const PainterStateGuard guard(painter, false);
        painter->setPen(palette.color(QPalette::Active, QPalette::Midlight));
        painter->setBrush(Qt::NoBrush);
        // With a rect from 0 to 19 the outline runs from 1 to 19: the first row and column stay
        // free, while the right and bottom lines fall on the last pixels.
        painter->drawRect(rect.x() + 1, rect.y() + 1, rect.width() - 2, rect.height() - 2);
        return;
    }
    case PE_FrameLineEdit: {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (!frame || frame->version < 3) {
            return;
        }
        painter->save();
        // The brush makes the shapes below fill the field's background together with its frame.
        painter->setBrush(palette.brush(QPalette::Base));
        // Fractional coordinates place the antialiased strokes. The normal pen of width 1 is
        // centred 0.5 inside and covers exactly the outermost pixel; the focus pen of width 2 is
        // centred 1.5 inside and covers 0.5 to 2.5.
        if (widgetFlag(widget, "qlineEditModernStyle")) {
            painter->setRenderHint(QPainter::Antialiasing, true);
            if (hasFocus) {
                painter->setPen(QPen(ownColor(this, Role::OnKeyBoardFocusColor), 2));
                painter->drawRoundedRect(
                    QRectF(rect.x() + 1.5, rect.y() + 1.5, rect.width() - 3, rect.height() - 3), 4, 4);
            } else {
                painter->setPen(QPen(ownColor(this, Role::ComboBoxFrameColor), 1));
                painter->drawRoundedRect(
                    QRectF(rect.x() + 0.5, rect.y() + 0.5, rect.width() - 1, rect.height() - 1), 4, 4);
            }
        } else {
            const int w = hasFocus ? 2 : 1;
            const QColor color = hasFocus ? ownColor(this, Role::OnKeyBoardFocusColor)
                                          : palette.color(QPalette::Active, QPalette::Midlight);
            // Mitred joins keep the corners of the thicker focus frame square.
            painter->setPen(QPen(color, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter->drawRect(insetByHalfPen(rect, w));
        }
        painter->restore();
        return;
    }
    case PE_FrameMenu: {
        const PainterStateGuard guard(painter, false);
        painter->setPen(palette.color(QPalette::Midlight));
        painter->setBrush(Qt::NoBrush);
        // The QRect stops one pixel short because the outline is drawn one pixel beyond it; this
        // way the right and bottom lines land on the last pixels of the rect.
        painter->drawRect(QRect(rect.topLeft(), QPoint(rect.right() - 1, rect.bottom() - 1)));
        return;
    }
    case PE_FrameTabWidget: {
        const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option);
        if (!frame || frame->version < 2) {
            return;
        }
        const PainterStateGuard guard(painter, false);
        // The background is filled inside the widget's contents margins, but the border lines
        // below follow the full rect. Without a widget the margins are zero and both coincide.
        const QMargins margins = widget ? widget->contentsMargins() : QMargins();
        painter->fillRect(rect.marginsRemoved(margins), palette.color(QPalette::Window));
        painter->setPen(palette.color(QPalette::Midlight));
        painter->setBrush(Qt::NoBrush);

        const QLine top(rect.topLeft(), rect.topRight());
        const QLine bottom(rect.bottomLeft(), rect.bottomRight());
        const QLine left(rect.topLeft(), rect.bottomLeft());
        const QLine right(rect.topRight(), rect.bottomRight());
        // facing is the edge next to the tab bar and opposite the one across the pane. The start
        // values serve tabs on top; south, west and east replace them.
        QLine facing = top;
        QLine opposite = bottom;
        switch (frame->shape) {
        case QTabBar::RoundedSouth:
        case QTabBar::TriangularSouth:
            facing = bottom;
            opposite = top;
            break;
        case QTabBar::RoundedWest:
        case QTabBar::TriangularWest:
            facing = left;
            opposite = right;
            break;
        case QTabBar::RoundedEast:
        case QTabBar::TriangularEast:
            facing = right;
            opposite = left;
            break;
        default:
            break;
        }
        // The first match decides, and shape names come before the widget properties. The facing
        // and opposite lines turn with the tab position, whereas the two raw dialog variants use
        // top and bottom wherever the tabs are.
        const QString shape = shapeOf(widget);
        if (shape == QLatin1String("BorderNone") || shape == QLatin1String("ScrollOver")) {
            painter->drawLine(facing);
        } else if (shape == QLatin1String("BorderOver")) {
            painter->drawLine(facing);
            painter->drawLine(opposite);
        } else if (widgetFlag(widget, "rawDialogTabs")) {
            painter->drawLine(top);
            painter->drawLine(bottom);
        } else if (widgetFlag(widget, "rawDialogTabsIns")) {
            painter->drawLine(top);
        } else if (widgetFlag(widget, "offsetLeftTabBorder")) {
            // Starts one pixel left of the rect: for a rect from 0 to 19 the left line is at -1,
            // outside it, and the right line still falls on 19.
            painter->drawRect(QRect(QPoint(rect.left() - 1, rect.top()),
                                    QPoint(rect.right() - 1, rect.bottom() - 1)));
        } else {
            painter->drawRect(QRect(rect.topLeft(), QPoint(rect.right() - 1, rect.bottom() - 1)));
        }
        return;
    }
    case PE_PanelButtonCommand: {
        if (!qstyleoption_cast<const QStyleOptionButton*>(option)) {
            return;
        }
        QColor fill;
        QColor pen;
        // A disabled button looks like a normal one, also when it is checked or pressed.
        const State shown = enabled ? option->state : State(State_None);
        // Hovering is tested first, then checked, then pressed, so a checked button under the
        // mouse takes the hover colour. In these three states the border has the fill's colour; at
        // rest it has its own.
        if (shown & State_MouseOver) {
            fill = pen = ownColor(this, Role::ButtonHoveredColor);
        } else if (shown & State_On) {
            fill = pen = ownColor(this, Role::ButtonCheckedColor);
        } else if (shown & State_Sunken) {
            fill = pen = ownColor(this, Role::ButtonClickedColor);
        } else {
            fill = ownColor(this, Role::ButtonNormalColor);
            pen = ownColor(this, Role::ComboBoxFrameColor);
        }
        double w = std::lround(scaled(1));
        // Focus replaces the border's colour and width but keeps the fill. Its width of 2 does not
        // follow the scale. The test uses the option's own state, so it is independent of the
        // states dropped for disabled buttons.
        if (hasFocus) {
            pen = ownColor(this, Role::OnKeyBoardFocusColor);
            w = 2;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(pen, w));
        painter->setBrush(fill);
        const QRectF r = insetByHalfPen(rect, w);
        if (widgetFlag(widget, "RectangularPushButton")) {
            painter->drawRect(r);
        } else if (r.width() >= 0 && r.height() >= 0) {
            painter->drawRoundedRect(r, scaled(4), scaled(4));
        }
        painter->restore();
        return;
    }
    case PE_PanelButtonTool:
        modernPanelButtonTool(this, option, painter, widget);
        return;
    case PE_IndicatorCheckBox: {
        // The undecided state is tested before the checked one, so a box carrying both flags shows
        // the partial mark.
        const char* kind = (option->state & State_NoChange) ? "partial"
                           : (option->state & State_On)     ? "checked"
                                                            : "normal";
        QPixmap skin;
        // Without an image the mark is left out, but the focus frame below is still drawn.
        if (skinPixmap(skinName("skin/checkbox", kind, option->state).constData(), skin)) {
            painter->drawPixmap(rect.topLeft(), skin);
        }
        if (hasFocus) {
            const PainterStateGuard guard(painter, false);
            painter->setPen(QPen(ownColor(this, Role::OnKeyBoardFocusColor), 2, Qt::SolidLine,
                                 Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRect(QPoint(rect.x() + 1, rect.y() + 1), rect.bottomRight()));
        }
        return;
    }
    case PE_IndicatorRadioButton: {
        const char* kind = (option->state & State_On) ? "checked" : "normal";
        QPixmap skin;
        const bool found = skinPixmap(skinName("skin/radiobutton", kind, option->state).constData(), skin);
        if (!hasFocus) {
            if (found) {
                painter->drawPixmap(rect.topLeft(), skin);
            }
            return;
        }
        if (found) {
            // With focus the image moves one pixel to the right, in line with the rings below,
            // which also start at x + 1.
            painter->drawPixmap(rect.topLeft() + QPoint(1, 0), skin);
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        // Two strokes in a fixed order: a wide one in the window colour covers the edge of the
        // image, then the thinner focus ring goes on top. Reversed, the wide stroke would cover
        // part of the ring.
        painter->setPen(QPen(palette.color(QPalette::Window), 3));
        painter->drawEllipse(QRect(rect.x() + 1, rect.y() + 1, rect.width() - 2, rect.height() - 2));
        painter->setPen(QPen(ownColor(this, Role::OnKeyBoardFocusColor), 1.75));
        painter->drawEllipse(QRect(rect.x() + 1, rect.y(), rect.width() - 1, rect.height() - 1));
        painter->restore();
        return;
    }
    case PE_IndicatorToolBarHandle: {
        const PainterStateGuard guard(painter, false);
        painter->setPen(extendedColor(Role::ActiveTabHeaderColor, QColor()));
        // The handle is a single line on its trailing edge: the right side in a horizontal bar,
        // the bottom in a vertical one.
        if (option->state & State_Horizontal) {
            painter->drawLine(rect.topRight(), rect.bottomRight());
        } else {
            painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        }
        return;
    }
    case PE_IndicatorToolBarSeparator: {
        const PainterStateGuard guard(painter, false);
        const QPen base(palette.color(QPalette::Base));
        painter->setPen(ownColor(this, Role::MenuAndComboboxSplittersColor));
        if (option->state & State_Horizontal) {
            // In a horizontal bar the separator is a pair of upright lines on the rect's outer
            // columns. At the 3 pixels pixelMetric gives for PM_ToolBarSeparatorExtent they lie on
            // columns 0 and 2 with one column free between them. A height of 20 draws rows 1 to
            // 17.
            painter->drawLine(rect.left(), rect.top() + 1, rect.left(), rect.bottom() - 2);
            painter->setPen(base);
            painter->drawLine(rect.right(), rect.top() + 1, rect.right(), rect.bottom() - 2);
        } else {
            painter->drawLine(rect.left() + 1, rect.top(), rect.right() - 2, rect.top());
            painter->setPen(base);
            painter->drawLine(rect.left() + 1, rect.bottom(), rect.right() - 2, rect.bottom());
        }
        return;
    }
    case PE_PanelStatusBar: {
        const PainterStateGuard guard(painter, false);
        // The background follows the application's palette, so a palette set on the bar itself
        // changes the top line but not the fill.
        painter->fillRect(rect, QGuiApplication::palette().color(QPalette::Window));
        painter->setPen(palette.color(QPalette::Active, QPalette::Midlight));
        painter->drawLine(rect.topLeft(), rect.topRight());
        return;
    }
    case CustomPrimitive::ViewItemBase: {
        const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        // An option that does not fit draws nothing; it is not passed on to KestoStyle.
        if (item && item->version >= 4) {
            painter->fillRect(rect, extendedColor(Role::BrushPresetUncheckedColor, QColor()));
        }
        return;
    }
    case CustomPrimitive::NewsItemBackground: {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (!frame || frame->version < 3) {
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        const QColor color = ownColor(this, Role::NotificationsNewsItemBackgroundColor);
        // Pen and brush share one colour so that the outline blends into the fill. The corner
        // radius of 12 does not follow the scale.
        painter->setPen(color);
        painter->setBrush(color);
        painter->drawRoundedRect(rect, 12, 12);
        painter->restore();
        return;
    }
    case CustomPrimitive::ToolButtonOutline: {
        if (!qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            return;
        }
        const double w = std::lround(scaled(1));
        const QRectF r = insetByHalfPen(rect, w);
        // Tested before the painter is saved, so this early return leaves no unmatched save
        // behind.
        if (r.width() < 0 || r.height() < 0) {
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(extendedColor(Role::ComboBoxFrameColor, QColor()), w));
        painter->drawRoundedRect(r, scaled(4), scaled(4));
        painter->restore();
        return;
    }
    case CustomPrimitive::ToolButtonHighlight: {
        // The path is inset by one pixel on all sides, so a size below 2 would turn negative.
        if (!qstyleoption_cast<const QStyleOptionToolButton*>(option) || rect.width() < 2
            || rect.height() < 2) {
            return;
        }
        QColor color = extendedColor(Role::MenuItemHighlight, QColor());
        // About half opaque, so what was painted beneath shows through the highlight.
        color.setAlpha(128);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect.x() + 1, rect.y() + 1, rect.width() - 2, rect.height() - 2),
                            scaled(4), scaled(4));
        painter->fillPath(path, color);
        return;
    }
    case CustomPrimitive::ToolButtonArrow: {
        const auto* arrow = qstyleoption_cast<const ArrowToolButtonOption*>(option);
        if (!arrow) {
            return;
        }
        const QRect bounds = arrow->arrow.boundingRect();
        // The arrow image belongs to the application style, so its offsets use that style's scale
        // and not this object's own scaled().
        const double s = currentStyleScale();
        // The position is the middle of the arrow's bounds less 5 and 3 scaled pixels. Bounds from
        // 0 to 15 across at scale 1 give 7.5 - 5 = 2.5. Dividing by 2.0 keeps the half pixel.
        drawCenteredSkinImage(painter, applicationArrowPath(enabled ? "normal" : "disabled"),
                              applicationArrowFactor(), (bounds.left() + bounds.right()) / 2.0 - 5 * s,
                              (bounds.top() + bounds.bottom()) / 2.0 - 3 * s);
        return;
    }
    // Draws nothing on purpose of the switch: without this label the element would reach the
    // default branch and be painted by KestoStyle.
    case CustomPrimitive::FloatingDockFrame:
        return;
    default:
        KestoStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
}

} // namespace Kesto::Style
