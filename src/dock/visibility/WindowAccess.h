#pragma once

// Access to other applications' windows, as the user grants it.

namespace pierlane::WindowAccess {

// Asks the user for access to other applications' windows, the way the
// desktop offers it: the permission focus bracket around the desktop's prompt
// and its settings page. Does not wait for the answer. X11 grants the access
// without asking, so there is no prompt to show; the settings hand-off is
// still offered. Main thread.
void request();

} // namespace pierlane::WindowAccess
