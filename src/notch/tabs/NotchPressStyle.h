#pragma once

// The button style of the notch's small controls (a tab's text buttons, its
// menu buttons, the detach control): white content that brightens under the
// pointer and dims while pressed. A control that is disabled, or shown
// without being live, gives no feedback and rests dimmed. The changes ease out
// over a short time, at once under Reduce Motion.

#include <QColor>

namespace pierlane {

struct NotchPressStyle {
    static constexpr double restingOpacity = 0.88;
    static constexpr double hoveredOpacity = 1.0;
    static constexpr double pressedOpacity = 0.6;
    static constexpr double disabledOpacity = 0.4;
    static constexpr double feedbackDuration = 0.12;

    // The content's colour before the state's opacity is applied.
    static QColor content() { return QColor(255, 255, 255); }

    // The content's opacity. `interactive` is the control's enabled flag
    // together with the host's live flag.
    static double opacity(bool interactive, bool pressed, bool hovered)
    {
        if (!interactive)
            return disabledOpacity;
        if (pressed)
            return pressedOpacity;
        return hovered ? hoveredOpacity : restingOpacity;
    }
};

} // namespace pierlane
