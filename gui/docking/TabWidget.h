#pragma once

#include <QPoint>
#include <QTabWidget>

namespace Kesto::GUI {

// A tab widget whose tabs can be dragged into another order, and which reports the tab
// strip's context-menu and close requests.
class TabWidget : public QTabWidget
{
    Q_OBJECT
    Q_PROPERTY(bool dragableTabs READ dragableTabs WRITE setDragableTabs)

public:
    explicit TabWidget(QWidget* parent = nullptr);
    ~TabWidget() override;

    // The tab bar's movable flag.
    bool dragableTabs() const;
    void setDragableTabs(bool dragable);

signals:
    // Position in the tab bar's coordinates.
    void contextMenuClicked(QPoint pos);
    void tabCloseClicked(int index);
};

} // namespace Kesto::GUI
