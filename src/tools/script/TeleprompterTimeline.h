#pragma once

// The position of timed reading: how far the laid-out script has scrolled,
// how far it can scroll and how fast. Every change first brings the position
// up to the time it is given, so that a change of speed or height never loses
// or repeats scrolled distance. Times are seconds of one monotonic clock.

#include <optional>

namespace pierlane {

struct TeleprompterTimeline {
    static constexpr double defaultSpeed = 28;
    static constexpr double minimumSpeed = 8;
    static constexpr double maximumSpeed = 100;

    // Points scrolled from the top of the text; never above maximumOffset.
    double offset = 0;
    // Seconds spent scrolling since the last reset.
    double elapsed = 0;
    // The scrollable height; 0 until the text has been laid out.
    double maximumOffset = 0;
    // Points per second, minimumSpeed to maximumSpeed.
    double speed = defaultSpeed;
    bool isRunning = false;
    // The time the position is brought up to; present exactly while running.
    std::optional<double> lastSample;

    // Brings the position up to `t`: only while running, for a finite time
    // not before the last sample; stops by itself at the end.
    void advance(double t);
    // Starts at `t` when `t` is finite, it is stopped and there is room left.
    void start(double t);
    // Advances to `at`, then takes the speed clamped to 8...100 (non-finite: 28).
    void setSpeed(double speed, double at);
    // Advances to `at`, then takes the height (negative or non-finite: 0),
    // keeps the offset within it and stops when no room is left.
    void setMaximumOffset(double height, double at);
    // Advances to `at` and stops, wherever the position is.
    void pause(double at);
    // Back to the start, stopped; the maximum offset and speed are kept.
    void reset();

    static double clampedSpeed(double speed);

    friend bool operator==(const TeleprompterTimeline&, const TeleprompterTimeline&) = default;

private:
    // The advance without its stop at the end.
    void bringUpTo(double t);
    void stop();
};

} // namespace pierlane
