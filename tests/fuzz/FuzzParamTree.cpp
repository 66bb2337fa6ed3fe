// Parameter-tree text as the other process sends it: deserialize, the typed readers, and a
// write/read round trip of everything that was read.

#include "VRPC/ParamTree.h"
#include "VRPC/Thunk.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace Kesto::VRPC;

namespace {

// Every value a typed reader accepts comes back equal after the writer.
template <class T>
void roundTrip(const ParamTree& node, const char* key)
{
    const std::optional<T> value = read_value<T>(node, key);
    if (!value)
        return;
    ParamTree written;
    write_value(written, key, *value);
    if (read_value<T>(written, key) != value)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Error lines for every malformed input would only slow the run down.
    setThunkPaths("/dev/null", "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ParamTree tree = deserialize(std::string_view(reinterpret_cast<const char*>(data), size));

    // The keys the system writes, each holding whatever text the input gave it.
    static const char* const kKeys[] = {kKeyId,    kKeyType,      kKeyName,     kKeyDef,    kKeyMin,
                                        kKeyMax,   kKeyValue,     kKeyForce,    kKeySupervise,
                                        kKeyDisabled, kKeyHidden, kKeyCaption,  kKeyValues};
    ParamTree rebuilt;
    for (const auto& [name, node] : tree) {
        (void)name;
        param_kind_word(param_kind_of(node));
        ParamTree& param = rebuilt.add_child(kParamNode, ParamTree());
        for (const char* key : kKeys) {
            if (const std::optional<std::string> text = read_value<std::string>(node, key))
                write_value(param, key, *text);
            roundTrip<int32_t>(node, key);
            roundTrip<uint32_t>(node, key);
            roundTrip<double>(node, key);
            roundTrip<bool>(node, key);
        }
    }
    // Texts with quotes, backslashes, line breaks or any other byte survive the wire.
    if (deserialize(serialize(rebuilt)) != rebuilt)
        std::abort();
    serialize(tree);
    return 0;
}
