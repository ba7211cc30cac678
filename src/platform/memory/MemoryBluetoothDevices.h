#pragma once

// Bluetooth connections in memory: a test announces devices; they reach
// listeners only while started.

#include "platform/BluetoothDevices.h"

namespace pierlane {

class MemoryBluetoothDevices final : public BluetoothDevices {
    Q_OBJECT
public:
    using BluetoothDevices::BluetoothDevices;

    bool start() override
    {
        m_started = available;
        return m_started;
    }
    void stop() override { m_started = false; }
    bool started() const { return m_started; }

    void announce(const BluetoothConnection& device)
    {
        if (m_started)
            emit connection(device);
    }

    bool available = true;

private:
    bool m_started = false;
};

} // namespace pierlane
