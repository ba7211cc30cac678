/*
 * Holds a power reading, a low-power flag and a watch state for tests to change. Setting a reading
 * is silent; listeners hear of it through notifyChanged(), which signals only between a successful
 * startWatching() and stopWatching(). The low-power signal goes out on a change of the flag,
 * watched or not.
 */
#pragma once

#include "platform/PowerSources.h"

namespace pierlane {

// Power supplies that tests set; `notifyChanged` plays the system's notice.
class MemoryPowerSources final : public PowerSources {
    Q_OBJECT

public:
    using PowerSources::PowerSources;

    std::optional<PowerSourceReading> read() override
    {
        ++m_reads;
        return m_reading;
    }
    bool startWatching() override
    {
        // A refused start also ends a watch that was running, as the flag is overwritten.
        m_watching = m_canWatch;
        return m_watching;
    }
    void stopWatching() override { m_watching = false; }
    bool lowPowerMode() override { return m_lowPowerMode; }

    void setReading(std::optional<PowerSourceReading> reading) { m_reading = reading; }
    // Looked at by the next startWatching(); a running watch goes on.
    void setCanWatch(bool canWatch) { m_canWatch = canWatch; }
    void setLowPowerMode(bool enabled)
    {
        if (m_lowPowerMode == enabled)
            return;
        // Stored before the signal, so that a slot calling lowPowerMode() gets the new value.
        m_lowPowerMode = enabled;
        emit lowPowerModeChanged(enabled);
    }
    // Delivers a change notice the way the system would: only while watched.
    void notifyChanged()
    {
        if (m_watching)
            emit changed();
    }

    bool watching() const { return m_watching; }
    int reads() const { return m_reads; }

private:
    std::optional<PowerSourceReading> m_reading;
    bool m_canWatch = true;
    bool m_watching = false;
    bool m_lowPowerMode = false;
    int m_reads = 0;
};

} // namespace pierlane
