/*
 * Paints the complex controls of the modern style. drawComplexControl picks a routine by control
 * id, after a cast has confirmed that the option has the matching type; with a mismatched option
 * it draws nothing, and ids it does not list go to KestoStyle. The routines take their geometry
 * from the sub-control rectangles, pixel metrics or the option itself, and their colours from the
 * style's roles and the option's palette. Tool buttons branch once more, into tab bar scroll
 * buttons, shaped icon buttons and plain ones. Painter changes are undone before each routine
 * returns, so the order of painting inside a routine decides what lies on top.
 */
#include "style/modern/ModernStyle.h"

#include "style/DockLayoutItem.h"
#include "style/FakeDisabledScope.h"
#include "style/StyleFactory.h"
#include "style/StylePaint.h"
#include "style/TextGlow.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/kesto/KestoStyleOptions.h"
#include "style/modern/ModernDarkShadow.h"
#include "style/modern/ModernDrawRoutines.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Kesto::Style {

namespace {

using Role = ExtendedColorRole;

// Needs both an arrow type and a QTabBar as direct parent. A null widget fails the first cast, so
// the parent is not read then.
bool isTabBarScrollButton(const QStyleOptionToolButton* option, const QWidget* widget)
{
    const auto* button = qobject_cast<const QToolButton*>(widget);
    return button && option->arrowType != Qt::NoArrow
           && qobject_cast<const QTabBar*>(button->parentWidget());
}

// The mark at the bottom-right corner of a rounded icon button: a small triangle in the
// mark colour with two grey strokes along its edges, one pixel in from the corner on
// buttons of at least 31 x 31.
void drawRoundedButtonMark(QPainter* painter, const QRect& r, const QColor& color)
{
    // QRect::right() and bottom() name the last pixel inside. A 30 x 30 button at the origin has
    // its corner at (29, 29); a 31 x 31 one ends at 30 and moves in by one, which gives (29, 29)
    // as well.
    const QPoint corner = (r.width() >= 31 && r.height() >= 31) ? QPoint(r.right() - 1, r.bottom() - 1)
                                                              : r.bottomRight();
    const PainterStateGuard guard(painter, true);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(color);
    painter->setBrush(color);
    // For a corner at (29, 29) the triangle has its other points at (24, 29) and (29, 24). The
    // grey strokes follow on top and cover part of the two straight edges.
    painter->drawPolygon(QPolygon({corner, corner - QPoint(5, 0), corner - QPoint(0, 5)}));
    painter->setPen(QColor(134, 134, 134));
    painter->drawLine(corner, corner - QPoint(3, 0));
    painter->drawLine(corner, corner - QPoint(0, 3));
}

// Places the icon and the text of a rounded button that shows both: side by side or the
// text under the icon, as its button style asks, the pair centred in the button. Its size
// hint is a plain tool button's, which leaves room for both; the gap is the one that hint
// reserves between them. Without room the pair starts at the button's top-left and the text
// is clipped at its far edge.
struct IconTextLayout
{
    QRect icon;
    QRect text;
    int textFlags;
};

IconTextLayout layOutIconAndText(const QRect& r, Qt::ToolButtonStyle style, QSize icon,
                                 QSize text, Qt::LayoutDirection direction)
{
    constexpr int gap = 4;
    IconTextLayout layout;
    if (style == Qt::ToolButtonTextUnderIcon) {
        // With a 50 high button, a 24 high icon and 14 high text the pair takes 42, so it starts
        // at 4 and the text at 4 + 24 + 4 = 32. The clamp to 0 keeps a pair that is too tall from
        // starting above the button.
        const int top = r.top() + std::max(0, (r.height() - (icon.height() + gap + text.height())) / 2);
        layout.icon = QRect(QPoint(r.left() + (r.width() - icon.width()) / 2, top), icon);
        layout.text = QRect(QPoint(r.left(), top + icon.height() + gap), r.bottomRight());
        layout.textFlags = Qt::AlignHCenter | Qt::AlignTop;
    } else {
        // A 100 wide button with a 16 wide icon and 40 wide text has 40 left over, so the icon
        // starts at 20 and the text at 20 + 16 + 4 = 40. The text rectangle reaches to the
        // button's far corner, not just to the end of the text.
        const int left = r.left() + std::max(0, (r.width() - (icon.width() + gap + text.width())) / 2);
        layout.icon = QRect(QPoint(left, r.top() + (r.height() - icon.height()) / 2), icon);
        layout.text = QRect(QPoint(left + icon.width() + gap, r.top()), r.bottomRight());
        // Positions are worked out left to right and mirrored inside the button at the end. In a
        // 100 wide button at x 0, an icon on 20 to 35 lands on 64 to 79 for a right-to-left
        // layout. The alignment has to flip too, or the text would stick to the side away from its
        // icon.
        layout.icon = QStyle::visualRect(direction, r, layout.icon);
        layout.text = QStyle::visualRect(direction, r, layout.text);
        layout.textFlags = int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter));
    }
    return layout;
}

void drawRoundedBox(QPainter* painter, const QRectF& rect, double radius)
{
    // A box narrower than its pen has no inside; a negative size must not reach the painter.
    if (rect.width() >= 0 && rect.height() >= 0) {
        painter->drawRoundedRect(rect, radius, radius);
    }
}

} // namespace

void ModernStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const
{
    // A named object lasts until the function returns, so it spans every drawing call below, those
    // into the base class included.
    const FakeDisabledScope fakeDisabled(option, widget);
    if (!option) {
        KestoStyle::drawComplexControl(control, option, painter, widget);
        return;
    }

    // The labels mix QStyle's own controls with the CustomComplexControl values, so the switch
    // runs over the plain number. The listed cases return by themselves, and a cast that fails
    // leaves the control unpainted instead of handing it to the base class.
    switch (unsigned(control)) {
    case CC_SpinBox:
        if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
            drawModernSpinBox(spin, painter, widget);
        }
        return;
    case CC_ComboBox:
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            drawModernComboBox(combo, painter, widget);
        }
        return;
    case CC_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            drawModernScrollBar(bar, painter, widget);
        }
        return;
    case CC_Slider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            drawModernSlider(slider, painter, widget);
        }
        return;
    case CC_ToolButton:
        if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            drawModernToolButton(tool, painter, widget);
        }
        return;
    case CustomComplexControl::IconButton:
        // The cast just checks the option's type. The base class paints the button first, so the
        // focus frame ends up on top.
        if (qstyleoption_cast<const IconButtonOption*>(option)) {
            KestoStyle::drawComplexControl(control, option, painter, widget);
            drawKeyboardFocusFrame(option, painter);
        }
        return;
    case CustomComplexControl::DockSeparators:
        if (const auto* docks = qstyleoption_cast<const DockSeparatorsOption*>(option)) {
            drawModernDockSeparators(docks, painter);
        }
        return;
    case CustomComplexControl::DockAreaFrame:
        if (const auto* area = qstyleoption_cast<const DockAreaOption*>(option)) {
            drawModernDockArea(area, painter);
        }
        return;
    case CustomComplexControl::FloatingDockFrame:
        drawModernFloatingFrame(option, painter);
        return;
    case CustomComplexControl::PanelHeader:
        if (const auto* header = qstyleoption_cast<const PanelHeaderOption*>(option)) {
            drawModernPanelHeader(header, painter);
        }
        return;
    case CustomComplexControl::LargeColorPair:
    case CustomComplexControl::SmallColorPair:
        if (const auto* pair = qstyleoption_cast<const ColorPairOption*>(option)) {
            // Both sizes share one routine; the flag chooses which set of sub-element rectangles
            // it asks for.
            drawModernColorPair(pair, control == CustomComplexControl::LargeColorPair, painter, widget);
        }
        return;
    case CustomComplexControl::ComponentSlider: {
        const auto* slider = qstyleoption_cast<const ComponentSliderOption*>(option);
        // The routine reads the widget's contents rectangle without a check of its own, so a null
        // widget has to stop here.
        if (slider && widget) {
            drawModernComponentSlider(slider, painter, widget);
        }
        return;
    }
    case CustomComplexControl::RangeSlider:
        if (const auto* slider = qstyleoption_cast<const RangeSliderOption*>(option)) {
            drawModernRangeSlider(slider, painter);
        }
        return;
    default:
        KestoStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
}

// Paints the frame, the background and, on request, a down arrow. The edit field's text is not
// drawn here.
void ModernStyle::drawModernSpinBox(const QStyleOptionSpinBox* spin, QPainter* painter,
                                    const QWidget* widget) const
{
    const bool enabled = spin->state & State_Enabled;
    const bool hasFocus = spin->state & State_HasFocus;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const bool boxBorder = widgetFlag(widget, "boxBorder");
    // The pen width must be final before the box is computed, because the inset depends on it. A
    // focused box gets a pen of 2 at every scale. Without focus the width is scaled(1) rounded to
    // a whole number, so 1.25 becomes 1 and 1.5 becomes 2, while a box with the boxBorder flag
    // stays at 1.
    double w = 2;
    QColor penColor = ownColor(this, Role::OnKeyBoardFocusColor);
    if (!hasFocus) {
        penColor = ownColor(this, Role::SpinBoxFrameColor);
        w = boxBorder ? 1 : double(std::lround(scaled(1)));
    }
    painter->setBrush(ownColor(this, Role::SpinBoxBackgroundColor));
    painter->setPen(QPen(penColor, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const QRectF box = insetByHalfPen(spin->rect, w);
    // The boxBorder flag also selects square corners; other spin boxes get rounded ones.
    if (boxBorder) {
        painter->drawRect(box);
    } else {
        drawRoundedBox(painter, box, scaled(4));
    }
    // The arrow is placed from the centre of the down button's rectangle, moved 3 scaled units
    // left and 1 down, the same shift the combo box uses.
    if (widgetFlag(widget, "SpinBoxDownArrow")) {
        const QRectF down(subControlRect(CC_SpinBox, spin, SC_SpinBoxDown, widget));
        drawCenteredSkinImage(painter, applicationArrowPath(enabled ? "normal" : "disabled"),
                              applicationArrowFactor(), down.center().x() - scaled(3),
                              down.center().y() + scaled(1));
    }
    painter->restore();
}

void ModernStyle::drawModernComboBox(const QStyleOptionComboBox* combo, QPainter* painter,
                                     const QWidget* widget) const
{
    const bool enabled = combo->state & State_Enabled;
    const bool hasFocus = combo->state & State_HasFocus;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Any one of the three state bits is enough, but a disabled combo box is not highlighted
    // whatever its other bits say.
    const bool highlighted =
        enabled && (combo->state & (State_MouseOver | State_On | State_Sunken));
    // Being editable is tested before the highlight: an enabled editable box keeps its field
    // background under the pointer. A disabled one falls through to the window colour, since
    // highlighted is false for it.
    if (enabled && combo->editable) {
        painter->setBrush(ownColor(this, Role::SpinBoxBackgroundColor));
    } else if (highlighted) {
        painter->setBrush(ownColor(this, Role::ActiveTabHeaderColor));
    } else {
        painter->setBrush(combo->palette.color(QPalette::Window));
    }
    const double w = hasFocus ? 2 : double(std::lround(scaled(1)));
    painter->setPen(QPen(ownColor(this, hasFocus ? Role::OnKeyBoardFocusColor : Role::ComboBoxFrameColor), w));
    // The frame comes from the sub-control rectangle and not from the option's own, and is inset
    // for the pen so that a 2 wide focus outline and a thinner normal one both start from the same
    // outer edge.
    drawRoundedBox(painter, insetByHalfPen(subControlRect(CC_ComboBox, combo, SC_ComboBoxFrame, widget), w),
                   scaled(4));
    // Disabled wins over the rest. An editable box keeps the normal arrow when hovered, because
    // its background does not switch to the highlight colour either.
    const char* variant = !enabled                              ? "disabled"
                          : (highlighted && !combo->editable) ? "checked"
                                                                : "normal";
    const QRectF arrow(subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget));
    drawCenteredSkinImage(painter, applicationArrowPath(variant), applicationArrowFactor(),
                          arrow.center().x() - scaled(3), arrow.center().y() + scaled(1));
    painter->restore();
}

// Paints the trough, its border lines and the slider. The arrow buttons at the ends are not
// painted here. Each border line except the top one of a horizontal bar depends on a flag of the
// widget.
void ModernStyle::drawModernScrollBar(const QStyleOptionSlider* bar, QPainter* painter,
                                      const QWidget* widget) const
{
    const QRect& r = bar->rect;
    {
        // The guard ends with this block, so the border pen is gone before the slider is drawn.
        const PainterStateGuard guard(painter, false);
        painter->fillRect(r, bar->palette.color(QPalette::Window));
        painter->setPen(bar->palette.color(QPalette::Active, QPalette::Midlight));
        const bool endLines = widgetFlag(widget, "drawScrollEndLines");
        if (bar->orientation == Qt::Horizontal) {
            painter->drawLine(r.topLeft(), r.topRight());
            if (!widgetFlag(widget, "noDownBorder")) {
                painter->drawLine(r.bottomLeft(), r.bottomRight());
            }
            if (endLines) {
                painter->drawLine(r.topLeft(), r.bottomLeft());
                painter->drawLine(r.topRight(), r.bottomRight());
            }
        } else {
            // On a vertical bar both long sides can be switched off separately; on a horizontal
            // one just the lower side can. The lines across the ends are off unless
            // drawScrollEndLines is set, in either orientation.
            if (!widgetFlag(widget, "noScrollLeftBorder")) {
                painter->drawLine(r.topLeft(), r.bottomLeft());
            }
            if (!widgetFlag(widget, "noScrollRightBorder")) {
                painter->drawLine(r.topRight(), r.bottomRight());
            }
            if (endLines) {
                painter->drawLine(r.topLeft(), r.topRight());
                painter->drawLine(r.bottomLeft(), r.bottomRight());
            }
        }
    }
    // The changes below go into a copy, as the caller's option is const and its unchanged state is
    // still needed to place the slider.
    QStyleOptionSlider slider = *bar;
    if (bar->maximum == bar->minimum) {
        slider.state &= ~State_Enabled;
    }
    if (bar->subControls & SC_ScrollBarSlider) {
        // Placed by the real option: a scroll bar without a range still shows its
        // (disabled) slider, which the not-enabled copy would place nowhere.
        const QRect sliderRect = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
        if (sliderRect.isValid()) {
            slider.rect = sliderRect;
            // Hover and press bits describe the whole bar. They are dropped when the active part
            // is not the slider, otherwise pointing at the trough would light up the slider.
            if (!(bar->activeSubControls & SC_ScrollBarSlider)) {
                slider.state &= ~(State_Sunken | State_MouseOver);
            }
            drawControl(CE_ScrollBarSlider, &slider, painter, widget);
        }
    }
}

// Chooses one of three ways to paint, and the order matters: tab bar scroll buttons are recognised
// by their parent before the shape is looked at, then come the shapes with their own routine. What
// is left is painted by QCommonStyle with an adjusted palette.
void ModernStyle::drawModernToolButton(const QStyleOptionToolButton* tool, QPainter* painter,
                                       const QWidget* widget) const
{
    const bool enabled = tool->state & State_Enabled;
    const bool hasFocus = tool->state & State_HasFocus;
    if (isTabBarScrollButton(tool, widget)) {
        drawTabBarScrollButton(tool, painter);
        return;
    }
    const QString shape = shapeOf(widget);
    // The shadow styles add a rounded icon button of their own to the shapes.
    const bool roundedShape = shape == QLatin1String("RoundedToolButton")
                              && qobject_cast<const ModernDarkShadow*>(this);
    if (isShapedToolButton(shape) || roundedShape) {
        drawIconToolButton(tool, painter, widget, shape);
        return;
    }
    QStyleOptionToolButton copy = *tool;
    // Hover recolours the text through the copy's palette, so the caller's option stays as it was.
    if (enabled && (tool->state & State_MouseOver)) {
        copy.palette.setColor(QPalette::ButtonText, copy.palette.color(QPalette::HighlightedText));
    }
    if (tool->features & (QStyleOptionToolButton::Menu | QStyleOptionToolButton::HasMenu)) {
        const QString parentShape = shapeOf(widget ? widget->parentWidget() : nullptr);
        // Buttons with a menu get another Dark colour depending on the parent's shape: in a
        // ToolBar while hovered, in a TopBar at all times. A button without a parent widget passes
        // null to shapeOf.
        if ((parentShape == QLatin1String("ToolBar") && (tool->state & State_MouseOver))
            || parentShape == QLatin1String("TopBar")) {
            copy.palette.setColor(QPalette::Dark, copy.palette.color(QPalette::HighlightedText));
        }
    }
    // Naming the class skips KestoStyle's version of this method. The primitives and controls that
    // QCommonStyle asks for while painting are still virtual calls and so come back to this style.
    QCommonStyle::drawComplexControl(CC_ToolButton, &copy, painter, widget);
    if (hasFocus) {
        const PainterStateGuard guard(painter, false);
        painter->setPen(QPen(ownColor(this, Role::OnKeyBoardFocusColor), 2, Qt::SolidLine,
                             Qt::SquareCap, Qt::MiterJoin));
        painter->setBrush(Qt::NoBrush);
        const QRect& r = tool->rect;
        // A pen of 2 reaches one pixel to either side of its line. For a 24 x 24 button at the
        // origin the line runs from 1 to 23, so the stroke covers 0 to 24 and stays within the
        // button.
        painter->drawRect(r.x() + 1, r.y() + 1, r.width() - 2, r.height() - 2);
    }
}

// Paints the groove as two bars that meet under the handle, then the handle over the joint. Tick
// marks are not painted here.
void ModernStyle::drawModernSlider(const QStyleOptionSlider* slider, QPainter* painter,
                                   const QWidget* widget) const
{
    const QRect g = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QRect h = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
    QBrush after = ownColor(this, Role::WindowBase).darker(120);
    QBrush before = ownColor(this, Role::SliderLeftColor);
    if (const auto* extended = qstyleoption_cast<const ExtendedSliderOption*>(slider)) {
        // A brush supplied with an extended option replaces both groove colours, so the two bars
        // look like one. No brush at all, or a solid transparent one, counts as not supplied and
        // keeps the style's colours.
        const QBrush& brush = extended->grooveBrush;
        if (brush.style() != Qt::NoBrush
            && !(brush.style() == Qt::SolidPattern && brush.color() == QColor(Qt::transparent))) {
            before = after = brush;
        }
    }
    const int t = int(scaled(pixelMetric(CustomMetric::SliderTrackThickness, slider, widget)));
    // Centres the track within the slider's thickness: with a thickness of 20 and a track of 4 the
    // offset is 8.
    const int offset = (pixelMetric(PM_SliderThickness, slider, widget) - t) / 2;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (slider->orientation == Qt::Horizontal) {
        // A handle at x 40 that is 12 wide gives 40 + 6 - 1 = 45, the left one of its two middle
        // pixels. Both bars include this pixel and the second paints over the first there, which
        // leaves no gap.
        const int centre = h.x() + h.width() / 2 - 1;
        const int top = g.top() + offset;
        // A QRect built from two points includes both of them, hence the - 1: a track of 4
        // starting at row 8 ends at row 11.
        painter->fillRect(QRect(QPoint(g.left(), top), QPoint(centre, top + t - 1)), before);
        painter->fillRect(QRect(QPoint(centre, top), QPoint(g.right(), top + t - 1)), after);
    } else {
        const int centre = h.y() + h.height() / 2 - 1;
        const int left = g.left() + offset;
        painter->fillRect(QRect(QPoint(left, g.top()), QPoint(left + t - 1, centre)), before);
        painter->fillRect(QRect(QPoint(left, centre), QPoint(left + t - 1, g.bottom())), after);
    }
    const bool enabled = slider->state & State_Enabled;
    painter->setBrush(ownColor(this, enabled ? Role::SliderHandleColor : Role::SliderDisableHandleColor));
    painter->setPen(ownColor(this, enabled ? Role::SliderHandleFrameColor : Role::SliderDisableHandleFrameColor));
    // The half pixel puts a one pixel outline on pixel centres. A handle on 40 to 51 gives an
    // ellipse from 40.5 to 51.5, whose stroke fills exactly those 12 columns.
    const QRectF ellipse(h.x() + 0.5, h.y() + 0.5, h.width() - 1, h.height() - 1);
    // An empty handle rectangle gives a negative size, which is kept from the painter as in
    // drawRoundedBox.
    if (ellipse.width() >= 0 && ellipse.height() >= 0) {
        painter->drawEllipse(ellipse);
    }
    painter->restore();
}

void ModernStyle::drawTabBarScrollButton(const QStyleOptionToolButton* tool, QPainter* painter) const
{
    const bool enabled = tool->state & State_Enabled;
    const bool hovered = enabled && (tool->state & State_MouseOver);
    const bool pressed = tool->state & (State_Sunken | State_On);
    // The factor is a percentage for QColor::lighter, with 100 meaning unchanged. Pressing counts
    // only together with hover: hovered gives 110, hovered and pressed 120, and pressed with the
    // pointer elsewhere stays at 100.
    const int factor = hovered ? (pressed ? 120 : 110) : 100;

    QRect r = tool->rect;
    // An outline drawn with a one pixel pen covers one pixel more than the rectangle's size, so
    // each side gives up at least one. The longer side gives up two: a 20 x 30 button becomes 19 x
    // 28 and its outline covers 20 x 29 pixels.
    if (r.width() > r.height()) {
        r.adjust(0, 0, -2, -1);
    } else {
        r.adjust(0, 0, -1, -2);
    }
    const QColor normal = ownColor(this, Role::ButtonNormalColor);
    QColor arrow = ownColor(this, Role::SliderArrow, tool->palette.color(QPalette::BrightText));
    if (factor != 100) {
        arrow = arrow.lighter(factor);
    }
    // A disabled button has the factor 100, because hover requires it to be enabled, so the arrow
    // is mixed from the unlightened colours.
    if (!enabled) {
        arrow = mixColors(arrow, normal, 50);
    }
    painter->save();
    painter->setPen(tool->palette.color(QPalette::Active, QPalette::Midlight));
    painter->setBrush(factor != 100 ? normal.lighter(factor) : normal);
    painter->drawRect(r);
    // The direction codes as assigned here are 0 for left, 1 for up, 2 for right and 3 for down.
    // Up is the starting value and needs no case.
    int direction = 1;
    switch (tool->arrowType) {
    case Qt::DownArrow:
        direction = 3;
        break;
    case Qt::LeftArrow:
        direction = 0;
        break;
    case Qt::RightArrow:
        direction = 2;
        break;
    default:
        break;
    }
    painter->setPen(arrow);
    drawArrowLines(painter, r.center(), int(scaled(4)), int(scaled(2)), direction);
    painter->restore();
}

// Gives the text area of a text-only button. The halo and the text itself both ask for it, so they
// line up as long as neither computes its own. The flags pointer is written without a check and
// must not be null.
QRect ModernStyle::glowTextRect(const QRect& rect, const QWidget* widget, int* flags) const
{
    const int p = int(std::lround(scaled(5)));
    // Trimming the bottom lifts the centred text a little. With p at 5 it takes off 3 pixels, with
    // p at 8 the integer division gives 4.
    QRect textRect = rect.adjusted(0, 0, 0, -(p + 1) / 2);
    *flags = Qt::AlignCenter;
    // A vertical size policy of Preferred is the signal for wrapped text on the left, moved in by
    // p. Other widgets, and a call without a widget, get the centred form.
    if (widget && widget->sizePolicy().verticalPolicy() == QSizePolicy::Preferred) {
        *flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
        textRect.setLeft(textRect.left() + p);
    }
    return textRect;
}

// Paints in six numbered steps from back to front. The flags worked out first decide which of them
// apply, so a change to one flag can affect several steps; the shape name arrives from the caller
// and picks the special cases.
void ModernStyle::drawIconToolButton(const QStyleOptionToolButton* tool, QPainter* painter,
                                     const QWidget* widget, const QString& shape) const
{
    const QRect& rect = tool->rect;
    const bool enabled = tool->state & State_Enabled;
    const bool hovered = tool->state & State_MouseOver;
    QIcon::Mode mode = QIcon::Normal;
    if (!enabled) {
        mode = QIcon::Disabled;
    } else if (hovered && (tool->state & State_Sunken)) {
        mode = QIcon::Selected;
    } else if (hovered) {
        mode = QIcon::Active;
    }
    const QIcon::State state = (tool->state & State_On) ? QIcon::On : QIcon::Off;
    // Centred in the whole button as QIcon::paint centres it, but no larger than the
    // button's icon size: bigger pixmaps are scaled down to it.
    const QSize limit
        = tool->iconSize.isValid() ? tool->iconSize.boundedTo(rect.size()) : rect.size();
    const QSize iconSize = tool->icon.actualSize(limit, mode, state);
    // Qt turns only a null icon into a text-only button. A file that cannot be read still
    // gives a non-null icon, and one announced at a size even reports that size until its
    // first pixmap fails; such a button would stay blank, so it counts as having no icon.
    const bool hasIcon = tool->icon.actualSize(QSize(512, 512)).isValid()
                         && !tool->icon.pixmap(iconSize, mode, state).isNull();
    const bool textOnly = !hasIcon || tool->toolButtonStyle == Qt::ToolButtonTextOnly;
    const bool none = shape == QLatin1String("None");
    const bool rounded = shape == QLatin1String("RoundedToolButton");
    const bool iconShown = hasIcon && tool->toolButtonStyle != Qt::ToolButtonTextOnly;
    // An icon-only button keeps its text to itself: every button made from an action carries
    // the action's text, which would land on the icon.
    const bool textShown = !tool->text.isEmpty()
                           && !(iconShown && tool->toolButtonStyle == Qt::ToolButtonIconOnly);
    // A rounded button is sized like a plain tool button, so it lays out icon and text apart;
    // the other shapes are sized to their icon and draw both over the whole button.
    const bool apart = rounded && iconShown && textShown
                       && (tool->toolButtonStyle == Qt::ToolButtonTextBesideIcon
                           || tool->toolButtonStyle == Qt::ToolButtonTextUnderIcon);
    // Both parts start out as the whole button. The icon's rectangle is replaced once an icon is
    // shown, the text's when the two are laid out apart.
    IconTextLayout layout{rect, rect, Qt::AlignCenter};

    // 1. Background.
    if (shape == QLatin1String("ToolType") || shape == QLatin1String("ToolButton")) {
        drawPrimitive(PE_PanelButtonTool, tool, painter, widget);
    } else if (!hasIcon && tool->text.isEmpty()) {
        // With neither icon nor text steps 3 and 4 draw nothing, so the panel keeps the button
        // visible.
        drawPrimitive(PE_PanelButtonTool, tool, painter, widget);
    } else if (widget && widget->autoFillBackground()) {
        painter->fillRect(rect, widget->palette().color(QPalette::Window));
    }

    // 2. The halo of a hovered text-only button.
    const bool glowing = none && textOnly && !tool->text.isEmpty();
    // An image without width or height is null and cannot be painted on, so empty buttons are left
    // out.
    if (glowing && enabled && hovered && rect.width() > 0 && rect.height() > 0) {
        QImage text(rect.size(), QImage::Format_ARGB32_Premultiplied);
        text.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image is read for the halo. The image
            // has its own origin and its painter does not share the button's font, so the text
            // rectangle is built at (0, 0) and the font is set again; the result is moved back to
            // the button's corner when drawn.
            QPainter textPainter(&text);
            textPainter.setFont(tool->font);
            int flags = 0;
            const QRect textRect = glowTextRect(QRect(QPoint(0, 0), rect.size()), widget, &flags);
            drawItemText(&textPainter, textRect, flags, tool->palette, enabled, tool->text,
                         QPalette::ButtonText);
        }
        const int p = int(std::lround(scaled(5)));
        painter->drawImage(rect.topLeft(),
                           textGlow(text, p, ownColor(this, Role::ProductModeHoveredColor)));
    }

    // 3. The icon.
    if (iconShown) {
        // These flags add backgrounds under the icon and are tested one after another, so a widget
        // carrying more than one gets them stacked in this order.
        if (widgetFlag(widget, "LearnPanelScrollButtons")) {
            const PainterStateGuard guard(painter, false);
            painter->fillRect(rect, QColor(155, 155, 155));
            painter->setPen(QColor(130, 130, 130));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(rect.adjusted(0, 0, -1, -1));
        }
        if (widgetFlag(widget, "LayoutScrollButtons")) {
            drawLayoutScrollBackground(tool, painter, widget);
        }
        // The shadow styles' own background: the whole button in Window, outlined.
        if (widgetFlag(widget, "PositionLayoutIcon") && qobject_cast<const ModernDarkShadow*>(this)) {
            const PainterStateGuard guard(painter, true);
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(QPen(ownColor(this, Role::ComboBoxFrameColor), 0));
            painter->setBrush(tool->palette.color(QPalette::Window));
            painter->drawRect(rect);
        }
        if (apart) {
            // Measured with the painter's current font, which step 4 also uses because it sets
            // none of its own. Setting a font between the two would make the text miss its place.
            const QFontMetrics metrics = painter->fontMetrics();
            layout = layOutIconAndText(rect, tool->toolButtonStyle, iconSize,
                                       QSize(metrics.horizontalAdvance(tool->text), metrics.height()),
                                       tool->direction);
        } else {
            // Centring gives the same place in either reading direction, so a fixed left-to-right
            // is enough here.
            layout.icon = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, iconSize, rect);
        }
        tool->icon.paint(painter, layout.icon, Qt::AlignCenter, mode, state);
    }

    // 4. The text.
    if (textShown) {
        if (shape == QLatin1String("AboutButton")) {
            // The option is const, so the white text goes through a copy of its palette. The
            // bottom edge is raised by 10 scaled units and the text sits on it.
            QPalette white = tool->palette;
            white.setColor(QPalette::ButtonText, Qt::white);
            const QRect textRect = rect.adjusted(0, 0, 0, -int(scaled(10)));
            drawItemText(painter, textRect, Qt::AlignHCenter | Qt::AlignBottom, white, enabled,
                         tool->text, QPalette::ButtonText);
        } else {
            QRect textRect = rect;
            int flags = Qt::AlignCenter;
            if (glowing) {
                textRect = glowTextRect(rect, widget, &flags);
            } else if (apart) {
                textRect = layout.text;
                // The flags must come from the same layout as the rectangle: they hold the
                // mirrored alignment for text beside the icon and the top alignment for text below
                // it.
                flags = layout.textFlags;
            } else if (hasIcon && tool->toolButtonStyle == Qt::ToolButtonTextUnderIcon) {
                flags = Qt::AlignHCenter | Qt::AlignBottom;
            }
            drawItemText(painter, textRect, flags, tool->palette, enabled, tool->text,
                         QPalette::ButtonText);
        }
    }

    // The rounded button's corner mark stands in for its menu indicator.
    if (rounded) {
        const QColor mark = ownColor(this, Role::SliderArrow, tool->palette.color(QPalette::BrightText));
        drawRoundedButtonMark(painter, rect, mark);
    }

    // 5. The menu indicator; rounded buttons have none.
    if ((tool->features & QStyleOptionToolButton::HasMenu) && !rounded) {
        State state = tool->state;
        // An auto-raise button looks flat at rest. Taking Raised away when it is not hovered keeps
        // the menu part below from getting a panel, unless it is pressed or on.
        if ((tool->state & State_AutoRaise) && !hovered) {
            state &= ~State_Raised;
        }
        // A button with a separate menu part gets a panel and an arrow in that part. One that has
        // a menu but no such part gets just an arrow, and with the shape None nothing at all.
        if (tool->subControls & SC_ToolButtonMenu) {
            QStyleOption menu;
            menu.palette = tool->palette;
            menu.rect = subControlRect(CC_ToolButton, tool, SC_ToolButtonMenu, widget);
            menu.state = state;
            // Shows the menu part as pressed when it is the active one. This has to come before
            // the next test, since Sunken alone is enough to get the panel drawn.
            if (tool->activeSubControls & SC_ToolButtonMenu) {
                menu.state |= State_Sunken;
            }
            if (menu.state & (State_Raised | State_Sunken | State_On)) {
                drawPrimitive(PE_PanelButtonTool, &menu, painter, widget);
            }
            menu.rect.adjust(1, 1, 0, -1);
            drawPrimitive(PE_IndicatorArrowDown, &menu, painter, widget);
        } else if (shape != QLatin1String("None")) {
            QStyleOptionToolButton copy = *tool;
            copy.state = state;
            const int m = pixelMetric(PM_MenuButtonIndicator, tool, widget);
            const int e = int(scaled(6));
            copy.rect = QRect(QPoint(rect.right() - m + e + 1, (rect.bottom() - rect.top()) - m + e + 1),
                              QPoint(rect.right(), rect.bottom() - rect.top()));
            drawPrimitive(PE_IndicatorArrowDown, &copy, painter, widget);
        }
    }

    // 6. Keyboard focus.
    drawKeyboardFocusFrame(tool, painter);
}

// Paints the outlined window-coloured background behind a layout scroll button. One side is
// rounded and the other square, so that the flag "left" rounds the left side and its absence the
// right one.
void ModernStyle::drawLayoutScrollBackground(const QStyleOptionToolButton* tool, QPainter* painter,
                                             const QWidget* widget) const
{
    const double w = double(std::lround(scaled(1)));
    const double radius = double(std::lround(scaled(4)));
    const QRectF r = insetByHalfPen(tool->rect, w);
    if (r.width() < 0 || r.height() < 0) {
        return;
    }
    // Rounded on one side only: a rounded rectangle joined to a square half.
    QPainterPath rounded;
    rounded.addRoundedRect(r, radius, radius);
    QRectF squareHalf = r;
    // The square half lies opposite the rounded side and fills in its corners. For a shape from
    // 0.5 to 19.5 the middle is at 10, so with the flag set the square runs from 10 to 19.5.
    if (widgetFlag(widget, "left")) {
        squareHalf.setLeft(r.center().x());
    } else {
        squareHalf.setRight(r.center().x());
    }
    QPainterPath square;
    square.addRect(squareHalf);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(ownColor(this, Role::ComboBoxFrameColor), w));
    painter->setBrush(tool->palette.color(QPalette::Window));
    // Uniting the paths first leaves a single outline. Drawn one after the other, the square half
    // would put a line down the middle.
    painter->drawPath(rounded.united(square));
    painter->restore();
}

// Draws the separator lines around docked items. A line appears on an edge where the item's widget
// has a positive contents margin, so the margins set on the widgets decide which lines exist.
void ModernStyle::drawModernDockSeparators(const DockSeparatorsOption* option, QPainter* painter) const
{
    const PainterStateGuard guard(painter, false);
    painter->setPen(option->palette.color(QPalette::Active, QPalette::Midlight));
    // Guards the loops below, which read the item's widget directly. Null items, empty ones and
    // those without a widget are skipped.
    const auto usable = [](DockLayoutItem* item) {
        return item && !item->isEmpty() && item->widget();
    };
    // Items of the side areas: lines along their left and right edges. Each list is walked
    // over its own length: the lists need not be equally long.
    const auto sideLines = [&](const QVector<DockLayoutItem*>& items, int leftEnd, int rightEnd) {
        for (DockLayoutItem* item : items) {
            if (!usable(item)) {
                continue;
            }
            const QRect g = item->rect();
            const QMargins margins = item->widget()->contentsMargins();
            if (margins.left() > 0) {
                painter->drawLine(g.left(), g.top() - 1, g.left(), g.bottom() + leftEnd);
            }
            if (margins.right() > 0) {
                painter->drawLine(g.right(), g.top() - 1, g.right(), g.bottom() + rightEnd);
            }
        }
    };
    sideLines(option->leftItems, 0, 0);
    sideLines(option->rightItems, -1, 1);
    // The list holds pointers to the two vectors, so neither is copied.
    for (const auto* items : {&option->topItems, &option->bottomItems}) {
        for (DockLayoutItem* item : *items) {
            if (!usable(item)) {
                continue;
            }
            const QRect g = item->rect();
            const QMargins margins = item->widget()->contentsMargins();
            if (margins.top() > 0) {
                painter->drawLine(g.topLeft(), g.topRight());
            }
            if (margins.bottom() > 0) {
                painter->drawLine(g.bottomLeft(), g.bottomRight());
            }
        }
    }
}

// Lines start at coordinate 0 while the far ends come from the option's rectangle, so the
// painter's origin has to be the area's top-left corner. Which lines are drawn depends on the side
// the area is docked to and on its border widths.
void ModernStyle::drawModernDockArea(const DockAreaOption* area, QPainter* painter) const
{
    const PainterStateGuard guard(painter, false);
    painter->setPen(area->palette.color(QPalette::Active, QPalette::Midlight));
    const int R = area->rect.right();
    const int B = area->rect.bottom();
    switch (area->area) {
    case DockSide::Left:
    case DockSide::Right: {
        // Side areas get their bottom line whatever the border widths are; the left and right
        // lines need a width above 0.
        painter->drawLine(0, B, R, B);
        if (area->leftBorder > 0) {
            painter->drawLine(0, 0, 0, B);
        }
        if (area->rightBorder > 0) {
            painter->drawLine(R, 0, R, B);
        }
        const QRect& separator = area->separator;
        // A default QRect has its right edge at -1 and its left at 0, so an area without a
        // separator fails this test and gets no line.
        if (separator.right() >= separator.left() && separator.bottom() >= separator.top()) {
            painter->drawLine(separator.bottomLeft(), separator.bottomRight());
        }
        break;
    }
    case DockSide::Top:
    case DockSide::Bottom:
        painter->drawLine(0, -4, 0, B);
        painter->drawLine(R, -4, R, B);
        if (area->topBorder > 0) {
            painter->drawLine(0, 0, R, 0);
        }
        if (area->bottomBorder > 0) {
            painter->drawLine(0, B, R, B);
        }
        break;
    // An area with any other value gets its two side lines, without looking at the border widths.
    default:
        painter->drawLine(0, 0, 0, B);
        painter->drawLine(R, 0, R, B);
        break;
    }
}

void ModernStyle::drawModernFloatingFrame(const QStyleOptionComplex* option, QPainter* painter) const
{
    const QRect& rect = option->rect;
    // The corner radius follows the scale and is rounded to whole pixels: 8 at scale 1, 10 at 1.25
    // and 12 at 1.5.
    const int r = int(std::lround(8 * currentStyleScale()));
    const QColor frame = extendedColor(Role::FloatingDockFrameColor, QColor());
    painter->save();
    // The corners behind the rounded outline are filled, so the frame shows square.
    const auto corner = [&](const QPoint& a, const QPoint& b) { painter->fillRect(QRect(a, b), frame); };
    // Both corner points belong to the rectangle, so with a radius of 8 each square is 9 pixels
    // wide and high. They are painted first; the rounded box then covers their inner part and
    // leaves the frame colour showing outside its curve.
    corner(rect.topLeft(), QPoint(rect.left() + r, rect.top() + r));
    corner(QPoint(rect.right() - r, rect.top()), QPoint(rect.right(), rect.top() + r));
    corner(QPoint(rect.right() - r, rect.bottom() - r), rect.bottomRight());
    corner(QPoint(rect.left(), rect.bottom() - r), QPoint(rect.left() + r, rect.bottom()));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(frame);
    painter->setBrush(option->palette.color(QPalette::Window));
    // The half pixel lines the one pixel outline up with the pixel grid: a frame 200 wide at x 0
    // runs from 0.5 to 199.5.
    drawRoundedBox(painter, QRectF(rect.x() + 0.5, rect.y() + 0.5, rect.width() - 1, rect.height() - 1), r);
    painter->restore();
}

// Paints the header band, the lines below it and the title. Coordinates count from 0, so the
// painter's origin has to be the panel's top-left corner.
void ModernStyle::drawModernPanelHeader(const PanelHeaderOption* header, QPainter* painter) const
{
    const QPalette& palette = header->palette;
    // The last column, not the width: a header 300 wide gives 299. The band likewise ends at row
    // hh - 1.
    const int W = header->rect.width() - 1;
    const int R = header->rect.right();
    const int B = header->rect.bottom();
    const int hh = header->headerHeight;
    const QRect band(QPoint(0, 0), QPoint(W, hh - 1));
    const QColor color = header->hasColor ? header->color : palette.color(QPalette::Active, QPalette::Window);

    painter->save();
    if (header->rounded) {
        const int r = int(std::lround(8 * currentStyleScale()));
        painter->setRenderHint(QPainter::Antialiasing, true);
        // Cuts the rounded shape off at the band's last row. Intersecting keeps a clip set by the
        // caller in force.
        painter->setClipRect(QRect(QPoint(-1, -1), QPoint(W + 1, hh - 1)), Qt::IntersectClip);
        painter->setPen(ownColor(this, Role::FloatingDockFrameColor));
        painter->setBrush(color);
        // Unless the whole frame is asked for, the shape reaches the radius below the band so that
        // its lower corners fall outside the clip. With a band of 24 and a radius of 8 it goes
        // down to 32.5 while the clip ends at 24, which leaves just the upper corners round.
        const QRectF shape = header->wholeFrame
                                 ? QRectF(header->rect).adjusted(-0.5, -0.5, 0.5, 0.5)
                                 : QRectF(band).adjusted(-0.5, -0.5, 0.5, 0.5 + r);
        drawRoundedBox(painter, shape, r);
        // Drops the clip, the antialiasing and the pen before the lines are drawn. The new save
        // pairs with the restore at the end, so both branches leave the painter's stack balanced.
        painter->restore();
        painter->save();
    } else {
        painter->fillRect(band, color);
    }
    painter->setPen(extendedColor(Role::TabLineHighlight, palette.color(QPalette::Dark)));
    // One row above the band's last: with a header height of 24 this is row 22. The title's
    // rectangle ends one row higher, at hh - 3, and so stays clear of the line.
    painter->drawLine(0, hh - 2, R, hh - 2);
    if (!header->noBottomLine && !header->wholeFrame) {
        painter->setPen(palette.color(QPalette::Active, QPalette::Midlight));
        painter->drawLine(0, B, R, B);
    }
    if (header->showTitle) {
        QFont font = painter->font();
        font.setWeight(75);
        painter->setFont(font);
        painter->setPen(palette.color(QPalette::WindowText));
        // The title keeps 11 pixels free on the left and is not shortened with an ellipsis when it
        // is too long for the rest.
        painter->drawText(QRect(QPoint(11, 0), QPoint(W - 10, hh - 3)), Qt::AlignLeft | Qt::AlignVCenter,
                          header->title);
    }
    painter->restore();
}

// Paints two overlapping colour swatches and a small black and white pair. The second colour goes
// down first, so the first one covers it where they meet.
void ModernStyle::drawModernColorPair(const ColorPairOption* pair, bool large, QPainter* painter,
                                      const QWidget* widget) const
{
    const QRect fore = subElementRect(large ? CustomElement::LargeFirstColor : CustomElement::SmallFirstColor, pair, widget);
    const QRect back = subElementRect(large ? CustomElement::LargeSecondColor : CustomElement::SmallSecondColor, pair, widget);
    const QRect black = subElementRect(large ? CustomElement::LargeBlackSquare : CustomElement::SmallBlackSquare, pair, widget);
    const QRect white = subElementRect(large ? CustomElement::LargeWhiteSquare : CustomElement::SmallWhiteSquare, pair, widget);
    const double r = double(std::lround(scaled(2)));
    const QColor focus = ownColor(this, Role::OnKeyBoardFocusColor);
    const bool hasFocus = pair->state & State_HasFocus;
    const QPen focusPen(focus, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(pair->second);
    drawRoundedBox(painter, back, r);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(extendedColor(Role::WindowBase, QColor()));
    drawRoundedBox(painter, QRectF(back.x() + 1, back.y() + 1, back.width() - 2, back.height() - 2), r);
    if (hasFocus) {
        painter->setPen(focusPen);
        drawRoundedBox(painter, back, r);
    }
    painter->setPen(QPen(Qt::black, 0));
    // The brush is still empty here, so this adds just a black line one pixel outside the first
    // swatch. Together with the white outline drawn next, the edge stays visible on dark and on
    // light colours.
    painter->drawRect(fore.adjusted(-1, -1, 1, 1));
    painter->setPen(Qt::white);
    painter->setBrush(pair->first);
    painter->drawRect(fore);
    if (hasFocus) {
        // Repeats the focus frame because the first swatch has just covered part of it. The brush
        // is cleared, otherwise the frame would be filled with the first colour.
        painter->setPen(focusPen);
        painter->setBrush(Qt::NoBrush);
        drawRoundedBox(painter, back, r);
    }

    // The small squares have whole-pixel rectangles; without antialiasing their one pixel outlines
    // stay sharp.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::black);
    painter->setBrush(Qt::white);
    // White comes before black, so the black square is on top where the two overlap.
    painter->drawRect(white);
    painter->setPen(Qt::white);
    painter->setBrush(Qt::black);
    painter->drawRect(black);
    if (hasFocus) {
        QPainterPath squares;
        squares.addRect(white);
        squares.addRect(black);
        painter->setPen(QPen(focus, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        // Merges the two squares into one outline, so the focus line runs around the pair and does
        // not cross its inside.
        painter->drawPath(squares.simplified());
    }
    painter->restore();
}

// Paints a bar filled with the option's brush and a triangular marker under the position. The
// widget must not be null, which the caller checks.
void ModernStyle::drawModernComponentSlider(const ComponentSliderOption* slider, QPainter* painter,
                                            const QWidget* widget) const
{
    const int t = pixelMetric(PM_SliderControlThickness, slider, widget);
    const QRect c = widget->contentsRect();
    const int m = slider->margin;
    const int x = slider->position;
    // Cutting to a whole number means the marker moves up in full pixels: a scale of 1.5 still
    // gives 1.
    const int q = int(currentStyleScale());

    painter->save();
    painter->fillRect(QRect(QPoint(c.left() + m, 1), QPoint(c.right() - m, t / 2)), slider->brush);
    painter->setPen(Qt::darkGray);
    painter->setBrush(Qt::NoBrush);
    // This outline lies just outside the filled bar. It starts one pixel further left and higher,
    // and since drawRect adds a pixel to the size, its right and lower lines also fall one pixel
    // beyond the fill.
    painter->drawRect(QRect(QPoint(c.left() + m - 1, 0), QPoint(c.right() - m, t / 2)));

    painter->setRenderHint(QPainter::Antialiasing, true);
    QPolygonF marker;
    // The tip points up at x + m. With a position of 40, a margin of 5 and q at 1 it is at (45, 8)
    // and the base runs from (40, 16) to (50, 16). Adding the margin to the tip matches the bar,
    // which starts one margin in.
    marker << QPointF(x + m, 2 * m - 1 - q) << QPointF(x, 3 * m + 2 - q) << QPointF(x + 2 * m, 3 * m + 2 - q);
    painter->setPen(QPen(extendedColor(Role::RGBSliderHandleColor, QColor()), 1.1));
    painter->setBrush(Qt::white);
    painter->drawPolygon(marker);
    painter->restore();
}

// Paints from back to front: the full track, the range between the two positions, then a handle at
// each end that covers the range's edge. Positions are measured from the rectangle's left side.
void ModernStyle::drawModernRangeSlider(const RangeSliderOption* slider, QPainter* painter) const
{
    const QRect& rect = slider->rect;
    const int L = rect.left();
    const int T = rect.top();
    const int h = rect.height();
    const int t = int(scaled(pixelMetric(CustomMetric::SliderTrackThickness, slider)));
    // A height of 20 and a track of 4 put the track on rows 8 to 11 below the rectangle's top. The
    // range uses the same two rows, so it covers the track exactly in height.
    const int top = T + (h - t) / 2;
    const int bottom = top + t - 1;

    painter->save();
    QBrush track = slider->trackBrush;
    // A transparent brush colour stands for no colour given and brings in the style's own; the
    // range brush below follows the same rule.
    if (track.color() == QColor(Qt::transparent)) {
        track = ownColor(this, Role::WindowBase).darker(120);
    }
    painter->fillRect(QRect(QPoint(L, top), QPoint(rect.right(), bottom)), track);

    QBrush range = slider->rangeBrush;
    if (range.color() == QColor(Qt::transparent)) {
        QColor middle = extendedColor(Role::DualSliderMiddleArea, QColor());
        // Lightening depends on hover: 130 while pressed under the pointer, 120 for hover alone,
        // and no change when pressed with the pointer elsewhere. A range brush given in the option
        // is not lightened at all.
        if (slider->rangeHovered && slider->rangePressed) {
            middle = middle.lighter(130);
        } else if (slider->rangeHovered) {
            middle = middle.lighter(120);
        }
        range = middle;
    }
    painter->setPen(Qt::NoPen);
    painter->fillRect(QRect(QPoint(L + slider->firstPosition, top), QPoint(L + slider->secondPosition, bottom)),
                      range);

    const int shift = isModernStyleActive() ? 1 : 0;
    const QRect& first = slider->firstHandle;
    const QRect& second = slider->secondHandle;
    // Of the handle rectangles only x and width are used; x is an offset from the handle's
    // position, and the height is that of the whole slider. The last argument tells the first
    // handle from the second.
    drawHalfDiscHandle(painter, QRect(L + slider->firstPosition + first.x() + shift, T, first.width(), h), true);
    drawHalfDiscHandle(painter, QRect(L + slider->secondPosition + second.x() + 1, T, second.width(), h), false);
    painter->restore();
}

} // namespace Kesto::Style
