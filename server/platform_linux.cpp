/*
 * Builds the operating-system text of the server and picks Qt's platform plug-in from the
 * environment. The text is gathered in one direction: uname() supplies the name and release, the
 * release is cut into three numbers, sysconf() supplies processors and memory, and a pure
 * formatting function joins them. The platform choice shares nothing with that path; it works only
 * through the process environment.
 */
#include "server/platform_linux.h"

#include <fmt/format.h>

#include <cstdlib>
#include <sys/utsname.h>
#include <unistd.h>

namespace Kesto {

std::string systemInfoText(const std::string &os, int major, int minor, int patch, long cpus,
                           uint64_t ramBytes, bool withMachine)
{
    std::string text = fmt::format("{} {}.{}.{} (x86_64)", os, major, minor, patch);
    // Shifting right by 20 divides by 1048576 and drops the remainder, so 8589934592 bytes print
    // as 8192.
    if (withMachine)
        text += fmt::format("  Processors:{} RAM:{}Mb", cpus, ramBytes >> 20);
    return text;
}

// "6.1.0-28-amd64" gives 6, 1 and 0, and the '-' ends the scan. "6.x" gives 6, 0, 0, because the
// second part has no digits.
ReleaseNumbers parseRelease(const std::string &release)
{
    int parts[3] = {0, 0, 0};
    size_t pos = 0;
    for (int &part : parts) {
        long value = 0;
        bool digits = false;
        while (pos < release.size() && release[pos] >= '0' && release[pos] <= '9') {
            // Kernel numbers are small; stop growing rather than overflow on a hostile string.
            if (value < 100000000)
                value = value * 10 + (release[pos] - '0');
            digits = true;
            ++pos;
        }
        part = int(value);
        // The next part follows only a '.' right behind this part's digits.
        if (!digits || pos >= release.size() || release[pos] != '.')
            break;
        ++pos;
    }
    return {parts[0], parts[1], parts[2]};
}

std::string systemInfo()
{
    std::string os = "Linux";
    ReleaseNumbers numbers;
    struct utsname name;
    if (::uname(&name) == 0) {
        os = name.sysname;
        numbers = parseRelease(name.release);
    }
    const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf() returns -1 on failure, so both factors are checked before they are cast to
    // unsigned.
    const uint64_t ram = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
    return systemInfoText(os, numbers.major, numbers.minor, numbers.patch, cpus, ram, true);
}

namespace {

bool unsetOrEmpty(const char *name)
{
    const char *value = std::getenv(name);
    return !value || !*value;
}

} // namespace

bool selectQtPlatform()
{
    // A platform already named in the environment wins and is left as it is.
    if (!unsetOrEmpty("QT_QPA_PLATFORM"))
        return false;
    std::string platforms;
    if (!unsetOrEmpty("DISPLAY"))
        platforms += "xcb;";
    if (!unsetOrEmpty("WAYLAND_DISPLAY"))
        platforms += "wayland;";
    // With only WAYLAND_DISPLAY set the list becomes "wayland;offscreen".
    platforms += "offscreen";
    ::setenv("QT_QPA_PLATFORM", platforms.c_str(), 1);
    return true;
}

} // namespace Kesto
