/*
 * Passes the parent and window flags on to BaseDock.
 */
#include "gui/docking/LineDock.h"

namespace Kesto::GUI {

LineDock::LineDock(QWidget* parent, Qt::WindowFlags flags) : BaseDock(parent, flags)
{
}

LineDock::~LineDock() = default;

} // namespace Kesto::GUI
