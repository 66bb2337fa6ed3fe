// Primitives, controls and complex controls that the shadow styles draw themselves.

#include "style/modern/ModernDarkShadow.h"

#include "style/DockLayoutItem.h"
#include "style/FakeDisabledScope.h"
#include "style/PaintUtils.h"
#include "style/StyleFactory.h"
#include "style/StylePaint.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/kesto/KestoStyleOptions.h"
#include "style/modern/ModernDrawRoutines.h"
#include "style/palette/ExtendedPalette.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace Kesto::Style {

namespace {

// Paints the shadow styles' own widgets. Qt enters through drawPrimitive, drawControl or
// drawComplexControl, which check for null arguments, pick a helper by element and pass what they
// don't handle to ModernStyle. The helpers take colours from the style's own colour roles or the
// option's palette, and dynamic properties and object names on the widget select variants. Some
// elements are layered: ModernStyle paints the scroll bar before the extra border lines, but
// paints the dock area and range slider over a background laid here. Sub-control rectangles come
// from the proxy, so painting follows the same geometry as hit testing.
int roundHalfAway(double v)
{
    return int(std::lround(v));
}

// The search begins with the widget itself, so its own name counts as well as an ancestor's. A
// null widget gives false.
bool hasAncestorNamed(const QWidget* widget, const QString& name)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->objectName() == name) {
            return true;
        }
    }
    return false;
}

QPen framePen(const QColor& color, double width, Qt::PenJoinStyle join)
{
    QPen pen(color, width, Qt::SolidLine, Qt::SquareCap, join);
    return pen;
}

} // namespace

void ModernDarkShadow::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                     QPainter* painter, const QWidget* widget) const
{
    if (!option || !painter) {
        return;
    }
    // Must be a named local: it lives until the function returns and so covers both the helpers
    // and the call to ModernStyle at the end. A temporary would be gone before anything was
    // painted.
    const FakeDisabledScope fakeDisabled(option, widget);
    switch (element) {
    case PE_FrameLineEdit:
        drawLineEditFrame(option, painter, widget);
        return;
    case PE_PanelButtonCommand:
        drawCommandPanel(option, painter, widget);
        return;
    case PE_PanelButtonTool:
        drawToolPanel(option, painter, widget);
        return;
    case PE_PanelStatusBar:
        drawStatusBarPanel(option, painter);
        return;
    default:
        // The custom element is tested inside the default branch, before the break that leads to
        // ModernStyle. A new custom primitive needs its test here too, or the base class will
        // receive it.
        if (element == CustomPrimitive::FloatingDockFrame) {
            drawFloatingDockOutline(option, painter);
            return;
        }
        break;
    }
    ModernStyle::drawPrimitive(element, option, painter, widget);
}

void ModernDarkShadow::drawLineEditFrame(const QStyleOption* option, QPainter* painter,
                                         const QWidget* widget) const
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    // The frame needs option version 3 or later. An older or different option paints nothing at
    // all, as drawPrimitive returns after this helper without trying ModernStyle.
    if (!frame || frame->version < 3) {
        return;
    }
    const PainterStateGuard guard(painter, false);
    const bool focus = option->state & State_HasFocus;
    const QColor fill = widgetFlag(widget, "About") ? QColor(85, 85, 85) : ownColor(this, ButtonNormalColor);
    painter->setBrush(fill);
    const QRect& r = option->rect;
    if (widgetFlag(widget, "qlineEditModernStyle")) {
        painter->setPen(focus ? framePen(ownColor(this, OnKeyBoardFocusColor), 2, Qt::BevelJoin)
                              : framePen(ownColor(this, ComboBoxFrameColor), 1, Qt::BevelJoin));
        // Coordinates are set so that the stroke stays inside the rectangle. The 1-wide pen
        // centred at 0.5 covers 0 to 1 from the edge; the 2-wide focus pen centred at 1.5 covers
        // 0.5 to 2.5, so the focus ring grows inwards and isn't cut off by the widget's clip.
        const QRectF box = focus ? QRectF(r.x() + 1.5, r.y() + 1.5, r.width() - 3, r.height() - 3)
                                 : QRectF(r.x() + 0.5, r.y() + 0.5, r.width() - 1, r.height() - 1);
        const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->drawRoundedRect(box, 4, 4);
        painter->setRenderHint(QPainter::Antialiasing, antialiased);
        painter->setRenderHint(QPainter::Antialiasing, false);
        return;
    }
    // Without the modern flag the box has square corners, and its unfocused line comes from the
    // Active palette group, so it keeps its colour in an inactive window.
    const double width = focus ? 2 : 1;
    painter->setPen(framePen(focus ? ownColor(this, OnKeyBoardFocusColor)
                                   : option->palette.color(QPalette::Active, QPalette::Midlight),
                             width, Qt::MiterJoin));
    painter->drawRect(insetByHalfPen(r, width));
}

void ModernDarkShadow::drawCommandPanel(const QStyleOption* option, QPainter* painter,
                                        const QWidget* widget) const
{
    if (!qstyleoption_cast<const QStyleOptionButton*>(option)) {
        return;
    }
    const PainterStateGuard guard(painter, false);
    const State state = option->state;
    QColor fill;
    QColor frame;
    // The order of the tests decides which colours win. Disabled comes first, then hover, then
    // checked, then pressed, so a button pressed under the pointer shows the hover colours, and
    // the clicked colours appear when it is pressed without the pointer over it, as with the
    // keyboard.
    if (!(state & State_Enabled)) {
        fill = ownColor(this, ButtonNormalColor);
        frame = ownColor(this, ComboBoxFrameColor);
    } else if (state & State_MouseOver) {
        fill = ownColor(this, ButtonHoveredColor);
        frame = ownColor(this, ButtonHoveredFrame);
    } else if (state & State_On) {
        fill = ownColor(this, ButtonCheckedColor);
        frame = fill;
    } else if (state & State_Sunken) {
        fill = ownColor(this, ButtonClickedColor);
        frame = ownColor(this, ButtonClickedFrame);
    } else {
        fill = ownColor(this, ButtonNormalColor);
        frame = ownColor(this, ComboBoxFrameColor);
    }
    // Rounding keeps the pen at whole pixels: a scaled value of 1.25 gives 1, and 1.5 gives 2.
    double width = roundHalfAway(scaled(1));
    // Focus replaces the frame colour and width but leaves the fill chosen above, so a focused
    // button still shows whether it is hovered or checked. The focus width is a fixed 2 and
    // doesn't grow with the scale.
    if (state & State_HasFocus) {
        frame = ownColor(this, OnKeyBoardFocusColor);
        width = 2;
    }
    painter->setPen(framePen(frame, width, Qt::BevelJoin));
    painter->setBrush(fill);
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = insetByHalfPen(option->rect, width);
    if (widgetFlag(widget, "RectangularPushButton")) {
        painter->drawRect(box);
    } else {
        painter->drawRoundedRect(box, scaled(4), scaled(4));
    }
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

void ModernDarkShadow::drawToolPanel(const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    const QString shape = toolPanelShape(widget);
    const State state = option->state;
    const bool checked = state & State_On;
    const bool hovered = state & State_MouseOver;
    if (shape == QLatin1String("ToolButton") || shape == QLatin1String("None")) {
        const PainterStateGuard guard(painter, false);
        // The share passed to mixColors starts at 100, or 80 when checked, and drops by 10 for
        // hover and 15 for pressed. The deductions add up, so a checked button that is hovered and
        // pressed gets 80 - 10 - 15 = 55.
        int share = checked ? 80 : 100;
        if (hovered) {
            share -= 10;
        }
        if (state & State_Sunken) {
            share -= 15;
        }
        painter->setPen(extendedColor(TooLButtonBorder, QColor()));
        painter->setBrush(mixColors(ownColor(this, ButtonNormalColor),
                                    ownColor(this, ToolButtonHighlight, option->palette.color(QPalette::Dark)),
                                    share));
        const int d = int(scaled(1));
        const QRect& r = option->rect;
        // A one-pixel pen makes drawRect cover one pixel more than the rectangle in each
        // direction. With d at 1, a button on columns 0 to 19 passes 0 to 18, and the right border
        // lands on column 19, still inside the button.
        painter->drawRect(QRect(QPoint(r.left(), r.top()), QPoint(r.right() - d, r.bottom() - d)));
    } else if ((hovered && (state & State_Enabled)) || checked) {
        // ModernStyle's two-layer highlight, with its frame.
        ModernStyle::drawPrimitive(PE_PanelButtonTool, option, painter, widget);
        return;
    } else {
        painter->fillRect(option->rect, ownColor(this, ToolButtonBG));
    }
    // Both the ToolButton/None branch and the plain fill arrive here. The frame below is therefore
    // also drawn over the border of an unchecked ToolButton panel, unless it is auto-raised.
    // Tool-bar and tool-type shapes stay frameless.
    if (shape == QLatin1String("ToolType") || shape == QLatin1String("ToolBar") || checked
        || (state & State_AutoRaise)) {
        return;
    }
    const PainterStateGuard guard(painter, false);
    const int m = proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget);
    QPen pen(option->palette.color((state & State_Enabled) ? QPalette::Active : QPalette::Disabled,
                                   QPalette::Midlight));
    if (m > 1) {
        pen.setWidth(m / 2);
        pen.setJoinStyle(Qt::MiterJoin);
    }
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const QRect& r = option->rect;
    // The near and far insets differ because drawRect's right and bottom edges lie one pixel
    // beyond the QRect. With m = 4 the pen is 2 wide and both insets are 1: a button 20 wide
    // passes columns 1 to 18, the edges run along 1 and 19, and the strokes cover 0 to 2 and 18 to
    // 20.
    const int far = (m / 2 + 1) / 2;
    painter->drawRect(QRect(QPoint(r.left() + m / 4, r.top() + m / 4),
                            QPoint(r.right() - far, r.bottom() - far)));
}

void ModernDarkShadow::drawStatusBarPanel(const QStyleOption* option, QPainter* painter) const
{
    const PainterStateGuard guard(painter, false);
    const QRect& r = option->rect;
    // The top pixel row is left unpainted, and the line below goes on the first filled row, so it
    // has to follow the fill. The fill uses the application's palette rather than the option's,
    // which keeps a status bar with its own palette in the common window colour.
    painter->fillRect(r.adjusted(0, 1, 0, 0), QGuiApplication::palette().color(QPalette::Window));
    painter->setPen(option->palette.color(QPalette::Active, QPalette::Midlight));
    painter->drawLine(r.left(), r.top() + 1, r.right(), r.top() + 1);
}

void ModernDarkShadow::drawFloatingDockOutline(const QStyleOption* option, QPainter* painter) const
{
    const auto* frame = qstyleoption_cast<const FloatingFrameOption*>(option);
    if (!frame || frame->version < 1) {
        return;
    }
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing, true);
    // One less than the scaled corner, so 7 at scale 1, while the frame painted by
    // drawFloatingDockFrame uses 9.
    const double radius = roundHalfAway(8 * currentStyleScale()) - 1;
    QPainterPath path;
    // The outline is placed by a fixed offset and the option's size field, not by its rectangle.
    // The half pixel puts the 1-wide line on whole pixels: a size of 200 runs from 4.5 to 203.5
    // and covers columns 4 to 203.
    path.addRoundedRect(QRectF(4.5, 4.5, frame->size.width() - 1, frame->size.height() - 1), radius,
                        radius);
    QColor color = extendedColor(FloatingDockFrameColor, QColor());
    // An alpha of 64 out of 255 makes the line about a quarter opaque, so what lies beneath shows
    // through.
    color.setAlpha(64);
    const QPen oldPen = painter->pen();
    painter->setPen(QPen(color, 1));
    // The path is also filled with whatever brush the painter holds, since no brush is set here.
    // Pen and antialiasing are put back by hand below; anything else changed in this method would
    // need restoring as well.
    painter->drawPath(path);
    painter->setPen(oldPen);
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

void ModernDarkShadow::drawControl(ControlElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const
{
    if (!option || !painter) {
        return;
    }
    const FakeDisabledScope fakeDisabled(option, widget);
    switch (element) {
    // A tab option of the wrong type or below version 3 draws nothing; it isn't handed to
    // ModernStyle, because the return lies outside both tests.
    case CE_TabBarTabShape:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            if (tab->version >= 3) {
                drawTabShape(tab, painter, widget);
            }
        }
        return;
    // The scroll bar's arrow buttons are left blank on purpose: without this case ModernStyle
    // would be asked to draw them.
    case CE_ScrollBarAddLine:
    case CE_ScrollBarSubLine:
        return;
    case CE_ScrollBarSlider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            drawScrollBarSlider(slider, painter, widget);
        }
        return;
    default:
        if (element == CustomControl::ToolBarPanel) {
            drawToolBarPanel(option, painter, widget);
            return;
        }
        if (element == CustomControl::NewsPanel) {
            drawNewsPanel(option, painter, widget);
            return;
        }
        break;
    }
    ModernStyle::drawControl(element, option, painter, widget);
}

void ModernDarkShadow::drawScrollBarSlider(const QStyleOptionSlider* slider, QPainter* painter,
                                           const QWidget* widget) const
{
    // The rectangle is trimmed across the bar so that the pill keeps a margin. A vertical slider
    // on columns 0 to 11 ends at column 9 after the trim, w becomes 9, and the pill drawn from 1.5
    // to 10.5 covers 1 to 11 with its pen, leaving one column free on both sides. The border flags
    // give one of those margins back to the pill.
    QRect r = slider->rect;
    if (slider->orientation == Qt::Horizontal) {
        r.setTop(r.top() + 2);
        const QWidget* parent = widget ? widget->parentWidget() : nullptr;
        if (widgetFlag(widget, "noDownBorder")
            || (parent && parent->objectName() == QLatin1String("viewSample"))) {
            r.setBottom(r.bottom() + 1);
        }
    } else {
        if (widgetFlag(widget, "noScrollLeftBorder")) {
            r.setLeft(r.left() - 1);
        }
        r.setRight(r.right() - (widgetFlag(widget, "noScrollRightBorder") ? 1 : 2));
    }
    const double w = r.width() - 1;
    const double h = r.height() - 1;
    // A slider squeezed below a pixel has no pill to draw.
    if (w <= 0 || h <= 0) {
        return;
    }
    const PainterStateGuard guard(painter, false);
    const State state = slider->state;
    QColor fill = ownColor(this, ScrollSliderColor);
    // Pressed counts only together with hover, so a slider dragged while the pointer is off it
    // falls back to the base colour unless State_On is set. The two steps brighten the colour by
    // 20 and 10 per cent.
    if (((state & State_MouseOver) && (state & State_Sunken)) || (state & State_On)) {
        fill = fill.lighter(120);
    } else if (state & State_MouseOver) {
        fill = fill.lighter(110);
    }
    painter->setPen(ownColor(this, SliderFrame, slider->palette.color(QPalette::Active, QPalette::Mid)));
    painter->setBrush(fill);
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Half the shorter side turns the ends into semicircles for either orientation.
    const double radius = std::min(w, h) / 2;
    painter->drawRoundedRect(QRectF(r.left() + 1.5, r.top() - 0.5, w, h), radius, radius);
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

void ModernDarkShadow::drawToolBarPanel(const QStyleOption* option, QPainter* painter,
                                        const QWidget* widget) const
{
    if (option->version < 1) {
        return;
    }
    const PainterStateGuard guard(painter, false);
    // With a widget the contents rectangle is used, so its contents margins are not painted; the
    // option's rectangle serves when there is no widget.
    const QRect r = widget ? widget->contentsRect() : option->rect;
    const QColor color = ownColor(this, ToolBarBackground, option->palette.color(QPalette::Window));
    QPainterPath path;
    path.addRect(QRectF(r));
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(color);
    painter->setBrush(color);
    painter->drawPath(path);
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
    // The handle as ModernStyle draws it: for a Qt tool-bar option that is movable.
    const auto* toolBar = qstyleoption_cast<const QStyleOptionToolBar*>(option);
    if (toolBar && (toolBar->features & QStyleOptionToolBar::Movable)) {
        // The option is const, so a copy carries the handle's rectangle while keeping the state
        // and features. Both rectangle and drawing go through the proxy, which lets a wrapping
        // style replace them. An invalid rectangle means no handle.
        QStyleOptionToolBar handle(*toolBar);
        handle.rect = proxy()->subElementRect(SE_ToolBarHandle, toolBar, widget);
        if (handle.rect.isValid()) {
            proxy()->drawPrimitive(PE_IndicatorToolBarHandle, &handle, painter, widget);
        }
    }
}

void ModernDarkShadow::drawNewsPanel(const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    const PainterStateGuard guard(painter, false);
    const QSize size = widget ? widget->size() : option->rect.size();
    // The shadow goes first so that the panel covers its inner part. Panel and shadow rectangle
    // both leave 4 pixels at the right and bottom for the blur to show: at a width of 200 the
    // panel runs from 0.5 to 195.5, and its pen ends at 196, the shadow rectangle's width.
    // Painting starts at the widget's origin, whatever the option's position.
    paintDropShadow(painter, QRect(0, 0, size.width() - 4, size.height() - 4), 4, 6, 0.3);
    painter->setPen(option->palette.color(QPalette::Midlight));
    painter->setBrush(option->palette.color(widgetFlag(widget, "NewsWidgetsContainer") ? QPalette::Window
                                                                                    : QPalette::Base));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawRoundedRect(QRectF(0.5, 0.5, size.width() - 5, size.height() - 5), 6, 6);
    painter->setRenderHint(QPainter::Antialiasing, false);
}

void ModernDarkShadow::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                          QPainter* painter, const QWidget* widget) const
{
    if (!option || !painter) {
        return;
    }
    // The controls drawn here keep their disabled look in a fake-disabled widget; those
    // passed on get ModernStyle's treatment.
    switch (control) {
    case CC_SpinBox:
        if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
            drawSpinBox(spin, painter, widget);
        }
        return;
    case CC_ComboBox:
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            drawComboBox(combo, painter, widget);
        }
        return;
    case CC_ScrollBar:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // ModernStyle paints the whole bar first; the border lines that follow would otherwise
            // be covered by it.
            ModernStyle::drawComplexControl(control, option, painter, widget);
            drawScrollBarExtras(slider, painter, widget);
        }
        return;
    case CC_Slider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            drawSlider(slider, painter);
        }
        return;
    default:
        if (control == CustomComplexControl::DockSeparators) {
            drawDockSeparators(option, painter);
            return;
        }
        if (control == CustomComplexControl::DockAreaFrame) {
            if (qstyleoption_cast<const DockAreaOption*>(option)) {
                const QSize size = widget ? widget->size() : option->rect.size();
                // The fill must come before ModernStyle's frame, or it would paint over it.
                // QRect's corner points are inclusive, so a width of 100 fills columns 1 to 98 and
                // leaves one column free at each side.
                painter->fillRect(QRect(QPoint(1, 0), QPoint(size.width() - 2, size.height() - 1)),
                                  ownColor(this, TabRealBackgroundColor));
                ModernStyle::drawComplexControl(control, option, painter, widget);
            }
            return;
        }
        if (control == CustomComplexControl::FloatingDockFrame) {
            drawFloatingDockFrame(option, painter, widget);
            return;
        }
        if (control == CustomComplexControl::PanelHeader) {
            drawPanelHeader(option, painter);
            return;
        }
        if (control == CustomComplexControl::RangeSlider) {
            if (const auto* range = qstyleoption_cast<const RangeSliderOption*>(option)) {
                drawRangeSliderTrack(range, painter);
                // ModernStyle lays the range and the handles over it; a track without a
                // brush leaves this one showing.
                RangeSliderOption over(*range);
                over.trackBrush = QBrush(Qt::NoBrush);
                ModernStyle::drawComplexControl(control, &over, painter, widget);
            }
            return;
        }
        break;
    }
    ModernStyle::drawComplexControl(control, option, painter, widget);
}

void ModernDarkShadow::drawSpinBox(const QStyleOptionSpinBox* spin, QPainter* painter,
                                   const QWidget* widget) const
{
    const PainterStateGuard guard(painter, false);
    const State state = spin->state;
    const bool focus = state & State_HasFocus;
    const QColor frameColor = (hasAncestorNamed(widget, QStringLiteral("shortUI"))
                               || widgetFlag(widget, "TopShortParams"))
        ? ownColor(this, ComboBoxFrameColor)
        : ownColor(this, SpinBoxFrameColor);
    // A disabled box is idle even under the pointer. Being idle selects the normal fill and the
    // inner shadow, while an active box gets the hover fill, the focus-coloured frame and no
    // shadow.
    const bool idle = !((state & State_Enabled)
                        && (state & (State_MouseOver | State_On | State_Sunken)));
    double shadow = 0;
    if (idle) {
        // The derived styles share this code, so the shadow's strength is chosen by the
        // application's style name. Any name other than the light and mid ones gets 0.2, the
        // strongest.
        const QString name = applicationStyleName();
        shadow = name == QLatin1String("ModernLightShadow") ? 0.05
            : name == QLatin1String("ModernMidShadow")      ? 0.1
                                                            : 0.2;
    }
    const bool boxBorder = widgetFlag(widget, "boxBorder");
    const double m = focus ? 2 : boxBorder ? 1 : roundHalfAway(scaled(1));
    painter->setPen(framePen((focus || !idle) ? ownColor(this, OnKeyBoardFocusColor) : frameColor, m,
                             Qt::MiterJoin));
    painter->setBrush(idle ? ownColor(this, ComboboxNormalColor) : ownColor(this, ComboboxHoveredColor));
    painter->setRenderHint(QPainter::Antialiasing, true);

    const QRect& r = spin->rect;
    // Insetting by half the pen puts the stroke's outer edge exactly on the option's rectangle:
    // with m = 2 the path runs at 1 and the stroke covers 0 to 2.
    const QRectF outer(r.x() + m / 2, r.y() + m / 2, r.width() - m, r.height() - m);
    const double radius = scaled(4);
    if (boxBorder) {
        // The frame is filled as the band between the stroke's outer and inner edges: the
        // raster engine's antialiased stroke leaves the mitred corner pixels partly
        // uncovered.
        const QBrush fill = painter->brush();
        const QPen pen = painter->pen();
        painter->setPen(Qt::NoPen);
        painter->drawRect(outer);
        QPainterPath band;
        band.addRect(outer.adjusted(-m / 2, -m / 2, m / 2, m / 2));
        band.addRect(outer.adjusted(m / 2, m / 2, -m / 2, -m / 2));
        // The odd-even rule leaves the inner rectangle empty, so the fill drawn before stays
        // visible. For a box 60 wide with m = 2 the band lies between 0 to 60 and 2 to 58.
        band.setFillRule(Qt::OddEvenFill);
        painter->fillPath(band, pen.color());
        painter->setPen(pen);
        painter->setBrush(fill);
    } else {
        painter->drawRoundedRect(outer, radius, radius);
        // A box narrower than its pen has no room for the shadow, and the gradient stops
        // would divide by its width.
        if (shadow != 0 && outer.width() > 0) {
            // The gradient is centred at the top right corner with the box's width as its radius,
            // and e is half the shorter side as a fraction of that width. A box of 80 by 20 gives
            // e = 0.125, with the next stops at 0.3 and 0.825. As e stays between 0 and 0.5, the
            // stops remain in ascending order.
            const double e = 0.5 * std::max(0.0, std::min(outer.width(), outer.height())) / outer.width();
            QRadialGradient gradient(QPointF(outer.x() + outer.width() + 1, outer.top() + 1),
                                     outer.width());
            gradient.setColorAt(0, QColor::fromRgbF(0, 0, 0, shadow));
            gradient.setColorAt(e, QColor::fromRgbF(0, 0, 0, shadow));
            gradient.setColorAt(e + 0.2 * (1 - e), QColor::fromRgbF(0, 0, 0, 0.9 * shadow));
            gradient.setColorAt(e + 0.8 * (1 - e), QColor::fromRgbF(0, 0, 0, 0.1 * shadow));
            gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
            painter->setPen(Qt::NoPen);
            painter->setBrush(gradient);
            painter->drawRoundedRect(outer, radius, radius);
            painter->setBrush(ownColor(this, SpinBoxBackgroundColor));
            // The face is laid over the gradient but leaves a strip 2 pixels wide inside the frame
            // at the top and right; that strip is what makes the shadow visible. At the left and
            // bottom the face reaches the frame. The pen is still off from the gradient step, so
            // no second outline appears.
            painter->drawRoundedRect(QRectF(r.x() + m, r.y() + m + 2, r.width() - 2 * m - 2,
                                            r.height() - 2 * m - 2),
                                     radius, radius);
        }
    }
    if (widgetFlag(widget, "SpinBoxDownArrow")) {
        const QRect down = proxy()->subControlRect(CC_SpinBox, spin, SC_SpinBoxDown, widget);
        // The conversion to QRectF keeps half pixels that QRect's integer centre would drop: a
        // button 15 wide has its centre at 7.5, not 7. The arrow is then moved left and slightly
        // down by scaled amounts.
        const QPointF centre = QRectF(down).center() + QPointF(-scaled(6), scaled(1));
        drawCenteredSkinImage(painter, applicationArrowPath((state & State_Enabled) ? "normal" : "disabled"),
                              applicationArrowFactor(), centre.x(), centre.y());
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
}

void ModernDarkShadow::drawComboBox(const QStyleOptionComboBox* combo, QPainter* painter,
                                    const QWidget* widget) const
{
    const PainterStateGuard guard(painter, false);
    const State state = combo->state;
    const bool enabled = state & State_Enabled;
    const bool highlighted = enabled && (state & (State_MouseOver | State_On | State_Sunken));
    QColor fill = ownColor(this, ComboboxNormalColor);
    if (highlighted) {
        fill = ownColor(this, ComboboxHoveredColor);
    } else if (state & State_Sunken) {
        fill = ownColor(this, ComboboxClickedColor);
    }
    // Focus widens the frame to 2 but doesn't recolour it; the frame takes the focus colour when
    // the box is enabled and hovered, open or pressed.
    const double width = (state & State_HasFocus) ? 2 : roundHalfAway(scaled(1));
    painter->setPen(framePen(highlighted ? ownColor(this, OnKeyBoardFocusColor) : ownColor(this, ComboBoxFrameColor),
                             width, Qt::MiterJoin));
    painter->setBrush(fill);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRect frame = proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxFrame, widget);
    painter->drawRoundedRect(insetByHalfPen(frame, width), scaled(4), scaled(4));
    painter->setRenderHint(QPainter::Antialiasing, false);

    // Disabled takes precedence. An editable box keeps the normal arrow even when highlighted, so
    // the checked arrow belongs to boxes without a text field.
    const char* variant = !enabled ? "disabled" : (highlighted && !combo->editable) ? "checked" : "normal";
    // Only the dark shadow style itself shows its arrows lighter.
    const int factor = applicationStyleName() == QLatin1String("ModernDarkShadow") ? 150 : 100;
    const QRect arrow = proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
    const QPointF centre = QRectF(arrow).center() + QPointF(-scaled(4), scaled(1));
    drawCenteredSkinImage(painter, applicationArrowPath(variant), factor, centre.x(), centre.y());
}

void ModernDarkShadow::drawScrollBarExtras(const QStyleOptionSlider* slider, QPainter* painter,
                                           const QWidget* widget) const
{
    const PainterStateGuard guard(painter, false);
    painter->setPen(slider->palette.color(QPalette::Active, QPalette::Midlight));
    const QRect& r = slider->rect;
    const QWidget* parent = widget ? widget->parentWidget() : nullptr;
    // This line needs both the flag and the viewSample parent, whereas drawScrollBarSlider lowers
    // the slider's bottom edge when either one is present.
    if (slider->orientation == Qt::Horizontal && widgetFlag(widget, "noDownBorder") && parent
        && parent->objectName() == QLatin1String("viewSample")) {
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    if (slider->orientation == Qt::Vertical && widgetFlag(widget, "OnlyEndBorder")) {
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    if (widgetFlag(widget, "LineDockScrollBar")) {
        // Applies to both orientations and sits one row above the line drawn for OnlyEndBorder, so
        // a vertical bar with both flags shows two adjacent rows.
        painter->drawLine(QLineF(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1));
    }
}

void ModernDarkShadow::drawSlider(const QStyleOptionSlider* slider, QPainter* painter) const
{
    const PainterStateGuard guard(painter, false);
    QColor before = ownColor(this, SliderLeftColor);
    QColor after = ownColor(this, SliderRightColor);
    if (const auto* extended = qstyleoption_cast<const ExtendedSliderOption*>(slider)) {
        const QBrush& brush = extended->grooveBrush;
        // A solid brush in Qt's transparent colour counts as no brush, so the default pair of
        // colours stays. Any other groove brush colours both halves alike, and the slider then no
        // longer shows its value by colour.
        const bool transparent = brush.style() == Qt::SolidPattern && brush.color() == Qt::transparent;
        if (extended->version >= 2 && brush.style() != Qt::NoBrush && !transparent) {
            before = brush.color();
            after = brush.color();
        }
    }
    painter->setPen(slider->palette.color(QPalette::Active, QPalette::Midlight));

    QRect g = proxy()->subControlRect(CC_Slider, slider, SC_SliderGroove, nullptr);
    const QRect h = proxy()->subControlRect(CC_Slider, slider, SC_SliderHandle, nullptr);
    const int thickness = proxy()->pixelMetric(PM_SliderThickness, slider, nullptr);
    const int t = int(scaled(5));
    const bool horizontal = slider->orientation == Qt::Horizontal;
    if (horizontal) {
        // Centres the thin track in the slider's thickness: with a thickness of 15 and a track of
        // 5 it moves by 5, leaving 5 pixels on either side. The move comes before the resize and
        // keeps the groove's length.
        g.moveTop(g.top() + (thickness - t) / 2);
        g.setHeight(t);
    } else {
        g.moveLeft(g.left() + (thickness - t) / 2);
        g.setWidth(t);
    }

    painter->setRenderHint(QPainter::Antialiasing, true);
    const double radius = roundHalfAway(3 * currentStyleScale());
    QRectF first;
    QRectF second;
    if (horizontal) {
        // The track is split at the handle's centre, so the two parts together span the groove.
        // For a groove from 0 to 100 and a handle at 40 that is 15 wide, the centre is 47.5 and
        // the parts are 47.5 and 52.5 long.
        const double centre = h.x() + h.width() / 2.0;
        first = QRectF(g.x(), g.y(), centre - g.x(), g.height());
        second = QRectF(centre, g.y(), g.x() + g.width() - centre, g.height());
    } else {
        const double centre = h.y() + h.height() / 2.0;
        first = QRectF(g.x(), g.y(), g.width(), centre - g.y());
        second = QRectF(g.x(), centre, g.width(), g.y() + g.height() - centre);
    }
    painter->setBrush(before);
    painter->drawRoundedRect(first, radius, radius);
    painter->setBrush(after);
    painter->drawRoundedRect(second, radius, radius);

    const bool enabled = slider->state & State_Enabled;
    painter->setBrush(enabled ? ownColor(this, SliderHandleColor) : ownColor(this, SliderDisableHandleColor));
    painter->setPen(enabled ? ownColor(this, SliderHandleFrameColor) : ownColor(this, SliderDisableHandleFrameColor));
    // Drawn last so that the handle covers the rounded inner ends where the two track parts meet.
    // The half-pixel inset keeps its 1-wide outline inside the handle's rectangle.
    painter->drawEllipse(QRectF(h.x() + 0.5, h.y() + 0.5, h.width() - 1, h.height() - 1));
    painter->setRenderHint(QPainter::Antialiasing, false);
}

void ModernDarkShadow::drawDockSeparators(const QStyleOptionComplex* option, QPainter* painter) const
{
    const auto* docks = qstyleoption_cast<const DockSeparatorsOption*>(option);
    if (!docks) {
        return;
    }
    const PainterStateGuard guard(painter, false);
    painter->setPen(option->palette.color(QPalette::Midlight));
    // An item without a widget yields zero margins, so the tests on margins below draw no line for
    // it.
    auto margins = [](DockLayoutItem* item) {
        return item->widget() ? item->widget()->contentsMargins() : QMargins();
    };
    for (DockLayoutItem* item : docks->leftItems) {
        if (!item || item->isEmpty()) {
            continue;
        }
        const QRect g = item->rect();
        const QMargins m = margins(item);
        // A line is drawn where the widget has reserved a margin for it, since QRect's left and
        // right are the item's own outermost columns. Without the margin the line would fall on
        // the widget's contents. It starts one row above the item.
        if (m.left() > 0) {
            painter->drawLine(g.left(), g.top() - 1, g.left(), g.bottom());
        }
        if (m.right() > 0) {
            painter->drawLine(g.right(), g.top() - 1, g.right(), g.bottom());
        }
    }
    for (DockLayoutItem* item : docks->rightItems) {
        if (!item || item->isEmpty()) {
            continue;
        }
        const QRect g = item->rect();
        // Items on the right get their left line whatever their margins are, and it runs one row
        // past the item at both ends.
        painter->drawLine(g.left(), g.top() - 1, g.left(), g.bottom() + 1);
    }
    // Top and bottom docks follow the same rule, so one loop serves both lists; the pointers avoid
    // copying them.
    for (const auto* list : {&docks->topItems, &docks->bottomItems}) {
        for (DockLayoutItem* item : *list) {
            if (!item || item->isEmpty()) {
                continue;
            }
            const QRect g = item->rect();
            const QMargins m = margins(item);
            if (m.top() > 0) {
                painter->drawLine(g.left(), g.top(), g.right(), g.top());
            }
            if (m.bottom() > 0) {
                painter->drawLine(g.left(), g.bottom(), g.right(), g.bottom());
            }
        }
    }
}

void ModernDarkShadow::drawFloatingDockFrame(const QStyleOptionComplex* option, QPainter* painter,
                                             const QWidget* widget) const
{
    if (option->version < 1) {
        return;
    }
    painter->save();
    const double s = currentStyleScale();
    // Must stay equal to the radius in shadowMaskRegion. If the two drift apart, the window mask
    // cuts into the painted corners or leaves unpainted pixels outside them.
    const double radius = roundHalfAway(8 * s) + 1;
    const QColor frame = ownColor(this, FloatingDockFrameColor);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(frame);
    painter->setBrush(ownColor(this, TabRealBackgroundColor));
    const QRectF outline = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->drawRoundedRect(outline, radius, radius);
    painter->setBrush(Qt::NoBrush);
    // The second pass has no fill and strokes the same outline again, which makes the partly
    // covered antialiased pixels at the corners denser.
    painter->drawRoundedRect(outline, radius, radius);
    if (widgetFlag(widget, "LUT")) {
        // The band starts one pixel in, so the frame remains visible around it, and its last row
        // follows the scale: 25 at scale 1, and 31 at scale 1.25, where 31.75 is cut off. The line
        // below lies on that last row.
        const QRect band(QPoint(1, 1), QPoint(widget->width() - 2, int(27 * s - 2)));
        painter->fillRect(band, ownColor(this, TabBackgroundColor));
        // Centred on the pixel row, so that the antialiased line stays one pixel wide.
        painter->drawLine(QLineF(band.left(), band.bottom() + 0.5, band.right() + 1, band.bottom() + 0.5));
    }
    painter->restore();
}

void ModernDarkShadow::drawRangeSliderTrack(const RangeSliderOption* slider, QPainter* painter) const
{
    const PainterStateGuard guard(painter, false);
    const QRect& r = slider->rect;
    // Track thickness comes from the metric and is then centred vertically in the option's
    // rectangle: a height of 20 and a thickness of 4 put the top 8 rows down.
    const int t = int(scaled(pixelMetric(CustomMetric::SliderTrackThickness, slider)));
    const int top = r.top() + (r.height() - t) / 2;
    QBrush track = slider->trackBrush;
    // A missing or transparent brush falls back to the colour of an ordinary slider's right part.
    // This relies on being given the caller's option, before drawComplexControl clears the brush
    // in its copy.
    if (track.style() == Qt::NoBrush || track.color() == QColor(Qt::transparent)) {
        track = ownColor(this, SliderRightColor);
    }
    const double radius = roundHalfAway(3 * currentStyleScale());
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(track);
    painter->drawRoundedRect(QRectF(r.left(), top, r.width(), t), radius, radius);
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

void ModernDarkShadow::drawPanelHeader(const QStyleOptionComplex* option, QPainter* painter) const
{
    const auto* header = qstyleoption_cast<const PanelHeaderOption*>(option);
    if (!header) {
        return;
    }
    const PainterStateGuard guard(painter, true);
    // The header's last two rows are kept for the separator lines. With a headerHeight of 30 the
    // title covers rows 0 to 27, and the lines go on rows 28 and 29. The width comes from the
    // option, but the position is always the painter's origin.
    const QRect title(QPoint(0, 0), QPoint(option->rect.width() - 1, header->headerHeight - 3));
    if (header->rounded) {
        const double radius = roundHalfAway(8 * currentStyleScale());
        painter->setClipRect(title, Qt::IntersectClip);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(ownColor(this, FloatingDockFrameColor));
        painter->setBrush(ownColor(this, TabBackgroundColor));
        painter->drawRoundedRect(QRectF(title).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter->setRenderHint(QPainter::Antialiasing, false);
        // Clipping has to end here, because the separator lines and their rows lie below the title
        // rectangle and would be cut away.
        painter->setClipping(false);
    } else {
        painter->fillRect(title, ownColor(this, TabBackgroundColor));
    }
    painter->setPen(option->palette.color(QPalette::Active, QPalette::Midlight));
    painter->drawLine(title.left(), title.bottom() + 1, title.right(), title.bottom() + 1);
    painter->drawLine(title.left(), title.bottom() + 2, title.right(), title.bottom() + 2);
    QFont font = painter->font();
    font.setWeight(75);
    painter->setFont(font);
    painter->setPen(option->palette.color(QPalette::WindowText));
    // The text is centred in the title area without the separator rows. The indent of 11 is not
    // scaled, and the title is passed as it is, without being shortened to the available width.
    painter->drawText(title.adjusted(11, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, header->title);
}

} // namespace Kesto::Style
