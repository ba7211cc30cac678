#pragma once

// How the user wants the dock to behave, read from the user defaults. Only
// the auto-hide switch is read so far; the Space and display policies, the
// delays and the stepping-aside switches are edited by the timing settings
// but not yet acted on by the visibility controller.

#include <QString>

namespace pierlane {

class UserDefaults;

struct DockBehaviorPreferences {
    static inline const QString autoHideKey = QStringLiteral("autoHideDock");
    static inline const QString spacePolicyKey = QStringLiteral("dockSpacePolicy");
    static inline const QString displayPolicyKey = QStringLiteral("dockDisplayPolicy");
    static inline const QString revealDelayKey = QStringLiteral("dockRevealDelay");
    static inline const QString spaceCoverageVersionKey = QStringLiteral("dockSpaceCoverageVersion");
    static inline const QString fastRevealMigratedKey = QStringLiteral("fastFullscreenRevealMigrated");
    static inline const QString comfortableRevealMigratedKey = QStringLiteral("comfortableFullscreenRevealMigrated");
    static constexpr double defaultRevealDelay = 0.28;

    bool autoHide = false;

    DockBehaviorPreferences() = default;
    // A missing or unreadable value takes its default.
    explicit DockBehaviorPreferences(UserDefaults& defaults);

    // Puts the dock on every Space and at the pointer's display edge once;
    // records version 1 under "dockSpaceCoverageVersion" and then never
    // touches the two policies again.
    static void migrateSpaceCoverage(UserDefaults& defaults);
    // Gives a missing reveal delay its default (a stored value is kept) and
    // records both reveal markers; runs at every launch.
    static void migrateRevealResponsiveness(UserDefaults& defaults);

    friend bool operator==(const DockBehaviorPreferences&, const DockBehaviorPreferences&) = default;
};

} // namespace pierlane
