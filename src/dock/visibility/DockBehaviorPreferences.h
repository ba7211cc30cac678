#pragma once

// How the user wants the dock to behave, read from the user defaults: never
// written as a whole; the settings write the keys one by one and the
// visibility controller reads the value anew when the defaults change.

#include "foundation/RawValue.h"

#include <QString>

namespace pierlane {

class UserDefaults;

// On which Spaces the dock panel lives: every one, or whichever is active.
enum class DockSpacePolicy { all, active };
// On which display the dock is shown: the primary one, or the one at whose
// bottom edge the pointer arrives.
enum class DockDisplayPolicy { primary, edge };

// Raw values are the case names; building one matches them exactly,
// case-sensitively.
QString rawValue(DockSpacePolicy policy);
template <> std::optional<DockSpacePolicy> fromRawValue<DockSpacePolicy>(const QString& raw);
template <> const std::vector<DockSpacePolicy>& allCases<DockSpacePolicy>();
QString rawValue(DockDisplayPolicy policy);
template <> std::optional<DockDisplayPolicy> fromRawValue<DockDisplayPolicy>(const QString& raw);
template <> const std::vector<DockDisplayPolicy>& allCases<DockDisplayPolicy>();

struct DockBehaviorPreferences {
    static inline const QString autoHideKey = QStringLiteral("autoHideDock");
    static inline const QString spacePolicyKey = QStringLiteral("dockSpacePolicy");
    static inline const QString displayPolicyKey = QStringLiteral("dockDisplayPolicy");
    static inline const QString revealDelayKey = QStringLiteral("dockRevealDelay");
    static inline const QString hideDelayKey = QStringLiteral("dockHideDelay");
    static inline const QString animationDurationKey = QStringLiteral("dockAnimationDuration");
    static inline const QString hideFullscreenKey = QStringLiteral("dockHideFullscreen");
    static inline const QString hideWhenOverlappedKey = QStringLiteral("dockHideOverlap");
    static inline const QString spaceCoverageVersionKey = QStringLiteral("dockSpaceCoverageVersion");
    static inline const QString fastRevealMigratedKey = QStringLiteral("fastFullscreenRevealMigrated");
    static inline const QString comfortableRevealMigratedKey = QStringLiteral("comfortableFullscreenRevealMigrated");
    static constexpr double defaultRevealDelay = 0.28;
    static constexpr double defaultHideDelay = 0.5;
    static constexpr double defaultAnimationDuration = 0.22;

    bool autoHide = false;
    DockSpacePolicy space = DockSpacePolicy::all;
    DockDisplayPolicy display = DockDisplayPolicy::edge;
    double hideDelay = defaultHideDelay;                 // seconds, 0 to 2
    double revealDelay = defaultRevealDelay;             // seconds, 0.08 to 2: edge dwell over full screen
    double animationDuration = defaultAnimationDuration; // seconds, 0 to 0.6
    bool hideFullscreen = true;
    bool hideWhenOverlapped = false;

    DockBehaviorPreferences() = default;
    // A missing or unreadable value takes its default; the durations are
    // clamped (a value that is not finite takes the lower bound).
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
