#pragma once

#include <QAbstractButton>
#include <QLayout>
#include <QList>
#include <QPointer>
#include <QTabBar>

namespace Kesto::GUI {

class DockPanel;

// The layout of a panel group: a tab per visible panel above the current panel's content.
// It keeps all panels of the group in their order, the visible ones in the same order, and
// the index of the current one among the visible (-1 for none).
class DockPanelGroupLayout : public QLayout
{
    Q_OBJECT

public:
    explicit DockPanelGroupLayout(QWidget* parent = nullptr);
    ~DockPanelGroupLayout() override;

    // The tab strip; its current-tab, moved-tab and close requests drive the layout.
    void setTabBar(QTabBar* bar);
    QTabBar* tabBar() const { return bar; }
    // The button checked when a tab is chosen, and the button that opens a panel's menu.
    void setCheckButton(QAbstractButton* button) { checkButton = button; }
    void setMenuButton(QAbstractButton* button) { menuButton = button; }

    // Appends a panel to the group without showing it.
    void addPanel(DockPanel* panel);
    // Drops a panel that is going away from both lists.
    void forgetPanel(DockPanel* panel);
    // Adds a tab for the panel at its place among the visible panels.
    void showPanel(DockPanel* panel);
    // Removes the panel's tab.
    void removePanel(DockPanel* panel);

    const QList<DockPanel*>& panels() const { return allPanels; }
    const QList<DockPanel*>& visiblePanels() const { return shownPanels; }
    int currentIndex() const { return current; }
    DockPanel* currentPanel() const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

signals:
    void currentChanged(int index);

private slots:
    void currentTabChanged(int visibleIndex);
    void tabMoved(int from, int to);
    void onCloseTab(int visibleIndex);
    void buttonCloseClick();
    void buttonMinimizeClick(bool checked);
    void buttonMenuClick();
    void buttonPinnedClick(bool checked);

private:
    QWidget* currentWidget() const;
    // A single tab takes no clicks, and the strip shows only with two tabs or more.
    void applyTabBarRules();

    QList<DockPanel*> allPanels;
    QList<DockPanel*> shownPanels;
    int current = -1;
    QPointer<QTabBar> bar;
    QPointer<QAbstractButton> checkButton;
    QPointer<QAbstractButton> menuButton;
};

} // namespace Kesto::GUI
