#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Kesto::VRPC {

// Writers and readers of every VRPC payload. All numbers are little-endian; texts are
// parameter-tree texts carried as their bytes, without a terminating zero. Readers never
// look past the payload they are given.
using Payload = std::vector<uint8_t>;

// M2S_Handshake: the plug-in's process id.
Payload make_handshake(int32_t pluginPid);
// The pid, or 0 when the payload is too short to hold one.
int32_t read_handshake(const void* data, size_t size);

// S2M_Started: the render server's process id as a 64-bit number.
Payload make_started(int32_t serverPid);
// The pid, or 0 (absent) when the payload is too short.
uint64_t read_started(const void* data, size_t size);

// M2S_ParamsSetup: the host kind; this plug-in always sends 3.
inline constexpr int32_t kPluginHostKind = 3;
Payload make_params_setup(int32_t hostKind = kPluginHostKind);
// The host kind, or nothing when the payload is too short (keep the old kind).
std::optional<int32_t> read_params_setup(const void* data, size_t size);

// M2S_ParamChanged: the changed id (-1 for several), two reserved zeros, the values text.
inline constexpr int32_t kSeveralParamsChanged = -1;
Payload make_param_changed(int32_t id, std::string_view valuesText);
struct ParamChanged {
    int32_t id = 0;
    std::string_view valuesText; // points into the payload
};
// Nothing when the payload is shorter than its fixed part; the request must still be
// answered then.
std::optional<ParamChanged> read_param_changed(const void* data, size_t size);

// S2M_ParamStr, S2M_ParamChanges and M2S_UpdateUI carry one text as the whole payload.
Payload make_text_payload(std::string_view text);
std::string_view read_text_payload(const void* data, size_t size);

// ---- Render request (M2S_Render): RenderHeader, then prm_str, then the pixel block -----

inline constexpr int64_t kRenderHeaderSize = 40;
inline constexpr int64_t kRenderReplyHeaderSize = 8;
inline constexpr int64_t kBytesPerPixel = 4; // A, R, G, B

struct RenderHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t sample[4] = {1, 1, 1, 1};
    int32_t time = 0;
    int32_t reserved = 1;
    int32_t prmLen = 0;
    uint8_t reservedByte = 0;
    // Bytes per channel sample of the pixel block; read signed from the peer.
    int8_t pixelScale = 1;
};

void write_render_header(uint8_t* dst, const RenderHeader& header);
// dst must hold kRenderHeaderSize bytes.
RenderHeader read_render_header(const uint8_t* src);

// The host's frame time as carried in the header: truncated toward zero, with NaN giving 0
// and values beyond the int32 range clamped to it.
int32_t render_time(double hostTime);

// Byte counts in 64 bits, saturating instead of overflowing; negative inputs count as 0.
int64_t render_request_size(int32_t width, int32_t height, int64_t prmLen);
int64_t render_reply_size(int32_t width, int32_t height, int32_t pixelScale = 1);

// Throws std::runtime_error "send_message_async -- too big data" for a payload the
// mailbox cannot carry. Call it before allocating.
void check_payload_size(int64_t size);

// The whole request, allocated once at its final size (checked first): header, prm_str,
// then a zeroed pixel block for the caller to fill in place at render_request_pixels().
Payload make_render_request(int32_t width, int32_t height, double hostTime,
                            std::string_view prmStr);
uint8_t* render_request_pixels(Payload& request);

// A request from the peer, checked before anything in it is trusted.
struct RenderRequestView {
    bool valid = false;
    RenderHeader header;
    std::string_view prmStr;
    const uint8_t* pixels = nullptr;
    int64_t rowBytes = 0; // pixelScale x width x 4
};
// Valid only when width, height, prmLen >= 0, pixelScale >= 1 and the payload holds the
// header, prm_str and height rows of rowBytes.
RenderRequestView read_render_request(const void* data, size_t size);

// ---- Render reply (S2M_Rendered): RenderReplyHeader, then the pixel block -----------

struct RenderReplyHeader {
    int32_t result = 0;
    uint8_t failed = 0;
    uint8_t flag = 0;
};

// The reply to a valid request: result 0, not failed, a zeroed pixel block of the request's
// geometry for the filter to write into at render_reply_pixels().
Payload make_render_reply(const RenderRequestView& request);
uint8_t* render_reply_pixels(Payload& reply);
void set_render_failed(Payload& reply, bool failed);

// The answer to a request that cannot be served: result 1 and failed 1, no pixels, which
// every check of the plug-in rejects.
Payload make_failed_render_reply();

struct RenderReplyView {
    bool valid = false; // false when the payload is shorter than the header
    RenderReplyHeader header;
    const uint8_t* pixels = nullptr;
    int64_t pixelBytes = 0;
};
RenderReplyView read_render_reply(const void* data, size_t size);

} // namespace Kesto::VRPC
