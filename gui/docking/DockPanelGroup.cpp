/*
 * Runs at most one blink at a time: startBlink adopts an animation, its colour values repaint the
 * group while it is visible, and On_BlickColorFinished lets go of the animation, whether it ran
 * out or was stopped early.
 */
#include "gui/docking/DockPanelGroup.h"

#include "gui/docking/DockPanelGroupLayout.h"

#include <QTabBar>
#include <QVariantAnimation>

namespace Kesto::GUI {

DockPanelGroup::DockPanelGroup(QWidget* parent, Qt::WindowFlags flags) : BaseDock(parent, flags)
{
}

DockPanelGroup::~DockPanelGroup() = default;

void DockPanelGroup::startBlink(QVariantAnimation* blinkAnimation)
{
    On_BlickColorFinished();
    if (!blinkAnimation) {
        return;
    }
    animation = blinkAnimation;
    animation->setParent(this);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { On_BlickColorChanged(value.value<QColor>()); });
    connect(animation, &QVariantAnimation::finished, this, &DockPanelGroup::On_BlickColorFinished);
}

void DockPanelGroup::On_BlickColorChanged(QColor value)
{
    if (!isVisible()) {
        return;
    }
    blink = value;
    auto* groupLayout = qobject_cast<DockPanelGroupLayout*>(layout());
    if (groupLayout && groupLayout->tabBar()) {
        // Only the tab strip blinks.
        const int stripBottom = groupLayout->tabBar()->sizeHint().height() - 2;
        // Both corners are inclusive: with a group 200 wide and a strip hint 30 high, this covers
        // columns 1 to 198 and rows 1 to 28.
        update(QRect(QPoint(1, 1), QPoint(width() - 2, stripBottom)));
    } else {
        update();
    }
}

void DockPanelGroup::On_BlickColorFinished()
{
    if (!animation) {
        return;
    }
    const bool fromAnimation = sender() == animation;
    disconnect(animation, nullptr, this, nullptr);
    // Deletion is deferred because this slot may be running inside the animation's own finished
    // signal.
    animation->deleteLater();
    animation = nullptr;
    if (!fromAnimation) {
        update();
    }
}

} // namespace Kesto::GUI
