// The keychain through its module: nothing is loaded before the first secret,
// and without the module the secrets are kept in memory for the session only.
// The module's keychain against a keyring is tested on a bus of the test's
// own (platform/dbus).
#include "platform/ModuleKeychain.h"

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

const QString keychainService = QStringLiteral("PierLane GitHub");
const QString keychainAccount = QStringLiteral("octocat");

} // namespace

TEST(ModuleKeychain, LoadsNothingBeforeTheFirstSecret)
{
    ModuleKeychain keychain({QFileInfo(testsupport::buildPath("pierlane_keyring")).absolutePath()});
    EXPECT_FALSE(keychain.isLoaded());
}

TEST(ModuleKeychain, WithoutTheModuleSecretsAreKeptForTheSessionOnly)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    ModuleKeychain keychain({empty.path()});
    EXPECT_FALSE(keychain.persistent());
    EXPECT_FALSE(keychain.isLoaded());

    const QByteArray secret = "ghp_no-module-token-7d2a";
    EXPECT_EQ(keychain.findGenericPassword(keychainService, keychainAccount).status, KeychainStatus::itemNotFound);
    ASSERT_EQ(keychain.addGenericPassword({keychainService, keychainAccount, keychainService, secret, std::nullopt}),
              KeychainStatus::success);
    EXPECT_EQ(keychain.addGenericPassword({keychainService, keychainAccount, keychainService, "other", std::nullopt}),
              KeychainStatus::duplicateItem);
    KeychainLookup found = keychain.findGenericPassword(keychainService, keychainAccount);
    ASSERT_EQ(found.status, KeychainStatus::success);
    ASSERT_TRUE(found.item.has_value());
    EXPECT_EQ(found.item->secret, secret);
    EXPECT_EQ(keychain.updateGenericPassword(keychainService, keychainAccount, "ghp_second"), KeychainStatus::success);
    EXPECT_EQ(
        keychain.relabelGenericPassword(keychainService, keychainAccount, QStringLiteral("Renamed"), std::nullopt),
        KeychainStatus::success);
    found = keychain.findGenericPassword(keychainService, keychainAccount);
    ASSERT_TRUE(found.item.has_value());
    EXPECT_EQ(found.item->secret, QByteArray("ghp_second"));
    EXPECT_EQ(found.item->label, QStringLiteral("Renamed"));

    // Another keychain does not see them: they were kept nowhere else.
    ModuleKeychain second({empty.path()});
    EXPECT_EQ(second.findGenericPassword(keychainService, keychainAccount).status, KeychainStatus::itemNotFound);

    EXPECT_EQ(keychain.deleteGenericPassword(keychainService, keychainAccount), KeychainStatus::success);
    EXPECT_EQ(keychain.findGenericPassword(keychainService, keychainAccount).status, KeychainStatus::itemNotFound);
}
