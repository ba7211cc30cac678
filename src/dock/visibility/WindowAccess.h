#pragma once

// Access to other applications' windows, as the user grants it.

namespace pierlane::WindowAccess {

// Asks the user for access to other applications' windows, the way the
// desktop offers it: a permission focus session on the window that has the
// focus, around the desktop's prompt and its settings page. Does not wait for
// the answer. X11 grants the access without asking, so there is no prompt to
// show; the settings hand-off is still offered. Answers whether a settings
// page opened; on false the caller shows PermissionSettingsHandoff::failedText.
// Main thread.
bool request();

} // namespace pierlane::WindowAccess
