#include "ofx/Actions.h"

// The actions that need the render server. Until the connection to it is made they
// answer as a plug-in without a server: loading succeeds, the effect has no parameters
// to define or update, and a frame cannot be rendered.

namespace Kesto::OFX {

OfxStatus load_action()
{
    return kOfxStatOK;
}

OfxStatus describe_parameters(OfxImageEffectHandle)
{
    return kOfxStatOK;
}

void enable_instance_parameters(OfxImageEffectHandle, OfxParamSetHandle) {}

OfxStatus begin_instance_changed(OfxImageEffectHandle, OfxPropertySetHandle)
{
    return kOfxStatOK;
}

OfxStatus instance_changed(OfxImageEffectHandle, OfxPropertySetHandle)
{
    return kOfxStatOK;
}

OfxStatus end_instance_changed(OfxImageEffectHandle, OfxPropertySetHandle)
{
    return kOfxStatOK;
}

OfxStatus render(OfxImageEffectHandle, OfxPropertySetHandle)
{
    return kOfxStatFailed;
}

} // namespace Kesto::OFX
