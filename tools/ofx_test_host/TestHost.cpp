/*
 * Plays the host's side of the OFX protocol for tests: it loads a plug-in binary, sends it
 * actions, and keeps the parameters, clips, images and messages the plug-in touches. The usual
 * path is loadBundle, load, describe and describeInContext, which fill one descriptor effect;
 * createInstance then copies that descriptor, and render or the change actions work on the copy.
 * The plug-in calls back through the suites while an action runs, so actions are sent with no host
 * lock held. Each object guards its own data with its own mutex, and a separate global table maps
 * fetched images to their hosts.
 */
#include "tools/ofx_test_host/TestHost.h"

#include "tools/ofx_test_host/Suites.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace Kesto::OFXTest {

namespace {

// ParamSet::define refuses any type not listed here. A new value type also needs a branch in both
// Param constructors and in the suite's reading and writing of values.
const char* const kParamTypes[] = {kOfxParamTypeDouble, kOfxParamTypePushButton, kOfxParamTypeGroup,
                                   kOfxParamTypeBoolean, kOfxParamTypeChoice, kOfxParamTypeRGB};

// An unknown depth gives 0 instead of an error, which makes the image's pixel size 0 and leaves
// only the row padding in its stride.
int bytesPerSample(const std::string& depth)
{
    if (depth == kOfxBitDepthByte)
        return 1;
    if (depth == kOfxBitDepthShort)
        return 2;
    if (depth == kOfxBitDepthFloat)
        return 4;
    return 0;
}

int samplesPerPixel(const std::string& components)
{
    if (components == kOfxImageComponentRGBA)
        return 4;
    if (components == kOfxImageComponentRGB)
        return 3;
    return 0;
}

// The C entry point has no host argument, so the host is recovered from the property set the
// plug-in passes back. The cast holds because the constructor stores the TestHost itself as the
// owner of hostProps_.
const void* fetchSuiteEntry(OfxPropertySetHandle hostProps, const char* name, int version)
{
    if (!hostProps || !name)
        return nullptr;
    auto* host = static_cast<TestHost*>(PropertySet::from(hostProps)->owner());
    return host ? host->fetchSuite(name, version) : nullptr;
}

// Shared by all hosts, because releasing an image names only the image. An entry lives from
// fetchImage until releaseImage or until its host is destroyed, and the map is touched only under
// this mutex.
std::mutex imageOwnersMutex;
std::map<OfxPropertySetHandle, TestHost*> imageOwners;

// A path that does not exist also gives false, so it goes on to dlopen, whose message then
// explains the failure.
bool isDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// ---- Param ----

Param::Param(std::string name, std::string type, ViolationLog* log, ParamSet* owner)
    : name_(std::move(name)), type_(std::move(type)), owner_(owner), props_(log, nullptr)
{
    // These properties are set up before the plug-in sees the descriptor, so it can read or
    // override them during describe. The label starts out the same as the name.
    props_.setString(kOfxPropName, 0, name_.c_str());
    props_.setString(kOfxPropLabel, 0, name_.c_str());
    props_.setInt(kOfxParamPropEnabled, 0, 1);
    props_.setInt(kOfxParamPropSecret, 0, 0);
    props_.setString(kOfxParamPropParent, 0, "");
    if (type_ == kOfxParamTypeDouble) {
        props_.setDouble(kOfxParamPropDefault, 0, 0.0);
    } else if (type_ == kOfxParamTypeBoolean || type_ == kOfxParamTypeChoice) {
        // Booleans and choices keep their default as an integer, and the copy constructor below
        // reads it back as one.
        props_.declare(kOfxParamPropDefault, PropType::Int);
        props_.setInt(kOfxParamPropDefault, 0, 0);
    } else if (type_ == kOfxParamTypeRGB) {
        for (int i = 0; i < 3; ++i)
            props_.setDouble(kOfxParamPropDefault, i, 0.0);
    }
}

// Makes an instance's parameter from a described one. The properties are copied along with the
// defaults the plug-in set, the starting value is taken from those defaults, and the keys start
// empty.
Param::Param(const Param& descriptor, ParamSet* owner)
    : name_(descriptor.name_), type_(descriptor.type_), owner_(owner), props_(descriptor.props_)
{
    // Push buttons and groups match no branch, so their value stays empty.
    if (type_ == kOfxParamTypeDouble) {
        value_ = {props_.number(kOfxParamPropDefault)};
    } else if (type_ == kOfxParamTypeBoolean || type_ == kOfxParamTypeChoice) {
        value_ = {double(props_.integer(kOfxParamPropDefault))};
    } else if (type_ == kOfxParamTypeRGB) {
        value_ = {props_.number(kOfxParamPropDefault, 0), props_.number(kOfxParamPropDefault, 1),
                  props_.number(kOfxParamPropDefault, 2)};
    }
}

std::vector<double> Param::value() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
}

// Changes only the value used without keys. Existing keys stay, and valueAt goes on answering from
// them while there are any.
void Param::setValue(std::vector<double> value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    value_ = std::move(value);
}

std::optional<std::vector<double>> Param::valueAt(double time) const
{
    // NaN does not compare in a consistent order, so it must not reach the key map; infinities are
    // turned away too.
    if (!std::isfinite(time))
        return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    if (keys_.empty())
        return value_;
    // Values are held, not interpolated. With keys at 0 and 10, time 5 gives the value at 0 and
    // time 10 gives the value at 10, since upper_bound looks past an equal key. Time -3 comes
    // before all keys and gets the first one.
    auto after = keys_.upper_bound(time);
    return after == keys_.begin() ? after->second : std::prev(after)->second;
}

bool Param::setValueAt(double time, std::vector<double> value)
{
    if (!std::isfinite(time))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // A key already at exactly this time is overwritten, so the count grows only for new times.
    keys_[time] = std::move(value);
    return true;
}

int Param::keyCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return int(keys_.size());
}

std::optional<double> Param::keyTime(int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < 0 || index >= int(keys_.size()))
        return std::nullopt;
    // Keys are numbered in order of time, so adding or deleting an earlier key shifts the numbers
    // of those after it.
    return std::next(keys_.begin(), index)->first;
}

std::optional<int> Param::keyIndex(double time, int direction) const
{
    if (!std::isfinite(time))
        return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    // With keys at 0, 10 and 20 and a time of 10, direction 0 gives index 1, a negative direction
    // gives 0 and a positive one gives 2. Both searches leave out a key at the time itself.
    // Searching before 0 or after 20 leaves the end iterator, which means not found.
    auto key = keys_.end();
    if (direction == 0) {
        key = keys_.find(time);
    } else if (direction < 0) {
        auto atOrAfter = keys_.lower_bound(time);
        if (atOrAfter != keys_.begin())
            key = std::prev(atOrAfter);
    } else {
        key = keys_.upper_bound(time);
    }
    if (key == keys_.end())
        return std::nullopt;
    return int(std::distance(keys_.begin(), key));
}

bool Param::deleteKey(double time)
{
    if (!std::isfinite(time))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_.erase(time) != 0;
}

void Param::deleteAllKeys()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The plain value is untouched, so valueAt falls back to it from here on.
    keys_.clear();
}

// Counts the entries of the choice option property, so options the plug-in adds become valid
// values at once. writeValue relies on this for its upper limit.
int Param::choiceCount() const
{
    return props_.dimensionOf(kOfxParamPropChoiceOption);
}

// ---- ParamSet ----

OfxStatus ParamSet::define(const char* type, const char* name, Param*& param)
{
    // The type is checked before the name, so an unknown type on a taken name answers
    // kOfxStatErrUnknown.
    bool known = false;
    for (const char* t : kParamTypes)
        known = known || std::strcmp(type, t) == 0;
    if (!known)
        return kOfxStatErrUnknown;
    // The lock covers both the search and the insertion, so two threads can't define the same name
    // at once.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& p : params_) {
        if (p->name() == name)
            return kOfxStatErrExists;
    }
    // Parameters are held by unique_ptr, so pointers and handles already given out stay valid when
    // the vector grows.
    params_.push_back(std::make_unique<Param>(name, type, &host_->violations(), this));
    param = params_.back().get();
    return kOfxStatOK;
}

Param* ParamSet::find(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& p : params_) {
        if (p->name() == name)
            return p.get();
    }
    return nullptr;
}

std::vector<Param*> ParamSet::params() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Param*> result;
    for (const auto& p : params_)
        result.push_back(p.get());
    return result;
}

void ParamSet::copyFrom(const ParamSet& descriptors)
{
    // The source list is taken before this set's lock, so the two sets' locks are never held
    // together. The copies get this set as owner, which sends their later events here and not to
    // the descriptor's list.
    const auto source = descriptors.params();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Param* p : source)
        params_.push_back(std::make_unique<Param>(*p, this));
}

void ParamSet::record(ParamEvent event)
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
}

std::vector<ParamEvent> ParamSet::events() const
{
    // Returns a snapshot, so a test can walk the events while the plug-in goes on recording.
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

// ---- Image ----

Image::Image(const ImageSpec& spec) : spec_(spec)
{
    // Inverted bounds count as an empty image instead of giving a negative size.
    const int width = std::max(0, spec.bounds.x2 - spec.bounds.x1);
    const int height = std::max(0, spec.bounds.y2 - spec.bounds.y1);
    bytesPerPixel_ = bytesPerSample(spec.depth) * samplesPerPixel(spec.components);
    const int stride = width * bytesPerPixel_ + spec.rowPadding;
    // The extra byte keeps the buffer from being empty, so an image without pixels still has a
    // non-null data pointer.
    memory_.assign(static_cast<size_t>(stride) * height + 1, 0);
    if (spec.negativeRowBytes) {
        // Rows go downward in memory: the bottom row is the last one.
        rowBytes_ = -stride;
        // For 4 by 3 RGBA byte pixels without padding the stride is 16, so data starts at offset
        // 32 with row bytes of -16. Row 2 is then at offset 0. The height test avoids going to row
        // -1 of an empty image.
        data_ = memory_.data() + static_cast<size_t>(stride) * (height > 0 ? height - 1 : 0);
    } else {
        rowBytes_ = stride;
        data_ = memory_.data();
    }
}

// Coordinates are in the image's own bounds, which need not start at 0, and x2 and y2 lie outside.
// With bounds starting at 10, x = 10 is the first pixel of a row. The signed row offset makes the
// same formula work for both row directions.
uint8_t* Image::pixel(int x, int y)
{
    const OfxRectI& b = spec_.bounds;
    if (x < b.x1 || x >= b.x2 || y < b.y1 || y >= b.y2)
        return nullptr;
    return data_ + static_cast<ptrdiff_t>(y - b.y1) * rowBytes_ + static_cast<ptrdiff_t>(x - b.x1) * bytesPerPixel_;
}

// ---- Clip ----

void Clip::setImage(std::shared_ptr<Image> image)
{
    std::lock_guard<std::mutex> lock(mutex_);
    image_ = std::move(image);
}

// Returns a shared pointer, so the caller's image outlives a later setImage on the clip.
std::shared_ptr<Image> Clip::image() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return image_;
}

// ---- Effect ----

Effect::Effect(TestHost* host, bool instance, ViolationLog* log)
    : host_(host), instance_(instance), props_(log, host), params_(host, log)
{
}

Clip* Effect::clip(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second.get();
}

OfxStatus Effect::defineClip(const char* name, Clip*& clip)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The caller's clip pointer is not written on a duplicate, so it keeps whatever it held.
    if (clips_.count(name))
        return kOfxStatErrExists;
    auto made = std::make_unique<Clip>(name, &host_->violations(), host_);
    // The name property is set before the clip enters the map, so clip() never finds one without
    // it.
    made->props().setString(kOfxPropName, 0, name);
    clip = made.get();
    clips_[name] = std::move(made);
    return kOfxStatOK;
}

std::vector<Clip*> Effect::clips() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Clip*> result;
    for (const auto& c : clips_)
        result.push_back(c.second.get());
    return result;
}

// Copies what the plug-in described into a new instance: the effect's properties first, then the
// parameters, then the clips. The descriptor is only read, so several instances can be made from
// it.
void Effect::copyFrom(Effect& descriptor)
{
    for (const std::string& name : descriptor.props().names()) {
        PropType type;
        descriptor.props().typeOf(name, type);
        // Declared before the values are copied, so a property with no values still exists in the
        // instance with its type.
        props_.declare(name, type);
        const int n = descriptor.props().dimensionOf(name);
        for (int i = 0; i < n; ++i) {
            switch (type) {
            case PropType::String: props_.setString(name.c_str(), i, descriptor.props().string(name, i).c_str()); break;
            case PropType::Int: props_.setInt(name.c_str(), i, descriptor.props().integer(name, i)); break;
            case PropType::Double: props_.setDouble(name.c_str(), i, descriptor.props().number(name, i)); break;
            case PropType::Pointer: props_.setPointer(name.c_str(), i, descriptor.props().pointer(name, i)); break;
            }
        }
    }
    params_.copyFrom(descriptor.params());
    for (Clip* source : descriptor.clips()) {
        Clip* clip = nullptr;
        if (defineClip(source->name().c_str(), clip) != kOfxStatOK)
            continue;
        // A new clip already has its name from defineClip; the supported components are the only
        // other clip property carried over.
        const auto components = source->props().strings(kOfxImageEffectPropSupportedComponents);
        for (size_t i = 0; i < components.size(); ++i)
            clip->props().setString(kOfxImageEffectPropSupportedComponents, int(i), components[i].c_str());
    }
}

// ---- TestHost ----

TestHost::TestHost() : hostProps_(&violations_, this)
{
    hostProps_.setString(kOfxPropName, 0, "org.vyrovideo.testhost");
    hostProps_.setString(kOfxPropLabel, 0, "VyroVideo test host");
    host_.host = hostProps_.handle();
    host_.fetchSuite = &fetchSuiteEntry;
    descriptor_ = std::make_unique<Effect>(this, false, &violations_);
    // Done last, so a message sent without an effect never reaches a host that is still being
    // built.
    current_host().store(this);
}

TestHost::~TestHost()
{
    // Clears the pointer only if it still names this host. If host B was created after A,
    // destroying A leaves B registered; destroying B leaves null and does not bring A back.
    TestHost* self = this;
    current_host().compare_exchange_strong(self, nullptr);
    {
        // Images the plug-in never released are taken out of the global table here, so it keeps no
        // pointer to a dead host.
        std::lock_guard<std::mutex> lock(imageOwnersMutex);
        for (const auto& image : fetchedImages_)
            imageOwners.erase(image.second->handle());
    }
    // The plug-in gets no destroy or unload action from here; a test that wants them must call
    // destroyInstance and unload first.
    closeBundle();
}

std::string TestHost::binaryInBundle(const std::string& path)
{
    // A path to a plain file is taken as the binary itself, so a test can load a plug-in without a
    // bundle around it.
    if (!isDirectory(path))
        return path;
    // <dir>/Name.ofx.bundle -> <dir>/Name.ofx.bundle/Contents/Linux-x86-64/Name.ofx
    std::string dir = path;
    // Trailing slashes would leave an empty name after the last slash. The size test keeps a path
    // of just "/" from becoming empty.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    // Without any slash rfind gives npos, and adding 1 wraps to 0, so a relative name is taken
    // whole.
    std::string name = dir.substr(dir.rfind('/') + 1);
    const std::string suffix = ".bundle";
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return dir + "/Contents/Linux-x86-64/" + name;
}

bool TestHost::loadBundle(const std::string& path, Discovery discovery)
{
    // Whatever was loaded before is dropped even if the new load fails, so a failed call leaves no
    // plug-in.
    closeBundle();
    const std::string binary = binaryInBundle(path);
    // RTLD_NOW resolves functions at once, so a missing one fails here with a message instead of
    // during an action. RTLD_LOCAL keeps the plug-in's symbols from being used by libraries loaded
    // later.
    library_ = ::dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        const char* why = ::dlerror();
        error_ = why ? why : "dlopen failed";
        return false;
    }
    getNumber_ = reinterpret_cast<int (*)(void)>(::dlsym(library_, "OfxGetNumberOfPlugins"));
    getPlugin_ = reinterpret_cast<OfxPlugin* (*)(int)>(::dlsym(library_, "OfxGetPlugin"));
    if (!getNumber_ || !getPlugin_) {
        error_ = "missing OfxGetNumberOfPlugins or OfxGetPlugin in " + binary;
        closeBundle();
        return false;
    }
    // Only CountThenTake asks for the count, and a count below 1 skips getPlugin_ altogether.
    // Otherwise plug-in 0 is taken directly, and a null result counts as none.
    if ((discovery == Discovery::CountThenTake && getNumber_() < 1) || !(plugin_ = getPlugin_(0))) {
        error_ = "no plug-in in " + binary;
        closeBundle();
        return false;
    }
    return true;
}

void TestHost::usePlugin(OfxPlugin* plugin)
{
    // The plug-in is only borrowed and needs no library. It must outlive its use here, and
    // loadBundle or closeBundle forgets it.
    plugin_ = plugin;
}

void TestHost::closeBundle()
{
    if (library_)
        ::dlclose(library_);
    // The function pointers and the plug-in struct can lie inside the library, so they must not
    // survive dlclose. Clearing library_ also makes a second call harmless.
    library_ = nullptr;
    getNumber_ = nullptr;
    getPlugin_ = nullptr;
    plugin_ = nullptr;
}

void TestHost::setSuiteEnabled(const std::string& name, bool enabled)
{
    std::lock_guard<std::mutex> lock(mutex_);
    suiteEnabled_[name] = enabled;
}

const void* TestHost::fetchSuite(const char* name, int version)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Suites are on by default: only a name explicitly switched off gets null. The lock ends
        // with this block, before the lookup that needs no host state.
        const auto it = suiteEnabled_.find(name);
        if (it != suiteEnabled_.end() && !it->second)
            return nullptr;
    }
    return host_suite(name, version);
}

OfxStatus TestHost::action(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                           OfxPropertySetHandle outArgs)
{
    // With no plug-in the answer is kOfxStatErrFatal, so a caller can't tell this from a plug-in
    // that returned the same status.
    if (!plugin_ || !plugin_->mainEntry)
        return kOfxStatErrFatal;
    return plugin_->mainEntry(action, handle, inArgs, outArgs);
}

void TestHost::setHost()
{
    if (plugin_ && plugin_->setHost)
        plugin_->setHost(&host_);
}

OfxStatus TestHost::load()
{
    // The host struct must be in place before the load action, since a plug-in commonly fetches
    // its suites while handling it. The plug-in receives a pointer into this object, not a copy.
    setHost();
    return action(kOfxActionLoad, nullptr);
}

OfxStatus TestHost::unload()
{
    return action(kOfxActionUnload, nullptr);
}

OfxStatus TestHost::describe()
{
    return action(kOfxActionDescribe, descriptor_->handle());
}

OfxStatus TestHost::describeInContext(const std::string& context)
{
    // Argument sets live on the stack, so their handles are valid only until the action returns.
    PropertySet inArgs(&violations_);
    inArgs.setString(kOfxImageEffectPropContext, 0, context.c_str());
    // Uses the same descriptor as describe, so definitions add up. A second context that defines
    // an already known clip or parameter name gets kOfxStatErrExists.
    return action(kOfxImageEffectActionDescribeInContext, descriptor_->handle(), inArgs.handle());
}

Effect* TestHost::createInstance(OfxStatus* status)
{
    auto instance = std::make_unique<Effect>(this, true, &violations_);
    instance->copyFrom(*descriptor_);
    // Set after the copy, so a context copied from the descriptor can't replace it. Instances are
    // always created in the filter context.
    instance->props().setString(kOfxImageEffectPropContext, 0, kOfxImageEffectContextFilter);
    const OfxStatus s = action(kOfxActionCreateInstance, instance->handle());
    if (status)
        *status = s;
    // Both statuses count as success. On any other the new effect is freed on return and no
    // destroy action is sent, while the caller can still read the reason from status.
    if (s != kOfxStatOK && s != kOfxStatReplyDefault)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    instances_.push_back(std::move(instance));
    return instances_.back().get();
}

OfxStatus TestHost::destroyInstance(Effect* instance)
{
    // The action comes first because the plug-in still needs the handle while cleaning up. The
    // effect is freed whatever status comes back, so the caller's pointer is dead afterwards.
    const OfxStatus s = action(kOfxActionDestroyInstance, instance->handle());
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = instances_.begin(); it != instances_.end(); ++it) {
        if (it->get() == instance) {
            instances_.erase(it);
            break;
        }
    }
    return s;
}

OfxStatus TestHost::beginInstanceChanged(Effect* instance, const std::string& reason)
{
    PropertySet inArgs(&violations_);
    inArgs.setString(kOfxPropChangeReason, 0, reason.c_str());
    return action(kOfxActionBeginInstanceChanged, instance->handle(), inArgs.handle());
}

OfxStatus TestHost::instanceChanged(Effect* instance, const std::string& name, const std::string& reason,
                                    const std::string& type)
{
    PropertySet inArgs(&violations_);
    inArgs.setString(kOfxPropType, 0, type.c_str());
    inArgs.setString(kOfxPropName, 0, name.c_str());
    inArgs.setString(kOfxPropChangeReason, 0, reason.c_str());
    // The change is always reported at time 0, unlike render, which takes its time from the
    // caller.
    inArgs.setDouble(kOfxPropTime, 0, 0.0);
    return action(kOfxActionInstanceChanged, instance->handle(), inArgs.handle());
}

OfxStatus TestHost::endInstanceChanged(Effect* instance, const std::string& reason)
{
    PropertySet inArgs(&violations_);
    inArgs.setString(kOfxPropChangeReason, 0, reason.c_str());
    return action(kOfxActionEndInstanceChanged, instance->handle(), inArgs.handle());
}

OfxStatus TestHost::render(Effect* instance, double time, const OfxRectI& window)
{
    PropertySet inArgs(&violations_);
    inArgs.setDouble(kOfxPropTime, 0, time);
    // The window is one property with four values in the order x1, y1, x2, y2, the same order
    // fetchImage uses for bounds.
    const int w[4] = {window.x1, window.y1, window.x2, window.y2};
    for (int i = 0; i < 4; ++i)
        inArgs.setInt(kOfxImageEffectPropRenderWindow, i, w[i]);
    return action(kOfxImageEffectActionRender, instance->handle(), inArgs.handle());
}

std::vector<HostMessage> TestHost::messages() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

void TestHost::addMessage(HostMessage message)
{
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(std::move(message));
}

int TestHost::unreleasedImages() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts fetches, not images: the same image fetched twice and released once still gives 1.
    return static_cast<int>(fetchedImages_.size());
}

OfxStatus TestHost::fetchImage(Clip* clip, OfxPropertySetHandle* handle)
{
    const auto image = clip->image();
    if (!image)
        return kOfxStatFailed;
    // Each fetch makes a new property set, so every fetch needs its own release.
    auto props = std::make_unique<PropertySet>(&violations_, this);
    props->setString(kOfxImageEffectPropPixelDepth, 0, image->spec().depth.c_str());
    props->setString(kOfxImageEffectPropComponents, 0, image->spec().components.c_str());
    props->setInt(kOfxImagePropRowBytes, 0, image->rowBytes());
    const OfxRectI& b = image->spec().bounds;
    const int bounds[4] = {b.x1, b.y1, b.x2, b.y2};
    for (int i = 0; i < 4; ++i)
        props->setInt(kOfxImagePropBounds, i, bounds[i]);
    // The set holds just the raw address, so the clip or the test must keep the image alive until
    // the release. With nullData the other properties stay valid and only the data pointer is
    // null.
    props->setPointer(kOfxImagePropData, 0, image->spec().nullData ? nullptr : image->data());
    *handle = props->handle();
    {
        // The global lock is released before the host's own lock is taken, here and in
        // releaseImage, so the two are never nested.
        std::lock_guard<std::mutex> lock(imageOwnersMutex);
        imageOwners[*handle] = this;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // std::move is only a cast, so props.get() still gives the address used as the key. From here
    // the map owns the set, and the handle stays valid until its release.
    fetchedImages_[props.get()] = std::move(props);
    return kOfxStatOK;
}

OfxStatus TestHost::releaseImage(OfxPropertySetHandle handle)
{
    {
        std::lock_guard<std::mutex> lock(imageOwnersMutex);
        imageOwners.erase(handle);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The handle serves only as a key to look up, so one this host does not hold erases nothing
    // and answers kOfxStatErrBadHandle.
    return fetchedImages_.erase(PropertySet::from(handle)) ? kOfxStatOK : kOfxStatErrBadHandle;
}

TestHost* TestHost::imageOwner(OfxPropertySetHandle handle)
{
    std::lock_guard<std::mutex> lock(imageOwnersMutex);
    const auto it = imageOwners.find(handle);
    return it == imageOwners.end() ? nullptr : it->second;
}

} // namespace Kesto::OFXTest
