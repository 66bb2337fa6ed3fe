#pragma once

#include <cstdint>
#include <string>

namespace Kesto {

// The operating-system line of the render server's start-up trace. The processor count
// and memory size follow only when `withMachine` is set; the RAM figure is whole MiB.
std::string systemInfoText(const std::string &os, int major, int minor, int patch, long cpus,
                           uint64_t ramBytes, bool withMachine);

// A kernel release such as "6.1.0-28-amd64" as major, minor and patch: the digits of each
// dotted part up to its first other character; a missing or empty part is 0.
struct ReleaseNumbers
{
    int major = 0;
    int minor = 0;
    int patch = 0;
};
ReleaseNumbers parseRelease(const std::string &release);

// systemInfoText for this machine, from uname() and sysconf(); the processor and memory
// part is always present on Linux.
std::string systemInfo();

// Chooses Qt's platform when QT_QPA_PLATFORM holds none (unset or empty, which Qt ignores as
// well): without a display (DISPLAY and WAYLAND_DISPLAY unset or empty) the offscreen
// platform; with one, an ordered list that tries the named displays (X before Wayland, as
// Qt 5 does by default) and ends with the offscreen platform. Qt takes the first entry that
// starts, so a display that is named but gone leaves the server without dialogs instead of
// ending it. Call before the application object exists. Returns whether it set anything.
bool selectQtPlatform();

} // namespace Kesto
