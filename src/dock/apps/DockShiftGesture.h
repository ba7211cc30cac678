#pragma once

// The state of one Shift gesture: holding Shift alone shows the Default
// profile's layout in the dock, a quick tap latches it until the next quick
// tap, and any other input during the hold keeps it only while Shift stays
// down. The value knows nothing of the system: every transition takes what
// the caller read at that moment (the conditions and the event's time) and
// answers the preview signals to send, in order.

#include <optional>
#include <vector>

namespace pierlane {

struct DockShiftGesture {
    // A signal for the peek's `changed` handler: the one case preview(on).
    struct Action {
        bool preview = false;
        bool operator==(const Action&) const = default;
    };
    using Actions = std::vector<Action>;

    // What is true at the moment of an event or tick.
    struct Conditions {
        bool shiftHeld = false;
        bool otherModifierHeld = false; // Control, Alt or Super
        bool enabled = false;           // the peek may run (its `enabled` is set and answers true)
        bool menuOpen = false;          // at least one menu is tracking
        bool keysHeld = false;          // some key other than the modifiers is down
        bool mouseButtonDown = false;

        bool operator==(const Conditions&) const = default;
    };

    // A quick tap is shorter than this many seconds.
    static constexpr double quickTapLimit = 0.249999999;

    bool isDown = false;          // a Shift press is being followed
    bool previewing = false;      // the last signal sent turned the preview on
    bool latched = false;         // the preview stays on after Shift is released
    bool cancelled = false;       // something else happened during this press
    bool previewForPress = false; // this press started as an allowed Shift-alone press
    std::optional<double> pressedAt; // seconds

    bool operator==(const DockShiftGesture&) const = default;

    // No other modifier, enabled, and no menu open unless a press is already
    // being followed.
    bool allowed(const Conditions& now) const;
    // Held keys, a mouse button down or a menu open.
    static bool busy(const Conditions& now);

    // A change of the modifier keys; `shiftKey`: the key that changed is a
    // Shift key; `time`: the event's time in seconds.
    Actions modifierChanged(const Conditions& now, bool shiftKey, double time);
    // A key or mouse button went down or up: a press being followed can no
    // longer toggle the latch.
    void otherInput();
    // The periodic step while Shift is down; ends a press whose release was
    // missed (never toggling the latch) and resets when the peek is disabled.
    Actions tick(const Conditions& now);
    // Ends the press: the preview falls back to the latch.
    Actions release();
    // Forgets the gesture and ends any preview; with Shift held the press
    // stays followed but cancelled, so its release ends quietly.
    Actions reset(bool shiftHeld);
    // Everything false and absent; ends any preview.
    Actions stop();
};

} // namespace pierlane
