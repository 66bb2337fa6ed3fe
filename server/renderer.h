#pragma once

#include "VRPC/Message.h"
#include "VRPC/Messages.h"
#include "VRPC/ParamTree.h"
#include "imaging/effect/FilterParams.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace Kesto {

// Serves M2S_Render requests, each on a thread of its own.

// The reply fits the mailbox and each row's byte count fits the filter's int: the checks this
// handler adds to those of VRPC::read_render_request.
bool renderReplyFits(const VRPC::RenderHeader& header);

// The effect record of a values text: defaults, then the values, or the whole chosen built-in
// preset when the host kind asks for presets; always clamped to the ranges.
FilterParams renderParams(const VRPC::ParamTree& values);

// The S2M_Rendered payload for a request payload: 8 status bytes, then the filtered frame
// (result 0, failed 1 and the pixel area zero when the filter refuses the frame); the 8-byte
// failure reply for a request that cannot be served. The filter reads the source in place and
// writes straight into the reply. Exceptions of the filter and of allocation pass through.
VRPC::Payload renderReply(const void* payload, size_t len);

// renderReply made in the request's own buffer: the reply takes the buffer over, the filter
// writing each row behind the 8 status bytes after it has read the whole source from
// further on in the same buffer, so a render holds one frame-sized buffer instead of two.
// The bytes are those renderReply gives.
VRPC::Payload renderReplyInPlace(VRPC::Payload&& request);

// One request: trace line, renderReplyInPlace and its S2M_Rendered to the request's replyTo
// token.
// Takes ownership of a heap-allocated message and frees it before returning. Never throws:
// any failure is logged and answered with the failure reply.
void vrpc_renderer(VRPC::Message* msg);

// Starts the render thread of one request. When no thread can be started the failure reply is
// sent from the calling thread and false returned.
bool launchRender(std::unique_ptr<VRPC::Message> msg);

// Render threads still running.
int rendersInFlight();

// Waits until no render thread runs; false when the timeout passes first.
bool waitRendersIdle(std::chrono::milliseconds timeout);

// Test seams: only tests call these.

// The effect's filter entry as the handler calls it; tests swap in one that throws or blocks.
// The destination lies in the same buffer as the source, before it, so a filter must read
// the whole source before it writes (as applyFilter does).
using RenderFilter = std::function<bool(int width, int height, const uint8_t* src, int srcRowBytes,
                                        uint8_t* dst, int dstRowBytes, const FilterParams& params)>;
// An empty function restores the effect. Returns the previous filter.
RenderFilter setRenderFilterForTesting(RenderFilter filter);

} // namespace Kesto
