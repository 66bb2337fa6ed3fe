#include "style/modern/ModernStyle.h"

namespace Kesto::Style {

void ModernStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    switch (element) {
    default:
        KestoStyle::drawControl(element, option, painter, widget);
        break;
    }
}

} // namespace Kesto::Style
