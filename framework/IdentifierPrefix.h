#pragma once

#include <cstddef>
#include <string>

namespace Kesto {

// Reverse-domain prefix of the maker's identifiers. The application's organisation domain
// and the plug-in bundle's identifier are both derived from it, so the two deliverables
// agree on it; header-only, so the plug-in uses it without linking the framework.
inline constexpr char kIdentifierPrefix[] = "org.vyrovideo.";

// The maker's internet domain: the prefix's labels in reverse order ("vyrovideo.org").
inline std::string organizationDomain()
{
    std::string domain;
    const std::string prefix(kIdentifierPrefix);
    std::size_t begin = 0;
    while (begin < prefix.size()) {
        std::size_t end = prefix.find('.', begin);
        if (end == std::string::npos)
            end = prefix.size();
        if (end > begin)
            domain.insert(0, prefix.substr(begin, end - begin) + (domain.empty() ? "" : "."));
        begin = end + 1;
    }
    return domain;
}

} // namespace Kesto
