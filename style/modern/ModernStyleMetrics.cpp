// Metrics, hints, sizes and rectangles of the Modern styles.

#include "style/modern/ModernStyle.h"

#include "style/StylePaint.h"
#include "style/UiScale.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Kesto::Style {

namespace {

// Half away from zero, as the layout rules expect (qRound differs for negative halves).
int roundHalfAway(double v)
{
    return int(std::lround(v));
}

// A null object counts as a flag that is not set, so callers can pass an absent widget or parent
// directly. A property that was not set reads as false too.
bool flagOf(const QObject* object, const char* name)
{
    return object && object->property(name).toBool();
}

bool isRoundedTab(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedNorth || shape == QTabBar::RoundedSouth
        || shape == QTabBar::RoundedEast || shape == QTabBar::RoundedWest;
}

// Gives null for an option of another type and for a tab option older than version 3, so the
// callers have one test for both.
const QStyleOptionTab* tabOption(const QStyleOption* option)
{
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    return tab && tab->version >= 3 ? tab : nullptr;
}

// The colour controls' fixed rectangles, at the application style's scale.
QRect customElementRect(int n, double s)
{
    // Coordinates are cut, not rounded: 9 at scale 1.5 is 13.5 and becomes 13.
    auto at = [s](double v) { return int(v * s); };
    switch (n) {
    case 1: return QRect(at(2), at(3), at(39), at(39));
    case 2: return QRect(at(21), at(23), at(38), at(38));
    case 3: return QRect(at(1), at(48), at(9), at(9));
    case 4: return QRect(at(7), at(53), at(8), at(8));
    // Only the position scales here; the size stays 25 by 22. At scale 2 the rectangle starts at
    // (84, 2). Number 10 keeps its 14 by 14 size in the same way.
    case 5: return QRect(at(42), at(1), 25, 22);
    case 6: return QRect(at(2), at(2), at(19), at(19));
    case 7: return QRect(at(16), at(16), at(18), at(18));
    case 8: return QRect(at(1), at(24), at(7), at(7));
    case 9: return QRect(at(5), at(28), at(6), at(6));
    case 10: return QRect(at(23), 0, 14, 14);
    default: return QRect();
    }
}

} // namespace

// Answers in three steps: Qt's metrics in the switch, then the family's own numbers counted from
// PM_CustomBase, then KestoStyle for the rest. Values wrapped in scaled() follow this style's
// scale; the plain numbers are the same at any scale.
int ModernStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_SpinBoxFrameWidth:
    case PM_TabBarBaseOverlap:
        return 2;
    case PM_ScrollBarExtent: {
        const QString shape = shapeOf(widget);
        int m = 8;
        if (shape == QLatin1String("ScrollMini") || shape == QLatin1String("ScrollMidi")) {
            m = 6;
        } else if (shape == QLatin1String("ScrollBig")) {
            m = 10;
        }
        // The 4 added pixels are outside the scaling: the default 8 gives 12 at scale 1 and 16 at
        // scale 1.5, the mini shape's 6 gives 10 and 13.
        return int(scaled(m)) + 4;
    }
    case PM_ScrollBarSliderMin:
        // Setting the lowest bit makes the length odd: 50 at scale 2 becomes 51, while 25 stays as
        // it is.
        return int(scaled(25)) | 1;
    case PM_SliderThickness:
        return int(scaled(15));
    case PM_SliderControlThickness:
    case PM_SliderLength:
        return int(scaled(13));
    case PM_SliderTickmarkOffset:
    case PM_TabBarTabShiftVertical:
    case PM_ToolBarItemMargin:
        return 0;
    case PM_SliderSpaceAvailable:
        // The distance the handle can travel: a horizontal slider 100 pixels wide with a handle of
        // 13 leaves 87. The handle length is asked of the proxy so that a wrapping style's value
        // counts. subControlRect uses this result to place the handle.
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const int length = slider->orientation == Qt::Horizontal ? slider->rect.width() : slider->rect.height();
            return length - proxy()->pixelMetric(PM_SliderLength, option, widget);
        }
        return 0;
    case PM_DockWidgetSeparatorExtent:
    case PM_ToolBarHandleExtent:
        return 6;
    case PM_DockWidgetHandleExtent:
        return 20;
    case PM_DockWidgetFrameWidth:
    case PM_SplitterWidth:
    case PM_ToolBarItemSpacing:
        return 1;
    case PM_TabBarTabOverlap:
        // The overlap depends on the tab's shape, so without a usable tab option a separate value,
        // 3, is returned.
        if (const QStyleOptionTab* tab = tabOption(option)) {
            return isRoundedTab(tab->shape) ? 2 : 1;
        }
        return 3;
    case PM_TabBarTabHSpace:
        return 24;
    case PM_TabBarTabVSpace:
        // Rounded tabs get twice the space of triangular ones: 18 against 9 at scale 1.5. Without
        // a usable tab option the answer is -1.
        if (const QStyleOptionTab* tab = tabOption(option)) {
            return int(scaled(isRoundedTab(tab->shape) ? 12 : 6));
        }
        return -1;
    case PM_TitleBarHeight: {
        int spacing = 30;
        // The widget's font takes precedence over the option's, and with neither the height is 30.
        // The line spacing matters only above that: 24 gives 30, 36 gives 36.
        if (widget) {
            spacing = widget->fontMetrics().lineSpacing();
        } else if (option) {
            spacing = option->fontMetrics.lineSpacing();
        }
        return std::max(spacing, 30);
    }
    case PM_HeaderMargin:
    case PM_ToolBarSeparatorExtent:
        return 3;
    case PM_TabBarTabShiftHorizontal:
    case PM_TabBarIconSize:
        return 12;
    case PM_ToolBarFrameWidth:
        return shapeOf(widget) == QLatin1String("TopBar") ? 0 : 1;
    case PM_ToolBarExtensionExtent:
        return 11;
    case PM_ToolBarIconSize:
        return 29;
    case PM_CheckBoxLabelSpacing:
        return 8;
    case PM_SizeGripSize: {
        QPixmap grip;
        const int height = skinPixmap("skin/statusbar-resizeico.png", grip) ? grip.height() : 0;
        return height - 5;
    }
    default:
        break;
    }

    // Both bounds matter: PM_CustomBase itself and numbers past 28 skip this block and go to
    // KestoStyle.
    if (metric > PM_CustomBase && metric <= PM_CustomBase + 28) {
        switch (metric - PM_CustomBase) {
        case 1:
        case 26:
            return 20;
        case 2:
        case 3:
            return 2;
        case 4:
        case 5:
        case 6:
        case 7:
            return 0;
        case 8:
        case 9:
        case 10:
        case 11:
            return 1;
        case 12:
        case 13:
            return 65;
        case 14:
            return 35;
        case 15:
            return 36;
        case 16:
            return 233;
        case 17:
            return 14;
        case 18:
            return 22;
        case 19:
            return int(scaled(40));
        case 20:
        case 21:
            return 64;
        case 22:
        case 23:
            return 70;
        case 24:
            // Unscaled here because the spin box case of sizeFromContents scales it; scaling in
            // both places would apply the factor twice.
            return 62;
        case 25:
            return 23;
        case 27: {
            const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
            // A quarter of the bar's width, rounded: 150 gives 37.5 and so 38. Any other option,
            // or none, gets the fixed 82.
            return bar && bar->version >= 2 ? roundHalfAway(bar->rect.width() * 0.25) : 82;
        }
        case 28:
            return 5;
        default:
            break;
        }
    }
    return KestoStyle::pixelMetric(metric, option, widget);
}

QRegion ModernStyle::windowMaskRegion(const QStyleOption* option)
{
    const QRect rect = option->rect;
    // An empty rectangle would make a bitmap with nothing to paint on, so the answer is an empty
    // region.
    if (!rect.isValid()) {
        return QRegion();
    }
    // The rounded rectangle keeps the option's position on an image of the option's size:
    // frames pass rectangles at the origin.
    QBitmap bitmap(rect.size());
    // A new bitmap's content is undefined; what stays at color0 is outside the region, so the
    // corners depend on this fill.
    bitmap.fill(Qt::color0);
    {
        // The inner block ends the painter before the region is built, as the bitmap must not
        // still be painted on when it is read.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::color1);
        // The radius follows the application style's scale: 8 at scale 1, 12 at 1.5.
        const int radius = roundHalfAway(8 * currentStyleScale());
        painter.drawRoundedRect(rect, radius, radius);
    }
    return QRegion(bitmap);
}

int ModernStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ScrollBar_LeftClickAbsolutePosition:
        return 1;
    case SH_WindowFrame_Mask:
        // The region is filled in only for a complex option together with a mask return object.
        // The answer is 1 in the other cases too, with the return data left as it was.
        if (option && option->type >= QStyleOption::SO_Complex) {
            if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData)) {
                mask->region = windowMaskRegion(option);
            }
        }
        return 1;
    default:
        // The classic style's answers; what it leaves open (SH_LineEdit_PasswordCharacter
        // among them) is the common style's.
        return KestoStyle::styleHint(hint, option, widget, returnData);
    }
}

// Where a case builds on a common size it calls QCommonStyle directly and so passes over
// KestoStyle's own answer. A case that breaks out, because its option does not fit, does reach
// KestoStyle at the end.
QSize ModernStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                    const QWidget* widget) const
{
    switch (type) {
    case CT_PushButton: {
        int w = contentsSize.width();
        const auto* button = qobject_cast<const QPushButton*>(widget);
        // A button with an icon alone gets no extra width; only one with text is widened by the
        // scaled 10.
        if (button && !button->text().isEmpty()) {
            w = int(scaled(10) + contentsSize.width());
        }
        const QString shape = shapeOf(widget);
        const int left = shape == QLatin1String("PushLeft") ? 1 : 10;
        const int right = shape == QLatin1String("PushRight") ? 1 : 10;
        // At scale 1 a text 50 wide gives 60 with the extra, plus 10 on either side makes 80. A
        // text 30 wide gives 60 and is raised to the least width, 76. The PushLeft and PushRight
        // shapes cut the padding on their own side to 1.
        const int width = std::max(int(scaled(right)) + w + int(scaled(left)), int(scaled(76)));
        // The height comes from the scale alone, not from the contents, and is made odd: 24
        // becomes 25.
        return QSize(width, int(scaled(24)) | 1);
    }
    case CT_ComboBox:
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            const QSize common = QCommonStyle::sizeFromContents(type, option, contentsSize, widget);
            // The common size keeps 23 pixels for the arrow part at any scale, while the arrow
            // grows with it; reserving it scaled keeps the label of a combo at its size hint
            // clear of the arrow. At scale 1 the common width already holds it.
            const int frame =
                combo->frame ? 2 * proxy()->pixelMetric(PM_ComboBoxFrameWidth, option, widget) : 0;
            // For a frameless combo with contents 60 wide at scale 2 this asks for at least 60 +
            // 46 = 106.
            const int fitted =
                std::max(common.width(), contentsSize.width() + frame + int(scaled(23)));
            const int width =
                flagOf(widget, "fixedWidthTwinCombo") ? int(scaled(20) + fitted) : fitted;
            return QSize(width, int(scaled(23)) | 1);
        }
        return QCommonStyle::sizeFromContents(type, option, contentsSize, widget);
    case CT_MenuItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            const QFontMetrics& fm = item->fontMetrics;
            // The height is worked out from the item's font and icon; the height in contentsSize
            // is not used.
            int h;
            if (item->menuItemType == QStyleOptionMenuItem::Separator) {
                // A plain separator is 3 pixels high. One with a text is a heading and gets a full
                // line and one more pixel.
                h = item->text.isEmpty() ? 3 : fm.lineSpacing() + 1;
            } else if (!item->icon.isNull()) {
                const int small = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
                // An icon may be smaller than the size asked for, so its real height is used. A
                // font height of 14 with an icon 20 high at scale 1 gives max(14 + 6, 20 + 4) =
                // 24.
                const int iconHeight = item->icon.actualSize(QSize(small, small)).height();
                h = std::max(fm.height() + int(scaled(6)), iconHeight + 2 * int(scaled(2)));
            } else {
                h = fm.height() + int(scaled(6));
            }
            double w = contentsSize.width();
            // A tab character parts the label from the shortcut text; the additional width keeps
            // the two columns from touching.
            if (item->text.contains(QLatin1Char('\t'))) {
                w += int(scaled(12));
            }
            if (item->menuItemType == QStyleOptionMenuItem::DefaultItem) {
                // The default item gets room for bold text: the difference between its bold and
                // normal widths is added to the width already in contentsSize, not the full bold
                // width.
                QFont bold = item->font;
                bold.setWeight(QFont::Bold);
                QFont normal = item->font;
                normal.setWeight(QFont::Normal);
                w += QFontMetrics(bold).horizontalAdvance(item->text)
                     - QFontMetrics(normal).horizontalAdvance(item->text);
            }
            if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
                // Room for the submenu arrow, growing with the row: a height of 20 gives (20 - 4)
                // / 2 + 8 = 16.
                w += (h - 4) / 2 + 8;
            }
            w += menuItemColumnWidth(item, widget);
            if (!item->text.isEmpty()) {
                w += scaled(6);
            }
            // The width is summed as a double and cut once here, so the fractions of the scaled
            // parts are not lost one by one.
            return QSize(int(w), h);
        }
        return QCommonStyle::sizeFromContents(type, option, contentsSize, widget);
    case CT_MenuBarItem: {
        const QSize common = QCommonStyle::sizeFromContents(type, option, contentsSize, widget);
        // An empty common size is returned unchanged, so an item without contents does not gain a
        // size from the padding.
        if (common.height() != 0 && common.width() > 0) {
            // The products are cut after they are summed: at scale 1.25 the width grows by 3.75 *
            // 4 = 15, not by 4 * 3 = 12, and the height by 7.5 cut to 7.
            return QSize(common.width() + int(scaled(3) * 4), common.height() + int(scaled(3) + scaled(3)));
        }
        return common;
    }
    case CT_Slider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const QSize common = QCommonStyle::sizeFromContents(type, option, contentsSize, widget);
            int thickness = proxy()->pixelMetric(PM_SliderThickness, option, widget);
            const int offset = proxy()->pixelMetric(PM_SliderTickmarkOffset, option, widget);
            // Either tick side adds the tick mark offset once. This style's own offset is 0, so
            // ticks take no extra room unless a proxy answers differently.
            if (slider->tickPosition & QSlider::TicksAbove) {
                thickness += offset;
            }
            if (slider->tickPosition & QSlider::TicksBelow) {
                thickness += offset;
            }
            // Only the dimension across the slider is replaced; the one along it keeps the common
            // length.
            return slider->orientation == Qt::Horizontal ? QSize(common.width(), thickness)
                                                         : QSize(thickness, common.height());
        }
        break;
    case CT_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const int length = proxy()->pixelMetric(PM_ScrollBarSliderMin, option, widget);
            int extent = proxy()->pixelMetric(PM_ScrollBarExtent, option, widget);
            if (bar->orientation == Qt::Horizontal) {
                // A border switched off by a property gives back its pixel. Horizontal bars heed
                // one such property, vertical bars two: with both set, an extent of 12 becomes 10.
                if (flagOf(widget, "noDownBorder")) {
                    extent -= 1;
                }
                return QSize(length, extent);
            }
            extent -= int(flagOf(widget, "noScrollLeftBorder")) + int(flagOf(widget, "noScrollRightBorder"));
            return QSize(extent, length);
        }
        break;
    case CT_SpinBox:
        if (qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
            const QSize common = QCommonStyle::sizeFromContents(type, option, contentsSize, widget);
            // The least width is 62 at scale 1 and 93 at scale 1.5. A wider common size wins.
            const int least = roundHalfAway(scaled(pixelMetric(PixelMetric(PM_CustomBase + 24), option, widget)));
            return QSize(std::max(least, common.width()), int(scaled(23)) | 1);
        }
        break;
    case CT_HeaderSection: {
        const QSize common = QCommonStyle::sizeFromContents(type, option, contentsSize, widget);
        // The section's height follows the scale alone, whatever the label needs.
        return QSize(common.width(), int(scaled(16)));
    }
    default:
        break;
    }
    return KestoStyle::sizeFromContents(type, option, contentsSize, widget);
}

// Rectangles are computed left to right; for spin boxes, combos and scroll bars visualRect then
// mirrors them for right-to-left layouts. The drawing and hit testing can only agree if both use
// these results.
QRect ModernStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                  SubControl subControl, const QWidget* widget) const
{
    switch (control) {
    case CC_SpinBox:
        if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
            const QRect rect = spin->rect;
            const int fw = spin->frame ? proxy()->pixelMetric(PM_SpinBoxFrameWidth, spin, widget) : 1;
            QRect r = rect;
            // Without the down arrow the edit field alone is inset. With a frame width of 2, a box
            // of 80 by 23 leaves a field of 76 by 21 that touches the top edge; any other part
            // gets the whole box.
            if (!flagOf(widget, "SpinBoxDownArrow")) {
                if (subControl == SC_SpinBoxEditField) {
                    r = rect.adjusted(fw, fw - 2, -fw, -fw);
                }
            } else {
                const int d = int(scaled(16));
                switch (subControl) {
                case SC_SpinBoxUp:
                    // There is no up button in this layout; the empty rectangle also keeps
                    // hitTestComplexControl from choosing it.
                    return QRect();
                case SC_SpinBoxDown:
                    r = QRect((rect.right() - rect.left()) - d - fw + 2, fw - 2, rect.height(), rect.height());
                    break;
                case SC_SpinBoxEditField:
                    // The text starts 6 pixels further in and stops short of the button. In a box
                    // 80 wide at scale 1 with a frame width of 2 the field loses 8 on the left and
                    // 18 on the right, leaving 54.
                    r = rect.adjusted(fw + 6, fw - 2, -(d + fw), -fw);
                    break;
                default:
                    break;
                }
            }
            return visualRect(spin->direction, rect, r);
        }
        break;
    case CC_ComboBox:
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            const QRect rect = combo->rect;
            const int arrow = roundHalfAway(scaled(16));
            const int one = roundHalfAway(scaled(1));
            switch (subControl) {
            case SC_ComboBoxArrow:
                // In a box of 100 by 23 at scale 1 the arrow part covers columns 83 to 98 and rows
                // 1 to 21, which leaves one pixel for the frame at its outer sides.
                return visualRect(combo->direction, rect,
                                  QRect(QPoint(rect.right() - arrow, rect.top() + one),
                                        QPoint(rect.right() - 1, rect.bottom() - one)));
            case SC_ComboBoxEditField: {
                // Asked without option or widget, so the same frame width is used for all combos
                // of the style.
                const int f = proxy()->pixelMetric(PM_DefaultFrameWidth, nullptr, nullptr);
                return visualRect(combo->direction, rect,
                                  QRect(QPoint(rect.left() + f, rect.top() + f),
                                        QPoint(rect.right() - arrow, rect.bottom() - f)));
            }
            case SC_ComboBoxFrame:
                return rect;
            case SC_ComboBoxListBoxPopup:
                return comboPopupRect(combo, widget);
            default:
                return QCommonStyle::subControlRect(control, option, subControl, widget);
            }
        }
        break;
    case CC_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const QRect rect = bar->rect;
            const bool horizontal = bar->orientation == Qt::Horizontal;
            const int length = horizontal ? rect.width() : rect.height();
            switch (subControl) {
            case SC_ScrollBarAddLine:
            case SC_ScrollBarSubLine:
                // The bar has no line buttons, so their rectangles are empty and the groove takes
                // the whole bar.
                return QRect();
            case SC_ScrollBarGroove:
                return visualRect(bar->direction, rect, rect);
            case SC_ScrollBarSlider: {
                if (!(bar->state & State_Enabled)) {
                    // A disabled bar has no slider, which leaves the groove alone.
                    return QRect();
                }
                // 64 bits: page step times length overflows int for long documents, and a
                // hand-made option may carry any range.
                const std::int64_t range = std::int64_t(bar->maximum) - bar->minimum;
                const std::int64_t divisor = std::int64_t(bar->pageStep) + range;
                int sliderLength = length;
                // With nothing to scroll the slider keeps the full length. Otherwise its share is
                // the page step over the page step plus range: for length 200, range 900 and page
                // step 300 it is 300 * 200 / 1200 = 50. With page step 100 it would be 20, and the
                // least length takes over.
                if (range > 0 && divisor > 0) {
                    const int least = proxy()->pixelMetric(PM_ScrollBarSliderMin, bar, widget);
                    if (range > 1073741823) {
                        sliderLength = least;
                    } else {
                        const std::int64_t proportional = std::int64_t(bar->pageStep) * length / divisor;
                        sliderLength = int(std::max<std::int64_t>(proportional, least));
                    }
                    // A bar shorter than the least slider length would otherwise leave a negative
                    // travel for the position below.
                    sliderLength = std::min(sliderLength, length);
                }
                // The value is mapped onto the free travel, not the full length: length 200 and
                // slider 50 leave 150, so position 450 of 0 to 900 starts the slider at 75.
                const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                          length - sliderLength, bar->upsideDown);
                // One pixel is left free on both long sides of the slider.
                const QRect slider = horizontal
                    ? QRect(rect.left() + start, rect.top() + 1, sliderLength, rect.height() - 2)
                    : QRect(rect.left() + 1, rect.top() + start, rect.width() - 2, sliderLength);
                return visualRect(bar->direction, rect, slider);
            }
            default:
                return QCommonStyle::subControlRect(control, option, subControl, widget);
            }
        }
        break;
    case CC_Slider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const QRect rect = slider->rect;
            const bool horizontal = slider->orientation == Qt::Horizontal;
            const int thickness = proxy()->pixelMetric(PM_SliderThickness, slider, widget);
            switch (subControl) {
            case SC_SliderGroove:
                // The groove lies along the top or left edge with the metric's thickness, even
                // when the slider widget is larger than that.
                return horizontal ? QRect(rect.left(), rect.top(), rect.width(), thickness)
                                  : QRect(rect.left(), rect.top(), thickness, rect.height());
            case SC_SliderHandle: {
                const int side = proxy()->pixelMetric(PM_SliderControlThickness, slider, widget);
                // Centres the handle in the groove: at scale 1 this is (15 - 13) / 2 = 1.
                const int across = (thickness - side) / 2;
                // The travel metric subtracts PM_SliderLength, which this style answers with the
                // same value as the handle's side, so at the far end the handle is flush with the
                // edge: width 100 gives a last position of 87 and covers 87 to 99. The result is
                // not mirrored; direction comes in through upsideDown.
                const int along = sliderPositionFromValue(
                    slider->minimum, slider->maximum, slider->sliderPosition,
                    proxy()->pixelMetric(PM_SliderSpaceAvailable, slider, widget), slider->upsideDown);
                return horizontal ? QRect(rect.left() + along, rect.top() + across, side, side)
                                  : QRect(rect.left() + across, rect.top() + along, side, side);
            }
            default:
                return QCommonStyle::subControlRect(control, option, subControl, widget);
            }
        }
        break;
    default:
        break;
    }
    return KestoStyle::subControlRect(control, option, subControl, widget);
}

QStyle::SubControl ModernStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                      const QPoint& position, const QWidget* widget) const
{
    if (control == CC_SpinBox && qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
        // Without the down arrow no button is drawn, yet every button rectangle covers the
        // whole box: only the edit field is a target then, the frame strip is inert.
        if (!flagOf(widget, "SpinBoxDownArrow")) {
            // Going through the proxy keeps the hit area equal to the rectangle a wrapping style
            // would lay out.
            const QRect edit = proxy()->subControlRect(control, option, SC_SpinBoxEditField, widget);
            return edit.contains(position) ? SC_SpinBoxEditField : SC_SpinBoxFrame;
        }
        // The order is needed because the frame's rectangle is the whole box: tested earlier, it
        // would claim every click. The up button's empty rectangle is passed over by the validity
        // test.
        for (const SubControl sc : {SC_SpinBoxUp, SC_SpinBoxDown, SC_SpinBoxEditField, SC_SpinBoxFrame}) {
            const QRect r = proxy()->subControlRect(control, option, sc, widget);
            if (r.isValid() && r.contains(position)) {
                return sc;
            }
        }
        return SC_None;
    }
    return KestoStyle::hitTestComplexControl(control, option, position, widget);
}

QRect ModernStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    switch (element) {
    case SE_HeaderLabel: {
        QRect r = QCommonStyle::subElementRect(element, option, widget).adjusted(1, 0, -1, 0);
        if (widget && flagOf(widget->parentWidget(), "noDownBorder")) {
            // The flag is read from the label's parent widget. Raising the top by 4 lifts
            // vertically centred text by 2.
            r.setTop(r.top() - 4);
        }
        return r;
    }
    case SE_TabWidgetTabContents:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option)) {
            if (frame->version >= 2) {
                // Starts from the pane's rectangle, not the common contents rectangle, so the
                // insets below are the full distance to the page.
                QRect r = QCommonStyle::subElementRect(SE_TabWidgetTabPane, option, widget);
                // A tab widget without a frame line gives its page the whole pane. Otherwise the
                // first match decides: one pixel at the top, two at top and bottom, one at the
                // left, or two all round.
                if (frame->lineWidth >= 1) {
                    if (shapeOf(widget) == QLatin1String("ScrollOver")) {
                        r.adjust(0, 1, 0, 0);
                    } else if (flagOf(widget, "rawDialogTabs")) {
                        r.adjust(0, 2, 0, -2);
                    } else if (flagOf(widget, "PrefTab")) {
                        r.adjust(1, 0, 0, 0);
                    } else {
                        r.adjust(2, 2, -2, -2);
                    }
                }
                return r;
            }
        }
        break;
    case SE_TabBarTabText:
        if (const QStyleOptionTab* tab = tabOption(option)) {
            const QStyleOptionTab copy(*tab);
            QRect text;
            QRect icon;
            // The icon rectangle is computed as well but dropped here; the call is still needed
            // whole, as the icon pushes the text aside.
            tabLayout(&copy, widget, &text, &icon);
            return text;
        }
        break;
    case SE_ToolBarHandle:
        // A real tool bar option gets the common rectangle; other options get the strip worked out
        // below.
        if (qstyleoption_cast<const QStyleOptionToolBar*>(option)) {
            return QCommonStyle::subElementRect(element, option, widget);
        }
        if (option) {
            const int extent = proxy()->pixelMetric(PM_ToolBarHandleExtent, option, widget);
            const QRect inner = option->rect.adjusted(1, 1, -1, -1);
            // With the style's extent of 6 the strip is 5 pixels thick and sits one pixel inside
            // the option's rectangle, at the left of a horizontal bar or the top of a vertical
            // one.
            const QRect strip = (option->state & State_Horizontal)
                ? QRect(inner.left(), inner.top(), extent - 1, inner.height())
                : QRect(inner.left(), inner.top(), inner.width(), extent - 1);
            return visualRect(option->direction, option->rect, strip);
        }
        break;
    default:
        if (element > SE_CustomBase && element <= SE_CustomBase + 10) {
            // The option's contents are not used beyond its type; one that is not complex gets an
            // empty rectangle.
            if (!option || option->type < QStyleOption::SO_Complex) {
                return QRect();
            }
            return customElementRect(element - SE_CustomBase, currentStyleScale());
        }
        break;
    }
    return KestoStyle::subElementRect(element, option, widget);
}

// The rectangle is first extended by the tab's vertical space, then narrowed by the corner buttons
// and the icon, and what is left is the text's. Metrics go through the proxy, so a wrapping style
// can shift or pad the label.
void ModernStyle::tabLayout(const QStyleOptionTab* option, const QWidget* widget, QRect* textRect,
                            QRect* iconRect) const
{
    const bool vertical = isVerticalTab(option->shape);
    QRect r = option->rect;
    if (vertical) {
        // A vertical tab of 30 by 100 is treated as 100 by 30 at the origin, so the rest of the
        // method can work as if it were horizontal.
        r = QRect(0, 0, r.height(), r.width());
    }

    int shift = proxy()->pixelMetric(PM_TabBarTabShiftVertical, option, widget);
    if (option->shape == QTabBar::RoundedSouth || option->shape == QTabBar::TriangularSouth) {
        // The shift points towards the page, which lies above tabs at the bottom, hence the change
        // of sign.
        shift = -shift;
    }
    const int vspace = proxy()->pixelMetric(PM_TabBarTabVSpace, option, widget);
    // Half of the vertical space is given back at the top and half at the bottom, so a space of 12
    // makes the label area 12 taller. The metric's -1 divides to 0 and changes nothing.
    r.setTop(r.top() + shift - vspace / 2);
    r.setBottom(r.bottom() + vspace / 2);

    // The pads follow the application's scale, the vertical space this style's own.
    const int d = int(currentStyleScale() * 4);
    // A corner button takes its length along the tab plus a gap on both sides: 16 pixels at scale
    // 1 give 16 + 8 = 24. Without a button one gap of 4 remains. On vertical tabs the button
    // itself is not turned, so its height counts.
    auto pad = [&](const QSize& button) {
        if (button.width() > 0 && button.height() > 0) {
            return (vertical ? button.height() : button.width()) + 2 * d;
        }
        return d;
    };
    int leftPad = pad(option->leftButtonSize);
    int rightPad = pad(option->rightButtonSize);

    // Without an icon the caller's icon rectangle is left untouched, so it should hold a sensible
    // value before the call.
    if (!option->icon.isNull()) {
        QSize size = option->iconSize;
        if (!size.isValid()) {
            const int small = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
            size = QSize(small, small);
        }
        // The real size for this mode and state can be smaller than the one asked for; centring
        // with the requested size would place the icon off the middle.
        const QSize actual = option->icon.actualSize(
            size, (option->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled,
            (option->state & State_Selected) ? QIcon::On : QIcon::Off);
        const QWidget* parent = widget ? widget->parentWidget() : nullptr;
        // The parent's property puts the icon at the start of the tab, after any button; by
        // default it is centred across the tab.
        const int left = flagOf(parent, "leftTabHeaderIcon") ? r.left() + leftPad
                                                              : (r.left() + r.right()) / 2 - actual.width() / 2;
        const int top = (r.top() + r.bottom()) / 2 - actual.height() / 2 + 1;
        QRect icon(QPoint(left, top), actual);
        if (!vertical) {
            icon = visualRect(option->direction, option->rect, icon);
        }
        *iconRect = icon;
        // The text starts after the icon's width and one more gap: 4 + 16 + 4 = 24 for an icon of
        // 16 without a button at scale 1.
        leftPad += actual.width() + d;
    }

    // At small scales the gap can drop below 2, as at 0.25 where it is 1; the text still keeps 2
    // pixels from either end.
    leftPad = std::max(leftPad, 2);
    rightPad = std::max(rightPad, 2);
    QRect text = r.adjusted(leftPad, 0, -rightPad, 0);
    if (!vertical) {
        // Vertical tabs are left out, as their coordinates start at the origin and do not lie in
        // the option's rectangle.
        text = visualRect(option->direction, option->rect, text);
    }
    *textRect = text;
}

} // namespace Kesto::Style
