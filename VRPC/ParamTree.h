#pragma once

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/stream_translator.hpp>

#include <cstdint>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace Kesto::VRPC {

// The parameter information exchanged between the plug-in and the render server: a root
// whose children are "param" nodes, each holding single values under the keys below.
// Paths use '.' as separator, so no key contains one.
using ParamTree = boost::property_tree::ptree;

inline constexpr const char* kParamNode = "param";

inline constexpr const char* kKeyId = "id";
inline constexpr const char* kKeyType = "type";
inline constexpr const char* kKeyName = "name";
inline constexpr const char* kKeyDef = "def";
inline constexpr const char* kKeyMin = "min";
inline constexpr const char* kKeyMax = "max";
inline constexpr const char* kKeyValue = "value";
inline constexpr const char* kKeyForce = "force";
inline constexpr const char* kKeySupervise = "supervise";
inline constexpr const char* kKeyDisabled = "disabled";
inline constexpr const char* kKeyHidden = "hidden";
inline constexpr const char* kKeyCaption = "caption";
inline constexpr const char* kKeyValues = "values";

// Kinds of parameter, written on the wire as their words ("angle", "slider", ...).
// Values: angle a double in degrees; slider a number; checkbox a bool; combobox the 1-based
// index of the choice; color 0xAARRGGBB in decimal; button and the group marks carry none.
enum ParamKind : int32_t {
    Kind_None = 0,
    Kind_Angle = 1,
    Kind_Slider = 2,
    Kind_Button = 3,
    Kind_StartGroup = 4,
    Kind_EndGroup = 5,
    Kind_Checkbox = 6,
    Kind_Combobox = 7,
    Kind_Color = 8,
};

// Exact, case-sensitive match of the whole word; anything else gives Kind_None.
ParamKind param_kind_from_word(std::string_view word);

// The kind of a "param" node from its "type" value; a missing "type" gives Kind_None.
ParamKind param_kind_of(const ParamTree& param);

// The wire word of a kind, or "(unknown)" for Kind_None and numbers outside the table;
// this is also the name that trace lines print.
std::string_view param_kind_word(int32_t kind);

// The INFO text of a tree (indent of four spaces). A write failure yields the error line
// "serialize : ptree_error caught, <reason> " and an empty text.
std::string serialize(const ParamTree& tree);

// The tree of an INFO text. Any failure yields the error line
// "deserialize : ptree_error caught, <reason> " and an empty tree, never a partial one.
// Text from the other process is untrusted: directive lines ("#include") and nesting deeper
// than our trees ever have are refused before anything is parsed.
ParamTree deserialize(std::string_view text);

// Typed access to the values of a tree. Numbers are always written and read in the classic
// locale: a host process that switches the global locale to a decimal comma must not
// change what the other process reads. Doubles are written with 17 significant digits;
// bools as "true"/"false" (reading also accepts "1"/"0"). A value that does not convert
// completely counts as missing.
namespace Detail {
template <class T>
auto classic_translator()
{
    if constexpr (std::is_same_v<T, std::string>)
        return boost::property_tree::id_translator<std::string>();
    else
        return boost::property_tree::stream_translator<char, std::char_traits<char>,
                                                       std::allocator<char>, T>(
            std::locale::classic());
}

// The stream translator's reading rule (the whole text must convert, trailing blanks
// allowed), in the classic locale.
template <class T>
std::optional<T> from_text(const std::string& text)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    T value{};
    boost::property_tree::customize_stream<char, std::char_traits<char>, T>::extract(stream,
                                                                                      value);
    if (stream.fail() || stream.bad() || stream.get() != std::char_traits<char>::eof())
        return std::nullopt;
    return value;
}
} // namespace Detail

template <class T>
std::optional<T> read_value(const ParamTree& node, const ParamTree::path_type& path)
{
    const auto child = node.get_child_optional(path);
    if (!child)
        return std::nullopt;
    if constexpr (std::is_same_v<T, std::string>)
        return child->data();
    else
        return Detail::from_text<T>(child->data());
}

template <class T>
T read_value(const ParamTree& node, const ParamTree::path_type& path, const T& fallback)
{
    return read_value<T>(node, path).value_or(fallback);
}

// Sets the value at the path, replacing an existing one.
template <class T>
void write_value(ParamTree& node, const ParamTree::path_type& path, const T& value)
{
    if constexpr (std::is_convertible_v<const T&, std::string_view>)
        node.put(path, std::string(std::string_view(value)),
                 Detail::classic_translator<std::string>());
    else
        node.put(path, value, Detail::classic_translator<T>());
}

} // namespace Kesto::VRPC
