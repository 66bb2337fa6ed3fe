/*
 * Picks a branch by message type on the receiver thread and sees that the request gets its answer.
 * Parameter requests are computed in place and answered at once, while renders and dialogs are
 * handed to other threads that answer later by the same replyTo token. Branches that can fail run
 * inside guarded, which replaces a lost answer with an empty or failed one. computeParamChanges
 * depends only on its arguments, presets and clock reading included; the handshake and the
 * parameter setup leave their results in thunkParent and hostKind.
 */
#include "server/dispatcher.h"

#include "VRPC/Linux/Process.h"
#include "VRPC/Messages.h"
#include "VRPC/MsgType.h"
#include "VRPC/Pump.h"
#include "VRPC/Thunk.h"
#include "imaging/effect/WorkArea.h"
#include "imaging/kernel/ThreadScope.h"
#include "server/brokerholder.h"
#include "server/dialog.h"
#include "server/paramdefs.h"
#include "server/paramvalues.h"
#include "server/presets/presets.h"
#include "server/renderer.h"

#include <QtGlobal>

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

namespace Kesto {

using VRPC::ParamTree;

// A reading of 65536 gives s = 1 and r = 2745024, whose upper half is 41, so the seed is 41.
// Readings of 0 and 65535 both give s = 0 and the seed 38. The mask leaves 15 bits, 0..32767,
// which the last step folds into 0..9999.
int32_t seedFromMicros(uint64_t micros)
{
    const uint32_t t = uint32_t(micros);
    const uint32_t s = t % 65535u;
    const uint32_t r = s * 214013u + 2531011u; // wraps mod 2^32 as meant
    return int32_t(((r >> 16) & 0x7FFFu) % 10000u);
}

uint64_t wallClockMicros()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

namespace {

// Every value of a preset, forced, in the order the plug-in applies them.
void putPresetValues(ParamTree &changes, const FilterParams &p)
{
    // Each row points to at most one kind of record member that is used here; a row with none of
    // the three, such as a group mark, writes nothing. Numbers are converted to the form the user
    // sees, colours are not.
    for (const FilterParamRow &row : kFilterParamTable) {
        if (row.flag) {
            setBoolParam(changes, row.id, p.*row.flag);
        } else if (row.number) {
            setIntParam(changes, row.id, recordToShown(row, p.*row.number));
        } else if (row.colour) {
            // The colour travels as an unsigned 0xAARRGGBB; as int32 it would print negative.
            ParamTree &color = paramNode(changes, row.id);
            VRPC::write_value(color, VRPC::kKeyValue, colorToParamValue(p.*row.colour));
            VRPC::write_value(color, VRPC::kKeyForce, true);
        }
    }
}

// "Custom" arrives here as a negative index and is refused like one past the end.
bool validPresetIndex(int64_t index, const XmlTools::PresetList &presets)
{
    return index >= 0 && index < int64_t(presets.size());
}

// The index of the first preset the record equals, or -1.
int64_t findMatchingPreset(const FilterParams &current, const XmlTools::PresetList &presets)
{
    // Among equal presets the lowest index wins.
    for (size_t i = 0; i < presets.size(); ++i) {
        if (sameParams(current, presetToParams(presets[i])))
            return int64_t(i);
    }
    return -1;
}

} // namespace

ParamTree computeParamChanges(int32_t id, const ParamTree &values,
                              const XmlTools::PresetList &presets, uint64_t nowMicros)
{
    ParamTree changes;
    if (id == kPresetParamId) {
        // Subtracted in 64 bits, so that a value near the lower int32 limit cannot overflow.
        // Choosing "Custom" gives a negative index and therefore an empty tree: the other values
        // stay as they are.
        const int64_t chosen = int64_t(getIntValue(values, kPresetParamId)) - kFirstPresetChoice;
        if (validPresetIndex(chosen, presets))
            putPresetValues(changes, presetToParams(presets[size_t(chosen)]));
        return changes;
    }
    if (id == kRandomSeedButtonId) {
        VRPC::write_value(paramNode(changes, kSeedParamId), VRPC::kKeyValue,
                          seedFromMicros(nowMicros));
        return changes;
    }

    // Matching compares the record as the plug-in sent it, unclamped.
    FilterParams current;
    readParams(current, values);
    const int32_t v = getIntValue(values, kPresetParamId);
    // From here c is the preset index the plug-in shows and r the one it should show, with -1 for
    // "Custom" in both.
    const int64_t c = int64_t(v) - kFirstPresetChoice;
    int64_t r = c;
    if (v >= kFirstPresetChoice) {
        if (!validPresetIndex(c, presets))
            return changes;
        // Leaves before the search, so a chosen preset that has an equal twin earlier in the list
        // is not swapped for the twin.
        if (sameParams(current, presetToParams(presets[size_t(c)])))
            return changes;
        // The values have left the chosen preset. With preset 3 chosen and values that now equal
        // preset 0, the search turns r into 0; without a match r stays -1 and the choice becomes
        // "Custom".
        r = -1;
    }
    const int64_t match = findMatchingPreset(current, presets);
    if (match >= 0)
        r = match;
    // Writes only a real difference: "Custom" that still matches nothing has r == c and gives an
    // empty tree.
    if (r != c)
        VRPC::write_value(paramNode(changes, kPresetParamId), VRPC::kKeyValue,
                          int32_t(r + kFirstPresetChoice));
    return changes;
}

namespace {

void traceRequest(const char *name)
{
    VRPC::thunkTrace("%s\n", name);
}

// A failed branch must not take the receiver thread, and with it the server, down; the
// request still gets an answer the plug-in can live with.
template<class Body, class Fallback>
void guarded(const char *request, Body &&body, Fallback &&fallback)
{
    // A body that answers does so as its last step, and sendReply lets no exception out. A body
    // that throws while preparing its answer has therefore not sent one, and the fallback's answer
    // is the only one for the token.
    try {
        body();
        return;
    } catch (const std::exception &e) {
        qCritical("vrpc_dispatcher() : %s failed: %s", request, e.what());
    } catch (...) {
        qCritical("vrpc_dispatcher() : %s failed", request);
    }
    try {
        fallback();
    } catch (...) {
        qCritical("vrpc_dispatcher() : %s: no answer could be sent", request);
    }
}

// A reader drops a message still in its slot once the shutdown byte is set, so stopping
// right behind S2M_Exiting would lose it. Waits, briefly, until the master has taken it;
// a master that is gone or shutting down ends the wait at once.
void letMasterTakeLastMessage(VRPC::Broker &held)
{
    constexpr auto kLimit = std::chrono::seconds(1);
    VRPC::Pump &out = held.base()->out();
    // The slot can be acquired only once the last message has left it. Nothing is written into it
    // here, so an acquired slot is given back; after a timeout or an early end there is nothing to
    // give back.
    const auto result = out.acquire_slot(VRPC::Pump::Clock::now() + kLimit, [&out] {
        return VRPC::processShutdown || out.is_shut_down()
            || !VRPC::isProcessAlive(VRPC::thunkParent);
    });
    if (result == VRPC::Pump::WaitResult::Acquired)
        out.release_slot();
}

void replyNoChanges(uint64_t replyTo)
{
    sendReply(VRPC::S2M_ParamChanges, replyTo);
}

} // namespace

void vrpc_dispatcher(VRPC::Message &msg)
{
    ThreadScope scope;
    // Copied because the render branch moves msg away, and its fallback still needs the token.
    // data and size describe msg.extra and must not be used after that move.
    const uint64_t replyTo = msg.replyTo;
    const uint8_t *data = msg.extra.data();
    const size_t size = msg.extra.size();

    switch (msg.type) {
    case VRPC::M2S_Handshake:
        traceRequest("M2S_Handshake");
        // Remembered so that letMasterTakeLastMessage can tell a slow master from one that is
        // gone.
        VRPC::thunkParent = VRPC::processFromNumber(uint64_t(VRPC::read_handshake(data, size)));
        sendReply(VRPC::S2M_Started, replyTo, VRPC::make_started(int32_t(::getpid())));
        return;

    case VRPC::M2S_Quit:
        traceRequest("M2S_Quit");
        // The answer goes first: once stopped, the mailbox takes nothing more.
        sendReply(VRPC::S2M_Exiting, replyTo);
        // The broker is only stopped here. This is its receiver thread, which cannot join itself,
        // so destruction is left to the caller of takeBroker.
        if (const auto held = broker()) {
            letMasterTakeLastMessage(*held);
            held->stop();
        }
        return;

    case VRPC::M2S_ParamsSetup:
        traceRequest("M2S_ParamsSetup");
        guarded(
            "M2S_ParamsSetup",
            [&] {
                // A payload without a host kind leaves the stored one unchanged, and the
                // definitions are sent all the same.
                if (const auto kind = VRPC::read_params_setup(data, size))
                    hostKind.store(*kind);
                const std::string text = VRPC::serialize(buildParamDefinitions());
                sendReply(VRPC::S2M_ParamStr, replyTo, VRPC::make_text_payload(text));
            },
            [&] { sendReply(VRPC::S2M_ParamStr, replyTo); });
        return;

    case VRPC::M2S_DoDialog:
        traceRequest("M2S_DoDialog");
        requestDialog(replyTo);
        return;

    case VRPC::M2S_Render:
        traceRequest("M2S_Render");
        // The fallback covers a render that could not be launched. An exception on the render's
        // own thread cannot arrive here, so that thread has to answer for its own failures.
        guarded(
            "M2S_Render", [&] { launchRender(std::make_unique<VRPC::Message>(std::move(msg))); },
            [&] { sendReply(VRPC::S2M_Rendered, replyTo, VRPC::make_failed_render_reply()); });
        return;

    case VRPC::M2S_ParamChanged:
        traceRequest("M2S_ParamChanged");
        guarded(
            "M2S_ParamChanged",
            [&] {
                const auto changed = VRPC::read_param_changed(data, size);
                if (!changed) {
                    // An unreadable request still gets its reply, with an empty payload that
                    // changes nothing.
                    replyNoChanges(replyTo);
                    return;
                }
                const VRPC::ParamTree values = VRPC::deserialize(changed->valuesText);
                const std::string text = VRPC::serialize(
                    computeParamChanges(changed->id, values, builtinPresets(), wallClockMicros()));
                sendReply(VRPC::S2M_ParamChanges, replyTo, VRPC::make_text_payload(text));
            },
            [&] { replyNoChanges(replyTo); });
        return;

    case VRPC::M2S_UpdateUI:
        traceRequest("M2S_UpdateUI");
        guarded(
            "M2S_UpdateUI",
            [&] {
                // The parsed tree is dropped. Success and failure send the same answer, so a parse
                // that throws shows only in the log.
                VRPC::deserialize(VRPC::read_text_payload(data, size));
                replyNoChanges(replyTo);
            },
            [&] { replyNoChanges(replyTo); });
        return;

    default:
        // Stops the mailbox before qFatal ends the process.
        if (const auto held = broker())
            held->stop();
        qFatal("vrpc_dispatcher() : unexpected message %d", int(msg.type));
    }
}

} // namespace Kesto
