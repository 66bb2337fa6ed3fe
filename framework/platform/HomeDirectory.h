#pragma once

#include <QString>

namespace Kesto::Platform {

// The user's home directory: $HOME when set, else the password database entry of the
// current user, else empty. Read afresh on every call; callers cache it.
QString lookUpHomeDirectory();

} // namespace Kesto::Platform
