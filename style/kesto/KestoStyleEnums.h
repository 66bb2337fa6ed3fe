/*
 * Gives names to the numbers that extend Qt's style enumerations, so that a style can use them as
 * case labels beside Qt's own values. Each namespace belongs to one QStyle enumeration and so to
 * one kind of call: metrics go to pixelMetric, elements to subElementRect, and primitives,
 * controls and complex controls to the matching draw calls. A number identifies something only
 * together with its enumeration, because four of the five share the same base. Nothing here holds
 * state, and no value can change without the widgets that pass it.
 */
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
// The full number is 0xF0000001, above the signed int range. That is why the style's switches
// convert the metric to unsigned before comparing.
inline constexpr QStyle::PixelMetric Metric1 = QStyle::PixelMetric(QStyle::PM_CustomBase + 1);
inline constexpr QStyle::PixelMetric Metric2 = QStyle::PixelMetric(QStyle::PM_CustomBase + 2);
inline constexpr QStyle::PixelMetric Metric3 = QStyle::PixelMetric(QStyle::PM_CustomBase + 3);
// +4 to +7 read the flag of a FlagComplexOption: +4 and +6 the flag, +5 and +7 its inverse.
inline constexpr QStyle::PixelMetric FlagOn1 = QStyle::PixelMetric(QStyle::PM_CustomBase + 4);
// In the classic style a flag of 1 gives 0 here and a scaled 1 for FlagOn1. A flag of any other
// value swaps the two answers, so 2 counts as off just like 0.
inline constexpr QStyle::PixelMetric FlagOff1 = QStyle::PixelMetric(QStyle::PM_CustomBase + 5);
inline constexpr QStyle::PixelMetric FlagOn2 = QStyle::PixelMetric(QStyle::PM_CustomBase + 6);
inline constexpr QStyle::PixelMetric FlagOff2 = QStyle::PixelMetric(QStyle::PM_CustomBase + 7);
inline constexpr QStyle::PixelMetric Metric8 = QStyle::PixelMetric(QStyle::PM_CustomBase + 8);
inline constexpr QStyle::PixelMetric Metric9 = QStyle::PixelMetric(QStyle::PM_CustomBase + 9);
inline constexpr QStyle::PixelMetric Metric10 = QStyle::PixelMetric(QStyle::PM_CustomBase + 10);
inline constexpr QStyle::PixelMetric Metric11 = QStyle::PixelMetric(QStyle::PM_CustomBase + 11);
inline constexpr QStyle::PixelMetric Metric12 = QStyle::PixelMetric(QStyle::PM_CustomBase + 12);
inline constexpr QStyle::PixelMetric Metric13 = QStyle::PixelMetric(QStyle::PM_CustomBase + 13);
inline constexpr QStyle::PixelMetric Metric14 = QStyle::PixelMetric(QStyle::PM_CustomBase + 14);
inline constexpr QStyle::PixelMetric Metric15 = QStyle::PixelMetric(QStyle::PM_CustomBase + 15);
inline constexpr QStyle::PixelMetric Metric16 = QStyle::PixelMetric(QStyle::PM_CustomBase + 16);
inline constexpr QStyle::PixelMetric Metric17 = QStyle::PixelMetric(QStyle::PM_CustomBase + 17);
inline constexpr QStyle::PixelMetric Metric18 = QStyle::PixelMetric(QStyle::PM_CustomBase + 18);
inline constexpr QStyle::PixelMetric Metric19 = QStyle::PixelMetric(QStyle::PM_CustomBase + 19);
inline constexpr QStyle::PixelMetric Metric20 = QStyle::PixelMetric(QStyle::PM_CustomBase + 20);
inline constexpr QStyle::PixelMetric Metric21 = QStyle::PixelMetric(QStyle::PM_CustomBase + 21);
// +22 and +23 are +20 and +21 of the same style, scaled once more.
inline constexpr QStyle::PixelMetric Metric22 = QStyle::PixelMetric(QStyle::PM_CustomBase + 22);
// In the classic style at scale 2, +21 gives 128 and this gives 256. A change to +21 therefore
// moves this value too.
inline constexpr QStyle::PixelMetric Metric23 = QStyle::PixelMetric(QStyle::PM_CustomBase + 23);
// A fixed width, independent of the size that CT_SpinBox works out from the contents and the font.
inline constexpr QStyle::PixelMetric SpinBoxWidth = QStyle::PixelMetric(QStyle::PM_CustomBase + 24);
inline constexpr QStyle::PixelMetric Metric25 = QStyle::PixelMetric(QStyle::PM_CustomBase + 25);
inline constexpr QStyle::PixelMetric Metric26 = QStyle::PixelMetric(QStyle::PM_CustomBase + 26);
inline constexpr QStyle::PixelMetric BusyBlockLength = QStyle::PixelMetric(QStyle::PM_CustomBase + 27);
// The classic style answers 0 here. The thickness its slider rectangles use is
// PM_SliderControlThickness.
inline constexpr QStyle::PixelMetric SliderTrackThickness = QStyle::PixelMetric(QStyle::PM_CustomBase + 28);
} // namespace CustomMetric

// Fixed rectangles of the colour controls (a large and a small colour pair). They ignore
// the option's rectangle and need a complex option. The Aux rectangles keep an unscaled size.
namespace CustomElement {
// The classic style recognises these ten by the range +1 to +10 before it looks at single values.
// An eleventh element needs that range widened as well as a case of its own.
inline constexpr QStyle::SubElement LargeFirstColor = QStyle::SubElement(QStyle::SE_CustomBase + 1);
inline constexpr QStyle::SubElement LargeSecondColor = QStyle::SubElement(QStyle::SE_CustomBase + 2);
inline constexpr QStyle::SubElement LargeBlackSquare = QStyle::SubElement(QStyle::SE_CustomBase + 3);
inline constexpr QStyle::SubElement LargeWhiteSquare = QStyle::SubElement(QStyle::SE_CustomBase + 4);
inline constexpr QStyle::SubElement LargeAux = QStyle::SubElement(QStyle::SE_CustomBase + 5);
inline constexpr QStyle::SubElement SmallFirstColor = QStyle::SubElement(QStyle::SE_CustomBase + 6);
inline constexpr QStyle::SubElement SmallSecondColor = QStyle::SubElement(QStyle::SE_CustomBase + 7);
inline constexpr QStyle::SubElement SmallBlackSquare = QStyle::SubElement(QStyle::SE_CustomBase + 8);
inline constexpr QStyle::SubElement SmallWhiteSquare = QStyle::SubElement(QStyle::SE_CustomBase + 9);
// Handled by the default branch of the classic style's switch, so a value inside the range that
// loses its own case would silently get this rectangle.
inline constexpr QStyle::SubElement SmallAux = QStyle::SubElement(QStyle::SE_CustomBase + 10);
} // namespace CustomElement

namespace CustomPrimitive {
inline constexpr QStyle::PrimitiveElement ViewItemBase = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 1);
inline constexpr QStyle::PrimitiveElement NewsItemBackground = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 2);
inline constexpr QStyle::PrimitiveElement ToolButtonOutline = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 3);
inline constexpr QStyle::PrimitiveElement ToolButtonHighlight = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 4);
inline constexpr QStyle::PrimitiveElement ToolButtonArrow = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 5);
// A complex control of the same name exists with another number: this one is 0x0F000006, the other
// 0xF0000005. The namespace in front decides which is meant, so they must not be imported
// together.
inline constexpr QStyle::PrimitiveElement FloatingDockFrame = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 6);
} // namespace CustomPrimitive

namespace CustomControl {
// The same number as Metric1, LargeFirstColor and Complex1. It is the type of the argument that
// keeps them apart, so a bare number must be cast to the right enumeration.
inline constexpr QStyle::ControlElement ToolBarPanel = QStyle::ControlElement(QStyle::CE_CustomBase + 1);
inline constexpr QStyle::ControlElement NewsPanel = QStyle::ControlElement(QStyle::CE_CustomBase + 2);
inline constexpr QStyle::ControlElement ColorButton = QStyle::ControlElement(QStyle::CE_CustomBase + 3);
inline constexpr QStyle::ControlElement HeaderTab = QStyle::ControlElement(QStyle::CE_CustomBase + 4);
inline constexpr QStyle::ControlElement ColorBox = QStyle::ControlElement(QStyle::CE_CustomBase + 5);
inline constexpr QStyle::ControlElement RoundedOutline = QStyle::ControlElement(QStyle::CE_CustomBase + 6);
} // namespace CustomControl

namespace CustomComplexControl {
inline constexpr QStyle::ComplexControl Complex1 = QStyle::ComplexControl(QStyle::CC_CustomBase + 1);
inline constexpr QStyle::ComplexControl IconButton = QStyle::ComplexControl(QStyle::CC_CustomBase + 2);
inline constexpr QStyle::ComplexControl DockSeparators = QStyle::ComplexControl(QStyle::CC_CustomBase + 3);
inline constexpr QStyle::ComplexControl DockAreaFrame = QStyle::ComplexControl(QStyle::CC_CustomBase + 4);
inline constexpr QStyle::ComplexControl FloatingDockFrame = QStyle::ComplexControl(QStyle::CC_CustomBase + 5);
inline constexpr QStyle::ComplexControl PanelHeader = QStyle::ComplexControl(QStyle::CC_CustomBase + 6);
inline constexpr QStyle::ComplexControl LargeColorPair = QStyle::ComplexControl(QStyle::CC_CustomBase + 7);
inline constexpr QStyle::ComplexControl SmallColorPair = QStyle::ComplexControl(QStyle::CC_CustomBase + 8);
inline constexpr QStyle::ComplexControl ComponentSlider = QStyle::ComplexControl(QStyle::CC_CustomBase + 9);
inline constexpr QStyle::ComplexControl RangeSlider = QStyle::ComplexControl(QStyle::CC_CustomBase + 10);
} // namespace CustomComplexControl

} // namespace Kesto::Style
