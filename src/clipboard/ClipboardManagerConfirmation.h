#pragma once

// The actions of the clipboard history that ask first: clearing and turning
// off remove saved data, and allowing previews lets the application contact
// websites. Whoever asked carries the accepted one out with perform().

namespace pierlane {

class ClipboardManagerService;

enum class ClipboardManagerConfirmation { clear, disable, previews };

// Carries out the accepted action. Clearing and turning off read the general
// pasteboard's change count now (0 for the preview instance) so that what is
// on it at this moment is never captured afterwards. Main thread only.
void perform(ClipboardManagerConfirmation confirmation, ClipboardManagerService& service);

} // namespace pierlane
