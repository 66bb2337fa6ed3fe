#include "style/modern/ModernStyle.h"

namespace Kesto::Style {

void ModernStyle::drawComplexControl(ComplexControl element, const QStyleOptionComplex* option, QPainter* painter,
                              const QWidget* widget) const
{
    switch (element) {
    default:
        KestoStyle::drawComplexControl(element, option, painter, widget);
        break;
    }
}

} // namespace Kesto::Style
