/*
 * Asks the environment first, then the password database through the reentrant getpwuid_r.
 */
#include "framework/platform/HomeDirectory.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace Kesto::Platform {

QString lookUpHomeDirectory()
{
    if (const char *home = std::getenv("HOME"))
        return QString::fromLocal8Bit(home);

    // sysconf may give -1 for no fixed limit. The buffer holds the text pw_dir points to, so it
    // must outlive the conversion.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    struct passwd entry;
    struct passwd *result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result
        && result->pw_dir)
        return QString::fromLocal8Bit(result->pw_dir);
    return QString();
}

} // namespace Kesto::Platform
