#pragma once

#include "gui/docking/BaseDock.h"

namespace Kesto::GUI {

// A scrollable line of panel groups, laid out by a LineDockLayout. Lines are asked before
// any other dock when a floating dock is dropped.
class LineDock : public BaseDock
{
    Q_OBJECT

public:
    explicit LineDock(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~LineDock() override;
};

} // namespace Kesto::GUI
