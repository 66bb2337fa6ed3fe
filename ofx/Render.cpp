#include "ofx/Actions.h"
#include "ofx/Connection.h"
#include "ofx/HostSuites.h"
#include "ofx/ParamChanges.h"
#include "ofx/PixelPack.h"

#include "VRPC/Limits.h"
#include "VRPC/Messages.h"
#include "VRPC/MsgType.h"
#include "VRPC/Thunk.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace Kesto::OFX {

namespace {

// Releases a fetched clip image when it goes out of scope.
class releaseClipImage {
public:
    releaseClipImage() = default;
    releaseClipImage(const releaseClipImage&) = delete;
    releaseClipImage& operator=(const releaseClipImage&) = delete;
    ~releaseClipImage()
    {
        if (image_)
            imageEffectSuite()->clipReleaseImage(image_);
    }
    OfxPropertySetHandle* out() { return &image_; }
    OfxPropertySetHandle get() const { return image_; }

private:
    OfxPropertySetHandle image_ = nullptr;
};

struct ImageFacts {
    HostImage image;
    std::string depth;
    bool hasAlpha = false;
};

// Depth and components first; false for any the plug-in does not handle.
bool readLayout(OfxPropertySetHandle props, ImageFacts& facts)
{
    facts.depth = getStringProperty(props, kOfxImageEffectPropPixelDepth, 0);
    const std::string components = getStringProperty(props, kOfxImageEffectPropComponents, 0);
    if (!pixel_depth_of(facts.depth))
        return false;
    if (components == kOfxImageComponentRGBA)
        facts.hasAlpha = true;
    else if (components == kOfxImageComponentRGB)
        facts.hasAlpha = false;
    else
        return false;
    return true;
}

bool readAddress(OfxPropertySetHandle props, ImageFacts& facts)
{
    const OfxPropertySuiteV1* suite = propertySuite();
    int bounds[4] = {0, 0, 0, 0};
    void* data = nullptr;
    if (suite->propGetInt(props, kOfxImagePropRowBytes, 0, &facts.image.rowBytes) != kOfxStatOK ||
        suite->propGetIntN(props, kOfxImagePropBounds, 4, bounds) != kOfxStatOK ||
        suite->propGetPointer(props, kOfxImagePropData, 0, &data) != kOfxStatOK || !data)
        return false;
    facts.image.data = data;
    facts.image.bounds = OfxRectI{bounds[0], bounds[1], bounds[2], bounds[3]};
    return true;
}

} // namespace

OfxStatus render(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs)
{
    const OfxPropertySuiteV1* props = propertySuite();
    const OfxImageEffectSuiteV1* effects = imageEffectSuite();
    double time = 0.0;
    int w[4] = {0, 0, 0, 0};
    props->propGetDouble(inArgs, kOfxPropTime, 0, &time);
    props->propGetIntN(inArgs, kOfxImageEffectPropRenderWindow, 4, w);
    const OfxRectI window{w[0], w[1], w[2], w[3]};
    // In 64 bits: the sides of a window that spans the whole int range do not fit an int.
    // A window with one negative side is as empty as one with a zero side; neither has
    // anything to compute or to write.
    const int64_t width = std::max<int64_t>(0, int64_t(window.x2) - window.x1);
    const int64_t height = std::max<int64_t>(0, int64_t(window.y2) - window.y1);
    if (width == 0 || height == 0)
        return kOfxStatOK;

    OfxImageClipHandle sourceClip = nullptr;
    OfxImageClipHandle outputClip = nullptr;
    if (effects->clipGetHandle(effect, "Source", &sourceClip, nullptr) != kOfxStatOK ||
        effects->clipGetHandle(effect, "Output", &outputClip, nullptr) != kOfxStatOK)
        return kOfxStatFailed;
    // Declared output first, so that the source is released first.
    releaseClipImage output;
    releaseClipImage source;
    if (effects->clipGetImage(outputClip, time, nullptr, output.out()) != kOfxStatOK || !output.get())
        return kOfxStatFailed;
    if (effects->clipGetImage(sourceClip, time, nullptr, source.out()) != kOfxStatOK || !source.get())
        return kOfxStatFailed;

    ImageFacts in;
    ImageFacts out;
    if (!readLayout(source.get(), in) || !readLayout(output.get(), out))
        return kOfxStatFailed;
    if (!readAddress(source.get(), in) || !readAddress(output.get(), out))
        return kOfxStatFailed;

    const std::string prm_str = collectParamValues(effect, time);
    // Checked before anything is allocated: a frame too large for the mailbox is a
    // failure of the request, not of memory. A side beyond int32 is far beyond the mailbox.
    if (width > INT32_MAX || height > INT32_MAX ||
        VRPC::render_request_size(int32_t(width), int32_t(height), int64_t(prm_str.size())) > VRPC::kMaxPayload)
        throw std::runtime_error("send_message_sync -- too big data");
    VRPC::Payload payload = VRPC::make_render_request(int32_t(width), int32_t(height), time, prm_str);
    VRPC::thunkTrace("data.size = %d + %d + %d * %d * %d = %d\n", int(VRPC::kRenderHeaderSize), int(prm_str.size()),
                     int(width), int(height), int(VRPC::kBytesPerPixel), int(payload.size()));
    if (!packImageToWire(in.image, window, in.depth, in.hasAlpha, VRPC::render_request_pixels(payload)))
        return kOfxStatFailed;

    VRPC::Message reply;
    request(VRPC::M2S_Render, payload.data(), int64_t(payload.size()), reply, 0);
    payload = VRPC::Payload();

    const VRPC::RenderReplyView view = VRPC::read_render_reply(reply.extra.data(), reply.extra.size());
    const int64_t needed = int64_t(width) * height * VRPC::kBytesPerPixel;
    if (reply.type != VRPC::S2M_Rendered || !view.valid || view.pixelBytes < needed || view.header.result != 0 ||
        view.header.failed != 0)
        return kOfxStatFailed;
    return unpackWireToImage(out.image, window, out.depth, out.hasAlpha, view.pixels) ? kOfxStatOK : kOfxStatFailed;
}

} // namespace Kesto::OFX
