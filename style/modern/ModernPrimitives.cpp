#include "style/modern/ModernStyle.h"

namespace Kesto::Style {

void ModernStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    switch (element) {
    default:
        KestoStyle::drawPrimitive(element, option, painter, widget);
        break;
    }
}

} // namespace Kesto::Style
