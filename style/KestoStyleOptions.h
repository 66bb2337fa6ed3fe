#pragma once

#include <QColor>
#include <QPolygon>
#include <QStyleOption>

namespace Kesto::Style {

// Style options of the family's own widgets. Each is defined once here so that
// qstyleoption_cast recognises it in every style:
// - a subclass of a Qt option keeps Qt's Type and raises Version, so the plain Qt option
//   (of the lower version) is not mistaken for it;
// - a new complex option takes SO_ComplexCustomBase + k, a new plain one SO_CustomBase + k.
// k is taken in order by the options added here; never reuse one.

// A tool button that carries its arrow as a polygon in the button's coordinates.
class ArrowToolButtonOption : public QStyleOptionToolButton
{
public:
    enum StyleOptionType { Type = QStyleOptionToolButton::Type };
    enum StyleOptionVersion { Version = QStyleOptionToolButton::Version + 1 };

    ArrowToolButtonOption() : QStyleOptionToolButton(Version) {}
    ArrowToolButtonOption(const ArrowToolButtonOption& other)
        : QStyleOptionToolButton(Version)
    {
        *this = other;
    }
    ArrowToolButtonOption& operator=(const ArrowToolButtonOption&) = default;

    QPolygon arrow;
};

// A complex option with one switch; the custom metrics that ask for it read 1 as "on".
class FlagComplexOption : public QStyleOptionComplex
{
public:
    enum StyleOptionType { Type = SO_ComplexCustomBase + 1 };
    enum StyleOptionVersion { Version = 1 };

    FlagComplexOption() : QStyleOptionComplex(Version, Type) {}
    FlagComplexOption(const FlagComplexOption& other) : QStyleOptionComplex(Version, Type)
    {
        *this = other;
    }
    FlagComplexOption& operator=(const FlagComplexOption&) = default;

    int flag = 0;
};

// The two colours of a colour-pair control. Its fixed part rectangles are asked for with
// this option (any complex option will do for the rectangles).
class ColorPairOption : public QStyleOptionComplex
{
public:
    enum StyleOptionType { Type = SO_ComplexCustomBase + 2 };
    enum StyleOptionVersion { Version = 1 };

    ColorPairOption() : QStyleOptionComplex(Version, Type) {}
    ColorPairOption(const ColorPairOption& other) : QStyleOptionComplex(Version, Type)
    {
        *this = other;
    }
    ColorPairOption& operator=(const ColorPairOption&) = default;

    QColor first;
    QColor second;
};

} // namespace Kesto::Style
