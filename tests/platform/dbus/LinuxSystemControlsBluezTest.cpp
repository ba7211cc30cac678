// Bluetooth power against a BlueZ of the test's own on a private bus: no
// BlueZ service (and no rfkill) or a BlueZ without an adapter is
// unavailable; an adapter's Powered property is read and set.
#include "platform/linux/LinuxSystemControls.h"

#include "app/dbus/PrivateSessionBus.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace pierlane;
using pierlane::testsupport::PrivateSessionBus;

namespace {

// One adapter, answering from its own thread so that the blocking calls of
// the code under test can be served.
class TestBluezAdapter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.Adapter1")
    Q_PROPERTY(bool Powered READ powered WRITE setPowered)

public:
    bool powered() const { return m_powered; }
    void setPowered(bool powered) { m_powered = powered; }

private:
    // Atomic because the bus side sets it on the adapter's thread while the test reads it from its
    // own. It starts as true, the first value the power test expects.
    std::atomic<bool> m_powered{true};
};

// Owns the org.bluez name on the given bus, with or without an adapter object behind it, and
// serves calls from its own thread for as long as it lives.
class BluezOnBus {
public:
    BluezOnBus(const QString& address, bool withAdapter)
    {
        m_thread.start();
        // Moved before it is registered, so that calls from the bus are delivered on the running
        // thread and not on the test's, which is blocked waiting for the answer.
        m_adapter.moveToThread(&m_thread);
        QDBusConnection connection = QDBusConnection::connectToBus(address, m_name);
        // The service name is claimed last: once a client can see org.bluez, the adapter is
        // already in place. Without an adapter the object step is skipped and the name is still
        // taken.
        m_registered = connection.isConnected()
            && (!withAdapter
                || connection.registerObject(QStringLiteral("/org/bluez/hci0"), &m_adapter,
                                             QDBusConnection::ExportAllProperties))
            && connection.registerService(QStringLiteral("org.bluez"));
    }
    ~BluezOnBus()
    {
        // The connection goes first so that no further calls come in. quit() only asks the event
        // loop to end; wait() is needed because destroying a QThread that still runs aborts the
        // process.
        QDBusConnection::disconnectFromBus(m_name);
        m_thread.quit();
        m_thread.wait();
        m_adapter.moveToThread(QThread::currentThread());
    }
    bool registered() const { return m_registered; }
    TestBluezAdapter& adapter() { return m_adapter; }

private:
    const QString m_name = QStringLiteral("test-bluez-service");
    QThread m_thread;
    TestBluezAdapter m_adapter;
    bool m_registered = false;
};

// Replaces just the system bus address and leaves the other endpoints at their defaults.
LinuxSystemControls::Endpoints onSystemBus(const QString& address)
{
    LinuxSystemControls::Endpoints endpoints;
    endpoints.systemBusAddress = address;
    return endpoints;
}

// No program runs in these tests.
const SystemCommandRunner noPrograms = [](const QString&, const QStringList&, double, const QHash<QString, QString>&) {
    return SystemCommandOutput{};
};

} // namespace

TEST(LinuxSystemControlsBluezTest, withoutBluezBluetoothIsUnavailable)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    // With no rfkill program set and nobody owning org.bluez on this bus, there is no source left
    // to answer.
    LinuxSystemControls controls(LinuxSystemControls::Programs{}, onSystemBus(bus.address()));
    EXPECT_EQ(controls.bluetoothPower(noPrograms), SystemControlAnswer<bool>::unavailable());
    EXPECT_EQ(controls.setBluetoothPower(noPrograms, true), SystemControlOutcome::unavailable);
}

TEST(LinuxSystemControlsBluezTest, bluezWithoutAnAdapterIsUnavailableEvenWithRfkill)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    BluezOnBus bluez(bus.address(), false);
    ASSERT_TRUE(bluez.registered());
    LinuxSystemControls::Programs programs;
    // Just a text handed to the runner below, which records the command and starts nothing.
    programs.rfkill = QStringLiteral("/bin/rfkill");
    QStringList ran;
    const SystemCommandRunner run = [&ran](const QString& program, const QStringList& arguments, double,
                                           const QHash<QString, QString>&) {
        ran.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
        // Output that reports Bluetooth as unblocked, so falling back to rfkill would show up as a
        // different answer as well as in the recorded list.
        return SystemCommandOutput{true, QStringLiteral("bluetooth unblocked unblocked\n")};
    };
    LinuxSystemControls controls(programs, onSystemBus(bus.address()));
    EXPECT_EQ(controls.bluetoothPower(run), SystemControlAnswer<bool>::unavailable());
    EXPECT_EQ(controls.setBluetoothPower(run, false), SystemControlOutcome::unavailable);
    EXPECT_TRUE(ran.isEmpty()) << "BlueZ answers for Bluetooth while it runs";
}

TEST(LinuxSystemControlsBluezTest, theAdaptersPowerIsReadAndSet)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    BluezOnBus bluez(bus.address(), true);
    ASSERT_TRUE(bluez.registered());
    LinuxSystemControls controls(LinuxSystemControls::Programs{}, onSystemBus(bus.address()));
    EXPECT_EQ(controls.bluetoothPower(noPrograms), SystemControlAnswer<bool>::done(true));
    EXPECT_EQ(controls.setBluetoothPower(noPrograms, false), SystemControlOutcome::done);
    // Asks the adapter itself, which shows that the new value crossed the bus and was not merely
    // remembered by the controls. The read after it checks the way back, and switching on again
    // covers the other direction.
    EXPECT_FALSE(bluez.adapter().powered());
    EXPECT_EQ(controls.bluetoothPower(noPrograms), SystemControlAnswer<bool>::done(false));
    EXPECT_EQ(controls.setBluetoothPower(noPrograms, true), SystemControlOutcome::done);
    EXPECT_TRUE(bluez.adapter().powered());
}

#include "LinuxSystemControlsBluezTest.moc"
