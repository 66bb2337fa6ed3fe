#include "TestResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used at global namespace scope.
void registerTestResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(kestolib_gui);
        Q_INIT_RESOURCE(style_test_resources);
        return true;
    }();
    (void)registered;
}
