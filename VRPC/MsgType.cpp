/*
 * Maps message type numbers to printable names through one gapless table, although the numbers
 * themselves jump between requests and answers.
 */
#include "VRPC/MsgType.h"

namespace Kesto::VRPC {

namespace {
// Types 0..7 sit at places 0..7, types 257..262 at places 8..13.
constexpr std::string_view kNames[] = {
    "Msg_None",     "M2S_Handshake", "M2S_Quit",     "M2S_ParamsSetup",  "M2S_DoDialog",
    "M2S_Render",   "M2S_ParamChanged", "M2S_UpdateUI", "S2M_Started",   "S2M_Exiting",
    "S2M_Ok",       "S2M_Rendered",  "S2M_ParamStr", "S2M_ParamChanges",
};
} // namespace

std::string_view msg_type_name(int32_t type)
{
    if (type >= Msg_None && type <= M2S_UpdateUI)
        return kNames[type];
    // S2M_Rendered, 260, lands at 8 + (260 - 257) = 11.
    if (type >= S2M_Started && type <= S2M_ParamChanges)
        return kNames[8 + (type - S2M_Started)];
    return {};
}

} // namespace Kesto::VRPC
