// The appearance read from a settings portal of the test's own on a private
// bus: the initial reads, the changes it announces, what it leaves unset and
// signals from anyone else.
#include "app/dbus/PrivateSessionBus.h"
#include "platform/linux/PortalSystemAppearance.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMap>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The portal's Settings interface: answers Read from its table, wrapping the
// value twice as the real portal does, and fails for keys it does not know.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Keyed by namespace and key. Values are held plain, since Read adds the wrapping, and a test
    // replaces the whole table at once.
    QMap<QPair<QString, QString>, QVariant> values;

public slots:
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        // Once an error reply is sent, Qt D-Bus ignores the slot's return value, so the empty
        // variant below never reaches the caller.
        const auto found = values.find({nameSpace, key});
        if (found == values.end()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such key"));
            return {};
        }
        // The outer variant is the slot's declared return type and the inner one is its content,
        // so a stored 1u travels as a variant holding a variant holding the number 1.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
    }
};

// Broadcasts a SettingChanged signal from the given connection. The value is wrapped once here,
// not twice as in Read. A true result means only that the message was queued, so callers must
// still run the event loop before they look for an effect.
bool announce(QDBusConnection& connection, const QString& nameSpace, const QString& key, const QVariant& value)
{
    QDBusMessage signal = QDBusMessage::createSignal(PortalSystemAppearance::objectPath,
                                                     PortalSystemAppearance::interface,
                                                     QStringLiteral("SettingChanged"));
    signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
    return connection.send(signal);
}

const QString appearance = QStringLiteral("org.freedesktop.appearance");

class SystemAppearanceTest : public ::testing::Test {
protected:
    PrivateSessionBus bus;
    FakePortal portal;
    // QDBusConnection has no default constructor, so both members start as unconnected
    // placeholders under an unused name until SetUp assigns them.
    QDBusConnection portalConnection{QStringLiteral("unset")};
    QDBusConnection stranger{QStringLiteral("unset")};

    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty());
        portalConnection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-portal"));
        stranger = QDBusConnection::connectToBus(bus.address(), QStringLiteral("stranger"));
        // Only this connection owns the portal's service name. The stranger sits on the same bus
        // without it, which is the one difference between their signals.
        ASSERT_TRUE(portalConnection.registerService(PortalSystemAppearance::service));
        ASSERT_TRUE(portalConnection.registerObject(PortalSystemAppearance::objectPath, &portal,
                                                    QDBusConnection::ExportAllSlots));
    }

    void TearDown() override
    {
        // Qt keeps connections by name for the whole process, and connectToBus hands back an
        // existing one of the same name. Without these calls the next test would get a connection
        // to this test's bus instead of its own.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
    }
};

} // namespace

TEST_F(SystemAppearanceTest, InitialReadsSetEveryField)
{
    struct Case {
        const char* name;
        QMap<QPair<QString, QString>, QVariant> values;
        bool paletteDark;
        AppearanceSettings expected;
    };
    // In the expected values the first field is dark, the second reduced motion and the fourth
    // higher contrast. Color scheme 1 means dark, 2 light and 0 leaves it to the palette: with a
    // dark palette, 0 gives dark while 2 gives all defaults.
    const std::vector<Case> cases = {
        {"nothing published: palette decides", {}, true, {true, false, false, false}},
        {"prefers dark", {{{appearance, "color-scheme"}, QVariant(1u)}}, false, {true, false, false, false}},
        {"prefers light beats a dark palette", {{{appearance, "color-scheme"}, QVariant(2u)}}, true, {}},
        {"no preference: palette decides", {{{appearance, "color-scheme"}, QVariant(0u)}}, true, {true, false, false, false}},
        {"animations off", {{{"org.gnome.desktop.interface", "enable-animations"}, QVariant(false)}}, false,
         {false, true, false, false}},
        {"reduced motion key", {{{appearance, "reduced-motion"}, QVariant(1u)}}, false, {false, true, false, false}},
        {"higher contrast", {{{appearance, "contrast"}, QVariant(1u)}}, false, {false, false, false, true}},
        {"GNOME high contrast", {{{"org.gnome.desktop.a11y.interface", "high-contrast"}, QVariant(true)}}, false,
         {false, false, false, true}},
        {"wrong type is ignored", {{{appearance, "color-scheme"}, QVariant(QStringLiteral("dark"))}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table has to be filled before the source is built, because its initial reads are
        // answered from it. A new source for each case keeps one case's settings out of the next.
        portal.values = c.values;
        PortalSystemAppearance source(bus.address(), [&] { return c.paletteDark; });
        // Every read is answered (or fails) before the next case starts.
        spinFor(300);
        EXPECT_EQ(source.settings(), c.expected);
    }
}

TEST_F(SystemAppearanceTest, FollowsThePortalsChangesAndNobodyElses)
{
    // Starts at light, with a light palette as well, so that a later 1 is a real change and the
    // initial read announces nothing.
    portal.values = {{{appearance, "color-scheme"}, QVariant(2u)}};
    PortalSystemAppearance source(bus.address(), [] { return false; });
    QSignalSpy changed(&source, &SystemAppearance::settingsChanged);

    // Same path, interface, member and arguments as the portal's own signal below. Had it been
    // accepted, dark() would be true and the spy would hold one entry.
    ASSERT_TRUE(announce(stranger, appearance, QStringLiteral("color-scheme"), QVariant(1u)));
    // That nothing happens cannot be waited for as a condition, so the loop runs for a fixed time.
    spinFor(300);
    EXPECT_FALSE(source.dark());
    EXPECT_EQ(changed.size(), 0);

    ASSERT_TRUE(announce(portalConnection, appearance, QStringLiteral("color-scheme"), QVariant(1u)));
    // Waiting for each change before sending the next keeps them apart, so the spy counts one for
    // dark and one for reduced motion, two in all.
    ASSERT_TRUE(waitUntil([&] { return source.dark(); }));
    ASSERT_TRUE(announce(portalConnection, QStringLiteral("org.gnome.desktop.interface"),
                         QStringLiteral("enable-animations"), QVariant(false)));
    ASSERT_TRUE(waitUntil([&] { return source.reduceMotion(); }));
    EXPECT_EQ(changed.size(), 2);

    // A repeated value publishes nothing new.
    ASSERT_TRUE(announce(portalConnection, appearance, QStringLiteral("color-scheme"), QVariant(1u)));
    spinFor(200);
    EXPECT_EQ(changed.size(), 2);
}

#include "SystemAppearanceTest.moc"
