#pragma once

// Attaches the quick-actions palette to the open notch's tab bar. The palette
// belongs to the dock's views, which sit beside the notch, so the shell joins
// the two: the bar's "Quick actions…" item opens the palette below its tool
// button, and the bar hears when the palette closes, whatever closed it.

namespace pierlane {

class DockStore;
struct DeskToolsAccess;
class NotchNavigation;
class OverlayPrivacyController;

// The palette's window actions open through `deskTools` (none: nothing).
void attachNotchQuickActions(NotchNavigation& navigation, DockStore& store, DeskToolsAccess* deskTools,
                             OverlayPrivacyController& privacy);

} // namespace pierlane
