#pragma once

// The size a widget face is given, and the rule that turns the dock's height,
// its padding and a widget's height fraction into the widget's height.

namespace pierlane {

struct WidgetMetrics {
    // Points. A face lays itself out inside height x width and never computes
    // its own size.
    double height = 0;
    double width = 0;

    // The widget's height: its fraction (read as if clamped to 0.65...1, a
    // fraction that is not finite counting as 0.65) of the dock's inner height
    // (dockHeight - 2 x padding, raised to 36 when smaller or not a number),
    // never below 36 points nor above that inner height. Pure and
    // allocation-free: it runs for every widget on every layout pass.
    static double resolvedHeight(double dockHeight, double padding, double fraction);

    friend bool operator==(const WidgetMetrics&, const WidgetMetrics&) = default;
};

} // namespace pierlane
