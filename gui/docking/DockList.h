#pragma once

#include "gui/docking/DockTypes.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <list>
#include <memory>
#include <vector>

namespace Kesto::GUI {

class BaseDock;

// The drop coordinator: while a floating dock is dragged it finds the registered dock that
// would take it and shows that dock's drop zone; on release it hands the floating dock over.
// Floating docks connect their showDockZone to updateDockZone and their takeMe to
// comeToMe; both slots identify the floating dock by sender().
//
// The list never owns docks. Docks and the target are held by guarded pointers, so a dock
// that is destroyed while registered, or while it is the target, is simply skipped.
class DockList : public QObject
{
    Q_OBJECT

public:
    explicit DockList(QObject* parent = nullptr);
    ~DockList() override;

    // Registration order decides between docks of the same rank. Registering a dock twice
    // keeps its first place.
    void registerDock(BaseDock* dock);
    // Also ends the dock's turn as the target, hiding its zone.
    void unregisterDock(BaseDock* dock);

    // The dock whose zone is shown, and its options; null when there is none.
    BaseDock* targetDock() const;
    PDockOptions targetOptions() const;

public slots:
    // Docks the sender at the current target, if there is one, and ends the drag.
    void comeToMe();
    // Finds the target for the sender dragged to cusorPos and shows its zone.
    void updateDockZone(QPoint cusorPos, fDockType dockType, fDockArea areas);

private:
    struct Target
    {
        QPointer<BaseDock> dock;
        PDockOptions options;
    };

    // Live registered docks, lines first, then panel groups, then the rest; registration
    // order within a rank.
    std::vector<BaseDock*> searchOrder() const;

    std::list<QPointer<BaseDock>> docks;
    std::shared_ptr<Target> target;
};

// The process-wide coordinator, constructed at static initialisation.
DockList& dockList();

} // namespace Kesto::GUI
