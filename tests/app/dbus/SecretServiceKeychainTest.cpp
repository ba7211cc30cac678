// The Secret Service backend on a private session bus: first with no keyring
// on it (secrets stay in memory for the session and are reported as not
// persistent), then with a keyring daemon of the test's own.

#include "app/KeychainItemAccess.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "app/dbus/PrivateSessionBus.h"
#include "app/KeychainContract.h"
#include "support/KeyringDaemon.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using pierlane::testsupport::anyFileBelowHolds;
using pierlane::testsupport::KeyringDaemon;
using pierlane::testsupport::PrivateSessionBus;

namespace {

const QString service = QStringLiteral("PierLane GitHub");
const QString account = QStringLiteral("octocat");

// libsecret connects to the session bus once per process, so every test here
// shares one private bus, set before the first keychain is made.
class SecretServiceKeychainTest : public ::testing::Test {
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

std::unique_ptr<PrivateSessionBus> SecretServiceKeychainTest::bus;

} // namespace

TEST_F(SecretServiceKeychainTest, WithoutAKeyringKeepsSecretsInMemoryForTheSession)
{
    ASSERT_FALSE(bus->nameHasOwner(QStringLiteral("org.freedesktop.secrets")));
    SecretServiceKeychain keychain;
    EXPECT_FALSE(keychain.persistent());
    EXPECT_FALSE(keychain.unavailableReason().isEmpty());

    const QByteArray secret = "ghp_session-only-token-5c1f";
    const auto access = KeychainItemAccess::trusted(service);
    ASSERT_TRUE(access.has_value());

    EXPECT_EQ(keychain.findGenericPassword(service, account).status, KeychainStatus::itemNotFound);
    ASSERT_EQ(keychain.addGenericPassword({service, account, service, secret, access}), KeychainStatus::success);
    EXPECT_EQ(keychain.addGenericPassword({service, account, service, "other", std::nullopt}),
              KeychainStatus::duplicateItem);
    KeychainLookup found = keychain.findGenericPassword(service, account);
    ASSERT_EQ(found.status, KeychainStatus::success);
    ASSERT_TRUE(found.item.has_value());
    EXPECT_EQ(found.item->secret, secret);
    EXPECT_EQ(found.item->access, access);

    EXPECT_EQ(keychain.updateGenericPassword(service, account, secret + "-2"), KeychainStatus::success);
    found = keychain.findGenericPassword(service, account);
    ASSERT_TRUE(found.item.has_value());
    EXPECT_EQ(found.item->secret, secret + "-2");

    // Nothing of the secret reached the settings, data or cache folders.
    EXPECT_FALSE(anyFileBelowHolds(pierlane::testsupport::privateRoot(), secret));

    EXPECT_EQ(keychain.deleteGenericPassword(service, account), KeychainStatus::success);
    EXPECT_EQ(keychain.findGenericPassword(service, account).status, KeychainStatus::itemNotFound);
    EXPECT_EQ(keychain.deleteGenericPassword(service, account), KeychainStatus::itemNotFound);

    // The in-memory keychain's table holds for the session store too.
    pierlane::testsupport::expectKeychainAddFindUpdateDelete(keychain, QStringLiteral("PierLane Shared Table"));
    pierlane::testsupport::expectKeychainItemWithoutAccess(keychain, QStringLiteral("PierLane Shared Table"));

    // Another keychain does not see the first one's secrets: they were never
    // stored anywhere else.
    ASSERT_EQ(keychain.addGenericPassword({service, account, service, secret, std::nullopt}), KeychainStatus::success);
    SecretServiceKeychain second;
    EXPECT_FALSE(second.persistent());
    EXPECT_EQ(second.findGenericPassword(service, account).status, KeychainStatus::itemNotFound);
}

TEST_F(SecretServiceKeychainTest, WithAKeyringStoresItemsAndTheirAccessThere)
{
    // Made before any keyring runs: creating a keychain asks nothing of the
    // bus (asking can wait many seconds, and the application makes its
    // keychain while it starts), so this one finds the keyring started after it.
    ASSERT_FALSE(bus->nameHasOwner(QStringLiteral("org.freedesktop.secrets")));
    SecretServiceKeychain madeBeforeTheKeyring;

    KeyringDaemon keyring(bus->address(), "test-keyring-password");
    ASSERT_TRUE(keyring.running());
    ASSERT_TRUE(pierlane::testsupport::waitUntil(
        [&] { return bus->nameHasOwner(QStringLiteral("org.freedesktop.secrets")); }, 20000));
    EXPECT_TRUE(madeBeforeTheKeyring.persistent()) << madeBeforeTheKeyring.unavailableReason().toStdString();

    // The in-memory keychain's table, against the keyring (a service of its
    // own, so that it leaves nothing the rest of the test would see).
    {
        SecretServiceKeychain keychain;
        ASSERT_TRUE(keychain.persistent()) << keychain.unavailableReason().toStdString();
        pierlane::testsupport::expectKeychainAddFindUpdateDelete(keychain, QStringLiteral("PierLane Shared Table"));
        pierlane::testsupport::expectKeychainItemWithoutAccess(keychain, QStringLiteral("PierLane Shared Table"));
    }

    const QByteArray secret = QByteArray("ghp_keyring-token-\0\xff", 20); // any bytes survive
    const auto access = KeychainItemAccess::trusted(service);
    ASSERT_TRUE(access.has_value());
    {
        SecretServiceKeychain keychain;
        ASSERT_TRUE(keychain.persistent()) << keychain.unavailableReason().toStdString();
        EXPECT_TRUE(keychain.unavailableReason().isEmpty());
        EXPECT_EQ(keychain.findGenericPassword(service, account).status, KeychainStatus::itemNotFound);
        ASSERT_EQ(keychain.addGenericPassword({service, account, QStringLiteral("PierLane GitHub"), secret, access}),
                  KeychainStatus::success);
        EXPECT_EQ(keychain.addGenericPassword({service, account, service, "other", std::nullopt}),
                  KeychainStatus::duplicateItem);
        ASSERT_EQ(keychain.addGenericPassword({service, QStringLiteral("other"), service, "plain", std::nullopt}),
                  KeychainStatus::success);
    }

    // A new keychain finds the items in the keyring.
    SecretServiceKeychain keychain;
    KeychainLookup found = keychain.findGenericPassword(service, account);
    ASSERT_EQ(found.status, KeychainStatus::success);
    EXPECT_EQ(found.item, (KeychainItem{service, account, QStringLiteral("PierLane GitHub"), secret, access}));
    found = keychain.findGenericPassword(service, QStringLiteral("other"));
    ASSERT_TRUE(found.item.has_value());
    EXPECT_EQ(found.item->access, std::nullopt);
    EXPECT_EQ(found.item->secret, QByteArray("plain"));

    // The access list is kept as item attributes the keyring can search by.
    const QString matches = bus->send(
        {QStringLiteral("--dest=org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
         QStringLiteral("org.freedesktop.Secret.Service.SearchItems"),
         QStringLiteral("dict:string:string:account,%1,trustedApplicationSha256,%2")
             .arg(account, access->trustedApplicationSha256)});
    EXPECT_TRUE(matches.contains(QStringLiteral("/org/freedesktop/secrets/collection/"))) << matches.toStdString();

    EXPECT_EQ(keychain.updateGenericPassword(service, account, "rotated"), KeychainStatus::success);
    found = keychain.findGenericPassword(service, account);
    ASSERT_TRUE(found.item.has_value());
    EXPECT_EQ(found.item->secret, QByteArray("rotated"));
    EXPECT_EQ(found.item->access, access); // the update keeps label and access
    EXPECT_EQ(found.item->label, QStringLiteral("PierLane GitHub"));
    EXPECT_EQ(keychain.updateGenericPassword(service, QStringLiteral("nobody"), "x"), KeychainStatus::itemNotFound);

    EXPECT_FALSE(anyFileBelowHolds(pierlane::testsupport::privateRoot(), "rotated"));

    EXPECT_EQ(keychain.deleteGenericPassword(service, account), KeychainStatus::success);
    EXPECT_EQ(keychain.findGenericPassword(service, account).status, KeychainStatus::itemNotFound);
    EXPECT_EQ(keychain.deleteGenericPassword(service, account), KeychainStatus::itemNotFound);
    EXPECT_EQ(keychain.findGenericPassword(service, QStringLiteral("other")).status, KeychainStatus::success);
}
