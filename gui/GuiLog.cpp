/*
 * Holds the GUI logging category in a function-local static.
 */
#include "gui/GuiLog.h"

#include <QLoggingCategory>

namespace Kesto::GUI {

const QLoggingCategory& guiLog()
{
    static const QLoggingCategory category("lib.gui");
    return category;
}

} // namespace Kesto::GUI
