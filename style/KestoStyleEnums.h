#pragma once

#include <QStyle>

namespace Kesto::Style {

// Custom enumeration values that the family's client widgets ask every style for. The
// widgets pass the bare numbers, so the values are fixed; every style of the family,
// classic and Modern, answers the same numbers.
//
// Qt's bases differ by one digit: PE_CustomBase is 0x0F000000 while the other *_CustomBase
// values are 0xF0000000. Adding to the right base is what keeps the numbers right.

namespace CustomMetric {
enum : int {
    Metric1 = QStyle::PM_CustomBase + 1,
    Metric2 = QStyle::PM_CustomBase + 2,
    Metric3 = QStyle::PM_CustomBase + 3,
    // +4 to +7 read the flag of a FlagComplexOption: +4 and +6 the flag, +5 and +7 its inverse.
    FlagOn1 = QStyle::PM_CustomBase + 4,
    FlagOff1 = QStyle::PM_CustomBase + 5,
    FlagOn2 = QStyle::PM_CustomBase + 6,
    FlagOff2 = QStyle::PM_CustomBase + 7,
    Metric8 = QStyle::PM_CustomBase + 8,
    Metric9 = QStyle::PM_CustomBase + 9,
    Metric10 = QStyle::PM_CustomBase + 10,
    Metric11 = QStyle::PM_CustomBase + 11,
    Metric12 = QStyle::PM_CustomBase + 12,
    Metric13 = QStyle::PM_CustomBase + 13,
    Metric14 = QStyle::PM_CustomBase + 14,
    Metric15 = QStyle::PM_CustomBase + 15,
    Metric16 = QStyle::PM_CustomBase + 16,
    Metric17 = QStyle::PM_CustomBase + 17,
    Metric18 = QStyle::PM_CustomBase + 18,
    Metric19 = QStyle::PM_CustomBase + 19,
    Metric20 = QStyle::PM_CustomBase + 20,
    Metric21 = QStyle::PM_CustomBase + 21,
    // +22 and +23 are +20 and +21 of the same style, scaled once more.
    Metric22 = QStyle::PM_CustomBase + 22,
    Metric23 = QStyle::PM_CustomBase + 23,
    SpinBoxWidth = QStyle::PM_CustomBase + 24,
    Metric25 = QStyle::PM_CustomBase + 25,
    Metric26 = QStyle::PM_CustomBase + 26,
    BusyBlockLength = QStyle::PM_CustomBase + 27,
    SliderTrackThickness = QStyle::PM_CustomBase + 28,
};
} // namespace CustomMetric

// Fixed rectangles of the colour controls (a large and a small colour pair). They ignore
// the option's rectangle and need a complex option. The Aux rectangles keep an unscaled size.
namespace CustomElement {
enum : int {
    LargeFirstColor = QStyle::SE_CustomBase + 1,
    LargeSecondColor = QStyle::SE_CustomBase + 2,
    LargeBlackSquare = QStyle::SE_CustomBase + 3,
    LargeWhiteSquare = QStyle::SE_CustomBase + 4,
    LargeAux = QStyle::SE_CustomBase + 5,
    SmallFirstColor = QStyle::SE_CustomBase + 6,
    SmallSecondColor = QStyle::SE_CustomBase + 7,
    SmallBlackSquare = QStyle::SE_CustomBase + 8,
    SmallWhiteSquare = QStyle::SE_CustomBase + 9,
    SmallAux = QStyle::SE_CustomBase + 10,
};
} // namespace CustomElement

namespace CustomPrimitive {
enum : int {
    ViewItemBase = QStyle::PE_CustomBase + 1,
    NewsItemBackground = QStyle::PE_CustomBase + 2,
    ToolButtonOutline = QStyle::PE_CustomBase + 3,
    ToolButtonHighlight = QStyle::PE_CustomBase + 4,
    ToolButtonArrow = QStyle::PE_CustomBase + 5,
    FloatingDockFrame = QStyle::PE_CustomBase + 6,
};
} // namespace CustomPrimitive

namespace CustomControl {
enum : int {
    ToolBarPanel = QStyle::CE_CustomBase + 1,
    NewsPanel = QStyle::CE_CustomBase + 2,
    ColorButton = QStyle::CE_CustomBase + 3,
    HeaderTab = QStyle::CE_CustomBase + 4,
    ColorBox = QStyle::CE_CustomBase + 5,
    RoundedOutline = QStyle::CE_CustomBase + 6,
};
} // namespace CustomControl

namespace CustomComplexControl {
enum : int {
    Complex1 = QStyle::CC_CustomBase + 1,
    IconButton = QStyle::CC_CustomBase + 2,
    DockSeparators = QStyle::CC_CustomBase + 3,
    DockAreaFrame = QStyle::CC_CustomBase + 4,
    FloatingDockFrame = QStyle::CC_CustomBase + 5,
    PanelHeader = QStyle::CC_CustomBase + 6,
    LargeColorPair = QStyle::CC_CustomBase + 7,
    SmallColorPair = QStyle::CC_CustomBase + 8,
    ComponentSlider = QStyle::CC_CustomBase + 9,
    RangeSlider = QStyle::CC_CustomBase + 10,
};
} // namespace CustomComplexControl

} // namespace Kesto::Style
