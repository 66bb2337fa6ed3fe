/*
 * Keeps a panel's visible flag, its checkable action and its tab in step. Showing, hiding, closing
 * and clicking the action all end in setVisible, which updates flag and action before it calls the
 * group's layout. The panel joins that layout on construction and leaves it on destruction if the
 * group still exists.
 */
#include "gui/docking/DockPanel.h"

#include "gui/docking/DockPanelGroup.h"
#include "gui/docking/DockPanelGroupLayout.h"

#include <QAction>
#include <QMenu>

namespace Kesto::GUI {

DockPanel::DockPanel(DockPanelGroup* group, QWidget* content, const QString& title,
                     const QIcon& icon, QObject* parent)
    : QObject(parent), panelGroup(group), content(content), action(new QAction(icon, title, this))
{
    action->setCheckable(true);
    // Bound to triggered, which setChecked does not emit, so setVisible can update the check mark
    // without being called again.
    connect(action, &QAction::triggered, this, &DockPanel::setVisible);
    if (DockPanelGroupLayout* l = groupLayout()) {
        l->addPanel(this);
    }
}

DockPanel::~DockPanel()
{
    if (DockPanelGroupLayout* l = groupLayout()) {
        l->forgetPanel(this);
    }
}

DockPanelGroup* DockPanel::group() const
{
    return panelGroup;
}

DockPanelGroupLayout* DockPanel::groupLayout() const
{
    return panelGroup ? qobject_cast<DockPanelGroupLayout*>(panelGroup->layout()) : nullptr;
}

void DockPanel::setVisible(bool v)
{
    // A panel already marked visible still goes on when its group is hidden, so a repeated show()
    // can bring the group back.
    if (v == visible && (!panelGroup || panelGroup->isVisible() == v)) {
        return;
    }
    visible = v;
    action->setChecked(v);
    DockPanelGroupLayout* l = groupLayout();
    if (!v) {
        if (panelGroup) {
            panelGroup->On_BlickColorFinished();
        }
        if (l) {
            l->removePanel(this);
        }
    } else if (content && l) {
        l->showPanel(this);
    }
}

void DockPanel::show()
{
    setVisible(true);
}

void DockPanel::hide()
{
    setVisible(false);
}

void DockPanel::hide_by_close()
{
    setVisible(false);
    emit hidden_by_close();
}

void DockPanel::setPinned(bool p)
{
    pinned = p;
}

} // namespace Kesto::GUI
