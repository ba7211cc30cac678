// Idle holds against a ScreenSaver service of the test's own on a private
// session bus: one Inhibit per hold, UnInhibit with its cookie on release,
// and every hold given back when the switches go away.
#include "platform/linux/LinuxSystemControls.h"

#include "app/dbus/PrivateSessionBus.h"
#include "support/DbusMockService.h"
#include "support/TestEnvironment.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMap>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

using namespace pierlane;
using pierlane::testsupport::PrivateSessionBus;
using pierlane::testsupport::ScopedEnvironment;

namespace {

// The freedesktop idle inhibition interface, answering from its own thread
// so that the blocking calls of the code under test can be served.
class TestScreenSaverService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    // Returns a copy taken under the lock, because the test reads it while the slots run on the
    // service's thread. The map is ordered by cookie, so values() lists the reasons in the order
    // the holds were taken.
    QMap<uint, QString> held() const
    {
        std::lock_guard lock(m_mutex);
        return m_held;
    }
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

public slots:
    // Hands out cookies in rising order: the first hold gets 41, the second 42. Only the reason is
    // kept with the cookie; the application name shows up in the call log alone.
    uint Inhibit(const QString& application, const QString& reason)
    {
        std::lock_guard lock(m_mutex);
        const uint cookie = m_next++;
        m_held.insert(cookie, reason);
        m_calls.append(QStringLiteral("Inhibit %1 %2").arg(application, reason));
        return cookie;
    }
    void UnInhibit(uint cookie)
    {
        std::lock_guard lock(m_mutex);
        // Removing a cookie that is not held changes nothing, but the call is logged all the same,
        // so a repeated release that reached the service would show in calls().
        m_held.remove(cookie);
        m_calls.append(QStringLiteral("UnInhibit %1").arg(cookie));
    }

private:
    mutable std::mutex m_mutex;
    QMap<uint, QString> m_held;
    QStringList m_calls;
    uint m_next = 41;
};

// Runs the service on a bus for as long as the object lives. Slots execute on m_thread, while the
// test's own thread is free to block in a call to the code under test.
class ScreenSaverOnBus {
public:
    explicit ScreenSaverOnBus(const QString& address)
    {
        m_thread.start();
        // Done before the object is registered, so that no call from the bus is ever delivered on
        // the test's thread, which would be blocked waiting for the answer.
        m_service.moveToThread(&m_thread);
        QDBusConnection connection = QDBusConnection::connectToBus(address, m_name);
        // The object is exported before the name is claimed: whoever sees the name on the bus
        // finds an object behind it. Each step runs only if the one before succeeded.
        m_registered = connection.isConnected()
            && connection.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_service,
                                         QDBusConnection::ExportAllSlots)
            && connection.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }
    ~ScreenSaverOnBus()
    {
        // Leaving the bus comes first so that no further calls arrive; then the event loop is
        // ended and waited for, since a QThread must not be destroyed while it is running.
        QDBusConnection::disconnectFromBus(m_name);
        m_thread.quit();
        m_thread.wait();
        m_service.moveToThread(QThread::currentThread());
    }
    bool registered() const { return m_registered; }
    const TestScreenSaverService& service() const { return m_service; }

private:
    // Qt keeps connections by name within the process, and the destructor uses the same name to
    // drop this one.
    const QString m_name = QStringLiteral("test-screensaver-service");
    QThread m_thread;
    TestScreenSaverService m_service;
    bool m_registered = false;
};

// Fills in the third endpoint alone, the session bus. The logind test further down also gives the
// fourth, the system bus.
LinuxSystemControls::Endpoints onSessionBus(const QString& address)
{
    return {QString(), QString(), address, QString()};
}

} // namespace

TEST(LinuxSystemControlsDBusTest, eachHoldIsOneInhibitAndReleasedWithItsCookie)
{
    // Declared first and therefore destroyed last: the service and the controls are gone before
    // their bus is.
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    ScreenSaverOnBus screenSaver(bus.address());
    ASSERT_TRUE(screenSaver.registered());
    LinuxSystemControls controls(LinuxSystemControls::Programs{}, onSessionBus(bus.address()));

    const SystemControlAnswer<quint32> first = controls.inhibitIdle(QStringLiteral("PierLane Stay Awake"));
    const SystemControlAnswer<quint32> second = controls.inhibitIdle(QStringLiteral("PierLane 15-minute hold"));
    ASSERT_TRUE(first.isDone());
    ASSERT_TRUE(second.isDone());
    EXPECT_NE(*first.value, *second.value);
    // Exact list in cookie order, 41 then 42, so it also proves that two holds are not merged into
    // one Inhibit.
    EXPECT_EQ(screenSaver.service().held().values(),
              (QStringList{QStringLiteral("PierLane Stay Awake"), QStringLiteral("PierLane 15-minute hold")}));

    EXPECT_EQ(controls.releaseIdle(*first.value), SystemControlOutcome::done);
    EXPECT_EQ(screenSaver.service().held().values(), QStringList{QStringLiteral("PierLane 15-minute hold")});
    // A hold is released once only.
    EXPECT_EQ(controls.releaseIdle(*first.value), SystemControlOutcome::failed);
    // Two releases were asked for but one UnInhibit is logged: the second failed without a call to
    // the service. The 41 is the cookie the service gave for the first hold.
    EXPECT_EQ(screenSaver.service().calls(),
              (QStringList{QStringLiteral("Inhibit PierLane PierLane Stay Awake"),
                           QStringLiteral("Inhibit PierLane PierLane 15-minute hold"), QStringLiteral("UnInhibit 41")}));
}

TEST(LinuxSystemControlsDBusTest, holdsStillTakenAreReleasedWhenTheSwitchesGoAway)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    ScreenSaverOnBus screenSaver(bus.address());
    ASSERT_TRUE(screenSaver.registered());
    {
        // The controls live in a block of their own so that their destructor runs before the last
        // check. That check reads once without waiting, so the hold must be back at the service by
        // the time the destructor returns.
        LinuxSystemControls controls(LinuxSystemControls::Programs{}, onSessionBus(bus.address()));
        ASSERT_TRUE(controls.inhibitIdle(QStringLiteral("PierLane Stay Awake")).isDone());
        ASSERT_EQ(screenSaver.service().held().size(), 1);
    }
    EXPECT_TRUE(screenSaver.service().held().isEmpty());
}

TEST(LinuxSystemControlsDBusTest, withoutAnInhibitorServiceNoHoldIsClaimed)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    // No system bus either: the login manager's inhibitor is out of reach.
    ScopedEnvironment noSystemBus("DBUS_SYSTEM_BUS_ADDRESS", QByteArray("unix:path=/nonexistent/pierlane-test-bus"));
    LinuxSystemControls controls(LinuxSystemControls::Programs{}, onSessionBus(bus.address()));
    // Expects unavailable, not failed: nobody was there to ask, which is a different answer from
    // the failed release of a spent hold.
    EXPECT_EQ(controls.inhibitIdle(QStringLiteral("PierLane Stay Awake")).outcome, SystemControlOutcome::unavailable);
}

TEST(LinuxSystemControlsDBusTest, withoutAScreenSaverTheHoldIsALogindInhibitorOnTheGivenSystemBus)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    pierlane::testsupport::DbusMockService logind(bus, QStringLiteral("logind"), true);
    ASSERT_TRUE(logind.ready(bus, QStringLiteral("org.freedesktop.login1")))
        << "python3-dbusmock is needed (scripts/setup installs it)";
    // The process's own system bus is out of reach: only the given one can
    // answer.
    ScopedEnvironment noSystemBus("DBUS_SYSTEM_BUS_ADDRESS", QByteArray("unix:path=/nonexistent/pierlane-test-bus"));
    // One private bus serves as both session and system bus. It carries the login1 name but no
    // ScreenSaver, so the session bus offers nothing to hold with.
    LinuxSystemControls controls(LinuxSystemControls::Programs{}, {QString(), QString(), bus.address(), bus.address()});

    const QString reader = QStringLiteral("inhibitor-reader");
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), reader);
    // Asks the mock directly over a connection separate from the controls, and turns each
    // inhibitor into one line such as "idle PierLane PierLane Stay Awake block".
    const auto inhibitors = [&] {
        const QDBusMessage answer = connection.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                           QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors")),
            QDBus::Block, 10000);
        QStringList found;
        const QDBusArgument list = answer.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            uint user = 0, process = 0;
            list.beginStructure();
            // QDBusArgument is read strictly in sequence, so the user and process ids have to be
            // taken out too, although they are not compared.
            list >> what >> who >> why >> mode >> user >> process;
            list.endStructure();
            found << QStringList{what, who, why, mode}.join(QLatin1Char(' '));
        }
        list.endArray();
        return found;
    };

    const SystemControlAnswer<quint32> hold = controls.inhibitIdle(QStringLiteral("PierLane Stay Awake"));
    ASSERT_TRUE(hold.isDone());
    EXPECT_EQ(inhibitors(), QStringList{QStringLiteral("idle PierLane PierLane Stay Awake block")});
    EXPECT_EQ(controls.releaseIdle(*hold.value), SystemControlOutcome::done);
    // A logind inhibitor ends when its descriptor is closed, with no call that is answered, so its
    // disappearance is polled for instead of read once.
    EXPECT_TRUE(pierlane::testsupport::waitUntil([&] { return inhibitors().isEmpty(); }, 10000)) << inhibitors().join(u',').toStdString();
    QDBusConnection::disconnectFromBus(reader);
}

#include "LinuxSystemControlsDBusTest.moc"
