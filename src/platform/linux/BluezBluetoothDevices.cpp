/*
 * Listens to BlueZ on the bus and emits connection() when a device is connected. start()
 * subscribes to two signals, and their slots narrow them down to the device interface; a change
 * that brings no name leads to an asynchronous GetAll call, whose answer is emitted later.
 * m_started and m_generation tie these together: stop() clears the first and raises the second, so
 * that neither a late signal nor the reply to an earlier question is announced.
 */
#include "platform/linux/BluezBluetoothDevices.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QUuid>
#include <QVariantMap>

namespace pierlane {

namespace {

const QString bluezService = QStringLiteral("org.bluez");
const QString bluezDevice = QStringLiteral("org.bluez.Device1");
const QString bluezObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString bluezProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Bounds the wait for a name: after it the call ends in an error, and the connection is announced
// without one.
constexpr int bluezNameTimeoutMs = 3000;

using BluezInterfaces = QMap<QString, QVariantMap>;

// A map nested in a message can arrive as a QDBusArgument that still has to be unpacked; one that
// is a QVariantMap already goes through toMap().
QVariantMap bluezMap(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>()) {
        QVariantMap map;
        value.value<QDBusArgument>() >> map;
        return map;
    }
    return value.toMap();
}

// Takes off one layer of D-Bus variant, so wrapped and plain values read alike. The invalid value
// of a missing key stays invalid, which propertiesChanged() relies on.
QVariant bluezPlain(const QVariant& value)
{
    if (value.canConvert<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

// An empty string counts as no name: with an empty Alias and the Name "Buds" the result is "Buds".
std::optional<QString> bluezName(const QVariantMap& properties)
{
    for (const char* key : {"Alias", "Name"}) {
        const QString name = bluezPlain(properties.value(QString::fromLatin1(key))).toString();
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

} // namespace

// QtDBus keeps connections by name, so the fresh UUID gives each object with an address of its own
// a separate connection.
BluezBluetoothDevices::BluezBluetoothDevices(const QString& systemBusAddress, QObject* parent)
    : BluetoothDevices(parent)
    , m_address(systemBusAddress)
    , m_connectionName(QStringLiteral("pierlane-bluez-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    qDBusRegisterMetaType<BluezInterfaces>();
}

BluezBluetoothDevices::~BluezBluetoothDevices()
{
    // Has to come before the disconnect, because stop() looks the connection up by its name. The
    // shared system bus is not closed, as other code in the process may use it.
    stop();
    if (!m_address.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

QDBusConnection BluezBluetoothDevices::bus() const
{
    if (m_address.isEmpty())
        return QDBusConnection::systemBus();
    // Returns the existing connection once the name is known, so repeated calls do not open new
    // ones.
    return QDBusConnection::connectToBus(m_address, m_connectionName);
}

bool BluezBluetoothDevices::start()
{
    if (m_started)
        return true;
    QDBusConnection connection = bus();
    if (!connection.isConnected())
        return false;
    // Signals of any BlueZ object: the object manager's at the root, the
    // properties of each device object.
    const bool added = connection.connect(bluezService, QString(), bluezObjectManager,
                                          QStringLiteral("InterfacesAdded"), this,
                                          SLOT(interfacesAdded(QDBusMessage)));
    // The list holding bluezDevice matches the signal's first argument, the interface whose
    // properties changed, so changes of other interfaces are filtered out before the slot.
    const bool changed = connection.connect(bluezService, QString(), bluezProperties,
                                            QStringLiteral("PropertiesChanged"), {bluezDevice}, QString(), this,
                                            SLOT(propertiesChanged(QDBusMessage)));
    m_started = added && changed;
    // When just one of the two subscriptions succeeded, stop() takes it back, so a failed start
    // leaves nothing subscribed and can be tried again.
    if (!m_started)
        stop();
    return m_started;
}

void BluezBluetoothDevices::stop()
{
    ++m_generation;
    QDBusConnection connection = bus();
    if (connection.isConnected()) {
        connection.disconnect(bluezService, QString(), bluezObjectManager, QStringLiteral("InterfacesAdded"), this,
                              SLOT(interfacesAdded(QDBusMessage)));
        connection.disconnect(bluezService, QString(), bluezProperties, QStringLiteral("PropertiesChanged"),
                              {bluezDevice}, QString(), this, SLOT(propertiesChanged(QDBusMessage)));
    }
    m_started = false;
}

void BluezBluetoothDevices::interfacesAdded(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (!m_started || arguments.size() < 2)
        return;
    // Each interface's properties come as a map of their own (a{sa{sv}}),
    // not as variants: read them with their real type.
    const BluezInterfaces interfaces = qdbus_cast<BluezInterfaces>(arguments.at(1));
    if (!interfaces.contains(bluezDevice))
        return;
    const QVariantMap properties = interfaces.value(bluezDevice);
    // A device may also appear unconnected, for instance when a scan finds it; propertiesChanged()
    // announces it once Connected turns true.
    if (!bluezPlain(properties.value(QStringLiteral("Connected"))).toBool())
        return;
    emit connection({bluezName(properties), true});
}

void BluezBluetoothDevices::propertiesChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (!m_started || arguments.size() < 2 || arguments.at(0).toString() != bluezDevice)
        return;
    const QVariantMap changed = bluezMap(arguments.at(1));
    const QVariant connected = bluezPlain(changed.value(QStringLiteral("Connected")));
    // The signal lists just the properties that changed. Without Connected the change is about
    // something else, and false is a disconnection, which is not announced.
    if (!connected.isValid() || !connected.toBool())
        return;
    if (const std::optional<QString> name = bluezName(changed)) {
        emit connection({name, true});
        return;
    }
    // The name is on the device object; ask without waiting.
    QDBusMessage call = QDBusMessage::createMethodCall(message.service(), message.path(), bluezProperties,
                                                       QStringLiteral("GetAll"));
    call << bluezDevice;
    // This object is both the watcher's parent and the context of the lambda, so destroying it
    // drops a pending reply.
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call, bluezNameTimeoutMs), this);
    const quint64 generation = m_generation;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* done) {
        // Stands before the early return so that a dropped reply frees its watcher too; deferred,
        // because the watcher is still emitting.
        done->deleteLater();
        // m_started alone would not do: a question asked at generation 0 and answered after stop()
        // and a new start() finds it true again, but the generation is then 1.
        if (generation != m_generation || !m_started)
            return;
        QDBusPendingReply<QVariantMap> reply = *done;
        const std::optional<QString> name = reply.isError() ? std::nullopt : bluezName(reply.value());
        emit connection({name, true});
    });
}

} // namespace pierlane
