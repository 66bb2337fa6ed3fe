#include "gui/docking/BaseDock.h"

namespace Kesto::GUI {

DropZoneIndicator::DropZoneIndicator(QWidget* parent) : QWidget(parent)
{
    // Only shows where a drop would land; the drag itself must keep the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

BaseDock::BaseDock(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), indicator(new DropZoneIndicator(this))
{
}

BaseDock::~BaseDock() = default;

bool BaseDock::acceptsDockArea(fDockArea) const
{
    return false;
}

fDockType BaseDock::dockTypes() const
{
    return NoDockType;
}

PDockOptions BaseDock::dropOptions(QPoint, fDockArea, FloatingDock*) const
{
    return nullptr;
}

void BaseDock::takeDock(QObject*, PDockOptions)
{
}

} // namespace Kesto::GUI
