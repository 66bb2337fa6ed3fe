#include "framework/platform/ExecutablePath.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace Kesto::Platform {

namespace {
constexpr size_t kFirstBufferSize = 1025;
// Far beyond any path the kernel reports for /proc/self/exe; only a bound for the loop.
constexpr size_t kLargestBufferSize = size_t(1) << 20;

std::string parentOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string lastComponent(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

std::string executablePath()
{
    // readlink cuts the path to the buffer without saying so: a result that fills the
    // buffer may have been cut, so it is read again into a larger one.
    std::string buffer(kFirstBufferSize, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length <= 0)
            return std::string();
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            return buffer;
        }
        if (buffer.size() >= kLargestBufferSize)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string resolvedExecutablePath()
{
    const std::string path = executablePath();
    if (path.empty())
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return path;
    return std::string(resolved);
}

std::string bundleDirForExecutable(const std::string &exePath)
{
    const std::string exeDir = parentOf(exePath);
    const std::string contents = parentOf(exeDir);
    if (lastComponent(exeDir) == "Linux-x86-64" && lastComponent(contents) == "Contents")
        return parentOf(contents);
    return exeDir;
}

} // namespace Kesto::Platform
