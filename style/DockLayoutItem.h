#pragma once

#include <QRect>
#include <QWidgetItem>

namespace Kesto::Style {

// A layout item of a dock layout that remembers the rectangle its layout gave it. The
// styles draw the separators between docked items along these rectangles; the docking
// classes' own item derives from it, so the styles need nothing of the docking classes.
//
// Defined wholly in this header: a class without an out-of-line virtual gets its type
// information in every object file that needs it.
class DockLayoutItem : public QWidgetItem
{
public:
    // widget may be null for a placeholder.
    explicit DockLayoutItem(QWidget* widget, const QRect& rect = QRect())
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

    // A placeholder takes no room; QWidgetItem's own test would read the missing widget.
    bool isEmpty() const override { return !wid || QWidgetItem::isEmpty(); }

private:
    QRect itemRect;
};

} // namespace Kesto::Style
