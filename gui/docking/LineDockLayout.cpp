/*
 * Stacks the non-empty items at their hinted heights and slides the stack by the bar's value. A
 * value change stores the negated value as the offset and invalidates, and the next setGeometry
 * places the items from it. Requests to show a widget run the other way: they move the bar, whose
 * signal then moves the items.
 */
#include "gui/docking/LineDockLayout.h"

#include "gui/docking/DockPanelGroup.h"

#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace Kesto::GUI {

LineDockLayout::LineDockLayout(QWidget* parent) : QLayout(parent)
{
    connect(this, &LineDockLayout::scrollToWidget, this, &LineDockLayout::onScrollToWidget);
}

LineDockLayout::~LineDockLayout()
{
    // A layout owns the items it still holds; one handed out by takeAt belongs to the caller.
    for (Item& entry : items) {
        delete entry.item;
    }
}

void LineDockLayout::setScrollBar(QScrollBar* scrollBar)
{
    if (bar) {
        disconnect(bar, nullptr, this, nullptr);
    }
    bar = scrollBar;
    if (bar) {
        connect(bar, &QScrollBar::valueChanged, this, &LineDockLayout::onValueChanged);
    }
}

bool LineDockLayout::scrollMark(int index) const
{
    return index >= 0 && index < int(items.size()) && items[size_t(index)].scrollTo;
}

void LineDockLayout::addItem(QLayoutItem* item)
{
    items.push_back({item, false});
    invalidate();
}

int LineDockLayout::count() const
{
    return int(items.size());
}

QLayoutItem* LineDockLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? items[size_t(index)].item : nullptr;
}

QLayoutItem* LineDockLayout::takeAt(int index)
{
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    QLayoutItem* item = items[size_t(index)].item;
    items.erase(items.begin() + index);
    invalidate();
    return item;
}

QSize LineDockLayout::sizeHint() const
{
    QSize hint(0, 0);
    for (const Item& entry : items) {
        // Empty items are skipped here and in setGeometry alike, so the hinted height matches the
        // stack.
        if (entry.item->isEmpty()) {
            continue;
        }
        const QSize itemHint = entry.item->sizeHint();
        hint.setWidth(std::max(hint.width(), itemHint.width()));
        hint.rheight() += itemHint.height();
    }
    const QMargins m = contentsMargins();
    return hint + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void LineDockLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    // With the bar at 30 the offset is -30, and the first item starts 30 pixels above the area.
    int y = area.top() + offset;
    for (Item& entry : items) {
        if (entry.item->isEmpty()) {
            continue;
        }
        const int height = entry.item->sizeHint().height();
        entry.item->setGeometry(QRect(area.left(), y, area.width(), height));
        y += height;
    }
}

void LineDockLayout::onValueChanged(int value)
{
    offset = -value;
    invalidate();
}

void LineDockLayout::onChildGroupTabChanged(int)
{
    // sender() is null on a direct call, which then does nothing.
    if (auto* widget = qobject_cast<QWidget*>(sender())) {
        onScrollToWidget(widget);
    }
}

void LineDockLayout::onScrollToWidget(const QWidget* widget)
{
    if (!widget || !bar) {
        return;
    }
    const int v = bar->value();
    const int p = bar->pageStep();
    const int barTop = bar->mapToGlobal(QPoint(0, 0)).y();
    // Global coordinates make the two comparable however deeply the widget is nested; the bar's
    // top stands for the top of the visible page.
    const int top = widget->mapToGlobal(QPoint(0, 0)).y() - barTop;
    const int bottom = top + widget->height() - 1;
    if (top >= 0 && v + p >= v + bottom + 1) {
        return;
    }
    // With value 50, page 100 and a widget 40 high at top 80, bottom is 119, so the value becomes
    // 50 + 119 + 1 - 100 = 70 and the widget ends at the page's lower edge.
    if (p >= widget->height()) {
        if (top < 0) {
            bar->setValue(v + top);
        }
        if (v + p < v + bottom + 1) {
            bar->setValue(v + bottom + 1 - p);
        }
    } else {
        // A widget taller than the page cannot fit, so its top is aligned.
        bar->setValue(v + top);
    }
}

void LineDockLayout::onShowScrollBar()
{
    invalidate();
}

void LineDockLayout::onScrollGroup()
{
    auto* group = qobject_cast<DockPanelGroup*>(sender());
    if (!bar || !bar->isVisible() || !group) {
        return;
    }
    for (Item& entry : items) {
        if (!entry.item->isEmpty() && entry.item->widget() == group) {
            entry.scrollTo = true;
            break;
        }
    }
    invalidate();
}

} // namespace Kesto::GUI
