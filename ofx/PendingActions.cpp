#include "ofx/Actions.h"

// The render action needs the frame path to the render server, which is not made yet:
// until it is, a frame cannot be rendered.

namespace Kesto::OFX {

OfxStatus render(OfxImageEffectHandle, OfxPropertySetHandle)
{
    return kOfxStatFailed;
}

} // namespace Kesto::OFX
