#pragma once

namespace Kesto {

// Reverse-domain prefix of the maker's identifiers. The application's organisation domain
// and the plug-in bundle's identifier are both derived from it, so the two deliverables
// agree on it; header-only, so the plug-in uses it without linking the framework.
inline constexpr char kIdentifierPrefix[] = "org.vyrovideo.";

} // namespace Kesto
