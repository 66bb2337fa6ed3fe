#pragma once

#include <QRect>
#include <QWidgetItem>

namespace Kesto::GUI {

// A layout item of the main window's dock layout. It remembers the rectangle the layout
// gave it, which the styles read to draw the separators between docked items.
//
// Defined wholly in this header: the styles use it without linking the GUI library (which
// links them), and a class without an out-of-line virtual gets its type information in
// every object file that needs it.
class MainWindowItem : public QWidgetItem
{
    Q_GADGET

public:
    // widget may be null for a placeholder.
    explicit MainWindowItem(QWidget* widget, const QRect& rect = QRect())
        : QWidgetItem(widget), itemRect(rect)
    {
    }

    QRect rect() const { return itemRect; }
    void setRect(const QRect& rect) { itemRect = rect; }

    void setGeometry(const QRect& rect) override
    {
        itemRect = rect;
        // QWidgetItem dereferences its widget; a placeholder only keeps the rectangle.
        if (widget()) {
            QWidgetItem::setGeometry(rect);
        }
    }

private:
    QRect itemRect;
};

} // namespace Kesto::GUI
