#pragma once

// A small OpenFX image-effect host for tests: it loads a plug-in bundle (or uses a plug-in
// record linked into the test), serves the seven suites, keeps typed property sets,
// parameters with a current value and values keyed by time, and in-memory images, records
// what the plug-in did, and drives every action the plug-in handles. Thread-safe.

#include "tools/ofx_test_host/PropertySet.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Kesto::OFXTest {

class TestHost;
class ParamSet;

// One host parameter: a descriptor (made by paramDefine) or an instance's copy of one.
class Param {
public:
    Param(std::string name, std::string type, ViolationLog* log, ParamSet* owner);
    // An instance's parameter made from its descriptor: the value is the default.
    Param(const Param& descriptor, ParamSet* owner);

    OfxParamHandle handle() { return reinterpret_cast<OfxParamHandle>(this); }
    static Param* from(OfxParamHandle h) { return reinterpret_cast<Param*>(h); }

    const std::string& name() const { return name_; }
    const std::string& type() const { return type_; }
    ParamSet* owner() const { return owner_; }
    PropertySet& props() { return props_; }
    const PropertySet& props() const { return props_; }

    // The current value as doubles: one for double, boolean and choice, three for RGB,
    // none for buttons and groups.
    std::vector<double> value() const;
    void setValue(std::vector<double> value);
    // Keys, as a host's keyframes: the value at a time is that of the last key at or before
    // it, or of the first key before them all; without keys, the current value.
    // A time that is not finite is refused by every call that takes one (nullopt or false)
    // and changes nothing: the keys' map orders by <, under which NaN is "equal" to every
    // key, so a NaN would read, overwrite or erase keys it does not name.
    std::optional<std::vector<double>> valueAt(double time) const;
    bool setValueAt(double time, std::vector<double> value);
    int keyCount() const;
    // Keys are numbered from 0 in time order; a key's time matches only exactly.
    std::optional<double> keyTime(int index) const;
    // The key at `time` (direction 0), the last one before it (< 0) or the first after it (> 0).
    std::optional<int> keyIndex(double time, int direction) const;
    bool deleteKey(double time);
    void deleteAllKeys();
    int choiceCount() const;

private:
    std::string name_;
    std::string type_;
    ParamSet* owner_;
    PropertySet props_;
    mutable std::mutex mutex_;
    std::vector<double> value_;
    std::map<double, std::vector<double>> keys_;
};

// What the plug-in wrote through paramSetValue or paramEditBegin/End, in order.
struct ParamEvent {
    enum Kind { Set, EditBegin, EditEnd } kind;
    std::string name;              // the parameter, or the edit block's name
    std::vector<double> value;     // for Set
    bool atTime = false;
    double time = 0.0;
};

class ParamSet {
public:
    ParamSet(TestHost* host, ViolationLog* log) : host_(host), props_(log) {}

    OfxParamSetHandle handle() { return reinterpret_cast<OfxParamSetHandle>(this); }
    static ParamSet* from(OfxParamSetHandle h) { return reinterpret_cast<ParamSet*>(h); }
    TestHost* host() const { return host_; }
    PropertySet& props() { return props_; }

    OfxStatus define(const char* type, const char* name, Param*& param);
    Param* find(const std::string& name) const;
    std::vector<Param*> params() const;          // in definition order
    void copyFrom(const ParamSet& descriptors);  // an instance's parameters from the descriptors

    void record(ParamEvent event);
    std::vector<ParamEvent> events() const;

private:
    TestHost* host_;
    PropertySet props_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Param>> params_;
    std::vector<ParamEvent> events_;
};

// An image the host hands out from clipGetImage: memory for `bounds` in the given depth
// and components, rows `rowBytes` apart (padded, or negative for rows going downward).
struct ImageSpec {
    OfxRectI bounds{0, 0, 0, 0};
    std::string depth = kOfxBitDepthByte;
    std::string components = kOfxImageComponentRGBA;
    int rowPadding = 0;         // bytes added to each row
    bool negativeRowBytes = false;
    bool nullData = false;      // the image's data pointer is NULL
};

class Image {
public:
    explicit Image(const ImageSpec& spec);

    const ImageSpec& spec() const { return spec_; }
    int rowBytes() const { return rowBytes_; }
    int bytesPerPixel() const { return bytesPerPixel_; }
    // The first byte of the bottom-left pixel, as OpenFX addresses images.
    void* data() { return data_; }
    // The first byte of pixel (x, y); null outside the bounds.
    uint8_t* pixel(int x, int y);
    // All of the image's memory, row padding included.
    std::vector<uint8_t>& memory() { return memory_; }

private:
    ImageSpec spec_;
    int rowBytes_ = 0;
    int bytesPerPixel_ = 0;
    std::vector<uint8_t> memory_;
    uint8_t* data_ = nullptr;
};

class Clip {
public:
    Clip(std::string name, ViolationLog* log, TestHost* host) : name_(std::move(name)), props_(log, host) {}

    OfxImageClipHandle handle() { return reinterpret_cast<OfxImageClipHandle>(this); }
    static Clip* from(OfxImageClipHandle h) { return reinterpret_cast<Clip*>(h); }

    const std::string& name() const { return name_; }
    PropertySet& props() { return props_; }
    const PropertySet& props() const { return props_; }

    // The image every fetch returns; none makes clipGetImage fail.
    void setImage(std::shared_ptr<Image> image);
    std::shared_ptr<Image> image() const;

private:
    std::string name_;
    PropertySet props_;
    mutable std::mutex mutex_;
    std::shared_ptr<Image> image_;
};

// A plug-in descriptor or instance.
class Effect {
public:
    Effect(TestHost* host, bool instance, ViolationLog* log);

    OfxImageEffectHandle handle() { return reinterpret_cast<OfxImageEffectHandle>(this); }
    static Effect* from(OfxImageEffectHandle h) { return reinterpret_cast<Effect*>(h); }

    TestHost* host() const { return host_; }
    bool isInstance() const { return instance_; }
    PropertySet& props() { return props_; }
    ParamSet& params() { return params_; }
    Clip* clip(const std::string& name) const;
    OfxStatus defineClip(const char* name, Clip*& clip);
    std::vector<Clip*> clips() const;
    void copyFrom(Effect& descriptor);

private:
    TestHost* host_;
    bool instance_;
    PropertySet props_;
    ParamSet params_;
    mutable std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Clip>> clips_;
};

struct HostMessage {
    std::string type;
    std::string id;
    std::string text;
};

class TestHost {
public:
    TestHost();
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // How a host finds the plug-in in a module it has opened: it asks how many there are,
    // or, having read them into its plug-in cache before, it only takes the record.
    enum class Discovery { CountThenTake, TakeFromCache };
    // dlopen(RTLD_NOW | RTLD_LOCAL) of a bundle directory or of the .ofx inside it; calls
    // OfxGetNumberOfPlugins unless the discovery is from the cache, and takes the record at
    // index 0. False with error() on failure.
    bool loadBundle(const std::string& path, Discovery discovery = Discovery::CountThenTake);
    // Uses a plug-in record linked into the caller instead of a bundle.
    void usePlugin(OfxPlugin* plugin);
    // dlclose of the loaded bundle.
    void closeBundle();
    const std::string& error() const { return error_; }
    static std::string binaryInBundle(const std::string& path);

    OfxPlugin* plugin() const { return plugin_; }
    int (*numberOfPlugins() const)(void) { return getNumber_; }
    OfxPlugin* (*pluginAt() const)(int) { return getPlugin_; }

    // Suites by name; a disabled one is answered with NULL.
    void setSuiteEnabled(const std::string& name, bool enabled);
    OfxHost* hostRecord() { return &host_; }
    PropertySet& hostProps() { return hostProps_; }
    ViolationLog& violations() { return violations_; }

    // Drivers of the actions; each returns the plug-in's status.
    OfxStatus action(const char* action, const void* handle, OfxPropertySetHandle inArgs = nullptr,
                     OfxPropertySetHandle outArgs = nullptr);
    void setHost();  // plugin->setHost with this host's record
    OfxStatus load();
    OfxStatus unload();
    OfxStatus describe();
    OfxStatus describeInContext(const std::string& context = kOfxImageEffectContextFilter);
    // A new instance made from the descriptor; null when the plug-in refused it.
    Effect* createInstance(OfxStatus* status = nullptr);
    OfxStatus destroyInstance(Effect* instance);
    OfxStatus beginInstanceChanged(Effect* instance, const std::string& reason = kOfxChangeUserEdited);
    OfxStatus instanceChanged(Effect* instance, const std::string& name,
                              const std::string& reason = kOfxChangeUserEdited,
                              const std::string& type = kOfxTypeParameter);
    OfxStatus endInstanceChanged(Effect* instance, const std::string& reason = kOfxChangeUserEdited);
    OfxStatus render(Effect* instance, double time, const OfxRectI& window);

    Effect& descriptor() { return *descriptor_; }
    std::vector<HostMessage> messages() const;
    void addMessage(HostMessage message);
    // Images fetched and not yet released.
    int unreleasedImages() const;

    // Used by the suites.
    const void* fetchSuite(const char* name, int version);
    OfxStatus fetchImage(Clip* clip, OfxPropertySetHandle* handle);
    OfxStatus releaseImage(OfxPropertySetHandle handle);
    // The host that handed out an image not yet released, or null: a stale handle is
    // never dereferenced.
    static TestHost* imageOwner(OfxPropertySetHandle handle);

private:
    ViolationLog violations_;
    PropertySet hostProps_;
    OfxHost host_{};
    void* library_ = nullptr;
    int (*getNumber_)(void) = nullptr;
    OfxPlugin* (*getPlugin_)(int) = nullptr;
    OfxPlugin* plugin_ = nullptr;
    std::string error_;

    mutable std::mutex mutex_;
    std::map<std::string, bool> suiteEnabled_;
    std::vector<HostMessage> messages_;
    std::unique_ptr<Effect> descriptor_;
    std::vector<std::unique_ptr<Effect>> instances_;
    std::map<PropertySet*, std::unique_ptr<PropertySet>> fetchedImages_;
};

} // namespace Kesto::OFXTest
