// The values text of a render request or a parameter change: deserialize, readParams and
// clampToRanges, as the render server fills the effect record from it.

#include "VRPC/ParamTree.h"
#include "VRPC/Thunk.h"
#include "imaging/effect/FilterParams.h"
#include "server/paramvalues.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace Kesto;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every parameter missing from a text writes an error line.
    VRPC::setThunkPaths("/dev/null", "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const VRPC::ParamTree tree =
        VRPC::deserialize(std::string_view(reinterpret_cast<const char*>(data), size));
    FilterParams params;
    readParams(params, tree);
    FilterParams copy = params;
    sameParams(params, copy);
    clampToRanges(params);
    // The effect steps rely on these and do not check again.
    for (const FilterParamRange& range : kFilterParamRanges)
        if (params.*range.field < range.lo || params.*range.field > range.hi)
            std::abort();
    if (!params.colorizeColor.isValid())
        std::abort();
    return 0;
}
