/*
 * Checks the byte layout and bounds handling of the VRPC payloads: render requests and replies
 * first, then the smaller messages. Payloads are built by the make_ functions, in some tests
 * spoiled at fixed offsets, and read back by the read_ functions. For a render, make_render_reply
 * takes the view that read_render_request returned, so an invalid view leads straight to a failed
 * reply. Views point into their payload, which has to stay alive and unresized while the view is
 * in use.
 */
#include "VRPC/Messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using namespace Kesto::VRPC;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

Payload bytesOf(std::initializer_list<int> values)
{
    Payload p;
    for (int v : values)
        p.push_back(static_cast<uint8_t>(v));
    return p;
}

// Overwrites four bytes in the host's byte order, by memcpy because the offset need not be aligned
// for an int32_t. The caller keeps at + 4 within the payload's size.
void putInt(Payload& p, size_t at, int32_t v)
{
    std::memcpy(p.data() + at, &v, 4);
}

TEST(RenderRequest, WorkedExampleIsByteExact)
{
    // Window (10,20)-(12,21) at time -3.7 with prm_str "P".
    Payload request = make_render_request(12 - 10, 21 - 20, -3.7, "P");
    ASSERT_EQ(request.size(), 49u);
    const Payload header(request.begin(), request.begin() + 41);
    // Width is at byte 0, height at 4, time at 24, the prm_str length at 32 and the pixel scale at
    // 37. Time -3.7 is stored as -3, which is fd ff ff ff, and 0x50 is the P, so the pixels start
    // at 41 without padding.
    EXPECT_THAT(header, ElementsAreArray(bytesOf({
                            0x02, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0,
                            0x01, 0, 0, 0, 0x01, 0, 0, 0, 0xfd, 0xff, 0xff, 0xff, 0x01, 0, 0, 0,
                            0x01, 0, 0, 0, 0x00, 0x01, 0, 0, 0x50,
                        })));
    EXPECT_EQ(render_request_pixels(request), request.data() + 41);
    EXPECT_THAT(Payload(request.begin() + 41, request.end()), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0));

    const RenderRequestView view = read_render_request(request.data(), request.size());
    ASSERT_TRUE(view.valid);
    EXPECT_EQ(view.header.time, -3);
    EXPECT_EQ(view.prmStr, "P");
    EXPECT_EQ(view.rowBytes, 8);
}

// Casting NaN or an out-of-range double to int32_t is undefined in C++, so these inputs have to be
// settled before the cast: NaN gives 0, the others the nearer limit. -0.5 gives 0, where rounding
// down would give -1.
TEST(RenderRequest, TimeIsTruncatedTowardZeroAndClamped)
{
    constexpr int32_t lo = std::numeric_limits<int32_t>::min();
    constexpr int32_t hi = std::numeric_limits<int32_t>::max();
    const std::pair<double, int32_t> cases[] = {
        {-3.7, -3},
        {3.7, 3},
        {-0.5, 0},
        {0.0, 0},
        {std::nan(""), 0},
        {1e300, hi},
        {-1e300, lo},
        {std::numeric_limits<double>::infinity(), hi},
        {-std::numeric_limits<double>::infinity(), lo},
        {2147483647.9, hi},
        {-2147483648.9, lo},
    };
    for (const auto& [time, expected] : cases)
        EXPECT_EQ(render_time(time), expected) << time;
}

TEST(RenderSizes, RequestAndReplySizes)
{
    // A request takes 40 + prm_str length + width * height * 4 bytes, here 40 + 100 + 4 = 144. A
    // reply has an 8-byte header and no string, so a window with a zero side leaves the header
    // alone.
    EXPECT_EQ(render_request_size(1, 1, 100), 144);
    EXPECT_EQ(render_reply_size(1, 1), 12);
    EXPECT_EQ(render_reply_size(0, 5), 8);
    EXPECT_EQ(render_reply_size(5, 0), 8);
    EXPECT_EQ(render_request_size(0, 5, 7), 47);
    EXPECT_EQ(render_reply_size(1920, 1080), 8294408);
    EXPECT_EQ(render_reply_size(1920, 1080, 2), 8 + 2 * 8294400);
    EXPECT_EQ(render_request_size(7000, 6000, 0), 40 + 168000000);
    // Beyond 32 bits, and beyond 64 bits: no wrap-around to a small size.
    EXPECT_EQ(render_request_size(65536, 65536, 0), 40 + 17179869184);
    // The pixel size here is about 2^71, more than an int64_t holds. The result must still be
    // huge, so that a size limit refuses it.
    EXPECT_GT(render_reply_size(std::numeric_limits<int32_t>::max(),
                                std::numeric_limits<int32_t>::max(), 127),
              int64_t{1} << 62);
}

TEST(RenderSizes, OversizedRequestIsRefusedBeforeAllocating)
{
    try {
        make_render_request(7000, 6000, 0.0, "x");
        FAIL() << "a 7000 x 6000 request was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("too big data"));
    }
    EXPECT_THROW(make_render_request(65536, 65536, 0.0, ""), std::runtime_error);
    // The limit is inclusive: 150568576 bytes pass and one more throws. The 6000 x 6000 frame
    // below comes to 40 + 4096 + 144000000 = 144004136.
    EXPECT_THROW(check_payload_size(150568577), std::runtime_error);
    EXPECT_NO_THROW(check_payload_size(150568576));
    // The largest frame that fits is still accepted.
    EXPECT_NO_THROW(check_payload_size(render_request_size(6000, 6000, 4096)));
}

// A well-formed 10 x 10 request with a prm_str of 5 bytes.
Payload tenByTen()
{
    // 40 + 5 + 10 * 10 * 4 = 445 bytes, with the string at 40 and the pixels at 45. The malformed
    // cases depend on these numbers.
    Payload p = make_render_request(10, 10, 1.0, "abcde");
    uint8_t* pixels = render_request_pixels(p);
    for (int i = 0; i < 400; ++i)
        pixels[i] = static_cast<uint8_t>(i);
    return p;
}

TEST(RenderRequestView, ValidRequestPointsIntoThePayload)
{
    const Payload request = tenByTen();
    ASSERT_EQ(request.size(), 40u + 5 + 400);
    const RenderRequestView view = read_render_request(request.data(), request.size());
    ASSERT_TRUE(view.valid);
    EXPECT_EQ(view.pixels, request.data() + 45);
    EXPECT_EQ(view.prmStr, "abcde");
    EXPECT_EQ(view.rowBytes, 40);
    EXPECT_EQ(view.header.width, 10);
    EXPECT_EQ(view.header.height, 10);
    EXPECT_EQ(view.header.pixelScale, 1);
    EXPECT_EQ(view.pixels[399], 399 % 256);

    Payload reply = make_render_reply(view);
    ASSERT_EQ(reply.size(), 408u);
    EXPECT_EQ(render_reply_pixels(reply), reply.data() + 8);
    // Marking the reply as failed leaves result at 0, whereas make_failed_render_reply sets result
    // to 1.
    set_render_failed(reply, true);
    const RenderReplyView back = read_render_reply(reply.data(), reply.size());
    ASSERT_TRUE(back.valid);
    EXPECT_EQ(back.header.result, 0);
    EXPECT_EQ(back.header.failed, 1);
    EXPECT_EQ(back.header.flag, 0);
    EXPECT_EQ(back.pixels, reply.data() + 8);
    EXPECT_EQ(back.pixelBytes, 400);
}

// Each row spoils a fresh 445-byte request in one way. Width -2 with height 3 gives -24 pixel
// bytes, so a bare length check would see 40 + 5 - 24 = 21 and pass it. Scale 2 needs 845 bytes,
// and 65536 * 65536 * 4 is 2^34, which wraps to 0 in 32 bits.
TEST(RenderRequestView, MalformedRequestsAreInvalid)
{
    struct Case {
        const char* what;
        std::function<void(Payload&)> spoil;
    };
    const Case cases[] = {
        {"prmLen -1", [](Payload& p) { putInt(p, 32, -1); }},
        {"width -2, height 3", [](Payload& p) { putInt(p, 0, -2); putInt(p, 4, 3); }},
        {"width 3, height -2", [](Payload& p) { putInt(p, 0, 3); putInt(p, 4, -2); }},
        {"pixelScale 0", [](Payload& p) { p[37] = 0; }},
        {"pixelScale 0xFF", [](Payload& p) { p[37] = 0xFF; }},
        {"pixelScale 2", [](Payload& p) { p[37] = 2; }},
        {"one byte short", [](Payload& p) { p.pop_back(); }},
        {"w = h = 65536", [](Payload& p) { putInt(p, 0, 65536); putInt(p, 4, 65536); }},
        {"w = h = INT32_MAX, scale 127",
         [](Payload& p) {
             putInt(p, 0, std::numeric_limits<int32_t>::max());
             putInt(p, 4, std::numeric_limits<int32_t>::max());
             p[37] = 127;
         }},
        {"prmLen past the end", [](Payload& p) { putInt(p, 32, 406); }},
        {"prmLen INT32_MAX", [](Payload& p) { putInt(p, 32, std::numeric_limits<int32_t>::max()); }},
        {"39 bytes in all", [](Payload& p) { p.resize(39); }},
        {"empty", [](Payload& p) { p.clear(); }},
    };
    for (const auto& c : cases) {
        Payload request = tenByTen();
        c.spoil(request);
        // A copy of exactly the payload's size, so that ASan catches any read past it.
        Payload exact(request);
        exact.shrink_to_fit();
        const RenderRequestView view = read_render_request(exact.data(), exact.size());
        EXPECT_FALSE(view.valid) << c.what;
        EXPECT_THAT(make_render_reply(view), ElementsAre(1, 0, 0, 0, 1, 0, 0, 0)) << c.what;
    }
    EXPECT_THAT(make_failed_render_reply(), ElementsAre(1, 0, 0, 0, 1, 0, 0, 0));
}

TEST(RenderRequestView, EmptyWindowsAndLargerSamplesAreValid)
{
    // A window without area is legal and its reply is the bare header. A refused request also gets
    // 8 bytes, so valid is asserted first to tell the two apart.
    Payload empty = make_render_request(0, 5, 0.0, "");
    RenderRequestView view = read_render_request(empty.data(), empty.size());
    ASSERT_TRUE(view.valid);
    EXPECT_EQ(make_render_reply(view).size(), 8u);

    // Two bytes per sample: the block holds twice the bytes per row.
    Payload wide = make_render_request(2, 2, 0.0, "p");
    // The request was built for scale 1, with 40 + 1 + 16 = 57 bytes. Another 16 double the pixel
    // block to match the scale set next; without them the payload would be too short.
    wide.resize(wide.size() + 16);
    wide[37] = 2;
    view = read_render_request(wide.data(), wide.size());
    ASSERT_TRUE(view.valid);
    EXPECT_EQ(view.rowBytes, 16);
    EXPECT_EQ(make_render_reply(view).size(), 8u + 32);
}

TEST(RenderReply, ShortRepliesHaveNoHeader)
{
    for (size_t size = 0; size < 8; ++size) {
        const Payload reply(size, 0);
        EXPECT_FALSE(read_render_reply(reply.data(), reply.size()).valid) << size;
    }
    const Payload bare = make_failed_render_reply();
    const RenderReplyView view = read_render_reply(bare.data(), bare.size());
    // valid says that the header could be read, not that the render worked: this reply has result
    // 1 and no pixels.
    ASSERT_TRUE(view.valid);
    EXPECT_EQ(view.header.result, 1);
    EXPECT_EQ(view.pixelBytes, 0);
}

TEST(SmallPayloads, WrittenBytes)
{
    EXPECT_THAT(make_handshake(4660), ElementsAre(0x34, 0x12, 0, 0));
    EXPECT_THAT(make_started(0x12345678), ElementsAre(0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0));
    EXPECT_THAT(make_params_setup(), ElementsAre(3, 0, 0, 0));
    // The id takes bytes 0 to 3, bytes 4 to 11 are zero, and the text starts at 12 without a
    // terminator, so it ends where the payload ends.
    EXPECT_THAT(make_param_changed(-1, "x"),
                ElementsAre(0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 0x78));
    EXPECT_THAT(make_param_changed(7, ""), ElementsAre(7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_THAT(make_text_payload("ab"), ElementsAre('a', 'b'));
    EXPECT_TRUE(make_text_payload("").empty());
}

// A short handshake or started payload reads as 0, the same as a sent 0, while params setup and
// param changed give an empty optional. Started needs its full 8 bytes, although 31337 would fit
// in the first 4.
TEST(SmallPayloads, ReadBackAndShortPayloads)
{
    const Payload handshake = make_handshake(4660);
    EXPECT_EQ(read_handshake(handshake.data(), handshake.size()), 4660);
    EXPECT_EQ(read_handshake(handshake.data(), 2), 0);

    const Payload started = make_started(31337);
    EXPECT_EQ(read_started(started.data(), started.size()), 31337u);
    EXPECT_EQ(read_started(started.data(), 4), 0u);

    const Payload setup = make_params_setup(4);
    EXPECT_EQ(read_params_setup(setup.data(), setup.size()), std::optional<int32_t>(4));
    EXPECT_EQ(read_params_setup(setup.data(), 3), std::nullopt);

    const Payload changed = make_param_changed(-1, "param\n{\n    id 3\n}\n");
    const auto request = read_param_changed(changed.data(), changed.size());
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->id, -1);
    EXPECT_EQ(request->valuesText, "param\n{\n    id 3\n}\n");
    EXPECT_FALSE(read_param_changed(changed.data(), 11).has_value());
    const auto bare = read_param_changed(changed.data(), 12);
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->valuesText, "");

    const Payload text = make_text_payload("values");
    EXPECT_EQ(read_text_payload(text.data(), text.size()), "values");
    EXPECT_EQ(read_text_payload(nullptr, 0), "");
}

} // namespace
