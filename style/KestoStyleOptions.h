#pragma once

#include <QColor>
#include <QPen>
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

// Options of the family's own control elements. Two of them carry the fields of a tool
// button; they take types of their own rather than a raised tool-button version, since a
// second raised version would let qstyleoption_cast take one kind for the other.

// The panel behind the family's tool bars, optionally with a grip at its start.
class ToolBarPanelOption : public QStyleOption
{
public:
    enum StyleOptionType { Type = SO_CustomBase + 1 };
    enum StyleOptionVersion { Version = 1 };

    ToolBarPanelOption() : QStyleOption(Version, Type) {}
    ToolBarPanelOption(const ToolBarPanelOption& other) : QStyleOption(Version, Type)
    {
        *this = other;
    }
    ToolBarPanelOption& operator=(const ToolBarPanelOption&) = default;

    bool hasHandle = false;
};

// A colour button: a swatch of the colour, or of "no colour", in the button's coordinates.
class ColorButtonOption : public QStyleOptionToolButton
{
public:
    enum StyleOptionType { Type = SO_ComplexCustomBase + 3 };
    enum StyleOptionVersion { Version = 1 };

    ColorButtonOption() : QStyleOptionToolButton(Version) { type = Type; }
    ColorButtonOption(const ColorButtonOption& other) : QStyleOptionToolButton(Version)
    {
        *this = other;
    }
    ColorButtonOption& operator=(const ColorButtonOption&) = default;

    QRect swatchRect;
    bool rounded = false;
    bool hasFocus = false;
    bool hasColor = false;
    QColor color;
    // Drawn over a white line, so a dashed pen shows white gaps.
    QPen focusPen;
};

// A tab of a panel header; the tab's text is the tool button's text.
class HeaderTabOption : public QStyleOptionToolButton
{
public:
    enum StyleOptionType { Type = SO_ComplexCustomBase + 4 };
    enum StyleOptionVersion { Version = 1 };

    HeaderTabOption() : QStyleOptionToolButton(Version) { type = Type; }
    HeaderTabOption(const HeaderTabOption& other) : QStyleOptionToolButton(Version)
    {
        *this = other;
    }
    HeaderTabOption& operator=(const HeaderTabOption&) = default;

    bool selected = false;
    bool dotted = false;
    bool enabled = true;
};

// A box showing a colour, with an optional border, rounded corners, emboss and inner frame.
class ColorBoxOption : public QStyleOption
{
public:
    enum StyleOptionType { Type = SO_CustomBase + 2 };
    enum StyleOptionVersion { Version = 1 };

    ColorBoxOption() : QStyleOption(Version, Type) {}
    ColorBoxOption(const ColorBoxOption& other) : QStyleOption(Version, Type) { *this = other; }
    ColorBoxOption& operator=(const ColorBoxOption&) = default;

    QColor color;
    // Off: the colour is shown as the grey of its luminance.
    bool useColor = true;
    QColor borderColor;
    int borderWidth = 0;
    qreal radius = 0;
    bool embossed = false;
    bool innerFrame = false;
};

// A rounded selection ring inside the option's rectangle.
class RoundedOutlineOption : public QStyleOption
{
public:
    enum StyleOptionType { Type = SO_CustomBase + 3 };
    enum StyleOptionVersion { Version = 1 };

    RoundedOutlineOption() : QStyleOption(Version, Type) {}
    RoundedOutlineOption(const RoundedOutlineOption& other) : QStyleOption(Version, Type)
    {
        *this = other;
    }
    RoundedOutlineOption& operator=(const RoundedOutlineOption&) = default;

    int penWidth = 1;
    qreal radius = 0;
};

} // namespace Kesto::Style
