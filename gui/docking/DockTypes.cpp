#include "gui/docking/DockTypes.h"

#include "style/kesto/KestoStyleOptions.h"

namespace Kesto::GUI {

// The styles know nothing of this library, so their dock sides repeat the values of the
// dock areas so that an area goes into a style option by value; these keep the two equal.
static_assert(int(Style::DockSide::None) == NoDockArea);
static_assert(int(Style::DockSide::Left) == LeftDockArea);
static_assert(int(Style::DockSide::Right) == RightDockArea);
static_assert(int(Style::DockSide::Top) == TopDockArea);
static_assert(int(Style::DockSide::Bottom) == BottomDockArea);
static_assert(int(Style::DockSide::Central) == CentralDockArea);

} // namespace Kesto::GUI
