/*
 * Initialises a thread_local constant from gettid() on each thread's first call.
 */
#include "framework/platform/ThreadId.h"

#include <unistd.h>

namespace Kesto::Platform {

std::int64_t currentThreadId()
{
    thread_local const std::int64_t id = static_cast<std::int64_t>(::gettid());
    return id;
}

} // namespace Kesto::Platform
