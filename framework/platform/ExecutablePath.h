#pragma once

#include <string>

namespace Kesto::Platform {

// Path of the running executable as the kernel reports it through /proc/self/exe
// (links already resolved by the kernel), whole at any length; empty when it cannot be read.
std::string executablePath();

// executablePath() passed through realpath(); falls back to the unresolved path when
// realpath fails, and is empty only when the kernel gave nothing.
std::string resolvedExecutablePath();

// The bundle directory that holds an executable. A program laid out as
// <bundle>/Contents/Linux-x86-64/<exe> belongs to <bundle>; any other program is its
// own bundle, represented by the directory it lives in.
std::string bundleDirForExecutable(const std::string &exePath);

} // namespace Kesto::Platform
