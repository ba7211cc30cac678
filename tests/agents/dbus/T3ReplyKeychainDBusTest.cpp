// The agent host's credential in the Secret Service on a private session
// bus: first with no keyring on it (the credential lasts until quit, and the
// store says so), then in a keyring daemon of the test's own, whose
// collection the test locks: the store then fails at once, and nothing asks
// the keyring to unlock it.
#include "agents/T3ReplyError.h"
#include "agents/T3ReplyKeychain.h"
#include "platform/linux/SecretServiceKeychain.h"

#include "app/dbus/PrivateSessionBus.h"
#include "support/KeyringDaemon.h"
#include "support/TestEnvironment.h"

#include <QDate>
#include <QProcess>
#include <QTime>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace pierlane;
using pierlane::testsupport::KeyringDaemon;
using pierlane::testsupport::PrivateSessionBus;

namespace {

T3ReplyCredential busCredential(const char* token)
{
    return T3ReplyCredential{T3ReplyEndpoint(QStringLiteral("http://127.0.0.1:3773")), QStringLiteral("env-bus"),
                             QString::fromLatin1(token), QDateTime(QDate(2026, 12, 19), QTime(12, 0), Qt::UTC)};
}

std::optional<T3ReplyError> busErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const T3ReplyException& e) {
        return e.error();
    }
    return std::nullopt;
}

// Every call to the Secret Service's Lock and Unlock and to its prompts,
// as dbus-monitor sees them on the bus.
class SecretCallMonitor {
public:
    explicit SecretCallMonitor(const QString& address)
    {
        m_process.start(QStringLiteral("dbus-monitor"),
                        {QStringLiteral("--address"), address,
                         QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Service',member='Lock'"),
                         QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Service',member='Unlock'"),
                         QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Prompt'")});
        m_process.waitForStarted(10000);
        // It announces itself (its name on the bus) once it listens.
        testsupport::waitUntil([&] {
            m_seen += m_process.readAllStandardOutput();
            return !m_seen.isEmpty();
        }, 10000);
    }
    ~SecretCallMonitor() { PrivateSessionBus::stop(m_process); }
    QString seen()
    {
        testsupport::spinFor(300);
        m_seen += m_process.readAllStandardOutput();
        return QString::fromUtf8(m_seen);
    }

private:
    QProcess m_process;
    QByteArray m_seen;
};

// libsecret connects to the session bus once per process, so every test here
// shares one private bus, set before the first keychain is made.
class T3ReplyKeychainDBusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bus = std::make_unique<PrivateSessionBus>();
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
    }
    static void TearDownTestSuite() { bus.reset(); }

    void SetUp() override { ASSERT_FALSE(bus->address().isEmpty()); }

    static std::unique_ptr<PrivateSessionBus> bus;
};

std::unique_ptr<PrivateSessionBus> T3ReplyKeychainDBusTest::bus;

} // namespace

TEST_F(T3ReplyKeychainDBusTest, WithoutASecretServiceTheCredentialLastsUntilQuit)
{
    ASSERT_FALSE(bus->nameHasOwner(QStringLiteral("org.freedesktop.secrets")));
    SecretServiceKeychain keychain;
    T3ReplyKeychain store(keychain);
    EXPECT_FALSE(store.persistent());
    store.save(busCredential("tok-session"));
    const std::optional<T3ReplyCredential> loaded = store.load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->token, QStringLiteral("tok-session"));
    EXPECT_FALSE(testsupport::anyFileBelowHolds(testsupport::privateRoot(), "tok-session"));

    // Nothing of it outlives the keychain that held it.
    SecretServiceKeychain later;
    EXPECT_EQ(T3ReplyKeychain(later).load(), std::nullopt);
    store.remove();
    EXPECT_EQ(store.load(), std::nullopt);
}

TEST_F(T3ReplyKeychainDBusTest, InTheKeyringTheCredentialSurvivesAndALockedKeyringAnswersWithoutAPrompt)
{
    KeyringDaemon keyring(bus->address(), "t3-keyring-password");
    ASSERT_TRUE(keyring.running());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return bus->nameHasOwner(QStringLiteral("org.freedesktop.secrets")); }, 20000));

    {
        SecretServiceKeychain keychain;
        T3ReplyKeychain store(keychain);
        ASSERT_TRUE(store.persistent()) << keychain.unavailableReason().toStdString();
        EXPECT_EQ(store.load(), std::nullopt);
        store.save(busCredential("tok-first"));
        store.save(busCredential("tok-kept"));
    }
    // A new keychain, as after a restart, finds the second credential.
    {
        SecretServiceKeychain keychain;
        const std::optional<T3ReplyCredential> loaded = T3ReplyKeychain(keychain).load();
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->token, QStringLiteral("tok-kept"));
        EXPECT_EQ(loaded->environmentID, QStringLiteral("env-bus"));
    }
    EXPECT_FALSE(testsupport::anyFileBelowHolds(testsupport::privateRoot(), "tok-kept"));

    // Lock the collection the credential went into.
    const QString alias = bus->send({QStringLiteral("--dest=org.freedesktop.secrets"),
                                     QStringLiteral("/org/freedesktop/secrets"),
                                     QStringLiteral("org.freedesktop.Secret.Service.ReadAlias"),
                                     QStringLiteral("string:default")});
    const qsizetype start = alias.indexOf(QStringLiteral("/org/freedesktop/secrets/collection/"));
    ASSERT_GE(start, 0) << alias.toStdString();
    const QString collection = alias.mid(start).section(QLatin1Char('"'), 0, 0).trimmed();
    SecretCallMonitor monitor(bus->address());
    ASSERT_FALSE(bus->send({QStringLiteral("--dest=org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                            QStringLiteral("org.freedesktop.Secret.Service.Lock"),
                            QStringLiteral("array:objpath:") + collection})
                     .isEmpty());

    SecretServiceKeychain keychain;
    T3ReplyKeychain store(keychain);
    EXPECT_EQ(busErrorOf([&] { store.load(); }), std::optional<T3ReplyError>(T3ReplyError::credentialUnavailable));
    EXPECT_EQ(busErrorOf([&] { store.save(busCredential("tok-while-locked")); }),
              std::optional<T3ReplyError>(T3ReplyError::credentialUnavailable));
    EXPECT_EQ(busErrorOf([&] { store.remove(); }), std::optional<T3ReplyError>(T3ReplyError::credentialUnavailable));
    // A new item would go into the locked collection: refused as well.
    EXPECT_EQ(keychain.addGenericPasswordWithoutPrompt(
                  {QStringLiteral("com.pierlane.other"), QStringLiteral("someone"), QString(), "x", std::nullopt}),
              KeychainStatus::failure);

    const QString calls = monitor.seen();
    // The monitor saw the test's own Lock, so it would have seen an unlock.
    EXPECT_TRUE(calls.contains(QStringLiteral("member=Lock"))) << calls.toStdString();
    EXPECT_FALSE(calls.contains(QStringLiteral("member=Unlock"))) << calls.toStdString();
    EXPECT_FALSE(calls.contains(QStringLiteral("interface=org.freedesktop.Secret.Prompt"))) << calls.toStdString();
}
