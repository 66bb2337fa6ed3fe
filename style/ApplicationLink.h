#pragma once

#include <QVariant>

namespace Kesto::Style::Detail {

// What installing a style needs from the framework's application object
// (Kesto::KestoApplication). The calls go through its meta-object, so the style library
// works with any QApplication and needs no link dependency on the application class.

// True when the application object is the framework's application class.
bool isFrameworkApplication();

// The top-level "UIScale" setting of the application's settings store, or `automatic`.
QVariant uiScaleSetting(const QVariant& automatic);

// Tells the framework's application object the new scale and that the style changed;
// nothing for any other application object.
void announceStyleApplied(double scale);

} // namespace Kesto::Style::Detail
