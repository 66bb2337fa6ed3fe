#pragma once

#include <chrono>

namespace Kesto {

// The render server's process: command line, logging, application object, the slave
// broker with the request dispatcher, the main loop and the shut-down. Returns the exit
// code: 0 after a handled option or a normal end, 1 without the three positional
// arguments (base path, trace-log path, log-file path), 2 when the broker cannot be made.
int serverMain(int argc, char **argv);

// Makes the application object and installs its style, unless an application exists.
// Runs on the main thread only.
void ensureApplication();
// Deletes the application object, if there is one.
void destroyApplication();

// How long the shut-down waits for render threads, and then for the last handle to the
// broker, before it gives up and ends the process without tearing anything down.
void setShutdownWait(std::chrono::milliseconds wait);
std::chrono::milliseconds shutdownWait();

} // namespace Kesto
