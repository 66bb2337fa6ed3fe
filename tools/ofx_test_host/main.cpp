// ofx_test_host describe <bundle>: loads an OpenFX plug-in bundle, runs its describe
// actions in the filter context and prints the plug-in record, the descriptor's
// properties, its clips and its parameters.

#include "tools/ofx_test_host/TestHost.h"

#include <cstdio>
#include <cstring>

using namespace Kesto::OFXTest;

namespace {

void printProps(const PropertySet& props, const char* indent)
{
    for (const std::string& name : props.names()) {
        PropType type;
        props.typeOf(name, type);
        std::printf("%s%s (%s):", indent, name.c_str(), prop_type_name(type));
        const int n = props.dimensionOf(name);
        for (int i = 0; i < n; ++i) {
            switch (type) {
            case PropType::String: std::printf(" \"%s\"", props.string(name, i).c_str()); break;
            case PropType::Int: std::printf(" %d", props.integer(name, i)); break;
            case PropType::Double: std::printf(" %.17g", props.number(name, i)); break;
            case PropType::Pointer: std::printf(" %p", props.pointer(name, i)); break;
            }
        }
        std::printf("\n");
    }
}

int describe(const char* path)
{
    TestHost host;
    if (!host.loadBundle(path)) {
        std::fprintf(stderr, "ofx_test_host: %s\n", host.error().c_str());
        return 1;
    }
    const OfxPlugin* plugin = host.plugin();
    std::printf("plugin: %s %d %s %u.%u\n", plugin->pluginApi, plugin->apiVersion, plugin->pluginIdentifier,
                plugin->pluginVersionMajor, plugin->pluginVersionMinor);
    const OfxStatus load = host.load();
    const OfxStatus describe = host.describe();
    const OfxStatus inContext = host.describeInContext();
    std::printf("load: %d describe: %d describe in context: %d\n", load, describe, inContext);
    std::printf("descriptor:\n");
    printProps(host.descriptor().props(), "  ");
    for (Clip* clip : host.descriptor().clips()) {
        std::printf("clip %s:\n", clip->name().c_str());
        printProps(clip->props(), "  ");
    }
    for (Param* param : host.descriptor().params().params()) {
        std::printf("param %s [%s]:\n", param->name().c_str(), param->type().c_str());
        printProps(param->props(), "  ");
    }
    for (const std::string& v : host.violations().entries())
        std::printf("violation: %s\n", v.c_str());
    host.unload();
    host.closeBundle();
    return describe == kOfxStatOK ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "describe") == 0)
        return describe(argv[2]);
    std::fprintf(stderr, "usage: %s describe <bundle>\n", argv[0]);
    return 64;
}
