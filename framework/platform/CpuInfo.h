#pragma once

#include <string>

namespace Kesto::Platform {

// The processor description of the log header: the first processor's "model name" and
// "flags" values, each cut to 1023 bytes; an empty member was not found.
struct CpuInfo {
    std::string brand;
    std::string features;
};

// Parses the text of /proc/cpuinfo; only the first processor's block is read.
CpuInfo parseCpuInfo(const std::string &text);

// Reads and parses /proc/cpuinfo; both members are empty when it cannot be read.
CpuInfo readCpuInfo();

} // namespace Kesto::Platform
