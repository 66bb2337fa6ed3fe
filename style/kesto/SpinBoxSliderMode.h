#pragma once

class QEvent;
class QObject;

namespace Kesto::Style {

// The "global slider mode" of spin boxes: with Ctrl held over a spin box's edit field the
// cursor turns into a double arrow and dragging left or right steps the value by the
// pixels moved. It acts on QAbstractSpinBox objects and on the line edits inside them that
// have the style as event filter. The state is process-wide, shared by all style objects.
// Returns true when it consumed the event.
bool sliderModeEventFilter(QObject* object, QEvent* event);

} // namespace Kesto::Style
