#pragma once

#include <cstdint>

namespace Kesto::VRPC {

// A process handle; on Linux it is the pid itself.
using ProcessHandle = uint64_t;

ProcessHandle selfPID();
ProcessHandle processFromNumber(uint64_t pid);

// True while the process runs. A dead child that was not reaped yet (a zombie) counts as
// dead. Handle 0 means "not known" and counts as alive.
bool isProcessAlive(ProcessHandle process);

} // namespace Kesto::VRPC
