#pragma once

// What every keychain does with generic passwords, written once and run
// against each backend: the in-memory one and the Secret Service on a
// private session bus.

#include "app/KeychainItemAccess.h"
#include "platform/Keychain.h"

#include <gtest/gtest.h>

namespace pierlane::testsupport {

// Add, find, update and delete one item of `service`, with another account
// of the same service as a bystander. Leaves no item of `service` behind.
inline void expectKeychainAddFindUpdateDelete(Keychain& keychain, const QString& service)
{
    const QString account = QStringLiteral("octocat");
    const QString other = QStringLiteral("other");
    auto item = [&](const QString& who, const QByteArray& secret, std::optional<KeychainAccess> access) {
        return KeychainItem{service, who, service, secret, std::move(access)};
    };
    EXPECT_EQ(keychain.findGenericPassword(service, account).status, KeychainStatus::itemNotFound);

    const auto access = KeychainItemAccess::trusted(service);
    ASSERT_TRUE(access.has_value());
    ASSERT_EQ(keychain.addGenericPassword(item(account, "token-1", access)), KeychainStatus::success);
    EXPECT_EQ(keychain.addGenericPassword(item(account, "token-2", std::nullopt)), KeychainStatus::duplicateItem);

    KeychainLookup found = keychain.findGenericPassword(service, account);
    ASSERT_EQ(found.status, KeychainStatus::success);
    EXPECT_EQ(found.item, item(account, "token-1", access)) << "the duplicate left the first item as it was";
    // Another account of the same service is another item.
    EXPECT_EQ(keychain.findGenericPassword(service, other).status, KeychainStatus::itemNotFound);
    ASSERT_EQ(keychain.addGenericPassword(item(other, "plain", std::nullopt)), KeychainStatus::success);

    EXPECT_EQ(keychain.updateGenericPassword(service, account, "token-3"), KeychainStatus::success);
    found = keychain.findGenericPassword(service, account);
    ASSERT_TRUE(found.item.has_value());
    EXPECT_EQ(found.item->secret, QByteArray("token-3"));
    EXPECT_EQ(found.item->access, access); // update keeps the access list
    EXPECT_EQ(found.item->label, service);
    EXPECT_EQ(keychain.findGenericPassword(service, other).item->secret, QByteArray("plain"));
    EXPECT_EQ(keychain.updateGenericPassword(service, QStringLiteral("nobody"), "x"), KeychainStatus::itemNotFound);

    EXPECT_EQ(keychain.deleteGenericPassword(service, account), KeychainStatus::success);
    EXPECT_EQ(keychain.findGenericPassword(service, account).status, KeychainStatus::itemNotFound);
    EXPECT_EQ(keychain.deleteGenericPassword(service, account), KeychainStatus::itemNotFound);
    EXPECT_EQ(keychain.findGenericPassword(service, other).status, KeychainStatus::success) << "the bystander stays";
    EXPECT_EQ(keychain.deleteGenericPassword(service, other), KeychainStatus::success);
}

// An item with no access list, holding any bytes, is added and read back
// whole. Leaves no item of `service` behind.
inline void expectKeychainItemWithoutAccess(Keychain& keychain, const QString& service)
{
    const QByteArray secret("\0binary\xff", 8);
    ASSERT_EQ(keychain.addGenericPassword({service, QStringLiteral("octocat"), service, secret, std::nullopt}),
              KeychainStatus::success);
    const KeychainLookup found = keychain.findGenericPassword(service, QStringLiteral("octocat"));
    ASSERT_TRUE(found.item.has_value());
    EXPECT_EQ(found.item->access, std::nullopt);
    EXPECT_EQ(found.item->secret, secret);
    EXPECT_EQ(keychain.deleteGenericPassword(service, QStringLiteral("octocat")), KeychainStatus::success);
}

} // namespace pierlane::testsupport
