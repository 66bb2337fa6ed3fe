#pragma once

#include <QBrush>
#include <QColor>
#include <QIcon>
#include <QPen>
#include <QPolygon>
#include <QSizeF>
#include <QStyleOption>
#include <QVector>

namespace Kesto::Style {

class DockLayoutItem;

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

// Options of the family's own complex controls.

// A slider whose groove is painted with a brush of the owner's choice. Qt's slider option
// keeps its type; the raised version tells the two apart.
class ExtendedSliderOption : public QStyleOptionSlider
{
public:
    enum StyleOptionType { Type = QStyleOptionSlider::Type };
    enum StyleOptionVersion { Version = QStyleOptionSlider::Version + 1 };

    ExtendedSliderOption() : QStyleOptionSlider(Version) {}
    ExtendedSliderOption(const ExtendedSliderOption& other) : QStyleOptionSlider(Version)
    {
        *this = other;
    }
    ExtendedSliderOption& operator=(const ExtendedSliderOption&) = default;

    // No brush: the groove takes the palette's Button. A solid transparent brush means the
    // same.
    QBrush grooveBrush;
};

// A button that is only its icon.
class IconButtonOption : public QStyleOptionComplex
{
public:
    enum StyleOptionType { Type = SO_ComplexCustomBase + 5 };
    enum StyleOptionVersion { Version = 1 };

    IconButtonOption() : QStyleOptionComplex(Version, Type) {}
    IconButtonOption(const IconButtonOption& other) : QStyleOptionComplex(Version, Type)
    {
        *this = other;
    }
    IconButtonOption& operator=(const IconButtonOption&) = default;

    QIcon icon;
    bool pressed = false;
    bool checked = false;
};

// The items of the main window's dock areas, for the separator lines between them. Items
// of the top and bottom areas get lines along their top and bottom edges, items of the
// left and right areas along their left and right edges. The lists may differ in length
// and hold null entries.
class DockSeparatorsOption : public QStyleOptionComplex
{
public:
    enum StyleOptionType { Type = SO_ComplexCustomBase + 6 };
    enum StyleOptionVersion { Version = 1 };

    DockSeparatorsOption() : QStyleOptionComplex(Version, Type) {}
    DockSeparatorsOption(const DockSeparatorsOption& other) : QStyleOptionComplex(Version, Type)
    {
        *this = other;
    }
    DockSeparatorsOption& operator=(const DockSeparatorsOption&) = default;

    QVector<DockLayoutItem*> topItems;
    QVector<DockLayoutItem*> bottomItems;
    QVector<DockLayoutItem*> leftItems;
    QVector<DockLayoutItem*> rightItems;
};

// The side of the main window that a dock area lies on. The values are those of the docking
// classes' dock areas, so one converts to the other by value; the docking library, which
// sees both, checks that they stay equal.
enum class DockSide {
    None = 0x0,
    Left = 0x1,
    Right = 0x2,
    Top = 0x4,
    Bottom = 0x8,
    Central = 0x10,
};

// The border of one dock area of the main window; a side is drawn when its width is
// above 0.
class DockAreaOption : public QStyleOptionComplex
{
public:
    enum StyleOptionType { Type = SO_ComplexCustomBase + 7 };
    enum StyleOptionVersion { Version = 1 };

    DockAreaOption() : QStyleOptionComplex(Version, Type) {}
    DockAreaOption(const DockAreaOption& other) : QStyleOptionComplex(Version, Type)
    {
        *this = other;
    }
    DockAreaOption& operator=(const DockAreaOption&) = default;

    DockSide area = DockSide::None;
    int leftBorder = 0;
    int topBorder = 0;
    int rightBorder = 0;
    int bottomBorder = 0;
    // The separator between the docks of a side area, whose bottom edge the flat styles
    // draw; an invalid rectangle draws nothing.
    QRect separator;
};

// The header band of a docked panel, in the panel's coordinates.
class PanelHeaderOption : public QStyleOptionComplex
{
public:
    enum StyleOptionType { Type = SO_ComplexCustomBase + 8 };
    enum StyleOptionVersion { Version = 1 };

    PanelHeaderOption() : QStyleOptionComplex(Version, Type) {}
    PanelHeaderOption(const PanelHeaderOption& other) : QStyleOptionComplex(Version, Type)
    {
        *this = other;
    }
    PanelHeaderOption& operator=(const PanelHeaderOption&) = default;

    int headerHeight = 0;
    // The band's colour when hasColor is set; the palette's Window otherwise.
    QColor color;
    bool hasColor = false;
    bool noBottomLine = false;
    // 1: the title is drawn in the band.
    int showTitle = 0;
    QString title;
    // Flat styles: the band's top corners rounded (or the whole frame's, with wholeFrame,
    // which also drops the bottom line).
    bool rounded = false;
    bool wholeFrame = false;
};

// A bar showing the range of one colour component, with a diamond marker at the current
// value.
class ComponentSliderOption : public QStyleOptionComplex
{
public:
    enum StyleOptionType { Type = SO_ComplexCustomBase + 9 };
    enum StyleOptionVersion { Version = 1 };

    ComponentSliderOption() : QStyleOptionComplex(Version, Type) {}
    ComponentSliderOption(const ComponentSliderOption& other)
        : QStyleOptionComplex(Version, Type)
    {
        *this = other;
    }
    ComponentSliderOption& operator=(const ComponentSliderOption&) = default;

    // The bar's fill, usually a gradient over the component's range.
    QBrush brush;
    // Space left free at both ends of the bar; also the marker's half size.
    int margin = 0;
    // Left end of the marker.
    int position = 0;
};

// A slider with two handles that select a range. Positions are x coordinates in the
// option's rectangle; each handle's rectangle is relative to the position it marks.
class RangeSliderOption : public QStyleOptionComplex
{
public:
    enum StyleOptionType { Type = SO_ComplexCustomBase + 10 };
    enum StyleOptionVersion { Version = 1 };

    RangeSliderOption() : QStyleOptionComplex(Version, Type) {}
    RangeSliderOption(const RangeSliderOption& other) : QStyleOptionComplex(Version, Type)
    {
        *this = other;
    }
    RangeSliderOption& operator=(const RangeSliderOption&) = default;

    // Distance of the track from the top and bottom of the rectangle.
    int trackInset = 0;
    int firstPosition = 0;
    int secondPosition = 0;
    QRect firstHandle;
    QRect secondHandle;
    bool rangeHovered = false;
    bool rangePressed = false;
    bool firstHovered = false;
    bool firstPressed = false;
    bool secondHovered = false;
    bool secondPressed = false;
    // Flat styles: the track's and the range's fills; transparent takes the style's own.
    QBrush trackBrush = QBrush(Qt::transparent);
    QBrush rangeBrush = QBrush(Qt::transparent);
};

// The outline of a floating dock drawn over its contents, sized in floating point so that
// it follows a frame laid out at a fractional scale.
class FloatingFrameOption : public QStyleOption
{
public:
    enum StyleOptionType { Type = SO_CustomBase + 4 };
    enum StyleOptionVersion { Version = 1 };

    FloatingFrameOption() : QStyleOption(Version, Type) {}
    FloatingFrameOption(const FloatingFrameOption& other) : QStyleOption(Version, Type)
    {
        *this = other;
    }
    FloatingFrameOption& operator=(const FloatingFrameOption&) = default;

    QSizeF size;
};

} // namespace Kesto::Style
