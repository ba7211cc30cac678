#pragma once

// Bluetooth connections from BlueZ on the system bus: a device object that
// appears already connected (InterfacesAdded with org.bluez.Device1 and
// Connected true) or whose Connected property turns true
// (PropertiesChanged) is announced with its Alias (else its Name). A name
// that the change does not carry is asked for without waiting; the device
// is announced when the answer comes (or without a name when none comes).

#include "platform/BluetoothDevices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace pierlane {

class BluezBluetoothDevices final : public BluetoothDevices {
    Q_OBJECT
public:
    // `systemBusAddress`: empty for the system bus.
    explicit BluezBluetoothDevices(const QString& systemBusAddress = {}, QObject* parent = nullptr);
    ~BluezBluetoothDevices() override;

    bool start() override;
    void stop() override;

private slots:
    void interfacesAdded(const QDBusMessage& message);
    void propertiesChanged(const QDBusMessage& message);

private:
    QDBusConnection bus() const;

    QString m_address;
    QString m_connectionName;
    bool m_started = false;
    quint64 m_generation = 0;
};

} // namespace pierlane
