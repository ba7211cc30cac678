// Bluetooth connections from BlueZ, played by dbusmock's bluez5 template on
// a private bus: a device that becomes connected is announced once with its
// alias, a device that is only added or that disconnects is not, and
// nothing comes while stopped; a device that appears already connected is
// announced as it appears.
#include "platform/linux/BluezBluetoothDevices.h"
#include "app/dbus/PrivateSessionBus.h"
#include "support/DbusMockService.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QUuid>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Owns a private bus, the mock service on it and a separate client connection that drives the
// mock. The mock is built on the bus, so the bus is declared first: it is constructed earlier and
// destroyed later.
class MockedBluez {
public:
    // Qt keeps connections by name for the whole process, and asking for a name in use gives back
    // the old connection. The fresh UUID keeps one test from talking to another's bus.
    MockedBluez()
        : m_mock(m_bus, QStringLiteral("bluez5"), true)
        , m_driver(QStringLiteral("bluez-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QDBusConnection::connectToBus(m_bus.address(), m_driver);
    }
    // Runs before the members are destroyed, so the connection is closed while its bus is still
    // there.
    ~MockedBluez() { QDBusConnection::disconnectFromBus(m_driver); }

    bool ready() const { return !m_bus.address().isEmpty() && m_mock.ready(m_bus, QStringLiteral("org.bluez")); }
    QString address() const { return m_bus.address(); }

    // True only when a reply came back; a D-Bus error or 10 seconds without an answer gives false.
    // The message goes to the root object, and the default interface is the one with the
    // template's control methods.
    bool call(const QString& method, const QVariantList& arguments,
              const QString& interface = QStringLiteral("org.bluez.Mock")) const
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"), interface, method);
        message.setArguments(arguments);
        // Looks up by name the connection opened in the constructor.
        return QDBusConnection(m_driver).call(message, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
    }

private:
    PrivateSessionBus m_bus;
    DbusMockService m_mock;
    QString m_driver;
};

} // namespace

TEST(BluezBluetoothDevices, AnnouncesDevicesAsTheyConnect)
{
    MockedBluez bluez;
    ASSERT_TRUE(bluez.ready()) << "python3-dbusmock is needed (scripts/setup installs it)";
    // The adapter comes first because the device steps below name hci0.
    ASSERT_TRUE(bluez.call(QStringLiteral("AddAdapter"), {QStringLiteral("hci0"), QStringLiteral("pier-desk")}));

    BluezBluetoothDevices devices(bluez.address());
    QList<BluetoothConnection> seen;
    // Connected before start(), so an announcement made while starting would be recorded too.
    QObject::connect(&devices, &BluetoothDevices::connection, &devices,
                     [&](const BluetoothConnection& device) { seen.append(device); });
    ASSERT_TRUE(devices.start());

    struct Step {
        const char* method;
        QString address;
        QString alias; // for AddDevice
        // Empty for a step that must stay silent.
        std::optional<BluetoothConnection> announced;
    };
    // The second device is added with an empty alias and is announced without a name. The first
    // one connects, disconnects and connects again, so it is announced twice, which makes three
    // announcements over the six steps.
    const Step steps[] = {
        {"AddDevice", QStringLiteral("11:22:33:44:55:66"), QStringLiteral("AirPods Pro"), std::nullopt},
        {"ConnectDevice", QStringLiteral("11:22:33:44:55:66"), {}, BluetoothConnection{QStringLiteral("AirPods Pro"), true}},
        {"DisconnectDevice", QStringLiteral("11:22:33:44:55:66"), {}, std::nullopt},
        {"AddDevice", QStringLiteral("AA:BB:CC:DD:EE:FF"), QString(), std::nullopt},
        {"ConnectDevice", QStringLiteral("AA:BB:CC:DD:EE:FF"), {}, BluetoothConnection{std::nullopt, true}},
        {"ConnectDevice", QStringLiteral("11:22:33:44:55:66"), {}, BluetoothConnection{QStringLiteral("AirPods Pro"), true}},
    };
    QList<BluetoothConnection> expected;
    for (const Step& step : steps) {
        QVariantList arguments{QStringLiteral("hci0"), step.address};
        if (QLatin1String(step.method) == QLatin1String("AddDevice"))
            arguments.append(step.alias);
        ASSERT_TRUE(bluez.call(QString::fromLatin1(step.method), arguments)) << step.method;
        // Silent steps are not waited for. An unwanted announcement still lands in the list and
        // breaks the comparison after the loop.
        if (!step.announced)
            continue;
        expected.append(*step.announced);
        // Waiting here keeps the next step, such as a disconnect, from overtaking the
        // announcement. With >= an extra entry does not run into the timeout but is left for the
        // full comparison to show.
        ASSERT_TRUE(waitUntil([&] { return seen.size() >= expected.size(); }, 10000)) << step.method;
    }
    EXPECT_EQ(seen, expected);

    // Stopped: nothing more.
    devices.stop();
    // The last step left this device connected, so it must disconnect first for the connect to be
    // a real change, one that would be announced if the watcher were running.
    ASSERT_TRUE(bluez.call(QStringLiteral("DisconnectDevice"), {QStringLiteral("hci0"), QStringLiteral("11:22:33:44:55:66")}));
    ASSERT_TRUE(bluez.call(QStringLiteral("ConnectDevice"), {QStringLiteral("hci0"), QStringLiteral("11:22:33:44:55:66")}));
    // Started again, the next connection is seen, and only that one.
    ASSERT_TRUE(devices.start());
    ASSERT_TRUE(bluez.call(QStringLiteral("AddDevice"),
                           {QStringLiteral("hci0"), QStringLiteral("22:22:22:22:22:22"), QStringLiteral("Keyboard")}));
    ASSERT_TRUE(bluez.call(QStringLiteral("ConnectDevice"), {QStringLiteral("hci0"), QStringLiteral("22:22:22:22:22:22")}));
    // A new name tells this announcement from a late one for the device that reconnected while
    // stopped. The list must grow from three entries to exactly four.
    expected.append(BluetoothConnection{QStringLiteral("Keyboard"), true});
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= expected.size(); }, 10000));
    EXPECT_EQ(seen, expected);
}

using DeviceInterfaces = QMap<QString, QVariantMap>;

TEST(BluezBluetoothDevices, AnnouncesADeviceThatAppearsConnected)
{
    // QtDBus can only marshal the nested map, a{sa{sv}} on the wire, once its type is registered;
    // this has to happen before the first signal is sent.
    qDBusRegisterMetaType<DeviceInterfaces>();
    MockedBluez bluez;
    ASSERT_TRUE(bluez.ready()) << "python3-dbusmock is needed (scripts/setup installs it)";

    BluezBluetoothDevices devices(bluez.address());
    QList<BluetoothConnection> seen;
    QObject::connect(&devices, &BluetoothDevices::connection, &devices,
                     [&](const BluetoothConnection& device) { seen.append(device); });
    ASSERT_TRUE(devices.start());

    // BlueZ announces a device object with all its interfaces at once; one
    // that comes back connected (a paired headset switched on) says so there.
    const auto appear = [&](const QString& path, const QString& alias, bool connected) {
        const DeviceInterfaces interfaces{
            {QStringLiteral("org.bluez.Device1"),
             {{QStringLiteral("Alias"), alias}, {QStringLiteral("Connected"), connected}}},
            {QStringLiteral("org.freedesktop.DBus.Properties"), {}},
        };
        // Makes the mock emit the signal from the root object with a path and the interface map,
        // as the signature string says. The method belongs to dbusmock's general interface, not
        // the template's, hence the explicit last argument.
        return bluez.call(QStringLiteral("EmitSignal"),
                          {QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("InterfacesAdded"),
                           QStringLiteral("oa{sa{sv}}"),
                           QVariantList{QVariant::fromValue(QDBusObjectPath(path)), QVariant::fromValue(interfaces)}},
                          QStringLiteral("org.freedesktop.DBus.Mock"));
    };
    // The unconnected device goes first: if it were announced by mistake, it would stand ahead of
    // the headset in the list by the time the wait ends.
    ASSERT_TRUE(appear(QStringLiteral("/org/bluez/hci0/dev_11_22_33_44_55_66"), QStringLiteral("Speaker"), false));
    ASSERT_TRUE(appear(QStringLiteral("/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF"), QStringLiteral("Headset"), true));
    const QList<BluetoothConnection> expected{BluetoothConnection{QStringLiteral("Headset"), true}};
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= expected.size(); }, 10000));
    EXPECT_EQ(seen, expected);
}

TEST(BluezBluetoothDevices, NoBusMeansNoStart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder is new and empty, so no socket can exist at this path and connecting has to fail.
    BluezBluetoothDevices devices(QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("no-bus")));
    EXPECT_FALSE(devices.start());
}
