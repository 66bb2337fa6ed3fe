#pragma once

#include "gui/docking/BaseDock.h"

#include <QColor>
#include <QPointer>
#include <QVariantAnimation>

namespace Kesto::GUI {

// Panels shown as the tabs of one group, laid out by a DockPanelGroupLayout. A group can
// blink its tab strip to draw attention to a panel.
class DockPanelGroup : public BaseDock
{
    Q_OBJECT

public:
    explicit DockPanelGroup(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~DockPanelGroup() override;

    // The colour of the running blink, as last reported by its animation.
    QColor blinkColor() const { return blink; }
    QVariantAnimation* blinkAnimation() const { return animation; }
    // Takes over the animation; its colour values repaint the tab strip and its end ends
    // the blink. A running blink is stopped first.
    void startBlink(QVariantAnimation* blinkAnimation);

signals:
    void currentChanged(int index);
    void scrollGroup();
    void forcePushing();

public slots:
    void On_BlickColorFinished();

private slots:
    void On_BlickColorChanged(QColor value);

private:
    QColor blink;
    QPointer<QVariantAnimation> animation;
};

} // namespace Kesto::GUI
