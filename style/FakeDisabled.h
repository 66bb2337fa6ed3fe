#pragma once

class QPalette;
class QWidget;

namespace Kesto::Style {

// A fake-disabled widget is disabled but drawn with the enabled look. The state is marked
// by the dynamic property "FakeDisabled" on a container and covers its subtree up to the
// window, except widgets that were themselves disabled explicitly.

// True when some widget on the way up to the window carries "FakeDisabled" and no widget on
// that way was explicitly disabled without carrying it.
bool isFakeDisabled(QWidget* widget, bool found = false);

// mode 1 switches the state on (with a palette whose Disabled colours are the Active ones),
// -1 switches it off; any other mode does nothing.
void setFakeDisabled(QWidget* widget, int mode, bool recursive);

void applyFakePalette(QWidget* widget, const QPalette& palette, bool recursive);
void restoreFakePalette(QWidget* widget, bool recursive);

} // namespace Kesto::Style
