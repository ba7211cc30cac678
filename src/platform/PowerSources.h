#pragma once

// The machine's power supplies: the internal battery's charge, whether it
// charges, whether an external adapter feeds the machine, a notice when any
// of that changes, and the system's power-saving mode.

#include <QObject>

#include <optional>

namespace pierlane {

struct PowerSourceReading {
    // Charge of the internal battery in percent, 0 to 100; absent without a
    // readable internal battery.
    std::optional<double> percent;
    bool charging = false;
    // true: on an external adapter; false: on battery; absent: unknown.
    std::optional<bool> connected;
    friend bool operator==(const PowerSourceReading&, const PowerSourceReading&) = default;
};

class PowerSources : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~PowerSources() override = default;

    // One reading of every supply; absent when the supplies cannot be listed
    // at all (which is not the same as a machine without a battery).
    virtual std::optional<PowerSourceReading> read() = 0;

    // Starts delivering `changed` on the main thread; false when no change
    // notice can be set up (readings then only happen on demand).
    virtual bool startWatching() = 0;
    virtual void stopWatching() = 0;

    // Whether the system runs in its power-saving mode; off when the system
    // has no such mode.
    virtual bool lowPowerMode() = 0;

signals:
    void changed();
    void lowPowerModeChanged(bool enabled);
};

} // namespace pierlane
