// Power-supply events through udev, under umockdev: a mocked /sys and a
// mocked udev netlink socket in which the test adds an adapter and a battery,
// switches the adapter on and off and sends the kernel's "change" events.
// The umockdev preload must be in place before the process starts, so the
// outer test runs this binary again under umockdev-wrapper.

#include "dock/model/SystemMetricsService.h"
#include "platform/AppNotifications.h"
#include "platform/linux/SysfsPowerSources.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

// GLib names a structure field "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <umockdev.h>
#pragma pop_macro("signals")

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

const char* const udevInnerTest = "UdevPowerEventsInside.AdapterChangesReachTheService";

// Whether the umockdev preload library is in this process (the wrapper puts
// it into LD_PRELOAD; the testbed's own directory variable only exists once
// a testbed is made).
bool underUmockdevPreload()
{
    return qgetenv("LD_PRELOAD").contains("libumockdev-preload");
}

struct UmockdevTestbedDeleter {
    void operator()(UMockdevTestbed* testbed) const { g_object_unref(testbed); }
};

} // namespace

TEST(UdevPowerEventsInside, AdapterChangesReachTheService)
{
    if (!underUmockdevPreload())
        GTEST_SKIP() << "runs under umockdev-wrapper, started by UdevPowerEvents.UnderUmockdev";

    std::unique_ptr<UMockdevTestbed, UmockdevTestbedDeleter> testbed(umockdev_testbed_new());
    gchar* adapter = umockdev_testbed_add_device(testbed.get(), "power_supply", "AC", nullptr, //
                                                 "type", "Mains", "online", "0", nullptr, //
                                                 "POWER_SUPPLY_ONLINE", "0", nullptr);
    gchar* battery = umockdev_testbed_add_device(testbed.get(), "power_supply", "BAT0", nullptr, //
                                                 "type", "Battery", "present", "1", "scope", "System", //
                                                 "capacity", "64", "status", "Discharging", nullptr, //
                                                 "POWER_SUPPLY_CAPACITY", "64", nullptr);
    ASSERT_TRUE(adapter && battery);

    AppNotifications notifications;
    std::vector<BatteryChargeEvent> events;
    QObject receiver;
    QObject::connect(&notifications, &AppNotifications::posted, &receiver,
                     [&](const QString& name, const QVariant& object, const QVariantMap&) {
                         if (name == NotificationName::batteryChargeConnectionChanged)
                             events.push_back(object.value<BatteryChargeEvent>());
                     });

    auto power = std::make_shared<SysfsPowerSources>();
    SystemMetricsService service(notifications, {}, power);
    service.lowPowerMode = [] { return false; };
    service.start({WidgetKind::battery});
    ASSERT_TRUE(service.isWatchingPower());
    EXPECT_EQ(service.battery(), 64.0);
    EXPECT_FALSE(service.charging());
    EXPECT_TRUE(events.empty());

    umockdev_testbed_set_attribute(testbed.get(), adapter, "online", "1");
    umockdev_testbed_set_attribute(testbed.get(), battery, "status", "Charging");
    umockdev_testbed_uevent(testbed.get(), adapter, "change");
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<BatteryChargeEvent>{BatteryChargeEvent::connected});
    EXPECT_TRUE(service.charging());

    umockdev_testbed_set_attribute(testbed.get(), battery, "capacity", "65");
    umockdev_testbed_uevent(testbed.get(), battery, "change");
    ASSERT_TRUE(waitUntil([&] { return service.battery() == 65.0; }));
    EXPECT_EQ(events.size(), 1u); // the charge moved, the adapter did not

    umockdev_testbed_set_attribute(testbed.get(), adapter, "online", "0");
    umockdev_testbed_set_attribute(testbed.get(), battery, "status", "Discharging");
    umockdev_testbed_uevent(testbed.get(), adapter, "change");
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events.back(), BatteryChargeEvent::disconnected);
    EXPECT_FALSE(service.charging());

    // Stopped, the service hears nothing more.
    service.stop();
    umockdev_testbed_set_attribute(testbed.get(), adapter, "online", "1");
    umockdev_testbed_uevent(testbed.get(), adapter, "change");
    QCoreApplication::processEvents();
    EXPECT_EQ(events.size(), 2u);

    g_free(adapter);
    g_free(battery);
}

TEST(UdevPowerEvents, UnderUmockdev)
{
    if (underUmockdevPreload())
        GTEST_SKIP() << "the inner run";
    const QString wrapper = QStandardPaths::findExecutable(QStringLiteral("umockdev-wrapper"));
    ASSERT_FALSE(wrapper.isEmpty()) << "umockdev is not installed (scripts/setup installs it)";

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The wrapper preloads its library ahead of everything, so a sanitized
    // build's runtime is no longer first; that order is harmless here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString asanOptions = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asanOptions.isEmpty() ? QString() : asanOptions + QLatin1Char(':'))
                           + QStringLiteral("verify_asan_link_order=0"));
    child.setProcessEnvironment(environment);
    child.start(wrapper, {QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=") + QLatin1String(udevInnerTest)});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    // Ran, not skipped.
    EXPECT_TRUE(output.contains(QByteArray("[       OK ] ") + udevInnerTest)) << output.constData();
}
