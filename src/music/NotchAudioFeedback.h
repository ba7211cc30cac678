#pragma once

// One volume, brightness or output-device change shown in the notch: its
// text, its system symbol name and, for volume and brightness, the level
// from 0 to 1. The service that produces these is not built yet.

#include <QString>

#include <optional>

namespace pierlane {

struct NotchAudioFeedback {
    QString title;
    QString symbol;
    std::optional<double> level;

    friend bool operator==(const NotchAudioFeedback&, const NotchAudioFeedback&) = default;
};

} // namespace pierlane
