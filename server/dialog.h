#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace Kesto {

// Hands dialog requests from the broker's receiver thread to the main (GUI) thread, which
// alone may show dialogs. The receiver is released at once: an open dialog must not hold the
// incoming mailbox slot, or renders would queue behind it. Each request is answered with
// S2M_Ok once its dialog has closed.

// Receiver thread: queues a request, or answers it at once when there is no real display or
// the hand-over is closed. Never waits for the dialog.
void requestDialog(uint64_t replyTo);

// Shows the dialog of one request and returns when it has closed.
using DialogRunner = std::function<void()>;

// The product's information box. While it is open it closes itself as soon as the process
// shuts down, so shut-down never waits for a click.
void showAboutBox();

// Main thread: serves the oldest queued request, if any, with `runner`, then answers it.
// Returns whether a request was served.
bool pollDialogRequest(const DialogRunner& runner = showAboutBox);

// Main thread, when the main loop has ended: answers every queued request without a dialog;
// later requests are answered at once.
void closeDialogs();

// Whether dialogs can be seen: a GUI application on a platform other than "offscreen" or
// "minimal".
bool hasRealDisplay();

// Test seams: only tests call these.

// Forces the answer of hasRealDisplay; nullopt asks the platform again.
void setRealDisplayForTesting(std::optional<bool> real);

// Opens the hand-over again and forgets queued requests.
void resetDialogsForTesting();

} // namespace Kesto
