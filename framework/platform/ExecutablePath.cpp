#include "framework/platform/ExecutablePath.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace Kesto::Platform {

namespace {
constexpr size_t kExePathBufferSize = 1025;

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
    char buffer[kExePathBufferSize];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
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
