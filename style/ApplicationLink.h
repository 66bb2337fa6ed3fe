#pragma once

#include <QVariant>

namespace Kesto::Style::Detail {

// What installing a style needs from the framework's application object. The style code
// also runs under a plain QApplication (tools, tests), where these calls do nothing.

// The top-level "UIScale" setting of the application's settings, or `automatic` when it
// is not set or the application object is not the framework's.
QVariant uiScaleSetting(const QVariant& automatic);

// Tells the framework's application object the new scale and that the style changed;
// nothing for any other application object.
void announceStyleApplied(double scale);

} // namespace Kesto::Style::Detail
