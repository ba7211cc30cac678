// Low Power Mode from power-profiles-daemon: a dbus-daemon of the test's own
// stands in for the system bus, and python-dbusmock's power-profiles-daemon
// template answers on it. The real system bus is never touched.

#include "app/dbus/PrivateSessionBus.h"
#include "dock/model/SystemMetricsService.h"
#include "platform/AppNotifications.h"
#include "platform/linux/SysfsPowerSources.h"
#include "platform/memory/MemoryHostStatistics.h"
#include "support/DbusMockService.h"
#include "support/TestEnvironment.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using pierlane::testsupport::DbusMockService;
using pierlane::testsupport::PrivateSessionBus;
using pierlane::testsupport::waitUntil;

namespace {

const QString lowPowerDaemonName = QStringLiteral("net.hadess.PowerProfiles");
const QString lowPowerDaemonPath = QStringLiteral("/net/hadess/PowerProfiles");

// power-profiles-daemon as dbusmock plays it, on the given bus as if that
// were the system bus, starting with `profile` active.
class FakePowerProfilesDaemon {
public:
    FakePowerProfilesDaemon(const PrivateSessionBus& bus, const QString& profile)
        : m_bus(bus)
        , m_mock(bus, QStringLiteral("power_profiles_daemon"), true,
                 QJsonObject{{QStringLiteral("ActiveProfile"), profile}})
    {
    }

    bool ready() const { return m_mock.ready(m_bus, lowPowerDaemonName); }

    // Sets ActiveProfile the way a profile switcher would; the daemon
    // announces it with PropertiesChanged.
    bool switchTo(const QString& profile) const
    {
        return !m_bus
                    .send({QStringLiteral("--dest=") + lowPowerDaemonName, lowPowerDaemonPath,
                           QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                           QStringLiteral("string:") + lowPowerDaemonName, QStringLiteral("string:ActiveProfile"),
                           QStringLiteral("variant:string:") + profile})
                    .isEmpty();
    }

private:
    const PrivateSessionBus& m_bus;
    DbusMockService m_mock;
};

// The power sources on the private bus and a metrics service that starts
// again on each mode change, as the dock store does on the system's
// power-state notice.
struct LowPowerMetricsRig {
    QTemporaryDir supplies;
    std::shared_ptr<SysfsPowerSources> power;
    AppNotifications notifications;
    std::shared_ptr<MemoryHostStatistics> host = std::make_shared<MemoryHostStatistics>();
    std::unique_ptr<SystemMetricsService> service;
    const QSet<WidgetKind> kinds{WidgetKind::cpu};

    explicit LowPowerMetricsRig(const QString& busAddress)
        : power(std::make_shared<SysfsPowerSources>(supplies.path()))
    {
        power->setBusAddress(busAddress);
        service = std::make_unique<SystemMetricsService>(notifications, host, power);
        QObject::connect(power.get(), &PowerSources::lowPowerModeChanged, service.get(),
                         [this] { service->start(kinds); });
        service->start(kinds);
    }
};

} // namespace

TEST(LowPowerModeBus, TheActiveProfileDecidesTheModeAtStart)
{
    struct Case {
        const char* profile; // nullptr: no daemon on the bus
        bool lowPower;
        double cpuInterval;
    };
    const Case cases[] = {
        {"power-saver", true, 6},
        {"balanced", false, 3},
        {"performance", false, 3},
        {nullptr, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile ? c.profile : "no daemon");
        PrivateSessionBus bus;
        ASSERT_FALSE(bus.address().isEmpty());
        std::unique_ptr<FakePowerProfilesDaemon> daemon;
        if (c.profile) {
            daemon = std::make_unique<FakePowerProfilesDaemon>(bus, QString::fromLatin1(c.profile));
            ASSERT_TRUE(daemon->ready()) << "python3-dbusmock is needed (scripts/setup installs it)";
        }
        LowPowerMetricsRig rig(bus.address());
        EXPECT_EQ(rig.power->lowPowerMode(), c.lowPower);
        EXPECT_EQ(rig.service->interval(), c.cpuInterval);
    }
}

TEST(LowPowerModeBus, SwitchingToPowerSaverAndBackFlipsTheMetricsPace)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    FakePowerProfilesDaemon daemon(bus, QStringLiteral("balanced"));
    ASSERT_TRUE(daemon.ready()) << "python3-dbusmock is needed (scripts/setup installs it)";
    LowPowerMetricsRig rig(bus.address());
    ASSERT_FALSE(rig.power->lowPowerMode());
    ASSERT_EQ(rig.service->interval(), 3);

    QList<bool> announced;
    QObject::connect(rig.power.get(), &PowerSources::lowPowerModeChanged, rig.service.get(),
                     [&](bool enabled) { announced.append(enabled); });

    ASSERT_TRUE(daemon.switchTo(QStringLiteral("power-saver")));
    ASSERT_TRUE(waitUntil([&] { return rig.service->interval() == 6; }, 20000));
    EXPECT_TRUE(rig.power->lowPowerMode());

    // Another profile that is not power-saver: the mode goes off again.
    ASSERT_TRUE(daemon.switchTo(QStringLiteral("performance")));
    ASSERT_TRUE(waitUntil([&] { return rig.service->interval() == 3; }, 20000));
    EXPECT_FALSE(rig.power->lowPowerMode());

    ASSERT_TRUE(daemon.switchTo(QStringLiteral("power-saver")));
    ASSERT_TRUE(waitUntil([&] { return rig.service->interval() == 6; }, 20000));
    ASSERT_TRUE(daemon.switchTo(QStringLiteral("balanced")));
    ASSERT_TRUE(waitUntil([&] { return rig.service->interval() == 3; }, 20000));
    EXPECT_EQ(announced, (QList<bool>{true, false, true, false}));
}
