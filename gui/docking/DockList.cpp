#include "gui/docking/DockList.h"

#include "gui/docking/BaseDock.h"
#include "gui/docking/DockPanelGroup.h"
#include "gui/docking/FloatingDock.h"
#include "gui/docking/LineDock.h"

#include <algorithm>

namespace Kesto::GUI {

namespace {

int searchRank(const BaseDock* dock)
{
    if (qobject_cast<const LineDock*>(dock)) {
        return 1;
    }
    if (qobject_cast<const DockPanelGroup*>(dock)) {
        return 10;
    }
    return 100;
}

// True when the dragged dock is the dock itself or one of its ancestors up to and including
// its window: a dock cannot be dropped into itself.
bool insideDragged(const QWidget* dock, const QWidget* dragged)
{
    if (!dragged) {
        return false;
    }
    for (const QWidget* w = dock; w; w = w->parentWidget()) {
        if (w == dragged) {
            return true;
        }
        if (w->isWindow()) {
            break;
        }
    }
    return false;
}

void hideZone(BaseDock* dock)
{
    if (!dock) {
        return;
    }
    DropZoneIndicator* indicator = dock->zoneIndicator();
    indicator->setVisible(false);
    indicator->setGeometry(QRect());
    indicator->update();
}

void showZone(BaseDock* dock, const DockOptions& options)
{
    DropZoneIndicator* indicator = dock->zoneIndicator();
    const QRect zone = options.zone;
    indicator->setGeometry(zone);
    indicator->setLocalRect(QRect(QPoint(0, 0), QPoint(zone.width() - 1, zone.height() - 1)));
    // A zone of width or height 0 still counts; only a negative one stays hidden.
    if (zone.width() >= 0 && zone.height() >= 0) {
        indicator->setVisible(true);
        indicator->raise();
        indicator->update();
    }
}

} // namespace

DockList::DockList(QObject* parent) : QObject(parent)
{
}

DockList::~DockList() = default;

void DockList::registerDock(BaseDock* dock)
{
    if (!dock) {
        return;
    }
    docks.remove_if([](const QPointer<BaseDock>& d) { return d.isNull(); });
    if (std::find(docks.begin(), docks.end(), dock) == docks.end()) {
        docks.emplace_back(dock);
    }
}

void DockList::unregisterDock(BaseDock* dock)
{
    docks.remove_if([dock](const QPointer<BaseDock>& d) { return d.isNull() || d == dock; });
    if (target && (target->dock == dock || target->dock.isNull())) {
        hideZone(target->dock);
        target.reset();
    }
}

BaseDock* DockList::targetDock() const
{
    return target ? target->dock.data() : nullptr;
}

PDockOptions DockList::targetOptions() const
{
    return target && target->dock ? target->options : nullptr;
}

std::vector<BaseDock*> DockList::searchOrder() const
{
    std::vector<BaseDock*> order;
    order.reserve(docks.size());
    for (const QPointer<BaseDock>& dock : docks) {
        if (dock) {
            order.push_back(dock.data());
        }
    }
    std::stable_sort(order.begin(), order.end(), [](const BaseDock* a, const BaseDock* b) {
        return searchRank(a) < searchRank(b);
    });
    return order;
}

void DockList::updateDockZone(QPoint cusorPos, fDockType dockType, fDockArea areas)
{
    FloatingDock* dragged = qobject_cast<FloatingDock*>(sender());

    if (target) {
        hideZone(target->dock);
        target.reset();
    }

    for (BaseDock* dock : searchOrder()) {
        if (!dock->acceptsDockArea(areas) || !(dock->dockTypes() & dockType)
            || (dock->windowState() & Qt::WindowMinimized) || insideDragged(dock, dragged)) {
            continue;
        }
        PDockOptions options = dock->dropOptions(cusorPos, areas, dragged);
        if (options) {
            target = std::make_shared<Target>(Target{dock, std::move(options)});
            break;
        }
    }

    // dropOptions may have run code that deleted the dock it was asked.
    if (target && target->dock) {
        showZone(target->dock, *target->options);
    } else {
        target.reset();
    }
}

void DockList::comeToMe()
{
    std::shared_ptr<Target> taken = std::move(target);
    target.reset();
    if (!taken || !taken->dock) {
        return;
    }
    // Called without a floating dock behind it there is nothing to dock; the drag still
    // ends.
    if (auto* dragged = qobject_cast<FloatingDock*>(sender())) {
        taken->dock->takeDock(dragged, taken->options);
    }
    hideZone(taken->dock);
}

// The global lives in this file together with its accessor: a program that reaches the
// accessor pulls this object file out of the static library, and the global with it.
namespace {
DockList globalDockList;
}

DockList& dockList()
{
    return globalDockList;
}

} // namespace Kesto::GUI
