#pragma once

class QLoggingCategory;

namespace Kesto::GUI {

// The logging category "lib.gui" of the widgets and painting services. Made on first use
// (thread-safe) and kept until process exit.
const QLoggingCategory& guiLog();

} // namespace Kesto::GUI
