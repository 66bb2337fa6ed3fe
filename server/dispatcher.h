#pragma once

#include "VRPC/Message.h"
#include "VRPC/ParamTree.h"
#include "imaging/effect/FilterParams.h"
#include "server/presets/options.h"

#include <cstdint>

namespace Kesto {

// The Preset parameter and the "Random Seed" button with the seed it sets.
inline constexpr int32_t kPresetParamId = 1;
inline constexpr int32_t kRandomSeedButtonId = 43;
inline constexpr int32_t kSeedParamId = filterParamId(&FilterParams::deformSeed);
static_assert(kFilterParamTable[filterParamIndex(kPresetParamId)].kind
              == FilterParamKind::PresetChoice);
static_assert(kFilterParamTable[filterParamIndex(kRandomSeedButtonId)].kind
              == FilterParamKind::Button);

// A new deformation seed, 0..9999, from one step of the generator x * 214013 + 2531011
// started at the low 32 bits of a microsecond clock reading, taken mod 65535.
int32_t seedFromMicros(uint64_t micros);

// The values the plug-in has to set after parameter `id` changed, given all current values:
//  - the Preset parameter chose a built-in preset: every value of that preset, forced;
//  - the "Random Seed" button: a new seed from `nowMicros`;
//  - anything else: the Preset parameter set to the first built-in preset the values now
//    equal, or to "Custom" when they left the chosen one.
// An empty tree means nothing changes. The Preset parameter's value 1 is "Custom", a value
// v >= kFirstPresetChoice is presets[v - kFirstPresetChoice].
VRPC::ParamTree computeParamChanges(int32_t id, const VRPC::ParamTree &values,
                                    const XmlTools::PresetList &presets, uint64_t nowMicros);

// The render server's handler of every request from the plug-in, run on the broker's
// receiver thread. Each request is answered to its replyTo token; a render is handed to a
// thread of its own and answered from there. An unknown message type ends the process.
void vrpc_dispatcher(VRPC::Message &msg);

// Wall-clock microseconds since the epoch, the clock computeParamChanges is fed with.
uint64_t wallClockMicros();

} // namespace Kesto
