#pragma once

#include "style/DockLayoutItem.h"

namespace Kesto::GUI {

// A layout item of the main window's dock layout. The rectangle the layout gave it, which
// the styles read to draw the separators between docked items, is kept by its base in the
// style library.
class MainWindowItem : public Style::DockLayoutItem
{
    Q_GADGET

public:
    using DockLayoutItem::DockLayoutItem;
};

} // namespace Kesto::GUI
