// The keychain's module against a keyring daemon of the test's own on a
// private session bus: the module's keychain keeps secrets in the keyring,
// where another keychain finds them.
#include "platform/ModuleKeychain.h"

#include "app/dbus/PrivateSessionBus.h"
#include "support/KeyringDaemon.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using pierlane::testsupport::KeyringDaemon;
using pierlane::testsupport::PrivateSessionBus;

namespace {

const QString keyringService = QStringLiteral("PierLane Module Test");
const QString keyringAccount = QStringLiteral("octocat");

QString keyringModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_keyring")).absolutePath();
}

} // namespace

TEST(ModuleKeychainDBus, TheModulesKeychainKeepsSecretsInTheKeyring)
{
    // libsecret connects to the session bus once per process: the bus is set
    // before the first keychain is made.
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    testsupport::ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    KeyringDaemon keyring(bus.address(), "module-keyring-password");
    ASSERT_TRUE(keyring.running());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return bus.nameHasOwner(QStringLiteral("org.freedesktop.secrets")); }, 20000));

    const QByteArray secret = "ghp_module-keyring-token-91be";
    {
        ModuleKeychain keychain({keyringModuleFolder()});
        EXPECT_FALSE(keychain.isLoaded());
        EXPECT_TRUE(keychain.persistent());
        EXPECT_TRUE(keychain.isLoaded());
        ASSERT_EQ(keychain.addGenericPassword({keyringService, keyringAccount, keyringService, secret, std::nullopt}),
                  KeychainStatus::success);
    }
    // A keychain made afterwards finds the item: it was kept in the keyring,
    // not in the first keychain's memory.
    ModuleKeychain keychain({keyringModuleFolder()});
    const KeychainLookup found = keychain.findGenericPassword(keyringService, keyringAccount);
    ASSERT_EQ(found.status, KeychainStatus::success);
    ASSERT_TRUE(found.item.has_value());
    EXPECT_EQ(found.item->secret, secret);
    EXPECT_EQ(keychain.deleteGenericPassword(keyringService, keyringAccount), KeychainStatus::success);
    EXPECT_EQ(keychain.findGenericPassword(keyringService, keyringAccount).status, KeychainStatus::itemNotFound);
}
