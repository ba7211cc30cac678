#pragma once

// One volume, brightness or output-device change shown in the notch: its
// text, its system symbol name and, for volume and brightness, the level
// from 0 to 1. The service that produces these is not built yet.

#include <QString>

#include <optional>

namespace pierlane {

// The drawing a device notice shows in place of its symbol.
enum class NotchAudioAccessory { earbuds, headphones };

struct NotchAudioFeedback {
    QString title;
    QString symbol;
    std::optional<double> level;

    friend bool operator==(const NotchAudioFeedback&, const NotchAudioFeedback&) = default;

    // ---- Derived for the level display ----
    // Only a device notice (no level, symbol exactly "headphones") asks for a
    // drawing: earbuds when the title names AirPods other than the Max,
    // headphones otherwise. Titles are compared without regard to case.
    std::optional<NotchAudioAccessory> accessory() const
    {
        if (level || symbol != QLatin1String("headphones"))
            return std::nullopt;
        if (!title.contains(QLatin1String("airpod"), Qt::CaseInsensitive))
            return NotchAudioAccessory::headphones;
        return title.contains(QLatin1String("max"), Qt::CaseInsensitive) ? NotchAudioAccessory::headphones
                                                                          : NotchAudioAccessory::earbuds;
    }
};

} // namespace pierlane
