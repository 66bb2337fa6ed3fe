// Geometry of the classic style: pixel metrics, style hints, content sizes, sub-element and
// sub-control rectangles, hit tests, layout spacing, standard icons and item text. The
// drawing code relies on these rectangles, so both read the same layouts from here.

#include "style/kesto/KestoStyle.h"

#include "style/StyleIcons.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyleDrawing.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/kesto/KestoStyleOptions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLayout>
#include <QSlider>
#include <QTabBar>
#include <QIcon>
#include <QMenu>
#include <QtMath>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>
#include <cstdint>

namespace Kesto::Style {

namespace {

// The shapes not listed are the four triangular ones. The tab metrics and layoutTab choose their
// paddings by this test, so both must agree on it.
bool isRoundedTab(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedNorth || shape == QTabBar::RoundedSouth
        || shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast;
}

// Odd sizes keep arrows and grips centred on a pixel.
int withLowBit(int v)
{
    // Raises an even size by one and leaves an odd one alone: 14 becomes 15 and 21 stays 21.
    // Applying it twice changes nothing further.
    return v | 1;
}

} // namespace

// Most answers are fixed numbers multiplied by the style's scale. Metrics built on others ask
// through proxy(), so that an override in a proxy style also reaches the derived value. Option and
// widget may be null for the metrics that cast them first; these then fall back to a default. What
// is not listed goes to QCommonStyle.
int KestoStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const
{
    // The conversion truncates: 3 at scale 1.5 is 4.5 and becomes 4. Scaling two parts and adding
    // them can therefore come out smaller than scaling their sum.
    const auto sc = [this](double v) { return int(scaled(v)); };

    // The custom metrics are not enumerators of PixelMetric, so the switch runs on the plain
    // number to take both kinds of label.
    switch (unsigned(metric)) {
    case PM_ButtonMargin:
    case PM_SliderControlThickness:
    case PM_DockWidgetSeparatorExtent:
        return sc(6);
    case PM_MenuButtonIndicator:
    case PM_TabBarIconSize:
    case CustomMetric::Metric17:
        return sc(12);
    case PM_DefaultFrameWidth:
        // Without a widget the answer is the wider frame. The combo box rectangles ask in that way
        // and so get 2 scaled.
        return sc(qobject_cast<const QMenu*>(widget) ? 1 : 2);
    case PM_SpinBoxFrameWidth:
    case PM_SplitterWidth:
    case PM_MenuBarPanelWidth:
    case PM_ToolBarItemSpacing:
    case CustomMetric::Metric9:
    case CustomMetric::Metric11:
        return sc(1);
    // With a vertical tab shift of 0, selected and unselected tabs keep their text on one line in
    // layoutTab, unless a subclass answers otherwise.
    case PM_ButtonDefaultIndicator:
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuBarHMargin:
    case PM_TabBarTabShiftVertical:
    case PM_ToolBarItemMargin:
    case CustomMetric::Metric2:
    case CustomMetric::Metric3:
    case CustomMetric::SliderTrackThickness:
        return 0;
    // Negative values have a meaning for Qt: a layout spacing of -1 makes the layouts call
    // layoutSpacing for each pair of controls, and a drag distance of -1 means the slider does not
    // snap back when the mouse strays.
    case PM_MaximumDragDistance:
    case PM_LayoutHorizontalSpacing:
    case PM_LayoutVerticalSpacing:
        return -1;
    case PM_ScrollBarExtent: {
        const QString shape = shapeOf(widget);
        const double t = shape == QLatin1String("ScrollMini")   ? 6
                       : shape == QLatin1String("ScrollMidi") ? 10
                                                               : 14;
        // At scale 1 the three thicknesses come out as 7, 11 and 15. The same number is the length
        // of the arrow buttons in scrollBarRect.
        return withLowBit(sc(t));
    }
    case PM_ScrollBarSliderMin:
        return withLowBit(sc(18));
    case PM_SliderThickness:
        // The handle stands out from the groove by one pixel on each side per whole unit of scale:
        // 6 + 2 = 8 at scale 1, 9 + 2 = 11 at 1.5 and 12 + 4 = 16 at 2. The surplus is even, so
        // sliderRect can halve it without a remainder.
        return proxy()->pixelMetric(PM_SliderControlThickness, option, widget)
             + 2 * int(styleScale);
    case PM_SliderLength:
        return sc(26);
    case PM_SliderTickmarkOffset: {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        const bool ticks = slider
                        && (slider->tickPosition & (QSlider::TicksAbove | QSlider::TicksBelow));
        // The room for one side of ticks, the same number whether one side or both have them.
        // CT_Slider adds it once per side.
        return ticks ? sc(12) : 0;
    }
    case PM_SliderSpaceAvailable: {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!slider) {
            return 0;
        }
        const int length = slider->orientation == Qt::Horizontal ? slider->rect.width()
                                                                 : slider->rect.height();
        // The distance the handle's leading edge can travel: a slider 200 long leaves 174 at scale
        // 1. It turns negative when the slider is shorter than its handle, and
        // sliderPositionFromValue then gives 0.
        return length - proxy()->pixelMetric(PM_SliderLength, option, widget);
    }
    case PM_DockWidgetHandleExtent:
    case CustomMetric::Metric1:
    case CustomMetric::Metric26:
        return sc(20);
    case PM_DockWidgetFrameWidth:
        return 1;
    case PM_TabBarTabOverlap: {
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            // The shape is known only from a tab option. A query without one gets the fixed value
            // below.
            return sc(isRoundedTab(tab->shape) ? 2 : 1);
        }
        return sc(3);
    }
    case PM_MenuBarItemSpacing:
    case PM_HeaderMargin:
    case PM_ToolBarSeparatorExtent:
        return sc(3);
    case PM_TabBarTabHSpace: {
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            // layoutTab puts half of this on each side of a rounded tab's text, 12 at scale 1. A
            // tab without text keeps just 3 per side around its icon.
            return sc(tab->text.isEmpty() ? 6 : 24);
        }
        return sc(24);
    }
    case PM_TabBarTabVSpace: {
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            return sc(isRoundedTab(tab->shape) ? 6 : 7);
        }
        return sc(2);
    }
    case PM_ProgressBarChunkWidth:
    case PM_MenuPanelWidth:
    case PM_MenuBarVMargin:
    case CustomMetric::Metric8:
    case CustomMetric::Metric10:
        return sc(2);
    case PM_TabBarBaseOverlap:
    case PM_DockWidgetTitleMargin:
        return 2;
    case PM_TitleBarHeight: {
        int spacing = 0;
        // The widget's font goes before the option's. A font counts only when its line spacing
        // exceeds 30; with neither widget nor option the 30 stands.
        if (widget) {
            spacing = widget->fontMetrics().lineSpacing();
        } else if (option) {
            spacing = option->fontMetrics.lineSpacing();
        }
        return sc(std::max(30, spacing));
    }
    case PM_IndicatorWidth:
    case PM_IndicatorHeight: {
        // The size is read from the picture itself, so the reserved rectangle follows the skin
        // when that is replaced. A pixmap that stays null measures 0.
        QPixmap skin;
        skinPixmap("skin/checkbox-normal.svg", skin);
        return metric == PM_IndicatorWidth ? skin.width() : skin.height();
    }
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight: {
        QPixmap skin;
        skinPixmap("skin/radiobutton-normal.svg", skin);
        return metric == PM_ExclusiveIndicatorWidth ? skin.width() : skin.height();
    }
    case PM_MdiSubWindowFrameWidth:
        return sc(4);
    case PM_ToolBarFrameWidth:
        return shapeOf(widget) == QLatin1String("TopBar") ? 0 : sc(2);
    case PM_ToolBarHandleExtent:
        return sc(9);
    case PM_ToolBarExtensionExtent:
        return sc(11);
    case PM_ToolBarIconSize:
        return sc(29);
    case PM_ButtonIconSize:
        // Icons of plain buttons grow with the scale like everything around them; left at
        // QCommonStyle's 16, a scaled menu arrow covers the whole icon of an instant-popup
        // tool button.
        return sc(16);
    case PM_SmallIconSize: {
        if (!widget) {
            return sc(16);
        }
        // The property is given in unscaled units, and its height alone decides: 24 by 20 gives a
        // scaled 20. An unset property converts to an invalid size of -1 by -1, fails the test and
        // leaves the choice to the widget's shape.
        const QSize iconSize = widget->property("kestoIconSize").toSize();
        if (iconSize.width() >= 1 && iconSize.height() >= 1) {
            return sc(iconSize.height());
        }
        const QString shape = shapeOf(widget);
        if (shape.isEmpty()) {
            return sc(16);
        }
        if (shape == QLatin1String("ToolType") || shape == QLatin1String("ToolButton")) {
            return sc(29);
        }
        return sc(21);
    }
    case PM_TabBarScrollButtonWidth:
    case CustomMetric::Metric18:
        return sc(16);
    case PM_SizeGripSize: {
        // The skin is already loaded at the scale, and the result is scaled once more.
        QPixmap skin;
        skinPixmap("skin/statusbar-resizeico.png", skin);
        return sc(skin.height() - 5);
    }
    case PM_MessageBoxIconSize:
        return sc(32);
    case PM_LayoutLeftMargin:
    case PM_LayoutTopMargin:
    case PM_LayoutRightMargin:
    case PM_LayoutBottomMargin: {
        // The option's state decides when there is one, even if the widget says otherwise. Without
        // either, the smaller margin applies. These margins do not follow the scale.
        const bool window = option ? bool(option->state & State_Window)
                                   : (widget && widget->isWindow());
        return window ? 11 : 9;
    }
    case CustomMetric::Metric12:
    case CustomMetric::Metric13:
        return sc(65);
    case CustomMetric::Metric14:
        return sc(35);
    case CustomMetric::Metric15:
        return sc(36);
    case CustomMetric::Metric16:
        return sc(133);
    case CustomMetric::Metric19:
        return sc(50);
    case CustomMetric::Metric20:
        return sc(71);
    case CustomMetric::Metric21:
        return sc(64);
    case CustomMetric::Metric22:
    case CustomMetric::Metric23: {
        // The style's own value, which a subclass may change, scaled a second time.
        const auto own = PixelMetric(metric == CustomMetric::Metric22 ? CustomMetric::Metric20
                                                                      : CustomMetric::Metric21);
        // Called without proxy(), but still virtual, which is how a subclass value gets in. The
        // recursion ends after one level because +20 and +21 are answered directly. An answer of
        // -1 counts as none and is replaced by that of QCommonStyle. At scale 2, +22 is 71, then
        // 142, then 284.
        int v = pixelMetric(own, option, widget);
        if (v == -1) {
            v = QCommonStyle::pixelMetric(own, option, widget);
        }
        return sc(v);
    }
    case CustomMetric::SpinBoxWidth:
        return sc(54);
    case CustomMetric::Metric25:
        return sc(22);
    case CustomMetric::BusyBlockLength:
        return sc(82);
    case CustomMetric::FlagOn1:
    case CustomMetric::FlagOff1:
    case CustomMetric::FlagOn2:
    case CustomMetric::FlagOff2: {
        const auto* flagged = qstyleoption_cast<const FlagComplexOption*>(option);
        if (!flagged) {
            return QCommonStyle::pixelMetric(metric, option, widget);
        }
        const bool on = flagged->flag == 1;
        const bool inverse = metric == CustomMetric::FlagOff1 || metric == CustomMetric::FlagOff2;
        // The two booleans differ exactly when the answer is yes: flag 1 with FlagOn1 gives 1,
        // flag 1 with FlagOff1 gives 0, flag 0 with FlagOff1 gives 1. The 1 is scaled, so callers
        // should test for non-zero.
        return sc((on != inverse) ? 1 : 0);
    }
    default:
        return QCommonStyle::pixelMetric(metric, option, widget);
    }
}

// Hints not listed here keep the answer of QCommonStyle. Some of the listed ones steer this class
// too: SH_ComboBox_Popup decides whether comboPopupRect widens the list.
int KestoStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ScrollBar_MiddleClickAbsolutePosition:
    case SH_Slider_SnapToValue:
    case SH_PrintDialog_RightAlignButtons:
    case SH_FontDialog_SelectAssociatedText:
    case SH_Menu_AllowActiveAndDisabled:
    case SH_MenuBar_AltKeyNavigation:
    case SH_ComboBox_ListMouseTracking:
    case SH_Menu_MouseTracking:
    case SH_MenuBar_MouseTracking:
    case SH_ItemView_ChangeHighlightOnFocus:
    case SH_TitleBar_NoBorder:
    case SH_Slider_StopMouseOverSlider:
    case SH_ToolBox_SelectedPageTitleBold:
    case SH_TitleBar_AutoRaise:
    case SH_ItemView_ShowDecorationSelected:
    case SH_ItemView_ArrowKeysNavigateIntoChildren:
        return 1;
    case SH_Slider_AbsoluteSetButtons:
    case SH_Slider_PageSetButtons:
        // QSlider tests the absolute buttons before the page buttons. A left click on the groove
        // therefore moves the handle to the mouse and does not page.
        return Qt::LeftButton;
    case SH_FormLayoutFieldGrowthPolicy:
        return QFormLayout::ExpandingFieldsGrow;
    case SH_MainWindow_SpaceBelowMenuBar:
    case SH_DialogButtonBox_ButtonsHaveIcons:
    case SH_FormLayoutWrapPolicy:
        return 0;
    case SH_ComboBox_Popup: {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        // An editable combo box, or a query without a combo option, gets the plain drop-down list;
        // the others get a popup that looks like a menu.
        return combo && !combo->editable ? 1 : 0;
    }
    case SH_ToolButton_PopupDelay:
        // Milliseconds a tool button with a delayed popup must be held before its menu opens.
        return 400;
    case SH_DialogButtonLayout:
        return QDialogButtonBox::KdeLayout;
    case SH_FormLayoutLabelAlignment:
        return Qt::AlignRight;
    case SH_MessageBox_TextInteractionFlags:
        return Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse;
    case SH_FormLayoutFormAlignment:
        return Qt::AlignLeft | Qt::AlignTop;
    case SH_WindowFrame_Mask: {
        // The cast also covers a null pointer and a return object of another kind; the region is
        // then left alone, while the hint still answers 1.
        auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData);
        if (mask && option) {
            if (qstyleoption_cast<const QStyleOptionComplex*>(option)) {
                // Title bars are not masked.
                mask->region = QRegion();
            } else {
                // Rounds the top corners and clips the two bottom corner pixels.
                const QRect r = option->rect;
                // For a rectangle of 10 by 10 at the origin, the top row loses columns 0, 1, 8 and
                // 9, the second row 0 and 9, and the bottom row 0 and 9. The notches are whole
                // pixels and do not grow with the scale.
                QRegion region(r);
                region -= QRect(r.left(), r.top(), 2, 1);
                region -= QRect(r.right() - 1, r.top(), 2, 1);
                region -= QRect(r.left(), r.top() + 1, 1, 1);
                region -= QRect(r.right(), r.top() + 1, 1, 1);
                region -= QRect(r.left(), r.bottom(), 1, 1);
                region -= QRect(r.right(), r.bottom(), 1, 1);
                mask->region = region;
            }
        }
        return 1;
    }
    default:
        return QCommonStyle::styleHint(hint, option, widget, returnData);
    }
}

// Starts from the size QCommonStyle gives, then replaces what the classic look fixes, often just
// the thickness across the control. Cases that need a particular option return the common size
// when they get another kind. Metrics and rectangles are asked through proxy(), so that sizes and
// layout stay in step.
QSize KestoStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                   const QSize& contentsSize, const QWidget* widget) const
{
    const auto sc = [this](double v) { return int(scaled(v)); };
    const QSize base = QCommonStyle::sizeFromContents(type, option, contentsSize, widget);

    switch (type) {
    case CT_PushButton: {
        const QString shape = shapeOf(widget);
        int c = contentsSize.width();
        const auto* push = qobject_cast<const QPushButton*>(widget);
        if (push && !push->text().isEmpty()) {
            c = int(c + scaled(10));
        }
        // Each end gets 10 columns, but 1 at the end named by the shape. Contents of 40 with a
        // text become 40 + 10 + 10 + 10 = 70 at scale 1, and 61 for PushLeft or PushRight.
        c += shape == QLatin1String("PushLeft") ? sc(1) : sc(10);
        c += shape == QLatin1String("PushRight") ? sc(1) : sc(10);
        // The height ignores the contents and is 19 at scale 1. Short buttons are brought up to
        // the common minimum width.
        return QSize(std::max(c, sc(50)), withLowBit(sc(18)));
    }
    case CT_ToolButton: {
        const QString shape = shapeOf(widget);
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        // The sizes below leave no margin around the icon, so they apply to the shaped tool
        // buttons alone.
        if (!button || !isShapedToolButton(shape)) {
            return base;
        }
        QSize size;
        const QIcon icon = button->icon();
        if (!icon.isNull()) {
            // 512 is just an upper bound. QIcon answers with the size it can deliver, which is
            // never larger than the one asked for.
            size = icon.actualSize(QSize(512, 512), QIcon::Normal, QIcon::Off);
            if (size.width() < 0 || size.height() < 0) {
                size = button->iconSize();
            }
        } else if (button->text().isEmpty()) {
            // A button with neither icon nor text still takes the room of an icon. One with text
            // but no icon keeps the common size.
            size = button->iconSize();
        } else {
            return base;
        }
        const auto* tool = qobject_cast<const QToolButton*>(widget);
        if (tool && tool->popupMode() == QToolButton::MenuButtonPopup) {
            // The arrow of a split button lies beside the icon, so the width grows by the arrow's
            // part.
            size.rwidth() += proxy()->pixelMetric(PM_MenuButtonIndicator, option, widget);
        }
        return size;
    }
    case CT_ComboBox: {
        const int height = withLowBit(sc(19));
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (!combo) {
            return QSize(base.width(), height);
        }
        // The common width keeps the same twelve columns of text margin at any scale, while
        // the arrow part and the frame around the edit field grow with it: above scale 1 the
        // label lost its last glyph's columns. So the width also holds the contents beside all
        // that the edit field and the label's insets take, plus room for the side bearings
        // that the measured text width leaves out. Grabbed labels needed a column per unit of
        // scale for them, rounded up: two at scales 1.5 and 2 ("MW" at scale 2, framed or not,
        // still lost its last column with one) and three at 3. sc(2) never falls below that
        // from scale 1 up, where sc(1) is a column short at 1.5. At scale 1 the common width
        // holds all that, with or without a frame.
        QStyleOptionComboBox probe = *combo;
        // The trial rectangle may have any width, because the part outside the edit field stays
        // the same. At scale 2 the arrow takes 39 and the frame 4 three times over?
        probe.rect = QRect(0, 0, base.width(), height);
        const QRect edit =
            proxy()->subControlRect(CC_ComboBox, &probe, SC_ComboBoxEditField, widget);
        const int around = probe.rect.width() - edit.width() + 2 * kComboLabelInset;
        const int fitted = contentsSize.width() + around + sc(2);
        return QSize(std::max(base.width(), fitted), height);
    }
    case CT_Splitter: {
        const int width = proxy()->pixelMetric(PM_SplitterWidth, option, widget);
        // At scale 1 the splitter is 1 wide, which is hard to grab, so widths below 4 become 3.
        // The result is square because the handle uses one side or the other by its orientation.
        const int side = width < 4 ? 3 : width;
        return QSize(side, side);
    }
    case CT_ProgressBar: {
        const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
        if (!bar) {
            return base;
        }
        // At scale 1 this is 19 and at scale 2 it is 37. The bar keeps its common length and
        // changes just across it.
        const int thickness = int(scaled(18) + 1);
        return bar->orientation == Qt::Horizontal ? QSize(base.width(), thickness)
                                                  : QSize(thickness, base.height());
    }
    case CT_MenuItem: {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!item) {
            return base;
        }
        const QFontMetrics metrics(item->font);
        const int smallIcon = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
        int height = 0;
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            // A separator without text is a plain line of 2 rows, not scaled. One with text is a
            // heading and needs a full line.
            height = item->text.isEmpty() ? 2 : metrics.lineSpacing();
        } else {
            height = metrics.height() + sc(6);
            if (!item->icon.isNull()) {
                const QSize icon = item->icon.actualSize(QSize(smallIcon, smallIcon),
                                                         QIcon::Normal, QIcon::Off);
                // The icon keeps 2 scaled rows free above and below. With a font height of 15 the
                // text asks for 21 rows at scale 1 and an icon of 16 for 20, so the text decides.
                height = std::max(height, icon.height() + 2 * sc(2));
            }
        }
        int width = contentsSize.width();
        if (item->text.contains(QLatin1Char('\t'))) {
            // A tab in the text separates the label from the shortcut; this keeps the two apart.
            width = int(width + scaled(12));
        }
        if (item->menuItemType == QStyleOptionMenuItem::DefaultItem) {
            QFont bold = item->font;
            bold.setWeight(75);
            // Adds just the difference between the bold and the plain advance, since the contents'
            // width already counts the text once.
            width += QFontMetrics(bold).horizontalAdvance(item->text)
                   - metrics.horizontalAdvance(item->text);
        }
        if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
            // Room for the submenu arrow, which follows the item's height: a height of 21 gives 17
            // / 2 = 8, plus 8, so 16 columns. The height must be final before this step.
            width += (height - 4) / 2 + 8;
        }
        width += menuItemColumnWidth(item, widget);
        if (!item->text.isEmpty()) {
            width = int(width + scaled(6));
        }
        return QSize(width, height);
    }
    case CT_MenuBarItem:
        // An empty item stays empty; without the test it would grow to 12 by 6 and leave a gap in
        // the menu bar.
        if (base.width() >= 1 && base.height() >= 1) {
            return QSize(base.width() + sc(12), base.height() + sc(6));
        }
        return base;
    case CT_Slider: {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!slider) {
            return base;
        }
        const int offset = proxy()->pixelMetric(PM_SliderTickmarkOffset, option, widget);
        int thickness = proxy()->pixelMetric(PM_SliderThickness, option, widget);
        // At scale 1 the thickness is 8 without ticks, 20 with ticks on one side and 32 with both.
        // sliderRect calls this case again to centre the slider, so a change here moves groove and
        // handle.
        if (slider->tickPosition & QSlider::TicksBelow) {
            thickness += offset;
        }
        if (slider->tickPosition & QSlider::TicksAbove) {
            thickness += offset;
        }
        return slider->orientation == Qt::Horizontal ? QSize(base.width(), thickness)
                                                     : QSize(thickness, base.height());
    }
    case CT_ScrollBar: {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!slider) {
            return base;
        }
        const int extent = proxy()->pixelMetric(PM_ScrollBarExtent, option, widget);
        // Just long enough for both arrow buttons and the shortest slider: 19 + 2 * 15 = 49 at
        // scale 1. The contents' size plays no part.
        const int length = proxy()->pixelMetric(PM_ScrollBarSliderMin, option, widget) + 2 * extent;
        return slider->orientation == Qt::Horizontal ? QSize(length, extent)
                                                     : QSize(extent, length);
    }
    case CT_SpinBox: {
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (!spin) {
            return base;
        }
        // The edit field's share of two trial widths tells how much the buttons and frame
        // take, so the width fits "1000" whatever the metrics of the subclass.
        const int h = withLowBit(sc(18));
        const int t = spin->fontMetrics.horizontalAdvance(QStringLiteral("1000"));
        QStyleOptionSpinBox trial = *spin;
        trial.rect = QRect(spin->rect.topLeft(), QSize(t + 37, h + 6));
        // Let k be what buttons and frame take. The first trial gives e1 = t + 37 - k, so the
        // second trial is t + 2 + k wide and e2 is t + 2. The sum at the end then comes to t + 2 +
        // k. With t = 28 and k = 20 these are e1 = 45, a second width of 50, e2 = 30 and a result
        // of 50.
        const QRect first = proxy()->subControlRect(CC_SpinBox, &trial, SC_SpinBoxEditField, widget);
        const int e1 = first.width();
        trial.rect.setSize(QSize(2 * t + 39 - e1, 2 * h + 6 - first.height()));
        const int e2 =
            proxy()->subControlRect(CC_SpinBox, &trial, SC_SpinBoxEditField, widget).width();
        const int frame =
            spin->frame ? proxy()->pixelMetric(PM_SpinBoxFrameWidth, option, widget) : 0;
        // The wider of two needs: the given contents with buttons and frame, or the trial's room
        // for four digits. The height is fixed and ignores the contents.
        return QSize(std::max(contentsSize.width() + h + 2 * frame, 3 * t + 41 - e1 - e2), h);
    }
    case CT_SizeGrip: {
        QPixmap skin;
        skinPixmap("skin/statusbar-resizeico.png", skin);
        // The same five rows are left out as in PM_SizeGripSize.
        return QSize(skin.width(), skin.height() - 5);
    }
    case CT_HeaderSection: {
        // Sections are sized without their icons.
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (!header) {
            return base;
        }
        // Works on a copy, because the option belongs to the caller and is still needed with its
        // icon for drawing.
        QStyleOptionHeader plain = *header;
        plain.icon = QIcon();
        return QCommonStyle::sizeFromContents(type, &plain, contentsSize, widget);
    }
    default:
        return base;
    }
}

// The custom rectangles of the colour controls are settled first. The rest adjusts Qt's rectangles
// or replaces them, and an option of the wrong kind falls back to QCommonStyle where the case
// needs a particular one.
QRect KestoStyle::subElementRect(SubElement element, const QStyleOption* option,
                                 const QWidget* widget) const
{
    if (element >= SE_CustomBase + 1 && element <= SE_CustomBase + 10) {
        // The option is checked for its kind alone; nothing in it is read. Without a complex
        // option the answer is a null rectangle.
        if (!qstyleoption_cast<const QStyleOptionComplex*>(option)) {
            return QRect();
        }
        // The colour controls have a fixed layout at the application's scale.
        const double p = currentStyleScale();
        const auto at = [p](double v) { return int(v * p); };
        switch (unsigned(element)) {
        case CustomElement::LargeFirstColor:
            return QRect(at(2), at(3), at(39), at(39));
        case CustomElement::LargeSecondColor:
            // At scale 1 the first colour covers columns 2 to 40 and rows 3 to 41, and this one
            // starts at column 21 and row 23. They overlap, so the order of drawing and of hit
            // tests decides which one wins there.
            return QRect(at(21), at(23), at(38), at(38));
        case CustomElement::LargeBlackSquare:
            return QRect(at(1), at(48), at(9), at(9));
        case CustomElement::LargeWhiteSquare:
            return QRect(at(7), at(53), at(8), at(8));
        case CustomElement::LargeAux:
            // Position and size behave differently: at scale 2 the corner moves to 84, 2 while the
            // size stays 25 by 22.
            return QRect(at(42), at(1), 25, 22);
        case CustomElement::SmallFirstColor:
            return QRect(at(2), at(2), at(19), at(19));
        case CustomElement::SmallSecondColor:
            return QRect(at(16), at(16), at(18), at(18));
        case CustomElement::SmallBlackSquare:
            return QRect(at(1), at(24), at(7), at(7));
        case CustomElement::SmallWhiteSquare:
            return QRect(at(5), at(28), at(6), at(6));
        default:
            // The range test above leaves one value for this branch, SmallAux.
            return QRect(at(24), 0, 14, 14);
        }
    }

    switch (unsigned(element)) {
    case SE_RadioButtonIndicator: {
        QRect r = QCommonStyle::subElementRect(element, option, widget);
        // The indicator grows by one row and one column. In a right-to-left layout the column is
        // added on the left, so the two layouts mirror each other.
        if (option && option->direction == Qt::RightToLeft) {
            r.adjust(-1, 0, 0, 1);
        } else {
            r.adjust(0, 0, 1, 1);
        }
        return r;
    }
    case SE_ProgressBarGroove:
    case SE_ProgressBarContents:
    case SE_ProgressBarLabel:
        // Groove, contents and label share the whole rectangle, so the label lies over the bar and
        // takes no length from it.
        return option ? option->rect : QRect();
    case SE_HeaderLabel:
        return QCommonStyle::subElementRect(element, option, widget).adjusted(1, 0, -1, 0);
    case SE_TabWidgetTabContents: {
        const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option);
        if (!frame) {
            return QCommonStyle::subElementRect(element, option, widget);
        }
        // The contents are measured from the tab pane, not from Qt's contents rectangle. Without a
        // frame line they fill the pane; ScrollOver gives up the top row alone, other shapes 2
        // pixels on every side.
        QRect pane = QCommonStyle::subElementRect(SE_TabWidgetTabPane, option, widget);
        if (frame->lineWidth > 0) {
            if (shapeOf(widget) == QLatin1String("ScrollOver")) {
                pane.setTop(pane.top() + 1);
            } else {
                pane.adjust(2, 2, -2, -2);
            }
        }
        return pane;
    }
    case SE_GroupBoxLayoutItem: {
        const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (!group) {
            return QCommonStyle::subElementRect(element, option, widget);
        }
        QRect r = group->rect;
        // A box with a title or a check box tells the layout that it starts 2 rows lower, which
        // brings it that much closer to the item above.
        if (group->subControls & (SC_GroupBoxCheckBox | SC_GroupBoxLabel)) {
            r.setTop(r.top() + 2);
        }
        return r;
    }
    case SE_TabBarTabLeftButton:
    case SE_TabBarTabRightButton: {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (!tab) {
            return QCommonStyle::subElementRect(element, option, widget);
        }
        // Qt's placement of the side buttons, with a padding that follows the UI scale.
        const int padding = int(4 * currentStyleScale());
        // The shifts are given for a tab on the north side. The steps below turn them for the
        // other sides: south reverses the vertical one, vertical tabs exchange the two and reverse
        // both, and west reverses the horizontal one again. A vertical shift of 2 ends as a
        // horizontal 2 for west and -2 for east.
        int verticalShift = proxy()->pixelMetric(PM_TabBarTabShiftVertical, tab, widget);
        int horizontalShift = proxy()->pixelMetric(PM_TabBarTabShiftHorizontal, tab, widget);
        const bool vertical = isVerticalTab(tab->shape);
        if (tab->shape == QTabBar::RoundedSouth || tab->shape == QTabBar::TriangularSouth) {
            verticalShift = -verticalShift;
        }
        if (vertical) {
            std::swap(horizontalShift, verticalShift);
            horizontalShift = -horizontalShift;
            verticalShift = -verticalShift;
        }
        if (tab->shape == QTabBar::RoundedWest || tab->shape == QTabBar::TriangularWest) {
            horizontalShift = -horizontalShift;
        }
        QRect tr = tab->rect;
        tr.adjust(0, 0, horizontalShift, verticalShift);
        // A selected tab gets its shift taken back and keeps its own rectangle; the others are
        // centred in the shifted one.
        if (tab->state & State_Selected) {
            tr.setBottom(tr.bottom() - verticalShift);
            tr.setRight(tr.right() - horizontalShift);
        }
        const bool left = element == SE_TabBarTabLeftButton;
        const QSize size = left ? tab->leftButtonSize : tab->rightButtonSize;
        const int w = size.width();
        const int h = size.height();
        // Half a pixel goes down in the height but is dropped in the width: a spare of 9 gives 5
        // here and 4 below.
        const int midHeight = qCeil(double(tr.height() - h) / 2);
        const int midWidth = (tr.width() - w) / 2;
        if (!vertical) {
            // For a tab at column 100 that is 80 wide, with a button of 16 and a padding of 4, the
            // left button starts at 104 and the right one at 179 - 16 - 4 = 159. visualRect then
            // swaps the sides for right-to-left layouts.
            const QRect r = left ? QRect(tab->rect.x() + padding, midHeight, w, h)
                                 : QRect(tab->rect.right() - w - padding, midHeight, w, h);
            return visualRect(tab->direction, tab->rect, r);
        }
        const bool westward =
            tab->shape == QTabBar::RoundedWest || tab->shape == QTabBar::TriangularWest;
        // True places the button at the tab's lower end, counted up from the bottom. For a west
        // tab 80 high with a button of 16 and a padding of 4, the left button is 60 rows down and
        // the right one 4. East tabs have them the other way round.
        const bool atTheTop = westward ? left : !left;
        return atTheTop ? QRect(midWidth, tr.y() + tab->rect.height() - padding - h, w, h)
                        : QRect(midWidth, tr.y() + padding, w, h);
    }
    case SE_TabBarTabText: {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (!tab) {
            return QCommonStyle::subElementRect(element, option, widget);
        }
        QRect text;
        // Uses the same layout as the icon, which is why the text rectangle already leaves the
        // icon's room free. For vertical tabs it comes in the turned coordinates that layoutTab
        // describes.
        layoutTab(tab, widget, &text, nullptr);
        return text;
    }
    case SE_ToolBarHandle: {
        if (!option || qstyleoption_cast<const QStyleOptionToolBar*>(option)) {
            return QCommonStyle::subElementRect(element, option, widget);
        }
        const QMargins margins = widget ? widget->contentsMargins() : QMargins();
        // Asked without proxy(), so a proxy style's handle width has no effect here, while a
        // subclass override still has. The strip runs down the left of a horizontal bar and along
        // the top of a vertical one.
        const int extent = pixelMetric(PM_ToolBarHandleExtent, option, widget);
        const QRect& r = option->rect;
        if (option->state & State_Horizontal) {
            return QRect(QPoint(margins.left(), margins.top()),
                         QPoint(margins.left() + extent - 1,
                                margins.top() + r.height() - 1 - margins.bottom()));
        }
        return QRect(QPoint(margins.left(), margins.top()),
                     QPoint(margins.left() + r.width() - 1 - margins.right(),
                            margins.top() + extent - 1));
    }
    default:
        return QCommonStyle::subElementRect(element, option, widget);
    }
}

// Works out every part as a stretch along the bar and turns it into a rectangle at the end, so
// both orientations share the arithmetic. The parts depend on each other: the page areas follow
// the slider, and the slider follows the length left between the buttons.
QRect KestoStyle::scrollBarRect(const QStyleOptionSlider* option, SubControl subControl,
                                const QWidget* widget) const
{
    const bool horizontal = option->orientation == Qt::Horizontal;
    const QRect& r = option->rect;
    const int extent = proxy()->pixelMetric(PM_ScrollBarExtent, option, widget);
    const int sliderMin = proxy()->pixelMetric(PM_ScrollBarSliderMin, option, widget);
    const bool over = shapeOf(widget) == QLatin1String("ScrollOver");
    const int length = horizontal ? r.width() : r.height();
    // The track between the buttons. It goes negative when the bar is shorter than both buttons;
    // the slider length is then capped to the same negative number and its rectangle comes out
    // invalid.
    const int maxlen = length - 2 * extent;

    // In 64 bits: a bar over the whole int range overflows maxlen * pageStep and the
    // denominator. A denominator of 0 or below (a page step of minus the range) has no
    // meaningful proportion and is laid out like an empty range.
    const std::int64_t range = std::int64_t(option->maximum) - option->minimum;
    const std::int64_t denominator = range + option->pageStep;
    std::int64_t slider = maxlen;
    if (range != 0 && denominator > 0) {
        // The slider takes the share of the track that one page has in the whole. A track of 170
        // with a range of 100 and a page of 20 gives 170 * 20 / 120 = 28. A page of 10 gives 15,
        // which is raised to the minimum of 19.
        slider = std::int64_t(maxlen) * option->pageStep / denominator;
        if (slider < sliderMin || range >= (std::int64_t(1) << 30)) {
            slider = sliderMin;
        }
        // Comes after the minimum, so that on a short bar the slider fills the track and does not
        // run over the buttons.
        slider = std::min<std::int64_t>(slider, maxlen);
    }
    const int g = int(slider);
    // The handle can travel over the track less its own length, and the first button shifts the
    // whole by its extent. With no travel left the slider sits directly after that button.
    const int start = extent + sliderPositionFromValue(option->minimum, option->maximum,
                                                       option->sliderPosition, maxlen - g,
                                                       option->upsideDown);
    const bool enabled = option->state & State_Enabled;
    // With ScrollOver the last button begins one pixel earlier, and the page area before it ends
    // one pixel earlier to match.
    const int addLineLength = over ? extent + 1 : extent;

    // Positions along the bar, [from, to] inclusive.
    int from = 0;
    int to = -1;
    switch (subControl) {
    case SC_ScrollBarSubLine:
        from = 0;
        to = extent - 1;
        break;
    case SC_ScrollBarAddLine:
        from = length - addLineLength;
        to = length - 1;
        break;
    case SC_ScrollBarSubPage:
        from = extent;
        // The page areas meet in the middle of the slider and leave no gap under it. With a slider
        // of 28 starting at 15 in a bar of 200, this one covers 15 to 28 and the other 29 to 184.
        // A disabled bar has no slider, so they meet in the middle of the bar.
        to = (enabled ? start + g / 2 : length / 2) - 1;
        break;
    case SC_ScrollBarAddPage:
        from = enabled ? start + g / 2 : length / 2;
        to = length - addLineLength - 1;
        break;
    case SC_ScrollBarSlider:
        if (!enabled) {
            return QRect();
        }
        from = start;
        to = start + g - 1;
        break;
    case SC_ScrollBarGroove:
        from = extent;
        to = length - extent - 1;
        break;
    default:
        return QCommonStyle::subControlRect(CC_ScrollBar, option, subControl, widget);
    }

    // An inverted stretch gives a width or height of 0 or less. Such a rectangle is returned as it
    // is, since mirroring has no meaning for it.
    const QRect result = horizontal ? QRect(r.x() + from, r.y(), to - from + 1, r.height())
                                    : QRect(r.x(), r.y() + from, r.width(), to - from + 1);
    return result.isValid() ? visualRect(option->direction, r, result) : result;
}

// Lays the groove and the handle around a common centre line; tick marks are left to QCommonStyle.
// Nothing is mirrored at the end, because QSlider already puts a right-to-left layout into
// upsideDown.
QRect KestoStyle::sliderRect(const QStyleOptionSlider* option, SubControl subControl,
                             const QWidget* widget) const
{
    if (subControl != SC_SliderGroove && subControl != SC_SliderHandle) {
        return QCommonStyle::subControlRect(CC_Slider, option, subControl, widget);
    }
    const QRect& r = option->rect;
    const bool horizontal = option->orientation == Qt::Horizontal;
    // Only ticks above (left) need room before the groove; ticks below (right) take theirs
    // after it, inside the height that CT_Slider added for them.
    const int before = (option->tickPosition & QSlider::TicksAbove)
                         ? proxy()->pixelMetric(PM_SliderTickmarkOffset, option, widget)
                         : 0;
    const int control = proxy()->pixelMetric(PM_SliderControlThickness, option, widget);
    const int thickness = proxy()->pixelMetric(PM_SliderThickness, option, widget);
    // The distance by which the handle stands out on each side of the groove, 1 at scale 1.
    const int half = (thickness - control) / 2;

    // The slider's own size is centred across the rectangle.
    const QSize contents = proxy()->sizeFromContents(CT_Slider, option, r.size(), widget);
    int x0 = r.left();
    int y0 = r.top();
    if (horizontal) {
        const int spare = r.height() - contents.height();
        // A spare of 1 cannot be split evenly and is ignored. A negative one, when the widget is
        // thinner than its own size, leaves the slider at the edge.
        if (spare >= 2) {
            y0 += spare / 2;
        }
    } else {
        const int spare = r.width() - contents.width();
        if (spare >= 2) {
            x0 += spare / 2;
        }
    }

    if (subControl == SC_SliderGroove) {
        // Without ticks above, the groove is set in by the handle's overhang. In a height of 40 at
        // scale 1 the slider of 8 starts at row 16, the groove covers 17 to 22 and the handle 16
        // to 23.
        const int m = before != 0 ? before : half;
        return horizontal
                 ? QRect(QPoint(x0, y0 + m), QPoint(r.right(), y0 + m + control - 1))
                 : QRect(QPoint(x0 + m, y0), QPoint(x0 + m + control - 1, r.bottom()));
    }
    const int length = proxy()->pixelMetric(PM_SliderLength, option, widget);
    const int space = proxy()->pixelMetric(PM_SliderSpaceAvailable, option, widget);
    const int pos = sliderPositionFromValue(option->minimum, option->maximum,
                                            option->sliderPosition, space, option->upsideDown);
    // Moves the handle back by its overhang so that it stays centred on the groove. With ticks
    // above at scale 1 the groove starts 12 rows down and the handle 11.
    const int o = before > 0 ? before - half : 0;
    return horizontal ? QRect(x0 + pos, y0 + o, length, thickness)
                      : QRect(x0 + o, y0 + pos, thickness, length);
}

// Takes Qt's popup rectangle and widens it until the longest item fits when drawn as a menu item.
// Position and height stay as Qt gives them.
QRect KestoStyle::comboPopupRect(const QStyleOptionComboBox* option, const QWidget* widget) const
{
    QRect popup = QCommonStyle::subControlRect(CC_ComboBox, option, SC_ComboBoxListBoxPopup, widget);
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    // Only a popup list draws its items as menu items; the plain list draws them itself.
    if (!combo || !proxy()->styleHint(SH_ComboBox_Popup, option, widget)) {
        return popup;
    }
    const QAbstractItemView* view = combo->view();
    // A stand-alone menu item with the properties that affect the margins, so that
    // menuItemTextMargins answers for the popup as it does for real items. It must describe the
    // items as the popup draws them, or the width will not match.
    QStyleOptionMenuItem item;
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.checkType = QStyleOptionMenuItem::NonExclusive;
    item.tabWidth = 0;
    // As the popup's items get it: the view's icon size, or the small icon size, plus 4.
    item.maxIconWidth = (view->iconSize().isValid()
                             ? view->iconSize().width()
                             : view->style()->pixelMetric(PM_SmallIconSize, nullptr, view))
                      + 4;
    const QMargins label = menuItemTextMargins(&item, widget);

    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant font = combo->itemData(i, Qt::FontRole);
        // Each item may bring its own font, so each is measured with its own metrics; items
        // without one use the combo box's. The loop visits every item, and an empty combo box
        // leaves the width at 0.
        const QFontMetrics metrics(font.canConvert<QFont>() ? font.value<QFont>() : combo->font());
        widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    }
    // Around the view's viewport: the frames of the view and of the popup window, and the
    // popup's layout margins.
    int frames = view->contentsMargins().left() + view->contentsMargins().right();
    if (const QWidget* container = view->parentWidget()) {
        frames += container->contentsMargins().left() + container->contentsMargins().right();
        if (const QLayout* layout = container->layout()) {
            frames += layout->contentsMargins().left() + layout->contentsMargins().right();
        }
    }
    // The popup can grow but not shrink. Margins of 20 and 10, a text of 120 and frames of 4 ask
    // for 154 columns; a wider rectangle from Qt is kept.
    popup.setWidth(std::max(popup.width(), label.left() + widest + label.right() + frames));
    return popup;
}

// Lays out the parts of the complex controls, mirrored for right-to-left layouts where the parts
// have sides. A break, taken for an option of the wrong kind or a part not handled here, leads to
// QCommonStyle at the end.
QRect KestoStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                 SubControl subControl, const QWidget* widget) const
{
    switch (control) {
    case CC_SpinBox: {
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (!spin || subControl == SC_SpinBoxFrame) {
            break;
        }
        const QRect& r = spin->rect;
        const int bw = withLowBit(int(scaled(18)));
        // Even a spin box without a frame keeps one pixel free around the edit field.
        const int fw = spin->frame ? proxy()->pixelMetric(PM_SpinBoxFrameWidth, spin, widget) : 1;
        // An odd height leaves one row over, and the lower button takes it: of 19 rows the upper
        // button gets 9 and the lower one 10.
        const int h = r.height() / 2;
        const bool noButtons = spin->buttonSymbols == QAbstractSpinBox::NoButtons;
        QRect result;
        switch (subControl) {
        case SC_SpinBoxUp:
            if (noButtons) {
                return QRect();
            }
            result = QRect(r.right() - bw + 1, r.top(), bw, h);
            break;
        case SC_SpinBoxDown:
            if (noButtons) {
                return QRect();
            }
            result = QRect(QPoint(r.right() - bw + 1, r.top() + h), QPoint(r.right(), r.bottom()));
            break;
        case SC_SpinBoxEditField:
            // The edit field ends right before the buttons. In a box 60 wide at scale 1 it covers
            // columns 1 to 40 and the buttons 41 to 59. Without buttons it runs on to the frame.
            // CT_SpinBox measures this rectangle to find its width.
            result = QRect(QPoint(r.left() + fw, r.top() + fw),
                           QPoint(r.right() - (noButtons ? fw : bw), r.bottom() - fw));
            break;
        default:
            return QCommonStyle::subControlRect(control, option, subControl, widget);
        }
        return visualRect(spin->direction, r, result);
    }
    case CC_ComboBox: {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (!combo) {
            break;
        }
        const QRect& r = combo->rect;
        const int aw = withLowBit(int(scaled(19)));
        // Asked without option or widget, so the frame is the same for every combo box, whether or
        // not it draws one.
        const int fw = proxy()->pixelMetric(PM_DefaultFrameWidth);
        switch (subControl) {
        case SC_ComboBoxEditField:
            // A frame's width also stays free before the arrow. In a box 60 wide at scale 1 the
            // edit field covers columns 2 to 38, the arrow 41 to 59, and 39 and 40 remain empty.
            // CT_ComboBox relies on this rectangle for its width.
            return visualRect(combo->direction, r,
                              QRect(QPoint(r.left() + fw, r.top() + fw),
                                    QPoint(r.right() - aw - fw, r.bottom() - fw)));
        case SC_ComboBoxArrow:
            return visualRect(combo->direction, r,
                              QRect(QPoint(r.right() - aw + 1, r.top()), r.bottomRight()));
        case SC_ComboBoxListBoxPopup:
            return comboPopupRect(combo, widget);
        default:
            break;
        }
        break;
    }
    case CC_ScrollBar:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            return scrollBarRect(slider, subControl, widget);
        }
        break;
    case CC_Slider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            return sliderRect(slider, subControl, widget);
        }
        break;
    case CC_GroupBox: {
        const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (!group) {
            break;
        }
        const QRect& r = group->rect;
        if (subControl == SC_GroupBoxCheckBox || subControl == SC_GroupBoxLabel) {
            QFont font = widget ? widget->font() : QApplication::font();
            // The title is measured in bold, at the cost of a wider rectangle than the widget's
            // plain font needs. The added space leaves a gap after the text, and the mnemonic flag
            // keeps the ampersand out of the width.
            font.setWeight(75);
            const QFontMetrics fm(font);
            const int tw = fm.size(Qt::TextShowMnemonic, group->text + QLatin1Char(' ')).width();
            const QRect top(QPoint(r.left() + int(scaled(8)), r.top()),
                            QPoint(r.right() - int(scaled(8)), r.top() + fm.height() - 1));
            const int iw = proxy()->pixelMetric(PM_IndicatorWidth, option, widget);
            const int ih = proxy()->pixelMetric(PM_IndicatorHeight, option, widget);
            const int d = proxy()->pixelMetric(PM_CheckBoxLabelSpacing, option, widget) + iw - 1;
            const bool hasCheck = group->subControls & SC_GroupBoxCheckBox;
            // Check box and title are aligned as one block, so a centred title stays centred
            // together with its box. alignedRect also turns left and right around for
            // right-to-left layouts.
            const QRect block =
                alignedRect(group->direction, group->textAlignment,
                            QSize(hasCheck ? tw + d : tw, fm.height()), top);
            if (!hasCheck) {
                return block;
            }
            const bool rtl = group->direction == Qt::RightToLeft;
            if (subControl == SC_GroupBoxCheckBox) {
                const int x = rtl ? block.right() - iw + 1 : block.left();
                return QRect(x, block.top() + (fm.height() - ih) / 2, iw, ih);
            }
            // Either way the label keeps the width of the title. With an indicator of 13 and a
            // spacing of 6, d is 18: the label starts 16 columns into the block and ends 2 before
            // its end, so it sits 2 columns closer to the box.
            return rtl ? block.adjusted(0, 0, -d, 0) : block.adjusted(d - 2, 0, -2, 0);
        }
        if (subControl == SC_GroupBoxFrame || subControl == SC_GroupBoxContents) {
            const bool hasTitle =
                !group->text.isEmpty() || (group->subControls & SC_GroupBoxCheckBox);
            const int th = hasTitle ? group->fontMetrics.height() : 0;
            const int alignment =
                proxy()->styleHint(SH_GroupBox_TextLabelVerticalAlignment, option, widget);
            // The frame line runs through the middle of the title, below it, or at the very top,
            // by the vertical alignment hint. A title 15 high puts it at row 7, 15 or 0.
            const int o = (alignment & Qt::AlignVCenter) ? th / 2
                        : (alignment & Qt::AlignTop)   ? th
                                                        : 0;
            if (subControl == SC_GroupBoxFrame) {
                return QRect(QPoint(r.left(), o), QPoint(r.right(), r.bottom()));
            }
            const bool flat = (group->features & QStyleOptionFrame::Flat)
                           || (widget && widget->inherits("Q3GroupBox"));
            const int f = flat ? 0 : proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget);
            // The contents start below the full title, wherever the frame line runs: at row 17 for
            // a title of 15 and a frame of 2. Flat boxes have no frame to keep clear of.
            return QRect(QPoint(r.left() + f, th + f), QPoint(r.right() - f, r.bottom() - f));
        }
        break;
    }
    default:
        break;
    }
    return QCommonStyle::subControlRect(control, option, subControl, widget);
}

// Tests the parts that lie on top first and leaves the rest to QCommonStyle. The rectangles come
// through proxy(), so a hit matches what a proxy style lays out.
QStyle::SubControl KestoStyle::hitTestComplexControl(ComplexControl control,
                                                      const QStyleOptionComplex* option,
                                                      const QPoint& position,
                                                      const QWidget* widget) const
{
    if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
        if (control == CC_ScrollBar) {
            // The page areas reach under the slider, so the slider goes first.
            if (proxy()->subControlRect(control, option, SC_ScrollBarSlider, widget)
                    .contains(position)) {
                return SC_ScrollBarSlider;
            }
        } else if (control == CC_Slider) {
            // The handle lies over the groove, so it must be tested before it; otherwise a press
            // on the handle would count as one on the groove.
            const QRect handle = proxy()->subControlRect(control, slider, SC_SliderHandle, widget);
            if (handle.isValid() && handle.contains(position)) {
                return SC_SliderHandle;
            }
            const QRect groove = proxy()->subControlRect(control, slider, SC_SliderGroove, widget);
            if (groove.isValid() && groove.contains(position)) {
                return SC_SliderGroove;
            }
        }
    }
    return QCommonStyle::hitTestComplexControl(control, option, position, widget);
}

// Called because the layout spacing metrics answer -1. The first rule that matches decides, so
// their order is part of the result. The distances are plain pixels and do not follow the scale.
int KestoStyle::layoutSpacing(QSizePolicy::ControlType control1,
                              QSizePolicy::ControlType control2, Qt::Orientation orientation,
                              const QStyleOption* /*option*/, const QWidget* /*widget*/) const
{
    using CT = QSizePolicy;
    const bool horizontal = orientation == Qt::Horizontal;
    if (control2 == CT::ButtonBox) {
        return 11;
    }
    if (control1 == CT::ButtonBox || control2 == CT::ButtonBox || control1 == CT::PushButton
        || control2 == CT::PushButton) {
        return horizontal ? 10 : 9;
    }
    // Stands before the rules for check boxes and radio buttons: a label followed by a check box
    // gets 6, where the later rule would give 8 in a row.
    if (control1 == CT::Label) {
        switch (control2) {
        case CT::RadioButton:
        case CT::Slider:
        case CT::SpinBox:
        case CT::ToolButton:
        case CT::DefaultType:
        case CT::CheckBox:
        case CT::ComboBox:
        case CT::Label:
        case CT::LineEdit:
            return 6;
        default:
            break;
        }
    }
    const auto isToggle = [](CT::ControlType c) {
        return c == CT::CheckBox || c == CT::RadioButton;
    };
    if (isToggle(control1) && isToggle(control2)) {
        if (horizontal) {
            return 8;
        }
        // Stacked radio buttons stand closest, 1 apart. As soon as a check box is one of the two,
        // the gap is 2.
        return control1 == CT::RadioButton && control2 == CT::RadioButton ? 1 : 2;
    }
    if (horizontal && isToggle(control2)) {
        return 8;
    }
    const auto isBox = [](CT::ControlType c) {
        return c == CT::Frame || c == CT::GroupBox || c == CT::TabWidget;
    };
    // Whatever is left gets 11 if either side is a framed container and 6 otherwise.
    return isBox(control1) || isBox(control2) ? 11 : 6;
}

// Keeps Qt's own pictures. The style's named icons are given out by standardIcon alone.
QPixmap KestoStyle::standardPixmap(StandardPixmap pixmap, const QStyleOption* option,
                                   const QWidget* widget) const
{
    return QCommonStyle::standardPixmap(pixmap, option, widget);
}

QIcon KestoStyle::standardIcon(StandardPixmap pixmap, const QStyleOption* option,
                               const QWidget* widget) const
{
    const char* name = nullptr;
    switch (pixmap) {
    case SP_MessageBoxInformation: name = "std/MessageBoxInformation"; break;
    case SP_MessageBoxWarning: name = "std/MessageBoxWarning"; break;
    case SP_MessageBoxCritical: name = "std/MessageBoxCritical"; break;
    case SP_MessageBoxQuestion: name = "std/MessageBoxQuestion"; break;
    case SP_FileDialogToParent: name = "std/to_parent"; break;
    case SP_FileDialogNewFolder: name = "std/new_folder"; break;
    case SP_FileDialogDetailedView: name = "std/view_detail"; break;
    case SP_FileDialogContentsView: name = "std/view_thumb"; break;
    case SP_FileDialogListView: name = "std/view_list"; break;
    case SP_ArrowBack: name = "std/arrow_back"; break;
    case SP_ArrowForward: name = "std/arrow_forward"; break;
    default: break;
    }
    // A pixmap without a name in the list, or a name whose icon comes back null, ends with the
    // icon of QCommonStyle.
    if (name) {
        const QIcon icon = iconByName(QLatin1String(name), QSize(-1, -1));
        if (!icon.isNull()) {
            // Recorded on the button so that it picks the icon up again by name when it is
            // polished under another style. The button is the caller's, only its dynamic
            // property changes.
            if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
                const_cast<QAbstractButton*>(button)->setProperty("kestoIcon",
                                                                  QLatin1String(name));
            }
            return icon;
        }
    }
    return QCommonStyle::standardIcon(pixmap, option, widget);
}

QPixmap KestoStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                        const QStyleOption* option) const
{
    // A palette that does not grey disabled text does not grey disabled icons either.
    if (option && mode == QIcon::Disabled
        && option->palette.color(QPalette::Active, QPalette::WindowText)
               == option->palette.color(QPalette::Disabled, QPalette::WindowText)) {
        // Changes just the local copy of the mode; the pixmap then goes through QCommonStyle as an
        // active one and is not greyed.
        mode = QIcon::Active;
    }
    return QCommonStyle::generatedIconPixmap(mode, pixmap, option);
}

// Draws the text with the pen of the given role and puts the caller's pen back on every path that
// changed it. Disabled text may be dithered or etched, by the style hints; dithering comes first
// and excludes etching.
void KestoStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                              const QPalette& palette, bool enabled, const QString& text,
                              QPalette::ColorRole textRole) const
{
    if (text.isEmpty()) {
        return;
    }
    const QPen savedPen = painter->pen();
    if (textRole != QPalette::NoRole) {
        // Takes the colour from the palette's current group but keeps the width of the caller's
        // pen.
        painter->setPen(QPen(palette.brush(textRole), savedPen.widthF()));
    }
    // The rectangle gains a row at the top. Text aligned to the top moves up by one row, centred
    // text by about half a row, and text aligned to the bottom stays.
    const QRect textRect = rect.adjusted(0, -1, 0, 0);

    if (!enabled && proxy()->styleHint(SH_DitherDisabledText)) {
        QRect bounds;
        painter->drawText(textRect, flags, text, &bounds);
        // The pattern is laid over the finished text in the background colour, so it has to come
        // after drawText, which also supplies the bounds.
        painter->fillRect(bounds, QBrush(painter->background().color(), Qt::Dense5Pattern));
        painter->setPen(savedPen);
        return;
    }
    if (!enabled && proxy()->styleHint(SH_EtchDisabledText)) {
        const QColor role = palette.color(QPalette::Inactive, textRole);
        // A weighted brightness with weights that add up to 32, so the limit is a grey of 4512 /
        // 32 = 141. A grey of 140 gives 4480 and counts as dark; 141 does not.
        const bool dark = 11 * role.red() + 16 * role.green() + 5 * role.blue() < 4512;
        const QPen pen = painter->pen();
        QPen etch = pen;
        etch.setColor(dark ? palette.color(QPalette::Light) : QColor(180, 180, 180));
        painter->setPen(etch);
        // The etched copy is shifted by 1 at scale 1, by 1.5 at scale 2 and by 2 at scale 3. It is
        // drawn first so that the text itself lies over it.
        const double offset = (styleScale - 1) * 0.5 + 1;
        painter->drawText(QRectF(textRect).translated(offset, offset), flags, text);
        painter->setPen(pen);
    }
    painter->drawText(textRect, flags, text);
    painter->setPen(savedPen);
}

// Shares a tab out between side buttons, icon and text, so that the text query and the drawing can
// use one layout. Either result pointer may be null. The icon rectangle is written only when the
// tab has an icon, so the caller must set it beforehand.
void KestoStyle::layoutTab(const QStyleOptionTab* option, const QWidget* widget, QRect* textRect,
                           QRect* iconRect) const
{
    const QRect& r = option->rect;
    const bool vertical = isVerticalTab(option->shape);
    const bool rounded = isRoundedTab(option->shape);
    // A vertical tab is laid out as a horizontal one at the origin with width and height
    // exchanged. Its results are in these turned coordinates, and the painter has to be rotated
    // before they are used.
    QRect tr = vertical ? QRect(0, 0, r.height(), r.width()) : r;

    int sv = proxy()->pixelMetric(PM_TabBarTabShiftVertical, option, widget);
    if (option->shape == QTabBar::RoundedSouth || option->shape == QTabBar::TriangularSouth) {
        sv = -sv;
    }
    const int sh = proxy()->pixelMetric(PM_TabBarTabShiftHorizontal, option, widget);
    const int hpad = rounded ? proxy()->pixelMetric(PM_TabBarTabHSpace, option, widget) / 2 : 2;
    const int vs = proxy()->pixelMetric(PM_TabBarTabVSpace, option, widget);

    // Extends the area by half the vertical padding above and below. The centre stays where it is,
    // while tall text gains room.
    tr.setTop(tr.top() - vs / 2);
    tr.setBottom(tr.bottom() + vs / 2);
    if ((option->state & State_Selected) && rounded) {
        tr.setRight(tr.right() - sh);
    } else {
        tr.setTop(tr.top() + sv);
    }

    // The side buttons and the icon are spaced at the application's scale.
    const int p = int(4 * currentStyleScale());
    const auto extentOf = [vertical, p](const QSize& size) {
        // A button takes its length along the tab plus padding on both sides; without one a single
        // padding remains. A size of 0 by 0 is valid to Qt and still gets both paddings.
        return size.isValid() ? (vertical ? size.height() : size.width()) + 2 * p : p;
    };
    int left = extentOf(option->leftButtonSize);
    const int right = extentOf(option->rightButtonSize);

    if (!option->icon.isNull()) {
        QSize size = option->iconSize;
        if (!size.isValid()) {
            const int extent = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
            size = QSize(extent, extent);
        }
        // The icon may be smaller than asked for. The size it really has is used from here on, so
        // the text moves up close to it.
        size = option->icon.actualSize(
            size, (option->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled,
            (option->state & State_Selected) ? QIcon::On : QIcon::Off);
        QRect icon(tr.left() + left, (tr.top() + tr.bottom()) / 2 - size.height() / 2 + 1,
                   size.width(), size.height());
        if (!vertical) {
            icon = visualRect(option->direction, r, icon);
        }
        if (iconRect) {
            *iconRect = icon;
        }
        // Must happen even when no icon rectangle is wanted: SE_TabBarTabText passes null for it,
        // and its text would otherwise start under the icon.
        left += p + size.width();
    }

    if (textRect) {
        // The larger of padding and used length counts, not their sum. A rounded tab at scale 1
        // with an icon of 16 and no buttons has 4 + 4 + 16 = 24 used on the left and 4 on the
        // right, so the text is set in by 24 and by 12.
        QRect text = tr.adjusted(std::max(hpad, left), 0, -std::max(hpad, right), 0);
        if (!vertical) {
            text = visualRect(option->direction, r, text);
        }
        *textRect = text;
    }
}

} // namespace Kesto::Style
