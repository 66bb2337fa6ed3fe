#pragma once

#include <QFlags>
#include <QMetaType>
#include <QRect>

#include <memory>

namespace Kesto::GUI {

// Kinds of docks. A floating dock announces its own kind while it is dragged; a dock names
// the kinds it takes.
enum DockType {
    NoDockType = 0x0,
    PanelDockType = 0x1,
    PanelGroupDockType = 0x2,
    LineDockType = 0x4,
};
Q_DECLARE_FLAGS(fDockType, DockType)

// Sides of a window that a dragged dock can be dropped at.
enum DockArea {
    NoDockArea = 0x0,
    LeftDockArea = 0x1,
    RightDockArea = 0x2,
    TopDockArea = 0x4,
    BottomDockArea = 0x8,
    CentralDockArea = 0x10,
};
Q_DECLARE_FLAGS(fDockArea, DockArea)

// Where a dock would put a dropped floating dock.
struct DockOptions
{
    // The dock's own place for the dropped one (an index in its line or group); only the
    // dock that made the options reads it.
    int position = 0;
    // The drop zone, in the coordinates of the parent of the dock's zone indicator.
    QRect zone;
};

// Null when a dock cannot take a floating dock at a position.
using PDockOptions = std::shared_ptr<DockOptions>;

} // namespace Kesto::GUI

Q_DECLARE_OPERATORS_FOR_FLAGS(Kesto::GUI::fDockType)
Q_DECLARE_OPERATORS_FOR_FLAGS(Kesto::GUI::fDockArea)
Q_DECLARE_METATYPE(Kesto::GUI::fDockType)
Q_DECLARE_METATYPE(Kesto::GUI::fDockArea)
