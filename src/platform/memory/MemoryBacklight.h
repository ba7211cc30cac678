#pragma once

// A backlight in memory: one value per display, every write recorded. A
// write changes the value unless the display ignores writes (it then stays
// where it is, as a panel that cannot reach the level would).

#include "platform/Backlight.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace pierlane {

class MemoryBacklight final : public Backlight {
public:
    struct Write {
        quint32 display = 0;
        double level = 0;
        bool operator==(const Write&) const = default;
    };

    bool available() const override { return isAvailable; }
    std::optional<quint32> display(const std::optional<QPointF>&) const override { return currentDisplay; }
    std::optional<double> brightness(quint32 display) const override
    {
        if (unreadable.contains(display) || !levels.contains(display))
            return std::nullopt;
        return levels.value(display);
    }
    bool setBrightness(quint32 display, double level) override
    {
        if (!isAvailable || failingWrites.contains(display) || !levels.contains(display))
            return false;
        writes.append({display, level});
        if (!ignoringWrites.contains(display))
            levels[display] = level;
        return true;
    }

    bool isAvailable = true;
    std::optional<quint32> currentDisplay = 1;
    QHash<quint32, double> levels{{1, 0.5}};
    QSet<quint32> unreadable;
    QSet<quint32> failingWrites;
    QSet<quint32> ignoringWrites;
    QList<Write> writes;
};

} // namespace pierlane
