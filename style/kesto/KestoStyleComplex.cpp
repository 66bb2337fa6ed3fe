// The complex controls of the classic style: spin boxes, combo boxes, scroll bars, sliders,
// tool buttons, group boxes and the complex controls of the family's client widgets. Parts
// are placed with this style's sub-control rectangles and drawn through proxy(), so a
// subclass that changes a part or a rectangle changes these controls too.

#include "style/kesto/KestoStyle.h"

#include "style/DockLayoutItem.h"
#include "style/FakeDisabledScope.h"
#include "style/StyleFactory.h"
#include "style/TextGlow.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyleDrawing.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/kesto/KestoStyleOptions.h"
#include "style/palette/ExtendedPalette.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QSlider>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <cstdint>

namespace Kesto::Style {

namespace {

// The role is read from the Active group whatever group the option's palette currently points at,
// so frame lines and grips keep one colour when the window loses focus or the control is disabled.
// Colours that should follow the state are read with the one-argument palette.color() instead.
QColor activeColor(const QStyleOption* option, QPalette::ColorRole role)
{
    return option->palette.color(QPalette::Active, role);
}

// The base-filled field of a spin box or combo box in its light frame; returns the frame
// colour, which the button parts reuse.
QColor drawFieldFrame(QPainter* p, const QStyleOption* option)
{
    // The pen stays set on the painter after the return, and the combo box case depends on that:
    // it sets a new brush for its arrow part but draws the part's frame with the pen chosen here.
    const QColor framePen = activeColor(option, QPalette::Midlight);
    p->setPen(framePen);
    p->setBrush(option->palette.color(QPalette::Base));
    drawOutline(p, option->rect);
    return framePen;
}

// Colours of a spin-box or combo-box button part.
struct ButtonPartColors
{
    QColor fill;
    QColor arrow;
};

// Disabled wins over pressed and pressed over hovered, so each state has a single fill. The
// factors are percentages of the HSV value: a Shadow colour of value 100 gives about 83 when
// disabled, 130 when pressed and 110 when hovered.
ButtonPartColors buttonPartColors(const QStyleOption* option, bool enabled, bool hovered,
                                  bool pressed)
{
    const QColor shadow = option->palette.color(QPalette::Shadow);
    ButtonPartColors colors;
    if (!enabled) {
        colors.fill = shadow.darker(120);
    } else if (pressed) {
        colors.fill = shadow.lighter(130);
    } else if (hovered) {
        colors.fill = shadow.lighter(110);
    } else {
        colors.fill = shadow;
    }
    // The group follows the enabled argument, not the option's own state. A spin box passes its
    // state combined with the step flag, so one arrow can turn grey while the other stays active.
    colors.arrow = option->palette.color(enabled ? QPalette::Active : QPalette::Disabled,
                                         QPalette::BrightText);
    // The arrow is lightened only under the mouse. A part that is pressed without being hovered
    // changes its fill but keeps the plain arrow colour.
    if (enabled && hovered) {
        colors.arrow = colors.arrow.lighter(pressed ? 130 : 110);
    }
    return colors;
}

// Line i of an arrow head, 2i + 1 pixels wide, centred on cx.
void drawArrowRow(QPainter* p, int cx, int y, int i)
{
    p->drawLine(cx - i, y, cx + i, y);
}

// A slider handle: the box drawn with drawRect (so its frame covers the pixels up to one
// past its right and bottom edges) and filled, and three grip lines across its middle,
// `spacing` apart and `inset` + 1 in from the near edge and `inset` from the far one.
void drawHandleBox(QPainter* p, const QRect& box, const QColor& frame, const QColor& fill,
                   const QColor& grip, int inset, int spacing, bool horizontal)
{
    // The pen and brush are left changed, so callers hold a painter state guard around this call.
    p->setPen(frame);
    p->setBrush(fill);
    p->drawRect(box);
    p->setPen(grip);
    if (horizontal) {
        // The painted box is one pixel wider than the rectangle, hence the + 1. For left 10 and
        // right 18 the frame covers columns 10 to 19, c is 15, and a spacing of 2 puts the lines
        // at 13, 15 and 17.
        const int c = (box.left() + box.right()) / 2 + 1;
        for (int x : {c - spacing, c, c + spacing}) {
            // With an inset of 0 the line runs from the row below the top frame line to
            // box.bottom(), the row just above the bottom frame line, so it fills the interior
            // without touching the frame.
            p->drawLine(x, box.top() + inset + 1, x, box.bottom() - inset);
        }
    } else {
        const int c = (box.top() + box.bottom()) / 2 + 1;
        for (int y : {c - spacing, c, c + spacing}) {
            p->drawLine(box.left() + inset + 1, y, box.right() - inset, y);
        }
    }
}

// Maps to the direction numbers that drawArrowLines takes: 0 left, 1 up, 2 right, 3 down. Anything
// else, Qt::NoArrow included, also yields 3; the tab bar buttons filter out NoArrow before they
// get here.
int arrowDirection(Qt::ArrowType arrow)
{
    switch (arrow) {
    case Qt::LeftArrow:
        return 0;
    case Qt::UpArrow:
        return 1;
    case Qt::RightArrow:
        return 2;
    default:
        return 3;
    }
}

} // namespace

// "None" is a shape name in its own right and not the absence of one. The comparison is exact and
// case-sensitive, and a match sends the button to drawShapedToolButton instead of Qt's common
// drawing.
bool KestoStyle::isShapedToolButton(const QString& shape)
{
    return shape == QLatin1String("None") || shape == QLatin1String("ToolType")
        || shape == QLatin1String("ToolButton") || shape == QLatin1String("AboutButton");
}

// Dispatches on the control. Each case that needs a specific option type casts first and draws
// nothing when the cast fails, so a caller passing a plain QStyleOption for a spin box gets an
// empty area, not a crash. Short controls are painted inline, longer ones by the draw methods
// below, and unknown ones go to QCommonStyle.
void KestoStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const
{
    if (!option || !painter) {
        return;
    }
    // Created before the look is read from the option and kept until the function returns, so it
    // spans all the drawing of every case.
    FakeDisabledScope fakeDisabled(option, widget);
    const auto [r, pal, enabled, hovered, pressed] = lookOf(option);

    // The cast lets Qt's enumerators and the family's own control values stand as labels in one
    // switch, although the latter are not members of ComplexControl.
    switch (unsigned(control)) {
    case CC_SpinBox: {
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (!spin) {
            return;
        }
        PainterStateGuard guard(painter, false);
        const QColor framePen = drawFieldFrame(painter, option);

        // The row count grows with the scale and is truncated: 3 rows (1, 3 and 5 pixels wide) at
        // scale 1, and 4 rows (up to 7 pixels) at scale 1.5.
        const int lines = int(3 * scale());
        for (SubControl part : {SC_SpinBoxUp, SC_SpinBoxDown}) {
            if (!(spin->subControls & part)) {
                continue;
            }
            const bool up = part == SC_SpinBoxUp;
            const QRect b = proxy()->subControlRect(CC_SpinBox, spin, part, widget);
            // The flags tell which direction the value can still move in. When only
            // StepDownEnabled is set, for example at the maximum, the up part is drawn disabled
            // while the down part keeps its normal look.
            const bool stepEnabled =
                spin->stepEnabled & (up ? QAbstractSpinBox::StepUpEnabled
                                        : QAbstractSpinBox::StepDownEnabled);
            const bool active = spin->activeSubControls & part;
            // Hover and press belong to the whole control, so they are combined with the active
            // sub-control; without that, pressing one arrow would light both.
            const ButtonPartColors colors = buttonPartColors(
                option, enabled && stepEnabled, hovered && active, active && pressed);

            // This guard lives for one pass of the loop, so the clip set for the up part does not
            // cut off the down part.
            PainterStateGuard partGuard(painter, false);
            clipTo(painter, QRegion(b));
            painter->setPen(framePen);
            painter->setBrush(colors.fill);
            // drawRect's extra pixel at the right and bottom lands on the part's own last
            // column (and, for the down part, its last row); the clip drops the rest.
            const QRect box = up ? QRect(b.topLeft(), QPoint(b.right() - 1, b.bottom()))
                                 : QRect(QPoint(b.left(), b.top() - 1),
                                         QPoint(b.right() - 1, b.bottom() - 1));
            // The two parts show no line between them. If the up part has rows 0 to 9 and the down
            // part rows 10 to 19, the up box's lower line falls on row 10 and the down box's upper
            // line on row 9; each lies outside its own clip and is dropped.
            painter->drawRect(box);

            painter->setPen(colors.arrow);
            const int cx = (b.left() + b.right()) / 2;
            const int cy = (b.top() + b.bottom()) / 2;
            // With cy 10 at scale 1, the up arrow takes rows 11, 12 and 13. The down arrow's
            // offset int(-0.5) truncates to 0, so it takes rows 10, 9 and 8; at scale 2 the offset
            // is -1 and its tip moves to row 9.
            for (int i = 0; i < lines; ++i) {
                // The up arrow's tip sits int(s) below the centre and widens downwards; the
                // down arrow's tip sits half a unit above it and widens upwards.
                const int y = up ? cy + int(scale()) + i : cy + int(-0.5 * scale()) - i;
                drawArrowRow(painter, cx, y, i);
            }
        }
        return;
    }
    case CC_ComboBox: {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (!combo) {
            return;
        }
        PainterStateGuard guard(painter, false);
        drawFieldFrame(painter, option);

        const QRect a = proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
        // The whole control counts as the button: hovering anywhere lights it.
        const ButtonPartColors colors = buttonPartColors(option, enabled, hovered, pressed);
        // Only the brush changes here; the frame of the part uses the pen left by drawFieldFrame.
        // For an arrow part with columns 10 to 29 the rectangle below ends at 28 and drawRect puts
        // its right line on column 29.
        painter->setBrush(colors.fill);
        // Drawn one pixel larger: the frame covers the border pixels of the whole part.
        painter->drawRect(QRect(a.topLeft(), QPoint(a.right() - 1, a.bottom() - 1)));
        painter->setPen(colors.arrow);
        const int cx = (a.left() + a.right()) / 2;
        // The arrow points down, so rows are stacked upwards from the tip. At scale 1 with the
        // centre on row 10, the tip is row 12 and rows 12, 11, 10 and 9 are 1, 3, 5 and 7 pixels
        // wide.
        const int tip = (a.top() + a.bottom()) / 2 + int(2 * scale());
        const int lines = int(4 * scale());
        for (int i = 0; i < lines; ++i) {
            drawArrowRow(painter, cx, tip - i, i);
        }
        return;
    }
    case CC_ScrollBar: {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!bar) {
            return;
        }
        QStyleOptionSlider layout = *bar;
        // A bar with nothing to scroll is drawn disabled even when its widget is enabled. The
        // change is made on the copy that both the rectangles and the part states are taken from,
        // so all parts agree.
        if (layout.minimum == layout.maximum) {
            layout.state &= ~State_Enabled;
        }
        // Two copies are needed: part has its rectangle overwritten for each element, while layout
        // keeps the rectangle of the whole bar, from which every sub-control rectangle is
        // computed.
        QStyleOptionSlider part = layout;
        // The order is the painting order. The slider comes last so that it lands on top of
        // whatever it overlaps.
        static const std::pair<SubControl, ControlElement> parts[] = {
            {SC_ScrollBarSubLine, CE_ScrollBarSubLine}, {SC_ScrollBarAddLine, CE_ScrollBarAddLine},
            {SC_ScrollBarSubPage, CE_ScrollBarSubPage}, {SC_ScrollBarAddPage, CE_ScrollBarAddPage},
            {SC_ScrollBarFirst, CE_ScrollBarFirst},     {SC_ScrollBarLast, CE_ScrollBarLast},
            {SC_ScrollBarSlider, CE_ScrollBarSlider},
        };
        for (const auto& [sub, element] : parts) {
            if (!(bar->subControls & sub)) {
                continue;
            }
            part.rect = proxy()->subControlRect(CC_ScrollBar, &layout, sub, widget);
            if (!part.rect.isValid()) {
                continue;
            }
            // Only the part under the mouse or being pressed looks so.
            part.state = layout.state;
            // The state was just reset from layout, because these cleared bits would otherwise
            // carry over to the parts drawn later in the loop.
            if (!(bar->activeSubControls & sub)) {
                part.state &= ~(State_Sunken | State_MouseOver);
            }
            proxy()->drawControl(element, &part, painter, widget);
        }
        return;
    }
    case CC_Slider: {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!slider) {
            return;
        }
        drawSlider(slider, painter, widget);
        return;
    }
    case CC_ToolButton: {
        const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        if (!tool) {
            return;
        }
        const auto* button = qobject_cast<const QToolButton*>(widget);
        // A scroll button of a tab bar is recognised by its parent and its arrow. A button without
        // an arrow that someone places on a tab bar fails the test and is drawn like other tool
        // buttons.
        if (button && qobject_cast<const QTabBar*>(button->parentWidget())
            && button->arrowType() != Qt::NoArrow) {
            drawTabBarScrollButton(tool, painter, button);
            return;
        }
        const QString shape = shapeOf(widget);
        if (isShapedToolButton(shape)) {
            drawShapedToolButton(tool, painter, widget, shape);
            return;
        }
        // Colours are changed on a copy, since the caller's option is const. QCommonStyle passes
        // the copy's palette on to the panel and label it draws through proxy(), which is how the
        // new roles reach them.
        QStyleOptionToolButton copy = *tool;
        if (enabled && hovered) {
            copy.palette.setColor(QPalette::ButtonText, pal.color(QPalette::HighlightedText));
        }
        // The Dark role is replaced only for buttons with a menu: under the mouse on a "ToolBar"
        // parent, and regardless of the mouse on a "TopBar" parent. Unlike the text colour above,
        // this does not ask whether the button is enabled.
        if (tool->features & QStyleOptionToolButton::HasMenu) {
            const QString parentShape = shapeOf(widget ? widget->parentWidget() : nullptr);
            if ((parentShape == QLatin1String("ToolBar") && hovered)
                || parentShape == QLatin1String("TopBar")) {
                copy.palette.setColor(QPalette::Dark, pal.color(QPalette::HighlightedText));
            }
        }
        QCommonStyle::drawComplexControl(CC_ToolButton, &copy, painter, widget);
        return;
    }
    case CC_GroupBox: {
        const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (!group) {
            return;
        }
        drawGroupBox(group, painter, widget);
        return;
    }
    case CustomComplexControl::IconButton: {
        const auto* icon = qstyleoption_cast<const IconButtonOption*>(option);
        if (!icon) {
            return;
        }
        // Pressed comes from the option's own field and is tested before hover, so a button held
        // down while the mouse has moved off it still shows the Selected icon. Disabled overrides
        // both.
        QIcon::Mode mode = QIcon::Normal;
        if (!enabled) {
            mode = QIcon::Disabled;
        } else if (icon->pressed) {
            mode = QIcon::Selected;
        } else if (hovered) {
            mode = QIcon::Active;
        }
        icon->icon.paint(painter, r, Qt::AlignCenter, mode, icon->checked ? QIcon::On : QIcon::Off);
        return;
    }
    case CustomComplexControl::DockSeparators: {
        const auto* docks = qstyleoption_cast<const DockSeparatorsOption*>(option);
        if (!docks) {
            return;
        }
        drawDockSeparators(docks, painter);
        return;
    }
    case CustomComplexControl::DockAreaFrame: {
        const auto* area = qstyleoption_cast<const DockAreaOption*>(option);
        if (!area) {
            return;
        }
        // The lines start at coordinate 0 and not at r.left() or r.top(), so the painter's origin
        // has to be the corner of the dock area.
        PainterStateGuard guard(painter, false);
        painter->setPen(activeColor(option, QPalette::Midlight));
        const int x2 = r.right();
        const int y2 = r.bottom();
        const auto top = [&] { painter->drawLine(0, 0, x2, 0); };
        const auto bottom = [&] { painter->drawLine(0, y2, x2, y2); };
        const auto left = [&] { painter->drawLine(0, 0, 0, y2); };
        const auto right = [&] { painter->drawLine(x2, 0, x2, y2); };
        // An area at the side has its top and bottom lines drawn unconditionally and its vertical
        // lines only where the matching border has a width; areas at the top and bottom swap the
        // two roles. Any other value gets just the left and right lines.
        switch (area->area) {
        case DockSide::Left:
        case DockSide::Right:
            top();
            bottom();
            if (area->leftBorder > 0) {
                left();
            }
            if (area->rightBorder >= 1) {
                right();
            }
            break;
        case DockSide::Top:
        case DockSide::Bottom:
            left();
            right();
            if (area->topBorder > 0) {
                top();
            }
            if (area->bottomBorder >= 1) {
                bottom();
            }
            break;
        default:
            left();
            right();
            break;
        }
        return;
    }
    case CustomComplexControl::FloatingDockFrame: {
        PainterStateGuard guard(painter, false);
        // No cast is needed because only the rectangle and palette are used. For a rectangle
        // covering 0 to 99 the lines fall on 1 and 98, which leaves a margin of one pixel on every
        // side.
        painter->setPen(activeColor(option, QPalette::Midlight));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRect(QPoint(r.left() + 1, r.top() + 1),
                                QPoint(r.right() - 2, r.bottom() - 2)));
        return;
    }
    case CustomComplexControl::PanelHeader: {
        const auto* header = qstyleoption_cast<const PanelHeaderOption*>(option);
        if (!header) {
            return;
        }
        drawPanelHeader(header, painter);
        return;
    }
    case CustomComplexControl::LargeColorPair:
    case CustomComplexControl::SmallColorPair: {
        const auto* pair = qstyleoption_cast<const ColorPairOption*>(option);
        if (!pair) {
            return;
        }
        drawColorPair(pair, control == CustomComplexControl::LargeColorPair, painter, widget);
        return;
    }
    case CustomComplexControl::ComponentSlider: {
        const auto* slider = qstyleoption_cast<const ComponentSliderOption*>(option);
        if (!slider) {
            return;
        }
        drawComponentSlider(slider, painter, widget);
        return;
    }
    case CustomComplexControl::RangeSlider: {
        const auto* slider = qstyleoption_cast<const RangeSliderOption*>(option);
        if (!slider) {
            return;
        }
        drawRangeSlider(slider, painter, widget);
        return;
    }
    default:
        QCommonStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
}

// Paints back to front: ticks, then groove, then handle, each only if the option asks for it.
// Ticks also need a positive tickmark offset, since that offset is the room they are drawn in.
void KestoStyle::drawSlider(const QStyleOptionSlider* option, QPainter* painter,
                            const QWidget* widget) const
{
    PainterStateGuard guard(painter, false);
    const QPalette& pal = option->palette;
    const bool horizontal = option->orientation == Qt::Horizontal;
    const int offset = proxy()->pixelMetric(PM_SliderTickmarkOffset, option, widget);
    const QRect g = proxy()->subControlRect(CC_Slider, option, SC_SliderGroove, widget);

    if (offset > 0 && (option->subControls & SC_SliderTickmarks)) {
        drawSliderTicks(option, painter, widget, offset, g);
    }

    if (option->subControls & SC_SliderGroove) {
        QBrush groove = pal.brush(QPalette::Button);
        // A plain slider option fails this cast and keeps the Button brush. An extended one may
        // bring its own groove brush, but one with no pattern, or a solid one with alpha 0, counts
        // as not set; otherwise the groove would come out unfilled.
        if (const auto* extended = qstyleoption_cast<const ExtendedSliderOption*>(option)) {
            const QBrush& own = extended->grooveBrush;
            if (own.style() != Qt::NoBrush
                && !(own.style() == Qt::SolidPattern && own.color().alpha() == 0)) {
                groove = own;
            }
        }
        painter->setPen(activeColor(option, QPalette::Midlight));
        painter->setBrush(groove);
        painter->drawRect(QRect(g.topLeft(), QPoint(g.right() - 1, g.bottom() - 1)));
    }

    if (option->subControls & SC_SliderHandle) {
        const QRect h = proxy()->subControlRect(CC_Slider, option, SC_SliderHandle, widget);
        // Half of the height by which the slider's thickness exceeds the handle's. With
        // thicknesses 25 and 15, d is 5: the box starts 5 rows below h.top(), and its lower frame
        // line, drawn one past the box, ends 5 rows above h.bottom().
        const int d = (proxy()->pixelMetric(PM_SliderThickness, option, widget)
                       - proxy()->pixelMetric(PM_SliderControlThickness, option, widget))
                    / 2;
        const bool enabled = option->state & State_Enabled;
        QColor frame = extendedPalette()->color(SliderFrame, activeColor(option, QPalette::Mid));
        if (!enabled) {
            frame = mixColors(frame, activeColor(option, QPalette::Window), 75);
        }
        QColor fill = pal.color(QPalette::Button).lighter(enabled ? 120 : 105);
        // The handle lights only when it is the active sub-control, so hovering over the groove
        // has no effect. The factors multiply: a Button colour of value 100 becomes 120 at rest,
        // 132 when hovered and 144 when hovered and pressed.
        if (enabled && (option->state & State_MouseOver)
            && (option->activeSubControls & SC_SliderHandle)) {
            fill = fill.lighter(option->state & (State_Sunken | State_On) ? 120 : 110);
        }
        const QRect box(QPoint(h.left(), h.top() + d), QPoint(h.right() - 1, h.bottom() - d - 1));
        drawHandleBox(painter, box, frame, fill, activeColor(option, QPalette::Midlight),
                      int(0.5 * scale()), int(2 * scale()), horizontal);
    }
}

void KestoStyle::drawSliderTicks(const QStyleOptionSlider* option, QPainter* painter,
                                 const QWidget* widget, int offset, const QRect& groove) const
{
    // An empty range has no positions to mark (and would divide by zero).
    if (option->maximum <= option->minimum) {
        return;
    }
    // 64-bit arithmetic is required: the span of a full int range does not fit in an int, and the
    // loop variable below may step past the maximum before it is clamped.
    const std::int64_t minimum = option->minimum;
    const std::int64_t maximum = option->maximum;
    const std::int64_t span = maximum - minimum;
    const int length = proxy()->pixelMetric(PM_SliderLength, option, widget);
    const int available = proxy()->pixelMetric(PM_SliderSpaceAvailable, option, widget);

    std::int64_t interval = option->tickInterval;
    if (interval < 1) {
        // The move of one single step in whole pixels, as the ticks are placed: a step worth
        // 2.4 pixels still puts most ticks 2 pixels apart, which reads as a solid wedge.
        const int stepped = int(std::min<std::int64_t>(minimum + option->singleStep, maximum));
        const int move = QStyle::sliderPositionFromValue(option->minimum, option->maximum,
                                                         stepped, available)
                       - QStyle::sliderPositionFromValue(option->minimum, option->maximum,
                                                         option->minimum, available);
        // Example: a range of 0 to 100 with single step 1 over 240 pixels moves 2 pixels per step,
        // which is not more than 2, so the page step is used; with a page step of 10 the ticks are
        // then 24 pixels apart.
        interval = move > 2 ? option->singleStep : option->pageStep;
    }
    // A page or single step of 0 would keep the loop below from advancing, so the interval is at
    // least 1.
    interval = std::max<std::int64_t>(interval, 1);
    // Neighbouring ticks at least a pixel apart: a huge range with a small interval would
    // otherwise mean billions of ticks on the same few pixels.
    const std::int64_t pixels = std::max(1, available);
    // This is the span divided by the pixels, rounded up. A span of 1000 over 300 pixels gives
    // 1299 / 300 = 4, so an interval of 1 is raised to 4 and 251 ticks are drawn. The pixel count
    // is at least 1, so a slider with no room does not divide by zero.
    interval = std::max(interval, (span + pixels - 1) / pixels);

    const QColor tick = extendedColor(NavigatorTicks, QColor(179, 179, 179));
    const QColor background = option->palette.color(QPalette::Window);
    const bool horizontal = option->orientation == Qt::Horizontal;
    // TicksBothSides sets both bits. For vertical sliders Qt gives TicksLeft and TicksRight the
    // same values as above and below, which is why the near edge is the left one there.
    const bool above = option->tickPosition & QSlider::TicksAbove;
    const bool below = option->tickPosition & QSlider::TicksBelow;
    const int start = horizontal ? groove.left() : groove.top();
    const int nearEdge = horizontal ? groove.top() : groove.left();
    const int farEdge = horizontal ? groove.bottom() : groove.right();
    const int gap = int(3 * scale());
    // Ticks start int(3 s) away from the groove and reach out to the offset, so the full length is
    // what remains between: 7 pixels for an offset of 10 at scale 1.
    const double fullLength = offset - 3 * scale();

    // The end point is painted over the line just drawn, so the line has to come first.
    const auto drawTick = [&](int pos, int from, int to, const QColor& end) {
        painter->setPen(tick);
        if (horizontal) {
            painter->drawLine(pos, from, pos, to);
        } else {
            painter->drawLine(from, pos, to, pos);
        }
        painter->setPen(end);
        painter->drawPoint(horizontal ? QPoint(pos, to) : QPoint(to, pos));
    };

    // The last value is clamped, so the maximum gets a tick even when the interval does not divide
    // the range: 0 to 10 with interval 4 marks 0, 4, 8 and 10.
    for (std::int64_t v = minimum;; v += interval) {
        const std::int64_t value = std::min(v, maximum);
        // Ticks grow from nothing at the minimum to their full length at the maximum; the
        // fraction of a pixel that is left shades the end point.
        const double f = double(maximum - value) * fullLength / double(span);
        // The value f is the part of the full length that is missing at this value, with a its
        // whole pixels. Halfway through the range with a full length of 7, f is 3.5: the tick is
        // shortened by 3 pixels and its end point is mixed with the figure 50. At the minimum a is
        // 7 and the tick shrinks to a single point.
        const int a = int(f);
        const QColor end = mixColors(background, tick, int((f - a) * 100));
        // Adding half the handle length puts the tick under the middle of the handle. For value 50
        // of 0 to 100, 240 available pixels, a handle of 12 and a groove starting at 5, the
        // position is 120 + 6 + 5 = 131.
        const int pos = QStyle::sliderPositionFromValue(option->minimum, option->maximum,
                                                        int(value), available)
                      + length / 2 + start;
        if (above) {
            drawTick(pos, nearEdge - gap, nearEdge - offset + a, end);
        }
        if (below) {
            drawTick(pos, farEdge + gap, farEdge + offset - a, end);
        }
        if (value >= maximum) {
            break;
        }
    }
}

void KestoStyle::drawTabBarScrollButton(const QStyleOptionToolButton* option,
                                        QPainter* painter, const QToolButton* button) const
{
    PainterStateGuard guard(painter, false);
    const QRect& r = option->rect;
    const bool enabled = option->state & State_Enabled;
    const bool hovered = option->state & State_MouseOver;
    const bool pressed = option->state & (State_Sunken | State_On);
    // The outline is drawn short of the button's far edges, by two pixels along the longer side
    // and one along the shorter: 20 by 16 becomes 18 by 15. A square button is treated as a wide
    // one.
    const QRect b = r.width() >= r.height() ? r.adjusted(0, 0, -2, -1) : r.adjusted(0, 0, -1, -2);

    // The fill is taken from the button's own palette, while the arrow's fallback colour comes
    // from the option's.
    QColor fill = button->palette().color(QPalette::Window);
    QColor arrow = extendedPalette()->color(SliderArrow, option->palette.color(QPalette::BrightText));
    // Fill and arrow are lightened by the same factor, and pressing counts only while the mouse is
    // over the button.
    if (enabled && hovered) {
        const int factor = pressed ? 120 : 110;
        fill = fill.lighter(factor);
        arrow = arrow.lighter(factor);
    }
    if (!enabled) {
        // Mixed only after the fill is settled, because the fill is one of the two colours.
        arrow = mixColors(arrow, fill, 50);
    }
    painter->setPen(activeColor(option, QPalette::Midlight));
    painter->setBrush(fill);
    drawOutline(painter, b);
    painter->setPen(arrow);
    drawArrowLines(painter, b.center(), int(4 * scale()), int(2 * scale()),
                   arrowDirection(button->arrowType()));
}

// Works in layers: background, then the glow or the icon, then the text, then the menu mark. The
// order matters since the label has to cover its own glow, and an icon-only button leaves after
// the icon.
void KestoStyle::drawShapedToolButton(const QStyleOptionToolButton* option, QPainter* painter,
                                      const QWidget* widget, const QString& shape) const
{
    const QRect& r = option->rect;
    const bool enabled = option->state & State_Enabled;
    const bool hovered = option->state & State_MouseOver;
    const bool textOnly = option->toolButtonStyle == Qt::ToolButtonTextOnly;
    const bool none = shape == QLatin1String("None");
    const bool about = shape == QLatin1String("AboutButton");
    // A Preferred vertical size policy is the signal for wrapped text. It affects text-only
    // buttons alone, and both the glow and the label use it so that their lines break alike.
    const bool wordWrap = widget && widget->sizePolicy().verticalPolicy() == QSizePolicy::Preferred;
    // Text-only labels are lifted by this much: 1 pixel at scale 1 and 3 at scale 2. The glow is
    // rendered with the same lift, or it would not sit behind the letters.
    const int raise = qRound(1.4 * scale());

    // Plain shapes show their icon or text on the bare background.
    if ((none || about)
        && (option->icon.actualSize(QSize(512, 512)).isValid() || !option->text.isEmpty())) {
        // Reached only for a "None" or "AboutButton" shape that has an icon or text to show; one
        // with neither gets the button panel like the other shapes.
        if (widget && widget->autoFillBackground()) {
            painter->fillRect(r, widget->palette().color(QPalette::Window));
        }
    } else {
        proxy()->drawPrimitive(PE_PanelButtonTool, option, painter, widget);
    }

    if (textOnly) {
        if (!none && hovered && enabled && widget && !option->text.isEmpty()) {
            // The margin gives the glow room to spread beyond the button. At scale 1 it is 5
            // pixels, so a 40 by 20 button uses a 50 by 30 image with the text's rectangle
            // starting at (5, 4).
            const int k = qRound(5 * scale());
            QImage text(r.size() + QSize(2 * k, 2 * k), QImage::Format_ARGB32_Premultiplied);
            text.fill(Qt::transparent);
            {
                // The inner block ends this painter before textGlow reads the image.
                QPainter textPainter(&text);
                textPainter.setFont(painter->font());
                const int flags = wordWrap ? int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap)
                                           : int(Qt::AlignCenter);
                proxy()->drawItemText(&textPainter, QRect(QPoint(k, k - raise), r.size()), flags,
                                      option->palette, enabled, option->text,
                                      QPalette::ButtonText);
            }
            QRect area;
            const QImage glow = textGlow(text, k, option->palette.color(QPalette::BrightText), &area);
            if (!area.isEmpty()) {
                // The area is in image coordinates, which start k pixels above and to the left of
                // the button. With k 5 and the button at (0, 0), an area at (12, 8) is drawn at
                // (7, 3).
                painter->drawImage(area.topLeft() + QPoint(r.left() - k, r.top() - k), glow, area);
            }
        }
    } else if (!option->icon.isNull()) {
        QIcon::Mode mode = QIcon::Normal;
        if (!enabled) {
            mode = QIcon::Disabled;
        } else if (hovered) {
            // Sunken is looked at only under the mouse, so a button held down with the mouse
            // elsewhere falls back to the Normal icon.
            mode = (option->state & State_Sunken) ? QIcon::Selected : QIcon::Active;
        }
        const QPixmap pixmap = option->icon.pixmap(option->iconSize, mode,
                                                   (option->state & State_On) ? QIcon::On : QIcon::Off);
        proxy()->drawItemPixmap(painter, r, Qt::AlignCenter, pixmap);
    }
    // An icon-only button shows its icon and nothing else: no text and no menu indicator.
    if (option->toolButtonStyle == Qt::ToolButtonIconOnly) {
        return;
    }

    if (!option->text.isEmpty()) {
        if (about) {
            // Setting the role without a group changes it in every colour group, so white also
            // replaces the Disabled text colour. The palette is a copy, and the option stays as it
            // was.
            QPalette white = option->palette;
            white.setColor(QPalette::ButtonText, Qt::white);
            const QRect area(r.topLeft(), QPoint(r.right(), r.bottom() - int(10 * scale())));
            proxy()->drawItemText(painter, area, Qt::AlignHCenter | Qt::AlignBottom, white,
                                  enabled, option->text, QPalette::ButtonText);
        } else {
            int flags = option->toolButtonStyle == Qt::ToolButtonTextUnderIcon
                            ? int(Qt::AlignBottom)
                            : int(Qt::AlignCenter);
            QRect area = r;
            if (textOnly) {
                area.translate(0, -raise);
                if (wordWrap) {
                    flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
                }
            }
            proxy()->drawItemText(painter, area, flags, option->palette, enabled, option->text,
                                  QPalette::ButtonText);
        }
    }

    if (!(option->features & QStyleOptionToolButton::HasMenu)) {
        return;
    }
    if (option->subControls & SC_ToolButtonMenu) {
        // Copying into a plain QStyleOption keeps only the common fields such as state, rectangle
        // and palette. The panel and arrow drawn from it therefore carry no icon, text or
        // tool-button features.
        QStyleOption menu = *option;
        menu.rect = proxy()->subControlRect(CC_ToolButton, option, SC_ToolButtonMenu, widget);
        // An auto-raise button that is not hovered loses its raised look, so unless the menu part
        // is pressed or the button is on or sunken, the arrow appears without a panel behind it.
        if ((menu.state & State_AutoRaise) && !hovered) {
            menu.state &= ~State_Raised;
        }
        if (option->activeSubControls & SC_ToolButtonMenu) {
            menu.state |= State_Sunken;
        }
        if (menu.state & (State_Raised | State_Sunken | State_On)) {
            proxy()->drawPrimitive(PE_PanelButtonTool, &menu, painter, widget);
        }
        menu.rect.adjust(1, 1, 0, -1);
        proxy()->drawPrimitive(PE_IndicatorArrowDown, &menu, painter, widget);
    } else if (!none) {
        // The corner mark of a button whose menu opens on a long press.
        QStyleOptionToolButton corner = *option;
        const int m = proxy()->pixelMetric(PM_MenuButtonIndicator, option, widget);
        const int inset = int(6 * scale());
        const int bottom = r.bottom() - r.top();
        // The mark is a square of m - inset pixels in the lower right corner. For a 40 by 30
        // button at (0, 0) with m 12 and scale 1, it covers columns 34 to 39 and rows 24 to 29.
        corner.rect = QRect(QPoint(r.right() + inset - m + 1, bottom + inset - m + 1),
                            QPoint(r.right(), bottom));
        proxy()->drawPrimitive(PE_IndicatorArrowDown, &corner, painter, widget);
    }
}

void KestoStyle::drawGroupBox(const QStyleOptionGroupBox* option, QPainter* painter,
                              const QWidget* widget) const
{
    const QRect label = proxy()->subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
    const QRect check = proxy()->subControlRect(CC_GroupBox, option, SC_GroupBoxCheckBox, widget);
    const bool hasCheck = option->subControls & SC_GroupBoxCheckBox;

    if (option->subControls & SC_GroupBoxFrame) {
        // The guard's scope ends before the title is drawn. The clip below excludes the title's
        // area, so letting it last longer would hide the title and check box.
        PainterStateGuard guard(painter, false);
        QStyleOptionFrame frame;
        // Copies the shared fields, such as state, rectangle and palette, through the base class;
        // the frame fields are then set one by one, and the rectangle is replaced by the frame's
        // own.
        frame.QStyleOption::operator=(*option);
        frame.features = option->features;
        frame.lineWidth = option->lineWidth;
        frame.midLineWidth = option->midLineWidth;
        frame.rect = proxy()->subControlRect(CC_GroupBox, option, SC_GroupBoxFrame, widget);
        if (!option->text.isEmpty()) {
            // The frame's top edge stops short of the title (and its check box).
            QRect gap = label;
            if (hasCheck) {
                // With a check box the gap spans both parts and gains 4 pixels on the leading
                // side. Left to right, a check box at columns 10 to 22 and a label at 28 to 80
                // leave columns 6 to 80 free of the frame.
                gap = label.united(check);
                if (option->direction == Qt::RightToLeft) {
                    gap.setRight(gap.right() + 4);
                } else {
                    gap.setLeft(gap.left() - 4);
                }
            }
            clipTo(painter, QRegion(option->rect).subtracted(gap));
        }
        proxy()->drawPrimitive(PE_FrameGroupBox, &frame, painter, widget);
    }

    // The widget is needed for its font, so without one neither the title nor its focus rectangle
    // is drawn, though the frame and check box still are.
    if ((option->subControls & SC_GroupBoxLabel) && !option->text.isEmpty() && widget) {
        PainterStateGuard guard(painter, true);
        // A valid text colour is set as the pen and the text is then drawn with NoRole, so that no
        // palette role is named to replace it. Without one the WindowText role is used.
        const bool ownColor = option->textColor.isValid();
        if (ownColor) {
            painter->setPen(option->textColor);
        }
        QFont bold = widget->font();
        bold.setWeight(75);
        painter->setFont(bold);
        const int flags = int(option->textAlignment) | Qt::AlignHCenter
            | mnemonicFlags(proxy(), option, widget);
        proxy()->drawItemText(painter, label, flags, option->palette,
                              option->state & State_Enabled, option->text,
                              ownColor ? QPalette::NoRole : QPalette::WindowText);
        if (option->state & State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(*option);
            focus.rect = label;
            proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
        }
    }

    // The box takes the whole group box's state, which carries the check mark, hover and enabled
    // look.
    if (hasCheck) {
        QStyleOptionButton box;
        box.QStyleOption::operator=(*option);
        box.rect = check;
        proxy()->drawPrimitive(PE_IndicatorCheckBox, &box, painter, widget);
    }
}

void KestoStyle::drawDockSeparators(const DockSeparatorsOption* option, QPainter* painter) const
{
    PainterStateGuard guard(painter, false);
    // Top and bottom items are treated as rows: both horizontal edges are drawn, and a vertical
    // edge only where the widget's contents margin leaves room for it. Left and right items are
    // columns, with the two directions exchanged. Empty items draw nothing.
    painter->setPen(activeColor(option, QPalette::Midlight));
    // Each list is walked over its own length; entries may be null or have no widget.
    const auto lines = [&](const QVector<DockLayoutItem*>& items, bool rows) {
        for (DockLayoutItem* item : items) {
            if (!item || !item->widget() || item->isEmpty()) {
                continue;
            }
            const QRect g = item->rect();
            const QMargins m = item->widget()->contentsMargins();
            if (rows) {
                painter->drawLine(g.topLeft(), g.topRight());
                painter->drawLine(g.bottomLeft(), g.bottomRight());
                if (m.left() > 0) {
                    painter->drawLine(g.topLeft(), g.bottomLeft());
                }
                if (m.right() > 0) {
                    painter->drawLine(g.topRight(), g.bottomRight());
                }
            } else {
                painter->drawLine(g.topLeft(), g.bottomLeft());
                painter->drawLine(g.topRight(), g.bottomRight());
                if (m.top() > 0) {
                    painter->drawLine(g.topLeft(), g.topRight());
                }
                if (m.bottom() > 0) {
                    painter->drawLine(g.bottomLeft(), g.bottomRight());
                }
            }
        }
    };
    lines(option->topItems, true);
    lines(option->bottomItems, true);
    lines(option->leftItems, false);
    lines(option->rightItems, false);
}

void KestoStyle::drawPanelHeader(const PanelHeaderOption* option, QPainter* painter) const
{
    PainterStateGuard guard(painter, true);
    const QRect& r = option->rect;
    const int hh = option->headerHeight;
    const QColor midlight = activeColor(option, QPalette::Midlight);
    painter->setPen(midlight);
    painter->drawLine(0, 0, r.right(), 0);
    // With a header height of 24 the band covers rows 1 to 22, below the line on row 0. The
    // highlight line goes on row 22, over the band's last row, so it has to be drawn after the
    // fill.
    const QRect band(QPoint(0, 1), QPoint(r.right() - r.left(), hh - 2));
    painter->fillRect(band, option->hasColor ? option->color : activeColor(option, QPalette::Window));
    painter->setPen(extendedColor(TabLineHighlight, option->palette.color(QPalette::Dark)));
    painter->drawLine(0, hh - 2, band.right(), hh - 2);
    if (!option->noBottomLine) {
        painter->setPen(midlight);
        // Placed by the option's rectangle and not by the header height, so in a rectangle taller
        // than the header this line closes the whole panel.
        painter->drawLine(0, r.bottom(), r.right(), r.bottom());
    }
    // Only the value 1 shows the title; any other value leaves it out. The text is not elided, and
    // drawText clips it at the rectangle, 10 pixels short of the band's right end.
    if (option->showTitle == 1) {
        QFont bold = painter->font();
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(option->palette.color(QPalette::WindowText));
        painter->drawText(QRect(QPoint(11, 0), QPoint(band.right() - 10, hh - 2)),
                          Qt::AlignLeft | Qt::AlignVCenter, option->title);
    }
}

void KestoStyle::drawColorPair(const ColorPairOption* option, bool large, QPainter* painter,
                               const QWidget* widget) const
{
    using namespace CustomElement;
    // The four rectangles come from proxy(), so a subclass can move the squares without repeating
    // the painting. They are drawn in a fixed order, the second colour before the first, because
    // the first lies on top where they overlap.
    const QRect first = proxy()->subElementRect(large ? LargeFirstColor : SmallFirstColor, option, widget);
    const QRect second = proxy()->subElementRect(large ? LargeSecondColor : SmallSecondColor, option, widget);
    const QRect white = proxy()->subElementRect(large ? LargeWhiteSquare : SmallWhiteSquare, option, widget);
    const QRect black = proxy()->subElementRect(large ? LargeBlackSquare : SmallBlackSquare, option, widget);

    PainterStateGuard guard(painter, false);
    // The second colour lies behind the first, outlined with the caller's pen.
    painter->setBrush(option->second);
    drawOutline(painter, second);
    // A style without the role paints it as Qt paints an invalid colour: black.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(extendedColor(WindowBase, QColor()));
    drawOutline(painter, second.adjusted(1, 1, -1, -1));
    painter->setBrush(Qt::NoBrush);
    painter->setPen(Qt::black);
    // A black ring one pixel outside the white one separates the first colour from the second
    // behind it: a first square at 4 to 19 gets its ring at 3 to 20.
    drawOutline(painter, first.adjusted(-1, -1, 1, 1));
    painter->setBrush(option->first);
    painter->setPen(Qt::white);
    drawOutline(painter, first);
    // The reset square (white over black) and the swap square.
    painter->setBrush(Qt::white);
    painter->setPen(Qt::black);
    drawOutline(painter, white);
    painter->setBrush(Qt::black);
    painter->setPen(Qt::white);
    drawOutline(painter, black);
}

void KestoStyle::drawComponentSlider(const ComponentSliderOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    // The scale here is the one of the current style, read through a free function, not this
    // object's own scale(); the range slider does the same.
    const double q = currentStyleScale();
    const int h = proxy()->pixelMetric(PM_SliderControlThickness, option, widget);
    const QRect c = widget ? widget->contentsRect() : option->rect;
    const int m = option->margin;
    const int top = (c.height() - h) / 2;
    // The margin at both ends leaves room for half the diamond. At position 0 the diamond spans 0
    // to 2m with its centre at m, which is where the bar begins when the contents start at 0.
    const QRect bar(QPoint(c.left() + m, top), QPoint(c.right() - m, top + h - 1));

    PainterStateGuard guard(painter, true);
    painter->fillRect(bar, option->brush);
    painter->setPen(QColor(Qt::darkGray));
    painter->setBrush(Qt::NoBrush);
    // Shifted by one so that the upper and left lines lie just outside the bar, while drawRect's
    // extra pixel brings the lower and right lines onto the bar's last row and column.
    painter->drawRect(bar.translated(-1, -1));

    const int x = option->position;
    const int y = bar.top() - int(q);
    // The position is the diamond's left corner, not its centre. With position 40, m 6 and y 9 the
    // corners are (46, 9), (40, 15), (46, 21) and (52, 15).
    const QPolygon diamond({QPoint(x + m, y), QPoint(x, y + m), QPoint(x + m, y + 2 * m),
                            QPoint(x + 2 * m, y + m)});
    // Switched on only now, after the bar and its outline, whose straight edges are drawn without
    // it.
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::white);
    // An invalid colour (a style without the role) paints black, as Qt paints it.
    painter->setPen(QPen(extendedColor(RGBSliderHandleColor, QColor()), 1.1));
    painter->drawPolygon(diamond);
}

void KestoStyle::drawRangeSlider(const RangeSliderOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    const QPalette pal = option->palette;
    const QRect& r = option->rect;
    const double q = currentStyleScale();
    PainterStateGuard guard(painter, false);

    const int t = option->trackInset;
    // The inset is kept free above and below once drawRect's extra row is counted. For rows 0 to
    // 19 and an inset of 6 the rectangle has rows 6 to 12 and the frame's lower line is row 13,
    // leaving 6 rows on each side.
    const QRect track(QPoint(r.left(), r.top() + t), QPoint(r.right() - 1, r.bottom() - t - 1));
    painter->setPen(pal.color(QPalette::Midlight));
    painter->setBrush(pal.color(QPalette::Button));
    painter->drawRect(track);

    QColor middle = extendedColor(DualSliderMiddleArea, pal.color(QPalette::Dark));
    // Pressing changes the middle area only while it is hovered as well.
    if (option->rangeHovered) {
        middle = middle.lighter(option->rangePressed ? 130 : 120);
    }
    // The two positions are used as x coordinates as they stand, without adding the rectangle's
    // left edge.
    painter->fillRect(QRect(QPoint(option->firstPosition, track.top() + 1),
                            QPoint(option->secondPosition, track.bottom() - 1)),
                      middle);

    // The widget's own enabled flag takes precedence over the state in the option, which counts
    // only when there is no widget.
    const bool enabled = widget ? widget->isEnabled() : bool(option->state & State_Enabled);
    const QColor frame = extendedColor(SliderFrame, activeColor(option, QPalette::Mid));
    const QColor grip = activeColor(option, QPalette::Midlight);
    // Uses the same factors as the handle of drawSlider, so the handles of both kinds of slider
    // match in each state; here pressed has no effect without hovered.
    const auto fill = [&](bool hovered, bool pressed) {
        QColor color = pal.color(QPalette::Button).lighter(enabled ? 120 : 105);
        return hovered ? color.lighter(pressed ? 120 : 110) : color;
    };
    // The handle rectangles are given relative to their positions, so each is moved along x by its
    // own position. Under the modern style the first handle goes one pixel further right. The
    // second is painted later and covers the first where they meet.
    QRect first = option->firstHandle.translated(option->firstPosition, 0);
    if (isModernStyleActive()) {
        first.translate(1, 0);
    }
    const QRect second = option->secondHandle.translated(option->secondPosition, 0);
    // Each handle's rectangle is its whole extent: the box is one pixel smaller, as a slider
    // handle's box is within its rectangle.
    drawHandleBox(painter, first.adjusted(0, 0, -1, -1), frame,
                  fill(option->firstHovered, option->firstPressed), grip, int(0.5 * q),
                  int(2 * q), true);
    drawHandleBox(painter, second.adjusted(0, 0, -1, -1), frame,
                  fill(option->secondHovered, option->secondPressed), grip, int(0.5 * q),
                  int(2 * q), true);
}

} // namespace Kesto::Style
