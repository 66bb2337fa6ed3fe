#pragma once

#include <cstdint>
#include <string_view>

namespace Kesto::VRPC {

// Message types of the VRPC catalogue. Requests go from the master (the plug-in) to the
// slave (the render server) and carry M2S_; every S2M_ message answers one request.
enum MsgType : int32_t {
    Msg_None = 0,
    M2S_Handshake = 1,
    M2S_Quit = 2,
    M2S_ParamsSetup = 3,
    M2S_DoDialog = 4,
    M2S_Render = 5,
    M2S_ParamChanged = 6,
    M2S_UpdateUI = 7,
    S2M_Started = 257,
    S2M_Exiting = 258,
    S2M_Ok = 259,
    S2M_Rendered = 260,
    S2M_ParamStr = 261,
    S2M_ParamChanges = 262,
};

// The name printed for a type in trace lines; empty for a type outside the catalogue.
std::string_view msg_type_name(int32_t type);

} // namespace Kesto::VRPC
