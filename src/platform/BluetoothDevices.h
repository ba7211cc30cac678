#pragma once

// Bluetooth devices connecting to this computer. While started, every
// device that becomes connected is announced once through `connection`, on
// the main thread. The app's backend follows BlueZ on the system bus; the
// in-memory one lets tests announce devices.

#include <QObject>
#include <QString>

#include <optional>

namespace pierlane {

struct BluetoothConnection {
    std::optional<QString> name; // the device's alias or name; absent when it has none
    bool connected = false;

    bool operator==(const BluetoothConnection&) const = default;
};

class BluetoothDevices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Begins listening; false when there is no Bluetooth service to listen to.
    virtual bool start() = 0;
    virtual void stop() = 0;

signals:
    void connection(const pierlane::BluetoothConnection& device);
};

} // namespace pierlane
