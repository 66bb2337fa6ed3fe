#pragma once

#include "ofx/OfxApi.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Kesto::OFXTest {

enum class PropType { Pointer, String, Double, Int };

const char* prop_type_name(PropType type);

// The type a host gives a property name, or false for a name this host does not know.
bool known_property_type(const std::string& name, PropType& type);

// Where property sets report what a plug-in did wrong. Shared by all sets of one host.
class ViolationLog {
public:
    void add(std::string text);
    std::vector<std::string> entries() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// A typed, multi-dimensional property set as an OpenFX host keeps one. A property has the
// type of the host's catalogue unless the set declares another for it (a parameter's
// default has the parameter's type). Safe to use from several threads.
class PropertySet {
public:
    explicit PropertySet(ViolationLog* log = nullptr, void* owner = nullptr);
    PropertySet(const PropertySet& other);
    PropertySet& operator=(const PropertySet&) = delete;

    OfxPropertySetHandle handle() { return reinterpret_cast<OfxPropertySetHandle>(this); }
    static PropertySet* from(OfxPropertySetHandle handle) { return reinterpret_cast<PropertySet*>(handle); }
    void* owner() const { return owner_; }

    // Gives `name` a type in this set, overriding the catalogue.
    void declare(const std::string& name, PropType type);

    OfxStatus setPointer(const char* name, int index, void* value);
    OfxStatus setString(const char* name, int index, const char* value);
    OfxStatus setDouble(const char* name, int index, double value);
    OfxStatus setInt(const char* name, int index, int value);
    OfxStatus getPointer(const char* name, int index, void** value);
    OfxStatus getString(const char* name, int index, char** value);
    OfxStatus getDouble(const char* name, int index, double* value);
    OfxStatus getInt(const char* name, int index, int* value);
    OfxStatus reset(const char* name);
    OfxStatus dimension(const char* name, int* count);

    // For the host and tests: plain reads and writes with no status.
    bool has(const std::string& name) const;
    int dimensionOf(const std::string& name) const;
    std::string string(const std::string& name, int index = 0) const;
    int integer(const std::string& name, int index = 0) const;
    double number(const std::string& name, int index = 0) const;
    void* pointer(const std::string& name, int index = 0) const;
    std::vector<std::string> strings(const std::string& name) const;
    std::vector<int> integers(const std::string& name) const;
    std::vector<double> numbers(const std::string& name) const;
    bool typeOf(const std::string& name, PropType& type) const;
    std::vector<std::string> names() const;

private:
    struct Property {
        PropType type = PropType::String;
        std::vector<void*> pointers;
        std::vector<std::string> strings;
        std::vector<double> doubles;
        std::vector<int> ints;
        int size() const;
        void resize(int n);
    };

    // Finds or makes the property for a set; the status when it cannot.
    OfxStatus prepareSet(const char* name, int index, PropType type, Property*& property);
    OfxStatus prepareGet(const char* name, int index, PropType type, const Property*& property) const;
    bool resolveType(const std::string& name, PropType& type) const;
    template <typename V, typename In>
    OfxStatus store(const char* name, int index, PropType type, std::vector<V> Property::*values, In value);
    template <typename V, typename Out>
    OfxStatus load(const char* name, int index, PropType type, std::vector<V> Property::*values, Out* out,
                   Out (*convert)(const V&)) const;
    template <typename V>
    std::vector<V> all(const std::string& name, PropType type, std::vector<V> Property::*values) const;

    ViolationLog* log_;
    void* owner_;
    mutable std::mutex mutex_;
    std::map<std::string, PropType> declared_;
    std::map<std::string, Property> properties_;
};

} // namespace Kesto::OFXTest
