/*
 * Paints controls for this style: drawControl switches on the element, checks that the option has
 * the expected type, and either paints in place or hands over to a member routine for tabs, menu
 * items, scroll bars, combo labels, frames, swatches or header tabs. Elements it does not handle
 * go to KestoStyle. Colours come from the option's palette, from theme roles read through ownColor
 * or extendedColor, and from dynamic properties on the widget or its parent. The painter belongs
 * to the caller, so changes are mostly bracketed by save and restore or by a guard, or put back by
 * hand. Geometry is computed for left-to-right layouts and, where direction matters, mirrored just
 * before drawing.
 */
#include "style/modern/ModernStyle.h"

#include "style/FakeDisabledScope.h"
#include "style/PaintUtils.h"
#include "style/StylePaint.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/kesto/KestoStyleOptions.h"
#include "style/modern/ModernDrawRoutines.h"

#include <QApplication>
#include <qdrawutil.h>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <cmath>

namespace Kesto::Style {

namespace {

using Role = ExtendedColorRole;

// The tab-base side of a tab: 0 bottom (north tabs), 1 top (south), 2 right (west), 3 left
// (east).
int tabBaseSide(QTabBar::Shape shape)
{
    // Rounded and triangular shapes share a side. North shapes fall to the default, so an
    // unexpected value is also treated as a north tab.
    switch (shape) {
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth:
        return 1;
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest:
        return 2;
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast:
        return 3;
    default:
        return 0;
    }
}

// Yields null for a null widget, so callers can look up a parent flag without first testing their
// optional widget.
QWidget* parentOf(const QWidget* widget)
{
    return widget ? widget->parentWidget() : nullptr;
}

} // namespace

// An option of the wrong type makes qstyleoption_cast return null, and the case then returns
// without painting instead of falling back to KestoStyle. A whole tab is drawn by calling
// drawControl again for its shape and its label, so those two cases must remain usable on their
// own.
void ModernStyle::drawControl(ControlElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const
{
    // Built before the null test, so it must accept a null option. It has to outlive the switch,
    // because the item view case asks whether it is active.
    const FakeDisabledScope fakeDisabled(option, widget);
    if (!option) {
        KestoStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRect& rect = option->rect;
    const QPalette& palette = option->palette;
    const bool enabled = option->state & State_Enabled;
    const bool hovered = option->state & State_MouseOver;

    // The cast to unsigned lets CustomControl values stand as case labels beside Qt's own
    // ControlElement values.
    switch (unsigned(element)) {
    case CE_MenuItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            drawMenuItem(item, painter, widget);
        }
        return;
    case CE_PushButtonLabel: {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (!button) {
            return;
        }
        // Only the top edge moves up, so the rectangle grows by one pixel and vertically centred
        // text rises by half a pixel.
        QRect textRect = rect.adjusted(0, -1, 0, 0);
        int flags = Qt::AlignVCenter | mnemonicFlags(this, button, widget);
        if (shapeOf(widget) == QLatin1String("PushWrapText")) {
            flags |= Qt::TextWordWrap;
        }
        // The room for the menu arrow is taken off before the icon is placed, so that icon and
        // text are arranged in the space that remains.
        if (button->features & QStyleOptionButton::HasMenu) {
            trimForMenuIndicator(textRect, pixelMetric(PM_MenuButtonIndicator, button, widget),
                                 button->direction);
        }
        // The pressed or checked shift is applied to the shared rectangle before the icon position
        // is derived from it, which makes icon and text move together.
        if (button->state & (State_On | State_Sunken)) {
            textRect.translate(pixelMetric(PM_ButtonShiftHorizontal, button, widget),
                               pixelMetric(PM_ButtonShiftVertical, button, widget));
        }
        if (!button->icon.isNull()) {
            const QIcon::State state = (button->state & State_On) ? QIcon::On : QIcon::Off;
            const QPixmap pixmap = button->icon.pixmap(windowHandleOf(widget), button->iconSize,
                                                       buttonIconMode(button->state), state);
            // Pixmap sizes are in device pixels, while layout works in logical ones. A pixmap 32
            // pixels wide with ratio 2 therefore counts as 16 here; without the division it would
            // be placed as if twice as large.
            const double ratio = pixmap.devicePixelRatioF();
            const QSize iconSize(int(pixmap.width() / ratio), int(pixmap.height() / ratio));
            // The text width plus 4 pixels of gap is reserved beside the icon. An icon without
            // text reserves nothing, so the gap does not push it off centre.
            const int textShare = button->text.isEmpty()
                ? 0
                : button->fontMetrics.boundingRect(textRect, flags, button->text).width() + 4;
            const QRect iconRect
                = placeLabelIcon(textRect, iconSize, textShare, button->direction, textRect);
            // Beside an icon the text starts at the left of its rectangle; centring is kept for
            // buttons that have no icon.
            flags |= Qt::AlignLeft;
            drawPixmapInRect(painter, iconRect, pixmap);
        } else {
            flags |= Qt::AlignHCenter;
        }
        // A disabled button keeps the plain label, whatever its checked or pressed state.
        const bool highlighted = enabled && (hovered || (button->state & (State_On | State_Sunken)));
        drawItemText(painter, textRect, flags, palette, enabled, button->text,
                     highlighted ? QPalette::HighlightedText : QPalette::ButtonText);
        return;
    }
    case CE_TabBarTab: {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (!tab || tab->version < 3) {
            return;
        }
        // The selected tab is passed whole to drawBoldTab and returns, so the ordinary shape and
        // label calls below must not run for it as well.
        if (tab->state & State_Selected) {
            drawBoldTab(this, tab, painter, widget, Qt::TextShowMnemonic);
            return;
        }
        drawControl(CE_TabBarTabShape, tab, painter, widget);
        drawControl(CE_TabBarTabLabel, tab, painter, widget);
        return;
    }
    case CE_TabBarTabShape: {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (tab && tab->version >= 3) {
            drawTabShape(tab, painter, widget);
        }
        return;
    }
    case CE_TabBarTabLabel: {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (tab && tab->version >= 3) {
            drawTabLabel(tab, painter, widget);
        }
        return;
    }
    case CE_MenuBarItem: {
        // A disabled item never gets the highlight fill, even if the menu bar marks it as
        // selected.
        const bool selected = enabled && (option->state & State_Selected);
        if (selected) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(palette.color(QPalette::Highlight));
            painter->setBrush(palette.color(QPalette::Highlight));
            painter->drawRoundedRect(QRectF(rect.x(), rect.y(), rect.width() - 1, rect.height() - 1),
                                     scaled(4), scaled(4));
            painter->restore();
        } else {
            painter->fillRect(rect, palette.color(QPalette::Window));
        }
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!item) {
            return;
        }
        const int inset = int(scaled(5));
        const QRect textRect = rect.adjusted(inset, 0, -inset, 0);
        // Wider than selected: an item that is hovered, on or sunken takes the lit text colour as
        // well, although its background stays the plain window colour.
        const bool lit = selected || (option->state & (State_MouseOver | State_On | State_Sunken));
        const PainterStateGuard guard(painter, false);
        // The pen carries the text colour because drawItemText is called with NoRole, which leaves
        // the current pen in force. The guard above undoes the change on return.
        painter->setPen(lit ? ownColor(this, Role::TabSelectedTextColor) : palette.color(QPalette::Text));
        drawItemText(painter, textRect,
                     Qt::AlignLeft | Qt::AlignVCenter | mnemonicFlags(this, item, widget), palette,
                     enabled, item->text, QPalette::NoRole);
        return;
    }
    case CE_HeaderSection: {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (!header) {
            return;
        }
        const bool horizontal = header->orientation == Qt::Horizontal;
        const bool only = header->position == QStyleOptionHeader::OnlyOneSection;
        QRect r = rect;
        // Neighbouring sections share one border line. A section covering columns 0 to 99 gives r
        // from -1 to 98, and since drawRect strokes one pixel past right(), its right edge falls
        // on column 99. The next section starts at 100, is moved to 99, and draws its left edge on
        // that same column. A lone section has no neighbour and keeps its left edge.
        if (horizontal && !only) {
            r.setLeft(r.left() - 1);
        }
        // Vertical headers do the same with the top edge, so stacked sections overlap on one row.
        if (!horizontal) {
            r.setTop(r.top() - 1);
        }
        r.setRight(r.right() - 1);
        r.setBottom(r.bottom() - 1);
        const QColor border = ownColor(this, Role::WindowBorder);
        const QColor base = ownColor(this, Role::WindowBase);
        const PainterStateGuard guard(painter, false);
        painter->setBrush(base);
        // The flag is read from the header's parent, not from the header. Without it the section
        // gets a full border; with it the outline takes the base colour and just the bottom and
        // right lines remain visible.
        if (!widgetFlag(parentOf(widget), "noDownBorder")) {
            painter->setPen(border);
            painter->drawRect(r);
            painter->setBrush(Qt::NoBrush);
            // A second outline sits one pixel inside the first and makes the border two pixels
            // thick. Its left or top start differs by orientation because the outer outline was
            // moved outwards on that side, so the inner one begins right at the section's own
            // edge.
            const QPoint topLeft(horizontal && !only ? rect.left() : rect.left() + 1,
                                 horizontal ? rect.top() + 1 : rect.top());
            painter->drawRect(QRect(topLeft, QPoint(rect.right() - 2, rect.bottom() - 2)));
        } else {
            painter->setPen(base);
            painter->drawRect(r);
            painter->setPen(border);
            // r.bottom() + 1 is the last row of the original rectangle, since r was shortened by
            // one above. The right-hand line likewise lies on the last column of rect.
            painter->drawLine(r.left(), r.bottom() + 1, r.right(), r.bottom() + 1);
            painter->drawLine(rect.topRight(), rect.bottomRight());
        }
        return;
    }
    case CE_HeaderLabel: {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (!header) {
            return;
        }
        const int align = widgetFlag(parentOf(widget), "noDownBorder") ? (Qt::AlignLeft | Qt::AlignTop)
                                                                        : int(Qt::AlignCenter);
        // NoRole means the text takes whatever pen the painter arrives with.
        drawItemText(painter, rect, align, palette, enabled, header->text, QPalette::NoRole);
        return;
    }
    case CE_ScrollBarSlider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            drawScrollBarPill(slider, painter, widget);
        }
        return;
    // The scroll bar arrows are left blank on purpose: returning here keeps the default case from
    // letting KestoStyle draw them.
    case CE_ScrollBarAddLine:
    case CE_ScrollBarSubLine:
        return;
    case CE_ComboBoxLabel:
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            drawModernComboLabel(combo, painter, widget);
        }
        return;
    case CE_ItemViewItem: {
        const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        if (!item || item->version < 4) {
            return;
        }
        // While the fake-disabled scope is active no widget is passed, so the helper has to cope
        // with a null one.
        drawItemViewItemUntinted(this, item, painter, fakeDisabled.active() ? nullptr : widget);
        return;
    }
    case CE_ShapedFrame: {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (frame && frame->version >= 3) {
            drawModernShapedFrame(frame, painter, widget);
        }
        return;
    }
    case CustomControl::ToolBarPanel: {
        const auto* toolBar = qstyleoption_cast<const QStyleOptionToolBar*>(option);
        if (!toolBar || !widget) {
            return;
        }
        const double s = currentStyleScale();
        painter->save();
        // The panel follows the widget's contents rectangle and not option->rect. A strip is left
        // free at the bottom, truncated to whole pixels: at scale 1.5 it is int(7.5), or 7 pixels.
        QRect panel = widget->contentsRect();
        panel.setHeight(panel.height() - int(5 * s));
        painter->setRenderHint(QPainter::Antialiasing, true);
        const QColor window = palette.color(QPalette::Active, QPalette::Window);
        painter->setPen(window);
        painter->setBrush(window);
        // A very low tool bar can make the shortened height negative, in which case the panel is
        // skipped but the handle may still be drawn.
        if (panel.width() >= 0 && panel.height() >= 0) {
            painter->drawRoundedRect(panel, 4, 4);
        }
        if (toolBar->features & QStyleOptionToolBar::Movable) {
            const QRect handle = subElementRect(SE_ToolBarHandle, toolBar, widget);
            if (handle.isValid()) {
                // Copying into a plain QStyleOption keeps the base fields such as state, direction
                // and palette, and drops the tool bar ones. Only the rectangle is then replaced,
                // leaving the caller's option untouched.
                QStyleOption handleOption = *toolBar;
                handleOption.rect = handle;
                drawPrimitive(PE_IndicatorToolBarHandle, &handleOption, painter, widget);
            }
        }
        painter->restore();
        return;
    }
    case CustomControl::NewsPanel: {
        if (!widget || option->version < 1) {
            return;
        }
        // Four pixels at the right and bottom stay outside the panel, leaving room for the shadow.
        // The shadow is painted first so that the panel covers its inner part.
        const QRect panel(0, 0, widget->width() - 4, widget->height() - 4);
        paintDropShadow(painter, panel, 4, 6, 0.3);
        if (panel.width() < 1 || panel.height() < 1) {
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(extendedColor(Role::WindowBorder, QColor()));
        painter->setBrush(extendedColor(Role::ViewportBackground, QColor()));
        // The half-pixel offset puts the one-pixel pen on pixel centres; on whole coordinates
        // antialiasing would smear the border over two rows or columns.
        painter->drawRoundedRect(
            QRectF(panel.x() + 0.5, panel.y() + 0.5, panel.width() - 1, panel.height() - 1), 6, 6);
        painter->restore();
        return;
    }
    case CustomControl::ColorButton:
        if (const auto* swatch = qstyleoption_cast<const ColorButtonOption*>(option)) {
            drawColorSwatch(swatch, painter, widget);
        }
        return;
    case CustomControl::HeaderTab:
        if (const auto* tab = qstyleoption_cast<const HeaderTabOption*>(option)) {
            drawHeaderTab(tab, painter, widget);
        }
        return;
    default:
        KestoStyle::drawControl(element, option, painter, widget);
        return;
    }
}

// The tab body is a rounded rectangle merged with a square-cornered half on the side that meets
// the page. It is filled and outlined first, then the base line is drawn over its edge, which
// decides whether the tab looks joined to the page or cut off from it.
void ModernStyle::drawTabShape(const QStyleOptionTab* tab, QPainter* painter,
                               const QWidget* widget) const
{
    const QPalette& palette = tab->palette;
    const QColor lineHighlight = ownColor(this, Role::TabLineHighlight, palette.color(QPalette::Dark));
    const QColor lineShadow = ownColor(this, Role::TabLineShadow, palette.color(QPalette::Light));
    const QColor tabShadow = ownColor(this, Role::TabShadow, palette.color(QPalette::Mid));
    QColor selectedFill = ownColor(this, Role::ActiveTabHeaderColor, palette.color(QPalette::Dark));
    // Set on the tab bar, or on the tab widget that owns it.
    const QWidget* colorSource = widget;
    // A valid property on the tab bar wins. The parent is consulted only if the bar has none and
    // the parent really is a QTabWidget.
    if (widget && !widget->property("ActiveTabColor").isValid()
        && qobject_cast<const QTabWidget*>(widget->parentWidget())) {
        colorSource = widget->parentWidget();
    }
    if (colorSource) {
        // An unset property converts to an invalid QColor, which leaves the theme's fill colour in
        // place.
        const QColor custom = colorSource->property("ActiveTabColor").value<QColor>();
        if (custom.isValid()) {
            selectedFill = custom;
        }
    }
    const bool selected = tab->state & State_Selected;
    const bool last = tab->position == QStyleOptionTab::End
                      || tab->position == QStyleOptionTab::OnlyOneTab;
    const int side = tabBaseSide(tab->shape);

    painter->save();
    // The clip works together with the enlarged rectangle below: it cuts off the far edge of each
    // tab that is not last, so that edge is not drawn twice.
    painter->setClipRect(tab->rect, Qt::IntersectClip);
    QRect r = tab->rect;
    // On the base side one pixel is left free. Along the bar, a tab that is not last grows by one
    // pixel so that its far edge lands outside the clip. A north tab covering columns 0 to 79 puts
    // its right outline on column 80, which is clipped, and the next tab draws its left outline
    // there. The last tab has no follower and closes itself.
    switch (side) {
    case 0:
        r.adjust(0, 0, last ? 0 : 1, -1);
        break;
    case 1:
        r.adjust(0, 1, last ? 0 : 1, 0);
        break;
    case 2:
        r.adjust(0, 0, -1, last ? 0 : 1);
        break;
    default:
        r.adjust(1, 0, 0, last ? 0 : 1);
        break;
    }
    const QRectF outline(r.x() + 0.5, r.y() + 0.5, r.width() - 1, r.height() - 1);
    if (outline.width() >= 0 && outline.height() >= 0) {
        // The half on the base side, running from the centre to the base edge, fills in the two
        // rounded corners there and leaves the outer two round.
        QRectF half = outline;
        switch (side) {
        case 0:
            half.setTop(outline.center().y());
            break;
        case 1:
            half.setBottom(outline.center().y());
            break;
        case 2:
            half.setLeft(outline.center().x());
            break;
        default:
            half.setRight(outline.center().x());
            break;
        }
        QPainterPath rounded;
        rounded.addRoundedRect(outline, scaled(4), scaled(4));
        QPainterPath square;
        square.addRect(half);
        // The two shapes are truly united instead of being added to one path, so the pen follows
        // the outer contour and draws no line across the middle of the tab.
        QPainterPath shape = rounded.united(square);
        shape.setFillRule(Qt::WindingFill);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(selected ? lineHighlight : lineShadow);
        painter->setBrush(selected ? selectedFill : tabShadow);
        painter->drawPath(shape);
    }

    // The base line, crisp on its pixel row or column.
    painter->setRenderHint(QPainter::Antialiasing, false);
    // For the selected tab the line takes the fill colour and erases the base outline, which opens
    // the tab towards the page. It stops one pixel short at both ends so that the side outlines
    // survive. Other tabs get an unbroken line in the highlight colour.
    const int shorten = selected ? 1 : 0;
    // Width 0 makes a cosmetic pen, which stays one device pixel wide under any painter transform.
    painter->setPen(QPen(selected ? selectedFill : lineHighlight, 0));
    switch (side) {
    case 0:
        painter->drawLine(r.left() + shorten, r.bottom(), r.right() - shorten, r.bottom());
        break;
    case 1:
        painter->drawLine(r.left() + shorten, r.top(), r.right() - shorten, r.top());
        break;
    case 2:
        painter->drawLine(r.right(), r.top() + shorten, r.right(), r.bottom() - shorten);
        break;
    default:
        painter->drawLine(r.left(), r.top() + shorten, r.left(), r.bottom() - shorten);
        break;
    }
    painter->restore();
}

// Works on a copy of the option, since the icon size may be replaced before the layout is
// computed. For vertical tabs the painter is rotated first, and icon and text are both drawn in
// the rotated coordinates until restore.
void ModernStyle::drawTabLabel(const QStyleOptionTab* tab, QPainter* painter,
                               const QWidget* widget) const
{
    QStyleOptionTab copy = *tab;
    painter->save();
    if (isVerticalTab(tab->shape)) {
        rotateQuarter(painter, tab->rect,
                      tab->shape == QTabBar::RoundedEast || tab->shape == QTabBar::TriangularEast);
    }
    // Has to come before tabLayout, which is given the copy and fills in both rectangles.
    if (widgetFlag(parentOf(widget), "rawDialogTabs")) {
        copy.iconSize = QSize(int(scaled(32)), int(scaled(24)));
    }
    QRect textRect;
    QRect iconRect;
    tabLayout(&copy, widget, &textRect, &iconRect);
    const bool enabled = tab->state & State_Enabled;
    const bool selected = tab->state & State_Selected;
    if (!copy.icon.isNull()) {
        const QPixmap pixmap = copy.icon.pixmap(windowHandleOf(widget), iconRect.size(),
                                                enabled ? QIcon::Normal : QIcon::Disabled,
                                                selected ? QIcon::On : QIcon::Off);
        painter->drawPixmap(iconRect.topLeft(), pixmap);
    }
    // Raising just the top by 3 pixels moves the centred text up by 1.5 while its lower limit
    // stays put.
    textRect.setTop(textRect.top() - 3);
    drawItemText(painter, textRect, Qt::AlignCenter | mnemonicFlags(this, tab, widget), tab->palette,
                 enabled, copy.text, selected ? QPalette::HighlightedText : QPalette::WindowText);
    painter->restore();
}

// Paints from back to front: row background, check mark or checked frame, icon, shortcut, label
// and submenu arrow. The boxes for these parts are worked out left to right and passed through
// visualRect, which mirrors them within the row for right-to-left menus. Separators take a path of
// their own and return early, with their own restore.
void ModernStyle::drawMenuItem(const QStyleOptionMenuItem* item, QPainter* painter,
                               const QWidget* widget) const
{
    const QRect& rect = item->rect;
    const QPalette& palette = item->palette;
    const bool enabled = item->state & State_Enabled;
    // A disabled item is painted without the highlight even while the menu has it selected.
    const bool selected = enabled && (item->state & State_Selected);
    const bool rtl = item->direction == Qt::RightToLeft;
    const QColor window = palette.color(QPalette::Window);

    painter->save();
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::ButtonText));

    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        painter->fillRect(rect, window.lighter(103));
        const int c = int(scaled(5));
        int lineLeft = rect.left() + c;
        int lineRight = rect.right() - c + 2;
        if (!item->text.isEmpty()) {
            painter->setFont(item->font);
            drawItemText(painter, QRect(QPoint(rect.left() + c, rect.top()), QPoint(rect.right() - c, rect.bottom())),
                         Qt::AlignLeft | Qt::AlignVCenter, palette, enabled, item->text, QPalette::Text);
            // The line must start clear of the caption. If scaled(5) is 5 and the caption is 40
            // pixels wide, the text runs from 5 to 45, and the line, already starting at 5, moves
            // by 45 to 50, leaving a gap of 5. In right-to-left menus the line is shortened at its
            // right end instead.
            const int shift = c + QFontMetrics(item->font).horizontalAdvance(item->text);
            if (rtl) {
                lineRight -= shift;
            } else {
                lineLeft += shift;
            }
        }
        painter->setPen(ownColor(this, Role::MenuAndComboboxSplittersColor));
        const int y = (rect.top() + rect.bottom()) / 2;
        painter->drawLine(lineLeft, y, lineRight, y);
        painter->restore();
        return;
    }

    painter->fillRect(rect, selected ? ownColor(this, Role::MenuItemHighlight, palette.color(QPalette::Dark))
                                     : window.lighter(103));
    const int smallIcon = pixelMetric(PM_SmallIconSize, item, widget);
    const int columnWidth = menuItemColumnWidth(item, widget);
    const bool checkable = item->checkType != QStyleOptionMenuItem::NotCheckable;
    const bool checked = checkable && item->checked;

    // A checkable item without an icon gets the check mark primitive whether it is checked or not,
    // with the state carried in the copied option. An item with an icon has no room for a mark, so
    // being checked is shown as a frame behind the icon, and being unchecked shows nothing.
    if (checkable && item->icon.isNull()) {
        QStyleOptionMenuItem check = *item;
        const int side = int(scaled(12)) + 1;
        // Centres the box on the row. With scaled(12) equal to 12 and a row from 0 to 23, the
        // middle is 11 and the box starts at 5; being 13 pixels high it ends at 17.
        const QRect box(int(rect.left() + scaled(2)), int((rect.top() + rect.bottom()) / 2 - scaled(12) / 2),
                        side, side);
        check.rect = visualRect(item->direction, rect, box);
        // Menus report the current row as State_Selected, so it is translated to State_MouseOver
        // to give the mark its hover look.
        if (item->state & State_Selected) {
            check.state |= State_MouseOver;
        }
        drawPrimitive(PE_IndicatorMenuCheckMark, &check, painter, widget);
    } else if (checked) {
        const int side = isIconMenu(widget) ? columnWidth : item->maxIconWidth;
        // The offset turns negative if the box is taller than the row: 32 in a row of 24 starts 4
        // pixels above it. The clip set below keeps that excess out of the neighbouring rows.
        QRect box(rect.left(), rect.top() + (rect.height() - side) / 2, side, side);
        box = visualRect(item->direction, rect, box);
        const QColor highlight = ownColor(this, Role::ToolButtonHighlight, palette.color(QPalette::Dark));
        QColor fill = mixColors(window, highlight, 85);
        // On a highlighted row the frame is half transparent, so the row's own highlight shows
        // through.
        fill.setAlphaF(selected ? 0.5 : 1.0);
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
        painter->setPen(mixColors(window, highlight, 40));
        painter->setBrush(fill);
        const int inset = int(scaled(1));
        painter->drawRect(box.adjusted(inset, inset, -inset, -inset));
        painter->restore();
    }

    if (!item->icon.isNull()) {
        const QIcon::Mode mode = !enabled ? QIcon::Disabled : selected ? QIcon::Active : QIcon::Normal;
        const QPixmap pixmap = item->icon.pixmap(windowHandleOf(widget), QSize(smallIcon, smallIcon), mode,
                                                 checked ? QIcon::On : QIcon::Off);
        // Converts device pixels to logical ones. The icon may supply a smaller pixmap than
        // requested, so its real size is what gets centred in the column.
        const QSize logical = pixmap.size() / pixmap.devicePixelRatioF();
        QRect column(rect.left(), rect.top(), columnWidth, rect.height());
        column = visualRect(item->direction, rect, column);
        QRect target(QPoint(), logical);
        target.moveCenter(column.center());
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPixmap(target.topLeft(), pixmap);
        painter->restore();
    }

    const QRect textRect = rect.marginsRemoved(menuItemTextMargins(item, widget));
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip
                      | mnemonicFlags(this, item, widget);
    QString label = item->text;
    // Qt menus put the shortcut after a tab in the same string. For "Open\tCtrl+O" the index is 4,
    // mid(5) yields "Ctrl+O" and truncation leaves "Open". Text without a tab is drawn whole as
    // the label.
    const int tabIndex = label.indexOf(QLatin1Char('\t'));
    if (tabIndex >= 0) {
        const QRect shortcutRect(QPoint(textRect.right() + 4, textRect.top()),
                                 QPoint(rect.right(), textRect.bottom()));
        // Drawn before the item's font is set, so the shortcut uses the painter's current font;
        // moving this below setFont would change its look.
        painter->drawText(visualRect(item->direction, rect, shortcutRect), flags, label.mid(tabIndex + 1));
        label.truncate(tabIndex);
    }
    QFont font = item->font;
    if (item->menuItemType == QStyleOptionMenuItem::DefaultItem) {
        font.setWeight(75);
    }
    painter->setFont(font);
    painter->drawText(visualRect(item->direction, rect, textRect), flags, label);

    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The arrow box is a square of side n / 2 ending 4 pixels from the right edge. For a row
        // 24 high n is 20, so with the right edge at 199 the box starts at 186, is 10 wide and
        // ends at 195.
        const int n = rect.height() - 4;
        QStyleOptionMenuItem arrow = *item;
        const QRect arrowRect(rect.right() - n / 2 - 3, rect.top() + rect.height() / 2 - n / 4,
                              (rect.right() - 4) - (rect.right() - n / 2 - 3) + 1, n / 2);
        arrow.rect = visualRect(item->direction, rect, arrowRect);
        // visualRect mirrors the position but not the direction the arrow points in, so the
        // primitive is chosen by layout direction too.
        drawPrimitive(rtl ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    painter->restore();
}

// Insets the slider by 2 pixels at both ends of its travel and by at most 1 across it. The widget
// flags drop that crosswise inset on single sides, letting the pill reach the edge there.
void ModernStyle::drawScrollBarPill(const QStyleOptionSlider* slider, QPainter* painter,
                                    const QWidget* widget) const
{
    QRect r = slider->rect;
    if (slider->orientation == Qt::Horizontal) {
        r.adjust(2, 1, -2, widgetFlag(widget, "noDownBorder") ? 0 : -1);
    } else {
        r.adjust(widgetFlag(widget, "noScrollLeftBorder") ? 0 : 1, 2,
                 widgetFlag(widget, "noScrollRightBorder") ? 0 : -1, -2);
    }
    const QRectF pill(r.x() + 0.5, r.y() + 0.5, r.width() - 1, r.height() - 1);
    // A slider squeezed to nothing by the insets is not drawn. Leaving before save() keeps the
    // painter's state stack balanced.
    if (pill.width() < 0 || pill.height() < 0) {
        return;
    }
    QColor fill = ownColor(this, Role::ScrollSliderColor);
    const bool hovered = slider->state & State_MouseOver;
    // State_Sunken counts as pressed only while the pointer is over the slider, whereas State_On
    // brightens it by itself. This test must precede the plain hover test, which would otherwise
    // catch the pressed slider and give it the weaker shade.
    if ((hovered && (slider->state & State_Sunken)) || (slider->state & State_On)) {
        fill = fill.lighter(120);
    } else if (hovered) {
        fill = fill.lighter(110);
    }
    // Half the shorter side turns both ends into semicircles: a pill of 8 by 40 gets a radius of
    // 4.
    const double radius = qMin(pill.width(), pill.height()) / 2.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(ownColor(this, Role::SliderFrame, slider->palette.color(QPalette::Active, QPalette::Mid)));
    painter->setBrush(fill);
    painter->drawRoundedRect(pill, radius, radius);
    painter->restore();
}

// Draws the icon first and then the text in the space left over, all clipped to the edit field. An
// editable combo gets just its icon here, since its line edit shows the text.
void ModernStyle::drawModernComboLabel(const QStyleOptionComboBox* combo, QPainter* painter,
                                       const QWidget* widget) const
{
    const QRect field = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
    QRect textField = field;
    painter->save();
    painter->setClipRect(field, Qt::IntersectClip);
    const bool enabled = combo->state & State_Enabled;
    if (!combo->currentIcon.isNull()) {
        const int iconWidth = combo->iconSize.width();
        QRect iconRect(field.left(), field.top(), iconWidth + 4, field.height());
        iconRect = visualRect(combo->direction, field, iconRect);
        if (combo->editable) {
            painter->fillRect(iconRect, combo->palette.color(QPalette::Window));
        }
        const QPixmap pixmap = combo->currentIcon.pixmap(windowHandleOf(widget), combo->iconSize,
                                                         enabled ? QIcon::Normal : QIcon::Disabled);
        drawItemPixmap(painter, iconRect, Qt::AlignCenter, pixmap);
        // Shifting and then intersecting narrows the text area on the icon's side. With a field
        // from 0 to 99 and an icon 16 wide, the shift of 20 gives 20 to 119, cut to 20 to 99;
        // right-to-left gives -20 to 79, cut to 0 to 79.
        textField.translate(combo->direction == Qt::RightToLeft ? -(iconWidth + 4) : iconWidth + 4, 0);
        textField &= field;
    }
    // Below 9 pixels there is no useful room for text. This exit comes after the icon so that a
    // narrow combo still shows it.
    if (combo->editable || textField.width() < 9) {
        painter->restore();
        return;
    }
    const bool leftAlign = widgetFlag(widget, "leftTextAlign");
    const QFontMetrics metrics = widget ? widget->fontMetrics() : combo->fontMetrics;
    // An empty selection shows the widget's PlaceholderText property in the disabled text colour,
    // or nothing if there is no widget or the property is empty.
    if (combo->currentText.isEmpty()) {
        const QString placeholder = widget ? widget->property("PlaceholderText").toString() : QString();
        if (!placeholder.isEmpty()) {
            painter->setPen(combo->palette.color(QPalette::Disabled, QPalette::WindowText));
            painter->drawText(textField.translated(1, 0), Qt::AlignCenter, placeholder);
        }
        painter->restore();
        return;
    }
    const QString text = metrics.elidedText(combo->currentText, Qt::ElideRight, textField.width());
    const bool highlighted = enabled && ((combo->state & State_MouseOver) || (combo->state & (State_On | State_Sunken)));
    // Without the highlight the pen is left as it was, so the text takes the colour the painter
    // arrived with.
    if (highlighted) {
        painter->setPen(ownColor(this, Role::TabSelectedTextColor));
    }
    const QRect textRect = textField.translated(leftAlign ? 5 : 1, 0);
    painter->drawText(textRect, leftAlign ? (Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter), text);
    painter->restore();
}

// Chooses the drawing by frame shape first and by shadow second. Plain frames use one flat colour
// taken from the active palette group, so that colour does not change when the window loses focus.
void ModernStyle::drawModernShapedFrame(const QStyleOptionFrame* frame, QPainter* painter,
                                        const QWidget* widget) const
{
    const bool ignoreScale = widgetFlag(widget, "IgnoreScale");
    // Rounds to the nearest pixel instead of truncating: if scaled(1) is 1.5 the line becomes 2
    // wide, where int() would give 1. Widgets flagged IgnoreScale keep their widths as given.
    const auto scaledWidth = [&](int w) { return ignoreScale ? w : int(std::lround(scaled(w))); };
    const int lw = scaledWidth(frame->lineWidth);
    const int mlw = scaledWidth(frame->midLineWidth);
    // QStyleOptionFrame has no field for the shadow, so it is recovered from the state flags.
    const QFrame::Shadow shadow = shadowFromState(frame->state);
    const QRect& rect = frame->rect;
    const QPalette& palette = frame->palette;
    const QColor plainColor = palette.color(QPalette::Active, QPalette::Midlight);

    switch (frame->frameShape) {
    case QFrame::Box:
        if (shadow == QFrame::Plain) {
            qDrawPlainRect(painter, rect, plainColor, lw);
        } else {
            qDrawShadeRect(painter, rect, palette, shadow == QFrame::Sunken, lw, mlw);
        }
        return;
    case QFrame::Panel: {
        const QString shape = shapeOf(widget);
        if (isRoundedPanelShape(shape)) {
            drawRoundedFramePanel(this, frame, painter, shape, lw);
        } else if (shadow == QFrame::Plain) {
            qDrawPlainRect(painter, rect, plainColor, lw);
        } else {
            qDrawShadePanel(painter, rect, palette, shadow == QFrame::Sunken, lw);
        }
        return;
    }
    case QFrame::WinPanel:
        if (shadow == QFrame::Plain) {
            qDrawPlainRect(painter, rect, plainColor, lw);
        } else {
            qDrawWinPanel(painter, rect, palette, shadow == QFrame::Sunken);
        }
        return;
    case QFrame::HLine:
    case QFrame::VLine: {
        const bool horizontal = frame->frameShape == QFrame::HLine;
        // This variant ignores the shadow and the scaled width: the line lies one pixel in from
        // the top or left edge instead of in the middle, with the option's own lineWidth.
        if (widgetFlag(widget, "Crutch")) {
            const PainterStateGuard guard(painter, false);
            painter->setPen(QPen(plainColor, frame->lineWidth));
            if (horizontal) {
                painter->drawLine(rect.left(), rect.top() + 1, rect.right() + 1, rect.top() + 1);
            } else {
                painter->drawLine(rect.left() + 1, rect.top(), rect.left() + 1, rect.bottom() + 1);
            }
            return;
        }
        const QPoint p1 = horizontal ? QPoint(rect.left(), rect.top() + rect.height() / 2)
                                     : QPoint(rect.left() + rect.width() / 2, rect.top());
        // QRect::right() and bottom() name the last pixel inside the rectangle, hence the + 1 to
        // reach its far edge.
        const QPoint p2 = horizontal ? QPoint(rect.right() + 1, p1.y()) : QPoint(p1.x(), rect.bottom() + 1);
        if (shadow == QFrame::Plain) {
            // Suppresses the plain line alone; a raised or sunken one is still drawn.
            if (widgetFlag(widget, "needToHide")) {
                return;
            }
            const QPen oldPen = painter->pen();
            painter->setPen(QPen(plainColor, lw));
            painter->drawLine(p1, p2);
            painter->setPen(oldPen);
        } else {
            qDrawShadeLine(painter, p1, p2, palette, shadow == QFrame::Sunken, lw, mlw);
        }
        return;
    }
    // Goes through the widget's own style, which need not be this object, so a style set on the
    // widget keeps control of its PE_Frame. Without a widget this style draws it.
    case QFrame::StyledPanel:
        (widget ? widget->style() : this)->drawPrimitive(PE_Frame, frame, painter, widget);
        return;
    default:
        return;
    }
}

// Draws nested outlines that are all measured inwards from swatchRect. The rounded form has a
// filled body inside a ring, the other form a frame around a filled body. Whether the swatch looks
// disabled depends on the widget, not on the option's state.
void ModernStyle::drawColorSwatch(const ColorButtonOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    const double s = currentStyleScale();
    // Pen widths are whole pixels, so scale 1.25 gives 1 and scale 1.5 gives 2.
    const double w = double(std::lround(s));
    const double radius = 4 * s;
    const bool widgetDisabled = widget && !widget->isEnabled();
    const QPalette& widgetPalette = widget ? widget->palette() : option->palette;
    const QRectF swatch(option->swatchRect);
    const auto inset = [&](double by) { return swatch.adjusted(by, by, -by, -by); };
    // A swatch too small for an inset produces a negative width or height; that outline is left
    // out.
    const auto roundedRect = [&](const QRectF& r, double rad) {
        if (r.width() >= 0 && r.height() >= 0) {
            painter->drawRoundedRect(r, rad, rad);
        }
    };

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (option->rounded) {
        QBrush brush;
        // Being disabled outranks the colour: the body takes the window colour even if a colour is
        // set. A pattern marks an enabled swatch that has no colour.
        if (widgetDisabled) {
            brush = widgetPalette.color(QPalette::Window);
        } else if (!option->hasColor) {
            brush = QBrush(emptyPatternPixmap(0));
        } else {
            brush = option->color;
        }
        painter->setBrush(brush);
        painter->setPen(QPen(widgetPalette.color(QPalette::Active, QPalette::Mid), w, Qt::SolidLine,
                             Qt::SquareCap, Qt::BevelJoin));
        // With w at 1, this outline's stroke covers the band from 1 to 2 pixels inside the edge,
        // and the ring drawn next covers 0 to 1, so they touch without overlapping. With focus the
        // ring is 2 wide, covers 0 to 2 and hides this stroke, so it has to be drawn second.
        roundedRect(inset(1.5 * w), radius);
        const bool focus = option->state & State_HasFocus;
        const double pw = focus ? 2 : w;
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(ownColor(this, focus ? Role::OnKeyBoardFocusColor : Role::SpinBoxFrameColor), pw));
        roundedRect(inset(pw / 2), radius + pw);
    } else {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(widgetDisabled ? QColor(Qt::gray) : QColor(Qt::black), w));
        roundedRect(inset(w / 2), radius);
        QBrush brush;
        if (widgetDisabled) {
            brush = widgetPalette.color(QPalette::Window);
        } else if (!option->hasColor) {
            brush = QBrush(Qt::gray, Qt::DiagCrossPattern);
        } else {
            brush = option->color;
        }
        painter->setBrush(brush);
        // The pen from the frame is still set, so the body is outlined in the same colour. With w
        // at 1 the frame covers 0 to 1 and the body's stroke 2 to 3, leaving a gap of one pixel.
        roundedRect(inset(w / 2 + 2), radius);
    }
    // This reads the option's own hasFocus field, separate from the State_HasFocus flag that
    // shapes the ring of the rounded form.
    if (option->hasFocus) {
        painter->setBrush(Qt::NoBrush);
        const QRectF selection = inset(2 * w + 0.5);
        const double selectionRadius = radius - w / 2 - 0.5;
        // A solid white line of equal width goes underneath, so that any gaps in the focus pen's
        // pattern show white instead of the swatch colour.
        painter->setPen(QPen(Qt::white, option->focusPen.widthF()));
        roundedRect(selection, selectionRadius);
        painter->setPen(option->focusPen);
        roundedRect(selection, selectionRadius);
    }
    painter->restore();
}

// Has three looks: a selected tab has a solid outline open at the bottom, an unselected dotted tab
// has a dashed outline above a solid base line, and other tabs have the base line alone. Line
// positions come from the width and height alone, so the rectangle is expected to start at the
// painter's origin.
void ModernStyle::drawHeaderTab(const HeaderTabOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    const double s = currentStyleScale();
    const double e = double(std::lround(s));
    const double W = option->rect.width();
    const double H = option->rect.height();
    const QPalette& widgetPalette = widget ? widget->palette() : option->palette;
    painter->fillRect(option->rect, widgetPalette.color(QPalette::Window));

    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    const QPen oldPen = painter->pen();
    QPen pen(ownColor(this, Role::TabLineHighlight, widgetPalette.color(QPalette::Dark)), e,
             Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (option->selected || option->dotted) {
        if (!option->selected) {
            pen.setStyle(Qt::DashLine);
        }
        // The path goes from the bottom left over the top to the bottom right. At scale 1 with W
        // 100 and H 30 it starts at (0.5, 29.5), steps to x 1.5, rises to y 5.5, curves to (6.5,
        // 0.5), runs to x 93.5, curves down to (98.5, 5.5) and ends at (99.5, 29.5). Angles count
        // anticlockwise, so the sweep of -90 turns clockwise. The short feet at both ends meet the
        // base lines of neighbouring tabs.
        const double r = 5 * s;
        QPainterPath path(QPointF(0.5 * e, H - 0.5 * e));
        path.lineTo(1.5 * e, H - 0.5 * e);
        path.lineTo(1.5 * e, r + 0.5 * e);
        path.arcTo(QRectF(1.5 * e, 0.5 * e, 2 * r, 2 * r), 180, -90);
        path.lineTo(W - 1.5 * e - r, 0.5 * e);
        path.arcTo(QRectF(W - 1.5 * e - 2 * r, 0.5 * e, 2 * r, 2 * r), 90, -90);
        path.lineTo(W - 1.5 * e, H - 0.5 * e);
        path.lineTo(W - 0.5 * e, H - 0.5 * e);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
    }
    // The selected tab leaves out the base line and so opens downwards. The pen is set back to
    // solid because the dotted outline may have left it dashed.
    if (!option->selected) {
        pen.setStyle(Qt::SolidLine);
        painter->setPen(pen);
        painter->drawLine(QPointF(0.5 * e, H - 0.5 * e), QPointF(W - 0.5 * e, H - 0.5 * e));
    }
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
    painter->setPen(oldPen);

    QFont font = option->font;
    // Set on a copy of the option's font, making the selected tab's text heavier than the others.
    font.setWeight(option->selected ? 75 : 50);
    const QFont oldFont = painter->font();
    painter->setFont(font);
    // The text goes through the application's style, which may differ from this object if this
    // style is set on a single widget.
    const QStyle* application = QApplication::style();
    application->drawItemText(painter, option->rect, Qt::AlignCenter, widgetPalette, option->enabled,
                              option->text, QPalette::ButtonText);
    painter->setFont(oldFont);
}

} // namespace Kesto::Style
