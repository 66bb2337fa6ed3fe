#pragma once

#include <QCommonStyle>
#include <QPixmap>
#include <QString>

namespace Kesto::Style {

class ExtendedPalette;

// Common base of the style family. It adds the family's own operations to QCommonStyle;
// it has no meta-object of its own, so code that needs to know whether a style belongs to
// the family uses a run-time type check on this class.
class BaseStyle : public QCommonStyle
{
public:
    using QCommonStyle::QCommonStyle;

    // 0 for the classic styles, 1 for the Modern family.
    virtual int styleFamily() const = 0;

    // Never null.
    virtual const ExtendedPalette* extendedPalette() const = 0;

    // The folder of the compiled-in resources the style reads its palettes and skins from.
    virtual QString resourcePath() const = 0;

    // Looks a skin image up by its name under resourcePath(); false and a null pixmap when
    // there is none.
    virtual bool skinPixmap(const char* name, QPixmap& out) const = 0;

    // The checkerboard that stands for "no image"; cell < 1 picks the size from the scale.
    virtual QPixmap emptyPatternPixmap(int cell) const = 0;
};

} // namespace Kesto::Style
