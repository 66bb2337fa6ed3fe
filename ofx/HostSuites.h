#pragma once

// The host record and the suites fetched from it, shared by every action.

#include "ofx/OfxApi.h"

#include <string>

namespace Kesto::OFX {

// Stores the host record; the suites are fetched by the next fetchSuites().
void setHostRecord(OfxHost* host);

// Asks the host for the seven suites on the first call that has a host, and never again.
// True when the image-effect, property, parameter and message suites are all present.
bool fetchSuites();

const OfxImageEffectSuiteV1* imageEffectSuite();
const OfxPropertySuiteV1* propertySuite();
const OfxParameterSuiteV1* parameterSuite();
const OfxMessageSuiteV1* messageSuite();

// The text of a string property; "" when the host reports an error or gives no text.
std::string getStringProperty(OfxPropertySetHandle properties, const char* name, int index);

// Test seams: only tests call these.

// Forgets the host and its suites, so that a test can load the plug-in into another host.
void reset_host_for_testing();

} // namespace Kesto::OFX
