#pragma once

// Who the plug-in says it is. Qt-free and header-only: the plug-in links no Qt. The VRPC
// library gets the bundle identifier handed over at load time and never includes this.

#include "framework/IdentifierPrefix.h"

#include <cctype>
#include <string>

namespace Kesto::OFX {

inline constexpr char kProductName[] = "Kesto Vyro Video";
inline constexpr char kMakerWord[] = "Kesto";

inline constexpr unsigned kPluginVersionMajor = 1;
inline constexpr unsigned kPluginVersionMinor = 103;

// The values the bundle reports about itself in the product header of user errors.
inline constexpr char kBundleExecutable[] = "VyroVideo.ofx";
inline constexpr char kBundleVersion[] = "1.103";

// The product name without the maker's leading "Kesto ".
inline std::string productLabel()
{
    const std::string name = kProductName;
    const std::string maker = std::string(kMakerWord) + " ";
    return name.compare(0, maker.size(), maker) == 0 ? name.substr(maker.size()) : name;
}

// The maker's prefix, then the label without spaces and in lower case: "org.vyrovideo.vyrovideo".
inline std::string pluginIdentifier()
{
    std::string id = kIdentifierPrefix;
    for (unsigned char c : productLabel()) {
        if (c != ' ')
            id += static_cast<char>(std::tolower(c));
    }
    return id;
}

// The bundle carries the plug-in's identifier.
inline std::string bundleIdentifier()
{
    return pluginIdentifier();
}

} // namespace Kesto::OFX
