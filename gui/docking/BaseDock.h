#pragma once

#include "gui/docking/DockTypes.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace Kesto::GUI {

class FloatingDock;

// The widget that marks where a dragged floating dock would land. Its local rectangle is
// the zone in its own coordinates.
class DropZoneIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit DropZoneIndicator(QWidget* parent);

    QRect localRect() const { return local; }
    void setLocalRect(const QRect& rect) { local = rect; }

private:
    QRect local;
};

// A widget that floating docks can be dropped onto. The drop coordinator (DockList) asks
// each registered dock in turn whether it takes the dragged dock at the cursor.
class BaseDock : public QWidget
{
    Q_OBJECT

public:
    explicit BaseDock(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~BaseDock() override;

    // A child of the dock, hidden until the dock becomes the drop target.
    DropZoneIndicator* zoneIndicator() const { return indicator; }

    // Whether the dock takes docks dragged towards these areas.
    virtual bool acceptsDockArea(fDockArea areas) const;
    // The kinds of docks it takes.
    virtual fDockType dockTypes() const;
    // Where the floating dock would go at cursorPos (global coordinates); null when it
    // cannot be dropped there.
    virtual PDockOptions dropOptions(QPoint cursorPos, fDockArea areas,
                                     FloatingDock* dock) const;
    // Docks the floating dock at the place the options describe.
    virtual void takeDock(QObject* dock, PDockOptions options);

private:
    DropZoneIndicator* indicator;
};

} // namespace Kesto::GUI
