/*
 * Connects a dock's drag signals to a drop coordinator and keeps its window fitted to the content.
 * The constructor only makes the connections; the slots work later on whatever layout the dock
 * then has. One derives a size from the layout's limits and hint, the other turns the main
 * window's state into visibility.
 */
#include "gui/docking/FloatingDock.h"

#include "gui/docking/DockList.h"
#include "gui/docking/LineDockLayout.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

#include <algorithm>

namespace Kesto::GUI {

FloatingDock::FloatingDock(QWidget* parent, DockList* coordinator, Qt::WindowFlags flags)
    : LineDock(parent, flags)
{
    DockList* list = coordinator ? coordinator : &dockList();
    connect(this, &FloatingDock::showDockZone, list, &DockList::updateDockZone);
    connect(this, &FloatingDock::takeMe, list, &DockList::comeToMe);
}

FloatingDock::~FloatingDock() = default;

void FloatingDock::adjustSize()
{
    QLayout* lineLayout = layout();
    if (!isVisible() || !lineLayout) {
        return;
    }
    const QMargins m = contentsMargins();
    const int mw = m.left() + m.right();
    const int mh = m.top() + m.bottom();
    const auto limit = [](int v) { return std::min(v, QWIDGETSIZE_MAX); };

    const QSize layoutMin = lineLayout->minimumSize();
    const QSize layoutMax = lineLayout->maximumSize();
    const int minWidth = limit(mw + layoutMin.width());
    const int minHeight = limit(mh + layoutMin.height());
    // The maximum is raised to the minimum where needed, so the clamps below cannot contradict
    // each other.
    const int maxWidth = limit(std::max(minWidth, mw + layoutMax.width()));
    const int maxHeight = limit(std::max(minHeight, mh + layoutMax.height()));

    // A dock moved off every screen measures against the primary one.
    const QPoint position = isWindow() ? pos() : mapToGlobal(QPoint(0, 0));
    QScreen* screen = QGuiApplication::screenAt(position);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return;
    }
    // A screen 1080 pixels high gives a cap of 972.
    const int screenCap = 9 * screen->geometry().height() / 10;

    int height = std::min(mh + lineLayout->sizeHint().height(), screenCap);
    // The minimum is applied after the cap and wins over it: a cap of 972 with a minimum of 1000
    // gives 1000.
    height = std::min(std::max(height, minHeight), maxHeight);
    // The current width stays unless it is out of range; the hint's width is not used.
    const int width = std::min(std::max(this->width(), minWidth), maxWidth);
    if (width >= 0 && height >= 0) {
        resize(width, height);
    }
}

void FloatingDock::onParentStateChanged(Qt::WindowStates state)
{
    bool visible = false;
    if (!(state & Qt::WindowMinimized)) {
        // Any other layout class counts as having nothing to show.
        if (auto* lineLayout = qobject_cast<LineDockLayout*>(layout())) {
            for (int i = 0; i < lineLayout->count() && !visible; ++i) {
                QLayoutItem* item = lineLayout->itemAt(i);
                visible = item && !item->isEmpty();
            }
        }
    }
    setVisible(visible);
}

} // namespace Kesto::GUI
