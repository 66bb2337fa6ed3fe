// Parameter-tree text as the other process sends it: deserialize (which must refuse
// directives and deep nesting), the typed readers, and a write/read round trip of
// everything that was read.

#include "VRPC/ParamTree.h"
#include "VRPC/Thunk.h"

#include <cctype>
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

// Whether a line of the text, as the INFO reader sees it (up to a NUL, after blanks), is a
// directive, which the reader would obey.
bool hasDirectiveLine(std::string_view text)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        line = line.substr(0, line.find('\0'));
        size_t pos = 0;
        while (pos < line.size() && static_cast<unsigned char>(line[pos]) <= 127
               && std::isspace(static_cast<unsigned char>(line[pos])))
            ++pos;
        if (pos < line.size() && line[pos] == '#')
            return true;
        start = end + 1;
    }
    return false;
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
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParamTree tree = deserialize(text);

    // What the text may not make the reader do: obey a directive (one naming a file that
    // exists, such as "/dev/null", reads cleanly), or nest below the values of a "param".
    if (!tree.empty() && hasDirectiveLine(text))
        std::abort();
    for (const auto& [name, node] : tree) {
        (void)name;
        for (const auto& [key, value] : node) {
            (void)key;
            if (!value.empty())
                std::abort();
        }
    }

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
