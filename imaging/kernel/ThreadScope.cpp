/*
 * Both bodies are empty here and kept out of line.
 */
#include "imaging/kernel/ThreadScope.h"

namespace Kesto {

ThreadScope::ThreadScope() = default;

ThreadScope::~ThreadScope() = default;

} // namespace Kesto
