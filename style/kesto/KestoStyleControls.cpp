// The control elements of the classic style: button labels, tabs, progress bars (with the
// busy animation), menus, headers, grips, splitters, scroll-bar parts, combo labels, tool
// bars, tool-box tabs, item-view items, shaped frames and the custom elements of the
// family's client widgets. Elements drawn here from smaller parts go through proxy(), so a
// subclass that changes a part changes them too.

#include "style/kesto/KestoStyle.h"

#include "style/FakeDisabledScope.h"
#include "style/StyleIcons.h"
#include "style/StylePaint.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyleDrawing.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/kesto/KestoStyleOptions.h"
#include "style/palette/ExtendedPalette.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <qdrawutil.h>

#include <algorithm>
#include <cstdint>

namespace Kesto::Style {

namespace {

// The factor 104 raises the colour's HSV value by 4 percent, so a value of 200 becomes 208. Menu
// bar items use the result for the raised top and left edge, and header sections use it for the
// border and the fill of a section that is not pressed, so a change here shows in both.
QColor buttonLight(const QStyleOption* option)
{
    return option->palette.color(QPalette::Button).lighter(104);
}

// Dividing the value by 1.05 turns 210 into 200. The raised menu bar item darkens the result once
// more, by 102, for its bottom and right edge.
QColor buttonDark(const QStyleOption* option)
{
    return option->palette.color(QPalette::Button).darker(105);
}

} // namespace

// Tiles the skin image along the strip. The orientation runs across the dots, not along them:
// Qt::Vertical repeats them along x and Qt::Horizontal along y, so callers with a tall strip must
// pass Qt::Horizontal. Without the skin image nothing is drawn.
void KestoStyle::drawHandleDots(QPainter* painter, const QStyleOption* option, const QRect& strip,
                                Qt::Orientation orientation, const QWidget* widget) const
{
    const QImage dots = gripSkin("skin/toolbar-handle-simple.png", option, widget);
    if (dots.isNull()) {
        return;
    }
    if (orientation == Qt::Vertical) {
        const int step = dots.width() + 2;
        // The division rounds down, so a strip shorter than one step gets no dot. With an image 3
        // pixels wide the step is 5, and a strip of 30 gets six dots, at offsets 0, 5, 10, 15, 20
        // and 25. Just the strip's origin and its length along the run matter; its thickness is
        // not read.
        const int count = strip.width() / step;
        for (int i = 0; i < count; ++i) {
            painter->drawImage(strip.left() + i * step, strip.top(), dots);
        }
    } else {
        const int step = dots.height() + 2;
        const int count = strip.height() / step;
        for (int i = 0; i < count; ++i) {
            painter->drawImage(strip.left(), strip.top() + i * step, dots);
        }
    }
}

// Draws the icon first and then the wrapped text in textRect, which starts as the whole button and
// is handed to placeLabelIcon when there is an icon. Icon and text move by the same shift, so a
// pressed or checked button moves its label as one piece. The caller reaches this for the
// PushWrapText shape; other push button labels go to the base class.
void KestoStyle::drawWrappingButtonLabel(const QStyleOptionButton* option, QPainter* painter,
                                         const QWidget* widget) const
{
    const QRect& r = option->rect;
    const bool shifted = option->state & (State_Sunken | State_On);
    const QPoint shift = shifted
        ? QPoint(proxy()->pixelMetric(PM_ButtonShiftHorizontal, option, widget),
                 proxy()->pixelMetric(PM_ButtonShiftVertical, option, widget))
        : QPoint();
    int flags = Qt::AlignVCenter | Qt::TextWordWrap | mnemonicFlags(proxy(), option, widget);
    QRect textRect = r;

    if (option->icon.isNull()) {
        flags |= Qt::AlignHCenter;
    } else {
        const QIcon::State state = (option->state & State_On) ? QIcon::On : QIcon::Off;
        const QPixmap pixmap = option->icon.pixmap(windowHandleOf(widget), option->iconSize,
                                                   buttonIconMode(option->state), state);
        // The pixmap's width and height are in device pixels while the layout works in logical
        // ones. A pixmap 32 pixels wide with a ratio of 2 takes 16 units here; without the
        // division, icons on high-density screens would reserve twice their space.
        const qreal ratio = pixmap.devicePixelRatio();
        const QSize iconSize(int(pixmap.width() / ratio), int(pixmap.height() / ratio));
        // The text is measured within the button's width with word wrap already in the flags, so a
        // long label reports its wrapped width and not that of one line. The 4 extra pixels
        // separate icon and text: a text 60 wide asks for 64. An empty text asks for 0, so an icon
        // on its own gets no gap.
        const int textShare = option->text.isEmpty()
            ? 0
            : painter->boundingRect(r, flags, option->text).width() + 4;
        const QRect iconRect = placeLabelIcon(r, iconSize, textShare, option->direction, textRect);
        // Left alignment is added after the measurement and after the icon is placed, because the
        // text now starts beside the icon. Without an icon the text is centred horizontally
        // instead.
        flags |= Qt::AlignLeft;
        drawPixmapInRect(painter, iconRect.translated(shift), pixmap);
    }

    textRect.translate(shift);
    // The room for the menu arrow is taken from the text rectangle after the icon has been
    // painted, so the arrow narrows the text and leaves the icon where it is.
    if (option->features & QStyleOptionButton::HasMenu) {
        trimForMenuIndicator(textRect,
                             proxy()->pixelMetric(PM_MenuButtonIndicator, option, widget),
                             option->direction);
    }
    proxy()->drawItemText(painter, textRect, flags, option->palette, option->state & State_Enabled,
                          option->text, QPalette::ButtonText);
}

// Draws one tab as a box that is open toward the pane. A selected tab stops there and runs into
// the pane; an unselected one also gets a line in the highlight colour along the pane side, which
// closes it. drawControl calls this after isTriangular has accepted the shape, and the default
// branches below take whatever is not north, south or west.
void KestoStyle::drawTabShape(const QStyleOptionTab* option, QPainter* painter,
                              const QWidget* widget) const
{
    const QPalette& pal = option->palette;
    const bool first = option->position == QStyleOptionTab::Beginning;
    const bool only = option->position == QStyleOptionTab::OnlyOneTab;
    const QString shape = shapeOf(widget);
    const bool border
        = shape == QLatin1String("BorderOver") || shape == QLatin1String("BorderNone");

    const ExtendedPalette* extended = extendedPalette();
    const QColor highlight = extended->color(TabLineHighlight, pal.color(QPalette::Dark));
    const QColor lineShadow = extended->color(TabLineShadow, pal.color(QPalette::Light));
    const QColor shadow = extended->color(TabShadow, pal.color(QPalette::Mid));
    // A missing widget, an unset property or one that holds no colour all end in an invalid
    // QColor, so this one test covers the three cases and falls back to the window colour.
    QColor active = widget ? widget->property("ActiveTabColor").value<QColor>() : QColor();
    if (!active.isValid()) {
        active = pal.color(QPalette::Window);
    }

    // Tabs inside a tab widget start below its top margin (and after its left margin).
    QRect tr = option->rect;
    const QTabWidget* tabWidget = qobject_cast<const QTabWidget*>(widget);
    // The widget passed in may be the tab widget itself or the tab bar inside it, so the parent is
    // tried when the first cast fails. If neither is a tab widget, the option's rectangle is used
    // without margins.
    if (!tabWidget && widget) {
        tabWidget = qobject_cast<const QTabWidget*>(widget->parentWidget());
    }
    if (tabWidget) {
        const QMargins margins = tabWidget->contentsMargins();
        tr.setTop(tr.top() + margins.top());
        // The left margin applies to the tab at the start of the row. Adding it to later tabs
        // would cut a strip from each of them, since their rectangles already follow one another.
        if (first || only) {
            tr.setLeft(tr.left() + margins.left());
        }
    }

    PainterStateGuard guard(painter, false);
    // A north tab leaves the last row of its rectangle unpainted: rows 0 to 29 become 0 to 28. The
    // clip and the closing line further down both use the shortened rectangle, so this must come
    // before them.
    if (option->shape == QTabBar::TriangularNorth) {
        tr.setBottom(tr.bottom() - 1);
    }
    clipTo(painter, tr);

    // The box is drawn with drawRect, one pixel larger; its side toward the pane falls
    // outside the clip, so the tab stays open toward the pane.
    QRect box = tr;
    // Worked through for a north tab with columns 0 to 99 and rows 0 to 28: the right side becomes
    // 98, so drawRect puts its right line on column 99, inside the clip, and its bottom line on
    // row 29, outside it. The other branches move the box the same way so that the line toward the
    // pane is the one that gets lost.
    switch (option->shape) {
    case QTabBar::TriangularNorth:
        box.setRight(box.right() - 1);
        // Moving the left side out by one pushes that line outside the clip too, so the first
        // north tab has no left edge when the shape is BorderOver or BorderNone.
        if ((first || only) && border) {
            box.setLeft(box.left() - 1);
        }
        break;
    case QTabBar::TriangularSouth:
        box.adjust(0, -1, -1, -1);
        break;
    case QTabBar::TriangularWest:
        box.setBottom(box.bottom() - 1);
        break;
    default:
        box.adjust(-1, 0, -1, -1);
        break;
    }

    // The selected tab returns before the closing line is drawn. Drawing that line here would
    // separate the tab from its pane.
    if (option->state & State_Selected) {
        painter->setPen(highlight);
        painter->setBrush(active);
        painter->drawRect(box);
        return;
    }
    painter->setPen(lineShadow);
    painter->setBrush(shadow);
    painter->drawRect(box);
    painter->setPen(highlight);
    switch (option->shape) {
    case QTabBar::TriangularNorth:
        painter->drawLine(tr.bottomLeft(), tr.bottomRight());
        break;
    case QTabBar::TriangularSouth:
        painter->drawLine(tr.topLeft(), tr.topRight());
        break;
    case QTabBar::TriangularWest:
        painter->drawLine(tr.topRight(), tr.bottomRight());
        break;
    default:
        painter->drawLine(tr.topLeft(), tr.bottomLeft());
        break;
    }
}

// Draws icon and text at the places layoutTab computes. Because those places are unrotated for
// vertical tabs, the painter has to be rotated before either is drawn and restored afterwards, or
// whatever is painted next would be rotated as well.
void KestoStyle::drawTabLabel(const QStyleOptionTab* option, QPainter* painter,
                              const QWidget* widget) const
{
    const QRect& r = option->rect;
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | mnemonicFlags(proxy(), option, widget);
    const bool vertical = isVerticalTab(option->shape);
    if (vertical) {
        // layoutTab lays vertical tabs out unrotated from (0, 0).
        painter->save();
        const bool east
            = option->shape == QTabBar::RoundedEast || option->shape == QTabBar::TriangularEast;
        rotateQuarter(painter, r, east);
    }

    QRect textRect;
    QRect iconRect;
    layoutTab(option, widget, &textRect, &iconRect);
    const bool enabled = option->state & State_Enabled;
    if (!option->icon.isNull()) {
        // An option with an invalid icon size asks for a pixmap as large as the rectangle
        // layoutTab reserved, so icon and layout agree in that case too.
        const QSize size = option->iconSize.isValid() ? option->iconSize : iconRect.size();
        const QPixmap pixmap = option->icon.pixmap(
            windowHandleOf(widget), size, enabled ? QIcon::Normal : QIcon::Disabled,
            (option->state & State_Selected) ? QIcon::On : QIcon::Off);
        painter->drawPixmap(iconRect.topLeft(), pixmap);
    }
    proxy()->drawItemText(painter, textRect, flags, option->palette, enabled, option->text,
                          QPalette::WindowText);

    if (vertical) {
        painter->restore();
    }
}

// Paints the selected tab in a heavier font. The font is set on the painter and the text is elided
// again to suit it, then shape and label are drawn from the changed copy through the given style,
// so a proxy that overrides either part is still asked. The caller's option stays as it was.
void KestoStyle::drawBoldTab(const QStyle* via, const QStyleOptionTab* tab, QPainter* painter,
                             const QWidget* widget, int elideFlags)
{
    PainterStateGuard guard(painter, true);
    QFont bold = painter->font();
    bold.setWeight(75);
    painter->setFont(bold);
    QStyleOptionTab copy = *tab;
    // The full text comes from the tab bar because the option's text may already have been
    // shortened for the normal font. It is looked up by the bar's current index, so this works for
    // the selected tab and must not be called for another one. Without a QTabBar the option's own
    // text is kept.
    if (const auto* bar = qobject_cast<const QTabBar*>(widget)) {
        const int width = via->subElementRect(SE_TabBarTabText, &copy, widget).width();
        copy.text = QFontMetrics(bold).elidedText(bar->tabText(bar->currentIndex()),
                                                  bar->elideMode(), width, elideFlags);
    }
    via->drawControl(CE_TabBarTabShape, &copy, painter, widget);
    via->drawControl(CE_TabBarTabLabel, &copy, painter, widget);
}

// Fills the bar with square blocks. The painter is turned so that one left-to-right layout serves
// horizontal, vertical, right-to-left and inverted bars; then a span along x is computed, either a
// share of the track or the sliding busy block, and the blocks are clipped to it.
void KestoStyle::drawProgressContents(const QStyleOptionProgressBar* option, QPainter* painter,
                                      const QWidget* widget) const
{
    // A range of 0 to 0 marks a busy bar. Its progress value is not used, so -1, which suppresses
    // the fill of a normal bar, does not stop the animation.
    const bool busy = option->minimum == 0 && option->maximum == 0;
    const QRect& r = option->rect;
    if ((!busy && option->progress == -1) || r.isEmpty()) {
        return;
    }

    // The blocks are laid out along x in a frame where the fill always runs left to right.
    PainterStateGuard guard(painter, true);
    const bool vertical = option->orientation == Qt::Vertical;
    // Inverting the appearance flips the result once. A horizontal right-to-left bar that is also
    // inverted therefore fills from the left again. A vertical bar starts out reversed whatever
    // its text direction, so the direction has no effect on it.
    const bool reversed
        = (option->direction == Qt::RightToLeft || vertical) != option->invertedAppearance;
    // The bar itself bounds the drawing; the frame is rotated with the painter.
    clipTo(painter, r);
    QRect bar = r;
    if (vertical) {
        rotateQuarter(painter, r, !reversed);
        // After the quarter turn the bar starts at the origin and its sides are swapped: a bar 20
        // wide and 200 high becomes 200 long and 20 thick.
        bar = QRect(0, 0, r.height(), r.width());
    } else if (reversed) {
        // Translating by the sum of both edges plus one and turning by 180 degrees maps the
        // rectangle onto itself. With left 10 and right 109 the shift is 120, so x = 10 lands on
        // 110, the outer right edge. Without the plus one the fill would sit a pixel off.
        painter->translate(r.left() + r.right() + 1, r.top() + r.bottom() + 1);
        painter->rotate(180);
    }

    // The scale is cut to a whole number, which serves both as the padding inside the one-pixel
    // border and as the gap between blocks. For a bar 200 by 20 at scale 1 the track is 196 long
    // and starts at offset 2, and a block has a side of 16.
    const int i = int(styleScale);
    const int length = bar.width();
    const std::int64_t trackLength = std::max(0, length - 2 * i - 2);
    const int thickness = bar.height() - 2 * i - 2;
    const std::int64_t trackStart = bar.left() + i + 1;

    std::int64_t spanStart = trackStart;
    std::int64_t spanLength = 0;
    if (busy) {
        // A block of length c slides from before the track's start to its end and again.
        const int c = proxy()->pixelMetric(CustomMetric::BusyBlockLength, option, widget);
        const std::int64_t period = trackLength + c;
        if (period <= 0) {
            return;
        }
        // The remainder of a negative step is negative in C++, so the period is added and the
        // remainder taken again: step -1 with period 236 gives 235. With a track of 196 from 2 and
        // a block of 40, step 0 places the block at -38, just before the track, and step 235 at
        // 197, with one pixel still inside it.
        const std::int64_t step = ((std::int64_t(animationStep) % period) + period) % period;
        spanStart = trackStart - c + step;
        spanLength = c;
    } else {
        // A bar with minimum == maximum (not busy) has an empty span, and a hand-built
        // progress outside the range stays inside the track.
        const std::int64_t range
            = std::max<std::int64_t>(1, std::int64_t(option->maximum) - option->minimum);
        // Multiplying before dividing keeps the precision of the integer arithmetic. A track of
        // 196 with progress 50 in 0 to 100 gives 98; dividing first would give 0 for any progress
        // short of the maximum.
        spanLength = trackLength * (std::int64_t(option->progress) - option->minimum) / range;
        spanLength = std::clamp<std::int64_t>(spanLength, 0, trackLength);
    }
    // Blocks step by thickness + gap: a bar too thin for a block would never advance.
    if (spanLength < 1 || thickness < 1) {
        return;
    }

    const QColor item = extendedColor(ProgressBarItem, QColor(Qt::gray));
    // Clipped to the span only, so a busy block entering or leaving also covers the
    // groove's border and the padding at that end.
    clipTo(painter, QRect(int(spanStart), bar.top(), int(spanLength), bar.height()));
    const int top = bar.top() + i + 1;
    const std::int64_t spanEnd = spanStart + spanLength;
    // The last block may start inside the span and end beyond it, and the clip cuts it. A span of
    // 98 from x = 2 with blocks of 16 and a gap of 1 starts blocks at 2, 19, 36, 53, 70 and 87,
    // and the last one shows 13 of its 16 pixels. The fill thus grows by pixels and not by whole
    // blocks.
    for (std::int64_t x = spanStart; x < spanEnd; x += thickness + i) {
        painter->fillRect(QRect(int(x), top, thickness, thickness), item);
    }
}

// Draws the text so that it stays readable over the fill: one colour on the filled part and
// another on the rest, changing at the point where the fill ends. A busy bar has no such point and
// gets no text.
void KestoStyle::drawProgressLabel(const QStyleOptionProgressBar* option, QPainter* painter) const
{
    if (option->minimum == 0 && option->maximum == 0) {
        return;
    }
    const QRect& r = option->rect;
    PainterStateGuard guard(painter, true);
    QFont font = QApplication::font();
    font.setWeight(75);
    painter->setFont(font);
    const QColor text = option->palette.color(QPalette::Text);
    const QColor filled = option->palette.color(QPalette::BrightText);

    const bool vertical = option->orientation == Qt::Vertical;
    QRect bar = r;
    if (vertical) {
        // The way the text is turned follows bottomToTop, while the fill in drawProgressContents
        // is turned by direction and inversion. The side of the fill therefore has to be worked
        // out again below in the text's own frame.
        rotateQuarter(painter, r, !option->bottomToTop);
        bar = QRect(0, 0, r.height(), r.width());
    }

    const double length = bar.width();
    // The fill's end is a share of the whole bar, without the border and padding that the blocks
    // leave free. A bar 200 long at progress 25 of 0 to 100 is split at 50.
    const double f = double(std::int64_t(option->progress) - option->minimum)
        / double(std::max<std::int64_t>(1, std::int64_t(option->maximum) - option->minimum))
        * length;
    // For vertical bars the turned text and the fill run the same way when bottomToTop and
    // invertedAppearance differ, and against each other when they are equal. Horizontal bars
    // follow the text direction, flipped by inversion.
    const bool reversed = vertical
        ? option->bottomToTop == option->invertedAppearance
        : (option->direction == Qt::RightToLeft) != option->invertedAppearance;
    const auto drawIn = [&](const QColor& color) {
        painter->setPen(color);
        painter->drawText(bar, Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignAbsolute,
                          option->text);
    };

    // Outside the range there is nothing to split. Progress below the minimum leaves the text in
    // the normal colour, and progress above the maximum puts it wholly in the fill's text colour.
    if (f < 0 || f > length) {
        drawIn(f > length ? filled : text);
        return;
    }
    // The text is drawn twice, split where the fill ends.
    drawIn(reversed ? filled : text);
    // The first pass covers the whole text, and this clip limits the second pass to the left part
    // of the bar. With a length of 200 and a fill of 50 that part is 0 to 50, in the fill's
    // colour; reversed it is 0 to 150, the unfilled part, in the normal colour. The clip must be
    // set after the first pass, or half of the text would be missing.
    clipTo(painter, QRectF(bar.left(), bar.top(), reversed ? length - f : f, bar.height()));
    drawIn(reversed ? text : filled);
}

// These three shapes select the compact menu layout. The answer affects the width of the icon
// column, and through it where the text starts, and also the size of the box behind a checked
// icon.
bool KestoStyle::isIconMenu(const QWidget* menu)
{
    const QString shape = shapeOf(menu);
    return shape == QLatin1String("ToolType") || shape == QLatin1String("ToolButton")
        || shape == QLatin1String("IconMenu");
}

// Gives the width reserved for the icon or check mark. Both the icon placement and the text
// margins take it from here, so the two cannot drift apart. At scale 1 a widest icon of 28 gives
// 28 in a normal menu and 24 in an icon menu, provided the small icon is no larger than that; a
// menu without icons still keeps 14 for check marks.
int KestoStyle::menuItemColumnWidth(const QStyleOptionMenuItem* item, const QWidget* widget) const
{
    if (isIconMenu(widget)) {
        return std::max(item->maxIconWidth - int(scaled(4)),
                        proxy()->pixelMetric(PM_SmallIconSize, item, widget));
    }
    return std::max(item->maxIconWidth, int(scaled(14)));
}

// The margins are for a left-to-right item, and drawMenuItem mirrors the resulting rectangle. With
// a column of 28 and a tab width of 40 at scale 1 the text starts 31 pixels in and ends 54 before
// the right edge; the shortcut uses that space on the right.
QMargins KestoStyle::menuItemTextMargins(const QStyleOptionMenuItem* item, const QWidget* widget) const
{
    const int vertical = int(scaled(2));
    return QMargins(int(scaled(3) + menuItemColumnWidth(item, widget)), vertical,
                    item->tabWidth + int(scaled(15)) - 1, vertical);
}

// Paints from back to front: background, check mark or checked box, icon, text and finally the
// submenu arrow. Positions are computed as for left-to-right and passed through visualRect, so a
// new part has to do the same to appear on the correct side in right-to-left menus. Separators
// take a path of their own and return early.
void KestoStyle::drawMenuItem(const QStyleOptionMenuItem* option, QPainter* painter,
                              const QWidget* widget) const
{
    const QRect& r = option->rect;
    const QPalette& pal = option->palette;
    const int x1 = r.left();
    const int y1 = r.top();
    const int x2 = r.right();
    const int y2 = r.bottom();
    const bool rtl = option->direction == Qt::RightToLeft;
    const bool enabled = option->state & State_Enabled;
    // A disabled item counts as not selected, so moving over it with the keyboard or mouse shows
    // no highlight and no highlighted text colour.
    const bool selected = (option->state & State_Selected) && enabled;
    PainterStateGuard guard(painter, false);

    if (option->menuItemType == QStyleOptionMenuItem::Separator) {
        painter->fillRect(r, pal.color(QPalette::Window).lighter(103));
        const int m = int(scaled(5));
        // The text width stays 0 for a separator without text, and the line then runs from margin
        // to margin. The painter's font is put back after the text because the separator borrows
        // the item's own font for it.
        int tw = 0;
        if (!option->text.isEmpty()) {
            const QFont font = painter->font();
            painter->setFont(option->font);
            proxy()->drawItemText(painter, QRect(QPoint(x1 + m, y1), QPoint(x2 - m, y2)),
                                  Qt::AlignLeft | Qt::AlignVCenter, pal, enabled, option->text,
                                  QPalette::Text);
            painter->setFont(font);
            tw = QFontMetrics(option->font).horizontalAdvance(option->text);
        }
        const int y = (y1 + y2) / 2;
        painter->setPen(mixColors(pal.color(QPalette::Disabled, QPalette::Window),
                                  pal.color(QPalette::Disabled, QPalette::WindowText), 50));
        // The line leaves out the text's width on the side where the text stands. For columns 0 to
        // 199 with a margin of 5 and a text 40 wide it runs from 45 to 194, or from 5 to 154 in
        // right-to-left menus.
        painter->drawLine(x1 + m + (rtl ? 0 : tw), y, x2 - m - (rtl ? tw : 0), y);
        return;
    }

    const ExtendedPalette* extended = extendedPalette();
    const QColor window = pal.color(QPalette::Window);
    painter->fillRect(r,
                      selected ? extended->color(MenuItemHighlight, pal.color(QPalette::Dark))
                               : window.lighter(103));

    const int smallIcon = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
    const int column = menuItemColumnWidth(option, widget);
    const bool checkable = option->checkType != QStyleOptionMenuItem::NotCheckable;
    const bool hasIcon = !option->icon.isNull();

    // A checkable item without an icon shows a check mark in the column. One with an icon has no
    // room for it, so its checked state appears as a box behind the icon instead.
    if (checkable && !hasIcon) {
        QStyleOptionMenuItem check = *option;
        const int side = int(scaled(12) + 1);
        const QRect box(int(x1 + scaled(2)), int((y1 + y2) / 2 - scaled(6)), side, side);
        check.rect = visualRect(option->direction, r, box);
        if (selected) {
            // The primitive is given the hover flag in place of the selection, so that the mark
            // can match the highlighted background.
            check.state |= State_MouseOver;
        }
        proxy()->drawPrimitive(PE_IndicatorMenuCheckMark, &check, painter, widget);
    }

    if (option->checked && hasIcon) {
        PainterStateGuard boxGuard(painter, false);
        const int c = isIconMenu(widget) ? column : option->maxIconWidth;
        QRect box(x1, y1 + (r.height() - c) / 2, c, c);
        // The box is centred vertically and may be taller than the item, in which case the
        // intersection trims it. With a height of 20 and a side of 28 it would run from -4 to 23
        // and is cut to 0 to 19, so it does not paint over the neighbouring items.
        box = visualRect(option->direction, r, box) & r;
        const QColor highlight = extended->color(ToolButtonHighlight, pal.color(QPalette::Dark));
        QColor fill = mixColors(window, highlight, 85);
        // On a selected item the fill is half transparent so that the highlight beneath it remains
        // visible. The box is drawn before the icon, which would otherwise be covered.
        fill.setAlphaF(selected ? 0.5 : 1.0);
        painter->setPen(mixColors(window, highlight, 40));
        painter->setBrush(fill);
        const int inset = int(scaled(1));
        drawOutline(painter, box.adjusted(inset, inset, -inset, -inset));
    }

    if (hasIcon) {
        const QIcon::Mode mode = !enabled ? QIcon::Disabled
            : selected                    ? QIcon::Active
                                          : QIcon::Normal;
        const QIcon::State state = (checkable && option->checked) ? QIcon::On : QIcon::Off;
        const QPixmap pixmap
            = option->icon.pixmap(windowHandleOf(widget), QSize(smallIcon, smallIcon), mode, state);
        const QRect iconColumn(QPoint(x1, y1), QPoint(x1 + column - 1, y2));
        proxy()->drawItemPixmap(painter, visualRect(option->direction, r, iconColumn),
                                Qt::AlignCenter, pixmap);
    }

    if (!option->text.isEmpty()) {
        PainterStateGuard textGuard(painter, true);
        painter->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::ButtonText));
        const QRect textRect = r.marginsRemoved(menuItemTextMargins(option, widget));
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip
            | mnemonicFlags(proxy(), option, widget);
        QFont font = option->font;
        if (option->menuItemType == QStyleOptionMenuItem::DefaultItem) {
            font.setWeight(75);
        }
        painter->setFont(font);
        QString text = option->text;
        // A tab character separates the label from the shortcut: "Open\tCtrl+O" puts "Open" in the
        // text rectangle and "Ctrl+O" in the space to the right of it. The shortcut has to be
        // taken out before the text is truncated. Without a tab the whole text is the label.
        const int tab = text.indexOf(QLatin1Char('\t'));
        if (tab >= 0) {
            const QRect shortcutRect(QPoint(textRect.right(), textRect.top()),
                                     QPoint(x2, textRect.bottom()));
            painter->drawText(visualRect(option->direction, r, shortcutRect), flags,
                              text.mid(tab + 1));
            text.truncate(tab);
        }
        painter->drawText(visualRect(option->direction, r, textRect), flags, text);
    }

    if (option->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The arrow's box is a square of half the reduced height, centred on the item. A height of
        // 24 gives e = 20 and a box of 10 by 10 whose top is 7 below the item's top.
        const int e = r.height() - 4;
        const int top = y1 + r.height() / 2 - e / 4;
        QStyleOptionMenuItem arrow = *option;
        arrow.rect
            = visualRect(option->direction, r,
                         QRect(QPoint(x2 - e / 2 - 3, top), QPoint(x2 - 4, top + e / 2 - 1)));
        // Mirroring moves the box to the other side but does not turn the arrow, so the primitive
        // has to be chosen by direction as well.
        proxy()->drawPrimitive(rtl ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight, &arrow,
                               painter, widget);
    }
}

// Draws one end button: a box that is open toward the page next to it, and an arrow pointing away
// from the bar's middle. The element says add or subtract, but the drawing depends on which end
// that is, so it is first reduced to start or not.
void KestoStyle::drawScrollBarButton(ControlElement element, const QStyleOptionSlider* option,
                                     QPainter* painter, const QWidget* widget) const
{
    const QRect& r = option->rect;
    const QPalette& pal = option->palette;
    const bool horizontal = option->orientation == Qt::Horizontal;
    // Only a horizontal bar is mirrored; a vertical one starts at the top either way.
    const bool mirrored = horizontal && option->direction == Qt::RightToLeft;
    const bool start = element == (mirrored ? CE_ScrollBarAddLine : CE_ScrollBarSubLine);
    const QString shape = shapeOf(widget);
    const bool over = shape == QLatin1String("ScrollOver");
    const bool enabled = option->state & State_Enabled;
    const bool hovered = option->state & State_MouseOver;
    PainterStateGuard guard(painter, false);

    QColor arrow = extendedPalette()->color(SliderArrow, pal.color(QPalette::BrightText));
    if (hovered && enabled) {
        arrow
            = (option->state & (State_Sunken | State_On)) ? arrow.lighter(120) : arrow.lighter(110);
    }

    // drawRect's extra pixel at the right and bottom is taken off where the box must end
    // inside r; the edge toward the neighbouring page falls outside the clip and is drawn by
    // nobody, so the groove runs on under the button.
    QRect box = r;
    // The button at the start is left or top. For the other end of a horizontal bar with columns 0
    // to 16 the box starts at -1, which is clipped, and its right line falls on 16. With
    // ScrollOver that line moves in to 15, and column 16 is painted in the window colour.
    if (start) {
        if (horizontal) {
            box.setBottom(box.bottom() - 1);
        } else {
            box.setRight(box.right() - 1);
        }
    } else {
        if (horizontal) {
            box.adjust(-1, 0, over ? -2 : -1, -1);
        } else {
            box.adjust(0, -1, -1, over ? -2 : -1);
        }
        if (over) {
            painter->setPen(pal.color(QPalette::Window));
            if (horizontal) {
                painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
            } else {
                painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            }
        }
    }
    clipTo(painter, r);
    painter->setPen(pal.color(QPalette::Active, QPalette::Midlight));
    painter->setBrush(pal.color(QPalette::Window));
    painter->drawRect(box);

    const bool mini = shape == QLatin1String("ScrollMini");
    // The smaller bar shapes get smaller arrows: 2 for ScrollMini, 3 for ScrollMidi and 4
    // otherwise, before scaling. ScrollMini also moves its arrow less far from the centre.
    const int k = mini ? 2 : shape == QLatin1String("ScrollMidi") ? 3 : 4;
    const int offset = int(mini ? scaled(1) : scaled(2));
    // The number indexes the steps table and is also passed to drawArrowLines: 0 left, 1 up, 2
    // right, 3 down. The order of the table must stay in line with it. In a button with columns 0
    // to 16, a left arrow at scale 1 has its tip at x = 6, two pixels left of the centre.
    const int direction = horizontal ? (start ? 0 : 2) : (start ? 1 : 3);
    static const QPoint steps[] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    const QPoint tip = QPoint((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2)
        + offset * steps[direction];
    painter->setPen(arrow);
    drawArrowLines(painter, tip, int(scaled(k)), 0, direction);
}

// Draws the movable part with three short grip lines across its middle. The pressed look is
// considered while the pointer is over the slider, so during a drag that leaves it the fill
// returns to the normal button colour if the hover flag is gone.
void KestoStyle::drawScrollBarSlider(const QStyleOptionSlider* option, QPainter* painter,
                                     const QWidget* widget) const
{
    const QRect& r = option->rect;
    const QPalette& pal = option->palette;
    const bool horizontal = option->orientation == Qt::Horizontal;
    PainterStateGuard guard(painter, false);

    QColor fill = pal.color(QPalette::Button);
    if (option->state & State_MouseOver) {
        fill = (option->state & (State_Sunken | State_On)) ? fill.lighter(120) : fill.lighter(110);
    }
    painter->setPen(
        extendedPalette()->color(SliderFrame, pal.color(QPalette::Active, QPalette::Mid)));
    painter->setBrush(fill);
    // The box is one pixel narrower and shorter than it will look, because drawRect adds a line at
    // the right and bottom. In a horizontal bar with rows 0 to 16 it paints rows 1 to 15, so the
    // page's border lines on rows 0 and 16 are not overdrawn here.
    const QRect box = horizontal
        ? QRect(QPoint(r.left(), r.top() + 1), QPoint(r.right() - 1, r.bottom() - 2))
        : QRect(QPoint(r.left() + 1, r.top()), QPoint(r.right() - 2, r.bottom() - 1));
    painter->drawRect(box);

    const QString shape = shapeOf(widget);
    // This is the distance of the grip lines from the slider's long sides. Narrow shapes use less
    // of it, so that the lines keep some length.
    const int m = shape == QLatin1String("ScrollMini") ? 0
        : shape == QLatin1String("ScrollMidi")         ? 1
                                                       : 2;
    const int g = int(scaled(m));
    const int d = int(scaled(2));
    painter->setPen(pal.color(QPalette::Active, QPalette::Midlight));
    if (horizontal) {
        // With a box from 0 to 39 the centre is 20, and at scale 1 the lines stand at 18, 20 and
        // 22. The vertical branch places them along y in the same way.
        const int c = (box.left() + box.right()) / 2 + 1;
        for (const int x : {c - d, c, c + d}) {
            painter->drawLine(x, box.top() + g + 1, x, box.bottom() - g);
        }
    } else {
        const int c = (box.top() + box.bottom()) / 2 + 1;
        for (const int y : {c - d, c, c + d}) {
            painter->drawLine(box.left() + g + 1, y, box.right() - g, y);
        }
    }
}

// Draws the current item inside the edit field: the icon first, then the text in the space that is
// left. The clip keeps a long text or a large icon away from the frame and the arrow.
void KestoStyle::drawComboBoxLabel(const QStyleOptionComboBox* option, QPainter* painter,
                                   const QWidget* widget) const
{
    PainterStateGuard guard(painter, false);
    const bool enabled = option->state & State_Enabled;
    QRect edit = proxy()->subControlRect(CC_ComboBox, option, SC_ComboBoxEditField, widget);
    clipTo(painter, edit);

    if (!option->currentIcon.isNull()) {
        const QPixmap pixmap = option->currentIcon.pixmap(
            windowHandleOf(widget), option->iconSize, enabled ? QIcon::Normal : QIcon::Disabled);
        const int width = option->iconSize.width() + 4;
        const QRect iconRect = alignedRect(option->direction, Qt::AlignLeft | Qt::AlignVCenter,
                                           QSize(width, edit.height()), edit);
        // An editable combo paints the base colour behind the icon, so that the strip beside its
        // line edit looks like part of the input field.
        if (option->editable) {
            painter->fillRect(iconRect, option->palette.color(QPalette::Base));
        }
        proxy()->drawItemPixmap(painter, iconRect, Qt::AlignCenter, pixmap);
        // The field shrinks on the side where alignedRect put the icon. With an icon width of 16
        // the reserved strip is 20 pixels, and the text starts after it.
        if (option->direction == Qt::RightToLeft) {
            edit.setRight(edit.right() - width);
        } else {
            edit.setLeft(edit.left() + width);
        }
    }

    // The text of an editable combo is shown by its line edit, and drawing it here too would put
    // it there twice. With NoRole, drawItemText takes no colour from the palette and uses the
    // painter's current pen.
    if (!option->currentText.isEmpty() && !option->editable) {
        proxy()->drawItemText(painter, edit.adjusted(kComboLabelInset, 0, -kComboLabelInset, 0),
                              visualAlignment(option->direction, Qt::AlignLeft | Qt::AlignVCenter),
                              option->palette, enabled, option->currentText, QPalette::NoRole);
    }
}

// Has three outcomes, decided by the widget's shape: nothing for TopBar or for a line width of 0,
// a double frame for ToolBar, and separator lines that depend on area and position for the rest.
void KestoStyle::drawToolBar(const QStyleOptionToolBar* option, QPainter* painter,
                             const QWidget* widget) const
{
    const QString shape = shapeOf(widget);
    if (shape == QLatin1String("TopBar") || option->lineWidth == 0) {
        return;
    }
    const QRect& r = option->rect;
    const QPalette& pal = option->palette;
    const Qt::ToolBarArea area = option->toolBarArea;

    if (shape == QLatin1String("ToolBar")) {
        // A frame whose edges toward the window's border move outside r and are clipped.
        PainterStateGuard guard(painter, true);
        clipTo(painter, r);
        QRect box = r;
        // The adjustments decide which sides stay inside the clip. Left and right areas keep both
        // vertical sides and lose top and bottom; the top area loses its upper side and the bottom
        // area its lower one. With rows 0 to 29, the box of a left bar reaches from -1 to 29, so
        // drawRect puts its lines on rows -1 and 30, both outside.
        switch (area) {
        case Qt::LeftToolBarArea:
        case Qt::RightToolBarArea:
            box.adjust(0, -1, -1, 0);
            break;
        case Qt::TopToolBarArea:
            box.adjust(0, -1, -1, -1);
            break;
        case Qt::BottomToolBarArea:
            box.adjust(0, 0, -1, 0);
            break;
        default:
            break;
        }
        painter->setBrush(Qt::NoBrush);
        painter->setPen(pal.color(QPalette::Dark));
        painter->drawRect(box);
        painter->setPen(pal.color(QPalette::Light));
        painter->drawRect(box.adjusted(1, 1, -1, -1));
        return;
    }

    // Separator lines between the lines of tool bars in an area and toward the centre.
    PainterStateGuard guard(painter, false);
    const QColor dark = backgroundMix(option, widget);
    const QColor light = pal.color(QPalette::Window).lighter(104);
    const int x1 = r.left();
    const int y1 = r.top();
    const int x2 = r.right();
    const int y2 = r.bottom();
    const auto row = [&](int y, const QColor& color) {
        painter->setPen(color);
        painter->drawLine(x1, y, x2, y);
    };
    const auto column = [&](int x, const QColor& color) {
        painter->setPen(color);
        painter->drawLine(x, y1, x, y2);
    };
    const QStyleOptionToolBar::ToolBarPosition position = option->positionOfLine;
    const bool beginning = position == QStyleOptionToolBar::Beginning;
    const bool middle = position == QStyleOptionToolBar::Middle;
    const bool end = position == QStyleOptionToolBar::End;
    const bool onlyOne = position == QStyleOptionToolBar::OnlyOne;

    // The End line of tool bars gets a dark and light pair on its inner side in all four areas.
    // The position must be handled separately in each area, because a single line is not treated
    // alike: it has the inner pair in the top and right areas, one dark line in the left area, and
    // in the bottom area a light line above and the pair below.
    switch (area) {
    case Qt::BottomToolBarArea:
        if (middle || end) {
            row(y2, dark);
        }
        if (beginning || onlyOne) {
            row(y2 - 1, dark);
            row(y2, light);
        }
        if (end) {
            row(y1, dark);
            row(y1 + 1, light);
        } else {
            // The End line has drawn its pair at this edge already, so the plain light line is
            // left to the other positions and does not cover the dark one.
            row(y1, light);
        }
        break;
    case Qt::TopToolBarArea:
        if (beginning || middle) {
            row(y2, dark);
        }
        if (end || onlyOne) {
            row(y2, light);
            row(y2 - 1, dark);
        }
        row(y1, light);
        break;
    case Qt::RightToolBarArea:
        if (middle || end) {
            column(x2, dark);
        }
        if (beginning || middle) {
            column(x1, light);
        }
        if (end || onlyOne) {
            column(x1, dark);
            column(x1 + 1, light);
        }
        break;
    case Qt::LeftToolBarArea:
        if (middle || end) {
            column(x1, light);
        }
        if (end) {
            column(x2 - 1, dark);
            column(x2, light);
        } else {
            column(x2, dark);
        }
        break;
    default:
        break;
    }
}

// Maps the frame shapes to Qt's drawing helpers. A sunken or raised frame gets the shaded version
// with colours from the palette; a plain one gets a single colour, the active group's midlight
// even in an inactive window.
void KestoStyle::drawShapedFrame(const QStyleOptionFrame* option, QPainter* painter,
                                 const QWidget* widget) const
{
    const QRect& r = option->rect;
    const QPalette& pal = option->palette;
    // Read as a plain bool: a property that is present but false still scales.
    const bool ignoreScale = widget && widget->property("IgnoreScale").toBool();
    // Rounding to whole pixels keeps the lines sharp: a line of 1 becomes 2 at scale 1.5 and stays
    // 1 at 1.25. The Windows panel with a shadow takes no width, so the scale does not reach it.
    const int lw = ignoreScale ? option->lineWidth : qRound(option->lineWidth * styleScale);
    const int mlw = ignoreScale ? option->midLineWidth : qRound(option->midLineWidth * styleScale);
    const QColor color = pal.color(QPalette::Active, QPalette::Midlight);
    const bool shadowed = option->state & (State_Sunken | State_Raised);
    const bool sunken = option->state & State_Sunken;

    switch (option->frameShape) {
    case QFrame::Box:
        if (shadowed) {
            qDrawShadeRect(painter, r, pal, sunken, lw, mlw);
        } else {
            qDrawPlainRect(painter, r, color, lw);
        }
        break;
    case QFrame::Panel:
        if (shadowed) {
            qDrawShadePanel(painter, r, pal, sunken, lw);
        } else {
            qDrawPlainRect(painter, r, color, lw);
        }
        break;
    case QFrame::WinPanel:
        if (shadowed) {
            qDrawWinPanel(painter, r, pal, sunken);
        } else {
            qDrawPlainRect(painter, r, color, lw);
        }
        break;
    case QFrame::StyledPanel:
        // The panel is drawn by the widget's own style, which may be a style set on that widget
        // alone and not this one. Without a widget the request goes through proxy().
        if (widget) {
            widget->style()->drawPrimitive(PE_Frame, option, painter, widget);
        } else {
            proxy()->drawPrimitive(PE_Frame, option, painter, nullptr);
        }
        break;
    case QFrame::HLine:
    case QFrame::VLine: {
        QPoint p1;
        QPoint p2;
        if (option->frameShape == QFrame::HLine) {
            // The line runs through the middle of the rectangle, so a frame of height 3 starting
            // at 0 has it at y = 1. The end point lies one past the right edge.
            const int y = r.top() + r.height() / 2;
            p1 = QPoint(r.left(), y);
            p2 = QPoint(r.right() + 1, y);
        } else {
            const int x = r.left() + r.width() / 2;
            p1 = QPoint(x, r.top());
            p2 = QPoint(x, r.bottom() + 1);
        }
        if (shadowed) {
            qDrawShadeLine(painter, p1, p2, pal, sunken, lw, mlw);
        } else {
            PainterStateGuard guard(painter, false);
            painter->setPen(QPen(color, lw));
            painter->drawLine(p1, p2);
        }
        break;
    }
    default:
        break;
    }
}

// Handles the elements that exist in this style family alone. A case that needs its own option
// type checks it with qstyleoption_cast, which yields null for any other type, and then draws
// nothing or just the part that needs no such data.
void KestoStyle::drawCustomControl(ControlElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const
{
    const QRect& r = option->rect;
    const QPalette& pal = option->palette;

    switch (unsigned(element)) {
    case CustomControl::ToolBarPanel: {
        // The background is painted for an option of any type; the handle needs the panel's own
        // option. It is drawn from a copy whose rectangle is the handle's, so the primitive sees
        // the handle and not the whole panel.
        painter->fillRect(r, pal.color(QPalette::Active, QPalette::Window));
        const auto* panel = qstyleoption_cast<const ToolBarPanelOption*>(option);
        if (panel && panel->hasHandle) {
            const QRect handle = proxy()->subElementRect(SE_ToolBarHandle, option, widget);
            if (handle.isValid()) {
                ToolBarPanelOption grip = *panel;
                grip.rect = handle;
                proxy()->drawPrimitive(PE_IndicatorToolBarHandle, &grip, painter, widget);
            }
        }
        return;
    }
    case CustomControl::NewsPanel: {
        if (!widget || !qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            return;
        }
        // The application's style draws the menu frame first, and the rectangle afterwards is laid
        // over it. That rectangle uses the widget's size and not the option's, so a partial option
        // rectangle does not shrink it.
        QApplication::style()->drawPrimitive(PE_FrameMenu, option, painter, widget);
        // A popup frame over the whole widget. The fallbacks are invalid colours on purpose:
        // a style without these roles paints them as black.
        PainterStateGuard guard(painter, false);
        QPainterPath path;
        path.addRect(QRectF(0, 0, widget->width() - 1, widget->height() - 1));
        painter->setBrush(extendedColor(WindowBase, QColor()));
        painter->setPen(extendedColor(ComboBoxFrameColor, QColor()));
        painter->drawPath(path);
        return;
    }
    case CustomControl::ColorButton: {
        const auto* button = qstyleoption_cast<const ColorButtonOption*>(option);
        if (!button || !widget) {
            return;
        }
        PainterStateGuard guard(painter, true);
        const QPalette& wp = widget->palette();
        // The enabled state and the frame colours come from the widget, not from the option, so
        // changing the option's state has no influence on this element.
        const bool disabled = !widget->isEnabled();
        const double scale = currentStyleScale();
        const int lw = qRound(scale);
        const qreal half = lw / 2.0;
        // A pen paints half its width on both sides of the path. Moving the path in by half the
        // width keeps the line inside the swatch: with a width of 2 the path lies 1 pixel in, and
        // the line covers pixels 0 and 1.
        const QRectF swatch = QRectF(button->swatchRect).adjusted(half, half, -half, -half);
        if (!button->rounded) {
            // Being disabled outranks the colour, so a disabled button does not show it. A button
            // without a colour shows a pattern, which sets it apart from one whose colour happens
            // to match the background.
            const QBrush brush = disabled ? QBrush(wp.color(QPalette::Window))
                : button->hasColor        ? QBrush(button->color)
                                          : QBrush(emptyPatternPixmap(0));
            painter->setPen(QPen(wp.color(QPalette::Active, QPalette::Mid), lw));
            painter->setBrush(brush);
            painter->drawRect(swatch);
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(wp.color(QPalette::Active, QPalette::Midlight), lw));
            // The second, lighter line lies one line width further in, directly against the first.
            // It has to follow the fill, which would otherwise cover it.
            painter->drawRect(swatch.adjusted(lw, lw, -lw, -lw));
        } else {
            const qreal radius = 4 * scale;
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(QPen(disabled ? Qt::gray : Qt::black, lw));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(swatch, radius, radius);
            const QBrush fill = disabled ? QBrush(wp.color(QPalette::Window))
                : button->hasColor       ? QBrush(button->color)
                                         : QBrush(Qt::gray, Qt::DiagCrossPattern);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(swatch.adjusted(2, 2, -2, -2), radius, radius);
            painter->setRenderHint(QPainter::Antialiasing, false);
        }
        if (button->hasFocus) {
            const int inset = qRound(2.0 * lw);
            // The focus rectangle starts two line widths in, which is just past both frame lines
            // of the square variant. White is drawn beneath the focus pen so that gaps in that pen
            // remain visible on dark colours.
            const QRect focus = button->swatchRect.adjusted(inset, inset, -inset, -inset);
            painter->setBrush(Qt::NoBrush);
            painter->setPen(Qt::white);
            drawOutline(painter, focus);
            painter->setPen(button->focusPen);
            drawOutline(painter, focus);
        }
        return;
    }
    // A selected tab is an outline open at the bottom with short feet at both corners; an
    // unselected one has a baseline, with a dashed outline if it is dotted. Side by side, the
    // baselines and feet form one line that is interrupted under the selected tab.
    case CustomControl::HeaderTab: {
        const auto* tab = qstyleoption_cast<const HeaderTabOption*>(option);
        if (!tab || !widget) {
            return;
        }
        PainterStateGuard guard(painter, true);
        const QPalette& wp = widget->palette();
        painter->fillRect(r, wp.color(QPalette::Window));
        const QPen highlight(extendedPalette()->color(TabLineHighlight, wp.color(QPalette::Dark)));
        // Sizes are reduced by one to give the last pixel's coordinate. For a tab of 80 by 24, w
        // is 79 and h is 23, so the sides stand at 1 and 78 and the feet fill columns 0 to 1 and
        // 78 to 79.
        const int w = r.width() - 1;
        const int h = r.height() - 1;
        painter->save();
        painter->translate(r.topLeft());
        painter->setPen(highlight);
        if (tab->selected) {
            const QPoint outline[] = {{1, h}, {1, 0}, {w - 1, 0}, {w - 1, h}};
            painter->drawPolyline(outline, 4);
            painter->drawLine(0, h, 1, h);
            painter->drawLine(w - 1, h, w, h);
        } else {
            if (tab->dotted) {
                painter->setPen(QPen(Qt::gray, 1, Qt::DashLine));
                const QPoint outline[] = {{1, h}, {1, 1}, {w - 1, 1}, {w - 1, h}};
                painter->drawPolyline(outline, 4);
                // The baseline has to be solid, so the dashed pen used for the outline is replaced
                // before it is drawn.
                painter->setPen(highlight);
            }
            painter->drawLine(0, h, w + 1, h);
        }
        // The translation ends here because the text below is placed in r, which is in the
        // painter's original coordinates.
        painter->restore();
        QFont font = tab->font;
        font.setWeight(tab->selected ? 75 : 50);
        painter->setFont(font);
        QApplication::style()->drawItemText(painter, r, Qt::AlignCenter, pal, tab->enabled,
                                            tab->text, QPalette::ButtonText);
        return;
    }
    case CustomControl::ColorBox: {
        const auto* box = qstyleoption_cast<const ColorBoxOption*>(option);
        if (!box) {
            return;
        }
        QColor fill = box->color;
        if (!box->useColor) {
            // Turns the colour into a grey of similar brightness, with green counting most and
            // blue least. The weights add up to 32, so white stays 255, while pure red gives 2805
            // / 32 = 87. Alpha is carried over, so a transparent colour is still recognised below.
            const int level = (11 * fill.red() + 16 * fill.green() + 5 * fill.blue()) / 32;
            fill = QColor(level, level, level, box->color.alpha());
        }
        const QBrush brush = fill.alpha() == 0 ? QBrush(emptyPatternPixmap(0)) : QBrush(fill);
        const int b = box->borderWidth;
        // Without a border the radius, the embossing and the inner frame have no effect, and the
        // whole rectangle is filled.
        if (b <= 0) {
            painter->fillRect(r, brush);
            return;
        }
        PainterStateGuard guard(painter, true);
        const qreal half = b / 2.0;
        const qreal k = box->radius;
        if (k <= 0) {
            // Square caps and mitred joins fill the corners. With flat caps, the separate lines of
            // the embossed border would leave notches where they meet.
            QPen pen(box->borderColor, b, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
            const QRectF edge = QRectF(r).adjusted(half, half, -half, -half);
            painter->setBrush(Qt::NoBrush);
            if (box->embossed) {
                pen.setColor(extendedColor(ColorPalette1, QColor(0, 0, 0, 100)));
                painter->setPen(pen);
                painter->drawLine(edge.topLeft(), edge.topRight());
                painter->drawLine(edge.topLeft(), edge.bottomLeft());
                pen.setColor(extendedColor(ColorPalette2, QColor(255, 255, 255, 155)));
                painter->setPen(pen);
                // The lower and right lines come second and lie over the ends of the first two at
                // the shared corners. The two colours make the box look sunken: by default a
                // translucent dark one at the top and left, a translucent white one at the bottom
                // and right.
                painter->drawLine(edge.bottomLeft(), edge.bottomRight());
                painter->drawLine(edge.topRight(), edge.bottomRight());
            } else {
                painter->setPen(pen);
                painter->drawRect(edge);
            }
            QRect inner = r.adjusted(b, b, -b, -b);
            if (box->innerFrame) {
                painter->setPen(pal.color(QPalette::Window));
                drawOutline(painter, inner);
                // The fill starts inside the inner frame line. Without this step it would paint
                // over the line just drawn.
                inner.adjust(1, 1, -1, -1);
            }
            painter->fillRect(inner, brush);
            return;
        }

        painter->setRenderHint(QPainter::Antialiasing, true);
        QBrush borderBrush(box->borderColor);
        if (box->embossed) {
            QLinearGradient gradient(r.topLeft(), r.bottomLeft());
            // Corners larger than half the height would put the stops out of order.
            const qreal stop = r.height() > 0 ? std::clamp(k / r.height(), 0.0, 0.5) : 0.0;
            const QColor middle = extendedColor(ColorPaletteGradient1, QColor(185, 185, 185));
            // The gradient runs down the border: the outer colours at top and bottom, one middle
            // colour along the straight sides. A radius of 6 in a height of 24 gives a stop of
            // 0.25, so the middle colour holds from 0.25 to 0.75 and the change happens in the
            // corners.
            gradient.setColorAt(0, extendedColor(ColorPaletteGradient0, QColor(119, 119, 119)));
            gradient.setColorAt(stop, middle);
            gradient.setColorAt(1 - stop, middle);
            gradient.setColorAt(1, extendedColor(ColorPaletteGradient2, QColor(255, 255, 255)));
            borderBrush = QBrush(gradient);
            painter->setPen(extendedColor(ColorPaletteInnerFrame, QColor(217, 217, 217)));
            // The colour is painted exactly once in every combination: here for an embossed box
            // without an inner frame, with the border for a plain box, and in the last step when
            // there is an inner frame. A second pass would make a translucent colour look denser
            // than it is.
            painter->setBrush(box->innerFrame ? QBrush() : brush);
            const qreal in = b - 0.5;
            painter->drawRoundedRect(QRectF(r).adjusted(in, in, -in, -in), k, k);
        }
        painter->setPen(QPen(borderBrush, b));
        painter->setBrush((box->embossed || box->innerFrame) ? QBrush() : brush);
        painter->drawRoundedRect(QRectF(r).adjusted(half, half, -half, -half), k, k);
        // An embossed box gets one more pixel above and below, so that the inner frame does not
        // cover the thin line drawn inside its border.
        const int vertical = box->embossed ? b + 1 : b;
        const QRect inner = r.adjusted(b, vertical, -b, -vertical);
        if (box->innerFrame) {
            painter->setPen(extendedColor(ColorPaletteDelimiter, QColor(Qt::white)));
            painter->setBrush(brush);
            painter->drawRoundedRect(QRectF(inner).adjusted(0.5, 0.5, -0.5, -0.5), k, k);
        }
        return;
    }
    case CustomControl::RoundedOutline: {
        const auto* ring = qstyleoption_cast<const RoundedOutlineOption*>(option);
        if (!ring) {
            return;
        }
        PainterStateGuard guard(painter, false);
        const int pw = ring->penWidth;
        painter->setPen(QPen(extendedColor(ColorWidget2Pen, QColor(200, 0, 0)), pw));
        painter->setBrush(Qt::NoBrush);
        // The inset grows with the pen, and it is one pixel larger above and below than at the
        // sides: a pen of 1 gives 0.5 horizontally and 1.5 vertically.
        painter->drawRoundedRect(QRectF(r).adjusted(pw - 0.5, pw + 0.5, -(pw - 0.5), -(pw + 0.5)),
                                 ring->radius, ring->radius);
        return;
    }
    default:
        return;
    }
}

// Sends each element to its drawing code. In this switch, return means the element is finished and
// break passes it on to QCommonStyle below, so a new case has to choose deliberately; a wrong
// break would paint the common look over this one.
void KestoStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    if (!option || !painter) {
        return;
    }
    FakeDisabledScope fakeDisabled(option, widget);
    // The colours and flags are read after the scope object has been set up, so they reflect the
    // option as it stands within that scope. Reading them earlier could miss what the scope
    // provides.
    const auto [r, pal, enabled, hovered, pressed] = lookOf(option);

    // The cast to unsigned lets the standard elements and the family's custom values be cases of
    // the same switch.
    switch (unsigned(element)) {
    case CE_PushButtonBevel: {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (!button) {
            return;
        }
        // A flat button gets a faint fill under the pointer, 40 percent opaque so the background
        // shows through. Pressed and disabled buttons are left out. The case then breaks, so the
        // base class still handles the bevel.
        if ((button->features & QStyleOptionButton::Flat) && enabled && hovered && !pressed) {
            QColor fill = pal.color(QPalette::Button);
            fill.setAlphaF(0.4);
            painter->fillRect(QRect(r.topLeft(), QPoint(r.right() - 1, r.bottom() - 1)), fill);
        }
        break;
    }
    case CE_PushButtonLabel: {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (!button) {
            return;
        }
        if (shapeOf(widget) == QLatin1String("PushWrapText")) {
            drawWrappingButtonLabel(button, painter, widget);
            return;
        }
        break;
    }
    case CE_TabBarTab: {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (!tab) {
            return;
        }
        // Bold is reserved for the selected tab of the triangular shapes. The others draw shape
        // and label through proxy(), with the font the painter already has.
        if ((tab->state & State_Selected) && isTriangular(tab->shape)) {
            drawBoldTab(proxy(), tab, painter, widget, 0);
            return;
        }
        proxy()->drawControl(CE_TabBarTabShape, tab, painter, widget);
        proxy()->drawControl(CE_TabBarTabLabel, tab, painter, widget);
        return;
    }
    case CE_TabBarTabShape:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            // A tab that is not triangular gets no shape at all, just its label.
            if (isTriangular(tab->shape)) {
                drawTabShape(tab, painter, widget);
            }
        }
        return;
    case CE_TabBarTabLabel:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            drawTabLabel(tab, painter, widget);
        }
        return;
    case CE_ProgressBarGroove: {
        if (!qstyleoption_cast<const QStyleOptionProgressBar*>(option) || r.isEmpty()) {
            return;
        }
        PainterStateGuard guard(painter, false);
        painter->setPen(mixColors(pal.color(QPalette::Active, QPalette::Midlight),
                                  pal.color(QPalette::Active, QPalette::Window), 75));
        painter->setBrush(
            extendedColor(ProgressBarBackground, pal.color(QPalette::Active, QPalette::Button)));
        drawOutline(painter, r);
        return;
    }
    case CE_ProgressBarContents:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option)) {
            drawProgressContents(bar, painter, widget);
        }
        return;
    case CE_ProgressBarLabel:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option)) {
            if (!r.isEmpty()) {
                drawProgressLabel(bar, painter);
            }
        }
        return;
    case CE_MenuItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            drawMenuItem(item, painter, widget);
        }
        return;
    // Draws the background here and leaves the label to the base class. A selected item gets a
    // frame with a second line inside it: light above and dark below when raised, both dark when
    // pressed, which makes it look pushed in.
    case CE_MenuBarItem: {
        if ((option->state & State_Selected) && enabled) {
            PainterStateGuard guard(painter, false);
            painter->setPen(borderDark(option));
            painter->setBrush(pal.color(QPalette::Window));
            painter->drawRect(QRect(r.topLeft(), QPoint(r.right() - 1, r.bottom() - 1)));
            const QColor button = pal.color(QPalette::Button);
            const int x1 = r.left();
            const int y1 = r.top();
            const int x2 = r.right();
            const int y2 = r.bottom();
            painter->setPen(pressed ? button.darker(118) : buttonLight(option));
            painter->drawLine(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
            painter->drawLine(x1 + 1, y1 + 2, x1 + 1, y2 - 2);
            painter->setPen(pressed ? button.darker(114) : buttonDark(option).darker(102));
            painter->drawLine(x1 + 1, y2 - 1, x2 - 1, y2 - 1);
            painter->drawLine(x2 - 1, y1 + 1, x2 - 1, y2 - 2);
        } else {
            painter->fillRect(r, pal.color(QPalette::Window));
        }
        // The base class needs a menu item option to draw the label, so an option of another type
        // ends here with the background alone.
        if (qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            break;
        }
        return;
    }
    case CE_MenuBarEmptyArea:
        // The strip beside the menus is painted when the menu bar sits directly in a main window.
        // The dark line along its bottom separates it from the content below.
        if (widget && qobject_cast<const QMainWindow*>(widget->parentWidget())) {
            PainterStateGuard guard(painter, false);
            painter->fillRect(r, pal.color(QPalette::Window));
            painter->setPen(pal.color(QPalette::Dark));
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        }
        return;
    case CE_HeaderSection: {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (!header) {
            return;
        }
        // A section that has neighbours draws its leading border over the previous
        // section's trailing one, so they share a line.
        const bool shared = header->position != QStyleOptionHeader::OnlyOneSection;
        const bool horizontal = header->orientation == Qt::Horizontal;
        const int left = (horizontal && shared) ? 1 : 0;
        const int up = (!horizontal && shared) ? 1 : 0;
        PainterStateGuard guard(painter, false);
        painter->setPen(borderDark(option));
        painter->setBrush(Qt::NoBrush);
        // For a section with columns 100 to 199 that has neighbours, the frame is drawn from 99 to
        // 199. The next section starts at 200 and draws its left line on 199 again, so one line
        // separates the two instead of a double one.
        painter->drawRect(
            QRect(QPoint(r.left() - left, r.top() - up), QPoint(r.right() - 1, r.bottom() - 1)));
        const QRect inner(QPoint(r.left() + 1 - left, r.top() + 1 - up),
                          QPoint(r.right() - 2, r.bottom() - 2));
        if (enabled && (option->state & State_Sunken)) {
            const QColor window = pal.color(QPalette::Window);
            painter->setPen(window.darker(114));
            painter->setBrush(window.darker(110));
        } else {
            // Pen and brush are the same colour, so drawRect fills the interior evenly up to the
            // frame. The pressed look uses two shades instead, which leaves a darker rim.
            painter->setPen(buttonLight(option));
            painter->setBrush(buttonLight(option));
        }
        painter->drawRect(inner);
        return;
    }
    case CE_SizeGrip: {
        // The order of the tests sets the priority: disabled before pressed, pressed before
        // hovered. If the skin image cannot be loaded, no grip is drawn.
        const char* skin = !enabled          ? "skin/statusbar-resizeico-disabled.png"
            : (option->state & State_Sunken) ? "skin/statusbar-resizeico-clicked.png"
            : hovered                        ? "skin/statusbar-resizeico-hover.png"
                                             : "skin/statusbar-resizeico.png";
        QPixmap pixmap;
        if (skinPixmap(skin, pixmap)) {
            painter->drawPixmap(r.left(), r.top() - 5, pixmap);
        }
        return;
    }
    case CE_Splitter: {
        if (enabled && hovered) {
            painter->fillRect(r, extendedPalette()->color(Splitter1, QColor(255, 255, 255, 128)));
        }
        // A handle between side-by-side widgets gets a vertical run of dots.
        if (option->state & State_Horizontal) {
            // The dots take up the middle third of the handle. A handle 300 high gets a strip of
            // 100 that starts 100 from the top, and the same division applies to the width in the
            // other orientation.
            const int length = r.height() / 3;
            drawHandleDots(painter, option,
                           QRect(r.left() + (r.width() - 2) / 2,
                                 r.top() + (r.height() - length) / 2, 3, length),
                           Qt::Horizontal, widget);
        } else {
            const int length = r.width() / 3;
            drawHandleDots(painter, option,
                           QRect(r.left() + (r.width() - length) / 2,
                                 r.top() + (r.height() - 2) / 2, length, 3),
                           Qt::Vertical, widget);
        }
        return;
    }
    case CE_ScrollBarAddLine:
    case CE_ScrollBarSubLine:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            drawScrollBarButton(element, slider, painter, widget);
        }
        return;
    case CE_ScrollBarAddPage:
    case CE_ScrollBarSubPage: {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!slider) {
            return;
        }
        PainterStateGuard guard(painter, false);
        painter->setPen(pal.color(QPalette::Active, QPalette::Midlight));
        painter->setBrush(pal.color(QPalette::Window));
        clipTo(painter, r);
        // Its start edge lies on the neighbour's border line and is clipped away, as is the
        // far end; only the lines along the bar show.
        QRect box = r;
        // With columns 0 to 49 and rows 0 to 16, the box starts at -1 and drawRect puts its
        // vertical lines on -1 and 50, both clipped. The horizontal lines on rows 0 and 16 remain.
        if (slider->orientation == Qt::Horizontal) {
            box.setLeft(box.left() - 1);
            box.setBottom(box.bottom() - 1);
        } else {
            box.setTop(box.top() - 1);
            box.setRight(box.right() - 1);
        }
        painter->drawRect(box);
        return;
    }
    case CE_ScrollBarSlider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // A scroll bar without room for a slider may pass an invalid rectangle; the frame
            // arithmetic in drawScrollBarSlider expects a real one.
            if (r.isValid()) {
                drawScrollBarSlider(slider, painter, widget);
            }
        }
        return;
    case CE_ComboBoxLabel:
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            drawComboBoxLabel(combo, painter, widget);
        }
        return;
    case CE_ToolBar:
        if (const auto* toolBar = qstyleoption_cast<const QStyleOptionToolBar*>(option)) {
            drawToolBar(toolBar, painter, widget);
        }
        return;
    case CE_ToolBoxTabShape: {
        if (!qstyleoption_cast<const QStyleOptionToolBox*>(option)) {
            return;
        }
        PainterStateGuard guard(painter, false);
        const QRect& tab = option->rect;
        // The flat part at the trailing end takes a tenth of the width, and the diagonal moves as
        // far sideways as it rises. For a tab of 200 by 30 at the origin, d is 20 and the rise 27:
        // the line goes from (199, 27) to (179, 27), up to (152, 0) and on to (0, 0).
        const int d = tab.width() / 10;
        const int rise = tab.bottom() - 2 - tab.top();
        const bool rtl = option->direction == Qt::RightToLeft;
        // Along the bottom from the trailing end, diagonally up, along the top to the
        // leading end; mirrored for right-to-left.
        const auto mirror = [&](int x) { return rtl ? tab.left() + tab.right() - x : x; };
        const auto lines = [&](int dy, const QColor& color) {
            painter->setPen(color);
            const QPoint a(mirror(tab.right()), tab.bottom() - 2 + dy);
            const QPoint b(mirror(tab.right() - d), tab.bottom() - 2 + dy);
            const QPoint c(mirror(tab.right() - d - rise), tab.top() + dy);
            const QPoint e(mirror(tab.left()), tab.top() + dy);
            painter->drawLine(a, b);
            painter->drawLine(b, c);
            painter->drawLine(c, e);
        };
        // The dark line is drawn first and the base colour one pixel below it, which gives the
        // edge an engraved look. In the other order, the dark line would cover parts of the light
        // one on the diagonal.
        lines(0, borderDark(option));
        lines(1, pal.color(QPalette::Base));
        return;
    }
    case CE_ItemViewItem: {
        const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        if (!item) {
            return;
        }
        // While the scope is active the helper gets no widget, so it has to work from the option
        // and cannot look anything up on the widget itself.
        drawItemViewItemUntinted(this, item, painter, fakeDisabled.active() ? nullptr : widget);
        return;
    }
    case CE_ShapedFrame:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            drawShapedFrame(frame, painter, widget);
        }
        return;
    case CustomControl::ToolBarPanel:
    case CustomControl::NewsPanel:
    case CustomControl::ColorButton:
    case CustomControl::HeaderTab:
    case CustomControl::ColorBox:
    case CustomControl::RoundedOutline:
        drawCustomControl(element, option, painter, widget);
        return;
    default:
        break;
    }
    QCommonStyle::drawControl(element, option, painter, widget);
}

} // namespace Kesto::Style
