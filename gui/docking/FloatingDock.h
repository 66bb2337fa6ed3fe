#pragma once

#include "gui/docking/LineDock.h"

namespace Kesto::GUI {

class DockList;

// A line of panel groups in a window of its own. While it is dragged it reports the cursor
// to the drop coordinator (showDockZone) and, when released, asks to be docked (takeMe).
class FloatingDock : public LineDock
{
    Q_OBJECT

public:
    // Connects to the coordinator; null means the process-wide one.
    explicit FloatingDock(QWidget* parent = nullptr, DockList* coordinator = nullptr,
                          Qt::WindowFlags flags = {});
    ~FloatingDock() override;

signals:
    void showDockZone(QPoint cursorPos, fDockType dockType, fDockArea areas);
    void takeMe();

public slots:
    // Fits the height to the layout's wish, at most nine tenths of the screen the dock is
    // on; only while the dock is shown.
    void adjustSize();
    // Follows the main window: hidden while it is minimised, else shown when the line has
    // something to show.
    void onParentStateChanged(Qt::WindowStates state);
};

} // namespace Kesto::GUI
