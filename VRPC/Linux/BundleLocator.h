#pragma once

#include <string>

namespace Kesto::VRPC {

// Finds the bundle around the running plug-in. The shared object sits at
// <root>/Contents/Linux-x86-64/<file>; its path is taken as the loader reports it,
// without resolving symbolic links, so a bundle reached through a link is that link.

// Records the path of the module that holds `address` (dladdr). A relative path is made
// absolute against the current directory now, because the host may change directory later.
void locate_self_module(const void* address);

// Sets the module path directly; a relative path is made absolute as above.
void set_self_module_path(const std::string& path);

std::string self_module_path();

// The bundle root of a module path, or "" when the file is not inside a bundle.
std::string bundle_root_of(const std::string& modulePath);

// The bundle root of the recorded module, or "" when there is none.
std::string self_bundle_root();

// The identifier of that bundle. The library knows no product: the plug-in hands its
// identifier over when it is loaded, and the library only names it in its traces.
void set_self_bundle_identifier(const std::string& identifier);
std::string self_bundle_identifier();

} // namespace Kesto::VRPC
