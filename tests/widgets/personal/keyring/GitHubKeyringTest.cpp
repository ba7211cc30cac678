// The GitHub token in a real keyring: gnome-keyring on a private session bus
// holds what a token connection stores, secret-tool reads it back, and no
// file in the settings, data or cache folders carries it.

#include "app/dbus/PrivateSessionBus.h"
#include "platform/linux/QtHttpTransport.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "support/KeyringDaemon.h"
#include "support/TestEnvironment.h"
#include "widgets/personal/GitHubReplies.h"
#include "widgets/personal/GitHubService.h"
#include "widgets/personal/LoopbackHttpServer.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// libsecret binds to the session bus once per process: the bus and the
// keyring are set up once, before the first keychain.
class GitHubKeyringTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bus = std::make_unique<PrivateSessionBus>();
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
        daemon = std::make_unique<KeyringDaemon>(bus->address(), "github-keyring-test-password");
    }
    static void TearDownTestSuite()
    {
        daemon.reset();
        bus.reset();
    }

    void SetUp() override
    {
        ASSERT_FALSE(bus->address().isEmpty());
        ASSERT_TRUE(waitUntil([] { return bus->nameHasOwner(QStringLiteral("org.freedesktop.secrets")); }, 15000));
        ASSERT_TRUE(server.listening());
    }

    // secret-tool's answer for the connector's item; none when it finds none.
    static std::optional<QByteArray> lookup()
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("service"),
                                                   QString::fromLatin1(ConnectorKeychain::service),
                                                   QStringLiteral("account"),
                                                   QString::fromLatin1(ConnectorKeychain::account)});
        if (!tool.waitForFinished(15000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return std::nullopt;
        return tool.readAllStandardOutput();
    }

    static std::unique_ptr<PrivateSessionBus> bus;
    static std::unique_ptr<KeyringDaemon> daemon;
    LoopbackHttpServer server;
};

std::unique_ptr<PrivateSessionBus> GitHubKeyringTest::bus;
std::unique_ptr<KeyringDaemon> GitHubKeyringTest::daemon;

TEST_F(GitHubKeyringTest, tokenLivesInTheKeyringAndInNoFile)
{
    SecretServiceKeychain keychain;
    ASSERT_TRUE(keychain.persistent()) << keychain.unavailableReason().toStdString();
    ASSERT_FALSE(lookup().has_value());

    server.setAnswer(LoopbackHttpServer::answer(200, gitHubUserReply(gitHubCalendarJson(21, 17))));
    // The process's own defaults and data folder: the test's private XDG folders.
    GitHubService::Environment environment;
    environment.keychain = &keychain;
    environment.access = [] { return std::optional<KeychainAccess>(); };
    environment.client.endpoint = server.url();
    environment.client.transport = std::make_shared<QtHttpTransport>();
    GitHubService service(false, environment);
    const QByteArray token = "ghp_keyringPeer0000000000000000000000a1";
    service.connect(QStringLiteral("octo"), QString::fromLatin1(token));
    ASSERT_TRUE(waitUntil([&] { return !service.loading(); }, 20000));
    ASSERT_EQ(service.username(), QStringLiteral("octo"));
    ASSERT_EQ(service.days().size(), 21);

    EXPECT_EQ(lookup(), std::optional<QByteArray>(token));
    // The service wrote its account and cache; the token is in neither.
    ASSERT_TRUE(QFile::exists(service.cacheFile()));
    for (const QStandardPaths::StandardLocation location :
         {QStandardPaths::GenericDataLocation, QStandardPaths::GenericConfigLocation,
          QStandardPaths::GenericCacheLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        ASSERT_TRUE(folder.startsWith(privateRoot())) << folder.toStdString();
        EXPECT_FALSE(anyFileBelowHolds(folder, token)) << folder.toStdString();
    }
    // The request carried it, as the keyring gave it.
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().last().headers.value("authorization"), "Bearer " + token);

    // Disconnecting removes the item from the keyring.
    service.disconnect();
    EXPECT_TRUE(waitUntil([] { return !lookup().has_value(); }, 15000));
}

} // namespace
