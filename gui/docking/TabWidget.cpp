/*
 * Forwards the tab bar's context-menu and close requests as the widget's own signals, and keeps
 * the drag setting in the bar itself.
 */
#include "gui/docking/TabWidget.h"

#include <QTabBar>

namespace Kesto::GUI {

TabWidget::TabWidget(QWidget* parent) : QTabWidget(parent)
{
    // Without this policy the bar does not emit customContextMenuRequested.
    tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabBar(), &QTabBar::customContextMenuRequested, this, &TabWidget::contextMenuClicked);
    connect(this, &QTabWidget::tabCloseRequested, this, &TabWidget::tabCloseClicked);
}

TabWidget::~TabWidget() = default;

bool TabWidget::dragableTabs() const
{
    return tabBar()->isMovable();
}

void TabWidget::setDragableTabs(bool dragable)
{
    tabBar()->setMovable(dragable);
}

} // namespace Kesto::GUI
