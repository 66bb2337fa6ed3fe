#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QWidget;

namespace Kesto::GUI {

class DockPanelGroup;
class DockPanelGroupLayout;

// One tool panel: a content widget shown as a tab of its group, with a checkable action
// that shows and hides it.
class DockPanel : public QObject
{
    Q_OBJECT

public:
    // Joins the group's layout (not yet shown). The panel does not own the content.
    DockPanel(DockPanelGroup* group, QWidget* content, const QString& title,
              const QIcon& icon = QIcon(), QObject* parent = nullptr);
    ~DockPanel() override;

    DockPanelGroup* group() const;
    QWidget* widget() const { return content; }
    QAction* toggleAction() const { return action; }
    bool isVisible() const { return visible; }
    bool isPinned() const { return pinned; }
    // The panel's own menu, offered by the group's menu button.
    QMenu* menu() const { return panelMenu; }
    void setMenu(QMenu* menu) { panelMenu = menu; }

signals:
    void hidden_by_close();

public slots:
    void show();
    void hide();
    void hide_by_close();
    void setVisible(bool visible);
    void setPinned(bool pinned);

private:
    DockPanelGroupLayout* groupLayout() const;

    QPointer<DockPanelGroup> panelGroup;
    QPointer<QWidget> content;
    QAction* action;
    QPointer<QMenu> panelMenu;
    bool visible = false;
    bool pinned = false;
};

} // namespace Kesto::GUI
