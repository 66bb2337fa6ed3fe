#pragma once

#include "style/FakeDisabled.h"

#include <QPalette>
#include <QStyleOption>
#include <QWidget>

namespace Kesto::Style {

// Opening of every drawing virtual of the family: a fake-disabled widget is drawn with the
// enabled look. For the lifetime of the scope the option gains State_Enabled and, when its
// palette's current group is Disabled, switches to Active; both are put back on every exit.
//
// The option is changed in place through a const_cast. Qt's callers build their options on
// the stack and only read them after the call, and the change is undone before returning,
// so no caller sees it; copying the option instead would lose its dynamic type, which the
// drawing code needs for qstyleoption_cast.
class FakeDisabledScope
{
public:
    FakeDisabledScope(const QStyleOption* option, const QWidget* widget)
    {
        if (!option || !widget || (option->state & QStyle::State_Enabled)
            || !isFakeDisabled(const_cast<QWidget*>(widget))) {
            return;
        }
        changed = const_cast<QStyleOption*>(option);
        changed->state |= QStyle::State_Enabled;
        if (changed->palette.currentColorGroup() == QPalette::Disabled) {
            changed->palette.setCurrentColorGroup(QPalette::Active);
            switchedGroup = true;
        }
    }

    ~FakeDisabledScope()
    {
        if (!changed) {
            return;
        }
        changed->state &= ~QStyle::State_Enabled;
        if (switchedGroup) {
            changed->palette.setCurrentColorGroup(QPalette::Disabled);
        }
    }

    FakeDisabledScope(const FakeDisabledScope&) = delete;
    FakeDisabledScope& operator=(const FakeDisabledScope&) = delete;

    // True when the option is being drawn with the enabled look of a fake-disabled widget.
    bool active() const { return changed != nullptr; }

private:
    QStyleOption* changed = nullptr;
    bool switchedGroup = false;
};

} // namespace Kesto::Style
