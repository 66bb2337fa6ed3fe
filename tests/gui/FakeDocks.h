#pragma once

#include "gui/docking/BaseDock.h"
#include "gui/docking/DockTypes.h"

#include <QObject>
#include <QRect>

#include <utility>
#include <vector>

namespace Kesto::GUI::Testing {

// A dock of any class that offers a fixed answer to the coordinator and records what it is
// asked to take. Without a meta-object of its own, qobject_cast sees it as its base class.
template<typename Base>
class FakeDock : public Base
{
public:
    template<typename... Args>
    explicit FakeDock(Args&&... args) : Base(std::forward<Args>(args)...)
    {
    }

    bool acceptsDockArea(fDockArea areas) const override { return areas & accepted; }
    fDockType dockTypes() const override { return types; }

    PDockOptions dropOptions(QPoint, fDockArea, FloatingDock* dock) const override
    {
        askedWith.push_back(dock);
        if (!offers) {
            return nullptr;
        }
        auto options = std::make_shared<DockOptions>();
        options->position = position;
        options->zone = zone;
        return options;
    }

    void takeDock(QObject* dock, PDockOptions options) override
    {
        taken.emplace_back(dock, std::move(options));
    }

    fDockArea accepted = LeftDockArea | RightDockArea | TopDockArea | BottomDockArea;
    fDockType types = LineDockType | PanelGroupDockType | PanelDockType;
    bool offers = true;
    int position = 0;
    QRect zone = QRect(10, 20, 30, 40);

    mutable std::vector<FloatingDock*> askedWith;
    std::vector<std::pair<QObject*, PDockOptions>> taken;
};

} // namespace Kesto::GUI::Testing
