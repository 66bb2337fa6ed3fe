// ofx_test_host describe <bundle>: loads an OpenFX plug-in bundle, runs its describe
// actions in the filter context and prints the plug-in record, the descriptor's
// properties, its clips and its parameters.
//
// ofx_test_host render <bundle> <in> <out> [options]: renders the image file <in> through
// the plug-in into <out> and exits with the render's status. Options:
//   --depth byte|short|float   the host images' depth (byte by default)
//   --components RGB|RGBA      their components (those of <in> by default)
//   --pad N                    N bytes of padding after every row
//   --negative-rowbytes        rows going downward in memory
//   --set P_<id>=<value>       a user edit of a parameter before the render, the value
//                              written as the render server's values text has it
// Images are binary PPM or PAM; float images convert from and to the file's integers.

#include "tools/ofx_test_host/ImageFile.h"
#include "tools/ofx_test_host/TestHost.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto::OFXTest;

namespace {

// Walks the set by name and prints one line per property, its type first and then as many values
// as its dimension. A property of dimension 0 still gets its line, with nothing after the colon.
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
            // 17 significant digits are enough to tell any two doubles apart, so the printed
            // number reads back as the same value.
            case PropType::Double: std::printf(" %.17g", props.number(name, i)); break;
            case PropType::Pointer: std::printf(" %p", props.pointer(name, i)); break;
            }
        }
        std::printf("\n");
    }
}

// Runs load, describe and describe in context in turn, whatever each one returns, so that a
// plug-in that fails part of the way still shows what it set up. The exit status is 1 when the
// bundle cannot be opened, 2 when the describe action is not kOfxStatOK, and 0 otherwise; the
// other two statuses are only printed.
int describe(const char* path)
{
    TestHost host;
    if (!host.loadBundle(path)) {
        std::fprintf(stderr, "ofx_test_host: %s\n", host.error().c_str());
        return 1;
    }
    // The record belongs to the loaded bundle, so it and its strings may only be read before
    // closeBundle.
    const OfxPlugin* plugin = host.plugin();
    std::printf("plugin: %s %d %s %u.%u\n", plugin->pluginApi, plugin->apiVersion, plugin->pluginIdentifier,
                plugin->pluginVersionMajor, plugin->pluginVersionMinor);
    const OfxStatus load = host.load();
    const OfxStatus describe = host.describe();
    const OfxStatus inContext = host.describeInContext();
    std::printf("load: %d describe: %d describe in context: %d\n", load, describe, inContext);
    // Printed after both describe actions, because an OpenFX plug-in defines its clips and
    // parameters in the second one.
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
    // The unload action runs code inside the bundle, so it must come before the bundle is closed.
    host.unload();
    host.closeBundle();
    return describe == kOfxStatOK ? 0 : 2;
}

// The render command exits with either a plug-in status or one of these two. Both lie above the
// core OpenFX status codes, which end at 14, so a script can tell a tool error from a core status.
constexpr int kUsage = 64;
constexpr int kToolFailure = 70;

struct RenderOptions {
    std::string bundle, in, out;
    std::string depth = kOfxBitDepthByte;
    std::string components; // empty: those of the input file
    int padding = 0;
    bool negativeRowBytes = false;
    std::vector<std::pair<std::string, std::string>> sets;
};

// Fills the options from argv, where 2 to 4 are the paths and options start at 5. False means the
// caller should print the usage text. A repeated option overrides the earlier one, except --set,
// whose edits are collected in order.
bool parseRender(int argc, char** argv, RenderOptions& o)
{
    if (argc < 5)
        return false;
    o.bundle = argv[2];
    o.in = argv[3];
    o.out = argv[4];
    for (int i = 5; i < argc; ++i) {
        const std::string arg = argv[i];
        // Guards every ++i below. An option that needs a value but stands last matches none of the
        // branches and ends in the final else, as an unknown option does.
        const bool hasValue = i + 1 < argc;
        if (arg == "--depth" && hasValue) {
            const std::string d = argv[++i];
            if (d == "byte")
                o.depth = kOfxBitDepthByte;
            else if (d == "short")
                o.depth = kOfxBitDepthShort;
            else if (d == "float")
                o.depth = kOfxBitDepthFloat;
            else
                return false;
        } else if (arg == "--components" && hasValue) {
            const std::string c = argv[++i];
            if (c != "RGB" && c != "RGBA")
                return false;
            o.components = c == "RGB" ? kOfxImageComponentRGB : kOfxImageComponentRGBA;
        } else if (arg == "--pad" && hasValue) {
            o.padding = std::atoi(argv[++i]);
            if (o.padding < 0 || o.padding > 4096)
                return false;
        } else if (arg == "--negative-rowbytes") {
            o.negativeRowBytes = true;
        } else if (arg == "--set" && hasValue) {
            const std::string set = argv[++i];
            // Splits at the first equals sign, so P_a=b=c names P_a with the value b=c. The P_
            // prefix stays in the name, which is later looked up as it stands.
            const auto eq = set.find('=');
            if (eq == std::string::npos || set.compare(0, 2, "P_") != 0)
                return false;
            o.sets.emplace_back(set.substr(0, eq), set.substr(eq + 1));
        } else {
            return false;
        }
    }
    return true;
}

// File samples (top row first, 0..maxval) into a host image (bottom row first).
void fileToHost(const RasterImage& file, Image& image)
{
    const int samples = image.spec().components == kOfxImageComponentRGBA ? 4 : 3;
    const std::string& depth = image.spec().depth;
    for (int y = 0; y < file.height; ++y) {
        for (int x = 0; x < file.width; ++x) {
            // Flips the rows: with a height of 4, file row 0 goes to host row 3. Padding and row
            // direction are left to pixel().
            uint8_t* p = image.pixel(x, file.height - 1 - y);
            for (int c = 0; c < samples; ++c) {
                // Scales to 0..1 whatever the file's maxval, and gives a channel the file lacks,
                // such as alpha for an RGB file, the value 1. A sample of 128 with maxval 255
                // becomes 128 again as byte and 32896 as short.
                const double v = c < file.channels ? double(file.at(x, y, c)) / file.maxval : 1.0;
                if (depth == kOfxBitDepthByte) {
                    p[c] = uint8_t(std::lround(v * 255.0));
                } else if (depth == kOfxBitDepthShort) {
                    const uint16_t s = uint16_t(std::lround(v * 65535.0));
                    // Copied bytewise because an odd row padding, such as --pad 1, leaves rows
                    // that are not aligned for 16-bit or float access.
                    std::memcpy(p + 2 * c, &s, 2);
                } else {
                    const float f = float(v);
                    std::memcpy(p + 4 * c, &f, 4);
                }
            }
        }
    }
}

// The reverse of fileToHost, again for bounds that start at (0, 0). floatMaxval matters for float
// images only; byte and short ones keep their full integer range.
RasterImage hostToFile(Image& image, int floatMaxval)
{
    const ImageSpec& spec = image.spec();
    RasterImage file;
    file.width = spec.bounds.x2 - spec.bounds.x1;
    file.height = spec.bounds.y2 - spec.bounds.y1;
    file.channels = spec.components == kOfxImageComponentRGBA ? 4 : 3;
    file.maxval = spec.depth == kOfxBitDepthByte ? 255 : spec.depth == kOfxBitDepthShort ? 65535 : floatMaxval;
    // The cast comes first so that the whole product is computed in size_t and not in int.
    file.samples.resize(size_t(file.width) * file.height * file.channels);
    for (int y = 0; y < file.height; ++y) {
        for (int x = 0; x < file.width; ++x) {
            const uint8_t* p = image.pixel(x, file.height - 1 - y);
            for (int c = 0; c < file.channels; ++c) {
                uint16_t v;
                if (spec.depth == kOfxBitDepthByte) {
                    v = p[c];
                } else if (spec.depth == kOfxBitDepthShort) {
                    std::memcpy(&v, p + 2 * c, 2);
                } else {
                    float f;
                    std::memcpy(&f, p + 4 * c, 4);
                    // NaN fails the first comparison and becomes 0, so lround never gets a value
                    // out of range. With a floatMaxval of 255, 0.5 gives 128, 1.7 gives 255 and
                    // -0.2 gives 0.
                    const double clamped = f > 0.0f ? (f < 1.0f ? double(f) : 1.0) : 0.0;
                    v = uint16_t(std::lround(clamped * floatMaxval));
                }
                file.at(x, y, c) = v;
            }
        }
    }
    return file;
}

// A user edit of one parameter, its value given as the values text writes it.
bool setParameter(TestHost& host, Effect* instance, const std::string& name, const std::string& text)
{
    Param* param = instance->params().find(name);
    if (!param)
        return false;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // The number must take up the whole text, so 12px is refused. Empty text needs its own test,
    // as strtod then stops at the terminator too.
    const bool isNumber = end && *end == '\0' && !text.empty();
    std::vector<double> value;
    if (param->type() == kOfxParamTypeDouble && isNumber) {
        value = {number};
    } else if (param->type() == kOfxParamTypeBoolean) {
        if (text != "true" && text != "false" && text != "1" && text != "0")
            return false;
        value = {text == "true" || text == "1" ? 1.0 : 0.0};
    } else if (param->type() == kOfxParamTypeChoice && isNumber && number >= 1 && number <= param->choiceCount()) {
        // With five choices, the text 3 is stored as 2, while 0 and 6 are refused.
        value = {number - 1}; // 1-based in the values text
    } else if (param->type() == kOfxParamTypeRGB && isNumber) {
        // The colour is one number with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
        // For example, 16744448 is 0xFF8000 and gives 1, about 0.502 and 0.
        const auto color = static_cast<uint32_t>(number);
        value = {((color >> 16) & 255) / 255.0, ((color >> 8) & 255) / 255.0, (color & 255) / 255.0};
    } else {
        return false;
    }
    // Set before the action is sent, so that a plug-in reading the parameter while it handles the
    // change finds the new value.
    param->setValue(value);
    return host.instanceChanged(instance, name) == kOfxStatOK;
}

int render(const RenderOptions& o)
{
    RasterImage input;
    std::string error;
    // Read before the bundle is opened, so a bad input file is reported without running any
    // plug-in code.
    if (!read_image_file(o.in, input, error)) {
        std::fprintf(stderr, "ofx_test_host: %s\n", error.c_str());
        return kToolFailure;
    }
    TestHost host;
    if (!host.loadBundle(o.bundle)) {
        std::fprintf(stderr, "ofx_test_host: %s\n", host.error().c_str());
        return kToolFailure;
    }
    const OfxStatus load = host.load();
    // Each action runs only if the one before it returned kOfxStatOK.
    if (load != kOfxStatOK || host.describe() != kOfxStatOK || host.describeInContext() != kOfxStatOK) {
        std::fprintf(stderr, "ofx_test_host: the plug-in did not load (status %d)\n", load);
        // When load succeeded but a describe action did not, load is 0 and would look like
        // success, so kOfxStatFailed is returned in its place.
        return load != kOfxStatOK ? load : kOfxStatFailed;
    }
    Effect* instance = host.createInstance();
    if (!instance) {
        std::fprintf(stderr, "ofx_test_host: the plug-in refused the instance\n");
        return kOfxStatFailed;
    }
    // Edits are applied in command-line order, each with its own change action. The first one that
    // fails ends the run before anything is rendered.
    for (const auto& set : o.sets) {
        if (!setParameter(host, instance, set.first, set.second)) {
            std::fprintf(stderr, "ofx_test_host: cannot set %s to %s\n", set.first.c_str(), set.second.c_str());
            return kUsage;
        }
    }
    // Source and output share this one layout, so depth, components and padding apply to both.
    ImageSpec spec;
    spec.bounds = OfxRectI{0, 0, input.width, input.height};
    spec.depth = o.depth;
    spec.components = !o.components.empty() ? o.components
                      : input.channels == 4 ? kOfxImageComponentRGBA
                                            : kOfxImageComponentRGB;
    spec.rowPadding = o.padding;
    spec.negativeRowBytes = o.negativeRowBytes;
    auto source = std::make_shared<Image>(spec);
    auto output = std::make_shared<Image>(spec);
    fileToHost(input, *source);
    // Source and Output are the clip names OpenFX requires of a filter. The images are attached
    // before the render action, during which the plug-in fetches them.
    instance->clip("Source")->setImage(source);
    instance->clip("Output")->setImage(output);
    const OfxStatus status = host.render(instance, 0.0, spec.bounds);
    // A failed render leaves the output path untouched.
    if (status == kOfxStatOK) {
        if (!write_image_file(o.out, hostToFile(*output, input.maxval), error)) {
            std::fprintf(stderr, "ofx_test_host: %s\n", error.c_str());
            return kToolFailure;
        }
    } else {
        std::fprintf(stderr, "ofx_test_host: render returned %d\n", status);
    }
    // Goes from the inside out: the instance ends before the plug-in is unloaded, and the plug-in
    // before its code is closed.
    host.destroyInstance(instance);
    host.unload();
    host.closeBundle();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "describe") == 0)
        return describe(argv[2]);
    RenderOptions options;
    // The argument count is tested before argv[1] is read, and a failed parse falls through to the
    // usage text.
    if (argc >= 2 && std::strcmp(argv[1], "render") == 0 && parseRender(argc, argv, options))
        return render(options);
    std::fprintf(stderr,
                 "usage: %s describe <bundle>\n"
                 "       %s render <bundle> <in> <out> [--depth byte|short|float] [--components RGB|RGBA]\n"
                 "                 [--pad N] [--negative-rowbytes] [--set P_<id>=<value>]...\n",
                 argv[0], argv[0]);
    return kUsage;
}
