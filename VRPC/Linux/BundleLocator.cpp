/*
 * Remembers where the running module lies and which bundle identifier it was given, and derives
 * the bundle root from the module path. The path has to be recorded first, by address or directly;
 * until then the path and the root are empty. Path and identifier share one mutex and are returned
 * as copies.
 */
#include "VRPC/Linux/BundleLocator.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

namespace Kesto::VRPC {

namespace {

// Function-local statics are built on first use, so these values can be set while other static
// objects are still being initialised.
std::mutex& pathMutex()
{
    static std::mutex m;
    return m;
}

std::string& modulePath()
{
    static std::string path;
    return path;
}

std::string& bundleIdentifier()
{
    static std::string identifier;
    return identifier;
}

std::string absolutePath(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    std::vector<char> cwd(4096);
    while (!::getcwd(cwd.data(), cwd.size())) {
        // ERANGE means the buffer is too small, so it doubles from 4096 bytes; on another error
        // the path stays relative.
        if (errno != ERANGE)
            return path;
        cwd.resize(cwd.size() * 2);
    }
    std::string dir = cwd.data();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir + path;
}

// Splits "a/b/c" into ("a/b", "c"); a path without '/' has no parent.
bool splitLast(const std::string& path, std::string& parent, std::string& name)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    parent = path.substr(0, slash);
    name = path.substr(slash + 1);
    return true;
}

} // namespace

void locate_self_module(const void* address)
{
    Dl_info info{};
    if (::dladdr(address, &info) && info.dli_fname)
        set_self_module_path(info.dli_fname);
}

void set_self_module_path(const std::string& path)
{
    const std::string absolute = absolutePath(path);
    std::lock_guard<std::mutex> lock(pathMutex());
    modulePath() = absolute;
}

std::string self_module_path()
{
    std::lock_guard<std::mutex> lock(pathMutex());
    return modulePath();
}

// Strips three levels and checks the two fixed names: "/p/A/Contents/Linux-x86-64/a.so" gives
// "/p/A", while "/p/A/a.so" gives an empty string.
std::string bundle_root_of(const std::string& path)
{
    std::string platformDir, file, contentsDir, platformName, root, contentsName;
    if (!splitLast(path, platformDir, file) || file.empty())
        return {};
    if (!splitLast(platformDir, contentsDir, platformName) || platformName != "Linux-x86-64")
        return {};
    if (!splitLast(contentsDir, root, contentsName) || contentsName != "Contents")
        return {};
    return root;
}

std::string self_bundle_root()
{
    return bundle_root_of(self_module_path());
}

void set_self_bundle_identifier(const std::string& identifier)
{
    std::lock_guard<std::mutex> lock(pathMutex());
    bundleIdentifier() = identifier;
}

std::string self_bundle_identifier()
{
    std::lock_guard<std::mutex> lock(pathMutex());
    return bundleIdentifier();
}

} // namespace Kesto::VRPC
