/*
 * Stores named, typed, indexed values and answers the OpenFX property calls with status codes. The
 * typed setters and getters go through store and load, which take the lock, let prepareSet or
 * prepareGet check name, type and index, and then touch the one vector that matches the type. A
 * type comes from the set's own declarations first and from the shared catalogue second; using a
 * property as another type is refused and reported to the log. The host-side readers work on
 * copies and return empty or zero values instead of a status.
 */
#include "tools/ofx_test_host/PropertySet.h"

#include <unordered_map>

namespace Kesto::OFXTest {

namespace {

// Built once, on first use, and then only read, so sets on different threads share it without a
// lock. A name absent here can be set only after declare has given it a type in that set.
const std::unordered_map<std::string, PropType>& catalogue()
{
    static const std::unordered_map<std::string, PropType> types = {
        // Host, plug-in descriptor and instance.
        {kOfxPropName, PropType::String},
        {kOfxPropLabel, PropType::String},
        {kOfxPropType, PropType::String},
        {kOfxPropTime, PropType::Double},
        {kOfxPropIcon, PropType::String},
        {kOfxPropChangeReason, PropType::String},
        {kOfxPropPluginDescription, PropType::String},
        {kOfxImageEffectPropSupportedPixelDepths, PropType::String},
        {kOfxImageEffectPluginPropGrouping, PropType::String},
        {kOfxImageEffectPropSupportedContexts, PropType::String},
        {kOfxImageEffectPluginRenderThreadSafety, PropType::String},
        {kOfxImageEffectPluginPropHostFrameThreading, PropType::Int},
        {kOfxImageEffectPropSupportsTiles, PropType::Int},
        {kOfxImageEffectPropContext, PropType::String},
        // Clips and images.
        {kOfxImageEffectPropSupportedComponents, PropType::String},
        {kOfxImageEffectPropRenderWindow, PropType::Int},
        {kOfxImageEffectPropPixelDepth, PropType::String},
        {kOfxImageEffectPropComponents, PropType::String},
        {kOfxImagePropRowBytes, PropType::Int},
        {kOfxImagePropBounds, PropType::Int},
        {kOfxImagePropData, PropType::Pointer},
        // Parameters; the default, minimum and maximum take the parameter's own type.
        {kOfxParamPropDefault, PropType::Double},
        {kOfxParamPropMin, PropType::Double},
        {kOfxParamPropMax, PropType::Double},
        {kOfxParamPropDisplayMin, PropType::Double},
        {kOfxParamPropDisplayMax, PropType::Double},
        {kOfxParamPropDoubleType, PropType::String},
        {kOfxParamPropChoiceOption, PropType::String},
        {kOfxParamPropParent, PropType::String},
        {kOfxParamPropPluginMayWrite, PropType::Int},
        {kOfxParamPropEnabled, PropType::Int},
        {kOfxParamPropSecret, PropType::Int},
        {"OfxParamPropHint", PropType::String},
        {"OfxParamPropScriptName", PropType::String},
        {"OfxParamPropAnimates", PropType::Int},
        {"OfxParamPropIncrement", PropType::Double},
        {"OfxParamPropDigits", PropType::Int},
        {"OfxPropShortLabel", PropType::String},
        {"OfxPropLongLabel", PropType::String},
    };
    return types;
}

} // namespace

const char* prop_type_name(PropType type)
{
    switch (type) {
    case PropType::Pointer: return "pointer";
    case PropType::String: return "string";
    case PropType::Double: return "double";
    case PropType::Int: return "int";
    }
    // Reached only by a value that is none of the four enumerators.
    return "?";
}

bool known_property_type(const std::string& name, PropType& type)
{
    const auto it = catalogue().find(name);
    if (it == catalogue().end())
        return false;
    type = it->second;
    return true;
}

void ViolationLog::add(std::string text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(std::move(text));
}

// Returns a copy, so the caller can walk it while other threads go on adding.
std::vector<std::string> ViolationLog::entries() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

// Only the vector chosen by type counts; the other three stay empty. The type must therefore be
// right before this or resize is called.
int PropertySet::Property::size() const
{
    switch (type) {
    case PropType::Pointer: return static_cast<int>(pointers.size());
    case PropType::String: return static_cast<int>(strings.size());
    case PropType::Double: return static_cast<int>(doubles.size());
    case PropType::Int: return static_cast<int>(ints.size());
    }
    return 0;
}

void PropertySet::Property::resize(int n)
{
    switch (type) {
    case PropType::Pointer: pointers.resize(n, nullptr); break;
    case PropType::String: strings.resize(n); break;
    case PropType::Double: doubles.resize(n, 0.0); break;
    case PropType::Int: ints.resize(n, 0); break;
    }
}

PropertySet::PropertySet(ViolationLog* log, void* owner) : log_(log), owner_(owner) {}

// The mutex cannot be copied, so the new set gets its own and holds the other's only while the
// maps are copied. Log and owner are shared pointers in the plain sense: both sets refer to the
// same objects.
PropertySet::PropertySet(const PropertySet& other) : log_(other.log_), owner_(other.owner_)
{
    std::lock_guard<std::mutex> lock(other.mutex_);
    declared_ = other.declared_;
    properties_ = other.properties_;
}

void PropertySet::declare(const std::string& name, PropType type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    declared_[name] = type;
    // Values stored under another type are dropped, so a stored property's type always agrees with
    // what resolveType returns. Values of the same type survive a repeated declare.
    auto it = properties_.find(name);
    if (it != properties_.end() && it->second.type != type)
        properties_.erase(it);
}

// Takes no lock itself: declared_ is guarded by mutex_, which the caller must hold.
bool PropertySet::resolveType(const std::string& name, PropType& type) const
{
    const auto it = declared_.find(name);
    if (it != declared_.end()) {
        type = it->second;
        return true;
    }
    return known_property_type(name, type);
}

// Call with mutex_ held, and use the returned property only while it stays held. The checks run in
// the order name, type, index, so a wrong type with a negative index gives kOfxStatErrValue and a
// log entry.
OfxStatus PropertySet::prepareSet(const char* name, int index, PropType type, Property*& property)
{
    if (!name)
        return kOfxStatErrUnknown;
    PropType known;
    if (!resolveType(name, known))
        return kOfxStatErrUnknown;
    if (known != type) {
        if (log_) {
            // The log locks its own mutex while this set's is held. That order cannot deadlock,
            // because the log never calls back into a set.
            log_->add(std::string("set of ") + name + " as " + prop_type_name(type) + ", is "
                      + prop_type_name(known));
        }
        return kOfxStatErrValue;
    }
    if (index < 0)
        return kOfxStatErrBadIndex;
    // The entry is made only after the checks have passed, so a refused set leaves no empty
    // property behind. A new entry starts out as String, hence the type is assigned before size()
    // is asked.
    Property& p = properties_[name];
    p.type = known;
    // Setting index 2 of a new Int property resizes it to 3 and leaves 0 at indices 0 and 1. A set
    // never shrinks a property.
    if (index >= p.size())
        p.resize(index + 1);
    property = &p;
    return kOfxStatOK;
}

// Looks only at stored values: a name that the catalogue knows but nobody has set is
// kOfxStatErrUnknown here. It needs mutex_ held, like prepareSet.
OfxStatus PropertySet::prepareGet(const char* name, int index, PropType type, const Property*& property) const
{
    if (!name)
        return kOfxStatErrUnknown;
    const auto it = properties_.find(name);
    if (it == properties_.end())
        return kOfxStatErrUnknown;
    if (it->second.type != type) {
        if (log_) {
            log_->add(std::string("get of ") + name + " as " + prop_type_name(type) + ", is "
                      + prop_type_name(it->second.type));
        }
        return kOfxStatErrValue;
    }
    if (index < 0 || index >= it->second.size())
        return kOfxStatErrBadIndex;
    property = &it->second;
    return kOfxStatOK;
}

// The member pointer picks the vector and must belong to the same type as the PropType passed,
// since prepareSet sizes the vector by that type. V(value) turns a C string into a std::string, so
// the set keeps its own copy of the text.
template <typename V, typename In>
OfxStatus PropertySet::store(const char* name, int index, PropType type, std::vector<V> Property::*values, In value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Property* p = nullptr;
    const OfxStatus status = prepareSet(name, index, type, p);
    if (status == kOfxStatOK)
        (p->*values)[index] = V(value);
    return status;
}

template <typename V, typename Out>
OfxStatus PropertySet::load(const char* name, int index, PropType type, std::vector<V> Property::*values, Out* out,
                            Out (*convert)(const V&)) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Property* p = nullptr;
    const OfxStatus status = prepareGet(name, index, type, p);
    // A null out is accepted: the caller still gets the status, and nothing is written.
    if (status == kOfxStatOK && out)
        *out = convert((p->*values)[index]);
    return status;
}

namespace {

template <typename V>
V same(const V& v)
{
    return v;
}

// The text stays valid until this property is written again, as hosts promise.
char* text(const std::string& v)
{
    // Points into the stored std::string, without a copy, and is used after the lock is released.
    // Erasing the property, by reset or by a declare that changes its type, ends its validity as
    // well. The cast is needed because the getter's out parameter is a char**.
    return const_cast<char*>(v.c_str());
}

} // namespace

OfxStatus PropertySet::setPointer(const char* name, int index, void* value)
{
    return store(name, index, PropType::Pointer, &Property::pointers, value);
}

OfxStatus PropertySet::setString(const char* name, int index, const char* value)
{
    // Null is stored as an empty string, since building a std::string from a null pointer is
    // undefined.
    return store(name, index, PropType::String, &Property::strings, value ? value : "");
}

OfxStatus PropertySet::setDouble(const char* name, int index, double value)
{
    return store(name, index, PropType::Double, &Property::doubles, value);
}

OfxStatus PropertySet::setInt(const char* name, int index, int value)
{
    return store(name, index, PropType::Int, &Property::ints, value);
}

OfxStatus PropertySet::getPointer(const char* name, int index, void** value)
{
    // The set holds just the address; what it points to is neither copied nor owned.
    return load(name, index, PropType::Pointer, &Property::pointers, value, &same<void*>);
}

OfxStatus PropertySet::getString(const char* name, int index, char** value)
{
    return load(name, index, PropType::String, &Property::strings, value, &text);
}

OfxStatus PropertySet::getDouble(const char* name, int index, double* value)
{
    return load(name, index, PropType::Double, &Property::doubles, value, &same<double>);
}

OfxStatus PropertySet::getInt(const char* name, int index, int* value)
{
    return load(name, index, PropType::Int, &Property::ints, value, &same<int>);
}

// Removes the property with its values instead of restoring a default, so a following get or
// dimension gives kOfxStatErrUnknown. A type given by declare stays in force for the next set.
OfxStatus PropertySet::reset(const char* name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!name || !properties_.count(name))
        return kOfxStatErrUnknown;
    properties_.erase(name);
    return kOfxStatOK;
}

OfxStatus PropertySet::dimension(const char* name, int* count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A null name is turned into "not found" here, before a std::string could be built from it.
    const auto it = name ? properties_.find(name) : properties_.end();
    if (it == properties_.end())
        return kOfxStatErrUnknown;
    if (count)
        *count = it->second.size();
    return kOfxStatOK;
}

bool PropertySet::has(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return properties_.count(name) != 0;
}

int PropertySet::dimensionOf(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = properties_.find(name);
    return it == properties_.end() ? 0 : it->second.size();
}

// Locks only inside strings(), which returns a copy; the index is then checked against that copy,
// so a concurrent change cannot invalidate it. A missing property, another type and an index out
// of range all give the same empty result. The three readers below work the same way.
std::string PropertySet::string(const std::string& name, int index) const
{
    const auto values = strings(name);
    return index >= 0 && index < static_cast<int>(values.size()) ? values[index] : std::string();
}

int PropertySet::integer(const std::string& name, int index) const
{
    const auto values = integers(name);
    return index >= 0 && index < static_cast<int>(values.size()) ? values[index] : 0;
}

double PropertySet::number(const std::string& name, int index) const
{
    const auto values = numbers(name);
    return index >= 0 && index < static_cast<int>(values.size()) ? values[index] : 0.0;
}

void* PropertySet::pointer(const std::string& name, int index) const
{
    const auto values = all(name, PropType::Pointer, &Property::pointers);
    return index >= 0 && index < static_cast<int>(values.size()) ? values[index] : nullptr;
}

// A mismatched type gives an empty vector and no log entry, unlike load, so host and test reads
// never count as violations. The vector is copied before the lock is released.
template <typename V>
std::vector<V> PropertySet::all(const std::string& name, PropType type, std::vector<V> Property::*values) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = properties_.find(name);
    return it == properties_.end() || it->second.type != type ? std::vector<V>() : it->second.*values;
}

std::vector<std::string> PropertySet::strings(const std::string& name) const
{
    return all(name, PropType::String, &Property::strings);
}

std::vector<int> PropertySet::integers(const std::string& name) const
{
    return all(name, PropType::Int, &Property::ints);
}

std::vector<double> PropertySet::numbers(const std::string& name) const
{
    return all(name, PropType::Double, &Property::doubles);
}

// Reports the type of a stored property only; for a name that is merely declared or in the
// catalogue it returns false and leaves type alone.
bool PropertySet::typeOf(const std::string& name, PropType& type) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = properties_.find(name);
    if (it == properties_.end())
        return false;
    type = it->second.type;
    return true;
}

// The names come out sorted, because properties_ is a std::map, and include only properties that
// currently hold values.
std::vector<std::string> PropertySet::names() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> result;
    for (const auto& entry : properties_)
        result.push_back(entry.first);
    return result;
}

} // namespace Kesto::OFXTest
