#pragma once

// Whether the window state of the dock's screen may be trusted. After the
// situation became uncertain (a desktop switch, a return from full screen, a
// new screen) the gate waits for a verified reading, or for an unverified one
// that stays the same for a moment, and stops waiting at a readiness
// deadline. Times are seconds on the controller's monotonic clock.

#include <optional>

namespace pierlane {

struct WindowStateGate {
    static constexpr double readinessWindow = 0.8; // the deadline after an invalidation
    static constexpr double stabilityWindow = 0.12; // an unverified reading must hold this long

    int generation = 0;                      // raised by every invalidation
    bool isReady = false;                    // a reading was accepted since the last invalidation
    std::optional<double> readinessDeadline; // when waiting stops
    bool returningFromFullscreen = false;    // invalidated because full screen ended
    bool needsStableFallback = false;        // an unverified reading must prove stable
    std::optional<bool> acceptedFullscreen;  // the full-screen value accepted last
    std::optional<bool> fallbackFullscreen;  // the unverified value being watched
    std::optional<double> fallbackSince;     // since when it has been seen

    bool ready() const { return isReady; }

    bool operator==(const WindowStateGate&) const = default;

    void invalidate(double now, bool returning)
    {
        ++generation;
        isReady = false;
        readinessDeadline = now + readinessWindow;
        returningFromFullscreen = returning;
        needsStableFallback = true;
        fallbackFullscreen.reset();
        fallbackSince.reset();
    }

    // Sets the deadline when the gate waits without one.
    void arm(double now)
    {
        if (!isReady && !readinessDeadline)
            readinessDeadline = now + readinessWindow;
    }

    // Offers a reading of `fullscreen`; `acceptNow` for a verified reading
    // or one taken during a desktop switch. Answers whether it may be
    // accepted (the caller then calls accept()).
    bool offer(bool fullscreen, bool acceptNow, double now)
    {
        if (acceptNow || (!needsStableFallback && acceptedFullscreen == fullscreen))
            return true;
        if (!fallbackSince || !fallbackFullscreen || *fallbackFullscreen != fullscreen) {
            fallbackFullscreen = fullscreen;
            fallbackSince = now;
            return false;
        }
        // Compared the way the window is formed, so that a look exactly one
        // window later counts.
        return now >= *fallbackSince + stabilityWindow;
    }

    void accept(bool fullscreen)
    {
        needsStableFallback = false;
        acceptedFullscreen = fullscreen;
        fallbackFullscreen.reset();
        fallbackSince.reset();
        isReady = true;
        readinessDeadline.reset();
    }

    // At the deadline: takes `fullscreen` when still waiting for the same
    // generation. Answers whether it did.
    bool expire(int expectedGeneration, bool fullscreen, double now)
    {
        if (expectedGeneration != generation || isReady || !readinessDeadline || now < *readinessDeadline)
            return false;
        acceptedFullscreen = fullscreen;
        needsStableFallback = true;
        fallbackFullscreen.reset();
        fallbackSince.reset();
        isReady = true;
        readinessDeadline.reset();
        returningFromFullscreen = false;
        return true;
    }
};

} // namespace pierlane
