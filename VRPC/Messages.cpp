/*
 * Packs message payloads into flat byte vectors and unpacks them again, with numbers copied at
 * fixed offsets. A render request is sized in saturating 64-bit arithmetic, checked against the
 * limit and only then allocated, after which the caller fills its pixels in place. On the
 * receiving end the bytes are validated into a view, and the reply is sized from that view. Views
 * and texts handed out by the readers point into the caller's payload, which must outlive them.
 */
#include "VRPC/Messages.h"

#include "VRPC/Limits.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Kesto::VRPC {

namespace {

// Payloads are plain byte vectors with no alignment guarantee, so every field goes through
// memcpy. The wire is little-endian, as is every machine this is built for.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

// Checks no bounds: the caller must have offset + sizeof(T) bytes at dst. T sets the width
// written, so without its explicit uint8_t a value such as failed ? 1 : 0 would be an int and
// overwrite the three bytes after kFailedAt.
template <class T>
void put(uint8_t* dst, size_t offset, T value)
{
    std::memcpy(dst + offset, &value, sizeof value);
}

template <class T>
T get(const uint8_t* src, size_t offset)
{
    T value;
    std::memcpy(&value, src + offset, sizeof value);
    return value;
}

const uint8_t* bytes(const void* data)
{
    return static_cast<const uint8_t*>(data);
}

constexpr int64_t kSaturated = std::numeric_limits<int64_t>::max();

int64_t nonNegative(int64_t v)
{
    return v < 0 ? 0 : v;
}

// Operands must be non-negative, because overflow in either direction yields the maximum. A
// wrapped result could turn small or negative and slip through check_payload_size.
int64_t mul(int64_t a, int64_t b)
{
    int64_t r;
    return __builtin_mul_overflow(a, b, &r) ? kSaturated : r;
}

int64_t add(int64_t a, int64_t b)
{
    int64_t r;
    return __builtin_add_overflow(a, b, &r) ? kSaturated : r;
}

// Offsets of the render header fields.
constexpr size_t kWidthAt = 0;
constexpr size_t kHeightAt = 4;
// Four int32 values in bytes 8 to 23, so the time follows at 24.
constexpr size_t kSampleAt = 8;
constexpr size_t kTimeAt = 24;
constexpr size_t kReservedAt = 28;
constexpr size_t kPrmLenAt = 32;
constexpr size_t kReservedByteAt = 36;
constexpr size_t kPixelScaleAt = 37;

// Offsets of the render reply header fields.
constexpr size_t kResultAt = 0;
constexpr size_t kFailedAt = 4;
constexpr size_t kFlagAt = 5;

// Fixed part of M2S_ParamChanged: the id and two reserved int32.
constexpr size_t kParamChangedTextAt = 12;

template <class T>
Payload scalarPayload(T value)
{
    Payload payload(sizeof value);
    put(payload.data(), 0, value);
    return payload;
}

} // namespace

Payload make_handshake(int32_t pluginPid)
{
    return scalarPayload(pluginPid);
}

int32_t read_handshake(const void* data, size_t size)
{
    return size >= sizeof(int32_t) ? get<int32_t>(bytes(data), 0) : 0;
}

Payload make_started(int32_t serverPid)
{
    // Going through uint32_t keeps the upper four bytes zero; a direct cast would sign-extend a
    // negative value.
    return scalarPayload(static_cast<uint64_t>(static_cast<uint32_t>(serverPid)));
}

uint64_t read_started(const void* data, size_t size)
{
    return size >= sizeof(uint64_t) ? get<uint64_t>(bytes(data), 0) : 0;
}

Payload make_params_setup(int32_t hostKind)
{
    return scalarPayload(hostKind);
}

std::optional<int32_t> read_params_setup(const void* data, size_t size)
{
    if (size < sizeof(int32_t))
        return std::nullopt;
    return get<int32_t>(bytes(data), 0);
}

Payload make_param_changed(int32_t id, std::string_view valuesText)
{
    // The zero fill also covers the two reserved int32 at bytes 4 to 11, which are not written
    // separately.
    Payload payload(kParamChangedTextAt + valuesText.size(), 0);
    put(payload.data(), 0, id);
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!valuesText.empty())
        std::memcpy(payload.data() + kParamChangedTextAt, valuesText.data(), valuesText.size());
    return payload;
}

std::optional<ParamChanged> read_param_changed(const void* data, size_t size)
{
    if (size < kParamChangedTextAt)
        return std::nullopt;
    const uint8_t* p = bytes(data);
    return ParamChanged{get<int32_t>(p, 0),
                        std::string_view(reinterpret_cast<const char*>(p) + kParamChangedTextAt,
                                         size - kParamChangedTextAt)};
}

Payload make_text_payload(std::string_view text)
{
    return Payload(text.begin(), text.end());
}

std::string_view read_text_payload(const void* data, size_t size)
{
    if (size == 0)
        return {};
    return std::string_view(static_cast<const char*>(data), size);
}

void write_render_header(uint8_t* dst, const RenderHeader& header)
{
    put(dst, kWidthAt, header.width);
    put(dst, kHeightAt, header.height);
    for (size_t i = 0; i < 4; ++i)
        put(dst, kSampleAt + 4 * i, header.sample[i]);
    put(dst, kTimeAt, header.time);
    put(dst, kReservedAt, header.reserved);
    put(dst, kPrmLenAt, header.prmLen);
    put(dst, kReservedByteAt, header.reservedByte);
    put(dst, kPixelScaleAt, header.pixelScale);
    // Bytes 38 and 39 belong to no field; clearing them completes the 40 bytes, whatever dst held
    // before.
    put<uint16_t>(dst, kPixelScaleAt + 1, 0);
}

RenderHeader read_render_header(const uint8_t* src)
{
    RenderHeader header;
    header.width = get<int32_t>(src, kWidthAt);
    header.height = get<int32_t>(src, kHeightAt);
    for (size_t i = 0; i < 4; ++i)
        header.sample[i] = get<int32_t>(src, kSampleAt + 4 * i);
    header.time = get<int32_t>(src, kTimeAt);
    header.reserved = get<int32_t>(src, kReservedAt);
    header.prmLen = get<int32_t>(src, kPrmLenAt);
    header.reservedByte = get<uint8_t>(src, kReservedByteAt);
    header.pixelScale = get<int8_t>(src, kPixelScaleAt);
    return header;
}

int32_t render_time(double hostTime)
{
    // A float-to-int conversion out of range is undefined, so clamp while still a double.
    if (std::isnan(hostTime))
        return 0;
    // Both limits are exact as doubles, so the comparisons lose nothing and the final cast is in
    // range: 12.9 gives 12 and -1.5 gives -1.
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    if (hostTime <= lo)
        return std::numeric_limits<int32_t>::min();
    if (hostTime >= hi)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(hostTime));
}

int64_t render_request_size(int32_t width, int32_t height, int64_t prmLen)
{
    // Counts one byte per channel, matching the default pixelScale. For 1920 x 1080 and a prmLen
    // of 100 this is 8294400, and the total is 8294540.
    const int64_t pixels = mul(mul(nonNegative(width), nonNegative(height)), kBytesPerPixel);
    return add(add(kRenderHeaderSize, nonNegative(prmLen)), pixels);
}

int64_t render_reply_size(int32_t width, int32_t height, int32_t pixelScale)
{
    const int64_t rowBytes = mul(mul(nonNegative(pixelScale), nonNegative(width)), kBytesPerPixel);
    return add(kRenderReplyHeaderSize, mul(nonNegative(height), rowBytes));
}

void check_payload_size(int64_t size)
{
    if (size > kMaxPayload)
        throw std::runtime_error("send_message_async -- too big data");
}

// A negative width or height is sized as 0 but written to the header unchanged, so
// read_render_request rejects such a request.
Payload make_render_request(int32_t width, int32_t height, double hostTime,
                            std::string_view prmStr)
{
    const int64_t prmLen = static_cast<int64_t>(prmStr.size());
    const int64_t size = render_request_size(width, height, prmLen);
    check_payload_size(size);

    Payload request(static_cast<size_t>(size), 0);
    RenderHeader header;
    header.width = width;
    header.height = height;
    header.time = render_time(hostTime);
    header.prmLen = static_cast<int32_t>(prmLen); // below kMaxPayload, checked above
    write_render_header(request.data(), header);
    if (!prmStr.empty())
        std::memcpy(request.data() + kRenderHeaderSize, prmStr.data(), prmStr.size());
    return request;
}

// Rereads prmLen from the header without checking it, so the request must come from
// make_render_request. The pointer has no alignment guarantee and dies when the vector
// reallocates.
uint8_t* render_request_pixels(Payload& request)
{
    const auto prmLen = get<int32_t>(request.data(), kPrmLenAt);
    return request.data() + kRenderHeaderSize + prmLen;
}

RenderRequestView read_render_request(const void* data, size_t size)
{
    RenderRequestView view;
    if (size < static_cast<size_t>(kRenderHeaderSize))
        return view;
    const uint8_t* p = bytes(data);
    const RenderHeader header = read_render_header(p);
    if (header.width < 0 || header.height < 0 || header.prmLen < 0 || header.pixelScale < 1)
        return view;

    const int64_t available = static_cast<int64_t>(size) - kRenderHeaderSize - header.prmLen;
    if (available < 0)
        return view;
    // At most 127 x (2^31 - 1) x 4, which fits in 64 bits. The division below rounds down, so a
    // partial last row does not count: with 40-byte rows, 119 available bytes hold only 2 rows. A
    // width of 0 skips the division and accepts any height.
    const int64_t rowBytes = int64_t{header.pixelScale} * header.width * kBytesPerPixel;
    // Divide rather than multiply: height x rowBytes can exceed 64 bits.
    if (rowBytes != 0 && header.height > available / rowBytes)
        return view;

    view.valid = true;
    view.header = header;
    view.prmStr = std::string_view(reinterpret_cast<const char*>(p) + kRenderHeaderSize,
                                   static_cast<size_t>(header.prmLen));
    view.pixels = p + kRenderHeaderSize + header.prmLen;
    view.rowBytes = rowBytes;
    return view;
}

// The zero fill already encodes result 0 and not failed, so no header is written. The size check
// can still throw, and it runs before the allocation.
Payload make_render_reply(const RenderRequestView& request)
{
    if (!request.valid)
        return make_failed_render_reply();
    const int64_t size = render_reply_size(request.header.width, request.header.height,
                                           request.header.pixelScale);
    check_payload_size(size);
    return Payload(static_cast<size_t>(size), 0);
}

uint8_t* render_reply_pixels(Payload& reply)
{
    return reply.data() + kRenderReplyHeaderSize;
}

// Touches only the failed byte: clearing it on a reply from make_failed_render_reply leaves result
// at 1. A reply shorter than its header stays unchanged.
void set_render_failed(Payload& reply, bool failed)
{
    if (reply.size() >= static_cast<size_t>(kRenderReplyHeaderSize))
        put<uint8_t>(reply.data(), kFailedAt, failed ? 1 : 0);
}

Payload make_failed_render_reply()
{
    Payload reply(kRenderReplyHeaderSize, 0);
    put<int32_t>(reply.data(), kResultAt, 1);
    put<uint8_t>(reply.data(), kFailedAt, 1);
    return reply;
}

// Valid means only that the header fits; a failed reply is valid too, with pixelBytes 0.
// pixelBytes is what arrived, not what the geometry needs, so the caller must compare the two
// before reading rows.
RenderReplyView read_render_reply(const void* data, size_t size)
{
    RenderReplyView view;
    if (size < static_cast<size_t>(kRenderReplyHeaderSize))
        return view;
    const uint8_t* p = bytes(data);
    view.valid = true;
    view.header.result = get<int32_t>(p, kResultAt);
    view.header.failed = get<uint8_t>(p, kFailedAt);
    view.header.flag = get<uint8_t>(p, kFlagAt);
    view.pixels = p + kRenderReplyHeaderSize;
    view.pixelBytes = static_cast<int64_t>(size) - kRenderReplyHeaderSize;
    return view;
}

} // namespace Kesto::VRPC
