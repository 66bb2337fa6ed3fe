#include "server/renderer.h"

#include "server/brokerholder.h"
#include "server/dispatcher.h"
#include "server/paramvalues.h"
#include "server/presets/presets.h"

#include "VRPC/Limits.h"
#include "VRPC/MsgType.h"
#include "VRPC/ParamTree.h"
#include "VRPC/Thunk.h"
#include "imaging/effect/WorkArea.h"
#include "imaging/effect/applyFilter.h"

#include <climits>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace Kesto {

namespace {

// The host kind under which the Preset parameter's choice replaces the individual values.
constexpr int kPresetHostKind = 4;

struct FilterSeam
{
    std::mutex mutex;
    RenderFilter filter;
};

FilterSeam& filterSeam()
{
    static auto* seam = new FilterSeam;
    return *seam;
}

RenderFilter currentFilter()
{
    FilterSeam& seam = filterSeam();
    std::lock_guard lock(seam.mutex);
    return seam.filter ? seam.filter : RenderFilter(applyFilter);
}

// Render threads are detached; main waits for this count to reach zero before it lets static
// destruction begin. Never destroyed, since the last thread still touches it on its way out.
struct RenderThreads
{
    std::mutex mutex;
    std::condition_variable idle;
    int inFlight = 0;
};

RenderThreads& renderThreads()
{
    static auto* threads = new RenderThreads;
    return *threads;
}

class InFlightGuard
{
public:
    InFlightGuard()
    {
        RenderThreads& t = renderThreads();
        std::lock_guard lock(t.mutex);
        ++t.inFlight;
    }
    ~InFlightGuard()
    {
        RenderThreads& t = renderThreads();
        std::lock_guard lock(t.mutex);
        if (--t.inFlight == 0)
            t.idle.notify_all();
    }
    InFlightGuard(const InFlightGuard&) = delete;
    InFlightGuard& operator=(const InFlightGuard&) = delete;
};

void traceRequest(const void* payload, size_t len)
{
    if (len < static_cast<size_t>(VRPC::kRenderHeaderSize))
        return;
    const VRPC::RenderHeader h = VRPC::read_render_header(static_cast<const uint8_t*>(payload));
    VRPC::thunkTrace("vrpc_renderer() prm_str %d chars\nsize %dx%d sample (%d/%d,%d/%d)\n",
                     h.prmLen, h.width, h.height, h.sample[0], h.sample[1], h.sample[2],
                     h.sample[3]);
}

} // namespace

bool renderReplyFits(const VRPC::RenderHeader& header)
{
    const int64_t rowBytes = int64_t{header.pixelScale} * header.width * VRPC::kBytesPerPixel;
    return rowBytes <= INT_MAX
        && VRPC::render_reply_size(header.width, header.height, header.pixelScale)
        <= VRPC::kMaxPayload;
}

FilterParams renderParams(const VRPC::ParamTree& values)
{
    FilterParams params;
    readParams(params, values);
    if (hostKind.load(std::memory_order_relaxed) == kPresetHostKind) {
        const int32_t choice = getIntValue(values, kPresetParamId);
        const auto& presets = builtinPresets();
        if (choice >= kFirstPresetChoice
            && static_cast<size_t>(choice - kFirstPresetChoice) < presets.size())
            params = presetToParams(presets[static_cast<size_t>(choice - kFirstPresetChoice)]);
    }
    clampToRanges(params);
    return params;
}

VRPC::Payload renderReply(const void* payload, size_t len)
{
    const VRPC::RenderRequestView request = VRPC::read_render_request(payload, len);
    if (!request.valid || !renderReplyFits(request.header))
        return VRPC::make_failed_render_reply();

    const FilterParams params = renderParams(VRPC::deserialize(request.prmStr));

    VRPC::Payload reply = VRPC::make_render_reply(request);
    const int rowBytes = static_cast<int>(request.rowBytes); // within INT_MAX, checked above
    const bool ok = currentFilter()(request.header.width, request.header.height, request.pixels,
                                    rowBytes, VRPC::render_reply_pixels(reply), rowBytes, params);
    if (!ok)
        VRPC::set_render_failed(reply, true);
    return reply;
}

VRPC::Payload renderReplyInPlace(VRPC::Payload&& request)
{
    VRPC::Payload buffer = std::move(request);
    const VRPC::RenderRequestView view = VRPC::read_render_request(buffer.data(), buffer.size());
    if (!view.valid || !renderReplyFits(view.header))
        return VRPC::make_failed_render_reply();

    const FilterParams params = renderParams(VRPC::deserialize(view.prmStr));

    // The reply's size is checked above and the request holds its pixels after a longer
    // header, so the reply fits in the request's buffer.
    const int64_t replySize = VRPC::render_reply_size(view.header.width, view.header.height,
                                                      view.header.pixelScale);
    const int rowBytes = static_cast<int>(view.rowBytes); // within INT_MAX, checked above
    uint8_t* pixels = buffer.data() + VRPC::kRenderReplyHeaderSize;
    const size_t pixelBytes = static_cast<size_t>(replySize) - VRPC::kRenderReplyHeaderSize;
    const bool ok = currentFilter()(view.header.width, view.header.height, view.pixels, rowBytes,
                                    pixels, rowBytes, params);
    const size_t usedBytes = size_t(view.header.width) * VRPC::kBytesPerPixel;
    if (!ok) {
        std::memset(pixels, 0, pixelBytes); // a refused frame is answered with zero pixels
    } else if (size_t(rowBytes) > usedBytes) {
        // The filter writes only the pixels; the rest of each wider row still holds the request.
        for (int y = 0; y < view.header.height; ++y)
            std::memset(pixels + size_t(y) * size_t(rowBytes) + usedBytes, 0,
                        size_t(rowBytes) - usedBytes);
    }
    std::memset(buffer.data(), 0, VRPC::kRenderReplyHeaderSize);
    buffer.resize(static_cast<size_t>(replySize));
    if (!ok)
        VRPC::set_render_failed(buffer, true);
    return buffer;
}

void vrpc_renderer(VRPC::Message* msg)
{
    std::unique_ptr<VRPC::Message> request(msg);
    if (!request)
        return;
    const uint64_t replyTo = request->replyTo;
    VRPC::Payload reply;
    try {
        traceRequest(request->extra.data(), request->extra.size());
        reply = renderReplyInPlace(std::move(request->extra));
    } catch (const std::exception& e) {
        VRPC::thunkError("vrpc_renderer() failed: %s\n", e.what());
        reply = VRPC::make_failed_render_reply();
    } catch (...) {
        VRPC::thunkError("vrpc_renderer() failed: %s\n", "unknown exception");
        reply = VRPC::make_failed_render_reply();
    }
    // The source frame is no longer needed; free it before the reply waits for the mailbox.
    request.reset();
    sendReply(VRPC::S2M_Rendered, replyTo, reply);
}

bool launchRender(std::unique_ptr<VRPC::Message> msg)
{
    if (!msg)
        return false;
    const uint64_t replyTo = msg->replyTo;
    try {
        auto guard = std::make_shared<InFlightGuard>();
        std::thread([guard, msg = std::move(msg)]() mutable {
            try {
                vrpc_renderer(msg.release());
            } catch (...) {
                // vrpc_renderer throws nothing; a detached thread must never end the process.
            }
        }).detach();
        return true;
    } catch (const std::exception& e) {
        // No thread (std::system_error) or no memory for its state: answer from here.
        VRPC::thunkError("vrpc_renderer() failed: %s\n", e.what());
    }
    sendReply(VRPC::S2M_Rendered, replyTo, VRPC::make_failed_render_reply());
    return false;
}

int rendersInFlight()
{
    RenderThreads& t = renderThreads();
    std::lock_guard lock(t.mutex);
    return t.inFlight;
}

bool waitRendersIdle(std::chrono::milliseconds timeout)
{
    RenderThreads& t = renderThreads();
    std::unique_lock lock(t.mutex);
    return t.idle.wait_for(lock, timeout, [&t] { return t.inFlight == 0; });
}

RenderFilter setRenderFilterForTesting(RenderFilter filter)
{
    FilterSeam& seam = filterSeam();
    std::lock_guard lock(seam.mutex);
    return std::exchange(seam.filter, std::move(filter));
}

} // namespace Kesto
