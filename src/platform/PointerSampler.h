#pragma once

// What a screen recording samples of the pointer twenty times a second:
// where it is on the screen, whether the primary button is held, and a
// running count of primary-button presses, so that a click between two
// readings is never missed. Reading costs no more than a question to the
// system; nothing is watched while nobody reads.

#include <QPoint>
#include <QtGlobal>

#include <optional>

namespace pierlane {

class PointerSampler {
public:
    struct State {
        // In screen pixels, origin at the top-left corner of the whole
        // screen; none when it cannot be told (no display, the pointer on
        // another X screen).
        std::optional<QPoint> location;
        bool primaryButtonDown = false;

        friend bool operator==(const State&, const State&) = default;
    };

    virtual ~PointerSampler() = default;

    // The pointer and its primary button now.
    virtual State state() = 0;
    // Presses of the primary button counted so far; wraps around at 2³².
    // Only a change between two readings means anything.
    virtual quint32 primaryButtonPresses() = 0;
};

} // namespace pierlane
