/*
 * Writes small imitations of the kernel's power supply folders into a temporary directory and
 * checks the percentage, charging and connected values read from them. A table covers how
 * batteries are chosen and how the adapter and the battery's status combine. Two further tests
 * cover a missing tree and one that changes between readings.
 */
#include "platform/linux/SysfsPowerSources.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// One supply folder: attribute name → contents (the kernel ends each with a
// newline).
using SupplyAttributes = QMap<QString, QByteArray>;

// Writes just the attributes it is given, so a second call on the same folder updates those and
// leaves the rest. An ASSERT that fails in here leaves this function but not the test that called
// it.
void writeSupplyFolder(const QString& root, const QString& name, const SupplyAttributes& attributes)
{
    QDir folder(root);
    ASSERT_TRUE(folder.mkpath(name));
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        QFile file(root + QLatin1Char('/') + name + QLatin1Char('/') + it.key());
        // Truncating keeps the tail of a longer old value from surviving. The file is closed at
        // the end of each round, so its contents are on disk before anything is read.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(it.value() + '\n');
    }
}

} // namespace

TEST(SysfsPowerSources, ReadsTheSystemBatteryAndTheAdapter)
{
    struct Supply {
        QString name;
        SupplyAttributes attributes;
    };
    struct Case {
        const char* name;
        std::vector<Supply> supplies;
        // In the order percent, charging, connected; the default value stands for no usable
        // battery.
        PowerSourceReading expected;
    };
    const SupplyAttributes acOnline{{"type", "Mains"}, {"online", "1"}};
    const SupplyAttributes acOffline{{"type", "Mains"}, {"online", "0"}};
    const auto battery = [](QByteArray capacity, QByteArray status) {
        return SupplyAttributes{{"type", "Battery"}, {"present", "1"}, {"capacity", capacity}, {"status", status},
                                {"scope", "System"}};
    };
    // An adapter entry decides `connected`; without one the battery's status does: Full means on
    // power, Discharging not, Unknown leaves it open. The percentage comes from `capacity` or else
    // from the counters: 25000000 of 50000000 is 50, and 6000 of 5000 would be 120 but is held at
    // 100. A battery without `present` or `scope` still counts.
    const std::vector<Case> cases{
        {"no supplies at all: a desktop", {}, PowerSourceReading{}},
        {"an adapter without a battery", {{"AC", acOnline}}, PowerSourceReading{}},
        {"discharging on battery", {{"AC", acOffline}, {"BAT0", battery("57", "Discharging")}},
         PowerSourceReading{57.0, false, false}},
        {"charging on the adapter", {{"AC", acOnline}, {"BAT0", battery("40", "Charging")}},
         PowerSourceReading{40.0, true, true}},
        {"full on the adapter", {{"AC", acOnline}, {"BAT0", battery("100", "Full")}},
         PowerSourceReading{100.0, false, true}},
        {"no adapter entry: a full battery is on power", {{"BAT0", battery("100", "Full")}},
         PowerSourceReading{100.0, false, true}},
        {"no adapter entry: discharging is on battery", {{"BAT0", battery("80", "Discharging")}},
         PowerSourceReading{80.0, false, false}},
        {"no adapter entry: an unknown status tells nothing", {{"BAT0", battery("80", "Unknown")}},
         PowerSourceReading{80.0, false, std::nullopt}},
        {"a USB-C adapter counts",
         {{"ucsi-source-psy-1", {{"type", "USB"}, {"online", "1"}}}, {"BAT0", battery("30", "Charging")}},
         PowerSourceReading{30.0, true, true}},
        {"a mouse's battery is not the system's",
         {{"hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "5"}, {"status", "Discharging"}}},
          {"AC", acOnline}},
         PowerSourceReading{}},
        {"the first battery by name wins",
         {{"BAT1", battery("20", "Discharging")}, {"BAT0", battery("90", "Discharging")}, {"AC", acOffline}},
         PowerSourceReading{90.0, false, false}},
        {"an absent battery is skipped",
         {{"BAT0", {{"type", "Battery"}, {"present", "0"}, {"capacity", "0"}}}, {"BAT1", battery("66", "Charging")}},
         PowerSourceReading{66.0, true, true}},
        {"energy counters without a percentage",
         {{"BAT0", {{"type", "Battery"}, {"energy_now", "25000000"}, {"energy_full", "50000000"}, {"status", "Discharging"}}}},
         PowerSourceReading{50.0, false, false}},
        {"charge above full reads 100",
         {{"BAT0", {{"type", "Battery"}, {"charge_now", "6000"}, {"charge_full", "5000"}, {"status", "Full"}}}},
         PowerSourceReading{100.0, false, true}},
        {"a zero full capacity is no reading",
         {{"BAT0", {{"type", "Battery"}, {"charge_now", "10"}, {"charge_full", "0"}, {"status", "Charging"}}},
          {"AC", acOnline}},
         PowerSourceReading{}},
        {"a garbled percentage is no reading",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "lots"}, {"status", "Charging"}}}},
         PowerSourceReading{}},
        {"no status: not charging, the adapter still tells", {{"AC", acOnline}, {"BAT0", {{"type", "Battery"}, {"capacity", "70"}}}},
         PowerSourceReading{70.0, false, true}},
        {"a folder without a type is ignored", {{"weird", {{"online", "1"}}}, {"BAT0", battery("12", "Discharging")}},
         PowerSourceReading{12.0, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each row, so no supply of an earlier one is left to be found.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        for (const Supply& supply : c.supplies)
            writeSupplyFolder(root.path(), supply.name, supply.attributes);
        const std::optional<PowerSourceReading> reading = SysfsPowerSources::readTree(root.path());
        // A tree that exists gives a reading even when it is empty; having no reading at all is
        // kept for a missing folder, as the next test shows.
        ASSERT_TRUE(reading);
        EXPECT_EQ(reading->percent, c.expected.percent);
        EXPECT_EQ(reading->charging, c.expected.charging);
        EXPECT_EQ(reading->connected, c.expected.connected);
    }
}

TEST(SysfsPowerSources, AMissingFolderIsNoInformation)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The path lies in a directory that exists but is itself never created.
    SysfsPowerSources sources(root.filePath(QStringLiteral("absent")));
    EXPECT_EQ(sources.read(), std::nullopt);
}

TEST(SysfsPowerSources, FollowsChangesOfTheTree)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Created while the tree is still empty, so supplies that appear later must be found by
    // `read`.
    SysfsPowerSources sources(root.path());
    writeSupplyFolder(root.path(), QStringLiteral("AC"), {{"type", "Mains"}, {"online", "0"}});
    writeSupplyFolder(root.path(), QStringLiteral("BAT0"), {{"type", "Battery"}, {"capacity", "50"}, {"status", "Discharging"}});
    EXPECT_EQ(sources.read(), (PowerSourceReading{50.0, false, false}));
    // Rewrites `online` alone; `type` is still Mains from the first call. The battery likewise
    // keeps its capacity, which is why the percentage stays at 50 while the other two values turn
    // true.
    writeSupplyFolder(root.path(), QStringLiteral("AC"), {{"online", "1"}});
    writeSupplyFolder(root.path(), QStringLiteral("BAT0"), {{"status", "Charging"}});
    EXPECT_EQ(sources.read(), (PowerSourceReading{50.0, true, true}));
}
