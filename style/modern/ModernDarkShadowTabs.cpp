// The tab shapes of the shadow styles: a selected tab that opens into its pane, unselected
// tabs that only show a rounded edge towards the selected one.

#include "style/modern/ModernDarkShadow.h"

#include "style/StylePaint.h"
#include "style/modern/ModernDrawRoutines.h"
#include "style/palette/ExtendedPalette.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QTabBar>

#include <algorithm>

namespace Kesto::Style {

namespace {

// Maps the tab into a frame where the tabs run along x and the pane (the base side) is at
// the bottom, so that one set of rules draws all four shapes.
struct TabFrame
{
    QTransform toDevice;
    double width = 0;
    double height = 0;
};

TabFrame tabFrame(QTabBar::Shape shape, const QRect& rect)
{
    TabFrame frame;
    switch (shape) {
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth:
        frame.toDevice = QTransform(1, 0, 0, -1, rect.x(), rect.y() + rect.height());
        frame.width = rect.width();
        frame.height = rect.height();
        break;
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest:
        frame.toDevice = QTransform(0, 1, 1, 0, rect.x(), rect.y());
        frame.width = rect.height();
        frame.height = rect.width();
        break;
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast:
        frame.toDevice = QTransform(0, 1, -1, 0, rect.x() + rect.width(), rect.y());
        frame.width = rect.height();
        frame.height = rect.width();
        break;
    default:
        frame.toDevice = QTransform::fromTranslate(rect.x(), rect.y());
        frame.width = rect.width();
        frame.height = rect.height();
        break;
    }
    return frame;
}

// The unselected tab's rounded edge: on the right, a line along the top turning down in a
// 6-pixel arc; on the left, a line up the side turning right into the top. The brush fills
// what the open path encloses.
QPainterPath tabEdge(const QRectF& r, bool rightSide)
{
    QPainterPath path;
    if (rightSide) {
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right() - 6, r.top());
        path.arcTo(QRectF(r.right() - 12, r.top(), 12, 12), 90, -90);
        path.lineTo(r.right(), r.bottom());
    } else {
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + 6);
        path.arcTo(QRectF(r.left(), r.top(), 12, 12), 180, -90);
    }
    return path;
}

// A selected tab's outline in the frame's coordinates: square towards the pane, its corner
// at the start of the bar rounded by startRadius and the other one by endRadius (0 leaves
// a corner square).
QPainterPath selectedTabOutline(const QRectF& box, double startRadius, double endRadius)
{
    const double limit = std::max(0.0, std::min(box.width(), box.height()) / 2);
    const double a = std::min(startRadius, limit);
    const double b = std::min(endRadius, limit);
    QPainterPath path;
    path.moveTo(box.bottomLeft());
    path.lineTo(box.left(), box.top() + a);
    path.arcTo(QRectF(box.left(), box.top(), 2 * a, 2 * a), 180, -90);
    path.lineTo(box.right() - b, box.top());
    path.arcTo(QRectF(box.right() - 2 * b, box.top(), 2 * b, 2 * b), 90, -90);
    path.lineTo(box.bottomRight());
    path.closeSubpath();
    return path;
}

QColor selectedTabFill(const QWidget* tabBar, const QColor& fallback)
{
    if (!tabBar) {
        return fallback;
    }
    const QVariant value = tabBar->property("ActiveTabColor");
    if (!value.isValid()) {
        return fallback;
    }
    // Anything that is not a colour and does not convert to one paints as black.
    return value.value<QColor>();
}

} // namespace

void ModernDarkShadow::drawTabShape(const QStyleOptionTab* tab, QPainter* painter,
                                    const QWidget* widget) const
{
    const auto* bar = qobject_cast<const QTabBar*>(widget);
    const QWidget* parent = widget ? widget->parentWidget() : nullptr;
    const bool boxed = parent
        && (parent->property("PrefTab").toBool() || parent->property("AllTabs").toBool());
    const bool documentTabs = parent && parent->property("TabDoc").toBool();

    const QColor outline = tab->palette.color(QPalette::Active, QPalette::Midlight);
    const QColor unselectedFill = ownColor(this, ActiveTabHeaderColor, tab->palette.color(QPalette::Mid));
    const QColor selectedFill = selectedTabFill(widget, ownColor(this, TabRealBackgroundColor));

    int index = -1;
    int current = -1;
    if (bar) {
        index = bar->tabAt(tab->rect.center());
        current = bar->currentIndex();
    }
    QStyleOptionTab::TabPosition position = tab->position;
    if (documentTabs && index == 0) {
        position = QStyleOptionTab::Beginning;
    }
    // A lone tab is neither: both its corners away from the pane stay rounded.
    const bool first = position == QStyleOptionTab::Beginning;
    const bool last = position == QStyleOptionTab::End;

    const PainterStateGuard guard(painter, true);
    const TabFrame frame = tabFrame(tab->shape, tab->rect);
    painter->setTransform(frame.toDevice, true);
    // r: the tab with its base side pulled in by a pixel, in the frame's coordinates.
    const QRectF r(0, 0, frame.width, frame.height - 1);
    const double radius = scaled(6);

    if (tab->state & State_Selected) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(outline);
        painter->setBrush(selectedFill);
        if (!boxed) {
            // The first tab's outer corner lines up with the square pane, or follows the
            // rounded frame of a floating dock.
            double startRadius = radius;
            if (first) {
                startRadius = isInsideFloatingDock(widget) ? scaled(8) : 0;
            }
            painter->drawPath(selectedTabOutline(r.adjusted(0.5, 0.5, -0.5, -0.5), startRadius, radius));
        } else {
            QPainterPath path;
            path.setFillRule(Qt::WindingFill);
            const QRectF box(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() - 0.5);
            if (first) {
                painter->fillRect(QRectF(r.left(), r.top(), radius, radius), unselectedFill);
            }
            if (last) {
                painter->fillRect(QRectF(r.right() - radius, r.top(), radius, radius), unselectedFill);
            }
            path.addRoundedRect(box, radius, radius);
            path.addRect(QRectF(box.left(), box.center().y(), box.width(), box.height() / 2));
            painter->drawPath(path.simplified());
            painter->setBrush(Qt::NoBrush);
            if (first) {
                painter->drawLine(QPointF(r.left() + 0.5, r.top() + 0.5),
                                  QPointF(r.left() + 0.5, r.top() + 6.5));
            }
            if (last) {
                painter->drawLine(QPointF(r.right() - 0.5, r.top() + 0.5),
                                  QPointF(r.right() - 0.5, r.top() + 6.5));
            }
        }
        painter->setRenderHint(QPainter::Antialiasing, false);
        // Open the tab into the pane: the base line in the tab's own fill.
        painter->setPen(selectedFill);
        painter->drawLine(QPointF(r.left() + 1, r.bottom() - 0.5), QPointF(r.right() - 1, r.bottom() - 0.5));
        return;
    }

    if (boxed) {
        painter->fillRect(r, unselectedFill);
    } else if (first) {
        return;
    }
    const bool rightSide = last || (!first && index > current);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(outline);
    painter->setBrush(unselectedFill);
    painter->drawPath(tabEdge(r.adjusted(0.5, 0.5, -0.5, 0), rightSide));
}

} // namespace Kesto::Style
