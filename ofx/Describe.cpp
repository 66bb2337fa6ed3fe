/*
 * Answers the host's describe, describe-in-context and create-instance actions by writing
 * properties into sets that the host hands out. Each action first makes sure the suites are
 * fetched, because the suite pointers are used right afterwards without a check. Describing in a
 * context ends in describe_parameters, which defines the parameters; creating an instance ends in
 * enable_instance_parameters, which looks those same parameters up again.
 */
#include "ofx/Actions.h"
#include "ofx/HostSuites.h"
#include "ofx/PluginIdentity.h"

#include "VRPC/Thunk.h"

namespace Kesto::OFX {

namespace {

// The same three facts go on the descriptor and on every instance.
void setRenderFacts(const OfxPropertySuiteV1* props, OfxPropertySetHandle set)
{
    // Fully safe tells the host that it may run several renders at once, even on one instance.
    props->propSetString(set, kOfxImageEffectPluginRenderThreadSafety, 0, kOfxImageEffectRenderFullySafe);
    // Zero keeps the host from splitting a frame over threads itself; with tiles off as well, a
    // render deals with whole images.
    props->propSetInt(set, kOfxImageEffectPluginPropHostFrameThreading, 0, 0);
    props->propSetInt(set, kOfxImageEffectPropSupportsTiles, 0, 0);
}

void defineClip(const OfxImageEffectSuiteV1* effects, const OfxPropertySuiteV1* props,
                OfxImageEffectHandle effect, const char* name)
{
    OfxPropertySetHandle clip = nullptr;
    effects->clipDefine(effect, name, &clip);
    // The index picks a slot of a multi-valued property, so the second call adds RGBA beside RGB
    // instead of replacing it.
    props->propSetString(clip, kOfxImageEffectPropSupportedComponents, 0, kOfxImageComponentRGB);
    props->propSetString(clip, kOfxImageEffectPropSupportedComponents, 1, kOfxImageComponentRGBA);
}

} // namespace

// The statuses of the property calls are not checked: a host that refuses one of these
// facts still gets the others.
OfxStatus describe(OfxImageEffectHandle effect)
{
    if (!fetchSuites())
        return kOfxStatErrMissingHostFeature;
    const OfxPropertySuiteV1* props = propertySuite();
    OfxPropertySetHandle set = nullptr;
    imageEffectSuite()->getPropertySet(effect, &set);

    props->propSetString(set, kOfxImageEffectPropSupportedPixelDepths, 0, kOfxBitDepthByte);
    props->propSetString(set, kOfxImageEffectPropSupportedPixelDepths, 1, kOfxBitDepthShort);
    props->propSetString(set, kOfxImageEffectPropSupportedPixelDepths, 2, kOfxBitDepthFloat);
    const std::string label = productLabel();
    props->propSetString(set, kOfxPropLabel, 0, label.c_str());
    props->propSetString(set, kOfxImageEffectPluginPropGrouping, 0, kMakerWord);
    // The filter context requires clips named exactly Source and Output, which describe_in_context
    // defines.
    props->propSetString(set, kOfxImageEffectPropSupportedContexts, 0, kOfxImageEffectContextFilter);
    const std::string description = std::string("OpenFX plugin for ") + kProductName;
    props->propSetString(set, kOfxPropPluginDescription, 0, description.c_str());
    setRenderFacts(props, set);
    return kOfxStatOK;
}

OfxStatus describe_in_context(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs)
{
    // A host that skipped describe has not been asked for its suites yet.
    if (!fetchSuites())
        return kOfxStatErrMissingHostFeature;
    defineClip(imageEffectSuite(), propertySuite(), effect, "Source");
    defineClip(imageEffectSuite(), propertySuite(), effect, "Output");
    // Every context is described alike.
    (void)getStringProperty(inArgs, kOfxImageEffectPropContext, 0);
    // An exception from fetching the definitions passes through here to the caller.
    return describe_parameters(effect);
}

OfxStatus create_instance(OfxImageEffectHandle effect)
{
    if (!fetchSuites())
        return kOfxStatErrMissingHostFeature;
    OfxParamSetHandle params = nullptr;
    OfxPropertySetHandle set = nullptr;
    imageEffectSuite()->getParamSet(effect, &params);
    imageEffectSuite()->getPropertySet(effect, &set);
    VRPC::thunkTrace("create_instance(), effect = %p, params = %p props = %p\n", static_cast<void*>(effect),
                     static_cast<void*>(params), static_cast<void*>(set));
    setRenderFacts(propertySuite(), set);
    // The disabled and hidden flags reach the host here, per instance, and not when the parameters
    // are defined.
    enable_instance_parameters(effect, params);
    return kOfxStatOK;
}

} // namespace Kesto::OFX
