#pragma once

// User edits of the host parameters, reported to the render server, and the values text
// of every parameter that the server reads its settings from.

#include "ofx/HostParams.h"
#include "ofx/OfxApi.h"

#include <string>

namespace Kesto::OFX {

// The round trip for one edited id, or -1 for several; writes the answer into the host.
OfxStatus parse_changes(int id, OfxImageEffectHandle effect);

// The values text of the effect's value parameters: the current values for a time below
// 0, else those at that time.
std::string collectParamValues(OfxImageEffectHandle effect, double time);

// The current value of one host parameter in the type of its kind.
ParamValue getParamValue(VRPC::ParamKind kind, OfxParamHandle handle);

} // namespace Kesto::OFX
