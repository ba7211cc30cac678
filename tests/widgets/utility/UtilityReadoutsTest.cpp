// The readout parsers on texts captured from /proc and /sys: power supplies,
// interface addresses, traffic counters, load, processes, uptime, sizes, and
// the clipboard rules of the link-host peek.

#include "widgets/utility/UtilityReadouts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;
using namespace pierlane::utilityReadouts;

namespace {

using Attributes = QHash<QString, QString>;

PowerSupply readoutSupply(const QString& name, const Attributes& attributes)
{
    return PowerSupply {name, attributes};
}

// /proc/net/dev of a laptop with a loopback, a wired and a wireless link;
// the wireless received counter is past 2^32.
const char* const kNetDevFixture =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
    "    lo:    1000      10    0    0    0     0          0         0     1000      10    0    0    0     0       0          0\n"
    "  eth0: 2000000      20    0    0    0     0          0         0   500000      30    0    0    0     0       0          0\n"
    "wlp2s0: 5000000000  40    0    0    0     0          0         0  250000000      50    0    0    0     0       0          0\n";

} // namespace

TEST(UtilityReadoutsTest, powerFromSupplies)
{
    const Attributes mains {{"type", "Mains"}, {"online", "1"}};
    struct Case {
        const char* what;
        std::optional<QList<PowerSupply>> supplies;
        std::pair<QString, QString> expected;
    };
    const std::vector<Case> cases {
        {"no supply folder", std::nullopt, {"Power", "Unavailable"}},
        {"empty folder", QList<PowerSupply> {}, {"Power", "No battery"}},
        {"mains only", QList<PowerSupply> {readoutSupply("AC", mains)}, {"Power", "No battery"}},
        {"a mouse's battery is not the computer's",
         QList<PowerSupply> {readoutSupply("hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"status", "Discharging"}, {"time_to_empty_now", "7200"}})},
         {"Power", "No battery"}},
        {"energy: 59 minutes left",
         QList<PowerSupply> {readoutSupply("AC", mains),
                             readoutSupply("BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"energy_now", "9850000"}, {"energy_full", "50000000"}, {"power_now", "10000000"}})},
         {"Remaining", "59m"}},
        {"energy: exactly an hour",
         QList<PowerSupply> {readoutSupply("BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"energy_now", "10000000"}, {"power_now", "10000000"}})},
         {"Remaining", "1h 0m"}},
        {"charge and current, charging",
         QList<PowerSupply> {readoutSupply("BAT1", {{"type", "Battery"}, {"status", "Charging"}, {"charge_now", "1000000"}, {"charge_full", "5500000"}, {"current_now", "2000000"}})},
         {"Until full", "2h 15m"}},
        {"the driver's estimate wins",
         QList<PowerSupply> {readoutSupply("BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"time_to_empty_now", "2700"}, {"energy_now", "1"}, {"power_now", "1"}})},
         {"Remaining", "45m"}},
        {"negative current while discharging",
         QList<PowerSupply> {readoutSupply("BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"charge_now", "3000000"}, {"current_now", "-1000000"}})},
         {"Remaining", "3h 0m"}},
        {"no rate while discharging",
         QList<PowerSupply> {readoutSupply("BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"energy_now", "100"}, {"power_now", "0"}})},
         {"On battery", "Calculating"}},
        {"no rate while charging",
         QList<PowerSupply> {readoutSupply("BAT0", {{"type", "Battery"}, {"status", "Charging"}})},
         {"Charging", "Calculating"}},
        {"full battery has nothing to charge",
         QList<PowerSupply> {readoutSupply("BAT0", {{"type", "Battery"}, {"status", "Charging"}, {"energy_now", "500"}, {"energy_full", "500"}, {"power_now", "10"}})},
         {"Charging", "Calculating"}},
        {"an absent battery slot is skipped",
         QList<PowerSupply> {readoutSupply("BAT0", {{"type", "Battery"}, {"present", "0"}}),
                             readoutSupply("BAT1", {{"type", "Battery"}, {"status", "Discharging"}, {"time_to_empty_now", "600"}})},
         {"Remaining", "10m"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(powerSnapshot(c.supplies), c.expected) << c.what;
}

TEST(UtilityReadoutsTest, powerSuppliesAreReadFromTheirFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto write = [&root](const QString& relative, const QByteArray& content) {
        QDir().mkpath(root.filePath(relative.section('/', 0, 0)));
        QFile file(root.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write("BAT0/type", "Battery\n");
    write("BAT0/status", "Discharging\n");
    write("BAT0/energy_now", "20000000\n");
    write("BAT0/power_now", "10000000\n");
    write("AC/type", "Mains\n");

    const auto supplies = readPowerSupplies(root.path());
    ASSERT_TRUE(supplies);
    ASSERT_EQ(supplies->size(), 2);
    EXPECT_EQ(powerSnapshot(supplies), std::pair(QStringLiteral("Remaining"), QStringLiteral("2h 0m")));
    EXPECT_FALSE(readPowerSupplies(root.filePath("absent")));
}

TEST(UtilityReadoutsTest, localAddressChoice)
{
    const InterfaceAddress loopback {"lo", "127.0.0.1", true, false};
    const InterfaceAddress wired {"enp3s0", "192.168.1.20", false, true};
    const InterfaceAddress wireless {"wlp2s0", "10.0.0.7", false, true};
    const InterfaceAddress bridge {"docker0", "172.17.0.1", false, false};
    const InterfaceAddress oddLoopback {"dummy0", "127.0.1.1", false, false};
    struct Case {
        const char* what;
        QList<InterfaceAddress> addresses;
        QString primary;
        QString expected;
    };
    const std::vector<Case> cases {
        {"nothing", {}, {}, "No address"},
        {"loopback only", {loopback, oddLoopback}, {}, "No address"},
        {"the default route's interface at once", {wired, wireless, bridge}, "enp3s0", "192.168.1.20"},
        {"later physical candidate wins", {wired, wireless}, {}, "10.0.0.7"},
        {"physical before virtual", {wired, bridge}, {}, "192.168.1.20"},
        {"virtual when nothing else", {loopback, bridge}, {}, "172.17.0.1"},
        {"primary without an address falls back", {wired}, "wlp2s0", "192.168.1.20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(localIPv4(c.addresses, c.primary), c.expected) << c.what;
}

TEST(UtilityReadoutsTest, defaultRouteInterface)
{
    const QString route =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "docker0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n"
        "wlp2s0\t00000000\t0100A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n";
    EXPECT_EQ(defaultRouteInterface(route), "wlp2s0");
    EXPECT_EQ(defaultRouteInterface(route.section('\n', 0, 1)), QString());
    EXPECT_EQ(defaultRouteInterface(QString()), QString());
}

TEST(UtilityReadoutsTest, trafficCountersAre64Bit)
{
    const auto counters = parseNetDev(QString::fromLatin1(kNetDevFixture));
    ASSERT_TRUE(counters);
    EXPECT_EQ(counters->received, 1000ull + 2000000ull + 5000000000ull);
    EXPECT_EQ(counters->sent, 1000ull + 500000ull + 250000000ull);
    EXPECT_EQ(netPulseText(counters), QStringLiteral("250.5 MB \u2191 \u00b7 5.0 GB \u2193"));

    struct Case {
        const char* what;
        QString text;
        std::optional<NetCounters> expected;
    };
    const std::vector<Case> cases {
        {"empty", QString(), std::nullopt},
        {"headers only", QString::fromLatin1(kNetDevFixture).section('\n', 0, 1), std::nullopt},
        {"too few fields", "eth0: 1 2 3\n", std::nullopt},
        {"garbage counter skipped", "eth0: x 0 0 0 0 0 0 0 5 0\nlo: 7 0 0 0 0 0 0 0 9 0\n", NetCounters {9, 7}},
        {"no blank after the colon", "eth0:18446744073709551615 0 0 0 0 0 0 0 1 0\n", NetCounters {1, 18446744073709551615ull}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseNetDev(c.text), c.expected) << c.what;
    EXPECT_EQ(netPulseText(std::nullopt), "No counters");
}

TEST(UtilityReadoutsTest, loadProcessesAndUptime)
{
    struct LoadCase {
        QString text;
        QString expected;
    };
    for (const LoadCase& c : std::vector<LoadCase> {
             {"0.52 0.58 0.59 1/312 4242\n", "0.52"},
             {"12.345 1 1 2/900 1", "12.35"},
             {"", "Unavailable"},
             {"0.5 0.4", "Unavailable"},
             {"nan 0 0 1/1 1", "Unavailable"},
         })
        EXPECT_EQ(loadAverageText(c.text), c.expected) << c.text.toStdString();

    EXPECT_EQ(processCountText({"1", "42", "self", "net", "4242", "sys", "1a"}), "3");
    EXPECT_EQ(processCountText({"self", "net"}), "Unavailable");

    struct UptimeCase {
        QString text;
        std::optional<qint64> seconds;
        QString expected;
    };
    for (const UptimeCase& c : std::vector<UptimeCase> {
             {"59.99 100.00\n", 59, "0:00"},
             {"3725.10 1.0", 3725, "1:02"},
             {"18420 0", 18420, "5:07"},
             {"90000.5 0", 90000, "1d 1h"},
             {"273600 0", 273600, "3d 4h"},
         }) {
        EXPECT_EQ(parseUptime(c.text), c.seconds) << c.text.toStdString();
        EXPECT_EQ(uptimeText(*c.seconds), c.expected) << c.text.toStdString();
    }
    for (const QString& unreadable : {QStringLiteral("garbage"), QStringLiteral("-5 0"), QStringLiteral("nan 1"),
                                      QStringLiteral("inf 1"), QStringLiteral(""), QStringLiteral("1e300 0")})
        EXPECT_FALSE(parseUptime(unreadable)) << unreadable.toStdString();
    // The kernel pads nothing, but a leading blank or a tab still reads.
    EXPECT_EQ(parseUptime(QStringLiteral("  12.5\t3\n")), 12);
    EXPECT_EQ(uptimeText(-30), "0:00");
}

TEST(UtilityReadoutsTest, byteLabelsAndFreeSpace)
{
    struct Case {
        quint64 bytes;
        QString text;
    };
    for (const Case& c : std::vector<Case> {
             {0, "0 B"},
             {999, "999 B"},
             {1000, "1 KB"},
             {999999, "1000 KB"},
             {1000000, "1.0 MB"},
             {1500000000, "1.5 GB"},
             {18446744073709551615ull, "18446744073.7 GB"},
         })
        EXPECT_EQ(byteLabel(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(diskFreeText(std::nullopt), "Unavailable");
    EXPECT_EQ(diskFreeText(-4), "0 B free");
    EXPECT_EQ(diskFreeText(128000000000), "128.0 GB free");
}

TEST(UtilityReadoutsTest, hostPeekReadsOnlyPublicText)
{
    struct Case {
        QStringList types;
        bool allowed;
    };
    const std::vector<Case> cases {
        {{}, false},
        {{"text/plain"}, true},
        {{"text/plain;charset=utf-8", "UTF8_STRING"}, true},
        {{"image/png"}, false},
        {{"text/plain", "x-kde-passwordManagerHint"}, false},
        {{"text/plain", "application/x-pierlane-concealed"}, false},
        {{"text/plain", "org.nspasteboard.TransientType"}, false},
        {{"text/plain", "org.nspasteboard.AutoGeneratedType"}, false},
        {{"TEXT/PLAIN", "com.agilebits.onepassword"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hostPeekAllows(c.types), c.allowed) << c.types.join(',').toStdString();
}

TEST(UtilityReadoutsTest, secretLookingText)
{
    struct Case {
        QString text;
        bool sensitive;
    };
    const std::vector<Case> cases {
        {"https://example.com/a?b=c", false},
        {"plain words about tokens and passwords", false},
        {"-----BEGIN OPENSSH PRIVATE KEY-----\nabc\n", true},
        {"-----BEGIN PGP PRIVATE KEY BLOCK-----", true},
        {"password = hunter2", true},
        {"API_KEY: abcdef", true},
        {"https://x.test/?token=abcdef", true},
        {"ghp_abcdefghijklmnopqrstuvwxyz0123456789", true},
        {"AKIAABCDEFGHIJKLMNOP", true},
        {"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.sig-nature_x", true},
        {"Authorization: Bearer abcdefghijklmnopqrstuvwxyz", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(looksSensitive(c.text), c.sensitive) << c.text.toStdString();
}

TEST(UtilityReadoutsTest, hostOfALink)
{
    struct Case {
        QString text;
        QString host;
    };
    for (const Case& c : std::vector<Case> {
             {" https://example.com/a \n", "example.com"},
             {"http://user@Sub.Example.org:8080/x", "sub.example.org"},
             {"plain words", "Copy a link"},
             {"", "Copy a link"},
             {"example.com/no-scheme", "Copy a link"},
         })
        EXPECT_EQ(hostFrom(c.text), c.host) << c.text.toStdString();
}
