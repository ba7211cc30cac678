// Display brightness over a fake backlight folder (in a temporary folder,
// never the real sysfs): which device is chosen, what is read, and that
// writes go to logind's SetBrightness where logind answers (played by
// dbusmock on a private bus, writing the fake device as logind would) and
// to the device file where it does not.
#include "platform/linux/SysfsBacklight.h"
#include "app/dbus/PrivateSessionBus.h"
#include "support/DbusMockService.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusArgument>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Truncates first, so that a shorter text leaves no digits of a longer one behind. A partial write
// counts as failure.
bool writeBacklightFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Trimming drops the closing newline, so "563\n" compares equal to "563". A file that cannot be
// opened gives an empty array, which matches none of the expected texts.
QByteArray readBacklightFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// One device folder: brightness, max_brightness and type.
bool addDevice(const QTemporaryDir& root, const QString& name, const QString& type, int brightness, int maximum)
{
    // Stops at the first step that fails. The folder is made under the test's root, and each value
    // ends in a newline, as sysfs attributes do.
    const QString folder = root.filePath(name);
    return QDir().mkpath(folder)
        && writeBacklightFile(folder + QStringLiteral("/brightness"), QByteArray::number(brightness) + '\n')
        && writeBacklightFile(folder + QStringLiteral("/max_brightness"), QByteArray::number(maximum) + '\n')
        && writeBacklightFile(folder + QStringLiteral("/type"), type.toUtf8() + '\n');
}

} // namespace

TEST(SysfsBacklight, ChoosesThePanelDeviceAndReadsItsLevel)
{
    struct Case {
        const char* label;
        // Listed in the order they are created, which differs from the expected order in the cases
        // with several devices, so creation order cannot pass for sorting.
        QList<std::tuple<QString, QString, int, int>> devices; // name, type, brightness, max
        QStringList order;
        std::optional<double> level;
    };
    // Expected order is firmware, platform, raw, then by name within a kind. The level is that of
    // the first device in that order: with acpi_video0 at 3 of 12 ahead of intel_backlight at 480
    // of 960 it is 0.25, not 0.5. A level of 0.0 is a real reading and distinct from nullopt,
    // which means no device.
    const Case cases[] = {
        {"none", {}, {}, std::nullopt},
        {"one raw", {{QStringLiteral("intel_backlight"), QStringLiteral("raw"), 480, 960}},
         {QStringLiteral("intel_backlight")}, 0.5},
        {"firmware before raw",
         {{QStringLiteral("intel_backlight"), QStringLiteral("raw"), 480, 960},
          {QStringLiteral("acpi_video0"), QStringLiteral("firmware"), 3, 12}},
         {QStringLiteral("acpi_video0"), QStringLiteral("intel_backlight")}, 0.25},
        {"platform before raw, names within a kind",
         {{QStringLiteral("b_raw"), QStringLiteral("raw"), 1, 2},
          {QStringLiteral("z_platform"), QStringLiteral("platform"), 10, 10},
          {QStringLiteral("a_platform"), QStringLiteral("platform"), 0, 10}},
         {QStringLiteral("a_platform"), QStringLiteral("z_platform"), QStringLiteral("b_raw")}, 0.0},
        {"a zero maximum is no device", {{QStringLiteral("broken"), QStringLiteral("raw"), 0, 0}}, {}, std::nullopt},
        {"level above the maximum clamps", {{QStringLiteral("odd"), QStringLiteral("raw"), 20, 10}},
         {QStringLiteral("odd")}, 1.0},
    };
    for (const Case& test : cases) {
        // A new folder for each case, so no device carries over from the one before.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        for (const auto& [name, type, brightness, maximum] : test.devices)
            ASSERT_TRUE(addDevice(root, name, type, brightness, maximum));
        SysfsBacklight backlight(SysfsBacklight::Options{root.path(), {}, {}});
        EXPECT_EQ(backlight.devices(), test.order) << test.label;
        EXPECT_EQ(backlight.available(), !test.order.isEmpty()) << test.label;
        const std::optional<quint32> display = backlight.display(QPointF(5, 5));
        EXPECT_EQ(display.has_value(), !test.order.isEmpty()) << test.label;
        // Compared exactly: the expected levels 0, 0.25, 0.5 and 1 have exact double values. A
        // reading of 20 of 10 must come out as 1.0.
        EXPECT_EQ(display ? backlight.brightness(*display) : std::nullopt, test.level) << test.label;
    }
}

TEST(SysfsBacklight, WritesTheDeviceFileWhereNoLogindAnswers)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(addDevice(root, QStringLiteral("intel_backlight"), QStringLiteral("raw"), 100, 1000));
    PrivateSessionBus bus; // a system bus with no logind on it
    ASSERT_FALSE(bus.address().isEmpty());
    SysfsBacklight backlight(SysfsBacklight::Options{root.path(), bus.address(), {}});
    // 0.5625 of 1000 is 562.5, which is written as 563, so the level is rounded and not cut off.
    // Reading it back gives 563 / 1000 = 0.563, not the value asked for.
    ASSERT_TRUE(backlight.setBrightness(1, 0.5625));
    EXPECT_EQ(readBacklightFile(root.filePath(QStringLiteral("intel_backlight/brightness"))), QByteArray("563"));
    EXPECT_EQ(backlight.brightness(1), 0.563);
    // With one device, 1 is the only display number accepted. Unknown numbers and a level that is
    // not a number are refused.
    EXPECT_FALSE(backlight.setBrightness(2, 0.5));
    EXPECT_FALSE(backlight.setBrightness(0, 0.5));
    EXPECT_FALSE(backlight.setBrightness(1, std::nan("")));

    // A device folder whose brightness is a link is not written through.
    const QString outside = root.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(writeBacklightFile(outside, "keep\n"));
    // Firmware sorts before the raw device already there, so the folder added now becomes display
    // 1 for the same backlight object. The devices are looked up anew, not remembered from
    // construction.
    ASSERT_TRUE(addDevice(root, QStringLiteral("linked"), QStringLiteral("firmware"), 1, 10));
    // The plain file has to go first, because QFile::link does not replace an existing one.
    ASSERT_TRUE(QFile::remove(root.filePath(QStringLiteral("linked/brightness"))));
    ASSERT_TRUE(QFile::link(outside, root.filePath(QStringLiteral("linked/brightness"))));
    // Makes sure the next write is aimed at the linked device; otherwise it would go to
    // intel_backlight and prove nothing about links.
    ASSERT_EQ(backlight.devices().first(), QStringLiteral("linked"));
    EXPECT_FALSE(backlight.setBrightness(1, 0.9));
    EXPECT_EQ(readBacklightFile(outside), QByteArray("keep"));
}

TEST(SysfsBacklight, WritesGoThroughLogindWhereItAnswers)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Starts at 4 of 16, a level of 0.25, so a later reading of 0.75 can only come from a write.
    ASSERT_TRUE(addDevice(root, QStringLiteral("acpi_video0"), QStringLiteral("firmware"), 4, 16));
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    DbusMockService logind(bus, QStringLiteral("logind"), true);
    ASSERT_TRUE(logind.ready(bus, QStringLiteral("org.freedesktop.login1")))
        << "python3-dbusmock is needed (scripts/setup installs it)";

    const QString driver = QStringLiteral("backlight-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), driver);
    // Blocking call to the mocked login manager, with a limit of ten seconds. Failures come back
    // as an error message, so callers check the type of the reply.
    const auto call = [&](const QString& path, const QString& interface, const QString& method,
                          const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), path, interface, method);
        message.setArguments(arguments);
        return connection.call(message, QDBus::Block, 10000);
    };
    const QString mock = QStringLiteral("org.freedesktop.DBus.Mock");
    const QDBusMessage session = call(QStringLiteral("/org/freedesktop/login1"), mock, QStringLiteral("AddSession"),
                                      {QStringLiteral("c3"), QStringLiteral("seat0"), 1000u, QStringLiteral("pier"), true});
    ASSERT_EQ(session.type(), QDBusMessage::ReplyMessage) << session.errorMessage().toStdString();
    // The path may arrive as a D-Bus object path or as a plain string, and both are accepted.
    const QVariant answer = session.arguments().value(0);
    const QString sessionPath =
        answer.canConvert<QDBusObjectPath>() ? answer.value<QDBusObjectPath>().path() : answer.toString();
    ASSERT_FALSE(sessionPath.isEmpty());
    // logind writes the device on the session's behalf.
    const QString code = QStringLiteral("open('%1/' + args[1] + '/brightness', 'w').write('%d\\n' % args[2])")
                             .arg(root.path());
    // The signature ssu means two strings and an unsigned number. Called with backlight,
    // acpi_video0 and 12, the code writes "12\n" to acpi_video0/brightness under the test's root.
    const QDBusMessage added = call(sessionPath, mock, QStringLiteral("AddMethod"),
                                    {QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetBrightness"),
                                     QStringLiteral("ssu"), QString(), code});
    ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();

    SysfsBacklight backlight(SysfsBacklight::Options{root.path(), bus.address(), sessionPath});
    // 0.75 of 16 is 12, the raw value the mock is expected to receive.
    ASSERT_TRUE(backlight.setBrightness(1, 0.75));
    ASSERT_TRUE(waitUntil([&] { return backlight.brightness(1) == 0.75; }, 10000));

    // The file alone cannot show who wrote it, since a direct write would leave the same 12. The
    // mock's own call log tells the two ways apart.
    const QDBusMessage calls = call(sessionPath, mock, QStringLiteral("GetMethodCalls"), {QStringLiteral("SetBrightness")});
    ASSERT_EQ(calls.type(), QDBusMessage::ReplyMessage);
    // The log is an array of structures, each a time stamp and the list of arguments. The time has
    // to be read to reach the arguments.
    const QDBusArgument list = calls.arguments().value(0).value<QDBusArgument>();
    int count = 0;
    list.beginArray();
    while (!list.atEnd()) {
        quint64 time = 0;
        QVariantList arguments;
        list.beginStructure();
        list >> time >> arguments;
        list.endStructure();
        ASSERT_EQ(arguments.size(), 3);
        // Elements of a variant list may still be wrapped in QDBusVariant; the wrapper is taken
        // off before the value is converted.
        const auto plain = [&](int i) {
            const QVariant value = arguments.at(i);
            return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
        };
        EXPECT_EQ(plain(0).toString(), QStringLiteral("backlight"));
        EXPECT_EQ(plain(1).toString(), QStringLiteral("acpi_video0"));
        EXPECT_EQ(plain(2).toUInt(), 12u);
        ++count;
    }
    list.endArray();
    // Exactly one call for one setBrightness. It also fails on an empty log, where the checks
    // inside the loop would never have run.
    EXPECT_EQ(count, 1);
    QDBusConnection::disconnectFromBus(driver);
}
