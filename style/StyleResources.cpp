#include "style/StyleResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the resource's init function in the scope it appears in, so it
// must be used at global namespace scope to name the symbol rcc generated.
void initKestoStyleResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(styles);
        return true;
    }();
    (void)registered;
}
