#pragma once

// The render server's parameter definitions as the plug-in keeps them, and the host
// parameters made from them.

#include "ofx/OfxApi.h"

#include "VRPC/ParamTree.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Kesto::OFX {

// One value read from or for a host parameter; only the member named by the tag counts.
struct ParamValue {
    enum Tag : int { None = 0, Bool = 1, Int = 2, Color = 3, Double = 4, String = 5 };
    int tag = None;
    bool boolValue = false;
    int32_t intValue = 0;
    uint32_t colorValue = 0; // 0xAARRGGBB
    double doubleValue = 0.0;
    std::string stringValue;
};

struct ParamDef {
    std::string name;    // display name
    std::string ofxName; // the host parameter's name, "P_<id>"
    VRPC::ParamKind s_type = VRPC::Kind_None;
    ParamValue def;
    double min = 0.0;
    double max = 100.0;
    std::string caption; // a button's label
    std::string values;  // a combobox's choices joined by '|'
    int id = -1;
    bool supervise = false;
    bool hidden = false;
    bool disabled = false;
};

// By id, so that every pass goes in ascending id.
using ParamDefs = std::map<int, ParamDef>;

// The definitions of this plug-in process: filled at the first describe in context and
// never emptied while the bundle is loaded.
extern ParamDefs params_def;

std::string paramNameFromId(int id);

// Adds every definition of the text to the table; a later id replaces an earlier one.
void readDefinitions(std::string_view text, ParamDefs& table);

// The "about" button, then one host parameter per definition, in ascending id.
void defineHostParameters(OfxParamSetHandle paramSet, const ParamDefs& table);

} // namespace Kesto::OFX
