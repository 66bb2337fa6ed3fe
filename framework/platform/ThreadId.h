#pragma once

#include <cstdint>

namespace Kesto::Platform {

// The kernel's id of the calling thread (the one `ps -L` and debuggers show). Asked of
// the kernel once per thread and kept, since log lines need it for every message.
std::int64_t currentThreadId();

} // namespace Kesto::Platform
