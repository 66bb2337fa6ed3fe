#pragma once

#include <QRect>
#include <QWidgetItem>

namespace Kesto::GUI {

// A layout item of the main window's dock layout. It remembers the rectangle the layout
// gave it, which the styles read to draw the separators between docked items.
class MainWindowItem : public QWidgetItem
{
    Q_GADGET

public:
    // widget may be null for a placeholder.
    explicit MainWindowItem(QWidget* widget, const QRect& rect = QRect());
    ~MainWindowItem() override;

    QRect rect() const { return itemRect; }
    void setRect(const QRect& rect) { itemRect = rect; }

    void setGeometry(const QRect& rect) override;

private:
    QRect itemRect;
};

} // namespace Kesto::GUI
