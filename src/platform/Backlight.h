#pragma once

// The brightness of a display's backlight, 0 (darkest) to 1 (brightest).
// The app's backend reads the kernel's backlight devices and writes through
// logind where it runs (or the device file where that is permitted); the
// in-memory one lets tests set every value and failure.

#include <QPointF>

#include <optional>

namespace pierlane {

class Backlight {
public:
    virtual ~Backlight() = default;

    // Whether brightness can be read and written on this system at all.
    virtual bool available() const = 0;
    // The display whose light the keys change for a pointer at `pointer`
    // (global coordinates; absent when unknown); absent when there is none.
    virtual std::optional<quint32> display(const std::optional<QPointF>& pointer) const = 0;
    // Absent when the display's brightness cannot be read.
    virtual std::optional<double> brightness(quint32 display) const = 0;
    // False when the change could not be made or sent. Quick: never waits
    // for the system to apply it.
    virtual bool setBrightness(quint32 display, double level) = 0;
};

} // namespace pierlane
