/*
 * Extracts two values from the processor description in /proc/cpuinfo: readCpuInfo loads the whole
 * text, and parseCpuInfo goes through it line by line as "key : value" pairs.
 */
#include "framework/platform/CpuInfo.h"

#include <fstream>
#include <sstream>

namespace Kesto::Platform {

namespace {
constexpr size_t kMaxValueBytes = 1023;

std::string trimmed(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}
} // namespace

CpuInfo parseCpuInfo(const std::string &text)
{
    CpuInfo info;
    bool haveBrand = false;
    bool haveFeatures = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // A blank line ends the first processor's block.
        if (trimmed(line).empty()) {
            // Blank lines before either key was found are skipped, so a leading one does not end
            // the search.
            if (haveBrand || haveFeatures)
                break;
            continue;
        }
        // The value starts after the first colon, so later colons stay in it: "model name : A: B"
        // gives "A: B".
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = trimmed(line.substr(0, colon));
        std::string value = trimmed(line.substr(colon + 1));
        if (value.size() > kMaxValueBytes)
            value.resize(kMaxValueBytes);
        // The first occurrence wins, even when its value is empty.
        if (key == "model name" && !haveBrand) {
            info.brand = value;
            haveBrand = true;
        } else if (key == "flags" && !haveFeatures) {
            info.features = value;
            haveFeatures = true;
        }
    }
    return info;
}

CpuInfo readCpuInfo()
{
    std::ifstream file("/proc/cpuinfo");
    if (!file)
        return CpuInfo();
    std::ostringstream text;
    text << file.rdbuf();
    return parseCpuInfo(text.str());
}

} // namespace Kesto::Platform
