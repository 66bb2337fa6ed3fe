#pragma once

// The plug-in's actions, as the entry point dispatches them.

#include "ofx/OfxApi.h"

#include <functional>

namespace Kesto::OFX {

OfxStatus entryPoint(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                     OfxPropertySetHandle outArgs);
void setHost(OfxHost* host);

// Maps the exception in flight to a status and writes its error line. Call only from a
// catch block.
OfxStatus exceptionToStatus();

// Describe: what the plug-in declares about itself.
OfxStatus describe(OfxImageEffectHandle effect);
// Describe in context: the clips, then the parameters.
OfxStatus describe_in_context(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs);
OfxStatus create_instance(OfxImageEffectHandle effect);

// Connection and parameter work, done with the render server.
OfxStatus load_action();
OfxStatus unload_action();
OfxStatus describe_parameters(OfxImageEffectHandle effect);
void enable_instance_parameters(OfxImageEffectHandle effect, OfxParamSetHandle params);
OfxStatus begin_instance_changed(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs);
OfxStatus instance_changed(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs);
OfxStatus end_instance_changed(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs);
OfxStatus render(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs);

// Test seams: only tests call these.

// Runs at the start of every action, inside its exception handler, so that a test can
// make an action throw. Empty by default.
void set_action_fault_for_testing(std::function<void()> fault);

} // namespace Kesto::OFX
