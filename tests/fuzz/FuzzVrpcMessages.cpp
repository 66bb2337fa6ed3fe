// A message slot as the peer process may have filled it: the mailbox's reader, then the
// readers of every payload, the render request and reply among them.

#include "VRPC/Limits.h"
#include "VRPC/Message.h"
#include "VRPC/Messages.h"
#include "VRPC/Pump.h"
#include "VRPC/Thunk.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Kesto::VRPC;

namespace {

// A real mailbox file, but with a small slot: the reader checks lengths against the
// capacity it was made with, and the run stays fast.
constexpr uint32_t kCapacity = uint32_t(kMessageHeaderSize) + 64 * 1024;

struct Mailbox {
    std::string dir;
    std::unique_ptr<Pump> pump;
    size_t dirty = 0; // bytes of the slot the last input wrote

    Mailbox()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vyro-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        dir = pattern;
        pump = std::make_unique<Pump>(dir + "/fuzz_m2s", kCapacity, true);
    }
    ~Mailbox()
    {
        pump.reset(); // removes the file
        ::rmdir(dir.c_str());
    }
};

Mailbox& mailbox()
{
    static Mailbox box;
    return box;
}

const uint8_t* end(const Message& m)
{
    return m.extra.data() + m.extra.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setThunkPaths("/dev/null", "");
    mailbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Mailbox& box = mailbox();
    uint8_t* slot = box.pump->slot();
    // The slot holds exactly this input, zeros after it, as if the peer had just written it.
    const size_t used = std::min<size_t>(size, kCapacity);
    std::memset(slot, 0, box.dirty);
    std::memcpy(slot, data, used);
    box.dirty = used;

    Message m;
    if (!box.pump->read(m))
        return 0;
    if (int64_t(m.extra.size()) != int64_t(m.xlen) || m.extra.size() > kCapacity - kMessageHeaderSize)
        std::abort();
    const uint8_t* payload = m.extra.data();
    const size_t length = m.extra.size();

    read_handshake(payload, length);
    read_started(payload, length);
    read_params_setup(payload, length);
    if (const auto changed = read_param_changed(payload, length)) {
        if (changed->valuesText.data() + changed->valuesText.size() > reinterpret_cast<const char*>(end(m)))
            std::abort();
    }
    read_text_payload(payload, length);

    const RenderRequestView request = read_render_request(payload, length);
    if (request.valid) {
        // Everything the view points at lies inside the payload.
        if (request.pixels + request.rowBytes * request.header.height > end(m) ||
            request.prmStr.data() + request.prmStr.size() > reinterpret_cast<const char*>(end(m)))
            std::abort();
        Payload reply = make_render_reply(request);
        const RenderReplyView back = read_render_reply(reply.data(), reply.size());
        if (!back.valid || back.header.result != 0 || back.pixelBytes < request.rowBytes * request.header.height)
            std::abort();
        std::memset(render_reply_pixels(reply), 0xAB, size_t(back.pixelBytes));
    }
    const RenderReplyView reply = read_render_reply(payload, length);
    if (reply.valid && reply.pixels + reply.pixelBytes > end(m))
        std::abort();
    return 0;
}
