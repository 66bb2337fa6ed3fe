#pragma once

#include <QSize>

class QLayout;
class QObject;
class QStyle;
class QWidget;

namespace Kesto::Style {

// The application-wide UI scale: every style metric, icon and scaled widget size is
// multiplied by it. All of these run on the GUI thread.

// Step the screen size allows: min(height / 500, width / 900) clamped to [1, 3], on a grid
// of 0.25 up to 2 and of 0.5 above.
double screenStep(QSize virtualSize);

// The automatic scale for a screen step and a logical DPI. `cap` carries the DPI cap between
// calls: below 0 means "not computed yet"; each call lowers it to its unquantised result,
// so the automatic scale of a process never rises.
double autoUiScale(double step, double dpi, double& cap);

// autoUiScale for the primary screen with the process-wide cap.
double automaticUiScale();

// Installs the style at the scale of the "UIScale" setting, or at the automatic scale when
// the setting is missing or not a positive number.
void applyStyleWithUiScale(QStyle* style);

// Installs the style as the application style at the scale (0 or any value that is not a
// positive number means automatic; never above the screen step), sets its standard palette
// as the application palette and rescales every window.
void applyStyle(QStyle* style, double scale);

// Rescaling keeps the unscaled sizes in dynamic properties of each widget and layout, so
// any sequence of scales ends at the unscaled size times the last one.
void scaleWidget(QWidget* widget, bool recursive, double scale);
void scaleLayout(QLayout* layout, double scale);
void scaleWidgetForCurrentStyle(QWidget* widget, bool recursive);

// Application font pixel size = trunc(current scale x "FontSizeScaled" (12 by default)).
void applyFontSizeScaled(QObject* application);

// Scale of the application style when it is a KestoStyle, else 1.0.
double currentStyleScale();

} // namespace Kesto::Style
