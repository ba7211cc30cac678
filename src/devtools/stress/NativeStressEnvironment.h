#pragma once

// What the stress probes work over: the preview store's environment and the
// few backends of the session they read beside it (the notifications the
// dock surface follows, the compositor, the window manager's view of the
// dock panel and the desktop, the behaviour preferences, the notch's
// settings, and the machine's thermal state and power mode). The
// composition root fills it in; a test hands in-memory ones.

#include "dock/model/DockStore.h"
#include "dock/services/DockUtilityServices.h"
#include "dock/services/DockAgentServices.h"

#include <QString>

#include <functional>
#include <memory>

namespace pierlane {

class AppNotifications;
class DesktopState;
class DockWindowRole;
class KeyboardMonitor;
class NotchPreferences;
class OverlayPrivacyController;
class PointerMonitor;
class PowerSources;
class SettingsPageRegistry;
class ThermalSensors;
class UserDefaults;
class WindowCompositing;

struct NativeStressEnvironment {
    DockStoreEnvironment store;
    // What the preview store's utility services are made over.
    DockUtilityServicesEnvironment utilities;
    // What the probes' agents' services read (the session's readers).
    DockAgentServicesEnvironment agents;
    AppNotifications* notifications = nullptr; // required
    WindowCompositing* compositing = nullptr;
    // Which desktop the window manager keeps the probe's panel on, and which
    // one is current; absent: no window manager to ask, and every window
    // counts as on the current one. Only read: the panel is a tool window of
    // the probe's own, not the product's dock-type window.
    DockWindowRole* windowRole = nullptr;
    DesktopState* desktop = nullptr;
    PointerMonitor* pointer = nullptr;
    KeyboardMonitor* keyboard = nullptr;
    // The dock behaviour preferences are read from here; required.
    UserDefaults* defaults = nullptr;
    // The notch's settings the probe's notch surface reads; required for
    // the notch probe.
    NotchPreferences* notchPreferences = nullptr;
    // The capture-privacy registry the notch surface answers to; required
    // for the notch probe.
    OverlayPrivacyController* privacy = nullptr;
    // The settings probe: the features' settings pages, and a preferences
    // suite of its own kept in the file at the path given (created empty),
    // which the probe removes at the end.
    const SettingsPageRegistry* settingsPages = nullptr;
    std::function<std::unique_ptr<UserDefaults>(const QString& file)> makeSuite;
    ThermalSensors* thermal = nullptr;
    PowerSources* power = nullptr;
    // The system's version text for the reports.
    QString operatingSystem;
};

// The readings every report carries beside its measurements.
namespace NativeStressFacts {

// 0 nominal, 1 fair, 2 serious, 3 critical (nominal without sensors).
int thermalState(ThermalSensors* sensors);
bool lowPowerMode(PowerSources* power);
// No outside screen recorder is looked for on this system: always false.
bool screenStudioRunning();

} // namespace NativeStressFacts

} // namespace pierlane
