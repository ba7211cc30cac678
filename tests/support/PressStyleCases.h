#pragma once

// What a control in the notch's press style shows a moment after the pointer
// came over it or pressed it: the figures the hover and press feedback of
// every self-drawn notch control must match. Hover eases out over 0.12 s,
// press over 0.10 s, both at once under Reduce Motion; a disabled control
// shows neither.

#include <QtGlobal>

namespace pierlane::testsupport {

struct PressStyleCase {
    const char* name;
    bool enabled;
    bool reduceMotion;
    bool increasedContrast;
    bool press; // else hover
    qint64 at;  // ms after the change
    double surface;
    double opacity;
    double scale;
    double brightness;
};

// The ease-out curve cubic-bezier(0, 0, 0.58, 1) half way through.
inline constexpr double pressStyleEaseHalf = 0.684643;

inline constexpr PressStyleCase pressStyleCases[] = {
    {"hover half way", true, false, false, false, 60, 0.06 * pressStyleEaseHalf, 1, 1, 0.035 * pressStyleEaseHalf},
    {"hover at 0.12 s", true, false, false, false, 120, 0.06, 1, 1, 0.035},
    {"hover under Reduce Motion: at once", true, true, false, false, 0, 0.06, 1, 1, 0.035},
    {"hover under Increase Contrast", true, false, true, false, 120, 0.10, 1, 1, 0},
    {"hover while disabled: nothing", false, false, false, false, 120, 0, 0.5, 1, 0},
    {"press half way", true, false, false, true, 50, 0.06, 1 - 0.12 * pressStyleEaseHalf,
     1 - 0.015 * pressStyleEaseHalf, 0.035},
    {"press at 0.10 s", true, false, false, true, 100, 0.06, 0.88, 0.985, 0.035},
    {"press under Reduce Motion: dims at once, no shrink", true, true, false, true, 0, 0.06, 0.88, 1, 0.035},
    {"press under Increase Contrast: no dimming", true, false, true, true, 100, 0.10, 1, 0.985, 0},
    {"press while disabled: nothing", false, false, false, true, 100, 0, 0.5, 1, 0},
};

} // namespace pierlane::testsupport
