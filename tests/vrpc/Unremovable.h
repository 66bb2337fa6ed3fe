#pragma once

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Kesto::VRPC::Testing {

// Turns a mailbox file into one that is there but cannot be removed: a directory takes its
// place, and unlink(2) fails on it with EISDIR for as long as it stays. Taking away write
// permission would not do, since the tests may run as root; and a file that has merely gone
// counts as removed. Returns false when the swap failed.
inline bool make_unremovable(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 && ::mkdir(path.c_str(), 0700) == 0;
}

} // namespace Kesto::VRPC::Testing
