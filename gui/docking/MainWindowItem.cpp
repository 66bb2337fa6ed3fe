#include "gui/docking/MainWindowItem.h"

namespace Kesto::GUI {

MainWindowItem::MainWindowItem(QWidget* widget, const QRect& rect)
    : QWidgetItem(widget), itemRect(rect)
{
}

MainWindowItem::~MainWindowItem() = default;

void MainWindowItem::setGeometry(const QRect& rect)
{
    itemRect = rect;
    // QWidgetItem dereferences its widget; a placeholder only keeps the rectangle.
    if (widget()) {
        QWidgetItem::setGeometry(rect);
    }
}

} // namespace Kesto::GUI
